// The primitives of the generic list, list-interface and collection-
// interface types over their tables, as CollectionOps descriptors: the
// index, slice, mutation, search and copy algorithms are those of
// runtime/collections.h, shared with every other sequence kind; only how one
// element crosses the code's delegates is written here, once per kind of
// element, through element_from_py<C> and element_to_py<C>.  The primitives
// every indexed kind shares are those of generic/enumerable/
// element_primitives.h; the mutations of a list are added here.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>

#include "generic/enumerable/element_primitives.h"
#include "generic/enumerable/elements.h"
#include "generic/list/list_tables.h"
#include "runtime/collections.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

// Where a kind's delegates come from: the collection operations (length,
// Add, Remove, Clear, SqContains) and the item operations (everything
// else: CountOf, SqInplaceConcat and SqInplaceRepeat of a list interface
// included).
template <std::uint16_t Kind, int C>
struct ListAccess;
template <int C>
struct ListAccess<kList, C> {
    static const auto& collection() { return list_api<C>(); }
    static const auto& items() { return list_api<C>(); }
};
template <int C>
struct ListAccess<kIList, C> {
    static const auto& collection() { return cnt_collection_api<C>(); }
    static const auto& items() { return cnt_list_api<C>(); }
};
template <int C>
struct ListAccess<kICol, C> {
    static const auto& collection() { return cnt_collection_api<C>(); }
    static const auto& items() { return cnt_collection_api<C>(); }
};

template <std::uint16_t Kind, int C>
struct ListPrimitives : ElementPrimitives<ListAccess<Kind, C>, C, element_in_t<C>, element_out_t<C>> {
    using A = ListAccess<Kind, C>;
    using Element = element_detail::Argument<C, element_in_t<C>>;

    static int remove_at(PyObject* self, std::int32_t index) {
        return element_detail::status(A::items().RemoveAt(wrapper_handle(self), index), "RemoveAt");
    }

    static int add(PyObject* self, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        A::collection().Add(wrapper_handle(self), element.in());
        return element_detail::done();
    }

    // The element first, then the index against the INT32 range.
    static int insert(PyObject* self, Py_ssize_t index, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        std::int32_t position = 0;
        if (!int32_argument(index, &position)) return -1;
        A::items().Insert(wrapper_handle(self), position, element.in());
        return element_detail::done();
    }

    static int remove(PyObject* self, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        const std::int32_t removed = A::collection().Remove(wrapper_handle(self), element.in());
        if (PyErr_Occurred()) return -1;
        return removed != 0 ? 1 : 0;
    }

    static int pop(PyObject* self, std::int32_t has_index, std::int32_t index, PyObject** out) {
        ElementSlot slot{};
        const std::int32_t result =
            A::items().Pop(wrapper_handle(self), has_index, index, element_detail::out_slot<element_out_t<C>>(slot));
        if (!PyErr_Occurred() && (result == 1 || result == 2)) {
            ::velmora::generic::release_element_slot(C, slot);
            return result;
        }
        if (!PyErr_Occurred() && result != 0) {
            ::velmora::generic::release_element_slot(C, slot);
            fail_unreported("Pop");
            return -1;
        }
        *out = element_detail::take_element<C, element_out_t<C>>(slot, "Pop");
        return *out == nullptr ? -1 : 0;
    }

    static int clear(PyObject* self) {
        A::collection().Clear(wrapper_handle(self));
        return element_detail::done();
    }

    static int contains(PyObject* self, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        const std::int32_t contained = A::collection().SqContains(wrapper_handle(self), element.in());
        if (PyErr_Occurred()) return -1;
        return contained != 0 ? 1 : 0;
    }

    static int inplace_concat(PyObject* self, const HandleArg* other) {
        const std::int32_t result = A::items().SqInplaceConcat(wrapper_handle(self), other);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int inplace_repeat(PyObject* self, std::int32_t count) {
        A::items().SqInplaceRepeat(wrapper_handle(self), count);
        return element_detail::done();
    }

    static int remove_items(PyObject* self, std::int32_t start, std::int32_t count, std::int32_t step) {
        A::items().MpRemoveItems(wrapper_handle(self), start, count, step);
        return element_detail::done();
    }

    static int ensure_capacity(PyObject* self, std::int32_t count) {
        A::items().EnsureCapacity(wrapper_handle(self), count);
        return element_detail::done();
    }
};

// The descriptor of a kind and code.
template <std::uint16_t Kind, int C>
CollectionOps make_list_ops() {
    using P = ListPrimitives<Kind, C>;
    CollectionOps ops;
    ops.length = P::length;
    ops.add = P::add;
    ops.remove = P::remove;
    ops.clear = P::clear;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    ops.inplace_concat = P::inplace_concat;
    ops.inplace_repeat = P::inplace_repeat;
    if constexpr (Kind != kICol) {
        ops.get_item = P::get_item;
        ops.get_item_no_check = P::get_item_no_check;
        ops.set_item = P::set_item;
        ops.set_item_no_check = P::set_item_no_check;
        ops.remove_at = P::remove_at;
        ops.insert = P::insert;
        ops.pop = P::pop;
        ops.reverse = P::reverse;
        ops.sort = P::sort;
        ops.index_by = P::index_by;
        ops.set_items = P::set_items;
        ops.remove_items = P::remove_items;
        ops.sort_positional = true;
    }
    if constexpr (Kind == kList) {
        ops.ensure_capacity = P::ensure_capacity;
        ops.remove_run_from_lowest = true;
    }
    return ops;
}

template <std::uint16_t Kind, int C>
inline const CollectionOps kListOps = make_list_ops<Kind, C>();

}  // namespace velmora::generic
