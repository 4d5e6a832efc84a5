// Velmora.Plexor.Interop.ExchangeHost: the callbacks the module registers,
// service start, handle release, boxing and runtime type names.
#include "standin/interop/delegates.h"

namespace exchange_host {

constexpr const char* kType = "Velmora.Plexor.Interop.ExchangeHost";

// The .NET side keeps the last callback given.
STANDIN_DELEGATE(kType, SetExceptionCallback, void, (RaiseProxyErrorFn fn), (fn)) {
    standin::set_exception_callback(fn);
}
// The macro takes the parameters twice, as declarations and as bare names, so a changed parameter
// has to be changed in both places.
STANDIN_DELEGATE(kType, SetCatchAndClearErrorCallback, void, (FormatPendingErrorFn fn), (fn)) {
    standin::set_catch_and_clear_callback(fn);
}
// GetTypeName depends on this callback and raises InvalidOperationException as long as it is not
// set.
STANDIN_DELEGATE(kType, SetU16StrBuilderCallback, void, (BuildU16StringFn fn), (fn)) {
    standin::set_u16_string_builder(fn);
}
// Writing a non-null string element of a generic table needs this builder.
STANDIN_DELEGATE(kType, SetPyStrBuilderCallback, void, (BuildPyStrFn fn), (fn)) {
    standin::set_py_str_builder(fn);
}
// Its function type is the same as that of SetPyStrBuilderCallback, so the compiler cannot notice
// if the two are swapped.
STANDIN_DELEGATE(kType, SetPyUnraisableStrBuilderCallback, void, (BuildPyStrFn fn), (fn)) {
    standin::set_py_str_unraisable_builder(fn);
}
STANDIN_DELEGATE(kType, SetPyBytesBuilderCallback, void, (BuildPyBytesFn fn), (fn)) {
    standin::set_py_bytes_builder(fn);
}
STANDIN_DELEGATE(kType, SetPyObjApiCallbacks, void, (const ObjectApiCallbacks* table), (table)) {
    standin::set_object_api(table);
}
// The table arrives as an untyped pointer, so neither this signature nor the assertion below
// checks its layout.
STANDIN_DELEGATE(kType, SetPyStaticCallbacks, void, (const void* table), (table)) {
    standin::set_static_table(table);
}
// Here the argument points to a row of untyped pointers, one level more than in
// SetPyStaticCallbacks.
STANDIN_DELEGATE(kType, SetPyGenericCallbacks, void, (const void* const* table), (table)) {
    standin::set_generic_table(table);
}

STANDIN_DELEGATE(kType, InitServices, void, (), ()) { standin::mark_services_initialized(); }

// Nothing is ever left pending between calls here.
STANDIN_DELEGATE(kType, FreePendingArgs, void, (), ()) {}

// 0, an unknown or an already freed handle is ignored (and counted).
STANDIN_DELEGATE(kType, FreeInstance, void, (ClrHandle handle), (handle)) { standin::release_handle(handle); }

// Returns a new handle to a boxed value, or 0 after raising; the handle passed in is not released
// here, so the caller still has to free both.
STANDIN_DELEGATE(kType, BoxStcTarget, ClrHandle, (ClrHandle value_handle), (value_handle)) {
    standin::ObjectRef value = standin::receiver(value_handle);
    if (!value) return 0;
    // Both halves are needed: a reference type has nothing to box, and a value that is already
    // boxed is refused instead of being boxed twice.
    if (!value->type->is_value_type || value->boxed) {
        standin::raise("System.ArgumentException",
                       "Handle " + std::to_string(value_handle) + " is not a value-type handle.");
        return 0;
    }
    return standin::new_handle(standin::box_value(*value));
}

// Gives the name of the object's runtime type as a string made by the registered builder, or null
// on failure.
STANDIN_DELEGATE(kType, GetTypeName, void*, (ClrHandle handle), (handle)) {
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return nullptr;
    // Tested after the handle is resolved, so with a bad handle and no builder it is the handle
    // that gets reported.
    if (!standin::callbacks().u16_string) {
        standin::raise("System.InvalidOperationException", "The U16 string builder callback is not set.");
        return nullptr;
    }
    return standin::build_u16_string(standin::from_utf8(object->type->name));
}

// Each assertion compares a delegate's exact signature with the function pointer type declared for
// it, so a drift in a parameter or result stops the build instead of breaking a call through the
// pointer. A delegate added above needs its own line here.
static_assert(std::is_same_v<decltype(&SetExceptionCallback), ExchangeSetExceptionCallbackFn>);
static_assert(std::is_same_v<decltype(&SetCatchAndClearErrorCallback), ExchangeSetCatchAndClearErrorCallbackFn>);
static_assert(std::is_same_v<decltype(&SetU16StrBuilderCallback), ExchangeSetU16StrBuilderCallbackFn>);
static_assert(std::is_same_v<decltype(&SetPyStrBuilderCallback), ExchangeSetPyStrBuilderCallbackFn>);
static_assert(std::is_same_v<decltype(&SetPyUnraisableStrBuilderCallback), ExchangeSetPyUnraisableStrBuilderCallbackFn>);
static_assert(std::is_same_v<decltype(&SetPyBytesBuilderCallback), ExchangeSetPyBytesBuilderCallbackFn>);
static_assert(std::is_same_v<decltype(&SetPyObjApiCallbacks), ExchangeSetPyObjApiCallbacksFn>);
static_assert(std::is_same_v<decltype(&SetPyStaticCallbacks), ExchangeSetPyStaticCallbacksFn>);
static_assert(std::is_same_v<decltype(&SetPyGenericCallbacks), ExchangeSetPyGenericCallbacksFn>);
static_assert(std::is_same_v<decltype(&InitServices), ExchangeInitServicesFn>);
static_assert(std::is_same_v<decltype(&FreePendingArgs), ExchangeFreePendingArgsFn>);
static_assert(std::is_same_v<decltype(&FreeInstance), ExchangeFreeInstanceFn>);
static_assert(std::is_same_v<decltype(&BoxStcTarget), ExchangeBoxStcTargetFn>);
static_assert(std::is_same_v<decltype(&GetTypeName), ExchangeGetTypeNameFn>);

}  // namespace exchange_host
