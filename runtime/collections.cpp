// The sequence and container protocol over a CollectionOps descriptor.
#include "runtime/collections.h"

#include <climits>
#include <cstdint>

#include "host/delegates.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {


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

namespace {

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
// exactly `expected` elements; any other number fails with ValueError
// ("argument must be iterable or sequence", or with `modification` "the
// collection was modified during the operation").  When fewer arrive, that
// ValueError takes the place of an error the iterator ended with if
// `short_replaces_error`; otherwise the iterator's error stands.
PyObject* read_by_enumeration(PyObject* self, Py_ssize_t expected, bool short_replaces_error,
                              bool modification) {
    const char* const mismatch =
        modification ? "the collection was modified during the operation" : "argument must be iterable or sequence";
    getiterfunc iterate = Py_TYPE(self)->tp_iter;
    if (iterate == nullptr) {
        raise_unsupported("iteration");
        return nullptr;
    }
    ReleaseUnclaimedRef iterator(iterate(self));
    if (iterator.get() == nullptr) {
        if (modification && !PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    }
    if (iterator.get() == Py_None) {
        PyErr_SetString(PyExc_ValueError, modification ? "argument must be iterable or sequence"
                                                       : "the collection was modified during the operation");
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
            PyErr_SetString(PyExc_ValueError, mismatch);
            return nullptr;
        }
        const int appended = PyList_Append(list.get(), item);
        Py_DECREF(item);
        if (appended < 0) return nullptr;
    }
    const bool short_read = PyList_GET_SIZE(list.get()) < expected;
    if (PyErr_Occurred() && !(short_read && short_replaces_error)) return nullptr;
    if (short_read) {
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, mismatch);
        return nullptr;
    }
    return list.claim();
}

// Every element, in order, as a new list, for copy() and repetition or
// (`concatenation`) for `+`.  Collections without a length are read with
// the checked read until it reports the end.
PyObject* read_all(const CollectionOps& ops, PyObject* self, bool concatenation = false) {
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
    if (ops.get_item_no_check == nullptr)
        return read_by_enumeration(self, length, concatenation || !ops.short_copy_keeps_iterator_error,
                                   ops.count_mismatch_is_modification);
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


bool resolve_current_slice(const CollectionOps& ops, PyObject* self, PyObject* slice, ResolvedSlice* out,
                           Py_ssize_t* read = nullptr);

PyObject* read_slice(const CollectionOps& ops, PyObject* self, PyObject* slice,
                     Py_ssize_t length) {
    if (ops.unknown_length) {
        ResolvedSlice resolved;
        if (!resolve_unknown_slice(slice, true, &resolved)) return nullptr;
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
    (void)length;  // read again once the slice's bounds ran their __index__
    ResolvedSlice resolved;
    if (!resolve_current_slice(ops, self, slice, &resolved)) return nullptr;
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
                        PyObject* value, bool after_python = false) {
    // A position proven against the length goes to the unchecked write
    // unless Python code may have changed the collection since (the
    // source's item access, the value's own conversion) and its length can
    // change; then the checked write proves it again.
    if (!ops.unknown_length && ops.set_item_no_check != nullptr &&
        (ops.fixed_length || ops.set_item == nullptr || (!after_python && !conversion_runs_python(value))))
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

// Unpacks a slice, whose bounds' __index__ may run Python code that changes
// the collection, and only then reads the length it is adjusted to (kept in
// *read when asked for).
bool resolve_current_slice(const CollectionOps& ops, PyObject* self, PyObject* slice, ResolvedSlice* out,
                           Py_ssize_t* read) {
    if (unpack_slice(slice, &out->start, &out->stop, &out->step) < 0) return false;
    const Py_ssize_t length = read_length(ops, self);
    if (length < 0) return false;
    if (read != nullptr) *read = length;
    out->length = adjust_slice(length, &out->start, &out->stop, out->step);
    out->open_stop = false;
    return true;
}

// `length`: the receiver's length as the operation read it (the pretend
// length for collections that report none).
int assign_slice(const CollectionOps& ops, PyObject* self, const ResolvedSlice& slice,
                 PyObject* source, Py_ssize_t length) {
    if (is_exact_list_or_tuple(source)) return assign_from_fast(ops, self, slice, source);
    if (!is_sized_sequence(source)) {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    const Py_ssize_t size = PyObject_Length(source);
    if (size < 0) return -1;
    if (size != slice.length) return size_mismatch(size, slice.length);
    HandleArg source_arg{0, 0};
    if (!read_handle_arg(source, &source_arg)) {
        // A Python sequence's items may run Python code that changes the
        // collection: each is written through the checked write, which
        // proves its position again.
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* item = PySequence_GetItem(source, i);
            if (item == nullptr) return -1;
            const int written = write_slice_element(ops, self, slice.start + i * slice.step, item, true);
            Py_DECREF(item);
            if (written < 0) return -1;
        }
        return 0;
    }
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
        if (ops.set_items_sized != nullptr && in_int32(slice.start) && in_int32(slice.step) &&
            in_int32(length)) {
            const int done = ops.set_items_sized(
                self, &source_arg, static_cast<std::int32_t>(slice.start),
                static_cast<std::int32_t>(slice.length), static_cast<std::int32_t>(slice.step),
                static_cast<std::int32_t>(length));
            if (done < 0) return -1;
            if (done == 1) return 0;
        } else if (ops.set_items != nullptr && in_int32(slice.start) && in_int32(slice.step)) {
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

int delete_slice(const CollectionOps& ops, PyObject* self, const ResolvedSlice& slice) {
    if (ops.remove_items == nullptr) {
        raise_unsupported("slice deletion");
        return -1;
    }
    // Removal runs from the highest index down.
    Py_ssize_t start = 0;
    Py_ssize_t step = 0;
    removal_bounds(slice, ops.remove_run_from_lowest, &start, &step);
    // A step beyond int32 selects one position at most.
    if (!in_int32(step) && slice.length <= 1) step = -1;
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

}  // namespace

bool int32_argument(Py_ssize_t value, std::int32_t* out) {
    if (!in_int32(value)) {
        raise_index_overflow(value);
        return false;
    }
    *out = static_cast<std::int32_t>(value);
    return true;
}

bool conversion_runs_python(PyObject* value) {
    return !(value == Py_None || PyLong_CheckExact(value) || PyFloat_CheckExact(value) ||
             PyUnicode_CheckExact(value) || PyBool_Check(value) || is_wrapper_type(Py_TYPE(value)));
}

// ---------------------------------------------------------------------------
// Slots.

Py_ssize_t collection_length(const CollectionOps& ops, PyObject* self) {
    return read_length(ops, self);
}

PyObject* collection_subscript(const CollectionOps& ops, PyObject* self, PyObject* key) {
    // A slice reads the length itself, once its bounds ran their __index__.
    if (PySlice_Check(key)) return read_slice(ops, self, key, -1);
    const Py_ssize_t length = read_length(ops, self);
    if (length < 0) return nullptr;
    if (PyIndex_Check(key)) {
        std::int32_t index = 0;
        if (!subscript_index(ops, key, length, &index)) return nullptr;
        return read_checked(ops, self, index);
    }
    raise_bad_key(key);
    return nullptr;
}

int collection_ass_subscript(const CollectionOps& ops, PyObject* self, PyObject* key,
                             PyObject* value) {
    const bool refused = value == nullptr && ops.no_removal;
    if (refused && !ops.removal_refused_after_key) return raise_no_removal();
    if (PyIndex_Check(key)) {
        const Py_ssize_t length = read_length(ops, self);
        if (length < 0) return -1;
        if (refused) {
            if (PyNumber_AsSsize_t(key, PyExc_IndexError) == -1 && PyErr_Occurred()) return -1;
            return raise_no_removal();
        }
        std::int32_t index = 0;
        if (!subscript_index(ops, key, length, &index)) return -1;
        return collection_ass_item(ops, self, index, value);
    }
    if (!PySlice_Check(key)) {
        // The length is read first for every key, this one included.
        if (read_length(ops, self) < 0) return -1;
        raise_bad_key(key);
        return -1;
    }
    // A slice reads the length itself, once its bounds ran their __index__.
    ResolvedSlice slice;
    Py_ssize_t length = kPretendLength;
    if (ops.unknown_length) {
        if (!resolve_unknown_slice(key, false, &slice)) return -1;
    } else if (!resolve_current_slice(ops, self, key, &slice, &length)) {
        return -1;
    }
    if (refused) return raise_no_removal();
    if (value == nullptr) return delete_slice(ops, self, slice);
    return assign_slice(ops, self, slice, value, length);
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
    // An operand that is neither iterable nor a sequence is refused once
    // the length is read, before any element is.
    if (!is_exact_list_or_tuple(other) && !is_sized_sequence(other) && !is_iterable_or_sequence(other)) {
        if (read_length(ops, self) < 0) return nullptr;
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    }
    ReleaseUnclaimedRef list(read_all(ops, self, true));
    if (list.get() == nullptr) return nullptr;
    if (append_operand(list.get(), other) < 0) return nullptr;
    return list.claim();
}

PyObject* collection_repeat(const CollectionOps& ops, PyObject* self, Py_ssize_t count) {
    // Every element is read, also for a count below 1, so that a failing
    // read fails the call whatever the count.
    ReleaseUnclaimedRef once(read_all(ops, self));
    if (once.get() == nullptr) return nullptr;
    if (count <= 0) return PyList_New(0);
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
    if (ops.insert == nullptr) {
        raise_unsupported("insert()");
        return nullptr;
    }
    // The element is converted before the index is tested.
    if (ops.insert(self, index, value) < 0) return nullptr;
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
            // An index beyond a machine size is an OverflowError of its
            // own, never a clamped index named as out of the INT32 range.
            const Py_ssize_t value = PyNumber_AsSsize_t(argument, PyExc_OverflowError);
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
    if (ops.index_by == nullptr) {
        raise_unsupported("index()");
        return nullptr;
    }
    // The element is converted before start and stop are tested.
    std::int32_t position = -1;
    if (ops.index_by(self, given >= 2 ? 1 : 0, start, given >= 3 ? 1 : 0, stop, value, &position) < 0)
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
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, ops.sort_positional ? "|OO:sort" : "|$OO:sort",
                                     const_cast<char**>(keywords), &key, &reverse))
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

}  // namespace velmora
