// The package module.  The start-up (PyInit_terrik) adds _plexor, the
// version type and the version objects to what this creates.
#include "bindings/root/root_module.h"

#include "host/errors.h"
#include "runtime/descriptors.h"
#include "runtime/module_init.h"

namespace velmora {

namespace {

constexpr const char kRootName[] = "velmora.terrik";

// Adds a new value to the module; -1022 when it cannot be made or added.
// Takes over `value` (null when making it failed).
int add_package_attribute(PyObject* module, const char* name, PyObject* value) {
    if (value == nullptr || injected_module_step_failure(kRootName, -1022, name) ||
        PyModule_AddObject(module, name, value) < 0) {
        report_module_init_error(-1022, kRootName);
        Py_XDECREF(value);
        return -1;
    }
    return 0;
}

}  // namespace

PyObject* init_root_module(PyModuleDef* definition) {
    PyObject* module =
        injected_module_step_failure(kRootName, -1003, nullptr) ? nullptr : PyModule_Create(definition);
    if (module == nullptr) {
        report_module_init_error(-1003, kRootName);
        return nullptr;
    }
    // The descriptor types come first: the submodules' initialisations make
    // descriptor objects of them.
    if (add_type_to_module(module, &FieldDescrType, "_FieldDescrType") < 0 ||
        add_type_to_module(module, &MixMethodDescrType, "_MixMethodDescrType") < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    // The submodules, in the order of their .NET namespace names.  A child
    // that returns null has reported its own error: the root adds none.
    for (const ChildModule& child : root_submodules()) {
        PyObject* submodule = child.init();
        if (submodule == nullptr) {
            Py_DECREF(module);
            return nullptr;
        }
        if (injected_module_step_failure(kRootName, -1002, child.full_name) ||
            PyModule_AddObject(module, child.attribute, submodule) < 0) {
            report_module_init_error_pair(-1002, kRootName, child.full_name);
            Py_DECREF(submodule);
            Py_DECREF(module);
            return nullptr;
        }
    }
    if (add_package_attribute(module, "__package__", PyUnicode_FromString(kRootName)) < 0 ||
        add_package_attribute(module, "__path__", PyList_New(0)) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

}  // namespace velmora
