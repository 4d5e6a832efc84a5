// The private package velmora.terrik._plexor and its submodule _interop.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// Creates velmora.terrik._plexor with its submodules _interop and _generic
// and adds it to the package module as `_plexor`.  A new reference to
// _plexor (the package module holds another), or null with an ImportError
// pending.
PyObject* create_plexor_module(PyObject* root_module);

// Creates velmora.terrik._plexor._interop.  A new reference, or null with an
// ImportError pending.
PyObject* init_plexor_interop_module();

}  // namespace velmora
