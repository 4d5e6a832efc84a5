// The sibling extension modules of the family: importing them with the
// version handshake and taking their capsules into the entries of
// host/siblings.h.  The handshake reads the siblings' version objects
// through the family's version layout (runtime/version_type.h).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace velmora {

// A version a sibling is expected to have at least (major first).
struct ReferencedVersion {
    std::int32_t major;
    std::int32_t minor;
    std::int32_t patch;
    std::int32_t sub;
};

// The version every sibling is referenced with.
inline constexpr ReferencedVersion kSiblingReferencedVersion = {24, 5, 3, 0};

// Imports `module_name` and checks its VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD against `referenced` on behalf of
// `importer_name`.  A new reference to the module, or null with an
// ImportError pending.  Attributes that are not version objects of the
// family layout are rejected with an ImportError, never read.
PyObject* import_with_version(const char* importer_name, const char* module_name,
                              const ReferencedVersion& referenced);

// -1 when `referenced` is lower than the version object, 1 when higher, 0
// when the four numbers are equal.  `version` must be a family version
// object (see is_family_version_object).
int compare_version(const ReferencedVersion& referenced, PyObject* version);

// True when `object` has the family's version layout: an object of a type
// named "..._ModuleVersionType" derived directly from object, of exactly the
// layout's size, whose text field holds a str.
bool is_family_version_object(PyObject* object);

// Imports velmora.brisken, velmora.mirrant and velmora.fluvane with the
// handshake and fills their entries (host/siblings.h).  0, or -1 with an
// ImportError pending (entries filled before the failure keep their values).
int import_sibling_capsules();

// ImportError "can't import capsule '<name>'", chained to the pending
// exception when there is one.
void report_capsule_import_error(const char* capsule_name);

}  // namespace velmora
