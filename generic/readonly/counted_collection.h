// A binding class that is a read-only collection of the class elements of
// one code with a protocol of its own (the node map of a planar graph):
//
//   length, in, count     SqLength, SqContains, CountOf of
//                         SiApiCntReadOnlyCollection_<code>
//   iteration             GetEnumerator of SiApiEnumerable_<code>
//   copy(), *, +          the elements read by iteration, which must yield
//                         exactly as many as the length says
//
// No indexing and no slicing: the type has no item or subscript slot.  The
// shared algorithms of runtime/collections.h do the work over a
// CollectionOps descriptor without an unchecked read, so every element is
// read by enumeration: an element more or fewer than the length fails with
// ValueError "the collection was modified during the operation" and no
// partly filled list is returned; copy() and repetition keep an error the
// iteration raised itself, concatenation replaces it.
//
// The slots run no TypeStatus check: the class's referenced list holds both
// generic tables, so no wrapper exists while one of them failed to bind.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "generic/enumerable/generic_types.h"
#include "generic/readonly/readonly_ops.h"
#include "runtime/collections.h"

namespace velmora::generic {

template <int C>
CollectionOps make_counted_collection_ops() {
    using P = ReadOnlyPrimitives<kIReadOnlyCol, C>;
    CollectionOps ops;
    ops.length = P::length;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    ops.short_copy_keeps_iterator_error = true;
    ops.count_mismatch_is_modification = true;
    return ops;
}

template <int C>
inline const CollectionOps kCountedCollectionOps = make_counted_collection_ops<C>();

template <int C>
inline PySequenceMethods counted_collection_sequence = {
    CollectionSlots<kCountedCollectionOps<C>>::length,
    CollectionSlots<kCountedCollectionOps<C>>::concat,
    CollectionSlots<kCountedCollectionOps<C>>::repeat,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    CollectionSlots<kCountedCollectionOps<C>>::contains,
    nullptr,
    nullptr,
};

// A type object (make_class_type) with the collection's sequence slots and
// iteration through the Enumerable table of its element.
template <int C>
PyTypeObject with_counted_collection_slots(PyTypeObject type) {
    type.tp_as_sequence = &counted_collection_sequence<C>;
    type.tp_iter = enumerable_iter<C>;
    return type;
}

}  // namespace velmora::generic
