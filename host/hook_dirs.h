// get_pyinstaller_hook_dirs, the package-level function a freezing tool
// calls to learn where the hook scripts of the package family are.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// METH_NOARGS: a new list of the seven "__pyinstaller" directories, or null
// with an exception pending.
PyObject* get_pyinstaller_hook_dirs(PyObject* self, PyObject* unused);

extern const char get_pyinstaller_hook_dirs_doc[];

}  // namespace velmora
