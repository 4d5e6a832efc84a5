"""BinaryDataReader, BinaryDataWriter and OutputBuffer of
velmora.terrik.common.io against the stand-in interop assembly: the eleven
write overloads and the .NET overload each Python value reaches, the
factories over Python and .NET streams, reads back in both byte orders,
the buffer's three set_value_at overloads, and failed tables (fresh
interpreter)."""
import io
import math
import struct
import unittest

import epsg_cases
import support
from support import MISSING_FORMAT, calls_to, delegates_called, handle_of, journal, net_type

io_module = None
common = None
interop = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.common.io"
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_IO."
READER = NS + "PxrCs_BinaryDa_6A36B528"
WRITER = NS + "PxrCs_BinaryDa_38796D23"
BUFFER = NS + "PxrCs_OutputBu_BFA82FE0"
DISPOSABLE = "Velmora.Plexor.Interop.SiApiDisposable"
TYPE_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

READER_DELEGATES = [
    "call_000_LittleEndian", "call_000_BigEndian", "call_000_Create", "call_000_ReadByte", "call_000_ReadSByte",
    "call_000_ReadInt16", "call_000_ReadInt32", "call_000_ReadInt64", "call_000_ReadUInt16", "call_000_ReadUInt32",
    "call_000_ReadUInt64", "call_000_ReadSingle", "call_000_ReadDouble", "get_IsLittleEndian", "get_BaseStream",
] + TYPE_OPERATIONS
WRITER_DELEGATES = ["call_%03d_Write" % i for i in range(11)] + [
    "call_000_LittleEndian", "call_000_BigEndian", "get_BaseStream", "get_IsLittleEndian"] + TYPE_OPERATIONS
BUFFER_DELEGATES = [
    "ctor_000_OutputBuffer", "call_000_SetValueAt", "call_001_SetValueAt", "call_002_SetValueAt",
    "call_000_ResetAndGrow", "call_000_ResetAndFixSize", "call_000_WriteToStream", "get_Size"] + TYPE_OPERATIONS

NO_CONSTRUCTOR = "type has no available constructor"
INTEGER = "integer argument expected, got '%s'"
NUMERIC = "numeric argument expected, got '%s'"
BOOL = "can't build bool from '%s'"
STREAM = "can't build Stream from '%s'"
BYTE_ORDER = "can't build ByteOrder value from '%s'"
BYTES = "can't build byte[] from '%s'"
REFERENCED = "one or more refereced type is not initialized"

STREAM_PROTOTYPES = (
    ("standin_new_stream", support.ctypes.c_int64,
     [support.ctypes.c_char_p, support.ctypes.c_char_p, support.ctypes.c_int32, support.ctypes.c_int32]),
    ("standin_stream_contents", support.ctypes.c_int32,
     [support.ctypes.c_int64, support.ctypes.c_char_p, support.ctypes.c_int32]),
    ("standin_is_disposed", support.ctypes.c_int32, [support.ctypes.c_int64]),
)


def setUpModule():
    global io_module, common, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    support.declare(runtime, STREAM_PROTOTYPES)
    common = terrik.common
    io_module = common.io


def net_stream(data=b""):
    """A _StreamWrapper over a new readable, seekable, writable .NET
    MemoryStream holding `data`."""
    handle = runtime.standin_new_stream(b"System.IO.MemoryStream", data, len(data), 7)
    return interop._StreamWrapper._reinterpret_obj(mirrant.Object(handle))


def net_contents(stream):
    buffer = support.ctypes.create_string_buffer(256)
    length = runtime.standin_stream_contents(handle_of(stream), buffer, len(buffer))
    return buffer.raw[:length]


def writer_calls():
    """(delegate, value argument text) of every Write call journaled."""
    found = []
    for entry in calls_to(WRITER):
        name, args = entry.split("(", 1)
        if name.endswith("_Write"):
            found.append((name, args.rstrip(")").split(", ")[1]))
    return found


class TypesTest(unittest.TestCase):

    def test_type_objects(self):
        for name, disposable in (("BinaryDataReader", True), ("BinaryDataWriter", True), ("OutputBuffer", False)):
            with self.subTest(name=name):
                cls = getattr(io_module, name)
                self.assertEqual((cls.__module__, cls.__bases__), (MODULE, (object,)))
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                self.assertEqual(hasattr(cls, "__enter__"), disposable)
                self.assertEqual(hasattr(cls, "__exit__"), disposable)
                for slot in ("__len__", "__iter__", "__getitem__", "__next__"):
                    self.assertFalse(hasattr(cls, slot), slot)
                if disposable:
                    for attribute in ("_additional_interfaces", "_implicit_interfaces"):
                        self.assertEqual(vars(cls)[attribute], {interop._IDisposableWrapper})
                else:
                    self.assertNotIn("_additional_interfaces", vars(cls))

    def test_python_names(self):
        reader = ("little_endian", "big_endian", "create", "read_byte", "read_s_byte", "read_int16", "read_int32",
                  "read_int64", "read_u_int16", "read_u_int32", "read_u_int64", "read_single", "read_double",
                  "get_type", "is_little_endian", "base_stream")
        writer = ("write", "little_endian", "big_endian", "get_type", "base_stream", "is_little_endian")
        buffer = ("set_value_at", "reset_and_grow", "reset_and_fix_size", "write_to_stream", "get_type", "size")
        for cls, names in ((io_module.BinaryDataReader, reader), (io_module.BinaryDataWriter, writer),
                           (io_module.OutputBuffer, buffer)):
            for name in names + ("_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                                 "_is_assignable"):
                self.assertIn(name, vars(cls), (cls.__name__, name))
        for name in ("little_endian", "big_endian", "create"):
            self.assertIsInstance(vars(io_module.BinaryDataReader)[name], staticmethod, name)

    def test_reader_and_writer_have_no_constructor(self):
        for cls in (io_module.BinaryDataReader, io_module.BinaryDataWriter):
            with self.subTest(cls=cls.__name__):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)
                self.assertEqual(journal(), [])


class WriterCase(support.HandleBalance):
    """A little-endian writer over a BytesIO; the journal starts empty."""

    def setUp(self):
        self.target = io.BytesIO()
        self.writer = io_module.BinaryDataWriter.little_endian(self.target, True)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.writer
        super(WriterCase, self).tearDown()


@support.standin_only("BinaryDataWriter behaviour")
class WriteOverloadTest(WriterCase):

    # value, the delegate reached, its value as journaled, the bytes written
    # (little-endian, of the .NET parameter type)
    CASES = (
        (True, "call_001_Write", "1", b"\x01"),
        (False, "call_001_Write", "0", b"\x00"),
        (0, "call_000_Write", "0", b"\x00"),
        (1, "call_000_Write", "1", b"\x01"),
        (100, "call_000_Write", "100", b"\x64"),
        (-128, "call_000_Write", "-128", b"\x80"),
        (127, "call_000_Write", "127", b"\x7f"),
        (128, "call_002_Write", "128", struct.pack("<h", 128)),
        (200, "call_002_Write", "200", struct.pack("<h", 200)),
        (255, "call_002_Write", "255", struct.pack("<h", 255)),
        (-129, "call_002_Write", "-129", struct.pack("<h", -129)),
        (-32768, "call_002_Write", "-32768", struct.pack("<h", -32768)),
        (32768, "call_003_Write", "32768", struct.pack("<i", 32768)),
        (70000, "call_003_Write", "70000", struct.pack("<i", 70000)),
        (-2 ** 31, "call_003_Write", str(-2 ** 31), struct.pack("<i", -2 ** 31)),
        (2 ** 31, "call_004_Write", str(2 ** 31), struct.pack("<q", 2 ** 31)),
        (2 ** 40, "call_004_Write", str(2 ** 40), struct.pack("<q", 2 ** 40)),
        (-2 ** 63, "call_004_Write", str(-2 ** 63), struct.pack("<q", -2 ** 63)),
        (2 ** 63 - 1, "call_004_Write", str(2 ** 63 - 1), struct.pack("<q", 2 ** 63 - 1)),
        # Past Int64 an integer is narrowed to Single.
        (2 ** 63, "call_005_Write", "9223372036854775808.000000", struct.pack("<f", 2.0 ** 63)),
        (2 ** 64 - 1, "call_005_Write", "18446744073709551616.000000", struct.pack("<f", 2.0 ** 64)),
        (1.5, "call_005_Write", "1.500000", struct.pack("<f", 1.5)),
        (0.1, "call_005_Write", "0.100000", struct.pack("<f", 0.1)),
        (-2.0, "call_005_Write", "-2.000000", struct.pack("<f", -2.0)),
        (1e300, "call_005_Write", "inf", struct.pack("<f", float("inf"))),
        (-1e300, "call_005_Write", "-inf", struct.pack("<f", float("-inf"))),
    )

    def test_each_value_reaches_its_overload(self):
        for value, delegate, shown, written in self.CASES:
            with self.subTest(value=value):
                self.target.seek(0)
                self.target.truncate()
                runtime.standin_journal_clear()
                self.assertIsNone(self.writer.write(value))
                self.assertEqual(writer_calls(), [(delegate, shown)])
                self.assertEqual(self.target.getvalue(), written)

    def test_a_float_subclass_and_the_keyword(self):
        class Ratio(float):
            pass
        self.writer.write(value=Ratio(0.5))
        self.writer.write(value=True)
        self.assertEqual([name for name, _ in writer_calls()], ["call_005_Write", "call_001_Write"])
        self.assertEqual(self.target.getvalue(), struct.pack("<f?", 0.5, True))

    def test_nan_stays_nan(self):
        self.writer.write(float("nan"))
        self.assertEqual([name for name, _ in writer_calls()], ["call_005_Write"])
        (written,) = struct.unpack("<f", self.target.getvalue())
        self.assertTrue(math.isnan(written))

    def test_a_str_lists_the_eleven_messages_in_order(self):
        with self.assertRaises(TypeError) as caught:
            self.writer.write("1")
        messages = support.overload_messages(self, caught)
        self.assertEqual(messages, [INTEGER % "str", BOOL % "str"] + [INTEGER % "str"] * 3
                         + [NUMERIC % "str"] * 2 + [INTEGER % "str"] * 4)
        self.assertEqual(journal(), [])

    def test_other_refusals_list_eleven_messages(self):
        for value in (2 ** 64, -2 ** 63 - 1, None, b"\x01", [1], 1j):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    self.writer.write(value)
                messages = support.overload_messages(self, caught)
                self.assertEqual(len(messages), 11, messages)
                self.assertEqual(messages[1], BOOL % type(value).__name__)
                self.assertEqual(writer_calls(), [])
        self.assertEqual(self.target.getvalue(), b"")

    def test_the_out_of_range_texts_name_each_overload(self):
        with self.assertRaises(TypeError) as caught:
            self.writer.write(2 ** 64)
        messages = support.overload_messages(self, caught)
        self.assertEqual(messages[1], BOOL % "int")
        for at in (0, 2, 3, 4, 7, 8, 9, 10):
            self.assertNotIn("expected", messages[at], (at, messages[at]))

    def test_argument_count_and_keywords(self):
        for args, kwargs in (((), {}), ((1, 2), {}), ((), {"v": 1}), ((1,), {"value": 1})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    self.writer.write(*args, **kwargs)
                self.assertEqual(len(support.overload_messages(self, caught)), 11)
        self.assertEqual(journal(), [])

    def test_big_endian_order(self):
        target = io.BytesIO()
        writer = io_module.BinaryDataWriter.big_endian(target, True)
        for value in (1, True, 200, 70000, 2 ** 40, 1.5):
            writer.write(value)
        self.assertEqual(target.getvalue(), struct.pack(">b?hiqf", 1, True, 200, 70000, 2 ** 40, 1.5))
        self.assertIs(writer.is_little_endian, False)
        self.assertIs(self.writer.is_little_endian, True)

    def test_a_net_exception_is_the_pending_runtime_error(self):
        runtime.standin_set_raise(WRITER.encode(), b"call_003_Write", b"System.IO.IOException", b"disk full")
        with self.assertRaises(RuntimeError) as caught:
            self.writer.write(70000)
        self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): disk full")
        # Nothing else was tried.
        self.assertEqual(delegates_called(WRITER), ["call_003_Write"])

    def test_a_python_stream_error_passes_through(self):
        self.target.close()
        with self.assertRaises(ValueError):
            self.writer.write(1)


class FactoryTest(support.HandleBalance):

    def factories(self):
        return ((io_module.BinaryDataReader, "little_endian", "call_000_LittleEndian", READER, True),
                (io_module.BinaryDataReader, "big_endian", "call_000_BigEndian", READER, False),
                (io_module.BinaryDataWriter, "little_endian", "call_000_LittleEndian", WRITER, True),
                (io_module.BinaryDataWriter, "big_endian", "call_000_BigEndian", WRITER, False))

    def test_a_python_stream_is_passed_as_itself(self):
        for cls, name, delegate, table, little in self.factories():
            with self.subTest(cls=cls.__name__, name=name):
                if cls is io_module.BinaryDataWriter:
                    support.skip_on_mono("BinaryDataWriter behaviour")
                stream = io.BytesIO(b"\x01\x02")
                runtime.standin_journal_clear()
                made = getattr(cls, name)(stream, False)
                self.assertIs(type(made), cls)
                calls = calls_to(table)
                self.assertEqual(len(calls), 1, calls)
                self.assertTrue(calls[0].startswith(delegate + "({2,"), calls)
                self.assertTrue(calls[0].endswith("}, 0)"), calls)
                self.assertIs(made.is_little_endian, little)
                self.assertIs(made.base_stream, stream)
                self.assertEqual(net_type(made), "Velmora.Terrik.Common.IO." + cls.__name__)

    @support.standin_only("BinaryDataWriter behaviour")
    def test_the_python_stream_is_held_while_the_object_lives(self):
        import sys
        stream = io.BytesIO()
        before = sys.getrefcount(stream)
        reader = io_module.BinaryDataReader.little_endian(stream, False)
        writer = io_module.BinaryDataWriter.big_endian(stream, False)
        self.assertEqual(sys.getrefcount(stream), before + 2)
        back = reader.base_stream
        self.assertIs(back, stream)
        del back, reader
        support.gc.collect()
        self.assertEqual(sys.getrefcount(stream), before + 1)
        del writer
        support.gc.collect()
        self.assertEqual(sys.getrefcount(stream), before)

    def test_keywords_and_leave_open(self):
        stream = io.BytesIO()
        runtime.standin_journal_clear()
        writer = io_module.BinaryDataWriter.big_endian(output=stream, leave_open=True)
        reader = io_module.BinaryDataReader.little_endian(input=stream, leave_open=True)
        self.assertTrue(calls_to(WRITER)[0].endswith("}, 1)"))
        self.assertTrue(calls_to(READER)[0].endswith("}, 1)"))
        for call in (lambda: io_module.BinaryDataReader.little_endian(stream),
                     lambda: io_module.BinaryDataWriter.big_endian(output=stream),
                     lambda: io_module.BinaryDataReader.little_endian(output=stream, leave_open=True),
                     lambda: io_module.BinaryDataReader.create(io_module.ByteOrder.BIG_ENDIAN, stream)):
            with self.assertRaises(TypeError):
                call()
        del writer, reader

    def test_leave_open_is_exactly_a_bool(self):
        for value, shown in ((0, "int"), (1, "int"), (None, "NoneType"), ("yes", "str")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    io_module.BinaryDataWriter.little_endian(io.BytesIO(), value)
                self.assertEqual(str(caught.exception), BOOL % shown)
                self.assertEqual(calls_to(WRITER), [])

    def test_streams_that_are_refused(self):
        for value, shown in ((io.StringIO(), "_io.StringIO"), (b"", "bytes"), ("path", "str"), (3, "int"),
                             (io_module.OutputBuffer(1), "velmora.terrik.common.io.OutputBuffer")):
            with self.subTest(value=shown):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    io_module.BinaryDataReader.little_endian(value, False)
                self.assertEqual(str(caught.exception), STREAM % shown)
                self.assertEqual(calls_to(READER), [])

    @support.standin_only("BinaryDataWriter behaviour")
    def test_a_null_stream_is_for_net_to_refuse(self):
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            io_module.BinaryDataWriter.little_endian(None, False)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(WRITER), ["call_000_LittleEndian({0,0}, 0)"])

    def test_a_net_stream_comes_back_as_a_stream_wrapper(self):
        stream = net_stream()
        h = handle_of(stream)
        runtime.standin_journal_clear()
        writer = io_module.BinaryDataWriter.big_endian(stream, False)
        self.assertEqual(calls_to(WRITER), ["call_000_BigEndian({0,%d}, 0)" % h])
        writer.write(0x1234)
        writer.write(-1)
        self.assertEqual(net_contents(stream), b"\x12\x34\xff")
        back = writer.base_stream
        self.assertIs(type(back), interop._StreamWrapper)
        self.assertEqual(net_type(back), "System.IO.MemoryStream")
        back.seek(0)
        reader = io_module.BinaryDataReader.big_endian(back, False)
        self.assertEqual((reader.read_int16(), reader.read_s_byte()), (0x1234, -1))
        del writer, reader, back, stream

    @support.standin_only("BinaryDataWriter behaviour")
    def test_context_manager_disposes(self):
        stream = io.BytesIO()
        with io_module.BinaryDataWriter.little_endian(stream, True) as writer:
            self.assertIs(type(writer), io_module.BinaryDataWriter)
            writer.write(5)
            h = handle_of(writer)
            self.assertEqual(runtime.standin_is_disposed(h), 0)
            runtime.standin_journal_clear()
        self.assertEqual(runtime.standin_is_disposed(h), 1)
        self.assertEqual([e.split("(")[0] for e in journal()], ["Velmora.Plexor.Interop.ObjectHost::Dispose"])
        # An error inside the block propagates, and the reader is disposed.
        with self.assertRaises(KeyError):
            with io_module.BinaryDataReader.little_endian(io.BytesIO(stream.getvalue()), False) as reader:
                h = handle_of(reader)
                raise KeyError("inside")
        self.assertEqual(runtime.standin_is_disposed(h), 1)
        # What a disposed .NET writer does is the library's; here it refuses.
        with self.assertRaises(RuntimeError) as caught:
            writer.write(1)
        self.assertIn("System.ObjectDisposedException", str(caught.exception))
        self.assertEqual(stream.getvalue(), b"\x05")
        # __enter__ gives the object itself; __exit__ takes any positional
        # arguments and answers None.
        other = io_module.BinaryDataReader.big_endian(stream, True)
        self.assertIs(other.__enter__(), other)
        self.assertIsNone(other.__exit__())
        self.assertIsNone(other.__exit__(None, None, None, None))
        del writer, reader, other


class ReaderTest(support.HandleBalance):

    # reader method, struct format, value
    READS = (
        ("read_byte", "B", 0), ("read_byte", "B", 255), ("read_s_byte", "b", -1), ("read_s_byte", "b", -128),
        ("read_int16", "h", -2), ("read_int16", "h", 0x1234), ("read_int32", "i", -2 ** 31),
        ("read_int32", "i", 70000), ("read_int64", "q", -2 ** 63), ("read_int64", "q", 2 ** 40 + 3),
        ("read_u_int16", "H", 65535), ("read_u_int32", "I", 4294967295), ("read_u_int32", "I", 2 ** 31),
        ("read_u_int64", "Q", 2 ** 64 - 1), ("read_u_int64", "Q", 2 ** 63), ("read_single", "f", 1.5),
        ("read_single", "f", -0.25), ("read_double", "d", 0.1), ("read_double", "d", -1e300),
    )

    def makers(self):
        B = io_module.BinaryDataReader
        O = io_module.ByteOrder
        return (("<", lambda s: B.little_endian(s, False)), (">", lambda s: B.big_endian(s, False)),
                ("<", lambda s: B.create(O.LITTLE_ENDIAN, s, False)),
                (">", lambda s: B.create(O.BIG_ENDIAN, s, False)))

    def test_values_read_in_each_order(self):
        for order, make in self.makers():
            for method, code, value in self.READS:
                with self.subTest(order=order, method=method, value=value):
                    reader = make(io.BytesIO(struct.pack(order + code, value) + b"\xee"))
                    got = getattr(reader, method)()
                    self.assertIs(type(got), type(value))
                    self.assertEqual(got, value)
                    self.assertEqual(reader.read_byte(), 0xEE)

    def test_unsigned_reads_never_come_back_negative(self):
        reader = io_module.BinaryDataReader.little_endian(io.BytesIO(b"\xff" * 15), False)
        self.assertEqual((reader.read_byte(), reader.read_u_int16(), reader.read_u_int32(), reader.read_u_int64()),
                         (255, 65535, 4294967295, 2 ** 64 - 1))

    def test_the_journal_shows_each_read(self):
        reader = io_module.BinaryDataReader.little_endian(io.BytesIO(bytes(64)), False)
        h = handle_of(reader)
        reads = (("read_byte", "ReadByte"), ("read_s_byte", "ReadSByte"), ("read_int16", "ReadInt16"),
                 ("read_int32", "ReadInt32"), ("read_int64", "ReadInt64"), ("read_u_int16", "ReadUInt16"),
                 ("read_u_int32", "ReadUInt32"), ("read_u_int64", "ReadUInt64"), ("read_single", "ReadSingle"),
                 ("read_double", "ReadDouble"), ("is_little_endian", "get_IsLittleEndian"),
                 ("base_stream", "get_BaseStream"))
        runtime.standin_journal_clear()
        for name, _ in reads:
            value = getattr(reader, name)
            if callable(value):
                value()
        self.assertEqual(calls_to(READER), [
            ("call_000_%s(%d)" if net.startswith("Read") else "%s(%d, ptr)" if net.endswith("Stream") else "%s(%d)")
            % (net, h) for _, net in reads])

    def test_create_passes_the_byte_order_value(self):
        stream = io.BytesIO()
        for member, value in ((io_module.ByteOrder.LITTLE_ENDIAN, 0), (io_module.ByteOrder.BIG_ENDIAN, 1)):
            runtime.standin_journal_clear()
            reader = io_module.BinaryDataReader.create(byte_order=member, input=stream, leave_open=False)
            (call,) = calls_to(READER)
            self.assertTrue(call.startswith("call_000_Create(%d, {2," % value), call)
            self.assertIs(reader.is_little_endian, value == 0)

    def test_create_refuses_what_is_no_byte_order(self):
        wkb = common.formats.wkb
        for value, shown in ((1, "int"), (0, "int"), (None, "NoneType"), (wkb.WkbByteOrder.BIG_ENDIAN, "WkbByteOrder")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    io_module.BinaryDataReader.create(value, io.BytesIO(), False)
                self.assertEqual(str(caught.exception), BYTE_ORDER % shown)
                self.assertEqual(calls_to(READER), [])

    def test_reading_past_the_end(self):
        reader = io_module.BinaryDataReader.little_endian(io.BytesIO(b"\x01\x02\x03"), False)
        with self.assertRaises(RuntimeError) as caught:
            reader.read_int32()
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.IO.EndOfStreamException): Unable to read beyond the end of the stream.")
        empty = io_module.BinaryDataReader.little_endian(io.BytesIO(), False)
        with self.assertRaises(RuntimeError):
            empty.read_byte()

    @support.standin_only("BinaryDataWriter behaviour")
    def test_a_round_trip_through_the_writer(self):
        for order, maker in (("<", io_module.BinaryDataWriter.little_endian),
                             (">", io_module.BinaryDataWriter.big_endian)):
            with self.subTest(order=order):
                stream = io.BytesIO()
                writer = maker(stream, True)
                for value in (-5, True, 300, -70000, 2 ** 40, 2.5, 2 ** 63):
                    writer.write(value)
                stream.seek(0)
                reader = (io_module.BinaryDataReader.little_endian if order == "<"
                          else io_module.BinaryDataReader.big_endian)(stream, True)
                self.assertEqual((reader.read_s_byte(), reader.read_byte(), reader.read_int16(), reader.read_int32(),
                                  reader.read_int64(), reader.read_single(), reader.read_single()),
                                 (-5, 1, 300, -70000, 2 ** 40, 2.5, 2.0 ** 63))
                with self.assertRaises(RuntimeError):
                    reader.read_byte()

    def test_python_stream_failures_pass_through(self):
        closed = io.BytesIO(b"\x00" * 8)
        reader = io_module.BinaryDataReader.little_endian(closed, False)
        closed.close()
        with self.assertRaises(ValueError):
            reader.read_int32()

        class WrongCount(io.RawIOBase):
            def readable(self):
                return True

            def readinto(self, buffer):
                return "four"
        reader = io_module.BinaryDataReader.little_endian(WrongCount(), False)
        with self.assertRaises(TypeError):
            reader.read_int32()

    def test_short_reads_are_joined(self):
        class Trickle(io.RawIOBase):
            def __init__(self, data):
                self.data = data

            def readable(self):
                return True

            def readinto(self, buffer):
                if not self.data:
                    return 0
                memoryview(buffer)[:1] = self.data[:1]
                self.data = self.data[1:]
                return 1
        reader = io_module.BinaryDataReader.big_endian(Trickle(struct.pack(">q", -3)), False)
        self.assertEqual(reader.read_int64(), -3)

    def test_a_net_exception_is_the_pending_runtime_error(self):
        reader = io_module.BinaryDataReader.little_endian(io.BytesIO(b"\x00" * 8), False)
        runtime.standin_set_raise(READER.encode(), b"call_000_ReadUInt32", b"System.IO.IOException", b"gone")
        with self.assertRaises(RuntimeError) as caught:
            reader.read_u_int32()
        self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): gone")

    def test_casting_members_wrap_as_the_class(self):
        for cls in (io_module.BinaryDataReader, io_module.BinaryDataWriter, io_module.OutputBuffer):
            with self.subTest(cls=cls.__name__):
                net = "Velmora.Terrik.Common.IO." + cls.__name__
                made = cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(net.encode())))
                self.assertIs(type(made), cls)
                cast = cls._cast_to(made)
                self.assertIs(type(cast.value), cls)
                self.assertIs(cls._is_assignable(made), True)
                stream = net_stream()
                self.assertIs(cls._is_assignable(stream), False)
                refused = cls._cast_as(stream)
                self.assertEqual((refused.status, refused.value), (0, None))
                self.assertIsInstance(cls._type_of(), mirrant.Type)
                self.assertIsInstance(made.get_type(), mirrant.Type)
                del made, cast, stream


@support.standin_only("OutputBuffer behaviour")
class OutputBufferTest(support.HandleBalance):

    def setUp(self):
        self.buffer = io_module.OutputBuffer(16)
        self.h = handle_of(self.buffer)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.buffer
        super(OutputBufferTest, self).tearDown()

    def contents(self):
        stream = io.BytesIO()
        self.buffer.write_to_stream(stream)
        return stream.getvalue()

    def test_constructor(self):
        runtime.standin_journal_clear()
        made = io_module.OutputBuffer(initial_size=7)
        self.assertEqual(calls_to(BUFFER), ["ctor_000_OutputBuffer(7)"])
        self.assertEqual(made.size, 0)
        for args, kwargs, text in (((), {}, None), (("7",), {}, INTEGER % "str"), ((2 ** 31,), {}, None),
                                   ((7.0,), {}, INTEGER % "float"), ((1, 2), {}, None), ((), {"size": 1}, None)):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                with self.assertRaises((TypeError, OverflowError)) as caught:
                    io_module.OutputBuffer(*args, **kwargs)
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(calls_to(BUFFER), [])
        with self.assertRaises(RuntimeError):
            io_module.OutputBuffer(-1)
        del made

    def test_an_integer_value_reaches_the_double_overload(self):
        self.buffer.set_value_at(4, 7, False)
        self.assertEqual(calls_to(BUFFER), ["call_000_SetValueAt(%d, 4, 7.000000, 0)" % self.h])
        self.buffer.set_value_at(offset=0, value=-1.5, is_big_endian=True)
        self.assertEqual(calls_to(BUFFER)[-1], "call_000_SetValueAt(%d, 0, -1.500000, 1)" % self.h)
        self.assertEqual(self.buffer.size, 12)
        self.assertEqual(self.contents(), struct.pack(">d", -1.5)[:4] + struct.pack("<d", 7.0))
        self.assertNotIn("call_001_SetValueAt", [c.split("(")[0] for c in calls_to(BUFFER)])

    def test_bytes_and_none(self):
        self.buffer.set_value_at(4, b"\x0a\x0b")
        self.assertEqual(calls_to(BUFFER), ["call_002_SetValueAt(%d, 4, {1,2})" % self.h])
        self.assertEqual(self.contents(), b"\x00\x00\x00\x00\x0a\x0b")
        self.buffer.set_value_at(0, bytearray(b"\x01"))
        self.buffer.set_value_at(1, bytes=memoryview(b"\x02"))
        self.assertEqual(self.contents(), b"\x01\x02\x00\x00\x0a\x0b")
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            self.buffer.set_value_at(4, None)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(BUFFER), ["call_002_SetValueAt(%d, 4, {0,-1})" % self.h])

    def test_the_byte_buffer_is_released_after_each_call(self):
        data = bytearray(b"\x01\x02")
        self.buffer.set_value_at(0, data)
        data.extend(b"\x03")  # a buffer still exported could not be resized
        runtime.standin_set_raise(BUFFER.encode(), b"call_002_SetValueAt", b"System.IO.IOException", b"full")
        with self.assertRaises(RuntimeError):
            self.buffer.set_value_at(0, data)
        data.extend(b"\x04")
        self.assertEqual(data, bytearray(b"\x01\x02\x03\x04"))

    def test_three_messages_when_nothing_fits(self):
        cases = (
            ((0, 1.5, 1), [BOOL % "int", INTEGER % "float", None]),
            ((0, "x", False), [NUMERIC % "str", INTEGER % "str", None]),
            (("0", b"x"), [None, None, INTEGER % "str"]),
            ((0, 5), [None, None, BYTES % "int"]),
            ((), [None, None, None]),
        )
        for args, expected in cases:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    self.buffer.set_value_at(*args)
                messages = support.overload_messages(self, caught)
                self.assertEqual(len(messages), 3, messages)
                for message, text in zip(messages, expected):
                    if text is not None:
                        self.assertEqual(message, text)
        self.assertEqual(calls_to(BUFFER), [])

    def test_resets(self):
        self.buffer.set_value_at(0, b"abc")
        self.buffer.reset_and_grow()
        self.assertEqual(self.buffer.size, 0)
        self.buffer.set_value_at(0, b"d")
        self.buffer.reset_and_fix_size(size_limit=32)
        self.assertEqual(self.buffer.size, 0)
        self.assertEqual(delegates_called(BUFFER), [
            "call_002_SetValueAt", "call_000_ResetAndGrow", "get_Size", "call_002_SetValueAt",
            "call_000_ResetAndFixSize", "get_Size"])
        self.assertEqual(calls_to(BUFFER)[4], "call_000_ResetAndFixSize(%d, 32)" % self.h)
        for value, error in ((2 ** 31, OverflowError), ("1", TypeError), (None, TypeError)):
            with self.assertRaises(error):
                self.buffer.reset_and_fix_size(value)
        with self.assertRaises(TypeError):
            self.buffer.reset_and_grow(1)

    def test_write_to_streams(self):
        self.buffer.set_value_at(0, 1, True)
        target = net_stream()
        runtime.standin_journal_clear()
        self.buffer.write_to_stream(stream=target)
        self.assertEqual(calls_to(BUFFER), ["call_000_WriteToStream(%d, {0,%d})" % (self.h, handle_of(target))])
        self.assertEqual(net_contents(target), struct.pack(">d", 1.0))
        for value, shown in ((io.StringIO(), "_io.StringIO"), ("out", "str")):
            with self.assertRaises(TypeError) as caught:
                self.buffer.write_to_stream(value)
            self.assertEqual(str(caught.exception), STREAM % shown)
        with self.assertRaises(RuntimeError):
            self.buffer.write_to_stream(None)
        closed = io.BytesIO()
        closed.close()
        with self.assertRaises(ValueError):
            self.buffer.write_to_stream(closed)
        del target

    def test_offsets_are_int32(self):
        with self.assertRaises(TypeError) as caught:
            self.buffer.set_value_at(2 ** 31, b"x")
        self.assertEqual(len(support.overload_messages(self, caught)), 3)
        with self.assertRaises(RuntimeError) as caught:
            self.buffer.set_value_at(-1, b"x")
        self.assertIn("System.ArgumentOutOfRangeException", str(caught.exception))


class FailedTablesTest(unittest.TestCase):

    def test_the_whole_tables_in_their_order(self):
        log = support.temporary_log(self)
        epsg_cases.run_child(self, """
            import io
            m = velmora.terrik.common.io
            record("reader", lambda: m.BinaryDataReader.little_endian(io.BytesIO(), False))
            record("writer", lambda: m.BinaryDataWriter.little_endian(io.BytesIO(), False))
            record("buffer", lambda: m.OutputBuffer(1))
            """, env={"VELMORA_STANDIN_HOST_LOG": log})
        for table, expected in ((READER, READER_DELEGATES), (WRITER, WRITER_DELEGATES), (BUFFER, BUFFER_DELEGATES)):
            self.assertEqual([m for m, _ in support.host_log_delegates(log, table)], expected, table)

    def test_a_missing_write_overload_fails_the_writer(self):
        # Tries 7 to 11 are never reached by a call, but they bind all the same.
        missing = WRITER + "::call_010_Write"
        out = epsg_cases.run_child(self, """
            import io
            m = velmora.terrik.common.io
            record("little", lambda: m.BinaryDataWriter.little_endian(io.BytesIO(), False))
            record("big", lambda: m.BinaryDataWriter.big_endian(io.BytesIO(), False))
            record("type_of", lambda: m.BinaryDataWriter._type_of())
            record("new", lambda: m.BinaryDataWriter())
            record("reader", lambda: m.BinaryDataReader.little_endian(io.BytesIO(), False))
            """, env={"VELMORA_STANDIN_MISSING": missing})
        message = MISSING_FORMAT % (WRITER, "call_010_Write")
        for name in ("little", "big", "type_of", "new"):
            self.assertEqual(out[name], ["TypeError", message, None], name)
        self.assertEqual(out["reader"], ["ok", "BinaryDataReader"])

    def test_a_failed_disposable_table_is_a_referenced_failure(self):
        out = epsg_cases.run_child(self, """
            import io
            m = velmora.terrik.common.io
            record("reader", lambda: m.BinaryDataReader.create(m.ByteOrder.BIG_ENDIAN, io.BytesIO(), False))
            record("writer", lambda: m.BinaryDataWriter.big_endian(io.BytesIO(), False))
            record("cast", lambda: m.BinaryDataReader._cast_as(None))
            record("buffer", lambda: m.OutputBuffer(1))
            """, env={"VELMORA_STANDIN_MISSING": DISPOSABLE + "::btp_IsAssignable"})
        for name in ("reader", "writer", "cast"):
            error, text, cause = out[name]
            self.assertEqual((error, text), ("TypeError", REFERENCED), name)
            self.assertEqual(cause[0], "TypeError", name)
            self.assertIn("SiApiDisposable", cause[1], name)
            self.assertIn("btp_IsAssignable", cause[1], name)
        self.assertEqual(out["buffer"], ["ok", "OutputBuffer"])

    def test_a_missing_reader_delegate_leaves_the_rest(self):
        out = epsg_cases.run_child(self, """
            import io
            m = velmora.terrik.common.io
            record("reader", lambda: m.BinaryDataReader.big_endian(io.BytesIO(), False))
            record("writer", lambda: m.BinaryDataWriter.big_endian(io.BytesIO(), False))
            record("buffer", lambda: m.OutputBuffer(1))
            record("buffer_cast", lambda: m.OutputBuffer._cast_as(None))
            """, env={"VELMORA_STANDIN_MISSING": READER + "::get_BaseStream," + BUFFER + "::get_Size"})
        self.assertEqual(out["reader"], ["TypeError", MISSING_FORMAT % (READER, "get_BaseStream"), None])
        # The writer's table is untouched; on Mono its factory is the
        # generated default, which answers a null writer.
        self.assertEqual(out["writer"][0], "ok")
        if not support.ON_MONO:
            self.assertEqual(out["writer"], ["ok", "BinaryDataWriter"])
        for name in ("buffer", "buffer_cast"):
            self.assertEqual(out[name], ["TypeError", MISSING_FORMAT % (BUFFER, "get_Size"), None], name)


if __name__ == "__main__":
    unittest.main()
