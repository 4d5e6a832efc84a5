/*
 * Converts collection elements whose handling depends on classes entered at run time, and sends
 * scalar kinds to the runtime's converters. Module initialisation fills two arrays indexed by
 * element code, and the conversions read them on each call, so a class works as soon as it is
 * entered. An outbound conversion takes over the handle or record it is given. An inbound one
 * fills the caller's record and returns 1, or returns 0 with an error pending.
 */
#include "generic/enumerable/elements.h"

#include <cstring>

#include "generic/enumerable/generic_types.h"
#include "generic/enumerable/list_converters.h"
#include "runtime/buffers.h"
#include "runtime/class_support.h"
#include "runtime/numbers.h"
#include "runtime/streams.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"

namespace velmora::generic {

namespace {

// The classes entered by the module initialisations, by code.  Written
// only while the modules initialise, with the interpreter lock held.
ElementClass entered[kCodeCount];
// Inner list converters by code; null means not entered yet, which nested_element_from_py reports
// as NotImplementedError.
ElementConverter nested_entered[kCodeCount];

// The kinds that use `entered`. Scalar and nested kinds are left out, so register_generic_element
// refuses their codes.
bool is_class_kind(ElementKind kind) {
    return kind == ElementKind::value_type || kind == ElementKind::reference_class ||
           kind == ElementKind::interface_type;
}

// Finds the index of an eight-character code in kElements, or -1. The length is tested first, so
// memcmp never reads past a shorter string and a longer one cannot match by its prefix.
int code_of(const char* digits) {
    if (digits == nullptr || std::strlen(digits) != 8) return -1;
    for (int code = 0; code < kCodeCount; ++code) {
        if (std::memcmp(kElements[code].code, digits, 8) == 0) return code;
    }
    return -1;
}

// Codes index kElements and both arrays, so this test has to come before any lookup. The -1 that
// code_of gives for an unknown code fails it too.
bool valid_code(int code) { return code >= 0 && code < kCodeCount; }

// Releases a handle no wrapper took, through the binding of its kind; an
// error pending on entry survives.
void release_handle_of(int code, ClrHandle handle) {
    if (handle == 0) return;
    // Value types are released under a different wrapper kind from classes and interfaces, so the
    // kind is worked out from the code.
    const bool value_type = kElements[code].kind == ElementKind::value_type;
    release_result_record(ResultRecord{value_type ? kValueWrapper : kReferenceWrapper, handle, 0});
}

// The element of a class that no module has entered yet: None for a null
// handle; any other handle is released and NotImplementedError raised.
PyObject* pending_element(int code, ClrHandle handle) {
    release_handle_of(code, handle);
    if (handle == 0) Py_RETURN_NONE;
    PyErr_Format(PyExc_NotImplementedError, "the %s class is not available yet", kElements[code].simple_name);
    return nullptr;
}

// Returns null so that outbound conversions can return it directly; the inbound ones call it for
// its error and return 0 themselves.
PyObject* unknown_code(int code) {
    PyErr_Format(PyExc_SystemError, "no generic element of code %d", code);
    return nullptr;
}

}  // namespace

bool register_generic_element(const char* code, PyTypeObject* type, ElementConverter from_py) {
    const int index = code_of(code);
    // Either part may be null: that direction stays pending (a class
    // without a converter of its own wraps elements but converts none).
    if (index < 0 || !is_class_kind(kElements[index].kind)) return false;
    // The whole entry is replaced: entering a code again with a null type or converter drops the
    // earlier one and makes that direction pending again.
    entered[index] = ElementClass{type, from_py};
    return true;
}

bool register_nested_element(int code, ElementConverter from_py) {
    // Read-only nested lists are refused because their converter is called directly and needs no
    // entry.
    if (!valid_code(code) || kElements[code].kind != ElementKind::nested_list) return false;
    nested_entered[code] = from_py;
    return true;
}

// An invalid code gets a shared empty entry, so the returned reference can be read without a range
// check. For a valid code it refers to the live array and shows later registrations.
const ElementClass& element_class(int code) {
    static const ElementClass none{};
    return valid_code(code) ? entered[code] : none;
}

namespace detail {

PyObject* class_element_to_py(int code, ClrHandle handle) {
    if (!valid_code(code)) return unknown_code(code);
    const ElementClass& element = entered[code];
    if (element.type == nullptr) return pending_element(code, handle);
    return wrap_handle(handle, element.type);
}

PyObject* interface_element_to_py(int code, const HandleTokenPair& pair) {
    if (!valid_code(code)) return unknown_code(code);
    const ElementClass& element = entered[code];
    if (element.type == nullptr) return pending_element(code, pair.handle);
    return wrap_polymorphic(pair.handle, pair.type_token, element.type);
}

PyObject* nested_element_to_py(int code, const ResultRecord& record) {
    if (!valid_code(code) || kElements[code].nested < 0) {
        // The record carries its own kind, so it can be released even when the code is unusable.
        release_result_record(record);
        return unknown_code(code);
    }
    const bool list = kElements[code].kind == ElementKind::nested_list;
    // The wrapper type is looked up by the inner code: for a code whose elements are lists of code
    // n, this is the list type of n.
    PyTypeObject* declared = generic_type(list ? kList : kIReadOnlyList, kElements[code].nested);
    if (declared == nullptr) {
        release_result_record(record);
        PyErr_Format(PyExc_SystemError, "no wrapper type for the elements of code %s", kElements[code].code);
        return nullptr;
    }
    return list ? wrap_class_result(record, declared) : wrap_interface_result(record, declared);
}

int class_element_from_py(int code, PyObject* object, void* out) {
    if (!valid_code(code)) {
        unknown_code(code);
        return 0;
    }
    const ElementClass& element = entered[code];
    // An entered converter decides everything, None included. The steps below also serve a class
    // entered with a type but no converter.
    if (element.from_py != nullptr) return element.from_py(object, out);
    // Pending: None is the null handle of a class or interface; a value
    // type refuses it, as its converter will.
    const ElementKind kind = kElements[code].kind;
    const bool accepts_none = kind != ElementKind::value_type;
    if (accepts_none && object == Py_None) {
        // The null must have the form the caller's record has: a bare handle for a class, a
        // HandleArg for an interface.
        if (kind == ElementKind::reference_class) {
            *static_cast<ClrHandle*>(out) = 0;
        } else {
            *static_cast<HandleArg*>(out) = HandleArg{kReferenceWrapper, 0};
        }
    }
    return pending_from_py(object, kElements[code].simple_name, accepts_none);
}

int nested_element_from_py(int code, PyObject* object, void* out) {
    if (!valid_code(code)) {
        unknown_code(code);
        return 0;
    }
    // Tested before the entered converter, so a code with another inner element is refused even if
    // register_nested_element accepted a converter for it.
    if (kElements[code].nested != k62BB5C86) {
        PyErr_Format(PyExc_SystemError, "no converter for the elements of code %s", kElements[code].code);
        return 0;
    }
    if (kElements[code].kind == ElementKind::nested_readonly_list) return IReadOnlyListWrapper_62BB5C86_from_py(object, out);
    if (nested_entered[code] != nullptr) return nested_entered[code](object, out);
    PyErr_Format(PyExc_NotImplementedError, "the lists of code %s are not available yet", kElements[code].code);
    return 0;
}

// Each converter writes its own form, so `out` must point to the record that matches the kind. The
// default is reached by class and nested kinds, which element_from_py sends elsewhere.
int scalar_element_from_py(ElementKind kind, PyObject* object, void* out) {
    switch (kind) {
        case ElementKind::int32:
            return int32_from_py(object, out);
        case ElementKind::int64:
            return int64_from_py(object, out);
        case ElementKind::float32:
            return float_from_py(object, out);
        case ElementKind::float64:
            return double_from_py(object, out);
        case ElementKind::string:
            return string_from_py(object, out);
        case ElementKind::object:
            return to_variant(object, out);
        case ElementKind::stream:
            return stream_from_py(object, out);
        default:
            PyErr_SetString(PyExc_SystemError, "no scalar converter for this element kind");
            return 0;
    }
}

// The code's kind picks the union member to read, so it must be the code the slot was filled for.
// Each owning branch clears its member, so the slot no longer refers to what was given back.
void release_element_slot(int code, ElementSlot& slot) {
    if (!valid_code(code)) return;
    switch (kElements[code].kind) {
        case ElementKind::string:
        case ElementKind::object: {
            auto* object = static_cast<PyObject*>(slot.object);
            slot.object = nullptr;
            if (object == nullptr) return;
            PyObject *type, *value, *traceback;
            // Dropping the last reference can run a destructor, which may replace or clear the
            // pending error. With a TypeError pending on entry, the same TypeError is pending
            // again afterwards.
            PyErr_Fetch(&type, &value, &traceback);
            Py_DECREF(object);
            PyErr_Restore(type, value, traceback);
            return;
        }
        case ElementKind::value_type:
        case ElementKind::reference_class:
            release_handle_of(code, slot.handle);
            slot.handle = 0;
            return;
        case ElementKind::interface_type:
            release_handle_of(code, slot.pair.handle);
            slot.pair = HandleTokenPair{0, 0};
            return;
        case ElementKind::nested_list:
        case ElementKind::nested_readonly_list:
            release_result_record(slot.record);
            slot.record = ResultRecord{0, 0, 0};
            return;
        // Numbers own nothing, so their slots need no release.
        default:
            return;
    }
}

}  // namespace detail

}  // namespace velmora::generic
