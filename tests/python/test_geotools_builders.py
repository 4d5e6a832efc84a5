"""The map builder and the way analyzer of velmora.terrik.geotools: their
option records, the generators built from them, what crosses to .NET, and
a constructor called again on a live wrapper."""
import unittest

import support
from geotools_cases import generic_type_name, wrapper_of

terrik, interop, mirrant, runtime = support.package_modules()
geometries = terrik.geometries
mapbuilder = terrik.geotools.mapbuilder
wayanalyzer = terrik.geotools.wayanalyzer
generic = terrik._plexor._generic

GENERATOR_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools.PxrNs_MapBuilder.PxrCs_MapGener_4798D7D8"
LAYERS_GENERATOR = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools.PxrNs_MapBuilder.PxrCs_MapLayer_6F4B9714"
WAY_GENERATOR = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools.PxrNs_WayAnalyzer.PxrCs_WayLayer_63EC2373"
WAY_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools.PxrNs_WayAnalyzer.PxrCs_WayOptio_6B390F19"
GENERATOR_OPTIONS_NET = "Velmora.Terrik.GeoTools.MapBuilder.MapGeneratorOptions"
LAYERS_GENERATOR_NET = "Velmora.Terrik.GeoTools.MapBuilder.MapLayersGenerator"
WAY_GENERATOR_NET = "Velmora.Terrik.GeoTools.WayAnalyzer.WayLayerGenerator"
WAY_OPTIONS_NET = "Velmora.Terrik.GeoTools.WayAnalyzer.WayOptions"

handle_of = support.handle_of
calls_to = support.calls_to


class MapBuilderTest(support.HandleBalance):

    def test_constructors_take_nothing(self):
        for cls, args, kwargs in ((mapbuilder.MapGeneratorOptions, (1,), {}),
                                  (mapbuilder.MapLayersGenerator, (), {"options": None})):
            with self.subTest(cls=cls.__name__):
                self.assertIs(type(cls()), cls)
                with self.assertRaises(TypeError) as caught:
                    cls(*args, **kwargs)
                # The parser's own message, not a list of messages.
                self.assertIsInstance(caught.exception.args[0], str)

    def test_width_and_height(self):
        options = mapbuilder.MapGeneratorOptions()
        handle = handle_of(options)
        options.width = 640
        options.height = -2147483648
        self.assertEqual((options.width, options.height), (640, -2147483648))
        self.assertEqual(calls_to(GENERATOR_OPTIONS)[:2], ["set_Width(%d, 640)" % handle,
                                                          "set_Height(%d, -2147483648)" % handle])
        runtime.standin_journal_clear()
        for value, error, text in ((True, TypeError, "integer argument expected, got 'bool'"),
                                   (2.0, TypeError, "integer argument expected, got 'float'"),
                                   (2147483648, OverflowError, None)):
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    options.width = value
                if text:
                    self.assertEqual(str(caught.exception), text)
        for name in ("width", "height"):
            with self.assertRaises(TypeError):
                delattr(options, name)
        self.assertEqual(calls_to(GENERATOR_OPTIONS), [])
        self.assertEqual(options.width, 640)

    def test_clone_gives_an_independent_object(self):
        options = mapbuilder.MapGeneratorOptions()
        copy = options.clone()
        self.assertIs(type(copy), mapbuilder.MapGeneratorOptions)
        self.assertNotEqual(handle_of(copy), handle_of(options))
        support.Answers(runtime).queue(GENERATOR_OPTIONS_NET, "call_000_Clone", "null")
        self.assertIsNone(options.clone())

    def test_the_layer_list_is_a_live_list_of_vector_layers(self):
        options = mapbuilder.MapGeneratorOptions()
        given = handle_of(options)
        answers = support.Answers(runtime)
        for _ in range(2):
            answers.queue(LAYERS_GENERATOR_NET, "call_000_GetListOfLayers", "object",
                          generic_type_name("19CE0548", support.GENERIC_LIST))
        first = mapbuilder.MapLayersGenerator.get_list_of_layers(options)
        second = mapbuilder.MapLayersGenerator.get_list_of_layers(options=options)
        self.assertIs(type(first), generic._ListWrapper_19CE0548)
        self.assertIsNot(first, second)
        self.assertNotEqual(handle_of(first), handle_of(second))
        first.append(wrapper_of(terrik.VectorLayer, "Velmora.Terrik.VectorLayer"))
        self.assertEqual(len(first), 1)
        self.assertIs(type(first[0]), terrik.VectorLayer)
        self.assertEqual(support.delegates_called(LAYERS_GENERATOR), [])
        self.assertIsNone(mapbuilder.MapLayersGenerator.get_list_of_layers(None))
        self.assertEqual(calls_to(LAYERS_GENERATOR), ["call_000_GetListOfLayers(0, ptr)"])
        self.assertNotEqual(given, 0)

    def test_the_options_are_checked_before_any_call(self):
        runtime.standin_journal_clear()
        way = wayanalyzer.WayOptions(1)
        runtime.standin_journal_clear()
        for member in (mapbuilder.MapLayersGenerator.get_list_of_layers, mapbuilder.MapLayersGenerator.produce_map):
            for value, shown in ((5, "int"), (way, "velmora.terrik.geotools.wayanalyzer.WayOptions")):
                with self.subTest(member=member.__name__, value=shown):
                    with self.assertRaises(TypeError) as caught:
                        member(value)
                    self.assertEqual(str(caught.exception), "can't build MapGeneratorOptions value from '%s'" % shown)
        self.assertEqual(support.delegates_called(LAYERS_GENERATOR), [])
        # The other wrapper's .NET type was asked about, once per call.
        self.assertEqual(calls_to(GENERATOR_OPTIONS), ["btp_IsAssignable(%d)" % handle_of(way)] * 2)

    def test_produce_map_gives_a_rendering_map(self):
        options = mapbuilder.MapGeneratorOptions()
        given = handle_of(options)
        produced = mapbuilder.MapLayersGenerator.produce_map(options)
        self.assertEqual(calls_to(LAYERS_GENERATOR), ["call_000_ProduceMap(%d)" % given])
        self.assertIs(type(produced), terrik.rendering.Map)
        answers = support.Answers(runtime)
        answers.queue(LAYERS_GENERATOR_NET, "call_000_ProduceMap", "null")
        runtime.standin_journal_clear()
        self.assertIsNone(mapbuilder.MapLayersGenerator.produce_map(options=None))
        self.assertEqual(calls_to(LAYERS_GENERATOR), ["call_000_ProduceMap(0)"])


class WayAnalyzerTest(support.HandleBalance):

    def test_options_need_an_int32_scale(self):
        self.assertIs(type(wayanalyzer.WayOptions(scale=10)), wayanalyzer.WayOptions)
        self.assertIn("ctor_000_WayOptions(10)", calls_to(WAY_OPTIONS))
        for args, text in (((), None), ((True,), "integer argument expected, got 'bool'"),
                           ((1.5,), "integer argument expected, got 'float'")):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    wayanalyzer.WayOptions(*args)
                if text:
                    self.assertEqual(str(caught.exception), text)
        with self.assertRaises(OverflowError):
            wayanalyzer.WayOptions(2 ** 31)

    def test_option_properties(self):
        options = wayanalyzer.WayOptions(1)
        handle = handle_of(options)
        options.scale = 5
        options.radius = 2
        options.is_move_only_road = True
        self.assertEqual((options.scale, options.radius, options.is_move_only_road), (5, 2.0, True))
        self.assertIs(type(options.radius), float)
        self.assertIn("set_IsMoveOnlyRoad(%d, 1)" % handle, calls_to(WAY_OPTIONS))
        runtime.standin_journal_clear()
        for name, value, text in (("is_move_only_road", 1, "can't build bool from 'int'"),
                                  ("radius", "2", "numeric argument expected, got 'str'"),
                                  ("scale", 5.0, "integer argument expected, got 'float'"),
                                  ("start_point", 5, "can't build Point value from 'int'"),
                                  ("goal_point", options, "can't build Point value from "
                                                          "'velmora.terrik.geotools.wayanalyzer.WayOptions'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, value)
                self.assertEqual(str(caught.exception), text)
        for name in ("start_point", "goal_point", "scale", "radius", "is_move_only_road"):
            with self.assertRaises(TypeError):
                delattr(options, name)
        self.assertEqual([c for c in support.delegates_called(WAY_OPTIONS) if not c.startswith("btp_")], [])
        self.assertIs(type(options.is_scale_fixed), bool)
        for action in (lambda: setattr(options, "is_scale_fixed", True), lambda: delattr(options, "is_scale_fixed")):
            with self.assertRaises(AttributeError):
                action()
        self.assertEqual(support.delegates_called(WAY_OPTIONS), ["get_IsScaleFixed"])

    def test_points_cross_as_handles_and_come_back_as_points(self):
        options = wayanalyzer.WayOptions(1)
        handle = handle_of(options)
        point = geometries.Point(1.0, 2.0)
        options.start_point = point
        options.goal_point = None
        self.assertEqual(calls_to(WAY_OPTIONS)[-2:], ["set_StartPoint(%d, %d)" % (handle, handle_of(point)),
                                                      "set_GoalPoint(%d, 0)" % handle])
        self.assertIsNone(options.goal_point)
        first, second = options.start_point, options.start_point
        self.assertIs(type(first), geometries.Point)
        self.assertIsNot(first, second)

    def test_clone(self):
        options = wayanalyzer.WayOptions(3)
        copy = options.clone()
        self.assertIs(type(copy), wayanalyzer.WayOptions)
        self.assertNotEqual(handle_of(copy), handle_of(options))

    def test_the_generator_takes_roads_and_blocks(self):
        options = wayanalyzer.WayOptions(1)
        given = handle_of(options)
        generator = wayanalyzer.WayLayerGenerator(options)
        self.assertIn("ctor_000_WayLayerGenerator(%d)" % given, calls_to(WAY_GENERATOR))
        self.assertIs(type(wayanalyzer.WayLayerGenerator(options=None)), wayanalyzer.WayLayerGenerator)
        handle = handle_of(generator)
        start, end = geometries.Point(0.0, 0.0), geometries.Point(1.0, 1.0)
        self.assertIsNone(generator.add_road(start, end, 2))
        self.assertIsNone(generator.add_block(x=1, y=2, size_x=3, size_y=4, velocity=0.5))
        self.assertEqual(calls_to(WAY_GENERATOR)[-2:],
                         ["call_000_AddRoad(%d, %d, %d, 2.000000)" % (handle, handle_of(start), handle_of(end)),
                          "call_000_AddBlock(%d, 1, 2, 3, 4, 0.500000)" % handle])
        runtime.standin_journal_clear()
        for call, text in ((lambda: generator.add_block(1.0, 2, 3, 4, 0.5), "integer argument expected, got 'float'"),
                           (lambda: generator.add_road(start, 5, 1.0), "can't build Point value from 'int'"),
                           (lambda: generator.find_the_way(start, end, "1"), "numeric argument expected, got 'str'"),
                           (lambda: wayanalyzer.WayLayerGenerator(start),
                            "can't build WayOptions value from 'velmora.terrik.geometries.Point'")):
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)
        self.assertEqual([c for c in support.delegates_called(WAY_GENERATOR) if not c.startswith("btp_")], [])

    def test_the_way_is_a_line_string_whatever_its_runtime_type(self):
        generator = wayanalyzer.WayLayerGenerator(None)
        handle = handle_of(generator)
        answers = support.Answers(runtime)
        answers.queue(WAY_GENERATOR_NET, "call_000_FindTheWay", "null")
        self.assertIsNone(generator.find_the_way(None, None, 3))
        self.assertEqual(calls_to(WAY_GENERATOR), ["call_000_FindTheWay(%d, 0, 0, 3.000000)" % handle])
        answers.queue(WAY_GENERATOR_NET, "call_000_FindTheWay", "object", "Velmora.Terrik.Geometries.LinearRing")
        way = generator.find_the_way(start_point=None, goal_point=None, radius=1.5)
        self.assertIs(type(way), geometries.LineString)
        self.assertEqual(support.net_type(way), "Velmora.Terrik.Geometries.LinearRing")


class ConstructorAgainTest(support.HandleBalance):
    """__init__ called again on a wrapper that holds a handle: the old one is
    released once, a failing constructor keeps the wrapper usable and
    leaves no handle behind (the class counts every handle)."""

    CASES = [(mapbuilder.MapGeneratorOptions, (), GENERATOR_OPTIONS_NET, "ctor_000_MapGeneratorOptions"),
             (mapbuilder.MapLayersGenerator, (), LAYERS_GENERATOR_NET, "ctor_000_MapLayersGenerator"),
             (wayanalyzer.WayOptions, (4,), WAY_OPTIONS_NET, "ctor_000_WayOptions"),
             (wayanalyzer.WayLayerGenerator, (None,), WAY_GENERATOR_NET, "ctor_000_WayLayerGenerator")]

    def test_a_second_construction_releases_the_first_handle(self):
        for cls, args, _, _ in self.CASES:
            with self.subTest(cls=cls.__name__):
                obj = cls(*args)
                first = handle_of(obj)
                live = runtime.standin_live_handles()
                obj.__init__(*args)
                self.assertNotEqual(handle_of(obj), first)
                self.assertIsNone(runtime.standin_type_name_of(first))
                self.assertEqual(runtime.standin_live_handles(), live)

    def test_a_wrapper_made_by_new_alone(self):
        options = mapbuilder.MapGeneratorOptions.__new__(mapbuilder.MapGeneratorOptions)
        runtime.standin_journal_clear()
        # Handle 0 goes to .NET, which answers a null receiver with its exception.
        with self.assertRaises(RuntimeError) as caught:
            options.width
        self.assertIn("NullReferenceException", str(caught.exception))
        self.assertEqual(calls_to(GENERATOR_OPTIONS), ["get_Width(0)"])
        options.__init__()
        options.width = 3
        self.assertEqual(options.width, 3)

    def test_a_failing_constructor_leaves_no_handle_behind(self):
        answers = support.Answers(runtime)
        for cls, args, dotnet, ctor in self.CASES:
            with self.subTest(cls=cls.__name__):
                obj = cls(*args)
                held = handle_of(obj)
                live = runtime.standin_live_handles()
                answers.queue(dotnet, ctor, "raise", ("System.InvalidOperationException", "no"))
                with self.assertRaises(RuntimeError) as caught:
                    obj.__init__(*args)
                self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no")
                self.assertEqual(runtime.standin_live_handles(), live)
                self.assertEqual(handle_of(obj), held)
                obj.get_type()
                answers.queue(dotnet, ctor, "raise", ("System.Exception", "x"))
                with self.assertRaises(RuntimeError):
                    cls(*args)
                self.assertEqual(runtime.standin_live_handles(), live)


if __name__ == "__main__":
    unittest.main()


class CastingMembersTest(support.HandleBalance):
    """The family's casting members on the reference classes of the four
    geotools modules and the package: a wrapper of the class casts to it
    and is assignable, a wrapper of another class is neither, and
    get_type names the object's .NET type."""

    def classes(self):
        g, lm = terrik.geotools, terrik.geotools.layersmap
        return [(mapbuilder.MapGeneratorOptions, ()), (mapbuilder.MapLayersGenerator, ()),
                (wayanalyzer.WayOptions, (1,)), (wayanalyzer.WayLayerGenerator, (None,)),
                (lm.LayersMapBuilder, ()), (lm.MapOptions, ()), (lm.MapLayerOptions, ()),
                (lm.MapRasterOptions, ()), (lm.MapTilesOptions, ()), (g.GeneratorTilesRenderOptions, ()),
                (g.PointGeneratorOptions, ()), (g.LineGeneratorOptions, ()), (g.PolygonGeneratorOptions, ()),
                (g.StarGeneratorOptions, ()), (g.NearPointsCleanerOptions, ()), (g.SimplifySegmentsOptions, ())]

    def test_cast_and_assignability(self):
        other = geometries.Point(1.0, 2.0)
        for cls, args in self.classes():
            with self.subTest(cls=cls.__name__):
                obj = cls(*args)
                self.assertIs(cls._is_assignable(obj), True)
                self.assertIs(cls._is_assignable(other), False)
                cast = cls._cast_as(obj)
                self.assertEqual(cast.status, 1)
                self.assertIs(type(cast.value), cls)
                self.assertEqual(cls._cast_as(other).status, 0)
                found = obj.get_type()
                self.assertIsInstance(found, mirrant.Type)
                self.assertEqual(runtime.standin_type_name_of(found.handle), b"System.RuntimeType")
                self.assertEqual(support.net_type(obj), "Velmora.Terrik.GeoTools." + {
                    "velmora.terrik.geotools": "", "velmora.terrik.geotools.mapbuilder": "MapBuilder.",
                    "velmora.terrik.geotools.wayanalyzer": "WayAnalyzer.",
                    "velmora.terrik.geotools.layersmap": "LayersMap."}[cls.__module__] + cls.__name__)
