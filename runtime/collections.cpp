// The sequence and container protocol over a CollectionOps descriptor, and
// the descriptors of the `_interop` collection wrappers.
#include "runtime/collections.h"

#include <climits>
#include <cstdint>

#include "host/delegates.h"
#include "runtime/interop_tables.h"
#include "runtime/plexor_module.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"
#include "runtime/wrapper.h"

namespace velmora {

void raise_index_overflow(Py_ssize_t value) {
    PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", value);
}

void raise_out_of_range() { PyErr_SetString(PyExc_IndexError, "list index out of range"); }

void raise_unknown_length(const char* what) {
    PyErr_Format(PyExc_IndexError,
                 "%s needs the length of the sequence, which this sequence does not report", what);
}

void raise_bad_key(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s",
                 Py_TYPE(key)->tp_name);
}

int raise_no_removal() {
    PyErr_SetString(PyExc_ValueError, "elements removing not supported");
    return -1;
}

// True when `source` is `self` or a wrapper of the same .NET object; -1 when
// asking .NET failed.
int same_dotnet_object(PyObject* self, PyObject* source, const HandleArg& source_arg) {
    if (source == self) return 1;
    const ClrHandle own = wrapper_handle(self);
    const auto other = static_cast<ClrHandle>(source_arg.value);
    if (own == 0 || other == 0) return 0;
    if (own == other) return 1;
    HandleArg argument = source_arg;
    const std::uint8_t equal = call_is_equals_of_obj(ObjectHost_api(), own, &argument);
    if (PyErr_Occurred()) return -1;
    return equal != 0 ? 1 : 0;
}

int size_mismatch(Py_ssize_t source_size, Py_ssize_t slice_length) {
    PyErr_Format(PyExc_ValueError,
                 "attempt to assign sequence of size %zd to extended slice of size %zd",
                 source_size, slice_length);
    return -1;
}

// A primitive that reported failure: keeps the pending error, or makes one.
void fail_unreported(const char* operation) {
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "%s failed without setting an error", operation);
}

namespace {

void raise_count_overflow(Py_ssize_t value) {
    PyErr_Format(PyExc_OverflowError, "the value of 'count' (%zi) is out of the INT32 range",
                 value);
}


void raise_unsupported(const char* operation) {
    PyErr_Format(PyExc_TypeError, "the collection does not support %s", operation);
}


bool is_exact_list_or_tuple(PyObject* object) {
    return PyList_CheckExact(object) || PyTuple_CheckExact(object);
}

bool is_sized_sequence(PyObject* object) {
    return PySequence_Check(object) && has_length(object);
}

// The length, read once per operation; the pretend length for collections
// that do not report one.
Py_ssize_t read_length(const CollectionOps& ops, PyObject* self) {
    if (ops.unknown_length) return kPretendLength;
    if (ops.length == nullptr) {
        raise_unsupported("len()");
        return -1;
    }
    return ops.length(self);
}

}  // namespace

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
    if (bound == -1 && PyErr_Occurred()) return 0;
    *out = bound;
    return 1;
}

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

Py_ssize_t adjust_slice(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step) {
    if (*start < 0) {
        *start += length;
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

namespace {

struct ResolvedSlice {
    Py_ssize_t start = 0;
    Py_ssize_t stop = 0;
    Py_ssize_t step = 1;
    Py_ssize_t length = 0;
};

bool resolve_slice(PyObject* slice, Py_ssize_t length, ResolvedSlice* out) {
    if (unpack_slice(slice, &out->start, &out->stop, &out->step) < 0) return false;
    out->length = adjust_slice(length, &out->start, &out->stop, out->step);
    return true;
}

// For collections without a length: a slice whose bounds are all explicit
// and not negative (an open stop allowed with a positive step).  Resolved
// against the pretend length; false with IndexError when a bound would
// need the real length.
bool resolve_unknown_slice(PyObject* slice, bool open_stop_allowed, ResolvedSlice* out,
                           bool* open_stop) {
    auto* s = reinterpret_cast<PySliceObject*>(slice);
    if (unpack_slice(slice, &out->start, &out->stop, &out->step) < 0) return false;
    const bool start_given = s->start != Py_None;
    const bool stop_given = s->stop != Py_None;
    *open_stop = !stop_given;
    if ((start_given && out->start < 0) || (stop_given && out->stop < 0)) {
        raise_unknown_length("a negative slice bound");
        return false;
    }
    if (out->step < 0 && !start_given) {
        raise_unknown_length("a slice with a negative step and no start");
        return false;
    }
    if (out->step > 0 && !stop_given && !open_stop_allowed) {
        raise_unknown_length("a slice without a stop");
        return false;
    }
    out->length = adjust_slice(kPretendLength, &out->start, &out->stop, out->step);
    return true;
}

// ---------------------------------------------------------------------------
// Element reads.

// The element at `index` through the checked read; IndexError when .NET
// reports it out of range.
PyObject* read_checked(const CollectionOps& ops, PyObject* self, std::int32_t index) {
    if (ops.get_item == nullptr) {
        raise_unsupported("indexing");
        return nullptr;
    }
    PyObject* item = nullptr;
    const int result = ops.get_item(self, index, &item);
    if (result == 0) return item;
    if (result == 2) raise_out_of_range();
    return nullptr;
}

// Every element of a collection read by enumeration, which must yield
// exactly `expected` elements.
PyObject* read_by_enumeration(PyObject* self, Py_ssize_t expected) {
    getiterfunc iterate = Py_TYPE(self)->tp_iter;
    if (iterate == nullptr) {
        raise_unsupported("iteration");
        return nullptr;
    }
    ReleaseUnclaimedRef iterator(iterate(self));
    if (iterator.get() == nullptr) return nullptr;
    if (iterator.get() == Py_None) {
        PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
        return nullptr;
    }
    if (!PyIter_Check(iterator.get())) {
        PyErr_Format(PyExc_TypeError, "iter() returned non-iterator of type '%.100s'",
                     Py_TYPE(iterator.get())->tp_name);
        return nullptr;
    }
    ReleaseUnclaimedRef list(PyList_New(0));
    if (list.get() == nullptr) return nullptr;
    for (;;) {
        PyObject* item = PyIter_Next(iterator.get());
        if (item == nullptr) break;
        if (PyList_GET_SIZE(list.get()) >= expected) {
            Py_DECREF(item);
            PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
            return nullptr;
        }
        const int appended = PyList_Append(list.get(), item);
        Py_DECREF(item);
        if (appended < 0) return nullptr;
    }
    if (PyErr_Occurred()) return nullptr;
    if (PyList_GET_SIZE(list.get()) != expected) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    }
    return list.claim();
}

// Every element, in order, as a new list.  Collections without a length
// are read with the checked read until it reports the end.
PyObject* read_all(const CollectionOps& ops, PyObject* self) {
    if (ops.unknown_length) {
        ReleaseUnclaimedRef list(PyList_New(0));
        if (list.get() == nullptr) return nullptr;
        if (ops.get_item == nullptr) {
            raise_unsupported("indexing");
            return nullptr;
        }
        for (std::int64_t i = 0; i <= INT32_MAX; ++i) {
            PyObject* item = nullptr;
            const int result = ops.get_item(self, static_cast<std::int32_t>(i), &item);
            if (result == 2) break;
            if (result != 0) return nullptr;
            const int appended = PyList_Append(list.get(), item);
            Py_DECREF(item);
            if (appended < 0) return nullptr;
        }
        return list.claim();
    }
    const Py_ssize_t length = read_length(ops, self);
    if (length < 0) return nullptr;
    if (ops.get_item_no_check == nullptr) return read_by_enumeration(self, length);
    ReleaseUnclaimedRef list(PyList_New(length));
    if (list.get() == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyObject* item = ops.get_item_no_check(self, static_cast<std::int32_t>(i));
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), i, item);
    }
    return list.claim();
}

// Walks the elements of an operand: an exact list or tuple, a sized
// sequence by index, or anything iterable.  `reserve(count)` is told the
// count when it is known in advance; `take(item)` gets each element, held by
// a reference of its own for the call.  Returns 0, or -1 with an error.
template <class Reserve, class Take>
int for_each_operand_item(PyObject* source, Reserve reserve, Take take) {
    auto take_held = [&](PyObject* item) {
        const int taken = take(item);
        Py_DECREF(item);
        return taken;
    };
    if (is_exact_list_or_tuple(source)) {
        if (reserve(PySequence_Fast_GET_SIZE(source)) < 0) return -1;
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(source); ++i) {
            PyObject* item = PySequence_Fast_GET_ITEM(source, i);
            Py_INCREF(item);
            if (take_held(item) < 0) return -1;
        }
        return 0;
    }
    if (is_sized_sequence(source)) {
        const Py_ssize_t length = PyObject_Length(source);
        if (length < 0) return -1;
        if (reserve(length) < 0) return -1;
        for (Py_ssize_t i = 0; i < length; ++i) {
            PyObject* item = PySequence_GetItem(source, i);
            if (item == nullptr) return -1;
            if (take_held(item) < 0) return -1;
        }
        return 0;
    }
    if (!is_iterable_or_sequence(source)) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return -1;
    }
    ReleaseUnclaimedRef iterator(PyObject_GetIter(source));
    if (iterator.get() == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
        return -1;
    }
    for (;;) {
        PyObject* item = PyIter_Next(iterator.get());
        if (item == nullptr) break;
        if (take_held(item) < 0) return -1;
    }
    return PyErr_Occurred() ? -1 : 0;
}

// Appends the elements of `other` to `list`.
int append_operand(PyObject* list, PyObject* other) {
    return for_each_operand_item(
        other, [](Py_ssize_t) { return 0; },
        [&](PyObject* item) { return PyList_Append(list, item); });
}

// ---------------------------------------------------------------------------
// Index rule.

// Converts a subscript index: machine size (IndexError when it does not
// fit), a negative index counted from the end once, then the int32 test.
bool subscript_index(const CollectionOps& ops, PyObject* key, Py_ssize_t length,
                     std::int32_t* out) {
    Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (index == -1 && PyErr_Occurred()) return false;
    if (index < 0) {
        if (ops.unknown_length) {
            raise_unknown_length("a negative index");
            return false;
        }
        index += length;
    }
    if (!in_int32(index)) {
        raise_index_overflow(index);
        return false;
    }
    *out = static_cast<std::int32_t>(index);
    return true;
}


PyObject* read_slice(const CollectionOps& ops, PyObject* self, PyObject* slice,
                     Py_ssize_t length) {
    if (ops.unknown_length) {
        ResolvedSlice resolved;
        bool open_stop = false;
        if (!resolve_unknown_slice(slice, true, &resolved, &open_stop)) return nullptr;
        ReleaseUnclaimedRef list(PyList_New(0));
        if (list.get() == nullptr) return nullptr;
        if (resolved.step < 0 && resolved.start > INT32_MAX) {
            raise_unknown_length("a slice starting past the end");
            return nullptr;
        }
        if (ops.get_item == nullptr) {
            raise_unsupported("indexing");
            return nullptr;
        }
        // Each position goes through the checked read; the end it reports
        // ends an open slice.
        for (Py_ssize_t i = 0; i < resolved.length; ++i) {
            const Py_ssize_t position = resolved.start + i * resolved.step;
            if (position > INT32_MAX) break;
            PyObject* item = nullptr;
            const int result = ops.get_item(self, static_cast<std::int32_t>(position), &item);
            if (result == 2) {
                if (i == 0 && resolved.step < 0) {
                    raise_unknown_length("a slice starting past the end");
                    return nullptr;
                }
                break;
            }
            if (result != 0) return nullptr;
            const int appended = PyList_Append(list.get(), item);
            Py_DECREF(item);
            if (appended < 0) return nullptr;
        }
        return list.claim();
    }
    ResolvedSlice resolved;
    if (!resolve_slice(slice, length, &resolved)) return nullptr;
    if (resolved.length < 1) return PyList_New(0);
    if (ops.get_item_no_check == nullptr) {
        raise_unsupported("slicing");
        return nullptr;
    }
    ReleaseUnclaimedRef list(PyList_New(resolved.length));
    if (list.get() == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < resolved.length; ++i) {
        const Py_ssize_t position = resolved.start + i * resolved.step;
        PyObject* item = ops.get_item_no_check(self, static_cast<std::int32_t>(position));
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), i, item);
    }
    return list.claim();
}

// Writes one element at a position of a resolved slice: unchecked when the
// real length proved it in range, checked otherwise.
int write_slice_element(const CollectionOps& ops, PyObject* self, Py_ssize_t position,
                        PyObject* value) {
    if (!ops.unknown_length && ops.set_item_no_check != nullptr)
        return ops.set_item_no_check(self, static_cast<std::int32_t>(position), value);
    if (ops.set_item == nullptr) {
        raise_unsupported("item assignment");
        return -1;
    }
    if (position > INT32_MAX) {
        raise_out_of_range();
        return -1;
    }
    const int result = ops.set_item(self, static_cast<std::int32_t>(position), value);
    if (result == 2) raise_out_of_range();
    return result == 0 ? 0 : -1;
}


int assign_from_fast(const CollectionOps& ops, PyObject* self, const ResolvedSlice& slice,
                     PyObject* source) {
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(source);
    if (size != slice.length) return size_mismatch(size, slice.length);
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(source, i);
        Py_INCREF(item);
        const int written = write_slice_element(ops, self, slice.start + i * slice.step, item);
        Py_DECREF(item);
        if (written < 0) return -1;
    }
    return 0;
}

// Reads a sized sequence by index into a new list.
PyObject* copy_by_index(PyObject* source, Py_ssize_t length) {
    ReleaseUnclaimedRef list(PyList_New(length));
    if (list.get() == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyObject* item = PySequence_GetItem(source, i);
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), i, item);
    }
    return list.claim();
}

int assign_slice(const CollectionOps& ops, PyObject* self, const ResolvedSlice& slice,
                 PyObject* source) {
    if (is_exact_list_or_tuple(source)) return assign_from_fast(ops, self, slice, source);
    if (!is_sized_sequence(source)) {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    const Py_ssize_t size = PyObject_Length(source);
    if (size < 0) return -1;
    if (size != slice.length) return size_mismatch(size, slice.length);
    HandleArg source_arg{0, 0};
    if (read_handle_arg(source, &source_arg)) {
        // A collection assigned to a slice of itself is copied first, so
        // that no element is read after it was overwritten.
        const int same = same_dotnet_object(self, source, source_arg);
        if (same < 0) return -1;
        if (same == 1) {
            ReleaseUnclaimedRef copy(copy_by_index(source, size));
            if (copy.get() == nullptr) return -1;
            return assign_from_fast(ops, self, slice, copy.get());
        }
        if (ops.set_items != nullptr && in_int32(slice.start) && in_int32(slice.step)) {
            const int done =
                ops.set_items(self, &source_arg, static_cast<std::int32_t>(slice.start),
                              static_cast<std::int32_t>(slice.length),
                              static_cast<std::int32_t>(slice.step));
            if (done < 0) return -1;
            if (done == 1) return 0;
        }
    }
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PySequence_GetItem(source, i);
        if (item == nullptr) return -1;
        const int written = write_slice_element(ops, self, slice.start + i * slice.step, item);
        Py_DECREF(item);
        if (written < 0) return -1;
    }
    return 0;
}

int delete_slice(const CollectionOps& ops, PyObject* self, ResolvedSlice slice) {
    if (ops.remove_items == nullptr) {
        raise_unsupported("slice deletion");
        return -1;
    }
    Py_ssize_t start = slice.start;
    Py_ssize_t step = slice.step;
    if (step > 0) {
        // Remove from the highest index down.
        start = start + step * (slice.length - 1);
        step = -step;
    }
    if (start < 0) start = 0;
    if (!in_int32(start) || !in_int32(step)) {
        raise_index_overflow(in_int32(start) ? step : start);
        return -1;
    }
    return ops.remove_items(self, static_cast<std::int32_t>(start),
                            static_cast<std::int32_t>(slice.length),
                            static_cast<std::int32_t>(step));
}


// Adds every element of `source` (extend's steps 2 to 4).
int add_all(const CollectionOps& ops, PyObject* self, PyObject* source) {
    if (ops.add == nullptr) {
        raise_unsupported("extend()");
        return -1;
    }
    auto reserve = [&](Py_ssize_t count) {
        if (ops.ensure_capacity == nullptr) return 0;
        if (!in_int32(count)) {
            raise_count_overflow(count);
            return -1;
        }
        return ops.ensure_capacity(self, static_cast<std::int32_t>(count));
    };
    return for_each_operand_item(source, reserve,
                                 [&](PyObject* item) { return ops.add(self, item); });
}

int extend_collection(const CollectionOps& ops, PyObject* self, PyObject* source) {
    HandleArg source_arg{0, 0};
    if (ops.inplace_concat != nullptr && read_handle_arg(source, &source_arg)) {
        const int done = ops.inplace_concat(self, &source_arg);
        if (done < 0) return -1;
        if (done == 1) return 0;
    }
    return add_all(ops, self, source);
}

// An int32 argument given as a machine-size integer.
bool int32_argument(Py_ssize_t value, std::int32_t* out) {
    if (!in_int32(value)) {
        raise_index_overflow(value);
        return false;
    }
    *out = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slots.

Py_ssize_t collection_length(const CollectionOps& ops, PyObject* self) {
    return read_length(ops, self);
}

PyObject* collection_subscript(const CollectionOps& ops, PyObject* self, PyObject* key) {
    const Py_ssize_t length = read_length(ops, self);
    if (length < 0) return nullptr;
    if (PyIndex_Check(key)) {
        std::int32_t index = 0;
        if (!subscript_index(ops, key, length, &index)) return nullptr;
        return read_checked(ops, self, index);
    }
    if (PySlice_Check(key)) return read_slice(ops, self, key, length);
    raise_bad_key(key);
    return nullptr;
}

int collection_ass_subscript(const CollectionOps& ops, PyObject* self, PyObject* key,
                             PyObject* value) {
    if (value == nullptr && ops.no_removal) return raise_no_removal();
    const Py_ssize_t length = read_length(ops, self);
    if (length < 0) return -1;
    if (PyIndex_Check(key)) {
        std::int32_t index = 0;
        if (!subscript_index(ops, key, length, &index)) return -1;
        return collection_ass_item(ops, self, index, value);
    }
    if (!PySlice_Check(key)) {
        raise_bad_key(key);
        return -1;
    }
    ResolvedSlice slice;
    if (ops.unknown_length) {
        bool open_stop = false;
        if (!resolve_unknown_slice(key, false, &slice, &open_stop)) return -1;
    } else if (!resolve_slice(key, length, &slice)) {
        return -1;
    }
    if (value == nullptr) return delete_slice(ops, self, slice);
    return assign_slice(ops, self, slice, value);
}

PyObject* collection_item(const CollectionOps& ops, PyObject* self, Py_ssize_t index) {
    std::int32_t position = 0;
    if (!int32_argument(index, &position)) return nullptr;
    return read_checked(ops, self, position);
}

int collection_ass_item(const CollectionOps& ops, PyObject* self, Py_ssize_t index,
                        PyObject* value) {
    if (value == nullptr && ops.no_removal) return raise_no_removal();
    std::int32_t position = 0;
    if (!int32_argument(index, &position)) return -1;
    int result;
    if (value == nullptr) {
        if (ops.remove_at == nullptr) {
            raise_unsupported("item deletion");
            return -1;
        }
        result = ops.remove_at(self, position);
    } else {
        if (ops.set_item == nullptr) {
            raise_unsupported("item assignment");
            return -1;
        }
        result = ops.set_item(self, position, value);
    }
    if (result == 0) return 0;
    if (result == 2) raise_out_of_range();
    return -1;
}

PyObject* collection_concat(const CollectionOps& ops, PyObject* self, PyObject* other) {
    ReleaseUnclaimedRef list(read_all(ops, self));
    if (list.get() == nullptr) return nullptr;
    if (append_operand(list.get(), other) < 0) return nullptr;
    return list.claim();
}

PyObject* collection_repeat(const CollectionOps& ops, PyObject* self, Py_ssize_t count) {
    if (count <= 0) {
        if (read_length(ops, self) < 0) return nullptr;
        return PyList_New(0);
    }
    ReleaseUnclaimedRef once(read_all(ops, self));
    if (once.get() == nullptr) return nullptr;
    const Py_ssize_t length = PyList_GET_SIZE(once.get());
    if (length == 0) return once.claim();
    // The size is checked before anything is allocated, as list * n does.
    if (count > PY_SSIZE_T_MAX / length) return PyErr_NoMemory();
    ReleaseUnclaimedRef list(PyList_New(length * count));
    if (list.get() == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyObject* item = PyList_GET_ITEM(once.get(), i);
        for (Py_ssize_t j = 0; j < count; ++j) {
            Py_INCREF(item);
            PyList_SET_ITEM(list.get(), i + j * length, item);
        }
    }
    return list.claim();
}

int collection_contains(const CollectionOps& ops, PyObject* self, PyObject* value) {
    if (ops.contains == nullptr) {
        raise_unsupported("'in'");
        return -1;
    }
    return ops.contains(self, value);
}

PyObject* collection_inplace_concat(const CollectionOps& ops, PyObject* self, PyObject* other) {
    if (extend_collection(ops, self, other) < 0) return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* collection_inplace_repeat(const CollectionOps& ops, PyObject* self, Py_ssize_t count) {
    if (!in_int32(count)) {
        raise_count_overflow(count);
        return nullptr;
    }
    if (ops.inplace_repeat == nullptr) {
        raise_unsupported("in-place repetition");
        return nullptr;
    }
    if (ops.inplace_repeat(self, static_cast<std::int32_t>(count)) < 0) return nullptr;
    Py_INCREF(self);
    return self;
}

// ---------------------------------------------------------------------------
// Methods.

PyObject* collection_append(const CollectionOps& ops, PyObject* self, PyObject* value) {
    if (ops.add == nullptr) {
        raise_unsupported("append()");
        return nullptr;
    }
    if (ops.add(self, value) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* collection_extend(const CollectionOps& ops, PyObject* self, PyObject* iterable) {
    if (extend_collection(ops, self, iterable) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* collection_insert(const CollectionOps& ops, PyObject* self, PyObject* args) {
    Py_ssize_t index = 0;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "nO:insert", &index, &value)) return nullptr;
    std::int32_t position = 0;
    if (!int32_argument(index, &position)) return nullptr;
    if (ops.insert == nullptr) {
        raise_unsupported("insert()");
        return nullptr;
    }
    if (ops.insert(self, position, value) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* collection_remove(const CollectionOps& ops, PyObject* self, PyObject* value) {
    if (ops.remove == nullptr) {
        raise_unsupported("remove()");
        return nullptr;
    }
    const int removed = ops.remove(self, value);
    if (removed < 0) return nullptr;
    if (removed == 0) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* collection_pop(const CollectionOps& ops, PyObject* self, PyObject* args) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given > 1) {
        PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", "pop", "()",
                     "at most", 1, "", given);
        return nullptr;
    }
    std::int32_t has_index = 0;
    std::int32_t index = 0;
    if (given == 1) {
        PyObject* argument = PyTuple_GET_ITEM(args, 0);
        // pop(None) is pop().
        if (argument != Py_None) {
            if (!PyIndex_Check(argument)) {
                PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'",
                             Py_TYPE(argument)->tp_name);
                return nullptr;
            }
            const Py_ssize_t value = PyNumber_AsSsize_t(argument, nullptr);
            if (value == -1 && PyErr_Occurred()) return nullptr;
            if (!int32_argument(value, &index)) return nullptr;
            has_index = 1;
        }
    }
    if (ops.pop == nullptr) {
        raise_unsupported("pop()");
        return nullptr;
    }
    PyObject* item = nullptr;
    const int result = ops.pop(self, has_index, index, &item);
    if (result == 0) return item;
    if (result == 1) PyErr_SetString(PyExc_IndexError, "pop from empty list");
    if (result == 2) PyErr_SetString(PyExc_IndexError, "pop index out of range");
    return nullptr;
}

PyObject* collection_index(const CollectionOps& ops, PyObject* self, PyObject* args) {
    PyObject* value = nullptr;
    Py_ssize_t start = 0;
    Py_ssize_t stop = 0;
    if (!PyArg_ParseTuple(args, "O|nn:index", &value, &start, &stop)) return nullptr;
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    std::int32_t start32 = 0;
    std::int32_t stop32 = 0;
    if (!int32_argument(start, &start32) || !int32_argument(stop, &stop32)) return nullptr;
    if (ops.index_by == nullptr) {
        raise_unsupported("index()");
        return nullptr;
    }
    std::int32_t position = -1;
    if (ops.index_by(self, given >= 2 ? 1 : 0, start32, given >= 3 ? 1 : 0, stop32, value,
                     &position) < 0)
        return nullptr;
    if (position < 0) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    return PyLong_FromLong(position);
}

PyObject* collection_count(const CollectionOps& ops, PyObject* self, PyObject* value) {
    if (ops.count_of == nullptr) {
        raise_unsupported("count()");
        return nullptr;
    }
    std::int32_t count = 0;
    if (ops.count_of(self, value, &count) < 0) return nullptr;
    return PyLong_FromLong(count);
}

PyObject* collection_contains_method(const CollectionOps& ops, PyObject* self, PyObject* value) {
    const int contained = collection_contains(ops, self, value);
    if (contained < 0) return nullptr;
    return PyBool_FromLong(contained);
}

PyObject* collection_sort(const CollectionOps& ops, PyObject* self, PyObject* args,
                          PyObject* kwargs) {
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = Py_None;
    PyObject* reverse = Py_False;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$OO:sort", const_cast<char**>(keywords),
                                     &key, &reverse))
        return nullptr;
    if (key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    const int descending = PyObject_IsTrue(reverse);
    if (descending < 0) return nullptr;
    if (ops.sort == nullptr) {
        raise_unsupported("sort()");
        return nullptr;
    }
    if (ops.sort(self, descending) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* collection_clear(const CollectionOps& ops, PyObject* self) {
    if (ops.clear == nullptr) {
        raise_unsupported("clear()");
        return nullptr;
    }
    if (ops.clear(self) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* collection_reverse(const CollectionOps& ops, PyObject* self) {
    if (ops.reverse == nullptr) {
        raise_unsupported("reverse()");
        return nullptr;
    }
    if (ops.reverse(self) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* collection_copy(const CollectionOps& ops, PyObject* self) {
    return read_all(ops, self);
}

PyObject* collection_length_property(const CollectionOps& ops, PyObject* self) {
    const Py_ssize_t length = read_length(ops, self);
    if (length < 0) return nullptr;
    return PyLong_FromSsize_t(length);
}

// ---------------------------------------------------------------------------
// Iteration.

PyObject* interop_collection_iter(PyObject* self) {
    const SiApiEnumerable_Table& table = SiApiEnumerable_api();
    if (table.GetEnumerator == nullptr) {
        PyErr_SetString(PyExc_SystemError, "GetEnumerator is not bound");
        return nullptr;
    }
    ResultRecord record{0, 0, 0};
    const std::int32_t result = table.GetEnumerator(wrapper_handle(self), &record);
    ReleaseUnclaimedHandle enumerator(record.handle);
    if (PyErr_Occurred()) return nullptr;
    if (result < 0) {
        fail_unreported("GetEnumerator");
        return nullptr;
    }
    if (record.handle == 0) Py_RETURN_NONE;
    return wrap_polymorphic(enumerator.claim(), record.type_token, &IterWrapper_Type);
}

PyObject* interop_iter_next(PyObject* self) {
    const SiApiEnumerator_Table& table = SiApiEnumerator_api();
    if (table.MoveNext == nullptr) {
        PyErr_SetString(PyExc_SystemError, "MoveNext is not bound");
        return nullptr;
    }
    PyObject* item = nullptr;
    const std::int32_t result =
        table.MoveNext(wrapper_handle(self), reinterpret_cast<PyObjectRef*>(&item));
    ReleaseUnclaimedRef element(item);
    if (PyErr_Occurred()) return nullptr;
    if (result == 0) {
        if (item == nullptr) {
            fail_unreported("MoveNext");
            return nullptr;
        }
        return element.claim();
    }
    if (result == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    fail_unreported("MoveNext");
    return nullptr;
}

// ---------------------------------------------------------------------------
// The primitives of the `_interop` collection wrappers over their interop
// tables.  Elements go in through to_variant.

namespace {

// The delegates one wrapper kind uses, copied out of its tables (null where
// the kind has none).
struct VariantDelegates {
    SqLengthFn SqLength = nullptr;
    SqGetItemFn SqGetItem = nullptr;
    SqGetItemNoCheckFn SqGetItemNoCheck = nullptr;
    SqSetItemFn SqSetItem = nullptr;
    SqSetItemNoCheckFn SqSetItemNoCheck = nullptr;
    RemoveAtFn RemoveAt = nullptr;
    AddFn Add = nullptr;
    InsertFn Insert = nullptr;
    RemoveFn Remove = nullptr;
    PopFn Pop = nullptr;
    ClearFn Clear = nullptr;
    ReverseFn Reverse = nullptr;
    SortFn Sort = nullptr;
    IndexByFn IndexBy = nullptr;
    SqContainsFn SqContains = nullptr;
    CountOfFn CountOf = nullptr;
    SqInplaceConcatFn SqInplaceConcat = nullptr;
    SqInplaceRepeatFn SqInplaceRepeat = nullptr;
    MpSetItemsFn MpSetItems = nullptr;
    MpRemoveItemsFn MpRemoveItems = nullptr;
    EnsureCapacityFn EnsureCapacity = nullptr;
};

// The members the list and the array-list tables share by name.
template <class Table>
void copy_list_members(VariantDelegates& d, const Table& t) {
    d.SqGetItem = t.SqGetItem;
    d.SqGetItemNoCheck = t.SqGetItemNoCheck;
    d.SqSetItem = t.SqSetItem;
    d.RemoveAt = t.RemoveAt;
    d.Add = t.Add;
    d.Insert = t.Insert;
    d.Remove = t.Remove;
    d.Pop = t.Pop;
    d.Clear = t.Clear;
    d.Reverse = t.Reverse;
    d.Sort = t.Sort;
    d.IndexBy = t.IndexBy;
    d.SqContains = t.SqContains;
    d.CountOf = t.CountOf;
    d.SqInplaceConcat = t.SqInplaceConcat;
    d.SqInplaceRepeat = t.SqInplaceRepeat;
    d.MpSetItems = t.MpSetItems;
    d.MpRemoveItems = t.MpRemoveItems;
}

VariantDelegates list_delegates() {
    const SiApiCntList_Table& t = SiApiCntList_api();
    VariantDelegates d;
    d.SqLength = SiApiCntCollection_api().SqLength;
    copy_list_members(d, t);
    d.SqSetItemNoCheck = t.SqSetItemNoCheck;
    return d;
}

VariantDelegates array_list_delegates() {
    const SiApiArrayList_Table& t = SiApiArrayList_api();
    VariantDelegates d;
    d.SqLength = t.SqLength;
    copy_list_members(d, t);
    d.SqSetItemNoCheck = t.SqSetItemNoChek;
    d.EnsureCapacity = t.EnsureCapacity;
    return d;
}

VariantDelegates array_delegates() {
    const SiApiArray_Table& t = SiApiArray_api();
    VariantDelegates d;
    d.SqLength = t.SqLength;
    d.SqGetItem = t.SqGetItem;
    d.SqGetItemNoCheck = t.SqGetItemNoCheck;
    d.SqSetItem = t.SqSetItem;
    d.SqSetItemNoCheck = t.SqSetItemNoChek;
    d.Reverse = t.Reverse;
    d.Sort = t.Sort;
    d.IndexBy = t.IndexBy;
    d.SqContains = t.SqContains;
    d.CountOf = t.CountOf;
    d.MpSetItems = t.MpSetItems;
    return d;
}

VariantDelegates collection_delegates() {
    const SiApiCntCollection_Table& t = SiApiCntCollection_api();
    VariantDelegates d;
    d.SqLength = t.SqLength;
    d.SqContains = t.SqContains;
    d.CountOf = t.CountOf;
    return d;
}

// A delegate the table could not provide.
bool unbound(const void* delegate, const char* name) {
    if (delegate != nullptr) return false;
    PyErr_Format(PyExc_SystemError, "the delegate %s is not bound", name);
    return true;
}

#define VELMORA_DELEGATE(name)                                         \
    const VariantDelegates d = Get();                                  \
    if (unbound(reinterpret_cast<const void*>(d.name), #name)) return -1;

template <VariantDelegates (*Get)()>
struct VariantPrimitives {
    static Py_ssize_t length(PyObject* self) {
        VELMORA_DELEGATE(SqLength)
        const std::int32_t length = d.SqLength(wrapper_handle(self));
        if (PyErr_Occurred()) return -1;
        if (length < 0) {
            fail_unreported("SqLength");
            return -1;
        }
        return length;
    }

    static int get_item(PyObject* self, std::int32_t index, PyObject** out) {
        VELMORA_DELEGATE(SqGetItem)
        PyObject* item = nullptr;
        const std::int32_t result =
            d.SqGetItem(wrapper_handle(self), index, reinterpret_cast<PyObjectRef*>(&item));
        ReleaseUnclaimedRef element(item);
        if (PyErr_Occurred()) return -1;
        if (result == 2) return 2;
        if (result != 0 || item == nullptr) {
            fail_unreported("SqGetItem");
            return -1;
        }
        *out = element.claim();
        return 0;
    }

    static PyObject* get_item_no_check(PyObject* self, std::int32_t index) {
        const VariantDelegates d = Get();
        if (unbound(reinterpret_cast<const void*>(d.SqGetItemNoCheck), "SqGetItemNoCheck"))
            return nullptr;
        ReleaseUnclaimedRef element(
            static_cast<PyObject*>(d.SqGetItemNoCheck(wrapper_handle(self), index)));
        if (PyErr_Occurred()) return nullptr;
        if (element.get() == nullptr) {
            fail_unreported("SqGetItemNoCheck");
            return nullptr;
        }
        return element.claim();
    }

    // 0 / 2 / -1 for the delegates that answer a status.
    static int status(std::int32_t result, const char* name) {
        if (PyErr_Occurred()) return -1;
        if (result == 0 || result == 2) return result;
        fail_unreported(name);
        return -1;
    }

    // 0, or -1 when the delegate left an error.
    static int done() { return PyErr_Occurred() ? -1 : 0; }

    static int set_item(PyObject* self, std::int32_t index, PyObject* value) {
        VELMORA_DELEGATE(SqSetItem)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        return status(d.SqSetItem(wrapper_handle(self), index, &variant), "SqSetItem");
    }

    static int set_item_no_check(PyObject* self, std::int32_t index, PyObject* value) {
        VELMORA_DELEGATE(SqSetItemNoCheck)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        d.SqSetItemNoCheck(wrapper_handle(self), index, &variant);
        return done();
    }

    static int remove_at(PyObject* self, std::int32_t index) {
        VELMORA_DELEGATE(RemoveAt)
        return status(d.RemoveAt(wrapper_handle(self), index), "RemoveAt");
    }

    static int add(PyObject* self, PyObject* value) {
        VELMORA_DELEGATE(Add)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        d.Add(wrapper_handle(self), &variant);
        return done();
    }

    static int insert(PyObject* self, std::int32_t index, PyObject* value) {
        VELMORA_DELEGATE(Insert)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        d.Insert(wrapper_handle(self), index, &variant);
        return done();
    }

    static int remove(PyObject* self, PyObject* value) {
        VELMORA_DELEGATE(Remove)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        const std::int32_t removed = d.Remove(wrapper_handle(self), &variant);
        if (PyErr_Occurred()) return -1;
        return removed != 0 ? 1 : 0;
    }

    static int pop(PyObject* self, std::int32_t has_index, std::int32_t index, PyObject** out) {
        VELMORA_DELEGATE(Pop)
        PyObject* item = nullptr;
        const std::int32_t result = d.Pop(wrapper_handle(self), has_index, index,
                                          reinterpret_cast<PyObjectRef*>(&item));
        ReleaseUnclaimedRef element(item);
        if (PyErr_Occurred()) return -1;
        if (result == 1 || result == 2) return result;
        if (result != 0 || item == nullptr) {
            fail_unreported("Pop");
            return -1;
        }
        *out = element.claim();
        return 0;
    }

    static int clear(PyObject* self) {
        VELMORA_DELEGATE(Clear)
        d.Clear(wrapper_handle(self));
        return done();
    }

    static int reverse(PyObject* self) {
        VELMORA_DELEGATE(Reverse)
        d.Reverse(wrapper_handle(self));
        return done();
    }

    static int sort(PyObject* self, std::int32_t descending) {
        VELMORA_DELEGATE(Sort)
        d.Sort(wrapper_handle(self), descending);
        return done();
    }

    static int index_by(PyObject* self, std::int32_t has_start, std::int32_t start,
                        std::int32_t has_stop, std::int32_t stop, PyObject* value,
                        std::int32_t* position) {
        VELMORA_DELEGATE(IndexBy)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        *position =
            d.IndexBy(wrapper_handle(self), has_start, start, has_stop, stop, &variant);
        return done();
    }

    static int contains(PyObject* self, PyObject* value) {
        VELMORA_DELEGATE(SqContains)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        const std::int32_t contained = d.SqContains(wrapper_handle(self), &variant);
        if (PyErr_Occurred()) return -1;
        return contained != 0 ? 1 : 0;
    }

    static int count_of(PyObject* self, PyObject* value, std::int32_t* count) {
        VELMORA_DELEGATE(CountOf)
        VariantArg variant{0, 0};
        if (!to_variant(value, &variant)) return -1;
        *count = d.CountOf(wrapper_handle(self), &variant);
        return done();
    }

    static int inplace_concat(PyObject* self, const HandleArg* other) {
        VELMORA_DELEGATE(SqInplaceConcat)
        const std::int32_t result = d.SqInplaceConcat(wrapper_handle(self), other);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int inplace_repeat(PyObject* self, std::int32_t count) {
        VELMORA_DELEGATE(SqInplaceRepeat)
        d.SqInplaceRepeat(wrapper_handle(self), count);
        return done();
    }

    static int set_items(PyObject* self, const HandleArg* source, std::int32_t start,
                         std::int32_t count, std::int32_t step) {
        VELMORA_DELEGATE(MpSetItems)
        const std::int32_t result = d.MpSetItems(wrapper_handle(self), source, start, count, step);
        if (PyErr_Occurred()) return -1;
        return result == 1 ? 1 : 0;
    }

    static int remove_items(PyObject* self, std::int32_t start, std::int32_t count,
                            std::int32_t step) {
        VELMORA_DELEGATE(MpRemoveItems)
        d.MpRemoveItems(wrapper_handle(self), start, count, step);
        return done();
    }

    static int ensure_capacity(PyObject* self, std::int32_t count) {
        VELMORA_DELEGATE(EnsureCapacity)
        d.EnsureCapacity(wrapper_handle(self), count);
        return done();
    }
};

#undef VELMORA_DELEGATE

template <VariantDelegates (*Get)()>
CollectionOps indexed_ops(bool resizable) {
    using P = VariantPrimitives<Get>;
    CollectionOps ops;
    ops.length = P::length;
    ops.get_item = P::get_item;
    ops.get_item_no_check = P::get_item_no_check;
    ops.set_item = P::set_item;
    ops.set_item_no_check = P::set_item_no_check;
    ops.reverse = P::reverse;
    ops.sort = P::sort;
    ops.index_by = P::index_by;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    ops.set_items = P::set_items;
    if (resizable) {
        ops.remove_at = P::remove_at;
        ops.add = P::add;
        ops.insert = P::insert;
        ops.remove = P::remove;
        ops.pop = P::pop;
        ops.clear = P::clear;
        ops.inplace_concat = P::inplace_concat;
        ops.inplace_repeat = P::inplace_repeat;
        ops.remove_items = P::remove_items;
    } else {
        ops.no_removal = true;
    }
    return ops;
}

CollectionOps make_array_list_ops() {
    CollectionOps ops = indexed_ops<array_list_delegates>(true);
    ops.ensure_capacity = VariantPrimitives<array_list_delegates>::ensure_capacity;
    return ops;
}

CollectionOps make_collection_ops() {
    using P = VariantPrimitives<collection_delegates>;
    CollectionOps ops;
    ops.length = P::length;
    ops.contains = P::contains;
    ops.count_of = P::count_of;
    return ops;
}

}  // namespace

const CollectionOps kInteropListOps = indexed_ops<list_delegates>(true);
const CollectionOps kInteropArrayListOps = make_array_list_ops();
const CollectionOps kInteropArrayOps = indexed_ops<array_delegates>(false);
const CollectionOps kInteropCollectionOps = make_collection_ops();

}  // namespace velmora
