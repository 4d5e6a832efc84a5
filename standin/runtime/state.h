// The stand-in runtime's process-wide state (private to libcoreclr.so).
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef STANDIN_JOURNAL_DEFAULT
#error "STANDIN_JOURNAL_DEFAULT is set by the build: 1 in a test build, 0 in a user's build"
#endif

namespace standin::detail {

using AssemblyLookupFn = void* (*)(const char* type_name, const char* method, std::int32_t* type_known);

struct Assembly {
    void* library = nullptr;
    AssemblyLookupFn lookup = nullptr;
    std::string path;
};

using ::standin::RaiseRule;

struct State {
    std::recursive_mutex mutex;

    // type lattice
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types;
    std::unordered_map<ClrTypeToken, const TypeInfo*> types_by_token;
    ClrTypeToken next_token = 0x02000001;
    std::map<const TypeInfo*, ObjectRef> type_objects;

    // handle table
    std::unordered_map<ClrHandle, ObjectRef> handles;
    ClrHandle next_handle = 1;
    std::uint64_t next_serial = 1;
    std::int64_t stale_frees = 0;

    // Every object made, weakly: the domain's shutdown looks for objects
    // that only hold each other (expired entries are dropped whenever the
    // list has doubled since the last sweep).
    std::vector<std::weak_ptr<Object>> objects;
    std::size_t objects_sweep_at = 1024;
    // The Python references of the objects that shutdown freed: the
    // interpreter is finalized by the time the domain shuts down, so they
    // are kept for the rest of the process, never released.
    std::vector<PyObjectRef> kept_at_shutdown;

    Callbacks callbacks;
    bool services_initialized = false;

    // journal and rules, keyed "Type::Method"
    std::vector<std::string> journal;
    // False: calls are not journaled and their arguments not decoded; the
    // raise rules still apply.  On from the start in a test build only
    // (STANDIN_JOURNAL_DEFAULT, set by the build), and then as
    // VELMORA_STANDIN_JOURNAL or standin_journal_enable say.
    std::atomic<bool> journaling{STANDIN_JOURNAL_DEFAULT != 0};
    std::set<std::string, std::less<>> missing;
    std::map<std::string, RaiseRule, std::less<>> raises;
    // !raises.empty(), readable without the lock: a delegate with nothing to
    // journal and no rule to look up takes no lock (set under the lock
    // whenever `raises` changes).
    std::atomic<bool> any_raises{false};
    LastException last_exception;
    // The (type, method) pairs of VELMORA_STANDIN_MISSING in their order,
    // checked against the interop assembly's types once it is loaded.
    std::vector<std::pair<std::string, std::string>> environment_missing;

    // domain
    bool attached = false;
    bool domain_ready = false;
    std::optional<std::int32_t> init_result;
    std::string exe_path;
    std::string domain_name;
    std::vector<std::string> app_paths;
    std::map<std::string, Assembly, std::less<>> assemblies;
};

// The state, made on first use and never destroyed: objects may hold Python
// references, which must not be released by exit-time destructors after the
// interpreter is gone.
State& state();

std::string rule_key(std::string_view type, std::string_view method);

// Frees the objects that nothing outside the objects reaches (a list that
// holds itself, two objects holding each other), as a collector would:
// their references to other objects are dropped, their Python references
// moved to `kept_at_shutdown`.  Objects that a handle, a type object or any
// other holder outside the objects still reaches stay as they are.  Returns
// how many objects were freed.  Takes the lock itself.
std::size_t free_unreachable_objects();

// Adds a type to the lattice with the next token; the caller holds the lock.
TypeInfo* add_type_locked(State& s, std::string_view name, const TypeInfo* base, bool is_value,
                          bool is_interface);

// Parses "decimal", "-decimal", "0xHEX" or "-0xHEX" into an int32 (hex
// values above 0x7fffffff wrap to the negative numbers with the same bits).
std::optional<std::int32_t> parse_int32(std::string_view text);

// Reads the VELMORA_STANDIN_* variables of the runtime (once).
void read_environment(State& s);

// Reports on stderr every VELMORA_STANDIN_MISSING rule whose type the
// assembly just loaded does not know: such a rule would do nothing.
void check_environment_rules(const State& s, const Assembly& assembly, std::string_view name);

}  // namespace standin::detail
