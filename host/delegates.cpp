// Delegate binding and the ExchangeHost and ObjectHost records.
#include "host/delegates.h"

#include <mutex>
#include <set>

namespace velmora {

namespace {

// Assembly names handed to bind_exchange_host are kept here, so the pointer
// stored in the records (and copied by every table that binds delegates)
// stays valid for the process whatever the caller passed.
const char* keep_assembly_name(const char* assembly) {
    static std::mutex lock;
    static std::set<std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    // Set nodes do not move when others are inserted, so pointers returned earlier stay valid. A
    // repeated name inserts nothing and yields the pointer of the first copy. The argument must
    // not be null; bind_exchange_host tests that before calling.
    return names.insert(assembly).first->c_str();
}

}  // namespace

std::int32_t create_delegate(const ClrHost& host, const char* assembly, const char* type_name,
                             const char* method, void** out_function) {
    // An unresolved host entry point and a null argument give the same error number, so binding
    // before the host is loaded ends in an error rather than a call through a null pointer.
    // `out_function` is written only on success.
    if (host.create_delegate == nullptr || assembly == nullptr || type_name == nullptr ||
        method == nullptr || out_function == nullptr) {
        return kDelegateHostNotReady;
    }
    // Starts as null so that a host that reports success without filling it is noticed below and
    // gets its own error number.
    void* function = nullptr;
    std::int32_t result = host.create_delegate(assembly, type_name, method, &function);
    if (result != 0) return result;
    if (function == nullptr) return kDelegateNullEntryPoint;
    *out_function = function;
    return 0;
}

std::string format_delegate_error(const char* assembly, const char* type_name, const char* method,
                                  std::int32_t error_number) {
    // For type T, assembly A, method M and error 5 this reads: While initializing the host for the
    // 'T (Assembly=A)' type, an error occurred - Method 'M' not found (error=5). Null names become
    // empty text.
    std::string text = "While initializing the host for the '";
    text += type_name ? type_name : "";
    text += " (Assembly=";
    text += assembly ? assembly : "";
    text += ")' type, an error occurred - Method '";
    text += method ? method : "";
    text += "' not found (error=";
    text += std::to_string(error_number);
    text += ")";
    return text;
}

ExchangeHostApi& ExchangeHost_api() {
    // Creating the record binds nothing; its delegates are filled by bind_exchange_host, unlike
    // those of ObjectHost_api, which bind on first use.
    static ExchangeHostApi api;
    return api;
}

const char* host_assembly_name(const ExchangeHostApi& api) { return api.assembly; }

bool bind_exchange_host(ExchangeHostApi& api, const char* assembly) {
    // A null name is stored as null; create_delegate then refuses the first method and the
    // function returns false with a failure text.
    api.assembly = assembly ? keep_assembly_name(assembly) : nullptr;
    const ClrHost& host = get_clr_host();
    const char* type = kExchangeHostType;
    bool ok = true;
    // The generic slot parameter lets one lambda serve function pointers of different types. After
    // the first failure the remaining calls do nothing, so failure_text names the first method
    // that failed, while slots bound before it stay filled.
    auto bind = [&](const char* name, auto& slot) {
        if (!ok) return;
        std::int32_t result = create_delegate_into(host, api.assembly, type, name, slot);
        if (result != 0) {
            api.failure_text = format_delegate_error(api.assembly, type, name, result);
            ok = false;
        }
    };
    bind("GetTypeName", api.GetTypeName);
    bind("SetExceptionCallback", api.SetExceptionCallback);
    bind("SetCatchAndClearErrorCallback", api.SetCatchAndClearErrorCallback);
    bind("SetU16StrBuilderCallback", api.SetU16StrBuilderCallback);
    // The unraisable builder is bound before the plain one.
    bind("SetPyUnraisableStrBuilderCallback", api.SetPyUnraisableStrBuilderCallback);
    bind("SetPyStrBuilderCallback", api.SetPyStrBuilderCallback);
    bind("SetPyBytesBuilderCallback", api.SetPyBytesBuilderCallback);
    bind("SetPyObjApiCallbacks", api.SetPyObjApiCallbacks);
    bind("SetPyStaticCallbacks", api.SetPyStaticCallbacks);
    bind("SetPyGenericCallbacks", api.SetPyGenericCallbacks);
    bind("FreePendingArgs", api.FreePendingArgs);
    bind("FreeInstance", api.FreeInstance);
    // Both free slots ask for the same method name; call_free_instance and call_free_instance_stc
    // differ only in the slot they go through.
    bind("FreeInstance", api.FreeInstanceStc);
    bind("InitServices", api.InitServices);
    bind("BoxStcTarget", api.BoxStcTarget);
    return ok;
}

ObjectHostApi& ObjectHost_api() {
    // The initialiser runs once, on the first call, and its result is kept, a failure included:
    // later calls return the same record without binding again.
    static ObjectHostApi api = [] {
        ObjectHostApi record;
        // Takes the name as it stands at this moment, so bind_exchange_host must have run before
        // the first call here; a later bind does not update this record.
        record.assembly = host_assembly_name(ExchangeHost_api());
        const ClrHost& host = get_clr_host();
        const char* type = kObjectHostType;
        auto bind = [&](const char* name, auto& slot) {
            // Stops at the first failure, as in bind_exchange_host, but the outcome is kept in the
            // record because this function returns no status.
            if (record.failed) return;
            std::int32_t result = create_delegate_into(host, record.assembly, type, name, slot);
            if (result != 0) {
                record.failure_text = format_delegate_error(record.assembly, type, name, result);
                record.failed = true;
            }
        };
        bind("ToStringOfObj", record.ToStringOfObj);
        bind("ToStringOfStc", record.ToStringOfStc);
        bind("GetHashOfObj", record.GetHashOfObj);
        bind("GetHashOfStc", record.GetHashOfStc);
        bind("IsEqualsOfObj", record.IsEqualsOfObj);
        bind("IsEqualsOfStc", record.IsEqualsOfStc);
        bind("IsTypeOf", record.IsTypeOf);
        bind("GetTypeName", record.GetTypeName);
        bind("GetObjType", record.GetObjType);
        bind("GetStcType", record.GetStcType);
        bind("Dispose", record.Dispose);
        return record;
    }();
    return api;
}

// ---------------------------------------------------------------------------
// Call operations

void call_free_instance(const ExchangeHostApi& api, ClrHandle handle) {
    // The call operations test their slot first, so they do nothing or return a zero value when
    // binding stopped before that delegate.
    if (api.FreeInstance) api.FreeInstance(handle);
}

void call_free_instance_stc(const ExchangeHostApi& api, ClrHandle handle) {
    if (api.FreeInstanceStc) api.FreeInstanceStc(handle);
}

ClrHandle call_box_stc_target(const ExchangeHostApi& api, ClrHandle value_handle) {
    // An unbound delegate gives handle 0, so the caller has to check the result before using it as
    // a boxed object.
    return api.BoxStcTarget ? api.BoxStcTarget(value_handle) : 0;
}

void* call_get_type_name(const ExchangeHostApi& api, ClrHandle handle) {
    return api.GetTypeName ? api.GetTypeName(handle) : nullptr;
}

namespace {

std::int32_t to_string_with(ObjectToStringFn fn, ClrHandle handle, PyObjectRef* slot) {
    // Cleared before the call, so the caller never reads a stale reference. An unbound delegate
    // returns 0 and leaves the slot null, which means a zero result alone does not prove that a
    // string was delivered.
    if (slot) *slot = nullptr;
    return fn ? fn(handle, slot) : 0;
}

std::int32_t get_type_with(ObjectGetTypeFn fn, ClrHandle handle, ClrHandle* slot) {
    // The same rule as for strings: the slot is reset first, and 0 with an empty slot is also what
    // an unbound delegate gives.
    if (slot) *slot = 0;
    return fn ? fn(handle, slot) : 0;
}

}  // namespace

std::int32_t call_to_string_of_obj(const ObjectHostApi& api, ClrHandle handle, PyObjectRef* slot) {
    return to_string_with(api.ToStringOfObj, handle, slot);
}

std::int32_t call_to_string_of_stc(const ObjectHostApi& api, ClrHandle handle, PyObjectRef* slot) {
    return to_string_with(api.ToStringOfStc, handle, slot);
}

std::int32_t call_get_hash_of_obj(const ObjectHostApi& api, ClrHandle handle) {
    // An unbound delegate returns 0, which cannot be told apart from an object whose hash is 0.
    return api.GetHashOfObj ? api.GetHashOfObj(handle) : 0;
}

std::int32_t call_get_hash_of_stc(const ObjectHostApi& api, ClrHandle handle) {
    return api.GetHashOfStc ? api.GetHashOfStc(handle) : 0;
}

std::uint8_t call_is_equals_of_obj(const ObjectHostApi& api, ClrHandle handle, const HandleArg* other) {
    // An unbound delegate answers 0, so the objects count as not equal.
    return api.IsEqualsOfObj ? api.IsEqualsOfObj(handle, other) : 0;
}

std::uint8_t call_is_equals_of_stc(const ObjectHostApi& api, ClrHandle handle, const HandleArg* other) {
    return api.IsEqualsOfStc ? api.IsEqualsOfStc(handle, other) : 0;
}

std::int32_t call_get_obj_type(const ObjectHostApi& api, ClrHandle handle, ClrHandle* slot) {
    return get_type_with(api.GetObjType, handle, slot);
}

std::int32_t call_get_stc_type(const ObjectHostApi& api, ClrHandle handle, ClrHandle* slot) {
    return get_type_with(api.GetStcType, handle, slot);
}

void call_dispose(const ObjectHostApi& api, ClrHandle handle) {
    if (api.Dispose) api.Dispose(handle);
}

std::unique_ptr<std::u16string> take_u16_string(void* built) {
    // Takes ownership: the pointer must come from `new std::u16string`, since unique_ptr will
    // delete it as that type. Null gives an empty unique_ptr. A string handed over here must not
    // also go to free_u16_string, or it would be deleted twice.
    return std::unique_ptr<std::u16string>(static_cast<std::u16string*>(built));
}

// The cast restores the real type so that the string's destructor runs; a null pointer is allowed
// and does nothing.
void free_u16_string(void* built) { delete static_cast<std::u16string*>(built); }

}  // namespace velmora
