// The primitives of the generic read-only list, read-only collection and
// array types over their tables, as CollectionOps descriptors: indexing,
// slicing, slice assignment, concatenation, repetition, copies and the
// search methods are the shared algorithms of runtime/collections.h; only
// how one element crosses the code's delegates is written here, once per
// element form, through element_from_py<C> and element_to_py<C>.
//
// Every element argument is converted into a fresh zeroed record for each
// delegate call; every result slot is zeroed before the call.  After each
// call a pending error fails the primitive and releases what the slot
// holds; a failure status with no error pending becomes SystemError naming
// the delegate.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>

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

namespace readonly_detail {

// An element argument of code C in its delegate form.
template <int C>
struct Argument {
    using In = readonly_in_t<C>;
    using Record = std::conditional_t<std::is_pointer_v<In>, std::remove_cv_t<std::remove_pointer_t<In>>, In>;
    Record record{};

    bool convert(PyObject* object) { return element_from_py<C>(object, &record) != 0; }
    In in() {
        if constexpr (std::is_pointer_v<In>) {
            return &record;
        } else {
            return record;
        }
    }
};

// The slot member an out element of code C is written to.
template <int C>
auto* out_slot(ElementSlot& slot) {
    using Out = readonly_out_t<C>;
    if constexpr (std::is_same_v<Out, ClrHandle>) {
        return &slot.handle;
    } else if constexpr (std::is_same_v<Out, std::int32_t>) {
        return &slot.int32;
    } else if constexpr (std::is_same_v<Out, std::int64_t>) {
        return &slot.int64;
    } else if constexpr (std::is_same_v<Out, double>) {
        return &slot.float64;
    } else if constexpr (std::is_same_v<Out, PyObjectRef>) {
        return &slot.object;
    } else if constexpr (std::is_same_v<Out, HandleTokenPair>) {
        return &slot.pair;
    } else {
        return &slot.record;
    }
}

template <int C>
inline constexpr bool kOutThroughPointer =
    std::is_same_v<readonly_out_t<C>, HandleTokenPair> || std::is_same_v<readonly_out_t<C>, ResultRecord>;

// After a delegate wrote an element into `slot`: the Python element (new
// reference), or null with an error, the slot released.
template <int C>
PyObject* take_element(ElementSlot& slot, const char* delegate) {
    if (PyErr_Occurred()) {
        release_element_slot(C, slot);
        return nullptr;
    }
    if constexpr (std::is_same_v<readonly_out_t<C>, PyObjectRef>) {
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

}  // namespace readonly_detail

template <std::uint16_t Kind, int C>
struct ReadOnlyPrimitives {
    using A = ReadOnlyAccess<Kind, C>;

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
        const std::int32_t result =
            A::items().SqGetItem(wrapper_handle(self), index, readonly_detail::out_slot<C>(slot));
        if (!PyErr_Occurred() && result != 0) {
            release_element_slot(C, slot);
            if (result == 2) return 2;
            fail_unreported("SqGetItem");
            return -1;
        }
        *out = readonly_detail::take_element<C>(slot, "SqGetItem");
        return *out == nullptr ? -1 : 0;
    }

    static PyObject* get_item_no_check(PyObject* self, std::int32_t index) {
        ElementSlot slot{};
        if constexpr (readonly_detail::kOutThroughPointer<C>) {
            A::items().SqGetItemNoCheck(wrapper_handle(self), index, readonly_detail::out_slot<C>(slot));
        } else {
            *readonly_detail::out_slot<C>(slot) = A::items().SqGetItemNoCheck(wrapper_handle(self), index);
        }
        return readonly_detail::take_element<C>(slot, "SqGetItemNoCheck");
    }

    static int set_item(PyObject* self, std::int32_t index, PyObject* value) {
        readonly_detail::Argument<C> element;
        if (!element.convert(value)) return -1;
        return readonly_detail::status(A::items().SqSetItem(wrapper_handle(self), index, element.in()),
                                       "SqSetItem");
    }

    static int set_item_no_check(PyObject* self, std::int32_t index, PyObject* value) {
        readonly_detail::Argument<C> element;
        if (!element.convert(value)) return -1;
        A::items().SqSetItemNoChek(wrapper_handle(self), index, element.in());
        return readonly_detail::done();
    }

    static int set_items(PyObject* self, const HandleArg* source, std::int32_t start, std::int32_t count,
                         std::int32_t step) {
        const std::int32_t result = A::items().MpSetItems(wrapper_handle(self), source, start, count, step);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int reverse(PyObject* self) {
        A::items().Reverse(wrapper_handle(self));
        return readonly_detail::done();
    }

    static int sort(PyObject* self, std::int32_t descending) {
        A::items().Sort(wrapper_handle(self), descending);
        return readonly_detail::done();
    }

    static int index_by(PyObject* self, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                        std::int32_t stop, PyObject* value, std::int32_t* position) {
        readonly_detail::Argument<C> element;
        if (!element.convert(value)) return -1;
        *position = A::items().IndexBy(wrapper_handle(self), has_start, start, has_stop, stop, element.in());
        return readonly_detail::done();
    }

    static int contains(PyObject* self, PyObject* value) {
        readonly_detail::Argument<C> element;
        if (!element.convert(value)) return -1;
        const std::int32_t contained = A::items().SqContains(wrapper_handle(self), element.in());
        if (PyErr_Occurred()) return -1;
        return contained != 0 ? 1 : 0;
    }

    static int count_of(PyObject* self, PyObject* value, std::int32_t* count) {
        readonly_detail::Argument<C> element;
        if (!element.convert(value)) return -1;
        *count = A::items().CountOf(wrapper_handle(self), element.in());
        return readonly_detail::done();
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
