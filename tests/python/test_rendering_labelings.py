"""The labelings and label placements of velmora.terrik.rendering.labelings:
their constructors and overload lists, the kinds of values their properties
take and give (enumerations, colours, texts, numbers, placements), the
declared classes of their results, and the rule-based labeling with its
rules and the read-only list of them."""
import ctypes
import json
import unittest

import support

terrik = None
labelings = None
brisken = None
runtime = None

NET = "Velmora.Terrik.Rendering.Labelings."
INTEROP = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Labelings."
SIMPLE = INTEROP + "PxrCs_SimpleLa_8CFACCED"
POINT = INTEROP + "PxrCs_PointLab_97E7E202"
LINE = INTEROP + "PxrCs_LineLabe_BDFD634E"
RULE_BASED = INTEROP + "PxrCs_RuleBase_4506165B"
RULE = INTEROP + "PxrCs_Labeling_BCCDDA91"
RULES_LIST = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_BCCDDA91"
M = "velmora.terrik.rendering.labelings."

EXTRA_PROTOTYPES = (
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
)


def setUpModule():
    global terrik, labelings, brisken, runtime
    terrik, _, _, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    support.declare(support.generic_runtime(), support.GENERIC_PROTOTYPES)
    labelings = terrik.rendering.labelings
    from velmora import brisken as found
    brisken = found


class JournalTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def tearDown(self):
        brisken._standin_fail_clear()
        super(JournalTest, self).tearDown()

    def calls(self, interop):
        return support.calls_to(interop)

    def clear(self):
        runtime.standin_journal_clear()


class ConstructorsTest(JournalTest):

    def test_simple_labeling_overloads_in_order(self):
        other = labelings.SimpleLabeling()
        handle = support.handle_of(other)
        cases = [((), {}, "ctor_000_SimpleLabeling()"),
                 (("name",), {}, 'ctor_001_SimpleLabeling("name")'),
                 ((None,), {}, "ctor_001_SimpleLabeling(null)"),
                 ((), {"label_attribute": "name"}, 'ctor_001_SimpleLabeling("name")'),
                 ((other,), {}, "ctor_002_SimpleLabeling(%d)" % handle),
                 ((), {"other": other}, "ctor_002_SimpleLabeling(%d)" % handle)]
        for args, kwargs, call in cases:
            with self.subTest(args=args, kwargs=kwargs):
                self.clear()
                made = labelings.SimpleLabeling(*args, **kwargs)
                self.assertEqual(self.calls(SIMPLE), [call])
                del made

    def test_simple_labeling_lists_three_messages_when_nothing_fits(self):
        with self.assertRaises(TypeError) as caught:
            labelings.SimpleLabeling(3)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[1:], ["can't build String from 'int'",
                                        "can't build SimpleLabeling value from 'int'"])
        self.assertEqual(self.calls(SIMPLE), [])

    def test_placements_take_their_own_kind_only(self):
        for cls, interop, other_cls in ((labelings.PointLabelPlacement, POINT, labelings.LineLabelPlacement),
                                        (labelings.LineLabelPlacement, LINE, labelings.PointLabelPlacement)):
            with self.subTest(cls=cls.__name__):
                first = cls()
                second = cls(first)
                third = cls(other=first)
                self.assertEqual(self.calls(interop), [
                    "ctor_000_%s()" % cls.__name__,
                    "ctor_001_%s(%d)" % (cls.__name__, support.handle_of(first)),
                    "ctor_001_%s(%d)" % (cls.__name__, support.handle_of(first))])
                stranger = other_cls()
                self.clear()
                with self.assertRaises(TypeError) as caught:
                    cls(stranger)
                messages = support.overload_messages(self, caught)
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[1], "can't build %s value from '%s'" % (cls.__name__,
                                                                                    M + other_cls.__name__))
                # .NET was asked whether the other placement is one.
                self.assertEqual(len(support.assignability_asked()), 1)
                self.assertEqual(self.calls(interop)[-1:], ["btp_IsAssignable(%d)" % support.handle_of(stranger)])
                del first, second, third, stranger

    def test_no_constructor(self):
        for name in ("LabelPlacement", "Labeling", "NullLabeling", "LabelingRule"):
            for args in ((), (1,)):
                with self.subTest(name=name, args=args):
                    with self.assertRaises(TypeError) as caught:
                        getattr(labelings, name)(*args)
                    self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_rule_based_labeling_takes_no_argument(self):
        with self.assertRaises(TypeError) as caught:
            labelings.RuleBasedLabeling(1)
        # The parser's own error, not a list of overload messages.
        self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(self.calls(RULE_BASED), [])


class ResultClassesTest(JournalTest):

    def test_clones_are_of_the_declared_classes(self):
        for made, declared in ((labelings.PointLabelPlacement(), labelings.LabelPlacement),
                               (labelings.LineLabelPlacement(), labelings.LabelPlacement),
                               (labelings.SimpleLabeling(), labelings.SimpleLabeling)):
            with self.subTest(cls=type(made).__name__):
                self.clear()
                copy = made.clone()
                self.assertIs(type(copy), declared)
                self.assertEqual(self.calls(INTEROP + {
                    "PointLabelPlacement": "PxrCs_PointLab_97E7E202",
                    "LineLabelPlacement": "PxrCs_LineLabe_BDFD634E",
                    "SimpleLabeling": "PxrCs_SimpleLa_8CFACCED"}[type(made).__name__]),
                    ["call_000_Clone(%d)" % support.handle_of(made)])
                del copy, made

    def test_a_cloned_placement_carries_only_the_base_members(self):
        copy = labelings.PointLabelPlacement().clone()
        self.assertTrue(hasattr(copy, "clone"))
        for member in ("rotation", "horizontal_offset", "offset"):
            self.assertFalse(hasattr(copy, member), member)
        self.assertIsNone(labelings.LabelPlacement._cast_as(None).value)
        del copy

    def test_a_null_clone_is_none(self):
        answers = support.Answers(runtime)
        answers.queue(NET + "SimpleLabeling", "call_000_Clone", "null")
        self.assertIsNone(labelings.SimpleLabeling().clone())


class PropertyValuesTest(JournalTest):

    def test_font_style_takes_members_and_combinations(self):
        labeling = labelings.SimpleLabeling()
        handle = support.handle_of(labeling)
        FontStyle = labelings.FontStyle
        self.assertTrue(issubclass(FontStyle, __import__("enum").IntFlag))
        labeling.font_style = FontStyle.BOLD | FontStyle.ITALIC
        read = labeling.font_style
        self.assertIs(type(read), FontStyle)
        self.assertEqual(read, 3)
        self.assertEqual(read, FontStyle.BOLD | FontStyle.ITALIC)
        labeling.font_style = FontStyle.STRIKEOUT
        self.assertIs(labeling.font_style, FontStyle.STRIKEOUT)
        self.assertEqual(self.calls(SIMPLE), ["set_FontStyle(%d, 3)" % handle, "get_FontStyle(%d)" % handle,
                                              "set_FontStyle(%d, 8)" % handle, "get_FontStyle(%d)" % handle])
        del labeling

    def test_enumeration_setters_refuse_plain_values(self):
        labeling = labelings.SimpleLabeling()
        line = labelings.LineLabelPlacement()
        cases = [(labeling, "font_style", 1, "FontStyle", "int"),
                 (labeling, "font_style", None, "FontStyle", "NoneType"),
                 (labeling, "font_style", labelings.MultipartMode.ANY, "FontStyle", "MultipartMode"),
                 (labeling, "multipart_mode", 2, "MultipartMode", "int"),
                 (labeling, "multipart_mode", True, "MultipartMode", "bool"),
                 (line, "alignment", 1, "LineLabelAlignment", "int"),
                 (line, "alignment", labelings.MultipartMode.ANY, "LineLabelAlignment", "MultipartMode")]
        self.clear()
        for target, name, value, enum_name, type_name in cases:
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as caught:
                    setattr(target, name, value)
                self.assertEqual(str(caught.exception), "can't build %s value from '%s'" % (enum_name, type_name))
        self.assertEqual(self.calls(SIMPLE) + self.calls(LINE), [])
        del labeling, line

    def test_enumerations_cross_as_their_values(self):
        labeling = labelings.SimpleLabeling()
        line = labelings.LineLabelPlacement()
        handles = support.handle_of(labeling), support.handle_of(line)
        labeling.multipart_mode = labelings.MultipartMode.LARGEST
        line.alignment = labelings.LineLabelAlignment.CURVED
        self.assertIs(labeling.multipart_mode, labelings.MultipartMode.LARGEST)
        self.assertIs(line.alignment, labelings.LineLabelAlignment.CURVED)
        self.assertIn("set_MultipartMode(%d, 2)" % handles[0], self.calls(SIMPLE))
        self.assertIn("set_Alignment(%d, 2)" % handles[1], self.calls(LINE))
        del labeling, line

    def test_a_value_no_member_has_raises_the_enumeration_error(self):
        answers = support.Answers(runtime)
        answers.queue(NET + "LineLabelPlacement", "get_Alignment", "int", 7)
        answers.queue(NET + "SimpleLabeling", "get_MultipartMode", "int", -1)
        with self.assertRaises(ValueError):
            labelings.LineLabelPlacement().alignment
        with self.assertRaises(ValueError):
            labelings.SimpleLabeling().multipart_mode
        # A flag enumeration holds any combination of its bits.
        answers.queue(NET + "SimpleLabeling", "get_FontStyle", "int", 5)
        self.assertEqual(labelings.SimpleLabeling().font_style,
                         labelings.FontStyle.BOLD | labelings.FontStyle.UNDERLINE)

    def test_numbers(self):
        labeling = labelings.SimpleLabeling()
        line = labelings.LineLabelPlacement()
        point = labelings.PointLabelPlacement()
        handles = support.handle_of(labeling), support.handle_of(point)
        labeling.priority = -5
        point.rotation = 45
        line.max_angle_delta = 2.5
        self.assertEqual(labeling.priority, -5)
        self.assertEqual((type(point.rotation), point.rotation), (float, 45.0))
        self.assertEqual(line.max_angle_delta, 2.5)
        self.assertIn("set_Rotation(%d, 45.000000)" % handles[1], self.calls(POINT))
        self.clear()
        refusals = [(labeling, "priority", True, TypeError, "integer argument expected, got 'bool'"),
                    (labeling, "priority", 2.0, TypeError, "integer argument expected, got 'float'"),
                    (labeling, "priority", 2 ** 31, OverflowError, None),
                    (labeling, "priority", -2 ** 31 - 1, OverflowError, None),
                    (point, "rotation", True, TypeError, "numeric argument expected, got 'bool'"),
                    (line, "max_angle_delta", "1", TypeError, "numeric argument expected, got 'str'")]
        for target, name, value, error, text in refusals:
            with self.subTest(name=name, value=value):
                with self.assertRaises(error) as caught:
                    setattr(target, name, value)
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
        labeling.priority = 2 ** 31 - 1
        labeling.priority = -2 ** 31
        self.assertEqual(labeling.priority, -2 ** 31)
        self.assertEqual(self.calls(SIMPLE), ["set_Priority(%d, 2147483647)" % handles[0],
                                              "set_Priority(%d, -2147483648)" % handles[0],
                                              "get_Priority(%d)" % handles[0]])
        self.assertEqual(self.calls(POINT) + self.calls(LINE), [])
        del labeling, line, point

    def test_texts(self):
        labeling = labelings.SimpleLabeling()
        handle = support.handle_of(labeling)
        labeling.label_attribute = None
        labeling.label_attribute = "name"
        labeling.font_family = "Serif \u00e9\U0001f600"
        self.assertEqual(labeling.label_attribute, "name")
        self.assertEqual(labeling.font_family, "Serif \u00e9\U0001f600")
        self.assertEqual(self.calls(SIMPLE)[:2], ["set_LabelAttribute(%d, null)" % handle,
                                                  'set_LabelAttribute(%d, "name")' % handle])
        answers = support.Answers(runtime)
        answers.queue(NET + "SimpleLabeling", "get_FontFamily", "str", "")
        self.assertEqual(labeling.font_family, "")
        for value in (3, b"name"):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    labeling.label_attribute = value
                self.assertEqual(str(caught.exception), "can't build String from '%s'" % type(value).__name__)
        del labeling

    def test_measurements_cross_as_value_handles(self):
        Measurement = terrik.rendering.Measurement
        labeling = labelings.SimpleLabeling()
        point = labelings.PointLabelPlacement()
        line = labelings.LineLabelPlacement()
        handles = support.handle_of(labeling), support.handle_of(point), support.handle_of(line)
        size = Measurement.points(10)
        size_handle = support.handle_of(size)
        targets = [(labeling, SIMPLE, handles[0], "font_size", "FontSize"),
                   (labeling, SIMPLE, handles[0], "halo_size", "HaloSize"),
                   (point, POINT, handles[1], "horizontal_offset", "HorizontalOffset"),
                   (point, POINT, handles[1], "vertical_offset", "VerticalOffset"),
                   (line, LINE, handles[2], "offset", "Offset")]
        for target, interop, handle, name, net_name in targets:
            with self.subTest(name=name):
                self.clear()
                setattr(target, name, size)
                first, second = getattr(target, name), getattr(target, name)
                self.assertIs(type(first), Measurement)
                self.assertIsNot(first, second)
                self.assertEqual(first, size)
                self.assertEqual(self.calls(interop)[0], "set_%s(%d, {1,%d})" % (net_name, handle, size_handle))
                for value, type_name in ((None, "NoneType"), (10, "int"), (labeling, M + "SimpleLabeling")):
                    with self.assertRaises(TypeError) as caught:
                        setattr(target, name, value)
                    self.assertEqual(str(caught.exception), "can't build Measurement value from '%s'" % type_name)
                del first, second
        del labeling, point, line, size

    def test_colours_cross_as_the_drawing_record(self):
        labeling = labelings.SimpleLabeling()
        labeling.font_color = brisken.Color(0x80112233)
        labeling.halo_color = brisken.Color.from_argb(255, 1, 2, 3)
        font, halo = labeling.font_color, labeling.halo_color
        self.assertIs(type(font), brisken.Color)
        self.assertEqual(font.argb, 0x80112233)
        self.assertEqual(halo.argb, 0xFF010203)
        self.assertIsNot(labeling.font_color, font)
        del labeling

    def test_colour_capsule_failures(self):
        labeling = labelings.SimpleLabeling()
        self.clear()
        with self.assertRaises(TypeError):
            labeling.font_color = 0x80112233
        brisken._standin_fail("Color.0", "error")
        with self.assertRaises(RuntimeError):
            labeling.halo_color = brisken.Color(1)
        brisken._standin_fail("Color.0", None)
        self.assertEqual(self.calls(SIMPLE), [])
        labeling.font_color = brisken.Color(5)
        brisken._standin_fail("Color.1", "error")
        with self.assertRaises(RuntimeError):
            labeling.font_color
        del labeling

    def test_placement_takes_any_placement_and_reads_back_the_base(self):
        labeling = labelings.SimpleLabeling()
        handle = support.handle_of(labeling)
        point = labelings.PointLabelPlacement()
        line = labelings.LineLabelPlacement()
        labeling.placement = None
        self.assertIsNone(labeling.placement)
        labeling.placement = point
        self.assertIs(type(labeling.placement), labelings.LabelPlacement)
        labeling.placement = line.clone()
        self.assertEqual([c for c in self.calls(SIMPLE) if c.startswith("set_")][:2],
                         ["set_Placement(%d, 0)" % handle, "set_Placement(%d, %d)" % (handle, support.handle_of(point))])
        self.clear()
        for value, type_name in ((labelings.SimpleLabeling(), M + "SimpleLabeling"), (1, "int"),
                                 (terrik.common.Coordinate(1.0, 2.0), "velmora.terrik.common.Coordinate")):
            with self.subTest(value=type_name):
                with self.assertRaises(TypeError) as caught:
                    labeling.placement = value
                self.assertEqual(str(caught.exception), "can't build LabelPlacement value from '%s'" % type_name)
        self.assertEqual([c for c in self.calls(SIMPLE) if c.startswith("set_")], [])
        del labeling, point, line, value

    def test_deleting_a_property_calls_nothing(self):
        labeling = labelings.SimpleLabeling()
        point = labelings.PointLabelPlacement()
        self.clear()
        for target, name in ((labeling, "priority"), (labeling, "font_style"), (labeling, "font_color"),
                             (labeling, "placement"), (labeling, "label_attribute"), (point, "rotation")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError):
                    delattr(target, name)
        self.assertEqual(support.journal(), [])
        del labeling, point

    def test_a_dotnet_failure_fails_the_member(self):
        answers = support.Answers(runtime)
        answers.queue(NET + "SimpleLabeling", "set_Priority", "raise", ("System.ArgumentException", "bad"))
        labeling = labelings.SimpleLabeling()
        with self.assertRaises(RuntimeError) as caught:
            labeling.priority = 1
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): bad")
        del labeling

class AnchorsTest(JournalTest):

    def test_anchors_take_the_symbolizers_enumerations(self):
        symbolizers = terrik.rendering.symbolizers
        point = labelings.PointLabelPlacement()
        handle = support.handle_of(point)
        point.horizontal_anchor_point = symbolizers.HorizontalAnchor.RIGHT
        point.vertical_anchor_point = symbolizers.VerticalAnchor.TOP
        self.assertIs(point.horizontal_anchor_point, symbolizers.HorizontalAnchor.RIGHT)
        self.assertIs(point.vertical_anchor_point, symbolizers.VerticalAnchor.TOP)
        self.assertEqual([c for c in self.calls(POINT) if c.startswith("set_")],
                         ["set_HorizontalAnchorPoint(%d, 2)" % handle, "set_VerticalAnchorPoint(%d, 1)" % handle])
        self.clear()
        refusals = [("horizontal_anchor_point", symbolizers.VerticalAnchor.CENTER, "HorizontalAnchor", "VerticalAnchor"),
                    ("horizontal_anchor_point", 1, "HorizontalAnchor", "int"),
                    ("horizontal_anchor_point", None, "HorizontalAnchor", "NoneType"),
                    ("vertical_anchor_point", symbolizers.HorizontalAnchor.LEFT, "VerticalAnchor", "HorizontalAnchor"),
                    ("vertical_anchor_point", labelings.LineLabelAlignment.PARALLEL, "VerticalAnchor",
                     "LineLabelAlignment")]
        for name, value, enum_name, type_name in refusals:
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as caught:
                    setattr(point, name, value)
                self.assertEqual(str(caught.exception), "can't build %s value from '%s'" % (enum_name, type_name))
        self.assertEqual(self.calls(POINT), [])
        answers = support.Answers(runtime)
        answers.queue(NET + "PointLabelPlacement", "get_VerticalAnchorPoint", "int", 3)
        with self.assertRaises(ValueError):
            point.vertical_anchor_point
        del point


# In a fresh interpreter whose import failed at `step`, so that the
# symbolizers module built only some of its enumerations, or none: the
# point placements (their type found by walking the interpreter's types)
# answer each anchor property with a Python error or a value.
NOT_BUILT_CHILD = support.CHILD_OUTCOMES + support.CHILD_TYPE_WALK + """
import enum, gc
try:
    import velmora.terrik
except ImportError:
    pass
gc.collect()
types = {t.__name__: t for t in walk(object)
         if t.__module__.startswith("velmora.terrik.rendering.")}
anchors = {e.__name__: e for e in walk(enum.Enum) if e.__module__ == "velmora.terrik.rendering.symbolizers"}
point = types["PointLabelPlacement"]()
record("rotation", lambda: setattr(point, "rotation", 1.5))
record("horizontal_get", lambda: point.horizontal_anchor_point)
record("vertical_get", lambda: point.vertical_anchor_point)
record("horizontal_set_int", lambda: setattr(point, "horizontal_anchor_point", 1))
record("vertical_set_int", lambda: setattr(point, "vertical_anchor_point", 1))
if "HorizontalAnchor" in anchors:
    record("horizontal_set", lambda: setattr(point, "horizontal_anchor_point", anchors["HorizontalAnchor"].LEFT))
print(json.dumps([outcomes, sorted(anchors)]))
"""


class AnchorsNotBuiltTest(unittest.TestCase):

    def outcomes_after(self, step):
        result = support.run_fresh(NOT_BUILT_CHILD, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
        self.assertEqual(result.returncode, 0, result)
        return json.loads(result.stdout.splitlines()[-1])

    def test_no_anchor_class_built(self):
        outcomes, anchors = self.outcomes_after("velmora.terrik.rendering.symbolizers:-1003")
        self.assertEqual(anchors, [])
        self.assertEqual(outcomes["rotation"], ["ok", "NoneType"])
        for name, enum_name in (("horizontal", "HorizontalAnchor"), ("vertical", "VerticalAnchor")):
            for access in ("_get", "_set_int"):
                with self.subTest(name=name + access):
                    self.assertEqual(outcomes[name + access],
                                     ["SystemError", "the enumeration %s is not built" % enum_name, None])

    def test_each_anchor_class_is_checked_alone(self):
        # The vertical anchor is the last enumeration the module builds.
        outcomes, anchors = self.outcomes_after(
            "velmora.terrik.rendering.symbolizers:-1013@velmora.terrik.rendering.symbolizers.VerticalAnchor")
        self.assertEqual(anchors, ["HorizontalAnchor", "MarkerShapeType", "RenderingOrder"])
        self.assertEqual(outcomes["horizontal_get"], ["ok", "HorizontalAnchor"])
        self.assertEqual(outcomes["horizontal_set"], ["ok", "NoneType"])
        self.assertEqual(outcomes["horizontal_set_int"],
                         ["TypeError", "can't build HorizontalAnchor value from 'int'", None])
        self.assertEqual(outcomes["vertical_get"], ["SystemError", "the enumeration VerticalAnchor is not built", None])
        self.assertEqual(outcomes["vertical_set_int"],
                         ["SystemError", "the enumeration VerticalAnchor is not built", None])


class RuleBasedLabelingTest(JournalTest):

    def rule(self):
        return labelings.LabelingRule.create_else_rule(labelings.SimpleLabeling())

    def test_a_new_one_is_empty(self):
        labeling = labelings.RuleBasedLabeling()
        self.assertEqual((len(labeling), labeling.length, list(labeling), labeling.copy()), (0, 0, [], []))
        self.assertFalse(labeling)
        with self.assertRaises(IndexError) as caught:
            labeling[0]
        self.assertEqual(str(caught.exception), "list index out of range")
        self.assertIsInstance(labeling, labelings.Labeling)
        del labeling

    def test_add_and_add_else_rule(self):
        labeling = labelings.RuleBasedLabeling()
        handle = support.handle_of(labeling)
        rule = self.rule()
        nested = labelings.RuleBasedLabeling()
        self.clear()
        labeling.add(None)
        labeling.add_else_rule(None)
        labeling.add(rule=rule)
        labeling.add_else_rule(labeling=nested)
        self.assertIsNone(labeling.add(rule))
        self.assertEqual(self.calls(RULE_BASED), [
            "call_000_Add(%d, 0)" % handle, "call_000_AddElseRule(%d, 0)" % handle,
            "call_000_Add(%d, %d)" % (handle, support.handle_of(rule)),
            "call_000_AddElseRule(%d, %d)" % (handle, support.handle_of(nested)),
            "call_000_Add(%d, %d)" % (handle, support.handle_of(rule))])
        del labeling, rule, nested

    def test_added_rules_are_read_back_as_new_wrappers(self):
        labeling = labelings.RuleBasedLabeling()
        rule = self.rule()
        labeling.add(rule)
        labeling.add(None)
        self.assertEqual(len(labeling), 2)
        first, second = labeling
        self.assertIs(type(first), labelings.LabelingRule)
        self.assertIsNot(first, rule)
        self.assertEqual(first, rule)
        self.assertIsNone(second)
        self.assertTrue(rule in labeling)
        self.assertEqual((labeling.count(rule), labeling.index(rule), labeling.index(None)), (1, 0, 1))
        self.assertEqual(labeling.copy()[1:], [None])
        del labeling, rule, first, second

    def test_wrong_arguments_raise_the_converters_errors(self):
        labeling = labelings.RuleBasedLabeling()
        simple = labelings.SimpleLabeling()
        self.clear()
        cases = [(lambda: labeling.add(simple), "can't build LabelingRule value from '%sSimpleLabeling'" % M),
                 (lambda: labeling.add(3), "can't build LabelingRule value from 'int'"),
                 (lambda: labeling.add_else_rule(3), "can't build Labeling value from 'int'"),
                 (lambda: labeling.add_else_rule(labelings.PointLabelPlacement()),
                  "can't build Labeling value from '%sPointLabelPlacement'" % M),
                 (lambda: labelings.LabelingRule.create_else_rule(3), "can't build Labeling value from 'int'"),
                 (lambda: 3 in labeling, "can't build LabelingRule value from 'int'"),
                 (lambda: labeling.contains(simple), "can't build LabelingRule value from '%sSimpleLabeling'" % M),
                 (lambda: labeling.count("a"), "can't build LabelingRule value from 'str'"),
                 (lambda: labeling.index(1.5), "can't build LabelingRule value from 'float'")]
        for index, (call, text) in enumerate(cases):
            with self.subTest(case=index):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(caught.exception.args, (text,))
        self.assertEqual([c for c in self.calls(RULE_BASED) if not c.startswith("btp_")], [])
        self.assertEqual(support.calls_to(RULES_LIST), [])
        del labeling, simple

    def test_none_asks_dotnet_about_a_null_rule(self):
        labeling = labelings.RuleBasedLabeling()
        handle = support.handle_of(labeling)
        self.clear()
        self.assertFalse(None in labeling)
        self.assertEqual(labeling.count(None), 0)
        self.assertFalse(labeling.contains(None))
        self.assertEqual(support.calls_to(RULES_LIST), [
            "SqContains(%d, 0)" % handle, "CountOf(%d, 0)" % handle, "SqContains(%d, 0)" % handle])
        del labeling

    def test_items_are_rules_whatever_their_class(self):
        generic = support.generic_runtime()
        labeling = labelings.RuleBasedLabeling()
        runtime.standin_define_type(b"Velmora.Tests.FilterRule", (NET + "LabelingRule").encode(), b"", 0)
        kept = []
        for name in ("Velmora.Tests.FilterRule", NET + "LabelingRule"):
            element = runtime.standin_new_object(name.encode())
            self.assertEqual(generic.standin_generic_add_object(support.handle_of(labeling), element), 0)
            generic.standin_free_handle(element)
        self.assertEqual(len(labeling), 2)
        items = [labeling[0], labeling[-1]] + labeling[::-1] + list(labeling) + labeling.copy()
        self.assertEqual({type(item) for item in items}, {labelings.LabelingRule})
        self.assertEqual([support.net_type(item) for item in labeling[:]],
                         ["Velmora.Tests.FilterRule", NET + "LabelingRule"])
        self.assertEqual(type(iter(labeling)).__name__, "_IterWrapper_BCCDDA91")
        self.assertIsNot(labeling[0], labeling[0])
        self.assertEqual(labeling.index(labeling[1]), 1)
        del items, labeling, kept

    def test_rules(self):
        simple = labelings.SimpleLabeling()
        rule = labelings.LabelingRule.create_else_rule(labeling=simple)
        self.assertIs(type(rule), labelings.LabelingRule)
        answers = support.Answers(runtime)
        answers.queue(NET + "LabelingRule", "get_Labeling", "object", NET + "SimpleLabeling")
        answers.queue(NET + "LabelingRule", "get_IsElseRule", "bool", True)
        answers.queue(NET + "LabelingRule", "get_IsFilterRule", "bool", False)
        held = rule.labeling
        # The declared class: the simple labeling's members are not reached.
        self.assertIs(type(held), labelings.Labeling)
        self.assertFalse(hasattr(held, "font_size"))
        self.assertIs(rule.is_else_rule, True)
        self.assertIs(rule.is_filter_rule, False)
        answers.queue(NET + "LabelingRule", "call_000_CreateElseRule", "null")
        self.assertIsNone(labelings.LabelingRule.create_else_rule(None))
        self.assertEqual(self.calls(RULE)[-1:], ["call_000_CreateElseRule(0)"])
        for name in ("is_else_rule", "is_filter_rule", "labeling"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(rule, name, None)
        del simple, rule, held

    def test_method_table_order(self):
        own = [name for name in vars(labelings.RuleBasedLabeling) if not name.startswith("__")]
        self.assertEqual(own[:7], ["index", "count", "copy", "contains", "add_else_rule", "add", "get_type"])
        self.assertIn("length", own)
        self.assertNotIn("__enter__", vars(labelings.RuleBasedLabeling))


if __name__ == "__main__":
    unittest.main()
