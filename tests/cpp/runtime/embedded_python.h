// The embedded interpreter shared by the runtime tests: started once by
// main() with the package started against the stand-in platform.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <string>

namespace runtime_test {

// The package module (velmora.terrik), started by main().
PyObject* package();

// Runs Python statements in a fresh namespace that holds `names` (borrowed
// objects, by name) and the package as `terrik`; returns "" on success or the
// formatted exception.
std::string run(const std::string& code,
                std::initializer_list<std::pair<const char*, PyObject*>> names = {});

// Evaluates an expression in a namespace dictionary; null (and a test
// failure, with the error printed) when it raises.
PyObject* eval_in(PyObject* namespace_dict, const std::string& expression);

// Takes the pending error: its type name, with its text in *text; "" and an
// empty text when none is pending.  Nothing is pending afterwards.
std::string take_error(std::string* text);
// The same as "Type: text"; "" when none is pending.
std::string take_error();

// A static wrapper type with the wrapper layout and the deallocator of its
// kind (value type or not); the tests add the slots they need.
PyTypeObject wrapper_type(const char* name, bool value_type);

// tp_new of the tests' wrapper types: a new object with handle 0.
PyObject* wrapper_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);

// A new object of a wrapper type holding `handle`.
PyObject* new_wrapper(PyTypeObject* type, std::int64_t handle);

// A stand-in runtime function looked up in the process.
void* standin_symbol(const char* name);

std::int64_t live_handles();
std::int64_t new_object(const char* type_name);
void journal_clear();
// All journal entries, one per line.
std::string journal();
void set_missing(const char* type, const char* method, bool missing);
void set_raise(const char* type, const char* method, const char* exception_type, const char* message);
void reset_rules();

}  // namespace runtime_test
