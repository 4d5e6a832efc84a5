// velmora.holmgard: the object every cast returns.
//
// Capsule "velmora.holmgard._C_APIF", word 0:
//   PyObject* build_cast_result(int32_t status, PyObject* value_or_null)
// returns a new CastResult, or null with an exception set.  It takes its own
// reference to the value; the caller keeps (and later drops) its own.
#include "module_version.h"
#include "sibling_support.h"

namespace {

using namespace velmora_standin;

struct CastResultObject {
    PyObject_HEAD
    std::int32_t status;
    PyObject* value;  // owned, never null (None when nothing was cast)
};

PyTypeObject g_cast_result_type;
PyTypeObject g_version_type;
int g_build_mode = FAIL_NONE;

// Untracks first: dropping the value can run arbitrary Python code, and a garbage collection
// started there must not traverse an object that is half torn down. tp_free comes last because the
// value field lives in the memory it releases.
void cast_result_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    Py_CLEAR(reinterpret_cast<CastResultObject*>(self)->value);
    Py_TYPE(self)->tp_free(self);
}

int cast_result_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<CastResultObject*>(self)->value);
    return 0;
}

// Breaks reference cycles that run through the value. The object can outlive this call with a null
// value, which is why the repr and the getter both fall back to None.
int cast_result_clear(PyObject* self) {
    Py_CLEAR(reinterpret_cast<CastResultObject*>(self)->value);
    return 0;
}

PyObject* cast_result_repr(PyObject* self) {
    auto* result = reinterpret_cast<CastResultObject*>(self);
    PyObject* value = result->value != nullptr ? result->value : Py_None;
    // %R runs the value's own repr, which may raise; the null returned then goes to the caller
    // with that exception. Status 0 without a value prints as <velmora.holmgard.CastResult
    // status=0 value=None>.
    return PyUnicode_FromFormat("<velmora.holmgard.CastResult status=%d value=%R>",
                                static_cast<int>(result->status), value);
}

PyObject* cast_result_get_value(PyObject* self, void*) {
    PyObject* value = reinterpret_cast<CastResultObject*>(self)->value;
    if (value == nullptr) {
        value = Py_None;
    }
    Py_INCREF(value);
    return value;
}

PyMemberDef g_cast_result_members[] = {
    {const_cast<char*>("status"), T_INT, offsetof(CastResultObject, status), READONLY,
     const_cast<char*>("the status the cast returned; 0 when the object is not castable")},
    {nullptr, 0, 0, 0, nullptr},
};

PyGetSetDef g_cast_result_getset[] = {
    {const_cast<char*>("value"), cast_result_get_value, nullptr,
     const_cast<char*>("the cast object, None when there is none"), nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyObject* build_cast_result(std::int32_t status, PyObject* value) {
    if (forced_failure(g_build_mode, "velmora.holmgard.CastResult builder")) {
        return nullptr;
    }
    // The new object is zero-filled and already tracked by the garbage collector, so traverse can
    // meet a null value before the assignment below; Py_VISIT skips it.
    PyObject* self = PyType_GenericAlloc(&g_cast_result_type, 0);
    if (self == nullptr) {
        return nullptr;
    }
    auto* result = reinterpret_cast<CastResultObject*>(self);
    if (value == nullptr) {
        value = Py_None;
    }
    // Runs after null was replaced by None, so one increment covers both cases and dealloc can
    // drop the reference without telling them apart.
    Py_INCREF(value);
    result->status = status;
    result->value = value;
    return self;
}

int ready_cast_result_type() {
    PyTypeObject* type = &g_cast_result_type;
    // The type is static and outlives a module init that failed later on, and another import may
    // run the init again. Blanking a type that is already ready would wreck it for its users.
    if (type->tp_flags & Py_TPFLAGS_READY) {
        return 0;
    }
    blank_static_type(type);
    type->tp_name = "velmora.holmgard.CastResult";
    type->tp_basicsize = sizeof(CastResultObject);
    type->tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type->tp_doc = "The result of a cast: its status and the cast object (None when none).";
    type->tp_dealloc = cast_result_dealloc;
    type->tp_traverse = cast_result_traverse;
    type->tp_clear = cast_result_clear;
    type->tp_repr = cast_result_repr;
    type->tp_members = g_cast_result_members;
    type->tp_getset = g_cast_result_getset;
    // A static type derived directly from object does not inherit tp_new, so calling CastResult
    // from Python raises TypeError.
    type->tp_new = nullptr;  // made only by the builder
    return PyType_Ready(type);
}

// Users of the capsule pick a function by its position and cast it back themselves, so neither the
// order nor a signature can change without changing them too.
void* g_capsule_words[] = {
    reinterpret_cast<void*>(&build_cast_result),
};

PyMethodDef g_methods[] = {
    VELMORA_STANDIN_FAIL_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "velmora.holmgard",
    "Stand-in of the cast-result module.",
    -1,
    g_methods,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_holmgard() {
    if (check_import_allowed("holmgard") < 0) {
        return nullptr;
    }
    register_fail_entry("CastResult.0", &g_build_mode);
    if (ready_cast_result_type() < 0) {
        return nullptr;
    }
    PyObject* module = PyModule_Create(&g_module);
    if (module == nullptr) {
        return nullptr;
    }
    if (add_version_attributes(module, &g_version_type, "velmora.holmgard._ModuleVersionType",
                               "holmgard") < 0 ||
        add_type(module, "CastResult", &g_cast_result_type) < 0 ||
        add_capsule(module, "_C_APIF", "velmora.holmgard._C_APIF", g_capsule_words) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
