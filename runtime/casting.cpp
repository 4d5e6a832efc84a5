// The casting members, shared by every wrapper type.
#include "runtime/casting.h"

#include <cstdint>
#include <type_traits>

#include "host/siblings.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"

namespace velmora {

namespace {

// Returns null with the error set, so a caller can return this call directly.
PyObject* missing_delegate(const char* member) {
    PyErr_Format(PyExc_SystemError, "%s: the type operation is not bound", member);
    return nullptr;
}

// The builder is reached through a pointer that may still be null, hence the test on each call.
// The object is null for "not castable"; otherwise the caller keeps its own reference and drops it
// after this returns.
PyObject* cast_result(std::int32_t status, PyObject* object) {
    if (build_cast_result == nullptr) {
        PyErr_SetString(PyExc_SystemError, "the cast-result builder is not available");
        return nullptr;
    }
    return build_cast_result(status, object);
}

// A System.Type handle from a delegate that answered `result` (0: failure).
PyObject* finish_type_handle(const char* member, std::int32_t result, ClrHandle handle) {
    // A pending Python error outranks the result, since a delegate may set one and still return
    // nonzero. The out handle is released on this path and on the two below, because no wrapper
    // will take it over.
    if (PyErr_Occurred()) {
        release_handle_for(nullptr, handle);
        return nullptr;
    }
    // Returning null without an exception would break the Python calling convention, so a silent
    // failure is given an error of its own.
    if (result == 0) {
        release_handle_for(nullptr, handle);
        PyErr_Format(PyExc_SystemError, "%s failed without setting an error", member);
        return nullptr;
    }
    if (wrap_reflection_type == nullptr) {
        release_handle_for(nullptr, handle);
        PyErr_SetString(PyExc_SystemError, "the reflection Type builder is not available");
        return nullptr;
    }
    // From here on the handle is the builder's concern, and this function does not release it even
    // if the builder returns null.
    return wrap_reflection_type(handle);
}

// The end of `_cast_to` and `_cast_as`: a pending error fails; 0 is not
// castable; any other status (-1 with no error pending included) wraps the
// out handle.  The status goes to the cast-result builder unchanged: what
// it means is the builder's business, not this layer's.
PyObject* finish_cast(const CastingType& type, std::int32_t status, ClrHandle handle) {
    // Checked before the status, so a cast that raised is reported as an error and not as "not
    // castable".
    if (PyErr_Occurred()) {
        release_handle_for(type.type, handle);
        return nullptr;
    }
    // The handle starts at 0 in the callers but the delegate may have written to it, so it is
    // released even when the cast was refused.
    if (status == 0) {
        release_handle_for(type.type, handle);
        return cast_result(0, nullptr);
    }
    PyObject* object = wrap_handle(handle, type.type);
    // Once passed to wrap_handle, the handle is not released here, not even when wrapping fails.
    if (object == nullptr) return nullptr;
    PyObject* result = cast_result(status, object);
    // Drops the reference wrap_handle returned. This runs whether or not the result was built, so
    // a failing builder does not leak the wrapper.
    Py_DECREF(object);
    return result;
}

// Reads the operand of `_cast_as` or `_is_assignable` in the given form.
// False when the argument is refused.
bool read_operand(CastOperand form, PyObject* object, HandleArg* arg, ClrHandle* handle) {
    // The first two forms fill arg and leave handle alone, and the third does the reverse. The
    // caller must pick the delegate by the same form, or it would pass on an operand that still
    // holds its zero start value.
    switch (form) {
        case CastOperand::handle_arg_or_none:
            return read_handle_arg_or_none(object, arg);
        case CastOperand::handle_arg:
            return read_handle_arg(object, arg);
        case CastOperand::class_handle:
            return read_class_handle(object, handle);
    }
    // Reached only for a value outside the enumerators, which counts as a refused operand.
    return false;
}

// The handle of a reflection Object argument of `_reinterpret_obj`; false
// with TypeError (or the reader's own error) pending.
bool read_reinterpret_operand(PyObject* object, ClrHandle* handle) {
    *handle = 0;
    // The reader is reached through a pointer that may be null. In that case every object is
    // refused with the TypeError below.
    if (read_reflection_object != nullptr && read_reflection_object(object, handle) != 0) {
        return true;
    }
    // An error the reader raised itself is more precise, so the general message is used only when
    // nothing is pending.
    if (!PyErr_Occurred()) {
        PyErr_Format(PyExc_TypeError,
                     "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(object)->tp_name);
    }
    return false;
}

// An int32 value of an enumeration member (or any int); false with an error.
}  // namespace

// Gives code outside this file the same status 0 result that a refused cast returns here.
PyObject* not_castable_result() { return cast_result(0, nullptr); }

// Always returns null with TypeError set. The %.100s limit cuts each type name at 100 bytes.
PyObject* reinterpret_not_supported(PyTypeObject* target, PyObject* object) {
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'",
                 Py_TYPE(object)->tp_name, target->tp_name);
    return nullptr;
}

PyObject* casting_type_of(const CastingType& type) {
    // True means the type is unusable and the error is already set, so the casting members return
    // null at once, before they read any delegate.
    if (type.check()) return nullptr;
    const CastingDelegates delegates = type.delegates();
    // The table is tested per delegate, so one unbound operation raises SystemError without
    // disabling the others.
    if (delegates.type_of == nullptr) return missing_delegate("_type_of");
    ClrHandle handle = 0;
    const std::int32_t result = delegates.type_of(&handle);
    return finish_type_handle("_type_of", result, handle);
}

PyObject* casting_cast_to(const CastingType& type, PyObject* object) {
    if (type.check()) return nullptr;
    HandleArg operand = {0, 0};
    // An operand that cannot be read counts as "not castable" and gives the status 0 result,
    // before any delegate is looked at.
    if (!read_handle_arg_or_none(object, &operand)) return cast_result(0, nullptr);
    const CastingDelegates delegates = type.delegates();
    if (delegates.cast_to == nullptr) return missing_delegate("_cast_to");
    ClrHandle handle = 0;
    const std::int32_t status = delegates.cast_to(&operand, &handle);
    return finish_cast(type, status, handle);
}

PyObject* casting_cast_as(const CastingType& type, PyObject* object) {
    if (type.check()) return nullptr;
    HandleArg operand = {0, 0};
    ClrHandle bare = 0;
    // Only one of operand and bare is filled, depending on cast_as_operand. The branch below tests
    // the same field to choose the matching delegate.
    if (!read_operand(type.cast_as_operand, object, &operand, &bare)) {
        return cast_result(0, nullptr);
    }
    const CastingDelegates delegates = type.delegates();
    ClrHandle handle = 0;
    std::int32_t status = 0;
    // The two delegates differ in signature: one takes the bare handle by value, the other a
    // pointer to the HandleArg. Only the one in use has to be bound.
    if (type.cast_as_operand == CastOperand::class_handle) {
        if (delegates.cast_as_handle == nullptr) return missing_delegate("_cast_as");
        status = delegates.cast_as_handle(bare, &handle);
    } else {
        if (delegates.cast_as_arg == nullptr) return missing_delegate("_cast_as");
        status = delegates.cast_as_arg(&operand, &handle);
    }
    return finish_cast(type, status, handle);
}

PyObject* casting_is_assignable(const CastingType& type, PyObject* object) {
    if (type.check()) return nullptr;
    HandleArg operand = {0, 0};
    ClrHandle bare = 0;
    // An unreadable operand answers False, where the cast members would return a status 0 result.
    if (!read_operand(type.assignable_operand, object, &operand, &bare)) Py_RETURN_FALSE;
    const CastingDelegates delegates = type.delegates();
    std::uint8_t answer = 0;
    if (type.assignable_operand == CastOperand::class_handle) {
        // The 32-bit delegate is preferred when bound, and the byte-wide one is required only
        // without it. Comparing with 0 before storing matters: an answer of 256 cut to 8 bits
        // would become 0, but the comparison gives 1.
        if (delegates.is_assignable_handle32 != nullptr) {
            answer = delegates.is_assignable_handle32(bare) != 0;
        } else {
            if (delegates.is_assignable_handle == nullptr) return missing_delegate("_is_assignable");
            answer = delegates.is_assignable_handle(bare);
        }
    } else if (delegates.is_assignable_arg32 != nullptr) {
        // The same preference and the same comparison with 0 for the HandleArg form.
        answer = delegates.is_assignable_arg32(&operand) != 0;
    } else {
        if (delegates.is_assignable_arg == nullptr) return missing_delegate("_is_assignable");
        answer = delegates.is_assignable_arg(&operand);
    }
    // The answer means nothing if the delegate raised, so the error is tested before the bool is
    // built.
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

PyObject* casting_reinterpret_obj(const CastingType& type, PyObject* object) {
    // Comes before the status check, so a type without this operation raises the conversion
    // TypeError even when its table failed to bind.
    if (!type.reinterprets) return reinterpret_not_supported(type.type, object);
    if (type.check()) return nullptr;
    ClrHandle source = 0;
    // Unlike the cast members, a refused operand is an error here: the reader has set an
    // exception, and there is no "not castable" result.
    if (!read_reinterpret_operand(object, &source)) return nullptr;
    const CastingDelegates delegates = type.delegates();
    if (delegates.reinterpret_obj == nullptr) return missing_delegate("_reinterpret_obj");
    ClrHandle handle = 0;
    const std::int32_t result = delegates.reinterpret_obj(source, &handle);
    // Same order as in finish_cast: pending error first, then the result, with the handle released
    // on both failure paths.
    if (PyErr_Occurred()) {
        release_handle_for(type.type, handle);
        return nullptr;
    }
    if (result == 0) {
        release_handle_for(type.type, handle);
        PyErr_SetString(PyExc_SystemError, "_reinterpret_obj failed without setting an error");
        return nullptr;
    }
    // Returns the wrapper itself, not a cast result, so the caller gets the object without a
    // status.
    return wrap_handle(handle, type.type);
}

// ---------------------------------------------------------------------------

namespace {

// As finish_cast, with the enumeration's int-to-member function.
template <class V>
PyObject* finish_enum_cast(const EnumCastingTypeOf<V>& type, std::int32_t status, V value) {
    // The out value is a plain number, so no path here has a handle to release.
    if (PyErr_Occurred()) return nullptr;
    if (status == 0) return cast_result(0, nullptr);
    // The wrap function supplies a new reference to the member, which is dropped below once the
    // result has been built.
    PyObject* object = type.wrap(value);
    if (object == nullptr) return nullptr;
    PyObject* result = cast_result(status, object);
    Py_DECREF(object);
    return result;
}

}  // namespace

template <class V>
PyObject* enum_value_to_py(V value) {
    // Signedness is chosen at compile time so the top bit survives: the uint32 value 4294967295
    // stays positive, where a 32-bit long would turn it into -1.
    if constexpr (std::is_signed_v<V>) {
        return PyLong_FromLong(static_cast<long>(value));
    } else {
        return PyLong_FromUnsignedLong(static_cast<unsigned long>(value));
    }
}

template <class V>
bool enum_value_from_py(PyObject* member, V* value) {
    if constexpr (std::is_signed_v<V>) {
        const long long number = PyLong_AsLongLong(member);
        // -1 is both a valid member value and the error return, so only a pending exception tells
        // them apart.
        if (number == -1 && PyErr_Occurred()) return false;
        // The limits are those of Int32 whatever V is: 2147483647 passes and 2147483648 raises
        // OverflowError. A signed type of another width would need limits of its own.
        if (number < INT32_MIN || number > INT32_MAX) {
            PyErr_SetString(PyExc_OverflowError, "enumeration value out of the range of Int32");
            return false;
        }
        *value = static_cast<V>(number);
    } else {
        // A negative number raises OverflowError inside this call, so it never reaches the range
        // test below.
        const unsigned long number = PyLong_AsUnsignedLong(member);
        if (number == static_cast<unsigned long>(-1) && PyErr_Occurred()) return false;
        // Matters where unsigned long has 64 bits. Where it has 32, the conversion above has
        // already refused larger numbers. For a byte-wide V the limit is still that of UInt32, so
        // 300 passes here and is stored as 44.
        if (number > UINT32_MAX) {
            PyErr_SetString(PyExc_OverflowError, "enumeration value out of the range of UInt32");
            return false;
        }
        // A byte-wide enumeration passes the low 8 bits.
        *value = static_cast<V>(number);
    }
    return true;
}

template <class V>
PyObject* enum_casting_type_of(const EnumCastingTypeOf<V>& type) {
    if (type.check()) return nullptr;
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.type_of == nullptr) return missing_delegate("_type_of");
    ClrHandle handle = 0;
    const std::int32_t result = delegates.type_of(&handle);
    // The handle names a System.Type, not an enumeration value, so it shares its ending with
    // casting_type_of.
    return finish_type_handle("_type_of", result, handle);
}

template <class V>
PyObject* enum_casting_cast_to(const EnumCastingTypeOf<V>& type, PyObject* object) {
    if (type.check()) return nullptr;
    HandleArg operand = {0, 0};
    // _cast_to reads a HandleArg and accepts None, while the enumeration's _cast_as and
    // _is_assignable read a bare class handle.
    if (!read_handle_arg_or_none(object, &operand)) return cast_result(0, nullptr);
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.cast_to == nullptr) return missing_delegate("_cast_to");
    V value = 0;
    const std::int32_t status = delegates.cast_to(&operand, &value);
    return finish_enum_cast(type, status, value);
}

template <class V>
PyObject* enum_casting_cast_as(const EnumCastingTypeOf<V>& type, PyObject* object) {
    if (type.check()) return nullptr;
    ClrHandle operand = 0;
    // There is no operand form to choose for enumerations: the class handle is the only one, so a
    // single delegate signature is enough.
    if (!read_class_handle(object, &operand)) return cast_result(0, nullptr);
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.cast_as == nullptr) return missing_delegate("_cast_as");
    V value = 0;
    const std::int32_t status = delegates.cast_as(operand, &value);
    return finish_enum_cast(type, status, value);
}

template <class V>
PyObject* enum_casting_is_assignable(const EnumCastingTypeOf<V>& type, PyObject* object) {
    if (type.check()) return nullptr;
    ClrHandle operand = 0;
    // Refusal means False, as in casting_is_assignable.
    if (!read_class_handle(object, &operand)) Py_RETURN_FALSE;
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.is_assignable == nullptr) return missing_delegate("_is_assignable");
    const std::uint8_t answer = delegates.is_assignable(operand);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

template <class V>
PyObject* enum_casting_reinterpret_obj(const EnumCastingTypeOf<V>& type, PyObject* object) {
    if (type.check()) return nullptr;
    ClrHandle source = 0;
    // Enumerations have no reinterprets switch, so the operand is read as soon as the type check
    // passes.
    if (!read_reinterpret_operand(object, &source)) return nullptr;
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.reinterpret_obj == nullptr) return missing_delegate("_reinterpret_obj");
    V value = 0;
    const std::int32_t result = delegates.reinterpret_obj(source, &value);
    // The value is looked at only after both failure tests, since a failed delegate may have left
    // it at 0, which could pass for a real member.
    if (PyErr_Occurred()) return nullptr;
    if (result == 0) {
        PyErr_SetString(PyExc_SystemError, "_reinterpret_obj failed without setting an error");
        return nullptr;
    }
    // Borrowed as far as this function goes: it is never released here. Null means the Python
    // class does not exist yet, which is reported by the type's name.
    PyObject* enum_class = type.enum_class();
    if (enum_class == nullptr) {
        PyErr_Format(PyExc_SystemError, "the enumeration %s is not built", type.name);
        return nullptr;
    }
    PyObject* number = enum_value_to_py(value);
    if (number == nullptr) return nullptr;
    // Calling the class with the number looks up the member. If the class refuses the number, its
    // own exception is passed on as null.
    PyObject* member = PyObject_CallFunctionObjArgs(enum_class, number, nullptr);
    Py_DECREF(number);
    return member;
}

template <class V>
PyObject* enum_casting_as_uni_enum(const EnumCastingTypeOf<V>& type, PyObject* member) {
    if (type.check()) return nullptr;
    V value = 0;
    // The member crosses to .NET as its number. A value that is not an integer or is out of range
    // fails here, before the delegate is fetched.
    if (!enum_value_from_py(member, &value)) return nullptr;
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.as_uni_enum == nullptr) return missing_delegate("_as_uni_enum");
    ClrHandle handle = 0;
    const std::int32_t result = delegates.as_uni_enum(value, &handle);
    // Here the delegate returns a handle again, so every failure path down to the missing builder
    // releases it before returning null.
    if (PyErr_Occurred()) {
        release_handle_for(nullptr, handle);
        return nullptr;
    }
    if (result == 0) {
        release_handle_for(nullptr, handle);
        PyErr_SetString(PyExc_SystemError, "_as_uni_enum failed without setting an error");
        return nullptr;
    }
    if (wrap_reflection_enum == nullptr) {
        release_handle_for(nullptr, handle);
        PyErr_SetString(PyExc_SystemError, "the reflection Enum builder is not available");
        return nullptr;
    }
    // Ownership moves as in finish_type_handle: nothing is released here after the builder has
    // been called.
    return wrap_reflection_enum(handle);
}

template <class V>
PyObject* enum_casting_get_type(const EnumCastingTypeOf<V>& type, PyObject* member) {
    if (type.check()) return nullptr;
    // The number has to be read first because the delegate takes the member's value as its input.
    V value = 0;
    if (!enum_value_from_py(member, &value)) return nullptr;
    const EnumCastingDelegatesOf<V> delegates = type.delegates();
    if (delegates.get_type == nullptr) return missing_delegate("get_type");
    ClrHandle handle = 0;
    const std::int32_t result = delegates.get_type(value, &handle);
    return finish_type_handle("get_type", result, handle);
}

// The templates are defined in this source file, so other files can link only against the widths
// instantiated here. A new width needs a line below, and a new template needs one inside the
// macro.
#define VELMORA_ENUM_CASTING_WIDTH(V)                                                      \
    template PyObject* enum_value_to_py<V>(V);                                             \
    template bool enum_value_from_py<V>(PyObject*, V*);                                    \
    template PyObject* enum_casting_type_of<V>(const EnumCastingTypeOf<V>&);               \
    template PyObject* enum_casting_cast_to<V>(const EnumCastingTypeOf<V>&, PyObject*);    \
    template PyObject* enum_casting_cast_as<V>(const EnumCastingTypeOf<V>&, PyObject*);    \
    template PyObject* enum_casting_is_assignable<V>(const EnumCastingTypeOf<V>&, PyObject*); \
    template PyObject* enum_casting_reinterpret_obj<V>(const EnumCastingTypeOf<V>&, PyObject*); \
    template PyObject* enum_casting_as_uni_enum<V>(const EnumCastingTypeOf<V>&, PyObject*); \
    template PyObject* enum_casting_get_type<V>(const EnumCastingTypeOf<V>&, PyObject*);

// One line per underlying type. int32 takes the signed branch of the two value converters, and the
// other two take the unsigned one.
VELMORA_ENUM_CASTING_WIDTH(std::int32_t)
VELMORA_ENUM_CASTING_WIDTH(std::uint32_t)
VELMORA_ENUM_CASTING_WIDTH(std::uint8_t)
#undef VELMORA_ENUM_CASTING_WIDTH

}  // namespace velmora
