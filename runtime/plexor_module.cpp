// velmora.terrik._plexor and velmora.terrik._plexor._interop.  Neither sets
// __package__ or __path__, and neither is entered in sys.modules: they are
// reached as attributes of their parents.
#include "runtime/plexor_module.h"

#include "generic/enumerable/generic_module.h"
#include "host/errors.h"

namespace velmora {

namespace {

PyModuleDef plexor_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor", nullptr, -1, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

PyModuleDef interop_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor._interop", nullptr, -1, nullptr, nullptr,
    nullptr, nullptr, nullptr,
};

// Adds `child` (whose reference the caller keeps) to `parent` as `name`;
// -1002 naming both modules on failure.
int add_child_module(PyObject* parent, const char* parent_name, const char* name,
                     PyObject* child, const char* child_name) {
    if (add_object_to_module(parent, name, child) < 0) {
        report_module_init_error_pair(-1002, parent_name, child_name);
        return -1;
    }
    return 0;
}

}  // namespace

PyObject* init_plexor_interop_module() {
    PyObject* module = PyModule_Create(&interop_definition);
    if (module == nullptr) {
        report_module_init_error(-1003, interop_definition.m_name);
        return nullptr;
    }
    return module;
}

PyObject* create_plexor_module(PyObject* root_module) {
    PyObject* plexor = PyModule_Create(&plexor_definition);
    if (plexor == nullptr) {
        report_module_init_error(-1003, plexor_definition.m_name);
        return nullptr;
    }
    if (add_child_module(root_module, module_display_name(root_module), "_plexor", plexor,
                         plexor_definition.m_name) < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }

    PyObject* interop = init_plexor_interop_module();
    if (interop == nullptr) {
        Py_DECREF(plexor);
        return nullptr;
    }
    const int interop_added = add_child_module(plexor, plexor_definition.m_name, "_interop",
                                               interop, interop_definition.m_name);
    Py_DECREF(interop);
    if (interop_added < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }

    PyObject* generic = generic_module_init();
    if (generic == nullptr) {
        Py_DECREF(plexor);
        return nullptr;
    }
    const int generic_added = add_child_module(plexor, plexor_definition.m_name, "_generic",
                                               generic, generic_module_name());
    Py_DECREF(generic);
    if (generic_added < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }
    return plexor;
}

}  // namespace velmora
