"""The buffer and algorithms modules of the topology package: the option
record and its enumerations, the curve builder, the offset-curve and
simplifier operations and the clipper."""
import unittest

import support
from support import overload_messages

terrik, interop, mirrant, runtime = support.package_modules()
topology = terrik.topology
buffer = terrik.topology.buffer
algorithms = terrik.topology.algorithms
common = terrik.common

OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Buffer.PxrCs_BufferOp_623C24D9"
CURVE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Buffer.PxrCs_CurveBui_74F5C9E5"
OFFSET = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Buffer.PxrCs_OffsetCu_F1395526"
SIMPLIFIER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Buffer.PxrCs_BufferLi_06C18E6B"
CLIPPER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Algorithms.PxrCs_Clipper_8FDE3326"


class BufferOptionsTest(support.HandleBalance):

    def test_the_enumerations(self):
        self.assertEqual([(m.name, int(m)) for m in buffer.BufferJoinStyle], [("ROUND", 0), ("MITER", 1)])
        self.assertEqual([(m.name, int(m)) for m in buffer.BufferEndCapStyle], [("ROUND", 0), ("FLAT", 1)])
        self.assertEqual(buffer.BufferJoinStyle.__module__, "velmora.terrik.topology.buffer")

    def test_enumeration_properties_take_members_only(self):
        options = buffer.BufferOptions()
        handle = support.handle_of(options)
        options.join_style = buffer.BufferJoinStyle.MITER
        self.assertEqual(support.calls_to(OPTIONS), ["set_JoinStyle(%d, 1)" % handle])
        self.assertIs(options.join_style, buffer.BufferJoinStyle.MITER)
        self.assertIs(type(options.end_cap_style), buffer.BufferEndCapStyle)
        for name, enumeration, other in (("join_style", "BufferJoinStyle", buffer.BufferEndCapStyle.FLAT),
                                         ("end_cap_style", "BufferEndCapStyle", buffer.BufferJoinStyle.MITER)):
            for value in (1, None, other):
                with self.subTest(name=name, value=value):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        setattr(options, name, value)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'"
                                     % (enumeration, type(value).__name__ if value is not other
                                        else type(other).__name__))
                    self.assertEqual(support.calls_to(OPTIONS), [])
        answers = support.Answers(runtime)
        answers.queue("Velmora.Terrik.Topology.Buffer.BufferOptions", "get_EndCapStyle", "int", 7)
        with self.assertRaises(ValueError):
            options.end_cap_style

    def test_number_properties(self):
        options = buffer.BufferOptions()
        options.miter_limit = 5
        self.assertIs(type(options.miter_limit), float)
        self.assertEqual(options.miter_limit, 5.0)
        with self.assertRaises(TypeError) as caught:
            options.quadrant_segments = 8.0
        self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
        with self.assertRaises(TypeError) as caught:
            options.miter_limit = "5"
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")
        options.quadrant_segments = 12
        self.assertEqual(options.quadrant_segments, 12)
        runtime.standin_journal_clear()
        for name in ("join_style", "end_cap_style", "quadrant_segments", "miter_limit"):
            with self.subTest(name=name):
                with self.assertRaises(TypeError):
                    delattr(options, name)
        self.assertEqual(support.calls_to(OPTIONS), [])

    def test_construction_and_all_round(self):
        with self.assertRaises(TypeError) as caught:
            buffer.BufferOptions(8)
        self.assertIsInstance(caught.exception.args[0], str)
        runtime.standin_journal_clear()
        rounded = buffer.BufferOptions.all_round(8)
        self.assertIs(type(rounded), buffer.BufferOptions)
        self.assertEqual(support.calls_to(OPTIONS), ["call_000_AllRound(8)"])
        support.Answers(runtime).queue("Velmora.Terrik.Topology.Buffer.BufferOptions", "call_000_AllRound", "null")
        self.assertIsNone(buffer.BufferOptions.all_round(quadrant_segments=4))


class CurveBuilderTest(support.HandleBalance):

    def setUp(self):
        self.builder = buffer.CurveBuilder(8)
        self.handle = support.handle_of(self.builder)
        self.addCleanup(delattr, self, "builder")

    def test_construction(self):
        for args in ((), ("8",), (8, 9)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    buffer.CurveBuilder(*args)
                self.assertIsInstance(caught.exception.args[0], str)

    def test_add_coordinate_overloads(self):
        point = common.Coordinate(1.0, 2.0)
        self.builder.add_coordinate(1, 2)
        self.builder.add_coordinate(point)
        self.builder.add_coordinate(c=point)
        self.assertEqual(support.delegates_called(CURVE),
                         ["call_000_AddCoordinate", "call_001_AddCoordinate", "call_001_AddCoordinate"])
        self.assertEqual(support.calls_to(CURVE)[0], "call_000_AddCoordinate(%d, 1.000000, 2.000000)" % self.handle)
        with self.assertRaises(TypeError) as caught:
            self.builder.add_coordinate("a")
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(overload_messages(self, caught)[1], "can't build Coordinate value from 'str'")

    def test_arc_to_and_the_curve(self):
        end, center = common.Coordinate(2.0, 0.0), common.Coordinate(1.0, 0.0)
        with self.assertRaises(TypeError) as caught:
            self.builder.arc_to(end, center, 1)
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        self.assertIsNone(self.builder.arc_to(end, center, True))
        self.assertEqual(support.delegates_called(CURVE), ["call_000_ArcTo"])
        self.assertIsNone(self.builder.curve)
        support.generic_runtime().standin_free_handle(
            support.generic_runtime().standin_generic_new(b"62BB5C86", support.GENERIC_LIST))
        support.Answers(runtime).queue("Velmora.Terrik.Topology.Buffer.CurveBuilder", "get_Curve", "object",
                                       "System.Collections.Generic.List`1[62BB5C86]")
        self.assertEqual(type(self.builder.curve).__name__, "_ListWrapper_62BB5C86")

    def test_build_circle(self):
        runtime.standin_journal_clear()
        self.assertIsNone(buffer.CurveBuilder.build_circle(common.Coordinate(0.0, 0.0), 10.0, 8))
        self.assertEqual(support.delegates_called(CURVE), ["call_000_BuildCircle"])
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            buffer.CurveBuilder.build_circle(None, 1.0, 8)
        self.assertEqual(str(caught.exception), "can't build Coordinate value from 'NoneType'")
        self.assertEqual(support.calls_to(CURVE), [])


class OffsetAndSimplifyTest(support.HandleBalance):

    def test_offset_curves_choose_by_the_third_argument(self):
        options = buffer.BufferOptions()
        given = support.handle_of(options)
        for name, delegate in (("build_one_side_for_line", "BuildOneSideForLine"),
                               ("build_for_line", "BuildForLine"), ("build_for_ring", "BuildForRing")):
            member = getattr(buffer.OffsetCurveBuilder, name)
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                self.assertIsNone(member(None, 2.0, 8))
                member(None, 2, options)
                # None is no int: the second overload takes it as null options.
                member(None, 2.0, None)
                self.assertEqual(support.calls_to(OFFSET), [
                    "call_000_%s(0, 2.000000, 8, ptr)" % delegate,
                    "call_001_%s(0, 2.000000, %d, ptr)" % (delegate, given),
                    "call_001_%s(0, 2.000000, 0, ptr)" % delegate])
                with self.assertRaises(TypeError) as caught:
                    member(None, 2.0, "8")
                self.assertEqual(overload_messages(self, caught),
                                 ["integer argument expected, got 'str'", "can't build BufferOptions value from 'str'"])
        with self.assertRaises(TypeError) as caught:
            buffer.OffsetCurveBuilder()
        self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_simplifiers_give_chains(self):
        chain = topology.Chain([common.Coordinate(0.0, 0.0), common.Coordinate(1.0, 1.0)])
        given = support.handle_of(chain)
        for name, delegate in (("simplify_inside", "SimplifyInside"), ("simplify_outside", "SimplifyOutside"),
                               ("simplify_left", "SimplifyLeft"), ("simplify_right", "SimplifyRight")):
            member = getattr(buffer.BufferLineSimplifier, name)
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                result = member(chain, 0.5)
                self.assertIs(type(result), topology.Chain)
                self.assertIsNot(result, chain)
                self.assertEqual(support.calls_to(SIMPLIFIER), ["call_000_%s(%d, 0.500000)" % (delegate, given)])
                support.Answers(runtime).queue("Velmora.Terrik.Topology.Buffer.BufferLineSimplifier",
                                               "call_000_" + delegate, "null")
                self.assertIsNone(member(None, 1))
                with self.assertRaises(TypeError) as caught:
                    member([common.Coordinate(0.0, 0.0)], 0.5)
                self.assertEqual(str(caught.exception), "can't build Chain value from 'list'")

    def test_an_edge_is_taken_as_a_chain_and_the_result_is_a_chain(self):
        graph = terrik.topology.graph
        edge = graph.Edge._reinterpret_obj(mirrant.Object(
            runtime.standin_new_object(b"Velmora.Terrik.Topology.Graph.Edge")))
        given = support.handle_of(edge)
        support.Answers(runtime).queue("Velmora.Terrik.Topology.Buffer.BufferLineSimplifier",
                                       "call_000_SimplifyLeft", "object", "Velmora.Terrik.Topology.Graph.Edge")
        result = buffer.BufferLineSimplifier.simplify_left(edge, 0.5)
        self.assertEqual(support.calls_to(SIMPLIFIER), ["call_000_SimplifyLeft(%d, 0.500000)" % given])
        # The declared class, whatever .NET hands back.
        self.assertIs(type(result), topology.Chain)
        self.assertEqual(support.net_type(result), "Velmora.Terrik.Topology.Graph.Edge")
        del result, edge

    def test_offset_curves_take_a_chain(self):
        chain = topology.Chain([common.Coordinate(0.0, 0.0), common.Coordinate(1.0, 1.0)])
        given = support.handle_of(chain)
        buffer.OffsetCurveBuilder.build_for_ring(ring=chain, distance=1.5, quadrant_segments=4)
        self.assertEqual(support.calls_to(OFFSET), ["call_000_BuildForRing(%d, 1.500000, 4, ptr)" % given])
        with self.assertRaises(TypeError) as caught:
            buffer.OffsetCurveBuilder.build_for_line("line", 2.0, 8)
        self.assertEqual(overload_messages(self, caught), ["can't build Chain value from 'str'"] * 2)
        # A read-only list of coordinates comes back as the generic wrapper.
        generic = support.generic_runtime()
        generic.standin_free_handle(generic.standin_generic_new(b"62BB5C86", support.GENERIC_READONLY_LIST))
        support.Answers(runtime).queue("Velmora.Terrik.Topology.Buffer.OffsetCurveBuilder",
                                       "call_000_BuildForLine", "object",
                                       "System.Collections.ObjectModel.ReadOnlyCollection`1[62BB5C86]")
        self.assertEqual(type(buffer.OffsetCurveBuilder.build_for_line(chain, 2.0, 8)).__name__,
                         "_IReadOnlyListWrapper_62BB5C86")

    def test_topology_geometry_buffer_takes_buffer_options(self):
        geometry = topology.TopologyGeometry()
        options = buffer.BufferOptions()
        given = support.handle_of(options)
        geometry.buffer(2, options)
        calls = [c for c in support.journal() if "::call_000_Buffer(" in c]
        self.assertEqual(len(calls), 1)
        self.assertTrue(calls[0].endswith(", 2.000000, %d)" % given), calls)
        with self.assertRaises(TypeError) as caught:
            geometry.buffer(2, "round")
        self.assertEqual(str(caught.exception), "can't build BufferOptions value from 'str'")


class ClipperTest(support.HandleBalance):

    def test_clip(self):
        rectangle = common.BoundingRectangle(0.0, 0.0, 1.0, 1.0)
        chain = topology.Chain([common.Coordinate(0.0, 0.0), common.Coordinate(2.0, 2.0)])
        box, given = support.handle_of(rectangle), support.handle_of(chain)
        self.assertIsNone(algorithms.Clipper.clip(chain, rectangle))
        self.assertIsNone(algorithms.Clipper.clip(input=None, clip_rect=None))
        self.assertEqual(support.calls_to(CLIPPER), ["call_000_Clip(%d, %d, ptr)" % (given, box),
                                                     "call_000_Clip(0, 0, ptr)"])
        with self.assertRaises(TypeError) as caught:
            algorithms.Clipper.clip(chain, "rect")
        self.assertEqual(str(caught.exception), "can't build BoundingRectangle value from 'str'")
        with self.assertRaises(TypeError) as caught:
            algorithms.Clipper.clip(rectangle, rectangle)
        self.assertEqual(str(caught.exception),
                         "can't build Chain value from 'velmora.terrik.common.BoundingRectangle'")
        # The pieces come back as a read-only list of chains.
        generic = support.generic_runtime()
        generic.standin_free_handle(generic.standin_generic_new(b"B9CAA82D", support.GENERIC_READONLY_LIST))
        support.Answers(runtime).queue("Velmora.Terrik.Topology.Algorithms.Clipper", "call_000_Clip", "object",
                                       "System.Collections.ObjectModel.ReadOnlyCollection`1[B9CAA82D]")
        pieces = algorithms.Clipper.clip(chain, rectangle)
        self.assertEqual(type(pieces).__name__, "_IReadOnlyListWrapper_B9CAA82D")
        self.assertEqual(len(pieces), 0)
        del pieces


class StaticClassesTest(support.StaticClassChecks, unittest.TestCase):
    module = "velmora.terrik.topology.buffer"
    classes = {"BufferLineSimplifier": SIMPLIFIER}

    def other_wrapper(self):
        return buffer.BufferOptions()


class ClipperStaticTest(support.StaticClassChecks, unittest.TestCase):
    module = "velmora.terrik.topology.algorithms"
    classes = {"Clipper": CLIPPER}

    def other_wrapper(self):
        return buffer.BufferOptions()


if __name__ == "__main__":
    unittest.main()
