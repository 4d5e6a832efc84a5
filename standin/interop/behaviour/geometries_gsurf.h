// Hand-written .NET behaviour of the surfaces and curves of
// velmora.terrik.geometries, named by the "# surfaces" section of
// behaviour/geometries_geometries.standin, and of Extent.ToPolygon.
//
// A polygon or curve polygon holds its rings as the objects of the
// well-known text do (geometries_objects.h): ExteriorRing in the property
// bag, the interior rings as `items`.  The delegates read and write them;
// they compute no geometry.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// Constructors: a new polygon (curve polygon) with no rings; with its
// exterior ring (null allowed); with its exterior ring and the interior
// rings of an enumerable: null gives none, a .NET enumerable its items, a
// Python iterable is read through the item callbacks of ILinearRing
// (ICurve).  IsEmpty follows the exterior ring; GeometryType, HasZ and
// HasM are set as for a parsed polygon.
ClrHandle polygon_new();
ClrHandle polygon_with_ring(const HandleArg* exterior);
ClrHandle polygon_with_rings(const HandleArg* exterior, const HandleArg* interiors);
ClrHandle curve_polygon_new();
ClrHandle curve_polygon_with_ring(const HandleArg* exterior);
ClrHandle curve_polygon_with_rings(const HandleArg* exterior, const HandleArg* interiors);

// The interior ring at the index (System.ArgumentOutOfRangeException
// outside them), as an interface result of its runtime type.
void surface_get_interior_ring(ClrHandle self, std::int32_t index, InterfaceResult* out);
// Appends a ring (null: System.ArgumentNullException).
void surface_add_interior_ring(ClrHandle self, const HandleArg* ring);
std::int32_t surface_interior_rings_count(ClrHandle self);
// No rings any more; IsEmpty.
void surface_set_empty(ClrHandle self);
// True when there is no exterior ring or it holds no points or parts.
std::uint8_t surface_is_empty(ClrHandle self);
// The same runtime type, both geometries with equal parts (their
// well-known text); a null other is not equal.
std::uint8_t geometry_equals(ClrHandle self, const HandleArg* other);
// The linear form: a copy of a Polygon; for another surface a new Polygon
// whose rings are LinearRings of copies of the rings' points (the points
// of a compound curve's parts in order).
void surface_to_linear(ClrHandle self, InterfaceResult* out);
void surface_to_linear_tolerance(ClrHandle self, double tolerance, InterfaceResult* out);

// A copy of a geometry that keeps its parts: the same runtime type, the
// properties and items copied, the geometries among them copied in turn
// (Clone, ToEditable of every geometry but the point).
ClrHandle geometry_copy(ClrHandle self);

// Curves: reverses the points in place (a compound curve: its parts and each of
// them).
void curve_reverse(ClrHandle self);
// The linear form: a copy of a LineString or LinearRing; for another curve
// a new LineString of copies of its points.
void curve_to_linear(ClrHandle self, InterfaceResult* out);
void curve_to_linear_tolerance(ClrHandle self, double tolerance, InterfaceResult* out);

// Extent.ToPolygon: a new Polygon whose exterior ring is a LinearRing of
// the extent's corners (XMin YMin, XMax YMin, XMax YMax, XMin YMax, XMin
// YMin).
ClrHandle extent_to_polygon(ClrHandle self);

}  // namespace standin::behaviour
