"""The symbolizer classes of velmora.terrik.rendering.symbolizers: their
constructors and overload lists, colours through the drawing module's
8-byte colour record both ways, measurements, enumerations, numbers and
flags, the symbolizer-valued properties (read back as the declared
VectorSymbolizer), the dash patterns (a Python iterable handed over as
itself, read through the Measurement item callback and kept as the .NET
collection of what was read), the static attributes and the rules."""
import gc
import unittest
import weakref

import support
from support import calls_to, handle_of, overload_messages

terrik = None
runtime = None
answers = None
brisken = None
s = None
rendering = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Symbolizers."
DOTNET = "Velmora.Terrik.Rendering.Symbolizers."
INTEROP = {
    "VectorSymbolizer": NS + "PxrCs_VectorSy_63B332B2",
    "SimpleFill": NS + "PxrCs_SimpleFi_01495FD1",
    "SimpleLine": NS + "PxrCs_SimpleLi_183DFD8C",
    "SimpleMarker": NS + "PxrCs_SimpleMa_543C5955",
    "MarkerLine": NS + "PxrCs_MarkerLi_447D9F11",
    "MarkerPatternFill": NS + "PxrCs_MarkerPa_AD9B9431",
    "RasterImageMarker": NS + "PxrCs_RasterIm_76D708A0",
    "MarkerCluster": NS + "PxrCs_MarkerCl_4091CA22",
    "LayeredSymbolizer": NS + "PxrCs_LayeredS_28DCC2F5",
    "RuleBasedSymbolizer": NS + "PxrCs_RuleBase_F5DB23E6",
    "Rule": NS + "PxrCs_Rule_864EEFBD",
    "MixedGeometrySymbolizer": NS + "PxrCs_MixedGeo_65E207EB",
    "GeometryGenerator": NS + "PxrCs_Geometry_611B3B97",
    "NullVectorSymbolizer": NS + "PxrCs_NullVect_E041CD29",
}
MEASUREMENT_NAME = "velmora.terrik.rendering.Measurement"
NO_CONSTRUCTOR = "type has no available constructor"


def setUpModule():
    global terrik, runtime, answers, brisken, s, rendering
    terrik, _, _, runtime = support.package_modules()
    support.declare(runtime, support.ITEM_PROTOTYPES)
    answers = support.Answers(runtime)
    import velmora.brisken
    brisken = velmora.brisken
    rendering = terrik.rendering
    s = terrik.rendering.symbolizers


def measurement():
    return rendering.Measurement()


def handle_arg(value):
    """The journal text of a Measurement handed over as a HandleArg."""
    return "{1,%d}" % handle_of(value)


class ConstructorTest(support.HandleBalance):

    COPYABLE = ("SimpleFill", "SimpleLine", "SimpleMarker", "MarkerLine", "MarkerPatternFill")

    def test_empty_and_copy_overloads(self):
        for name in self.COPYABLE:
            with self.subTest(cls=name):
                cls = getattr(s, name)
                interop = INTEROP[name]
                runtime.standin_journal_clear()
                first = cls()
                self.assertIs(type(first), cls)
                self.assertEqual(calls_to(interop), ["ctor_000_%s()" % name])
                h = handle_of(first)
                for args, kwargs in (((first,), {}), ((), {"other": first}), ((None,), {})):
                    runtime.standin_journal_clear()
                    copy = cls(*args, **kwargs)
                    self.assertEqual(calls_to(interop), ["ctor_001_%s(%d)" % (name, 0 if args == (None,) else h)])
                    self.assertIs(type(copy), cls)
                    self.assertNotEqual(handle_of(copy), h)

    def test_a_value_no_overload_takes_lists_both_messages(self):
        for name in self.COPYABLE:
            with self.subTest(cls=name):
                cls = getattr(s, name)
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    cls(5)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2, messages)
                self.assertEqual(messages[1], "can't build %s value from 'int'" % name)
                # A symbolizer of another class is refused by the type test.
                with self.assertRaises(TypeError) as caught:
                    cls(s.GeometryGenerator())
                self.assertEqual(overload_messages(self, caught)[1],
                                 "can't build %s value from 'velmora.terrik.rendering.symbolizers.GeometryGenerator'"
                                 % name)
                self.assertEqual([c for c in calls_to(INTEROP[name]) if c.startswith("ctor_")], [])

    def test_raster_image_marker_tries_the_string_first(self):
        interop = INTEROP["RasterImageMarker"]
        path = terrik.AbstractPath.from_local_path("/tmp/marker.png")
        cases = [
            ((("icon.png",), {}), 'ctor_000_RasterImageMarker("icon.png")'),
            (((), {"image_path": "icon.png"}), 'ctor_000_RasterImageMarker("icon.png")'),
            (((None,), {}), "ctor_000_RasterImageMarker(null)"),
            (((path,), {}), "ctor_001_RasterImageMarker(%d)" % handle_of(path)),
        ]
        for (args, kwargs), call in cases:
            with self.subTest(call=call):
                runtime.standin_journal_clear()
                self.assertIs(type(s.RasterImageMarker(*args, **kwargs)), s.RasterImageMarker)
                self.assertEqual(calls_to(interop), [call])
        marker = s.RasterImageMarker("icon.png")
        runtime.standin_journal_clear()
        s.RasterImageMarker(other=marker)
        self.assertEqual(calls_to(interop), ["ctor_002_RasterImageMarker(%d)" % handle_of(marker)])
        with self.assertRaises(TypeError) as caught:
            s.RasterImageMarker(1)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build String from 'int'", "can't build AbstractPath value from 'int'",
                          "can't build RasterImageMarker value from 'int'"])

    def test_marker_cluster_takes_a_distance_or_a_copy(self):
        interop = INTEROP["MarkerCluster"]
        distance = measurement()
        runtime.standin_journal_clear()
        cluster = s.MarkerCluster(distance=distance)
        self.assertEqual(calls_to(interop), ["ctor_000_MarkerCluster(%s)" % handle_arg(distance)])
        runtime.standin_journal_clear()
        s.MarkerCluster(None)  # the Measurement converter refuses None
        s.MarkerCluster(cluster)
        self.assertEqual(calls_to(interop), ["ctor_001_MarkerCluster(0)",
                                             "ctor_001_MarkerCluster(%d)" % handle_of(cluster)])
        with self.assertRaises(TypeError) as caught:
            s.MarkerCluster()
        self.assertEqual(len(overload_messages(self, caught)), 2)
        with self.assertRaises(TypeError) as caught:
            s.MarkerCluster(5)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build Measurement value from 'int'", "can't build MarkerCluster value from 'int'"])

    def test_layered_symbolizer_takes_a_rendering_order_member_only(self):
        interop = INTEROP["LayeredSymbolizer"]
        runtime.standin_journal_clear()
        s.LayeredSymbolizer()
        s.LayeredSymbolizer(s.RenderingOrder.BY_LAYERS)
        s.LayeredSymbolizer(rendering_order=s.RenderingOrder.BY_FEATURES)
        self.assertEqual(calls_to(interop), ["ctor_000_LayeredSymbolizer()", "ctor_001_LayeredSymbolizer(1)",
                                             "ctor_001_LayeredSymbolizer(0)"])
        for value, name in ((1, "int"), (None, "NoneType")):
            with self.assertRaises(TypeError) as caught:
                s.LayeredSymbolizer(value)
            messages = overload_messages(self, caught)
            self.assertEqual(len(messages), 2)
            self.assertEqual(messages[1], "can't build RenderingOrder value from '%s'" % name)

    def test_single_overload_constructors_raise_the_parser_error_itself(self):
        for name in ("RuleBasedSymbolizer", "MixedGeometrySymbolizer", "GeometryGenerator"):
            with self.subTest(cls=name):
                with self.assertRaises(TypeError) as caught:
                    getattr(s, name)(5)
                self.assertNotIsInstance(caught.exception.args[0], list)

    def test_classes_without_a_constructor(self):
        for name in ("VectorSymbolizer", "Rule", "NullVectorSymbolizer"):
            for args in ((), (1,)):
                with self.subTest(cls=name, args=args):
                    with self.assertRaises(TypeError) as caught:
                        getattr(s, name)(*args)
                    self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)


class CloneTest(support.HandleBalance):

    def test_clone_gives_a_new_object_of_the_class(self):
        for name in ("SimpleFill", "SimpleLine", "SimpleMarker", "RasterImageMarker"):
            with self.subTest(cls=name):
                cls = getattr(s, name)
                original = cls("a.png") if name == "RasterImageMarker" else cls()
                h = handle_of(original)
                copy = original.clone()
                self.assertEqual(calls_to(INTEROP[name]), ["call_000_Clone(%d)" % h])
                self.assertIs(type(copy), cls)
                self.assertIsNot(copy, original)
                self.assertNotEqual(handle_of(copy), h)
        self.assertFalse(hasattr(s.MarkerLine, "clone"))

    def test_a_null_clone_is_none(self):
        answers.queue(DOTNET + "SimpleLine", "call_000_Clone", "null")
        self.assertIsNone(s.SimpleLine().clone())


class ColourTest(support.HandleBalance):
    """A colour goes as the address of the record the drawing module's
    converter filled (zeroed first) and comes back through its builder."""

    CASES = [("SimpleFill", "fill_color", "FillColor"), ("SimpleFill", "stroke_color", "StrokeColor"),
             ("SimpleLine", "color", "Color"), ("SimpleMarker", "fill_color", "FillColor"),
             ("SimpleMarker", "stroke_color", "StrokeColor")]

    def tearDown(self):
        brisken._standin_fail_clear()
        super().tearDown()

    def test_both_ways_through_the_record(self):
        for name, python, dotnet in self.CASES:
            with self.subTest(cls=name, property=python):
                symbolizer = getattr(s, name)()
                h = handle_of(symbolizer)
                runtime.standin_journal_clear()
                setattr(symbolizer, python, brisken.Color(0x80112233))
                got = getattr(symbolizer, python)
                self.assertIs(type(got), brisken.Color)
                self.assertEqual(got.argb, 0x80112233)
                self.assertEqual(calls_to(INTEROP[name]), ["set_%s(%d, ptr)" % (dotnet, h),
                                                           "get_%s(%d, ptr)" % (dotnet, h)])
                setattr(symbolizer, python, brisken.Color.from_argb(255, 1, 2, 3))
                self.assertEqual(getattr(symbolizer, python), brisken.Color(0xFF010203))

    def test_a_refused_colour_calls_nothing_and_a_failing_builder_fails_the_getter(self):
        line = s.SimpleLine()
        line.color = brisken.Color(0x11223344)
        brisken._standin_fail("Color.0", "refuse")
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError):
            line.color = brisken.Color(1)
        self.assertEqual(calls_to(INTEROP["SimpleLine"]), [])
        brisken._standin_fail("Color.0", None)
        brisken._standin_fail("Color.1", "error")
        with self.assertRaises(RuntimeError):
            line.color
        brisken._standin_fail("Color.1", None)
        self.assertEqual(line.color.argb, 0x11223344)


MEASURED = [
    ("SimpleFill", ["stroke_width", "stroke_dash_offset", "horizontal_offset", "vertical_offset"]),
    ("SimpleLine", ["width", "dash_offset", "offset"]),
    ("SimpleMarker", ["size", "stroke_width", "stroke_dash_offset", "horizontal_offset", "vertical_offset"]),
    ("MarkerLine", ["interval", "offset_along_line", "offset"]),
    ("MarkerPatternFill", ["horizontal_interval", "vertical_interval", "horizontal_displacement",
                           "vertical_displacement"]),
    ("RasterImageMarker", ["width", "height", "horizontal_offset", "vertical_offset"]),
]


def dotnet_name(python):
    return "".join(part.capitalize() for part in python.split("_"))


def make(name):
    return s.RasterImageMarker("a.png") if name == "RasterImageMarker" else getattr(s, name)()


class MeasurementPropertyTest(support.HandleBalance):

    def test_set_as_a_handle_arg_and_read_as_new_measurements(self):
        for name, properties in MEASURED:
            symbolizer = make(name)
            h = handle_of(symbolizer)
            for python in properties:
                with self.subTest(cls=name, property=python):
                    value = measurement()
                    runtime.standin_journal_clear()
                    setattr(symbolizer, python, value)
                    first, second = getattr(symbolizer, python), getattr(symbolizer, python)
                    self.assertIs(type(first), rendering.Measurement)
                    self.assertIsNot(first, second)
                    self.assertIsNot(first, value)
                    dotnet = dotnet_name(python)
                    self.assertEqual(calls_to(INTEROP[name]),
                                     ["set_%s(%d, %s)" % (dotnet, h, handle_arg(value)),
                                      "get_%s(%d)" % (dotnet, h), "get_%s(%d)" % (dotnet, h)])

    def test_none_and_other_values_are_refused_before_any_call(self):
        for name, properties in MEASURED:
            symbolizer = make(name)
            for value, shown in ((None, "NoneType"), (2.5, "float"), (s.SimpleFill(), "velmora.terrik.rendering."
                                                                       "symbolizers.SimpleFill")):
                with self.subTest(cls=name, value=shown):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        setattr(symbolizer, properties[0], value)
                    self.assertEqual(str(caught.exception), "can't build Measurement value from '%s'" % shown)
                    self.assertEqual([c for c in calls_to(INTEROP[name]) if c.startswith("set_")], [])


# (class, property, enumeration path, member, .NET property)
ENUMERATED = [
    ("SimpleFill", "stroke_line_join", "LineJoin", "BEVEL", "StrokeLineJoin"),
    ("SimpleFill", "stroke_style", "StrokeStyle", "DASH", "StrokeStyle"),
    ("SimpleFill", "fill_style", "FillStyle", "DIAGONAL_CROSS_HATCH", "FillStyle"),
    ("SimpleLine", "line_join", "LineJoin", "ROUND", "LineJoin"),
    ("SimpleLine", "style", "StrokeStyle", "CUSTOM", "Style"),
    ("SimpleLine", "cap_style", "CapStyle", "SQUARE", "CapStyle"),
    ("SimpleMarker", "stroke_line_join", "LineJoin", "MITER", "StrokeLineJoin"),
    ("SimpleMarker", "stroke_style", "StrokeStyle", "DOT", "StrokeStyle"),
    ("SimpleMarker", "shape_type", "symbolizers.MarkerShapeType", "STAR", "ShapeType"),
    ("SimpleMarker", "horizontal_anchor_point", "symbolizers.HorizontalAnchor", "LEFT", "HorizontalAnchorPoint"),
    ("SimpleMarker", "vertical_anchor_point", "symbolizers.VerticalAnchor", "BOTTOM", "VerticalAnchorPoint"),
    ("RasterImageMarker", "horizontal_anchor_point", "symbolizers.HorizontalAnchor", "RIGHT",
     "HorizontalAnchorPoint"),
    ("RasterImageMarker", "vertical_anchor_point", "symbolizers.VerticalAnchor", "TOP", "VerticalAnchorPoint"),
    ("LayeredSymbolizer", "rendering_order", "symbolizers.RenderingOrder", "BY_LAYERS", "RenderingOrder"),
]


def enumeration(path):
    found = rendering
    for part in path.split("."):
        found = getattr(found, part)
    return found


class EnumerationPropertyTest(support.HandleBalance):

    def test_members_cross_as_their_value_and_come_back_as_members(self):
        for name, python, path, member_name, dotnet in ENUMERATED:
            with self.subTest(cls=name, property=python):
                cls = enumeration(path)
                member = getattr(cls, member_name)
                symbolizer = make(name)
                h = handle_of(symbolizer)
                runtime.standin_journal_clear()
                setattr(symbolizer, python, member)
                self.assertIs(getattr(symbolizer, python), member)
                self.assertEqual(calls_to(INTEROP[name]), ["set_%s(%d, %d)" % (dotnet, h, int(member)),
                                                           "get_%s(%d)" % (dotnet, h)])

    def test_plain_integers_and_none_are_refused(self):
        for name, python, path, _, _ in ENUMERATED:
            short = path.rsplit(".", 1)[-1]
            symbolizer = make(name)
            for value in (1, None):
                with self.subTest(cls=name, property=python, value=value):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        setattr(symbolizer, python, value)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'"
                                     % (short, type(value).__name__))
                    self.assertEqual(calls_to(INTEROP[name]), [])

    def test_a_value_no_member_has_raises_the_enumerations_error(self):
        answers.queue(DOTNET + "SimpleMarker", "get_ShapeType", "int", 99)
        with self.assertRaises(ValueError):
            s.SimpleMarker().shape_type

    def test_the_enumerations(self):
        self.assertIs(s.HorizontalAnchor(1), s.HorizontalAnchor.LEFT)
        self.assertEqual(s.VerticalAnchor.BOTTOM, 2)
        self.assertEqual(s.MarkerShapeType.X, 5)
        self.assertEqual(s.RenderingOrder.BY_LAYERS, 1)
        self.assertTrue(s.HorizontalAnchor.CENTER == s.VerticalAnchor.CENTER)
        self.assertEqual([(m.name, m.value) for m in s.MarkerShapeType],
                         [("CIRCLE", 0), ("TRIANGLE", 1), ("SQUARE", 2), ("STAR", 3), ("CROSS", 4), ("X", 5)])
        for cls in (s.HorizontalAnchor, s.VerticalAnchor, s.MarkerShapeType, s.RenderingOrder):
            self.assertEqual(cls.__module__, "velmora.terrik.rendering.symbolizers")


class NumberAndFlagTest(support.HandleBalance):

    def test_numbers(self):
        for name, python in (("SimpleMarker", "rotation"), ("RasterImageMarker", "rotation"),
                             ("RasterImageMarker", "opacity")):
            with self.subTest(cls=name, property=python):
                symbolizer = make(name)
                h = handle_of(symbolizer)
                runtime.standin_journal_clear()
                setattr(symbolizer, python, 45)
                self.assertEqual(getattr(symbolizer, python), 45.0)
                self.assertEqual(calls_to(INTEROP[name])[0], "set_%s(%d, 45.000000)" % (dotnet_name(python), h))
                for value, shown in (("x", "str"), (True, "bool")):
                    with self.assertRaises(TypeError) as caught:
                        setattr(symbolizer, python, value)
                    self.assertEqual(str(caught.exception), "numeric argument expected, got '%s'" % shown)

    def test_the_flag_takes_booleans_only(self):
        line = s.MarkerLine()
        h = handle_of(line)
        runtime.standin_journal_clear()
        line.rotate_markers = True
        self.assertIs(line.rotate_markers, True)
        self.assertEqual(calls_to(INTEROP["MarkerLine"]), ["set_RotateMarkers(%d, 1)" % h, "get_RotateMarkers(%d)" % h])
        with self.assertRaises(TypeError) as caught:
            line.rotate_markers = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")

    def test_deleting_any_property_calls_nothing(self):
        for name, python in (("SimpleFill", "fill_color"), ("SimpleLine", "dash_pattern"), ("MarkerLine", "marker"),
                             ("SimpleMarker", "rotation"), ("LayeredSymbolizer", "rendering_order"),
                             ("RasterImageMarker", "width")):
            with self.subTest(cls=name, property=python):
                symbolizer = make(name)
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError):
                    delattr(symbolizer, python)
                self.assertEqual(calls_to(INTEROP[name]), [])


# (class, property, .NET property)
HOLDERS = [
    ("MarkerLine", "marker", "Marker"), ("MarkerPatternFill", "marker", "Marker"),
    ("MarkerCluster", "marker", "Marker"), ("MarkerCluster", "nested_marker", "NestedMarker"),
    ("MixedGeometrySymbolizer", "point_symbolizer", "PointSymbolizer"),
    ("MixedGeometrySymbolizer", "line_symbolizer", "LineSymbolizer"),
    ("MixedGeometrySymbolizer", "polygon_symbolizer", "PolygonSymbolizer"),
    ("GeometryGenerator", "symbolizer", "Symbolizer"),
]


class SymbolizerPropertyTest(support.HandleBalance):

    def holder(self, name):
        return s.MarkerCluster(measurement()) if name == "MarkerCluster" else getattr(s, name)()

    def test_a_symbolizer_reads_back_as_the_declared_class(self):
        for name, python, dotnet in HOLDERS:
            with self.subTest(cls=name, property=python):
                holder = self.holder(name)
                h = handle_of(holder)
                marker = s.SimpleMarker()
                runtime.standin_journal_clear()
                setattr(holder, python, marker)
                first, second = getattr(holder, python), getattr(holder, python)
                self.assertIs(type(first), s.VectorSymbolizer)
                self.assertIsNot(first, second)
                self.assertEqual(first, marker)
                self.assertEqual(calls_to(INTEROP[name]), ["set_%s(%d, %d)" % (dotnet, h, handle_of(marker)),
                                                           "get_%s(%d)" % (dotnet, h), "get_%s(%d)" % (dotnet, h)])
                # The concrete class through its casting members.
                self.assertIs(type(s.SimpleMarker._cast_as(first).value), s.SimpleMarker)
                runtime.standin_journal_clear()
                setattr(holder, python, None)
                self.assertEqual(calls_to(INTEROP[name]), ["set_%s(%d, 0)" % (dotnet, h)])
                self.assertIsNone(getattr(holder, python))

    def test_composite_symbolizers_are_symbolizers_and_values_are_refused(self):
        holder = s.MixedGeometrySymbolizer()
        for value in (s.LayeredSymbolizer(), s.RuleBasedSymbolizer(), s.MixedGeometrySymbolizer()):
            holder.point_symbolizer = value
            self.assertEqual(holder.point_symbolizer, value)
        for value, shown in ((5, "int"), (measurement(), MEASUREMENT_NAME), (s.Rule.create_else_rule(None),
                                                                           DOTNET.lower() + "Rule")):
            with self.subTest(value=shown):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    holder.line_symbolizer = value
                self.assertEqual(str(caught.exception), "can't build VectorSymbolizer value from '%s'" % shown)
                self.assertEqual([c for c in calls_to(INTEROP["MixedGeometrySymbolizer"]) if c.startswith("set_")],
                                 [])


class DashPattern(list):
    """A list that can be watched with a weak reference."""


def pixels(*values):
    return [rendering.Measurement(v, rendering.Unit.PIXELS) for v in values]


def values_of(pattern):
    return [(m.value, m.unit) for m in pattern]


class DashPatternTest(support.HandleBalance):
    """A dash pattern given as a Python iterable is handed over as itself
    (kind 2) and read by .NET during the call through the Measurement item
    callback; what is read is kept as a .NET collection, and the Python
    object is not kept."""

    CASES = [("SimpleFill", "stroke_dash_pattern", "StrokeDashPattern"),
             ("SimpleLine", "dash_pattern", "DashPattern"),
             ("SimpleMarker", "stroke_dash_pattern", "StrokeDashPattern")]

    def test_the_object_is_handed_over_and_its_items_read_back(self):
        for name, python, dotnet in self.CASES:
            with self.subTest(cls=name):
                symbolizer = make(name)
                h = handle_of(symbolizer)
                self.assertIsNone(getattr(symbolizer, python))
                pattern = pixels(1.0, 2.0)
                runtime.standin_journal_clear()
                setattr(symbolizer, python, pattern)
                got = getattr(symbolizer, python)
                self.assertEqual(calls_to(INTEROP[name]), ["set_%s(%d, {2,%d})" % (dotnet, h, id(pattern)),
                                                           "get_%s(%d, ptr)" % (dotnet, h)])
                self.assertIsNot(got, pattern)
                self.assertEqual(values_of(got), [(1.0, rendering.Unit.PIXELS), (2.0, rendering.Unit.PIXELS)])
                for other, value in ((tuple(pixels(3.0)), 3.0), (iter(pixels(4.0)), 4.0),
                                     ((m for m in pixels(5.0)), 5.0)):
                    setattr(symbolizer, python, other)
                    self.assertEqual(values_of(getattr(symbolizer, python)), [(value, rendering.Unit.PIXELS)])
                setattr(symbolizer, python, None)
                self.assertIsNone(getattr(symbolizer, python))

    def test_the_python_object_is_not_kept(self):
        for name, python, _ in self.CASES:
            with self.subTest(cls=name):
                symbolizer = make(name)
                pattern = DashPattern(pixels(1.5))
                watch = weakref.ref(pattern)
                setattr(symbolizer, python, pattern)
                del pattern
                gc.collect()
                self.assertIsNone(watch())
                self.assertEqual(values_of(getattr(symbolizer, python)), [(1.5, rendering.Unit.PIXELS)])

    def test_a_replaced_pattern_reads_back_the_new_items(self):
        line = s.SimpleLine()
        line.dash_pattern = pixels(1.0, 2.0)
        line.dash_pattern = DashPattern([])
        self.assertEqual(values_of(line.dash_pattern), [])
        line.dash_pattern = pixels(7.0)
        self.assertEqual(values_of(line.dash_pattern), [(7.0, rendering.Unit.PIXELS)])

    def test_an_item_that_is_no_measurement_fails_while_dotnet_reads_it(self):
        line = s.SimpleLine()
        line.dash_pattern = pixels(1.0)
        bad = DashPattern([measurement(), "dash"])
        watch = weakref.ref(bad)
        with self.assertRaises(TypeError) as caught:
            line.dash_pattern = bad
        self.assertEqual(str(caught.exception), "can't build Measurement value from 'str'")
        # The old pattern stays; the refused one is not kept.
        self.assertEqual(values_of(line.dash_pattern), [(1.0, rendering.Unit.PIXELS)])
        del bad
        gc.collect()
        self.assertIsNone(watch())

    def test_values_that_are_not_iterable_are_refused(self):
        line = s.SimpleLine()
        for value, shown in ((5, "int"), (s.SimpleFill(), "velmora.terrik.rendering.symbolizers.SimpleFill")):
            with self.subTest(value=shown):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    line.dash_pattern = value
                self.assertEqual(str(caught.exception), "can't build IEnumerable value from '%s'" % shown)
                self.assertEqual(calls_to(INTEROP["SimpleLine"]), [])

    def test_a_dotnet_enumerable_crosses_as_its_handle_and_reads_as_the_iterable_wrapper(self):
        generic = support.generic_runtime()
        amounts = generic.standin_generic_new(b"D5792BD7", 0)
        dash = measurement()
        iterable_type = terrik._plexor._generic._IterableWrapper_D5792BD7
        pattern = support.generic_wrapper(iterable_type, amounts)
        self.assertEqual(generic.standin_generic_add_object(handle_of(pattern), handle_of(dash)), 0)
        line = s.SimpleLine()
        h, p = handle_of(line), handle_of(pattern)
        line.dash_pattern = pattern
        self.assertEqual(calls_to(INTEROP["SimpleLine"]), ["set_DashPattern(%d, {0,%d})" % (h, p)])
        got = line.dash_pattern
        self.assertIs(type(got), iterable_type)
        self.assertIsNot(got, pattern)
        self.assertEqual([type(item) for item in got], [rendering.Measurement])


class StaticAttributeTest(support.HandleBalance):

    def test_null_and_instance_read_new_null_symbolizers(self):
        for owner, attribute, interop, delegate in (
                (s.VectorSymbolizer, "null", INTEROP["VectorSymbolizer"], "getsa_Null"),
                (s.SimpleFill, "null", INTEROP["VectorSymbolizer"], "getsa_Null"),
                (s.NullVectorSymbolizer, "instance", INTEROP["NullVectorSymbolizer"], "getsa_Instance")):
            with self.subTest(owner=owner.__name__, attribute=attribute):
                runtime.standin_journal_clear()
                first, second = getattr(owner, attribute), getattr(owner, attribute)
                self.assertIs(type(first), s.NullVectorSymbolizer)
                self.assertIs(type(second), s.NullVectorSymbolizer)
                self.assertIsNot(first, second)
                self.assertEqual(calls_to(interop), ["%s()" % delegate] * 2)

    def test_a_null_handle_reads_as_none(self):
        answers.queue(DOTNET + "VectorSymbolizer", "getsa_Null", "null")
        self.assertIsNone(s.VectorSymbolizer.null)

    def test_the_descriptor_lives_in_its_owners_dictionary(self):
        self.assertIn("null", vars(s.VectorSymbolizer))
        self.assertNotIn("null", vars(s.SimpleFill))
        self.assertIn("instance", vars(s.NullVectorSymbolizer))
        self.assertEqual(type(vars(s.VectorSymbolizer)["null"]).__name__, "_FieldDescrType")


class CastingTest(support.HandleBalance):

    def test_the_base_class_casting_members(self):
        base = INTEROP["VectorSymbolizer"]
        self.assertIs(s.VectorSymbolizer._is_assignable(5), False)
        self.assertIs(s.VectorSymbolizer._is_assignable(s.SimpleFill()), True)
        runtime.standin_journal_clear()
        s.VectorSymbolizer._cast_to(None)
        self.assertEqual(calls_to(base), ["btp_CastTo({0,0}, ptr)"])
        # Seen as the base, a fill is a VectorSymbolizer; its own class's
        # casts reach the fill again.
        fill = s.SimpleFill()
        seen = s.VectorSymbolizer._cast_as(fill).value
        self.assertIs(type(seen), s.VectorSymbolizer)
        self.assertIs(type(s.SimpleFill._cast_to(seen).value), s.SimpleFill)
        self.assertIs(s.SimpleLine._is_assignable(seen), False)
        self.assertEqual(s.SimpleFill._cast_as(measurement()).status, 0)


class RuleTest(support.HandleBalance):

    def test_create_else_rule_and_its_properties(self):
        fill = s.SimpleFill()
        runtime.standin_journal_clear()
        rule = s.Rule.create_else_rule(fill)
        self.assertIs(type(rule), s.Rule)
        self.assertEqual(calls_to(INTEROP["Rule"]), ["call_000_CreateElseRule(%d)" % handle_of(fill)])
        answers.queue(DOTNET + "Rule", "get_IsElseRule", "bool", True)
        answers.queue(DOTNET + "Rule", "get_Symbolizer", "object", DOTNET + "SimpleLine")
        self.assertIs(rule.is_else_rule, True)
        self.assertIs(rule.is_filter_rule, False)
        self.assertIs(type(rule.symbolizer), s.VectorSymbolizer)
        answers.queue(DOTNET + "Rule", "call_000_CreateElseRule", "null")
        self.assertIsNone(s.Rule.create_else_rule(symbolizer=None))
        with self.assertRaises(AttributeError):
            rule.is_else_rule = True

    def test_the_rule_based_symbolizer_takes_rules_and_else_symbolizers(self):
        rules = s.RuleBasedSymbolizer()
        h = handle_of(rules)
        rule = s.Rule.create_else_rule(None)
        fill = s.SimpleFill()
        runtime.standin_journal_clear()
        self.assertIsNone(rules.add(rule))
        self.assertIsNone(rules.add_else_rule(fill))
        rules.add_else_rule(None)
        rules.add(None)
        self.assertEqual(calls_to(INTEROP["RuleBasedSymbolizer"]),
                         ["call_000_Add(%d, %d)" % (h, handle_of(rule)),
                          "call_000_AddElseRule(%d, %d)" % (h, handle_of(fill)),
                          "call_000_AddElseRule(%d, 0)" % h, "call_000_Add(%d, 0)" % h])
        with self.assertRaises(TypeError) as caught:
            rules.add(fill)
        self.assertEqual(str(caught.exception),
                         "can't build Rule value from 'velmora.terrik.rendering.symbolizers.SimpleFill'")
        self.assertEqual(len(rules), 4)
        items = list(rules)
        # The null rule added last reads as None.
        self.assertEqual([type(item) for item in items], [s.Rule] * 3 + [type(None)])
        self.assertIs(type(rules[1].symbolizer), s.VectorSymbolizer)
        self.assertEqual(rules[1].symbolizer, fill)
        self.assertIsNone(rules[3])

    def test_method_tables_in_order(self):
        self.assertEqual([n for n in vars(s.RuleBasedSymbolizer) if not n.startswith("__")][:6],
                         ["index", "count", "copy", "contains", "add_else_rule", "add"])


class LayeredSymbolizerTest(support.HandleBalance):

    def test_added_symbolizers_read_back_as_vector_symbolizers(self):
        layered = s.LayeredSymbolizer()
        fill, line = s.SimpleFill(), s.SimpleLine()
        layered.add(fill)
        layered.add(symbolizer=line)
        self.assertEqual((len(layered), layered.length), (2, 2))
        self.assertEqual([type(item) for item in layered], [s.VectorSymbolizer] * 2)
        self.assertIs(type(layered[0]), s.VectorSymbolizer)
        self.assertEqual(layered[0], fill)
        self.assertIsNot(layered[0], layered[0])
        self.assertIn(line, layered)
        self.assertTrue(layered.contains(fill))
        self.assertEqual(layered.index(line), 1)
        with self.assertRaises(TypeError) as caught:
            5 in layered
        self.assertEqual(str(caught.exception), "can't build VectorSymbolizer value from 'int'")
        # None is a null handle for .NET to look for.
        h = handle_of(layered)
        self.assertNotIn(None, layered)
        self.assertEqual(calls_to("Velmora.Plexor.Generic.SiApiCntReadOnlyList_63B332B2"), ["SqContains(%d, 0)" % h])
        with self.assertRaises(IndexError):
            layered[2]
        with self.assertRaises(OverflowError):
            layered[2 ** 31]
        with self.assertRaises(TypeError):
            layered[0] = fill
        # A composite is itself a symbolizer.
        layered.add(s.LayeredSymbolizer())
        self.assertEqual(len(layered), 3)

    def test_tables_in_order(self):
        self.assertEqual([n for n in vars(s.LayeredSymbolizer) if not n.startswith("__")][:7],
                         ["index", "count", "copy", "contains", "add", "get_type", "_type_of"])
        names = [n for n, v in vars(s.LayeredSymbolizer).items() if type(v).__name__ == "getset_descriptor"]
        self.assertEqual(names, ["length", "rendering_order"])


if __name__ == "__main__":
    unittest.main()
