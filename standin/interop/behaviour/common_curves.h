// Matrix transformations and curves of velmora.terrik.common: the little
// .NET behaviour the tests need to see values pass through (declarations;
// included by standin/interop/behaviour.h).
//
// MatrixTransformation
//   constructor      the identity (M11 = M22 = 1, the rest 0), editable
//   Translate        adds to Dx and Dy
//   Transform        a new Coordinate (M11 x + M21 y + Dx, M12 x + M22 y + Dy)
//   Scale            multiplies M11 and M12 by zoom_x, M21 and M22 by zoom_y
//   LockFromEditing  IsEditable false
//   Equals           the six elements equal; null is unequal
//   Clone            a copy (copy_receiver); Rotate and the rest: the bag
// CircularArc
//   (x0, ..., y2)    Start, Mid and End from the six numbers
//   Linearize        appends Start (with endpoints), Mid and End (with
//                    endpoints) to `result`; the second overload gives the
//                    position of Mid in the list as index_of_mid
//   Equal, Equals    Start, Mid and End equal (X and Y)
//   GetNormalizedAngles  each out value is its in value plus 1
// Ellipse.GetArc     a new EllipticArc of the receiver, the two coordinates
//                    and the direction
// BezierCurve.Linearize  appends C0, C1, C2 and C3
//
// The list of a linearisation: a .NET list gets the coordinates as items,
// a Python list through the list callbacks (append), a sized sequence is
// read as a copy and keeps its items; null raises ArgumentNullException.
// A Python list or sequence is read first, as the delegate reads every
// collection argument: a wrong item fails the call before anything is
// appended.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

void matrix_translate(ClrHandle self, double x, double y);

}  // namespace standin::behaviour
