// Enumerations: a .NET enumeration becomes a class made at module
// initialisation by `enum.IntEnum` (or `enum.IntFlag` for flag
// enumerations) of the standard library, from its name and its (name,
// value) pairs, with `module=` the dotted name of the module that holds it
// (so that __module__, repr and pickling name that module).  The builder
// then places the casting members every wrapper class carries, plus
// `_as_uni_enum`, in the class's own dictionary, and the
// `_velmora_clr_castable_obj` marker Ellipsis.
//
// Values cross the boundary in the enumeration's width: int32 unless the
// enumeration says otherwise (EnumWidth: an unsigned 32-bit or an unsigned
// 8-bit .NET underlying type, whose values are built, read and passed
// unsigned).  An argument is taken from a member of the class (plain
// integers are refused), a result is turned back into the member of its
// value by calling the class.
//
// An enumeration is described by static data:
//
//     EnumClassSlot PenStyle_slot;
//     constexpr char kPenStyleName[] = "PenStyle";
//     using PenStyle_values = EnumValueFunctions<PenStyle_slot, kPenStyleName>;
//     const EnumCastingType kPenStyleCasting = {kPenStyleName, PenStyle_check,
//         PenStyle_casting_delegates, PenStyle_values::wrap, PenStyle_values::enum_class};
//     PyMethodDef PenStyle_casting_methods[] = {
//         VELMORA_ENUM_CASTING_METHODS(kPenStyleCasting), {nullptr, nullptr, 0, nullptr}};
//     const EnumMember kPenStyleMembers[] = {{"SOLID", 0}, {"NONE", 1}, ...};
//     const EnumDescription kPenStyle = {kPenStyleName, EnumKind::int_enum,
//         kPenStyleMembers, &PenStyle_slot, PenStyle_casting_methods};
//
// and built by build_enum(kPenStyle, "velmora.terrik.painting") (the module
// initialisation engine does this for the enumerations of its module).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <span>

#include "runtime/casting.h"
#include "runtime/wrapper.h"

namespace velmora {

enum class EnumKind {
    int_enum,  // enum.IntEnum
    int_flag,  // enum.IntFlag
};

// The width and signedness in which an enumeration's values cross.
enum class EnumWidth {
    int32,   // signed 32-bit
    uint32,  // unsigned 32-bit
    uint8,   // unsigned 8-bit
};

// The C type of each width, for the delegates' forms and the int-to-member
// functions.
template <EnumWidth W>
struct EnumWidthType;
template <>
struct EnumWidthType<EnumWidth::int32> { using type = std::int32_t; };
template <>
struct EnumWidthType<EnumWidth::uint32> { using type = std::uint32_t; };
template <>
struct EnumWidthType<EnumWidth::uint8> { using type = std::uint8_t; };

struct EnumMember {
    const char* name;  // upper snake case
    std::int64_t value;  // within the range of the enumeration's width
};

// The process-wide slot that keeps an enumeration class: a strong
// reference, set by the builder, kept to process exit (a rebuild replaces
// it, a failed build clears it).  The converter, the wrap and the casting
// members reach the class through it.
struct EnumClassSlot {
    PyObject* cls = nullptr;
};

struct EnumDescription {
    const char* name;  // the class name, "PenStyle"
    EnumKind kind;
    std::span<const EnumMember> members;  // in declared order
    EnumClassSlot* slot;
    // The casting members, ended by an entry with a null name: made by
    // VELMORA_ENUM_CASTING_METHODS.  METH_STATIC entries become
    // _StaticMethodDescrType objects, the others _InstanceMethodDescrType.
    PyMethodDef* casting_methods;
    // Values of the unsigned widths are built with PyLong_FromUnsignedLong.
    EnumWidth width = EnumWidth::int32;
};

// Builds the class: the factory of the enumeration's kind, called with the
// name, the tuple of (name, value) pairs and module=`module_name`.  Then
// the castable marker (failure: ImportError -1021 with the class name) and
// each casting member (a descriptor that cannot be stored: ImportError
// -1020 with the class name and the member name), each write followed by
// PyType_Modified.  Returns a new reference (the slot holds one of its
// own), or null with an error pending and the slot cleared.
PyObject* build_enum(const EnumDescription& description, const char* module_name);

// The member of `value`: the class called with the int (built signed for
// std::int32_t, unsigned for std::uint32_t and std::uint8_t).  A value
// without a member fails with the enum module's ValueError.  A new
// reference, or null with an error pending.
template <class V>
PyObject* enum_wrap(const EnumClassSlot& slot, const char* name, V value);

// The "O&" test of enumeration arguments: a member of the class (or of a
// subclass) gives its int32 value and 1; anything else, plain int and bool
// included, raises TypeError "can't build <name> value from '<type>'" and
// gives 0.  A member beyond the int32 range (an IntFlag with high bits) raises
// the interpreter's OverflowError, as a plain int32 argument does.
int enum_from_py(const EnumClassSlot& slot, const char* name, PyObject* object, std::int32_t* out);

// The per-enumeration functions, for EnumCastingTypeOf<V> and for "O&"
// lists (the converter reads int32 whatever the width: the unsigned
// enumerations are never parameters).
template <EnumClassSlot& Slot, const char* Name, class V = std::int32_t>
struct EnumValueFunctions {
    static PyObject* wrap(V value) { return enum_wrap<V>(Slot, Name, value); }
    // Borrowed, or null when the class is not built.
    static PyObject* enum_class() { return Slot.cls; }
    // "O&" converter: `out` points to an int32.
    static int from_py(PyObject* object, void* out) {
        return enum_from_py(Slot, Name, object, static_cast<std::int32_t*>(out));
    }
};

// The casting members of an enumeration over its EnumCastingTypeOf<V>.
template <class V, const EnumCastingTypeOf<V>& T>
struct EnumCastingMethodsOf {
    static PyObject* type_of(PyObject*, PyObject*) { return enum_casting_type_of(T); }
    static PyObject* cast_to(PyObject*, PyObject* object) { return enum_casting_cast_to(T, object); }
    static PyObject* reinterpret_obj(PyObject*, PyObject* object) {
        return enum_casting_reinterpret_obj(T, object);
    }
    static PyObject* as_uni_enum(PyObject* member, PyObject*) {
        return enum_casting_as_uni_enum(T, member);
    }
    static PyObject* cast_as(PyObject*, PyObject* object) { return enum_casting_cast_as(T, object); }
    static PyObject* is_assignable(PyObject*, PyObject* object) {
        return enum_casting_is_assignable(T, object);
    }
    static PyObject* get_type(PyObject* member, PyObject*) { return enum_casting_get_type(T, member); }
};

// The eight casting-member entries, in the order they are placed in the
// class dictionary, for an EnumCastingType (int32) or, with the _OF form,
// for an EnumCastingTypeOf<V> of another width.
#define VELMORA_ENUM_CASTING_METHODS_OF(V, descriptor)                                             \
    {"_type_of", ::velmora::EnumCastingMethodsOf<V, descriptor>::type_of, METH_NOARGS | METH_STATIC, \
     nullptr},                                                                                     \
        {"_cast_to", ::velmora::EnumCastingMethodsOf<V, descriptor>::cast_to, METH_O | METH_STATIC, \
         nullptr},                                                                                 \
        {"_cast_from", ::velmora::cast_from_not_castable, METH_O, nullptr},                        \
        {"_reinterpret_obj", ::velmora::EnumCastingMethodsOf<V, descriptor>::reinterpret_obj,      \
         METH_O | METH_STATIC, nullptr},                                                           \
        {"_as_uni_enum", ::velmora::EnumCastingMethodsOf<V, descriptor>::as_uni_enum, METH_NOARGS, \
         nullptr},                                                                                 \
        {"_cast_as", ::velmora::EnumCastingMethodsOf<V, descriptor>::cast_as, METH_O | METH_STATIC, \
         nullptr},                                                                                 \
        {"_is_assignable", ::velmora::EnumCastingMethodsOf<V, descriptor>::is_assignable,          \
         METH_O | METH_STATIC, nullptr},                                                           \
        {"get_type", ::velmora::EnumCastingMethodsOf<V, descriptor>::get_type, METH_NOARGS, nullptr}

#define VELMORA_ENUM_CASTING_METHODS(descriptor) VELMORA_ENUM_CASTING_METHODS_OF(std::int32_t, descriptor)

}  // namespace velmora
