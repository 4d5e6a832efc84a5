// Stand-in behaviour of the parts of a spatial reference system: units,
// ellipsoids, datums, prime meridians, axes, identifiers, projections and
// the parameter records (included by behaviour.h).
//
// Values are held and handed back; nothing is computed beyond what the
// values themselves give:
//   - the static fields are new objects of fixed values each time (WGS 84
//     and its kin with the EPSG identifiers of their authority), built as
//     the fixed systems of srs_systems.h build their parts;
//   - Unit.Apply multiplies by Factor, Deapply divides by it;
//   - an Ellipsoid made by its constructor gets SemiMinorAxis, IsValid
//     (a positive semi-major axis) and IsSphere (inverse flattening 0);
//     an Axis gets the four direction tests from its Direction;
//   - the equivalence and equality tests compare the defining values
//     (names and identifiers ignored), null with anything is false;
//   - Identifier.Epsg makes ("EPSG", "<code>"); GetEpsgCode reads the code
//     back (0 for another authority or a code that is no number);
//   - a Projection's parameters are the property bag's
//     "Parameters.<name>" values, its names its `items` (srs_systems.h);
//     GetParameterValue of an unknown name raises
//     System.ArgumentException "The parameter <name> is not known.";
//     ParametersNames is a new List<string> over the names;
//   - a projected parameter record keeps its parameters the same way
//     (AddProjectionParameter replaces a value of the same name).
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

ClrHandle identifier_epsg(std::int32_t epsg_code);
std::int32_t identifier_get_epsg_code(ClrHandle self);
std::uint8_t identifier_equals(ClrHandle self, ClrHandle other);

ClrHandle axis_new(const StrView* name, std::int32_t direction);

double unit_apply(ClrHandle self, double value);
double unit_deapply(ClrHandle self, double value);
ClrHandle unit_meter();
ClrHandle unit_radian();
ClrHandle unit_degree();

ClrHandle ellipsoid_new(const StrView* name, double semi_major_axis, double inverse_flattening,
                        ClrHandle identifier);
std::uint8_t ellipsoid_is_equivalent(ClrHandle a, ClrHandle b);
ClrHandle ellipsoid_wgs84();
ClrHandle ellipsoid_wgs72();
ClrHandle ellipsoid_grs80();
ClrHandle ellipsoid_airy();

std::uint8_t bursa_wolf_equals(ClrHandle self, ClrHandle other);
std::uint8_t bursa_wolf_is_null(ClrHandle self);
ClrHandle bursa_wolf_null();

std::uint8_t datum_is_equivalent(ClrHandle a, ClrHandle b);
ClrHandle datum_wgs84();
ClrHandle datum_wgs72();
ClrHandle datum_nad83();
ClrHandle datum_etrs89();
ClrHandle datum_osgb36();

ClrHandle prime_meridian_greenwich();

double projection_parameter_value(ClrHandle self, const StrView* name, std::int32_t type);
double projection_try_parameter_value(ClrHandle self, const StrView* name, std::int32_t type,
                                      std::int32_t* has_value);
std::uint8_t projection_is_equivalent(ClrHandle self, ClrHandle other);
void projection_parameters_names(ClrHandle self, ResultRecord* out);

void projected_parameters_add(ClrHandle self, const StrView* name, double value);
double projected_parameters_get(ClrHandle self, const StrView* name);

}  // namespace standin::behaviour
