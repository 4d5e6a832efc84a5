// The static callback table: nine sub-tables of plain function pointers
// through which the .NET side works on Python objects it holds (reading
// values, building values, buffers, runtime-type wrapping, iterators,
// collection queries, lists, tuples and streams).  The layout (sub-table
// order, entry order and every entry's form) is part of the boundary and
// lives in velmora/clr_abi.h, so that the .NET side reads the same one.
//
// The entries written here are declared below, in table order; the others
// come from the converters they stand on (numbers.h, buffers.h, dates.h,
// streams.h, type_registry.h, host/str_view.h).  Every entry runs with the
// interpreter lock held and leaves a failure's Python error pending for the
// catch-and-clear callback, except where the entry says it clears it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

// The table handed to the .NET side; static, valid for the process.
const StaticCallbackTable* get_static_callback_table();

// ---------------------------------------------------------------------------
// ValueReaders.

// 1 when the object is true, else 0 (a failing truth test leaves its error).
std::uint8_t read_truth(PyObject* object);
// 1: the int fits int32 (stored sign-extended); 2: fits int64; 3: fits only
// uint64 (its bits stored); 0: TypeError "can't build integer value from
// '%s'", the errors of the attempts cleared.
std::int32_t read_integer(PyObject* object, std::int64_t* out);
// The interpreter's float conversion: 1, or 0 with its error.
std::int32_t read_double(PyObject* object, double* out);
// The 16 bytes of the object's bytes_le: 1, or 0 with an error (TypeError
// "can't build Guid from '%s'" when bytes_le is not 16 bytes).
std::int32_t read_uuid_bytes(PyObject* object, std::uint8_t* out16);

// ---------------------------------------------------------------------------
// ValueBuilders (new references, or null with an error).

PyObject* build_bool(std::uint8_t value);
PyObject* build_int32(std::int32_t value);
PyObject* build_uint32(std::uint32_t value);
PyObject* build_int64(std::int64_t value);
PyObject* build_uint64(std::uint64_t value);
PyObject* build_double(double value);
// Raising form of wrap_by_runtime_type, as a plain function.
PyObject* build_by_runtime_type(ClrHandle handle, ClrTypeToken token);

// ---------------------------------------------------------------------------
// RuntimeTypeOps and IteratorOps.

// wrap_by_runtime_type's status form, *out zeroed first.
std::int32_t wrap_runtime_type_status(ClrHandle handle, ClrTypeToken token, PyObject** out);
// 0: the next item (new reference) in *out, classified into *arg; 1: the
// iterator is exhausted, no error; 2: error (the item, if any, released).
// An object that is not an iterator raises TypeError "No iterator in '%s'".
std::int32_t iterator_step(PyObject* iterator, PyObject** out, VariantArg* arg);

// ---------------------------------------------------------------------------
// CollectionQueries.

// len() of a list, a sequence or any sized object; -1 with an error when the
// size query fails or, for the 32-bit forms, with OverflowError "the value
// of 'length' (%zi) is out of the INT32 range" above 2147483647.
std::int32_t list_length32(PyObject* list);
std::int64_t list_length64(PyObject* list);
std::int32_t sequence_length32(PyObject* sequence);
std::int64_t sequence_length64(PyObject* sequence);
std::int32_t object_length32(PyObject* object);
// list.pop(index), the result released: 0; -2 when it raised IndexError;
// -1 for another error.
std::int32_t list_pop_at(PyObject* list, std::int32_t index);
// list.clear(): 0, -1 on error.
std::int32_t list_clear(PyObject* list);
// A new iterator of the object; null with the error when iteration is
// refused, or with TypeError "No iterator in '%s'" when what came back is
// not an iterator.
PyObject* get_object_iterator(PyObject* object);
// A new list of `count` empty slots in *out (null on failure, error set);
// the result is the address of its item array (null for an empty list, so
// success is told by *out).  Every slot must be filled through
// store_new_list_item before the list reaches Python code.  A negative count
// raises ValueError "negative list size".
PyObject** new_list_slots32(std::int32_t count, PyObject** out);
PyObject** new_list_slots64(std::int64_t count, PyObject** out);

// ---------------------------------------------------------------------------
// ListOps; item arguments are consumed.

// The element at index through to_variant, lent to .NET: the VariantArg
// borrows it from the list, so it is valid while the list holds it.  The
// element is held while it is classified; one that its classification
// removed from the list (and that nothing else holds) raises RuntimeError
// "list item %d is not kept alive by its list, so it cannot be lent".  0;
// -2 for an index out of range (IndexError "list index out of range"); -1
// when classification fails.  Also the object-list item reader of the item
// callback table.
std::int32_t list_get_item(PyObject* list, std::int32_t index, VariantArg* arg);
// Replaces the element: 0; -2 out of range; -1 other error.
std::int32_t list_set_item(PyObject* list, std::int32_t index, PyObject* item);
// Appends: the new length; -1 on error.
std::int32_t list_append_item(PyObject* list, PyObject* item);
// Inserts before index, clamped as list.insert: 0; -1 on error.
std::int32_t list_insert_item(PyObject* list, std::int32_t index, PyObject* item);
// list.remove(item): 0; -1 on any error (an absent item included).
std::int32_t list_remove_item(PyObject* list, PyObject* item);
// list.index(item): 1 found; 0 not found (ValueError cleared); -1 error.
std::int32_t list_contains_item(PyObject* list, PyObject* item);
// The position from list.index(item); -1 not found (ValueError cleared);
// -2 error, also for a position past the INT32 range (OverflowError "the
// index (%zi) is out of the INT32 range") and a non-integer result
// (TypeError "argument should be integer or None, not '%.200s'").
std::int32_t list_index_of_item(PyObject* list, PyObject* item);
// Stores `object` (consumed) into slot `index` of an item array from
// new_list_slots32/64; returns the index.
std::int32_t store_new_list_item(PyObject** items, std::int32_t index, PyObject* object);
// New `_IListWrapper`, `_ArrListWrapper`, `_ArrayWrapper` holding the
// handle, made through the type's own construction (its status check
// included); null on failure, the handle released.
PyObject* wrap_ilist_handle(ClrHandle handle);
PyObject* wrap_arrlist_handle(ClrHandle handle);
PyObject* wrap_array_handle(ClrHandle handle);

// ---------------------------------------------------------------------------
// SequenceOps (tuples and other sequences); item arguments are consumed.

// The element through to_variant, lent as list_get_item lends: 0; -2 when
// the read raised IndexError (a negative index included); -1 on another
// error.  A tuple keeps its elements alive; an element that nothing but the
// read holds (a sequence that makes its elements on demand) raises
// RuntimeError "sequence item %d is not kept alive by its sequence, so it
// cannot be lent": such sequences are read through sequence_item_reader.
std::int32_t sequence_get_item(PyObject* sequence, std::int32_t index, VariantArg* arg);
// The object-sequence item reader of the item callback table: the element
// at index (negative counted from the end, as the sequence protocol does)
// through to_variant, its reference handed to .NET in *item.  0; -2 when
// the read raised IndexError; -1 on another error (the element released).
std::int32_t sequence_item_reader(PyObject* sequence, std::int32_t index, PyObject** item, VariantArg* arg);
// 1 when an element compares equal (==), else 0; -1 when the size query, an
// element read or a comparison fails (a read that fails without an error
// raises IndexError "item is null").
std::int32_t sequence_contains_item(PyObject* sequence, PyObject* item);
// The position of the first equal element; -1 not found; -2 on the failures
// of sequence_contains_item, and OverflowError "the index (%zi) is out of
// the INT32 range" past the INT32 range.
std::int32_t sequence_index_of_item(PyObject* sequence, PyObject* item);

}  // namespace velmora
