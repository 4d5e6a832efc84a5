// The stand-in's reader and writer of well-known text: a text becomes a
// tree of shapes (no runtime objects: geometries_objects.h builds those),
// and a tree is written back in the same form.
//
// Grammar (keywords in any case, written upper case):
//   geometry    TAG [Z | M | ZM] (EMPTY | body)
//   POINT             ( coord )
//   LINESTRING, LINEARRING, CIRCULARSTRING  ( coord, ... )
//   POLYGON           ( ring, ... )          rings: ( coord, ... ), LinearRing parts
//   CURVEPOLYGON      ( curve, ... )         a bare ring is a LinearRing, else a
//                                            tagged CIRCULARSTRING or COMPOUNDCURVE
//   COMPOUNDCURVE     ( part, ... )          a bare part is a LineString, else a
//                                            tagged CIRCULARSTRING
//   MULTIPOINT        ( point, ... )         ( coord ), a bare coord, or EMPTY
//   MULTILINESTRING   ( line, ... )          ( coord, ... ) or EMPTY
//   MULTICURVE        ( curve, ... )         a bare line, or tagged CIRCULARSTRING,
//                                            COMPOUNDCURVE (or EMPTY)
//   MULTIPOLYGON      ( polygon, ... )       a bare polygon body or EMPTY
//   MULTISURFACE      ( surface, ... )       a bare polygon body, tagged CURVEPOLYGON
//                                            (or EMPTY)
//   GEOMETRYCOLLECTION ( geometry, ... )
//   coord       x y [z] [m], numbers with optional sign, fraction, exponent
// A text has one dimension: its marker, or (without one) the first marker
// of a nested geometry or the number of values of its first coordinate (3
// is Z, 4 ZM); every coordinate then has that many values.  Nesting deeper
// than kMaxDepth is refused.  The writer puts the marker after the tag of
// the top geometry and of every tagged member, numbers in their shortest
// form that reads back to the same double.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "standin/interop/geometries_geometries_names.h"

namespace standin::wkt {

enum class Kind {
    point,
    line_string,
    linear_ring,
    polygon,
    circular_string,
    compound_curve,
    curve_polygon,
    multi_point,
    multi_line_string,
    multi_curve,
    multi_polygon,
    multi_surface,
    geometry_collection,
};

// The .NET full name of the kind's runtime type
// ("Velmora.Terrik.Geometries.LineString").
const char* type_name(Kind kind);
// The kind of a .NET full name, or nullopt.
std::optional<Kind> kind_of_type(std::string_view name);
// The value of the kind in the GeometryType enumeration.
int geometry_type(Kind kind);

inline constexpr int kMaxDepth = 200;

struct Coord {
    double x = 0, y = 0, z = 0, m = 0;
};

struct Shape {
    Kind kind = Kind::point;
    bool has_z = false;
    bool has_m = false;
    bool empty = false;
    // The vertices of a point (one, none when empty), line string, ring or
    // circular string.
    std::vector<Coord> points;
    // The rings of a polygon (exterior first), the curves of a compound
    // curve or curve polygon, the members of a collection.
    std::vector<Shape> parts;
};

// The shape of a text, or nullopt with *error saying why.
std::optional<Shape> read(std::string_view text, std::string* error = nullptr);
// The text of a shape.  Its members take the has_z / has_m of the top.
std::string write(const Shape& shape);
// The shortest text of a double that reads back to it: plain digits for
// magnitudes from 1e-5 to below 1e16 (500000, 0.0001), else with an
// exponent (1e+20, 1e-07).  The texts of spatial reference systems write
// their numbers so too.
std::string number_text(double value);

}  // namespace standin::wkt
