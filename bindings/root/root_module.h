// The package module velmora.terrik.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// Creates the package module: a package (__package__ "velmora.terrik",
// __path__ an empty list) holding the module-level functions.  A new
// reference, or null with an ImportError pending.
PyObject* init_root_module();

// The package's static module definition (single-phase, no per-module
// state); PyState_FindModule finds the package through it once the import
// machinery has taken the module.
PyModuleDef* root_module_definition();

}  // namespace velmora
