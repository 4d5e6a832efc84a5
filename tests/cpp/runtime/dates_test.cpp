// Dates, times, time spans, decimals, identifiers and time zones, in both
// directions, against values built by the standard library itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "embedded_python.h"
#include "runtime/dates.h"

using namespace velmora;

namespace {

// The kind sits in the top two bits of the 64-bit value and the ticks in the 62 below, so bit 62
// alone is kind 1, UTC.
constexpr std::int64_t kUtcBit = std::int64_t{1} << 62;
// Ticks per day. A tick is 100 nanoseconds, so an hour is 36000000000 ticks and 24 hours make
// 864000000000; a microsecond is 10 ticks.
constexpr std::int64_t kDay = 864000000000;

// Evaluates a Python expression with the standard-library names the tables
// use; a failure fails the test.
PyObject* eval(const std::string& expression) {
    // Built on the first call and kept for the rest of the process, so the helper classes defined
    // below are the same objects in every test.
    static PyObject* globals = nullptr;
    if (globals == nullptr) {
        globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* done = PyRun_String(
            "import datetime, decimal, uuid\n"
            "from datetime import datetime as dt, date, time, timedelta, timezone\n"
            "from decimal import Decimal, DecimalTuple\n"
            "def tz(hours=0, minutes=0): return timezone(timedelta(hours=hours, minutes=minutes))\n"
            "class Raising(datetime.tzinfo):\n"
            "    def utcoffset(self, value): raise ValueError('offset refused')\n"
            "class NoOffset(datetime.tzinfo):\n"
            "    def utcoffset(self, value): return None\n"
            "class WrongOffset(dt):\n"
            "    def utcoffset(self): return 5\n"
            "class HugeOffset(dt):\n"
            "    def utcoffset(self): return timedelta.max\n"
            "class SubDateTime(dt): pass\n"
            "class SubUUID(uuid.UUID): pass\n",
            Py_file_input, globals, globals);
        if (done == nullptr) PyErr_Print();
        Py_XDECREF(done);
    }
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (value == nullptr) {
        // Printing also clears the error, so the fixture's TearDown does not report the same
        // failure a second time. The caller still gets null and has to check for it, unless it
        // hands the value to py_equal.
        PyErr_Print();
        ADD_FAILURE() << "could not evaluate " << expression;
    }
    return value;
}

using runtime_test::take_error;

// True when a == b in Python (both consumed); a null operand fails.
::testing::AssertionResult py_equal(PyObject* a, PyObject* b) {
    // Accepting null lets a test nest a builder call directly in the comparison. The pending error
    // is taken into the failure message, and the operand that was built is still released.
    if (a == nullptr || b == nullptr) {
        std::string error = take_error();
        Py_XDECREF(a);
        Py_XDECREF(b);
        return ::testing::AssertionFailure() << "null operand: " << error;
    }
    int equal = PyObject_RichCompareBool(a, b, Py_EQ);
    // The texts are made before the operands are released, because a failure message needs them
    // afterwards.
    PyObject* ra = PyObject_Repr(a);
    PyObject* rb = PyObject_Repr(b);
    std::string text = std::string(PyUnicode_AsUTF8(ra)) + " vs " + PyUnicode_AsUTF8(rb);
    Py_DECREF(ra);
    Py_DECREF(rb);
    Py_DECREF(a);
    Py_DECREF(b);
    if (equal == 1) return ::testing::AssertionSuccess();
    // A comparison that raises returns -1 and leaves an error behind; it counts as not equal, and
    // the error is dropped here so that it is not reported again by TearDown.
    take_error();
    return ::testing::AssertionFailure() << text;
}

// An integer attribute of a Python object.
long attribute(PyObject* object, const char* name) {
    // A missing attribute gives -1 and leaves its error pending, so the fixture's TearDown also
    // fails the test.
    PyObject* value = PyObject_GetAttrString(object, name);
    long result = value ? PyLong_AsLong(value) : -1;
    Py_XDECREF(value);
    return result;
}

class DatesTest : public ::testing::Test {
protected:
    // Each test must take the errors it provokes. One left pending here means that a conversion
    // reported success with an error set, or that a test forgot to look.
    void TearDown() override { EXPECT_EQ(take_error(), "") << "error left pending"; }
};

// ---------------------------------------------------------------------------
// datetime_from_py

struct DateTimeCase {
    // The time span test uses this struct as well; there the number is a plain tick count without
    // kind bits.
    const char* value;
    std::int64_t binary;
};

TEST_F(DatesTest, DateTimeConverterAcceptsEveryKindOfValue) {
    // Aware datetimes are moved to UTC: 01:00 at +1 is midnight, and 0001-01-01 01:00 at +1 lands
    // exactly on tick 0, the lowest instant accepted. A time has no date to borrow from, so it
    // wraps: 00:30 at +1 is 23:30 UTC, or 846000000000 ticks, and 23:00 at -2 is 01:00 UTC, or
    // 36000000000.
    const DateTimeCase cases[] = {
        {"dt(1, 1, 1)", 0},
        {"dt(9999, 12, 31, 23, 59, 59, 999999)", 3155378975999999990},
        {"dt(2000, 1, 1)", 630822816000000000},
        {"dt(2000, 1, 1, 0, 0, 0, 1)", 630822816000000010},
        // aware: the UTC instant with kind 1
        {"dt(2000, 1, 1, 1, 0, tzinfo=tz(1))", 630822816000000000 | kUtcBit},
        {"dt(1999, 12, 31, 22, 0, tzinfo=tz(-2))", 630822816000000000 | kUtcBit},
        {"dt(2000, 1, 1, tzinfo=timezone.utc)", 630822816000000000 | kUtcBit},
        {"dt(1, 1, 1, 1, 0, tzinfo=tz(1))", 0 | kUtcBit},
        // a tzinfo that answers None counts as naive
        {"dt(2000, 1, 1, tzinfo=NoOffset())", 630822816000000000},
        {"SubDateTime(2000, 1, 1)", 630822816000000000},
        {"date(2024, 2, 29)", 638447616000000000},
        {"date(1, 1, 1)", 0},
        {"time(12, 0)", 432000000000},
        {"time(0, 0)", 0},
        {"time(23, 59, 59, 999999)", kDay - 10},
        // aware times wrap into one day of UTC time
        {"time(0, 30, tzinfo=tz(1))", 846000000000 | kUtcBit},
        {"time(23, 0, tzinfo=tz(-2))", 36000000000 | kUtcBit},
        {"time(12, 0, tzinfo=timezone.utc)", 432000000000 | kUtcBit},
        {"time(12, 0, tzinfo=NoOffset())", 432000000000},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        // No case expects -7, so a converter that reports success without writing its target is
        // caught.
        std::int64_t binary = -7;
        EXPECT_EQ(datetime_from_py(value, &binary), 1) << c.value << ": " << take_error();
        EXPECT_EQ(binary, c.binary) << c.value;
        Py_DECREF(value);
    }
}

// The expected error has the form that take_error() returns: the exception's type name, a colon
// and its text.
struct RefusedCase {
    const char* value;
    const char* error;
};

TEST_F(DatesTest, DateTimeConverterRefusals) {
    // The first two are valid Python datetimes whose UTC instant leaves the range: 00:30 at +1 on
    // the first day falls 30 minutes before tick 0, and 23:30 at -1 on the last day falls in year
    // 10000. Errors raised by a tzinfo must come through unchanged, while an offset of the wrong
    // type or size gets the converter's own message.
    const RefusedCase cases[] = {
        {"dt(1, 1, 1, 0, 30, tzinfo=tz(1))", "OverflowError: value too large or too small for .Net DateTime"},
        {"dt(9999, 12, 31, 23, 30, tzinfo=tz(-1))", "OverflowError: value too large or too small for .Net DateTime"},
        {"5", "TypeError: can't build DateTime from 'int'"},
        {"'2000-01-01'", "TypeError: can't build DateTime from 'str'"},
        {"timedelta(1)", "TypeError: can't build DateTime from 'datetime.timedelta'"},
        {"dt(2000, 1, 1, tzinfo=Raising())", "ValueError: offset refused"},
        {"time(1, 0, tzinfo=Raising())", "ValueError: offset refused"},
        {"WrongOffset(2000, 1, 1, tzinfo=timezone.utc)", "TypeError: instance utcoffset() return wrong value"},
        {"HugeOffset(2000, 1, 1, tzinfo=timezone.utc)", "OverflowError: value too large or too small utc offset"},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        std::int64_t binary = -7;
        EXPECT_EQ(datetime_from_py(value, &binary), 0) << c.value;
        EXPECT_EQ(take_error(), c.error) << c.value;
        EXPECT_EQ(binary, -7) << c.value << ": the target must stay as it was";
        Py_DECREF(value);
    }
}

// ---------------------------------------------------------------------------
// Calendar arithmetic over the whole range, against the standard library's
// proleptic Gregorian calendar.

TEST_F(DatesTest, EveryDayOfTheRangeRoundTripsThroughTicks) {
    // Day numbers count from 0 for 0001-01-01, so the division gives the number of the last day,
    // 3652058.
    const std::int64_t last_day = kMaxDateTimeTicks / kDay;  // 9999-12-31
    DateParts previous = parts_from_ticks(0);
    EXPECT_EQ(previous.year, 1);
    for (std::int64_t n = 1; n <= last_day; ++n) {
        // Five hours and seven ticks are added so that the time fields are exercised too. Seven
        // ticks are less than one microsecond, so they vanish on the way out, and the value built
        // back is expected without them.
        DateParts parts = parts_from_ticks(n * kDay + 5 * 36000000000 + 7);
        // consecutive days: the day advances by one or starts a month
        bool next_day = parts.year == previous.year && parts.month == previous.month && parts.day == previous.day + 1;
        // This accepts a month that starts after any day, so it does not prove the month lengths.
        // Those are covered by the round trip below, the final date and the comparison with
        // date.fromordinal.
        bool next_month = parts.day == 1 && ((parts.year == previous.year && parts.month == previous.month + 1) ||
                                             (parts.year == previous.year + 1 && parts.month == 1 && previous.month == 12));
        // An assertion that stops at the first bad day keeps one calendar mistake from printing
        // millions of failures.
        ASSERT_TRUE(next_day || next_month) << "day " << n;
        ASSERT_EQ(parts.hour, 5);
        ASSERT_EQ(parts.microsecond, 0) << "ticks below a microsecond are dropped";
        std::int64_t binary = -1;
        ASSERT_TRUE(ticks_from_parts(parts, &binary)) << "day " << n;
        ASSERT_EQ(binary, n * kDay + 5 * 36000000000) << "day " << n;
        previous = parts;
    }
    EXPECT_EQ(previous.year, 9999);
    EXPECT_EQ(previous.month, 12);
    EXPECT_EQ(previous.day, 31);

    // Every 997th day, and the days around the century rules, against
    // date.fromordinal.
    std::vector<std::int64_t> days;
    // Each sampled day goes through the Python interpreter, so about 3700 samples stand in for the
    // 3.6 million days already walked above.
    for (std::int64_t n = 0; n <= last_day; n += 997) days.push_back(n);
    for (const char* text : {"date(1600, 2, 29)", "date(1700, 2, 28)", "date(1700, 3, 1)", "date(1900, 3, 1)",
                             "date(2000, 2, 29)", "date(2000, 3, 1)", "date(2100, 3, 1)", "date(2400, 12, 31)",
                             "date(4, 2, 29)", "date(400, 12, 31)", "date(9999, 12, 31)"}) {
        PyObject* date = eval(std::string(text) + ".toordinal()");
        // toordinal() counts 0001-01-01 as 1 while day numbers here start at 0. The loop below
        // adds the one back before calling fromordinal().
        days.push_back(PyLong_AsLongLong(date) - 1);
        Py_DECREF(date);
    }
    for (std::int64_t n : days) {
        PyObject* date = eval("date.fromordinal(" + std::to_string(n + 1) + ")");
        ASSERT_NE(date, nullptr);
        DateParts parts = parts_from_ticks(n * kDay);
        EXPECT_EQ(parts.year, attribute(date, "year")) << n;
        EXPECT_EQ(parts.month, attribute(date, "month")) << n;
        EXPECT_EQ(parts.day, attribute(date, "day")) << n;
        std::int64_t binary = -1;
        // The same date is also converted the other way, so both directions are held against the
        // standard library and not just against each other.
        EXPECT_EQ(date_to_ticks(date, &binary), 1);
        EXPECT_EQ(binary, n * kDay) << n;
        Py_DECREF(date);
    }
}

TEST_F(DatesTest, CalendarFieldsOutOfRangeAreRefused) {
    struct Fields {
        int year, month, day;
        bool valid;
    };
    // 1900 is divisible by 100 but not by 400 and has no 29 February; 2000 is divisible by 400 and
    // has one. The years 0 and 10000 lie just outside the range on either side, as do months 0 and
    // 13.
    const Fields cases[] = {
        {0, 1, 1, false},      {10000, 1, 1, false}, {2000, 0, 1, false},   {2000, 13, 1, false},
        {2000, 1, 0, false},   {2000, 1, 32, false}, {2001, 2, 29, false},  {1900, 2, 29, false},
        {2000, 2, 29, true},   {2004, 2, 29, true},  {2000, 4, 31, false},  {2000, 4, 30, true},
        {9999, 12, 31, true},  {1, 1, 1, true},
    };
    for (const auto& c : cases) {
        // Only the date fields are set, so the time of day and the kind keep their defaults, which
        // must be valid for the accepted cases to pass.
        DateParts parts;
        parts.year = c.year;
        parts.month = c.month;
        parts.day = c.day;
        std::int64_t binary = 0;
        EXPECT_EQ(ticks_from_parts(parts, &binary), c.valid) << c.year << "-" << c.month << "-" << c.day;
    }
    // The kind goes into the top two bits.
    DateParts local;
    // With nothing but the kind set, the default parts must stand for tick 0, since the result is
    // compared with the bare kind bits.
    local.kind = 2;
    std::int64_t binary = 0;
    ASSERT_TRUE(ticks_from_parts(local, &binary));
    // Kind 2 sets the sign bit, which makes the signed value negative; the comparison is therefore
    // made unsigned.
    EXPECT_EQ(static_cast<std::uint64_t>(binary), std::uint64_t{2} << 62);
    EXPECT_EQ(parts_from_ticks(binary).kind, 2);
}

// ---------------------------------------------------------------------------
// TimeSpan

TEST_F(DatesTest, TimeDeltaTicksAtAndPastTheInt64Range) {
    // Ticks are ten per microsecond, so the largest span that fits is 9223372036854775800, seven
    // below INT64_MAX. One more microsecond would give ...810 and overflow. The negative limit is
    // the same number with its sign changed. Python stores days, seconds and microseconds
    // separately, so days=-3 with 5 seconds and 7 microseconds adds up to -2592000000000 +
    // 50000000 + 70 = -2591949999930.
    const DateTimeCase accepted[] = {
        {"timedelta(0)", 0},
        {"timedelta(days=-1)", -kDay},
        {"timedelta(microseconds=-1)", -10},
        {"timedelta(microseconds=1)", 10},
        {"timedelta(days=1, seconds=1, microseconds=1)", 864010000010},
        {"timedelta(days=-3, seconds=5, microseconds=7)", -2591949999930},
        {"timedelta(seconds=922337203685, microseconds=477580)", 9223372036854775800},
        {"-timedelta(seconds=922337203685, microseconds=477580)", -9223372036854775800},
    };
    for (const auto& c : accepted) {
        PyObject* value = eval(c.value);
        std::int64_t ticks = -7;
        EXPECT_EQ(timedelta_to_ticks(value, &ticks), 1) << c.value << ": " << take_error();
        EXPECT_EQ(ticks, c.binary) << c.value;
        Py_DECREF(value);
    }
    // Past the limit by one microsecond, by whole seconds and by days. For timedelta.max the days
    // alone come to more ticks than 64 bits can hold, so the check has to work before or during
    // the multiplication, not on its wrapped result.
    const RefusedCase refused[] = {
        {"timedelta(seconds=922337203685, microseconds=477581)",
         "OverflowError: value too large or too small for .Net TimeSpan"},
        {"-timedelta(seconds=922337203685, microseconds=477581)",
         "OverflowError: value too large or too small for .Net TimeSpan"},
        {"timedelta(seconds=922337203686)", "OverflowError: value too large or too small for .Net TimeSpan"},
        {"timedelta.max", "OverflowError: value too large or too small for .Net TimeSpan"},
        {"timedelta.min", "OverflowError: value too large or too small for .Net TimeSpan"},
        {"3", "TypeError: can't build TimeSpan from 'int'"},
    };
    for (const auto& c : refused) {
        PyObject* value = eval(c.value);
        std::int64_t ticks = -7;
        EXPECT_EQ(timedelta_to_ticks(value, &ticks), 0) << c.value;
        EXPECT_EQ(take_error(), c.error) << c.value;
        EXPECT_EQ(ticks, -7);
        Py_DECREF(value);
    }
}

TEST_F(DatesTest, TimeDeltaBuilderTruncatesBelowAMicrosecond) {
    // Truncation goes toward zero: -19 ticks give -1 microsecond, where rounding down would give
    // -2. INT64_MAX and INT64_MIN lose their last digits, 7 and 8, and so end up as the same
    // number of microseconds with opposite signs.
    const struct {
        std::int64_t ticks;
        const char* expected;
    } cases[] = {
        {-10, "timedelta(microseconds=-1)"},
        {-19, "timedelta(microseconds=-1)"},
        {19, "timedelta(microseconds=1)"},
        {3 * kDay + 15, "timedelta(days=3, microseconds=1)"},
        {-kDay - 10, "timedelta(days=-1, microseconds=-1)"},
        {INT64_MAX, "timedelta(microseconds=922337203685477580)"},
        {INT64_MIN, "timedelta(microseconds=-922337203685477580)"},
    };
    for (const auto& c : cases) EXPECT_TRUE(py_equal(timedelta_from_ticks(c.ticks), eval(c.expected))) << c.ticks;
}

// ---------------------------------------------------------------------------
// datetime_to_py and the offset readers and builders

TEST_F(DatesTest, DateTimeBuilderByKind) {
    const struct {
        // The record holds the ticks with their kind bits, followed by the UTC offset in ticks.
        // The offset matters for kind 2: 72000000000 is two hours. Ticks below a microsecond are
        // dropped, so a value ending in 17 gives 1 microsecond, and the last tick of year 9999
        // does not round up into year 10000.
        DateTimeResult result;
        const char* expected;
        const char* tzinfo;
    } cases[] = {
        {{0, 0}, "dt(1, 1, 1)", "None"},
        {{3155378975999999999, 0}, "dt(9999, 12, 31, 23, 59, 59, 999999)", "None"},
        {{630822816000000017, 0}, "dt(2000, 1, 1, 0, 0, 0, 1)", "None"},
        {{630822816000000000 | kUtcBit, 0}, "dt(2000, 1, 1, tzinfo=timezone.utc)", "timezone.utc"},
        {{630822816000000000 | (std::int64_t{2} << 62), 72000000000}, "dt(2000, 1, 1, tzinfo=tz(2))", "tz(2)"},
    };
    for (const auto& c : cases) {
        PyObject* built = datetime_to_py(&c.result);
        ASSERT_NE(built, nullptr) << c.expected << ": " << take_error();
        // Aware datetimes compare equal when they name the same instant, whatever their zones, so
        // the zone is compared separately. It must be fetched first because py_equal releases the
        // datetime.
        PyObject* tzinfo = PyObject_GetAttrString(built, "tzinfo");
        EXPECT_TRUE(py_equal(tzinfo, eval(c.tzinfo))) << c.expected;
        EXPECT_TRUE(py_equal(built, eval(c.expected)));
    }
    // The UTC zone is the standard library's own object.
    DateTimeResult utc{kUtcBit, 0};
    PyObject* built = datetime_to_py(&utc);
    PyObject* tzinfo = PyObject_GetAttrString(built, "tzinfo");
    PyObject* expected = eval("timezone.utc");
    // Pointers are compared on purpose: an equal timezone object built anew would pass an equality
    // test but not this one.
    EXPECT_EQ(tzinfo, expected);
    Py_DECREF(expected);
    Py_DECREF(tzinfo);
    Py_DECREF(built);
    // Kind 3 names no DateTimeKind and reads as local: the record's offset.
    const struct {
        std::int64_t offset;
        const char* expected;
    } undefined_kind[] = {
        {0, "dt(2000, 1, 1, 12, 30, tzinfo=timezone(timedelta(0)))"},
        {-18000000000, "dt(2000, 1, 1, 12, 30, tzinfo=tz(-0.5))"},
        {72000000000, "dt(2000, 1, 1, 12, 30, tzinfo=tz(2))"},
    };
    // Midnight of 2000-01-01 plus 12 hours and 30 minutes, a minute being 600000000 ticks.
    const std::int64_t half_past_noon = 630822816000000000 + 12 * std::int64_t{36000000000} +
                                        30 * std::int64_t{600000000};
    for (const auto& c : undefined_kind) {
        // The shift is done unsigned because kind 3 reaches the sign bit. The ticks below bit 62
        // are not disturbed by the or.
        DateTimeResult undefined{half_past_noon | static_cast<std::int64_t>(std::uint64_t{3} << 62), c.offset};
        PyObject* read = datetime_to_py(&undefined);
        ASSERT_NE(read, nullptr) << c.expected << ": " << take_error();
        PyObject* expected = eval(c.expected);
        ASSERT_NE(expected, nullptr);
        // Both zones are read before the comparison below, which releases the two datetimes.
        PyObject* zone = PyObject_GetAttrString(read, "tzinfo");
        PyObject* expected_zone = PyObject_GetAttrString(expected, "tzinfo");
        EXPECT_TRUE(py_equal(read, expected)) << c.expected;  // consumes both
        EXPECT_TRUE(py_equal(zone, expected_zone)) << c.expected;
    }
    // An offset of a day or more fails in the timezone constructor.
    DateTimeResult too_far{630822816000000000 | (std::int64_t{2} << 62), kDay};
    EXPECT_EQ(datetime_to_py(&too_far), nullptr);
    // Just the exception type is compared, since the wording of the message belongs to Python and
    // can differ between its releases.
    EXPECT_EQ(take_error().rfind("ValueError: ", 0), 0u);
}

TEST_F(DatesTest, DateTimeAndTimePairReaders) {
    std::int64_t out[2] = {-7, -7};
    PyObject* aware = eval("dt(2000, 1, 1, 12, 0, tzinfo=tz(2))");
    // The return value tells how much was read: 2 for a value with an offset, 1 for a naive one
    // and 0 for a failure with the error set.
    EXPECT_EQ(read_datetime_pair(aware, out), 2);
    // Unlike datetime_from_py, the pair reader does not move the time to UTC: 12:00 at +2 stays
    // 12:00, and the offset is handed over next to it.
    EXPECT_EQ(out[0], 630822816000000000 + 12 * 36000000000);  // wall clock, kind 0
    EXPECT_EQ(out[1], 72000000000);
    Py_DECREF(aware);

    out[0] = out[1] = -7;
    PyObject* naive = eval("dt(2000, 1, 1)");
    EXPECT_EQ(read_datetime_pair(naive, out), 1);
    EXPECT_EQ(out[0], 630822816000000000);
    Py_DECREF(naive);

    PyObject* raising = eval("dt(2000, 1, 1, tzinfo=Raising())");
    // An exception from the tzinfo is not taken for a missing offset: the read fails and the
    // exception stays as it was raised.
    EXPECT_EQ(read_datetime_pair(raising, out), 0);
    EXPECT_EQ(take_error(), "ValueError: offset refused");
    Py_DECREF(raising);

    out[0] = out[1] = -7;
    PyObject* time = eval("time(1, 30, tzinfo=tz(-5))");
    EXPECT_EQ(read_time_pair(time, out), 2);
    // 01:30 is 54000000000 ticks. At an offset of -5 the UTC time would be 06:30, so a reader that
    // converted would be noticed.
    EXPECT_EQ(out[0], 54000000000);  // local time of day, not wrapped
    EXPECT_EQ(out[1], -5 * 36000000000);
    Py_DECREF(time);

    PyObject* naive_time = eval("time(1, 30)");
    EXPECT_EQ(read_time_pair(naive_time, out), 1);
    EXPECT_EQ(out[0], 54000000000);
    Py_DECREF(naive_time);

    // datetime_from_py accepts a date, but here only a time will do, even though the message still
    // speaks of DateTime.
    PyObject* wrong = eval("date(2000, 1, 1)");
    EXPECT_EQ(read_time_pair(wrong, out), 0);
    EXPECT_EQ(take_error(), "TypeError: can't build DateTime from 'datetime.date'");
    Py_DECREF(wrong);
}

TEST_F(DatesTest, OffsetBuildersAndTimeZones) {
    // Noon as the wall clock shows it, with an offset of -2 hours, which is 14:00 UTC.
    DateTimeOffsetPair pair{630822816000000000 + 12 * 36000000000, -72000000000};
    EXPECT_TRUE(py_equal(datetime_offset_to_py(&pair), eval("dt(2000, 1, 1, 12, tzinfo=tz(-2))")));
    // The equality above would also hold for 14:00 UTC, because it compares instants. Hour and
    // offset are therefore checked one by one.
    PyObject* built = datetime_offset_to_py(&pair);
    ASSERT_NE(built, nullptr) << take_error();
    EXPECT_EQ(attribute(built, "hour"), 12) << "the wall-clock time is kept";
    EXPECT_TRUE(py_equal(PyObject_CallMethod(built, "utcoffset", nullptr), eval("timedelta(hours=-2)")));
    Py_DECREF(built);

    // A null name with length -1 asks for a zone without a name of its own.
    EXPECT_TRUE(py_equal(timezone_from_offset(nullptr, -1, 36000000000), eval("tz(1)")));
    const char16_t name[] = u"CET";
    PyObject* named = timezone_from_offset(name, 3, 36000000000);
    ASSERT_NE(named, nullptr) << take_error();
    // Python's timezone equality looks at the offset and ignores the name, so the name is asked
    // for explicitly, and before the next line consumes the zone.
    EXPECT_TRUE(py_equal(PyObject_CallMethod(named, "tzname", "O", Py_None), PyUnicode_FromString("CET")));
    EXPECT_TRUE(py_equal(named, eval("timezone(timedelta(hours=1), 'CET')")));
    const char16_t accented[] = u"\u00e9t\u00e9";
    PyObject* summer = timezone_from_offset(accented, 3, 0);
    // The length counts UTF-16 units, so the accented name is 3 long as well. The doubled
    // backslashes leave the escapes for Python to read, which keeps the expression plain ASCII.
    EXPECT_TRUE(py_equal(PyObject_CallMethod(summer, "tzname", "O", Py_None), eval("'\\u00e9t\\u00e9'")));
    Py_DECREF(summer);
    EXPECT_EQ(timezone_from_offset(nullptr, -1, kDay), nullptr);
    EXPECT_EQ(take_error().rfind("ValueError: ", 0), 0u);
}

// ---------------------------------------------------------------------------
// Decimals

struct DecimalCase {
    // The value is the mantissa divided by 10 to the power of the scale, with the sign kept apart.
    // The mantissa is text because it can take 96 bits, more than a 64-bit integer holds.
    const char* value;
    const char* mantissa;  // decimal digits
    int scale;
    bool negative;
};

std::string mantissa_text(const DecimalWords& words) {
    // Joins the three 32-bit words in a 128-bit integer and peels off decimal digits from the
    // right. The loop tests at its end so that zero still yields one digit.
    unsigned __int128 m = (static_cast<unsigned __int128>(words.high) << 64) |
                          (static_cast<unsigned __int128>(words.middle) << 32) | words.low;
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    return text;
}

TEST_F(DatesTest, DecimalConverterAcceptedValues) {
    // Ties go to the even neighbour: 1.5 units of the 28th place become 2, and 2.5 units also
    // become 2, but any non-zero digit further down breaks the tie. A value that rounds to zero
    // loses its sign and scale. 7.9228162514264337593543950336 has 29 digits but is one unit above
    // the largest mantissa, so it is cut to 28 digits with scale 27 and its last 6 rounds 5033 up
    // to 5034. Exponents of 10 ** 20 check that the exponent need not fit in 64 bits.
    const DecimalCase cases[] = {
        {"Decimal('1.00')", "100", 2, false},
        {"Decimal('-1.5')", "15", 1, true},
        {"Decimal('-0')", "0", 0, false},
        {"Decimal('0E+100')", "0", 0, false},
        {"Decimal('-5E-100')", "0", 0, false},
        {"Decimal('1E+28')", "10000000000000000000000000000", 0, false},
        {"Decimal('12E+3')", "12000", 0, false},
        {"Decimal('1E-28')", "1", 28, false},
        {"Decimal('79228162514264337593543950335')", "79228162514264337593543950335", 0, false},
        {"Decimal('-79228162514264337593543950335')", "79228162514264337593543950335", 0, true},
        {"Decimal('1.0000000000000000000000000005')", "10000000000000000000000000005", 28, false},
        // beyond 28 places: rounded half to even over every dropped digit
        {"Decimal('0.' + '0' * 28 + '5')", "0", 0, false},
        {"Decimal('0.' + '0' * 28 + '6')", "1", 28, false},
        {"Decimal('0.' + '0' * 28 + '50000001')", "1", 28, false},
        {"Decimal('0.' + '0' * 27 + '15')", "2", 28, false},
        {"Decimal('0.' + '0' * 27 + '25')", "2", 28, false},
        {"Decimal('0.' + '0' * 27 + '2500000000001')", "3", 28, false},
        {"Decimal('0.' + '0' * 27 + '2499999999999')", "2", 28, false},
        // too many digits: 29 kept, then 28 when 29 do not fit
        {"Decimal('7.9228162514264337593543950336')", "7922816251426433759354395034", 27, false},
        {"Decimal('1234567890123456789012345678.95')", "12345678901234567890123456790", 1, false},
        {"Decimal('1234567890123456789012345678.85')", "12345678901234567890123456788", 1, false},
        {"Decimal('1234567890123456789012345678.8500001')", "12345678901234567890123456789", 1, false},
        {"Decimal('79228162514264337593543950334.5')", "79228162514264337593543950334", 0, false},
        // a carry that still fits is no overflow
        {"Decimal('79228162514264337593543950334.6')", "79228162514264337593543950335", 0, false},
        {"Decimal('79228162514264337593543950334.50001')", "79228162514264337593543950335", 0, false},
        {"Decimal('9.' + '9' * 28 + '5')", "10000000000000000000000000000", 27, false},
        {"DecimalTuple(0, (1, 2), -1)", "12", 1, false},
        {"DecimalTuple(0, (0,), 10 ** 20)", "0", 0, false},
        {"DecimalTuple(1, (9, 9), -10 ** 20)", "0", 0, false},
        {"DecimalTuple(1, (0, 0, 7), 0)", "7", 0, true},
        {"Decimal(2) ** 70", "1180591620717411303424", 0, false},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        // Starting from non-zero words shows that all of them are overwritten, also for small
        // values and zero.
        DecimalWords words{7, 7, 7, 7};
        EXPECT_EQ(decimal_from_py(value, &words), 1) << c.value << ": " << take_error();
        EXPECT_EQ(mantissa_text(words), c.mantissa) << c.value;
        // The scale occupies bits 16 to 23 and the sign bit 31. The mask covers the remaining
        // bits, which have to be zero.
        EXPECT_EQ(words.flags & 0x7F00FFFFu, 0u) << c.value << ": stray flag bits";
        EXPECT_EQ(static_cast<int>((words.flags >> 16) & 0xFF), c.scale) << c.value;
        EXPECT_EQ((words.flags >> 31) != 0, c.negative) << c.value;
        Py_DECREF(value);
    }
    // Large values split into the three words, low first.
    PyObject* ten28 = eval("Decimal('1E+28')");
    DecimalWords words{};
    ASSERT_EQ(decimal_from_py(ten28, &words), 1);
    // In hexadecimal 10 to the power of 28 is 204FCE5E 3E250261 10000000, so the last group is the
    // low word.
    EXPECT_EQ(words.low, 0x10000000u);
    EXPECT_EQ(words.middle, 0x3E250261u);
    EXPECT_EQ(words.high, 0x204FCE5Eu);
    EXPECT_EQ(words.flags, 0u);
    Py_DECREF(ten28);
}

TEST_F(DatesTest, DecimalConverterRefusals) {
    // Counting digits is not enough: 8E+28 has 29 digits like the largest value but is greater.
    // 79228162514264337593543950335.5 is a tie above an odd digit, so it rounds up to a mantissa
    // that no longer fits, and there is no decimal place left to give up. Python marks NaN and
    // infinity with a string as exponent, which is why an unknown string gets a different message
    // from a float.
    const RefusedCase cases[] = {
        {"Decimal('1E+29')", "OverflowError: value too large for .Net decimal"},
        {"Decimal('123E+28')", "OverflowError: value too large for .Net decimal"},
        {"Decimal('79228162514264337593543950336')", "OverflowError: value too large for .Net decimal"},
        {"Decimal('79228162514264337593543950335.5')", "OverflowError: value too large for .Net decimal"},
        {"Decimal('8E+28')", "OverflowError: value too large for .Net decimal"},
        {"DecimalTuple(0, (1,), 10 ** 20)", "OverflowError: value too large for .Net decimal"},
        {"Decimal('NaN')", "OverflowError: value is not a number"},
        {"Decimal('-sNaN')", "OverflowError: value is not a number"},
        {"Decimal('Infinity')", "OverflowError: value too large for .Net 'Decimal'"},
        {"Decimal('-Infinity')", "OverflowError: value too large for .Net 'Decimal'"},
        {"DecimalTuple(0, (1,), 'x')", "TypeError: can't build 'Decimal' from exponent value 'x'"},
        {"DecimalTuple(0, (1,), 1.5)", "TypeError: unknown exponent type 'float'"},
        {"DecimalTuple(0, (1, 'a'), 0)", "ValueError: decimal digits must be integers from 0 to 9"},
        {"DecimalTuple(0, (1, 12), 0)", "ValueError: decimal digits must be integers from 0 to 9"},
        {"1.5", "TypeError: can't build Decimal from 'float'"},
        {"(0, (1,), 0)", "TypeError: can't build Decimal from 'tuple'"},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        DecimalWords words{7, 7, 7, 7};
        EXPECT_EQ(decimal_from_py(value, &words), 0) << c.value;
        EXPECT_EQ(take_error(), c.error) << c.value;
        EXPECT_EQ(words.low, 7u) << c.value << ": the target must stay as it was";
        Py_DECREF(value);
    }
    // The tuple reader takes any object with the three attributes.
    PyObject* plain = eval("type('T', (), {'sign': 0, 'digits': (4, 2), 'exponent': -1})()");
    DecimalWords words{};
    // A plain tuple is refused by decimal_from_py above, but this entry point goes by the
    // attributes sign, digits and exponent and does not look at the type.
    EXPECT_EQ(decimal_from_tuple(plain, &words), 1) << take_error();
    EXPECT_EQ(mantissa_text(words), "42");
    Py_DECREF(plain);
}

TEST_F(DatesTest, DecimalBuilderKeepsTheScale) {
    // The fourth word carries the scale from bit 16 and the sign in bit 31, so 100 with 2u << 16
    // is "1.00". The trailing zeros have to survive, because they are part of the scale.
    const struct {
        DecimalWords words;
        const char* text;
    } cases[] = {
        {{100, 0, 0, 2u << 16}, "1.00"},
        {{0, 0, 0, 0}, "0"},
        {{0, 0, 0, 0x80000000u | (3u << 16)}, "-0.000"},
        {{1, 0, 0, 28u << 16}, "1E-28"},
        {{15, 0, 0, 0x80000000u | (1u << 16)}, "-1.5"},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}, "79228162514264337593543950335"},
        {{0x10000000u, 0x3E250261u, 0x204FCE5Eu, 0}, "10000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        PyObject* built = decimal_to_py(&c.words);
        ASSERT_NE(built, nullptr) << take_error();
        PyObject* text = PyObject_Str(built);
        EXPECT_STREQ(PyUnicode_AsUTF8(text), c.text);
        Py_DECREF(text);
        // and back to the same words
        DecimalWords back{7, 7, 7, 7};
        EXPECT_EQ(decimal_from_py(built, &back), 1) << take_error();
        // Zero does not round-trip: the builder gives "-0.000" for a negative zero with scale 3,
        // but the converter folds any zero into positive with scale 0. The words are compared for
        // the other values only.
        bool zero = c.words.low == 0 && c.words.middle == 0 && c.words.high == 0;
        if (!zero) EXPECT_EQ(std::memcmp(&back, &c.words, sizeof back), 0) << c.text;
        else EXPECT_EQ(back.flags, 0u) << "zero is positive with scale 0";
        Py_DECREF(built);
    }
}

// ---------------------------------------------------------------------------
// Identifiers

TEST_F(DatesTest, GuidBytesInBytesLeOrderAndBack) {
    // The first three groups are stored with their bytes reversed, so 00112233 becomes 33 22 11
    // 00, while the last eight bytes keep the order in which they are written.
    const std::uint8_t expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                       0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    for (const char* text : {"uuid.UUID('00112233-4455-6677-8899-aabbccddeeff')",
                             "SubUUID('00112233-4455-6677-8899-aabbccddeeff')"}) {
        PyObject* value = eval(text);
        std::uint8_t bytes[16] = {};
        EXPECT_EQ(guid_from_py(value, bytes), 1) << take_error();
        EXPECT_EQ(std::memcmp(bytes, expected, 16), 0) << text;
        Py_DECREF(value);
    }
    // The same byte table is now the input, so a converter and a builder that shared one wrong
    // byte order would not cancel each other out.
    EXPECT_TRUE(py_equal(uuid_to_py(expected), eval("uuid.UUID('00112233-4455-6677-8899-aabbccddeeff')")));

    // Neither the text form nor a bytes object of exactly 16 bytes is accepted; only a UUID object
    // or an instance of a subclass is.
    const RefusedCase cases[] = {
        {"'00112233-4455-6677-8899-aabbccddeeff'", "TypeError: can't build Guid from 'str'"},
        {"b'0123456789abcdef'", "TypeError: can't build Guid from 'bytes'"},
        {"None", "TypeError: can't build Guid from 'NoneType'"},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        // The first byte is set to 7 to show that a refused value leaves the target alone.
        std::uint8_t bytes[16] = {7};
        EXPECT_EQ(guid_from_py(value, bytes), 0);
        EXPECT_EQ(take_error(), c.error);
        EXPECT_EQ(bytes[0], 7);
        Py_DECREF(value);
    }
}

TEST_F(DatesTest, ConversionsLeaveNoReferencesBehind) {
    PyObject* value = eval("dt(2000, 1, 1, 1, 0, tzinfo=tz(1))");
    PyObject* decimal = eval("Decimal('1.25')");
    // A random identifier will do, since the test looks at its reference count and never at its
    // bytes.
    PyObject* guid = eval("uuid.uuid4()");
    Py_ssize_t before[3] = {Py_REFCNT(value), Py_REFCNT(decimal), Py_REFCNT(guid)};
    // Repeating makes even a single reference lost per conversion add up to a difference of 100.
    // The datetime is aware, so the path that asks the tzinfo for its offset is covered too.
    for (int i = 0; i < 100; ++i) {
        std::int64_t binary = 0;
        DecimalWords words{};
        std::uint8_t bytes[16];
        ASSERT_EQ(datetime_from_py(value, &binary), 1);
        ASSERT_EQ(decimal_from_py(decimal, &words), 1);
        ASSERT_EQ(guid_from_py(guid, bytes), 1);
    }
    EXPECT_EQ(Py_REFCNT(value), before[0]);
    EXPECT_EQ(Py_REFCNT(decimal), before[1]);
    EXPECT_EQ(Py_REFCNT(guid), before[2]);
    Py_DECREF(value);
    Py_DECREF(decimal);
    Py_DECREF(guid);
}

}  // namespace
