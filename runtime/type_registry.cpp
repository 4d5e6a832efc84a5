// The type registry and the wrapping of returned handles.
#include "runtime/type_registry.h"

#include <memory>

#include "host/delegates.h"
#include "host/interned.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

// Releases a handle through the binding of its kind.  An error pending on
// entry survives; one raised by the release is reported as unraisable.
void release_handle(ClrHandle handle, bool value_type) {
    if (handle == 0) return;
    PyObject *type, *value, *traceback;
    // The caller's error is set aside before the call. Otherwise the PyErr_Occurred test below
    // would take it for one raised by the release and report it as unraisable.
    PyErr_Fetch(&type, &value, &traceback);
    if (value_type) {
        call_free_instance_stc(ExchangeHost_api(), handle);
    } else {
        call_free_instance(ExchangeHost_api(), handle);
    }
    if (PyErr_Occurred()) PyErr_WriteUnraisable(nullptr);
    PyErr_Restore(type, value, traceback);
}

// A type counts as a value-type wrapper exactly when its deallocator is the shared
// struct_wrapper_dealloc. This is a plain pointer comparison, so it cannot raise and may run while
// an error is pending.
bool is_value_type_wrapper(PyTypeObject* type) {
    return type->tp_dealloc == struct_wrapper_dealloc;
}

// Asks the .NET side for the runtime type's full name and looks it up.
// Sets `failed` (with the error pending) when the question failed.
PyTypeObject* find_by_runtime_name(ClrHandle handle, bool& failed) {
    failed = false;
    std::unique_ptr<std::u16string> name =
        take_u16_string(call_get_type_name(ExchangeHost_api(), handle));
    // An error from the call is looked for before the missing name, so the .NET side's own
    // exception reaches the caller and is not replaced by the SystemError below.
    if (PyErr_Occurred()) {
        failed = true;
        return nullptr;
    }
    if (!name) {
        PyErr_SetString(PyExc_SystemError, "GetTypeName returned no type name");
        failed = true;
        return nullptr;
    }
    return type_registry().find_name(*name);
}

// The type of an interface-typed result: `runtime` when it lists `declared`
// among its implicit interfaces.
bool lists_interface(PyTypeObject* runtime, PyTypeObject* declared) {
    // A registry miss arrives here as null and gives false, which sends the callers on to the
    // declared type.
    return runtime != nullptr &&
           type_set_contains(runtime, interned().implicit_interfaces, declared);
}

// A new wrapper of `type` for `handle` (not 0); the handle released when
// the wrapper cannot be made.
PyObject* make_wrapper(ClrHandle handle, PyTypeObject* type) {
    // Both conditions are tested before anything is created: an instance smaller than a
    // WrapperObject has no room for the handle, and a type without tp_new cannot be instantiated
    // this way.
    if (static_cast<std::size_t>(type->tp_basicsize) < sizeof(WrapperObject) ||
        type->tp_new == nullptr) {
        release_handle(handle, is_value_type_wrapper(type));
        PyErr_Format(PyExc_SystemError, "'%.100s' is not a wrapper type", type->tp_name);
        return nullptr;
    }
    // tp_new is called directly, so tp_init does not run. If the empty tuple cannot be made,
    // `object` stays null and both failures share the branch below.
    PyObject* no_arguments = PyTuple_New(0);
    PyObject* object =
        no_arguments != nullptr ? type->tp_new(type, no_arguments, nullptr) : nullptr;
    Py_XDECREF(no_arguments);
    if (object == nullptr) {
        // Callers take null to mean that an error is pending, so a tp_new that returned null
        // silently gets one here.
        if (!PyErr_Occurred()) {
            PyErr_Format(PyExc_SystemError, "'%.100s' made no object", type->tp_name);
        }
        release_handle(handle, is_value_type_wrapper(type));
        return nullptr;
    }
    // Storing the handle is the last step: from here the wrapper owns it, and no later path in
    // this function releases it.
    set_wrapper_handle(object, handle);
    return object;
}

}  // namespace

void release_handle_for(PyTypeObject* type, ClrHandle handle) {
    release_handle(handle, type != nullptr && is_value_type_wrapper(type));
}

void TypeRegistry::register_name(std::u16string_view name, PyTypeObject* type) {
    // The map keeps its own copy of the name, so the view need only be valid during the call.
    names_[std::u16string(name)] = type;
}

PyTypeObject* TypeRegistry::find_name(std::u16string_view name) const {
    // No lock is taken: lookups rely on the registrations being finished by the time results are
    // wrapped.
    auto found = names_.find(std::u16string(name));
    return found == names_.end() ? nullptr : found->second;
}

bool TypeRegistry::cached_result(ClrTypeToken token, PyTypeObject** type) {
    std::lock_guard<std::mutex> lock(result_mutex_);
    auto found = result_cache_.find(static_cast<std::uint64_t>(token));
    // False means the token was never stored and leaves *type untouched. True with *type null is a
    // remembered miss.
    if (found == result_cache_.end()) return false;
    *type = found->second;
    return true;
}

void TypeRegistry::store_result(ClrTypeToken token, PyTypeObject* type) {
    std::lock_guard<std::mutex> lock(result_mutex_);
    // Two threads that missed the same token at once may both get here; the later store simply
    // overwrites the earlier one.
    result_cache_[static_cast<std::uint64_t>(token)] = type;
}

bool TypeRegistry::cached_callback(ClrTypeToken token, PyTypeObject** type) {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    auto found = callback_cache_.find(static_cast<std::uint64_t>(token));
    if (found == callback_cache_.end()) return false;
    *type = found->second;
    return true;
}

void TypeRegistry::store_callback(ClrTypeToken token, PyTypeObject* type) {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    callback_cache_[static_cast<std::uint64_t>(token)] = type;
}

TypeRegistry& type_registry() {
    // A function-local static is constructed once even when threads race to the first call, and it
    // exists before any caller in another source file can use it.
    static TypeRegistry registry;
    return registry;
}

void register_type_name(TypeRegistry& registry, std::u16string_view name, PyTypeObject* type) {
    registry.register_name(name, type);
}

PyTypeObject* lookup_runtime_type(ClrHandle handle, ClrTypeToken token) {
    TypeRegistry& registry = type_registry();
    PyTypeObject* type = nullptr;
    // A cached miss returns null with no error set, and callers tell it from a failure by
    // PyErr_Occurred, so no error may be pending on entry. The first object of an unregistered
    // type asks for its name and stores null; the next with the same token returns here without
    // asking.
    if (registry.cached_result(token, &type)) return type;
    bool failed = false;
    type = find_by_runtime_name(handle, failed);
    if (failed) return nullptr;  // not remembered: the next result asks again
    // Nothing removes an entry, so a stored miss is final for its token: a type has to be
    // registered before the first result of its runtime type arrives.
    registry.store_result(token, type);
    return type;
}

PyTypeObject* lookup_callback_type(ClrHandle handle, ClrTypeToken token) {
    TypeRegistry& registry = type_registry();
    PyTypeObject* type = nullptr;
    if (registry.cached_callback(token, &type)) return type;
    bool failed = false;
    type = find_by_runtime_name(handle, failed);
    // `failed` needs no test here, because a failed question also leaves `type` null. Since misses
    // are not stored, a type registered later is still found by the next callback.
    if (type != nullptr) registry.store_callback(token, type);
    return type;
}

PyObject* wrap_handle(ClrHandle handle, PyTypeObject* type) {
    if (handle == 0) Py_RETURN_NONE;
    return make_wrapper(handle, type);
}

PyObject* wrap_polymorphic(ClrHandle handle, ClrTypeToken token, PyTypeObject* declared) {
    if (handle == 0) Py_RETURN_NONE;
    PyTypeObject* runtime = lookup_runtime_type(handle, token);
    // Null alone only means that the runtime type is not registered, and the declared type is then
    // used. Only null with an error pending ends the call.
    if (runtime == nullptr && PyErr_Occurred()) {
        release_handle(handle, false);
        return nullptr;
    }
    return make_wrapper(handle, lists_interface(runtime, declared) ? runtime : declared);
}

PyObject* wrap_class_result(const ResultRecord& result, PyTypeObject* declared) {
    if (result.handle == 0) Py_RETURN_NONE;
    PyTypeObject* type = declared;
    // In this function kind 1 only selects the runtime lookup. It does not mark a value-type
    // handle, so the failure path releases through the reference binding.
    if (result.kind == 1) {
        PyTypeObject* runtime = lookup_runtime_type(result.handle, result.type_token);
        if (runtime == nullptr && PyErr_Occurred()) {
            release_handle(result.handle, false);
            return nullptr;
        }
        if (runtime != nullptr) type = runtime;
    }
    return make_wrapper(result.handle, type);
}

namespace {

// A record of kind 2 holds a Python object the .NET side keeps (a Python
// stream, a value it was handed): a new reference to it.
PyObject* lent_python_object(const ResultRecord& result) {
    // The record's handle field carries the object's address here. It goes through intptr_t to get
    // the width of a pointer.
    PyObject* object = reinterpret_cast<PyObject*>(static_cast<std::intptr_t>(result.handle));
    Py_INCREF(object);
    return object;
}

}  // namespace

PyObject* wrap_interface_result(const ResultRecord& result, PyTypeObject* declared) {
    if (result.handle == 0) Py_RETURN_NONE;
    // Kind 2 has to leave before the lookup: its handle is a Python address, which must reach
    // neither the type name call nor a release.
    if (result.kind == 2) return lent_python_object(result);
    const bool value_handle = result.kind == 1;
    PyTypeObject* runtime = lookup_runtime_type(result.handle, result.type_token);
    if (runtime == nullptr && PyErr_Occurred()) {
        release_handle(result.handle, value_handle);
        return nullptr;
    }
    // On this path the handle goes into the wrapper as it came, so a kind 1 handle stays unboxed.
    if (lists_interface(runtime, declared)) return make_wrapper(result.handle, runtime);
    ClrHandle handle = result.handle;
    if (value_handle) {
        // The declared interface type holds object handles: the value is
        // boxed, and the value-type handle, now replaced, is released.
        handle = call_box_stc_target(ExchangeHost_api(), result.handle);
        if (PyErr_Occurred() || handle == 0) {
            if (!PyErr_Occurred()) {
                PyErr_SetString(PyExc_SystemError, "BoxStcTarget returned no object");
            }
            // The box and the original are separate handles with different bindings, so each is
            // released through its own. When no box was made, `handle` is 0 and the first release
            // does nothing.
            release_handle(handle, false);
            release_handle(result.handle, true);
            return nullptr;
        }
        release_handle(result.handle, true);
    }
    return make_wrapper(handle, declared);
}

PyObject* wrap_object_result(const ResultRecord& result) {
    if (result.handle == 0) Py_RETURN_NONE;
    if (result.kind == 2) return lent_python_object(result);
    const bool value_handle = result.kind == 1;
    PyTypeObject* runtime = lookup_runtime_type(result.handle, result.type_token);
    // There is no declared type to fall back on, so a miss is an error here. `failed` keeps the
    // lookup's own exception from being replaced by the TypeError.
    if (runtime == nullptr) {
        const bool failed = PyErr_Occurred() != nullptr;
        release_handle(result.handle, value_handle);
        if (!failed) PyErr_SetString(PyExc_TypeError, "unknown wrapper type");
        return nullptr;
    }
    ClrHandle handle = result.handle;
    // Boxing is needed only when a value-type handle meets a reference wrapper. Kind 1 with a
    // value-type wrapper, and a handle of kind 0, go straight to make_wrapper.
    if (value_handle && !is_value_type_wrapper(runtime)) {
        handle = call_box_stc_target(ExchangeHost_api(), result.handle);
        if (PyErr_Occurred() || handle == 0) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "BoxStcTarget returned no object");
            release_handle(handle, false);
            release_handle(result.handle, true);
            return nullptr;
        }
        release_handle(result.handle, true);
    }
    return make_wrapper(handle, runtime);
}

void release_result_record(const ResultRecord& result) {
    if (result.kind != 2) release_handle(result.handle, result.kind == 1);
}

PyObject* wrap_stream_result(const ResultRecord& result, PyTypeObject* declared) {
    if (result.handle == 0) Py_RETURN_NONE;
    if (result.kind == 2) return lent_python_object(result);
    PyTypeObject* runtime = lookup_runtime_type(result.handle, result.type_token);
    if (runtime == nullptr && PyErr_Occurred()) {
        release_handle(result.handle, false);
        return nullptr;
    }
    // Unlike an interface result, the runtime type is not asked whether it lists `declared`; being
    // registered is enough.
    return make_wrapper(result.handle, runtime != nullptr ? runtime : declared);
}

PyObject* wrap_by_runtime_type(ClrHandle handle, ClrTypeToken token) {
    if (handle == 0) Py_RETURN_NONE;
    PyTypeObject* type = lookup_callback_type(handle, token);
    if (type == nullptr) {
        const bool failed = PyErr_Occurred() != nullptr;
        release_handle(handle, false);
        if (!failed) PyErr_SetString(PyExc_TypeError, "unknown wrapper type");
        return nullptr;
    }
    return make_wrapper(handle, type);
}

std::int32_t wrap_by_runtime_type(ClrHandle handle, ClrTypeToken token, PyObject** out) {
    if (handle == 0) {
        // A null object is None whatever its type.
        Py_INCREF(Py_None);
        *out = Py_None;
        return 1;
    }
    PyTypeObject* type = lookup_callback_type(handle, token);
    if (type == nullptr) {
        // The pending error separates a failed lookup (-1) from an unregistered type (0). The
        // handle is released in both cases, so the caller must not use it again after a 0.
        if (PyErr_Occurred()) {
            release_handle(handle, false);
            *out = nullptr;
            return -1;
        }
        release_handle(handle, false);
        return 0;
    }
    // wrap_handle releases the handle itself when it fails, so the branch below must not release
    // it again.
    PyObject* object = wrap_handle(handle, type);
    if (object == nullptr) {
        *out = nullptr;
        return -1;
    }
    *out = object;
    return 1;
}

}  // namespace velmora
