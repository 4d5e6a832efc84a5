"""The package velmora.terrik.labeling and its module line: the delegates
every class binds, in order; the attributes, markers, interface sets and
TypeRegistry names of both modules; every step of both initialisations
failing, each in a fresh interpreter; and the statuses that a base in the
parent package hands to the classes of the child."""
import ctypes
import os
import textwrap
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
lab = None
line = None
runtime = None

LABELING = "velmora.terrik.labeling"
LINE = LABELING + ".line"
L = LABELING + "."
LN = LINE + "."
NET = "Velmora.Terrik.Labeling."
NET_LINE = NET + "Line."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Labeling."
NS_LINE = NS + "PxrNs_Line."

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
INTERFACE = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]

# (module, name) -> (interop type, its delegates in binding order)
BOUND = {
    (LABELING, "ILabelStyle"): (NS + "PxrCs_ILabelSt_53D452C6", [
        "call_000_MeasureText", "call_000_MeasureTextCharacters"] + INTERFACE),
    (LABELING, "Label"): (NS + "PxrCs_Label_4DADCCC0", [
        "ctor_000_Label", "get_Text", "get_Style", "get_PossiblePositions", "get_Priority"] + FAMILY),
    (LABELING, "LabelPosition"): (NS + "PxrCs_LabelPos_7C72DEFA", ["get_BoundingRectangle", "get_Cost"] + FAMILY),
    (LABELING, "LabelPositionIntersector"): (NS + "PxrCs_LabelPos_24F498EC", ["call_000_Intersects", "btp_TypeOf"]),
    (LABELING, "LabelsIndex"): (NS + "PxrCs_LabelsIn_B8F2321E", [
        "ctor_000_LabelsIndex", "call_000_AddLabel", "call_000_HasIntersections", "get_Count",
        "get_Labels"] + FAMILY),
    (LABELING, "LabelsPlacer"): (NS + "PxrCs_LabelsPl_DF99156D", [
        "ctor_000_LabelsPlacer", "ctor_001_LabelsPlacer", "call_000_AddLabelToPlace", "call_001_AddLabelToPlace",
        "call_000_PlaceLabels"] + FAMILY),
    (LABELING, "PlacedLabel"): (NS + "PxrCs_PlacedLa_8284A69D", [
        "ctor_000_PlacedLabel", "get_Label", "get_Position"] + FAMILY),
    (LABELING, "SimpleLabelPosition"): (NS + "PxrCs_SimpleLa_12A69B31", [
        "ctor_000_SimpleLabelPosition", "get_BoundingRectangle", "get_Cost", "get_BottomLeft", "get_Rotation",
        "get_BoundingTetragon"] + FAMILY),
    (LABELING, "Tetragon"): (NS + "PxrCs_Tetragon_8312B58E", [
        "ctor_000_Tetragon", "ctor_001_Tetragon", "ctor_002_Tetragon", "call_000_Translate", "call_000_Intersects",
        "get_C0", "get_C1", "get_C2", "get_C3", "get_Angle", "get_BoundingRectangle"] + FAMILY),
    (LINE, "CompoundLabelPosition"): (NS_LINE + "PxrCs_Compound_CDBD1F6D", [
        "ctor_000_CompoundLabelPosition", "get_Parts", "get_BoundingRectangle", "get_Cost"] + FAMILY),
    (LINE, "CurvedLinePlacer"): (NS_LINE + "PxrCs_CurvedLi_2F5F87B2", [
        "ctor_000_CurvedLinePlacer", "call_000_AccumulateCandidates"] + FAMILY),
    (LINE, "IAlongLinePlacer"): (NS_LINE + "PxrCs_IAlongLi_BE74E2E5", ["call_000_AccumulateCandidates"] + INTERFACE),
    (LINE, "LineGeometryUtils"): (NS_LINE + "PxrCs_LineGeom_60587B92", [
        "call_000_NormalizedAngle", "call_000_Angle", "call_000_AngleAnti", "call_000_FindLineCircleIntersection",
        "btp_TypeOf"]),
    (LINE, "LinePlacerContext"): (NS_LINE + "PxrCs_LinePlac_4B80E2EA", [
        "ctor_000_LinePlacerContext", "get_CandidatesLimit", "set_CandidatesLimit", "get_LabelWidth",
        "set_LabelWidth", "get_LabelHeight", "set_LabelHeight", "get_MaxAngleInside", "set_MaxAngleInside",
        "get_MaxAngleOutside", "set_MaxAngleOutside", "get_LineOffset", "set_LineOffset"] + FAMILY),
    (LINE, "MeasuredLine"): (NS_LINE + "PxrCs_Measured_19E613CB", [
        "ctor_000_MeasuredLine", "call_000_GetPointByDistance", "call_000_GetSegmentIndex", "get_Line",
        "get_SegmentLengths", "get_DistanceToSegment", "get_MiddleOfLine", "get_IsClosed",
        "get_TotalLineLength"] + FAMILY),
    (LINE, "MeasuredLineSegment"): (NS_LINE + "PxrCs_Measured_BA60D2E5", [
        "ctor_000_MeasuredLineSegment", "get_Angle", "get_AlongLineStart", "get_AlongLineEnd",
        "get_AlongLineCenter", "get_Length"] + FAMILY),
    (LINE, "ParallelLinePlacer"): (NS_LINE + "PxrCs_Parallel_7F4E36B7", [
        "ctor_000_ParallelLinePlacer", "call_000_AccumulateCandidates"] + FAMILY),
    (LINE, "StraightenSegments"): (NS_LINE + "PxrCs_Straight_AE00D82F", [
        "ctor_000_StraightenSegments", "get_Segments", "get_LongestLength"] + FAMILY),
    (LINE, "SymbolTetragon"): (NS_LINE + "PxrCs_SymbolTe_353B2460", [
        "ctor_000_SymbolTetragon", "call_000_Translate", "get_Angle", "get_SymbolIndex", "get_Tetragon"] + FAMILY),
}

CLASSES = ["ILabelStyle", "Label", "LabelPosition", "LabelPositionIntersector", "LabelsIndex", "LabelsPlacer",
           "PlacedLabel", "SimpleLabelPosition", "Tetragon"]
LINE_CLASSES = ["CompoundLabelPosition", "CurvedLinePlacer", "IAlongLinePlacer", "LineGeometryUtils",
                "LinePlacerContext", "MeasuredLine", "MeasuredLineSegment", "ParallelLinePlacer",
                "StraightenSegments", "SymbolTetragon"]
PLACERS = ["CurvedLinePlacer", "ParallelLinePlacer"]

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)


def setUpModule():
    global terrik, lab, line, runtime
    terrik, _, _, runtime = support.package_modules()
    lab = terrik.labeling
    line = lab.line


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        # _type_of checks the status, which binds the whole table.
        code = "import velmora.terrik as t\n" + "".join(
            "t.%s.%s._type_of()\n" % (module[len("velmora.terrik."):], name) for module, name in BOUND)
        support.assert_bound_in_order(self, code, dict(BOUND.values()))


class ModulesTest(unittest.TestCase):

    def test_the_package_and_its_child(self):
        self.assertEqual([n for n in vars(lab) if not n.startswith("__")], ["line"] + CLASSES)
        self.assertEqual(lab.__package__, LABELING)
        self.assertEqual(lab.__path__, [])
        self.assertIs(type(lab.__path__), list)
        self.assertEqual([n for n in vars(line) if not n.startswith("__")], LINE_CLASSES)
        self.assertEqual(line.__package__, LABELING)
        self.assertNotIn("__path__", vars(line))
        self.assertEqual(line.__name__, LINE)
        import sys
        self.assertNotIn(LABELING, sys.modules)
        self.assertNotIn(LINE, sys.modules)

    def test_markers_and_interface_sets(self):
        for module, names in ((lab, CLASSES), (line, LINE_CLASSES)):
            for name in names:
                with self.subTest(name=name):
                    cls = getattr(module, name)
                    self.assertEqual(cls.__module__, module.__name__)
                    self.assertEqual(cls.__name__, name)
                    self.assertIs(cls.__dict__["_velmora_clr_host"], Ellipsis if name == "Tetragon" else None)
                    self.assertIsNone(cls.__dict__["_velmora_clr_castable_obj"])
                    if name in PLACERS:
                        self.assertEqual(cls.__dict__["_additional_interfaces"], {line.IAlongLinePlacer})
                        self.assertEqual(cls.__dict__["_implicit_interfaces"], {line.IAlongLinePlacer})
                    else:
                        self.assertNotIn("_additional_interfaces", cls.__dict__)
                        self.assertNotIn("_implicit_interfaces", cls.__dict__)

    def test_bases(self):
        self.assertEqual(lab.SimpleLabelPosition.__bases__, (lab.LabelPosition,))
        self.assertEqual(line.CompoundLabelPosition.__bases__, (lab.LabelPosition,))
        for module, names in ((lab, CLASSES), (line, LINE_CLASSES)):
            for name in names:
                if name not in ("SimpleLabelPosition", "CompoundLabelPosition"):
                    self.assertEqual(getattr(module, name).__bases__, (object,), name)

    def test_classes_are_registered_under_their_net_names(self):
        # Objects read from a .NET ArrayList are wrapped as the class
        # registered for their runtime type.
        support.declare(runtime, EXTRA_PROTOTYPES)
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        names = [(NET, lab, n) for n in CLASSES if n != "ILabelStyle"] + \
                [(NET_LINE, line, n) for n in LINE_CLASSES if n != "IAlongLinePlacer"]
        for net, _, name in names:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((net + name).encode()))
        from velmora import mirrant
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual([type(item) for item in items], [getattr(module, name) for _, module, name in names])
        del items, wrapper


STEPS = [
    (LABELING + ":-1003", module_init_text(-1003, LABELING)),
    (LABELING + ":-1002", module_init_text(-1002, LABELING, LINE)),
    # The child's own failures pass through the package unchanged.
    (LINE + ":-1003", module_init_text(-1003, LINE)),
] + [(LINE + ":-1015@" + LN + name, type_init_text(-1015, LN + name)) for name in LINE_CLASSES] + [
    (LINE + ":-1017@" + LN + name, type_init_text(-1017, LN + name)) for name in PLACERS] + [
    (LINE + ":-1018@" + LN + name, type_init_text(-1018, LN + name)) for name in PLACERS] + [
    (LINE + ":-1016@" + LN + name, type_init_text(-1016, LN + name)) for name in LINE_CLASSES] + [
    (LINE + ":-1021@" + LN + name, type_init_text(-1021, LN + name)) for name in LINE_CLASSES] + [
    (LINE + ":-1014@" + LN + name, type_init_text(-1014, LINE, LN + name)) for name in LINE_CLASSES] + [
    (LINE + ":-1022", module_init_text(-1022, LINE)),
] + [(LABELING + ":-1015@" + L + name, type_init_text(-1015, L + name)) for name in CLASSES] + [
    (LABELING + ":-1016@" + L + name, type_init_text(-1016, L + name)) for name in CLASSES] + [
    (LABELING + ":-1021@" + L + name, type_init_text(-1021, L + name)) for name in CLASSES] + [
    (LABELING + ":-1014@" + L + name, type_init_text(-1014, LABELING, L + name)) for name in CLASSES] + [
    (LABELING + ":-1022@__package__", module_init_text(-1022, LABELING)),
    (LABELING + ":-1022@__path__", module_init_text(-1022, LABELING)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_step(self):
        support.assert_steps_report(self, STEPS)

    def test_a_step_with_no_error_pending_is_raised_plainly(self):
        for step, report in ((LINE + ":-1015:noexc", type_init_text(-1015, LN + "CompoundLabelPosition")),
                             (LABELING + ":-1015:noexc", type_init_text(-1015, L + "ILabelStyle"))):
            with self.subTest(step=step):
                self.assertEqual(support.import_with_failing_step(step)[:3], [ROOT_FAILURE, "ImportError", report])

    def test_steps_the_modules_do_not_take(self):
        # No interface sets but the placers'; the leaf module has no __path__.
        steps = ["%s:%s@%s%s" % (LINE, code, LN, name) for code in ("-1017", "-1018")
                 for name in LINE_CLASSES if name not in PLACERS]
        steps += ["%s:%s@%s%s" % (LABELING, code, L, name) for code in ("-1017", "-1018") for name in CLASSES]
        steps.append(LINE + ":-1022@__path__")
        support.assert_steps_not_taken(self, steps)

    def test_the_child_exists_before_the_package_readies_its_types(self):
        # A failure at the package's first readying step finds the child
        # created and its types readied, marked and registered already.
        code = support.CHILD_TYPE_WALK + textwrap.dedent("""
            try:
                import velmora.terrik
            except ImportError:
                pass
            names = sorted({t.__name__ for t in walk(object) if t.__module__ == "velmora.terrik.labeling.line"
                            and t.__dict__.get("_velmora_clr_castable_obj", 1) is None})
            print(names)
            """)
        result = support.run_fresh(code, env={"VELMORA_TEST_FAIL_MODULE_STEP": LABELING + ":-1015"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [repr(sorted(LINE_CLASSES))])


STATUS_PROBES = textwrap.dedent("""
    import sys
    sys.path.insert(0, %r)
    import support
    import velmora.terrik as t
    lab = t.labeling
    line = lab.line
    rect = t.common.Rectangle(0.0, 0.0, 1.0, 1.0)
    answers = support.Answers()
    answers.queue("Velmora.Terrik.Labeling.PlacedLabel", "get_Position", "object",
                  "Velmora.Terrik.Labeling.SimpleLabelPosition")
    live = support.standin_runtime().standin_live_handles
    """ % os.path.dirname(os.path.abspath(__file__))) + support.CHILD_OUTCOMES + textwrap.dedent("""
    record("simple", lambda: lab.SimpleLabelPosition(rect, 0.0, 1.0))
    record("compound", lambda: line.CompoundLabelPosition([], 1.0))
    record("compound_cast", lambda: line.CompoundLabelPosition._cast_to(None))
    record("position", lambda: lab.LabelPosition._type_of())
    placed = lab.PlacedLabel(None, 0)
    before = live()
    record("placed_position", lambda: placed.position)
    outcomes["released"] = live() - before
    record("symbol", lambda: line.SymbolTetragon(0, 0, 1, 1, 0, 0))
    record("tetragon", lambda: lab.Tetragon())
    record("index", lambda: lab.LabelsIndex().has_intersections(None))
    record("intersector", lambda: lab.LabelPositionIntersector.intersects(None, None))
    record("style", lambda: lab.ILabelStyle())
    record("label", lambda: lab.Label("A", None, None, 1))
    placer = line.CurvedLinePlacer(None, None)
    record("foreign_style", lambda: lab.Label("A", placer, None, 1))
    print(json.dumps(outcomes))
    """)

POSITION = BOUND[(LABELING, "LabelPosition")][0]


class StatusTest(unittest.TestCase):

    def test_a_failed_label_position_fails_both_subclasses_as_referenced(self):
        missing = "%s::btp_IsAssignable" % POSITION
        own = support.MISSING_FORMAT % (POSITION, "btp_IsAssignable")
        probes = support.fresh_outcomes(STATUS_PROBES, missing)
        chained = ["TypeError", "one or more refereced type is not initialized", ["TypeError", own]]
        self.assertEqual(probes["simple"], chained)
        self.assertEqual(probes["compound"], chained)
        self.assertEqual(probes["compound_cast"], chained)
        self.assertEqual(probes["position"], ["TypeError", own, None])
        # A position result cannot be wrapped: the handle goes back at once.
        self.assertEqual(probes["placed_position"], ["TypeError", own, None])
        self.assertEqual(probes["released"], 0)
        for name in ("symbol", "tetragon", "index", "intersector", "label"):
            self.assertEqual(probes[name][0], "ok", name)
        self.assertEqual(probes["foreign_style"][0], "TypeError")
        self.assertEqual(probes["style"], ["TypeError", "type has no available constructor", None])

    def test_each_class_fails_on_its_own_table_only(self):
        cases = (
            ((LINE, "CompoundLabelPosition"), "get_Cost", ("compound", "compound_cast")),
            ((LABELING, "SimpleLabelPosition"), "get_BoundingTetragon", ("simple",)),
            ((LINE, "SymbolTetragon"), "get_Tetragon", ("symbol",)),
            ((LABELING, "Tetragon"), "ctor_002_Tetragon", ("tetragon",)),
            ((LABELING, "LabelsIndex"), "get_Labels", ("index",)),
            ((LABELING, "LabelPositionIntersector"), "btp_TypeOf", ("intersector",)),
            ((LABELING, "ILabelStyle"), "btp_IsAssignable", ("style",)),
            ((LABELING, "Label"), "get_Priority", ("label",)),
        )
        for key, delegate, failing in cases:
            interop = BOUND[key][0]
            with self.subTest(delegate=delegate, interop=interop):
                probes = support.fresh_outcomes(STATUS_PROBES, "%s::%s" % (interop, delegate))
                self.assertEqual(probes.pop("released"), 0)
                for name, got in probes.items():
                    if name in failing:
                        self.assertEqual(got, ["TypeError", support.MISSING_FORMAT % (interop, delegate), None],
                                         name)
                    elif name == "style":
                        self.assertEqual(got, ["TypeError", "type has no available constructor", None])
                    elif name == "foreign_style":
                        # The interface's converter checks its status before
                        # it asks .NET about a wrapper of another class.
                        # (A failed Label refuses first, in its tp_new.)
                        text = ("can't build ILabelStyle value from 'velmora.terrik.labeling.line.CurvedLinePlacer'"
                                if not {"style", "label"} & set(failing)
                                else support.MISSING_FORMAT % (interop, delegate))
                        self.assertEqual(got, ["TypeError", text, None])
                    else:
                        self.assertEqual(got[0], "ok", (name, got))


class WrapReleaseTest(support.HandleBalance):

    def test_a_position_that_cannot_be_wrapped_is_released(self):
        # In this process LabelPosition binds; a failed wrap is shown in a
        # fresh interpreter by the status probes.  Here: every result made
        # and dropped releases its handle once.
        placed = lab.PlacedLabel(None, 0)
        answers = support.Answers(runtime)
        answers.queue(NET + "PlacedLabel", "get_Position", "object", NET + "SimpleLabelPosition")
        position = placed.position
        self.assertIs(type(position), lab.LabelPosition)
        self.assertEqual(support.net_type(position), NET + "SimpleLabelPosition")
        del position, placed


if __name__ == "__main__":
    unittest.main()
