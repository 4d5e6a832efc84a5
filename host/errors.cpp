/*
 * Turns low-level failures into Python exceptions that still carry the error behind them. The
 * reporters go through raise_v, which lifts the pending exception out, raises the new one and
 * hooks the old one on as cause and context. The functions that add a type or import an attribute
 * let the failing Python call leave its own error pending and then report on top of it, so a
 * report has to come before that error is cleared. The state they share is the interpreter's error
 * indicator, so callers must hold the interpreter lock.
 */
#include "host/errors.h"

#include <cstdarg>

namespace velmora {

namespace {

void raise_v(PyObject* type, const char* format, va_list args) {
    if (!PyErr_Occurred()) {
        PyErr_FormatV(type, format, args);
        return;
    }
    PyObject* old_type = nullptr;
    PyObject* old_value = nullptr;
    PyObject* old_tb = nullptr;
    // Fetching empties the error indicator, so the formatting below starts with nothing pending;
    // from here this function owns the three references.
    PyErr_Fetch(&old_type, &old_value, &old_tb);
    PyErr_NormalizeException(&old_type, &old_value, &old_tb);
    // The fetched traceback is separate from the exception object. Without attaching it, the cause
    // would lose its stack when shown below the new error.
    if (old_value != nullptr && old_tb != nullptr && PyExceptionInstance_Check(old_value)) {
        PyException_SetTraceback(old_value, old_tb);
    }
    Py_XDECREF(old_tb);
    Py_XDECREF(old_type);

    PyErr_FormatV(type, format, args);

    PyObject* new_type = nullptr;
    PyObject* new_value = nullptr;
    PyObject* new_tb = nullptr;
    PyErr_Fetch(&new_type, &new_value, &new_tb);
    PyErr_NormalizeException(&new_type, &new_value, &new_tb);
    // Chaining needs two real exception instances. If either is missing, the old one is dropped
    // and the new one is raised alone.
    if (new_value != nullptr && old_value != nullptr && PyExceptionInstance_Check(new_value) &&
        PyExceptionInstance_Check(old_value)) {
        // Each setter takes over one reference: the cause a new one, the
        // context the one fetched above.  Setting the cause also sets
        // __suppress_context__.
        Py_INCREF(old_value);
        PyException_SetCause(new_value, old_value);
        PyException_SetContext(new_value, old_value);
    } else {
        Py_XDECREF(old_value);
    }
    PyErr_Restore(new_type, new_value, new_tb);
}

}  // namespace

void report_chained_error(PyObject* type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    raise_v(type, format, args);
    va_end(args);
}

void report_module_init_error_pair(int code, const char* parent_name, const char* child_name) {
    report_chained_error(PyExc_ImportError, "Module initialization internal error (%i) <%s,%s>",
                         code, parent_name, child_name);
}

void report_module_init_error(int code, const char* module_name) {
    report_chained_error(PyExc_ImportError, "Module initialization internal error (%i) <%s>", code,
                         module_name);
}

void report_type_init_error_pair(int code, const char* first_name, const char* second_name) {
    report_chained_error(PyExc_ImportError, "Type initialization internal error (%i) <%s,%s>",
                         code, first_name, second_name);
}

void report_type_init_error(int code, const char* type_name) {
    report_chained_error(PyExc_ImportError, "Type initialization internal error (%i) <%s>", code,
                         type_name);
}

// The result is borrowed from the module or its definition, or is a literal: do not free it, and
// use it only while the module is alive.
const char* module_display_name(PyObject* module) {
    // Called while the error being reported is pending: keep it aside.
    PyObject* saved_type = nullptr;
    PyObject* saved_value = nullptr;
    PyObject* saved_tb = nullptr;
    PyErr_Fetch(&saved_type, &saved_value, &saved_tb);
    const char* name = nullptr;
    PyModuleDef* def = PyModule_Check(module) ? PyModule_GetDef(module) : nullptr;
    if (def != nullptr && def->m_name != nullptr) {
        name = def->m_name;
    } else if (PyModule_Check(module)) {
        name = PyModule_GetName(module);
    }
    PyErr_Clear();
    PyErr_Restore(saved_type, saved_value, saved_tb);
    return name != nullptr ? name : "<module>";
}

int add_object_to_module(PyObject* module, const char* name, PyObject* value) {
    // PyModule_AddObject takes over a reference only when it succeeds. The extra one taken here is
    // what the module keeps, and on failure it is given back, so the caller's own count is the
    // same either way.
    Py_INCREF(value);
    if (PyModule_AddObject(module, name, value) < 0) {
        Py_DECREF(value);
        return -1;
    }
    return 0;
}

int add_type_to_module(PyObject* module, PyTypeObject* type, const char* name) {
    if (PyType_Ready(type) < 0) {
        report_type_init_error(-1015, type->tp_name);
        return -1;
    }
    PyObject* object = reinterpret_cast<PyObject*>(type);
    Py_INCREF(object);
    if (PyModule_AddObject(module, name, object) < 0) {
        // Reported while the error of the failed add is still pending, so that it becomes the
        // cause. For a module m and a type m.T the text ends in "(-1014) <m,m.T>".
        report_type_init_error_pair(-1014, module_display_name(module), type->tp_name);
        Py_DECREF(object);
        return -1;
    }
    return 0;
}

int add_type_to_module(PyObject* module, PyTypeObject* type, PyObject* name) {
    if (PyType_Ready(type) < 0) {
        report_type_init_error(-1015, type->tp_name);
        return -1;
    }
    PyObject* dict = PyModule_Check(module) ? PyModule_GetDict(module) : nullptr;
    // Unlike PyModule_AddObject, PyDict_SetItem takes its own reference, so the type's count is
    // not raised first and needs no undoing on failure.
    if (dict == nullptr || PyDict_SetItem(dict, name, reinterpret_cast<PyObject*>(type)) < 0) {
        // An object that is not a module gets here with no error set; this supplies one for the
        // ImportError to chain to.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "module has no dictionary");
        report_type_init_error_pair(-1014, module_display_name(module), type->tp_name);
        return -1;
    }
    return 0;
}

PyObject* import_attribute(const char* module_name, PyObject* attribute_name) {
    PyObject* module = PyImport_ImportModule(module_name);
    if (module == nullptr) {
        report_chained_error(PyExc_ImportError,
                             "Unable to import the specified module %s. The module not found or "
                             "errors occurred while initializing it.",
                             module_name);
        return nullptr;
    }
    PyObject* attribute = PyObject_GetAttr(module, attribute_name);
    // The attribute is a reference of its own, so the module can be released before the result is
    // checked.
    Py_DECREF(module);
    if (attribute == nullptr) {
        report_chained_error(PyExc_ImportError,
                             "Unable to import the specified type %U from the module %s. The type "
                             "not found or errors occurred while initializing it.",
                             attribute_name, module_name);
        return nullptr;
    }
    return attribute;
}

}  // namespace velmora
