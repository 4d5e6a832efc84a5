// velmora.terrik._plexor._generic: no functions, no documentation, no
// per-module state; it sets neither __package__ nor __path__.
#include "generic/enumerable/generic_module.h"

#include "host/errors.h"

namespace velmora {

namespace {

PyModuleDef generic_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor._generic", nullptr, -1, nullptr, nullptr,
    nullptr, nullptr, nullptr,
};

}  // namespace

const char* generic_module_name() {
    return generic_definition.m_name;
}

PyObject* generic_module_init() {
    PyObject* module = PyModule_Create(&generic_definition);
    if (module == nullptr) {
        report_module_init_error(-1003, generic_definition.m_name);
        return nullptr;
    }
    return module;
}

}  // namespace velmora
