// velmora.terrik._plexor._generic: no functions, no documentation, no
// per-module state; it sets neither __package__ nor __path__.  It holds the
// 110 generic types and is the only place that gives them their
// type-dictionary keys and a module.
#include "generic/enumerable/generic_module.h"

#include <cstddef>
#include <cstring>

#include "generic/enumerable/generic_types.h"
#include "host/errors.h"
#include "runtime/module_init.h"
#include "runtime/plexor_module.h"
#include "runtime/type_marks.h"

namespace velmora {

namespace {

using namespace generic;

PyModuleDef generic_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor._generic", nullptr, -1, nullptr, nullptr,
    nullptr, nullptr, nullptr,
};

constexpr std::size_t kTypeCount = sizeof(kReadyingOrder) / sizeof(kReadyingOrder[0]);

// A step of the module's initialisation made to fail by the test hooks,
// with a RuntimeError pending unless the hook says otherwise.
bool injected(int code, const char* subject) {
    return injected_module_step_failure(generic_definition.m_name, code, subject);
}

// The interface set of a type: its kind's _interop types, then the generic
// members the catalogue adds.
std::size_t interface_set(TypeRef ref, PyTypeObject** out) {
    std::size_t count = 0;
    switch (ref.kind) {
        case kIter:
            out[count++] = &IterWrapper_Type;
            out[count++] = &IDisposableWrapper_Type;
            break;
        case kList:
        case kArray:
            out[count++] = &IListWrapper_Type;
            out[count++] = &IColWrapper_Type;
            out[count++] = &IterableWrapper_Type;
            break;
        default:
            out[count++] = &IterableWrapper_Type;
            break;
    }
    for (const AlsoHolds& also : kAlsoHolds) {
        if (also.type.kind != ref.kind || also.type.code != ref.code) continue;
        for (int i = 0; i < also.count; ++i) out[count++] = generic_type(also.members[i]);
    }
    return count;
}

// The attribute name: the last part of the full name.
const char* attribute_name(const char* full_name) {
    const char* dot = std::strrchr(full_name, '.');
    return dot ? dot + 1 : full_name;
}

// Steps 3.1 to 3.4 of one type: 0, or the code of the step that failed.
int mark_type(PyTypeObject* type, TypeRef ref) {
    PyTypeObject* members[8];
    const std::size_t count = interface_set(ref, members);
    if (injected(-1017, type->tp_name) || !set_additional_interfaces(type, members, count)) return -1017;
    if (injected(-1018, type->tp_name) || !set_implicit_interfaces(type, members, count)) return -1018;
    if (injected(-1016, type->tp_name) || !mark_class_type(type)) return -1016;
    if (injected(-1021, type->tp_name) || !set_castable_marker(type, Py_None)) return -1021;
    return 0;
}

}  // namespace

const char* generic_module_name() {
    return generic_definition.m_name;
}

PyObject* generic_module_init() {
    PyObject* module = injected(-1003, generic_definition.m_name) ? nullptr : PyModule_Create(&generic_definition);
    if (module == nullptr) {
        report_module_init_error(-1003, generic_definition.m_name);
        return nullptr;
    }
    // Every type is ready before the first set is stored, so each generic
    // member of a set is a ready type.  A type a binding module readied
    // before passes unchanged.
    for (const TypeRef& ref : kReadyingOrder) {
        PyTypeObject* type = generic_type(ref);
        if (injected(-1015, type->tp_name) || ready_type(type) < 0) {
            report_type_init_error(-1015, type->tp_name);
            Py_DECREF(module);
            return nullptr;
        }
    }
    for (const TypeRef& ref : kReadyingOrder) {
        PyTypeObject* type = generic_type(ref);
        const int failed = mark_type(type, ref);
        if (failed != 0) {
            report_type_init_error(failed, type->tp_name);
            Py_DECREF(module);
            return nullptr;
        }
        Py_INCREF(type);
        if (injected(-1014, type->tp_name) ||
            PyModule_AddObject(module, attribute_name(type->tp_name), reinterpret_cast<PyObject*>(type)) < 0) {
            report_type_init_error_pair(-1014, generic_definition.m_name, type->tp_name);
            Py_DECREF(type);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

}  // namespace velmora
