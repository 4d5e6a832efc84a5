"""The XML names of velmora.terrik.common.formats.xml: XmlName (its
constructor, name test and property, its converter through the indexes and
the item callbacks), XmlQualifiedNamespace (two string properties) and the
two static classes XmlNamespacesBuilder and XmlReaderExtensions."""
import ctypes
import unittest

import support
from epsg_cases import CASTING_ORDER
from support import calls_to, handle_of, journal, net_type


def tp_name(value):
    """The type name the converters' messages show (the C type's tp_name)."""
    cls = type(value)
    return cls.__name__ if cls.__module__ == "builtins" else "%s.%s" % (cls.__module__, cls.__name__)

xml = None
geometries = None
common = None
interop = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.common.formats.xml"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Xml."
NAME = PREFIX + "PxrCs_XmlName_7781FAA9"
QUALIFIED = PREFIX + "PxrCs_XmlQuali_3D17B513"
INDEX2 = PREFIX + "PxrCs_XmlIndex_D4268266"
NAME_NET = "Velmora.Terrik.Common.Formats.Xml.XmlName"
QUALIFIED_NET = "Velmora.Terrik.Common.Formats.Xml.XmlQualifiedNamespace"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
STRING = "can't build String from '%s'"
NAME_REFUSED = "can't build XmlName value from '%s'"
NO_CONSTRUCTOR = "type has no available constructor"
STATIC = {
    "XmlNamespacesBuilder": PREFIX + "PxrCs_XmlNames_A97FAEB7",
    "XmlReaderExtensions": PREFIX + "PxrCs_XmlReade_77918A52",
}


def setUpModule():
    global xml, geometries, common, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common
    geometries = terrik.geometries
    xml = terrik.common.formats.xml


_derived = []


def derived_name_type():
    """A .NET class deriving from XmlName and implementing IGeometry, so that
    an IGeometry wrapper can hold an XmlName object; defined once."""
    name = b"Tests.DerivedXmlNameGeometry"
    if not _derived:
        runtime.standin_define_type.restype = None
        runtime.standin_define_type.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_int32]
        runtime.standin_define_type(name, NAME_NET.encode(), b"Velmora.Terrik.Geometries.IGeometry", 0)
        _derived.append(name)
    return name


def own_methods(cls):
    """The method-table entries of a type, in their order."""
    return [key for key, value in vars(cls).items()
            if type(value).__name__ in ("method_descriptor", "staticmethod", "classmethod_descriptor")
            or key in CASTING_ORDER]


class PlainTypeTest(unittest.TestCase):

    def test_type_objects(self):
        for name in ("XmlName", "XmlQualifiedNamespace", "XmlNamespacesBuilder", "XmlReaderExtensions"):
            with self.subTest(name=name):
                cls = getattr(xml, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (object,))
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                self.assertIs(vars(cls)["_velmora_clr_castable_obj"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for member in ("__enter__", "__exit__", "__len__", "__iter__", "__getitem__"):
                    self.assertFalse(hasattr(cls, member), member)

    def test_method_tables(self):
        self.assertEqual(own_methods(xml.XmlName), ["equals_name"] + CASTING_ORDER)
        for name in ("XmlQualifiedNamespace", "XmlNamespacesBuilder", "XmlReaderExtensions"):
            with self.subTest(name=name):
                self.assertEqual(own_methods(getattr(xml, name)), CASTING_ORDER)


class NameCase(support.HandleBalance):

    def setUp(self):
        self.name = xml.XmlName("item")
        self.h = handle_of(self.name)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.name
        super(NameCase, self).tearDown()


class XmlNameTest(NameCase):

    def test_constructor_passes_the_local_name(self):
        for args, kwargs, shown in ((("feature",), {}, '"feature"'), ((), {"local_name": "gml:pos"}, '"gml:pos"'),
                                    ((None,), {}, "null"), (("",), {}, '""')):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                name = xml.XmlName(*args, **kwargs)
                self.assertIs(type(name), xml.XmlName)
                self.assertEqual(calls_to(NAME), ["ctor_000_XmlName(%s)" % shown])
                self.assertEqual(net_type(name), NAME_NET)

    def test_constructor_refusals(self):
        for args, kwargs in (((5,), {}), ((b"item",), {}), ((xml.XmlName("x"),), {})):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    xml.XmlName(*args, **kwargs)
                self.assertEqual(str(caught.exception), STRING % tp_name(args[0]))
                self.assertEqual(calls_to(NAME), [])
        for args, kwargs in (((), {}), (("a", "b"), {}), ((), {"name": "a"})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                xml.XmlName(*args, **kwargs)
        self.assertEqual(calls_to(NAME), [])

    def test_local_name_is_read_from_net(self):
        self.assertEqual(self.name.local_name, "item")
        self.assertEqual(calls_to(NAME), ["get_LocalName(%d)" % self.h])
        runtime.standin_set_property_str(self.h, b"LocalName", "r\u00e9seau".encode("utf-8"))
        self.assertEqual(self.name.local_name, "r\u00e9seau")
        for action in (lambda: setattr(self.name, "local_name", "x"), lambda: delattr(self.name, "local_name")):
            with self.assertRaises(AttributeError):
                action()

    def test_equals_name_gives_a_bool(self):
        for argument, shown, expected in (("item", '"item"', True), ("other", '"other"', False),
                                          (None, "null", False), ("", '""', False)):
            with self.subTest(argument=argument):
                runtime.standin_journal_clear()
                result = self.name.equals_name(argument)
                self.assertIs(result, expected)
                self.assertEqual(calls_to(NAME), ["call_000_EqualsName(%d, %s)" % (self.h, shown)])
        runtime.standin_journal_clear()
        self.assertIs(self.name.equals_name(name_of_local="item"), True)
        self.assertIs(xml.XmlName(None).equals_name(None), True)

    def test_equals_name_refusals(self):
        for argument in (1, 1.5, b"item", self.name):
            with self.subTest(argument=tp_name(argument)):
                with self.assertRaises(TypeError) as caught:
                    self.name.equals_name(argument)
                self.assertEqual(str(caught.exception), STRING % tp_name(argument))
        with self.assertRaises(TypeError):
            self.name.equals_name()
        with self.assertRaises(TypeError):
            self.name.equals_name(local_name="item")
        self.assertEqual(calls_to(NAME), [])

    def test_equality_is_the_net_objects_not_the_name_test(self):
        # Two objects over equal names: .NET Equals decides (here identity),
        # and the name test is never asked.
        other = xml.XmlName("item")
        runtime.standin_journal_clear()
        self.assertFalse(self.name == other)
        self.assertTrue(self.name != other)
        self.assertTrue(self.name == self.name)
        same = xml.XmlName._cast_to(self.name).value
        self.assertIsNot(same, self.name)
        self.assertTrue(same == self.name)
        self.assertTrue(any(entry.startswith(OBJECT_HOST + "::IsEqualsOf") for entry in journal()))
        self.assertEqual([e for e in calls_to(NAME) if "EqualsName" in e], [])
        self.assertIs(other.equals_name("item"), True)

    def test_a_net_exception_comes_back_as_runtime_error(self):
        runtime.standin_set_raise(NAME.encode(), b"call_000_EqualsName", b"System.InvalidOperationException",
                                  b"no name")
        with self.assertRaises(RuntimeError) as caught:
            self.name.equals_name("item")
        self.assertIn("no name", str(caught.exception))


class XmlNameConverterTest(NameCase):
    """XmlName_from_py, reached through the split names of XmlIndex2.build and
    the XmlName item callbacks."""

    def setUp(self):
        super(XmlNameConverterTest, self).setUp()
        self.index = xml.XmlIndex2(None)
        self.i = handle_of(self.index)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.index
        super(XmlNameConverterTest, self).tearDown()

    def test_none_and_own_objects_are_taken_without_asking(self):
        self.index.build(None, self.name, "_")
        self.assertEqual(calls_to(INDEX2), ["call_000_Build(%d, 0, %d, 95)" % (self.i, self.h)])
        self.assertEqual(support.assignability_asked(), [])

    def test_strings_numbers_and_python_streams_are_refused(self):
        import io
        for value in ("item", 3, io.BytesIO(), b"x"):
            with self.subTest(value=tp_name(value)):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.index.build(value, None, "_")
                messages = support.overload_messages(self, caught)
                self.assertEqual(messages, [NAME_REFUSED % tp_name(value)] * 2)
                self.assertEqual(calls_to(INDEX2), [])

    def test_another_class_wrapper_is_taken_when_net_assigns_it(self):
        # A wrapper of another class over an XmlName object is asked about
        # and taken; one over another object is asked about and refused.
        sub = xml.XmlName._reinterpret_obj(mirrant.Object(runtime.standin_new_object(derived_name_type())))
        seen_as_other = geometries.IGeometry._cast_to(sub).value
        self.assertNotIsInstance(seen_as_other, xml.XmlName)
        h = handle_of(seen_as_other)
        self.index.build(seen_as_other, None, "_")
        self.assertEqual(calls_to(NAME), ["btp_IsAssignable(%d)" % h])
        self.assertEqual(calls_to(INDEX2), ["call_000_Build(%d, %d, 0, 95)" % (self.i, h)])
        other = xml.XmlQualifiedNamespace()
        h = handle_of(other)
        with self.assertRaises(TypeError) as caught:
            self.index.build(other, None, "_")
        messages = support.overload_messages(self, caught)
        self.assertEqual(messages, [NAME_REFUSED % tp_name(other)] * 2)
        self.assertEqual(calls_to(NAME), ["btp_IsAssignable(%d)" % h] * 2)
        del sub, seen_as_other, other

    def test_item_callbacks_convert_each_item(self):
        runtime_items = support.declare(support.standin_runtime(), support.ITEM_PROTOTYPES)
        buffer_size = 1 << 12
        import ctypes
        for items, expected in (([self.name, None], "list[object:%s,null]" % NAME_NET),
                                ([], "list[]")):
            with self.subTest(items=len(items)):
                text = ctypes.create_string_buffer(buffer_size)
                length = runtime_items.standin_read_items(2, items, b"7781FAA9", 0, text, buffer_size)
                self.assertGreaterEqual(length, 0)
                self.assertEqual(text.value.decode(), expected)
        text = ctypes.create_string_buffer(buffer_size)
        with self.assertRaises(TypeError) as caught:
            runtime_items.standin_read_items(3, (self.name, "item"), b"7781FAA9", 2, text, buffer_size)
        self.assertEqual(str(caught.exception), NAME_REFUSED % "str")


class QualifiedCase(support.HandleBalance):

    def setUp(self):
        self.ns = xml.XmlQualifiedNamespace()
        self.h = handle_of(self.ns)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.ns
        super(QualifiedCase, self).tearDown()


class XmlQualifiedNamespaceTest(QualifiedCase):

    def test_constructor_takes_nothing(self):
        ns = xml.XmlQualifiedNamespace()
        self.assertIs(type(ns), xml.XmlQualifiedNamespace)
        self.assertEqual(calls_to(QUALIFIED), ["ctor_000_XmlQualifiedNamespace()"])
        self.assertEqual(net_type(ns), QUALIFIED_NET)
        runtime.standin_journal_clear()
        for args, kwargs in ((("gml",), {}), ((None,), {}), ((), {"prefix": "gml"})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                xml.XmlQualifiedNamespace(*args, **kwargs)
        self.assertEqual(journal(), [])

    def test_properties_cross_as_strings(self):
        for python, dotnet in (("prefix", "Prefix"), ("uri", "Uri")):
            for value, shown in (("gml", '"gml"'), ("http://www.opengis.net/gml", '"http://www.opengis.net/gml"'),
                                 ("", '""'), ("\u00e9\U0001f600", None)):
                with self.subTest(name=python, value=value):
                    runtime.standin_journal_clear()
                    setattr(self.ns, python, value)
                    self.assertEqual(getattr(self.ns, python), value)
                    entries = calls_to(QUALIFIED)
                    self.assertEqual([e.split("(")[0] for e in entries], ["set_" + dotnet, "get_" + dotnet])
                    if shown is not None:
                        self.assertEqual(entries[0], "set_%s(%d, %s)" % (dotnet, self.h, shown))
                    self.assertEqual(entries[1], "get_%s(%d)" % (dotnet, self.h))

    def test_none_sets_a_null_string(self):
        for python, dotnet in (("prefix", "Prefix"), ("uri", "Uri")):
            with self.subTest(name=python):
                runtime.standin_journal_clear()
                setattr(self.ns, python, None)
                self.assertEqual(calls_to(QUALIFIED), ["set_%s(%d, null)" % (dotnet, self.h)])

    def test_refused_values_leave_the_object_untouched(self):
        self.ns.prefix = "gml"
        self.ns.uri = "urn:x"
        runtime.standin_journal_clear()
        for python in ("prefix", "uri"):
            for value in (1, 2.5, b"gml", self.ns):
                with self.subTest(name=python, value=tp_name(value)):
                    with self.assertRaises(TypeError) as caught:
                        setattr(self.ns, python, value)
                    self.assertEqual(str(caught.exception), STRING % tp_name(value))
            with self.subTest(name=python, value="delete"), self.assertRaises(TypeError):
                delattr(self.ns, python)
        self.assertEqual(calls_to(QUALIFIED), [])
        self.assertEqual((self.ns.prefix, self.ns.uri), ("gml", "urn:x"))


class StaticXmlClassesTest(support.StaticClassChecks, support.HandleBalance):
    module = MODULE
    classes = STATIC

    def other_wrapper(self):
        return xml.XmlName("a")


if __name__ == "__main__":
    unittest.main()
