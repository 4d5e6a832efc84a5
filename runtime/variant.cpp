// Object-typed values, optional values and ref/out lists.
#include "runtime/variant.h"

#include <cstdlib>

#include <datetime.h>

#include "host/errors.h"
#include "host/interned.h"
#include "runtime/numbers.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

void raise_unknown_variant() { PyErr_SetString(PyExc_TypeError, "unknown variant type"); }

// 1 when `value` is an instance of `module_name`.`class_name`, 0 when not,
// -1 with the error of the fetch or of the instance test.
int is_instance_of(PyObject* value, const char* module_name, PyObject* class_name) {
    // The class is fetched anew on each call and its reference dropped after the test. A -1 from
    // the instance test passes through unchanged with its error.
    PyObject* cls = import_attribute(module_name, class_name);
    if (cls == nullptr) return -1;
    int result = PyObject_IsInstance(value, cls);
    Py_DECREF(cls);
    return result;
}

bool is_bytes_like(PyObject* value) {
    // bytes and bytearray are accepted with their subclasses, memoryview by exact type. Other
    // objects that export a buffer, such as array.array, are turned down.
    if (!PyBytes_Check(value) && !PyByteArray_Check(value) && Py_TYPE(value) != &PyMemoryView_Type) return false;
    return PyObject_CheckBuffer(value) != 0;
}

}  // namespace

int to_variant(PyObject* value, void* target) {
    auto* variant = static_cast<VariantArg*>(target);
    // The object's address is stored first, so most branches only have to set the kind; the
    // wrapper branch at the end replaces it with the handle. No reference is taken, so the caller
    // must keep the object alive while the variant is in use.
    variant->value = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(value));
    auto classified = [variant](std::int32_t kind) {
        variant->kind = kind;
        return 1;
    };
    if (value == Py_None) return classified(kVariantNone);
    // bool is a subclass of int, so True and False are picked out before the integer test can
    // claim them.
    if (PyBool_Check(value)) return classified(kVariantBool);
    int integer = is_integer_value(value);
    if (integer < 0) return 0;
    if (integer > 0) return classified(kVariantInteger);
    if (PyFloat_Check(value)) return classified(kVariantFloat);

    // These three classes are imported from Python modules, so each test can fail as well as say
    // no. A failure ends the conversion with its error instead of trying the next kind.
    int found = is_instance_of(value, "decimal", interned().DecimalTuple);
    if (found < 0) return 0;
    if (found > 0) return classified(kVariantDecimalTuple);
    found = is_instance_of(value, "decimal", interned().Decimal);
    if (found < 0) return 0;
    if (found > 0) return classified(kVariantDecimal);
    found = is_instance_of(value, "uuid", interned().UUID);
    if (found < 0) return 0;
    if (found > 0) return classified(kVariantUuid);

    auto* api = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    if (api == nullptr) return 0;
    PyDateTimeAPI = api;
    if (PyObject_TypeCheck(value, api->DeltaType)) return classified(kVariantTimeDelta);
    // datetime is a subclass of date, so it has to be tested first; in the other order a datetime
    // would be classified as a date.
    if (PyObject_TypeCheck(value, api->DateTimeType)) return classified(kVariantDateTime);
    if (PyObject_TypeCheck(value, api->DateType)) return classified(kVariantDate);
    if (PyObject_TypeCheck(value, api->TimeType)) return classified(kVariantTime);

    if (PyUnicode_Check(value)) return classified(kVariantString);
    if (is_bytes_like(value)) return classified(kVariantBytes);
    if (PyList_CheckExact(value)) return classified(kVariantList);
    if (PyTuple_CheckExact(value)) return classified(kVariantTuple);

    // Wrappers: by the shared deallocators first, then by the marker of a
    // wrapper type.  Nothing that is not one of our wrapper types is read.
    std::int32_t wrapper_kind = 0;
    if (!wrapper_kind_by_dealloc(value, &wrapper_kind) && !wrapper_kind_by_marker(value, &wrapper_kind)) {
        raise_unknown_variant();
        return 0;
    }
    ClrHandle handle = wrapper_handle(value);
    // A wrapper whose handle is 0 has no .NET object to pass on and is refused, not sent as a null
    // reference.
    if (handle == 0) {
        raise_unknown_variant();
        return 0;
    }
    variant->value = handle;
    return classified(wrapper_kind == kValueWrapper ? kVariantValueType : kVariantReference);
}

int nullable_from_py(PyObject* value, void* target) {
    auto* nullable = static_cast<NullableArg*>(target);
    if (value == Py_None) return 1;
    // has_value is set only after the inner converter has returned 1, so a failed conversion never
    // looks like a present value.
    if (nullable->convert(value, nullable->target) != 1) return 0;
    nullable->has_value = 1;
    return 1;
}

int out_list_from_py(PyObject* value, void* target) {
    auto* out = static_cast<OutListArg*>(target);
    if (!PyList_CheckExact(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be empty list or list contains default value, not '%.200s'",
                     Py_TYPE(value)->tp_name);
        return 0;
    }
    // The list is recorded before its element is looked at, so [] and [None] both succeed with the
    // target still at its default, while [5] sends 5 through the converter.
    out->list = value;
    if (PyList_GET_SIZE(value) == 0) return 1;
    PyObject* first = PyList_GET_ITEM(value, 0);
    if (first == Py_None) return 1;
    // The element converter may run Python code that shrinks the list, so
    // it gets a reference of its own.
    Py_INCREF(first);
    int result = out->convert(first, out->target);
    Py_DECREF(first);
    return result;
}

int store_out_value(PyObject* list, PyObject* value) {
    // A null value is accepted as the result of a failed conversion: an error already pending is
    // kept, and one is set only when there is none.
    if (value == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "store_out_value: no value to store");
        return -1;
    }
    if (!PyList_Check(list)) {
        Py_DECREF(value);
        PyErr_BadInternalCall();
        return -1;
    }
    if (PyList_GET_SIZE(list) > 0) {
        // PyList_SetItem takes the reference over on success and failure.
        return PyList_SetItem(list, 0, value) < 0 ? -1 : 0;
    }
    // PyList_Append takes a reference of its own, so the caller's is dropped whether or not the
    // append worked.
    int result = PyList_Append(list, value);
    Py_DECREF(value);
    return result < 0 ? -1 : 0;
}

int store_out_values(PyObject* const* lists, PyObject* const* values, std::size_t count) {
    // This pass checks all pairs before any list is written, so a failure here has nothing to
    // undo. Any of the values may still be null, hence Py_XDECREF.
    for (std::size_t k = 0; k < count; ++k) {
        if (values[k] != nullptr && PyList_Check(lists[k])) continue;
        for (std::size_t j = 0; j < count; ++j) Py_XDECREF(values[j]);
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "store_out_values: no value to store");
        }
        return -1;
    }
    // The element each store replaces is held until every store is done:
    // releasing it could run Python code while the lists are half written.
    PyObject* previous[16] = {};
    if (count > sizeof previous / sizeof previous[0]) {
        for (std::size_t j = 0; j < count; ++j) Py_DECREF(values[j]);
        PyErr_SetString(PyExc_SystemError, "store_out_values: too many out values");
        return -1;
    }
    std::size_t stored = 0;
    bool failed = false;
    for (; stored < count; ++stored) {
        PyObject* list = lists[stored];
        PyObject* value = values[stored];
        if (injected_out_store_failure(stored + 1)) {
            PyErr_NoMemory();
            failed = true;
            break;
        }
        if (PyList_GET_SIZE(list) > 0) {
            // Neither macro touches a reference count: the list's reference to the old element
            // moves into `previous`, and the caller's reference to `value` moves into the list.
            previous[stored] = PyList_GET_ITEM(list, 0);
            PyList_SET_ITEM(list, 0, value);
        } else if (PyList_Append(list, value) < 0) {
            failed = true;
            break;
        } else {
            Py_DECREF(value);
        }
    }
    if (failed) {
        // `stored` is the index of the store that failed, whose value was not consumed. With three
        // lists and a failure at index 1, values 1 and 2 are released here and only list 0 is
        // undone below.
        for (std::size_t j = stored; j < count; ++j) Py_DECREF(values[j]);
        PyObject *type, *error, *traceback;
        // The error is set aside because the undo can run destructors and clears errors of its
        // own.
        PyErr_Fetch(&type, &error, &traceback);
        // The undo runs backwards, which matters when one list is passed twice. For an empty list
        // given values a and b, a is appended and b replaces it; undoing puts a back first and
        // then removes it.
        while (stored > 0) {
            --stored;
            PyObject* list = lists[stored];
            // A non-null `previous` marks a replaced element, null an appended one. The old
            // element is back in its slot before the taken one is released, so a destructor sees
            // the list restored.
            if (previous[stored] != nullptr) {
                PyObject* taken = PyList_GET_ITEM(list, 0);
                PyList_SET_ITEM(list, 0, previous[stored]);
                previous[stored] = nullptr;
                Py_DECREF(taken);
            } else {
                (void)PyList_SetSlice(list, 0, 1, nullptr);
                PyErr_Clear();
            }
        }
        PyErr_Restore(type, error, traceback);
        return -1;
    }
    for (std::size_t j = 0; j < count; ++j) Py_XDECREF(previous[j]);
    return 0;
}

#ifdef VELMORA_TEST_HOOKS
bool injected_out_store_failure(std::size_t position) {
    const char* setting = std::getenv("VELMORA_TEST_FAIL_OUT_STORE");
    if (setting == nullptr || *setting == '\0') return false;
    // Text that is not a number is read as 0, and since positions start at 1 it makes no store
    // fail.
    return std::strtoul(setting, nullptr, 10) == position;
}
#endif

}  // namespace velmora
