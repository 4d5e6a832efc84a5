// Opens the stand-in platform the way the module does: the host library by
// path, the runtime through nimbrel_load, the domain through
// nimbrel_initialize and the host-class delegates by name.  Paths come
// from the build (compile definitions).
#pragma once

#include "fake_python.h"

#include <velmora/clr_abi.h>

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace harness {

// bind passes this assembly name with every lookup, so both host classes below have to be found in
// the same assembly.
inline constexpr const char* kAssembly = "PxrInterop.Velmora.Terrik";
inline constexpr const char* kExchangeHost = "Velmora.Plexor.Interop.ExchangeHost";
inline constexpr const char* kObjectHost = "Velmora.Plexor.Interop.ObjectHost";

// Each byte becomes one UTF-16 unit with no decoding, so the result is right for ASCII paths:
// "/lib" gives four units.
inline std::u16string u16_path(const std::string& path) { return std::u16string(path.begin(), path.end()); }

// Nothing here closes handle, so copies can be passed around freely and the function pointers stay
// valid for as long as the library remains loaded.
struct HostLibrary {
    void* handle = nullptr;
    nimbrel_load_fn load = nullptr;
    nimbrel_initialize_fn initialize = nullptr;
    nimbrel_create_delegate_fn create_delegate = nullptr;
    nimbrel_is_domain_initialized_fn is_domain_initialized = nullptr;
    nimbrel_shutdown_fn shutdown = nullptr;
};

// A handle released at the end of the scope through the free_handle
// control of the test's controls() (a function returning its table).
template <auto& Controls>
struct Owned {
    // Zero means "no handle" and is skipped by the destructor. Controls() is called only when the
    // scope ends, so the table it returns must still be usable then.
    std::int64_t handle = 0;
    explicit Owned(std::int64_t h) : handle(h) {}
    // A copy would free the same handle twice. Deleting the copy constructor also leaves the type
    // without a move constructor, so an Owned stays in the scope that made it.
    Owned(const Owned&) = delete;
    ~Owned() {
        if (handle) Controls().free_handle(handle);
    }
    // Lends the number without giving up ownership; a value kept beyond the scope refers to a
    // released handle.
    operator std::int64_t() const { return handle; }
};

// F is deduced from the slot, so the cast always fits the field, but nothing checks that the
// field's type fits the exported function.
template <class F>
void resolve(void* library, F& slot, const char* name) {
    // dlsym gives null for a name the library does not export. The slot then stays null and
    // nothing is thrown here.
    slot = reinterpret_cast<F>(::dlsym(library, name));
}

inline HostLibrary open_host(const char* path = STANDIN_HOST_LIBRARY) {
    HostLibrary h;
    // RTLD_NOW makes unresolved functions fail at this call instead of at their first use.
    // RTLD_LOCAL keeps the library's symbols out of the global lookup, so they are reached through
    // this handle.
    h.handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    // dlerror describes the latest failure, so it is read before any other dl call can replace the
    // text.
    if (!h.handle) throw std::runtime_error(std::string("cannot open host library: ") + ::dlerror());
    resolve(h.handle, h.load, "nimbrel_load");
    resolve(h.handle, h.initialize, "nimbrel_initialize");
    resolve(h.handle, h.create_delegate, "nimbrel_create_delegate");
    resolve(h.handle, h.is_domain_initialized, "nimbrel_is_domain_initialized");
    resolve(h.handle, h.shutdown, "nimbrel_shutdown");
    return h;
}

// The runtime's test-control API, from the runtime the host library loaded.
struct Control {
    // The pointers are null until open_control fills them from the exports of the same names with
    // a "standin_" prefix. A signature changed here has to change in the runtime as well, since
    // resolve casts unchecked.
    std::int64_t (*live_handles)() = nullptr;
    void (*journal_clear)() = nullptr;
    void (*journal_enable)(std::int32_t) = nullptr;
    std::int32_t (*journal_size)() = nullptr;
    const char* (*journal_entry)(std::int32_t) = nullptr;
    void (*set_missing)(const char*, const char*, std::int32_t) = nullptr;
    void (*set_raise)(const char*, const char*, const char*, const char*) = nullptr;
    void (*reset_rules)() = nullptr;
    void (*define_type)(const char*, const char*, const char*, std::int32_t) = nullptr;
    std::int64_t (*type_token)(const char*) = nullptr;
    std::int64_t (*new_object)(const char*) = nullptr;
    void (*set_text)(std::int64_t, const char*) = nullptr;
    void (*raise)(const char*, const char*) = nullptr;
    std::int32_t (*format_pending)(char*, std::int32_t) = nullptr;
    void* (*build_str)(const char16_t*, std::int32_t) = nullptr;
    void* (*build_str_unraisable)(const char16_t*, std::int32_t) = nullptr;
    void* (*build_bytes)(const std::uint8_t*, std::int32_t) = nullptr;
    std::int32_t (*domain_ready)() = nullptr;
    std::int64_t (*stale_frees)() = nullptr;
    const char* (*last_exception_type)() = nullptr;
    // Reads -1 when no exception is recorded, 0 when one was raised with no callback registered
    // and 1 when it was handed to the callback.
    std::int32_t (*last_exception_delivered)() = nullptr;
    void (*clear_last_exception)() = nullptr;
    std::int32_t (*is_disposed)(std::int64_t) = nullptr;
    void (*set_property_int)(std::int64_t, const char*, std::int64_t) = nullptr;
};

inline Control open_control() {
    // RTLD_NOLOAD finds the library only if it is already in the process, so this has to run after
    // the host library has loaded the runtime. It also adds a reference, which the dlclose below
    // gives back.
    void* runtime = ::dlopen(STANDIN_RUNTIME_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (!runtime) throw std::runtime_error("the runtime is not loaded");
    Control c;
    resolve(runtime, c.live_handles, "standin_live_handles");
    resolve(runtime, c.journal_clear, "standin_journal_clear");
    resolve(runtime, c.journal_enable, "standin_journal_enable");
    resolve(runtime, c.journal_size, "standin_journal_size");
    resolve(runtime, c.journal_entry, "standin_journal_entry");
    resolve(runtime, c.set_missing, "standin_set_missing");
    resolve(runtime, c.set_raise, "standin_set_raise");
    resolve(runtime, c.reset_rules, "standin_reset_rules");
    resolve(runtime, c.define_type, "standin_define_type");
    resolve(runtime, c.type_token, "standin_type_token");
    resolve(runtime, c.new_object, "standin_new_object");
    resolve(runtime, c.set_text, "standin_set_text");
    resolve(runtime, c.raise, "standin_raise");
    resolve(runtime, c.format_pending, "standin_format_pending");
    resolve(runtime, c.build_str, "standin_build_str");
    resolve(runtime, c.build_str_unraisable, "standin_build_str_unraisable");
    resolve(runtime, c.build_bytes, "standin_build_bytes");
    resolve(runtime, c.domain_ready, "standin_domain_ready");
    resolve(runtime, c.stale_frees, "standin_stale_frees");
    resolve(runtime, c.last_exception_type, "standin_last_exception_type");
    resolve(runtime, c.last_exception_delivered, "standin_last_exception_delivered");
    resolve(runtime, c.clear_last_exception, "standin_clear_last_exception");
    resolve(runtime, c.is_disposed, "standin_is_disposed");
    resolve(runtime, c.set_property_int, "standin_set_property_int");
    ::dlclose(runtime);  // the host library keeps its own reference
    return c;
}

// The five domain properties in the order the module passes them.
struct Properties {
    // keys[i] belongs to values[i]; both lists must keep the same length and order.
    std::vector<std::string> keys;
    std::vector<std::string> values;
    // These point into the strings above. A copy of the struct still points at the original's
    // strings until refresh() is called on the copy.
    std::vector<const char*> key_ptrs;
    std::vector<const char*> value_ptrs;

    explicit Properties(const std::string& app_paths)
        : keys{"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS", "NATIVE_DLL_SEARCH_DIRECTORIES",
               "AppDomainCompatSwitch"},
          values{"", app_paths, app_paths, app_paths, "UseLatestBehaviorWhenTFMNotSpecified"} {
        refresh();
    }
    // Has to run again after any change to keys or values, because editing or moving a string can
    // invalidate its c_str().
    void refresh() {
        key_ptrs.clear();
        value_ptrs.clear();
        for (auto& k : keys) key_ptrs.push_back(k.c_str());
        for (auto& v : values) value_ptrs.push_back(v.c_str());
    }
    std::int32_t initialize(const HostLibrary& h, const char* domain = "VelmoraCLRHostDomain") {
        // The count comes from keys alone, so with five keys the callee may read five entries from
        // each pointer array.
        return h.initialize("/usr/bin/python3", domain, static_cast<std::int32_t>(keys.size()), key_ptrs.data(),
                            value_ptrs.data());
    }
};

struct Exchange {
    // Each field name doubles as the managed method name that bind_exchange looks up, so renaming
    // a field changes the lookup.
    ExchangeGetTypeNameFn GetTypeName;
    ExchangeSetExceptionCallbackFn SetExceptionCallback;
    ExchangeSetCatchAndClearErrorCallbackFn SetCatchAndClearErrorCallback;
    ExchangeSetU16StrBuilderCallbackFn SetU16StrBuilderCallback;
    ExchangeSetPyUnraisableStrBuilderCallbackFn SetPyUnraisableStrBuilderCallback;
    ExchangeSetPyStrBuilderCallbackFn SetPyStrBuilderCallback;
    ExchangeSetPyBytesBuilderCallbackFn SetPyBytesBuilderCallback;
    ExchangeSetPyObjApiCallbacksFn SetPyObjApiCallbacks;
    ExchangeSetPyStaticCallbacksFn SetPyStaticCallbacks;
    ExchangeSetPyGenericCallbacksFn SetPyGenericCallbacks;
    ExchangeFreePendingArgsFn FreePendingArgs;
    ExchangeFreeInstanceFn FreeInstance;
    ExchangeInitServicesFn InitServices;
    ExchangeBoxStcTargetFn BoxStcTarget;
};

struct Objects {
    // The Obj and Stc variants share one function type, so the compiler would accept them swapped;
    // only the names keep them apart.
    ObjectToStringFn ToStringOfObj;
    ObjectToStringFn ToStringOfStc;
    ObjectGetHashFn GetHashOfObj;
    ObjectGetHashFn GetHashOfStc;
    ObjectIsEqualsFn IsEqualsOfObj;
    ObjectIsEqualsFn IsEqualsOfStc;
    ObjectIsTypeOfFn IsTypeOf;
    ObjectGetTypeNameFn GetTypeName;
    ObjectGetTypeFn GetObjType;
    ObjectGetTypeFn GetStcType;
    ObjectDisposeFn Dispose;
};

template <class F>
void bind(const HostLibrary& h, const char* type, const char* method, F& slot) {
    void* function = nullptr;
    std::int32_t result = h.create_delegate(kAssembly, type, method, &function);
    // Both signs of failure are checked: a non-zero result, and a null function despite a zero
    // result. The slot is written only after this test.
    if (result != 0 || !function)
        throw std::runtime_error(std::string("cannot bind ") + type + "::" + method + ": " + std::to_string(result));
    slot = reinterpret_cast<F>(function);
}

inline Exchange bind_exchange(const HostLibrary& h) {
    Exchange e{};
// One token supplies both the method string and the field: STANDIN_BIND(FreeInstance) becomes
// bind(h, kExchangeHost, "FreeInstance", e.FreeInstance). The first failed lookup throws, so a
// half-filled table is never returned.
#define STANDIN_BIND(name) bind(h, kExchangeHost, #name, e.name)
    STANDIN_BIND(GetTypeName);
    STANDIN_BIND(SetExceptionCallback);
    STANDIN_BIND(SetCatchAndClearErrorCallback);
    STANDIN_BIND(SetU16StrBuilderCallback);
    STANDIN_BIND(SetPyUnraisableStrBuilderCallback);
    STANDIN_BIND(SetPyStrBuilderCallback);
    STANDIN_BIND(SetPyBytesBuilderCallback);
    STANDIN_BIND(SetPyObjApiCallbacks);
    STANDIN_BIND(SetPyStaticCallbacks);
    STANDIN_BIND(SetPyGenericCallbacks);
    STANDIN_BIND(FreePendingArgs);
    STANDIN_BIND(FreeInstance);
    STANDIN_BIND(InitServices);
    STANDIN_BIND(BoxStcTarget);
#undef STANDIN_BIND
    return e;
}

inline Objects bind_objects(const HostLibrary& h) {
    Objects o{};
// Same scheme with the other host class; the name can be defined anew because the earlier macro
// was undefined after use.
#define STANDIN_BIND(name) bind(h, kObjectHost, #name, o.name)
    STANDIN_BIND(ToStringOfObj);
    STANDIN_BIND(ToStringOfStc);
    STANDIN_BIND(GetHashOfObj);
    STANDIN_BIND(GetHashOfStc);
    STANDIN_BIND(IsEqualsOfObj);
    STANDIN_BIND(IsEqualsOfStc);
    STANDIN_BIND(IsTypeOf);
    STANDIN_BIND(GetTypeName);
    STANDIN_BIND(GetObjType);
    STANDIN_BIND(GetStcType);
    STANDIN_BIND(Dispose);
#undef STANDIN_BIND
    return o;
}

// Registers the fake callbacks in the module's order, then InitServices.
inline void register_fakes(const Exchange& e) {
    e.SetExceptionCallback(&fake::on_exception);
    e.SetCatchAndClearErrorCallback(&fake::format_pending);
    e.SetU16StrBuilderCallback(&fake::build_u16);
    // This builder and the unraisable one on the next line share a single fake, so a test cannot
    // tell from the built object which of them was called.
    e.SetPyStrBuilderCallback(&fake::build_str);
    e.SetPyUnraisableStrBuilderCallback(&fake::build_str);
    e.SetPyObjApiCallbacks(fake::object_api());
    // Null stands in for the static and generic callback tables, for which the fakes supply
    // nothing here.
    e.SetPyStaticCallbacks(nullptr);
    e.SetPyGenericCallbacks(nullptr);
    e.SetPyBytesBuilderCallback(&fake::build_bytes);
    e.InitServices();
}

// Destroying a Platform neither shuts the domain down nor closes the library; a test that needs a
// shutdown calls host.shutdown itself.
struct Platform {
    HostLibrary host;
    Control control;
    Exchange exchange;
    Objects objects;
};

// A loaded runtime with a running domain, bound host classes and the fake
// callbacks registered.
inline Platform start_platform(const std::string& app_paths, bool callbacks = true) {
    Platform p;
    p.host = open_host();
    std::u16string runtime = u16_path(STANDIN_RUNTIME_LIBRARY);
    // The two calls report success in opposite ways: load returns non-zero on success, while
    // initialize below returns zero.
    if (!p.host.load(runtime.c_str())) throw std::runtime_error("nimbrel_load failed");
    // A local is enough only if the strings are needed no longer than this function runs; the
    // pointers handed to initialize die with it.
    Properties properties(app_paths);
    std::int32_t init = properties.initialize(p.host);
    if (init != 0) throw std::runtime_error("nimbrel_initialize failed: " + std::to_string(init));
    // Comes after load, since open_control throws when the runtime is not yet in the process.
    p.control = open_control();
    p.exchange = bind_exchange(p.host);
    // With callbacks set to false the exchange delegates are still bound, so the caller can
    // register its own callbacks or none.
    if (callbacks) register_fakes(p.exchange);
    p.objects = bind_objects(p.host);
    return p;
}

}  // namespace harness
