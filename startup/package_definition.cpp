// The package's module definition and its function get_pyinstaller_hook_dirs.
// The hook directories sit next to each other in the directory of the
// package's module file: its own "__pyinstaller", then one per package of
// the family.
#include "startup/package_definition.h"

#include "host/errors.h"
#include "host/interned.h"

namespace velmora {

// Ties the package's module definition to its one function: the method table refers to the
// function, and the function finds its own module again through the same definition. From there
// the module's file name goes through os.path.dirname, and os.path.join turns the resulting
// directory into the list of hook paths. A failed step returns null and releases the references
// taken so far.
const char get_pyinstaller_hook_dirs_doc[] =
    "Function required by PyInstaller. Returns paths to module\n"
    "PyInstaller hooks. Not intended to be called explicitly.\n\n";

namespace {

constexpr const char* kFamilyPackages[] = {"terrik",   "brisken", "mirrant",
                                           "fluvane",  "holmgard", "kestrum"};
constexpr const char kHookDirName[] = "__pyinstaller";

// os.path.join(base, *parts), a new reference or null.
PyObject* join_path(PyObject* join, PyObject* base, const char* first, const char* second) {
    // The two-name form needs its own format: a null string passed for "s" would become None, and
    // os.path.join raises TypeError on None.
    if (second == nullptr) {
        return PyObject_CallFunction(join, "Os", base, first);
    }
    return PyObject_CallFunction(join, "Oss", base, first, second);
}

PyObject* build_hook_dirs(PyObject* base, PyObject* join) {
    // One slot for the package's own directory and one for each family name: 1 + 6 = 7.
    constexpr Py_ssize_t count = 1 + sizeof(kFamilyPackages) / sizeof(kFamilyPackages[0]);
    PyObject* list = PyList_New(count);
    if (list == nullptr) {
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < count; ++i) {
        // Slot 0 is base/__pyinstaller; later slots are shifted by one, so i == 1 gives
        // base/terrik/__pyinstaller from kFamilyPackages[0].
        PyObject* path = i == 0 ? join_path(join, base, kHookDirName, nullptr)
                                : join_path(join, base, kFamilyPackages[i - 1], kHookDirName);
        if (path == nullptr) {
            // The slots not yet filled are null, which list deallocation accepts, so a partly
            // built list can be dropped here.
            Py_DECREF(list);
            return nullptr;
        }
        // The list takes over the reference to path, so path is not released here.
        PyList_SET_ITEM(list, i, path);
    }
    return list;
}

constexpr const char kRootName[] = "velmora.terrik";

// Function objects keep a pointer to their table entry, so the table needs static storage; the
// null entry ends it.
PyMethodDef root_methods[] = {
    {"get_pyinstaller_hook_dirs", get_pyinstaller_hook_dirs, METH_NOARGS,
     get_pyinstaller_hook_dirs_doc},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef root_definition = {
    PyModuleDef_HEAD_INIT,
    kRootName,
    nullptr,  // no documentation
    -1,       // no per-module state
    root_methods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyModuleDef* root_module_definition() {
    return &root_definition;
}

PyObject* get_pyinstaller_hook_dirs(PyObject*, PyObject*) {
    PyObject* package = PyState_FindModule(root_module_definition());
    if (package == nullptr) {
        // PyState_FindModule can return null without raising, and a null return with no exception
        // pending would surface as SystemError.
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_RuntimeError,
                            "get_pyinstaller_hook_dirs: the velmora.terrik package module is not "
                            "registered with this interpreter");
        }
        return nullptr;
    }
    Py_INCREF(package);  // PyState_FindModule lends it
    PyObject* file_name = PyModule_GetFilenameObject(package);
    Py_DECREF(package);
    if (file_name == nullptr) {
        return nullptr;
    }
    PyObject* os_path = PyImport_ImportModule("os.path");
    if (os_path == nullptr) {
        report_chained_error(PyExc_ImportError,
                             "Unable to import the specified module %s. The module not found or "
                             "errors occurred while initializing it.",
                             "os.path");
        Py_DECREF(file_name);
        return nullptr;
    }
    PyObject* result = nullptr;
    PyObject* dirname = PyObject_GetAttr(os_path, interned().dirname);
    // After a failed dirname lookup no further attribute is fetched, so the pending error reaches
    // the caller unchanged.
    PyObject* join = dirname != nullptr ? PyObject_GetAttr(os_path, interned().join) : nullptr;
    if (join != nullptr) {
        PyObject* base = PyObject_CallFunctionObjArgs(dirname, file_name, nullptr);
        if (base != nullptr) {
            result = build_hook_dirs(base, join);
            Py_DECREF(base);
        }
    }
    // Success and failure both come through here; join and dirname may be null, while os_path and
    // file_name are not.
    Py_XDECREF(join);
    Py_XDECREF(dirname);
    Py_DECREF(os_path);
    Py_DECREF(file_name);
    return result;
}

}  // namespace velmora
