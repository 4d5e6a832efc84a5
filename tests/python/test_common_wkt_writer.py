"""velmora.terrik.common.formats.wkt: WktWriter (reached through its casts)
and WktWriterOptions against the stand-in interop assembly: the write_number
overload order, the string members, the options and the context manager."""
import ctypes
import unittest

import support
from support import calls_to, handle_of, journal, overload_messages

terrik = None
wkt = None
mirrant = None
runtime = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Wkt."
WRITER = NS + "PxrCs_WktWrite_CF87E0B3"
OPTIONS = NS + "PxrCs_WktWrite_CF2989DA"
WRITER_NET = b"Velmora.Terrik.Common.Formats.Wkt.WktWriter"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"

NUMERIC = "numeric argument expected, got '%s'"
INTEGER = "integer argument expected, got '%s'"
NOT_STRING = "can't build String from '%s'"
NOT_BOOL = "can't build bool from '%s'"

PROTOTYPES = (
    ("standin_property_text", ctypes.c_char_p, [ctypes.c_int64, ctypes.c_char_p]),
    ("standin_set_property_object", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),
    ("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),
)


def setUpModule():
    global terrik, wkt, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, PROTOTYPES)
    wkt = terrik.common.formats.wkt


def new_writer():
    """A WktWriter over a new .NET writer, reached through _reinterpret_obj."""
    writer = wkt.WktWriter._reinterpret_obj(mirrant.Object(runtime.standin_new_object(WRITER_NET)))
    assert type(writer) is wkt.WktWriter, writer
    return writer


def written(writer):
    text = runtime.standin_property_text(handle_of(writer), b"Text")
    return None if text is None else text.decode()


class WriterTest(support.HandleBalance):

    def setUp(self):
        self.writer = new_writer()
        self.h = handle_of(self.writer)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.writer
        super(WriterTest, self).tearDown()

    def test_shape(self):
        with self.assertRaises(TypeError) as caught:
            wkt.WktWriter()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        with self.assertRaises(TypeError):
            type("Derived", (wkt.WktWriter,), {})
        self.assertIs(type(self.writer), wkt.WktWriter)

    def test_write_number_takes_the_double_overload_for_ints_too(self):
        for number, shown in ((5, "5.000000"), (2.5, "2.500000"),
                              (-2 ** 63, "-9223372036854775808.000000"),
                              (2 ** 64 - 1, "18446744073709551616.000000")):
            with self.subTest(number=number):
                runtime.standin_journal_clear()
                self.assertIsNone(self.writer.write_number(number))
                self.assertEqual(calls_to(WRITER), ["call_000_WriteNumber(%d, %s)" % (self.h, shown)])
        self.writer.write_number(number=1)
        self.assertEqual(calls_to(WRITER)[-1], "call_000_WriteNumber(%d, 1.000000)" % self.h)

    def test_write_number_refusals_list_both_messages(self):
        for number, messages in (("1", [NUMERIC % "str", INTEGER % "str"]),
                                 (None, [NUMERIC % "NoneType", INTEGER % "NoneType"])):
            with self.subTest(number=number):
                with self.assertRaises(TypeError) as caught:
                    self.writer.write_number(number)
                self.assertEqual(overload_messages(self, caught), messages)
        with self.assertRaises(TypeError) as caught:
            self.writer.write_number(2 ** 64)
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(journal(), [])

    def test_string_members(self):
        h = self.h
        self.writer.write_composite_start("UNIT")
        self.writer.write_string("metre")
        self.writer.write_number(1)
        self.writer.write_keyword(keyword="EAST")
        self.writer.write_composite_end()
        self.writer.write_composite_start(composite_value_name=None)
        self.writer.write_string(None)
        self.writer.write_keyword(None)
        self.assertEqual(calls_to(WRITER), [
            'call_000_WriteCompositeStart(%d, "UNIT")' % h, 'call_000_WriteString(%d, "metre")' % h,
            "call_000_WriteNumber(%d, 1.000000)" % h, 'call_000_WriteKeyword(%d, "EAST")' % h,
            "call_000_WriteCompositeEnd(%d)" % h, "call_000_WriteCompositeStart(%d, null)" % h,
            "call_000_WriteString(%d, null)" % h, "call_000_WriteKeyword(%d, null)" % h])
        self.assertEqual(written(self.writer), 'UNIT["metre",1,EAST],["",')
        for call in (self.writer.write_string, self.writer.write_keyword, self.writer.write_composite_start):
            with self.subTest(call=call.__name__):
                with self.assertRaises(TypeError) as caught:
                    call(1)
                self.assertEqual(str(caught.exception), NOT_STRING % "int")
        with self.assertRaises(TypeError):
            self.writer.write_composite_end(1)

    def test_a_written_text_reads_back(self):
        w = self.writer
        w.write_composite_start("ROOT")
        w.write_composite_start("A")
        w.write_number(1)
        w.write_composite_end()
        w.write_string('q"')
        w.write_keyword("K")
        w.write_number(-0.25)
        w.write_composite_end()
        text = written(w)
        self.assertEqual(text, 'ROOT[A[1],"q""",K,-0.25]')
        root = wkt.WktValue.create(text)
        self.assertEqual(root.to_string(), text)
        self.assertEqual(wkt.WktString._cast_as(root[1]).value.value, 'q"')
        del root

    def test_options(self):
        self.assertIsNone(self.writer.options)
        self.assertEqual(calls_to(WRITER), ["get_Options(%d)" % self.h])
        options = wkt.WktWriterOptions()
        options.use_square_brackets = False
        options.force_uppercase_keywords = True
        runtime.standin_set_property_object(self.h, b"Options", handle_of(options))
        first, second = self.writer.options, self.writer.options
        self.assertIs(type(first), wkt.WktWriterOptions)
        self.assertIsNot(first, second)
        self.assertIs(first.use_square_brackets, False)
        self.writer.write_composite_start("axis")
        self.writer.write_keyword("north")
        self.writer.write_composite_end()
        self.assertEqual(written(self.writer), "axis(NORTH)")
        del options, first, second

    def test_net_errors(self):
        runtime.standin_set_raise(WRITER.encode(), b"call_000_WriteKeyword", b"System.IO.IOException", b"full")
        with self.assertRaises(Exception) as caught:
            self.writer.write_keyword("K")
        self.assertIn("full", str(caught.exception))
        self.assertIsNone(written(self.writer))


class ContextTest(support.HandleBalance):

    def test_with_disposes_on_leaving_also_when_raising(self):
        for raising in (False, True):
            with self.subTest(raising=raising):
                original = new_writer()
                cast = wkt.WktWriter._cast_to(original)
                self.assertNotEqual(cast.status, 0)
                writer = cast.value
                self.assertIs(type(writer), wkt.WktWriter)
                del original, cast
                h = handle_of(writer)
                runtime.standin_journal_clear()
                try:
                    with writer as entered:
                        self.assertIs(entered, writer)
                        self.assertEqual(runtime.standin_is_disposed(h), 0)
                        if raising:
                            raise KeyError("inside")
                except KeyError:
                    self.assertTrue(raising)
                self.assertEqual(runtime.standin_is_disposed(h), 1)
                self.assertIn("%s::Dispose(%d)" % (OBJECT_HOST, h), journal())
                # The handle is kept: the disposed writer is still reached.
                writer.write_number(1)
                self.assertEqual(calls_to(WRITER)[-1], "call_000_WriteNumber(%d, 1.000000)" % h)
                del writer, entered


class OptionsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructor(self):
        options = wkt.WktWriterOptions()
        self.assertEqual(calls_to(OPTIONS), ["ctor_000_WktWriterOptions()"])
        del options
        with self.assertRaises(TypeError):
            wkt.WktWriterOptions(True)
        with self.assertRaises(TypeError):
            wkt.WktWriterOptions(use_square_brackets=True)

    def test_the_three_switches(self):
        options = wkt.WktWriterOptions()
        h = handle_of(options)
        for name, net in (("use_square_brackets", "UseSquareBrackets"),
                          ("force_uppercase_keywords", "ForceUppercaseKeywords"),
                          ("dispose_writer", "DisposeWriter")):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                self.assertIs(getattr(options, name), False)
                setattr(options, name, True)
                self.assertIs(getattr(options, name), True)
                self.assertEqual(calls_to(OPTIONS), ["get_%s(%d)" % (net, h), "set_%s(%d, 1)" % (net, h),
                                                     "get_%s(%d)" % (net, h)])
                for bad in (1, None, "yes"):
                    with self.assertRaises(TypeError) as caught:
                        setattr(options, name, bad)
                    self.assertEqual(str(caught.exception), NOT_BOOL % type(bad).__name__)
                with self.assertRaises(TypeError):
                    delattr(options, name)
                self.assertIs(getattr(options, name), True)
        del options


if __name__ == "__main__":
    unittest.main()
