// The .NET behaviour of the dBase tables of
// velmora.terrik.common.formats.dbase (named by
// standin/interop/behaviour/common_dbase.standin).  Documented for the tests
// in standin/README.md ("dBase tables").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

std::int32_t dbase_read_integer(ClrHandle self, std::int64_t record, std::int32_t field, std::uint8_t ignore);

}  // namespace standin::behaviour
