"""The map of velmora.terrik.rendering and the read-only list protocol of
the rendering classes that are lists of one element class (one table of
cases over the instantiations); Map.add's nine overloads and their
fall-through, render, the map's properties with the colour record; the
renderers and their render; Measurement as a value type; the colorizers,
the SLD options and the map layers."""
import sys
import unittest

import support

terrik = None
rendering = None
mirrant = None
brisken = None
runtime = None
answers = None

NET = "Velmora.Terrik.Rendering."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering."
MAP = NS + "PxrCs_Map_F350FA7A"
MEASUREMENT = NS + "PxrCs_Measurem_D5792BD7"
RENDERER = NS + "PxrCs_Renderer_5AAC7EDE"
VECTOR_MAP_LAYER = NS + "PxrCs_VectorMa_B1CB7D68"
GENERIC = "Velmora.Plexor.Generic.SiApi%s_%s"


def setUpModule():
    global terrik, rendering, mirrant, brisken, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    rendering = terrik.rendering
    import velmora.brisken
    brisken = velmora.brisken
    answers = support.Answers(runtime)


def calls(interop):
    return support.calls_to(interop)


def clear():
    runtime.standin_journal_clear()


def dotnet_object(cls, dotnet):
    """A wrapper of `cls` over a new .NET object of the type `dotnet`."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


def vector_layer():
    return dotnet_object(terrik.VectorLayer, "Velmora.Terrik.VectorLayer")


# The instantiations of the read-only list protocol: the class, a maker of
# an instance holding two elements, the element class, and the element
# code of the generic tables and the iterator type.
def two_layer_map():
    m = rendering.Map()
    m.add(None)
    m.add(map_layer=rendering.VectorMapLayer(None))
    return m


def two_symbolizer_layers():
    s = rendering.symbolizers
    layered = s.LayeredSymbolizer()
    layered.add(s.SimpleFill())
    layered.add(s.SimpleLine())
    return layered


def two_rule_symbolizer():
    s = rendering.symbolizers
    rules = s.RuleBasedSymbolizer()
    rules.add_else_rule(s.SimpleMarker())
    rules.add(s.Rule.create_else_rule(s.SimpleFill()))
    return rules


def two_rule_labeling():
    la = rendering.labelings
    rules = la.RuleBasedLabeling()
    rules.add(la.LabelingRule.create_else_rule(la.SimpleLabeling("name")))
    rules.add(la.LabelingRule.create_else_rule(la.SimpleLabeling()))
    return rules


LISTS = [
    ("Map", two_layer_map, lambda: rendering.MapLayer, "10D4F22B"),
    ("LayeredSymbolizer", two_symbolizer_layers, lambda: rendering.symbolizers.VectorSymbolizer, "63B332B2"),
    ("RuleBasedSymbolizer", two_rule_symbolizer, lambda: rendering.symbolizers.Rule, "864EEFBD"),
    ("RuleBasedLabeling", two_rule_labeling, lambda: rendering.labelings.LabelingRule, "BCCDDA91"),
]


class ReadOnlyListTest(unittest.TestCase):
    """Every step of the protocol, for each instantiation."""

    def each(self):
        return [(name, make(), element(), code) for name, make, element, code in LISTS]

    def test_length_and_truth(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                self.assertEqual((len(obj), obj.length), (2, 2))
                self.assertIs(type(obj.length), int)
                self.assertTrue(obj)
                empty = type(obj)()
                self.assertEqual((len(empty), empty.length, bool(empty), empty.copy()), (0, 0, False, []))

    def test_indexing(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                for index in (0, 1, -1, -2):
                    self.assertIs(type(obj[index]), element)
                self.assertIsNot(obj[0], obj[0])
                for index in (2, -3):
                    with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                        obj[index]
                with self.assertRaisesRegex(OverflowError, r"^the index \(2147483648\) is out of the INT32 range$"):
                    obj[2147483648]
                with self.assertRaisesRegex(OverflowError, r"^the index \(-2147483649\) is out of the INT32 range$"):
                    obj[-2147483651]
                with self.assertRaises(IndexError):
                    obj[2 ** 70]
                with self.assertRaisesRegex(TypeError, "^list indices must be integers or slices, not str$"):
                    obj["a"]
                self.assertIs(type(obj[True]), element)

    def test_the_item_slot_reads_no_length(self):
        # The sequence item access (reversed() uses it) goes to SqGetItem
        # alone; the subscript reads the length first, whatever the key.
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                backwards = reversed(obj)
                clear()
                self.assertEqual([type(next(backwards)), type(next(backwards))], [element, element])
                self.assertEqual([c.split("::")[1].split("(")[0] for c in support.journal() if "_%s::" % code in c],
                                 ["SqGetItem", "SqGetItem"])
                clear()
                with self.assertRaises(TypeError):
                    obj["a"]
                self.assertEqual([c.split("(")[0] for c in calls(GENERIC % ("CntReadOnlyCollection", code))],
                                 ["SqLength"])

    def test_slices(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                first, second = support.handle_of(obj[0]), support.handle_of(obj[1])
                backwards = obj[::-1]
                self.assertIs(type(backwards), list)
                self.assertEqual([support.net_type(e) for e in backwards], [support.net_type(obj[1]),
                                                                          support.net_type(obj[0])])
                self.assertEqual(len(obj[:]), 2)
                self.assertEqual(obj[5:9], [])
                self.assertEqual(obj[1:0], [])
                self.assertEqual([type(e) for e in obj[::2]], [element])
                with self.assertRaises(ValueError):
                    obj[::0]
                del first, second

    def test_repetition_shares_its_element_objects(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                twice = obj * 2
                self.assertEqual(len(twice), 4)
                self.assertIs(twice[0], twice[2])
                self.assertIs(twice[1], twice[3])
                self.assertIsNot(twice[0], twice[1])
                self.assertEqual(len(2 * obj), 4)
                self.assertEqual((obj * 0, obj * -1), ([], []))
                augmented = obj
                augmented *= 1
                self.assertIs(type(augmented), list)

    def test_concatenation(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                tail = object()
                joined = obj + [tail]
                self.assertEqual(len(joined), 3)
                self.assertIs(joined[2], tail)
                self.assertEqual((obj + ("x",))[2:], ["x"])
                self.assertEqual((obj + "ab")[2:], ["a", "b"])
                self.assertEqual((obj + range(3))[2:], [0, 1, 2])
                self.assertEqual(len(obj + obj), 4)
                self.assertEqual((obj + {7})[2:], [7])
                self.assertEqual((obj + (i for i in (8, 9)))[2:], [8, 9])
                for other in (None, 5):
                    with self.assertRaisesRegex(ValueError, "^argument must be iterable or sequence$"):
                        obj + other
                with self.assertRaises(TypeError):
                    [1] + obj
                augmented = obj
                augmented += [1]
                self.assertIs(type(augmented), list)

    def test_containment_count_and_index(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                member = obj[1]
                self.assertIn(member, obj)
                self.assertIs(obj.contains(member), True)
                self.assertEqual(obj.count(member), 1)
                self.assertEqual(obj.index(member), 1)
                self.assertIs(type(obj.index(member)), int)
                for call in (lambda: 5 in obj, lambda: obj.contains(5), lambda: obj.count(5), lambda: obj.index(5)):
                    with self.assertRaisesRegex(TypeError, "^can't build %s value from 'int'$" % element.__name__):
                        call()
                # None asks .NET about a null handle.
                clear()
                self.assertNotIn(None, obj)
                self.assertEqual([c.split(", ")[-1] for c in calls(GENERIC % ("CntReadOnlyList", code))
                                  if c.startswith("SqContains")], ["0)"])

    def test_index_bounds_cross_unchanged(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                member = obj[0]
                handle = support.handle_of(member)
                table = GENERIC % ("CntReadOnlyList", code)
                for args, sent in (((), "0, 0, 0, 0"), ((-1,), "1, -1, 0, 0"), ((0, -1), "1, 0, 1, -1"),
                                   ((1, 2), "1, 1, 1, 2")):
                    clear()
                    try:
                        obj.index(member, *args)
                    except ValueError:
                        pass
                    (call,) = [c for c in calls(table) if c.startswith("IndexBy")]
                    self.assertTrue(call.endswith(", %s, %d)" % (sent, handle)), (args, call))
                for args, number in (((2147483648,), 2147483648), ((0, -2147483649), -2147483649)):
                    with self.assertRaisesRegex(OverflowError, r"^the index \(%d\) is out of the INT32 range$" % number):
                        obj.index(member, *args)
                with self.assertRaises(TypeError):
                    obj.index(member, start=0)
                with self.assertRaisesRegex(ValueError, "^value is not in list$"):
                    obj.index(member, 1)

    def test_iteration_and_copy(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                iterator = iter(obj)
                self.assertEqual(type(iterator).__name__, "_IterWrapper_" + code)
                self.assertEqual([type(e) for e in iterator], [element, element])
                self.assertEqual([type(e) for e in list(obj)], [element, element])
                copied = obj.copy()
                self.assertIs(type(copied), list)
                self.assertEqual([type(e) for e in copied], [element, element])

    def test_no_assignment_or_deletion(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                with self.assertRaises(TypeError):
                    obj[0] = obj[1]
                with self.assertRaises(TypeError):
                    del obj[0]
                with self.assertRaises(TypeError):
                    obj[0:1] = []
                with self.assertRaises(AttributeError):
                    obj.length = 3

    def test_the_methods_and_length_head_the_tables(self):
        for name, make, element, code in LISTS:
            cls = type(make())
            with self.subTest(cls=name):
                methods = [k for k, v in vars(cls).items() if callable(v) and not k.startswith("_") or
                           k in ("__enter__", "__exit__")]
                self.assertEqual(methods[:4], ["index", "count", "copy", "contains"])
                self.assertEqual([k for k, v in vars(cls).items() if type(v).__name__ == "getset_descriptor"][0],
                                 "length")

    def test_a_failing_read_fails_the_operation(self):
        for name, obj, element, code in self.each():
            with self.subTest(cls=name):
                table = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_" + code
                self.addCleanup(runtime.standin_reset_rules)
                runtime.standin_set_raise(table.encode(), b"SqGetItemNoCheck", b"System.InvalidOperationException",
                                          b"changed")
                for operation in (lambda: obj.copy(), lambda: obj[:], lambda: obj * 0, lambda: obj + [1]):
                    with self.assertRaisesRegex(RuntimeError, "changed"):
                        operation()
                runtime.standin_reset_rules()


class MapTest(unittest.TestCase):

    def setUp(self):
        self.addCleanup(runtime.standin_reset_rules)

    def test_constructors(self):
        width, height = rendering.Measurement.pixels(800), rendering.Measurement.pixels(600)
        clear()
        rendering.Map(width, height)
        rendering.Map(height=height, width=width)
        rendering.Map()
        self.assertEqual([c.split("(")[0] for c in calls(MAP)], ["ctor_000_Map", "ctor_000_Map", "ctor_001_Map"])
        self.assertTrue(all("{1," in c for c in calls(MAP)[:2]), calls(MAP))
        with self.assertRaises(TypeError) as caught:
            rendering.Map(800, 600)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[0], "can't build Measurement value from 'int'")

    def test_add_chooses_by_the_order_of_the_overloads(self):
        m = rendering.Map()
        layer = vector_layer()
        null = rendering.colorizers.RasterColorizer.null
        cases = (
            ((layer,), {}, "call_004_Add"),
            ((layer, False), {}, "call_000_Add"),
            ((layer, None, True), {}, "call_001_Add"),
            ((layer, None, None, True), {}, "call_002_Add"),
            ((layer, None, None, None, False), {}, "call_003_Add"),
            ((layer, None), {}, "call_005_Add"),
            ((layer, None, None), {}, "call_006_Add"),
            ((None,), {}, "call_004_Add"),
            ((), {"features_sequence": layer}, "call_004_Add"),
            ((), {"map_layer": rendering.VectorMapLayer(None)}, "call_007_Add"),
            ((rendering.VectorMapLayer(None),), {}, "call_007_Add"),
            ((None, null, True), {}, "call_008_Add"),
            ((), {"layer": None, "colorizer": null, "keep_open": True}, "call_008_Add"),
        )
        for args, kwargs, delegate in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear()
                self.assertIsNone(m.add(*args, **kwargs))
                self.assertEqual([c.split("(")[0] for c in calls(MAP)], [delegate])
        self.assertEqual(len(m), len(cases))

    def test_symbolizers_and_labelings_select_by_count_and_keep_open(self):
        m = rendering.Map()
        layer = vector_layer()
        fill = rendering.symbolizers.SimpleFill()
        labels = rendering.labelings.SimpleLabeling("name")
        cases = (
            ((layer, fill, True), "call_001_Add"),
            ((layer, fill, labels, False), "call_002_Add"),
            ((layer, fill), "call_005_Add"),
            ((layer, fill, labels), "call_006_Add"),
            ((None, fill, labels), "call_006_Add"),
        )
        for args, delegate in cases:
            with self.subTest(delegate=delegate, count=len(args)):
                clear()
                m.add(*args)
                self.assertEqual([c.split("(")[0] for c in calls(MAP)], [delegate])
        # What the layer was made with reads back as the declared classes.
        added = rendering.VectorMapLayer._cast_to(m[1]).value
        self.assertIs(type(added.symbolizer), rendering.symbolizers.VectorSymbolizer)
        self.assertIs(type(added.labeling), rendering.labelings.Labeling)
        self.assertIs(type(added.features_sequence), terrik.FeaturesSequence)
        # A labeling where the symbolizer goes fits nothing.
        with self.assertRaises(TypeError) as caught:
            m.add(layer, labels, fill)
        self.assertEqual(len(support.overload_messages(self, caught)), 9)

    def test_a_map_layer_is_offered_to_the_layer_converters_first(self):
        m = rendering.Map()
        layer = rendering.VectorMapLayer(None)
        clear()
        m.add(layer)
        asked = [e.split("::")[0] for e in support.assignability_asked()]
        # Overloads 1 to 4 ask VectorLayer, 5 to 7 FeaturesSequence, before 8.
        vector = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_VectorLa_19CE0548"
        features = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Features_43D8EB53"
        self.assertEqual(asked, [vector] * 4 + [features] * 3)

    def test_fitting_no_overload(self):
        m = rendering.Map()
        layer = vector_layer()
        srs_less = (layer, None, None, terrik.spatialreferencing.SpatialReferenceSystem.__new__(
            terrik.spatialreferencing.SpatialReferenceSystem))
        for args in ((layer, 1), srs_less, (), (5,)):
            with self.subTest(args=len(args)), self.assertRaises(TypeError) as caught:
                m.add(*args)
            self.assertEqual(len(support.overload_messages(self, caught)), 9)

    def test_the_layers_added_are_listed_as_map_layers(self):
        m = rendering.Map()
        layer = rendering.VectorMapLayer(None)
        m.add(vector_layer(), False)
        m.add(layer)
        self.assertEqual(len(m), 2)
        self.assertEqual([support.net_type(e) for e in m], [NET + "VectorMapLayer"] * 2)
        self.assertIs(type(m[1]), rendering.MapLayer)
        self.assertIn(layer, m)
        self.assertEqual(m.index(layer), 1)
        narrowed = rendering.VectorMapLayer._cast_to(m[1])
        self.assertIs(type(narrowed.value), rendering.VectorMapLayer)

    def test_render(self):
        m = rendering.Map()
        png = rendering.Renderers.png
        path = dotnet_object(terrik.AbstractPath, "Velmora.Terrik.AbstractPath")
        clear()
        m.render("out.png", png)
        m.render(None, png)
        m.render(renderer=png, output_path=path)
        got = calls(MAP)
        self.assertEqual([c.split("(")[0] for c in got], ["call_000_Render", "call_000_Render", "call_001_Render"])
        self.assertIn('"out.png"', got[0])
        self.assertIn("null", got[1])
        with self.assertRaises(TypeError) as caught:
            m.render(5, png)
        self.assertEqual(support.overload_messages(self, caught)[1], "can't build AbstractPath value from 'int'")

    def test_measurement_properties(self):
        m = rendering.Map()
        for name in ("padding", "width", "height"):
            with self.subTest(name=name):
                value = rendering.Measurement.points(2.5)
                setattr(m, name, value)
                got = getattr(m, name)
                self.assertIs(type(got), rendering.Measurement)
                self.assertIsNot(got, getattr(m, name))
                with self.assertRaisesRegex(TypeError, "^can't build Measurement value from 'NoneType'$"):
                    setattr(m, name, None)
                with self.assertRaisesRegex(TypeError, "^can't build Measurement value from 'float'$"):
                    setattr(m, name, 2.5)
                with self.assertRaises(TypeError):
                    delattr(m, name)
        self.assertIsNone(rendering.Map().padding)

    def test_the_tables_order(self):
        names = lambda kind: [k for k, v in vars(rendering.Map).items() if type(v).__name__ == kind]
        self.assertEqual(names("getset_descriptor"), [
            "length", "extent", "padding", "width", "height", "resolution", "background_color",
            "spatial_reference_system"])
        self.assertEqual(names("method_descriptor")[:8], [
            "index", "count", "copy", "contains", "__enter__", "__exit__", "add", "render"])

    def test_another_wrapper_as_a_measurement_asks_dotnet(self):
        m = rendering.Map()
        clear()
        with self.assertRaisesRegex(TypeError, "^can't build Measurement value from "
                                               "'velmora.terrik.rendering.Map'$"):
            m.padding = rendering.Map()
        self.assertEqual([e.split("(")[0] for e in support.assignability_asked()],
                         [MEASUREMENT + "::btp_IsAssignable"])

    def test_other_properties(self):
        m = rendering.Map()
        clear()
        m.resolution = 96
        self.assertEqual(m.resolution, 96.0)
        self.assertIs(type(m.resolution), float)
        m.extent = None
        m.spatial_reference_system = None
        self.assertIsNone(m.extent)
        self.assertIsNone(m.spatial_reference_system)
        got = calls(MAP)
        self.assertTrue(got[0].startswith("set_Resolution(") and got[0].endswith(", 96.000000)"), got)
        self.assertTrue(any(c.startswith("set_Extent(") and c.endswith(", 0)") for c in got), got)
        extent = terrik.Extent()
        m.extent = extent
        self.assertIs(type(m.extent), terrik.Extent)
        self.assertIsNot(m.extent, extent)
        with self.assertRaisesRegex(TypeError, "^can't build Extent value from 'int'$"):
            m.extent = 5

    def test_the_background_colour_both_ways(self):
        m = rendering.Map()
        self.addCleanup(brisken._standin_fail_clear)
        m.background_color = brisken.Color(0x80112233)
        got = m.background_color
        self.assertIs(type(got), brisken.Color)
        self.assertEqual(got.argb, 0x80112233)
        m.background_color = brisken.Color.from_argb(255, 1, 2, 3)
        self.assertEqual(m.background_color, brisken.Color(0xFF010203))
        brisken._standin_fail("Color.0", "refuse")
        clear()
        with self.assertRaises(TypeError):
            m.background_color = brisken.Color(1)
        self.assertEqual(calls(MAP), [])
        brisken._standin_fail("Color.0", None)
        brisken._standin_fail("Color.1", "error")
        with self.assertRaises(RuntimeError):
            m.background_color
        brisken._standin_fail("Color.1", None)
        self.assertEqual(m.background_color.argb, 0xFF010203)

    def test_a_context_manager_that_disposes(self):
        m = rendering.Map()
        clear()
        with m as bound:
            self.assertIs(bound, m)
        self.assertTrue(any("Dispose" in e for e in support.journal()), support.journal())
        self.assertEqual(len(m), 0)  # the object keeps its handle

    def test_the_converter(self):
        png = rendering.Renderers.png
        for value, name in ((5, "int"), (rendering.Measurement(), "velmora.terrik.rendering.Measurement")):
            with self.assertRaises(TypeError) as caught:
                png.render(value, None)
            self.assertEqual(support.overload_messages(self, caught), ["can't build Map value from '%s'" % name] * 2)


class RendererTest(unittest.TestCase):

    def test_render_overloads(self):
        m = rendering.Map()
        svg = rendering.Renderers.svg
        path = dotnet_object(terrik.AbstractPath, "Velmora.Terrik.AbstractPath")
        clear()
        svg.render(m, "a.svg")
        svg.render(output_path=None, map=m)
        svg.render(None, path)
        got = calls(RENDERER)
        self.assertEqual([c.split("(")[0] for c in got], ["call_000_Render", "call_000_Render", "call_001_Render"])
        self.assertTrue(got[2].split(", ")[1] == "0", got)
        for args in ((m, 5), (m,)):
            with self.subTest(args=len(args)), self.assertRaises(TypeError) as caught:
                svg.render(*args)
            self.assertEqual(len(support.overload_messages(self, caught)), 2)

    def test_the_file_asked_for_stays_untouched(self):
        import os
        import tempfile
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        target = os.path.join(folder, "map.png")
        rendering.Map().render(target, rendering.Renderers.png)
        self.assertFalse(os.path.exists(target))

    def test_the_renderers_class(self):
        statics = rendering.Renderers
        self.assertIs(statics._is_assignable(rendering.Renderers.png), False)
        self.assertEqual(statics._cast_to(rendering.Renderers.png).status, 0)
        with self.assertRaisesRegex(TypeError, "^cannot convert from  'int' to 'velmora.terrik.rendering.Renderers'$"):
            statics._reinterpret_obj(5)

    def test_the_format_classes_narrow_a_renderer(self):
        # A renderer read through a Renderer-typed member keeps the declared
        # class; a format class's cast narrows it.
        png = rendering.Renderers.png
        widened = rendering.Renderer._cast_to(png).value
        self.assertIs(type(widened), rendering.Renderer)
        self.assertIs(type(rendering.formats.png.PngRenderer._cast_to(widened).value),
                      rendering.formats.png.PngRenderer)
        self.assertIs(rendering.formats.svg.SvgRenderer._is_assignable(widened), False)


class MeasurementTest(unittest.TestCase):

    def setUp(self):
        self.addCleanup(runtime.standin_reset_rules)

    def test_constructors(self):
        Unit = rendering.Unit
        clear()
        rendering.Measurement(2.5, Unit.POINTS)
        rendering.Measurement(3, Unit.PIXELS)
        rendering.Measurement(unit=Unit.INCHES, value=1.0)
        rendering.Measurement()
        got = calls(MEASUREMENT)
        self.assertEqual([c.split("(")[0] for c in got], ["ctor_000_Measurement"] * 3 + ["ctor_001_Measurement"])
        self.assertEqual(got[0], "ctor_000_Measurement(2.500000, 1)")
        self.assertEqual(got[1], "ctor_000_Measurement(3.000000, 0)")
        with self.assertRaises(TypeError) as caught:
            rendering.Measurement(2.5, 1)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[0], "can't build Unit value from 'int'")

    def test_static_methods(self):
        names = [("pixels", "Pixels"), ("points", "Points"), ("millimeters", "Millimeters"), ("inches", "Inches"),
                 ("map_units", "MapUnits"), ("meters_on_earth", "MetersOnEarth")]
        for python, dotnet in names:
            with self.subTest(name=python):
                clear()
                got = getattr(rendering.Measurement, python)(10)
                self.assertIs(type(got), rendering.Measurement)
                self.assertEqual(calls(MEASUREMENT), ["call_000_%s(10.000000)" % dotnet])
        with self.assertRaisesRegex(TypeError, "^numeric argument expected, got 'str'$"):
            rendering.Measurement.pixels("10")
        self.assertIs(type(rendering.Measurement.pixels(value=1)), rendering.Measurement)
        methods = [k for k in vars(rendering.Measurement) if not k.startswith("__")]
        self.assertEqual(methods[:13], ["pixels", "points", "millimeters", "inches", "map_units", "meters_on_earth",
                                        "get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj",
                                        "_cast_as", "_is_assignable"])

    def test_value_and_unit(self):
        m = rendering.Measurement(2.5, rendering.Unit.MILLIMETERS)
        self.assertEqual(m.value, 2.5)
        self.assertIs(m.unit, rendering.Unit.MILLIMETERS)
        answers.queue(NET + "Measurement", "get_Unit", "int", 5)
        self.assertIs(m.unit, rendering.Unit.METERS_ON_EARTH)
        answers.queue(NET + "Measurement", "get_Unit", "int", 9)
        with self.assertRaises(ValueError):
            m.unit
        for name in ("value", "unit"):
            with self.assertRaises(AttributeError):
                setattr(m, name, 1)

    def test_a_value_type(self):
        M = rendering.Measurement
        self.assertIs(M.__dict__["_velmora_clr_host"], Ellipsis)
        first, second = M.zero, M.zero
        self.assertIsNot(first, second)
        self.assertEqual(first, second)  # .NET's value equality
        self.assertEqual(hash(first), hash(second))
        self.assertNotEqual(M(1.0, rendering.Unit.POINTS), M(2.0, rendering.Unit.POINTS))
        for operation in (lambda: first + second, lambda: first - second, lambda: first < second):
            with self.assertRaises(TypeError):
                operation()
        self.assertIsInstance(repr(first), str)

    def test_converter_and_casts(self):
        M = rendering.Measurement
        self.assertIs(M._is_assignable(5), False)
        clear()
        M._cast_to(None)
        (cast,) = [c for c in calls(MEASUREMENT) if c.startswith("btp_CastTo")]
        self.assertTrue(cast.startswith("btp_CastTo({0,0}"), cast)
        # A measurement where a reference type is expected: refused before .NET.
        clear()
        with self.assertRaisesRegex(TypeError, "^can't build Extent value from "
                                               "'velmora.terrik.rendering.Measurement'$"):
            rendering.Map().extent = M()
        self.assertEqual(support.assignability_asked(), [])

    def test_the_geometry_image_export_takes_measurements_and_renderers(self):
        point = terrik.geometries.Point(1.0, 2.0)
        width, height = rendering.Measurement.pixels(10), rendering.Measurement.pixels(20)
        clear()
        point.as_image("a.png", width, height, rendering.Renderers.png, None)
        got = [e for e in support.journal() if "call_001_AsImage" in e]
        self.assertEqual(len(got), 1, support.journal())
        with self.assertRaisesRegex(TypeError, "can't build Measurement value from 'int'"):
            point.as_image("a.png", 10, height, rendering.Renderers.png, None)
        with self.assertRaisesRegex(TypeError, "can't build Renderer value from 'int'"):
            point.as_image("a.png", width, height, 5, None)


class ColorizerTest(unittest.TestCase):

    def test_bands(self):
        c = rendering.colorizers
        band = c.BandColor()
        band.band_index = 2
        band.min = 3
        band.max = 4.5
        self.assertEqual((band.band_index, band.min, band.max), (2, 3.0, 4.5))
        for value, error in ((2.0, "integer argument expected, got 'float'"),
                             (True, "integer argument expected, got 'bool'")):
            with self.assertRaisesRegex(TypeError, "^%s$" % error):
                band.band_index = value
        with self.assertRaises(OverflowError):
            band.band_index = 2 ** 31
        with self.assertRaisesRegex(TypeError, "^numeric argument expected, got 'bool'$"):
            band.min = True
        for cls, names in ((c.MultiBandColor, ("alpha_band", "red_band", "green_band", "blue_band")),
                           (c.SingleBandColor, ("gray_band",))):
            colorizer = cls()
            for name in names:
                with self.subTest(cls=cls.__name__, name=name):
                    self.assertIsNone(getattr(colorizer, name))
                    setattr(colorizer, name, band)
                    first, second = getattr(colorizer, name), getattr(colorizer, name)
                    self.assertIs(type(first), c.BandColor)
                    self.assertIsNot(first, second)
                    setattr(colorizer, name, None)
                    self.assertIsNone(getattr(colorizer, name))
                    with self.assertRaisesRegex(TypeError, "^can't build BandColor value from "
                                                           "'velmora.terrik.rendering.colorizers.MultiBandColor'$"):
                        setattr(colorizer, name, c.MultiBandColor())
        with self.assertRaises(TypeError):
            c.BandColor(1)
        with self.assertRaises(TypeError):
            c.MultiBandColor(x=1)


class SldTest(unittest.TestCase):

    def test_the_flag(self):
        options = rendering.sld.SldImportOptions()
        self.assertIs(options.load_internet_resources, False)
        options.load_internet_resources = True
        self.assertIs(options.load_internet_resources, True)
        for value, name in ((1, "int"), (None, "NoneType")):
            with self.assertRaisesRegex(TypeError, "^can't build bool from '%s'$" % name):
                options.load_internet_resources = value
        with self.assertRaises(TypeError):
            del options.load_internet_resources
        with self.assertRaises(TypeError):
            rendering.sld.SldImportOptions(1)


class MapLayerTest(unittest.TestCase):

    def test_vector_map_layer(self):
        layer = vector_layer()
        clear()
        rendering.VectorMapLayer(layer)
        rendering.VectorMapLayer(layer, True)
        self.assertEqual([c.split("(")[0] for c in calls(VECTOR_MAP_LAYER)],
                         ["ctor_000_VectorMapLayer", "ctor_003_VectorMapLayer"])
        with self.assertRaises(TypeError) as caught:
            rendering.VectorMapLayer(layer, None, None)
        self.assertEqual(len(support.overload_messages(self, caught)), 7)
        made = rendering.VectorMapLayer(layer)
        self.assertIs(type(made.features_sequence), terrik.FeaturesSequence)
        made.opacity = 1
        self.assertEqual(made.opacity, 1.0)
        options = rendering.sld.SldImportOptions()
        clear()
        made.import_sld("style.sld", options)
        made.import_sld(None, None)
        made.import_sld_from_string(sld="<x/>", options=options)
        self.assertEqual([c.split("(")[0] for c in calls(VECTOR_MAP_LAYER)],
                         ["call_000_ImportSld", "call_000_ImportSld", "call_000_ImportSldFromString"])
        with self.assertRaises(TypeError) as caught:
            made.import_sld(5, options)
        self.assertEqual(len(support.overload_messages(self, caught)), 2)
        with made as bound:
            self.assertIs(bound, made)

    def test_raster_map_layer_and_resampling(self):
        null = rendering.colorizers.RasterColorizer.null
        layer = rendering.RasterMapLayer(None, rendering.colorizers.MultiBandColor(), False)
        self.assertIs(type(layer.colorizer), rendering.colorizers.RasterColorizer)
        layer.colorizer = null
        resampling = rendering.RasterMapResampling()
        layer.resampling = resampling
        self.assertIs(type(layer.resampling), rendering.RasterMapResampling)
        with self.assertRaisesRegex(TypeError, "^can't build RasterMapResampling value from 'int'$"):
            layer.resampling = 5
        with self.assertRaises(OverflowError):
            resampling.width = 2147483648
        resampling.height = 7
        self.assertEqual(resampling.height, 7)
        with self.assertRaises(TypeError) as caught:
            rendering.Map().add(map_layer=5)
        self.assertEqual(support.overload_messages(self, caught)[7], "can't build MapLayer value from 'int'")


if __name__ == "__main__":
    unittest.main()
