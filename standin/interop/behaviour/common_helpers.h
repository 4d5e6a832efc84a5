// The .NET side of the small helper classes of velmora.terrik.common:
// number operations and argument guards, glob matching, character sets and
// identifier sequences (common_helpers.cpp).
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// NumberOperations: the plain formulas (degrees and radians, a clamp, the
// tolerant comparisons |a - b| <= epsilon and their one-sided forms).  A
// longitude within pi plus the tolerance comes back unchanged, else wrapped
// into [-pi, pi).  Epsilon is 1e-9.
double number_degrees_to_radians(double degrees);
double number_degrees_to_radians_int(std::int32_t degrees);
std::uint8_t number_nearly_equal(double a, double b, double epsilon);
std::uint8_t number_nearly_equal_or_less(double a, double b, double epsilon);
std::uint8_t number_nearly_equal_or_more(double a, double b, double epsilon);
std::uint8_t number_strictly_more(double a, double b, double epsilon);
std::uint8_t number_strictly_less(double a, double b, double epsilon);
double number_clamp(double value, double min, double max);
double number_wrap_longitude(double longitude_in_radians, double tolerance);
double number_radians_to_degrees(double radians);
double number_epsilon();

// Ensure: a violated guard raises, naming the parameter when one is given:
//   InRange            System.ArgumentOutOfRangeException unless
//                      min <= arg < max_exclusive
//   NotSpecialDouble   System.ArgumentException for NaN and the infinities
//   MultiplesTo        System.ArgumentException unless arg is a multiple of
//                      the multiplier (a multiplier of 0 is refused too)
void ensure_in_range(std::int32_t arg, std::int32_t min, std::int32_t max_exclusive, const StrView* name);
void ensure_in_range_int64(std::int64_t arg, std::int64_t min, std::int64_t max_exclusive, const StrView* name);
void ensure_not_special_double(double arg, const StrView* name);
void ensure_multiples_to(std::int32_t arg, std::int32_t multiplier, const StrView* name);

// A new GlobOptions with the defaults: wild card '*', single character '?',
// escape '\', case ignored (MatchCase false).
ClrHandle glob_options_new();
// StringOperations.  IsAscii: every UTF-16 unit below 0x80.  Matches: the
// whole text against the pattern, with the options' characters (null
// options: the defaults); the escape character makes the next pattern
// character literal; without MatchCase ASCII letters compare without case.
// A null text or pattern raises System.ArgumentNullException.
std::uint8_t string_is_ascii(const StrView* text);
std::uint8_t string_matches(const StrView* text, const StrView* pattern, ClrHandle options);

// CharsetResolver.GetEncoding: the encoding's web name as a str ("utf-8",
// "us-ascii", "iso-8859-1", "windows-1252", "utf-16"), its aliases
// matched without case; another name raises System.ArgumentException, a
// null one System.ArgumentNullException.
PyObjectRef charset_get_encoding(const StrView* name);

// IdSequence.GetNext: the prefix followed by 1, 2, 3 ... (a null prefix
// counts as empty).
PyObjectRef id_sequence_get_next(ClrHandle self);

}  // namespace standin::behaviour
