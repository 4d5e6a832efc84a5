// Binding .NET static methods as native delegates, and the two process-wide
// records of the host classes ExchangeHost and ObjectHost with the call
// operations the rest of the runtime uses.
//
// Nothing here needs Python: Python objects cross as PyObjectRef.  The
// callers check for a pending Python error after every call (the .NET side
// raises through the exception callback).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/clr_host.h"
#include "velmora/clr_abi.h"

namespace velmora {

// The error number create_delegate answers when it cannot ask the host
// library at all: no nimbrel_create_delegate resolved, or a null name.
inline constexpr std::int32_t kDelegateHostNotReady = -1;
// The error number create_delegate answers when the host library reported
// success but handed back no function pointer.
inline constexpr std::int32_t kDelegateNullEntryPoint = -2;

// Asks the host library for a delegate of the public static method `method`
// of the .NET type `type_name` (full name) in `assembly`.  Returns 0 with
// *out_function set, or a nonzero error number with *out_function unchanged.
std::int32_t create_delegate(const ClrHost& host, const char* assembly, const char* type_name,
                             const char* method, void** out_function);

// Typed form: binds into a function-pointer slot, unchanged on failure.
template <class Fn>
std::int32_t create_delegate_into(const ClrHost& host, const char* assembly, const char* type_name,
                                  const char* method, Fn& slot) {
    void* function = nullptr;
    std::int32_t result = create_delegate(host, assembly, type_name, method, &function);
    if (result == 0) slot = reinterpret_cast<Fn>(function);
    return result;
}

// "While initializing the host for the '<type> (Assembly=<assembly>)' type,
// an error occurred - Method '<method>' not found (error=<n>)".
std::string format_delegate_error(const char* assembly, const char* type_name, const char* method,
                                  std::int32_t error_number);

inline constexpr const char* kExchangeHostType = "Velmora.Plexor.Interop.ExchangeHost";
inline constexpr const char* kObjectHostType = "Velmora.Plexor.Interop.ObjectHost";

struct ExchangeHostApi {
    ExchangeGetTypeNameFn GetTypeName = nullptr;
    ExchangeSetExceptionCallbackFn SetExceptionCallback = nullptr;
    ExchangeSetCatchAndClearErrorCallbackFn SetCatchAndClearErrorCallback = nullptr;
    ExchangeSetU16StrBuilderCallbackFn SetU16StrBuilderCallback = nullptr;
    ExchangeSetPyStrBuilderCallbackFn SetPyStrBuilderCallback = nullptr;
    ExchangeSetPyUnraisableStrBuilderCallbackFn SetPyUnraisableStrBuilderCallback = nullptr;
    ExchangeSetPyBytesBuilderCallbackFn SetPyBytesBuilderCallback = nullptr;
    ExchangeSetPyObjApiCallbacksFn SetPyObjApiCallbacks = nullptr;
    ExchangeSetPyStaticCallbacksFn SetPyStaticCallbacks = nullptr;
    ExchangeSetPyGenericCallbacksFn SetPyGenericCallbacks = nullptr;
    ExchangeFreePendingArgsFn FreePendingArgs = nullptr;
    ExchangeFreeInstanceFn FreeInstance = nullptr;      // object handles
    ExchangeFreeInstanceFn FreeInstanceStc = nullptr;   // value-type handles
    ExchangeInitServicesFn InitServices = nullptr;
    ExchangeBoxStcTargetFn BoxStcTarget = nullptr;
    const char* assembly = nullptr;   // stays valid for the process
    std::string failure_text;
};

struct ObjectHostApi {
    ObjectToStringFn ToStringOfObj = nullptr;
    ObjectToStringFn ToStringOfStc = nullptr;
    ObjectGetHashFn GetHashOfObj = nullptr;
    ObjectGetHashFn GetHashOfStc = nullptr;
    ObjectIsEqualsFn IsEqualsOfObj = nullptr;
    ObjectIsEqualsFn IsEqualsOfStc = nullptr;
    ObjectIsTypeOfFn IsTypeOf = nullptr;
    ObjectGetTypeNameFn GetTypeName = nullptr;
    ObjectGetTypeFn GetObjType = nullptr;
    ObjectGetTypeFn GetStcType = nullptr;
    ObjectDisposeFn Dispose = nullptr;
    const char* assembly = nullptr;
    bool failed = false;
    std::string failure_text;
};

// The process-wide ExchangeHost record; its delegates are those of the last
// bind_exchange_host.
ExchangeHostApi& ExchangeHost_api();

// Binds the fifteen ExchangeHost delegates in their fixed order.  At the
// first failure the record's failure text is set and false returned; the
// delegates bound so far keep their new values, the rest their old ones.
bool bind_exchange_host(ExchangeHostApi& api, const char* assembly);

// The assembly name stored by bind_exchange_host (null before the first).
const char* host_assembly_name(const ExchangeHostApi& api);

// The process-wide ObjectHost record, bound on the first call only (a
// failure stays failed for the process).
ObjectHostApi& ObjectHost_api();

// The call operations.  Every out slot is zeroed before the delegate runs.
// A delegate that is not bound is not called: the operation then answers as
// the delegate does when it has nothing (no text, 0, null).
void call_free_instance(const ExchangeHostApi& api, ClrHandle handle);
void call_free_instance_stc(const ExchangeHostApi& api, ClrHandle handle);
ClrHandle call_box_stc_target(const ExchangeHostApi& api, ClrHandle value_handle);
// A std::u16string* made by build_u16_string, owned by the caller (see
// take_u16_string), or null.
void* call_get_type_name(const ExchangeHostApi& api, ClrHandle handle);

std::int32_t call_to_string_of_obj(const ObjectHostApi& api, ClrHandle handle, PyObjectRef* slot);
std::int32_t call_to_string_of_stc(const ObjectHostApi& api, ClrHandle handle, PyObjectRef* slot);
std::int32_t call_get_hash_of_obj(const ObjectHostApi& api, ClrHandle handle);
std::int32_t call_get_hash_of_stc(const ObjectHostApi& api, ClrHandle handle);
std::uint8_t call_is_equals_of_obj(const ObjectHostApi& api, ClrHandle handle, const HandleArg* other);
std::uint8_t call_is_equals_of_stc(const ObjectHostApi& api, ClrHandle handle, const HandleArg* other);
std::int32_t call_get_obj_type(const ObjectHostApi& api, ClrHandle handle, ClrHandle* slot);
std::int32_t call_get_stc_type(const ObjectHostApi& api, ClrHandle handle, ClrHandle* slot);
void call_dispose(const ObjectHostApi& api, ClrHandle handle);

// Wide strings made by the U16 string builder callback.  The receiver owns
// the string: take it into a unique_ptr, or free it.  Both accept null.
std::unique_ptr<std::u16string> take_u16_string(void* built);
void free_u16_string(void* built);

}  // namespace velmora
