// The `_interop` collection wrappers: the iteration of their enumerables
// and enumerators, and their CollectionOps descriptors over the interop
// tables (elements go to .NET through to_variant and come back as the
// references .NET built).
#pragma once

#include "runtime/collections.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Iteration over the interop enumerable and enumerator tables.

// tp_iter of every `_interop` collection and enumerable wrapper:
// GetEnumerator, then a wrapper of the enumerator (the type registered for
// its runtime type when that lists `_IterWrapper` among its implicit
// interfaces, else `_IterWrapper`); None when .NET gives no enumerator.
PyObject* interop_collection_iter(PyObject* self);
// tp_iternext of `_IterWrapper`: MoveNext; StopIteration (set explicitly)
// at the end, on every call once exhausted.
PyObject* interop_iter_next(PyObject* self);

// ---------------------------------------------------------------------------
// The descriptors of the `_interop` collection wrappers.  Elements go to
// .NET through to_variant and come back as the references .NET built.

// `_IListWrapper` and `_ColBaseWrapper`: length from SiApiCntCollection,
// the rest from SiApiCntList.
extern const CollectionOps kInteropListOps;
// `_ArrListWrapper`: SiApiArrayList.
extern const CollectionOps kInteropArrayListOps;
// `_ArrayWrapper`: SiApiArray (no removal, no resizing).
extern const CollectionOps kInteropArrayOps;
// `_IColWrapper` and `_RoColBaseWrapper`: SiApiCntCollection; elements by
// enumeration.
extern const CollectionOps kInteropCollectionOps;

}  // namespace velmora
