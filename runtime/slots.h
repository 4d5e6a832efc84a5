// The sequence slots of generated classes whose .NET type has an integer
// indexer but no count ("indexer-only" sequences): an item slot and a
// subscript slot, and for a writable indexer the two assignment slots; no
// length, membership or iterator slot, so len() does not apply and the
// interpreter iterates through the item slot until IndexError.
//
// The slot functions are written once, over a per-class SequenceSpec (the
// class's table, the slots of its indexer delegates in it, their callers
// and the element's result and word); a type object takes them through
// SequenceSlots<Spec> and the static method structs below.
//
// The indexer knows no length.  The length 2147483647 it is taken to have
// is never used to allocate, read or loop:
//   - a negative index, a negative slice bound and a slice with a negative
//     step and no start need the real length and raise IndexError;
//   - a slice with a positive step, with or without a stop, is read with
//     the checked read, the list growing, up to its stop or until .NET
//     reports the end, whichever comes first: a slice that reaches past the
//     end gives the elements up to the end, as a list's slice does;
//   - a slice with a negative step reads its start, its farthest position,
//     with the checked read first (the positions are 0 .. count - 1, so it
//     proves every position of the slice in range) and only then reads the
//     others unchecked; a start past the end would need the real length and
//     raises IndexError without an unchecked read.
//   Slice assignment keeps a list's size rule for an extended slice (as
//   many items as the slice selects against the pretend length), proves
//   its farthest position with the checked read before it writes anything
//   (IndexError "list index out of range" past the end), and takes no open
//   stop.  It writes unchecked only where no Python code ran since that
//   proof: the items of a plain Python sequence (whose item access is user
//   code) and values whose conversion may run Python code go through the
//   checked write, which proves each position again.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "runtime/family.h"

namespace velmora {

struct SequenceSpec {
    const ClassRecord* owner;             // whose table the delegates are in
    const ResultSpec* element;            // how an element comes out
    const WordSpec* word;                 // how an element goes in (null: read-only)
    // "btp_SqGetItem" (handle, int32, out) -> int32: 0 done, 2 out of range.
    std::uint16_t get_slot;
    InvokeFn get_invoke;
    // "btp_SqGetItemNoCheck" (handle, int32[, trailing record]) -> element.
    std::uint16_t get_no_check_slot;
    InvokeFn get_no_check_invoke;
    // "btp_SqSetItem" (handle, int32, element) -> int32 as the read.
    std::uint16_t set_slot = kNoSlot;
    InvokeFn set_invoke = nullptr;
    // "btp_SqSetItemNoChek" (handle, int32, element) -> none.
    std::uint16_t set_no_check_slot = kNoSlot;
    InvokeFn set_no_check_invoke = nullptr;
    // "btp_MpSetItemsInfinite" (handle, const HandleArg* source, int32
    // start, uint32 count, int32 step) -> int32: 1 done by .NET.
    std::uint16_t set_items_slot = kNoSlot;
    InvokeFn set_items_invoke = nullptr;
};

// The slot bodies: null / -1 with an error pending.
PyObject* sequence_item(const SequenceSpec& spec, PyObject* self, Py_ssize_t index);
PyObject* sequence_subscript(const SequenceSpec& spec, PyObject* self, PyObject* key);
int sequence_ass_item(const SequenceSpec& spec, PyObject* self, Py_ssize_t index, PyObject* value);
int sequence_ass_subscript(const SequenceSpec& spec, PyObject* self, PyObject* key, PyObject* value);

template <const SequenceSpec& S>
struct SequenceSlots {
    static PyObject* item(PyObject* self, Py_ssize_t index) { return sequence_item(S, self, index); }
    static PyObject* subscript(PyObject* self, PyObject* key) { return sequence_subscript(S, self, key); }
    static int ass_item(PyObject* self, Py_ssize_t index, PyObject* value) {
        return sequence_ass_item(S, self, index, value);
    }
    static int ass_subscript(PyObject* self, PyObject* key, PyObject* value) {
        return sequence_ass_subscript(S, self, key, value);
    }
};

// The method structs of a type object, in static storage: the item slot
// and the subscript slot; the assignment slots only for a writable indexer.
template <const SequenceSpec& S, bool Writable>
inline PySequenceMethods indexer_sequence_methods = {
    nullptr, nullptr, nullptr, SequenceSlots<S>::item, nullptr,
    Writable ? SequenceSlots<S>::ass_item : nullptr, nullptr, nullptr, nullptr, nullptr};

template <const SequenceSpec& S, bool Writable>
inline PyMappingMethods indexer_mapping_methods = {
    nullptr, SequenceSlots<S>::subscript, Writable ? SequenceSlots<S>::ass_subscript : nullptr};

// A type object (make_class_type) with the indexer's method structs.
PyTypeObject with_indexer_slots(PyTypeObject type, PySequenceMethods* sequence, PyMappingMethods* mapping);

}  // namespace velmora
