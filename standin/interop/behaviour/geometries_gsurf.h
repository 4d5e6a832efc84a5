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

// The linear form: a copy of a Polygon; for another surface a new Polygon
// whose rings are LinearRings of copies of the rings' points (the points
// of a compound curve's parts in order).
void surface_to_linear(ClrHandle self, InterfaceResult* out);

// A copy of a geometry that keeps its parts: the same runtime type, the
// properties and items copied, the geometries among them copied in turn
// (Clone, ToEditable of every geometry but the point).
ClrHandle geometry_copy(ClrHandle self);

// The linear form: a copy of a LineString or LinearRing; for another curve
// a new LineString of copies of its points.
void curve_to_linear(ClrHandle self, InterfaceResult* out);

}  // namespace standin::behaviour
