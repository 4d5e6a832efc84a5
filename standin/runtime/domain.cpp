// The runtime domain: creation from the host's properties, assembly loading
// from APP_PATHS and delegate lookup, shutdown.  The host library reaches
// these through dlsym.
#include "standin/runtime/domain_properties.h"
#include "standin/runtime/error_codes.h"
#include "standin/runtime/state.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

using standin::Lock;
using standin::detail::state;

// The loaded assembly of that name, loading it on first use from the first
// APP_PATHS directory that holds <name>.so.  Sets `result` on failure.
const standin::detail::Assembly* find_assembly(standin::detail::State& s, const char* name, std::int32_t& result) {
    auto cached = s.assemblies.find(std::string_view(name));
    if (cached != s.assemblies.end()) return &cached->second;
    if (*name == '\0' || std::strchr(name, '/') != nullptr) {
        result = standin::error::kAssemblyNotFound;
        return nullptr;
    }
    for (const std::string& directory : s.app_paths) {
        std::string path = directory;
        if (!path.empty() && path.back() != '/') path += '/';
        path.append(name).append(".so");
        if (!standin::is_regular_file(path)) continue;
        // The first directory that holds the file decides, loadable or not.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "stand-in runtime: cannot load assembly %s: %s\n", path.c_str(), ::dlerror());
            result = standin::error::kBadAssembly;
            return nullptr;
        }
        auto lookup = reinterpret_cast<standin::detail::AssemblyLookupFn>(::dlsym(library, "standin_assembly_lookup"));
        if (!lookup) {
            ::dlclose(library);
            result = standin::error::kBadAssembly;
            return nullptr;
        }
        // Never closed again: delegates must stay valid for the process.
        auto& entry = s.assemblies[name];
        entry.library = library;
        entry.lookup = lookup;
        entry.path = path;
        // The first assembly is the interop assembly, which holds every
        // type the module binds: the missing rules can be checked now.
        if (s.assemblies.size() == 1) standin::detail::check_environment_rules(s, entry, name);
        return &entry;
    }
    result = standin::error::kAssemblyNotFound;
    return nullptr;
}

}  // namespace

extern "C" {

std::int32_t standin_runtime_attach(void) {
    return standin::shielded(std::int32_t{0}, [&]() -> std::int32_t {
        auto& s = state();
        Lock lock(s.mutex);
        if (!s.attached) {
            s.attached = true;
            standin::detail::read_environment(s);
        }
        return 1;
    });
}

std::int32_t standin_runtime_initialize(const char* exe_path, const char* domain_name, std::int32_t property_count,
                                        const char** keys, const char** values) {
    return standin::shielded(standin::error::kOutOfMemory, [&]() -> std::int32_t {
        standin_runtime_attach();
        auto& s = state();
        Lock lock(s.mutex);
        if (s.domain_ready) return standin::error::kDomainAlreadyRunning;
        if (s.init_result && *s.init_result != 0) return *s.init_result;
        if (!exe_path || !domain_name) return standin::error::kInvalidArgument;
        std::vector<std::string> app_paths;
        if (const std::int32_t bad = standin::read_domain_properties(property_count, keys, values, app_paths))
            return bad;
        s.exe_path = exe_path;
        s.domain_name = domain_name;
        s.app_paths = std::move(app_paths);
        s.domain_ready = true;
        return 0;
    });
}

std::int32_t standin_runtime_create_delegate(const char* assembly, const char* type_name, const char* method,
                                             void** delegate) {
    return standin::shielded(standin::error::kOutOfMemory, [&]() -> std::int32_t {
        if (delegate) *delegate = nullptr;
        if (!assembly || !type_name || !method || !delegate) return standin::error::kInvalidArgument;
        auto& s = state();
        Lock lock(s.mutex);
        if (!s.domain_ready) return standin::error::kDomainNotRunning;
        std::int32_t result = 0;
        const standin::detail::Assembly* found = find_assembly(s, assembly, result);
        if (!found) return result;
        std::int32_t type_known = 0;
        void* function = found->lookup(type_name, method, &type_known);
        if (!type_known) return standin::error::kTypeNotFound;
        if (!function || s.missing.count(standin::detail::rule_key(type_name, method)))
            return standin::error::kMethodNotFound;
        *delegate = function;
        return 0;
    });
}

std::int32_t standin_runtime_shutdown(void) {
    return standin::shielded(standin::error::kOutOfMemory, [&]() -> std::int32_t {
        auto& s = state();
        {
            Lock lock(s.mutex);
            if (!s.domain_ready) return standin::error::kDomainNotRunning;
            // Handles, the objects they reach and loaded assemblies stay:
            // wrappers released after the shutdown still free their handles
            // through live delegates.
            s.domain_ready = false;
        }
        // What no handle or other holder reaches any more, as objects that
        // hold each other, goes, as the collector frees it.
        standin::detail::free_unreachable_objects();
        return 0;
    });
}

std::int32_t standin_domain_ready(void) {
    return standin::shielded(std::int32_t{0}, [&]() -> std::int32_t {
        auto& s = state();
        Lock lock(s.mutex);
        return s.domain_ready ? 1 : 0;
    });
}

}  // extern "C"
