// The point list of the line-like binding classes and their interfaces: a
// sequence of the interface elements of one code (IPoint) read through the
// code's generic tables and, for the classes that take item and slice
// assignment, written through three delegates of a class's own table.
//
//   length                     SqLength of SiApiCntReadOnlyCollection_<code>
//   items, slices, in, count,  SqGetItem, SqGetItemNoCheck, SqContains,
//   index, copy, +, *          IndexBy, CountOf of SiApiCntReadOnlyList_<code>
//   iteration                  GetEnumerator of SiApiEnumerable_<code>
//   item assignment            "btp_SqSetItem" (checked), "btp_SqSetItemNoChek"
//   slice assignment           (at positions proven in range) and
//                              "btp_MpSetItemsSizable" of the class's table
//
// The algorithms are the shared ones of runtime/collections.h over a
// CollectionOps descriptor: the read side is the generic read-only list's
// primitives (readonly_ops.h), the writers are the class's.  Deletion is
// always refused with ValueError "elements removing not supported", once
// the key was accepted.  A read-only carrier (an interface) has no
// assignment slots, so the interpreter refuses assignment itself.
//
// The slots run no TypeStatus check: every carrier's referenced list holds
// the three generic tables (and a writer's class table is its own), so no
// wrapper of a carrier exists while one of them failed to bind.
//
// A class names its writers with a PointListWriters record (its ClassRecord
// and the slots of the three delegates in its table); the descriptor, slot
// and method forms below are templates over the code and that record, one
// instance per writing class, one shared by every read-only carrier.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <type_traits>

#include "generic/enumerable/generic_types.h"
#include "generic/readonly/readonly_ops.h"
#include "runtime/collections.h"
#include "runtime/family.h"

namespace velmora::generic {

// The C forms of the writers in the class's table.
using PointSetItemFn = std::int32_t (*)(ClrHandle self, std::int32_t index, const HandleArg* point);
using PointSetItemNoCheckFn = void (*)(ClrHandle self, std::int32_t index, const HandleArg* point);
// (receiver, source, start, slice length, step, the receiver's length as the
// assignment read it) -> 1 done, anything else not done.
using PointSetItemsSizableFn = std::int32_t (*)(ClrHandle self, const HandleArg* source, std::int32_t start,
                                                std::int32_t count, std::int32_t step, std::int32_t length);

struct PointListWriters {
    const ClassRecord* owner;          // whose table holds the writers
    std::uint16_t set_item;            // "btp_SqSetItem"
    std::uint16_t set_item_no_check;   // "btp_SqSetItemNoChek"
    std::uint16_t set_items;           // "btp_MpSetItemsSizable"
};

template <int C, const PointListWriters& W>
struct PointListWriterPrimitives {
    static_assert(kElements[C].kind == ElementKind::interface_type, "a point list holds interface elements");

    template <class Fn>
    static Fn delegate(std::uint16_t slot) {
        return reinterpret_cast<Fn>(W.owner->api().slots[slot]);
    }

    // 0 done; 2 out of range; -1 with an error pending (a failed conversion
    // included).
    static int set_item(PyObject* self, std::int32_t index, PyObject* value) {
        element_detail::Argument<C, readonly_in_t<C>> point;
        if (!point.convert(value)) return -1;
        const std::int32_t result = delegate<PointSetItemFn>(W.set_item)(wrapper_handle(self), index, point.in());
        return element_detail::status(result, "btp_SqSetItem");
    }

    static int set_item_no_check(PyObject* self, std::int32_t index, PyObject* value) {
        element_detail::Argument<C, readonly_in_t<C>> point;
        if (!point.convert(value)) return -1;
        delegate<PointSetItemNoCheckFn>(W.set_item_no_check)(wrapper_handle(self), index, point.in());
        return element_detail::done();
    }

    static int set_items(PyObject* self, const HandleArg* source, std::int32_t start, std::int32_t count,
                         std::int32_t step, std::int32_t length) {
        const std::int32_t result =
            delegate<PointSetItemsSizableFn>(W.set_items)(wrapper_handle(self), source, start, count, step, length);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }
};

// The read side: the read-only list's primitives over the code's tables,
// without the type operations of a generic wrapper.
template <int C>
CollectionOps make_point_list_ops() {
    using P = ReadOnlyPrimitives<kIReadOnlyList, C>;
    CollectionOps ops;
    ops.length = P::length;
    ops.get_item = P::get_item;
    ops.get_item_no_check = P::get_item_no_check;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    ops.index_by = P::index_by;
    ops.no_removal = true;
    ops.removal_refused_after_key = true;
    return ops;
}

template <int C, const PointListWriters& W>
CollectionOps make_writable_point_list_ops() {
    using P = PointListWriterPrimitives<C, W>;
    CollectionOps ops = make_point_list_ops<C>();
    ops.set_item = P::set_item;
    ops.set_item_no_check = P::set_item_no_check;
    ops.set_items_sized = P::set_items;
    return ops;
}

template <int C>
inline const CollectionOps kPointListOps = make_point_list_ops<C>();
template <int C, const PointListWriters& W>
inline const CollectionOps kWritablePointListOps = make_writable_point_list_ops<C, W>();

// The method structs of a carrier's type object, in static storage.
template <const CollectionOps& Ops, bool Writable>
inline PySequenceMethods point_list_sequence = {
    CollectionSlots<Ops>::length,
    CollectionSlots<Ops>::concat,
    CollectionSlots<Ops>::repeat,
    CollectionSlots<Ops>::item,
    nullptr,
    Writable ? CollectionSlots<Ops>::ass_item : nullptr,
    nullptr,
    CollectionSlots<Ops>::contains,
    nullptr,
    nullptr,
};

template <const CollectionOps& Ops, bool Writable>
inline PyMappingMethods point_list_mapping = {
    CollectionSlots<Ops>::length,
    CollectionSlots<Ops>::subscript,
    Writable ? CollectionSlots<Ops>::ass_subscript : nullptr,
};

// A type object (make_class_type) with the point list's sequence, mapping
// and iteration slots.
template <int C, const CollectionOps& Ops, bool Writable>
PyTypeObject with_point_list_slots(PyTypeObject type) {
    type.tp_as_sequence = &point_list_sequence<Ops, Writable>;
    type.tp_as_mapping = &point_list_mapping<Ops, Writable>;
    type.tp_iter = enumerable_iter<C>;
    return type;
}

}  // namespace velmora::generic

// The point list's methods (no terminator), first in a carrier's method
// table: index (positional arguments only), count, copy, contains; and its
// `length` property, first in the property table.
#define VELMORA_POINT_LIST_METHODS(ops)                                                         \
    VELMORA_COLLECTION_METHOD("index", ::velmora::CollectionSlots<ops>::index, METH_VARARGS),   \
        VELMORA_COLLECTION_METHOD("count", ::velmora::CollectionSlots<ops>::count, METH_O),     \
        VELMORA_COLLECTION_METHOD("copy", ::velmora::CollectionSlots<ops>::copy, METH_NOARGS),  \
        VELMORA_COLLECTION_METHOD("contains", ::velmora::CollectionSlots<ops>::contains_method, METH_O)
#define VELMORA_POINT_LIST_GETSET(ops) VELMORA_COLLECTION_LENGTH_GETSET(ops)
