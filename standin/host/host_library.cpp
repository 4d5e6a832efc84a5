// The stand-in host library: loads the stand-in runtime and forwards the
// domain and delegate requests to it.
//
// Exactly the five exports below leave the library (hidden visibility and a
// version script).  A variant build leaves one of them out: compiling with
// STANDIN_OMIT_<export> drops that function.
#include "standin/common/utf8.h"
#include <velmora/clr_abi.h>

#include "standin/runtime/error_codes.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

// Default visibility lifts an export out of the hidden-visibility build, and C linkage keeps its
// name unmangled so that it can be looked up by that plain name.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The runtime's entry points (standin/runtime/standin_runtime.h).
struct Runtime {
    // Nonnull only after the five entry points below were resolved, so testing this one field is
    // enough before calling through any of them.
    void* library = nullptr;
    std::int32_t (*attach)() = nullptr;
    nimbrel_initialize_fn initialize = nullptr;
    nimbrel_create_delegate_fn create_delegate = nullptr;
    std::int32_t (*shutdown)() = nullptr;
    std::int32_t (*domain_ready)() = nullptr;
};

// The process-wide state of the library. The exports take the mutex before touching it and hold it
// while they call into the runtime, so requests run one at a time and a runtime call must not come
// back into an export on the same thread.
struct Host {
    std::mutex mutex;
    Runtime runtime;
    bool environment_read = false;
    bool load_fails = false;
    // Empty unless the environment forces an answer; the runtime is asked then.
    std::optional<std::int32_t> domain_running;
    std::string log_path;
};

Host& host() {
    // Never destroyed: exit-time calls from other libraries' destructors
    // must still find it.
    static Host* instance = new Host;
    return *instance;
}

// Reads the host library's variables once, on the first call of any export.
void read_environment(Host& h) {
    if (h.environment_read) return;
    // Later changes to the environment have no effect. The caller must hold the mutex, since
    // neither the flag nor the fields are otherwise protected.
    h.environment_read = true;
    // Only the exact text "0" makes loads fail; an unset variable or another value leaves loading
    // normal.
    if (const char* load = std::getenv("VELMORA_STANDIN_LOAD_RESULT")) h.load_fails = std::strcmp(load, "0") == 0;
    if (const char* running = std::getenv("VELMORA_STANDIN_DOMAIN_RUNNING")) {
        // Values other than "1" and "0" leave the option empty.
        if (std::strcmp(running, "1") == 0) h.domain_running = 1;
        if (std::strcmp(running, "0") == 0) h.domain_running = 0;
    }
    if (const char* log = std::getenv("VELMORA_STANDIN_HOST_LOG")) h.log_path = log;
}

void log_line(const Host& h, const std::string& line) {
    if (h.log_path.empty()) return;
    // Opened in append mode and closed again for each line, so a line is handed to the system
    // before the export returns and earlier lines are kept. A log that cannot be opened is skipped
    // silently and does not change the export's answer.
    if (std::FILE* file = std::fopen(h.log_path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Constructing a std::string from a null pointer is undefined, so null arguments are spelled out
// for the log.
std::string text(const char* value) { return value ? value : "null"; }

// UTF-16 to UTF-8; nullopt for a lone surrogate.
[[maybe_unused]] std::optional<std::string> utf8_of(const char16_t* path) {
    return standin::utf16_to_utf8(path, /*strict=*/true);
}

// F is deduced from the slot, so each symbol is cast to the type of the field that receives it. A
// missing symbol leaves the slot null and answers false.
template <class F>
bool resolve(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(library, name));
    return slot != nullptr;
}

// Opens the runtime at `path`; 1 on success (also when that same runtime
// is already loaded), 0 otherwise.
[[maybe_unused]] std::int32_t load_runtime(Host& h, const char16_t* path) {
    if (h.load_fails || !path) return 0;
    std::optional<std::string> utf8 = utf8_of(path);
    if (!utf8) return 0;
    // RTLD_GLOBAL: the interop assembly resolves the runtime's functions
    // from the global scope.
    void* library = ::dlopen(utf8->c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        std::fprintf(stderr, "stand-in host: cannot load %s: %s\n", utf8->c_str(), ::dlerror());
        return 0;
    }
    // dlopen returns the same handle for a library that is already open and raises its reference
    // count. The dlclose undoes that extra count, or unloads a different library; afterwards the
    // handle is only compared, not used.
    if (h.runtime.library) {
        // A second load: fine for the same runtime, refused for another one.
        ::dlclose(library);
        return library == h.runtime.library ? 1 : 0;
    }
    // Filled as a local copy, so a library lacking one of the symbols leaves h.runtime untouched
    // and a later load can still succeed.
    Runtime runtime;
    runtime.library = library;
    if (!resolve(library, "standin_runtime_attach", runtime.attach) ||
        !resolve(library, "standin_runtime_initialize", runtime.initialize) ||
        !resolve(library, "standin_runtime_create_delegate", runtime.create_delegate) ||
        !resolve(library, "standin_runtime_shutdown", runtime.shutdown) ||
        !resolve(library, "standin_domain_ready", runtime.domain_ready)) {
        std::fprintf(stderr, "stand-in host: %s is not the stand-in runtime\n", utf8->c_str());
        ::dlclose(library);
        return 0;
    }
    // Attach runs before the runtime is published in the host state; its result is not looked at.
    runtime.attach();
    h.runtime = runtime;
    return 1;
}

// Runs an export's body; a C++ exception leaving it (memory ran out while
// logging or loading) answers `failure` instead.
template <class F>
std::int32_t guarded(std::int32_t failure, F&& body) noexcept {
    // An exception must not cross the C interface to the caller. Unwinding out of the body also
    // destroys its lock_guard, so the mutex is free again when `failure` is returned.
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace

#ifndef STANDIN_OMIT_nimbrel_load
STANDIN_EXPORT std::int32_t nimbrel_load(const char16_t* runtime_library_path) {
    return guarded(0, [&]() -> std::int32_t {
        Host& h = host();
        std::lock_guard<std::mutex> lock(h.mutex);
        read_environment(h);
        std::string shown = "null";
        if (runtime_library_path) shown = utf8_of(runtime_library_path).value_or("<invalid UTF-16>");
        // Logged before the load is tried, so refused and failed loads appear in the log too.
        log_line(h, "nimbrel_load " + shown);
        return load_runtime(h, runtime_library_path);
    });
}
// Ties the export to the function pointer type in clr_abi.h: a signature that drifts from it stops
// the build instead of failing at a call.
static_assert(std::is_same_v<decltype(&nimbrel_load), nimbrel_load_fn>);
#endif

#ifndef STANDIN_OMIT_nimbrel_initialize
STANDIN_EXPORT std::int32_t nimbrel_initialize(const char* exe_path, const char* domain_name,
                                               std::int32_t property_count, const char** keys,
                                               const char** values) {
    return guarded(standin::error::kOutOfMemory, [&]() -> std::int32_t {
        Host& h = host();
        std::lock_guard<std::mutex> lock(h.mutex);
        read_environment(h);
        // Only the number of properties is logged, not their keys or values.
        log_line(h, "nimbrel_initialize " + text(exe_path) + " " + text(domain_name) + " " +
                        std::to_string(property_count));
        if (!h.runtime.library) return standin::error::kRuntimeNotLoaded;
        return h.runtime.initialize(exe_path, domain_name, property_count, keys, values);
    });
}
static_assert(std::is_same_v<decltype(&nimbrel_initialize), nimbrel_initialize_fn>);
#endif

#ifndef STANDIN_OMIT_nimbrel_create_delegate
STANDIN_EXPORT std::int32_t nimbrel_create_delegate(const char* assembly, const char* type_name,
                                                    const char* method, void** delegate) {
    const std::int32_t answer = guarded(standin::error::kOutOfMemory, [&]() -> std::int32_t {
        Host& h = host();
        std::lock_guard<std::mutex> lock(h.mutex);
        read_environment(h);
        std::int32_t result;
        // Cleared up front, so the caller finds null in the slot when no runtime is loaded.
        if (delegate) *delegate = nullptr;
        if (!h.runtime.library)
            result = standin::error::kRuntimeNotLoaded;
        else
            result = h.runtime.create_delegate(assembly, type_name, method, delegate);
        log_line(h, "nimbrel_create_delegate " + text(assembly) + " " + text(type_name) + " " + text(method) +
                        " -> " + std::to_string(result));
        return result;
    });
    // Needed in addition to the clearing inside: if the runtime filled the slot and building the
    // log line then threw, guarded answers kOutOfMemory with a pointer still stored. A nonzero
    // answer thus always comes with a null delegate.
    if (answer != 0 && delegate) *delegate = nullptr;
    return answer;
}
static_assert(std::is_same_v<decltype(&nimbrel_create_delegate), nimbrel_create_delegate_fn>);
#endif

#ifndef STANDIN_OMIT_nimbrel_is_domain_initialized
STANDIN_EXPORT std::int32_t nimbrel_is_domain_initialized() {
    return guarded(0, [&]() -> std::int32_t {
        Host& h = host();
        std::lock_guard<std::mutex> lock(h.mutex);
        read_environment(h);
        std::int32_t result;
        // The forced value wins even without a runtime: with the variable set to "1" this answers
        // 1 before any nimbrel_load. Otherwise no runtime means 0.
        if (h.domain_running)
            result = *h.domain_running;
        else
            result = h.runtime.library ? h.runtime.domain_ready() : 0;
        log_line(h, "nimbrel_is_domain_initialized -> " + std::to_string(result));
        return result;
    });
}
static_assert(std::is_same_v<decltype(&nimbrel_is_domain_initialized), nimbrel_is_domain_initialized_fn>);
#endif

#ifndef STANDIN_OMIT_nimbrel_shutdown
STANDIN_EXPORT std::int32_t nimbrel_shutdown() {
    return guarded(standin::error::kOutOfMemory, [&]() -> std::int32_t {
        Host& h = host();
        std::lock_guard<std::mutex> lock(h.mutex);
        read_environment(h);
        // The library stays open and its entry points stay set after a shutdown, so later requests
        // still reach the runtime, which decides how to answer them.
        std::int32_t result = h.runtime.library ? h.runtime.shutdown() : standin::error::kRuntimeNotLoaded;
        log_line(h, "nimbrel_shutdown -> " + std::to_string(result));
        return result;
    });
}
static_assert(std::is_same_v<decltype(&nimbrel_shutdown), nimbrel_shutdown_fn>);
#endif
