// Stand-in behaviour of the geometry collections and the multi-geometries
// of velmora.terrik.geometries (included by behaviour.h).
//
// A collection holds its members as its `items`, as the collections of the
// well-known text do (geometries_objects.h), so the indexer of the class
// defaults (class_support.h) and the enumerable of IGeometry read them.
// "IsEmpty" is kept in the property bag with the members: every change of
// the members sets it anew.  Nothing is computed: linearisation hands back
// a copy of the members in a collection of the declared runtime type.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
