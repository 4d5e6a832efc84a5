// Conversions between the standard-library values that have a .NET
// counterpart and their .NET forms: datetime/date/time <-> DateTime and
// DateTimeOffset, timedelta <-> TimeSpan, decimal.Decimal/DecimalTuple <->
// decimal, uuid.UUID <-> Guid, and fixed-offset time zones.
//
// The "O&" converters follow the converter protocol: (borrowed value,
// target) -> 1 stored, or 0 with a Python error set and the target left as
// the caller initialised it.  The builders return a new reference or null
// with an error set.  The datetime C interface is looked up again at every
// conversion that needs it; the decimal and uuid classes are fetched on
// every call.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

// 100 ns ticks.
inline constexpr std::int64_t kTicksPerMicrosecond = 10;
inline constexpr std::int64_t kTicksPerSecond = 10000000;
inline constexpr std::int64_t kTicksPerDay = 864000000000;
// 9999-12-31 23:59:59.9999999.
inline constexpr std::int64_t kMaxDateTimeTicks = 3155378975999999999;
// The kind bits of a DateTime binary form.
inline constexpr std::int64_t kDateTimeKindUtc = 1;
inline constexpr std::int64_t kDateTimeKindLocal = 2;

// Calendar fields of a DateTime.  A fresh record is 0001-01-01 00:00:00,
// kind 0.
struct DateParts {
    std::int32_t kind = 0;
    std::int32_t year = 1;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t microsecond = 0;
};

// The three fields of a timedelta.
struct DurationParts {
    std::int32_t days = 0;
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
};

// ---------------------------------------------------------------------------
// Calendar arithmetic (no Python involved).

// The binary form of `parts` (ticks with the kind in the top two bits);
// false when a field is out of range or the ticks pass kMaxDateTimeTicks.
bool ticks_from_parts(const DateParts& parts, std::int64_t* binary);
// The calendar fields of a binary form; ticks below a microsecond are
// dropped.  Kind 3 is kept as 3 (datetime_to_py refuses it).
DateParts parts_from_ticks(std::int64_t binary);
// The timedelta fields of signed ticks (each truncated toward zero; the
// timedelta constructor normalises them).
DurationParts duration_from_ticks(std::int64_t ticks);

// ---------------------------------------------------------------------------
// Python -> .NET.

// "O&" converter for DateTime parameters: datetime, date or time (and
// subclasses) into the binary form, target an int64.
int datetime_from_py(PyObject* value, void* target);
// "O&" converter for Guid parameters: a uuid.UUID (or subclass) into its 16
// bytes_le bytes, target 16 bytes.
int guid_from_py(PyObject* value, void* target);
// decimal.DecimalTuple or decimal.Decimal into DecimalWords: 1/0.
int decimal_from_py(PyObject* value, DecimalWords* words);
// Any object with sign, digits and exponent attributes: 1/0.
int decimal_from_tuple(PyObject* value, DecimalWords* words);

// The UTC offset of a datetime or time: 0 none, 1 offset stored in
// *offset_ticks, -1 error set.
int read_utc_offset(PyObject* value, std::int64_t* offset_ticks);
// A date (or datetime, read as a date) at midnight, kind 0: 1/0 with
// OverflowError "value too large or too small for .Net DateTime".
int date_to_ticks(PyObject* value, std::int64_t* binary);
// A timedelta into signed ticks: 1/0 with OverflowError "value too large
// or too small for .Net TimeSpan".
int timedelta_to_ticks(PyObject* value, std::int64_t* ticks);
// The "O&" converters of TimeSpan and decimal parameters over the two
// above: target an int64 of signed ticks, and a DecimalWords.
int timedelta_from_py(PyObject* value, void* target);
int decimal_from_py(PyObject* value, void* target);

// The readers of the static callback table that need more than the above.
// A datetime: 1 naive (out[0] = binary form, kind 0); 2 aware (out[0] =
// wall-clock ticks, kind 0; out[1] = the UTC offset in ticks); 0 error.
int read_datetime_pair(PyObject* value, std::int64_t out[2]);
// A time: out[0] = time-of-day ticks on 0001-01-01, kind 0; 2 with out[1] =
// the offset for an aware time, 1 for a naive one; 0 when reading the
// offset fails.
int read_time_pair(PyObject* value, std::int64_t out[2]);

// ---------------------------------------------------------------------------
// .NET -> Python.

// A datetime from a DateTimeResult: naive for kind 0, UTC for kind 1, the
// record's offset for kind 2 (local) and for kind 3, which names no
// DateTimeKind and is read as local.
PyObject* datetime_to_py(const DateTimeResult* result);
// A fixed-offset datetime from a DateTimeOffset pair.
PyObject* datetime_offset_to_py(const DateTimeOffsetPair* pair);
// A datetime of `parts` with `tzinfo` (borrowed; None or null: naive).
PyObject* datetime_from_parts(const DateParts& parts, PyObject* tzinfo);
// A datetime of `parts` with datetime.timezone(timedelta(offset)).
PyObject* datetime_with_offset(const DateParts& parts, std::int64_t offset_ticks);
// A timedelta of signed ticks.
PyObject* timedelta_from_ticks(std::int64_t ticks);
inline PyObject* timedelta_to_py(std::int64_t ticks) { return timedelta_from_ticks(ticks); }
// datetime.timezone(timedelta(offset)), or with a name when name_length is
// not -1 (the name decoded from UTF-16 little-endian).
PyObject* timezone_from_offset(const char16_t* name, std::int32_t name_length,
                               std::int64_t offset_ticks);
// decimal.Decimal((sign, digits, -scale)).
PyObject* decimal_to_py(const DecimalWords* words);
// uuid.UUID(bytes_le=...) of 16 bytes.
PyObject* uuid_to_py(const std::uint8_t* bytes);

}  // namespace velmora
