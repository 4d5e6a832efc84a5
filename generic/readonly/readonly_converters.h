// The "O&" converters of .NET array and read-only list parameters, into a
// HandleArg.
//
// Three templates:
//   array_wrapper_from_py<C>   (ArrayWrapper_<H>_from_py) a code with an
//                              array type: None; the array type or a
//                              subtype; another reference-type wrapper
//                              after the type's readiness check and
//                              btp_IsAssignable of SiApiArray_<H> on its
//                              bare handle; a list or subclass (kind 2);
//                              another sized sequence (kind 3)
//   array_table_from_py<C>     (SiApiArray_<H>_from_py) a code whose arrays
//                              are only arguments: the same without the
//                              own type, the table's own record checked
//   readonly_list_from_py<C>   (IReadOnlyListWrapper_<H>_from_py): None;
//                              exactly the read-only list type; a wrapper
//                              whose type lists it in
//                              `_additional_interfaces` (its kind, no .NET
//                              call); another wrapper (kind 0 or 1) after
//                              the type's readiness check and
//                              btp_IsAssignable of SiApiCntReadOnlyList_<H>
//                              on the HandleArg; any other sized sequence
//                              (kind 2)
// Refusals raise TypeError "can't build Array value from '%s'" ("can't
// build IReadOnlyList value from '%s'") with the object's type name.  A
// Python error left pending by btp_IsAssignable refuses the argument with
// that error.  No reference is taken: the caller keeps the object alive
// for the .NET call.  A value-type wrapper is no argument for an array.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "generic/readonly/readonly_tables.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

namespace readonly_detail {
int store(void* out, std::int32_t kind, std::intptr_t value);
int refuse(PyObject* object, const char* what);
bool is_sized_sequence(PyObject* object);
// The own type of an array converter, subtypes included.
bool is_own_array(PyObject* object, int code);
// The own type of a read-only list converter, exactly.
bool is_own_readonly_list(PyObject* object, int code);
// A wrapper listing the read-only list type of `code` in its
// `_additional_interfaces`: true with its kind and handle stored.
bool store_if_listed(PyObject* object, int code, void* out);
// btp_IsAssignable's answer for a foreign wrapper: accepted with `arg`, or
// refused (a pending error, or 0).
int accept_if_assignable(PyObject* object, void* out, const HandleArg& arg, std::int32_t answer,
                         const char* what);
// The Python tail of the array converters: a list, a sized sequence, or
// the refusal.
int python_array_argument(PyObject* object, void* out);
}  // namespace readonly_detail

template <int C>
int array_wrapper_from_py(PyObject* object, void* out) {
    static_assert(kHasArrayType<C>, "the code has no array type: array_table_from_py");
    if (object == Py_None) return readonly_detail::store(out, 0, 0);
    if (readonly_detail::is_own_array(object, C)) {
        return readonly_detail::store(out, 0, static_cast<std::intptr_t>(wrapper_handle(object)));
    }
    ClrHandle handle = 0;
    if (read_class_handle(object, &handle)) {
        if (array_check<C>()) return 0;
        const HandleArg arg{0, static_cast<std::intptr_t>(handle)};
        return readonly_detail::accept_if_assignable(object, out, arg, array_api<C>().btp_IsAssignable(handle),
                                                     "Array");
    }
    return readonly_detail::python_array_argument(object, out);
}

template <int C>
int array_table_from_py(PyObject* object, void* out) {
    static_assert(!kHasArrayType<C>, "the code has an array type: array_wrapper_from_py");
    if (object == Py_None) return readonly_detail::store(out, 0, 0);
    ClrHandle handle = 0;
    if (read_class_handle(object, &handle)) {
        if (status_check<array_table_status<C>>()) return 0;
        const HandleArg arg{0, static_cast<std::intptr_t>(handle)};
        return readonly_detail::accept_if_assignable(object, out, arg, array_api<C>().btp_IsAssignable(handle),
                                                     "Array");
    }
    return readonly_detail::python_array_argument(object, out);
}

template <int C>
int readonly_list_from_py(PyObject* object, void* out) {
    static_assert(kHasIReadOnlyListType<C>, "the code has no read-only list type");
    if (object == Py_None) return readonly_detail::store(out, 0, 0);
    if (readonly_detail::is_own_readonly_list(object, C)) {
        return readonly_detail::store(out, 0, static_cast<std::intptr_t>(wrapper_handle(object)));
    }
    if (readonly_detail::store_if_listed(object, C, out)) return 1;
    HandleArg arg{0, 0};
    if (read_handle_arg(object, &arg)) {
        if (readonly_list_check<C>()) return 0;
        return readonly_detail::accept_if_assignable(object, out, arg, readonly_list_api<C>().btp_IsAssignable(&arg),
                                                     "IReadOnlyList");
    }
    if (readonly_detail::is_sized_sequence(object)) {
        return readonly_detail::store(out, 2, reinterpret_cast<std::intptr_t>(object));
    }
    return readonly_detail::refuse(object, "IReadOnlyList");
}

// The converters the bindings and the element conversions name
// (IReadOnlyListWrapper_62BB5C86_from_py is declared with the element
// conversions, generic/enumerable/list_converters.h).
int ArrayWrapper_1BA766B5_from_py(PyObject* object, void* out);
int ArrayWrapper_62BB5C86_from_py(PyObject* object, void* out);
int ArrayWrapper_A4A29720_from_py(PyObject* object, void* out);
int ArrayWrapper_BAA65561_from_py(PyObject* object, void* out);
int ArrayWrapper_C6417A95_from_py(PyObject* object, void* out);
int ArrayWrapper_CE783AEB_from_py(PyObject* object, void* out);
int ArrayWrapper_F372CE9B_from_py(PyObject* object, void* out);
int SiApiArray_7781FAA9_from_py(PyObject* object, void* out);
int SiApiArray_89AB50BB_from_py(PyObject* object, void* out);
int SiApiArray_CBE911FC_from_py(PyObject* object, void* out);
int SiApiArray_D28651D3_from_py(PyObject* object, void* out);
int SiApiArray_FCB07591_from_py(PyObject* object, void* out);
int IReadOnlyListWrapper_049D6E78_from_py(PyObject* object, void* out);
int IReadOnlyListWrapper_353B2460_from_py(PyObject* object, void* out);
int IReadOnlyListWrapper_9DFEBCC6_from_py(PyObject* object, void* out);
int IReadOnlyListWrapper_EF4B6B6A_from_py(PyObject* object, void* out);

// Nothing to enter for now: the nested read-only list of code 6A7336E5
// converts its elements with IReadOnlyListWrapper_62BB5C86_from_py, which
// the element conversions call directly.
void install_readonly_element_converters();

}  // namespace velmora::generic
