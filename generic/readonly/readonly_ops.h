// The primitives of the generic read-only list, read-only collection and
// array types over their tables, as CollectionOps descriptors: indexing,
// slicing, slice assignment, concatenation, repetition, copies and the
// search methods are the shared algorithms of runtime/collections.h; only
// how one element crosses the code's delegates is written here, once per
// element form, through element_from_py<C> and element_to_py<C>.  The
// primitives every indexed kind shares are those of generic/enumerable/
// element_primitives.h; only the search differs here.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>

#include "generic/enumerable/element_primitives.h"
#include "generic/enumerable/elements.h"
#include "generic/readonly/readonly_tables.h"
#include "runtime/collections.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

// Where a kind's delegates come from: the length (and for a collection the
// search) from one table, the items and the search from another.
template <std::uint16_t Kind, int C>
struct ReadOnlyAccess;
template <int C>
struct ReadOnlyAccess<kIReadOnlyList, C> {
    static const auto& collection() { return readonly_collection_api<C>(); }
    static const auto& items() { return readonly_list_api<C>(); }
};
template <int C>
struct ReadOnlyAccess<kIReadOnlyCol, C> {
    static const auto& collection() { return readonly_collection_api<C>(); }
    static const auto& items() { return readonly_collection_api<C>(); }
};
template <int C>
struct ReadOnlyAccess<kArray, C> {
    static const auto& collection() { return array_api<C>(); }
    static const auto& items() { return array_api<C>(); }
};

template <std::uint16_t Kind, int C>
struct ReadOnlyPrimitives : ElementPrimitives<ReadOnlyAccess<Kind, C>, C, readonly_in_t<C>, readonly_out_t<C>> {
    using A = ReadOnlyAccess<Kind, C>;
    using Element = element_detail::Argument<C, readonly_in_t<C>>;

    static int contains(PyObject* self, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        const std::int32_t contained = A::items().SqContains(wrapper_handle(self), element.in());
        if (PyErr_Occurred()) return -1;
        return contained != 0 ? 1 : 0;
    }
};

// The descriptor of a kind and code: a read-only list reads by position, a
// read-only collection by enumeration; an array also writes by position and
// reorders, and refuses removals.
template <std::uint16_t Kind, int C>
CollectionOps make_readonly_ops() {
    using P = ReadOnlyPrimitives<Kind, C>;
    CollectionOps ops;
    ops.length = P::length;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    if constexpr (Kind != kIReadOnlyCol) {
        ops.get_item = P::get_item;
        ops.get_item_no_check = P::get_item_no_check;
        ops.index_by = P::index_by;
    } else {
        ops.short_copy_keeps_iterator_error = true;
    }
    if constexpr (Kind == kArray) {
        ops.set_item = P::set_item;
        ops.set_item_no_check = P::set_item_no_check;
        ops.set_items = P::set_items;
        ops.reverse = P::reverse;
        ops.sort = P::sort;
        ops.no_removal = true;
        ops.fixed_length = true;
        ops.removal_refused_after_key = true;
        ops.sort_positional = true;
    }
    return ops;
}

template <std::uint16_t Kind, int C>
inline const CollectionOps kReadOnlyOps = make_readonly_ops<Kind, C>();

}  // namespace velmora::generic
