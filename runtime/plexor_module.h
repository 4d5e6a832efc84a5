// The private package velmora.terrik._plexor and its submodule _interop.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace velmora {

// Creates velmora.terrik._plexor with its submodules _interop and _generic
// and adds it to the package module as `_plexor`.  A new reference to
// _plexor (the package module holds another), or null with an ImportError
// pending.
PyObject* create_plexor_module(PyObject* root_module);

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

// `_ShlBufferView`: native memory lent to Python through the buffer
// protocol.  It owns nothing.
struct ShlBufferViewObject {
    PyObject_HEAD
    void* data;
    std::int64_t length;
    std::int32_t read_only;
};

// A new view of `length` bytes at `data` (readied on first use), or null
// with an error pending.
PyObject* new_shl_buffer_view(void* data, std::int64_t length, bool read_only);

}  // namespace velmora
