// The item callback table, made from the catalogue's list of entries: one
// reader template per form over the element code, one cell per entry.
#include "generic/enumerable/item_callbacks.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#include "generic/enumerable/elements.h"
#include "generic/generic_catalogue.h"
#include "runtime/static_callbacks.h"

namespace velmora {

namespace {

using generic::CallbackForm;
using generic::ElementKind;
using generic::ElementSlot;
using generic::kElements;
using generic::kItemCallbacks;

static_assert(std::size(kItemCallbacks) == kItemCallbackCount, "one catalogue entry per table entry");

// The converted form of an element: what its converter writes and the
// .NET side reads behind the `converted` pointer.
template <ElementKind K>
struct ConvertedForm {
    using type = HandleArg;  // value types, interfaces, nested lists, streams
};
template <>
struct ConvertedForm<ElementKind::int32> {
    using type = std::int32_t;
};
template <>
struct ConvertedForm<ElementKind::int64> {
    using type = std::int64_t;
};
template <>
struct ConvertedForm<ElementKind::float32> {
    using type = float;
};
template <>
struct ConvertedForm<ElementKind::float64> {
    using type = double;
};
template <>
struct ConvertedForm<ElementKind::string> {
    using type = StrView;
};
template <>
struct ConvertedForm<ElementKind::object> {
    using type = VariantArg;
};
template <>
struct ConvertedForm<ElementKind::reference_class> {
    using type = ClrHandle;
};

template <int C>
using Converted = typename ConvertedForm<kElements[C].kind>::type;

// The form before conversion, and after a failed one: zero, and for a
// string the null string.
template <int C>
void reset(Converted<C>* form) {
    if constexpr (std::is_same_v<Converted<C>, StrView>) {
        *form = StrView{-1, 0, nullptr};
    } else {
        *form = Converted<C>{};
    }
}

// Whether the converted form points into the item (the characters of a
// string, the item itself, or a handle its wrapper owns): such a form is
// valid only while something holds the item.  Numbers are copies.
template <int C>
inline constexpr bool kLendsItem = kElements[C].kind != ElementKind::int32 &&
                                   kElements[C].kind != ElementKind::int64 &&
                                   kElements[C].kind != ElementKind::float32 &&
                                   kElements[C].kind != ElementKind::float64;

// A failure reported by a result code always leaves an error pending.
void ensure_error(const char* what) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s failed without an error", what);
}

bool null_argument(const void* pointer, const char* what) {
    if (pointer != nullptr) return false;
    PyErr_Format(PyExc_SystemError, "null %s handed to an item callback", what);
    return true;
}

// List item reader: the item at `index` of a list (no index counted from
// the end), converted and lent: no reference passes to .NET, so the
// converted form is valid while the list holds the item.  The item is held
// while it converts, since a conversion may run Python code that removes it
// from the list; one that nothing else holds afterwards cannot be lent.
// 0 read; -2 out of range (IndexError); -1 error.
template <int C>
std::int32_t read_list_item(PyObjectRef list, std::int32_t index, void* converted) {
    if (null_argument(converted, "converted form")) return -1;
    auto* form = static_cast<Converted<C>*>(converted);
    reset<C>(form);
    if (null_argument(list, "list")) return -1;
    // The list protocol's own access: IndexError outside 0..len-1, the
    // interpreter's internal-argument error for anything but a list.
    PyObject* item = PyList_GetItem(static_cast<PyObject*>(list), index);
    if (item == nullptr) return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    Py_INCREF(item);
    if (!generic::element_from_py<C>(item, converted)) {
        ensure_error("an element conversion");
        reset<C>(form);
        Py_DECREF(item);
        return -1;
    }
    if constexpr (kLendsItem<C>) {
        if (Py_REFCNT(item) == 1) {
            reset<C>(form);
            PyErr_Format(PyExc_RuntimeError, "list item %d is not kept alive by its list, so it cannot be lent",
                         static_cast<int>(index));
            Py_DECREF(item);
            return -1;
        }
    }
    Py_DECREF(item);
    return 0;
}

// Iterator step: the next item, converted; its reference goes to .NET in
// *item.  0 an item; 1 the end, no error; 2 error (the item released).
template <int C>
std::int32_t step_iterator(PyObjectRef iterator, PyObjectRef* item, void* converted) {
    if (item != nullptr) *item = nullptr;
    if (null_argument(item, "item slot") || null_argument(converted, "converted form")) return 2;
    auto* form = static_cast<Converted<C>*>(converted);
    reset<C>(form);
    if (null_argument(iterator, "iterator")) return 2;
    auto* object = static_cast<PyObject*>(iterator);
    if (!PyIter_Check(object)) {
        PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(object)->tp_name);
        return 2;
    }
    PyObject* next = PyIter_Next(object);
    if (PyErr_Occurred()) {
        Py_XDECREF(next);
        return 2;
    }
    if (next == nullptr) return 1;
    if (!generic::element_from_py<C>(next, converted)) {
        ensure_error("an element conversion");
        reset<C>(form);
        Py_DECREF(next);
        return 2;
    }
    *item = next;
    return 0;
}

// Sequence item reader: the item at `index` through the sequence protocol
// (a negative index counts from the end when the sequence has a length),
// converted; its reference goes to .NET in *item.  0 read; -2 when the
// read raised IndexError; -1 error (the item released).
template <int C>
std::int32_t read_sequence_item(PyObjectRef sequence, std::int32_t index, PyObjectRef* item, void* converted) {
    if (item != nullptr) *item = nullptr;
    if (null_argument(item, "item slot") || null_argument(converted, "converted form")) return -1;
    auto* form = static_cast<Converted<C>*>(converted);
    reset<C>(form);
    PyObject* element = PySequence_GetItem(static_cast<PyObject*>(sequence), index);
    if (element == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
        return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    }
    if (!generic::element_from_py<C>(element, converted)) {
        ensure_error("an element conversion");
        reset<C>(form);
        Py_DECREF(element);
        return -1;
    }
    *item = element;
    return 0;
}

// The wrapper of a handle handed in by .NET, made by the element's class
// (which takes the handle over: a failure has released it).
template <int C>
PyObject* wrap_element(ClrHandle handle) {
    static_assert(kElements[C].kind == ElementKind::reference_class, "the entry takes an object handle");
    ElementSlot slot{};
    slot.handle = handle;
    return generic::element_to_py<C>(slot);
}

// The list record of an append entry, over a Python list (or subclass)
// handed over in kind 2; each callback wraps the handle with the element's
// class first (None for a null handle; a failed wrap has released it).

// Append: the wrapper appended to the list.  0 appended; -1 error.
template <int C>
std::int32_t append_item(PyObjectRef list, ClrHandle handle) {
    PyObject* wrapper = wrap_element<C>(handle);
    if (wrapper == nullptr) return -1;
    int result = -1;
    if (!null_argument(list, "list")) result = PyList_Append(static_cast<PyObject*>(list), wrapper);
    Py_DECREF(wrapper);
    if (result < 0) return PyErr_Occurred() ? -1 : 0;
    return 0;
}

// Insert: the wrapper inserted at the index, clamped as list.insert clamps
// it.  0 inserted; -2 failed with IndexError pending; -1 another failure.
template <int C>
std::int32_t insert_item(PyObjectRef list, std::int32_t index, ClrHandle handle) {
    PyObject* wrapper = wrap_element<C>(handle);
    if (wrapper == nullptr) return -1;
    int inserted = -1;
    if (!null_argument(list, "list")) {
        inserted = PyList_Insert(static_cast<PyObject*>(list), static_cast<Py_ssize_t>(index), wrapper);
    }
    Py_DECREF(wrapper);
    if (inserted == 0) return 0;
    ensure_error("inserting into a list");
    return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
}

// Calls the list's own method by name (a subclass's override runs) with
// the wrapper as its one argument.  1 it returned (the result is released
// unread); 0 it raised ValueError (cleared); -1 another failure, pending.
template <int C>
std::int32_t call_list_method(PyObjectRef list, ClrHandle handle, const char* method) {
    PyObject* wrapper = wrap_element<C>(handle);
    if (wrapper == nullptr) return -1;
    if (null_argument(list, "list")) {
        Py_DECREF(wrapper);
        return -1;
    }
    PyObject* result = PyObject_CallMethod(static_cast<PyObject*>(list), method, "O", wrapper);
    Py_DECREF(wrapper);
    if (result != nullptr) {
        Py_DECREF(result);
        return 1;
    }
    ensure_error("a list method");
    if (!PyErr_ExceptionMatches(PyExc_ValueError)) return -1;
    PyErr_Clear();
    return 0;
}

// Remove: list.remove.  1 removed; 0 not there; -1 failure.
template <int C>
std::int32_t remove_item(PyObjectRef list, ClrHandle handle) {
    return call_list_method<C>(list, handle, "remove");
}

// Contains: list.index, its position only meaning found.  1 found; 0 not
// found; -1 failure.
template <int C>
std::int32_t list_contains_item(PyObjectRef list, ClrHandle handle) {
    return call_list_method<C>(list, handle, "index");
}

template <int C>
inline constexpr ItemListRecord kListRecord{&append_item<C>, &insert_item<C>, &remove_item<C>,
                                            &list_contains_item<C>};

// Contains entry: whether an item of the iterable equals the handle's
// wrapper (the item as left operand; the wrapper itself counts as equal),
// stopping at the first equal item or the first comparison that raises.
// 1 found; 0 not found; -1 error.
template <int C>
std::int32_t contains_item(PyObjectRef iterable, ClrHandle handle) {
    PyObject* wrapper = wrap_element<C>(handle);
    if (wrapper == nullptr) return -1;
    PyObject* iterator = nullptr;
    if (!null_argument(iterable, "iterable")) iterator = PyObject_GetIter(static_cast<PyObject*>(iterable));
    if (iterator == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
        Py_DECREF(wrapper);
        return -1;
    }
    int equal = 0;
    while (PyObject* item = PyIter_Next(iterator)) {
        equal = PyObject_RichCompareBool(item, wrapper, Py_EQ);
        Py_DECREF(item);
        if (equal != 0) break;
    }
    Py_DECREF(wrapper);
    Py_DECREF(iterator);
    if (PyErr_Occurred()) return -1;
    return equal > 0 ? 1 : 0;
}

// The callback of table entry I.  The object readers are those of the
// static callback table: the list reader is ListOps entry 0 itself.
template <std::size_t I>
constexpr auto entry_function() {
    constexpr CallbackForm form = kItemCallbacks[I].form;
    constexpr int C = kItemCallbacks[I].code;
    constexpr bool object = kElements[C].kind == ElementKind::object;
    if constexpr (form == CallbackForm::list) {
        if constexpr (object) {
            return &list_get_item;
        } else {
            return &read_list_item<C>;
        }
    } else if constexpr (form == CallbackForm::iter) {
        return &step_iterator<C>;
    } else if constexpr (form == CallbackForm::seq) {
        if constexpr (object) {
            return &sequence_item_reader;
        } else {
            return &read_sequence_item<C>;
        }
    } else if constexpr (form == CallbackForm::append) {
        return kListRecord<C>;
    } else {
        return &contains_item<C>;
    }
}

// The cell of entry I: constant data holding the callback's address (for
// an append entry, the list record, whose first word is the append).
template <std::size_t I>
inline constexpr auto kCell = entry_function<I>();

// Every entry has the form its position gives it.
template <std::size_t I>
constexpr bool entry_has_its_form() {
    using Fn = std::remove_const_t<decltype(kCell<I>)>;
    constexpr int C = kItemCallbacks[I].code;
    constexpr bool object = kElements[C].kind == ElementKind::object;
    switch (kItemCallbacks[I].form) {
        case CallbackForm::list:
            return object ? std::is_same_v<Fn, decltype(&list_get_item)> : std::is_same_v<Fn, ListItemReaderFn>;
        case CallbackForm::iter:
            return std::is_same_v<Fn, IteratorStepFn>;
        case CallbackForm::seq:
            return object ? std::is_same_v<Fn, decltype(&sequence_item_reader)>
                          : std::is_same_v<Fn, SequenceItemReaderFn>;
        case CallbackForm::append:
            return std::is_same_v<Fn, ItemListRecord>;
        case CallbackForm::contains:
            return std::is_same_v<Fn, ContainsEntryFn>;
    }
    return false;
}

struct Table {
    const void* entries[kItemCallbackTableSize];
};

template <std::size_t... I>
constexpr Table make_table(std::index_sequence<I...>) {
    static_assert((entry_has_its_form<I>() && ...), "an entry of the wrong form");
    return Table{{static_cast<const void*>(&kCell<I>)..., nullptr}};
}

constexpr Table table = make_table(std::make_index_sequence<kItemCallbackCount>{});

static_assert(kItemCallbacks[list_Object_item_callback].form == CallbackForm::list &&
                  kItemCallbacks[list_Object_item_callback].code == generic::kF372CE9B,
              "the catalogue's entries follow the table order");
static_assert(kItemCallbacks[kAxisListEntry].form == CallbackForm::append &&
                  kItemCallbacks[kAxisListEntry].code == generic::k5AAC0041,
              "the Axis list record is the entry the .NET side reads it at");
static_assert(offsetof(ItemListRecord, append) == 0, "the record reads as a cell of its append");
static_assert(kItemCallbacks[contains_Axis_item_callback].form == CallbackForm::contains &&
                  kItemCallbacks[seq_String_item_callback].code == generic::kCBE911FC,
              "the catalogue's entries follow the table order");

}  // namespace

const void* const* get_item_callback_table() { return table.entries; }

}  // namespace velmora
