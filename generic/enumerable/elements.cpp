#include "generic/enumerable/elements.h"

#include <cstring>

#include "host/delegates.h"
#include "runtime/buffers.h"
#include "runtime/class_support.h"
#include "runtime/numbers.h"
#include "runtime/streams.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"
#include "generic/enumerable/generic_types.h"

namespace velmora::generic {

namespace {

// Written only while the binding modules initialise.
ElementClass element_classes[kCodeCount];

constexpr bool is_class_kind(ElementKind kind) {
    return kind == ElementKind::value_type || kind == ElementKind::reference_class ||
           kind == ElementKind::interface_type;
}

// A handle no wrapper takes: released through the binding of its kind.  An
// error pending on entry survives (the .NET side is not called with it
// set); one raised by the release itself is reported as unraisable, so it
// never takes the place of the element's own result or error.
void release_element_handle(int code, ClrHandle handle) {
    if (handle == 0) return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    const ExchangeHostApi& api = ExchangeHost_api();
    if (kElements[code].kind == ElementKind::value_type) {
        call_free_instance_stc(api, handle);
    } else {
        call_free_instance(api, handle);
    }
    if (PyErr_Occurred()) PyErr_WriteUnraisable(nullptr);
    PyErr_Restore(type, value, traceback);
}

PyObject* pending_element(int code, ClrHandle handle) {
    release_element_handle(code, handle);
    if (handle == 0) Py_RETURN_NONE;
    PyErr_Format(PyExc_NotImplementedError, "the %s class is not available yet", kElements[code].simple_name);
    return nullptr;
}

}  // namespace

bool register_generic_element(const char* code, PyTypeObject* type, ElementConverter from_py) {
    if (code == nullptr) return false;
    for (int i = 0; i < kCodeCount; ++i) {
        if (std::strcmp(kElements[i].code, code) != 0) continue;
        if (!is_class_kind(kElements[i].kind)) return false;
        element_classes[i] = {type, from_py};
        return true;
    }
    return false;
}

const ElementClass& element_class(int code) { return element_classes[code]; }

namespace detail {

PyObject* class_element_to_py(int code, ClrHandle handle) {
    PyTypeObject* type = element_classes[code].type;
    if (type == nullptr) return pending_element(code, handle);
    return wrap_handle(handle, type);
}

PyObject* interface_element_to_py(int code, const HandleTokenPair& pair) {
    PyTypeObject* type = element_classes[code].type;
    if (type == nullptr) return pending_element(code, pair.handle);
    return wrap_polymorphic(pair.handle, pair.type_token, type);
}

PyObject* nested_element_to_py(int code, const ResultRecord& record) {
    const int inner = kElements[code].nested;
    if (kElements[code].kind == ElementKind::nested_list) {
        return wrap_class_result(record, generic_type(kList, inner));
    }
    return wrap_interface_result(record, generic_type(kIReadOnlyList, inner));
}

int class_element_from_py(int code, PyObject* object, void* out) {
    const ElementClass& entry = element_classes[code];
    if (entry.from_py != nullptr) return entry.from_py(object, out);
    // Pending: None is the null element where the class's converter takes it.
    const ElementKind kind = kElements[code].kind;
    if (object == Py_None && kind != ElementKind::value_type) {
        if (kind == ElementKind::interface_type) {
            *static_cast<HandleArg*>(out) = {0, 0};
        } else {
            *static_cast<ClrHandle*>(out) = 0;
        }
        return 1;
    }
    return pending_from_py(object, kElements[code].simple_name, false);
}

int nested_element_from_py(int code, PyObject* object, void*) {
    // The list converters come with the list and read-only subsystems.
    PyErr_Format(PyExc_NotImplementedError, "the %s element of code %s is not available yet",
                 kElements[code].kind == ElementKind::nested_list ? "List" : "IReadOnlyList",
                 kElements[code].code);
    (void)object;
    return 0;
}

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
            PyErr_SetString(PyExc_SystemError, "no scalar element of this kind");
            return 0;
    }
}

void release_element_slot(int code, ElementSlot& slot) {
    switch (kElements[code].kind) {
        case ElementKind::string:
        case ElementKind::object:
            Py_XDECREF(static_cast<PyObject*>(slot.object));
            slot.object = nullptr;
            break;
        case ElementKind::value_type:
        case ElementKind::reference_class:
            release_element_handle(code, slot.handle);
            slot.handle = 0;
            break;
        case ElementKind::interface_type:
            release_element_handle(code, slot.pair.handle);
            slot.pair.handle = 0;
            break;
        case ElementKind::nested_list:
        case ElementKind::nested_readonly_list:
            release_result_record(slot.record);
            slot.record = {};
            break;
        default:
            break;
    }
}

}  // namespace detail

}  // namespace velmora::generic
