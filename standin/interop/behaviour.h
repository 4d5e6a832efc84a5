// Hand-written .NET behaviour of class delegates where the tests need more
// than the generated default (class_support.h): a stand-in behaviour file
// (behaviour/<area>_<module>.standin) names the function for the delegate,
// and the generated delegate calls it with its own arguments.  Documented
// for the tests in standin/README.md.
#pragma once

#include "standin/runtime/standin_runtime.h"
#include "standin/interop/behaviour/root_drivers.h"
#include "standin/interop/behaviour/root_datasets.h"

#include <cstdint>

namespace standin::behaviour {

// A copy of the receiver: a new object of the same type with the same
// properties (Clone, ToEditable).
ClrHandle copy_receiver(ClrHandle self);

// Geometries (behaviour/geometries_objects.h for the objects).  A well-known
// text (behaviour/geometries_wkt.h) gives the geometry of its runtime type;
// "OBJECT <.NET full name>" a new object of that type (defined as a plain
// class when unknown); anything else raises System.FormatException.
void geometry_from_text(const StrView* text, InterfaceResult* out);
void geometry_from_text_srs(const StrView* text, ClrHandle srs, InterfaceResult* out);
// The well-known text of a geometry of one of the text's types (a part that
// is no geometry raises InvalidOperationException); for another object
// "POINT (x y)" when it has X and Y, else "GEOMETRYCOLLECTION EMPTY".
PyObjectRef geometry_as_text(ClrHandle self);
// The planar distance between the X, Y of two objects.
double geometry_distance_to(ClrHandle self, const HandleArg* other);
// Geometry.Null: a new, empty Velmora.Terrik.Geometries.Geometry.
void geometry_null(InterfaceResult* out);
// X, Y, Z and M equal.
std::uint8_t point_equals(ClrHandle self, const HandleArg* other);

// Coordinates: X and Y.
std::uint8_t coordinate_equals(ClrHandle self, const HandleArg* other);
// -1, 0 or 1 comparing X, then Y.
std::int32_t coordinate_compare_to(ClrHandle self, const HandleArg* other);
double coordinate_distance_to(ClrHandle self, const HandleArg* other);
// Both differences within 1e-9.
std::uint8_t coordinate_nearly_equal(ClrHandle self, const HandleArg* other);
// New values of the lowest and highest coordinates (-/+ DBL_MAX).
ClrHandle coordinate_min_value();
ClrHandle coordinate_max_value();

}  // namespace standin::behaviour

#include "standin/interop/behaviour/root_features.h"
#include "standin/interop/behaviour/geometries_gsurf.h"
#include "standin/interop/behaviour/geometries_glines.h"
#include "standin/interop/behaviour/geometries_gcoll.h"
#include "standin/interop/behaviour/epsg_sepsg.h"
#include "standin/interop/behaviour/projections_sproj.h"
#include "standin/interop/behaviour/spatialreferencing_sparts.h"
#include "standin/interop/behaviour/spatialreferencing_srs.h"
#include "standin/interop/behaviour/common_shapes.h"
#include "standin/interop/behaviour/common_paths.h"
#include "standin/interop/behaviour/common_helpers.h"
#include "standin/interop/behaviour/common_curves.h"
#include "standin/interop/behaviour/common_xml.h"
#include "standin/interop/behaviour/common_streams.h"
#include "standin/interop/behaviour/common_dbase.h"
#include "standin/interop/behaviour/common_binary.h"
#include "standin/interop/behaviour/common_wkt.h"
