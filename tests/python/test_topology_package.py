"""The package velmora.terrik.topology: the delegates each of its classes and
enumerations binds, in order; a chain as a read-only list of its
coordinates; the out-list of IntersectionMatrix.is_valid_pattern (a store
that fails, the message owned once); ChainSegment as a value type; the
package's attributes, markers and TypeRegistry names; and every step of its
initialisation failing, each in a fresh interpreter."""
import ctypes
import sys
import textwrap
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
top = None
runtime = None
Coordinate = None

TOPOLOGY = "velmora.terrik.topology"
T = TOPOLOGY + "."
NET = "Velmora.Terrik.Topology."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology."
INTEROP = "velmora.terrik._plexor._interop."
GENERIC = "velmora.terrik._plexor._generic."

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
               "btp_IsAssignable", "btp_GetType"]

# name -> (interop type, its delegates in binding order)
BOUND = {
    "TopologyGeometry": (NS + "PxrCs_Topology_EF88FE1E", [
        "ctor_000_TopologyGeometry", "call_000_IsExteriorRing", "call_000_AddLineString",
        "call_000_AddPolygonExteriorRing", "call_000_AddPolygonInteriorRing", "call_000_AddPoint",
        "call_000_HasValidRingsNesting", "call_000_GetIntersections", "call_000_Buffer", "get_ExteriorRings",
        "get_InteriorRings", "get_Lines", "get_Points"] + FAMILY),
    "TopologyException": (NS + "PxrCs_Topology_DA728E06", [
        "ctor_000_TopologyException", "ctor_001_TopologyException"] + FAMILY),
    "Chain": (NS + "PxrCs_Chain_B9CAA82D", [
        "ctor_000_Chain", "ctor_001_Chain", "ctor_002_Chain", "call_000_ComputeIsClockwise",
        "call_000_SegmentAt", "call_000_Locate", "call_000_TakeCoordinatesDangerous", "get_StartCoordinate",
        "get_EndCoordinate", "get_SegmentsCount", "get_IsClosed", "get_IsClockwise"] + FAMILY),
    "ChainSegment": (NS + "PxrCs_ChainSeg_5A16B857", [
        "ctor_000_ChainSegment", "call_000_Contains", "call_000_IsSubsequentTo", "call_000_Equals", "get_C1",
        "get_C2", "get_Chain", "get_IsUpward", "get_Index"] + FAMILY),
    "ContainmentTree": (NS + "PxrCs_Containm_20EC7086", [
        "ctor_000_ContainmentTree", "call_000_GetTreeNodeOf", "get_IsValid", "get_TopLevelNodes",
        "get_Nodes"] + FAMILY),
    "ContainmentTreeNode": (NS + "PxrCs_Containm_604FE355", ["get_Chain", "get_Children", "get_Depth"] + FAMILY),
    "CoordinateExtensions": (NS + "PxrCs_Coordina_9CC9C09C", [
        "call_000_IsOnSegment", "call_000_IsInsideBoundingBox", "call_000_DistanceTo", "call_000_GetOrientation",
        "btp_TypeOf"]),
    "Intersection": (NS + "PxrCs_Intersec_F9DFB34C", [
        "get_IntersectionType", "get_HasSegment2", "get_Segment1", "get_Segment2", "get_Chain1", "get_Chain2",
        "get_Coordinate", "get_EndCoordinate"] + FAMILY),
    "IntersectionMatrix": (NS + "PxrCs_Intersec_EAD870D2", [
        "ctor_000_IntersectionMatrix", "ctor_001_IntersectionMatrix", "call_000_IsValidPattern",
        "call_000_Matches", "call_000_IncreaseCanChangeMatches", "call_000_Get", "call_000_Set",
        "call_000_SetAtLeast"] + FAMILY),
    "IntersectionMatrixDimension": (NS + "PxrCs_Intersec_AA3558BF", ENUM_FAMILY),
    "IntersectionType": (NS + "PxrCs_Intersec_4147B2FC", ENUM_FAMILY),
    "Location": (NS + "PxrCs_Location_F1D33851", ENUM_FAMILY),
    "Orientation": (NS + "PxrCs_Orientat_E29C2635", ENUM_FAMILY),
}

ENUMERATIONS = ["IntersectionMatrixDimension", "IntersectionType", "Location", "Orientation"]
CLASSES = ["Chain", "ChainSegment", "ContainmentTree", "ContainmentTreeNode", "CoordinateExtensions",
           "Intersection", "IntersectionMatrix", "TopologyException", "TopologyGeometry"]
CHAIN_INTERFACES = ["_IReadOnlyListWrapper_62BB5C86", "_IterableWrapper_62BB5C86", "_IReadOnlyColWrapper_62BB5C86"]

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)

CHAIN = NET + "Chain"
MATRIX = NET + "IntersectionMatrix"
MATRIX_INTEROP = BOUND["IntersectionMatrix"][0]
CHAIN_INTEROP = BOUND["Chain"][0]


def setUpModule():
    global terrik, top, runtime, Coordinate
    terrik, _, _, runtime = support.package_modules()
    top = terrik.topology
    Coordinate = terrik.common.Coordinate


def journal():
    return support.Journal(runtime)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        # The casting members check the status, which binds the table.
        code = "import velmora.terrik as t\n" + "".join(
            "t.topology.%s._type_of()\n" % name for name in BOUND)
        support.assert_bound_in_order(self, code, dict(BOUND.values()))


TABLE_PROBES = textwrap.dedent("""
    import velmora.terrik as t
    top = t.topology
    c = t.common.Coordinate(0.0, 0.0)
    """) + support.CHILD_OUTCOMES + textwrap.dedent("""
    record("chain", lambda: top.Chain([]))
    record("clockwise", lambda: top.Chain.compute_is_clockwise([]))
    record("chain_cast", lambda: top.Chain._cast_to(None))
    record("chain_argument", lambda: top.TopologyGeometry().add_line_string(t.common.BoundingRectangle()))
    record("segment", lambda: top.ChainSegment())
    record("matrix", lambda: top.IntersectionMatrix())
    record("pattern", lambda: top.IntersectionMatrix.is_valid_pattern(None, []))
    record("extensions", lambda: top.CoordinateExtensions.distance_to(c, c, c))
    record("location", lambda: top.Location._type_of())
    print(json.dumps(outcomes))
    """)
GENERIC_TABLE = "Velmora.Plexor.Generic.SiApi%s_62BB5C86"


class FailedTableTest(unittest.TestCase):

    def test_each_table_fails_its_own_members(self):
        chain = ("chain", "clockwise", "chain_cast", "chain_argument")
        cases = (
            (CHAIN_INTEROP, "get_IsClockwise", chain),
            (BOUND["ChainSegment"][0], "get_Index", ("segment",)),
            (MATRIX_INTEROP, "call_000_SetAtLeast", ("matrix", "pattern")),
            (BOUND["CoordinateExtensions"][0], "call_000_GetOrientation", ("extensions",)),
            (BOUND["Location"][0], "btp_GetType", ("location",)),
        )
        for interop, delegate, failing in cases:
            with self.subTest(delegate=delegate):
                probes = support.fresh_outcomes(TABLE_PROBES, "%s::%s" % (interop, delegate))
                for name, got in probes.items():
                    if name in failing:
                        self.assertEqual(got, ["TypeError", support.MISSING_FORMAT % (interop, delegate), None], name)
                    else:
                        self.assertEqual(got[0], "ok" if name != "chain_argument" else "TypeError", (name, got))

    def test_a_generic_table_of_a_chain_is_a_referenced_failure(self):
        for table, delegate in (("CntReadOnlyList", "CountOf"), ("CntReadOnlyCollection", "SqLength"),
                                ("Enumerable", "GetEnumerator")):
            interop = GENERIC_TABLE % table
            with self.subTest(table=interop):
                probes = support.fresh_outcomes(TABLE_PROBES, "%s::%s" % (interop, delegate))
                for name in ("chain", "clockwise", "chain_cast"):
                    self.assertEqual(probes[name], ["TypeError", "one or more refereced type is not initialized",
                                                    ["TypeError", support.MISSING_FORMAT % (interop, delegate)]],
                                     name)
                self.assertEqual(probes["matrix"][0], "ok")


class ChainListTest(unittest.TestCase):

    def setUp(self):
        self.points = [Coordinate(1.0, 2.0), Coordinate(3.0, 4.0), Coordinate(5.0, 6.0)]
        self.chain = top.Chain(self.points)

    def xs(self, items):
        return [c.x for c in items]

    def test_length_and_indexing(self):
        chain = self.chain
        self.assertEqual((len(chain), chain.length), (3, 3))
        self.assertEqual([chain[i].x for i in (0, 1, 2, -1, -3)], [1.0, 3.0, 5.0, 5.0, 1.0])
        self.assertIs(type(chain[0]), Coordinate)
        for index in (3, -4):
            with self.subTest(index=index), self.assertRaisesRegex(IndexError, "^list index out of range$"):
                chain[index]
        with self.assertRaisesRegex(OverflowError, r"^the index \(1099511627776\) is out of the INT32 range$"):
            chain[2 ** 40]
        with self.assertRaisesRegex(TypeError, "^list indices must be integers or slices, not str$"):
            chain["a"]

    def test_slices_are_new_python_lists(self):
        chain = self.chain
        for selection, expected in ((slice(None), [1.0, 3.0, 5.0]), (slice(1, None), [3.0, 5.0]),
                                    (slice(None, None, -1), [5.0, 3.0, 1.0]), (slice(None, None, 2), [1.0, 5.0]),
                                    (slice(-2, None), [3.0, 5.0]), (slice(5, 9), []), (slice(2, 1), [])):
            with self.subTest(selection=selection):
                got = chain[selection]
                self.assertIs(type(got), list)
                self.assertEqual(self.xs(got), expected)

    def test_iteration_contains_index_count(self):
        chain = self.chain
        iterator = iter(chain)
        self.assertEqual(type(iterator).__name__, "_IterWrapper_62BB5C86")
        self.assertEqual(self.xs(iterator), [1.0, 3.0, 5.0])
        self.assertIn(Coordinate(3.0, 4.0), chain)
        self.assertNotIn(Coordinate(9.0, 9.0), chain)
        self.assertTrue(chain.contains(Coordinate(5.0, 6.0)))
        self.assertEqual(chain.index(Coordinate(5.0, 6.0)), 2)
        self.assertEqual(chain.count(Coordinate(1.0, 2.0)), 1)
        with self.assertRaisesRegex(ValueError, "^value is not in list$"):
            chain.index(Coordinate(9.0, 9.0))

    def test_an_element_of_another_type_raises_the_converters_error(self):
        # Not False, as a Python list would answer: the departure is kept.
        for probe in (lambda: 5 in self.chain, lambda: self.chain.contains(None),
                      lambda: self.chain.count("a")):
            with self.assertRaises(TypeError) as caught:
                probe()
            self.assertRegex(str(caught.exception), r"^can't build Coordinate value from '(int|NoneType|str)'$")

    def test_copy_concatenation_repetition(self):
        chain = self.chain
        self.assertEqual(self.xs(chain.copy()), [1.0, 3.0, 5.0])
        self.assertIs(type(chain.copy()), list)
        joined = chain + (Coordinate(7.0, 8.0),)
        self.assertEqual(self.xs(joined), [1.0, 3.0, 5.0, 7.0])
        self.assertEqual(self.xs(chain * 2), [1.0, 3.0, 5.0] * 2)
        self.assertEqual(chain * -1, [])

    def test_no_item_assignment_or_deletion(self):
        with self.assertRaises(TypeError):
            self.chain[0] = Coordinate(0.0, 0.0)
        with self.assertRaises(TypeError):
            del self.chain[0]

    def test_constructor_overloads(self):
        log = journal()
        runtime.standin_journal_clear()
        top.Chain(self.chain)
        top.Chain(other=self.chain)
        top.Chain([])
        top.Chain(())
        calls = [c.split("(")[0] for c in log.calls_to(CHAIN_INTEROP) if c.startswith("ctor_")]
        self.assertEqual(calls, ["ctor_000_Chain", "ctor_002_Chain", "ctor_000_Chain", "ctor_000_Chain"])
        self.assertEqual(len(top.Chain(other=self.chain)), 3)
        self.assertEqual(len(top.Chain(())), 0)
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            top.Chain(None)  # the stand-in's .NET side refuses a null list
        self.assertEqual(log.calls_to(CHAIN_INTEROP)[:1], ["ctor_000_Chain({0,0})"])
        with self.assertRaises(TypeError) as caught:
            top.Chain(5)
        self.assertEqual(caught.exception.args, ([
            "can't build IReadOnlyList value from 'int'", "can't build Array value from 'int'",
            "can't build Chain value from 'int'"],))

    def test_interface_sets_and_markers(self):
        generic = terrik._plexor._generic
        expected = {getattr(generic, name) for name in CHAIN_INTERFACES} | {terrik._plexor._interop._IterableWrapper}
        self.assertEqual(top.Chain._additional_interfaces, expected)
        self.assertEqual(top.Chain._implicit_interfaces, expected)
        self.assertIsNone(top.Chain._velmora_clr_host)
        self.assertIsNone(top.Chain._velmora_clr_castable_obj)

    def test_segment_at_checks_the_int32_range_before_dotnet(self):
        runtime.standin_journal_clear()
        with self.assertRaises(OverflowError):
            self.chain.segment_at(2 ** 31)
        self.assertEqual(journal().calls_to(CHAIN_INTEROP), [])


class IsValidPatternTest(unittest.TestCase):

    def calls(self):
        return [c for c in journal().calls_to(MATRIX_INTEROP) if c.startswith("call_000_IsValidPattern")]

    def test_the_message_goes_into_item_0(self):
        for given in ([], [None], ["handed in"]):
            with self.subTest(given=given):
                out = list(given)
                self.assertIs(top.IntersectionMatrix.is_valid_pattern("T*F**FFF*", out), False)
                self.assertEqual(out, [""])

    def test_a_str_item_0_is_handed_in(self):
        runtime.standin_journal_clear()
        top.IntersectionMatrix.is_valid_pattern(None, ["reason"])
        top.IntersectionMatrix.is_valid_pattern("p", [])
        calls = self.calls()
        self.assertEqual(len(calls), 2)
        self.assertIn('"reason"', calls[0])
        self.assertNotIn('"reason"', calls[1])

    def test_refused_out_lists(self):
        cases = (((), "argument should be empty list or list contains default value, not 'tuple'"),
                 ([5], "can't build String from 'int'"),
                 (None, "argument should be empty list or list contains default value, not 'NoneType'"))
        for out, message in cases:
            with self.subTest(out=out), self.assertRaises(TypeError) as caught:
                top.IntersectionMatrix.is_valid_pattern("p", out)
            self.assertEqual(str(caught.exception), message)

    def test_an_error_of_the_call_leaves_the_list_unchanged(self):
        answers = support.Answers(runtime)
        self.addCleanup(runtime.standin_reset_rules)
        answers.queue(MATRIX, "call_000_IsValidPattern", "raise", ("System.ArgumentException", "bad"))
        out = ["before"]
        with self.assertRaisesRegex(RuntimeError, "bad"):
            top.IntersectionMatrix.is_valid_pattern("p", out)
        self.assertEqual(out, ["before"])

    def test_the_answer_is_returned(self):
        answers = support.Answers(runtime)
        self.addCleanup(runtime.standin_reset_rules)
        answers.queue(MATRIX, "call_000_IsValidPattern", "bool", True)
        self.assertIs(top.IntersectionMatrix.is_valid_pattern("p", []), True)

    def test_the_message_is_owned_once(self):
        # The stand-in hands back the empty str, a shared object whose count
        # shows a second release.
        before = sys.getrefcount("")
        for _ in range(50):
            top.IntersectionMatrix.is_valid_pattern("p", [])
        self.assertEqual(sys.getrefcount(""), before)

    def test_a_failing_store_releases_the_message_once(self):
        # With allocations failing, storing into a non-empty list needs none
        # (the control) and appending to an empty one fails: the store is the
        # failing step, and the message it consumed is not released again.
        code = textwrap.dedent("""
            import sys
            try:
                import _testcapi
                _testcapi.set_nomemory
            except (ImportError, AttributeError):
                print("unavailable")
                raise SystemExit
            import velmora.terrik as t
            check = t.topology.IntersectionMatrix.is_valid_pattern
            check(None, [])

            def attempt(out):
                args = (None, out)
                before = sys.getrefcount("")
                try:
                    _testcapi.set_nomemory(0)
                    try:
                        check(*args)
                    finally:
                        _testcapi.remove_mem_hooks()
                except MemoryError:
                    return "MemoryError", out, sys.getrefcount("") - before
                return "stored", out, sys.getrefcount("") - before

            control = attempt([None])
            if control[0] != "stored":
                print("unavailable")
                raise SystemExit
            print(control)
            print(attempt([]))
            """)
        result = support.run_fresh(code)
        self.assertEqual(result.returncode, 0, result)
        if result.stdout.strip() == "unavailable":
            self.skipTest("allocation failures cannot be made here")
        # From 3.12 on the empty str is immortal: its count no longer moves,
        # and a second release could not free it either.
        kept = 1 if sys.version_info < (3, 12) else 0
        self.assertEqual(result.stdout.splitlines(), ["('stored', [''], %d)" % kept, "('MemoryError', [], 0)"])


class ChainSegmentTest(unittest.TestCase):

    def test_a_value_type(self):
        self.assertIs(top.ChainSegment._velmora_clr_host, Ellipsis)
        self.assertIsNone(top.ChainSegment._velmora_clr_castable_obj)
        segment = top.ChainSegment()
        log = journal()
        runtime.standin_journal_clear()
        hash(segment)
        repr(segment)
        segment == top.ChainSegment()
        entries = log.entries()
        self.assertTrue(any("GetHashOfStc(" in e for e in entries), entries)
        self.assertTrue(any("ToStringOfStc(" in e for e in entries), entries)
        self.assertTrue(any("IsEqualsOfStc(" in e for e in entries), entries)

    def test_constructor_and_converter(self):
        with self.assertRaises(TypeError):
            top.ChainSegment(1)
        segment = top.ChainSegment()
        with self.assertRaisesRegex(TypeError, r"^can't build ChainSegment value from 'NoneType'$"):
            segment.equals(None)
        runtime.standin_journal_clear()
        segment.equals(top.ChainSegment())
        call = [c for c in journal().calls_to(BOUND["ChainSegment"][0]) if c.startswith("call_000_Equals")]
        self.assertEqual(len(call), 1)
        self.assertIn("{1,", call[0])  # a value-type HandleArg

    def test_results_are_new_segments(self):
        chain = top.Chain([Coordinate(0.0, 0.0), Coordinate(1.0, 1.0)])
        first, second = chain.segment_at(0), chain.segment_at(0)
        self.assertIs(type(first), top.ChainSegment)
        self.assertIsNot(first, second)

    def test_casts_take_any_wrapper_as_a_handle_argument(self):
        chain = top.Chain([])
        runtime.standin_journal_clear()
        top.ChainSegment._cast_as(chain)
        casts = [c for c in journal().calls_to(BOUND["ChainSegment"][0]) if c.startswith("btp_CastAs")]
        self.assertEqual(len(casts), 1)
        self.assertIn("{0,", casts[0])
        self.assertIs(top.ChainSegment._is_assignable(5), False)


class PackageTest(unittest.TestCase):

    def test_attributes_in_order(self):
        names = [n for n in vars(top) if not n.startswith("__")]
        self.assertEqual(names, ["algorithms", "buffer", "graph"] + ENUMERATIONS + CLASSES)
        self.assertEqual(top.__package__, TOPOLOGY)
        self.assertEqual(top.__path__, [])
        self.assertIs(type(top.__path__), list)
        self.assertNotIn(TOPOLOGY + ".graph", sys.modules)
        self.assertNotIn(TOPOLOGY, sys.modules)

    def test_markers(self):
        for name in CLASSES:
            with self.subTest(name=name):
                cls = getattr(top, name)
                self.assertEqual(cls.__module__, TOPOLOGY)
                self.assertIs(cls.__dict__["_velmora_clr_host"], Ellipsis if name == "ChainSegment" else None)
                self.assertIsNone(cls.__dict__["_velmora_clr_castable_obj"])
                self.assertEqual("_additional_interfaces" in cls.__dict__, name == "Chain")

    def test_enumerations(self):
        import enum
        D = top.IntersectionMatrixDimension
        self.assertTrue(issubclass(D, enum.IntFlag))
        for name in ENUMERATIONS[1:]:
            self.assertTrue(issubclass(getattr(top, name), enum.IntEnum))
        # Every name in declared order, the combined members included.
        self.assertEqual([(name, int(m)) for name, m in D.__members__.items()],
                         [("NO_DIMENSION", 1), ("POINT_DIMENSION", 2), ("LINE_DIMENSION", 4),
                          ("AREA_DIMENSION", 8), ("ANY_DIMENSION", 14), ("IRRELEVANT", 15)])
        self.assertEqual(int(D.POINT_DIMENSION | D.LINE_DIMENSION), 6)
        self.assertIsInstance(D.POINT_DIMENSION | D.LINE_DIMENSION, D)
        self.assertEqual([(m.name, m.value) for m in top.Location],
                         [("UNDEFINED", 0), ("EXTERIOR", 1), ("BOUNDARY", 2), ("INTERIOR", 3)])
        self.assertEqual([(m.name, m.value) for m in top.IntersectionType],
                         [("SEGMENT_WITH_SEGMENT", 0), ("SEGMENT_WITH_SEGMENT_OVERLAPPING", 1),
                          ("SEGMENT_WITH_POINT", 2)])
        self.assertEqual([(m.name, m.value) for m in top.Orientation],
                         [("COLLINEAR", 0), ("CLOCKWISE", 1), ("COUNTER_CLOCKWISE", 2)])
        for name in ENUMERATIONS:
            self.assertEqual(getattr(top, name).__module__, TOPOLOGY)
        self.assertIs(top.Location(3), top.Location.INTERIOR)

    def test_enumeration_arguments_and_results(self):
        D = top.IntersectionMatrixDimension
        matrix = top.IntersectionMatrix()
        runtime.standin_journal_clear()
        self.assertIsNone(matrix.set(top.Location.INTERIOR, top.Location.BOUNDARY,
                                     D.POINT_DIMENSION | D.LINE_DIMENSION))
        call = [c for c in journal().calls_to(MATRIX_INTEROP) if c.startswith("call_000_Set(")]
        self.assertEqual(len(call), 1)
        self.assertTrue(call[0].endswith(", 3, 2, 6)"), call[0])
        for args, text in (((3, 2), "can't build Location value from 'int'"),
                           ((top.Location.INTERIOR, top.Location.BOUNDARY, 2),
                            "can't build IntersectionMatrixDimension value from 'int'")):
            with self.subTest(args=args), self.assertRaises(TypeError) as caught:
                (matrix.get if len(args) == 2 else matrix.set)(*args)
            self.assertEqual(str(caught.exception), text)
        answers = support.Answers(runtime)
        self.addCleanup(runtime.standin_reset_rules)
        answers.queue(NET + "CoordinateExtensions", "call_000_GetOrientation", "int", 2)
        c = Coordinate(0.0, 0.0)
        self.assertIs(top.CoordinateExtensions.get_orientation(c, c, c), top.Orientation.COUNTER_CLOCKWISE)

    def test_classes_are_registered_under_their_net_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type.
        support.declare(runtime, EXTRA_PROTOTYPES)
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for name in CLASSES:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((NET + name).encode()))
        from velmora import mirrant
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual([type(item) for item in items], [getattr(top, name) for name in CLASSES])
        del items, wrapper


class ArgumentEdgeCaseTest(unittest.TestCase):
    """The refusals of the converters and overload lists, before .NET."""

    def test_refusals(self):
        g = top.TopologyGeometry()
        c = Coordinate(0.0, 0.0)
        matrix = top.IntersectionMatrix()
        no_args = "function takes at most 0 arguments (1 given)"
        cases = (
            (lambda: top.TopologyException(1), [no_args, "can't build String from 'int'"]),
            (lambda: top.IntersectionMatrix(5), [no_args, "can't build String from 'int'"]),
            (lambda: top.TopologyGeometry(1), None),
            (lambda: g.buffer("1", None), "numeric argument expected, got 'str'"),
            (lambda: g.add_point(None), "can't build Coordinate value from 'NoneType'"),
            (lambda: g.add_line_string(5), "can't build Chain value from 'int'"),
            (lambda: top.ContainmentTree(5), "can't build IEnumerable value from 'int'"),
            (lambda: top.ContainmentTree(top.TopologyGeometry()), "can't build IEnumerable value from "
                                                                 "'velmora.terrik.topology.TopologyGeometry'"),
            (lambda: matrix.matches(5), "can't build IntersectionMatrix value from 'int'"),
            (lambda: top.ContainmentTreeNode(), "type has no available constructor"),
            (lambda: top.CoordinateExtensions(), "type has no available constructor"),
            (lambda: top.Intersection(), "type has no available constructor"),
            (lambda: top.CoordinateExtensions._reinterpret_obj(g),
             "cannot convert from  'velmora.terrik.topology.TopologyGeometry' to "
             "'velmora.terrik.topology.CoordinateExtensions'"),
            (lambda: top.CoordinateExtensions.distance_to(c=c, p1=c, p2=c), None),
        )
        for index, (call, expected) in enumerate(cases):
            with self.subTest(case=index), self.assertRaises(TypeError) as caught:
                call()
            if isinstance(expected, list):
                # The argument-free overload's message is the interpreter's own.
                (messages,) = caught.exception.args
                self.assertEqual(len(messages), len(expected))
                self.assertIn("argument", messages[0])
                self.assertEqual(messages[1:], expected[1:])
            elif expected is not None:
                self.assertEqual(str(caught.exception), expected)

    def test_nulls_reach_dotnet(self):
        g = top.TopologyGeometry()
        interop = BOUND["TopologyGeometry"][0]
        runtime.standin_journal_clear()
        self.assertIsNone(g.add_line_string(None))
        self.assertIs(g.is_exterior_ring(None), False)
        g.buffer(1, None)
        calls = journal().calls_to(interop)
        self.assertTrue(calls[0].startswith("call_000_AddLineString(") and calls[0].endswith(", 0)"), calls)
        self.assertTrue(calls[1].startswith("call_000_IsExteriorRing(") and calls[1].endswith(", 0)"), calls)
        self.assertTrue(calls[2].startswith("call_000_Buffer(") and calls[2].endswith(", 1.000000, 0)"), calls)
        self.assertIsInstance(top.ContainmentTree([top.Chain([])]), top.ContainmentTree)
        self.assertIsInstance(top.IntersectionMatrix(None), top.IntersectionMatrix)
        self.assertIs(top.IntersectionMatrix().matches(None), False)

    def test_exception_message_none_is_a_null_string(self):
        # None is a message: the second overload, with a null string where
        # an empty message is a string of its own.
        interop = BOUND["TopologyException"][0]
        for args, kwargs, entry in (((None,), {}, "ctor_001_TopologyException(null)"),
                                    ((), {"message": None}, "ctor_001_TopologyException(null)"),
                                    (("",), {}, 'ctor_001_TopologyException("")'),
                                    ((), {}, "ctor_000_TopologyException()")):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                self.assertIs(type(top.TopologyException(*args, **kwargs)), top.TopologyException)
                self.assertEqual(journal().calls_to(interop), [entry])

    def test_the_static_class(self):
        c = Coordinate(0.0, 0.0)
        statics = top.CoordinateExtensions
        self.assertEqual(statics.distance_to(c=c, l1=c, l2=c), 0.0)
        self.assertIs(statics.is_on_segment(c=c, p1=c, p2=c), False)
        self.assertIs(statics.is_inside_bounding_box(c=c, p1=c, p2=c), False)
        self.assertEqual(statics._cast_to(c).status, 0)
        self.assertIs(statics._is_assignable(c), False)


STEPS = [
    (TOPOLOGY + ":-1003", module_init_text(-1003, TOPOLOGY)),
    (TOPOLOGY + ":-1002@" + T + "algorithms", module_init_text(-1002, TOPOLOGY, T + "algorithms")),
    (TOPOLOGY + ":-1002@" + T + "buffer", module_init_text(-1002, TOPOLOGY, T + "buffer")),
    (TOPOLOGY + ":-1002@" + T + "graph", module_init_text(-1002, TOPOLOGY, T + "graph")),
    # The interface types of Chain are readied first, in this order.
    (TOPOLOGY + ":-1015", type_init_text(-1015, GENERIC + "_IReadOnlyListWrapper_62BB5C86")),
    (TOPOLOGY + ":-1015@" + GENERIC + "_IterableWrapper_62BB5C86",
     type_init_text(-1015, GENERIC + "_IterableWrapper_62BB5C86")),
    (TOPOLOGY + ":-1015@" + INTEROP + "_IterableWrapper", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (TOPOLOGY + ":-1015@" + GENERIC + "_IReadOnlyColWrapper_62BB5C86",
     type_init_text(-1015, GENERIC + "_IReadOnlyColWrapper_62BB5C86")),
] + [(TOPOLOGY + ":-1015@" + T + name, type_init_text(-1015, T + name)) for name in CLASSES] + [
    (TOPOLOGY + ":-1013", type_init_text(-1013, T + "IntersectionMatrixDimension")),
] + [(TOPOLOGY + ":-1013@" + T + name, type_init_text(-1013, T + name)) for name in ENUMERATIONS] + [
    # Enumerations are added before the first class.
    (TOPOLOGY + ":-1014", type_init_text(-1014, TOPOLOGY, T + "IntersectionMatrixDimension")),
] + [(TOPOLOGY + ":-1014@" + T + name, type_init_text(-1014, TOPOLOGY, T + name))
     for name in ENUMERATIONS + CLASSES] + [
    (TOPOLOGY + ":-1017", type_init_text(-1017, T + "Chain")),
    (TOPOLOGY + ":-1018", type_init_text(-1018, T + "Chain")),
    (TOPOLOGY + ":-1016", type_init_text(-1016, T + "Chain")),
] + [(TOPOLOGY + ":-1016@" + T + name, type_init_text(-1016, T + name)) for name in CLASSES] + [
] + [(TOPOLOGY + ":-1021@" + T + name, type_init_text(-1021, T + name)) for name in CLASSES] + [
    (TOPOLOGY + ":-1022", module_init_text(-1022, TOPOLOGY)),
    (TOPOLOGY + ":-1022@__package__", module_init_text(-1022, TOPOLOGY)),
    (TOPOLOGY + ":-1022@__path__", module_init_text(-1022, TOPOLOGY)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def check(self, step, report):
        self.assertEqual(support.import_with_failing_step(step),
                         [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_each_step(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.check(step, report)

    def test_the_other_classes_have_no_interface_sets(self):
        for code in ("-1017", "-1018"):
            for name in CLASSES[1:]:
                with self.subTest(code=code, name=name):
                    self.assertEqual(support.import_with_failing_step(
                        "%s:%s@%s%s" % (TOPOLOGY, code, T, name)), ["imported"])


if __name__ == "__main__":
    unittest.main()
