// The IEnumerable argument converters: one "O&" converter per code of the
// catalogue's [enumerable converters] list, for the .NET parameters that
// take an enumerable of that code's element.  Target: a HandleArg.
//
// Each accepts None (kind 0, null handle), a wrapper of a .NET object that
// is such an enumerable (its kind and handle), and any Python iterable or
// sequence, handed over as the object itself (kind 2, borrowed: valid while
// the caller's argument holds it), whose elements .NET reads through the
// item callbacks.  Anything else raises TypeError "can't build IEnumerable
// value from '%s'" with the argument's type name.
//
// Two shapes, by whether the code has an _IterableWrapper type:
//   through_type   the exact _IterableWrapper_<H>, and a wrapper whose type
//                  lists it in `_additional_interfaces`, are taken without
//                  asking .NET; another wrapper is taken when the
//                  iterable type's status holds and the Enumerable table's
//                  btp_IsAssignable accepts it;
//   through_table  every wrapper is asked through btp_IsAssignable, after a
//                  status computed once from the Enumerable table alone.
// A wrapper that .NET refuses is refused, even when Python could iterate
// it.  Only our own wrapper types are read as wrappers.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "generic/enumerable/catalogue.h"
#include "generic/enumerable/generic_tables.h"
#include "generic/enumerable/generic_types.h"
#include "generic/generic_catalogue.h"
#include "runtime/api_table.h"

namespace velmora::generic {

namespace detail {
int enumerable_through_type(PyObject* object, void* out, PyTypeObject* own, bool (*check)(),
                            const EnumerableTable& (*api)());
int enumerable_through_table(PyObject* object, void* out, bool (*check)(), const EnumerableTable& (*api)());
}  // namespace detail

// The status of a through_table code: its Enumerable table alone, computed
// once; the check raises its TypeError and returns true when it failed.
template <int C>
const TypeStatus& enumerable_table_status() {
    static const TypeStatus status = compute_type_status(enumerable_api<C>(), {});
    return status;
}

template <int C>
bool enumerable_table_check() {
    return check_type_status(enumerable_table_status<C>());
}

template <int C>
int enumerable_from_py(PyObject* object, void* out) {
    constexpr ConverterShape shape = kElements[C].converter;
    static_assert(shape != ConverterShape::none, "the code has no IEnumerable converter");
    static_assert((kElements[C].enumerable_delegates & kEnumerableIsAssignable) != 0,
                  "the converter asks btp_IsAssignable");
    if constexpr (shape == ConverterShape::through_type) {
        return detail::enumerable_through_type(object, out, iterable_type<C>(), &iterable_check<C>,
                                               &enumerable_api<C>);
    } else {
        return detail::enumerable_through_table(object, out, &enumerable_table_check<C>, &enumerable_api<C>);
    }
}

// The converters by the names the bindings use.
inline constexpr auto SiApiEnumerable_0FAA222E_from_py = &enumerable_from_py<k0FAA222E>;
inline constexpr auto SiApiEnumerable_19CE0548_from_py = &enumerable_from_py<k19CE0548>;
inline constexpr auto IterableWrapper_1BA766B5_from_py = &enumerable_from_py<k1BA766B5>;
inline constexpr auto SiApiEnumerable_458F1F42_from_py = &enumerable_from_py<k458F1F42>;
inline constexpr auto IterableWrapper_62BB5C86_from_py = &enumerable_from_py<k62BB5C86>;
inline constexpr auto SiApiEnumerable_673294FF_from_py = &enumerable_from_py<k673294FF>;
inline constexpr auto IterableWrapper_A2577A3F_from_py = &enumerable_from_py<kA2577A3F>;
inline constexpr auto SiApiEnumerable_B9CAA82D_from_py = &enumerable_from_py<kB9CAA82D>;
inline constexpr auto SiApiEnumerable_D47525FD_from_py = &enumerable_from_py<kD47525FD>;
inline constexpr auto IterableWrapper_D5792BD7_from_py = &enumerable_from_py<kD5792BD7>;

}  // namespace velmora::generic
