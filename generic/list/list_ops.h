// The primitives of the generic list, list-interface and collection-
// interface types over their tables, as CollectionOps descriptors: the
// index, slice, mutation, search and copy algorithms are those of
// runtime/collections.h, shared with every other sequence kind; only how one
// element crosses the code's delegates is written here, once per kind of
// element, through element_from_py<C> and element_to_py<C>.
//
// Every element argument is converted into a fresh zeroed record (a StrView
// preset to length -1) for each delegate call; every result slot is zeroed
// before the call.  After each call a pending error fails the primitive
// and releases what the slot holds; a failure status or a missing string
// with no error pending becomes SystemError naming the delegate.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>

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

// An element argument of code C: the record its converter fills, and the
// form a delegate takes it in.
template <int C>
struct ElementArgument {
    using In = element_in_t<C>;
    using Record = std::conditional_t<std::is_pointer_v<In>, std::remove_cv_t<std::remove_pointer_t<In>>, In>;
    Record record = initial();

    static Record initial() {
        if constexpr (std::is_same_v<Record, StrView>) {
            return StrView{-1, 0, nullptr};
        } else {
            return Record{};
        }
    }
    bool convert(PyObject* object) { return element_from_py<C>(object, &record) != 0; }
    In in() {
        if constexpr (std::is_pointer_v<In>) {
            return &record;
        } else {
            return record;
        }
    }
};

namespace detail {

// The slot member an out element of code C is written to.
template <int C>
auto* out_slot(ElementSlot& slot) {
    using Out = element_out_t<C>;
    if constexpr (std::is_same_v<Out, ClrHandle>) {
        return &slot.handle;
    } else if constexpr (std::is_same_v<Out, std::int32_t>) {
        return &slot.int32;
    } else if constexpr (std::is_same_v<Out, PyObjectRef>) {
        return &slot.object;
    } else {
        return &slot.record;
    }
}

// After a delegate wrote an element into `slot`: the Python element (new
// reference), or null with an error, the slot released.
template <int C>
PyObject* take_element(ElementSlot& slot, const char* delegate) {
    if (PyErr_Occurred()) {
        ::velmora::generic::release_element_slot(C, slot);
        return nullptr;
    }
    if constexpr (std::is_same_v<element_out_t<C>, PyObjectRef>) {
        if (slot.object == nullptr) {
            fail_unreported(delegate);
            return nullptr;
        }
    }
    return element_to_py<C>(slot);
}

inline int done() { return PyErr_Occurred() ? -1 : 0; }

// 0 / 2 for the delegates that answer a status; anything else fails.
inline int status(std::int32_t result, const char* delegate) {
    if (PyErr_Occurred()) return -1;
    if (result == 0 || result == 2) return result;
    fail_unreported(delegate);
    return -1;
}

}  // namespace detail

template <std::uint16_t Kind, int C>
struct ListPrimitives {
    using A = ListAccess<Kind, C>;

    static Py_ssize_t length(PyObject* self) {
        const std::int32_t length = A::collection().SqLength(wrapper_handle(self));
        if (PyErr_Occurred()) return -1;
        if (length < 0) {
            fail_unreported("SqLength");
            return -1;
        }
        return length;
    }

    static int get_item(PyObject* self, std::int32_t index, PyObject** out) {
        ElementSlot slot{};
        const std::int32_t result = A::items().SqGetItem(wrapper_handle(self), index, detail::out_slot<C>(slot));
        if (!PyErr_Occurred() && result == 2) {
            ::velmora::generic::release_element_slot(C, slot);
            return 2;
        }
        if (!PyErr_Occurred() && result != 0) {
            ::velmora::generic::release_element_slot(C, slot);
            fail_unreported("SqGetItem");
            return -1;
        }
        *out = detail::take_element<C>(slot, "SqGetItem");
        return *out == nullptr ? -1 : 0;
    }

    static PyObject* get_item_no_check(PyObject* self, std::int32_t index) {
        ElementSlot slot{};
        if constexpr (std::is_same_v<element_out_t<C>, ResultRecord>) {
            A::items().SqGetItemNoCheck(wrapper_handle(self), index, &slot.record);
        } else {
            *detail::out_slot<C>(slot) = A::items().SqGetItemNoCheck(wrapper_handle(self), index);
        }
        return detail::take_element<C>(slot, "SqGetItemNoCheck");
    }

    static int set_item(PyObject* self, std::int32_t index, PyObject* value) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        return detail::status(A::items().SqSetItem(wrapper_handle(self), index, element.in()), "SqSetItem");
    }

    static int set_item_no_check(PyObject* self, std::int32_t index, PyObject* value) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        A::items().SqSetItemNoChek(wrapper_handle(self), index, element.in());
        return detail::done();
    }

    static int remove_at(PyObject* self, std::int32_t index) {
        return detail::status(A::items().RemoveAt(wrapper_handle(self), index), "RemoveAt");
    }

    static int add(PyObject* self, PyObject* value) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        A::collection().Add(wrapper_handle(self), element.in());
        return detail::done();
    }

    static int insert(PyObject* self, std::int32_t index, PyObject* value) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        A::items().Insert(wrapper_handle(self), index, element.in());
        return detail::done();
    }

    static int remove(PyObject* self, PyObject* value) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        const std::int32_t removed = A::collection().Remove(wrapper_handle(self), element.in());
        if (PyErr_Occurred()) return -1;
        return removed != 0 ? 1 : 0;
    }

    static int pop(PyObject* self, std::int32_t has_index, std::int32_t index, PyObject** out) {
        ElementSlot slot{};
        const std::int32_t result =
            A::items().Pop(wrapper_handle(self), has_index, index, detail::out_slot<C>(slot));
        if (!PyErr_Occurred() && (result == 1 || result == 2)) {
            ::velmora::generic::release_element_slot(C, slot);
            return result;
        }
        if (!PyErr_Occurred() && result != 0) {
            ::velmora::generic::release_element_slot(C, slot);
            fail_unreported("Pop");
            return -1;
        }
        *out = detail::take_element<C>(slot, "Pop");
        return *out == nullptr ? -1 : 0;
    }

    static int clear(PyObject* self) {
        A::collection().Clear(wrapper_handle(self));
        return detail::done();
    }

    static int reverse(PyObject* self) {
        A::items().Reverse(wrapper_handle(self));
        return detail::done();
    }

    static int sort(PyObject* self, std::int32_t descending) {
        A::items().Sort(wrapper_handle(self), descending);
        return detail::done();
    }

    static int index_by(PyObject* self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                        std::int32_t stop, PyObject* value, std::int32_t* position) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        *position = A::items().IndexBy(wrapper_handle(self), has_start, start, has_stop, stop, element.in());
        return detail::done();
    }

    static int contains(PyObject* self, PyObject* value) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        const std::int32_t contained = A::collection().SqContains(wrapper_handle(self), element.in());
        if (PyErr_Occurred()) return -1;
        return contained != 0 ? 1 : 0;
    }

    static int count_of(PyObject* self, PyObject* value, std::int32_t* count) {
        ElementArgument<C> element;
        if (!element.convert(value)) return -1;
        *count = A::items().CountOf(wrapper_handle(self), element.in());
        return detail::done();
    }

    static int inplace_concat(PyObject* self, const HandleArg* other) {
        const std::int32_t result = A::items().SqInplaceConcat(wrapper_handle(self), other);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int inplace_repeat(PyObject* self, std::int32_t count) {
        A::items().SqInplaceRepeat(wrapper_handle(self), count);
        return detail::done();
    }

    static int set_items(PyObject* self, const HandleArg* source, std::int32_t start, std::int32_t count,
                         std::int32_t step) {
        const std::int32_t result = A::items().MpSetItems(wrapper_handle(self), source, start, count, step);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int remove_items(PyObject* self, std::int32_t start, std::int32_t count, std::int32_t step) {
        A::items().MpRemoveItems(wrapper_handle(self), start, count, step);
        return detail::done();
    }

    static int ensure_capacity(PyObject* self, std::int32_t count) {
        A::items().EnsureCapacity(wrapper_handle(self), count);
        return detail::done();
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
