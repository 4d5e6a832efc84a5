/*
 * Implements the functions .NET calls to work on Python objects and publishes them as one constant
 * table of function pointers. Readers turn a Python object into plain values, builders make Python
 * objects from .NET values, and the collection functions classify each element they read into a
 * VariantArg. Results travel as status codes, lengths or pointers; on failure the Python error
 * stays pending for the caller to pick up. The code calls the C API directly, so the calling
 * thread must hold the GIL. At the end, the functions are erased to one pointer type and grouped
 * into arrays, many wrapped so that their first argument stays alive during the call.
 */
#include "runtime/static_callbacks.h"

#include <climits>
#include <cstring>
#include <type_traits>

#include "host/interned.h"
#include "host/str_view.h"
#include "runtime/buffers.h"
#include "runtime/dates.h"
#include "runtime/numbers.h"
#include "runtime/plexor_module.h"
#include "runtime/streams.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"

namespace velmora {

namespace {

// Typed as Py_ssize_t so that lengths and positions are compared at their full width, before any
// narrowing to 32 bits.
constexpr Py_ssize_t kInt32Max = 2147483647;

// Resets the output to its empty state and accepts null. No reference is released here, because a
// VariantArg only borrows its object. Reads call it first and again after a failed classification,
// so .NET does not see a half-filled result.
void clear_variant(VariantArg* arg) {
    if (arg) {
        arg->kind = 0;
        arg->value = 0;
    }
}

// Classifies a borrowed object into *arg; 1, or 0 with the error set.
int classify(PyObject* object, VariantArg* arg) {
    // The null check sits here rather than in each reader, since clear_variant silently accepts
    // null and would let it through to to_variant.
    if (!arg) {
        PyErr_SetString(PyExc_SystemError, "null VariantArg handed to a callback");
        return 0;
    }
    return to_variant(object, arg);
}

// Applies the 32-bit length rule to a size query's answer.
std::int32_t length32_of(Py_ssize_t size) {
    // A negative size means the size query itself failed and already set its error, so it is
    // passed on without a new one.
    if (size < 0) return -1;
    // A length of 2147483647 is still returned, while 2147483648 raises OverflowError; a plain
    // cast would have turned the latter into a negative number that reads as a failure.
    if (size > kInt32Max) {
        PyErr_Format(PyExc_OverflowError, "the value of 'length' (%zi) is out of the INT32 range", size);
        return -1;
    }
    return static_cast<std::int32_t>(size);
}

// A position past the INT32 range fails with OverflowError.
bool position_fits(Py_ssize_t position) {
    if (position > kInt32Max) {
        PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", position);
        return false;
    }
    return true;
}

// list.index(item) called as a method: 1 with *position, 0 when the
// ValueError of an absent item was cleared, -1 on another error (a
// non-integer result raises TypeError).
int call_index(PyObject* list, PyObject* item, Py_ssize_t* position) {
    // Calling the method by name, not a list C function, lets a subclass that overrides it take
    // part. That is also why the result's type has to be checked below.
    PyObject* result = PyObject_CallMethodObjArgs(list, interned().index, item, nullptr);
    if (!result) {
        if (PyErr_ExceptionMatches(PyExc_ValueError)) {
            PyErr_Clear();
            return 0;
        }
        return -1;
    }
    if (!PyLong_Check(result)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(result)->tp_name);
        Py_DECREF(result);
        return -1;
    }
    Py_ssize_t value = PyLong_AsSsize_t(result);
    Py_DECREF(result);
    // -1 is a legal integer result as well as the error mark of PyLong_AsSsize_t, so only the
    // pending error tells them apart.
    if (value == -1 && PyErr_Occurred()) return -1;
    *position = value;
    return 1;
}

// Lends a classified element to .NET: `element` is the read's own
// reference, and *arg borrows the element from whoever else holds it (the
// list or tuple it was read from).  An element that nothing else holds any
// more (a list emptied by the element's own Python code while it was
// classified, a sequence that makes its elements on demand) cannot be
// lent: the VariantArg would outlive it.  0 lent; -1 with RuntimeError.
std::int32_t lend_element(PyObject* element, VariantArg* arg, const char* container, std::int32_t index) {
    // The count includes the read's own reference. With 2 or more, someone else still holds the
    // element after the release below and the borrowed pointer in *arg stays good; with exactly 1,
    // the release would free it. The test must come after classification, because Python code run
    // there can change the count.
    if (Py_REFCNT(element) > 1) {
        Py_DECREF(element);
        return 0;
    }
    // *arg already points at the element, so it is emptied before the last reference goes.
    clear_variant(arg);
    PyErr_Format(PyExc_RuntimeError, "%s item %d is not kept alive by its %s, so it cannot be lent", container,
                 index, container);
    Py_DECREF(element);
    return -1;
}

// Classifies an element that the read holds a reference of its own to (so
// that Python code run by the classification cannot free it), then lends
// it; the reference is the read's in every case.  0, -1 on error.
std::int32_t classify_and_lend(PyObject* element, VariantArg* arg, const char* container, std::int32_t index) {
    // On failure the variant is emptied before the element is released, so nothing in it can refer
    // to an object that may just have been freed.
    if (!classify(element, arg)) {
        clear_variant(arg);
        Py_DECREF(element);
        return -1;
    }
    return lend_element(element, arg, container, index);
}

// The first position in 0..size of an element equal to item: the position,
// -1 when none is equal, -2 on error.
Py_ssize_t find_in_sequence(PyObject* sequence, PyObject* item) {
    // The size is taken once, but the comparison can run Python code that changes the sequence. If
    // it shrinks, the next PySequence_GetItem fails and the search ends with -2; elements added
    // beyond the first size are not looked at.
    Py_ssize_t size = PySequence_Size(sequence);
    if (size < 0) return -2;
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* element = PySequence_GetItem(sequence, i);
        if (!element) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
            return -2;
        }
        // PyObject_RichCompareBool treats the same object as equal without calling __eq__, so a
        // NaN is found when the very same object is searched for. The loop's own reference keeps
        // the element alive while __eq__ runs.
        int equal = PyObject_RichCompareBool(element, item, Py_EQ);
        Py_DECREF(element);
        if (equal < 0) return -2;
        if (equal) return i;
    }
    return -1;
}

// Creates a list of count null elements and returns its raw element array for direct filling, with
// the new reference to the list in *out. Each slot must be filled before Python code sees the
// list, and the list must not be resized meanwhile, since that can move the array. For count 0 the
// array pointer itself is null with no error set, so success is told by *out, not by the return
// value.
PyObject** new_list_slots(Py_ssize_t count, PyObject** out) {
    if (out) *out = nullptr;
    if (!out) {
        PyErr_SetString(PyExc_SystemError, "null out slot handed to a callback");
        return nullptr;
    }
    if (count < 0) {
        PyErr_SetString(PyExc_ValueError, "negative list size");
        return nullptr;
    }
    PyObject* list = PyList_New(count);
    if (!list) return nullptr;
    *out = list;
    return reinterpret_cast<PyListObject*>(list)->ob_item;
}

// Ensures that a null result always comes with an error: if wrap_handle gave none, a SystemError
// naming the wrapper type is set.
PyObject* wrap_list_handle(ClrHandle handle, PyTypeObject* type) {
    PyObject* wrapper = wrap_handle(handle, type);
    if (!wrapper && !PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "creating a '%s' wrapper failed", type->tp_name);
    return wrapper;
}

}  // namespace

// ---------------------------------------------------------------------------
// ValueReaders.

std::uint8_t read_truth(PyObject* object) { return PyObject_IsTrue(object) > 0 ? 1 : 0; }

// Reads an int and reports the narrowest range it fits: 1 for int32, 2 for int64, 3 for uint64, 0
// with TypeError for anything else. For example 5 gives 1, 2147483648 gives 2, and
// 9223372036854775808 gives 3. With 3, *out carries the unsigned bit pattern, which looks negative
// until the caller casts it back. A bool is an int subclass and is accepted as 0 or 1.
std::int32_t read_integer(PyObject* object, std::int64_t* out) {
    if (PyLong_Check(object)) {
        int overflow = 0;
        long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
        if (overflow == 0 && !(value == -1 && PyErr_Occurred())) {
            *out = static_cast<std::int64_t>(value);
            return value >= INT32_MIN && value <= INT32_MAX ? 1 : 2;
        }
        PyErr_Clear();
        // Only a positive overflow can still fit uint64. A value below the int64 minimum goes
        // straight to the TypeError, as does one above 18446744073709551615 after the unsigned
        // attempt fails.
        if (overflow > 0) {
            unsigned long long unsigned_value = PyLong_AsUnsignedLongLong(object);
            if (!(unsigned_value == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
                *out = static_cast<std::int64_t>(unsigned_value);
                return 3;
            }
            // The OverflowError is dropped so that the caller sees the same TypeError for each
            // unsupported value.
            PyErr_Clear();
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

// Accepts more than float: PyFloat_AsDouble also converts through __float__ or __index__, so an
// int works and user code may run. Returns 1, or 0 with the error pending and *out untouched.
std::int32_t read_double(PyObject* object, double* out) {
    double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) return 0;
    *out = value;
    return 1;
}

// Copies the 16 bytes of the object's bytes_le attribute, whose first three fields are
// little-endian as in a .NET Guid. The attribute may come from a class of any kind, so type and
// length are checked before the fixed-size copy. Returns 1, or 0 with the error pending.
std::int32_t read_uuid_bytes(PyObject* object, std::uint8_t* out16) {
    PyObject* bytes = PyObject_GetAttr(object, interned().bytes_le);
    if (!bytes) return 0;
    if (!PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) != 16) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(object)->tp_name);
        Py_DECREF(bytes);
        return 0;
    }
    std::memcpy(out16, PyBytes_AS_STRING(bytes), 16);
    Py_DECREF(bytes);
    return 1;
}

// ---------------------------------------------------------------------------
// ValueBuilders.

PyObject* build_bool(std::uint8_t value) { return PyBool_FromLong(value != 0); }
// The number builders each return a new reference, or null with the error set. Signed and unsigned
// widths are kept apart so that a uint32 of 4294967295 does not come out as -1.
PyObject* build_int32(std::int32_t value) { return PyLong_FromLong(value); }
PyObject* build_uint32(std::uint32_t value) { return PyLong_FromUnsignedLong(value); }
PyObject* build_int64(std::int64_t value) { return PyLong_FromLongLong(value); }
PyObject* build_uint64(std::uint64_t value) { return PyLong_FromUnsignedLongLong(value); }
PyObject* build_double(double value) { return PyFloat_FromDouble(value); }

PyObject* build_by_runtime_type(ClrHandle handle, ClrTypeToken token) {
    return wrap_by_runtime_type(handle, token);
}

// ---------------------------------------------------------------------------
// RuntimeTypeOps and IteratorOps.

std::int32_t wrap_runtime_type_status(ClrHandle handle, ClrTypeToken token, PyObject** out) {
    PyObject* wrapper = nullptr;
    std::int32_t status = wrap_by_runtime_type(handle, token, &wrapper);
    if (out) {
        *out = status == 1 ? wrapper : nullptr;
    } else {
        // Without an out slot nobody can take over the wrapper, so its reference is dropped; the
        // status is still reported.
        Py_XDECREF(wrapper);
    }
    return status;
}

// Advances the iterator by one: 0 with an item, 1 at the end, 2 with an error pending. On 0 the
// caller owns the reference in *out and *arg borrows from it, so *out must be released only after
// *arg is no longer used. This is why an item made on the fly is fine here, while the lending
// reads refuse it.
std::int32_t iterator_step(PyObject* iterator, PyObject** out, VariantArg* arg) {
    if (out) *out = nullptr;
    clear_variant(arg);
    if (!out || !PyIter_Check(iterator)) {
        if (!out) {
            PyErr_SetString(PyExc_SystemError, "null out slot handed to a callback");
        } else {
            PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(iterator)->tp_name);
        }
        return 2;
    }
    PyObject* item = PyIter_Next(iterator);
    // PyIter_Next returns null both at the end and on failure; only the pending error
    // distinguishes the two.
    if (!item) return PyErr_Occurred() ? 2 : 1;
    if (!classify(item, arg)) {
        Py_DECREF(item);
        clear_variant(arg);
        return 2;
    }
    *out = item;
    return 0;
}

// ---------------------------------------------------------------------------
// CollectionQueries.

std::int32_t list_length32(PyObject* list) { return length32_of(PyObject_Size(list)); }
// The 64-bit queries need no range check, because a Py_ssize_t always fits; -1 means an error is
// pending.
std::int64_t list_length64(PyObject* list) { return PyObject_Size(list); }
std::int32_t sequence_length32(PyObject* sequence) { return length32_of(PySequence_Size(sequence)); }
std::int64_t sequence_length64(PyObject* sequence) { return PySequence_Size(sequence); }
std::int32_t object_length32(PyObject* object) { return length32_of(PyObject_Size(object)); }

// Removes through the list's own pop method and discards the element. A negative index is not
// refused, so with a plain list -1 removes the last element. Returns 0, -2 for an IndexError and
// -1 for another error; in both failing cases the error stays pending.
std::int32_t list_pop_at(PyObject* list, std::int32_t index) {
    PyObject* position = PyLong_FromLong(index);
    if (!position) return -1;
    PyObject* result = PyObject_CallMethodObjArgs(list, interned().pop, position, nullptr);
    Py_DECREF(position);
    if (!result) return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    Py_DECREF(result);
    return 0;
}

// Goes through the method, so a subclass's override runs. Returns 0, or -1 with the error pending.
std::int32_t list_clear(PyObject* list) {
    PyObject* result = PyObject_CallMethodObjArgs(list, interned().clear, nullptr);
    if (!result) return -1;
    Py_DECREF(result);
    return 0;
}

// Returns a new reference that the caller must release, or null with the error pending.
PyObject* get_object_iterator(PyObject* object) {
    PyObject* iterator = PyObject_GetIter(object);
    if (!iterator) return nullptr;
    if (!PyIter_Check(iterator)) {
        Py_DECREF(iterator);
        PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(object)->tp_name);
        return nullptr;
    }
    return iterator;
}

PyObject** new_list_slots32(std::int32_t count, PyObject** out) { return new_list_slots(count, out); }

PyObject** new_list_slots64(std::int64_t count, PyObject** out) {
    // Matters only where Py_ssize_t is 32 bits: there a count of 4294967297 would be cut to 1 by
    // the cast below, and filling the slots would run past the array.
    if (count > PY_SSIZE_T_MAX) {
        if (out) *out = nullptr;
        PyErr_NoMemory();
        return nullptr;
    }
    return new_list_slots(static_cast<Py_ssize_t>(count), out);
}

// ---------------------------------------------------------------------------
// ListOps.

std::int32_t list_get_item(PyObject* list, std::int32_t index, VariantArg* arg) {
    clear_variant(arg);
    if (!PyList_Check(list)) {
        PyErr_Format(PyExc_TypeError, "list expected, got '%s'", Py_TYPE(list)->tp_name);
        return -1;
    }
    // Negative indexes are refused rather than counted from the end. The check is also required
    // for memory safety, since PyList_GET_ITEM does none of its own.
    if (index < 0 || index >= PyList_GET_SIZE(list)) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return -2;
    }
    PyObject* element = PyList_GET_ITEM(list, index);
    // Classification can run Python code that removes the element from the list, so the read takes
    // its own reference first.
    Py_INCREF(element);
    return classify_and_lend(element, arg, "list", index);
}

std::int32_t list_set_item(PyObject* list, std::int32_t index, PyObject* item) {
    if (!PyList_Check(list)) {
        Py_XDECREF(item);
        PyErr_Format(PyExc_TypeError, "list expected, got '%s'", Py_TYPE(list)->tp_name);
        return -1;
    }
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -1;
    }
    if (index < 0 || index >= PyList_GET_SIZE(list)) {
        Py_DECREF(item);
        PyErr_SetString(PyExc_IndexError, "list assignment index out of range");
        return -2;
    }
    // Takes the item over, also on failure; releases the old element.
    return PyList_SetItem(list, index, item) == 0 ? 0 : -1;
}

// Appends and returns the new length, so appending to a list of 3 gives 4 and the item's position
// is one less. The caller's reference is consumed whatever the outcome: PyList_Append takes one of
// its own, so the handed one is released here.
std::int32_t list_append_item(PyObject* list, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -1;
    }
    // A non-list yields -1 without an error set, which the next check turns into a TypeError; an
    // error from PyList_Append itself is kept.
    int status = PyList_Check(list) ? PyList_Append(list, item) : -1;
    if (status < 0 && !PyErr_Occurred())
        PyErr_Format(PyExc_TypeError, "list expected, got '%s'", Py_TYPE(list)->tp_name);
    Py_DECREF(item);
    if (status < 0) return -1;
    return length32_of(PyList_GET_SIZE(list));
}

// Consumes the reference to item, as the append does. PyList_Insert clamps instead of failing: in
// a list of 3, index 10 inserts at the end, and index -1 inserts before the last element.
std::int32_t list_insert_item(PyObject* list, std::int32_t index, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -1;
    }
    int status = PyList_Check(list) ? PyList_Insert(list, index, item) : -1;
    if (status < 0 && !PyErr_Occurred())
        PyErr_Format(PyExc_TypeError, "list expected, got '%s'", Py_TYPE(list)->tp_name);
    Py_DECREF(item);
    return status < 0 ? -1 : 0;
}

// Consumes the reference to item. An absent item counts as a failure here: the ValueError of
// remove stays pending and -1 is returned, unlike the two searches below, which clear it.
std::int32_t list_remove_item(PyObject* list, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -1;
    }
    PyObject* result = PyObject_CallMethodObjArgs(list, interned().remove, item, nullptr);
    Py_DECREF(item);
    if (!result) return -1;
    Py_DECREF(result);
    return 0;
}

// Membership is decided by the list's index method, not by __contains__. Returns 1, 0 or -1 with
// an error pending, and consumes the reference to item.
std::int32_t list_contains_item(PyObject* list, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -1;
    }
    Py_ssize_t position = 0;
    int found = call_index(list, item, &position);
    Py_DECREF(item);
    return found;
}

// Since -1 has to mean "absent", errors are reported as -2. Consumes the reference to item.
std::int32_t list_index_of_item(PyObject* list, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -2;
    }
    Py_ssize_t position = 0;
    int found = call_index(list, item, &position);
    Py_DECREF(item);
    if (found < 0) return -2;
    if (found == 0) return -1;
    if (!position_fits(position)) return -2;
    return static_cast<std::int32_t>(position);
}

// Puts an object into the raw element array of a list under construction and takes over its
// reference. The index is not checked, so the caller must stay below the count the list was
// created with.
std::int32_t store_new_list_item(PyObject** items, std::int32_t index, PyObject* object) {
    PyObject* previous = items[index];
    // The slot is overwritten before the old object is released, because that release can run
    // Python code, which must not find a dead pointer in the list.
    items[index] = object;
    Py_XDECREF(previous);
    return index;
}

PyObject* wrap_ilist_handle(ClrHandle handle) { return wrap_list_handle(handle, &IListWrapper_Type); }
PyObject* wrap_arrlist_handle(ClrHandle handle) { return wrap_list_handle(handle, &ArrListWrapper_Type); }
PyObject* wrap_array_handle(ClrHandle handle) { return wrap_list_handle(handle, &ArrayWrapper_Type); }

// ---------------------------------------------------------------------------
// SequenceOps.

std::int32_t sequence_get_item(PyObject* sequence, std::int32_t index, VariantArg* arg) {
    clear_variant(arg);
    PyObject* element = nullptr;
    // Tuples are read directly, with the bounds check done here; anything else goes through the
    // sequence protocol, where __getitem__ may be user code.
    if (PyTuple_Check(sequence)) {
        if (index < 0 || index >= PyTuple_GET_SIZE(sequence)) {
            PyErr_SetString(PyExc_IndexError, "tuple index out of range");
            return -2;
        }
        element = PyTuple_GET_ITEM(sequence, index);
        Py_INCREF(element);
    } else {
        if (index < 0) {
            // A negative index would count from the end; .NET positions do not.
            PyErr_SetString(PyExc_IndexError, "index out of range");
            return -2;
        }
        element = PySequence_GetItem(sequence, index);
        if (!element) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
            // An IndexError becomes -2 so that .NET can tell the end of the sequence from a real
            // failure, -1. The error stays pending in both cases.
            return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
        }
    }
    return classify_and_lend(element, arg, "sequence", index);
}

// Hands the caller a reference of its own in *item, with *arg borrowing from it, so elements that
// the sequence creates on demand can be read too. The caller releases *item once *arg is done
// with. A negative index is passed on to PySequence_GetItem, which adds the length if the sequence
// has one.
std::int32_t sequence_item_reader(PyObject* sequence, std::int32_t index, PyObject** item, VariantArg* arg) {
    if (item) *item = nullptr;
    clear_variant(arg);
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item slot handed to a callback");
        return -1;
    }
    PyObject* element = PySequence_GetItem(sequence, index);
    if (!element) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
        return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    }
    if (!classify(element, arg)) {
        clear_variant(arg);
        Py_DECREF(element);
        return -1;
    }
    *item = element;
    return 0;
}

// Consumes the reference to item. The search's -2 is translated to -1 here, because 0 already
// stands for "absent".
std::int32_t sequence_contains_item(PyObject* sequence, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -1;
    }
    Py_ssize_t position = find_in_sequence(sequence, item);
    Py_DECREF(item);
    if (position == -2) return -1;
    return position >= 0 ? 1 : 0;
}

std::int32_t sequence_index_of_item(PyObject* sequence, PyObject* item) {
    if (!item) {
        PyErr_SetString(PyExc_SystemError, "null item handed to a callback");
        return -2;
    }
    Py_ssize_t position = find_in_sequence(sequence, item);
    Py_DECREF(item);
    // Both negative answers, -1 for absent and -2 for an error, already have the meaning the
    // caller expects and pass through unchanged.
    if (position < 0) return static_cast<std::int32_t>(position);
    if (!position_fits(position)) return -2;
    return static_cast<std::int32_t>(position);
}

// ---------------------------------------------------------------------------
// The table.

namespace {

// Erases the signature so that unlike functions fit in one array. The caller must convert the
// pointer back to the function's exact type before calling, as a call through another type is
// undefined.
template <class Fn>
StaticCallbackEntry entry(Fn function) {
    return reinterpret_cast<StaticCallbackEntry>(function);
}

// An entry whose first argument is a Python object borrowed from .NET, run
// with a reference of its own to that object.  The readers run Python code
// (a subclass's methods and properties, a tzinfo, __len__, __eq__, a
// stream's methods) that may drop the last other reference to the object,
// for instance by emptying the list .NET read it from, and some still use
// the object afterwards.
template <auto Fn>
struct Holding;

// Matches only functions whose first parameter is PyObject*; for others Holding stays undefined
// and the table does not compile. The wrapper has the same signature as Fn, so .NET calls it just
// as it would the function itself.
template <class R, class... A, R (*Fn)(PyObject*, A...)>
struct Holding<Fn> {
    static R call(PyObject* object, A... args) {
        Py_XINCREF(object);
        if constexpr (std::is_void_v<R>) {
            Fn(object, args...);
            Py_XDECREF(object);
        } else {
            // The result is stored first, so that the reference is dropped only after Fn has
            // finished with the object. That release may free the object.
            R result = Fn(object, args...);
            Py_XDECREF(object);
            return result;
        }
    }
};

// Gives the table entry for the holding wrapper of Fn instead of Fn itself.
template <auto Fn>
StaticCallbackEntry held() {
    return entry(&Holding<Fn>::call);
}

// ValueReaders entry 0 refuses what is not a str rather than reading a
// string's fields out of another object.
int read_str_view(PyObject* text, StrView* view) {
    if (!PyUnicode_Check(text)) {
        PyErr_Format(PyExc_TypeError, "can't build String value from '%s'", Py_TYPE(text)->tp_name);
        return 0;
    }
    return str_view_of(text, view);
}

// Entries are found by position, so their order is part of the contract with .NET and must not
// change on one side only. The count does not guard it fully: too many entries fail to compile,
// but too few leave null pointers at the end. The static_cast picks one overload of
// decimal_from_py, which a template argument cannot do alone.
const StaticCallbackEntry value_readers[kValueReaderCount] = {
    held<&read_str_view>(),
    held<&read_truth>(),
    held<&read_integer>(),
    held<&read_double>(),
    held<static_cast<int (*)(PyObject*, DecimalWords*)>(&decimal_from_py)>(),
    held<&decimal_from_tuple>(),
    held<&read_datetime_pair>(),
    held<&date_to_ticks>(),
    held<&read_time_pair>(),
    held<&timedelta_to_ticks>(),
    held<&read_uuid_bytes>(),
};

const StaticCallbackEntry value_builders[kValueBuilderCount] = {
    entry(&build_by_runtime_type),
    entry(&build_bool),
    entry(&build_int32),
    entry(&build_uint32),
    entry(&build_int64),
    entry(&build_uint64),
    entry(&build_double),
    entry(&decimal_to_py),
    entry(&datetime_to_py),
    entry(&datetime_offset_to_py),
    entry(&timedelta_from_ticks),
    entry(&timezone_from_offset),
    entry(&uuid_to_py),
    entry(&char_to_py),
};

// Only acquire_buffer is given a hold on its first argument; the other entries are called
// directly.
const StaticCallbackEntry buffer_ops[kBufferOpCount] = {
    entry(&buffer_record_size),
    entry(&clear_buffer_record),
    held<&acquire_buffer>(),
    entry(&release_buffer_record),
};

const StaticCallbackEntry runtime_type_ops[kRuntimeTypeOpCount] = {
    entry(&wrap_runtime_type_status),
};

const StaticCallbackEntry iterator_ops[kIteratorOpCount] = {
    held<&iterator_step>(),
};

// The two list-creating entries take a count first, not an object, so they have nothing to hold
// and use the plain entry.
const StaticCallbackEntry collection_queries[kCollectionQueryCount] = {
    held<&list_length32>(),
    held<&list_length64>(),
    held<&list_pop_at>(),
    held<&list_clear>(),
    held<&sequence_length32>(),
    held<&sequence_length64>(),
    held<&get_object_iterator>(),
    held<&object_length32>(),
    entry(&new_list_slots32),
    entry(&new_list_slots64),
    held<&str_as_utf16>(),
};

// list_get_item must stay a plain entry. Its lending test counts on the list holding the element
// after the call; with a hold, a list dropped by Python code during classification would survive
// until just after that test, then free the element that *arg still points to. Without it, the
// element's count falls to 1 in time and the lend is refused.
const StaticCallbackEntry list_ops[kListOpCount] = {
    entry(&list_get_item),
    held<&list_set_item>(),
    held<&list_append_item>(),
    held<&list_insert_item>(),
    held<&list_remove_item>(),
    held<&list_contains_item>(),
    held<&list_index_of_item>(),
    entry(&store_new_list_item),
    entry(&wrap_ilist_handle),
    entry(&wrap_arrlist_handle),
    entry(&wrap_array_handle),
};

// sequence_get_item is left without a hold for the same reason as list_get_item: a temporary hold
// would make the lending test pass for an element about to die with its sequence.
const StaticCallbackEntry sequence_ops[kSequenceOpCount] = {
    entry(&sequence_get_item),
    held<&sequence_contains_item>(),
    held<&sequence_index_of_item>(),
};

const StaticCallbackEntry stream_ops[kStreamOpCount] = {
    held<&stream_op_write>(),
    held<&stream_op_write_byte>(),
    held<&stream_op_readinto>(),
    held<&stream_op_read_byte>(),
    held<&stream_op_seek>(),
    held<&stream_op_set_length>(),
    held<&stream_op_flush>(),
    held<&stream_op_close>(),
    held<&stream_op_can_read>(),
    held<&stream_op_can_write>(),
    held<&stream_op_can_seek>(),
    held<&stream_op_tell>(),
    held<&stream_op_length>(),
};

const StaticCallbackTable table = {
    {value_readers, value_builders, buffer_ops, runtime_type_ops, iterator_ops, collection_queries,
     list_ops, sequence_ops, stream_ops},
    nullptr,
};

}  // namespace

// The table is constant and has static storage, so the pointer stays valid for as long as the
// module is loaded and must not be freed.
const StaticCallbackTable* get_static_callback_table() { return &table; }

}  // namespace velmora
