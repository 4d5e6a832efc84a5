// The elements of the generic tables (Velmora.Plexor.Generic.*) as they
// cross a delegate: written into an out value in the form of the code's
// element kind (MoveNext, the item reads of the list tables), and the .NET
// type name of a code's element for InvalidCastException.
#pragma once

#include "generic/generic_catalogue.h"
#include "standin/runtime/standin_runtime.h"

#include <string>

namespace standin::interop {

// The element type of a code, as a cast message names it.
std::string element_type_name(const velmora::generic::ElementInfo& info);

// System.InvalidCastException from the value's type to the code's element
// type; -1.
std::int32_t refuse_element(const velmora::generic::ElementInfo& info, const Value& value);

// Writes one element into `out` in the form of the code's kind: an int32,
// int64 or double; a new Python str (None for a null string); a new Python
// object (object elements); a new handle (value types as a copy, 0 for
// null); a handle and runtime type token (interfaces); a ResultRecord
// (nested lists).  0, or -1 after raising (or with the error of a Python
// value builder pending).  Everything handed over belongs to the receiver.
std::int32_t write_element(int code, const Value& value, void* out);

}  // namespace standin::interop
