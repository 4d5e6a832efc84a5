// The sibling extension modules of the family: importing them with the
// version handshake, and the C-level entries copied out of their capsules.
//
// The entries are filled at start-up, before any binding runs, and read
// without locking afterwards.  They hold null until their capsule is taken.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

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
// handshake and fills their entries below.  0, or -1 with an ImportError
// pending (entries filled before the failure keep their values).
int import_sibling_capsules();

// ImportError "can't import capsule '<name>'", chained to the pending
// exception when there is one.
void report_capsule_import_error(const char* capsule_name);

// ---------------------------------------------------------------------------
// Entry forms.
//
// "O&" converters: (object, pointer to the value to fill); nonzero on
// success, 0 with an exception pending.
using SiblingConverterFn = int (*)(PyObject* object, void* target);
// Builders from a .NET handle: take over the handle; a new reference, or
// null with an exception pending.
using HandleBuilderFn = PyObject* (*)(ClrHandle handle);
// Builders from a value the .NET side filled in place (Color: 8 bytes,
// PointF): a new reference, or null with an exception pending.
using ValueBuilderFn = PyObject* (*)(const void* value);
// The cast-result builder: (cast status, wrapped object or null); does not
// take the object's reference.  Status 0 with null means "not castable".
using BuildCastResultFn = PyObject* (*)(std::int32_t status, PyObject* object);
// Nonzero with the borrowed handle when the object is a reflection Object
// wrapper, 0 otherwise (need not raise).
using ReadReflectionObjectFn = int (*)(PyObject* object, ClrHandle* handle);

// velmora.holmgard._C_APIF word 0.
extern BuildCastResultFn build_cast_result;
// velmora.brisken (and velmora.brisken.drawing2d).
extern SiblingConverterFn color_from_py;       // fills an 8-byte Color value
extern ValueBuilderFn color_to_py;
extern SiblingConverterFn font_from_py;        // fills a ClrHandle
extern HandleBuilderFn font_to_py;
extern HandleBuilderFn brush_to_py;
extern HandleBuilderFn pen_to_py;
extern HandleBuilderFn graphics_path_to_py;
extern HandleBuilderFn matrix_to_py;
extern ValueBuilderFn pointf_to_py;
extern SiblingConverterFn graphics_from_py;    // fills a ClrHandle
extern HandleBuilderFn string_format_to_py;
extern SiblingConverterFn texture_brush_from_py;  // fills a ClrHandle
extern HandleBuilderFn texture_brush_to_py;
// velmora.mirrant.
extern ReadReflectionObjectFn read_reflection_object;
extern HandleBuilderFn wrap_reflection_type;   // a System.Type handle
extern HandleBuilderFn wrap_reflection_enum;   // a boxed enumeration value
// velmora.fluvane.
extern SiblingConverterFn file_access_from_py;  // fills an int32

}  // namespace velmora
