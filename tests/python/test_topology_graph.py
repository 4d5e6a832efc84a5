"""The graph module velmora.terrik.topology.graph: its delegate tables and
initialisation steps, the node map's collection protocol, the edge-end
star's indexer without a length, the planar graph's consistency test with
its out-lists and clean-up record, and the edge as a chain."""
import ctypes
import gc
import textwrap
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

GRAPH = "velmora.terrik.topology.graph"
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Graph."
DOTNET = "Velmora.Terrik.Topology.Graph."
BTP = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

# Every table of the module, as the .NET side names its delegates, in the
# order they are bound.
BOUND = {
    NS + "PxrCs_OverlayC_B962F3E1": ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum",
                                     "btp_CastAs", "btp_IsAssignable", "btp_GetType"],
    NS + "PxrCs_Edge_FD95F768": ["call_000_InnerLocation", "call_000_OuterLocation", "get_Label"] + BTP,
    NS + "PxrCs_EdgeEnd_320151C8": ["get_Origin", "set_Origin", "get_Destination", "get_Opposite", "get_Edge",
                                    "get_StartCoordinate", "get_EndCoordinate", "get_IsForward", "get_Label"] + BTP,
    NS + "PxrCs_EdgeEndS_E676337E": ["call_000_GetIndexOf", "call_000_EnumerateClockwise",
                                     "call_000_EnumerateCounterClockwise", "call_000_EnumerateClockwiseFrom",
                                     "call_000_EnumerateCounterClockwiseFrom", "get_Node", "get_Coordinate",
                                     "get_Count", "btp_SqGetItem", "btp_SqGetItemNoCheck"] + BTP,
    NS + "PxrCs_Label_10600594": ["call_000_LeftLocation", "call_000_OnLocation", "call_000_RightLocation",
                                  "call_000_IsArea"] + BTP,
    NS + "PxrCs_Node_E66332DD": ["call_000_Location", "get_Coordinate", "get_EdgeEndStar", "get_IsIsolated",
                                 "get_Label"] + BTP,
    NS + "PxrCs_NodeMap_32D215C6": ["call_000_GetNodeAt", "call_001_GetNodeAt", "get_Coordinates"] + BTP,
    NS + "PxrCs_PlanarGr_5AC98684": ["call_000_Build", "call_001_Build", "call_002_Build",
                                     "call_000_IsAreaLabelsConsistent", "call_001_IsAreaLabelsConsistent",
                                     "call_000_GetIntersectionMatrix", "call_000_HasSplittedEdges",
                                     "call_000_ThrowIsNotConsistent", "call_000_SelectOverlay",
                                     "call_000_SelectIntersection", "call_000_SelectUnion",
                                     "call_000_SelectDifference", "call_000_SelectSymDifference",
                                     "call_000_BuildGeometry", "call_000_Relate", "call_000_CompleteLabeling",
                                     "get_Edges", "get_EdgeEnds", "get_Nodes", "get_IntersectorEventsCount"] + BTP,
}

CLASSES = ("Edge", "EdgeEnd", "EdgeEndStar", "Label", "Node", "NodeMap", "PlanarGraph")


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = textwrap.dedent("""
            import velmora.terrik
            g = velmora.terrik.topology.graph
            g.OverlayCode._type_of()
            for name in %r:
                getattr(g, name)._type_of()
            """ % (CLASSES,))
        support.assert_bound_in_order(self, code, BOUND)


G = GRAPH + "."
GRAPH_STEPS = [
    (GRAPH + ":-1003", module_init_text(-1003, GRAPH)),
    # The edge's interface types first, in this order, then the classes.
    (GRAPH + ":-1015", type_init_text(-1015, "velmora.terrik._plexor._generic._IReadOnlyListWrapper_62BB5C86")),
    (GRAPH + ":-1015@velmora.terrik._plexor._interop._IterableWrapper",
     type_init_text(-1015, "velmora.terrik._plexor._interop._IterableWrapper")),
    (GRAPH + ":-1015@velmora.terrik._plexor._generic._IReadOnlyColWrapper_62BB5C86",
     type_init_text(-1015, "velmora.terrik._plexor._generic._IReadOnlyColWrapper_62BB5C86")),
    (GRAPH + ":-1015@" + G + "Edge", type_init_text(-1015, G + "Edge")),
    (GRAPH + ":-1015@" + G + "NodeMap", type_init_text(-1015, G + "NodeMap")),
    (GRAPH + ":-1015@" + G + "PlanarGraph", type_init_text(-1015, G + "PlanarGraph")),
    (GRAPH + ":-1013", type_init_text(-1013, G + "OverlayCode")),
    (GRAPH + ":-1014", type_init_text(-1014, GRAPH, G + "OverlayCode")),
    (GRAPH + ":-1014@" + G + "EdgeEndStar", type_init_text(-1014, GRAPH, G + "EdgeEndStar")),
    (GRAPH + ":-1014@" + G + "PlanarGraph", type_init_text(-1014, GRAPH, G + "PlanarGraph")),
    # The interface sets: the edge's first, then the node map's.
    (GRAPH + ":-1017", type_init_text(-1017, G + "Edge")),
    (GRAPH + ":-1018", type_init_text(-1018, G + "Edge")),
    (GRAPH + ":-1017@" + G + "NodeMap", type_init_text(-1017, G + "NodeMap")),
    (GRAPH + ":-1018@" + G + "NodeMap", type_init_text(-1018, G + "NodeMap")),
    (GRAPH + ":-1016", type_init_text(-1016, G + "Edge")),
    (GRAPH + ":-1016@" + G + "Label", type_init_text(-1016, G + "Label")),
    (GRAPH + ":-1021@" + G + "Edge", type_init_text(-1021, G + "Edge")),
    (GRAPH + ":-1021@" + G + "Node", type_init_text(-1021, G + "Node")),
    (GRAPH + ":-1022@__package__", module_init_text(-1022, GRAPH)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_step_reports_its_code(self):
        for step, report in GRAPH_STEPS:
            with self.subTest(step=step):
                lines = support.import_with_failing_step(step)
                self.assertEqual(lines, [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_the_module_is_the_packages_third_child(self):
        out = support.run_fresh(textwrap.dedent("""
            import sys
            import velmora.terrik
            t = velmora.terrik.topology
            g = t.graph
            print(g.__name__, g.__package__, hasattr(g, "__path__"), "%s" in sys.modules)
            print([n for n in vars(t) if n in ("algorithms", "buffer", "graph")])
            print(sorted(n for n in vars(g) if not n.startswith("__")))
            print(g.OverlayCode.__module__, [(m.name, int(m)) for m in g.OverlayCode])
            """ % GRAPH))
        self.assertEqual(out.returncode, 0, out)
        self.assertEqual(out.stdout.splitlines(), [
            "%s velmora.terrik.topology False False" % GRAPH,
            "['algorithms', 'buffer', 'graph']",
            str(sorted(CLASSES + ("OverlayCode",))),
            "%s [('INTERSECTION', 0), ('UNION', 1), ('DIFFERENCE', 2), ('SYM_DIFFERENCE', 3)]" % GRAPH])


STATUS_PROBES = textwrap.dedent("""
    import velmora.terrik as t
    g = t.topology.graph
    """) + support.CHILD_OUTCOMES + textwrap.dedent("""
    record("edge", lambda: g.Edge._type_of())
    record("node_map", lambda: g.NodeMap._type_of())
    record("graph", lambda: g.PlanarGraph._type_of())
    print(json.dumps(outcomes))
    """)


class TypeStatusTest(unittest.TestCase):
    """The edge repeats the chain's status and its three tables; the node
    map's two generic tables are referenced failures of its own."""

    def test_referenced_failures(self):
        referenced = "one or more refereced type is not initialized"
        chain = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrCs_Chain_B9CAA82D"
        cases = (
            # (missing delegate, the probes it fails, the cause: a table's own text or the chain's)
            (chain + "::get_IsClockwise", ("edge",),
             ["TypeError", support.MISSING_FORMAT % (chain, "get_IsClockwise")]),
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyList_62BB5C86::CountOf", ("edge",),
             ["TypeError", support.MISSING_FORMAT % ("Velmora.Plexor.Generic.SiApiCntReadOnlyList_62BB5C86",
                                                     "CountOf")]),
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_E66332DD::CountOf", ("node_map",),
             ["TypeError", support.MISSING_FORMAT % ("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_E66332DD",
                                                     "CountOf")]),
            ("Velmora.Plexor.Generic.SiApiEnumerable_E66332DD::GetEnumerator", ("node_map",),
             ["TypeError", support.MISSING_FORMAT % ("Velmora.Plexor.Generic.SiApiEnumerable_E66332DD",
                                                     "GetEnumerator")]),
        )
        for missing, failing, cause in cases:
            with self.subTest(missing=missing):
                probes = support.fresh_outcomes(STATUS_PROBES, missing)
                for name, got in probes.items():
                    if name in failing:
                        self.assertEqual(got[:2], ["TypeError", referenced], name)
                        self.assertEqual(got[2][:2], cause, name)
                    else:
                        self.assertEqual(got[0], "ok", (name, got))
        own = NS + "PxrCs_Edge_FD95F768"
        probes = support.fresh_outcomes(STATUS_PROBES, own + "::get_Label")
        self.assertEqual(probes["edge"], ["TypeError", support.MISSING_FORMAT % (own, "get_Label"), None])
        self.assertEqual(probes["node_map"][0], "ok")


class GraphCase(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.terrik, _, cls.mirrant, _ = support.package_modules()
        cls.g = cls.terrik.topology.graph
        cls.runtime = support.generic_runtime()
        support.declare(cls.runtime, (
            ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
            ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
            ("standin_free_handle", None, [ctypes.c_int64]),
        ))

    def tearDown(self):
        self.runtime.standin_reset_rules()

    def new_handle(self, name):
        handle = self.runtime.standin_new_object((DOTNET + name).encode())
        self.assertNotEqual(handle, 0, name)
        return handle

    def wrap(self, cls, handle):
        return cls._reinterpret_obj(self.mirrant.Object(handle))

    def new(self, name):
        return self.wrap(getattr(self.g, name), self.new_handle(name))

    def live(self):
        gc.collect()
        return self.runtime.standin_live_handles()


class NodeMapTest(GraphCase):
    """The node map reads its elements by iteration and checks what it read
    against its length."""

    def node_map(self, count, offset=0):
        handle = self.new_handle("NodeMap")
        for _ in range(count):
            node = self.new_handle("Node")
            self.assertEqual(self.runtime.standin_generic_add_object(handle, node), 0)
            self.runtime.standin_free_handle(node)
        self.assertEqual(self.runtime.standin_generic_set_length_offset(handle, offset), 0)
        return self.wrap(self.g.NodeMap, handle)

    def test_length_copy_repetition_and_concatenation(self):
        m = self.node_map(3)
        nodes = list(m)
        self.assertEqual([type(n) for n in nodes], [self.g.Node] * 3)
        self.assertEqual((len(m), m.length), (3, 3))
        self.assertEqual(len(m.copy()), 3)
        twice = m * 2
        self.assertEqual(len(twice), 6)
        self.assertTrue(all(twice[i] is twice[i + 3] for i in range(3)))
        self.assertEqual(m * 0, [])
        self.assertEqual(m * -3, [])
        self.assertEqual((m + [1])[-1], 1)
        self.assertEqual((m + (1, 2))[-2:], [1, 2])
        self.assertEqual(len(m + m), 6)                     # the iterable branch
        self.assertEqual((m + iter([7]))[-1], 7)
        with self.assertRaises(ValueError) as caught:
            m + 5
        self.assertEqual(str(caught.exception), "argument must be iterable or sequence")
        with self.assertRaises(TypeError):
            m[0]
        with self.assertRaises(TypeError):
            5 + m

    def test_a_count_that_disagrees_with_the_items_returns_no_list(self):
        operations = {"copy": lambda m: m.copy(), "repeat": lambda m: m * 2, "repeat 0": lambda m: m * 0,
                      "list": lambda m: m + [1], "tuple": lambda m: m + (1,), "iterable": lambda m: m + iter([1]),
                      "itself": lambda m: m + m}
        for offset in (1, -1, 3, -3):
            for name, operation in operations.items():
                with self.subTest(offset=offset, operation=name):
                    m = self.node_map(3, offset)
                    self.assertEqual(len(m), max(0, 3 + offset))
                    with self.assertRaises(ValueError) as caught:
                        operation(m)
                    self.assertEqual(str(caught.exception), "the collection was modified during the operation")

    def test_membership_and_count_convert_their_candidate(self):
        m = self.node_map(2)
        first = list(m)[0]
        self.assertTrue(first in m)
        self.assertIs(m.contains(first), True)
        self.assertEqual(m.count(first), 1)
        self.assertFalse(None in m)                         # a null handle, asked of .NET
        other = self.new("Node")
        self.assertFalse(other in m)
        self.assertEqual(m.count(other), 0)
        # The converter's own error, not False.
        for operation in (lambda: 5 in m, lambda: m.contains(5), lambda: m.count(5)):
            with self.assertRaises(TypeError) as caught:
                operation()
            self.assertEqual(str(caught.exception), "can't build Node value from 'int'")

    @support.standin_only("journal")
    def test_a_failing_iteration_keeps_its_error_in_copy_and_is_replaced_in_concatenation(self):
        m = self.node_map(2)
        enumerator = "Velmora.Plexor.Generic.SiApiEnumerator_E66332DD"
        self.runtime.standin_set_raise(enumerator.encode(), b"MoveNext", b"System.InvalidOperationException",
                                       b"gone")
        with self.assertRaises(RuntimeError):
            m.copy()
        with self.assertRaises(RuntimeError):
            m * 3
        with self.assertRaises(ValueError) as caught:
            m + [1]
        self.assertEqual(str(caught.exception), "the collection was modified during the operation")

    def test_get_node_at_takes_two_numbers_or_a_coordinate(self):
        m = self.node_map(0)
        self.assertIs(type(m.get_node_at(1, 2)), self.g.Node)
        coordinate = self.terrik.common.Coordinate(1.0, 2.0)
        self.assertIs(type(m.get_node_at(coordinate=coordinate)), self.g.Node)
        with self.assertRaises(TypeError) as caught:
            m.get_node_at("x")
        self.assertEqual(len(caught.exception.args[0]), 2)


class EdgeEndStarTest(GraphCase):
    """An indexer without a length: the length it is taken to have bounds
    nothing it reads or allocates."""

    def star(self, count):
        name = "Velmora.Test.GraphStar%d" % count
        self.runtime.standin_define_type(name.encode(), (DOTNET + "EdgeEndStar").encode(),
                                         b"System.Collections.ICollection", 0)
        handle = self.runtime.standin_new_object(name.encode())
        ends = []
        for _ in range(count):
            end = self.new_handle("EdgeEnd")
            self.runtime.standin_collection_add_object(handle, end)
            ends.append(end)
        for end in ends:
            self.runtime.standin_free_handle(end)
        return self.wrap(self.g.EdgeEndStar, handle)

    def test_positions_and_their_errors(self):
        star = self.star(3)
        for position in (0, 1, 2):
            self.assertIs(type(star[position]), self.g.EdgeEnd)
        for key, error, text in (
                (3, IndexError, "list index out of range"),
                (2 ** 31, OverflowError, "the index (2147483648) is out of the INT32 range"),
                ("a", TypeError, "list indices must be integers or slices, not str")):
            with self.subTest(key=key):
                with self.assertRaises(error) as caught:
                    star[key]
                self.assertEqual(str(caught.exception), text)
        # A negative index would need the length the star does not report.
        for position in (-1, -2147483647):
            with self.assertRaises(IndexError) as caught:
                star[position]
            self.assertIn("negative index", str(caught.exception))
        with self.assertRaises(TypeError):
            len(star)

    @support.standin_only("journal")
    def test_slices_read_checked_up_to_the_end_and_never_from_the_pretend_length(self):
        star = self.star(3)
        journal = support.class_journal()
        for key, count in ((slice(0, 2), 2), (slice(None), 3), (slice(1, None), 2), (slice(0, 10), 3),
                           (slice(None, None, 2), 2), (slice(5, None), 0), (slice(2, 0), 0)):
            with self.subTest(key=key):
                self.runtime.standin_journal_clear()
                items = star[key]
                self.assertEqual(len(items), count)
                self.assertTrue(all(type(e) is self.g.EdgeEnd for e in items))
                reads = [(e.split("(")[0], int(e.split("(")[1].split(",")[1]))
                         for e in journal.calls_to(NS + "PxrCs_EdgeEndS_E676337E") if e.startswith("btp_SqGet")]
                # At most one read past the end (the checked one that finds
                # it), and only positions a checked read proved reach the
                # unchecked one.
                self.assertLessEqual(len(reads), count + 1, reads)
                self.assertTrue(all(p < 3 for _, p in reads[:-1]), reads)
                self.assertTrue(all(p < 3 for name, p in reads if name == "btp_SqGetItemNoCheck"), reads)
        for key in (slice(-1, None), slice(None, -1), slice(None, None, -1)):
            with self.subTest(key=key):
                with self.assertRaises(IndexError):
                    star[key]

    def test_iteration_and_membership_go_through_the_positions(self):
        star = self.star(3)
        ends = list(star)
        self.assertEqual(len(ends), 3)
        self.assertTrue(ends[1] in star)
        self.assertFalse(self.new("EdgeEnd") in star)
        # No membership slot: `in` compares by equality, so an object of
        # another type is simply not there (no converter runs).
        self.assertFalse(5 in star)
        self.assertEqual(list(self.star(0)), [])

    def test_edge_end_origin(self):
        end = self.new("EdgeEnd")
        end.origin = None
        self.assertIsNone(end.origin)
        with self.assertRaises(TypeError) as caught:
            end.origin = 5
        self.assertEqual(str(caught.exception), "can't build EdgeEndStar value from 'int'")
        with self.assertRaises(TypeError):
            del end.origin
        with self.assertRaises(TypeError) as caught:
            self.star(0).get_index_of(5)
        self.assertEqual(str(caught.exception), "can't build EdgeEnd value from 'int'")


class AreaLabelsConsistencyTest(GraphCase):
    """is_area_labels_consistent: the answer, the two out-lists and the
    clean-up record; every handle comes back owned once."""

    def setUp(self):
        self.graph = self.new("PlanarGraph")

    def test_without_arguments(self):
        self.assertIs(self.graph.is_area_labels_consistent(), False)

    def test_the_out_lists_are_filled(self):
        star, index = [], []
        self.assertIs(self.graph.is_area_labels_consistent(star, index), True)
        self.assertEqual(len(star), 1)
        self.assertIs(type(star[0]), self.g.EdgeEndStar)
        self.assertEqual(index, [0])
        star, index = [None], [7]
        self.graph.is_area_labels_consistent(inconsistent_star=star, geometry_index=index)
        self.assertIs(type(star[0]), self.g.EdgeEndStar)
        self.assertEqual(index, [7])

    def test_a_star_handed_in_comes_back_owned_once(self):
        before = self.live()
        given = self.new("EdgeEndStar")
        star = [given]
        self.graph.is_area_labels_consistent(star, [1])
        back = star[0]
        self.assertIsNot(back, given)
        handles = {support.handle_of(given), support.handle_of(back)}
        self.assertEqual(len(handles), 2)
        self.assertTrue(back == given)                      # the same .NET star
        del given, star
        self.assertEqual(back.count, 0)                     # still its own handle
        del back
        self.assertEqual(self.live(), before)

    def test_the_clean_up_record_is_released_when_the_call_fails(self):
        before = self.live()
        star, index = [None], [-1]
        with self.assertRaises(RuntimeError) as caught:
            self.graph.is_area_labels_consistent(star, index)
        self.assertIn("ArgumentOutOfRangeException", str(caught.exception))
        self.assertEqual((star, index), ([None], [-1]))
        self.assertEqual(self.live(), before)

    def test_no_overload_takes_the_arguments(self):
        for args in (((), []), ([], ()), ([5], []), ([], ["x"]), ([], [2 ** 31])):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    self.graph.is_area_labels_consistent(*args)
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), 2)
                self.assertTrue(all(isinstance(m, str) for m in messages))
        with self.assertRaises(TypeError) as caught:
            self.graph.is_area_labels_consistent((), [])
        self.assertEqual(caught.exception.args[0][1],
                         "argument should be empty list or list contains default value, not 'tuple'")


class PlanarGraphTest(GraphCase):

    def test_build_overloads(self):
        build = self.g.PlanarGraph.build
        self.assertIs(type(build(None)), self.g.PlanarGraph)
        with self.assertRaises(TypeError) as caught:
            build(5)
        self.assertEqual(len(caught.exception.args[0]), 3)

    def test_members_and_their_converters(self):
        graph = self.new("PlanarGraph")
        self.assertIs(type(graph.select_overlay(self.g.OverlayCode.UNION)), self.g.PlanarGraph)
        for call, text in ((lambda: graph.select_overlay(1), "can't build OverlayCode value from 'int'"),
                           (lambda: graph.build_geometry(1), "can't build bool from 'int'")):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(str(caught.exception), text)
        self.assertIs(graph.relate(None), False)
        self.assertIsNone(graph.throw_is_not_consistent("a", "b"))
        self.assertIsInstance(graph.intersector_events_count, int)
        with self.assertRaises(TypeError) as caught:
            self.g.PlanarGraph()
        self.assertEqual(str(caught.exception), "type has no available constructor")


class GraphPartsTest(GraphCase):

    def test_locations_are_members_of_location(self):
        location = self.terrik.topology.Location
        for obj, call in (("Node", lambda n: n.location(0)), ("Label", lambda l: l.left_location(1)),
                          ("Label", lambda l: l.on_location(0)), ("Edge", lambda e: e.inner_location(0)),
                          ("Edge", lambda e: e.outer_location(0))):
            self.assertIs(call(self.new(obj)), location.UNDEFINED)
        with self.assertRaises(TypeError) as caught:
            self.new("Node").location("0")
        self.assertEqual(str(caught.exception), "integer argument expected, got 'str'")

    def test_an_edge_is_a_chain(self):
        edge = self.new("Edge")
        self.assertIsInstance(edge, self.terrik.topology.Chain)
        self.assertEqual((len(edge), edge.length, list(edge), edge[:], edge.copy(), edge * 2), (0, 0, [], [], [], []))
        self.assertIsNone(edge.label)
        self.assertIs(edge.is_closed, False)
        with self.assertRaises(TypeError) as caught:
            5 in edge
        self.assertEqual(str(caught.exception), "can't build Coordinate value from 'int'")


if __name__ == "__main__":
    unittest.main()
