// The host bridge's part of the host start, and the callbacks through which
// the .NET side raises and takes Python errors, builds Python values and
// manages Python references.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "host/host_start.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "host/clr_host.h"
#include "host/delegates.h"
#include "host/interned.h"
#include "host/str_view.h"

namespace velmora {

namespace {

// A new reference to an interned string, or to a fresh one when the table
// has not been filled (null only when even that fails).
PyObject* interned_ref(PyObject* slot, const char* text) {
    // The table's reference is borrowed, so it is raised here; callers release the result the same
    // way whichever branch made it.
    if (slot != nullptr) {
        Py_INCREF(slot);
        return slot;
    }
    return PyUnicode_FromString(text);
}

// Writes the pending exception to the unraisable hook with the object
// "FormatCallbackException"; nothing is pending afterwards.
void write_unraisable() {
    PyObject* where = interned_ref(interned().FormatCallbackException, "FormatCallbackException");
    if (where == nullptr) {
        // Creating the object failed; the error that was pending is lost
        // either way, so report without an object.
        PyErr_WriteUnraisable(nullptr);
        return;
    }
    PyErr_WriteUnraisable(where);
    Py_DECREF(where);
}

// A pending exception taken out of the interpreter, normalised.
struct TakenError {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;

    void release() {
        Py_CLEAR(type);
        Py_CLEAR(value);
        Py_CLEAR(traceback);
    }
};

TakenError take_error() {
    TakenError error;
#if PY_VERSION_HEX >= 0x030C0000
    // From 3.12 the interpreter holds a single, already normalised exception. The type is borrowed
    // from it and needs its own reference, while the traceback getter already returns a new one.
    // With nothing pending the three fields stay null.
    PyObject* exception = PyErr_GetRaisedException();
    if (exception != nullptr) {
        error.type = reinterpret_cast<PyObject*>(Py_TYPE(exception));
        Py_INCREF(error.type);
        error.value = exception;
        error.traceback = PyException_GetTraceback(exception);
    }
#else
    PyErr_Fetch(&error.type, &error.value, &error.traceback);
    // Older interpreters may hold the value as a bare argument or as null; normalising makes it an
    // instance of the type, which the formatting code relies on.
    if (error.type != nullptr) PyErr_NormalizeException(&error.type, &error.value, &error.traceback);
#endif
    return error;
}

// Makes a taken error pending again; the references go back to the
// interpreter.
void restore_error(TakenError& error) {
#if PY_VERSION_HEX >= 0x030C0000
    if (error.value != nullptr) {
        // The interpreter takes over this reference, so the field is nulled without a release. The
        // type and traceback are extra references, as the exception carries both itself, and are
        // dropped below.
        PyErr_SetRaisedException(error.value);
        error.value = nullptr;
    }
    Py_CLEAR(error.type);
    Py_CLEAR(error.traceback);
#else
    PyErr_Restore(error.type, error.value, error.traceback);
    error.type = error.value = error.traceback = nullptr;
#endif
}

// The traceback module's text of an exception, or null with an error.
PyObject* format_with_traceback_module(PyObject* type, PyObject* value, PyObject* traceback) {
    PyObject* module = PyImport_ImportModule("traceback");
    if (module == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_Format(PyExc_ImportError,
                         "Unable to import the specified module %s. The module not found or errors "
                         "occurred while initializing it.",
                         "traceback");
        }
        return nullptr;
    }
    // The choice of function and the argument count in the call below must agree: format_exception
    // gets type, value and traceback, format_exception_only just type and value.
    PyObject* name = traceback != nullptr
                         ? interned_ref(interned().format_exception, "format_exception")
                         : interned_ref(interned().format_exception_only, "format_exception_only");
    if (name == nullptr) {
        Py_DECREF(module);
        return nullptr;
    }
    PyObject* function = PyObject_GetAttr(module, name);
    Py_DECREF(name);
    Py_DECREF(module);
    if (function == nullptr) return nullptr;
    PyObject* lines = traceback != nullptr
                          ? PyObject_CallFunctionObjArgs(function, type, value, traceback, nullptr)
                          : PyObject_CallFunctionObjArgs(function, type, value, nullptr);
    Py_DECREF(function);
    if (lines == nullptr) return nullptr;
    PyObject* separator = interned_ref(interned().empty, "");
    if (separator == nullptr) {
        Py_DECREF(lines);
        return nullptr;
    }
    PyObject* text = PyUnicode_Join(separator, lines);
    Py_DECREF(separator);
    Py_DECREF(lines);
    return text;
}

// Keeps the shutdown handler from being registered again when open_host runs more than once. It is
// read and written without a lock of its own.
bool g_exit_shutdown_registered = false;

void register_exit_shutdown() {
    if (g_exit_shutdown_registered) return;
    g_exit_shutdown_registered = true;
    if (Py_AtExit(&shutdown_host_at_exit) != 0) {
        // The interpreter's table is full: fall back to the C library's exit
        // handlers.  Registered now, after the host library and the runtime
        // were loaded, it runs before their own static destructors.
        std::atexit(&shutdown_host_at_exit);
    }
}

// Has static storage, so the pointer given out by get_object_api_callbacks stays valid for the
// life of the process.
const ObjectApiCallbacks object_api_callbacks = {
    &get_none,
    &incref_object,
    &decref_object,
    nullptr,
};

}  // namespace

ExchangeHostApi* open_host(const char* assembly_name, const char* family_prefix) {
    try {
        // A failed start arrives as a C++ exception and is turned into a TypeError with its text.
        // A null prefix is passed on as an empty one, since a string cannot be built from a null
        // pointer.
        get_clr_host(family_prefix != nullptr ? family_prefix : "");
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_TypeError, error.what());
        return nullptr;
    }
    // Comes after the runtime has started, so a failed start registers nothing, and before the
    // binding, so a runtime whose binding fails is still shut down at exit.
    register_exit_shutdown();

    ExchangeHostApi& api = ExchangeHost_api();
    // Runs on each call, so a later start with another assembly name rebinds the same process-wide
    // record.
    if (!bind_exchange_host(api, assembly_name)) {
        PyErr_SetString(PyExc_TypeError, api.failure_text.c_str());
        return nullptr;
    }
    return &api;
}

int init_host_services(ExchangeHostApi& api) {
    // The delegate reports failure only by leaving a Python exception through the callbacks, so
    // these must be registered before this call and the error indicator checked right after it.
    api.InitServices();
    if (PyErr_Occurred()) return -1;

    // The first call binds the delegates. A failure is remembered in the record, so later runs
    // raise the same TypeError again without another attempt.
    ObjectHostApi& object_api = ObjectHost_api();
    if (object_api.failed) {
        PyErr_SetString(PyExc_TypeError, object_api.failure_text.c_str());
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Error callbacks

void raise_proxy_error(PyObjectRef first_text, PyObjectRef second_text) {
    PyObject* first = static_cast<PyObject*>(first_text);
    PyObject* second = static_cast<PyObject*>(second_text);
    // Each part is a str; anything else shows as its str(), and a part that
    // is missing or cannot be shown as "<unknown>".
    auto part = [](PyObject* text) -> PyObject* {
        if (text != nullptr && PyUnicode_Check(text)) {
            Py_INCREF(text);
            return text;
        }
        if (text != nullptr) {
            if (PyObject* shown = PyObject_Str(text)) return shown;
            PyErr_Clear();
        }
        return interned_ref(interned().unknown, "<unknown>");
    };
    PyObject* first_part = part(first);
    PyObject* second_part = part(second);
    // With "Load" and a null second text the message is "Proxy error(Load): <unknown>". If a part
    // is null, the error that stopped it from being made stays pending instead.
    if (first_part != nullptr && second_part != nullptr) {
        PyErr_Format(PyExc_RuntimeError, "Proxy error(%U): %U", first_part, second_part);
    }
    Py_XDECREF(first_part);
    Py_XDECREF(second_part);
    // The references handed in belong to this function and are released on both paths; the parts
    // above hold their own.
    Py_XDECREF(first);
    Py_XDECREF(second);
}

PyObjectRef format_error_fallback(PyObjectRef type_ref, PyObjectRef value_ref, PyObjectRef traceback_ref) {
    PyObject* type = static_cast<PyObject*>(type_ref);
    PyObject* value = static_cast<PyObject*>(value_ref);
    PyObject* traceback = static_cast<PyObject*>(traceback_ref);
    // The three arguments are only borrowed: format_pending_error still owns them and releases
    // them afterwards.
    if (type == nullptr) return nullptr;

    PyObject* name = nullptr;
    if (PyObject* qualname_key = interned_ref(interned().qualname, "__qualname__")) {
        PyObject* qualname = PyObject_GetAttr(type, qualname_key);
        Py_DECREF(qualname_key);
        // Only a str may go on to the %U formats below. A __qualname__ of another kind is dropped
        // and a failed lookup is cleared; both then fall back to str() of the type.
        if (qualname != nullptr && PyUnicode_Check(qualname)) {
            name = qualname;
        } else if (qualname != nullptr) {
            Py_DECREF(qualname);
        } else {
            PyErr_Clear();
        }
    } else {
        PyErr_Clear();
    }
    if (name == nullptr) {
        name = PyObject_Str(type);
        if (name == nullptr) return nullptr;
    }

    PyObject* text = nullptr;
    if (value != nullptr) {
        PyObject* value_text = PyObject_Str(value);
        // A value whose str() fails ends the attempt with that error pending, whereas a traceback
        // that cannot be shown is merely left out.
        if (value_text == nullptr) {
            Py_DECREF(name);
            return nullptr;
        }
        PyObject* traceback_text = nullptr;
        if (traceback != nullptr) {
            traceback_text = PyObject_Str(traceback);
            if (traceback_text == nullptr) PyErr_Clear();
        }
        // A ValueError("bad") without a traceback gives "ValueError: bad"; traceback text, when
        // there is any, follows on a new line.
        if (traceback_text != nullptr && PyUnicode_GetLength(traceback_text) > 0) {
            text = PyUnicode_FromFormat("%U: %U\n%U", name, value_text, traceback_text);
        } else {
            text = PyUnicode_FromFormat("%U: %U", name, value_text);
        }
        Py_XDECREF(traceback_text);
        Py_DECREF(value_text);
    } else {
        text = PyUnicode_FromFormat("%U:", name);
    }
    Py_DECREF(name);
    return text;
}

std::int32_t format_pending_error(PyObjectRef* out_text, StrView* out_view) {
    // Tells "nothing was pending" apart from nothing: both this and a failed formatting answer -1,
    // and the out slots are left untouched.
    if (!PyErr_Occurred()) return -1;

    // The exception is lifted out first because importing and calling Python code with an error
    // pending would confuse the checks that follow.
    TakenError error = take_error();
    PyObject* text = nullptr;
    bool module_failed = false;
    TakenError aside;
    if (error.value != nullptr) {
        text = format_with_traceback_module(error.type, error.value, error.traceback);
        if (text == nullptr) {
            module_failed = true;
            // The formatter's own error is set aside for the same reason: the fallback has to
            // start with nothing pending. It is settled near the end.
            aside = take_error();
        }
    }
    if (text == nullptr) {
        text = static_cast<PyObject*>(format_error_fallback(error.type, error.value, error.traceback));
    }
    error.release();

    std::int32_t result = -1;
    if (text != nullptr) {
        // On success the new reference passes to the caller through out_text. If a slot is null or
        // the view cannot be made, the text is released below and the answer stays -1.
        if (out_text != nullptr && out_view != nullptr && str_view_of(text, out_view)) {
            *out_text = text;
            result = 0;
        } else {
            Py_DECREF(text);
        }
    }
    // At most one problem is reported. A newer error, from the fallback or the view, wins and the
    // set-aside one is dropped; otherwise the set-aside one is made pending again. If importing
    // traceback fails but the fallback works, the caller gets 0 and the import error goes to the
    // unraisable hook.
    if (module_failed) {
        if (PyErr_Occurred()) {
            aside.release();
        } else {
            restore_error(aside);
        }
    }
    if (PyErr_Occurred()) write_unraisable();
    return result;
}

// ---------------------------------------------------------------------------
// Value builders

PyObjectRef build_py_str(const char16_t* data, std::int32_t length) {
    // A null pointer is accepted only with length 0, which stands for an empty text rather than an
    // error.
    if (length < 0 || (data == nullptr && length > 0)) {
        PyErr_Format(PyExc_SystemError, "invalid UTF-16 text handed to the string builder (length %d)",
                     static_cast<int>(length));
        return nullptr;
    }
    if (length == 0) return PyUnicode_FromStringAndSize("", 0);
    int byte_order = -1;  // little-endian; a byte-order mark stays in the text
    // The length counts 16-bit units and the decoder wants bytes, so 3 units become 6. Widening
    // before the multiplication matters on 64-bit builds: 1,500,000,000 units make 3,000,000,000
    // bytes, more than 32 signed bits hold. In strict mode an unpaired surrogate raises
    // UnicodeDecodeError.
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(length) * 2,
                                 "strict", &byte_order);
}

PyObjectRef build_py_str_unraisable(const char16_t* data, std::int32_t length) {
    PyObjectRef text = build_py_str(data, length);
    // The hook consumes the error, so the .NET caller sees just a null and later error checks are
    // not misled.
    if (text == nullptr && PyErr_Occurred()) write_unraisable();
    return text;
}

void* build_u16_string(const char16_t* data, std::int32_t length) {
    if (length < 0 || (data == nullptr && length > 0)) return nullptr;
    try {
        // An empty text yields an empty string object, not null, so the receiver can read null as
        // failure.
        return length == 0 ? new std::u16string() : new std::u16string(data, static_cast<std::size_t>(length));
    } catch (const std::exception&) {
        return nullptr;
    }
}

PyObjectRef build_py_bytes(const std::uint8_t* data, std::int32_t length) {
    if (length < 0 || (data == nullptr && length > 0)) {
        PyErr_Format(PyExc_SystemError, "invalid data handed to the bytes builder (length %d)",
                     static_cast<int>(length));
        return nullptr;
    }
    // Makes a mutable bytearray, not a bytes object, with its own copy, so the caller's buffer may
    // be reused after the return.
    return PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(length));
}

// ---------------------------------------------------------------------------
// Object reference operations

PyObjectRef get_none() {
    // The receiver gets a reference of its own, to be given back through decref_object like that
    // of another object.
    Py_INCREF(Py_None);
    return Py_None;
}

void incref_object(PyObjectRef object) { Py_XINCREF(static_cast<PyObject*>(object)); }

// Null is ignored. Dropping the last reference can run finalizers, and so arbitrary Python code,
// before this returns.
void decref_object(PyObjectRef object) { Py_XDECREF(static_cast<PyObject*>(object)); }

const ObjectApiCallbacks* get_object_api_callbacks() { return &object_api_callbacks; }

}  // namespace velmora
