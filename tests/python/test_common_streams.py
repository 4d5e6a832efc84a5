"""The four stream classes of velmora.terrik.common.io and .formats against
the stand-in interop assembly: their place under _StreamWrapper, the
constructors over the stream converter (a Python binary stream, another
wrapper, None, a refused text stream), the closed flag that every way of
making an object starts open, the file-object methods inherited over the
new objects, bom_offset, the delayed stream's factory, and the casting
members wrapped as each class."""
import io
import unittest

import support
from support import calls_to, delegates_called, handle_of, net_type

common = None
terrik = None
interop = None
mirrant = None
runtime = None
fluvane = None
kestrum = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
BOM = NS + "PxrNs_IO.PxrCs_BomStrea_44949BE8"
BUFFERING = NS + "PxrNs_IO.PxrCs_Bufferin_2EC1E6D2"
EVENTABLE = NS + "PxrNs_IO.PxrCs_Eventabl_72C6F91C"
DELAYED = NS + "PxrNs_Formats.PxrCs_DelayedR_41397169"
STREAM_TABLE = "Velmora.Plexor.Interop.SiApiStream"

BOM_NET = "Velmora.Terrik.Common.IO.BomStream"
BUFFERING_NET = "Velmora.Terrik.Common.IO.BufferingReadStream"
EVENTABLE_NET = "Velmora.Terrik.Common.IO.EventableStream"
DELAYED_NET = "Velmora.Terrik.Common.Formats.DelayedReadWriteStream"

NO_CONSTRUCTOR = "type has no available constructor"
CLOSED = "I/O operation on closed stream"
CASTING = ("get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable")


def setUpModule():
    global common, terrik, interop, mirrant, runtime, fluvane, kestrum
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common
    from velmora import fluvane as fluvane_module, kestrum as kestrum_module
    fluvane, kestrum = fluvane_module, kestrum_module


def classes():
    return ((common.io.BomStream, BOM, "velmora.terrik.common.io"),
            (common.io.BufferingReadStream, BUFFERING, "velmora.terrik.common.io"),
            (common.io.EventableStream, EVENTABLE, "velmora.terrik.common.io"),
            (common.formats.DelayedReadWriteStream, DELAYED, "velmora.terrik.common.formats"))


def net_stream(data=b"", type_name=None, caps=7):
    """A new stand-in .NET stream handle holding `data` (caps: read 1, seek 2,
    write 4)."""
    runtime.standin_new_stream.restype = support.ctypes.c_int64
    runtime.standin_new_stream.argtypes = [support.ctypes.c_char_p, support.ctypes.c_char_p,
                                           support.ctypes.c_int32, support.ctypes.c_uint32]
    return runtime.standin_new_stream(type_name.encode() if type_name else None, data, len(data), caps)


def wrap_stream(cls, data=b"", type_name=None, caps=7):
    """A wrapper of `cls` over a new stand-in stream of the .NET type."""
    return cls._reinterpret_obj(mirrant.Object(net_stream(data, type_name, caps)))


def file_access(name):
    return getattr(fluvane.FileAccess, name)


class TypesTest(unittest.TestCase):

    def test_each_class_is_a_closed_stream_wrapper_subclass_of_its_module(self):
        for cls, _, module in classes():
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, module)
                self.assertEqual(cls.__bases__, (interop._StreamWrapper,))
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for slot in ("__len__", "__getitem__"):
                    self.assertFalse(hasattr(cls, slot), slot)

    def test_the_stream_methods_are_the_base_ones_and_the_casting_members_their_own(self):
        inherited = ("close", "flush", "readable", "seekable", "writable", "tell", "seek", "truncate",
                     "write", "writelines", "readline", "readlines", "readinto", "read", "readall",
                     "fileno", "isatty", "__enter__", "__exit__", "closed", "__iter__")
        for cls, _, _ in classes():
            with self.subTest(cls=cls.__name__):
                for name in inherited:
                    self.assertNotIn(name, vars(cls), name)
                    self.assertIs(getattr(cls, name), getattr(interop._StreamWrapper, name), name)
                for name in CASTING:
                    self.assertIn(name, vars(cls), name)
                for name in ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"):
                    self.assertIsInstance(vars(cls)[name], staticmethod, name)

    def test_own_members(self):
        self.assertIsInstance(vars(common.io.BomStream)["bom_offset"], type(interop._StreamWrapper.closed))
        with self.assertRaises(AttributeError):
            common.io.BomStream(io.BytesIO()).bom_offset = 1
        self.assertIsInstance(vars(common.formats.DelayedReadWriteStream)["create"], staticmethod)

    def test_only_the_additional_interface_set_is_stored(self):
        for cls, _, _ in classes():
            with self.subTest(cls=cls.__name__):
                self.assertEqual(tuple(vars(cls)["_additional_interfaces"]), (interop._IDisposableWrapper,))
                self.assertNotIn("_implicit_interfaces", vars(cls))

    def test_no_public_constructor(self):
        for cls in (common.io.EventableStream, common.formats.DelayedReadWriteStream):
            with self.subTest(cls=cls.__name__):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)
                self.assertEqual(support.journal(), [])


class ConstructorTest(unittest.TestCase):

    def test_over_a_python_binary_stream(self):
        for cls, interop_name, delegate in ((common.io.BomStream, BOM, "ctor_000_BomStream"),
                                            (common.io.BufferingReadStream, BUFFERING,
                                             "ctor_000_BufferingReadStream")):
            for source in (io.BytesIO(b"abc\ndef"), io.BufferedReader(io.BytesIO(b"abc\ndef")),
                           kestrum.BytesAsStream(b"abc\ndef")):
                with self.subTest(cls=cls.__name__, source=type(source).__name__):
                    runtime.standin_journal_clear()
                    stream = cls(source)
                    [call] = calls_to(interop_name)
                    # A Python stream crosses as kind 2 with the object itself.
                    self.assertEqual(call, "%s({2,%d})" % (delegate, id(source)))
                    self.assertIs(type(stream), cls)
                    self.assertEqual(net_type(stream), BOM_NET if cls is common.io.BomStream else BUFFERING_NET)
                    self.assertFalse(stream.closed)
                    self.assertEqual(stream.read(), b"abc\ndef")

    def test_keyword_and_the_layering_of_a_wrapper(self):
        inner = common.io.BomStream(stream=io.BytesIO(b"\xef\xbb\xbfxyz"))
        runtime.standin_journal_clear()
        outer = common.io.BufferingReadStream(stream=inner)
        self.assertEqual(calls_to(BUFFERING), ["ctor_000_BufferingReadStream({0,%d})" % handle_of(inner)])
        self.assertEqual(outer.read(), b"\xef\xbb\xbfxyz")
        # Both keep their own handles; closing the outer leaves the inner's flag.
        self.assertNotEqual(handle_of(outer), handle_of(inner))
        outer.close()
        self.assertTrue(outer.closed)
        self.assertFalse(inner.closed)

    def test_a_plain_stream_wrapper_is_accepted(self):
        plain = wrap_stream(interop._StreamWrapper, b"12345")
        runtime.standin_journal_clear()
        stream = common.io.BomStream(plain)
        self.assertEqual(calls_to(BOM), ["ctor_000_BomStream({0,%d})" % handle_of(plain)])
        self.assertEqual(stream.read(2), b"12")

    def test_none_passes_a_null_stream(self):
        for cls, interop_name, delegate in ((common.io.BomStream, BOM, "ctor_000_BomStream"),
                                            (common.io.BufferingReadStream, BUFFERING,
                                             "ctor_000_BufferingReadStream")):
            with self.subTest(cls=cls.__name__):
                runtime.standin_journal_clear()
                with self.assertRaises(RuntimeError) as caught:
                    cls(None)
                self.assertEqual(calls_to(interop_name), ["%s({0,0})" % delegate])
                self.assertIn("System.ArgumentNullException", str(caught.exception))

    def test_refused_arguments(self):
        cases = (("text stream", io.StringIO("abc"), "_io.StringIO"),
                 ("bytes", b"abc", "bytes"),
                 ("int", 3, "int"),
                 ("path", common.LocalFilePath("/a.bin"), "velmora.terrik.common.LocalFilePath"))
        for label, value, type_name in cases:
            for cls in (common.io.BomStream, common.io.BufferingReadStream):
                with self.subTest(case=label, cls=cls.__name__):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        cls(value)
                    self.assertEqual(str(caught.exception), "can't build Stream from '%s'" % type_name)
                    self.assertEqual(delegates_called(BOM) + delegates_called(BUFFERING), [])

    def test_argument_count_and_keywords(self):
        for args, kwargs in (((), {}), ((io.BytesIO(), io.BytesIO()), {}), ((), {"source": io.BytesIO()})):
            with self.subTest(args=len(args), kwargs=sorted(kwargs)):
                with self.assertRaises(TypeError):
                    common.io.BomStream(*args, **kwargs)

    def test_a_net_exception_in_the_constructor_arrives_unchanged(self):
        runtime.standin_set_raise(BOM.encode(), b"ctor_000_BomStream", b"System.IO.IOException", b"disk gone")
        self.addCleanup(runtime.standin_reset_rules)
        with self.assertRaises(RuntimeError) as caught:
            common.io.BomStream(io.BytesIO(b"x"))
        self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): disk gone")

    def test_a_python_stream_whose_read_fails_fails_the_constructor(self):
        class Broken(io.RawIOBase):
            def readable(self):
                return True

            def readinto(self, buffer):
                raise OSError("device unplugged")

        with self.assertRaises(OSError) as caught:
            common.io.BomStream(Broken())
        self.assertIn("device unplugged", str(caught.exception))

    def test_a_python_stream_answering_nonsense_fails_the_constructor_cleanly(self):
        class Answers(io.RawIOBase):
            def __init__(self, answer):
                io.RawIOBase.__init__(self)
                self.answer = answer

            def readable(self):
                return True

            def readinto(self, buffer):
                return self.answer

        for answer, error, fragment in (("three", TypeError, "'str'"), (1.5, TypeError, "'float'"),
                                        (10 ** 6, OSError, "invalid length")):
            with self.subTest(answer=answer):
                with self.assertRaises(error) as caught:
                    common.io.BomStream(Answers(answer))
                self.assertIn(fragment, str(caught.exception))

    def test_a_buffered_python_stream_whose_read_returns_the_wrong_type(self):
        # A buffered Python stream answers .NET's reads through its own
        # read(): text, or more than asked for, is an error, not data.
        class Answers(io.BufferedIOBase):
            def __init__(self, answer):
                io.BufferedIOBase.__init__(self)
                self.answer = answer

            def readable(self):
                return True

            def read(self, size=-1):
                return self.answer(size)

        for answer, error, text in (
                (lambda size: "text", TypeError, "read() should return bytes"),
                (lambda size: b"x" * (size + 5), ValueError, "read() returned too much data")):
            for make in (common.io.BomStream, common.io.BufferingReadStream,
                         lambda s: common.io.BinaryDataReader.little_endian(s, False).read_int32()):
                with self.subTest(text=text, make=make):
                    if make in (common.io.BomStream, common.io.BufferingReadStream):
                        support.skip_on_mono("%s behaviour" % make.__name__)
                    with self.assertRaises(error) as caught:
                        make(Answers(answer))
                    self.assertTrue(str(caught.exception).startswith(text), caught.exception)

    def test_an_object_that_only_looks_like_a_stream_is_refused(self):
        class Reader(object):
            def read(self, size=-1):
                return b"bytes"

        with self.assertRaises(TypeError) as caught:
            common.io.BufferingReadStream(Reader())
        self.assertEqual(str(caught.exception), "can't build Stream from 'Reader'")

    def test_the_new_streams_are_read_only(self):
        stream = common.io.BomStream(io.BytesIO(b"abc"))
        self.assertEqual((stream.readable(), stream.seekable(), stream.writable()), (True, True, False))
        with self.assertRaises(RuntimeError) as caught:
            stream.write(b"x")
        self.assertIn("System.NotSupportedException", str(caught.exception))


class BomOffsetTest(unittest.TestCase):

    def test_the_offset_is_an_int_from_the_getter(self):
        cases = ((b"\xef\xbb\xbfabc", 3), (b"\xff\xfea\x00", 2), (b"\xfe\xff\x00a", 2), (b"abc", 0), (b"", 0))
        for data, offset in cases:
            with self.subTest(data=data):
                stream = common.io.BomStream(io.BytesIO(data))
                runtime.standin_journal_clear()
                value = stream.bom_offset
                self.assertIs(type(value), int)
                self.assertEqual(value, offset)
                self.assertEqual(calls_to(BOM), ["get_BomOffset(%d)" % handle_of(stream)])


class LifecycleTest(unittest.TestCase):

    def test_close_then_io_raises_closed(self):
        stream = common.io.BufferingReadStream(io.BytesIO(b"abc"))
        self.assertFalse(stream.closed)
        stream.close()
        self.assertTrue(stream.closed)
        for call in (lambda: stream.read(), lambda: stream.read(1), lambda: stream.tell(),
                     lambda: stream.seek(0), lambda: stream.readline()):
            with self.assertRaises(ValueError) as caught:
                call()
            self.assertEqual(str(caught.exception), CLOSED)
        stream.close()  # a second close does nothing
        self.assertTrue(stream.closed)

    def test_a_with_block_binds_the_stream_and_disposes_it(self):
        with common.io.BomStream(io.BytesIO(b"line one\nline two\n")) as stream:
            self.assertIs(type(stream), common.io.BomStream)
            self.assertEqual(list(stream), [b"line one\n", b"line two\n"])
            kept = stream
        self.assertTrue(kept.closed)
        with self.assertRaises(ValueError) as caught:
            kept.read()
        self.assertEqual(str(caught.exception), CLOSED)

    def test_an_error_inside_the_block_propagates_and_the_stream_is_closed(self):
        with self.assertRaises(KeyError):
            with common.io.BomStream(io.BytesIO(b"x")) as stream:
                raise KeyError("inner")
        self.assertTrue(stream.closed)

    def test_seek_and_tell_beyond_32_bits(self):
        stream = common.io.BufferingReadStream(io.BytesIO(b"0123456789"))
        self.assertEqual(stream.seek(3), 3)
        self.assertEqual(stream.read(2), b"34")
        self.assertEqual(stream.tell(), 5)
        self.assertEqual(stream.seek(2 ** 33), 2 ** 33)
        self.assertEqual(stream.tell(), 2 ** 33)
        self.assertEqual(stream.read(), b"")

    def test_reading_past_the_end(self):
        stream = common.io.BomStream(io.BytesIO(b"ab"))
        self.assertEqual(stream.read(10), b"ab")
        self.assertEqual(stream.read(10), b"")
        self.assertEqual(stream.read(), b"")

    def test_the_new_objects_are_accepted_as_streams(self):
        # A SingleStreamPath keeps its stream and hands it back from open:
        # runtime-type wrapping gives each class back, open.
        for make, cls in ((lambda: common.io.BomStream(io.BytesIO(b"kept")), common.io.BomStream),
                          (lambda: common.io.BufferingReadStream(io.BytesIO(b"kept")),
                           common.io.BufferingReadStream),
                          (lambda: wrap_stream(common.io.EventableStream, b"kept", EVENTABLE_NET),
                           common.io.EventableStream)):
            with self.subTest(cls=cls.__name__):
                stream = make()
                path = common.SingleStreamPath(stream)
                opened = path.open(file_access("READ"))
                self.assertIs(type(opened), cls)
                self.assertFalse(opened.closed)
                self.assertEqual(opened.read(), b"kept")
                opened.close()
                self.assertFalse(stream.closed)

    def test_a_readers_base_stream_comes_back_as_its_class_and_open(self):
        # The Python object's closed flag is its own: the stream a reader
        # hands back is a new object of the class, open.
        for cls in (common.io.BomStream, common.io.BufferingReadStream):
            with self.subTest(cls=cls.__name__):
                stream = cls(io.BytesIO(b"\x05\x00"))
                stream.close()
                reader = common.io.BinaryDataReader.little_endian(stream, False)
                back = reader.base_stream
                self.assertIs(type(back), cls)
                self.assertIsNot(back, stream)
                self.assertFalse(back.closed)
                self.assertTrue(stream.closed)


class DelayedStreamTest(unittest.TestCase):

    def test_create_returns_an_open_stream_of_the_class(self):
        path = common.LocalFilePath("/data/table.dbf")
        access = file_access("READ_WRITE")
        runtime.standin_journal_clear()
        stream = common.formats.DelayedReadWriteStream.create(path, access)
        self.assertEqual(calls_to(DELAYED), ["call_000_Create(%d, %d)" % (handle_of(path), int(access))])
        self.assertIs(type(stream), common.formats.DelayedReadWriteStream)
        self.assertEqual(net_type(stream), DELAYED_NET)
        self.assertFalse(stream.closed)
        # A round trip through the stand-in's bytes.
        self.assertEqual(stream.write(b"payload"), 7)
        stream.seek(0)
        self.assertEqual(stream.read(), b"payload")
        with stream:
            pass
        self.assertTrue(stream.closed)

    def test_keywords_and_path_kinds(self):
        single = common.SingleStreamPath(io.BytesIO(b""))
        stream = common.formats.DelayedReadWriteStream.create(initial_access=file_access("READ"), path=single)
        self.assertIs(type(stream), common.formats.DelayedReadWriteStream)
        self.assertTrue(stream.readable())
        self.assertFalse(stream.writable())

    def test_none_path_reaches_net_as_null(self):
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            common.formats.DelayedReadWriteStream.create(None, file_access("READ"))
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(DELAYED), ["call_000_Create(0, %d)" % int(file_access("READ"))])

    def test_refused_arguments(self):
        create = common.formats.DelayedReadWriteStream.create
        access = file_access("READ")
        for label, args, message in (
                ("str path", ("/data/x.dbf", access), "can't build AbstractPathInternal value from 'str'"),
                ("stream path", (io.BytesIO(), access), "can't build AbstractPathInternal value from '_io.BytesIO'"),
                ("coordinate path", (common.Coordinate(1, 2), access),
                 "can't build AbstractPathInternal value from 'velmora.terrik.common.Coordinate'")):
            with self.subTest(case=label):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    create(*args)
                self.assertEqual(str(caught.exception), message)
                self.assertEqual(delegates_called(DELAYED), [])
        # The access goes through the sibling module's converter.
        with self.assertRaises(TypeError):
            create(common.LocalFilePath("/x"), "read")
        with self.assertRaises(TypeError):
            create(common.LocalFilePath("/x"))


class CastingTest(unittest.TestCase):

    def test_eventable_stream_from_a_compatible_wrapper(self):
        plain = wrap_stream(interop._StreamWrapper, b"events", EVENTABLE_NET)
        self.assertTrue(common.io.EventableStream._is_assignable(plain))
        result = common.io.EventableStream._cast_to(plain)
        self.assertIs(type(result.value), common.io.EventableStream)
        self.assertFalse(result.value.closed)
        self.assertEqual(result.value.read(), b"events")
        # An unrelated stream or class wrapper is not one.
        self.assertFalse(common.io.EventableStream._is_assignable(wrap_stream(interop._StreamWrapper, b"")))
        self.assertFalse(common.io.EventableStream._is_assignable(common.LocalFilePath("/x")))

    def test_casts_are_wrapped_as_each_class_and_start_open(self):
        for cls, interop_name, _ in classes():
            with self.subTest(cls=cls.__name__):
                net_name = {BOM: BOM_NET, BUFFERING: BUFFERING_NET, EVENTABLE: EVENTABLE_NET,
                            DELAYED: DELAYED_NET}[interop_name]
                plain = wrap_stream(interop._StreamWrapper, b"data", net_name)
                plain.close()  # the flag is the new object's own
                runtime.standin_journal_clear()
                reinterpreted = cls._reinterpret_obj(mirrant.Object(net_stream(b"data", net_name)))
                self.assertIs(type(reinterpreted), cls)
                self.assertFalse(reinterpreted.closed)
                cast = cls._cast_as(wrap_stream(interop._StreamWrapper, b"data", net_name)).value
                self.assertIs(type(cast), cls)
                self.assertFalse(cast.closed)
                self.assertEqual(delegates_called(interop_name), ["btp_ReInterpretObj", "btp_CastAs"])

    def test_the_objects_are_stream_wrappers(self):
        for stream in (common.io.BomStream(io.BytesIO()), common.io.BufferingReadStream(io.BytesIO()),
                       wrap_stream(common.io.EventableStream, b"", EVENTABLE_NET),
                       common.formats.DelayedReadWriteStream.create(common.LocalFilePath("/x"),
                                                                    file_access("READ"))):
            with self.subTest(cls=type(stream).__name__):
                self.assertIsInstance(stream, interop._StreamWrapper)
                self.assertTrue(interop._StreamWrapper._is_assignable(stream))


if __name__ == "__main__":
    unittest.main()
