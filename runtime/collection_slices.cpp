// Index and slice resolution (collection_slices.h).
#include "runtime/collection_slices.h"

namespace velmora {

// The message prints the value as a signed Py_ssize_t, so a negative index shows with its sign.
void raise_index_overflow(Py_ssize_t value) {
    PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", value);
}

void raise_out_of_range() { PyErr_SetString(PyExc_IndexError, "list index out of range"); }

// The text of `what` opens the sentence, so callers pass a noun phrase such as "a slice without a
// stop".
void raise_unknown_length(const char* what) {
    PyErr_Format(PyExc_IndexError,
                 "%s needs the length of the sequence, which this sequence does not report", what);
}

void raise_bad_key(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s",
                 Py_TYPE(key)->tp_name);
}

// ---------------------------------------------------------------------------
// Slice resolution.  The 3.5 and 3.6 deliverables carry their own copy of
// the interpreter's routine, with its texts.

#if PY_VERSION_HEX < 0x03070000
static int slice_bound(PyObject* value, Py_ssize_t* out) {
    if (value == Py_None) return 1;
    if (!PyIndex_Check(value)) {
        PyErr_SetString(PyExc_TypeError,
                        "slice indices must be integers or None or have an __index__ method");
        return 0;
    }
    const Py_ssize_t bound = PyNumber_AsSsize_t(value, nullptr);  // clamps
    // -1 is both a valid bound and the error return, so only the pending error tells them apart.
    if (bound == -1 && PyErr_Occurred()) return 0;
    *out = bound;
    return 1;
}

// The step is resolved first because its sign picks the defaults: a missing start or stop means
// opposite ends of the sequence for forward and backward slices.
int unpack_slice(PyObject* slice, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t* step) {
    auto* s = reinterpret_cast<PySliceObject*>(slice);
    if (s->step == Py_None) {
        *step = 1;
    } else {
        if (!slice_bound(s->step, step)) return -1;
        if (*step == 0) {
            PyErr_SetString(PyExc_ValueError, "slice step cannot be zero");
            return -1;
        }
        // So that -step cannot overflow.
        if (*step < -PY_SSIZE_T_MAX) *step = -PY_SSIZE_T_MAX;
    }
    if (s->start == Py_None) {
        *start = *step < 0 ? PY_SSIZE_T_MAX : 0;
    } else if (!slice_bound(s->start, start)) {
        return -1;
    }
    if (s->stop == Py_None) {
        *stop = *step < 0 ? PY_SSIZE_T_MIN : PY_SSIZE_T_MAX;
    } else if (!slice_bound(s->stop, stop)) {
        return -1;
    }
    return 0;
}

// Moves the bounds into the sequence and returns the number of selected items. With length 10,
// [-3:] becomes start 7, stop 10 and gives 3 items.
Py_ssize_t adjust_slice(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step) {
    if (*start < 0) {
        *start += length;
        // A bound still negative lies before the first item: -12 with length 10 gives -2, which
        // becomes 0 going forward and -1 going backward. That -1 means "before index 0" and must
        // not be taken as counting from the end again.
        if (*start < 0) *start = step < 0 ? -1 : 0;
    } else if (*start >= length) {
        *start = step < 0 ? length - 1 : length;
    }
    if (*stop < 0) {
        *stop += length;
        if (*stop < 0) *stop = step < 0 ? -1 : 0;
    } else if (*stop >= length) {
        *stop = step < 0 ? length - 1 : length;
    }
    // The division rounds up so that a partial last stride still counts. For [8:2:-3] it is (8 - 2
    // - 1) / 3 + 1 = 2, the items 8 and 5.
    if (step < 0) {
        if (*stop < *start) return (*start - *stop - 1) / (-step) + 1;
    } else if (*start < *stop) {
        return (*stop - *start - 1) / step + 1;
    }
    return 0;
}
#else
int unpack_slice(PyObject* slice, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t* step) {
    return PySlice_Unpack(slice, start, stop, step);
}

Py_ssize_t adjust_slice(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step) {
    return PySlice_AdjustIndices(length, start, stop, step);
}
#endif

bool resolve_slice(PyObject* slice, Py_ssize_t length, ResolvedSlice* out) {
    if (unpack_slice(slice, &out->start, &out->stop, &out->step) < 0) return false;
    out->length = adjust_slice(length, &out->start, &out->stop, out->step);
    out->open_stop = false;
    return true;
}

// Takes bounds already unpacked, and reads the slice object only to see which ones were None: an
// omitted start and an explicit 0 look the same after unpacking.
bool resolve_unknown_bounds(PyObject* slice, Py_ssize_t start, Py_ssize_t stop, Py_ssize_t step,
                            bool open_stop_allowed, ResolvedSlice* out) {
    auto* s = reinterpret_cast<PySliceObject*>(slice);
    const bool start_given = s->start != Py_None;
    const bool stop_given = s->stop != Py_None;
    if ((start_given && start < 0) || (stop_given && stop < 0)) {
        raise_unknown_length("a negative slice bound");
        return false;
    }
    // Going backward without a start begins at the last item, whose index is unknown here.
    if (step < 0 && !start_given) {
        raise_unknown_length("a slice with a negative step and no start");
        return false;
    }
    out->open_stop = step > 0 && !stop_given;
    if (out->open_stop && !open_stop_allowed) {
        raise_unknown_length("a slice without a stop");
        return false;
    }
    // For an open stop the resulting length is measured against the pretend length, so callers
    // must test open_stop before treating it as a count.
    out->length = adjust_slice(kPretendLength, &start, &stop, step);
    out->start = start;
    out->stop = stop;
    out->step = step;
    return true;
}

bool resolve_unknown_slice(PyObject* slice, bool open_stop_allowed, ResolvedSlice* out) {
    Py_ssize_t start = 0, stop = 0, step = 1;
    if (unpack_slice(slice, &start, &stop, &step) < 0) return false;
    return resolve_unknown_bounds(slice, start, stop, step, open_stop_allowed, out);
}

// Restates the slice as a walk from the highest index down, so that removing one item does not
// shift those still to be removed.
void removal_bounds(const ResolvedSlice& slice, bool lowest_for_unit_step, Py_ssize_t* start,
                    Py_ssize_t* step) {
    *start = slice.start;
    *step = slice.step;
    // Start 1, step 2, length 3 selects 1, 3, 5 and becomes start 5, step -2.
    if (*step > 0) {
        *start = *start + *step * (slice.length - 1);
        *step = -*step;
    }
    // A contiguous run can be given by its lowest index instead: start 5, step -1, length 3 covers
    // 5, 4, 3 and yields 3. The step stays -1.
    if (lowest_for_unit_step && *step == -1) *start = *start + 1 - slice.length;
    // An empty slice can push the start below zero: start 0, step 1, length 0 gives -1 above.
    if (*start < 0) *start = 0;
}

}  // namespace velmora
