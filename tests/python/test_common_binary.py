"""BinaryConverter of velmora.terrik.common against the stand-in interop
assembly: the two static fields, the overload order of get_bytes (which
decides the .NET type a value is written as), the reading methods over
byte buffers in both byte orders, their argument checks and the release
of the buffers, and the casting members."""
import array
import struct
import unittest

import support
from support import calls_to, delegates_called, handle_of, journal

common = None
terrik = None
interop = None
mirrant = None
runtime = None

BINARY = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_BinaryCo_5FCB0FB6"
BINARY_NET = "Velmora.Terrik.Common.BinaryConverter"


def setUpModule():
    global common, terrik, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common


def overload_messages(test, caught):
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    test.assertEqual(len(messages), 10, messages)
    test.assertTrue(all(type(m) is str for m in messages), messages)
    return messages


class TypeTest(support.HandleBalance):

    def test_type_object(self):
        cls = common.BinaryConverter
        self.assertEqual(cls.__module__, "velmora.terrik.common")
        self.assertEqual(cls.__bases__, (object,))
        self.assertIs(vars(cls)["_velmora_clr_host"], None)
        with self.assertRaises(TypeError):
            type("Derived", (cls,), {})
        for name in ("__enter__", "__len__", "__iter__", "__getitem__"):
            self.assertFalse(hasattr(cls, name), name)
        for name in ("little_endian", "big_endian"):
            self.assertIs(type(vars(cls)[name]), terrik._FieldDescrType, name)
        for name in ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"):
            self.assertIsInstance(vars(cls)[name], staticmethod, name)

    def test_no_constructor(self):
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            common.BinaryConverter()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertEqual(calls_to(BINARY), [])


class StaticFieldsTest(support.HandleBalance):

    def test_each_read_is_a_new_wrapper(self):
        cls = common.BinaryConverter
        for name, dotnet in (("little_endian", "LittleEndian"), ("big_endian", "BigEndian")):
            with self.subTest(field=name):
                runtime.standin_journal_clear()
                first = getattr(cls, name)
                second = getattr(cls, name)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                self.assertNotEqual(handle_of(first), handle_of(second))
                runtime.standin_journal_clear()
                self.assertIs(type(getattr(first, name)), cls)
                self.assertEqual(calls_to(BINARY), ["getsa_%s()" % dotnet])
                del first, second

    def test_read_only_and_raising(self):
        cls = common.BinaryConverter
        with self.assertRaises(TypeError):
            cls.little_endian = None
        with self.assertRaises(TypeError):
            del cls.big_endian
        self.assertIn("little_endian", vars(cls))
        runtime.standin_set_raise(BINARY.encode(), b"getsa_BigEndian", b"System.InvalidOperationException", b"gone")
        with self.assertRaises(RuntimeError) as caught:
            cls.big_endian
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): gone")
        self.assertIs(type(cls.little_endian), cls)


class GetBytesTest(support.HandleBalance):

    def setUp(self):
        self.little = common.BinaryConverter.little_endian
        self.big = common.BinaryConverter.big_endian
        self.hl = handle_of(self.little)

    def tearDown(self):
        del self.little, self.big
        super(GetBytesTest, self).tearDown()

    def test_the_overload_a_value_reaches(self):
        # (value, delegate index, journaled argument, struct format of the
        # .NET type)
        cases = (
            (True, 0, "1", "?"), (False, 0, "0", "?"),
            (1, 1, "1", "h"), (-1, 1, "-1", "h"), (0, 1, "0", "h"),
            (32767, 1, "32767", "h"), (-32768, 1, "-32768", "h"),
            (32768, 2, "32768", "i"), (65535, 2, "65535", "i"), (-32769, 2, "-32769", "i"),
            (2 ** 31 - 1, 2, str(2 ** 31 - 1), "i"), (-2 ** 31, 2, str(-2 ** 31), "i"),
            (2 ** 31, 3, str(2 ** 31), "q"), (2 ** 32, 3, str(2 ** 32), "q"),
            (2 ** 63 - 1, 3, str(2 ** 63 - 1), "q"), (-2 ** 63, 3, str(-2 ** 63), "q"),
            ("A", 4, "65", "H"), ("\u20ac", 4, "8364", "H"), ("\x00", 4, "0", "H"),
            (2 ** 63, 7, str(2 ** 63), "Q"), (2 ** 64 - 1, 7, str(2 ** 64 - 1), "Q"),
            (1.5, 8, "1.500000", "f"), (-0.25, 8, "-0.250000", "f"),
        )
        for value, index, shown, fmt in cases:
            for converter, order, name in ((self.little, "<", "little"), (self.big, ">", "big")):
                with self.subTest(value=value, order=name):
                    h = handle_of(converter)
                    runtime.standin_journal_clear()
                    result = converter.get_bytes(value)
                    self.assertEqual(calls_to(BINARY), ["call_%03d_GetBytes(%d, %s)" % (index, h, shown)])
                    # As the runtime's bytes builder makes it.
                    self.assertIs(type(result), bytearray)
                    packed = ord(value) if isinstance(value, str) else value
                    self.assertEqual(result, struct.pack(order + fmt, packed))

    def test_every_float_is_written_as_single(self):
        runtime.standin_journal_clear()
        # A double beyond the single range narrows to an infinity.
        for value, single in ((0.1, 0.1), (1e300, float("inf")), (float("-inf"), float("-inf"))):
            self.assertEqual(self.little.get_bytes(value=value), struct.pack("<f", single))
        self.assertEqual(delegates_called(BINARY), ["call_008_GetBytes"] * 3)

    def test_no_overload_takes_the_value(self):
        for value, name in ((None, "NoneType"), ([], "list"), ("AB", "str"), ("", "str"),
                            ("\U0001F600", "str"), (2 ** 64, "int"), (-2 ** 63 - 1, "int"),
                            (b"\x01", "bytes")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.little.get_bytes(value)
                messages = overload_messages(self, caught)
                self.assertEqual(messages[0], "can't build bool from '%s'" % name)
                if name == "int":
                    for index in (1, 2, 3, 5, 6, 7, 8, 9):
                        self.assertNotIn("expected", messages[index], index)
                    self.assertEqual(messages[4], "can't build Char from 'int'")
                else:
                    for index in (1, 2, 3, 5, 6, 7):
                        self.assertEqual(messages[index], "integer argument expected, got '%s'" % name)
                    for index in (8, 9):
                        self.assertEqual(messages[index], "numeric argument expected, got '%s'" % name)
                if name == "str":
                    self.assertEqual(messages[4], "string must contain one UTF-16 code unit")
                self.assertEqual(calls_to(BINARY), [])
        with self.assertRaises(TypeError) as caught:
            self.little.get_bytes()
        with self.assertRaises(TypeError):
            self.little.get_bytes(1, 2)
        with self.assertRaises(TypeError):
            self.little.get_bytes(val=1)

    def test_raising(self):
        runtime.standin_set_raise(BINARY.encode(), b"call_001_GetBytes", b"System.ArgumentException", b"no")
        with self.assertRaises(RuntimeError) as caught:
            self.little.get_bytes(1)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): no")
        # Only the overload that parsed ran.
        self.assertEqual(self.little.get_bytes(40000), struct.pack("<i", 40000))


class ReadingTest(support.HandleBalance):

    METHODS = (
        # (method, delegate, struct format, sample)
        ("to_boolean", "ToBoolean", "?", True),
        ("to_int16", "ToInt16", "h", -2),
        ("to_int32", "ToInt32", "i", -70000),
        ("to_int64", "ToInt64", "q", -2 ** 40),
        ("to_char", "ToChar", "H", "\u20ac"),
        ("to_double", "ToDouble", "d", 0.1),
        ("to_single", "ToSingle", "f", 0.5),
        ("to_u_int16", "ToUInt16", "H", 65535),
        ("to_u_int32", "ToUInt32", "I", 2 ** 32 - 1),
        ("to_u_int64", "ToUInt64", "Q", 2 ** 64 - 1),
    )

    def setUp(self):
        self.little = common.BinaryConverter.little_endian
        self.big = common.BinaryConverter.big_endian

    def tearDown(self):
        del self.little, self.big
        super(ReadingTest, self).tearDown()

    def test_each_reader_in_both_orders(self):
        for method, delegate, fmt, sample in self.METHODS:
            raw = ord(sample) if isinstance(sample, str) else sample
            for converter, order in ((self.little, "<"), (self.big, ">")):
                with self.subTest(method=method, order=order):
                    data = b"\xaa\xbb" + struct.pack(order + fmt, raw) + b"\xcc"
                    h = handle_of(converter)
                    runtime.standin_journal_clear()
                    result = getattr(converter, method)(data, 2)
                    self.assertEqual(calls_to(BINARY), ["call_000_%s(%d, {1,%d}, 2)" % (delegate, h, len(data))])
                    self.assertIs(type(result), type(sample))
                    self.assertEqual(result, sample)
                    self.assertEqual(getattr(converter, method)(value=data, start_index=2), sample)

    def test_buffer_kinds(self):
        data = struct.pack("<i", 123456)
        for value in (data, bytearray(data), memoryview(data), array.array("b", data)):
            with self.subTest(kind=type(value).__name__):
                self.assertEqual(self.little.to_int32(value, 0), 123456)
        # A non-contiguous view is refused by the buffer conversion.
        with self.assertRaises((TypeError, BufferError, ValueError)):
            self.little.to_int16(memoryview(b"\x01\x00\x02\x00")[::2], 0)

    def test_none_is_a_null_array(self):
        h = handle_of(self.little)
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            self.little.to_int32(None, 0)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(BINARY), ["call_000_ToInt32(%d, {0,-1}, 0)" % h])

    def test_argument_refusals(self):
        runtime.standin_journal_clear()
        for method, _, _, _ in self.METHODS:
            with self.subTest(method=method):
                call = getattr(self.little, method)
                for value, shown in (("ab", "str"), ([1, 2], "list"), (5, "int")):
                    with self.assertRaises(TypeError) as caught:
                        call(value, 0)
                    self.assertEqual(str(caught.exception), "can't build byte[] from '%s'" % shown)
                with self.assertRaises(TypeError) as caught:
                    call(b"\x00" * 8, "0")
                self.assertEqual(str(caught.exception), "integer argument expected, got 'str'")
                for index in (2 ** 31, -2 ** 31 - 1):
                    with self.assertRaises(OverflowError):
                        call(b"\x00" * 8, index)
                for args, kwargs in (((b"\x00" * 8,), {}), ((), {"value": b"\x00" * 8, "index": 0})):
                    with self.assertRaises(TypeError):
                        call(*args, **kwargs)
        self.assertEqual(calls_to(BINARY), [])

    def test_net_refusals_of_the_index(self):
        for start, exception in ((-1, "System.ArgumentOutOfRangeException"),
                                 (4, "System.ArgumentOutOfRangeException"),
                                 (1, "System.ArgumentException")):
            with self.subTest(start=start), self.assertRaises(RuntimeError) as caught:
                self.little.to_int32(b"\x01\x02\x03\x04", start)
            self.assertIn(exception, str(caught.exception))

    def test_the_buffer_is_released_whatever_happens(self):
        data = bytearray(struct.pack("<h", 7) + b"\x00\x00")
        calls = (lambda: self.little.to_int16(data, 0),                 # read
                 lambda: self.little.to_int16(data, 3),                 # refused by .NET
                 lambda: self.little.to_int16(data, "x"),               # start_index refused
                 lambda: self.little.to_int16(data, 0, 1))              # too many arguments
        for number, call in enumerate(calls):
            with self.subTest(call=number):
                try:
                    call()
                except (TypeError, RuntimeError):
                    pass
                data.append(0)   # a buffer still exported would refuse the resize
                del data[-1]

    def test_to_s_byte(self):
        h = handle_of(self.little)
        runtime.standin_journal_clear()
        for value, expected in ((0, 0), (127, 127), (128, -128), (255, -1)):
            with self.subTest(value=value):
                self.assertEqual(self.little.to_s_byte(value), expected)
        self.assertEqual(self.big.to_s_byte(value=200), -56)
        self.assertEqual(calls_to(BINARY)[:4], ["call_000_ToSByte(%d, %d)" % (h, v) for v in (0, 127, 128, 255)])
        runtime.standin_journal_clear()
        with self.assertRaises(OverflowError) as caught:
            self.little.to_s_byte(256)
        self.assertEqual(str(caught.exception), "value '256' is out of the UINT8 range")
        for value in (-1, 2 ** 32, 2 ** 70):
            with self.subTest(value=value), self.assertRaises(OverflowError):
                self.little.to_s_byte(value)
        for value, shown in ((1.0, "float"), ("1", "str"), (True, "bool"), (None, "NoneType")):
            with self.subTest(value=value), self.assertRaises(TypeError) as caught:
                self.little.to_s_byte(value)
            self.assertEqual(str(caught.exception), "integer argument expected, got '%s'" % shown)
        self.assertEqual(journal(), [])


class CastingTest(support.HandleBalance):

    def test_casting_members(self):
        cls = common.BinaryConverter
        converter = cls.little_endian
        h = handle_of(converter)
        runtime.standin_journal_clear()
        type_object = cls._type_of()
        self.assertIsInstance(type_object, mirrant.Type)
        cast = cls._cast_to(converter)
        self.assertNotEqual(cast.status, 0)
        self.assertIs(type(cast.value), cls)
        self.assertIs(cls._is_assignable(converter), True)
        self.assertEqual(calls_to(BINARY), ["btp_TypeOf(ptr)", "btp_CastTo({0,%d}, ptr)" % h,
                                            "btp_IsAssignable(%d)" % h])
        self.assertEqual(cast.value.get_bytes(1), b"\x01\x00")
        self.assertIsInstance(converter.get_type(), mirrant.Type)
        other = common.LocalFilePath("x")
        self.assertIs(cls._is_assignable(other), False)
        self.assertEqual(cls._cast_as(other).status, 0)
        seen = cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(BINARY_NET.encode())))
        self.assertIs(type(seen), cls)
        del cast, seen


if __name__ == "__main__":
    unittest.main()
