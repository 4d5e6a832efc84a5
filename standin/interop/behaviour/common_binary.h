// The .NET behaviour of the binary data reader and writer and the output
// buffer of velmora.terrik.common.io (named by the binary data section of
// standin/interop/behaviour/common_io.standin).  Documented for the tests
// in standin/README.md ("Binary data reader, writer and output buffer").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
