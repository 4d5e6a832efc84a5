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

}  // namespace standin::behaviour
