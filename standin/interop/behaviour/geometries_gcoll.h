// Stand-in behaviour of the geometry collections and the multi-geometries
// of velmora.terrik.geometries (included by behaviour.h).
//
// A collection holds its members as its `items`, as the collections of the
// well-known text do (geometries_objects.h), so the indexer of the class
// defaults (class_support.h) and the enumerable of IGeometry read them.
// "IsEmpty" is kept in the property bag with the members: every change of
// the members sets it anew.  Nothing is computed: linearisation hands back
// a copy of the members in a collection of the declared runtime type.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// The constructors: an empty collection of the type, with HasZ, HasM,
// IsEmpty, GeometryType and (for the multi-geometries) Dimension set.
ClrHandle geometry_collection_new();
ClrHandle multi_point_new();
ClrHandle multi_curve_new();
ClrHandle multi_line_string_new();
ClrHandle multi_surface_new();
ClrHandle multi_polygon_new();

// Add appends the geometry itself (null: ArgumentNullException).  AddRange
// appends the members of a .NET enumerable of IGeometry (itself included,
// read first) or of a Python iterable read through the item callbacks, all
// or nothing; a null source or member raises ArgumentNullException.
void collection_add(ClrHandle self, const HandleArg* geometry);
void collection_add_range(ClrHandle self, const HandleArg* geometries);
// RemoveAt takes a position 0 .. count - 1 (ArgumentOutOfRangeException
// otherwise); SetEmpty drops every member.
void collection_remove_at(ClrHandle self, std::int32_t index);
void collection_set_empty(ClrHandle self);
// (Clone and ToEditable: geometry_copy of geometries_gsurf.h.)
// Equals: null is not equal; otherwise the same runtime type with equal
// properties and members, member geometries compared the same way (a copy
// equals its original), other objects by identity.
std::uint8_t collection_equals(ClrHandle self, const HandleArg* other);
// ToLinearGeometry: a copy of the receiver (collections, multi-points), a
// MultiLineString of copies of a multi-curve's members, a MultiPolygon of
// copies of a multi-surface's members; the tolerance is not consulted.
void collection_to_linear(ClrHandle self, InterfaceResult* out);
void collection_to_linear_tolerance(ClrHandle self, double tolerance, InterfaceResult* out);
void multi_curve_to_linear(ClrHandle self, InterfaceResult* out);
void multi_curve_to_linear_tolerance(ClrHandle self, double tolerance, InterfaceResult* out);
void multi_surface_to_linear(ClrHandle self, InterfaceResult* out);
void multi_surface_to_linear_tolerance(ClrHandle self, double tolerance, InterfaceResult* out);

}  // namespace standin::behaviour
