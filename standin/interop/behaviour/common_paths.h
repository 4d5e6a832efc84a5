// The .NET behaviour of the paths and the binary converter of
// velmora.terrik.common (named by the paths section of
// standin/interop/behaviour/common_common.standin).  Documented for the
// tests in standin/README.md ("Common paths and the binary converter").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
