// The module version type `_ModuleVersionType`: the package's own VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD objects, and the layout that every module
// of the family uses for its version objects (the handshake reads the
// siblings' objects through this layout).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace velmora {

// Object header, the four numbers, then the dotted text (an owned str).
struct ModuleVersionObject {
    PyObject_HEAD
    std::int32_t major;
    std::int32_t minor;
    std::int32_t patch;
    std::int32_t sub;
    PyObject* text;
};

// The static type "velmora.terrik._ModuleVersionType".  It has no tp_new:
// Python code cannot make instances, only new_module_version() can.
extern PyTypeObject ModuleVersionType;

// A new version object made by generic allocation of the type, or null with
// an exception pending.  Readies the type first when needed.
PyObject* new_module_version(std::int32_t major, std::int32_t minor, std::int32_t patch,
                             std::int32_t sub, const char* text);

// 32-bit FNV-1a over the four numbers (each little-endian), read as a signed
// 32-bit value; -1 becomes -2 since -1 is the error value of a hash slot.
Py_hash_t module_version_hash(std::int32_t major, std::int32_t minor, std::int32_t patch,
                              std::int32_t sub);

}  // namespace velmora
