"""The MapInfo graphical objects and styling values against the stand-in:
the class named None and its shared instance, the concrete classes'
constructors and two-overload equals, the optional pen, brush, symbol and
centre, the byte, bool, float and string kinds, the list and read-only list
properties, the plain GraphicalObject elements cast to their classes, and
the styling values' constructors and converters."""
import unittest

import support
from support import calls_to, handle_of

terrik = common = mi = go = st = mirrant = runtime = answers = None

GO_NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_MapInfo.PxrNs_GraphicalObjects."
ST_NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_MapInfo.PxrNs_Styling."
POINT = GO_NS + "PxrCs_Point_4D6700AE"
MULTI_POINT = GO_NS + "PxrCs_MultiPoi_74E1E654"
POLYLINE = GO_NS + "PxrCs_Polyline_E5296A81"
REGION = GO_NS + "PxrCs_Region_994AB466"
POLYGON = GO_NS + "PxrCs_Polygon_4D0B07CE"
TEXT = GO_NS + "PxrCs_Text_F479A4D0"
RECTANGLE = GO_NS + "PxrCs_Rectangl_689CAF1E"
ROUNDED = GO_NS + "PxrCs_RoundedR_F3360A52"
COLLECTION = GO_NS + "PxrCs_Graphica_24301122"
NONE_CLASS = GO_NS + "PxrCs_None_0B3A7E4F"
COLOR = ST_NS + "PxrCs_Color_4B84F24F"
BRUSH = ST_NS + "PxrCs_Brush_A820A035"
GO = "velmora.terrik.common.formats.mapinfo.graphicalobjects."
ST = "velmora.terrik.common.formats.mapinfo.styling."
GO_DOTNET = "Velmora.Terrik.Common.Formats.MapInfo.GraphicalObjects."
NO_CONSTRUCTOR = "type has no available constructor"
CONCRETE = ("Arc", "Ellipse", "GraphicalCollection", "Line", "MultiPoint", "Point", "Polyline", "Rectangle",
            "Region", "RoundedRectangle", "Text")


def setUpModule():
    global terrik, common, mi, go, st, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, support.GENERIC_PROTOTYPES)
    common = terrik.common
    mi = common.formats.mapinfo
    go = mi.graphicalobjects
    st = mi.styling
    answers = support.Answers(runtime)


def clear():
    runtime.standin_journal_clear()


class Case(unittest.TestCase):

    def setUp(self):
        clear()

    def tearDown(self):
        answers.clear()


class NoneClassTest(Case):

    def test_the_class_named_none_is_an_attribute_of_its_module(self):
        none_class = getattr(go, "None")
        self.assertEqual(none_class.__name__, "None")
        self.assertTrue(issubclass(none_class, go.GraphicalObject))
        self.assertIsNot(none_class, type(None))
        with self.assertRaises(TypeError) as caught:
            none_class()
        self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)

    def test_its_instance_is_fetched_on_every_read(self):
        none_class = getattr(go, "None")
        first = none_class.instance
        second = none_class.instance
        self.assertIs(type(first), none_class)
        self.assertIsNot(first, second)
        self.assertEqual(calls_to(NONE_CLASS), ["getsa_Instance()", "getsa_Instance()"])
        with self.assertRaises((AttributeError, TypeError)):
            none_class.instance = first
        # Its equals takes the class's own converter first, then any value.
        h = handle_of(first)
        clear()
        first.equals(None)
        first.equals(3)
        calls = calls_to(NONE_CLASS)
        self.assertEqual(calls[0], "call_000_Equals(%d, 0)" % h)
        self.assertTrue(calls[1].startswith("call_001_Equals(%d, " % h), calls)


class ConcreteClassTest(Case):

    def test_every_concrete_class_is_a_graphical_object_built_without_arguments(self):
        for name in CONCRETE:
            with self.subTest(cls=name):
                obj = getattr(go, name)()
                self.assertIsInstance(obj, go.GraphicalObject)
        self.assertNotIsInstance(go.Polygon(), go.GraphicalObject)
        self.assertNotIsInstance(go.RoundedRectangle(), go.Rectangle)
        self.assertFalse(hasattr(go.Polygon(), "graphical_object_type"))
        with self.assertRaises(TypeError) as caught:
            go.GraphicalObject()
        self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)

    def test_a_constructor_with_arguments_raises_the_parsers_error(self):
        with self.assertRaises(TypeError) as caught:
            go.Point(1.0, 2.0)
        self.assertIsInstance(caught.exception.args[0], str)

    def test_equals_tries_the_class_then_any_value(self):
        point = go.Point()
        h = handle_of(point)
        clear()
        point.equals(None)
        point.equals("x")
        calls = calls_to(POINT)
        self.assertEqual(calls[0], "call_000_Equals(%d, 0)" % h)
        self.assertTrue(calls[1].startswith("call_001_Equals(%d, " % h), calls)
        with self.assertRaises(TypeError) as caught:
            point.equals()
        self.assertEqual(len(support.overload_messages(self, caught)), 2)
        # The base takes any value as its one object argument.
        self.assertIn(go.Line().graphical_object_type, list(go.GraphicalObjectType))

    def test_the_object_type_is_a_member_of_the_enumeration(self):
        answers.queue(GO_DOTNET + "Arc", "get_GraphicalObjectType", "int", 10)
        self.assertIs(go.Arc().graphical_object_type, go.GraphicalObjectType.ARC)
        answers.queue(GO_DOTNET + "Arc", "get_GraphicalObjectType", "int", 12)
        with self.assertRaises(ValueError):
            go.Arc().graphical_object_type
        self.assertIs(go.GraphicalObjectType(10), go.GraphicalObjectType.ARC)
        self.assertEqual(go.GraphicalObjectType.GRAPHICAL_COLLECTION, 11)


class OptionalStyleTest(Case):

    def test_none_clears_and_a_value_sets_the_flag(self):
        point = go.Point()
        h = handle_of(point)
        symbol = st.Symbol()
        sh = handle_of(symbol)
        self.assertIsNone(point.symbol)
        clear()
        point.symbol = None
        point.symbol = symbol
        self.assertEqual(calls_to(POINT), ["set_Symbol(%d, 0, {0,0})" % h, "set_Symbol(%d, 1, {1,%d})" % (h, sh)])
        self.assertIs(type(point.symbol), st.Symbol)

    def test_a_wrong_kind_is_refused_without_a_call(self):
        cases = ((go.Point(), "symbol", st.Pen(), "can't build Symbol value from '%s'" % (ST + "Pen")),
                 (go.Line(), "pen", 1, "can't build Pen value from 'int'"),
                 (go.Region(), "brush", "b", "can't build Brush value from 'str'"),
                 (go.Region(), "center", (1, 2), "can't build Coordinate value from 'tuple'"),
                 (go.Point(), "coordinate", None, "can't build Coordinate value from 'NoneType'"))
        for obj, prop, value, text in cases:
            with self.subTest(prop=prop):
                clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(obj, prop, value)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual([c for c in support.journal() if "::set_" in c], [])

    def test_region_center_reads_none_when_dotnet_has_no_value(self):
        region = go.Region()
        region.center = None
        self.assertIsNone(region.center)
        region.center = common.Coordinate(1, 2)
        self.assertEqual(support.xy(region.center), (1.0, 2.0))


class ScalarKindTest(Case):

    def test_the_symbol_number_is_a_byte(self):
        point = go.Point()
        point.symbol_id = 255
        self.assertEqual(point.symbol_id, 255)
        with self.assertRaises(OverflowError) as caught:
            point.symbol_id = 256
        self.assertEqual(str(caught.exception), "value '256' is out of the UINT8 range")
        with self.assertRaises(OverflowError):
            point.symbol_id = -1
        self.assertEqual(point.symbol_id, 255)

    def test_smooth_takes_only_a_bool(self):
        line = go.Polyline()
        line.smooth = True
        self.assertIs(line.smooth, True)
        with self.assertRaises(TypeError) as caught:
            line.smooth = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")

    def test_radii_and_angles_take_integers_as_doubles(self):
        rounded = go.RoundedRectangle()
        h = handle_of(rounded)
        clear()
        rounded.x_radius = 3
        self.assertEqual(calls_to(ROUNDED), ["set_XRadius(%d, 3.000000)" % h])
        self.assertEqual(rounded.x_radius, 3.0)
        arc = go.Arc()
        arc.start_angle = 3
        self.assertEqual(arc.start_angle, 3.0)
        with self.assertRaises(TypeError) as caught:
            arc.end_angle = "3"
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")

    def test_text_string_takes_a_str_or_none(self):
        text = go.Text()
        h = handle_of(text)
        clear()
        text.text_string = None
        text.text_string = "abc"
        self.assertEqual(calls_to(TEXT), ["set_TextString(%d, null)" % h, 'set_TextString(%d, "abc")' % h])
        self.assertEqual(text.text_string, "abc")
        with self.assertRaises(TypeError) as caught:
            text.text_string = b"abc"
        self.assertEqual(str(caught.exception), "can't build String from 'bytes'")

    def test_same_named_properties_call_their_own_class(self):
        text, rectangle = go.Text(), go.Rectangle()
        clear()
        text.coordinate1
        rectangle.coordinate1
        self.assertEqual([c.split("(")[0] for c in calls_to(TEXT)], ["get_Coordinate1"])
        self.assertEqual([c.split("(")[0] for c in calls_to(RECTANGLE)], ["get_Coordinate1"])


def kinds(calls):
    """The HandleArg kinds of the list setters journaled."""
    return [call.split(", {")[1][0] for call in calls]


class ListPropertyTest(Case):

    def test_list_setters_take_lists_sequences_and_none(self):
        multi = go.MultiPoint()
        h = handle_of(multi)
        clear()
        multi.coordinates = []
        multi.coordinates = ()
        multi.coordinates = None
        calls = calls_to(MULTI_POINT)
        self.assertEqual(kinds(calls), ["2", "3", "0"])
        self.assertEqual(calls[2], "set_Coordinates(%d, {0,0})" % h)
        for value in (5, {1: 2}.keys()):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    multi.coordinates = value
                self.assertEqual(str(caught.exception), "can't build List value from '%s'" % type(value).__name__)

    def test_nested_and_element_lists(self):
        coordinate = common.Coordinate(1, 2)
        polyline = go.Polyline()
        region = go.Region()
        collection = go.GraphicalCollection()
        clear()
        polyline.lines = [[coordinate], [coordinate, coordinate]]
        region.polygons = [go.Polygon()]
        collection.elements = [go.Point(), go.Text()]
        self.assertEqual(kinds(calls_to(POLYLINE)), ["2"])
        self.assertEqual(kinds(calls_to(REGION)), ["2"])
        self.assertEqual(kinds(calls_to(COLLECTION)), ["2"])

    def test_interior_rings_take_a_sized_sequence(self):
        polygon = go.Polygon()
        h = handle_of(polygon)
        clear()
        polygon.interior_rings = ([common.Coordinate(0, 0)],)
        polygon.interior_rings = None
        calls = calls_to(POLYGON)
        self.assertEqual(kinds(calls), ["2", "0"])
        for value in ({1: 2}, 5):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    polygon.interior_rings = value
                self.assertEqual(str(caught.exception),
                                 "can't build IReadOnlyList value from '%s'" % type(value).__name__)

    def test_polygon_equals_has_one_overload(self):
        polygon = go.Polygon()
        h = handle_of(polygon)
        clear()
        polygon.equals(None)
        self.assertEqual(calls_to(POLYGON), ["call_000_Equals(%d, 0)" % h])
        with self.assertRaises(TypeError) as caught:
            polygon.equals(go.Region())
        self.assertEqual(str(caught.exception), "can't build Polygon value from '%s'" % (GO + "Region"))
        with self.assertRaises(TypeError) as caught:
            polygon.equals()
        self.assertIsInstance(caught.exception.args[0], str)


class ElementCastTest(Case):

    def test_elements_are_plain_graphical_objects_cast_to_their_class(self):
        interop = terrik._plexor._interop
        generic = terrik._plexor._generic
        point = go.Point()
        handle = runtime.standin_generic_new(b"A7B36481", support.GENERIC_LIST)
        runtime.standin_generic_add_object(handle, handle_of(point))
        elements = support.generic_wrapper(generic._ListWrapper_A7B36481, handle)
        collection = go.GraphicalCollection()
        collection.elements = elements
        read = collection.elements
        self.assertIs(type(read), generic._ListWrapper_A7B36481)
        element = read[0]
        self.assertIs(type(element), go.GraphicalObject)
        self.assertNotIsInstance(element, go.Point)
        cast = go.Point._cast_to(element)
        self.assertNotEqual(cast.status, 0)
        self.assertIs(type(cast.value), go.Point)
        self.assertIsNone(go.Text._cast_as(element).value)


class StylingTest(Case):

    def test_color_takes_three_bytes_by_position_or_keyword(self):
        color = st.Color(1, 2, 3)
        st.Color(r=1, g=2, b=3)
        st.Color()
        self.assertEqual(calls_to(COLOR)[:3], ["ctor_000_Color(1, 2, 3)", "ctor_000_Color(1, 2, 3)",
                                               "ctor_001_Color()"])
        for args, kwargs in (((256, 0, 0), {}), ((-1, 0, 0), {}), ((), {"red": 1, "green": 2, "blue": 3})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    st.Color(*args, **kwargs)
                self.assertEqual(len(support.overload_messages(self, caught)), 2)
        with self.assertRaises(AttributeError):
            color.red = 4
        for value in (st.Brush(), st.Pen(), st.Symbol()):
            for prop in [name for name, attr in vars(type(value)).items()
                         if type(attr).__name__ == "getset_descriptor" and not name.startswith("_")]:
                with self.assertRaises(AttributeError):
                    setattr(value, prop, 1)

    def test_colours_of_pens_brushes_and_symbols(self):
        black = st.Color(0, 0, 0)
        bh = handle_of(black)
        clear()
        brush = st.Brush(1, black, None)
        self.assertEqual(calls_to(BRUSH), ["ctor_000_Brush(1, {1,%d}, 0, {0,0})" % bh])
        self.assertIsNone(brush.back_color)
        self.assertIs(type(brush.fore_color), st.Color)
        for call in (lambda: st.Brush(1, black), lambda: st.Pen(1, 2, None), lambda: st.Symbol(1, None, 2)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(len(support.overload_messages(self, caught)), 2)
        self.assertIs(type(st.Pen(1, 2, black).color), st.Color)
        self.assertIs(type(st.Symbol(1, black, 2).color), st.Color)

    def test_equals_takes_its_own_class_only(self):
        color = st.Color()
        with self.assertRaises(TypeError) as caught:
            color.equals(None)
        self.assertEqual(str(caught.exception), "can't build Color value from 'NoneType'")
        self.assertIs(color.equals(st.Color()), color.equals(st.Color()))


if __name__ == "__main__":
    unittest.main()
