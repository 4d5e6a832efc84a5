// The .NET side of the XML names and indexes of
// velmora.terrik.common.formats.xml (common_xml.cpp).  Nothing reads XML
// here: the indexes keep the split names they are given, so that a test
// sees them cross.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// XmlName.EqualsName: the receiver's LocalName against the text (a null
// name equals only a null name).
std::uint8_t xml_name_equals_name(ClrHandle self, const StrView* name_of_local);

// XmlIndex2.Build: the split names are read (an array's items, a Python
// list or sequence through the item callbacks of XmlName) and kept as the
// receiver's items; Count answers their number from then on.  The single
// name form keeps one name (a null one counts none); a null array raises
// System.ArgumentNullException.  The root name and the replacement
// character are only journaled.
void xml_index2_build_name(ClrHandle self, ClrHandle root_name, ClrHandle split_name, char16_t symbol);
void xml_index2_build_names(ClrHandle self, ClrHandle root_name, const HandleArg* split_names, char16_t symbol);

}  // namespace standin::behaviour
