// The stand-in delegates the two reference modules of the Point benchmark
// call: the same ones the package's Point and Geometry bindings call, bound
// by name through the stand-in runtime once velmora.terrik has started it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "velmora/clr_abi.h"

namespace bench {

// The runtime's own binding entry (standin/runtime/standin_runtime.h).
using CreateDelegateFn = std::int32_t (*)(const char* assembly, const char* type_name, const char* method,
                                          void** delegate);

using PointCtorFn = ClrHandle (*)(double x, double y);
using GetDoubleFn = double (*)(ClrHandle self);
using SetDoubleFn = void (*)(ClrHandle self, double value);
using EqualsFn = std::uint8_t (*)(ClrHandle self, const HandleArg* other);
using DistanceFn = double (*)(ClrHandle self, const HandleArg* other);
using FreeInstanceFn = void (*)(ClrHandle handle);

inline constexpr const char* kAssembly = "PxrInterop.Velmora.Terrik";
inline constexpr const char* kPointType = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42";
inline constexpr const char* kGeometryType = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Geometry_8BD2869A";
inline constexpr const char* kExchangeHostType = "Velmora.Plexor.Interop.ExchangeHost";

struct PointDelegates {
    PointCtorFn ctor = nullptr;
    GetDoubleFn get_x = nullptr;
    SetDoubleFn set_x = nullptr;
    EqualsFn equals = nullptr;
    DistanceFn distance_to = nullptr;
    FreeInstanceFn free_instance = nullptr;
};

// The one table of a reference module, filled by bind_point_delegates.
inline PointDelegates& point_delegates() {
    static PointDelegates table;
    return table;
}

// Finds the runtime's binding entry: in the global scope when the runtime
// was loaded with RTLD_GLOBAL, else in the library the launcher names.
inline CreateDelegateFn find_create_delegate() {
    void* symbol = dlsym(RTLD_DEFAULT, "standin_runtime_create_delegate");
    if (!symbol) {
        if (const char* path = std::getenv("VELMORA_RUNTIME_LIBRARY")) {
            if (void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD)) {
                symbol = dlsym(library, "standin_runtime_create_delegate");
            }
        }
    }
    return reinterpret_cast<CreateDelegateFn>(symbol);
}

// Binds every delegate of the table.  Empty on success, else what failed.
inline std::string bind_point_delegates() {
    CreateDelegateFn create = find_create_delegate();
    if (!create) return "standin_runtime_create_delegate not found (import velmora.terrik first)";
    PointDelegates table;
    std::string failure;
    auto bind = [&](const char* type_name, const char* method, auto& slot) {
        if (!failure.empty()) return;
        void* function = nullptr;
        const std::int32_t result = create(kAssembly, type_name, method, &function);
        if (result != 0 || !function) {
            failure = std::string(type_name) + "::" + method + " not bound (result " + std::to_string(result) + ")";
            return;
        }
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(function);
    };
    bind(kPointType, "ctor_001_Point", table.ctor);
    bind(kPointType, "get_X", table.get_x);
    bind(kPointType, "set_X", table.set_x);
    bind(kPointType, "call_000_Equals", table.equals);
    bind(kGeometryType, "call_000_GetDistanceTo", table.distance_to);
    bind(kExchangeHostType, "FreeInstance", table.free_instance);
    if (failure.empty()) point_delegates() = table;
    return failure;
}

}  // namespace bench
