// Stand-in behaviour of velmora.terrik.projections (included by
// behaviour.h).  Nothing here projects: the stand-in keeps what it is given
// and hands it back.
//
//   Projection.Create       a new Projection holding "ProjectionMethodId"
//                           (the method's value) and "Parameters" (the
//                           ProjectionParameters object itself, null when
//                           none was given); INVALID (0) or a value outside
//                           the methods gives the null handle
//   ToProjected             with parameters: easting = longitude +
//                           FalseEasting, northing = latitude + FalseNorthing,
//                           true; without: the two ref values handed back as
//                           they came in, false
//   ToGeographic            the reverse: longitude = easting - FalseEasting,
//                           latitude = northing - FalseNorthing, true; false
//                           without parameters, the ref values unchanged
//   EllipsoidProperties     kept: SemiMajorAxis a and InverseFlattening 1/f
//                           (from the constructor); read from them: IsSphere
//                           (1/f is 0), IsValid (a > 0 and 1/f is 0 or
//                           above 1), SemiMinorAxis a(1 - f), the first
//                           eccentricity squared f(2 - f) and its root
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

double ellipsoid_properties_first_eccentricity_squared(ClrHandle self);

}  // namespace standin::behaviour
