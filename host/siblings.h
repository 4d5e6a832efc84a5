// The C-level entries copied out of the capsules of the sibling extension
// modules of the family.
//
// The entries are filled at start-up (startup/handshake.h), before any
// binding runs, and read without locking afterwards.  They hold null until
// their capsule is taken.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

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
