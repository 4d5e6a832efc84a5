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

ClrHandle wkt_value_create(const StrView* text);
PyObjectRef wkt_value_to_string(ClrHandle self);
ClrHandle wkt_value_parent(ClrHandle self);

// WktCompositeValue lookups.
ClrHandle wkt_composite_by_names(ClrHandle self, const StrView* regular_name, const StrView* other_name);
ClrHandle wkt_composite_by_name_array(ClrHandle self, const HandleArg* other_names);
ClrHandle wkt_composite_by_index(ClrHandle self, std::int32_t index);
ClrHandle wkt_composite_by_index_name(ClrHandle self, std::int32_t index, const StrView* expected_name);
std::uint8_t wkt_composite_try_by_name(ClrHandle self, const StrView* value_name, ClrHandle fallback,
                                       ClrHandle* out, ClrHandle* release);
std::uint8_t wkt_composite_try_by_index(ClrHandle self, std::int32_t index, ClrHandle fallback, ClrHandle* out,
                                        ClrHandle* release);
std::uint8_t wkt_composite_try_by_index_name(ClrHandle self, std::int32_t index, const StrView* expected_name,
                                             ClrHandle fallback, ClrHandle* out, ClrHandle* release);
// A number child (GetDouble: 0 for another kind; TryGetDouble: false and
// the default left in place).
double wkt_composite_get_double(ClrHandle self, std::int32_t index);
std::uint8_t wkt_composite_try_get_double(ClrHandle self, std::int32_t index, double fallback, double* out);
// The position of the first composite child of that name, -1 when none.
std::int32_t wkt_composite_index_of(ClrHandle self, const StrView* value_name);

// WktToken.IsKeywordWithText: a KEYWORD token of that text (ASCII case
// ignored).  Equals: the same type, text and position.
std::uint8_t wkt_token_is_keyword_with_text(ClrHandle self, const StrView* text);
std::uint8_t wkt_token_equals(ClrHandle self, const HandleArg* other);
void wkt_tokenizer_extract_next(ClrHandle self);

void wkt_writer_number(ClrHandle self, double number);
void wkt_writer_integer(ClrHandle self, std::int32_t number);
void wkt_writer_composite_start(ClrHandle self, const StrView* name);
void wkt_writer_composite_end(ClrHandle self);
void wkt_writer_keyword(ClrHandle self, const StrView* keyword);
void wkt_writer_string(ClrHandle self, const StrView* text);

}  // namespace standin::behaviour
