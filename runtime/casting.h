// The casting members every wrapper type carries: `_type_of`, `_cast_to`,
// `_cast_as`, `_is_assignable` and `_reinterpret_obj` (static methods), and
// for enumerations `_as_uni_enum` and `get_type` on members.
//
// One set of functions serves every type.  A type describes itself with a
// CastingType: its type object, its status check, a getter for its type
// operations (the btp_ delegates, fetched after the check has bound them)
// and the operand forms its kind uses.  The method-table entries are made
// by CastingMethods<descriptor>:
//
//     constexpr CastingType kCasting{&geometries_Point_Type, geometries_Point_check,
//                                    table_casting_delegates<geometries_Point_api, ClassKind::reference>,
//                                    CastOperand::class_handle, CastOperand::class_handle, true};
//     PyMethodDef kMethods[] = {..., VELMORA_CASTING_METHODS(kCasting), {}};
//
// After every delegate call a pending Python error fails the member.  The
// cast statuses are not read here beyond 0 (not castable): any other one,
// -1 with no error pending included, wraps the out handle and goes to the
// cast-result builder as it came.  The other delegates answer 0 for a
// failure; with no error pending that raises SystemError naming the member.
// A handle the member does not hand on is released.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

// How an operand is read and handed to a delegate.
enum class CastOperand {
    // A HandleArg of any wrapper; None is the null handle.
    handle_arg_or_none,
    // A HandleArg of any wrapper; None and everything else is refused.
    handle_arg,
    // The bare handle of a reference-type wrapper; everything else refused.
    class_handle,
};

// The type operations of a type, typed for the operand forms: the member
// of the form the type's descriptor names is used, the other stays null.
struct CastingDelegates {
    BtpTypeOfFn type_of = nullptr;
    BtpCastArgFn cast_to = nullptr;
    BtpCastArgFn cast_as_arg = nullptr;
    BtpCastHandleFn cast_as_handle = nullptr;
    BtpIsAssignableArgFn is_assignable_arg = nullptr;
    BtpIsAssignableHandleFn is_assignable_handle = nullptr;
    BtpReInterpretObjFn reinterpret_obj = nullptr;
    // The generic tables answer btp_IsAssignable with an int32; when set it
    // is used in place of is_assignable_arg.
    GenericIsAssignableFn is_assignable_arg32 = nullptr;
    // The same for the bare-handle form (the generic list tables).
    std::int32_t (*is_assignable_handle32)(ClrHandle operand) = nullptr;
};

struct CastingType {
    PyTypeObject* type;
    // The status check: true when the type is unusable (its TypeError raised).
    bool (*check)();
    CastingDelegates (*delegates)();
    CastOperand cast_as_operand;      // `_cast_to` always reads handle_arg_or_none
    CastOperand assignable_operand;
    // False for interfaces and static classes: `_reinterpret_obj` always
    // raises "cannot convert from ..." without a status check.
    bool reinterprets;
};

PyObject* casting_type_of(const CastingType& type);
PyObject* casting_cast_to(const CastingType& type, PyObject* object);
PyObject* casting_cast_as(const CastingType& type, PyObject* object);
PyObject* casting_is_assignable(const CastingType& type, PyObject* object);
PyObject* casting_reinterpret_obj(const CastingType& type, PyObject* object);

// The `_reinterpret_obj` of interfaces, static classes and the generic
// iterator and iterable types: TypeError "cannot convert from  '<type of
// object>' to '<target>'".
PyObject* reinterpret_not_supported(PyTypeObject* target, PyObject* object);

// The cast result "not castable": status 0, no object.
PyObject* not_castable_result();

template <const CastingType& T>
struct CastingMethods {
    static PyObject* type_of(PyObject*, PyObject*) { return casting_type_of(T); }
    static PyObject* cast_to(PyObject*, PyObject* object) { return casting_cast_to(T, object); }
    static PyObject* cast_as(PyObject*, PyObject* object) { return casting_cast_as(T, object); }
    static PyObject* is_assignable(PyObject*, PyObject* object) {
        return casting_is_assignable(T, object);
    }
    static PyObject* reinterpret_obj(PyObject*, PyObject* object) {
        return casting_reinterpret_obj(T, object);
    }
};

// The five static-method entries of a method table.
#define VELMORA_CASTING_METHODS(descriptor)                                                  \
    {"_type_of", ::velmora::CastingMethods<descriptor>::type_of, METH_NOARGS | METH_STATIC, \
     nullptr},                                                                               \
        {"_cast_to", ::velmora::CastingMethods<descriptor>::cast_to, METH_O | METH_STATIC,   \
         nullptr},                                                                           \
        {"_reinterpret_obj", ::velmora::CastingMethods<descriptor>::reinterpret_obj,         \
         METH_O | METH_STATIC, nullptr},                                                     \
        {"_cast_as", ::velmora::CastingMethods<descriptor>::cast_as, METH_O | METH_STATIC,   \
         nullptr},                                                                           \
        {"_is_assignable", ::velmora::CastingMethods<descriptor>::is_assignable,             \
         METH_O | METH_STATIC, nullptr}

// ---------------------------------------------------------------------------
// Enumerations.  The cast delegates fill an out value of the enumeration's
// width that the enumeration's int-to-member function turns into a member;
// `_reinterpret_obj` calls the enumeration class with it.  `_cast_as` and
// `_is_assignable` take the bare handle of a reference-type wrapper.
//
// The width V is the type in which a value crosses: std::int32_t (read
// from a member signed, built signed), std::uint32_t (read and built
// unsigned) or std::uint8_t (read unsigned and cut to its low 8 bits, built
// unsigned from the byte).

template <class V>
struct EnumCastingDelegatesOf {
    BtpTypeOfFn type_of = nullptr;
    BtpCastArgEnumOf<V> cast_to = nullptr;
    BtpCastHandleEnumOf<V> cast_as = nullptr;
    BtpIsAssignableHandleFn is_assignable = nullptr;
    BtpReInterpretObjEnumOf<V> reinterpret_obj = nullptr;
    BtpAsUniEnumOf<V> as_uni_enum = nullptr;
    BtpGetTypeOf<V> get_type = nullptr;
};

template <class V>
struct EnumCastingTypeOf {
    const char* name;  // the enumeration's name, for messages
    bool (*check)();
    EnumCastingDelegatesOf<V> (*delegates)();
    // The member for a value: a new reference, or null with an error pending.
    PyObject* (*wrap)(V value);
    // The enumeration class (borrowed), or null when it is not built.
    PyObject* (*enum_class)();
};

using EnumCastingDelegates = EnumCastingDelegatesOf<std::int32_t>;
using EnumCastingType = EnumCastingTypeOf<std::int32_t>;

// Instantiated for std::int32_t, std::uint32_t and std::uint8_t.
template <class V>
PyObject* enum_casting_type_of(const EnumCastingTypeOf<V>& type);
template <class V>
PyObject* enum_casting_cast_to(const EnumCastingTypeOf<V>& type, PyObject* object);
template <class V>
PyObject* enum_casting_cast_as(const EnumCastingTypeOf<V>& type, PyObject* object);
template <class V>
PyObject* enum_casting_is_assignable(const EnumCastingTypeOf<V>& type, PyObject* object);
template <class V>
PyObject* enum_casting_reinterpret_obj(const EnumCastingTypeOf<V>& type, PyObject* object);
// On members: the boxed System.Enum of the member's value, and its System.Type.
template <class V>
PyObject* enum_casting_as_uni_enum(const EnumCastingTypeOf<V>& type, PyObject* member);
template <class V>
PyObject* enum_casting_get_type(const EnumCastingTypeOf<V>& type, PyObject* member);

// The Python int of a value of width V (signed for std::int32_t, unsigned
// otherwise): a new reference, or null with an error pending.
template <class V>
PyObject* enum_value_to_py(V value);

// A member's value at width V; false with an error pending (OverflowError
// beyond the width's range; std::uint8_t takes the low 8 bits of any
// unsigned 32-bit value).
template <class V>
bool enum_value_from_py(PyObject* member, V* value);

}  // namespace velmora
