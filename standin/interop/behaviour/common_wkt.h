// The .NET side of velmora.terrik.common.formats.wkt: the tree of WKT
// values, the tokenizer and the writer (common_wkt.cpp).  Only what a test
// needs to see values pass through:
//
// Values.  WktValue.Create reads
//   value      NAME '[' values ']' | NAME '(' values ')'   a composite
//              | number | "text" ("" inside for a quote) | NAME (a keyword)
//   values     nothing, or value (',' value)*
// into objects of the five kinds: a composite holds Name and Count in its
// bag and its children as its `items` (so the indexer defaults and the
// enumerable of WktValue read them), a leaf its Value.  The top value must
// be a composite; a null text raises ArgumentNullException, anything else
// FormatException.  Parent answers the composite a value was read into
// (null for the top one and for values made by a constructor).
// ToString writes a value back: NAME[child,child], numbers in their
// shortest form, strings quoted.  The lookups by name compare names
// ignoring ASCII case; a lookup that finds nothing answers null (Try*:
// false and a null handle), as do indexes outside the children.
//
// Tokens.  The tokenizer cuts its Text into tokens of WktTokenType (0
// INVALID ... 10 EOF) on each ExtractNextToken and keeps the token reached
// as its CurrentToken (Type, Text, Position); after the end every call
// gives EOF again.
//
// Writer.  Each write appends to the writer's Text property (a test reads
// it with standin_property_text): a comma between siblings, composite
// names followed by '[' (by '(' when its Options say UseSquareBrackets is
// false), keywords upper-cased when ForceUppercaseKeywords is set.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// A number child (GetDouble: 0 for another kind; TryGetDouble: false and
// the default left in place).
double wkt_composite_get_double(ClrHandle self, std::int32_t index);

}  // namespace standin::behaviour
