// The .NET side of the XML names and indexes of
// velmora.terrik.common.formats.xml (common_xml.cpp).  Nothing reads XML
// here: the indexes keep the split names they are given, so that a test
// sees them cross.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

}  // namespace standin::behaviour
