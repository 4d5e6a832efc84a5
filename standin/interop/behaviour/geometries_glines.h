// Stand-in behaviour of the line-like geometries and compound curves of
// velmora.terrik.geometries: LineString, LinearRing, CircularString,
// CompoundCurve and their interfaces.
//
// A line-like object holds its points as `items` (Point objects, as the
// well-known text builds them), a compound curve its curves; the generic
// tables of the point code (IPoint, D47525FD) and the curve code (ICurve,
// 673294FF) read them there, and the class's indexer reads a compound
// curve's curves there.  Every constructed object has HasZ, HasM false,
// IsEmpty and GeometryType set; IsEmpty follows every change of the number
// of items made here.
//
//   *_new          an empty object of the class
//   *_from_points  the points of an enumerable of IPoint: a .NET enumerable
//                  of the code (kind 0 or 1: its items), or a Python
//                  iterable handed over (kind 2 to 4), read through the
//                  IPoint item callbacks; a null argument raises
//                  ArgumentNullException ('collection'), a .NET object that
//                  is no such enumerable InvalidCastException.  The points
//                  are held as given (the same objects).
//   *_copy         a copy of another line (ILineString, ICircularString):
//                  its flags and a copy of each of its points
//   compound_curve_from_curves, compound_curve_copy
//                  the same over curves (ICurve, 'curves'; ICompoundCurve)
//   line_add_point the point itself appended (null: ArgumentNullException
//                  'point'); line_add_xy.. a new Point of the coordinates
//   compound_add_curve  the curve itself appended (null: 'curve')
//   clear_items    SetEmpty: no items left
//   (Clone and ToEditable: geometry_copy of geometries_gsurf.h)
//   curve_start_point, curve_end_point
//                  the first and last point (of a compound curve: of its
//                  first and last curve); none for an empty curve
//   curve_is_closed  start and end point have equal X, Y, Z and M (false
//                  when empty)
//   ring_is_clockwise  the ring's X, Y turn clockwise (the signed area of
//                  the points taken in order is negative)
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
