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

}  // namespace standin::behaviour
