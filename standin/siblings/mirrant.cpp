// velmora.mirrant: the .NET reflection types.
//
// Object, Type and Enum each hold one .NET handle (Type and Enum derive from
// Object).  Capsules:
//   "velmora.mirrant._C_APIT_Object"
//       word 0  int converter(PyObject*, int64_t* handle): an Object (or a
//               derived object) gives its handle, borrowed; None gives 0
//       word 1  PyObject* builder(int64_t handle): a new Object taking the
//               handle over; 0 gives None
//       word 2  int read_reflection_object(PyObject*, int64_t* handle):
//               nonzero with the borrowed handle for an Object (or derived),
//               0 otherwise, raising nothing
//   "velmora.mirrant._C_APIT_Type"  words 0 and 1 for Type (a System.Type)
//   "velmora.mirrant._C_APIT_Enum"  words 0 and 1 for Enum (a boxed value)
#include "module_version.h"
#include "sibling_support.h"

namespace {

using namespace velmora_standin;

PyTypeObject g_version_type;

enum Kind { OBJECT, TYPE, ENUM, KIND_COUNT };

HandleKind g_kinds[KIND_COUNT] = {
    {"Object", "velmora.mirrant.Object", "Object(handle): a .NET object; owns one .NET handle."},
    {"Type", "velmora.mirrant.Type", "Type(handle): a .NET System.Type; owns one .NET handle."},
    {"Enum", "velmora.mirrant.Enum",
     "Enum(handle): a boxed .NET enumeration value; owns one .NET handle."},
};

int g_read_mode = FAIL_NONE;

template <int K>
int convert_kind(PyObject* object, void* target) {
    return convert_handle(g_kinds[K], object, target);
}

template <int K>
PyObject* build_kind(std::int64_t handle) {
    return build_handle(g_kinds[K], handle);
}

int read_reflection_object(PyObject* object, std::int64_t* handle) {
    if (g_read_mode == FAIL_REFUSE) {
        return 0;
    }
    if (forced_failure(g_read_mode, "velmora.mirrant read_reflection_object")) {
        return 0;
    }
    if (object == nullptr || handle == nullptr ||
        !PyObject_TypeCheck(object, &g_kinds[OBJECT].type)) {
        return 0;
    }
    *handle = reinterpret_cast<HandleObject*>(object)->handle;
    return 1;
}

void* g_object_words[3] = {
    reinterpret_cast<void*>(&convert_kind<OBJECT>),
    reinterpret_cast<void*>(&build_kind<OBJECT>),
    reinterpret_cast<void*>(&read_reflection_object),
};

void* g_type_words[2] = {
    reinterpret_cast<void*>(&convert_kind<TYPE>),
    reinterpret_cast<void*>(&build_kind<TYPE>),
};

void* g_enum_words[2] = {
    reinterpret_cast<void*>(&convert_kind<ENUM>),
    reinterpret_cast<void*>(&build_kind<ENUM>),
};

int ready_types() {
    register_fail_entry("Object.2", &g_read_mode);
    if (ready_handle_kind(g_kinds[OBJECT], nullptr, true) < 0 ||
        ready_handle_kind(g_kinds[TYPE], &g_kinds[OBJECT].type, false) < 0 ||
        ready_handle_kind(g_kinds[ENUM], &g_kinds[OBJECT].type, false) < 0) {
        return -1;
    }
    return 0;
}

PyMethodDef g_methods[] = {
    VELMORA_STANDIN_FAIL_METHODS,
    VELMORA_STANDIN_RELEASED_METHOD,
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "velmora.mirrant",
    "Stand-in of the reflection types module.",
    -1,
    g_methods,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_mirrant() {
    if (check_import_allowed("mirrant") < 0 || ready_types() < 0) {
        return nullptr;
    }
    PyObject* module = PyModule_Create(&g_module);
    if (module == nullptr) {
        return nullptr;
    }
    if (add_version_attributes(module, &g_version_type, "velmora.mirrant._ModuleVersionType",
                               "mirrant") < 0 ||
        add_type(module, "Object", &g_kinds[OBJECT].type) < 0 ||
        add_type(module, "Type", &g_kinds[TYPE].type) < 0 ||
        add_type(module, "Enum", &g_kinds[ENUM].type) < 0 ||
        add_capsule(module, "_C_APIT_Object", "velmora.mirrant._C_APIT_Object", g_object_words) < 0 ||
        add_capsule(module, "_C_APIT_Type", "velmora.mirrant._C_APIT_Type", g_type_words) < 0 ||
        add_capsule(module, "_C_APIT_Enum", "velmora.mirrant._C_APIT_Enum", g_enum_words) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
