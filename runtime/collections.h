// The Python sequence and container protocol of the wrappers of .NET
// collections: indexing, slicing, slice assignment and deletion,
// concatenation, repetition, the list methods and iteration.
//
// The algorithms are written once, over a CollectionOps descriptor: the
// primitive operations of one kind of .NET collection, already in Python
// terms (an element goes in as a Python object and comes back as a new
// reference).  Each kind of wrapper (the `_interop` types here, the generic
// list, read-only and array types elsewhere) supplies its descriptor, whose
// primitives call its own delegates and convert its own element type; the
// slot and method templates below turn a descriptor into the functions a
// type object holds.
//
// Every primitive leaves a Python error pending when it fails; a delegate
// that reports failure with no error set becomes SystemError naming the
// operation, and an error left set by a delegate that reports success fails
// the operation as well.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "runtime/collection_slices.h"
#include "velmora/clr_abi.h"

namespace velmora {

struct CollectionOps {
    // The collection answers indexing without a length: the length is taken
    // as 2147483647 and never read.  Negative indexes and open slice bounds
    // that need the real length raise IndexError; open-ended reads use the
    // checked read until it reports the end.
    bool unknown_length = false;
    // Deletion by index or slice raises ValueError "elements removing not
    // supported" (arrays): at once, or (`removal_refused_after_key`) only
    // once the key was accepted, so that a bad key raises its own error.
    bool no_removal = false;
    bool removal_refused_after_key = false;
    // Slice deletion sends a contiguous run (step -1) by its lowest index
    // instead of its highest (the generic lists).
    bool remove_run_from_lowest = false;
    // sort() takes key and reverse by position too ("|Op"), not only by
    // keyword.
    bool sort_positional = false;
    // For a collection read by enumeration (no unchecked read): an
    // enumeration that ends, with an error or without, before it yielded
    // as many elements as the length said fails with ValueError "argument
    // must be iterable or sequence", which takes the place of the
    // iterator's own error; with this flag (the read-only collections)
    // copy() and repetition keep the iterator's error instead, and only
    // concatenation replaces it.
    bool short_copy_keeps_iterator_error = false;
    // For a collection read by enumeration whose own protocol names a count
    // mismatch a modification (the node map of a planar graph): one element
    // more, or fewer than the length, fails with ValueError "the collection
    // was modified during the operation" in place of the text above, and an
    // iterator that cannot be made with no error pending with ValueError
    // "argument must be iterable or sequence".  No partly filled list is
    // ever returned.
    bool count_mismatch_is_modification = false;
    // The length never changes (arrays): a slice position proven against
    // the length read stays proven whatever Python code runs meanwhile, so
    // slice assignment always stores through the unchecked write.
    bool fixed_length = false;

    // >= 0, or -1 with an error pending.
    Py_ssize_t (*length)(PyObject* self) = nullptr;
    // 0: *out holds the element (new reference); 2: index out of range (no
    // error); -1: error.
    int (*get_item)(PyObject* self, std::int32_t index, PyObject** out) = nullptr;
    // The element at a position known to be in range, or null with an error.
    // Null in the descriptor: the elements are read by enumeration (iter(x)).
    PyObject* (*get_item_no_check)(PyObject* self, std::int32_t index) = nullptr;
    // 0 done; 2 index out of range; -1 error (a failed conversion included).
    int (*set_item)(PyObject* self, std::int32_t index, PyObject* value) = nullptr;
    // 0 / -1.
    int (*set_item_no_check)(PyObject* self, std::int32_t index, PyObject* value) = nullptr;
    // 0 / 2 / -1 as set_item.
    int (*remove_at)(PyObject* self, std::int32_t index) = nullptr;
    // 0 / -1.
    int (*add)(PyObject* self, PyObject* value) = nullptr;
    // insert() and index() take their positions as the caller gave them:
    // the primitive converts the element first and only then tests the
    // positions with int32_argument, the order of the argument parser's
    // "nO&" and "O&|nn" (a wrong element is reported before a position out
    // of range).  0 / -1.
    int (*insert)(PyObject* self, Py_ssize_t index, PyObject* value) = nullptr;
    // 1 removed; 0 absent; -1 error.
    int (*remove)(PyObject* self, PyObject* value) = nullptr;
    // 0: *out holds the element; 1 empty; 2 index out of range; -1 error.
    int (*pop)(PyObject* self, std::int32_t has_index, std::int32_t index, PyObject** out) = nullptr;
    // 0 / -1.
    int (*clear)(PyObject* self) = nullptr;
    int (*reverse)(PyObject* self) = nullptr;
    int (*sort)(PyObject* self, std::int32_t reverse) = nullptr;
    // 0 with *position (negative: absent) / -1.
    int (*index_by)(PyObject* self, std::int32_t has_start, Py_ssize_t start,
                    std::int32_t has_stop, Py_ssize_t stop, PyObject* value,
                    std::int32_t* position) = nullptr;
    // 1 contained; 0 not; -1 error.
    int (*contains)(PyObject* self, PyObject* value) = nullptr;
    // 0 with *count / -1.
    int (*count_of)(PyObject* self, PyObject* value, std::int32_t* count) = nullptr;
    // 1 done by .NET; 0 not handled; -1 error.
    int (*inplace_concat)(PyObject* self, const HandleArg* other) = nullptr;
    // 0 / -1.
    int (*inplace_repeat)(PyObject* self, std::int32_t count) = nullptr;
    // 1 done by .NET; 0 not handled; -1 error.
    int (*set_items)(PyObject* self, const HandleArg* source, std::int32_t start,
                     std::int32_t count, std::int32_t step) = nullptr;
    // The same offer where .NET also takes the receiver's length as the
    // operation read it (the point lists' btp_MpSetItemsSizable); used in
    // place of set_items when given.  1 done by .NET; 0 not handled; -1 error.
    int (*set_items_sized)(PyObject* self, const HandleArg* source, std::int32_t start,
                           std::int32_t count, std::int32_t step, std::int32_t length) = nullptr;
    // 0 / -1.
    int (*remove_items)(PyObject* self, std::int32_t start, std::int32_t count,
                        std::int32_t step) = nullptr;
    // Null: not offered.  0 / -1.
    int (*ensure_capacity)(PyObject* self, std::int32_t count) = nullptr;
};

// The errors of the container protocol: ValueError "elements removing not
// supported" (-1), and SystemError for a failure without an error.
int raise_no_removal();
void fail_unreported(const char* operation);
// ValueError "attempt to assign sequence of size %zd to extended slice of
// size %zd": -1.
int size_mismatch(Py_ssize_t source_size, Py_ssize_t slice_length);
// A position argument given as a machine-size integer, as int32: false
// with OverflowError "the index (%zi) is out of the INT32 range" outside it.
bool int32_argument(Py_ssize_t value, std::int32_t* out);
// Whether converting a value may run Python code (its __float__, __index__
// and kin), which may change the collection between two writes of a
// slice: every value but exact numbers, strings, None and our own wrappers.
bool conversion_runs_python(PyObject* value);
// True when `source` is `self` or another wrapper of the same .NET object
// (asked of ObjectHost); -1 when asking .NET failed.
int same_dotnet_object(PyObject* self, PyObject* source, const HandleArg& source_arg);

// ---------------------------------------------------------------------------
// The protocol over a descriptor.  Slot forms: null / -1 with an error.

Py_ssize_t collection_length(const CollectionOps& ops, PyObject* self);
PyObject* collection_subscript(const CollectionOps& ops, PyObject* self, PyObject* key);
int collection_ass_subscript(const CollectionOps& ops, PyObject* self, PyObject* key,
                             PyObject* value);
// The sequence slots, called with indexes the interpreter already adjusted.
PyObject* collection_item(const CollectionOps& ops, PyObject* self, Py_ssize_t index);
int collection_ass_item(const CollectionOps& ops, PyObject* self, Py_ssize_t index,
                        PyObject* value);
PyObject* collection_concat(const CollectionOps& ops, PyObject* self, PyObject* other);
PyObject* collection_repeat(const CollectionOps& ops, PyObject* self, Py_ssize_t count);
int collection_contains(const CollectionOps& ops, PyObject* self, PyObject* value);
PyObject* collection_inplace_concat(const CollectionOps& ops, PyObject* self, PyObject* other);
PyObject* collection_inplace_repeat(const CollectionOps& ops, PyObject* self, Py_ssize_t count);

// Methods.
PyObject* collection_append(const CollectionOps& ops, PyObject* self, PyObject* value);
PyObject* collection_extend(const CollectionOps& ops, PyObject* self, PyObject* iterable);
PyObject* collection_insert(const CollectionOps& ops, PyObject* self, PyObject* args);
PyObject* collection_remove(const CollectionOps& ops, PyObject* self, PyObject* value);
PyObject* collection_pop(const CollectionOps& ops, PyObject* self, PyObject* args);
PyObject* collection_index(const CollectionOps& ops, PyObject* self, PyObject* args);
PyObject* collection_count(const CollectionOps& ops, PyObject* self, PyObject* value);
PyObject* collection_contains_method(const CollectionOps& ops, PyObject* self, PyObject* value);
PyObject* collection_sort(const CollectionOps& ops, PyObject* self, PyObject* args,
                          PyObject* kwargs);
PyObject* collection_clear(const CollectionOps& ops, PyObject* self);
PyObject* collection_reverse(const CollectionOps& ops, PyObject* self);
PyObject* collection_copy(const CollectionOps& ops, PyObject* self);
PyObject* collection_length_property(const CollectionOps& ops, PyObject* self);

// ---------------------------------------------------------------------------
// Slot and method forms of a descriptor, for type objects.

template <const CollectionOps& Ops>
struct CollectionSlots {
    static Py_ssize_t length(PyObject* self) { return collection_length(Ops, self); }
    static PyObject* subscript(PyObject* self, PyObject* key) {
        return collection_subscript(Ops, self, key);
    }
    static int ass_subscript(PyObject* self, PyObject* key, PyObject* value) {
        return collection_ass_subscript(Ops, self, key, value);
    }
    static PyObject* item(PyObject* self, Py_ssize_t index) {
        return collection_item(Ops, self, index);
    }
    static int ass_item(PyObject* self, Py_ssize_t index, PyObject* value) {
        return collection_ass_item(Ops, self, index, value);
    }
    static PyObject* concat(PyObject* self, PyObject* other) {
        return collection_concat(Ops, self, other);
    }
    static PyObject* repeat(PyObject* self, Py_ssize_t count) {
        return collection_repeat(Ops, self, count);
    }
    static int contains(PyObject* self, PyObject* value) {
        return collection_contains(Ops, self, value);
    }
    static PyObject* inplace_concat(PyObject* self, PyObject* other) {
        return collection_inplace_concat(Ops, self, other);
    }
    static PyObject* inplace_repeat(PyObject* self, Py_ssize_t count) {
        return collection_inplace_repeat(Ops, self, count);
    }

    static PyObject* append(PyObject* self, PyObject* value) {
        return collection_append(Ops, self, value);
    }
    static PyObject* extend(PyObject* self, PyObject* value) {
        return collection_extend(Ops, self, value);
    }
    static PyObject* insert(PyObject* self, PyObject* args) {
        return collection_insert(Ops, self, args);
    }
    static PyObject* remove(PyObject* self, PyObject* value) {
        return collection_remove(Ops, self, value);
    }
    static PyObject* pop(PyObject* self, PyObject* args) { return collection_pop(Ops, self, args); }
    static PyObject* index(PyObject* self, PyObject* args) {
        return collection_index(Ops, self, args);
    }
    static PyObject* count(PyObject* self, PyObject* value) {
        return collection_count(Ops, self, value);
    }
    static PyObject* contains_method(PyObject* self, PyObject* value) {
        return collection_contains_method(Ops, self, value);
    }
    static PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) {
        return collection_sort(Ops, self, args, kwargs);
    }
    static PyObject* clear(PyObject* self, PyObject*) { return collection_clear(Ops, self); }
    static PyObject* reverse(PyObject* self, PyObject*) { return collection_reverse(Ops, self); }
    static PyObject* copy(PyObject* self, PyObject*) { return collection_copy(Ops, self); }
    static PyObject* length_property(PyObject* self, void*) {
        return collection_length_property(Ops, self);
    }
};

// PySequenceMethods / PyMappingMethods initialisers.  LIST: every slot with
// the in-place forms; ARRAY: without them; COLLECTION: length,
// concatenation, repetition and containment only.
#define VELMORA_LIST_SEQUENCE_SLOTS(ops)                                                   \
    {::velmora::CollectionSlots<ops>::length,         ::velmora::CollectionSlots<ops>::concat, \
     ::velmora::CollectionSlots<ops>::repeat,         ::velmora::CollectionSlots<ops>::item,   \
     nullptr,                                         ::velmora::CollectionSlots<ops>::ass_item, \
     nullptr,                                         ::velmora::CollectionSlots<ops>::contains, \
     ::velmora::CollectionSlots<ops>::inplace_concat, ::velmora::CollectionSlots<ops>::inplace_repeat}
#define VELMORA_ARRAY_SEQUENCE_SLOTS(ops)                                                  \
    {::velmora::CollectionSlots<ops>::length,   ::velmora::CollectionSlots<ops>::concat,       \
     ::velmora::CollectionSlots<ops>::repeat,   ::velmora::CollectionSlots<ops>::item,         \
     nullptr,                                   ::velmora::CollectionSlots<ops>::ass_item,     \
     nullptr,                                   ::velmora::CollectionSlots<ops>::contains,     \
     nullptr,                                   nullptr}
#define VELMORA_COLLECTION_SEQUENCE_SLOTS(ops)                                             \
    {::velmora::CollectionSlots<ops>::length, ::velmora::CollectionSlots<ops>::concat,         \
     ::velmora::CollectionSlots<ops>::repeat, nullptr,                                         \
     nullptr,                                 nullptr,                                         \
     nullptr,                                 ::velmora::CollectionSlots<ops>::contains,       \
     nullptr,                                 nullptr}
#define VELMORA_INDEXED_MAPPING_SLOTS(ops)                                                 \
    {::velmora::CollectionSlots<ops>::length, ::velmora::CollectionSlots<ops>::subscript,      \
     ::velmora::CollectionSlots<ops>::ass_subscript}

// PyMethodDef entries (no terminator).
#define VELMORA_COLLECTION_METHOD(name, function, flags) \
    {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)), flags, nullptr}
#define VELMORA_COLLECTION_COMMON_METHODS(ops)                                                     \
    VELMORA_COLLECTION_METHOD("count", ::velmora::CollectionSlots<ops>::count, METH_O),            \
    VELMORA_COLLECTION_METHOD("copy", ::velmora::CollectionSlots<ops>::copy, METH_NOARGS),         \
    VELMORA_COLLECTION_METHOD("contains", ::velmora::CollectionSlots<ops>::contains_method, METH_O)
#define VELMORA_ARRAY_METHODS(ops)                                                                 \
    VELMORA_COLLECTION_METHOD("index", ::velmora::CollectionSlots<ops>::index, METH_VARARGS),      \
    VELMORA_COLLECTION_METHOD("sort", ::velmora::CollectionSlots<ops>::sort,                       \
                              METH_VARARGS | METH_KEYWORDS),                                       \
    VELMORA_COLLECTION_METHOD("reverse", ::velmora::CollectionSlots<ops>::reverse, METH_NOARGS),   \
    VELMORA_COLLECTION_COMMON_METHODS(ops)
#define VELMORA_LIST_METHODS(ops)                                                                  \
    VELMORA_COLLECTION_METHOD("append", ::velmora::CollectionSlots<ops>::append, METH_O),          \
    VELMORA_COLLECTION_METHOD("insert", ::velmora::CollectionSlots<ops>::insert, METH_VARARGS),    \
    VELMORA_COLLECTION_METHOD("extend", ::velmora::CollectionSlots<ops>::extend, METH_O),          \
    VELMORA_COLLECTION_METHOD("remove", ::velmora::CollectionSlots<ops>::remove, METH_O),          \
    VELMORA_COLLECTION_METHOD("pop", ::velmora::CollectionSlots<ops>::pop, METH_VARARGS),          \
    VELMORA_COLLECTION_METHOD("clear", ::velmora::CollectionSlots<ops>::clear, METH_NOARGS),       \
    VELMORA_ARRAY_METHODS(ops)

// PyGetSetDef entry for the `length` property (no terminator).
#define VELMORA_COLLECTION_LENGTH_GETSET(ops) \
    {const_cast<char*>("length"), ::velmora::CollectionSlots<ops>::length_property, nullptr, nullptr, nullptr}

}  // namespace velmora
