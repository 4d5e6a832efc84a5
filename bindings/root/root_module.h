// The package module velmora.terrik.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "runtime/module_init.h"

namespace velmora {

// Creates the package module from `definition` (the package's static
// definition, which the start-up owns with the package-level functions): a
// package (__package__ "velmora.terrik", __path__ an empty list) holding the
// descriptor types, the submodules, the enumerations and the classes.  A
// new reference, or null with an ImportError pending.
PyObject* init_root_module(PyModuleDef* definition);

// What the package holds, from its description (bindings/root/root.bind):
// its submodules, enumerations and classes, generated with the bindings.
// Apart from the package, so that what links the package alone does not
// link every binding.
const ModuleDescription& init_root_module_description();

}  // namespace velmora
