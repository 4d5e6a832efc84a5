// The version objects of the sibling modules.
//
// Every sibling exposes VERSION and _BACKWARD_COMPATIBILITY_THRESHOLD as
// objects of one shared layout: the object header, four int32 numbers
// (major, minor, patch, sub), then the dotted text as a str.  Readers of the
// attributes take the numbers and the text straight out of that layout, so
// the order and the widths below are fixed.
//
// Each module owns its own type object (named after the module, e.g.
// velmora.holmgard._ModuleVersionType): two version objects compare only
// when they are of the very same type.  The type has no constructor; the
// module makes its two objects at init.
//
// The values come from the environment when set:
//   VELMORA_STANDIN_VERSION_<name>, VELMORA_STANDIN_THRESHOLD_<name>
// hold "a.b.c.d" (four decimal int32 numbers), "none" (the attribute is left
// out) or "str:<text>" (the attribute is a plain str, not a version object).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmora_standin {

struct ModuleVersionObject {
    PyObject_HEAD
    std::int32_t major;
    std::int32_t minor;
    std::int32_t patch;
    std::int32_t sub;
    PyObject* text;  // str, owned
};

static_assert(offsetof(ModuleVersionObject, major) == sizeof(PyObject),
              "the numbers follow the object header directly");
static_assert(offsetof(ModuleVersionObject, text) == sizeof(PyObject) + 16,
              "the text follows the four numbers");

inline void version_dealloc(PyObject* self) {
    Py_CLEAR(reinterpret_cast<ModuleVersionObject*>(self)->text);
    Py_TYPE(self)->tp_free(self);
}

inline PyObject* version_str(PyObject* self) {
    PyObject* text = reinterpret_cast<ModuleVersionObject*>(self)->text;
    if (text == nullptr) {
        return PyUnicode_FromString("");
    }
    Py_INCREF(text);
    return text;
}

inline PyObject* version_repr(PyObject* self) {
    PyObject* text = version_str(self);
    if (text == nullptr) {
        return nullptr;
    }
    PyObject* result = PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name, text);
    Py_DECREF(text);
    return result;
}

// 32-bit FNV-1a over the four numbers, each as its four bytes from the least
// significant up, read back as a signed 32-bit value.
inline Py_hash_t version_hash(PyObject* self) {
    auto* v = reinterpret_cast<ModuleVersionObject*>(self);
    const std::int32_t fields[4] = {v->major, v->minor, v->patch, v->sub};
    std::uint32_t hash = 2166136261u;
    for (std::int32_t field : fields) {
        auto bits = static_cast<std::uint32_t>(field);
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 16777619u;
        }
    }
    auto result = static_cast<Py_hash_t>(static_cast<std::int32_t>(hash));
    return result == -1 ? -2 : result;
}

inline PyObject* version_richcompare(PyObject* a, PyObject* b, int op) {
    if (Py_TYPE(a) != Py_TYPE(b)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    auto* x = reinterpret_cast<ModuleVersionObject*>(a);
    auto* y = reinterpret_cast<ModuleVersionObject*>(b);
    const std::int32_t left[4] = {x->major, x->minor, x->patch, x->sub};
    const std::int32_t right[4] = {y->major, y->minor, y->patch, y->sub};
    int order = 0;
    for (int i = 0; i < 4 && order == 0; ++i) {
        if (left[i] != right[i]) {
            order = left[i] < right[i] ? -1 : 1;
        }
    }
    bool result = false;
    switch (op) {
    case Py_LT: result = order < 0; break;
    case Py_LE: result = order <= 0; break;
    case Py_EQ: result = order == 0; break;
    case Py_NE: result = order != 0; break;
    case Py_GT: result = order > 0; break;
    case Py_GE: result = order >= 0; break;
    default: Py_RETURN_NOTIMPLEMENTED;
    }
    return PyBool_FromLong(result);
}

inline PyObject* version_get_view(PyObject* self, void*) {
    return version_str(self);
}

inline PyMemberDef* version_members() {
    static PyMemberDef members[] = {
        {const_cast<char*>("major"), T_INT, offsetof(ModuleVersionObject, major), READONLY,
         const_cast<char*>("the major number")},
        {const_cast<char*>("minor"), T_INT, offsetof(ModuleVersionObject, minor), READONLY,
         const_cast<char*>("the minor number")},
        {const_cast<char*>("patch"), T_INT, offsetof(ModuleVersionObject, patch), READONLY,
         const_cast<char*>("the patch number")},
        {const_cast<char*>("sub"), T_INT, offsetof(ModuleVersionObject, sub), READONLY,
         const_cast<char*>("the sub number")},
        {nullptr, 0, 0, 0, nullptr},
    };
    return members;
}

inline PyGetSetDef* version_getset() {
    static PyGetSetDef getset[] = {
        {const_cast<char*>("view"), version_get_view, nullptr,
         const_cast<char*>("the dotted text of the version"), nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    return getset;
}

// Clears a static type object to a blank one with a static reference count,
// as PyVarObject_HEAD_INIT would; done once, before the type is readied.
inline void blank_static_type(PyTypeObject* type) {
    static const PyTypeObject blank = {PyVarObject_HEAD_INIT(nullptr, 0)};
    std::memcpy(static_cast<void*>(type), &blank, sizeof blank);
}

// Fills and readies a module's version type.  `full_name` must live as long
// as the type (a string literal).
inline int ready_version_type(PyTypeObject* type, const char* full_name) {
    if (type->tp_flags & Py_TPFLAGS_READY) {
        return 0;
    }
    blank_static_type(type);
    type->tp_name = full_name;
    type->tp_basicsize = sizeof(ModuleVersionObject);
    type->tp_itemsize = 0;
    type->tp_flags = Py_TPFLAGS_DEFAULT;
    type->tp_doc = "A module version: four numbers and their dotted text.";
    type->tp_dealloc = version_dealloc;
    type->tp_repr = version_repr;
    type->tp_str = version_str;
    type->tp_hash = version_hash;
    type->tp_richcompare = version_richcompare;
    type->tp_members = version_members();
    type->tp_getset = version_getset();
    type->tp_new = nullptr;  // made only by the module
    return PyType_Ready(type);
}

inline PyObject* new_version(PyTypeObject* type, const std::int32_t numbers[4], const char* text) {
    PyObject* text_object = PyUnicode_FromString(text);
    if (text_object == nullptr) {
        return nullptr;
    }
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) {
        Py_DECREF(text_object);
        return nullptr;
    }
    auto* v = reinterpret_cast<ModuleVersionObject*>(self);
    v->major = numbers[0];
    v->minor = numbers[1];
    v->patch = numbers[2];
    v->sub = numbers[3];
    v->text = text_object;
    return self;
}

// "a.b.c.d": exactly four decimal numbers, each an int32 with an optional
// minus sign.
inline bool parse_version(const char* text, std::int32_t numbers[4]) {
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        const char* start = p;
        if (*p == '-') {
            ++p;
        }
        if (*p < '0' || *p > '9') {
            return false;
        }
        errno = 0;
        char* end = nullptr;
        long long value = std::strtoll(start, &end, 10);
        if (errno != 0 || value < INT32_MIN || value > INT32_MAX) {
            return false;
        }
        numbers[i] = static_cast<std::int32_t>(value);
        p = end;
        if (i < 3) {
            if (*p != '.') {
                return false;
            }
            ++p;
        }
    }
    return *p == '\0';
}

// Sets one version attribute from the environment variable `variable`, or
// from `fallback` when it is unset.  Returns 0, or -1 with ImportError.
inline int add_version_attribute(PyObject* module, PyTypeObject* type, const char* attribute,
                                 const std::string& variable, const char* fallback) {
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr) {
        value = fallback;
    }
    if (std::strcmp(value, "none") == 0) {
        return 0;
    }
    PyObject* object = nullptr;
    if (std::strncmp(value, "str:", 4) == 0) {
        object = PyUnicode_FromString(value + 4);
    } else {
        std::int32_t numbers[4];
        if (!parse_version(value, numbers)) {
            PyErr_Format(PyExc_ImportError,
                         "%s: %s must be four dotted int32 numbers, 'none' or 'str:<text>', not '%s'",
                         PyModule_GetName(module), variable.c_str(), value);
            return -1;
        }
        object = new_version(type, numbers, value);
    }
    if (object == nullptr) {
        return -1;
    }
    if (PyModule_AddObject(module, attribute, object) < 0) {
        Py_DECREF(object);
        return -1;
    }
    return 0;
}

// Adds _ModuleVersionType, VERSION and _BACKWARD_COMPATIBILITY_THRESHOLD to
// the module `velmora.<short_name>`.
inline int add_version_attributes(PyObject* module, PyTypeObject* type, const char* type_name,
                                  const char* short_name) {
    if (ready_version_type(type, type_name) < 0) {
        return -1;
    }
    Py_INCREF(type);
    if (PyModule_AddObject(module, "_ModuleVersionType", reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    if (add_version_attribute(module, type, "VERSION",
                              std::string("VELMORA_STANDIN_VERSION_") + short_name,
                              "24.6.0.0") < 0) {
        return -1;
    }
    return add_version_attribute(module, type, "_BACKWARD_COMPATIBILITY_THRESHOLD",
                                 std::string("VELMORA_STANDIN_THRESHOLD_") + short_name,
                                 "22.6.0.0");
}

}  // namespace velmora_standin
