// The module's import entry point.  For now it only creates the package
// module; the start-up sequence lands with the host bridge.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace {

PyModuleDef terrik_module = {
    PyModuleDef_HEAD_INIT, "velmora.terrik", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_terrik() {
    return PyModule_Create(&terrik_module);
}
