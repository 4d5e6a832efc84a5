// Dates, times, time spans, decimals, identifiers and time zones across
// the boundary.
#include "runtime/dates.h"

#include <datetime.h>

#include <cstring>
#include <vector>

#include "host/errors.h"
#include "host/interned.h"

namespace velmora {

namespace {

// An owned reference, dropped at scope exit.
class Ref {
public:
    // Takes over a new reference and may hold null, so a call's result can be wrapped first and
    // tested afterwards. A borrowed reference must not go in here, since the destructor would drop
    // a count that was never taken.
    explicit Ref(PyObject* object = nullptr) : object_(object) {}
    ~Ref() { Py_XDECREF(object_); }
    // Copying is barred because two holders of one reference would each release it.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    PyObject* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    PyObject* release() {
        PyObject* object = object_;
        object_ = nullptr;
        return object;
    }

private:
    PyObject* object_;
};

// The datetime C interface, imported again for every conversion (the
// interpreter keeps the module, so this is a dictionary look-up once the
// module has been loaded).  Null with the import error pending.
const PyDateTime_CAPI* datetime_api() {
    auto* api = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    // PyDateTimeAPI is the static pointer that datetime.h declares for each translation unit and
    // that its own check macros read. On a failed import it is set to null as well.
    PyDateTimeAPI = api;
    return api;
}

// Selects the low 62 bits of a binary date, the tick count. The two bits above them carry the
// kind.
constexpr std::int64_t kTicksMask = 0x3FFFFFFFFFFFFFFF;

// Row 0 is a common year and row 1 a leap year. Entry m counts the days before month m + 1, so the
// length of a month is the entry at its number minus the one before: February of a leap year is 60
// - 31 = 29.
constexpr std::int32_t kCumulativeDays[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Gregorian rule: 1900 is divisible by 100 but not by 400 and is a common year, while 2000 is a
// leap year.
bool is_leap_year(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t time_of_day_ticks(std::int64_t hour, std::int64_t minute, std::int64_t second,
                               std::int64_t microsecond) {
    return (((hour * 60 + minute) * 60 + second) * 1000000 + microsecond) * kTicksPerMicrosecond;
}

// Puts the kind into bits 62 and 63. The shift is done unsigned because kinds 2 and 3 reach the
// sign bit. The ticks must leave both bits clear, which the range checks of the callers ensure.
std::int64_t with_kind(std::int64_t ticks, std::int64_t kind) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) |
                                     (static_cast<std::uint64_t>(kind) << 62));
}

// Copies the clock fields as they read, without looking at tzinfo. The kind keeps its default, and
// a caller that converts to UTC sets it later.
DateParts parts_of_datetime(PyObject* value) {
    DateParts parts;
    parts.year = PyDateTime_GET_YEAR(value);
    parts.month = PyDateTime_GET_MONTH(value);
    parts.day = PyDateTime_GET_DAY(value);
    parts.hour = PyDateTime_DATE_GET_HOUR(value);
    parts.minute = PyDateTime_DATE_GET_MINUTE(value);
    parts.second = PyDateTime_DATE_GET_SECOND(value);
    parts.microsecond = PyDateTime_DATE_GET_MICROSECOND(value);
    return parts;
}

// The result lies from 0 to just under one day, so its kind bits are clear.
std::int64_t ticks_of_time(PyObject* value) {
    return time_of_day_ticks(PyDateTime_TIME_GET_HOUR(value), PyDateTime_TIME_GET_MINUTE(value),
                             PyDateTime_TIME_GET_SECOND(value), PyDateTime_TIME_GET_MICROSECOND(value));
}

void raise_datetime_range(const char* type_name) {
    PyErr_Format(PyExc_OverflowError, "value too large or too small for .Net %s", type_name);
}

// Signed ticks of a timedelta's fields, false past the int64 tick range.
bool ticks_of_duration(std::int64_t days, std::int64_t seconds, std::int64_t microseconds,
                       std::int64_t* ticks) {
    // Python stores a negative timedelta as negative days with non-negative seconds and
    // microseconds: minus one microsecond is days -1, seconds 86399, microseconds 999999. Here
    // that becomes days 0, total 86399999999 - 86400000000 = -1, then seconds 0 and microseconds
    // -1.
    if (days < 0) {
        // Move one day into the other parts so that all of them share the
        // sign of the whole.
        days += 1;
        std::int64_t total = seconds * 1000000 + microseconds - 86400000000;
        // The total is negative here, and C++ division truncates toward zero, so quotient and
        // remainder are both zero or negative.
        seconds = total / 1000000;
        microseconds = total % 1000000;
    }
    std::int64_t whole_seconds = days * 86400 + seconds;
    std::int64_t magnitude = whole_seconds < 0 ? -whole_seconds : whole_seconds;
    std::int64_t micro_magnitude = microseconds < 0 ? -microseconds : microseconds;
    // The int64 limit of 9223372036854775807 ticks is 922337203685 seconds and 477580 whole
    // microseconds. The test comes before the multiplication below, which could otherwise
    // overflow. Testing magnitudes serves both signs only because the parts were given a common
    // sign above.
    if (magnitude > 922337203685 || (magnitude == 922337203685 && micro_magnitude > 477580)) return false;
    *ticks = (whole_seconds * 1000000 + microseconds) * kTicksPerMicrosecond;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Calendar arithmetic.

bool ticks_from_parts(const DateParts& parts, std::int64_t* binary) {
    // The month must be checked before it indexes the table. The date fields are tested one by
    // one, whereas the time fields enter the sum as given and only the total is tested, so callers
    // must pass valid hours, minutes, seconds and microseconds.
    if (parts.year < 1 || parts.year > 9999 || parts.month < 1 || parts.month > 12) return false;
    const std::int32_t* cumulative = kCumulativeDays[is_leap_year(parts.year) ? 1 : 0];
    std::int32_t month_days = cumulative[parts.month] - cumulative[parts.month - 1];
    if (parts.day < 1 || parts.day > month_days) return false;
    // Counts the days since 1 January of year 1 from the full years before this one. For 1 March
    // 2000, y is 1999 and the days are 729635 + 499 - 19 + 4 + 60 + 0 = 730179.
    std::int64_t y = parts.year - 1;
    std::int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + cumulative[parts.month - 1] + parts.day - 1;
    std::int64_t ticks = (((days * 24 + parts.hour) * 60 + parts.minute) * 60 + parts.second) * 1000000;
    ticks = (ticks + parts.microsecond) * kTicksPerMicrosecond;
    // Besides rejecting dates out of range, this keeps the top two bits free for the kind that is
    // merged in next.
    if (ticks < 0 || ticks > kMaxDateTimeTicks) return false;
    *binary = with_kind(ticks, parts.kind & 3);
    return true;
}

DateParts parts_from_ticks(std::int64_t binary) {
    DateParts parts;
    // The shift is unsigned because kinds 2 and 3 make the binary value negative, and a signed
    // shift would smear the sign bit over the result.
    parts.kind = static_cast<std::int32_t>(static_cast<std::uint64_t>(binary) >> 62);
    std::int64_t ticks = binary & kTicksMask;
    std::int64_t n = ticks / kTicksPerDay;
    // Peels off cycles of 400, 100, 4 and 1 years, which hold 146097, 36524, 1461 and 365 days,
    // leaving in n the zero-based day of the year.
    std::int64_t y400 = n / 146097;
    n -= y400 * 146097;
    std::int64_t y100 = n / 36524;
    // The last day of a 400-year cycle is day 146096, and 146096 / 36524 gives 4 although the
    // cycle has only centuries 0 to 3. Without the clamp, 31 December 2000 would fall into the
    // next year.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    std::int64_t y4 = n / 1461;
    n -= y4 * 1461;
    std::int64_t y1 = n / 365;
    // The same correction for the last day of a leap year: day 1460 of a four-year cycle divides
    // to 4 but belongs to year 3, as its day 365.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    std::int64_t year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    const std::int32_t* cumulative = kCumulativeDays[is_leap_year(year) ? 1 : 0];
    // Advances while the day lies past the end of the month. Day 59 of a leap year passes 31 but
    // not 60, so it stops at month 2 with day 59 - 31 + 1 = 29.
    std::int32_t month = 1;
    while (month < 12 && n >= cumulative[month]) ++month;
    parts.year = static_cast<std::int32_t>(year);
    parts.month = month;
    parts.day = static_cast<std::int32_t>(n - cumulative[month - 1] + 1);
    // An hour has 36000000000 ticks and a minute 600000000. Each remainder removes the larger
    // units, so the ticks need no prior reduction to a time of day.
    parts.hour = static_cast<std::int32_t>(ticks / 36000000000 % 24);
    parts.minute = static_cast<std::int32_t>(ticks / 600000000 % 60);
    parts.second = static_cast<std::int32_t>(ticks / kTicksPerSecond % 60);
    // A tick is 100 nanoseconds, finer than Python's microsecond, and the remaining digit is cut
    // off, not rounded.
    parts.microsecond = static_cast<std::int32_t>(ticks / kTicksPerMicrosecond % 1000000);
    return parts;
}

DurationParts duration_from_ticks(std::int64_t ticks) {
    DurationParts parts;
    // Division truncates toward zero, so for a negative span all three parts are zero or negative,
    // unlike Python's own layout. The days fit 32 bits because the int64 tick range covers fewer
    // than 10.7 million of them. Ticks below a microsecond are dropped: -15 ticks give -1
    // microsecond.
    parts.days = static_cast<std::int32_t>(ticks / kTicksPerDay);
    std::int64_t rest = ticks % kTicksPerDay;
    parts.seconds = static_cast<std::int32_t>(rest / kTicksPerSecond);
    parts.microseconds = static_cast<std::int32_t>(rest % kTicksPerSecond / kTicksPerMicrosecond);
    return parts;
}

// ---------------------------------------------------------------------------
// Python -> .NET.

int timedelta_to_ticks(PyObject* value, std::int64_t* ticks) {
    // Returns 1 with the ticks stored, or 0 with an error pending and the target left alone.
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return 0;
    // The type is checked before the field macros run, because they read the object's memory
    // directly and do no checking of their own. Subclasses pass.
    if (!PyObject_TypeCheck(value, api->DeltaType)) {
        PyErr_Format(PyExc_TypeError, "can't build TimeSpan from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    std::int64_t result = 0;
    if (!ticks_of_duration(PyDateTime_DELTA_GET_DAYS(value), PyDateTime_DELTA_GET_SECONDS(value),
                           PyDateTime_DELTA_GET_MICROSECONDS(value), &result)) {
        raise_datetime_range("TimeSpan");
        return 0;
    }
    *ticks = result;
    return 1;
}

int read_utc_offset(PyObject* value, std::int64_t* offset_ticks) {
    // Works for datetime and time objects alike. Returns 1 with the offset stored, 0 when the
    // value counts as naive, and -1 with an error pending. In the last two cases the target is not
    // written, so callers must look at the result first.
    Ref tzinfo(PyObject_GetAttr(value, interned().tzinfo));
    if (!tzinfo) return -1;
    if (tzinfo.get() == Py_None) return 0;
    Ref offset(PyObject_CallMethodObjArgs(value, interned().utcoffset, nullptr));
    if (!offset) return -1;
    // A tzinfo may decline to give an offset, as zones with changing offsets do for a bare time.
    // Such a value is then handled as naive.
    if (offset.get() == Py_None) return 0;
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return -1;
    // A Python subclass can override utcoffset() and return anything, so the result is checked
    // before its fields are read as a timedelta.
    if (!PyObject_TypeCheck(offset.get(), api->DeltaType)) {
        PyErr_SetString(PyExc_TypeError, "instance utcoffset() return wrong value");
        return -1;
    }
    std::int64_t ticks = 0;
    if (!ticks_of_duration(PyDateTime_DELTA_GET_DAYS(offset.get()), PyDateTime_DELTA_GET_SECONDS(offset.get()),
                           PyDateTime_DELTA_GET_MICROSECONDS(offset.get()), &ticks)) {
        PyErr_SetString(PyExc_OverflowError, "value too large or too small utc offset");
        return -1;
    }
    *offset_ticks = ticks;
    return 1;
}

int date_to_ticks(PyObject* value, std::int64_t* binary) {
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return 0;
    // A datetime passes too, being a subclass of date, and would lose its time of day here.
    // datetime_from_py therefore tests for datetime first.
    if (!PyObject_TypeCheck(value, api->DateType)) {
        PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    DateParts parts;
    parts.year = PyDateTime_GET_YEAR(value);
    parts.month = PyDateTime_GET_MONTH(value);
    parts.day = PyDateTime_GET_DAY(value);
    std::int64_t result = 0;
    if (!ticks_from_parts(parts, &result)) {
        raise_datetime_range("DateTime");
        return 0;
    }
    *binary = result;
    return 1;
}

int datetime_from_py(PyObject* value, void* target) {
    // Takes a datetime, date or time. An aware value is converted to UTC and marked with the UTC
    // kind, while a naive one keeps its clock reading. Returns 1, or 0 with an error pending.
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return 0;
    auto* out = static_cast<std::int64_t*>(target);
    if (PyObject_TypeCheck(value, api->DateTimeType)) {
        std::int64_t offset = 0;
        int has_offset = read_utc_offset(value, &offset);
        if (has_offset < 0) return 0;
        std::int64_t local = 0;
        if (!ticks_from_parts(parts_of_datetime(value), &local)) {
            raise_datetime_range("DateTime");
            return 0;
        }
        if (has_offset == 0) {
            *out = local;
            return 1;
        }
        // Both operands lie well inside the int64 range, so the difference
        // cannot wrap.
        std::int64_t utc = local - offset;
        // Removing the offset can leave the calendar at either end: midnight on 1 January of year
        // 1 at +01:00 would be an hour before the first tick.
        if (utc < 0 || utc > kMaxDateTimeTicks) {
            raise_datetime_range("DateTime");
            return 0;
        }
        *out = with_kind(utc, kDateTimeKindUtc);
        return 1;
    }
    if (PyObject_TypeCheck(value, api->DateType)) return date_to_ticks(value, out);
    if (PyObject_TypeCheck(value, api->TimeType)) {
        std::int64_t offset = 0;
        int has_offset = read_utc_offset(value, &offset);
        if (has_offset < 0) return 0;
        std::int64_t ticks = ticks_of_time(value);
        if (has_offset == 0) {
            *out = ticks;
            return 1;
        }
        // Wraps the UTC time within one day. The offset's remainder is less than a day in either
        // direction, so adding a day keeps the dividend positive: 01:00 at +02:00 gives 1 - 2 + 24
        // = 23:00. The change of date is dropped.
        ticks = (ticks - offset % kTicksPerDay + kTicksPerDay) % kTicksPerDay;
        *out = with_kind(ticks, kDateTimeKindUtc);
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

int read_datetime_pair(PyObject* value, std::int64_t out[2]) {
    // Returns how many entries of out were filled: 1 for a naive value, 2 when an offset follows
    // the ticks, 0 with an error pending. Unlike datetime_from_py, it stores the clock time as
    // read and does not subtract the offset.
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return 0;
    if (!PyObject_TypeCheck(value, api->DateTimeType)) {
        PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    std::int64_t offset = 0;
    int has_offset = read_utc_offset(value, &offset);
    if (has_offset < 0) return 0;
    std::int64_t ticks = 0;
    if (!ticks_from_parts(parts_of_datetime(value), &ticks)) {
        // The .NET type named in the message follows the result the caller would have got, with or
        // without an offset.
        raise_datetime_range(has_offset ? "DateTimeOffSet" : "DateTime");
        return 0;
    }
    out[0] = ticks;
    if (has_offset == 0) return 1;
    out[1] = offset;
    return 2;
}

int read_time_pair(PyObject* value, std::int64_t out[2]) {
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return 0;
    if (!PyObject_TypeCheck(value, api->TimeType)) {
        PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    // Follows the same convention as read_datetime_pair: the time stays unshifted in out[0], and
    // out[1] is written only when the result is 2.
    std::int64_t offset = 0;
    int has_offset = read_utc_offset(value, &offset);
    if (has_offset < 0) return 0;
    out[0] = ticks_of_time(value);
    if (has_offset == 0) return 1;
    out[1] = offset;
    return 2;
}

int timedelta_from_py(PyObject* value, void* target) {
    // Has the untyped signature that the "O&" format of Python's argument parser calls; target
    // must point to a 64-bit integer.
    return timedelta_to_ticks(value, static_cast<std::int64_t*>(target));
}

int guid_from_py(PyObject* value, void* target) {
    Ref uuid_class(import_attribute("uuid", interned().UUID));
    if (!uuid_class) return 0;
    // An instance check can run Python code and fail, so -1 is kept apart from a plain no; its
    // error is already pending.
    int is_uuid = PyObject_IsInstance(value, uuid_class.get());
    if (is_uuid < 0) return 0;
    if (is_uuid == 0) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    // bytes_le holds the first three UUID fields in little-endian order, which is how a .NET Guid
    // lies in memory, so the bytes can be copied unchanged.
    Ref bytes(PyObject_GetAttr(value, interned().bytes_le));
    if (!bytes) return 0;
    // A subclass may define the attribute differently. The size check keeps the copy below from
    // reading past a shorter object.
    if (!PyBytes_Check(bytes.get()) || PyBytes_GET_SIZE(bytes.get()) != 16) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    std::memcpy(target, PyBytes_AS_STRING(bytes.get()), 16);
    return 1;
}

// ---------------------------------------------------------------------------
// Decimals.

namespace {

using u128 = unsigned __int128;

// The mantissa of a .NET decimal has 96 bits, so the largest is 79228162514264337593543950335, a
// number of 29 digits.
const u128 kMaxMantissa = (static_cast<u128>(1) << 96) - 1;

void raise_decimal_range() {
    PyErr_SetString(PyExc_OverflowError, "value too large for .Net decimal");
}

// The first `count` digits as a number, rounded half to even over all the
// digits after them.
u128 rounded_prefix(const std::vector<unsigned char>& digits, std::size_t count) {
    // The caller keeps count at 29 or less, so neither the digits nor the final increment can
    // overflow 128 bits. With count 0 the mantissa starts at zero and the first digit alone begins
    // the rounding.
    u128 mantissa = 0;
    for (std::size_t i = 0; i < count; ++i) mantissa = mantissa * 10 + digits[i];
    if (count >= digits.size()) return mantissa;
    unsigned rounding = digits[count];
    // Notes whether anything nonzero follows the rounding digit, which tells an exact half from
    // more than a half. Keeping two digits, 125 becomes 12, 135 becomes 14, and 1251 becomes 13.
    bool sticky = false;
    for (std::size_t i = count + 1; i < digits.size() && !sticky; ++i) sticky = digits[i] != 0;
    if (rounding > 5 || (rounding == 5 && (sticky || (mantissa & 1) != 0))) mantissa += 1;
    return mantissa;
}

}  // namespace

int decimal_from_tuple(PyObject* value, DecimalWords* words) {
    // Reads exponent, sign and digits by attribute name, then fits the number into 96 bits and at
    // most 28 decimal places. Excess fraction digits are rounded; a whole part that does not fit
    // is an OverflowError. Returns 1, or 0 with an error pending.
    Ref exponent_object(PyObject_GetAttr(value, interned().exponent));
    if (!exponent_object) return 0;
    // Python's decimal marks special values by a string in place of the exponent: F for infinity,
    // n and N for quiet and signalling NaN.
    if (PyUnicode_Check(exponent_object.get())) {
        PyObject* text = exponent_object.get();
        if (PyUnicode_CompareWithASCIIString(text, "F") == 0) {
            PyErr_Format(PyExc_OverflowError, "value too large for .Net '%s'", "Decimal");
        } else if (PyUnicode_CompareWithASCIIString(text, "n") == 0 ||
                   PyUnicode_CompareWithASCIIString(text, "N") == 0) {
            PyErr_SetString(PyExc_OverflowError, "value is not a number");
        } else {
            PyErr_Format(PyExc_TypeError, "can't build '%s' from exponent value '%U'", "Decimal", text);
        }
        return 0;
    }
    if (!PyLong_Check(exponent_object.get())) {
        PyErr_Format(PyExc_TypeError, "unknown exponent type '%s'", Py_TYPE(exponent_object.get())->tp_name);
        return 0;
    }
    int exponent_overflow = 0;
    long long exponent = PyLong_AsLongLongAndOverflow(exponent_object.get(), &exponent_overflow);
    // An integer too large for long long also returns -1 but sets only the overflow flag, without
    // an exception. Such exponents go on to the clamping below.
    if (exponent == -1 && PyErr_Occurred()) return 0;
    // Exponents beyond any digit count behave like these bounds.
    constexpr long long kExponentBound = 1LL << 40;
    // Clamping keeps the later sums and negations of the exponent far from overflow.
    if (exponent_overflow > 0 || exponent > kExponentBound) exponent = kExponentBound;
    if (exponent_overflow < 0 || exponent < -kExponentBound) exponent = -kExponentBound;

    Ref sign_object(PyObject_GetAttr(value, interned().sign));
    if (!sign_object) return 0;
    long sign = PyLong_AsLong(sign_object.get());
    if (sign == -1 && PyErr_Occurred()) return 0;

    Ref digits_object(PyObject_GetAttr(value, interned().digits));
    if (!digits_object) return 0;
    // Gives a list or tuple whose items are borrowed, so digit_items must live until the loop is
    // done.
    Ref digit_items(PySequence_Fast(digits_object.get(), "decimal digits must be a sequence"));
    if (!digit_items) return 0;
    Py_ssize_t n = PySequence_Fast_GET_SIZE(digit_items.get());
    std::vector<unsigned char> digits;
    digits.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(digit_items.get(), i);
        // A non-integer becomes -1 with no error pending and ends in the ValueError below, whereas
        // an integer too big for long keeps its own OverflowError.
        long digit = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
        if (digit == -1 && PyErr_Occurred()) return 0;
        if (digit < 0 || digit > 9) {
            PyErr_SetString(PyExc_ValueError, "decimal digits must be integers from 0 to 9");
            return 0;
        }
        digits.push_back(static_cast<unsigned char>(digit));
    }

    // exponent + n is the number of digits before the decimal point, and the largest decimal has
    // 29. A single digit is let through because it may be zero: 0E+50 ends as plain zero, while
    // 1E+50 is stopped by the scaling loop further down.
    if (exponent + n > 29 && n > 1) {
        raise_decimal_range();
        return 0;
    }
    // How many leading digits to keep, and the exponent of the last kept one.
    long long kept = n;
    long long scale_exponent = exponent;
    // A .NET decimal has at most 28 decimal places. beyond counts the digits past them. When it
    // equals n, no digit is kept and rounding alone decides: 6E-29 becomes 1E-28.
    if (scale_exponent < -28) {
        long long beyond = -scale_exponent - 28;
        if (beyond > n) {
            // Every digit lies past the 29th decimal place: less than half
            // of the last place, so the value rounds to zero.
            *words = DecimalWords{0, 0, 0, 0};
            return 1;
        }
        kept = n - beyond;
        scale_exponent = -28;
    }
    // More than 29 digits can never fit, so each one cut raises the exponent by one: 35 digits
    // with exponent -10 become 29 digits with exponent -4.
    if (kept > 29) {
        scale_exponent += kept - 29;
        kept = 29;
    }
    u128 mantissa = rounded_prefix(digits, static_cast<std::size_t>(kept));
    // Some 29-digit numbers still exceed 96 bits. 7.9228162514264337593543950336 is one above the
    // largest mantissa, so it drops to 28 digits and becomes 7.922816251426433759354395034.
    // Rounding the already rounded mantissa again could give a different last digit.
    if (mantissa > kMaxMantissa && scale_exponent < 0 && kept > 0) {
        // One digit fewer, rounded once from the original digits.
        kept -= 1;
        scale_exponent += 1;
        mantissa = rounded_prefix(digits, static_cast<std::size_t>(kept));
    }
    // Reached when there was no fraction digit left to give up, so the whole number itself is too
    // large.
    if (mantissa > kMaxMantissa) {
        raise_decimal_range();
        return 0;
    }
    // The scale cannot express a positive exponent, so it is multiplied into the mantissa: 12E+2
    // becomes 1200 with scale 0. Zero is left out because it would never hit the limit that ends
    // the loop early, and the exponent may be as large as the clamp.
    if (mantissa != 0) {
        for (; scale_exponent > 0; --scale_exponent) {
            mantissa *= 10;
            if (mantissa > kMaxMantissa) {
                raise_decimal_range();
                return 0;
            }
        }
    }
    // Zero is stored without sign or scale, so -0.00 arrives as plain 0.
    if (mantissa == 0) {
        *words = DecimalWords{0, 0, 0, 0};
        return 1;
    }
    words->low = static_cast<std::uint32_t>(mantissa);
    words->middle = static_cast<std::uint32_t>(mantissa >> 32);
    words->high = static_cast<std::uint32_t>(mantissa >> 64);
    // Bit 31 holds the sign and bits 16 to 23 the scale. The exponent is between -28 and 0 by now,
    // so negating it gives a valid scale: -1.25 is stored as mantissa 125 with flags 0x80020000.
    words->flags = (sign != 0 ? 0x80000000u : 0u) | (static_cast<std::uint32_t>(-scale_exponent) << 16);
    return 1;
}

int decimal_from_py(PyObject* value, DecimalWords* words) {
    // Accepts a DecimalTuple directly, or a Decimal through its as_tuple(). The two classes are
    // unrelated, so each needs its own instance check.
    Ref tuple_class(import_attribute("decimal", interned().DecimalTuple));
    if (!tuple_class) return 0;
    int is_tuple = PyObject_IsInstance(value, tuple_class.get());
    if (is_tuple < 0) return 0;
    if (is_tuple) return decimal_from_tuple(value, words);
    Ref decimal_class(import_attribute("decimal", interned().Decimal));
    if (!decimal_class) return 0;
    int is_decimal = PyObject_IsInstance(value, decimal_class.get());
    if (is_decimal < 0) return 0;
    if (is_decimal == 0) {
        PyErr_Format(PyExc_TypeError, "can't build Decimal from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    Ref as_tuple(PyObject_CallMethodObjArgs(value, interned().as_tuple, nullptr));
    if (!as_tuple) return 0;
    return decimal_from_tuple(as_tuple.get(), words);
}

int decimal_from_py(PyObject* value, void* target) {
    return decimal_from_py(value, static_cast<DecimalWords*>(target));
}

PyObject* decimal_to_py(const DecimalWords* words) {
    u128 mantissa = (static_cast<u128>(words->high) << 64) | (static_cast<u128>(words->middle) << 32) | words->low;
    // A 96-bit mantissa has at most 29 digits, so the buffer cannot overflow.
    unsigned char digits[32];
    int count = 0;
    // The body runs at least once, so zero yields the single digit 0 and not an empty tuple.
    do {
        digits[count++] = static_cast<unsigned char>(mantissa % 10);
        mantissa /= 10;
    } while (mantissa != 0);
    Ref digit_tuple(PyTuple_New(count));
    if (!digit_tuple) return nullptr;
    for (int i = 0; i < count; ++i) {
        // The digits were produced lowest first and are read back from the end. PyTuple_SET_ITEM
        // takes over the new reference, so it must not be released here.
        PyObject* digit = PyLong_FromLong(digits[count - 1 - i]);
        if (digit == nullptr) return nullptr;
        PyTuple_SET_ITEM(digit_tuple.get(), i, digit);
    }
    int sign = (words->flags & 0x80000000u) != 0 ? 1 : 0;
    int scale = static_cast<int>((words->flags >> 16) & 0xFF);
    Ref decimal_class(import_attribute("decimal", interned().Decimal));
    if (!decimal_class) return nullptr;
    // The scale becomes a negative exponent and trailing zeros survive: mantissa 150 with scale 2
    // gives Decimal('1.50'). The O format adds its own reference, so digit_tuple still releases
    // the one it holds.
    Ref argument(Py_BuildValue("(iOi)", sign, digit_tuple.get(), -scale));
    if (!argument) return nullptr;
    return PyObject_CallFunctionObjArgs(decimal_class.get(), argument.get(), nullptr);
}

// ---------------------------------------------------------------------------
// .NET -> Python.

PyObject* timedelta_from_ticks(std::int64_t ticks) {
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return nullptr;
    DurationParts parts = duration_from_ticks(ticks);
    // The 1 asks for normalising, which a negative span needs: -1 microsecond must become days -1,
    // seconds 86399, microseconds 999999.
    return api->Delta_FromDelta(parts.days, parts.seconds, parts.microseconds, 1, api->DeltaType);
}

PyObject* timezone_from_offset(const char16_t* name, std::int32_t name_length, std::int64_t offset_ticks) {
    // A negative name_length means no name, and zero means an empty name; in neither case is the
    // name pointer read. Python's timezone accepts only offsets of less than 24 hours either way
    // and raises ValueError for others.
    Ref delta(timedelta_from_ticks(offset_ticks));
    if (!delta) return nullptr;
    Ref timezone_class(import_attribute("datetime", interned().timezone));
    if (!timezone_class) return nullptr;
    if (name_length < 0) return PyObject_CallFunctionObjArgs(timezone_class.get(), delta.get(), nullptr);
    int byte_order = -1;  // little-endian
    // The length counts UTF-16 units of two bytes each. Decoding is strict, so an unpaired
    // surrogate raises an error.
    Ref text(name_length == 0 ? PyUnicode_FromString("")
                              : PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(name),
                                                      static_cast<Py_ssize_t>(name_length) * 2, nullptr,
                                                      &byte_order));
    if (!text) return nullptr;
    return PyObject_CallFunctionObjArgs(timezone_class.get(), delta.get(), text.get(), nullptr);
}

PyObject* datetime_from_parts(const DateParts& parts, PyObject* tzinfo) {
    const PyDateTime_CAPI* api = datetime_api();
    if (api == nullptr) return nullptr;
    // A null tzinfo is replaced by None, which makes the result naive.
    return api->DateTime_FromDateAndTime(parts.year, parts.month, parts.day, parts.hour, parts.minute,
                                         parts.second, parts.microsecond, tzinfo ? tzinfo : Py_None,
                                         api->DateTimeType);
}

PyObject* datetime_with_offset(const DateParts& parts, std::int64_t offset_ticks) {
    Ref zone(timezone_from_offset(nullptr, -1, offset_ticks));
    if (!zone) return nullptr;
    return datetime_from_parts(parts, zone.get());
}

PyObject* datetime_to_py(const DateTimeResult* result) {
    // Kind 0 gives a naive datetime and UTC gives one with timezone.utc. The stored offset is used
    // for the remaining kinds and ignored for these two.
    DateParts parts = parts_from_ticks(result->binary);
    if (parts.kind == 0) return datetime_from_parts(parts, Py_None);
    if (parts.kind == kDateTimeKindUtc) {
        Ref timezone_class(import_attribute("datetime", interned().timezone));
        if (!timezone_class) return nullptr;
        Ref utc(PyObject_GetAttr(timezone_class.get(), interned().utc));
        if (!utc) return nullptr;
        return datetime_from_parts(parts, utc.get());
    }
    // Local, and kind 3 (which names no kind) read the same way.
    return datetime_with_offset(parts, result->offset_ticks);
}

PyObject* datetime_offset_to_py(const DateTimeOffsetPair* pair) {
    // The ticks are the clock time at that offset, so they are split as they stand and the offset
    // only builds the tzinfo.
    return datetime_with_offset(parts_from_ticks(pair->clock_ticks), pair->offset_ticks);
}

PyObject* uuid_to_py(const std::uint8_t* bytes) {
    Ref uuid_class(import_attribute("uuid", interned().UUID));
    if (!uuid_class) return nullptr;
    // The caller must supply 16 readable bytes in the Guid's memory order, the same layout
    // guid_from_py writes.
    Ref value(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes), 16));
    if (!value) return nullptr;
    // UUID takes bytes_le as a keyword, because its first positional parameter is the hexadecimal
    // text. The call still needs a positional tuple, so an empty one is passed.
    Ref arguments(PyTuple_New(0));
    if (!arguments) return nullptr;
    Ref keywords(PyDict_New());
    if (!keywords) return nullptr;
    if (PyDict_SetItem(keywords.get(), interned().bytes_le, value.get()) < 0) return nullptr;
    return PyObject_Call(uuid_class.get(), arguments.get(), keywords.get());
}

}  // namespace velmora
