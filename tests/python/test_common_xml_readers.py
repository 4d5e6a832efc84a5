"""The XML readers and indexes of velmora.terrik.common.formats.xml:
TrackingXmlReader over a stream with its position, PurifyingXmlReader and
XmlIndex reached only by casting, XmlIndex2 built from a root name and one
or many split names (its two overloads, the arrays and sequences of names
read item by item), its offsets as a read-only list of Int64, and the four
classes as context managers that dispose their .NET objects."""
import ctypes
import io
import unittest

import support
from epsg_cases import CASTING_ORDER
from support import GENERIC_ARRAY, GENERIC_READONLY_LIST
from support import calls_to, handle_of, journal, net_type


def tp_name(value):
    """The type name the converters' messages show (the C type's tp_name)."""
    cls = type(value)
    return cls.__name__ if cls.__module__ == "builtins" else "%s.%s" % (cls.__module__, cls.__name__)

xml = None
common = None
interop = None
mirrant = None
kestrum = None
fluvane = None
runtime = None
generic = None

MODULE = "velmora.terrik.common.formats.xml"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Xml."
TRACKING = PREFIX + "PxrCs_Tracking_82DAFC27"
PURIFYING = PREFIX + "PxrCs_Purifyin_ACDD9A03"
INDEX = PREFIX + "PxrCs_XmlIndex_86CD0E27"
INDEX2 = PREFIX + "PxrCs_XmlIndex_D4268266"
NET = "Velmora.Terrik.Common.Formats.Xml."
DISPOSE = "Velmora.Plexor.Interop.ObjectHost::Dispose(%d)"
NAME_REFUSED = "can't build XmlName value from '%s'"
ARRAY_REFUSED = "can't build Array value from '%s'"
ONE_UNIT = "string must contain one UTF-16 code unit"
STREAM_REFUSED = "can't build Stream from '%s'"
BOOL_REFUSED = "can't build bool from '%s'"
NO_CONSTRUCTOR = "type has no available constructor"
UNDERSCORE = ord("_")


def setUpModule():
    global xml, common, interop, mirrant, kestrum, fluvane, runtime, generic
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common
    xml = terrik.common.formats.xml
    from velmora import kestrum as kestrum_module, fluvane as fluvane_module
    kestrum, fluvane = kestrum_module, fluvane_module
    runtime.standin_is_disposed.restype = ctypes.c_int32
    runtime.standin_is_disposed.argtypes = [ctypes.c_int64]
    runtime.standin_set_property_object.restype = None
    runtime.standin_set_property_object.argtypes = [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]
    generic = support.generic_runtime()


def over_new(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of the .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object((NET + type_name).encode())))


def disposable_over(type_name):
    """An _IDisposableWrapper over a new stand-in object of the .NET type,
    as a result declared IDisposable comes back."""
    own = getattr(xml, type_name)._reinterpret_obj(
        mirrant.Object(runtime.standin_new_object((NET + type_name).encode())))
    disposable = interop._IDisposableWrapper._cast_to(own).value
    assert type(disposable) is interop._IDisposableWrapper, disposable
    return disposable


def method_table(cls):
    return [key for key, value in vars(cls).items()
            if type(value).__name__ == "method_descriptor" or key in CASTING_ORDER]


class DisposableTypesTest(unittest.TestCase):

    def test_type_objects_and_interface_sets(self):
        for name in ("PurifyingXmlReader", "TrackingXmlReader", "XmlIndex", "XmlIndex2"):
            with self.subTest(name=name):
                cls = getattr(xml, name)
                self.assertEqual((cls.__module__, cls.__bases__), (MODULE, (object,)))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                self.assertEqual(own["_additional_interfaces"], {interop._IDisposableWrapper})
                self.assertEqual(own["_implicit_interfaces"], {interop._IDisposableWrapper})
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for member in ("__len__", "__iter__", "__getitem__"):
                    self.assertFalse(hasattr(cls, member), member)

    def test_method_tables_start_with_the_context_manager(self):
        for name, own in (("PurifyingXmlReader", []), ("TrackingXmlReader", ["has_line_info"]),
                          ("XmlIndex", []), ("XmlIndex2", ["build"])):
            with self.subTest(name=name):
                self.assertEqual(method_table(getattr(xml, name)), ["__enter__", "__exit__"] + own + CASTING_ORDER)

    def test_purifying_reader_and_index_have_no_constructor(self):
        runtime.standin_journal_clear()
        for name in ("PurifyingXmlReader", "XmlIndex"):
            for args in ((), (io.BytesIO(),), (None, True)):
                with self.subTest(name=name, args=len(args)):
                    with self.assertRaises(TypeError) as caught:
                        getattr(xml, name)(*args)
                    self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)
        self.assertEqual(calls_to(PURIFYING) + calls_to(INDEX), [])


class TrackingXmlReaderTest(support.HandleBalance):

    def setUp(self):
        self.stream = io.BytesIO(b"<root><a/></root>")
        self.reader = xml.TrackingXmlReader(self.stream, True)
        self.h = handle_of(self.reader)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.reader
        super(TrackingXmlReaderTest, self).tearDown()

    def test_over_python_streams(self):
        for stream in (io.BytesIO(b"<a/>"), kestrum.BytesAsStream(b"<a/>"), io.BufferedReader(io.BytesIO(b"<a/>"))):
            for flag, shown in ((True, 1), (False, 0)):
                with self.subTest(stream=type(stream).__name__, flag=flag):
                    runtime.standin_journal_clear()
                    reader = xml.TrackingXmlReader(stream=stream, dispose_stream=flag)
                    self.assertIs(type(reader), xml.TrackingXmlReader)
                    self.assertEqual(calls_to(TRACKING), ["ctor_000_TrackingXmlReader({2,%d}, %d)"
                                                          % (id(stream), shown)])
                    self.assertEqual(net_type(reader), NET + "TrackingXmlReader")

    def test_over_a_net_stream_and_none(self):
        source = common.LocalFilePath("/data/doc.xml").open(fluvane.FileAccess.READ_WRITE)
        runtime.standin_journal_clear()
        reader = xml.TrackingXmlReader(source, False)
        entries = calls_to(TRACKING)
        self.assertRegex(entries[0], r"^ctor_000_TrackingXmlReader\(\{0,[1-9]\d*\}, 0\)$")
        self.assertEqual(len(entries), 1)
        runtime.standin_journal_clear()
        xml.TrackingXmlReader(None, True)
        self.assertEqual(calls_to(TRACKING), ["ctor_000_TrackingXmlReader({0,0}, 1)"])
        source.close()
        del reader, source

    def test_constructor_refusals(self):
        for args, message in (((self.stream, 1), BOOL_REFUSED % "int"), ((self.stream, None), BOOL_REFUSED % "NoneType"),
                              (("doc.xml", True), STREAM_REFUSED % "str"), ((b"<a/>", True), STREAM_REFUSED % "bytes"),
                              ((io.StringIO("<a/>"), True), STREAM_REFUSED % "_io.StringIO")):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    xml.TrackingXmlReader(*args)
                self.assertEqual(str(caught.exception), message)
        for args, kwargs in (((self.stream,), {}), ((), {}), ((self.stream, True, True), {}),
                             ((), {"stream": self.stream, "dispose": True})):
            with self.subTest(args=len(args), kwargs=sorted(kwargs)), self.assertRaises(TypeError):
                xml.TrackingXmlReader(*args, **kwargs)
        self.assertEqual(calls_to(TRACKING), [])

    def test_line_information_and_position(self):
        result = self.reader.has_line_info()
        self.assertIs(result, False)
        self.assertEqual(calls_to(TRACKING), ["call_000_HasLineInfo(%d)" % self.h])
        with self.assertRaises(TypeError):
            self.reader.has_line_info(True)
        self.assertEqual((self.reader.file_offset, self.reader.line_number, self.reader.line_position), (0, 0, 0))
        cases = (("file_offset", "FileOffset", [2 ** 63 - 1, -2 ** 63, 2 ** 32 + 7]),
                 ("line_number", "LineNumber", [2 ** 31 - 1, -2 ** 31, 12]),
                 ("line_position", "LinePosition", [2 ** 31 - 1, 1]))
        for python, dotnet, values in cases:
            for value in values:
                with self.subTest(name=python, value=value):
                    runtime.standin_set_property_int(self.h, dotnet.encode(), value)
                    runtime.standin_journal_clear()
                    read = getattr(self.reader, python)
                    self.assertIs(type(read), int)
                    self.assertEqual(read, value)
                    self.assertEqual(calls_to(TRACKING), ["get_%s(%d)" % (dotnet, self.h)])
            with self.subTest(name=python, write=True), self.assertRaises(AttributeError):
                setattr(self.reader, python, 1)

    def test_with_disposes_and_lets_exceptions_through(self):
        with self.reader as entered:
            self.assertIs(entered, self.reader)
            self.assertEqual(runtime.standin_is_disposed(self.h), 0)
        self.assertEqual(runtime.standin_is_disposed(self.h), 1)
        self.assertIn(DISPOSE % self.h, journal())
        other = xml.TrackingXmlReader(io.BytesIO(), False)
        with self.assertRaises(KeyError):
            with other:
                raise KeyError("inside")
        self.assertEqual(runtime.standin_is_disposed(handle_of(other)), 1)
        # Any positional arguments; the object is still usable.
        self.assertIsNone(other.__exit__(1, 2, 3, 4))
        self.assertEqual(other.line_number, 0)

    def test_a_failing_dispose_fails_the_exit(self):
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.ObjectHost", b"Dispose",
                                  b"System.InvalidOperationException", b"busy")
        with self.assertRaises(RuntimeError) as caught:
            with self.reader:
                pass
        self.assertIn("busy", str(caught.exception))

    def test_a_net_exception_comes_back_as_runtime_error(self):
        runtime.standin_set_raise(TRACKING.encode(), b"get_FileOffset", b"System.Xml.XmlException", b"bad")
        with self.assertRaises(RuntimeError) as caught:
            self.reader.file_offset
        self.assertIn("bad", str(caught.exception))


class CastOnlyClassesTest(support.HandleBalance):

    def test_purifying_reader_by_casting(self):
        reader = over_new(xml.PurifyingXmlReader, "PurifyingXmlReader")
        self.assertIs(type(reader), xml.PurifyingXmlReader)
        h = handle_of(reader)
        with reader as entered:
            self.assertIs(entered, reader)
        self.assertEqual(runtime.standin_is_disposed(h), 1)
        # Narrowed from a disposable: a reader is taken, an index is not.
        for type_name, expected in (("PurifyingXmlReader", xml.PurifyingXmlReader), ("XmlIndex", type(None))):
            with self.subTest(object=type_name):
                vehicle = disposable_over(type_name)
                runtime.standin_journal_clear()
                result = xml.PurifyingXmlReader._cast_as(vehicle)
                self.assertIs(type(result.value), expected)
                self.assertEqual([e.split("(")[0] for e in calls_to(PURIFYING)], ["btp_CastAs"])
        del reader, entered, vehicle, result

    def test_index_count(self):
        index = over_new(xml.XmlIndex, "XmlIndex")
        h = handle_of(index)
        for value in (0, 41, 2 ** 31 - 1, -1):
            with self.subTest(value=value):
                runtime.standin_set_property_int(h, b"Count", value)
                runtime.standin_journal_clear()
                self.assertEqual(index.count, value)
                self.assertEqual(calls_to(INDEX), ["get_Count(%d)" % h])
        with self.assertRaises(AttributeError):
            index.count = 3
        cast = xml.XmlIndex._cast_to(disposable_over("XmlIndex"))
        self.assertIs(type(cast.value), xml.XmlIndex)
        with cast.value:
            pass
        self.assertEqual(runtime.standin_is_disposed(handle_of(cast.value)), 1)
        del index, cast


class IndexCase(support.HandleBalance):

    def setUp(self):
        self.stream = io.BytesIO(b"<root><f/><f/></root>")
        self.index = xml.XmlIndex2(self.stream)
        self.i = handle_of(self.index)
        self.root = xml.XmlName("root")
        self.r = handle_of(self.root)
        self.a = xml.XmlName("a")
        self.b = xml.XmlName("b")
        self.ha, self.hb = handle_of(self.a), handle_of(self.b)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.index, self.root, self.a, self.b
        super(IndexCase, self).tearDown()


class XmlIndex2Test(IndexCase):

    def test_constructor_over_streams(self):
        self.assertEqual(net_type(self.index), NET + "XmlIndex2")
        for stream in (io.BytesIO(), kestrum.BytesAsStream(b"")):
            with self.subTest(stream=type(stream).__name__):
                runtime.standin_journal_clear()
                xml.XmlIndex2(stream=stream)
                self.assertEqual(calls_to(INDEX2), ["ctor_000_XmlIndex2({2,%d})" % id(stream)])
        runtime.standin_journal_clear()
        xml.XmlIndex2(None)
        self.assertEqual(calls_to(INDEX2), ["ctor_000_XmlIndex2({0,0})"])
        runtime.standin_journal_clear()
        for args in (("doc.xml",), (1,), (), (self.stream, self.stream)):
            with self.subTest(args=args), self.assertRaises(TypeError) as caught:
                xml.XmlIndex2(*args)
            if len(args) == 1:
                self.assertEqual(str(caught.exception), STREAM_REFUSED % tp_name(args[0]))
        self.assertEqual(calls_to(INDEX2), [])

    def test_build_takes_the_overload_of_its_arguments(self):
        names = [self.a, self.b]
        many = (self.a, self.b)
        cases = [
            ("one name", (self.root, self.a, "_"), {}, "call_000_Build(%d, %d, %d, 95)" % (self.i, self.r, self.ha), 1),
            ("None as the split name", (self.root, None, "_"), {}, "call_000_Build(%d, %d, 0, 95)" % (self.i, self.r), 0),
            ("no root", (None, self.b, "\u00e9"), {}, "call_000_Build(%d, 0, %d, 233)" % (self.i, self.hb), 1),
            ("a list", (self.root, names, "_"), {}, "call_001_Build(%d, %d, {2,%d}, 95)" % (self.i, self.r, id(names)), 2),
            ("a tuple", (self.root, many, "_"), {}, "call_001_Build(%d, %d, {3,%d}, 95)" % (self.i, self.r, id(many)), 2),
            ("an empty list", (self.root, [], "_"), {}, None, 0),
            ("keyword split_name", (), dict(root_name=self.root, split_name=None, symbol_to_replace_illegal="_"),
             "call_000_Build(%d, %d, 0, 95)" % (self.i, self.r), 0),
            ("keyword split_names", (), dict(root_name=self.root, split_names=names, symbol_to_replace_illegal="_"),
             "call_001_Build(%d, %d, {2,%d}, 95)" % (self.i, self.r, id(names)), 2),
        ]
        for label, args, kwargs, entry, count in cases:
            with self.subTest(case=label):
                runtime.standin_set_property_int(self.i, b"Count", -5)
                runtime.standin_journal_clear()
                self.assertIsNone(self.index.build(*args, **kwargs))
                entries = calls_to(INDEX2)
                self.assertEqual(len(entries), 1, entries)
                if entry is None:
                    self.assertRegex(entries[0], r"^call_001_Build\(%d, %d, \{2,\d+\}, 95\)$" % (self.i, self.r))
                else:
                    self.assertEqual(entries[0], entry)
                self.assertEqual(self.index.count, count)

    def test_a_net_array_of_names(self):
        handle = generic.standin_generic_new(b"7781FAA9", GENERIC_ARRAY)
        for name in (self.a, None, self.b):
            generic.standin_generic_add_object(handle, 0 if name is None else handle_of(name))
        array = interop._ArrayWrapper._reinterpret_obj(mirrant.Object(handle))
        h = handle_of(array)
        runtime.standin_journal_clear()
        self.index.build(self.root, array, "_")
        self.assertEqual(calls_to("Velmora.Plexor.Generic.SiApiArray_7781FAA9"), ["btp_IsAssignable(%d)" % h])
        self.assertEqual(calls_to(INDEX2), ["call_001_Build(%d, %d, {0,%d}, 95)" % (self.i, self.r, h)])
        self.assertEqual(self.index.count, 3)
        del array

    def test_build_when_no_overload_fits(self):
        other = xml.XmlQualifiedNamespace()
        cases = [
            ("str as root", ("root", self.a, "_"), [NAME_REFUSED % "str"] * 2),
            ("two characters", (self.root, self.a, "__"), [ONE_UNIT, ARRAY_REFUSED % tp_name(self.a)]),
            ("a number as split names", (self.root, 5, "_"), [NAME_REFUSED % "int", ARRAY_REFUSED % "int"]),
            ("another class as split names", (self.root, other, "_"),
             [NAME_REFUSED % tp_name(other), ARRAY_REFUSED % tp_name(other)]),
            ("a list with two characters", (self.root, [self.a], "ab"), [NAME_REFUSED % "list", ONE_UNIT]),
        ]
        for label, args, expected in cases:
            with self.subTest(case=label):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.index.build(*args)
                self.assertEqual(support.overload_messages(self, caught), expected)
                self.assertEqual(calls_to(INDEX2), [])
        for args, kwargs in (((self.root, self.a), {}), ((), {}),
                             ((self.root,), {"split_name": self.a, "split_names": [self.a],
                                             "symbol_to_replace_illegal": "_"})):
            with self.subTest(args=len(args), kwargs=sorted(kwargs)):
                with self.assertRaises(TypeError) as caught:
                    self.index.build(*args, **kwargs)
                self.assertEqual(len(support.overload_messages(self, caught)), 2)
        self.assertEqual(calls_to(INDEX2), [])

    def test_a_bad_item_fails_while_net_reads_it(self):
        for label, items in (("list", [self.a, "b"]), ("tuple", (self.a, 7))):
            with self.subTest(container=label):
                runtime.standin_set_property_int(self.i, b"Count", -5)
                runtime.standin_journal_clear()
                with self.assertRaises(Exception) as caught:
                    self.index.build(self.root, items, "_")
                self.assertIn(NAME_REFUSED % tp_name(items[1]), str(caught.exception))
                self.assertEqual([e.split("(")[0] for e in calls_to(INDEX2)], ["call_001_Build"])
                self.assertEqual(self.index.count, -5)

    def test_a_null_array_reaches_net(self):
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            self.index.build(root_name=self.root, split_names=None, symbol_to_replace_illegal="_")
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(INDEX2), ["call_001_Build(%d, %d, {0,0}, 95)" % (self.i, self.r)])

    def test_offsets_pos_is_a_read_only_list_of_int64(self):
        self.assertIsNone(self.index.offsets_pos)
        self.assertEqual(calls_to(INDEX2), ["get_OffsetsPos(%d, ptr)" % self.i])
        values = [0, 17, 2 ** 63 - 1, -2 ** 63]
        handle = generic.standin_generic_new(b"E7C32114", GENERIC_READONLY_LIST)
        for value in values:
            generic.standin_generic_add_int(handle, value)
        runtime.standin_set_property_object(self.i, b"OffsetsPos", handle)
        generic.standin_free_handle(handle)
        offsets = self.index.offsets_pos
        self.assertEqual(type(offsets).__name__, "_IReadOnlyListWrapper_E7C32114")
        self.assertEqual(len(offsets), 4)
        self.assertEqual((offsets[0], offsets[2], offsets[-1]), (0, 2 ** 63 - 1, -2 ** 63))
        self.assertEqual(list(offsets), values)
        self.assertTrue(all(type(x) is int for x in offsets))
        with self.assertRaises(TypeError):
            offsets[0] = 1
        with self.assertRaises(AttributeError):
            self.index.offsets_pos = None
        del offsets

    def test_with_binds_the_index_and_disposes_it(self):
        with xml.XmlIndex2(io.BytesIO(b"<a/>")) as index:
            self.assertIs(type(index), xml.XmlIndex2)
            h = handle_of(index)
            index.build(self.root, [self.a], "_")
            self.assertEqual(runtime.standin_is_disposed(h), 0)
        self.assertEqual(runtime.standin_is_disposed(h), 1)
        self.assertEqual(index.count, 1)
        del index


if __name__ == "__main__":
    unittest.main()
