// Hand-written .NET behaviour of the EPSG entry records (behaviour.h): the
// static factories `Create` make a new record holding the values they are
// given, under the .NET names of the record's properties, as the
// parameterised constructors do.  Strings keep a null string as null (it
// reads back as ""), flags any nonzero byte as true, singles widened
// exactly.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
