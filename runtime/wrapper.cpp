// The shared slots and members of the wrapper types.
#include "runtime/wrapper.h"

#include "host/delegates.h"
#include "host/interned.h"
#include "host/siblings.h"
#include "runtime/type_marks.h"

namespace velmora {

namespace {

// Saves the pending error (if any) for the length of a scope and restores
// it afterwards; an error raised inside the scope is reported as unraisable.
class KeepPendingError {
public:
    // PyErr_Fetch clears the error indicator, so the PyErr_Occurred() checks made inside the scope
    // see only errors raised there. The three references are owned here until PyErr_Restore takes
    // them back.
    explicit KeepPendingError(PyObject* unraisable_context)
        : context_(unraisable_context) {
        PyErr_Fetch(&type_, &value_, &traceback_);
    }
    ~KeepPendingError() {
        // The report must come before the restore: PyErr_Restore overwrites whatever is pending,
        // so an error from inside the scope would vanish unreported. When nothing was pending on
        // entry, the three nulls restored here leave the indicator clear.
        if (PyErr_Occurred()) PyErr_WriteUnraisable(context_);
        PyErr_Restore(type_, value_, traceback_);
    }
    KeepPendingError(const KeepPendingError&) = delete;
    KeepPendingError& operator=(const KeepPendingError&) = delete;

private:
    PyObject* context_;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
};

// The kind picks the binding that frees the handle, value-type or object; a zero handle means
// there is nothing to free.
void release_handle_of_kind(std::int32_t kind, ClrHandle handle) {
    if (handle == 0) return;
    if (kind == kValueWrapper) {
        call_free_instance_stc(ExchangeHost_api(), handle);
    } else {
        call_free_instance(ExchangeHost_api(), handle);
    }
}

void wrapper_dealloc(PyObject* self, std::int32_t kind) {
    ClrHandle handle = wrapper_handle(self);
    if (handle != 0) {
        // The object is going away: nothing may refer to it in a report.
        KeepPendingError keep(nullptr);
        release_handle_of_kind(kind, handle);
        // Zeroed once released, so the object never carries a freed handle into tp_free.
        set_wrapper_handle(self, 0);
    }
    Py_TYPE(self)->tp_free(self);
}

// The .NET side is asked only for equality; != is the negation of that answer. The operand starts
// as the null handle and is filled from `other`, where None is accepted too.
PyObject* wrapper_richcompare(PyObject* self, PyObject* other, int op, bool value_type) {
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    if (other == self) {
        if (op == Py_EQ) Py_RETURN_TRUE;
        Py_RETURN_FALSE;
    }
    HandleArg operand = {0, 0};
    if (!read_handle_arg_or_none(other, &operand)) Py_RETURN_NOTIMPLEMENTED;
    const ObjectHostApi& api = ObjectHost_api();
    const std::uint8_t equal = value_type
                                   ? call_is_equals_of_stc(api, wrapper_handle(self), &operand)
                                   : call_is_equals_of_obj(api, wrapper_handle(self), &operand);
    // The returned byte has no value reserved for failure, so a pending Python error is the only
    // sign that the call failed; the byte is ignored then.
    if (PyErr_Occurred()) return nullptr;
    // Any nonzero byte means equal.
    const bool result = (op == Py_EQ) ? (equal != 0) : (equal == 0);
    return PyBool_FromLong(result ? 1 : 0);
}

// A result of -1 tells Python that hashing failed, so it is returned only with an error pending. A
// genuine .NET hash of -1 becomes -2, while 7 stays 7.
Py_hash_t wrapper_hash(PyObject* self, bool value_type) {
    const ObjectHostApi& api = ObjectHost_api();
    const std::int32_t hash = value_type ? call_get_hash_of_stc(api, wrapper_handle(self))
                                         : call_get_hash_of_obj(api, wrapper_handle(self));
    if (PyErr_Occurred()) return -1;
    if (hash == -1) return -2;
    return static_cast<Py_hash_t>(hash);
}

// Gets the text through an out slot whose reference belongs to this function: it is either
// returned to the caller or dropped. Result 1 promises a str; another result without an error
// falls back to the type name and address.
PyObject* repr_text(PyObject* self, bool value_type) {
    const ObjectHostApi& api = ObjectHost_api();
    PyObjectRef slot = nullptr;
    const std::int32_t result = value_type ? call_to_string_of_stc(api, wrapper_handle(self), &slot)
                                           : call_to_string_of_obj(api, wrapper_handle(self), &slot);
    PyObject* text = static_cast<PyObject*>(slot);
    // The slot may have been filled before the error was raised, hence the drop here.
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    if (result == 1) {
        if (text != nullptr && PyUnicode_Check(text)) return text;
        Py_XDECREF(text);
        PyErr_SetString(PyExc_SystemError,
                        "ToStringOfObj reported a text but handed over no string");
        return nullptr;
    }
    Py_XDECREF(text);
    return PyUnicode_FromFormat("<%s object at %p>", Py_TYPE(self)->tp_name, self);
}

PyObject* wrapper_repr(PyObject* self, bool value_type) {
    if (!PyErr_Occurred()) return repr_text(self, value_type);
    // repr_text takes a pending error for a failure of its own call, so an older error has to be
    // set aside first. The return value is computed before `keep` is destroyed; if repr_text fails
    // here, its error is reported as unraisable and the older one is pending again.
    KeepPendingError keep(interned().FormatCallbackException);
    return repr_text(self, value_type);
}

// The type handle received is owned here until wrap_reflection_type gets it; the paths that return
// earlier free it themselves.
PyObject* get_type_of(PyObject* self, bool value_type) {
    const ObjectHostApi& api = ObjectHost_api();
    ClrHandle type_handle = 0;
    const std::int32_t result = value_type ? call_get_stc_type(api, wrapper_handle(self), &type_handle)
                                           : call_get_obj_type(api, wrapper_handle(self), &type_handle);
    if (PyErr_Occurred() || result == 0) {
        if (type_handle != 0) call_free_instance(ExchangeHost_api(), type_handle);
        // A null return needs an exception, so a zero result that came without one gets a
        // SystemError.
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "get_type() failed without an error");
        }
        return nullptr;
    }
    // A nonzero answer hands the slot on as it was left: the Type builder
    // answers a null handle itself.
    if (wrap_reflection_type == nullptr) {
        call_free_instance(ExchangeHost_api(), type_handle);
        PyErr_SetString(PyExc_SystemError, "get_type(): the reflection types are not loaded");
        return nullptr;
    }
    return wrap_reflection_type(type_handle);
}

}  // namespace

// The new handle is stored before the old one is released, so the object does not refer to a freed
// handle during the release. With old 5 and new 9, 9 is stored and 5 freed; with old 5 and new 5
// nothing is freed, since the object still uses it.
void replace_wrapper_handle(PyObject* object, ClrHandle handle) {
    const ClrHandle old = wrapper_handle(object);
    set_wrapper_handle(object, handle);
    if (old != 0 && old != handle) {
        std::int32_t kind = kReferenceWrapper;
        // The deallocator is asked first and the marker only when that gives no answer; if neither
        // sets a kind, the handle is released as a reference-type one.
        if (!wrapper_kind_by_dealloc(object, &kind)) wrapper_kind_by_marker(object, &kind);
        release_handle_of_kind(kind, old);
    }
}

void class_wrapper_dealloc(PyObject* self) { wrapper_dealloc(self, kReferenceWrapper); }
void struct_wrapper_dealloc(PyObject* self) { wrapper_dealloc(self, kValueWrapper); }

PyObject* class_wrapper_richcompare(PyObject* self, PyObject* other, int op) {
    return wrapper_richcompare(self, other, op, false);
}
PyObject* struct_wrapper_richcompare(PyObject* self, PyObject* other, int op) {
    return wrapper_richcompare(self, other, op, true);
}

Py_hash_t class_wrapper_hash(PyObject* self) { return wrapper_hash(self, false); }
Py_hash_t struct_wrapper_hash(PyObject* self) { return wrapper_hash(self, true); }

PyObject* class_wrapper_repr(PyObject* self) { return wrapper_repr(self, false); }
PyObject* struct_wrapper_repr(PyObject* self) { return wrapper_repr(self, true); }

int no_constructor_init(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return -1;
}

PyObject* return_self(PyObject* self, PyObject*) {
    Py_INCREF(self);
    return self;
}

PyObject* return_self_iter(PyObject* self) {
    Py_INCREF(self);
    return self;
}

// None is false to the with statement, so an exception raised in its body goes on propagating
// after the dispose.
PyObject* dispose_on_exit(PyObject* self, PyObject*) {
    call_dispose(ObjectHost_api(), wrapper_handle(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* class_get_type(PyObject* self, PyObject*) { return get_type_of(self, false); }
PyObject* struct_get_type(PyObject* self, PyObject*) { return get_type_of(self, true); }

PyObject* cast_from_not_castable(PyObject*, PyObject*) {
    if (build_cast_result == nullptr) {
        PyErr_SetString(PyExc_SystemError, "_cast_from(): the cast-result builder is not loaded");
        return nullptr;
    }
    return build_cast_result(0, nullptr);
}

PyObject* static_class_is_assignable(PyObject*, PyObject*) { Py_RETURN_FALSE; }

ReleaseUnclaimedHandle::~ReleaseUnclaimedHandle() {
    // A claimed handle belongs to its new owner, and zero stands for no handle; neither is freed
    // here.
    if (handed_over_ == 0 && handle_ != 0) call_free_instance(ExchangeHost_api(), handle_);
}

}  // namespace velmora
