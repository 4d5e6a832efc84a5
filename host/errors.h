// Error reporting shared by the start-up and by every module initialisation:
// the chained-error raiser, the module and type initialisation reporters,
// readying and adding a type, and importing a module attribute by name.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// Raises `type` with the PyErr_Format-style message, with the exception that
// is pending now as both its __cause__ and __context__ (its traceback kept,
// the context suppressed in printed tracebacks).  Call only while an
// exception is pending; with none pending it raises the plain exception.
void report_chained_error(PyObject* type, const char* format, ...);

// ImportError "Module initialization internal error (code) <parent,child>".
void report_module_init_error_pair(int code, const char* parent_name, const char* child_name);
// ImportError "Module initialization internal error (code) <module>".
void report_module_init_error(int code, const char* module_name);
// ImportError "Type initialization internal error (code) <first,second>".
void report_type_init_error_pair(int code, const char* first_name, const char* second_name);
// ImportError "Type initialization internal error (code) <type>".
void report_type_init_error(int code, const char* type_name);
// The four reporters chain to the pending exception when there is one.

// Readies a static type and adds it to the module under `name`.  Returns 0,
// or -1 with an ImportError pending (-1015 readying, -1014 adding).
int add_type_to_module(PyObject* module, PyTypeObject* type, const char* name);
// The same under a name object (an interned string), sparing the name's
// decoding and interning.
int add_type_to_module(PyObject* module, PyTypeObject* type, PyObject* name);

// Imports the module `module_name` and returns a new reference to its
// attribute `attribute_name`, or null with an ImportError pending.
PyObject* import_attribute(const char* module_name, PyObject* attribute_name);

// Adds `value` to the module under `name` without taking over the caller's
// reference (the module gets a reference of its own).  Returns 0, or -1 with
// an exception pending.
int add_object_to_module(PyObject* module, const char* name, PyObject* value);

// The module's definition name, for messages; its __name__ when it has no
// definition.
const char* module_display_name(PyObject* module);

}  // namespace velmora
