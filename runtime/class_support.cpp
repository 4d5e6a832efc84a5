// The shared pieces of the per-class binding family (class_support.h).
#include "runtime/class_support.h"

#include <new>

#include "runtime/numbers.h"
#include "runtime/streams.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"
#include "runtime/wrapper.h"

namespace velmora {

// The status check comes before allocation, so a failed check leaves no object to undo. The handle
// starts at 0 and stays there until store_constructed fills it, so an object whose constructor
// failed still carries 0.
PyObject* checked_wrapper_new(PyTypeObject* type, bool (*check)(), bool stream) {
    if (check()) return nullptr;
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    set_wrapper_handle(object, 0);
    if (stream) mark_stream_open(object);
    return object;
}

// ---------------------------------------------------------------------------

PyObject* take_error_value() {
    // Normalizing matters because a fetched value may be a plain string or null rather than an
    // exception instance, and raise() later takes str() of it. The TypeError set when nothing is
    // pending ensures there is an error to fetch.
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "the arguments match no overload");
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return value;
}

namespace {
// Per thread, so an overload walk on one thread cannot pick up a conversion error noted on
// another.
thread_local bool conversion_raised = false;
}  // namespace

void note_conversion_raised() { conversion_raised = true; }

// Reading also resets, so one noted error is reported once. A flag nobody takes stays set and
// would be charged to the next walk on this thread.
bool take_conversion_raised() {
    const bool raised = conversion_raised;
    conversion_raised = false;
    return raised;
}

// Owns the reference from here on: it is stored, or dropped on both out-of-memory paths, so
// callers never release it themselves.
void OverloadErrors::push(PyObject* value) {
    if (out_of_memory_) {
        Py_XDECREF(value);
        return;
    }
    if (count_ < kInPlace) {
        in_place_[count_] = value;
    } else {
        try {
            more_.push_back(value);
        } catch (const std::bad_alloc&) {
            Py_XDECREF(value);
            out_of_memory_ = true;
            return;
        }
    }
    // Reached only after the value is stored, so every index below count_ is readable. The ninth
    // value, index 8, is more_[0].
    ++count_;
}

void OverloadErrors::keep() { push(take_error_value()); }

void OverloadErrors::adopt(PyObject* value) { push(value); }

// Null marks the reserved place. It cannot be confused with a kept message, because
// take_error_value supplies an exception even when none was pending.
void OverloadErrors::defer() { push(nullptr); }

// The error is taken before the place is tested, so the indicator ends up clear even when the
// value has nowhere to go, as after a failed allocation.
void OverloadErrors::fill(std::size_t position) {
    PyObject* value = take_error_value();
    if (deferred(position)) {
        slot(position) = value;
    } else {
        Py_XDECREF(value);
    }
}

// The in-place slots keep their old pointers; resetting count_ is what makes them unreachable.
// Resetting out_of_memory_ as well lets the object collect messages again.
void OverloadErrors::clear() {
    for (std::size_t i = count_; i > 0; --i) Py_XDECREF(at(i - 1));
    count_ = 0;
    more_.clear();
    out_of_memory_ = false;
}

// Builds the list first and sets the TypeError last, because a failure in str() or in the list
// must surface as its own error. Both paths empty the collection.
PyObject* OverloadErrors::raise() {
    if (out_of_memory_) {
        clear();
        return PyErr_NoMemory();
    }
    PyObject* list = PyList_New(0);
    for (std::size_t i = 0; list != nullptr && i < count_; ++i) {
        PyObject* value = at(i);
        // A place still deferred contributes an empty string, so list positions keep matching
        // overload order: kept, deferred, kept gives three entries with "" in the middle.
        PyObject* text = value != nullptr ? PyObject_Str(value) : PyUnicode_FromString("");
        if (text == nullptr || PyList_Append(list, text) < 0) {
            Py_XDECREF(text);
            Py_CLEAR(list);
            break;
        }
        Py_DECREF(text);
    }
    clear();
    if (list == nullptr) return nullptr;
    // A list, unlike a tuple, is not unpacked into constructor arguments, so the exception's args
    // holds exactly one item.
    PyErr_SetObject(PyExc_TypeError, list);
    Py_DECREF(list);
    return nullptr;
}

// ---------------------------------------------------------------------------

namespace {

int refuse(PyObject* object, const char* name) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name, Py_TYPE(object)->tp_name);
    return 0;
}

}  // namespace

// There is no target parameter, so accepting None writes nothing: the caller's target must already
// hold the null handle.
int pending_from_py(PyObject* object, const char* name, bool accepts_none) {
    if (accepts_none && object == Py_None) return 1;
    return refuse(object, name);
}

// ---------------------------------------------------------------------------

PyObject* object_result(PyObjectRef result, const char* delegate) {
    auto* object = static_cast<PyObject*>(result);
    // An object handed out together with an error is dropped, since the interpreter rejects a call
    // that returns a value while an exception is set.
    if (PyErr_Occurred()) {
        Py_XDECREF(object);
        return nullptr;
    }
    if (object == nullptr) {
        PyErr_Format(PyExc_SystemError, "%s returned no object", delegate);
        return nullptr;
    }
    return object;
}

PyObject* none_result() {
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// Failure is read from the error indicator and not from the value, because 0.0 is also a
// legitimate result. The integer, bool and char results follow the same rule.
PyObject* double_result(double value) {
    if (PyErr_Occurred()) return nullptr;
    return PyFloat_FromDouble(value);
}

PyObject* int_result(long long value) {
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(value);
}

PyObject* uint_result(unsigned long long value) {
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromUnsignedLongLong(value);
}

PyObject* bool_result(std::uint8_t value) {
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(value != 0);
}

PyObject* char_result(std::uint16_t value) {
    if (PyErr_Occurred()) return nullptr;
    return char_to_py(value);
}

PyObject* enum_result(std::int32_t value, PyObject* (*wrap)(std::int32_t)) {
    if (PyErr_Occurred()) return nullptr;
    return wrap(value);
}

// The declared type goes to the release as well as to the wrap, so both paths treat the handle as
// belonging to the same type.
PyObject* class_result(ClrHandle handle, PyTypeObject* type) {
    if (PyErr_Occurred()) {
        release_handle_for(type, handle);
        return nullptr;
    }
    return wrap_handle(handle, type);
}

PyObject* interface_result(const InterfaceResult& result, PyTypeObject* type) {
    if (PyErr_Occurred()) {
        release_handle_for(type, result.handle);
        return nullptr;
    }
    return wrap_polymorphic(result.handle, result.type_token, type);
}

PyObject* stream_result(const ResultRecord& result, PyTypeObject* declared) {
    if (PyErr_Occurred()) {
        // A Python stream (kind 2) is lent by the .NET object that keeps
        // it; only a .NET handle is the caller's to release.
        if (result.kind != 2) release_handle_for(declared, result.handle);
        return nullptr;
    }
    return wrap_stream_result(result, declared);
}

// The handle is released before either test, so no exit can leak it; afterwards its number is only
// compared with 0.
PyObject* pending_result(ClrHandle handle, const char* name) {
    // No wrapper takes the handle: released as an object handle (0 is none).
    release_handle_for(nullptr, handle);
    if (PyErr_Occurred()) return nullptr;
    // A null result is None, as the class's own wrap will give it.
    if (handle == 0) Py_RETURN_NONE;
    PyErr_Format(PyExc_NotImplementedError, "the %s class is not available yet", name);
    return nullptr;
}

// Releases by the object's actual type, and leaves the handle already in self untouched on
// failure. The results 0 and -1 are those tp_init expects.
int store_constructed(PyObject* self, ClrHandle handle, const char* delegate) {
    if (PyErr_Occurred()) {
        release_handle_for(Py_TYPE(self), handle);
        return -1;
    }
    if (handle == 0) {
        PyErr_Format(PyExc_SystemError, "%s returned no object", delegate);
        return -1;
    }
    replace_wrapper_handle(self, handle);
    return 0;
}

// Python calls a setter with a null value for `del obj.name`, so setters must come here before
// they convert the value.
int refuse_property_delete(PyObject* self, const char* name) {
    PyErr_Format(PyExc_TypeError, "can't delete the '%s' property of '%s' objects", name,
                 Py_TYPE(self)->tp_name);
    return -1;
}

// Returned by value and not yet ready: the caller has to keep it in lasting storage and run
// PyType_Ready before use, which also fills slots left null from the base.
PyTypeObject make_class_type(const char* name, WrapperKind kind, PyTypeObject* base,
                             PyMethodDef* methods, PyGetSetDef* getset, newfunc new_function,
                             initproc init) {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = kind == WrapperKind::stream ? sizeof(StreamWrapperObject) : sizeof(WrapperObject);
    type.tp_itemsize = 0;
    if (kind == WrapperKind::stream) {
        // Deallocation, repr, hash and comparison come from _StreamWrapper.
    } else if (kind == WrapperKind::value) {
        type.tp_dealloc = struct_wrapper_dealloc;
        type.tp_repr = struct_wrapper_repr;
        // Hash and comparison are set as a pair because PyType_Ready inherits them only when a
        // type defines neither; the stream branch relies on that.
        type.tp_hash = struct_wrapper_hash;
        type.tp_richcompare = struct_wrapper_richcompare;
    } else {
        type.tp_dealloc = class_wrapper_dealloc;
        type.tp_repr = class_wrapper_repr;
        type.tp_hash = class_wrapper_hash;
        type.tp_richcompare = class_wrapper_richcompare;
    }
    type.tp_flags = Py_TPFLAGS_DEFAULT;  // not a base type for Python classes
    type.tp_base = base;
    type.tp_methods = methods;
    type.tp_getset = getset;
    type.tp_new = new_function;
    type.tp_init = init;
    return type;
}

}  // namespace velmora
