// The stand-in's spatial reference systems: a few fixed systems, a lookup
// of them by EPSG code, and the object graphs of the stand-in runtime made
// from, and read back into, the descriptions of srs_wkt.h.  Values are
// stored and returned; nothing is computed (no geodesy).
//
// The fixed systems (fixed_text gives their text):
//   4326   WGS 84, geographic (latitude, longitude in degrees)
//   32633  WGS 84 / UTM zone 33N, projected on WGS 84 (Transverse_Mercator)
//   5773   EGM96 height, vertical (the tail of 9707)
//   9707   WGS 84 + EGM96 height, compound of 4326 and 5773
// An unknown code is refused by raise_unknown_epsg with
// System.ArgumentException "The EPSG code <code> is not known." (the
// lookup itself, by_epsg, raises nothing).
//
// Objects (types under Velmora.Terrik.SpatialReferencing; properties under
// the .NET property names; parts are objects of their own):
//   every named object (IdentifiableObject): Name, EpsgCode (the EPSG code
//       of its AUTHORITY, 0 without one), Identifier (an Identifier with
//       AuthorityName and AuthorityUniqueIdentifier; unset without one)
//   SpatialReferenceSystem kinds GeographicSpatialReferenceSystem,
//       ProjectedSpatialReferenceSystem, VerticalSpatialReferenceSystem,
//       CompoundSpatialReferenceSystem: Type (the SpatialReferenceSystemType
//       value: 1, 3, 4, and 0 (UNKNOWN) for a compound system, which has no
//       member of its own), IsValid, IsCompound, IsSingle, DimensionsCount,
//       HasPrimeMeridian, HasGeographicDatum, and PrimeMeridian and
//       GeographicDatum where it has them (a projected system its base's, a
//       compound one its head's: the same objects)
//   geographic: AngularUnit, AxisesOrder (GeographicAxisesOrder: 1 when the
//       first axis is north or south, else 0), its axes as `items`
//   projected: Base (the geographic system), Projection, LinearUnit,
//       AngularUnit (the base's), AxisesOrder (ProjectedAxisesOrder: 1 when
//       the first axis is north or south, else 0), its axes as `items`
//   vertical: VerticalDatum, VerticalUnit, its axis as `items`
//   compound: Head, Tail
//   GeographicDatum: Ellipsoid.  Ellipsoid: SemiMajorAxis,
//       InverseFlattening, SemiMinorAxis, IsValid, IsSphere (an inverse
//       flattening of 0).  PrimeMeridian: Longitude.  Unit: Factor.
//       VerticalDatum: DatumType.
//   Projection: LinearParametersUnit, AngularParametersUnit (the units of
//       its system), the parameter names as `items` (strings, in the order
//       written), each value under the property "Parameters.<name>"
//   Axis (no IdentifiableObject): Name, Direction (the AxisDirection
//       value), IsEastWestAxis, IsNorthSouthAxis, IsUpDownAxis, IsOtherAxis
//   SpatialReferenceSystemTransformation: Source, Target
// No object holds itself: the As<kind> views are answered by view_as.
//
// The types are defined here, after the lattice that the generator writes
// for the spatialreferencing module (ensure_types_init_spatialreferencing_module);
// a type that lattice defines keeps its definition there, so these lines
// only fill in what it does not describe yet.
#pragma once

#include "standin/interop/behaviour/srs_wkt.h"
#include "standin/runtime/standin_runtime.h"

#include <optional>
#include <string>

namespace standin::srs {

// The text of a fixed system, or nullopt.
std::optional<std::string> fixed_text(int epsg_code);
// The description of a fixed system, or nullopt.
std::optional<System> by_epsg(int epsg_code);
// Raises the refusal of an unknown code.
void raise_unknown_epsg(int epsg_code);

// The systems of the static fields of SpatialReferenceSystem, by the .NET
// field name ("Wgs84", "WebMercator", "Wgs72", "Nad83", "Etrs89",
// "Etrs89LambertConformalConic", "Etrs89LambertAzimuthalEqualArea",
// "Osgb36", "Osgb36BritishNationalGrid"), or nullopt.  Wgs84 is 4326; the
// others are geographic or projected systems of their own (with their
// EPSG authorities) that by_epsg does not know.
std::optional<System> field_system(std::string_view field);

// The .NET full name of a kind's runtime type.
const char* type_name(Kind kind);
// The kind of an object's runtime type or of a base of it, or nullopt for
// another object (or null).
std::optional<Kind> kind_of_object(const ObjectRef& object);

// A new object graph for the system.
ObjectRef build(const System& system);
// The system of an object graph (as build makes it), or nullopt when the
// object is no system or a part is missing or of another type; nesting
// deeper than kMaxDepth gives nullopt as well.
std::optional<System> system_of(const ObjectRef& object);
// The object itself when it is a system of the kind, else null (the
// As<kind> properties).
ObjectRef view_as(const ObjectRef& object, Kind kind);

// Two systems are equivalent when they are of one kind and their defining
// values are equal: names and authorities are ignored, the rest (spheroid,
// prime meridian, units, axis directions, projection name and parameters,
// vertical datum type, the parts) compared exactly.  False when either is
// no system.
bool equivalent(const System& a, const System& b);
bool equivalent(const ObjectRef& a, const ObjectRef& b);

// The dimension-th axis or unit of a system object (counted from 0 through
// the head, then the tail of a compound system), or null when out of range.
ObjectRef axis_at(const ObjectRef& system, int dimension);
ObjectRef unit_at(const ObjectRef& system, int dimension);

// The value of a parameter of a Projection object, or nullopt.
std::optional<double> parameter_value(const ObjectRef& projection, std::string_view name);

// A new SpatialReferenceSystemTransformation holding both systems (either
// may be null).
ObjectRef new_transformation(const ObjectRef& source, const ObjectRef& target);

}  // namespace standin::srs
