// Velmora.Plexor.Interop.ObjectHost: ToString, GetHashCode, Equals, GetType,
// Dispose and the type tests behind the wrappers' object services.
#include "standin/interop/delegates.h"

namespace object_host {

// Each STANDIN_DELEGATE below is given this type name. The registry finds a delegate by exact type
// and method strings, so a changed spelling here would make lookups under the old name fail.
constexpr const char* kType = "Velmora.Plexor.Interop.ObjectHost";

namespace {

// Shared body of ToStringOfObj and ToStringOfStc. It returns 1 with *slot set, or 0 with *slot
// left as it was, so a caller must go by the return value and not by the slot.
std::int32_t to_string(ClrHandle handle, PyObjectRef* slot) {
    if (!slot) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'slot')");
        return 0;
    }
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return 0;
    // A null from build_py_str is taken below as an error already pending, so an unset builder has
    // to be reported here, before the call.
    if (!standin::callbacks().py_str) {
        standin::raise("System.InvalidOperationException", "The str builder callback is not set.");
        return 0;
    }
    // A null str means the builder failed with its error pending.
    PyObjectRef text = standin::build_py_str(standin::text_of(*object));
    if (!text) return 0;
    *slot = text;
    return 1;
}

std::int32_t hash(ClrHandle handle) {
    standin::ObjectRef object = standin::receiver(handle);
    // The return value alone does not tell a failed receiver from an object whose hash is 0.
    return object ? standin::hash_of(*object) : 0;
}

// Kind 0 and 1 carry a handle (0 for None, which equals nothing); kinds 2
// to 4 carry a Python object, which is never equal to a .NET object.
std::uint8_t equals(ClrHandle handle, const HandleArg* other) {
    // The receiver is resolved before the argument is looked at, so a bad receiver wins over a
    // null other. to_string and get_type check their slot first.
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return 0;
    if (!other) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'other')");
        return 0;
    }
    // Kind 3, for example, answers 0 here without its value being read, while kind 5 falls through
    // to the ArgumentException below.
    if (other->kind >= 2 && other->kind <= 4) return 0;
    if (other->kind != 0 && other->kind != 1) {
        standin::raise("System.ArgumentException", "Unknown argument kind " + std::to_string(other->kind) + ".");
        return 0;
    }
    auto other_handle = static_cast<ClrHandle>(other->value);
    // None has to be answered before the lookup, because a failed object_of raises an
    // invalid-handle error.
    if (other_handle == 0) return 0;
    standin::ObjectRef other_object = standin::object_of(other_handle);
    if (!other_object) {
        standin::raise_invalid_handle(other_handle);
        return 0;
    }
    // The comparison is between the resolved objects, not the handle numbers. A 0 can mean unequal
    // or failed; only the failures raise.
    return standin::objects_equal(object, other_object) ? 1 : 0;
}

// Each successful call makes a handle with new_handle and passes it out through slot; nothing here
// keeps or frees it. On failure *slot is not written.
std::int32_t get_type(ClrHandle handle, ClrHandle* slot) {
    if (!slot) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'slot')");
        return 0;
    }
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return 0;
    *slot = standin::new_handle(standin::type_object(object->type));
    return 1;
}

}  // namespace

STANDIN_DELEGATE(kType, ToStringOfObj, std::int32_t, (ClrHandle handle, PyObjectRef* slot), (handle, slot)) {
    return to_string(handle, slot);
}
STANDIN_DELEGATE(kType, ToStringOfStc, std::int32_t, (ClrHandle handle, PyObjectRef* slot), (handle, slot)) {
    return to_string(handle, slot);
}
STANDIN_DELEGATE(kType, GetHashOfObj, std::int32_t, (ClrHandle handle), (handle)) { return hash(handle); }
STANDIN_DELEGATE(kType, GetHashOfStc, std::int32_t, (ClrHandle handle), (handle)) { return hash(handle); }
STANDIN_DELEGATE(kType, IsEqualsOfObj, std::uint8_t, (ClrHandle handle, const HandleArg* other), (handle, other)) {
    return equals(handle, other);
}
STANDIN_DELEGATE(kType, IsEqualsOfStc, std::uint8_t, (ClrHandle handle, const HandleArg* other), (handle, other)) {
    return equals(handle, other);
}

// True when the object's runtime type is assignable to the type that the
// System.Type object of type_handle stands for.
STANDIN_DELEGATE(kType, IsTypeOf, std::uint8_t, (ClrHandle handle, ClrHandle type_handle), (handle, type_handle)) {
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return 0;
    // Unlike a zero handle in equals, which just answers 0, a zero type handle is an error.
    if (type_handle == 0) {
        standin::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'type')");
        return 0;
    }
    standin::ObjectRef type = standin::object_of(type_handle);
    if (!type) {
        standin::raise_invalid_handle(type_handle);
        return 0;
    }
    // An ordinary object has no represented type to test against. If type_handle 7 names one, the
    // message reads "Handle 7 is not a System.Type."
    if (!type->represents) {
        standin::raise("System.ArgumentException", "Handle " + std::to_string(type_handle) + " is not a System.Type.");
        return 0;
    }
    // The order matters: the object's own type comes first and the target second, so a derived
    // object passes a test for its base type but not the reverse.
    return standin::is_assignable(object->type, type->represents) ? 1 : 0;
}

// The str is returned directly instead of through a slot, so null is the failure answer.
STANDIN_DELEGATE(kType, GetTypeName, PyObjectRef, (ClrHandle handle), (handle)) {
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return nullptr;
    if (!standin::callbacks().py_str) {
        standin::raise("System.InvalidOperationException", "The str builder callback is not set.");
        return nullptr;
    }
    return standin::build_py_str(standin::from_utf8(object->type->name));
}

STANDIN_DELEGATE(kType, GetObjType, std::int32_t, (ClrHandle handle, ClrHandle* slot), (handle, slot)) {
    return get_type(handle, slot);
}
STANDIN_DELEGATE(kType, GetStcType, std::int32_t, (ClrHandle handle, ClrHandle* slot), (handle, slot)) {
    return get_type(handle, slot);
}

STANDIN_DELEGATE(kType, Dispose, void, (ClrHandle handle), (handle)) {
    standin::ObjectRef object = standin::receiver(handle);
    if (!object) return;
    standin::Lock lock(standin::runtime_mutex());
    // Disposing only sets this flag, under the runtime mutex; the handle is not freed here.
    object->disposed = true;
}

// The registry stores delegates as void*, which loses their signatures. These checks stop the
// build when a definition and its declared function type drift apart, as a call through the wrong
// type would be undefined behaviour.
static_assert(std::is_same_v<decltype(&ToStringOfObj), ObjectToStringFn>);
static_assert(std::is_same_v<decltype(&ToStringOfStc), ObjectToStringFn>);
static_assert(std::is_same_v<decltype(&GetHashOfObj), ObjectGetHashFn>);
static_assert(std::is_same_v<decltype(&GetHashOfStc), ObjectGetHashFn>);
static_assert(std::is_same_v<decltype(&IsEqualsOfObj), ObjectIsEqualsFn>);
static_assert(std::is_same_v<decltype(&IsEqualsOfStc), ObjectIsEqualsFn>);
static_assert(std::is_same_v<decltype(&IsTypeOf), ObjectIsTypeOfFn>);
static_assert(std::is_same_v<decltype(&GetTypeName), ObjectGetTypeNameFn>);
static_assert(std::is_same_v<decltype(&GetObjType), ObjectGetTypeFn>);
static_assert(std::is_same_v<decltype(&GetStcType), ObjectGetTypeFn>);
static_assert(std::is_same_v<decltype(&Dispose), ObjectDisposeFn>);

}  // namespace object_host
