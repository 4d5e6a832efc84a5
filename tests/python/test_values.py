"""Dates, times, time spans, decimals and identifiers crossing to the .NET
side and back: the stand-in reads Python values the way .NET does (the
object-typed classifier, then the value reader of the kind), and builds
Python values from .NET forms through the value builders of the callback
table."""
import ctypes
import datetime
import decimal
import gc
import sys
import unittest
import uuid

import support

runtime = None

VALUE_BUILDERS = 1
BUILD_DECIMAL, BUILD_DATETIME, BUILD_OFFSET, BUILD_TIMESPAN, BUILD_TIMEZONE, BUILD_UUID = 7, 8, 9, 10, 11, 12
UTC_KIND = 1 << 62
DAY = 864000000000
HOUR = 36000000000


def tz(hours=0, minutes=0):
    return datetime.timezone(datetime.timedelta(hours=hours, minutes=minutes))


class DecimalWords(ctypes.Structure):
    _fields_ = [("low", ctypes.c_uint32), ("middle", ctypes.c_uint32),
                ("high", ctypes.c_uint32), ("flags", ctypes.c_uint32)]


class TicksPair(ctypes.Structure):
    _fields_ = [("first", ctypes.c_int64), ("second", ctypes.c_int64)]


def setUpModule():
    global runtime
    import velmora.terrik  # noqa: F401  (starts the runtime and registers the table)
    runtime = support.standin_runtime()
    runtime.standin_read_python.restype = ctypes.c_int32
    runtime.standin_read_python.argtypes = [ctypes.c_int32, ctypes.py_object, ctypes.c_int32,
                                            ctypes.c_char_p, ctypes.c_int32]
    runtime.standin_call_static.restype = ctypes.c_int64
    runtime.standin_call_static.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64),
                                            ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64)]
    runtime.standin_take_object.restype = ctypes.py_object
    runtime.standin_take_object.argtypes = [ctypes.c_int64]


def read_on_net_side(values):
    """The texts of the elements of a list as the .NET side reads them."""
    buffer = ctypes.create_string_buffer(8192)
    length = runtime.standin_read_python(2, values, 0, buffer, len(buffer))
    text = buffer.value.decode("utf-8")
    assert length == len(text), (length, text)
    assert text.startswith("list[") and text.endswith("]"), text
    return text[len("list["):-1]


def read_one(value):
    return read_on_net_side([value])


def build(entry, *arguments):
    """Calls a value builder with integer or pointer arguments."""
    args = (ctypes.c_int64 * 4)(*arguments)
    result = ctypes.c_int64()
    address = runtime.standin_call_static(VALUE_BUILDERS, entry, args, len(arguments), 3, ctypes.byref(result))
    return runtime.standin_take_object(address)


def build_decimal(low, middle, high, flags):
    words = DecimalWords(low, middle, high, flags)
    return build(BUILD_DECIMAL, ctypes.addressof(words))


def build_datetime(binary, offset=0):
    record = TicksPair(binary, offset)
    return build(BUILD_DATETIME, ctypes.addressof(record))


def build_offset(clock_ticks, offset):
    record = TicksPair(clock_ticks, offset)
    return build(BUILD_OFFSET, ctypes.addressof(record))


class ReadingOnTheNetSide(unittest.TestCase):
    def test_dates_and_times(self):
        cases = [
            (datetime.datetime(1, 1, 1), "datetime:0"),
            (datetime.datetime(9999, 12, 31, 23, 59, 59, 999999), "datetime:3155378975999999990"),
            (datetime.datetime(2000, 1, 1, 0, 0, 0, 1), "datetime:630822816000000010"),
            # aware: a DateTimeOffset of the wall-clock time and the offset
            (datetime.datetime(2000, 1, 1, 12, tzinfo=tz(2)),
             "datetimeoffset:%d,%d" % (630822816000000000 + 12 * HOUR, 2 * HOUR)),
            (datetime.datetime(2000, 1, 1, tzinfo=tz(minutes=-90)),
             "datetimeoffset:630822816000000000,%d" % (-90 * 600000000)),
            (datetime.date(2024, 2, 29), "date:638447616000000000"),
            (datetime.time(12, 0), "time:432000000000"),
            (datetime.time(1, 30, tzinfo=tz(-5)), "time:54000000000,%d" % (-5 * HOUR)),
            (datetime.timedelta(days=-1), "timespan:-864000000000"),
            (datetime.timedelta(microseconds=-1), "timespan:-10"),
            (datetime.timedelta(seconds=922337203685, microseconds=477580), "timespan:9223372036854775800"),
        ]
        values = [value for value, _ in cases]
        self.assertEqual(read_on_net_side(values), ",".join(text for _, text in cases))

    def test_decimals(self):
        cases = [
            ("1.00", "decimal:100,0,0,00020000"),
            ("-1.5", "decimal:15,0,0,80010000"),
            ("-0", "decimal:0,0,0,00000000"),
            ("1E+28", "decimal:268435456,1042612833,542101086,00000000"),
            ("79228162514264337593543950335", "decimal:4294967295,4294967295,4294967295,00000000"),
            ("0." + "0" * 28 + "5", "decimal:0,0,0,00000000"),
            ("0." + "0" * 28 + "6", "decimal:1,0,0,001c0000"),
            # every dropped digit counts for the rounding, not only the first
            ("0." + "0" * 28 + "500001", "decimal:1,0,0,001c0000"),
            ("0." + "0" * 27 + "25", "decimal:2,0,0,001c0000"),
            ("0." + "0" * 27 + "35", "decimal:4,0,0,001c0000"),
            # 7.922816251426433759354395034, scale 27
            ("7.9228162514264337593543950336",
             "decimal:%d,%d,%d,001b0000" % (0x9999999A, 0x99999999, 0x19999999)),
            # a rounding carry that still fits is no overflow
            ("79228162514264337593543950334.6", "decimal:4294967295,4294967295,4294967295,00000000"),
        ]
        values = [decimal.Decimal(text) for text, _ in cases]
        self.assertEqual(read_on_net_side(values), ",".join(text for _, text in cases))
        # a DecimalTuple is read without going through Decimal
        self.assertEqual(read_one(decimal.Decimal("12.5").as_tuple()), "decimal:125,0,0,00010000")

    def test_identifiers(self):
        value = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
        self.assertEqual(read_one(value), "guid:33221100554477668899aabbccddeeff")

    def test_values_dotnet_cannot_hold(self):
        cases = [
            (decimal.Decimal("NaN"), OverflowError, "value is not a number"),
            (decimal.Decimal("-Infinity"), OverflowError, "value too large for .Net 'Decimal'"),
            (decimal.Decimal("1E+29"), OverflowError, "value too large for .Net decimal"),
            (decimal.Decimal("123E+28"), OverflowError, "value too large for .Net decimal"),
            (decimal.Decimal("79228162514264337593543950335.5"), OverflowError,
             "value too large for .Net decimal"),
            (datetime.timedelta.max, OverflowError, "value too large or too small for .Net TimeSpan"),
            ({1, 2}, TypeError, "unknown variant type"),
            (type("MyList", (list,), {})(), TypeError, "unknown variant type"),
        ]
        for value, error, text in cases:
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    read_on_net_side([1, value])
                self.assertEqual(str(caught.exception), text)

    def test_offset_errors_reach_the_caller(self):
        class Refusing(datetime.tzinfo):
            def utcoffset(self, value):
                raise LookupError("no offset today")

        class Wrong(datetime.datetime):
            def utcoffset(self):
                return "one hour"

        with self.assertRaises(LookupError):
            read_one(datetime.datetime(2000, 1, 1, tzinfo=Refusing()))
        with self.assertRaises(TypeError) as caught:
            read_one(Wrong(2000, 1, 1, tzinfo=datetime.timezone.utc))
        self.assertEqual(str(caught.exception), "instance utcoffset() return wrong value")

    def test_reading_keeps_no_reference(self):
        values = [decimal.Decimal("1.5"), datetime.datetime(2000, 1, 1, tzinfo=tz(1)), uuid.uuid4()]
        before = [sys.getrefcount(v) for v in values]
        for _ in range(50):
            read_on_net_side(values)
        gc.collect()
        self.assertEqual([sys.getrefcount(v) for v in values], before)


class BuildingOnTheNetSide(unittest.TestCase):
    def test_datetime_by_kind(self):
        naive = build_datetime(630822816000000017)
        self.assertEqual(naive, datetime.datetime(2000, 1, 1, 0, 0, 0, 1))
        self.assertIsNone(naive.tzinfo)
        utc = build_datetime(630822816000000000 | UTC_KIND)
        self.assertIs(utc.tzinfo, datetime.timezone.utc)
        local = build_datetime(630822816000000000 | (2 << 62), 2 * HOUR)
        self.assertEqual(local.tzinfo, tz(2))
        self.assertEqual((local.year, local.hour), (2000, 0))
        with self.assertRaises(ValueError):
            build_datetime(630822816000000000 | (2 << 62), DAY)

    def test_offset_timespan_zone_and_uuid(self):
        value = build_offset(630822816000000000 + 12 * HOUR, -2 * HOUR)
        self.assertEqual((value.hour, value.utcoffset()), (12, datetime.timedelta(hours=-2)))
        self.assertEqual(build(BUILD_TIMESPAN, -19), datetime.timedelta(microseconds=-1))
        self.assertEqual(build(BUILD_TIMEZONE, 0, -1, HOUR), tz(1))
        name = ctypes.create_string_buffer("CET".encode("utf-16-le"))
        zone = build(BUILD_TIMEZONE, ctypes.addressof(name), 3, HOUR)
        self.assertEqual((zone.utcoffset(None), zone.tzname(None)), (datetime.timedelta(hours=1), "CET"))
        raw = (ctypes.c_uint8 * 16)(*bytes.fromhex("33221100554477668899aabbccddeeff"))
        self.assertEqual(build(BUILD_UUID, ctypes.addressof(raw)),
                         uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"))

    def test_decimal_keeps_its_scale(self):
        self.assertEqual(str(build_decimal(100, 0, 0, 2 << 16)), "1.00")
        self.assertEqual(str(build_decimal(15, 0, 0, 0x80000000 | 1 << 16)), "-1.5")
        self.assertEqual(str(build_decimal(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)),
                         "79228162514264337593543950335")
        self.assertEqual(str(build_decimal(1, 0, 0, 28 << 16)), "1E-28")


class RoundTrips(unittest.TestCase):
    """Python value -> .NET form (read by the stand-in) -> Python value."""

    def round_trip(self, value):
        kind, _, numbers = read_one(value).partition(":")
        if kind == "decimal":
            low, middle, high, flags = numbers.split(",")
            return build_decimal(int(low), int(middle), int(high), int(flags, 16))
        fields = [int(n) for n in numbers.split(",")]
        if kind == "datetime":
            # a naive datetime is unspecified, an aware one a DateTimeOffset
            return build_datetime(fields[0])
        if kind == "datetimeoffset":
            return build_offset(fields[0], fields[1])
        if kind == "timespan":
            return build(BUILD_TIMESPAN, fields[0])
        raise AssertionError(kind)

    def test_values_come_back_equal(self):
        values = [
            datetime.datetime(1, 1, 1),
            datetime.datetime(1600, 2, 29, 23, 59, 59, 999999),
            datetime.datetime(1900, 3, 1, 12),
            datetime.datetime(9999, 12, 31, 23, 59, 59, 999999),
            datetime.datetime(2024, 2, 29, 8, 30, tzinfo=tz(5, 30)),
            datetime.datetime(2000, 1, 1, tzinfo=tz(-12)),
            datetime.timedelta(0),
            datetime.timedelta(days=-3, seconds=5, microseconds=7),
            datetime.timedelta(days=10675199, seconds=10085, microseconds=477580),
            decimal.Decimal("1.00"),
            decimal.Decimal("-0.0000000000000000000000000001"),
            decimal.Decimal("79228162514264337593543950335"),
            decimal.Decimal("-7922816251426433759354395033.5"),
        ]
        for value in values:
            with self.subTest(value=value):
                back = self.round_trip(value)
                self.assertEqual(back, value)
                self.assertEqual(type(back), type(value))
                if isinstance(value, decimal.Decimal):
                    self.assertEqual(str(back), str(value))
                if isinstance(value, datetime.datetime):
                    self.assertEqual(back.utcoffset(), value.utcoffset())


if __name__ == "__main__":
    unittest.main()
