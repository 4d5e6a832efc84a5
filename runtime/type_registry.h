// The registry of wrapper types by .NET full type name, and the functions
// that turn a returned .NET handle into a new wrapper of its declared type
// or, where the rules allow, of the type registered for its runtime type.
//
// Every wrap function takes over the handle it is given: the handle ends up
// in the new wrapper or is released, never both and never neither.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "velmora/clr_abi.h"

namespace velmora {

class TypeRegistry {
public:
    // Inserts or overwrites.  Written only while the modules initialise.
    void register_name(std::u16string_view name, PyTypeObject* type);
    // The type registered under `name`, or null.
    PyTypeObject* find_name(std::u16string_view name) const;

    // The result cache keeps misses (null) as well; the callback cache only
    // types that were found.  Each has its own lock, held only while the
    // cache is read or written.
    bool cached_result(ClrTypeToken token, PyTypeObject** type);
    void store_result(ClrTypeToken token, PyTypeObject* type);
    bool cached_callback(ClrTypeToken token, PyTypeObject** type);
    void store_callback(ClrTypeToken token, PyTypeObject* type);

private:
    std::unordered_map<std::u16string, PyTypeObject*> names_;
    std::mutex result_mutex_;
    std::unordered_map<std::uint64_t, PyTypeObject*> result_cache_;
    std::mutex callback_mutex_;
    std::unordered_map<std::uint64_t, PyTypeObject*> callback_cache_;
};

// The process-wide registry, made on the first call.
TypeRegistry& type_registry();

// name -> type (no reference is held: wrapper types are static).
void register_type_name(TypeRegistry& registry, std::u16string_view name, PyTypeObject* type);

// The type registered for the runtime type of a result, or null.  Every
// answer, misses included, is cached by token.  Null with a Python error
// pending when asking the .NET side for the type name failed.
PyTypeObject* lookup_runtime_type(ClrHandle handle, ClrTypeToken token);
// The same for the callbacks; a miss is not cached.
PyTypeObject* lookup_callback_type(ClrHandle handle, ClrTypeToken token);

// Releases a handle that was meant for a wrapper of `type`, through the
// binding of the type's kind (value-type wrappers hold value-type handles).
// An error pending on entry survives; one raised by the release is
// reported as unraisable.  Handle 0 is ignored.
void release_handle_for(PyTypeObject* type, ClrHandle handle);

// A new wrapper of `type` holding `handle`, made by the type's tp_new (which
// runs its status check); `None` for handle 0.  Null with the error pending
// when tp_new fails, the handle then released.
PyObject* wrap_handle(ClrHandle handle, PyTypeObject* type);

// An interface-typed result given as handle and runtime type token: the
// registered runtime type when it lists `declared` among its
// `_implicit_interfaces`, else `declared`.
PyObject* wrap_polymorphic(ClrHandle handle, ClrTypeToken token, PyTypeObject* declared);

// A result declared as a generic list: kind 1 takes any registered runtime
// type, other kinds the declared type.
PyObject* wrap_class_result(const ResultRecord& result, PyTypeObject* declared);
// A result declared as an interface or generic enumerable: kind 2 is a
// Python object handed back (a new reference to it is returned); otherwise
// the registered runtime type when it lists `declared` among its
// `_implicit_interfaces`, else `declared`, a value-type handle (kind 1)
// boxed first.
PyObject* wrap_interface_result(const ResultRecord& result, PyTypeObject* declared);
// A result declared as object (no declared wrapper type): None for a null
// handle; kind 2 is a Python object handed back (a new reference to it is
// returned); otherwise a wrapper of the type registered for the runtime
// type (a value-type handle, kind 1, kept by a value-type wrapper and
// boxed for a reference one), TypeError "unknown wrapper type" when none
// is registered, the handle released.
PyObject* wrap_object_result(const ResultRecord& result);
// Releases the handle of a result record (kind 2, a borrowed Python
// object, holds nothing); an error pending on entry survives.
void release_result_record(const ResultRecord& result);
// A result declared as a .NET stream: kind 2 is a Python stream handed back;
// otherwise the registered runtime type when there is one, else `declared`.
PyObject* wrap_stream_result(const ResultRecord& result, PyTypeObject* declared);

// For the callbacks: a wrapper of the registered runtime type.  Raising
// form: TypeError "unknown wrapper type" when none is registered (the
// handle released).
PyObject* wrap_by_runtime_type(ClrHandle handle, ClrTypeToken token);
// Status form: 1 with the wrapper in *out; 0 (no error, *out untouched)
// when none is registered; -1 with *out null and an error pending when the
// wrapper cannot be made.  The handle is released unless it went into a
// wrapper.
std::int32_t wrap_by_runtime_type(ClrHandle handle, ClrTypeToken token, PyObject** out);

}  // namespace velmora
