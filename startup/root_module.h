// The package module velmora.terrik.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// Creates the package module: a package (__package__ "velmora.terrik",
// __path__ an empty list) holding the module-level functions.  A new
// reference, or null with an ImportError pending.
PyObject* init_root_module();

}  // namespace velmora
