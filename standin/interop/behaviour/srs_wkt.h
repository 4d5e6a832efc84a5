// The stand-in's reader and writer of the well-known text of spatial
// reference systems (the first, bracketed form).  A text becomes a plain
// description of the system (no runtime objects: srs_systems.h builds
// those), and a description is written back in one form.  Nothing is
// computed: the values are kept as they were read.
//
// Grammar (keywords in any case, written upper case; '[' ']' or '(' ')'
// around the arguments, the pair matching; a quoted text doubles a quote
// to hold one):
//   system      GEOGCS | PROJCS | VERT_CS | COMPD_CS
//   GEOGCS      [ "name", DATUM, PRIMEM, UNIT {, AXIS} [, AUTHORITY] ]
//   PROJCS      [ "name", GEOGCS, PROJECTION {, PARAMETER}, UNIT {, AXIS}
//                 [, AUTHORITY] ]
//   VERT_CS     [ "name", VERT_DATUM, UNIT [, AXIS] [, AUTHORITY] ]
//   COMPD_CS    [ "name", system, system [, AUTHORITY] ]
//   DATUM       [ "name", SPHEROID [, AUTHORITY] ]
//   VERT_DATUM  [ "name", integer datum type [, AUTHORITY] ]
//   SPHEROID    [ "name", semi-major axis, inverse flattening [, AUTHORITY] ]
//   PRIMEM      [ "name", longitude [, AUTHORITY] ]
//   UNIT        [ "name", factor [, AUTHORITY] ]
//   PROJECTION  [ "name" [, AUTHORITY] ]
//   PARAMETER   [ "name", value ]
//   AXIS        [ "name", NORTH | SOUTH | EAST | WEST | UP | DOWN | OTHER ]
//   AUTHORITY   [ "authority", "code" ]      (the code may be a bare integer)
// A geographic system has no axes or two, a projected one no axes or two,
// a vertical one none or one.  Numbers have an optional sign, fraction and
// exponent.  Nesting of compound systems deeper than kMaxDepth is refused.
// The writer puts no blank between items and writes numbers as
// number_text does.
#pragma once

#include "standin/interop/behaviour/geometries_wkt.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::srs {

inline constexpr int kMaxDepth = 32;

enum class Kind { geographic, projected, vertical, compound };

// The values of the AxisDirection enumeration.
enum class Direction { invalid = 0, north = 1, south = 2, east = 3, west = 4, up = 5, down = 6, other = 7 };

struct Authority {
    std::string name;  // "EPSG"
    std::string code;  // "4326"
    bool operator==(const Authority&) const = default;
};

struct Unit {
    std::string name;
    double factor = 0;
    std::optional<Authority> authority;
    bool operator==(const Unit&) const = default;
};

struct Spheroid {
    std::string name;
    double semi_major_axis = 0;
    double inverse_flattening = 0;
    std::optional<Authority> authority;
    bool operator==(const Spheroid&) const = default;
};

struct Datum {
    std::string name;
    Spheroid spheroid;
    std::optional<Authority> authority;
    bool operator==(const Datum&) const = default;
};

struct PrimeMeridian {
    std::string name;
    double longitude = 0;
    std::optional<Authority> authority;
    bool operator==(const PrimeMeridian&) const = default;
};

struct VerticalDatum {
    std::string name;
    int datum_type = 0;
    std::optional<Authority> authority;
    bool operator==(const VerticalDatum&) const = default;
};

struct Axis {
    std::string name;
    Direction direction = Direction::invalid;
    bool operator==(const Axis&) const = default;
};

struct Parameter {
    std::string name;
    double value = 0;
    bool operator==(const Parameter&) const = default;
};

struct Projection {
    std::string name;
    std::optional<Authority> authority;
    bool operator==(const Projection&) const = default;
};

struct System {
    Kind kind = Kind::geographic;
    std::string name;
    std::optional<Authority> authority;
    // Geographic: its datum, prime meridian and angular unit.
    Datum datum;
    PrimeMeridian prime_meridian;
    // The angular unit (geographic), linear unit (projected) or vertical
    // unit (vertical).
    Unit unit;
    // Geographic, projected, vertical: in the order of the dimensions.
    std::vector<Axis> axes;
    // Projected: its projection and parameters in the order written.
    Projection projection;
    std::vector<Parameter> parameters;
    // Vertical.
    VerticalDatum vertical_datum;
    // Projected: the geographic base.  Compound: the head, then the tail.
    std::vector<System> parts;

    bool operator==(const System&) const = default;
};

// The keyword of a kind ("GEOGCS") and the name of a direction ("NORTH").
const char* keyword(Kind kind);
const char* direction_name(Direction direction);
// The direction of a name in any case, or nullopt.
std::optional<Direction> direction_of(std::string_view name);

// The system of a text, or nullopt with *error saying why.
std::optional<System> read(std::string_view text, std::string* error = nullptr);
// The text of a system.
std::string write(const System& system);
// The numbers are written as those of geometries.
using ::standin::wkt::number_text;

}  // namespace standin::srs
