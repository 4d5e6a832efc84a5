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

ClrHandle rectangle_from_corner(const HandleArg* top_left, const HandleArg* size);
std::uint8_t rectangle_equals(ClrHandle self, const HandleArg* other);
double rectangle_area(ClrHandle self);
ClrHandle rectangle_size(ClrHandle self);
ClrHandle rectangle_top_left(ClrHandle self);
ClrHandle rectangle_bottom_left(ClrHandle self);
ClrHandle rectangle_bottom_right(ClrHandle self);
ClrHandle rectangle_top_right(ClrHandle self);
ClrHandle rectangle_center(ClrHandle self);

ClrHandle size_to_coordinate(ClrHandle self);
std::uint8_t size_equals(ClrHandle self, const HandleArg* other);

ClrHandle bounding_rectangle_new();
std::uint8_t bounding_rectangle_contains(ClrHandle self, ClrHandle other);
std::uint8_t bounding_rectangle_contains_xy(ClrHandle self, double x, double y);
std::uint8_t bounding_rectangle_contains_coordinate(ClrHandle self, const HandleArg* c);
void bounding_rectangle_grow(ClrHandle self, ClrHandle other);
void bounding_rectangle_grow_xy(ClrHandle self, double x, double y);
void bounding_rectangle_grow_coordinate(ClrHandle self, const HandleArg* c);
double bounding_rectangle_distance(ClrHandle self, ClrHandle other);
double bounding_rectangle_distance_xy(ClrHandle self, double x, double y);
double bounding_rectangle_distance_coordinate(ClrHandle self, const HandleArg* c);
double bounding_rectangle_squared_distance(ClrHandle self, ClrHandle other);
double bounding_rectangle_squared_distance_xy(ClrHandle self, double x, double y);
double bounding_rectangle_squared_distance_coordinate(ClrHandle self, const HandleArg* c);
std::uint8_t bounding_rectangle_intersects(ClrHandle self, ClrHandle other);
std::uint8_t bounding_rectangle_contains_x(ClrHandle self, double x);
std::uint8_t bounding_rectangle_contains_y(ClrHandle self, double y);
ClrHandle bounding_rectangle_intersection(ClrHandle self, ClrHandle other);
void bounding_rectangle_grow_x(ClrHandle self, double x);
void bounding_rectangle_grow_y(ClrHandle self, double y);
std::uint8_t bounding_rectangle_equals(ClrHandle self, ClrHandle other);
std::uint8_t bounding_rectangle_has_values(ClrHandle self);
double bounding_rectangle_width(ClrHandle self);
double bounding_rectangle_height(ClrHandle self);
ClrHandle bounding_rectangle_center(ClrHandle self);
double bounding_rectangle_area(ClrHandle self);
ClrHandle bounding_rectangle_min_coordinate(ClrHandle self);
ClrHandle bounding_rectangle_max_coordinate(ClrHandle self);

ClrHandle bounding_box_new();
void bounding_box_grow(ClrHandle self, ClrHandle other, std::uint8_t has_z, std::uint8_t has_m);
void bounding_box_grow_x(ClrHandle self, double x);
void bounding_box_grow_y(ClrHandle self, double y);
void bounding_box_grow_z(ClrHandle self, double z);
void bounding_box_grow_m(ClrHandle self, double m);
std::uint8_t bounding_box_has_values(ClrHandle self);
void bounding_box_clear(ClrHandle self);
ClrHandle bounding_box_bounding_rectangle(ClrHandle self);
double bounding_box_x_center(ClrHandle self);
double bounding_box_y_center(ClrHandle self);
double bounding_box_z_center(ClrHandle self);
double bounding_box_m_center(ClrHandle self);
ClrHandle bounding_box_xy_center(ClrHandle self);
std::uint8_t bounding_box_has_z(ClrHandle self);
std::uint8_t bounding_box_has_m(ClrHandle self);
double bounding_box_x_length(ClrHandle self);
double bounding_box_y_length(ClrHandle self);
double bounding_box_z_length(ClrHandle self);
double bounding_box_m_length(ClrHandle self);

}  // namespace standin::behaviour
