// The .NET behaviour of the stream classes and text readers of
// velmora.terrik.common.io and velmora.terrik.common.formats (named by the
// streams sections of common_io.standin and common_formats.standin).
// Documented for the tests in standin/README.md ("Common streams and text
// readers").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
