// The sequence slots of indexer-only classes (slots.h).
#include "runtime/slots.h"

#include <climits>
#include <cstring>

#include "host/delegates.h"
#include "runtime/collections.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

void* delegate_of(const SequenceSpec& spec, std::uint16_t slot) { return spec.owner->api().slots[slot]; }

// ---------------------------------------------------------------------------
// Reads and writes of one position.

// "btp_SqGetItem": 0 with *out the element (new reference); 2 out of range;
// -1 with an error pending.
int checked_read(const SequenceSpec& spec, PyObject* self, std::int32_t index, PyObject** out) {
    ClrHandle receiver = wrapper_handle(self);
    ResultStorage storage{};
    void* arguments[3] = {&receiver, &index, storage.value};
    std::int32_t status = -1;
    spec.get_invoke(delegate_of(spec, spec.get_slot), arguments, &status);
    if (PyErr_Occurred()) {
        // Releases whatever the delegate handed out before it raised.
        Py_XDECREF(build_result(*spec.element, storage.value, 1, "btp_SqGetItem"));
        return -1;
    }
    if (status == 2) return 2;
    if (status != 0) {
        fail_unreported("btp_SqGetItem");
        return -1;
    }
    *out = build_result(*spec.element, storage.value, 1, "btp_SqGetItem");
    return *out != nullptr ? 0 : -1;
}

// "btp_SqGetItemNoCheck" at a position proven in range: the element, or
// null with an error pending.
PyObject* unchecked_read(const SequenceSpec& spec, PyObject* self, std::int32_t index) {
    ClrHandle receiver = wrapper_handle(self);
    ResultStorage storage{};
    void* arguments[3] = {&receiver, &index, storage.value};
    spec.get_no_check_invoke(delegate_of(spec, spec.get_no_check_slot), arguments, storage.value);
    // A trailing record, when the element has one, is the third argument;
    // the other forms take two.
    return build_result(*spec.element, storage.value, 1, "btp_SqGetItemNoCheck");
}

// The element converted with the indexer's word, held for one call.
class ConvertedElement {
public:
    explicit ConvertedElement(const WordSpec& word) : word_(word) {
        prepare_word_storage(word_, storage_);
    }
    ~ConvertedElement() { release_word_storage(word_, storage_); }
    ConvertedElement(const ConvertedElement&) = delete;
    ConvertedElement& operator=(const ConvertedElement&) = delete;

    bool convert(PyObject* value) { return word_.convert(value, storage_ + word_.target_offset) != 0; }
    // The delegate arguments after the receiver and the index.
    std::size_t arguments(void** out) {
        for (std::size_t j = 0; j < word_.argument_count; ++j) out[j] = storage_ + word_.argument_offsets[j];
        return word_.argument_count;
    }

private:
    const WordSpec& word_;
    alignas(16) unsigned char storage_[256];
};

// Converts `value` and stores it at `index`: checked ("btp_SqSetItem",
// IndexError for 2) or, at a position proven in range, unchecked
// ("btp_SqSetItemNoChek").  0, or -1 with an error pending.
int write_position(const SequenceSpec& spec, PyObject* self, std::int32_t index, PyObject* value,
                   bool checked) {
    ConvertedElement element(*spec.word);
    if (!element.convert(value)) return -1;
    ClrHandle receiver = wrapper_handle(self);
    void* arguments[5] = {&receiver, &index};
    element.arguments(arguments + 2);
    if (!checked) {
        spec.set_no_check_invoke(delegate_of(spec, spec.set_no_check_slot), arguments, nullptr);
        return PyErr_Occurred() ? -1 : 0;
    }
    std::int32_t status = -1;
    spec.set_invoke(delegate_of(spec, spec.set_slot), arguments, &status);
    if (PyErr_Occurred()) return -1;
    if (status == 0) return 0;
    if (status == 2) {
        raise_out_of_range();
        return -1;
    }
    fail_unreported("btp_SqSetItem");
    return -1;
}

// ---------------------------------------------------------------------------
// Keys.

// An integer key as a machine size (IndexError when it does not fit).
bool key_index(PyObject* key, Py_ssize_t* out) {
    *out = PyNumber_AsSsize_t(key, PyExc_IndexError);
    return !(*out == -1 && PyErr_Occurred());
}

// A subscript index: none negative (it would need the length), then the
// int32 test.
bool subscript_position(Py_ssize_t index, std::int32_t* out) {
    if (index < 0) {
        raise_unknown_length("a negative index");
        return false;
    }
    if (!in_int32(index)) {
        raise_index_overflow(index);
        return false;
    }
    *out = static_cast<std::int32_t>(index);
    return true;
}

using Slice = ResolvedSlice;

// ---------------------------------------------------------------------------
// Slice reads.

// A slice with a positive step, open or closed: each position through the
// checked read, from the start up to the stop, the end .NET reports ending
// it early, as a list's slice ends at the list's end.
PyObject* read_forward_slice(const SequenceSpec& spec, PyObject* self, const Slice& slice) {
    ReleaseUnclaimedRef list(PyList_New(0));
    if (list.get() == nullptr) return nullptr;
    for (Py_ssize_t k = 0; k < slice.length; ++k) {
        PyObject* item = nullptr;
        const int status = checked_read(spec, self, static_cast<std::int32_t>(slice.at(k)), &item);
        if (status == 2) break;
        if (status < 0) return nullptr;
        const int appended = PyList_Append(list.get(), item);
        Py_DECREF(item);
        if (appended < 0) return nullptr;
    }
    return list.claim();
}

// A slice with a negative step: its start, the farthest position, through
// the checked read first (a start past the end would need the real length
// to be clamped to it), then the positions below it, proven by it, unchecked.
PyObject* read_backward_slice(const SequenceSpec& spec, PyObject* self, const Slice& slice) {
    PyObject* first = nullptr;
    const int status = checked_read(spec, self, static_cast<std::int32_t>(slice.start), &first);
    if (status == 2) raise_unknown_length("a slice starting past the end");
    if (status != 0) return nullptr;
    ReleaseUnclaimedRef list(PyList_New(slice.length));
    if (list.get() == nullptr) {
        Py_DECREF(first);
        return nullptr;
    }
    PyList_SET_ITEM(list.get(), 0, first);
    for (Py_ssize_t k = 1; k < slice.length; ++k) {
        PyObject* item = unchecked_read(spec, self, static_cast<std::int32_t>(slice.at(k)));
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), k, item);
    }
    return list.claim();
}

PyObject* read_slice(const SequenceSpec& spec, PyObject* self, PyObject* key) {
    Slice slice;
    if (!resolve_unknown_slice(key, true, &slice)) return nullptr;
    if (slice.length < 1) return PyList_New(0);
    return slice.step > 0 ? read_forward_slice(spec, self, slice) : read_backward_slice(spec, self, slice);
}

// ---------------------------------------------------------------------------
// Slice assignment.


// The checked read of the farthest position, before anything is written.
int prove_in_range(const SequenceSpec& spec, PyObject* self, const Slice& slice) {
    PyObject* item = nullptr;
    const int status = checked_read(spec, self, static_cast<std::int32_t>(slice.farthest()), &item);
    if (status == 2) raise_out_of_range();
    if (status != 0) return -1;
    Py_DECREF(item);
    return 0;
}

// Writes the items of an exact list or tuple of the slice's size, at
// positions proven by the farthest one: unchecked, unless converting the
// item may run Python code that changes the collection, when the checked
// write proves its position again.
int write_fast(const SequenceSpec& spec, PyObject* self, const Slice& slice, PyObject* source) {
    for (Py_ssize_t k = 0; k < slice.length; ++k) {
        PyObject* item = PySequence_Fast_GET_ITEM(source, k);
        Py_INCREF(item);
        const int written = write_position(spec, self, static_cast<std::int32_t>(slice.at(k)), item,
                                           conversion_runs_python(item));
        Py_DECREF(item);
        if (written < 0) return -1;
    }
    return 0;
}


// The items of a sized sequence, read by index into a new list.
PyObject* copy_items(PyObject* source, Py_ssize_t size) {
    ReleaseUnclaimedRef list(PyList_New(size));
    if (list.get() == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PySequence_GetItem(source, i);
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), i, item);
    }
    return list.claim();
}

int assign_slice(const SequenceSpec& spec, PyObject* self, const Slice& slice, PyObject* source) {
    if (PyList_CheckExact(source) || PyTuple_CheckExact(source)) {
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(source);
        if (size != slice.length) return size_mismatch(size, slice.length);
        if (size == 0) return 0;
        if (prove_in_range(spec, self, slice) < 0) return -1;
        return write_fast(spec, self, slice, source);
    }
    if (!PySequence_Check(source) || !has_length(source)) {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    const Py_ssize_t size = PyObject_Length(source);
    if (size < 0) return -1;
    if (size != slice.length) return size_mismatch(size, slice.length);
    if (size == 0) return 0;
    if (prove_in_range(spec, self, slice) < 0) return -1;
    HandleArg source_arg{0, 0};
    const bool wrapper_source = read_handle_arg(source, &source_arg);
    if (wrapper_source) {
        // The receiver itself as the source is copied first, so that no item
        // is read after it was overwritten.
        const int same = same_dotnet_object(self, source, source_arg);
        if (same < 0) return -1;
        if (same == 1) {
            ReleaseUnclaimedRef copy(copy_items(source, size));
            if (copy.get() == nullptr) return -1;
            return write_fast(spec, self, slice, copy.get());
        }
        if (in_int32(slice.step)) {
            ClrHandle receiver = wrapper_handle(self);
            auto start = static_cast<std::int32_t>(slice.start);
            auto count = static_cast<std::uint32_t>(slice.length);
            auto step = static_cast<std::int32_t>(slice.step);
            void* arguments[5] = {&receiver, &source_arg, &start, &count, &step};
            std::int32_t done = 0;
            spec.set_items_invoke(delegate_of(spec, spec.set_items_slot), arguments, &done);
            if (PyErr_Occurred()) return -1;
            if (done == 1) return 0;
        }
    }
    // A Python sequence's item access may run Python code that changes the
    // collection after its farthest position was proven: its items go
    // through the checked write, which proves each position again.  A
    // wrapper's items come from .NET.
    for (Py_ssize_t k = 0; k < size; ++k) {
        PyObject* item = PySequence_GetItem(source, k);
        if (item == nullptr) return -1;
        const bool checked = !wrapper_source || conversion_runs_python(item);
        const int written = write_position(spec, self, static_cast<std::int32_t>(slice.at(k)), item, checked);
        Py_DECREF(item);
        if (written < 0) return -1;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------

PyObject* sequence_item(const SequenceSpec& spec, PyObject* self, Py_ssize_t index) {
    // The interpreter adjusts nothing for a type without a length: a
    // negative index reaches .NET's range check as it is.
    if (!in_int32(index)) {
        raise_index_overflow(index);
        return nullptr;
    }
    PyObject* item = nullptr;
    const int status = checked_read(spec, self, static_cast<std::int32_t>(index), &item);
    if (status == 2) raise_out_of_range();
    return status == 0 ? item : nullptr;
}

PyObject* sequence_subscript(const SequenceSpec& spec, PyObject* self, PyObject* key) {
    if (PyIndex_Check(key)) {
        Py_ssize_t index = 0;
        std::int32_t position = 0;
        if (!key_index(key, &index) || !subscript_position(index, &position)) return nullptr;
        return sequence_item(spec, self, position);
    }
    if (PySlice_Check(key)) return read_slice(spec, self, key);
    raise_bad_key(key);
    return nullptr;
}

int sequence_ass_item(const SequenceSpec& spec, PyObject* self, Py_ssize_t index, PyObject* value) {
    if (value == nullptr) return raise_no_removal();
    if (!in_int32(index)) {
        raise_index_overflow(index);
        return -1;
    }
    return write_position(spec, self, static_cast<std::int32_t>(index), value, true);
}

int sequence_ass_subscript(const SequenceSpec& spec, PyObject* self, PyObject* key, PyObject* value) {
    if (PyIndex_Check(key)) {
        Py_ssize_t index = 0;
        if (!key_index(key, &index)) return -1;
        if (value == nullptr) return raise_no_removal();
        std::int32_t position = 0;
        if (!subscript_position(index, &position)) return -1;
        return write_position(spec, self, position, value, true);
    }
    if (!PySlice_Check(key)) {
        raise_bad_key(key);
        return -1;
    }
    Py_ssize_t start = 0, stop = 0, step = 1;
    if (unpack_slice(key, &start, &stop, &step) < 0) return -1;
    if (value == nullptr) return raise_no_removal();
    Slice slice;
    if (!resolve_unknown_bounds(key, start, stop, step, false, &slice)) return -1;
    return assign_slice(spec, self, slice, value);
}

PyTypeObject with_indexer_slots(PyTypeObject type, PySequenceMethods* sequence, PyMappingMethods* mapping) {
    type.tp_as_sequence = sequence;
    type.tp_as_mapping = mapping;
    return type;
}

}  // namespace velmora
