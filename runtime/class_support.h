// The shared pieces of the per-class binding family: the functions that
// every generated wrapper type (tools/bindgen) calls, so that the
// generated code per member is only its parse, its delegate call and its
// result.
//
//   tp_new            class_new<Check>: the status check, then handle 0
//   overloads         OverloadErrors: the kept messages of failed parses
//   converters        pending_from_py (the class converters are in family.h)
//   results           the *_result functions: a pending error after the
//                     delegate fails the call and releases what it handed out
//   properties        refuse_property_delete
//   type objects      make_class_type
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <vector>

#include "runtime/buffers.h"
#include "velmora/clr_abi.h"

namespace velmora {

// A byte[] argument that releases its buffer when the overload attempt
// ends (after a failed parse as after the call).
struct ScopedBufferArg {
    BufferArg arg;
    ScopedBufferArg() { init_buffer_arg(&arg); }
    ~ScopedBufferArg() { release_buffer_arg(&arg); }
    ScopedBufferArg(const ScopedBufferArg&) = delete;
    ScopedBufferArg& operator=(const ScopedBufferArg&) = delete;
};

// tp_new of every generated wrapper type: the status check of the type
// (true: its TypeError is raised), then a new object with handle 0; the
// object of a stream class starts open.
//
// The check is what makes every delegate of a table safe to call through:
// no wrapper exists before its type's status passed, and that status covers
// the tables of its base classes and of the interfaces whose members it
// repeats (the generator refuses a description whose referenced list
// misses one), so instance members call their delegates unguarded.
PyObject* checked_wrapper_new(PyTypeObject* type, bool (*check)(), bool stream);

template <bool (*Check)(), bool Stream = false>
PyObject* class_new(PyTypeObject* type, PyObject*, PyObject*) {
    return checked_wrapper_new(type, Check, Stream);
}

// The pending error's value, a new reference (type and traceback dropped,
// the error cleared); a TypeError's when nothing is pending.
PyObject* take_error_value();

// A .NET exception raised while an argument converted (inside the
// btp_IsAssignable a converter asks): the converter notes it, and an
// overload walk that finds it noted after a failed parse fails the call with
// that error instead of keeping it as one refused attempt and going on.
// take_conversion_raised() answers whether one was noted since the last
// take and forgets it.
void note_conversion_raised();
bool take_conversion_raised();

// The messages of the overloads that did not parse, in overload order.
// keep() takes the pending error (its value is kept, type and traceback
// dropped); clear() forgets what was kept; raise() raises TypeError whose
// single argument is the list of str() of the kept values.  Keeping past
// the in-place ones allocates: when that fails, the value is dropped, the
// rest are no longer kept (none is deferred any more), and raise() raises
// MemoryError instead; an overload that takes the call still runs.  No C++
// exception leaves these functions.
class OverloadErrors {
public:
    OverloadErrors() = default;
    ~OverloadErrors() { clear(); }
    OverloadErrors(const OverloadErrors&) = delete;
    OverloadErrors& operator=(const OverloadErrors&) = delete;

    void keep();
    // Keeps a value taken already (an overload attempt's error slot).
    void adopt(PyObject* value);
    // Reserves the place of an overload that takes fewer arguments than
    // were given: the parser would refuse it before converting anything,
    // so its message is only made (fill) when no overload takes the call.
    void defer();
    bool deferred(std::size_t position) const {
        return !out_of_memory_ && position < count_ && at(position) == nullptr;
    }
    // Takes the pending error into a reserved place.
    void fill(std::size_t position);
    void clear();
    // Always null (for `return errors.raise();`).
    PyObject* raise();
    // The same for functions that return -1 on failure.
    int raise_int() {
        raise();
        return -1;
    }

private:
    // Most members have few overloads: the first ones are kept in place.
    static constexpr std::size_t kInPlace = 8;
    PyObject* in_place_[kInPlace] = {};
    std::size_t count_ = 0;
    std::vector<PyObject*> more_;
    // A push could not allocate: what was kept no longer matches the
    // overloads.
    bool out_of_memory_ = false;

    PyObject* at(std::size_t i) const { return i < kInPlace ? in_place_[i] : more_[i - kInPlace]; }
    PyObject*& slot(std::size_t i) { return i < kInPlace ? in_place_[i] : more_[i - kInPlace]; }
    void push(PyObject* value);
};

// The number of arguments of a call (positional and keyword).
inline Py_ssize_t argument_count(PyObject* args, PyObject* kwargs) {
    return (args != nullptr ? PyTuple_GET_SIZE(args) : 0) + (kwargs != nullptr ? PyDict_Size(kwargs) : 0);
}

// ---------------------------------------------------------------------------
// "O&" converters.  Each returns 1 with the target filled, or 0 with a
// TypeError "can't build <name> value from '<type of object>'" (or the
// TypeError of the failed status check) pending.

// The converter of a parameter whose class is not bound yet (its module
// comes later): None gives the null handle when `accepts_none`, everything
// else is refused with the class's "can't build" text.  Target: ClrHandle
// or HandleArg (zeroed either way: the null handle).
int pending_from_py(PyObject* object, const char* name, bool accepts_none);

// ---------------------------------------------------------------------------
// Results, called right after the delegate.  Each fails (null) when a
// Python error is pending after the call, releasing the handle the
// delegate handed out.

// The ready Python object a delegate built (str, bytes, object values):
// returned as it is; a null object without an error: SystemError naming
// the delegate.
PyObject* object_result(PyObjectRef result, const char* delegate);
// None, a float, an int, a bool: only the pending-error test.
PyObject* none_result();
PyObject* double_result(double value);
PyObject* int_result(long long value);
PyObject* uint_result(unsigned long long value);
PyObject* bool_result(std::uint8_t value);
// A .NET Char: a str of that one UTF-16 unit.
PyObject* char_result(std::uint16_t value);
// An enumeration: the member of the value (`wrap` is <Enum>_wrap).
PyObject* enum_result(std::int32_t value, PyObject* (*wrap)(std::int32_t));
// A class or value type: a wrapper of exactly `type` (None for 0).
PyObject* class_result(ClrHandle handle, PyTypeObject* type);
// An interface: the registered class of the runtime type when it lists the
// interface, else the interface type (None for a null handle).
PyObject* interface_result(const InterfaceResult& result, PyTypeObject* type);
// A stream: wrap_stream_result with the declared stream type.
PyObject* stream_result(const ResultRecord& result, PyTypeObject* declared);
// A class whose module is not bound yet: None for a null handle; any
// other handle is released and NotImplementedError "the <name> class is not
// available yet" raised.
PyObject* pending_result(ClrHandle handle, const char* name);
// A constructor's handle: stored into `self` (0, -1 after releasing it
// when an error is pending; SystemError for a null handle).
int store_constructed(PyObject* self, ClrHandle handle, const char* delegate);

// ---------------------------------------------------------------------------

// The setter of every writable property when the attribute is deleted:
// TypeError "can't delete the '<name>' property of '<type>' objects", -1.
int refuse_property_delete(PyObject* self, const char* name);

// The kinds of generated wrapper types.
enum class WrapperKind {
    reference,  // class_wrapper_* slots
    value,      // struct_wrapper_* slots
    stream,     // derived from _StreamWrapper: its layout, its slots inherited
};

// A static type object of the WrapperObject layout: the shared slots of
// its kind, not subclassable from Python.
PyTypeObject make_class_type(const char* name, WrapperKind kind, PyTypeObject* base,
                             PyMethodDef* methods, PyGetSetDef* getset, newfunc new_function,
                             initproc init);

}  // namespace velmora
