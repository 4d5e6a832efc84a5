// The package module velmora.terrik.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <span>

#include "runtime/module_init.h"

namespace velmora {

// Creates the package module: a package (__package__ "velmora.terrik",
// __path__ an empty list) holding the module-level functions.  A new
// reference, or null with an ImportError pending.
PyObject* init_root_module();

// The package's submodules, in the order of their .NET namespace names
// (bindings/root/submodules.cpp).  Apart from the package, so that what
// links the package alone does not link every binding.
std::span<const ChildModule> root_submodules();

// The package's static module definition (single-phase, no per-module
// state); PyState_FindModule finds the package through it once the import
// machinery has taken the module.
PyModuleDef* root_module_definition();

}  // namespace velmora
