"""The text index and the two indexable readers of velmora.terrik.common.io
against the stand-in interop assembly: the text index reading lines from a
stream with its 64-bit position, the indexable reader over a BomStream with
its split names (a list, a sequence, a .NET array, items refused while .NET
reads them), its replacement character and its offsets as a read-only list
of int, and the XML-replaced reader's two constructor overloads; both
readers are context managers."""
import io
import unittest

import support
from support import calls_to, delegates_called, handle_of, net_type

common = None
terrik = None
interop = None
mirrant = None
runtime = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_IO."
TEXT_INDEX = NS + "PxrCs_TextInde_6B2BF617"
INDEXABLE = NS + "PxrCs_Indexabl_552C56FF"
REPLACED = NS + "PxrCs_XmlRepla_A0462A32"
DISPOSE = "Velmora.Plexor.Interop.ObjectHost::Dispose"

ONE_UNIT = "string must contain one UTF-16 code unit"


def setUpModule():
    global common, terrik, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common


def bom(data=b"alpha\nbeta\ngamma"):
    return common.io.BomStream(io.BytesIO(data))


def xml_name(local):
    """An XmlName over a new stand-in object (its LocalName set)."""
    handle = runtime.standin_new_object(b"Velmora.Terrik.Common.Formats.Xml.XmlName")
    runtime.standin_set_property_str(handle, b"LocalName", local.encode())
    return common.formats.xml.XmlName._reinterpret_obj(mirrant.Object(handle))


class TypesTest(unittest.TestCase):

    def test_kinds_and_context_managers(self):
        for cls, disposable in ((common.io.TextIndex, False), (common.io.IndexableStreamReader, True),
                                (common.io.XmlReplacedStreamReader, True)):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, "velmora.terrik.common.io")
                self.assertEqual(cls.__bases__, (object,))
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for slot in ("__len__", "__getitem__", "__iter__", "__next__"):
                    self.assertFalse(hasattr(cls, slot), slot)
                self.assertEqual(hasattr(cls, "__enter__"), disposable)
                self.assertEqual(hasattr(cls, "__exit__"), disposable)
                if disposable:
                    self.assertEqual(tuple(vars(cls)["_additional_interfaces"]), (interop._IDisposableWrapper,))
                    self.assertEqual(tuple(vars(cls)["_implicit_interfaces"]), (interop._IDisposableWrapper,))
                else:
                    self.assertNotIn("_additional_interfaces", vars(cls))


class TextIndexTest(unittest.TestCase):

    def test_constructor_passes_the_stream_and_the_buffer_size(self):
        source = io.BytesIO(b"one\n")
        runtime.standin_journal_clear()
        index = common.io.TextIndex(source, 4096)
        self.assertEqual(calls_to(TEXT_INDEX), ["ctor_000_TextIndex({2,%d}, 4096)" % id(source)])
        self.assertEqual(net_type(index), "Velmora.Terrik.Common.IO.TextIndex")
        inner = bom(b"x")
        runtime.standin_journal_clear()
        common.io.TextIndex(buffer_size=-1, stream=inner)
        self.assertEqual(calls_to(TEXT_INDEX), ["ctor_000_TextIndex({0,%d}, -1)" % handle_of(inner)])

    def test_constructor_refusals(self):
        stream = io.BytesIO(b"")
        cases = (("buffer too large", (stream, 2 ** 31), OverflowError, None),
                 ("buffer too small", (stream, -2 ** 31 - 1), OverflowError, None),
                 ("float buffer", (stream, 4.0), TypeError, "integer argument expected, got 'float'"),
                 ("text stream", (io.StringIO("x"), 16), TypeError, "can't build Stream from '_io.StringIO'"),
                 ("missing buffer", (stream,), TypeError, None))
        for label, args, error, message in cases:
            with self.subTest(case=label):
                runtime.standin_journal_clear()
                with self.assertRaises(error) as caught:
                    common.io.TextIndex(*args)
                if message is not None:
                    self.assertEqual(str(caught.exception), message)
                self.assertEqual(delegates_called(TEXT_INDEX), [])

    def test_lines_position_and_end(self):
        index = common.io.TextIndex(io.BytesIO("first\r\nsecond\nlast é".encode("utf-8")), 16)
        h = handle_of(index)
        runtime.standin_journal_clear()
        end = index.end_of_stream
        self.assertIs(end, False)
        self.assertEqual(index.read_line(), "first")
        self.assertEqual(calls_to(TEXT_INDEX), ["get_EndOfStream(%d)" % h, "call_000_ReadLine(%d)" % h])
        position = index.position
        self.assertIs(type(position), int)
        self.assertEqual(position, 7)
        self.assertEqual(index.read_line(), "second")
        self.assertEqual(index.read_line(), "last é")
        self.assertIs(index.end_of_stream, True)
        self.assertIsNone(index.read_line())
        index.position = 0
        self.assertEqual(index.position, 0)
        self.assertEqual(index.read_line(), "first")

    def test_position_crosses_as_int64(self):
        index = common.io.TextIndex(io.BytesIO(b"abc"), 8)
        h = handle_of(index)
        for value in (0, 2 ** 40, 2 ** 63 - 1, -2 ** 63):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                index.position = value
                self.assertEqual(index.position, value)
                self.assertEqual(calls_to(TEXT_INDEX), ["set_Position(%d, %d)" % (h, value),
                                                        "get_Position(%d)" % h])
        index.position = 2 ** 40
        self.assertIs(index.end_of_stream, True)
        self.assertIsNone(index.read_line())

    def test_position_refusals(self):
        index = common.io.TextIndex(io.BytesIO(b"abc"), 8)
        index.position = 1
        runtime.standin_journal_clear()
        for value, error, message in ((1.0, TypeError, "integer argument expected, got 'float'"),
                                      ("1", TypeError, "integer argument expected, got 'str'"),
                                      (2 ** 63, OverflowError, None), (-2 ** 63 - 1, OverflowError, None)):
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    index.position = value
                if message is not None:
                    self.assertEqual(str(caught.exception), message)
        with self.assertRaises(TypeError):
            del index.position
        with self.assertRaises(AttributeError):
            index.end_of_stream = True
        self.assertEqual(delegates_called(TEXT_INDEX), [])
        self.assertEqual(index.position, 1)

    def test_read_line_takes_no_arguments(self):
        index = common.io.TextIndex(io.BytesIO(b"abc"), 8)
        with self.assertRaises(TypeError):
            index.read_line(1)

    def test_a_net_exception_arrives_unchanged(self):
        index = common.io.TextIndex(io.BytesIO(b"abc"), 8)
        runtime.standin_set_raise(TEXT_INDEX.encode(), b"call_000_ReadLine", b"System.IO.IOException", b"gone")
        self.addCleanup(runtime.standin_reset_rules)
        with self.assertRaises(RuntimeError) as caught:
            index.read_line()
        self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): gone")

    def test_a_closed_stream_fails_the_constructor(self):
        stream = bom(b"abc")
        stream.close()
        with self.assertRaises(RuntimeError) as caught:
            common.io.TextIndex(stream, 8)
        self.assertIn("System.ObjectDisposedException", str(caught.exception))


class IndexableReaderTest(unittest.TestCase):

    def test_constructor_takes_a_bom_stream_handle(self):
        stream = bom()
        runtime.standin_journal_clear()
        reader = common.io.IndexableStreamReader(stream)
        self.assertEqual(calls_to(INDEXABLE), ["ctor_000_IndexableStreamReader(%d)" % handle_of(stream)])
        self.assertEqual(net_type(reader), "Velmora.Terrik.Common.IO.IndexableStreamReader")
        runtime.standin_journal_clear()
        common.io.IndexableStreamReader(stream=None)
        self.assertEqual(calls_to(INDEXABLE), ["ctor_000_IndexableStreamReader(0)"])

    def test_a_plain_wrapper_of_a_bom_stream_is_asked_about(self):
        # A BomStream object seen as a plain stream wrapper: BomStream's
        # btp_IsAssignable is asked about its handle.
        handle = runtime.standin_new_object(b"Velmora.Terrik.Common.IO.BomStream")
        plain = interop._StreamWrapper._reinterpret_obj(mirrant.Object(handle))
        runtime.standin_journal_clear()
        common.io.IndexableStreamReader(plain)
        asked = calls_to(NS + "PxrCs_BomStrea_44949BE8")
        called = calls_to(INDEXABLE)
        h = handle_of(plain)
        self.assertEqual(asked, ["btp_IsAssignable(%d)" % h])
        self.assertEqual(called, ["ctor_000_IndexableStreamReader(%d)" % h])

    def test_refused_streams(self):
        cases = (("python stream", io.BytesIO(b"x"), "_io.BytesIO"),
                 ("other stream class", common.io.BufferingReadStream(io.BytesIO(b"x")),
                  "velmora.terrik.common.io.BufferingReadStream"),
                 ("str", "x", "str"))
        for label, value, type_name in cases:
            with self.subTest(case=label):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    common.io.IndexableStreamReader(value)
                self.assertEqual(str(caught.exception), "can't build BomStream value from '%s'" % type_name)
                self.assertEqual(delegates_called(INDEXABLE), [])

    def test_split_settings_kinds(self):
        reader = common.io.IndexableStreamReader(bom())
        h = handle_of(reader)
        names = [xml_name("row"), xml_name("cell")]
        cases = (("empty list", [], "{2,"), ("list", names, "{2,"), ("tuple", tuple(names), "{3,"),
                 ("none", None, "{0,0}"))
        for label, value, prefix in cases:
            with self.subTest(case=label):
                runtime.standin_journal_clear()
                self.assertIsNone(reader.set_split_settings(value))
                [call] = calls_to(INDEXABLE)
                self.assertTrue(call.startswith("call_000_SetSplitSettings(%d, %s" % (h, prefix)), call)
        runtime.standin_journal_clear()
        self.assertIsNone(reader.set_split_settings(words=names))
        self.assertEqual(delegates_called(INDEXABLE), ["call_000_SetSplitSettings"])

    def test_split_settings_items_are_read_while_net_reads_them(self):
        reader = common.io.IndexableStreamReader(bom())
        for label, value, name in (("list", [xml_name("row"), "cell"], "str"),
                                   ("tuple", (xml_name("row"), 3), "int")):
            with self.subTest(case=label):
                runtime.standin_journal_clear()
                with self.assertRaises((TypeError, RuntimeError)) as caught:
                    reader.set_split_settings(value)
                self.assertIn("can't build XmlName value from '%s'" % name, str(caught.exception))
                self.assertEqual(delegates_called(INDEXABLE), ["call_000_SetSplitSettings"])

    def test_split_settings_refusals(self):
        reader = common.io.IndexableStreamReader(bom())
        for value, type_name in ((3, "int"), (xml_name("row"), "velmora.terrik.common.formats.xml.XmlName"), (object(), "object")):
            with self.subTest(value=type_name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    reader.set_split_settings(value)
                self.assertEqual(str(caught.exception), "can't build Array value from '%s'" % type_name)
                self.assertEqual(delegates_called(INDEXABLE), [])

    def test_symbol_to_replace_illegal(self):
        for cls, interop_name, make in (
                (common.io.IndexableStreamReader, INDEXABLE, lambda: common.io.IndexableStreamReader(bom())),
                (common.io.XmlReplacedStreamReader, REPLACED,
                 lambda: common.io.XmlReplacedStreamReader(io.BytesIO(b"<a/>")))):
            reader = make()
            h = handle_of(reader)
            with self.subTest(cls=cls.__name__):
                runtime.standin_journal_clear()
                self.assertIsNone(reader.set_symbol_to_replace_illegal("?"))
                reader.set_symbol_to_replace_illegal(symbol_to_replace_illegal="\uffff")
                self.assertEqual(calls_to(interop_name), [
                    "call_000_SetSymbolToReplaceIllegal(%d, %d)" % (h, 0x3F),
                    "call_000_SetSymbolToReplaceIllegal(%d, %d)" % (h, 0xFFFF)])
                runtime.standin_journal_clear()
                for value in ("", "ab", "\U0001F600"):
                    with self.assertRaises(TypeError) as caught:
                        reader.set_symbol_to_replace_illegal(value)
                    self.assertEqual(str(caught.exception), ONE_UNIT)
                for value, type_name in ((63, "int"), (b"?", "bytes"), (None, "NoneType")):
                    with self.assertRaises(TypeError) as caught:
                        reader.set_symbol_to_replace_illegal(value)
                    self.assertEqual(str(caught.exception), "can't build Char from '%s'" % type_name)
                self.assertEqual(delegates_called(interop_name), [])

    def test_offsets_pos_is_a_read_only_list_of_int(self):
        reader = common.io.IndexableStreamReader(bom(b"alpha\nbeta\ngamma"))
        h = handle_of(reader)
        runtime.standin_journal_clear()
        offsets = reader.offsets_pos
        self.assertEqual(calls_to(INDEXABLE), ["get_OffsetsPos(%d, ptr)" % h])
        self.assertIs(type(offsets), terrik._plexor._generic._IReadOnlyListWrapper_E7C32114)
        self.assertEqual(len(offsets), 3)
        self.assertEqual(list(offsets), [0, 6, 11])
        self.assertEqual(offsets[1], 6)
        self.assertEqual(offsets[-1], 11)
        self.assertTrue(all(type(value) is int for value in offsets))
        with self.assertRaises(TypeError):
            offsets[0] = 1
        with self.assertRaises(IndexError):
            offsets[3]
        with self.assertRaises(AttributeError):
            reader.offsets_pos = offsets
        self.assertEqual(list(common.io.IndexableStreamReader(None).offsets_pos), [])

    def test_a_with_block_disposes_the_reader(self):
        with common.io.IndexableStreamReader(bom()) as reader:
            self.assertIs(type(reader), common.io.IndexableStreamReader)
            h = handle_of(reader)
            runtime.standin_journal_clear()
        self.assertEqual(support.journal(), ["%s(%d)" % (DISPOSE, h)])
        with self.assertRaises(KeyError):
            with common.io.IndexableStreamReader(bom()):
                raise KeyError("inner")
        self.assertIsNone(reader.__exit__(1, 2, 3))


class XmlReplacedReaderTest(unittest.TestCase):

    def test_the_two_overloads(self):
        stream = io.BytesIO(b"<a/>")
        python = "{2,%d}" % id(stream)
        cases = ((("s",), {}, "ctor_000_XmlReplacedStreamReader(%s)" % python),
                 ((), {"stream": "s"}, "ctor_000_XmlReplacedStreamReader(%s)" % python),
                 (("s", None, True), {}, "ctor_001_XmlReplacedStreamReader(%s, null, 1)" % python),
                 (("s", "utf-8", False), {}, 'ctor_001_XmlReplacedStreamReader(%s, "utf-8", 0)' % python),
                 (("s",), {"encoding": "latin1", "detect_encoding_from_byte_order_marks": True},
                  'ctor_001_XmlReplacedStreamReader(%s, "latin1", 1)' % python))
        for args, kwargs, expected in cases:
            with self.subTest(args=args, kwargs=sorted(kwargs)):
                args = tuple(stream if a == "s" else a for a in args)
                kwargs = dict((k, stream if v == "s" else v) for k, v in kwargs.items())
                runtime.standin_journal_clear()
                reader = common.io.XmlReplacedStreamReader(*args, **kwargs)
                self.assertEqual(calls_to(REPLACED), [expected])
                self.assertEqual(net_type(reader), "Velmora.Terrik.Common.IO.XmlReplacedStreamReader")

    def test_no_overload_fits(self):
        stream = io.BytesIO(b"<a/>")
        cases = ((stream, "utf-8", 1), (stream, b"utf-8", True), (io.StringIO("x"),), ())
        for args in cases:
            with self.subTest(args=[type(a).__name__ for a in args]):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    common.io.XmlReplacedStreamReader(*args)
                messages = support.overload_messages(self, caught)
                self.assertEqual(len(messages), 2)
                self.assertEqual(delegates_called(REPLACED), [])
        with self.assertRaises(TypeError) as caught:
            common.io.XmlReplacedStreamReader(stream, b"utf-8", True)
        self.assertEqual(support.overload_messages(self, caught)[1], "can't build String from 'bytes'")
        with self.assertRaises(TypeError) as caught:
            common.io.XmlReplacedStreamReader(io.StringIO("x"))
        self.assertEqual(support.overload_messages(self, caught)[0], "can't build Stream from '_io.StringIO'")

    def test_a_with_block_disposes_the_reader(self):
        with common.io.XmlReplacedStreamReader(io.BytesIO(b"<a/>")) as reader:
            h = handle_of(reader)
            runtime.standin_journal_clear()
        self.assertEqual(support.journal(), ["%s(%d)" % (DISPOSE, h)])


class CastingTest(unittest.TestCase):

    def test_casts_are_wrapped_as_each_class(self):
        objects = ((common.io.TextIndex, TEXT_INDEX, lambda: common.io.TextIndex(io.BytesIO(b""), 1)),
                   (common.io.IndexableStreamReader, INDEXABLE, lambda: common.io.IndexableStreamReader(None)),
                   (common.io.XmlReplacedStreamReader, REPLACED,
                    lambda: common.io.XmlReplacedStreamReader(io.BytesIO(b""))))
        for cls, interop_name, make in objects:
            with self.subTest(cls=cls.__name__):
                obj = make()
                runtime.standin_journal_clear()
                self.assertTrue(cls._is_assignable(obj))
                cast = cls._cast_as(obj).value
                self.assertIs(type(cast), cls)
                reinterpreted = cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(
                    ("Velmora.Terrik.Common.IO." + cls.__name__).encode())))
                self.assertIs(type(reinterpreted), cls)
                self.assertFalse(cls._is_assignable(common.LocalFilePath("/x")))
                self.assertIn("btp_IsAssignable", delegates_called(interop_name))


if __name__ == "__main__":
    unittest.main()
