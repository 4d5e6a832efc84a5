// The marks every module initialisation stores in the dictionary of its
// wrapper types, and the readers that turn a Python argument into the
// handle record handed to .NET.
//
// A handle is read out of an object only when the object's type is one of
// our wrapper types (the WrapperObject layout, recognised by the shared
// deallocators or by a registered wrapper base type) and its dictionary
// carries the `_velmora_clr_host` marker.  Nothing else is ever taken for a
// wrapper, whatever attributes it defines.
//
// The markers are written after PyType_Ready; every writer calls
// PyType_Modified afterwards so that attribute caches see the new entries.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstddef>
#include <initializer_list>

#include "velmora/clr_abi.h"

namespace velmora {

// PyType_Ready of a static type (runtime/type_ready.cpp).  A type not
// readied yet gets its dictionary made first, at about the size it will
// have once its methods, properties, slot wrappers and marks are in, so
// that filling it never grows it.  Its base is readied first, the same way.
// A slot set to the very function of the base's slot is inherited instead,
// so the type has no slot wrapper of its own for it (the base's is found
// through the MRO); the method and property descriptors are made from a
// prototype with names interned once, the slot wrappers and `__new__` from
// those of the first type with the same set of slots.  Otherwise the entries and their
// order are what PyType_Ready alone makes.  0, or -1 with the error pending.
int ready_type(PyTypeObject* type);

// A new reference to `text` interned, or null with the error set: the
// names ready_type gives the descriptors, made once per text.
PyObject* interned_text(const char* text);

// ---------------------------------------------------------------------------
// Marking.  Each returns true, or false with the Python error of the failed
// dictionary or set operation pending; the caller reports the code given.

// `_velmora_clr_host` = value (None: reference type, Ellipsis: value type)
// (-1016).
bool set_clr_host_marker(PyTypeObject* type, PyObject* value);
inline bool mark_class_type(PyTypeObject* type) { return set_clr_host_marker(type, Py_None); }
inline bool mark_struct_type(PyTypeObject* type) { return set_clr_host_marker(type, Py_Ellipsis); }

// `_velmora_clr_castable_obj` = value (None for wrapper types, Ellipsis for
// enumerations) (-1021).
bool set_castable_marker(PyTypeObject* type, PyObject* value);

// `key` = a new set of `types`, in order (a failure releases the set).
bool set_interface_set(PyTypeObject* type, PyObject* key, std::initializer_list<PyTypeObject*> types);
// `_additional_interfaces` (-1017) and `_implicit_interfaces` (-1018).
bool set_additional_interfaces(PyTypeObject* type, std::initializer_list<PyTypeObject*> types);
bool set_implicit_interfaces(PyTypeObject* type, std::initializer_list<PyTypeObject*> types);
// The same over an array of `count` types.
bool set_interface_set(PyTypeObject* type, PyObject* key, PyTypeObject* const* types, std::size_t count);
bool set_additional_interfaces(PyTypeObject* type, PyTypeObject* const* types, std::size_t count);
bool set_implicit_interfaces(PyTypeObject* type, PyTypeObject* const* types, std::size_t count);
// Both sets with the same types: 0, or the code of the one that failed
// (-1017 or -1018) with its error pending.
int set_interface_sets(PyTypeObject* type, std::initializer_list<PyTypeObject*> types);

// ---------------------------------------------------------------------------
// Recognising wrappers.

// Registers a wrapper base type whose deallocator is not a shared one (for
// example the stream wrapper): it and the types derived from it are taken
// for WrapperObject layouts.  Registered once at module initialisation.
void register_wrapper_base_type(PyTypeObject* type);

// True when `type` has the WrapperObject layout: it or a base type has a
// shared wrapper deallocator or is a registered wrapper base type.
bool is_wrapper_type(PyTypeObject* type);

// Kind by deallocator: kReferenceWrapper for class_wrapper_dealloc,
// kValueWrapper for struct_wrapper_dealloc; false for any other type.
bool wrapper_kind_by_dealloc(PyObject* object, std::int32_t* kind);
// Kind by the `_velmora_clr_host` marker of a wrapper type (false for
// anything that is not a wrapper).
bool wrapper_kind_by_marker(PyObject* object, std::int32_t* kind);

// ---------------------------------------------------------------------------
// Reading object arguments.  None of them sets a Python error; false means
// the argument is not of the kind asked for.

// A wrapper: its kind and handle.  `None` and everything else: false.
bool read_handle_arg(PyObject* object, HandleArg* out);
// As read_handle_arg, and `None` gives the null handle (kind left as it is).
bool read_handle_arg_or_none(PyObject* object, HandleArg* out);
// A reference-type wrapper only: its handle.
bool read_class_handle(PyObject* object, ClrHandle* out);

// ---------------------------------------------------------------------------
// Type tests.

// The type of `object` is a wrapper type whose `_additional_interfaces` set
// contains `type`.  A value that is not a set lists nothing; an error of the
// containment test is cleared and counts as false.
bool has_additional_interface(PyObject* object, PyTypeObject* type);
// The dictionary of `type` holds a set under `key` that contains `member`.
bool type_set_contains(PyTypeObject* type, PyObject* key, PyTypeObject* member);
// The type of `object` has an iteration slot, or it is a sequence.
bool is_iterable_or_sequence(PyObject* object);
// The type of `object` has a sequence or a mapping length slot.
bool has_length(PyObject* object);

}  // namespace velmora
