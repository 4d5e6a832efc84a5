// The argument converter of a read-only list of Coordinate, which the
// element conversion of the nested code 6A7336E5 needs.  (The converter of
// a list of Coordinate, the element of code 9DFEBCC6, belongs to the list
// subsystem, generic/list/list_converters.h, and is entered with
// register_nested_element.)
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora::generic {

// "O&" converter of an IReadOnlyList<Coordinate> argument; target a
// HandleArg; the element converter of code 6A7336E5.  None: kind 0, null
// handle; exactly a _IReadOnlyListWrapper_62BB5C86: kind 0 and its handle; a
// wrapper whose type lists that type in `_additional_interfaces`: its kind
// and handle; another wrapper when SiApiCntReadOnlyList_62BB5C86 finds it
// assignable (after the type's readiness check); a sized sequence that is
// no wrapper: kind 2; anything else TypeError "can't build IReadOnlyList
// value from '%s'".  Defined with the read-only list converters
// (generic/readonly/readonly_converters.h).
int IReadOnlyListWrapper_62BB5C86_from_py(PyObject* object, void* out);

}  // namespace velmora::generic
