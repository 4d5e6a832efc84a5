// The private package velmora.terrik._plexor and its submodule _interop.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "runtime/module_init.h"

namespace velmora {

// Creates velmora.terrik._plexor with its submodules _interop and, made by
// `generic` (the generic collection layer above this one), _generic, and
// adds it to the package module as `_plexor`.  A new reference to _plexor
// (the package module holds another), or null with an ImportError pending.
PyObject* create_plexor_module(PyObject* root_module, const ChildModule& generic);

// Creates velmora.terrik._plexor._interop.  A new reference, or null with an
// ImportError pending.
PyObject* init_plexor_interop_module();

// The `_interop` types.  All but ShlBufferView_Type are reference-type
// wrappers with the WrapperObject layout (StreamWrapper_Type: with the
// closed flag); ArrayWrapper_Type and StreamWrapper_Type are also the base
// types of wrapper types elsewhere.  Readied by init_plexor_interop_module.
extern PyTypeObject IDisposableWrapper_Type;
extern PyTypeObject IterWrapper_Type;
extern PyTypeObject IterableWrapper_Type;
extern PyTypeObject IColWrapper_Type;
extern PyTypeObject IListWrapper_Type;
extern PyTypeObject RoColBaseWrapper_Type;
extern PyTypeObject ColBaseWrapper_Type;
extern PyTypeObject ArrayWrapper_Type;
extern PyTypeObject ArrListWrapper_Type;
extern PyTypeObject ShlBufferView_Type;
extern PyTypeObject StreamWrapper_Type;

// `_ShlBufferView`: memory lent to a Python stream through the buffer
// protocol for the length of one call.  `data`, `length` and `read_only`
// describe what the view exports; `owned` is memory of the view's own
// (PyMem), freed with the view, and `inline_bytes` its own storage for
// short loans.  Every buffer exported holds a reference to the view, so
// memory the view owns outlives every export of it.
struct ShlBufferViewObject {
    PyObject_HEAD
    void* data;
    std::int64_t length;
    std::int32_t read_only;
    void* owned;
    unsigned char inline_bytes[16];
};

// A new view exporting `length` bytes at `data` (readied on first use), or
// null with an error pending.  The caller keeps that memory valid for as
// long as anything may export it.
PyObject* new_shl_buffer_view(void* data, std::int64_t length, bool read_only);

// A new view exporting a copy, owned by the view, of `length` bytes at
// `data`, or null with an error pending.
PyObject* new_shl_buffer_copy(const void* data, std::int64_t length, bool read_only);

}  // namespace velmora
