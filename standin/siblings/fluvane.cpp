// velmora.fluvane: the .NET I/O types.
//
// FileAccess is an enum.IntEnum (READ 1, WRITE 2, READ_WRITE 3) made at
// module init.  Capsule "velmora.fluvane._C_APIT_FileAccess", word 0:
//   int converter(PyObject*, int32_t* value)
// accepts members of FileAccess only (a plain int is refused) and writes the
// member's value; otherwise returns 0 with TypeError.
#include <climits>

#include "module_version.h"
#include "sibling_support.h"

namespace {

using namespace velmora_standin;

// Zeroed static storage that ready_version_type fills in during module init. If init runs again,
// the ready flag makes that step return early, so existing version objects keep a valid type.
PyTypeObject g_version_type;
PyObject* g_file_access = nullptr;  // the FileAccess class, strong reference
int g_convert_mode = FAIL_NONE;

// Returns 1 on success and 0 with an exception set. The target is written only after the last
// check, so a failed call leaves it untouched.
int convert_file_access(PyObject* object, void* target) {
    if (object == nullptr) {
        return 1;  // a clean-up call: nothing was taken
    }
    if (forced_failure(g_convert_mode, "velmora.fluvane.FileAccess converter")) {
        return 0;
    }
    if (target == nullptr) {
        PyErr_SetString(PyExc_SystemError, "velmora.fluvane.FileAccess converter: null target");
        return 0;
    }
    if (g_file_access == nullptr) {
        PyErr_SetString(PyExc_SystemError, "velmora.fluvane is not initialised");
        return 0;
    }
    int is_member = PyObject_IsInstance(object, g_file_access);
    if (is_member < 0) {
        return 0;
    }
    if (is_member == 0) {
        PyErr_Format(PyExc_TypeError, "expected a velmora.fluvane.FileAccess member, got '%.100s'",
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    // -1 is also a possible member value, so only PyErr_Occurred tells it apart from a failed
    // conversion.
    long value = PyLong_AsLong(object);
    if (value == -1 && PyErr_Occurred()) {
        return 0;
    }
    // Where long has 64 bits, the cast below would silently drop the high half: 4294967297 would
    // arrive as 1.
    if (value < INT32_MIN || value > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "FileAccess value out of the int32 range");
        return 0;
    }
    auto result = static_cast<std::int32_t>(value);
    std::memcpy(target, &result, sizeof result);
    return 1;
}

// The capsule keeps the address of this array, not a copy, so the array needs static storage.
void* g_file_access_words[1] = {
    reinterpret_cast<void*>(&convert_file_access),
};

// enum.IntEnum("FileAccess", [...], module="velmora.fluvane")
PyObject* make_file_access() {
    PyObject* enum_module = PyImport_ImportModule("enum");
    if (enum_module == nullptr) {
        return nullptr;
    }
    PyObject* int_enum = PyObject_GetAttrString(enum_module, "IntEnum");
    Py_DECREF(enum_module);
    if (int_enum == nullptr) {
        return nullptr;
    }
    PyObject* result = nullptr;
    // The outer parentheses build the argument tuple itself: the class name, then a list of three
    // (name, value) pairs.
    PyObject* args = Py_BuildValue("(s[(si)(si)(si)])", "FileAccess", "READ", 1, "WRITE", 2,
                                   "READ_WRITE", 3);
    // With the module named explicitly, enum need not infer it from the calling frame, so pickling
    // can find the class.
    PyObject* kwargs = Py_BuildValue("{ssss}", "module", "velmora.fluvane", "qualname", "FileAccess");
    if (args != nullptr && kwargs != nullptr) {
        result = PyObject_Call(int_enum, args, kwargs);
    }
    Py_XDECREF(args);
    Py_XDECREF(kwargs);
    Py_DECREF(int_enum);
    return result;
}

PyMethodDef g_methods[] = {
    VELMORA_STANDIN_FAIL_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "velmora.fluvane",
    "Stand-in of the I/O types module.",
    -1,
    g_methods,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_fluvane() {
    if (check_import_allowed("fluvane") < 0) {
        return nullptr;
    }
    // Registering also resets the mode to normal, so a repeated init drops a forced failure.
    register_fail_entry("FileAccess.0", &g_convert_mode);
    PyObject* file_access = make_file_access();
    if (file_access == nullptr) {
        return nullptr;
    }
    // The global takes over the new reference, and is repointed before the old class, if there is
    // one, is released.
    Py_XSETREF(g_file_access, file_access);
    PyObject* module = PyModule_Create(&g_module);
    if (module == nullptr) {
        return nullptr;
    }
    // PyModule_AddObject steals a reference only on success. This extra one is for the module, and
    // is given back by hand on failure, while the global keeps its own.
    Py_INCREF(g_file_access);
    if (PyModule_AddObject(module, "FileAccess", g_file_access) < 0) {
        Py_DECREF(g_file_access);
        Py_DECREF(module);
        return nullptr;
    }
    if (add_version_attributes(module, &g_version_type, "velmora.fluvane._ModuleVersionType",
                               "fluvane") < 0 ||
        add_capsule(module, "_C_APIT_FileAccess", "velmora.fluvane._C_APIT_FileAccess",
                    g_file_access_words) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
