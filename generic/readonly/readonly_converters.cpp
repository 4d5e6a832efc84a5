/*
 * Converts Python arguments into the HandleArg records passed to .NET for array and read-only list
 * parameters. The exported functions have the form of "O&" argument converters, returning 1 with
 * the output filled or 0 with an exception set, and each fixes one element code for a shared
 * template. The helpers in readonly_detail recognise wrappers and Python sequences, write the
 * record or raise the refusal. For Python sequences the record holds a plain object pointer and no
 * reference is taken, so the object must outlive the use of the record.
 */
#include "generic/readonly/readonly_converters.h"

#include "generic/enumerable/generic_types.h"
#include "generic/enumerable/list_converters.h"
#include "runtime/class_support.h"

namespace velmora::generic {

namespace readonly_detail {

// The output must point to a HandleArg. The constant 1 lets a converter return this call directly
// as its success.
int store(void* out, std::int32_t kind, std::intptr_t value) {
    *static_cast<HandleArg*>(out) = HandleArg{kind, value};
    return 1;
}

// Returns 0 so that a converter can end with it. An int offered for "Array" gives "can't build
// Array value from 'int'".
int refuse(PyObject* object, const char* what) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(object)->tp_name);
    return 0;
}

// The interpreter's sequence check, and a sequence length slot.
bool is_sized_sequence(PyObject* object) {
    PySequenceMethods* sequence = Py_TYPE(object)->tp_as_sequence;
    // PySequence_Check alone would admit a class that defines __getitem__ without __len__; the
    // length slot test turns it away.
    return PySequence_Check(object) && sequence != nullptr && sequence->sq_length != nullptr;
}

// Instances of subclasses count as well. Without a type object for the code the answer is false,
// with no error raised here.
bool is_own_array(PyObject* object, int code) {
    PyTypeObject* own = generic_type(kArray, code);
    return own != nullptr && PyObject_TypeCheck(object, own);
}

// Needs the exact type, unlike is_own_array: an instance of a subclass gives false.
bool is_own_readonly_list(PyObject* object, int code) {
    PyTypeObject* own = generic_type(kIReadOnlyList, code);
    return own != nullptr && Py_TYPE(object) == own;
}

// The tests run in this order because own must be non-null and the object a known wrapper before
// its interfaces and handle are read. On false the output is left untouched, so the caller can try
// another route.
bool store_if_listed(PyObject* object, int code, void* out) {
    PyTypeObject* own = generic_type(kIReadOnlyList, code);
    std::int32_t kind = kReferenceWrapper;
    if (own == nullptr || !wrapper_kind_by_dealloc(object, &kind) || !has_additional_interface(object, own)) {
        return false;
    }
    store(out, kind, static_cast<std::intptr_t>(wrapper_handle(object)));
    return true;
}

int accept_if_assignable(PyObject* object, void* out, const HandleArg& arg, std::int32_t answer,
                         const char* what) {
    if (PyErr_Occurred()) {
        // A .NET exception, not a refusal: an overload walk ends with it.
        note_conversion_raised();
        return 0;
    }
    if (answer == 0) return refuse(object, what);
    return store(out, arg.kind, arg.value);
}

// The list test comes first because a list is also a sized sequence: a list is stored as kind 2, a
// tuple as kind 3, and an int is refused.
int python_array_argument(PyObject* object, void* out) {
    if (PyList_Check(object)) return store(out, 2, reinterpret_cast<std::intptr_t>(object));
    if (is_sized_sequence(object)) return store(out, 3, reinterpret_cast<std::intptr_t>(object));
    return refuse(object, "Array");
}

}  // namespace readonly_detail

// Each wrapper gives a template instance a plain function name; the suffix of the name and the
// code constant must stay the same.
int ArrayWrapper_1BA766B5_from_py(PyObject* object, void* out) { return array_wrapper_from_py<k1BA766B5>(object, out); }
int ArrayWrapper_62BB5C86_from_py(PyObject* object, void* out) { return array_wrapper_from_py<k62BB5C86>(object, out); }
int ArrayWrapper_A4A29720_from_py(PyObject* object, void* out) { return array_wrapper_from_py<kA4A29720>(object, out); }
int ArrayWrapper_BAA65561_from_py(PyObject* object, void* out) { return array_wrapper_from_py<kBAA65561>(object, out); }
int ArrayWrapper_C6417A95_from_py(PyObject* object, void* out) { return array_wrapper_from_py<kC6417A95>(object, out); }
int ArrayWrapper_CE783AEB_from_py(PyObject* object, void* out) { return array_wrapper_from_py<kCE783AEB>(object, out); }
int ArrayWrapper_F372CE9B_from_py(PyObject* object, void* out) { return array_wrapper_from_py<kF372CE9B>(object, out); }
// These codes go through array_table_from_py rather than array_wrapper_from_py, so the two groups
// are not interchangeable.
int SiApiArray_7781FAA9_from_py(PyObject* object, void* out) { return array_table_from_py<k7781FAA9>(object, out); }
int SiApiArray_89AB50BB_from_py(PyObject* object, void* out) { return array_table_from_py<k89AB50BB>(object, out); }
int SiApiArray_CBE911FC_from_py(PyObject* object, void* out) { return array_table_from_py<kCBE911FC>(object, out); }
int SiApiArray_D28651D3_from_py(PyObject* object, void* out) { return array_table_from_py<kD28651D3>(object, out); }
int SiApiArray_FCB07591_from_py(PyObject* object, void* out) { return array_table_from_py<kFCB07591>(object, out); }
int IReadOnlyListWrapper_049D6E78_from_py(PyObject* object, void* out) {
    return readonly_list_from_py<k049D6E78>(object, out);
}
int IReadOnlyListWrapper_353B2460_from_py(PyObject* object, void* out) {
    return readonly_list_from_py<k353B2460>(object, out);
}
int IReadOnlyListWrapper_62BB5C86_from_py(PyObject* object, void* out) {
    return readonly_list_from_py<k62BB5C86>(object, out);
}
int IReadOnlyListWrapper_9DFEBCC6_from_py(PyObject* object, void* out) {
    return readonly_list_from_py<k9DFEBCC6>(object, out);
}
int IReadOnlyListWrapper_EF4B6B6A_from_py(PyObject* object, void* out) {
    return readonly_list_from_py<kEF4B6B6A>(object, out);
}

void install_readonly_element_converters() {}

}  // namespace velmora::generic
