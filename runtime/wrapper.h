// The wrapper object: the layout of every Python type that stands for a
// .NET type.  The object owns one .NET handle (0: none) and releases it
// exactly once, in its deallocator.
//
// Two sets of shared slots serve the two kinds of wrapper types: the class_*
// slots for reference-type wrappers (a .NET class or interface, released and
// compared through the object bindings of the host services) and the
// struct_* slots for value-type wrappers (a .NET struct, through the
// value-type bindings).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

struct WrapperObject {
    PyObject_HEAD
    ClrHandle handle;
};

// _StreamWrapper and the stream classes derived from it add a closed flag.
struct StreamWrapperObject {
    WrapperObject base;
    std::int32_t closed;
};

inline ClrHandle wrapper_handle(PyObject* object) {
    return reinterpret_cast<WrapperObject*>(object)->handle;
}

inline void set_wrapper_handle(PyObject* object, ClrHandle handle) {
    reinterpret_cast<WrapperObject*>(object)->handle = handle;
}

// The kinds a wrapper can be of, as handed to .NET in HandleArg.kind.
inline constexpr std::int32_t kReferenceWrapper = 0;
inline constexpr std::int32_t kValueWrapper = 1;

// Stores `handle` into a wrapper that may already hold one (a constructor
// run again on the same object): the old handle is released first, through
// the binding of the wrapper's kind (read from its deallocator).
void replace_wrapper_handle(PyObject* object, ClrHandle handle);

// ---------------------------------------------------------------------------
// Object slots.

// tp_dealloc: releases a nonzero handle (FreeInstance, object or value-type
// binding), then frees the object with the type's tp_free.  An error pending
// on entry survives; an error raised by the release is reported as
// unraisable.
void class_wrapper_dealloc(PyObject* self);
void struct_wrapper_dealloc(PyObject* self);

// tp_richcompare: == and != only (NotImplemented otherwise); an object
// equals itself without asking .NET; None is the null handle; another
// operand must be one of our wrappers, else NotImplemented.
PyObject* class_wrapper_richcompare(PyObject* self, PyObject* other, int op);
PyObject* struct_wrapper_richcompare(PyObject* self, PyObject* other, int op);

// tp_hash: the .NET hash, -1 mapped to -2.
Py_hash_t class_wrapper_hash(PyObject* self);
Py_hash_t struct_wrapper_hash(PyObject* self);

// tp_repr: the .NET text, else "<type object at address>".  An error pending
// on entry is pending again on return.
PyObject* class_wrapper_repr(PyObject* self);
PyObject* struct_wrapper_repr(PyObject* self);

// tp_init of every wrapper type without a public constructor: TypeError
// "type has no available constructor".
int no_constructor_init(PyObject* self, PyObject* args, PyObject* kwargs);

// tp_new of the wrapper types that are made only by wrapping a handle: the
// type's status check, then an object with handle 0; the arguments go to
// the generic allocation and nowhere else.
template <bool (*Check)()>
PyObject* checked_wrapper_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (Check()) return nullptr;
    PyObject* object = PyType_GenericNew(type, args, kwargs);
    if (object == nullptr) return nullptr;
    set_wrapper_handle(object, 0);
    return object;
}

// ---------------------------------------------------------------------------
// Shared members.

// __enter__ (METH_NOARGS): the object itself.
PyObject* return_self(PyObject* self, PyObject* unused);
// The same as a tp_iter slot.
PyObject* return_self_iter(PyObject* self);
// __exit__ (METH_VARARGS, arguments ignored): ObjectHost Dispose; the
// wrapper keeps its handle.
PyObject* dispose_on_exit(PyObject* self, PyObject* args);
// get_type (METH_NOARGS): the System.Type of the object, as a reflection
// Type wrapper.
PyObject* class_get_type(PyObject* self, PyObject* unused);
PyObject* struct_get_type(PyObject* self, PyObject* unused);
// _cast_from (METH_O, instance or static): always the not-castable result.
PyObject* cast_from_not_castable(PyObject* self, PyObject* argument);
// _is_assignable (METH_O | METH_STATIC) of static classes: always False.
PyObject* static_class_is_assignable(PyObject* self, PyObject* argument);

// ---------------------------------------------------------------------------
// Scope-exit release records for code that produces several owned results
// before handing them over.  Each releases what was not handed over when the
// scope is left.

// A .NET object handle, released with FreeInstance unless claimed.
class ReleaseUnclaimedHandle {
public:
    explicit ReleaseUnclaimedHandle(ClrHandle handle = 0) : handle_(handle) {}
    ~ReleaseUnclaimedHandle();
    ReleaseUnclaimedHandle(const ReleaseUnclaimedHandle&) = delete;
    ReleaseUnclaimedHandle& operator=(const ReleaseUnclaimedHandle&) = delete;

    ClrHandle& handle() { return handle_; }
    // Hands the handle over: the record no longer releases it.
    ClrHandle claim() {
        handed_over_ = 1;
        return handle_;
    }

private:
    ClrHandle handle_;
    std::uint64_t handed_over_ = 0;
};

// A Python reference (null allowed), dropped unless claimed.
class ReleaseUnclaimedRef {
public:
    explicit ReleaseUnclaimedRef(PyObject* object = nullptr) : object_(object) {}
    ~ReleaseUnclaimedRef() {
        if (handed_over_ == 0) Py_XDECREF(object_);
    }
    ReleaseUnclaimedRef(const ReleaseUnclaimedRef&) = delete;
    ReleaseUnclaimedRef& operator=(const ReleaseUnclaimedRef&) = delete;

    PyObject*& get() { return object_; }
    PyObject* claim() {
        handed_over_ = 1;
        return object_;
    }

private:
    PyObject* object_;
    std::uint64_t handed_over_ = 0;
};

// N Python references (nulls allowed); the first `count` have been handed
// over, the rest are dropped (last first).
template <std::size_t N>
class ReleaseUnclaimedGroup {
public:
    ReleaseUnclaimedGroup() = default;
    ~ReleaseUnclaimedGroup() {
        for (std::size_t i = N; i > count_; --i) Py_XDECREF(objects_[i - 1]);
    }
    ReleaseUnclaimedGroup(const ReleaseUnclaimedGroup&) = delete;
    ReleaseUnclaimedGroup& operator=(const ReleaseUnclaimedGroup&) = delete;

    PyObject*& operator[](std::size_t i) { return objects_[i]; }
    // Hands over the first `count` references.
    void set_handed_over(std::uint64_t count) { count_ = count < N ? count : N; }

private:
    PyObject* objects_[N] = {};
    std::uint64_t count_ = 0;
};

using ReleaseUnclaimedPair = ReleaseUnclaimedGroup<2>;
using ReleaseUnclaimedTriple = ReleaseUnclaimedGroup<3>;

}  // namespace velmora
