/*
 * Holds the shared, non-template part of the list and collection argument converters, and pins
 * each exported converter to one element code. The header's templates deal with None and wrappers,
 * call the .NET assignability test, and pass its answer or a plain Python object to the helpers
 * here. Those fill the HandleArg and return 1, or return 0 with an exception set.
 */
#include "generic/list/list_converters.h"

#include "generic/enumerable/elements.h"
#include "generic/enumerable/generic_types.h"
#include "runtime/class_support.h"

namespace velmora::generic {

namespace detail {

// The constant 1 is the "O&" success value, so a converter can return this call directly.
int store_handle_arg(void* out, std::int32_t kind, std::intptr_t value) {
    *static_cast<HandleArg*>(out) = HandleArg{kind, value};
    return 1;
}

int refuse_argument(PyObject* object, const char* what) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(object)->tp_name);
    return 0;
}

// The interpreter's sequence check, and a sequence length slot.
bool is_sized_sequence(PyObject* object) {
    PySequenceMethods* sequence = Py_TYPE(object)->tp_as_sequence;
    return PySequence_Check(object) && sequence != nullptr && sequence->sq_length != nullptr;
}

bool is_own_list(PyObject* object, int code) {
    PyTypeObject* own = generic_type(kList, code);
    // Subtypes count as well; the null test must come first because PyObject_TypeCheck reads the
    // type it is given.
    return own != nullptr && PyObject_TypeCheck(object, own);
}

int accept_if_assignable(PyObject* object, void* out, ClrHandle handle, std::int32_t answer) {
    // Tested before the answer: if the call raised and answered 0, refuse_argument would replace
    // the real exception with its TypeError.
    if (PyErr_Occurred()) {
        // A .NET exception, not a refusal: an overload walk ends with it.
        note_conversion_raised();
        return 0;
    }
    if (answer == 0) return refuse_argument(object, "List");
    return store_handle_arg(out, 0, static_cast<std::intptr_t>(handle));
}

int python_list_argument(PyObject* object, void* out) {
    // A list also passes is_sized_sequence, so it must be tested first to get kind 2; a tuple gets
    // kind 3, and a generator, having no length, is refused.
    if (PyList_Check(object)) return store_handle_arg(out, 2, reinterpret_cast<std::intptr_t>(object));
    if (is_sized_sequence(object)) return store_handle_arg(out, 3, reinterpret_cast<std::intptr_t>(object));
    return refuse_argument(object, "List");
}

int collection_python_argument(PyObject* object, void* out) {
    if (PyList_Check(object)) return store_handle_arg(out, 2, reinterpret_cast<std::intptr_t>(object));
    // Wider than the list converters' test: a set has a length and iterates but has no item slot,
    // so it is taken here as kind 4 and refused there.
    if (has_length(object) && is_iterable_or_sequence(object)) {
        return store_handle_arg(out, 4, reinterpret_cast<std::intptr_t>(object));
    }
    return refuse_argument(object, "ICollection");
}

int accept_collection_if_assignable(PyObject* object, void* out, const HandleArg& arg, std::int32_t answer) {
    if (PyErr_Occurred()) return 0;
    if (answer == 0) return refuse_argument(object, "ICollection");
    // Keeps the kind read from the wrapper, since a collection argument may be kind 0 or 1, while
    // accept_if_assignable stores 0.
    return store_handle_arg(out, arg.kind, arg.value);
}

}  // namespace detail

int ListWrapper_4D0B07CE_from_py(PyObject* object, void* out) { return list_wrapper_from_py<k4D0B07CE>(object, out); }
int ListWrapper_62BB5C86_from_py(PyObject* object, void* out) { return list_wrapper_from_py<k62BB5C86>(object, out); }
int ListWrapper_9DFEBCC6_from_py(PyObject* object, void* out) { return list_wrapper_from_py<k9DFEBCC6>(object, out); }
int ListWrapper_A7B36481_from_py(PyObject* object, void* out) { return list_wrapper_from_py<kA7B36481>(object, out); }
int ListWrapper_CBE911FC_from_py(PyObject* object, void* out) { return list_wrapper_from_py<kCBE911FC>(object, out); }
// These codes have no list type; a static_assert in each list template stops a code from being
// paired with the wrong one.
int SiApiList_7C72DEFA_from_py(PyObject* object, void* out) { return list_table_from_py<k7C72DEFA>(object, out); }
int SiApiList_A2577A3F_from_py(PyObject* object, void* out) { return list_table_from_py<kA2577A3F>(object, out); }
int SiApiList_EF88FE1E_from_py(PyObject* object, void* out) { return list_table_from_py<kEF88FE1E>(object, out); }
int SiApiCntCollection_5AAC0041_from_py(PyObject* object, void* out) {
    return collection_from_py<k5AAC0041>(object, out);
}

// The key is the outer list's code and the converter is the inner list's, because each element of
// the outer list is itself a list.
void install_list_element_converters() { register_nested_element(k9DFEBCC6, ListWrapper_62BB5C86_from_py); }

}  // namespace velmora::generic
