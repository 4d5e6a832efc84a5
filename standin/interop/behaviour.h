// Hand-written .NET behaviour of class delegates where the tests need more
// than the generated default (class_support.h) and a scripted answer cannot
// say it: a stand-in behaviour file (behaviour/<area>_<module>.standin)
// names the function for the delegate, and the generated delegate calls it
// with its own arguments.  The generator declares those functions per
// module (generated/standin/interop/<area>_<module>_behaviour.h); this
// header keeps what the behaviour sources share.  Documented for the tests
// in standin/README.md.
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
// The planar distance between the X, Y of two objects.
double geometry_distance_to(ClrHandle self, const HandleArg* other);

}  // namespace standin::behaviour

#include "standin/interop/behaviour/root_features.h"
#include "standin/interop/behaviour/geometries_gsurf.h"
#include "standin/interop/behaviour/spatialreferencing_projections.h"
#include "standin/interop/behaviour/common_shapes.h"
#include "standin/interop/behaviour/common_curves.h"
#include "standin/interop/behaviour/common_dbase.h"
#include "standin/interop/behaviour/common_wkt.h"
