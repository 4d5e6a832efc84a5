// The .NET side of the small helper classes of velmora.terrik.common:
// number operations and argument guards, glob matching, character sets and
// identifier sequences (common_helpers.cpp).
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
