// The .NET behaviour of the spatial reference systems and their
// transformation (behaviour/spatialreferencing_spatialreferencing.standin,
// "# systems"), over the fixed systems and object graphs of srs_systems.h.
//
//   from well-known text   srs_srs_create_from_wkt: the text's system
//                          (System.ArgumentNullException for null,
//                          System.FormatException for a text it does not
//                          read); the Try form answers false and null
//                          instead of raising
//   from an EPSG code      the fixed system of the code (srs_systems.h); an
//                          unknown code raises System.ArgumentException
//                          "The EPSG code <code> is not known." (the Try
//                          form answers false and null)
//   compound               a new compound system of the head's and tail's
//                          systems (ArgumentException when either is none)
//   export                 the text of the receiver's system
//                          (InvalidOperationException when it is none)
//   equivalence            srs_systems.h's equivalent (false for null)
//   validate               true with an empty message for a system that
//                          reads back whole, else false with a message
//   axes and units         axis_at / unit_at (null out of range)
//   views                  the receiver itself when of the kind, else null
//                          (no geocentric or local system exists here)
//   transformations        a new transformation holding both systems (the
//                          constructor's too: null stays null)
//   static fields          new objects of field_system (srs_systems.h)
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

std::uint8_t srs_is_equivalent_static(ClrHandle first, ClrHandle second);
std::uint8_t srs_is_equivalent(ClrHandle self, ClrHandle other);
std::uint8_t srs_try_create_from_wkt(const StrView* wkt, ClrHandle in, ClrHandle* out, ClrHandle* release);
ClrHandle srs_create_from_wkt(const StrView* wkt);
ClrHandle srs_create_from_epsg(std::int32_t epsg);
std::uint8_t srs_try_create_from_epsg(std::int32_t epsg, ClrHandle in, ClrHandle* out, ClrHandle* release);
ClrHandle srs_create_compound(const StrView* name, ClrHandle head, ClrHandle tail, ClrHandle identifier);
std::uint8_t srs_validate(ClrHandle self, const StrView* in, PyObjectRef* message);
ClrHandle srs_get_axis(ClrHandle self, std::int32_t dimension);
ClrHandle srs_get_unit(ClrHandle self, std::int32_t dimension);
PyObjectRef srs_export_to_wkt(ClrHandle self);
std::uint8_t srs_try_create_transformation_to(ClrHandle self, ClrHandle target, ClrHandle in, ClrHandle* out,
                                              ClrHandle* release);
ClrHandle srs_create_transformation_to(ClrHandle self, ClrHandle target);
// The constructor of SpatialReferenceSystemTransformation.
ClrHandle srs_new_transformation(ClrHandle source, ClrHandle target);

ClrHandle srs_as_geographic(ClrHandle self);
ClrHandle srs_as_projected(ClrHandle self);
ClrHandle srs_as_vertical(ClrHandle self);
ClrHandle srs_as_compound(ClrHandle self);

ClrHandle srs_wgs84();
ClrHandle srs_web_mercator();
ClrHandle srs_wgs72();
ClrHandle srs_nad83();
ClrHandle srs_etrs89();
ClrHandle srs_etrs89_lambert_conformal_conic();
ClrHandle srs_etrs89_lambert_azimuthal_equal_area();
ClrHandle srs_osgb36();
ClrHandle srs_osgb36_british_national_grid();

}  // namespace standin::behaviour
