// Index and slice resolution, shared by every sequence kind (the `_interop`
// collections, the generic collections, the indexer-only classes): the
// int32 rule of indexes, the errors of the index protocol, and slices
// resolved against a length, or against the pretend length of sequences
// that do not report one.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <climits>
#include <cstdint>

namespace velmora {

// The length taken by sequences that do not report one: only a bound,
// never a count.
inline constexpr Py_ssize_t kPretendLength = INT32_MAX;

inline bool in_int32(Py_ssize_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// OverflowError "the index (%zi) is out of the INT32 range", IndexError
// "list index out of range", the IndexError of a position that needs a
// length the sequence does not report, TypeError "list indices must be
// integers or slices, not %.200s".
void raise_index_overflow(Py_ssize_t value);
void raise_out_of_range();
void raise_unknown_length(const char* what);
void raise_bad_key(PyObject* key);

// The interpreter's slice routines (PySlice_Unpack, PySlice_AdjustIndices);
// the 3.5 and 3.6 deliverables carry their own copy, with its texts.
int unpack_slice(PyObject* slice, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t* step);
Py_ssize_t adjust_slice(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step);

struct ResolvedSlice {
    Py_ssize_t start = 0;
    Py_ssize_t stop = 0;
    Py_ssize_t step = 1;
    Py_ssize_t length = 0;  // the number of positions selected
    // Against the pretend length only: no stop and a positive step, to be
    // read until the sequence reports its end.
    bool open_stop = false;

    Py_ssize_t at(Py_ssize_t k) const { return start + k * step; }
    // The position farthest from 0 (length >= 1).
    Py_ssize_t farthest() const { return step > 0 ? start + (length - 1) * step : start; }
};

// Unpacks and adjusts a slice object to `length`; false with an error.
bool resolve_slice(PyObject* slice, Py_ssize_t length, ResolvedSlice* out);

// For sequences without a length: a slice whose bounds are all explicit and
// not negative (an open stop allowed with a positive step when
// `open_stop_allowed`), resolved against the pretend length; false with
// IndexError when a bound would need the real length.  The second form
// takes bounds already unpacked from `slice`.
bool resolve_unknown_slice(PyObject* slice, bool open_stop_allowed, ResolvedSlice* out);
bool resolve_unknown_bounds(PyObject* slice, Py_ssize_t start, Py_ssize_t stop, Py_ssize_t step,
                            bool open_stop_allowed, ResolvedSlice* out);

// Positive-step slices normalised for a removal that runs from the highest
// index down (MpRemoveItems): the start and a negative step.  With
// `lowest_for_unit_step` a contiguous run (step -1 after the negation)
// starts at its lowest index instead.  The start is never below 0.
void removal_bounds(const ResolvedSlice& slice, bool lowest_for_unit_step, Py_ssize_t* start,
                    Py_ssize_t* step);

}  // namespace velmora
