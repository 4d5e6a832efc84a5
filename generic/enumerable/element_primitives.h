// How one element of code C crosses the delegates of a collection table,
// for the collection kinds (lists, list and collection interfaces,
// read-only lists and collections, arrays): the element argument, the slot
// a read writes to, the checks after a call, and the primitives whose
// delegates every indexed kind shares (SqLength, SqGetItem,
// SqGetItemNoCheck, SqSetItem, SqSetItemNoChek, MpSetItems, Reverse, Sort,
// IndexBy, CountOf).  In and Out are the element forms of the kind's
// tables; A says which table each delegate comes from (collection() and
// items()).
//
// Every element argument is converted into a fresh zeroed record (a StrView
// preset to length -1) for each delegate call; every result slot is zeroed
// before the call.  After each call a pending error fails the primitive
// and releases what the slot holds; a failure status or a missing string
// with no error pending becomes SystemError naming the delegate.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <type_traits>

#include "generic/enumerable/elements.h"
#include "runtime/collections.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace element_detail {

// An element argument of code C: the record its converter fills, and the
// form In a delegate takes it in.
template <int C, class In>
struct Argument {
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

// The slot member an out element of form Out is written to.
template <class Out>
auto* out_slot(ElementSlot& slot) {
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

// The out forms SqGetItemNoCheck writes through a pointer instead of
// returning.
template <class Out>
inline constexpr bool kOutThroughPointer =
    std::is_same_v<Out, HandleTokenPair> || std::is_same_v<Out, ResultRecord>;

// After a delegate wrote an element into `slot`: the Python element (new
// reference), or null with an error, the slot released.
template <int C, class Out>
PyObject* take_element(ElementSlot& slot, const char* delegate) {
    if (PyErr_Occurred()) {
        ::velmora::generic::release_element_slot(C, slot);
        return nullptr;
    }
    if constexpr (std::is_same_v<Out, PyObjectRef>) {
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

}  // namespace element_detail

template <class A, int C, class In, class Out>
struct ElementPrimitives {
    using Element = element_detail::Argument<C, In>;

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
            A::items().SqGetItem(wrapper_handle(self), index, element_detail::out_slot<Out>(slot));
        if (!PyErr_Occurred() && result != 0) {
            ::velmora::generic::release_element_slot(C, slot);
            if (result == 2) return 2;
            fail_unreported("SqGetItem");
            return -1;
        }
        *out = element_detail::take_element<C, Out>(slot, "SqGetItem");
        return *out == nullptr ? -1 : 0;
    }

    static PyObject* get_item_no_check(PyObject* self, std::int32_t index) {
        ElementSlot slot{};
        if constexpr (element_detail::kOutThroughPointer<Out>) {
            A::items().SqGetItemNoCheck(wrapper_handle(self), index, element_detail::out_slot<Out>(slot));
        } else {
            *element_detail::out_slot<Out>(slot) = A::items().SqGetItemNoCheck(wrapper_handle(self), index);
        }
        return element_detail::take_element<C, Out>(slot, "SqGetItemNoCheck");
    }

    static int set_item(PyObject* self, std::int32_t index, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        return element_detail::status(A::items().SqSetItem(wrapper_handle(self), index, element.in()),
                                      "SqSetItem");
    }

    static int set_item_no_check(PyObject* self, std::int32_t index, PyObject* value) {
        Element element;
        if (!element.convert(value)) return -1;
        A::items().SqSetItemNoChek(wrapper_handle(self), index, element.in());
        return element_detail::done();
    }

    static int set_items(PyObject* self, const HandleArg* source, std::int32_t start, std::int32_t count,
                         std::int32_t step) {
        const std::int32_t result = A::items().MpSetItems(wrapper_handle(self), source, start, count, step);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int reverse(PyObject* self) {
        A::items().Reverse(wrapper_handle(self));
        return element_detail::done();
    }

    static int sort(PyObject* self, std::int32_t descending) {
        A::items().Sort(wrapper_handle(self), descending);
        return element_detail::done();
    }

    // The element first, then start and stop against the INT32 range.
    static int index_by(PyObject* self, std::int32_t has_start, Py_ssize_t start, std::int32_t has_stop,
                        Py_ssize_t stop, PyObject* value, std::int32_t* position) {
        Element element;
        if (!element.convert(value)) return -1;
        std::int32_t start32 = 0;
        std::int32_t stop32 = 0;
        if (!int32_argument(start, &start32) || !int32_argument(stop, &stop32)) return -1;
        *position = A::items().IndexBy(wrapper_handle(self), has_start, start32, has_stop, stop32, element.in());
        return element_detail::done();
    }

    static int count_of(PyObject* self, PyObject* value, std::int32_t* count) {
        Element element;
        if (!element.convert(value)) return -1;
        *count = A::items().CountOf(wrapper_handle(self), element.in());
        return element_detail::done();
    }
};

}  // namespace velmora::generic
