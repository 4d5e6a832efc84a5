// Stand-in behaviour of the rectangles, sizes and bounding shapes of
// velmora.terrik.common (included by behaviour.h).  The values live in the
// property bags under their .NET names; what is computed is only what a
// test needs to see the values pass through.
//
//   Rectangle      X, Y (the top-left corner, y growing downwards), Width,
//                  Height; the second constructor takes X, Y of the
//                  coordinate and Width, Height of the size.  Area is
//                  Width * Height; Size a new Size of Width, Height; the
//                  corners (X, Y), (X, Y + Height), (X + Width, Y + Height),
//                  (X + Width, Y) and the centre new Coordinates; Equals
//                  compares the four values
//   Size           Width, Height; ToCoordinate the Coordinate (Width,
//                  Height); Equals compares both
//   BoundingRectangle
//                  XMin, YMin, XMax, YMax; the empty rectangle (the first
//                  constructor) has the minima at +DBL_MAX and the maxima at
//                  -DBL_MAX, so HasValues (XMin <= XMax and YMin <= YMax) is
//                  false and growing works as min/max.  Width, Height, Area
//                  and Center from the bounds (0 and (0, 0) when empty);
//                  Contains, Intersects, ContainsX/Y inclusive of the bounds;
//                  Distance the planar distance between the closest points
//                  (0 when touching or inside), SquaredDistance its square;
//                  Intersection the common part, null when there is none;
//                  Equals the four bounds (null: false).  A null rectangle
//                  argument of the other members raises
//                  ArgumentNullException ('other')
//   BoundingBox    XMin .. MMax, empty as above for every ordinate (also
//                  after Clear); Grow takes x and y of the other box, z and
//                  m when the flags say so (null: ArgumentNullException
//                  'other'); HasValues as for rectangles on x and y, HasZ
//                  and HasM the same on z and m; the centres and lengths
//                  (max + min) / 2 and max - min, 0 for an empty ordinate;
//                  BoundingRectangle a new BoundingRectangle of the x and y
//                  bounds, null when the box has no values; XYCenter a new
//                  Coordinate of the x and y centres
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

std::uint8_t bounding_rectangle_has_values(ClrHandle self);
ClrHandle bounding_rectangle_center(ClrHandle self);

void bounding_box_clear(ClrHandle self);

}  // namespace standin::behaviour
