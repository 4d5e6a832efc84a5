// velmora.terrik._plexor._generic, the module of the generic collection
// wrapper types.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// Creates the module.  A new reference, or null with an ImportError
// pending; create_plexor_module owns the result.
PyObject* generic_module_init();

// "velmora.terrik._plexor._generic".
const char* generic_module_name();

}  // namespace velmora
