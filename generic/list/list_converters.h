// The "O&" converters of .NET List and ICollection parameters, into a
// HandleArg.
//
// Three templates:
//   list_wrapper_from_py<C>   (ListWrapper_<H>_from_py) a code with a list
//                             type: None; the list type or a subtype; another
//                             reference-type wrapper after the type's
//                             readiness check and btp_IsAssignable of
//                             SiApiList_<H>; a list (kind 2); another sized
//                             sequence (kind 3)
//   list_table_from_py<C>     (SiApiList_<H>_from_py) a code whose List table
//                             binds btp_IsAssignable alone: the same without
//                             the own type, the table's own record checked
//   collection_from_py<C>     (SiApiCntCollection_<H>_from_py): None; any
//                             wrapper (kind 0 or 1) after the table's record
//                             and btp_IsAssignable on the HandleArg; a list
//                             (kind 2); another object with a length that
//                             iterates (kind 4)
// Refusals raise TypeError "can't build List value from '%s'" ("can't build
// ICollection value from '%s'") with the object's type name.  No reference
// is taken: the caller keeps the object alive for the .NET call.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "generic/list/list_tables.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

namespace detail {
int store_handle_arg(void* out, std::int32_t kind, std::intptr_t value);
int refuse_argument(PyObject* object, const char* what);
bool is_sized_sequence(PyObject* object);
bool is_own_list(PyObject* object, int code);
// A foreign reference-type wrapper after its check: btp_IsAssignable's
// answer decides (a pending error fails).
int accept_if_assignable(PyObject* object, void* out, ClrHandle handle, std::int32_t answer);
// The shared tail of the list converters: a list, a sized sequence, or
// the refusal.
int python_list_argument(PyObject* object, void* out);
}  // namespace detail

template <int C>
int list_wrapper_from_py(PyObject* object, void* out) {
    static_assert(kHasListType<C>, "the code has no list type");
    if (object == Py_None) return detail::store_handle_arg(out, 0, 0);
    if (detail::is_own_list(object, C)) {
        return detail::store_handle_arg(out, 0, static_cast<std::intptr_t>(wrapper_handle(object)));
    }
    ClrHandle handle = 0;
    if (read_class_handle(object, &handle)) {
        if (list_check<C>()) return 0;
        return detail::accept_if_assignable(object, out, handle, list_api<C>().btp_IsAssignable(handle));
    }
    return detail::python_list_argument(object, out);
}

template <int C>
int list_table_from_py(PyObject* object, void* out) {
    static_assert(!kHasListType<C>, "the code has a list type: list_wrapper_from_py");
    if (object == Py_None) return detail::store_handle_arg(out, 0, 0);
    ClrHandle handle = 0;
    if (read_class_handle(object, &handle)) {
        if (status_check<list_table_status<C>>()) return 0;
        return detail::accept_if_assignable(object, out, handle, list_api<C>().btp_IsAssignable(handle));
    }
    return detail::python_list_argument(object, out);
}

namespace detail {
int collection_python_argument(PyObject* object, void* out);
int accept_collection_if_assignable(PyObject* object, void* out, const HandleArg& arg, std::int32_t answer);
}  // namespace detail

template <int C>
int collection_from_py(PyObject* object, void* out) {
    if (object == Py_None) return detail::store_handle_arg(out, 0, 0);
    HandleArg arg{0, 0};
    if (read_handle_arg(object, &arg)) {
        if (status_check<cnt_collection_table_status<C>>()) return 0;
        return detail::accept_collection_if_assignable(object, out, arg,
                                                       cnt_collection_api<C>().btp_IsAssignable(&arg));
    }
    return detail::collection_python_argument(object, out);
}

// The converters the bindings and the element conversions name.
int ListWrapper_4D0B07CE_from_py(PyObject* object, void* out);
int ListWrapper_62BB5C86_from_py(PyObject* object, void* out);
int ListWrapper_9DFEBCC6_from_py(PyObject* object, void* out);
int ListWrapper_A7B36481_from_py(PyObject* object, void* out);
int ListWrapper_CBE911FC_from_py(PyObject* object, void* out);
int SiApiList_7C72DEFA_from_py(PyObject* object, void* out);
int SiApiList_A2577A3F_from_py(PyObject* object, void* out);
int SiApiList_EF88FE1E_from_py(PyObject* object, void* out);
int SiApiCntCollection_5AAC0041_from_py(PyObject* object, void* out);

// The Axis list that the collection converter hands over in kind 2 is
// changed and tested by the .NET side through the list record of the item
// callback table (generic/enumerable/item_callbacks.h).

// Enters the converters of the nested codes' elements (a list of lists of
// Coordinate converts its elements with ListWrapper_62BB5C86_from_py).
void install_list_element_converters();

}  // namespace velmora::generic
