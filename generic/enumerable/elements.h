// Elements of the generic collections: how an element of a code crosses the
// boundary in either direction.
//
// Numbers, strings, objects and streams use the runtime's own converters.
// A class, value-type or interface element uses its class's wrapper type and
// "O&" converter, which belong to the bindings above this layer: the module
// initialisation of the class's module enters them here
// (register_generic_element, called by the generated module side for every
// described class whose code is in the catalogue).  Until a class is
// entered its element is pending, as the class family's `pending:` words
// are: a null element is None (for a value type a refusal, as its converter
// gives), anything else NotImplementedError out and TypeError "can't build
// <Name> value from '%s'" in.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "generic/generic_catalogue.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

using ElementConverter = int (*)(PyObject* object, void* out);

struct ElementClass {
    PyTypeObject* type = nullptr;
    ElementConverter from_py = nullptr;
};

// Enters the class of an element code (by its eight digits).  False, with
// nothing entered, for a code that is not in the catalogue or whose element
// is no class; a code entered again keeps the last entry.
bool register_generic_element(const char* code, PyTypeObject* type, ElementConverter from_py);

// Enters the converter of a nested list code's elements (the argument
// converter of its inner list, which the list subsystem owns); false for a
// code that is not a nested list.  Until it is entered such an element is
// refused with NotImplementedError.
bool register_nested_element(int code, ElementConverter from_py);

// The class entered for a code (all null while pending).
const ElementClass& element_class(int code);

// The storage an element of a kind takes when it comes out of .NET
// (MoveNext's out value, a reader's slot): zeroed before every call.
union ElementSlot {
    std::int32_t int32;
    std::int64_t int64;
    double float64;
    PyObjectRef object;
    ClrHandle handle;
    HandleTokenPair pair;
    ResultRecord record;
};

namespace detail {
// The class kinds, by code; the templates below hand everything else to the
// runtime's converters directly.
PyObject* class_element_to_py(int code, ClrHandle handle);
PyObject* interface_element_to_py(int code, const HandleTokenPair& pair);
PyObject* nested_element_to_py(int code, const ResultRecord& record);
int class_element_from_py(int code, PyObject* object, void* out);
int nested_element_from_py(int code, PyObject* object, void* out);
int scalar_element_from_py(ElementKind kind, PyObject* object, void* out);
void release_element_slot(int code, ElementSlot& slot);
}  // namespace detail

// The Python element of a slot that .NET filled, by the code's kind: a new
// reference, or null with an error pending.  Takes over what the slot holds
// (a reference, a handle): it ends up in the result or is released.  One
// function per code, with its conversion built in.
template <int C>
PyObject* element_to_py(ElementSlot& slot) {
    constexpr ElementKind kind = kElements[C].kind;
    if constexpr (kind == ElementKind::int32) {
        return PyLong_FromLong(slot.int32);
    } else if constexpr (kind == ElementKind::int64) {
        return PyLong_FromLongLong(slot.int64);
    } else if constexpr (kind == ElementKind::float64) {
        return PyFloat_FromDouble(slot.float64);
    } else if constexpr (kind == ElementKind::string || kind == ElementKind::object) {
        // The very object .NET built; its reference passes on.
        return static_cast<PyObject*>(slot.object);
    } else if constexpr (kind == ElementKind::value_type || kind == ElementKind::reference_class) {
        return detail::class_element_to_py(C, slot.handle);
    } else if constexpr (kind == ElementKind::interface_type) {
        return detail::interface_element_to_py(C, slot.pair);
    } else if constexpr (kind == ElementKind::nested_list || kind == ElementKind::nested_readonly_list) {
        return detail::nested_element_to_py(C, slot.record);
    } else {
        static_assert(C < 0, "no element of this kind comes out of .NET");
        return nullptr;
    }
}

// Releases what a filled slot holds without making an element (after a
// failure); an error pending on entry survives.
inline void release_element_slot(int code, ElementSlot& slot) { detail::release_element_slot(code, slot); }

// The "O&" converter of a code's element into its converted form (what the
// item callbacks and the collection members hand to .NET): a HandleArg for
// value types, interfaces, nested lists and streams, a ClrHandle for
// classes, double, float, int32, int64, a StrView for strings, a VariantArg
// for objects.  1 on success, 0 with an error pending.
template <int C>
int element_from_py(PyObject* object, void* out) {
    constexpr ElementKind kind = kElements[C].kind;
    if constexpr (kind == ElementKind::value_type || kind == ElementKind::reference_class ||
                  kind == ElementKind::interface_type) {
        return detail::class_element_from_py(C, object, out);
    } else if constexpr (kind == ElementKind::nested_list || kind == ElementKind::nested_readonly_list) {
        return detail::nested_element_from_py(C, object, out);
    } else {
        return detail::scalar_element_from_py(kind, object, out);
    }
}

}  // namespace velmora::generic
