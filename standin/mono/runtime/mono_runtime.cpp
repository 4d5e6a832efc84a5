// The runtime library of the Mono platform: libcoreclr.so of that platform,
// loaded by the same stand-in host library as the stand-in runtime and
// reached through the same entry points (standin_runtime_* and
// standin_domain_ready).  It embeds Mono: initialize starts a domain,
// create_delegate asks the interop assembly's resolver for the function
// pointer of a delegate, shutdown ends the domain.
//
// The interop assembly <name>.dll is looked up in the APP_PATHS directories
// on its first use; its Velmora.Interop.Resolver.Bootstrap(record) hands out
// the resolver and the control functions as C function pointers, which every
// later call uses (they attach the calling thread to Mono themselves).
#include "standin/common/missing_rules.h"
#include "standin/runtime/domain_properties.h"
#include "standin/runtime/error_codes.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#define MONO_PLATFORM_API extern "C" __attribute__((visibility("default")))

namespace {

namespace error = standin::error;

// Resolver answers (Velmora.Interop.Registry).
constexpr std::int32_t kFound = 0;
constexpr std::int32_t kTypeNotFound = 1;
constexpr std::int32_t kMethodNotFound = 2;

// The record Bootstrap fills, in its order.
struct Entries {
    std::int32_t (*resolve)(const char* type_name, const char* method, void** out) = nullptr;
    std::int64_t (*live_handles)() = nullptr;
    void (*shutdown)() = nullptr;
    void (*free_handle)(std::int64_t handle) = nullptr;
    std::int64_t (*new_object)(const char* type_name) = nullptr;
    void (*collect)() = nullptr;
    std::int64_t (*stale_frees)() = nullptr;
};

struct Assembly {
    MonoAssembly* assembly = nullptr;
    Entries entries;
};

struct State {
    std::recursive_mutex mutex;
    MonoDomain* domain = nullptr;  // stays set after shutdown: Mono starts once per process
    bool domain_ready = false;
    bool ended = false;
    std::vector<std::string> app_paths;
    std::map<std::string, Assembly, std::less<>> assemblies;
    // The interop assembly's entries, for the control exports.
    Entries control;
    // "<.NET type>::<method>" of the delegates reported missing.
    std::set<std::string, std::less<>> missing;
    // The (type, method) pairs of VELMORA_STANDIN_MISSING in their order,
    // checked against the interop assembly's types once it is loaded.
    std::vector<std::pair<std::string, std::string>> environment_missing;
};

std::string rule_key(std::string_view type, std::string_view method) {
    std::string key(type);
    key.append("::").append(method);
    return key;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// VELMORA_STANDIN_MISSING, read once when the library is first used: the
// comma-separated Type::Method pairs whose delegate is reported missing,
// as the stand-in runtime reads it.
void read_missing(State& s) {
    const char* list = std::getenv("VELMORA_STANDIN_MISSING");
    if (!list) return;
    std::string_view rest(list);
    while (true) {
        std::size_t at = rest.find(',');
        std::string_view entry = trim(rest.substr(0, at));
        if (!entry.empty()) {
            std::size_t colons = entry.find("::");
            std::string_view type = colons == std::string_view::npos ? std::string_view() : trim(entry.substr(0, colons));
            std::string_view method = colons == std::string_view::npos ? std::string_view() : trim(entry.substr(colons + 2));
            if (type.empty() || method.empty())
                std::fprintf(stderr, "Mono runtime: ignoring malformed VELMORA_STANDIN_MISSING entry '%.*s'\n",
                             static_cast<int>(entry.size()), entry.data());
            else {
                s.missing.insert(rule_key(type, method));
                s.environment_missing.emplace_back(type, method);
            }
        }
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
}

State& state() {
    // Never destroyed: exit-time calls must still find it.
    static State* instance = [] {
        auto* made = new State;
        read_missing(*made);
        return made;
    }();
    return *instance;
}

// Runs Velmora.Interop.Resolver.Bootstrap of a loaded assembly; false when
// the assembly has no such method or it threw.
bool bootstrap(MonoAssembly* assembly, Entries& entries) {
    MonoImage* image = mono_assembly_get_image(assembly);
    MonoClass* resolver = image ? mono_class_from_name(image, "Velmora.Interop", "Resolver") : nullptr;
    MonoMethod* method = resolver ? mono_class_get_method_from_name(resolver, "Bootstrap", 1) : nullptr;
    if (!method) return false;
    void* record = &entries;
    void* arguments[1] = {&record};
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &thrown);
    if (thrown) {
        MonoString* text = mono_object_to_string(thrown, nullptr);
        char* utf8 = text ? mono_string_to_utf8(text) : nullptr;
        std::fprintf(stderr, "Mono runtime: the interop assembly's bootstrap failed: %s\n", utf8 ? utf8 : "?");
        if (utf8) mono_free(utf8);
        return false;
    }
    return entries.resolve != nullptr;
}

// Reports on stderr every VELMORA_STANDIN_MISSING rule whose type the
// interop assembly does not know, as the stand-in runtime does: such a rule
// would do nothing.
void check_environment_rules(const State& s, const Entries& entries, const char* name) {
    for (const auto& [type, method] : s.environment_missing) {
        void* function = nullptr;
        if (entries.resolve(type.c_str(), method.c_str(), &function) != kTypeNotFound) continue;
        standin::report_unknown_missing_rule("Mono runtime", type, method, name);
    }
}

// The loaded assembly of that name, loading it on first use from the first
// APP_PATHS directory that holds <name>.dll.  Sets `result` on failure.
const Assembly* find_assembly(State& s, const char* name, std::int32_t& result) {
    auto cached = s.assemblies.find(std::string_view(name));
    if (cached != s.assemblies.end()) return &cached->second;
    if (*name == '\0' || std::strchr(name, '/') != nullptr) {
        result = error::kAssemblyNotFound;
        return nullptr;
    }
    for (const std::string& directory : s.app_paths) {
        std::string path = directory;
        if (!path.empty() && path.back() != '/') path += '/';
        path.append(name).append(".dll");
        if (!standin::is_regular_file(path)) continue;
        // The first directory that holds the file decides, loadable or not.
        mono_thread_attach(s.domain);
        MonoAssembly* assembly = mono_domain_assembly_open(s.domain, path.c_str());
        Entries entries;
        if (!assembly || !bootstrap(assembly, entries)) {
            std::fprintf(stderr, "Mono runtime: %s is not a loadable interop assembly\n", path.c_str());
            result = error::kBadAssembly;
            return nullptr;
        }
        auto& entry = s.assemblies[name];
        entry.assembly = assembly;
        entry.entries = entries;
        if (!s.control.resolve) {
            s.control = entries;
            check_environment_rules(s, entries, name);
        }
        return &entry;
    }
    result = error::kAssemblyNotFound;
    return nullptr;
}

template <class F>
std::int32_t guarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return error::kOutOfMemory;
    }
}

}  // namespace

MONO_PLATFORM_API std::int32_t standin_runtime_attach(void) { return 1; }

MONO_PLATFORM_API std::int32_t standin_runtime_initialize(const char* exe_path, const char* domain_name,
                                                          std::int32_t property_count, const char** keys,
                                                          const char** values) {
    return guarded([&]() -> std::int32_t {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // Mono starts once per process: after a shutdown no domain comes back.
        if (s.domain_ready || s.ended) return error::kDomainAlreadyRunning;
        if (!exe_path || !domain_name) return error::kInvalidArgument;
        std::vector<std::string> app_paths;
        if (const std::int32_t bad = standin::read_domain_properties(property_count, keys, values, app_paths))
            return bad;
        s.app_paths = std::move(app_paths);
        // The assemblies the interop assembly refers to are found in the
        // same directories.
        std::string search;
        for (const std::string& directory : s.app_paths) {
            if (!search.empty()) search += ':';
            search += directory;
        }
        mono_set_assemblies_path(search.c_str());
        mono_config_parse(nullptr);
        s.domain = mono_jit_init_version(domain_name, "v4.0.30319");
        if (!s.domain) return error::kBadProperties;
        s.domain_ready = true;
        return 0;
    });
}

MONO_PLATFORM_API std::int32_t standin_runtime_create_delegate(const char* assembly, const char* type_name,
                                                               const char* method, void** delegate) {
    return guarded([&]() -> std::int32_t {
        if (delegate) *delegate = nullptr;
        if (!assembly || !type_name || !method || !delegate) return error::kInvalidArgument;
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.domain_ready) return error::kDomainNotRunning;
        std::int32_t result = 0;
        const Assembly* found = find_assembly(s, assembly, result);
        if (!found) return result;
        void* function = nullptr;
        switch (found->entries.resolve(type_name, method, &function)) {
        case kFound:
            // A delegate a test declared missing answers as an unknown method.
            if (!function || s.missing.count(rule_key(type_name, method))) return error::kMethodNotFound;
            *delegate = function;
            return 0;
        case kTypeNotFound:
            return error::kTypeNotFound;
        case kMethodNotFound:
            return error::kMethodNotFound;
        default:
            return error::kBadAssembly;
        }
    });
}

MONO_PLATFORM_API std::int32_t standin_runtime_shutdown(void) {
    return guarded([&]() -> std::int32_t {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.domain_ready) return error::kDomainNotRunning;
        s.domain_ready = false;
        s.ended = true;
        // The objects that only the collector still holds are finalized;
        // handles and delegates stay valid for the rest of the process, as
        // wrappers released after the shutdown still free their handles.
        if (s.control.shutdown) s.control.shutdown();
        return 0;
    });
}

MONO_PLATFORM_API std::int32_t standin_domain_ready(void) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.domain_ready ? 1 : 0;
}

// Test control (standin/README.md, "The Mono platform"): the number of live
// handles and of ignored frees (-1 before the interop assembly is loaded),
// the release of a
// handle as FreeInstance does, a new object of a .NET type, a collection
// that releases the Python objects of what it finalized, and the
// missing-delegate rules.
MONO_PLATFORM_API std::int64_t standin_live_handles(void) {
    State& s = state();
    return s.control.live_handles ? s.control.live_handles() : -1;
}

MONO_PLATFORM_API std::int64_t standin_stale_frees(void) {
    State& s = state();
    return s.control.stale_frees ? s.control.stale_frees() : -1;
}

MONO_PLATFORM_API void standin_free_handle(std::int64_t handle) {
    State& s = state();
    if (s.control.free_handle) s.control.free_handle(handle);
}

MONO_PLATFORM_API std::int64_t standin_new_object(const char* type_name) {
    State& s = state();
    return s.control.new_object && type_name ? s.control.new_object(type_name) : 0;
}

MONO_PLATFORM_API void standin_collect(void) {
    State& s = state();
    if (s.control.collect) s.control.collect();
}

MONO_PLATFORM_API void standin_set_missing(const char* type, const char* method, std::int32_t missing) {
    if (!type || !method) return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (missing)
        s.missing.insert(rule_key(type, method));
    else
        s.missing.erase(rule_key(type, method));
}

// Removes every missing-delegate rule, those of VELMORA_STANDIN_MISSING
// included, as the stand-in's reset does (this platform has no raise rules
// or scripted answers).
MONO_PLATFORM_API void standin_reset_rules(void) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.missing.clear();
}

// Test control of the generic collections (standin/mono/interop/TestControl.cs):
// delegates of the interop type Velmora.Interop.TestControl, asked from the
// interop assembly at each call; before the assembly is loaded each answers
// its failure value (0, -1 or null).
namespace {

template <class Fn>
Fn test_control(const char* method) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    void* function = nullptr;
    if (!s.control.resolve || s.control.resolve("Velmora.Interop.TestControl", method, &function) != kFound)
        return nullptr;
    return reinterpret_cast<Fn>(function);
}

}  // namespace

MONO_PLATFORM_API std::int64_t standin_generic_new(const char* code, std::int32_t shape) {
    auto fn = test_control<std::int64_t (*)(const char*, std::int32_t)>("GenericNew");
    return fn ? fn(code, shape) : 0;
}

MONO_PLATFORM_API std::int32_t standin_generic_add_int(std::int64_t handle, std::int64_t value) {
    auto fn = test_control<std::int32_t (*)(std::int64_t, std::int64_t)>("GenericAddInt");
    return fn ? fn(handle, value) : -1;
}

MONO_PLATFORM_API std::int32_t standin_generic_add_object(std::int64_t handle, std::int64_t element) {
    auto fn = test_control<std::int32_t (*)(std::int64_t, std::int64_t)>("GenericAddObject");
    return fn ? fn(handle, element) : -1;
}

MONO_PLATFORM_API std::int32_t standin_generic_count(std::int64_t handle) {
    auto fn = test_control<std::int32_t (*)(std::int64_t)>("GenericCount");
    return fn ? fn(handle) : -1;
}

MONO_PLATFORM_API const char* standin_type_name_of(std::int64_t handle) {
    auto fn = test_control<const char* (*)(std::int64_t)>("TypeNameOf");
    return fn ? fn(handle) : nullptr;
}

// Test control of the module's callbacks (standin/mono/interop/CallbackControl.cs),
// the stand-in runtime's controls of the same names: a .NET exception through
// the exception callback, the pending error taken by the error catcher (-1
// when none), and objects made by the builders (null before the assembly
// is loaded or when the builder failed).
MONO_PLATFORM_API void standin_raise(const char* exception_type, const char* message) {
    auto fn = test_control<void (*)(const char*, const char*)>("Raise");
    if (fn) fn(exception_type, message);
}

MONO_PLATFORM_API std::int32_t standin_format_pending(char* buffer, std::int32_t capacity) {
    auto fn = test_control<std::int32_t (*)(char*, std::int32_t)>("FormatPending");
    return fn ? fn(buffer, capacity) : -2;
}

MONO_PLATFORM_API void* standin_build_str(const char16_t* data, std::int32_t length) {
    auto fn = test_control<void* (*)(const char16_t*, std::int32_t)>("BuildStr");
    return fn ? fn(data, length) : nullptr;
}

MONO_PLATFORM_API void* standin_build_str_unraisable(const char16_t* data, std::int32_t length) {
    auto fn = test_control<void* (*)(const char16_t*, std::int32_t)>("BuildStrUnraisable");
    return fn ? fn(data, length) : nullptr;
}

MONO_PLATFORM_API void* standin_build_bytes(const std::uint8_t* data, std::int32_t length) {
    auto fn = test_control<void* (*)(const std::uint8_t*, std::int32_t)>("BuildBytes");
    return fn ? fn(data, length) : nullptr;
}
