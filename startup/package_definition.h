// The package's static module definition, and get_pyinstaller_hook_dirs, the
// package-level function in its method table, which a freezing tool calls to
// learn where the hook scripts of the package family are.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// The package's static module definition (single-phase, no per-module
// state); PyState_FindModule finds the package through it once the import
// machinery has taken the module.
PyModuleDef* root_module_definition();

// METH_NOARGS: a new list of the seven "__pyinstaller" directories, or null
// with an exception pending.
PyObject* get_pyinstaller_hook_dirs(PyObject* self, PyObject* unused);

extern const char get_pyinstaller_hook_dirs_doc[];

}  // namespace velmora
