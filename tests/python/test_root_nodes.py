"""NodeLink, JsonNodeLink and XmlNodeLink of velmora.terrik against the
stand-in interop assembly: which class's delegate a shadowed member
reaches, node results and arrays of nodes as the declared NodeLink, the
string properties and their setters, and the names array argument."""
import unittest

import support
from support import calls_to, handle_of, net_type

terrik = None
interop = None
mirrant = None
runtime = None

NODE = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_NodeLink_C3CCC160"
JSON = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_JsonNode_630A1869"
XML = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_XmlNodeL_22AF9E07"


def setUpModule():
    global terrik, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()


def node(cls, dotnet, name):
    """A new stand-in node of the .NET type as a wrapper of `cls`, named."""
    wrapper = cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))
    terrik.NodeLink._cast_to(wrapper).value.node_name = name
    return wrapper


class NodeLinkTest(support.HandleBalance):

    def setUp(self):
        # root (JSON) -> a (XML) -> b (plain), and root -> b2 (plain) named "b".
        self.root = node(terrik.JsonNodeLink, "Velmora.Terrik.JsonNodeLink", "root")
        self.a = node(terrik.XmlNodeLink, "Velmora.Terrik.XmlNodeLink", "a")
        self.b = node(terrik.NodeLink, "Velmora.Terrik.JsonNodeLink", "b")
        self.b2 = node(terrik.NodeLink, "Velmora.Terrik.NodeLink", "b")
        self.root.add_child(self.a)
        self.a.add_child(child=self.b)
        self.root.add_child(self.b2)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.root, self.a, self.b, self.b2
        super(NodeLinkTest, self).tearDown()

    def test_no_constructor_and_bases(self):
        for cls in (terrik.NodeLink, terrik.JsonNodeLink, terrik.XmlNodeLink):
            with self.subTest(cls=cls.__name__), self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertEqual(terrik.JsonNodeLink.__bases__, (terrik.NodeLink,))
        self.assertEqual(terrik.XmlNodeLink.__bases__, (terrik.NodeLink,))

    def test_find_nodes_by_name_reaches_the_receivers_class(self):
        plain_root = terrik.NodeLink._cast_to(self.root).value
        plain_a = terrik.NodeLink._cast_to(self.a).value
        for receiver, table in ((self.root, JSON), (self.a, XML), (plain_root, NODE), (plain_a, NODE)):
            with self.subTest(receiver=type(receiver).__name__, table=table):
                h = handle_of(receiver)
                runtime.standin_journal_clear()
                found = receiver.find_nodes_by_name("b")
                self.assertEqual([c for c in calls_to(table) if "FindNodesByName" in c],
                                 ['call_000_FindNodesByName(%d, "b")' % h])
                self.assertEqual(type(found).__name__, "_ArrayWrapper_C3CCC160")
        found = list(self.root.find_nodes_by_name("b"))
        # Items are NodeLink wrappers, also for JSON and XML nodes.
        self.assertEqual([type(n) for n in found], [terrik.NodeLink, terrik.NodeLink])
        self.assertEqual(found, [self.b, self.b2])

    def test_node_results_are_the_declared_classes(self):
        child = self.root.get_node_by_name("a")
        self.assertIs(type(child), terrik.NodeLink)
        self.assertEqual(net_type(child), "Velmora.Terrik.XmlNodeLink")
        self.assertIsNone(self.root.get_node_by_name("zzz"))
        first = self.root.find_node_by_name("b")
        self.assertIs(type(first), terrik.JsonNodeLink)
        self.assertEqual(first, self.b)
        self.assertIsNone(self.root.find_node_by_name(name="zzz"))
        children = self.root.children
        self.assertEqual(type(children).__name__, "_ArrayWrapper_C3CCC160")
        self.assertEqual([type(c) for c in children], [terrik.NodeLink, terrik.NodeLink])
        with self.assertRaises(AttributeError):
            self.root.children = None

    def test_get_nodes_by_name_takes_a_list_a_tuple_or_none(self):
        h = handle_of(self.root)
        for names, expected in ((["a", "b"], [self.a, self.b2]), (("b",), [self.b2]), (None, []), ([], [])):
            with self.subTest(names=names):
                self.assertEqual(list(self.root.get_nodes_by_name(names)), expected)
        runtime.standin_journal_clear()
        self.root.get_nodes_by_name(None)
        self.assertEqual(calls_to(NODE), ["call_000_GetNodesByName(%d, {0,0})" % h])
        with self.assertRaises(TypeError) as caught:
            self.root.get_nodes_by_name(5)
        self.assertEqual(str(caught.exception), "can't build Array value from 'int'")
        with self.assertRaises(TypeError) as caught:
            self.root.add_child("a")
        self.assertEqual(str(caught.exception), "can't build NodeLink value from 'str'")

    def test_string_setters(self):
        for receiver, table in ((self.b2, NODE), (self.root, JSON)):
            with self.subTest(table=table):
                h = handle_of(receiver)
                runtime.standin_journal_clear()
                receiver.node_value = "v"
                self.assertEqual(receiver.node_value, "v")
                receiver.node_value = None
                self.assertEqual(calls_to(table), ['set_NodeValue(%d, "v")' % h, "get_NodeValue(%d)" % h,
                                                   "set_NodeValue(%d, null)" % h])
                with self.assertRaises(TypeError) as caught:
                    receiver.node_value = 5
                self.assertEqual(str(caught.exception), "can't build String from 'int'")
                with self.assertRaises(TypeError):
                    del receiver.node_value
                self.assertEqual(len(calls_to(table)), 3)

        class Text(str):
            pass
        self.b2.node_name = Text("renamed")
        self.assertEqual(self.b2.node_name, "renamed")

    def test_xml_properties_are_read_only(self):
        h = handle_of(self.a)
        runtime.standin_journal_clear()
        self.assertEqual((self.a.prefix, self.a.name_without_prefix), ("", ""))
        self.assertEqual(calls_to(XML), ["get_Prefix(%d)" % h, "get_NameWithoutPrefix(%d)" % h])
        for name in ("prefix", "name_without_prefix"):
            with self.subTest(name=name), self.assertRaises(AttributeError):
                setattr(self.a, name, "x")

    def test_a_net_failure_of_an_array_result_is_raised(self):
        for table, delegate, call in ((NODE, b"get_Children", lambda: self.b2.children),
                                      (JSON, b"call_000_FindNodesByName", lambda: self.root.find_nodes_by_name("b"))):
            with self.subTest(delegate=delegate):
                runtime.standin_set_raise(table.encode(), delegate, b"System.InvalidOperationException", b"gone")
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertIn("gone", str(caught.exception))

    def test_conversions_are_plain_calls(self):
        h = handle_of(self.b2)
        runtime.standin_journal_clear()
        self.assertEqual((self.b2.as_double(), self.b2.as_int(), self.b2.as_bool(), self.b2.get_node_content()),
                         (0.0, 0, False, ""))
        self.assertEqual(calls_to(NODE), ["call_000_AsDouble(%d)" % h, "call_000_AsInt(%d)" % h,
                                          "call_000_AsBool(%d)" % h, "call_000_GetNodeContent(%d)" % h])


if __name__ == "__main__":
    unittest.main()
