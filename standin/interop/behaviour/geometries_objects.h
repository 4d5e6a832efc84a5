// Geometry objects of the stand-in runtime made from, and read back into,
// the shapes of the well-known text (geometries_wkt.h).
//
// Every geometry object has the properties HasZ, HasM, IsEmpty (bool) and
// GeometryType (the enumeration's value).  The parts are held as .NET
// holds them, for the tables that read them:
//   Point            X, Y (Z when HasZ, M when HasM); none when empty
//   LineString, LinearRing, CircularString
//                    its points as `items` (Point objects): the type is an
//                    IReadOnlyList`1 of IPoint (code D47525FD), which the
//                    read-only list, read-only collection and enumerable
//                    tables of that code and the point-list writers read
//   Polygon, CurvePolygon
//                    ExteriorRing (the ring object), the interior rings as
//                    `items`
//   CompoundCurve    its curves as `items` (an IEnumerable`1 of ICurve,
//                    code 673294FF)
//   GeometryCollection and the multi-geometries
//                    the members as `items` (an IEnumerable`1 of IGeometry,
//                    code A2577A3F); the indexer reads `items`
// The types are the described classes of the lattice (generated from
// bindings/geometries/geometries.bind), whose point-list and enumerable
// types carry the generic interfaces these tables read.
#pragma once

#include "standin/interop/behaviour/geometries_wkt.h"
#include "standin/runtime/standin_runtime.h"

#include <optional>
#include <vector>

namespace standin::geometries {

// A new object tree for the shape.
ObjectRef build(const wkt::Shape& shape);
// The shape of a geometry object of one of the kinds (found by its type
// or a base of it), or nullopt for another object.  A part that is no
// geometry of the position (null, another type) raises
// System.InvalidOperationException and gives nullopt with *raised set;
// nesting deeper than wkt::kMaxDepth throws NestingTooDeep.
std::optional<wkt::Shape> shape_of(const ObjectRef& object, bool* raised);

// The parts an object holds as `items` (a copy), and setting them (the
// collection's version moves on, as for every change of `items`).
std::vector<Value> items_of(const ObjectRef& object);
void set_items(const ObjectRef& object, std::vector<Value> items);
// The geometry kind of an object's runtime type or of a base of it, or
// nullopt for another object (or null).
std::optional<wkt::Kind> kind_of_object(const ObjectRef& object);
// A copy of a geometry object that keeps its parts: the same runtime type,
// its properties and items, the geometries among them copied in turn;
// other objects it holds (a spatial reference system) are shared.  An
// object that is no geometry is returned itself.  Nesting deeper than the
// runtime's limit throws NestingTooDeep.
ObjectRef copy_geometry(const ObjectRef& object, int depth = 0);

}  // namespace standin::geometries
