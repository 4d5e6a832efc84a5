"""The members of velmora.terrik.labeling and velmora.terrik.labeling.line:
the value type Tetragon, the positions with a base in another module, the
interfaces ILabelStyle and IAlongLinePlacer whose instances only casts and
results make, the argument refusals and the nulls that reach .NET, and
accumulate_candidates, which hands a Python list or sequence of candidates
to .NET as itself, whose items .NET reads (a wrong one fails the call)."""
import ctypes
import unittest

import support

terrik = None
lab = None
line = None
common = None
runtime = None

NET = "Velmora.Terrik.Labeling."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Labeling."
NS_LINE = NS + "PxrNs_Line."
TETRAGON = NS + "PxrCs_Tetragon_8312B58E"
LABEL = NS + "PxrCs_Label_4DADCCC0"
STYLE = NS + "PxrCs_ILabelSt_53D452C6"
PLACER = NS + "PxrCs_LabelsPl_DF99156D"
INDEX = NS + "PxrCs_LabelsIn_B8F2321E"
POSITION = NS + "PxrCs_LabelPos_7C72DEFA"
INTERSECTOR = NS + "PxrCs_LabelPos_24F498EC"
CURVED = NS_LINE + "PxrCs_CurvedLi_2F5F87B2"
PARALLEL = NS_LINE + "PxrCs_Parallel_7F4E36B7"
ALONG = NS_LINE + "PxrCs_IAlongLi_BE74E2E5"
CONTEXT = NS_LINE + "PxrCs_LinePlac_4B80E2EA"
MEASURED = NS_LINE + "PxrCs_Measured_19E613CB"
SEGMENT = NS_LINE + "PxrCs_Measured_BA60D2E5"
UTILS = NS_LINE + "PxrCs_LineGeom_60587B92"
COMPOUND = NS_LINE + "PxrCs_Compound_CDBD1F6D"
SYMBOL = NS_LINE + "PxrCs_SymbolTe_353B2460"
LIST_TABLE = "Velmora.Plexor.Generic.SiApiList_7C72DEFA"

TEST_STYLE = "Tests.Labeling.Style"


def setUpModule():
    global terrik, lab, line, common, runtime
    terrik, _, _, runtime = support.package_modules()
    lab = terrik.labeling
    line = lab.line
    common = terrik.common
    runtime.standin_define_type.restype = None
    runtime.standin_define_type.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_int32]
    runtime.standin_define_type(TEST_STYLE.encode(), None, (NET + "ILabelStyle").encode(), 0)


def calls(interop, prefix=""):
    return [c for c in support.calls_to(interop) if c.startswith(prefix)]


def clear():
    runtime.standin_journal_clear()


def rectangle():
    return common.Rectangle(0.0, 0.0, 10.0, 5.0)


def simple_position():
    return lab.SimpleLabelPosition(rectangle(), 0.5, 1.0)


def a_style():
    """An ILabelStyle wrapper: a label's style, as .NET hands it out."""
    answers = support.Answers(runtime)
    answers.queue(NET + "Label", "get_Style", "object", TEST_STYLE)
    return lab.Label("A", None, None, 1).style


def handle_arg(text):
    """The kind of a HandleArg as the journal shows it ("{kind,value}")."""
    return text.strip("{} ").split(",")[0]


class TetragonTest(support.HandleBalance):

    def test_constructor_overloads(self):
        clear()
        lab.Tetragon()
        lab.Tetragon(0, 0, 10, 5, 0.5)
        lab.Tetragon(x=0, y=0, width=10, height=5, angle=0.5)
        lab.Tetragon(rectangle(), 0.5)
        lab.Tetragon(rectangle=rectangle(), angle=1)
        ctors = calls(TETRAGON, "ctor_")
        self.assertEqual(ctors[0], "ctor_002_Tetragon()")
        self.assertEqual(ctors[1:3], ["ctor_001_Tetragon(0.000000, 0.000000, 10.000000, 5.000000, 0.500000)"] * 2)
        self.assertTrue(ctors[3].startswith("ctor_000_Tetragon({1,") and ctors[3].endswith(", 0.500000)"), ctors)
        self.assertTrue(ctors[4].endswith(", 1.000000)"), ctors)
        with self.assertRaises(TypeError) as caught:
            lab.Tetragon(1, 2)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[0], "can't build Rectangle value from 'int'")
        self.assertIn("argument", messages[1])
        self.assertIn("argument", messages[2])

    def test_a_value_type(self):
        self.assertIs(lab.Tetragon._velmora_clr_host, Ellipsis)
        first, second = lab.Tetragon(), lab.Tetragon()
        clear()
        self.assertTrue(first == second)
        self.assertFalse(first != second)
        self.assertNotEqual(hash(first), -1)
        repr(first)
        entries = support.journal()
        for host_call in ("IsEqualsOfStc(", "GetHashOfStc(", "ToStringOfStc("):
            self.assertTrue(any(host_call in e for e in entries), (host_call, entries))
        for order in ("__lt__", "__le__", "__gt__", "__ge__"):
            self.assertIs(getattr(first, order)(second), NotImplemented)

    def test_value_arguments_and_refusals(self):
        tetragon = lab.Tetragon()
        clear()
        self.assertIs(tetragon.intersects(lab.Tetragon()), False)
        (call,) = calls(TETRAGON, "call_000_Intersects")
        self.assertEqual(handle_arg(call.split("(", 1)[1].split(", ", 1)[1]), "1")
        for member, argument, text in (
                (tetragon.intersects, None, "can't build Tetragon value from 'NoneType'"),
                (tetragon.intersects, rectangle(), "can't build Tetragon value from "
                                                   "'velmora.terrik.common.Rectangle'"),
                (tetragon.translate, None, "can't build Coordinate value from 'NoneType'")):
            with self.subTest(text=text), self.assertRaises(TypeError) as caught:
                member(argument)
            self.assertEqual(str(caught.exception), text)

    def test_results_are_new_tetragons(self):
        tetragon = lab.Tetragon()
        answers = support.Answers(runtime)
        for _ in range(2):
            answers.queue(NET + "Tetragon", "call_000_Translate", "object", NET + "Tetragon")
        moved = tetragon.translate(common.Coordinate(1.0, 2.0))
        again = tetragon.translate(delta=common.Coordinate(1.0, 2.0))
        self.assertIs(type(moved), lab.Tetragon)
        self.assertIsNot(moved, again)
        self.assertIsNot(moved, tetragon)

    def test_casts_take_value_and_class_wrappers_as_handle_arguments(self):
        clear()
        lab.Tetragon._cast_as(lab.Tetragon())
        lab.Tetragon._cast_as(lab.LabelsIndex())
        self.assertIs(lab.Tetragon._is_assignable(5), False)
        casts = calls(TETRAGON, "btp_CastAs")
        self.assertEqual([handle_arg(c.split("(", 1)[1]) for c in casts], ["1", "0"])

    def test_read_only_properties(self):
        tetragon = lab.Tetragon()
        for name in ("c0", "c1", "c2", "c3", "angle", "bounding_rectangle"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(tetragon, name, 1)
                with self.assertRaises(AttributeError):
                    delattr(tetragon, name)


class PositionTest(support.HandleBalance):

    def test_label_position_has_no_constructor(self):
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            lab.LabelPosition()

    def test_simple_position(self):
        clear()
        position = lab.SimpleLabelPosition(rectangle=rectangle(), rotation=2, cost=1)
        (ctor,) = calls(NS + "PxrCs_SimpleLa_12A69B31", "ctor_")
        self.assertTrue(ctor.startswith("ctor_000_SimpleLabelPosition({1,"), ctor)
        self.assertTrue(ctor.endswith(", 2.000000, 1.000000)"), ctor)
        self.assertIsInstance(position, lab.LabelPosition)
        with self.assertRaises(TypeError) as caught:
            lab.SimpleLabelPosition(1.5, 0, 0)
        self.assertEqual(caught.exception.args, ("can't build Rectangle value from 'float'",))
        with self.assertRaises(AttributeError):
            position.cost = 2.0
        with self.assertRaises(AttributeError):
            del position.rotation

    def test_subclass_positions_are_taken_without_asking(self):
        simple = simple_position()
        compound = line.CompoundLabelPosition([], 1.5)
        self.assertIsInstance(compound, lab.LabelPosition)
        clear()
        self.assertIs(lab.LabelPositionIntersector.intersects(compound, simple), False)
        self.assertIs(lab.LabelPositionIntersector.intersects(position1=None, position2=compound), False)
        self.assertIs(lab.LabelsIndex().has_intersections(compound), False)
        self.assertEqual(support.assignability_asked(), [])
        first, second = calls(INTERSECTOR, "call_000_Intersects")
        self.assertEqual(first, "call_000_Intersects(%d, %d)" % (support.handle_of(compound), support.handle_of(simple)))
        self.assertEqual(second, "call_000_Intersects(0, %d)" % support.handle_of(compound))
        for args in ((5, simple), (simple, 5)):
            with self.assertRaises(TypeError) as caught:
                lab.LabelPositionIntersector.intersects(*args)
            self.assertEqual(str(caught.exception), "can't build LabelPosition value from 'int'")

    def test_another_class_is_asked_about(self):
        clear()
        with self.assertRaises(TypeError) as caught:
            lab.LabelsIndex().has_intersections(lab.LabelsIndex())
        self.assertEqual(str(caught.exception),
                         "can't build LabelPosition value from 'velmora.terrik.labeling.LabelsIndex'")
        self.assertEqual(len(calls(POSITION, "btp_IsAssignable")), 1)

    def test_compound_positions(self):
        symbols = [line.SymbolTetragon(0, 0, 10, 5, 0, 3), line.SymbolTetragon(1, 0, 10, 5, 0, 4)]
        clear()
        line.CompoundLabelPosition(symbols, 1.5)
        line.CompoundLabelPosition(None, 0)
        with self.assertRaises(TypeError) as caught:
            line.CompoundLabelPosition([5], 0)  # refused when .NET reads the item
        self.assertEqual(str(caught.exception), "can't build SymbolTetragon value from 'int'")
        ctors = calls(COMPOUND, "ctor_")
        self.assertEqual([handle_arg(c.split("(", 1)[1]) for c in ctors], ["2", "0", "2"])
        self.assertTrue(ctors[0].endswith(", 1.500000)"), ctors)
        with self.assertRaises(TypeError) as caught:
            line.CompoundLabelPosition(5, 0)
        self.assertEqual(str(caught.exception), "can't build IReadOnlyList value from 'int'")

    def test_symbol_tetragons(self):
        symbol = line.SymbolTetragon(x=0, y=0, width=10, height=5, angle=0, symbol_index=3)
        with self.assertRaises(TypeError) as caught:
            line.SymbolTetragon(0, 0, 10, 5, 0, 3.0)
        self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
        with self.assertRaises(TypeError) as caught:
            symbol.translate(None)
        self.assertEqual(str(caught.exception), "can't build Coordinate value from 'NoneType'")
        self.assertIsNone(symbol.translate(common.Coordinate(1.0, 1.0)))
        answers = support.Answers(runtime)
        answers.queue(NET + "Line.SymbolTetragon", "get_Tetragon", "object", NET + "Tetragon")
        self.assertIs(type(symbol.tetragon), lab.Tetragon)


class LabelTest(support.HandleBalance):

    def test_positions_cross_by_their_form(self):
        position = simple_position()
        clear()
        lab.Label("A", None, [position], 1)
        lab.Label("A", None, (position,), 2)
        lab.Label(text=None, style=None, positions=None, priority=3)
        ctors = calls(LABEL, "ctor_")
        self.assertTrue(ctors[0].startswith('ctor_000_Label("A", {0,0}, {2,'), ctors)
        self.assertTrue(ctors[1].startswith('ctor_000_Label("A", {0,0}, {3,'), ctors)
        self.assertTrue(ctors[2].endswith("{0,0}, {0,0}, 3)"), ctors)
        with self.assertRaises(TypeError) as caught:
            lab.Label("A", None, 5, 1)
        self.assertEqual(str(caught.exception), "can't build List value from 'int'")

    def test_style_conversion_steps(self):
        style = a_style()
        self.assertIs(type(style), lab.ILabelStyle)
        placer = line.CurvedLinePlacer(None, None)
        clear()
        lab.Label("A", style, None, 1)
        self.assertEqual(support.assignability_asked(), [])
        with self.assertRaises(TypeError) as caught:
            lab.Label("A", 5, None, 1)
        self.assertEqual(str(caught.exception), "can't build ILabelStyle value from 'int'")
        self.assertEqual(support.assignability_asked(), [])
        with self.assertRaises(TypeError) as caught:
            lab.Label("A", placer, None, 1)
        self.assertEqual(str(caught.exception),
                         "can't build ILabelStyle value from 'velmora.terrik.labeling.line.CurvedLinePlacer'")
        self.assertEqual(len(calls(STYLE, "btp_IsAssignable")), 1)
        (ctor,) = calls(LABEL, "ctor_")
        self.assertIn('"A", {0,%d}' % support.handle_of(style), ctor)

    def test_a_style_measures_through_the_interface(self):
        style = a_style()
        clear()
        self.assertIs(type(style.measure_text(None)), common.Size)
        self.assertIsNone(style.measure_text_characters("abc"))
        self.assertEqual(support.delegates_called(STYLE), ["call_000_MeasureText", "call_000_MeasureTextCharacters"])
        self.assertTrue(calls(STYLE)[0].endswith(", null)"), calls(STYLE))
        with self.assertRaises(TypeError) as caught:
            style.measure_text(5)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        answers = support.Answers(runtime)
        answers.queue(NET + "ILabelStyle", "call_000_MeasureText", "raise", ("System.ArgumentException", "no font"))
        with self.assertRaisesRegex(RuntimeError, "no font"):
            style.measure_text("abc")

    def test_the_interface_is_made_by_casts_only(self):
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            lab.ILabelStyle()
        for operand in (a_style(), 5, None):
            with self.subTest(operand=type(operand).__name__), self.assertRaises(TypeError) as caught:
                lab.ILabelStyle._reinterpret_obj(operand)
            self.assertEqual(str(caught.exception), "cannot convert from  '%s' to 'velmora.terrik.labeling.ILabelStyle'"
                             % type(operand).__name__.replace("ILabelStyle", "velmora.terrik.labeling.ILabelStyle"))
        clear()
        lab.ILabelStyle._cast_as(lab.Tetragon())
        (cast,) = calls(STYLE, "btp_CastAs")
        self.assertEqual(handle_arg(cast.split("(", 1)[1]), "1")

    def test_read_only_properties(self):
        label = lab.Label("A", None, None, 1)
        with self.assertRaises(AttributeError):
            label.priority = 2
        with self.assertRaises(AttributeError):
            del lab.LabelsIndex().labels


class PlacerTest(support.HandleBalance):

    def test_constructor_overloads(self):
        bounds = common.BoundingRectangle()
        clear()
        lab.LabelsPlacer(0, 0, 100, 100)
        lab.LabelsPlacer(bounding_rectangle=bounds)
        lab.LabelsPlacer(bounds)
        lab.LabelsPlacer(None)
        self.assertEqual(support.delegates_called(PLACER), [
            "ctor_000_LabelsPlacer", "ctor_001_LabelsPlacer", "ctor_001_LabelsPlacer", "ctor_001_LabelsPlacer"])
        self.assertEqual(calls(PLACER)[3], "ctor_001_LabelsPlacer(0)")
        with self.assertRaises(TypeError) as caught:
            lab.LabelsPlacer()
        self.assertEqual(len(support.overload_messages(self, caught)), 2)

    def test_add_label_to_place_overloads(self):
        placer = lab.LabelsPlacer(0, 0, 100, 100)
        label = lab.Label("A", None, None, 1)
        clear()
        placer.add_label_to_place(label)
        placer.add_label_to_place(None)
        placer.add_label_to_place("A", None, [simple_position()])
        got = calls(PLACER, "call_")
        self.assertEqual(got[0], "call_000_AddLabelToPlace(%d, %d)" % (support.handle_of(placer),
                                                                       support.handle_of(label)))
        self.assertTrue(got[1].startswith("call_000_AddLabelToPlace(") and got[1].endswith(", 0)"), got)
        self.assertTrue(got[2].startswith("call_001_AddLabelToPlace(") and ', "A", {0,0}, {2,' in got[2], got)
        with self.assertRaises(TypeError) as caught:
            placer.add_label_to_place(5)
        self.assertEqual(support.overload_messages(self, caught)[0], "can't build Label value from 'int'")
        self.assertIsNone(placer.place_labels())

    def test_the_index(self):
        with self.assertRaises(TypeError) as caught:
            lab.LabelsIndex(1)
        self.assertIsInstance(caught.exception.args[0], str)
        index = lab.LabelsIndex()
        clear()
        self.assertIsNone(index.add_label(None))
        self.assertIs(index.has_intersections(None), False)
        self.assertEqual(index.count, 0)
        self.assertEqual([c.rsplit(", ", 1)[-1] for c in calls(INDEX, "call_")], ["0)", "0)"])
        with self.assertRaises(TypeError) as caught:
            index.add_label(lab.Label("A", None, None, 1))
        self.assertEqual(str(caught.exception), "can't build PlacedLabel value from 'velmora.terrik.labeling.Label'")


class Candidates(list):
    pass


class SizedCandidates(object):
    """A sequence with a length that is no list."""

    def __init__(self, *items):
        self.items = list(items)

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        return self.items[index]


class AccumulateCandidatesTest(support.HandleBalance):

    def placers(self):
        context = line.LinePlacerContext()
        curved = line.CurvedLinePlacer(context, [10.0, 12.5, 8])
        parallel = line.ParallelLinePlacer(context, True)
        along = line.IAlongLinePlacer._cast_as(curved).value
        self.assertIs(type(along), line.IAlongLinePlacer)
        return ((CURVED, curved), (PARALLEL, parallel), (ALONG, along))

    def test_a_python_list_or_sequence_reaches_dotnet_as_itself(self):
        coordinates = [common.Coordinate(0.0, 0.0), common.Coordinate(1.0, 1.0)]
        for interop, placer in self.placers():
            for candidates, kind in (([], 2), ([simple_position()], 2), (Candidates([simple_position()]), 2),
                                     ((), 3), ((simple_position(),), 3), (SizedCandidates(simple_position()), 3)):
                with self.subTest(placer=type(placer).__name__, candidates=type(candidates).__name__):
                    clear()
                    self.assertIsNone(placer.accumulate_candidates(candidates, coordinates))
                    self.assertEqual(calls(interop), ["call_000_AccumulateCandidates(%d, {%d,%d}, {2,%d})" % (
                        support.handle_of(placer), kind, id(candidates), id(coordinates))])

    def test_a_candidate_that_is_no_label_position_fails_the_call(self):
        coordinates = [common.Coordinate(0.0, 0.0)]
        answers = support.Answers(runtime)
        for interop, placer in self.placers():
            dotnet = NET + "Line." + ("IAlongLinePlacer" if interop == ALONG else type(placer).__name__)
            for candidates, name in (([simple_position(), 5], "int"), ((simple_position(), "x"), "str"),
                                     (SizedCandidates(None, rectangle()), "velmora.terrik.common.Rectangle")):
                with self.subTest(placer=type(placer).__name__, candidates=type(candidates).__name__):
                    answers.queue(dotnet, "call_000_AccumulateCandidates", "raise",
                                  ("System.InvalidOperationException", "not reached"))
                    clear()
                    try:
                        with self.assertRaises(TypeError) as caught:
                            placer.accumulate_candidates(candidates, coordinates)
                        # .NET was reached and stopped on the item, before
                        # the placer's own work.
                        self.assertEqual(len(calls(interop, "call_000_AccumulateCandidates")), 1)
                        self.assertEqual(answers.queued(dotnet, "call_000_AccumulateCandidates"), 1)
                    finally:
                        answers.clear(dotnet, "call_000_AccumulateCandidates")
                    self.assertEqual(str(caught.exception), "can't build LabelPosition value from '%s'" % name)

    def test_none_and_a_dotnet_list_reach_dotnet(self):
        generic = support.generic_runtime()
        for interop, placer in self.placers():
            with self.subTest(placer=type(placer).__name__):
                handle = generic.standin_generic_new(b"7C72DEFA", support.GENERIC_LIST)
                candidates = support.generic_wrapper(terrik._plexor._generic._IReadOnlyListWrapper_7C72DEFA, handle)
                clear()
                self.assertIsNone(placer.accumulate_candidates(None, None))
                self.assertIsNone(placer.accumulate_candidates(candidates=candidates, line=[]))
                first, second = calls(interop)
                asked = calls(LIST_TABLE, "btp_IsAssignable")
                self.assertEqual(len(asked), 1)
                self.assertEqual(first, "call_000_AccumulateCandidates(%d, {0,0}, {0,0})" % support.handle_of(placer))
                self.assertTrue(second.startswith("call_000_AccumulateCandidates(%d, {0,%d}, {2,"
                                                  % (support.handle_of(placer), support.handle_of(candidates))),
                                second)

    def test_other_refusals(self):
        for _, placer in self.placers():
            for args, text in (((5, None), "can't build List value from 'int'"),
                               ((None, 5), "can't build IReadOnlyList value from 'int'")):
                with self.subTest(placer=type(placer).__name__, text=text), self.assertRaises(TypeError) as caught:
                    placer.accumulate_candidates(*args)
                self.assertEqual(str(caught.exception), text)
            with self.assertRaises(TypeError):
                placer.accumulate_candidates(None)

    def test_the_interface(self):
        curved = line.CurvedLinePlacer(None, None)
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            line.IAlongLinePlacer()
        with self.assertRaises(TypeError) as caught:
            line.IAlongLinePlacer._reinterpret_obj(curved)
        self.assertEqual(str(caught.exception), "cannot convert from  'velmora.terrik.labeling.line.CurvedLinePlacer' "
                                                "to 'velmora.terrik.labeling.line.IAlongLinePlacer'")
        clear()
        result = line.IAlongLinePlacer._cast_as(curved)
        self.assertEqual(result.status, 1)
        self.assertEqual(len(calls(ALONG, "btp_CastAs")), 1)


class PlacerConstructionTest(support.HandleBalance):

    def test_placers(self):
        context = line.LinePlacerContext()
        own = support.handle_of(context)
        clear()
        line.CurvedLinePlacer(context, [10.0, 12.5, 8])
        line.CurvedLinePlacer(None, None)
        line.ParallelLinePlacer(context=context, is_parallel=True)
        curved = calls(CURVED, "ctor_")
        self.assertTrue(curved[0].startswith("ctor_000_CurvedLinePlacer(%d, {2," % own), curved)
        self.assertEqual(curved[1], "ctor_000_CurvedLinePlacer(0, {0,0})")
        self.assertEqual(calls(PARALLEL, "ctor_"), ["ctor_000_ParallelLinePlacer(%d, 1)" % own])
        for call, text in ((lambda: line.ParallelLinePlacer(context, 1), "can't build bool from 'int'"),
                           (lambda: line.CurvedLinePlacer(context, 5), "can't build Array value from 'int'"),
                           (lambda: line.CurvedLinePlacer(5, None), "can't build LinePlacerContext value from 'int'")):
            with self.subTest(text=text), self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(str(caught.exception), text)

    def test_context_properties(self):
        for args, kwargs in (((1,), {}), ((), {"x": 1})):
            with self.assertRaises(TypeError):
                line.LinePlacerContext(*args, **kwargs)
        context = line.LinePlacerContext()
        clear()
        context.label_width = 3
        self.assertEqual(calls(CONTEXT, "set_"), ["set_LabelWidth(%d, 3.000000)" % support.handle_of(context)])
        self.assertEqual(context.label_width, 3.0)
        for value, shown in (("a", "str"), (True, "bool")):
            with self.assertRaises(TypeError) as caught:
                context.candidates_limit = value
            self.assertEqual(str(caught.exception), "numeric argument expected, got '%s'" % shown)
        clear()
        for name in ("candidates_limit", "label_width", "label_height", "max_angle_inside", "max_angle_outside",
                     "line_offset"):
            with self.subTest(name=name), self.assertRaises(TypeError):
                delattr(context, name)
        self.assertEqual(calls(CONTEXT), [])


class MeasuredLineTest(support.HandleBalance):

    def test_lines(self):
        coordinates = [common.Coordinate(0.0, 0.0), common.Coordinate(1.0, 1.0), common.Coordinate(2.0, 0.0)]
        clear()
        measured = line.MeasuredLine(coordinates)
        line.MeasuredLine(None)
        self.assertEqual([handle_arg(c.split("(", 1)[1]) for c in calls(MEASURED, "ctor_")], ["2", "0"])
        with self.assertRaises(TypeError) as caught:
            line.MeasuredLine(5)
        self.assertEqual(str(caught.exception), "can't build IReadOnlyList value from 'int'")
        clear()
        self.assertIs(type(measured.get_point_by_distance(2)), common.Coordinate)
        self.assertEqual(measured.get_segment_index(distance_along_line=1.5), 0)
        self.assertEqual(calls(MEASURED, "call_"), [
            "call_000_GetPointByDistance(%d, 2.000000)" % support.handle_of(measured),
            "call_000_GetSegmentIndex(%d, 1.500000)" % support.handle_of(measured)])
        for value, shown in (("2", "str"), (True, "bool")):
            with self.assertRaises(TypeError) as caught:
                measured.get_point_by_distance(value)
            self.assertEqual(str(caught.exception), "numeric argument expected, got '%s'" % shown)
        self.assertIs(measured.is_closed, False)

    def test_segments(self):
        measured = line.MeasuredLine([])
        with self.assertRaises(OverflowError):
            line.MeasuredLineSegment(measured, 0, 2 ** 31)
        clear()
        line.MeasuredLineSegment(None, 0, 1)
        line.StraightenSegments(measured_line=measured)
        self.assertEqual(calls(SEGMENT, "ctor_"), ["ctor_000_MeasuredLineSegment(0, 0, 1)"])
        with self.assertRaises(TypeError) as caught:
            line.StraightenSegments(5)
        self.assertEqual(str(caught.exception), "can't build MeasuredLine value from 'int'")

    def test_a_segment_list_holds_segments_and_searches_with_their_converter(self):
        generic = support.generic_runtime()
        segment = line.MeasuredLineSegment(None, 0, 1)
        handle = generic.standin_generic_new(b"BA60D2E5", support.GENERIC_READONLY_LIST)
        generic.standin_generic_add_object(handle, support.handle_of(segment))
        segments = support.generic_wrapper(terrik._plexor._generic._IReadOnlyListWrapper_BA60D2E5, handle)
        self.assertIs(type(segments[0]), line.MeasuredLineSegment)
        with self.assertRaises(TypeError) as caught:
            segments.index(5)
        self.assertEqual(str(caught.exception), "can't build MeasuredLineSegment value from 'int'")
        del segments


class CollectionResultsTest(support.HandleBalance):
    """The generic wrapper each collection result is made as, and the class
    its items are wrapped as."""

    def test_each_result_is_its_generic_wrapper(self):
        style = a_style()
        measured = line.MeasuredLine(None)
        L, R, E = support.GENERIC_LIST, support.GENERIC_READONLY_LIST, support.GENERIC_ENUMERABLE
        cases = (
            ("ILabelStyle", "call_000_MeasureTextCharacters", b"C5531421", L,
             lambda: style.measure_text_characters("abc"), "_ListWrapper_C5531421"),
            ("Label", "get_PossiblePositions", b"7C72DEFA", R,
             lambda: lab.Label("A", None, None, 1).possible_positions, "_IReadOnlyListWrapper_7C72DEFA"),
            ("LabelsIndex", "get_Labels", b"8284A69D", E, lambda: lab.LabelsIndex().labels,
             "_IterableWrapper_8284A69D"),
            ("LabelsPlacer", "call_000_PlaceLabels", b"8284A69D", E, lambda: lab.LabelsPlacer(None).place_labels(),
             "_IterableWrapper_8284A69D"),
            ("Line.CompoundLabelPosition", "get_Parts", b"353B2460", R,
             lambda: line.CompoundLabelPosition(None, 0).parts, "_IReadOnlyListWrapper_353B2460"),
            ("Line.MeasuredLine", "get_Line", b"62BB5C86", R, lambda: measured.line,
             "_IReadOnlyListWrapper_62BB5C86"),
            ("Line.MeasuredLine", "get_SegmentLengths", b"1BA766B5", R, lambda: measured.segment_lengths,
             "_IReadOnlyListWrapper_1BA766B5"),
            ("Line.MeasuredLine", "get_DistanceToSegment", b"1BA766B5", R, lambda: measured.distance_to_segment,
             "_IReadOnlyListWrapper_1BA766B5"),
            ("Line.StraightenSegments", "get_Segments", b"BA60D2E5", R,
             lambda: line.StraightenSegments(None).segments, "_IReadOnlyListWrapper_BA60D2E5"),
        )
        generic = support.generic_runtime()
        answers = support.Answers(runtime)
        for dotnet, delegate, code, shape, call, expected in cases:
            with self.subTest(delegate=delegate):
                # A collection of the code and shape names its runtime type.
                sample = generic.standin_generic_new(code, shape)
                runtime_type = generic.standin_type_name_of(sample).decode()
                generic.standin_free_handle(sample)
                answers.queue(NET + dotnet, delegate, "object", runtime_type)
                result = call()
                self.assertIs(type(result), getattr(terrik._plexor._generic, expected))
                self.assertEqual(len(list(result)), 0)
                del result

    def test_items_are_wrapped_as_the_declared_element(self):
        generic = support.generic_runtime()
        placed = lab.PlacedLabel(None, 0)
        cases = (
            (b"7C72DEFA", support.GENERIC_READONLY_LIST, "_IReadOnlyListWrapper_7C72DEFA", simple_position(),
             lab.LabelPosition, "LabelPosition"),
            (b"353B2460", support.GENERIC_READONLY_LIST, "_IReadOnlyListWrapper_353B2460",
             line.SymbolTetragon(0, 0, 1, 1, 0, 0), line.SymbolTetragon, "SymbolTetragon"),
            (b"8284A69D", support.GENERIC_ENUMERABLE, "_IterableWrapper_8284A69D", placed, lab.PlacedLabel, None),
        )
        for code, shape, wrapper_type, item, declared, searched in cases:
            with self.subTest(wrapper=wrapper_type):
                handle = generic.standin_generic_new(code, shape)
                generic.standin_generic_add_object(handle, support.handle_of(item))
                collection = support.generic_wrapper(getattr(terrik._plexor._generic, wrapper_type), handle)
                items = list(collection)
                self.assertEqual([type(i) for i in items], [declared])
                if searched is not None:
                    self.assertIn(item, collection)
                    with self.assertRaises(TypeError) as caught:
                        collection.index(5)
                    self.assertEqual(str(caught.exception), "can't build %s value from 'int'" % searched)
                del items, collection


class LineGeometryUtilsTest(support.HandleBalance):

    def test_keywords_in_the_systems_spelling_and_order(self):
        a, b, c = common.Coordinate(0.0, 0.0), common.Coordinate(1.0, 1.0), common.Coordinate(2.0, 2.0)
        utils = line.LineGeometryUtils
        clear()
        utils.angle(end=a, start=b)
        utils.angle_anti(b, a)
        utils.find_line_circle_intersection(charter_start=a, diameter=2, segment_start=b, segment_end=c)
        self.assertEqual(utils.normalized_angle(7), 0.0)
        got = calls(UTILS, "call_")
        self.assertEqual([g.split("(")[0] for g in got], ["call_000_Angle", "call_000_AngleAnti",
                                                           "call_000_FindLineCircleIntersection",
                                                           "call_000_NormalizedAngle"])
        handles = [support.handle_of(x) for x in (a, b, c)]
        self.assertEqual(got[0], "call_000_Angle({1,%d}, {1,%d})" % (handles[0], handles[1]))
        self.assertEqual(got[2], "call_000_FindLineCircleIntersection({1,%d}, 2.000000, {1,%d}, {1,%d})"
                         % tuple(handles))
        for args in ((None, a), (a, None)):
            with self.assertRaises(TypeError) as caught:
                utils.angle(*args)
            self.assertEqual(str(caught.exception), "can't build Coordinate value from 'NoneType'")


class StaticClassTest(support.StaticClassChecks, unittest.TestCase):
    module = "velmora.terrik.labeling"
    classes = {"LabelPositionIntersector": INTERSECTOR}

    def other_wrapper(self):
        return terrik.labeling.LabelsIndex()


class LineStaticClassTest(support.StaticClassChecks, unittest.TestCase):
    module = "velmora.terrik.labeling.line"
    classes = {"LineGeometryUtils": UTILS}

    def other_wrapper(self):
        return terrik.labeling.line.LinePlacerContext()


if __name__ == "__main__":
    unittest.main()
