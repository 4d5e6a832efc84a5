"""The geotools package's own classes and its extensions module: tile
generation and its render options, the geometry generators and their
options, the geometry operations and the vector layer extensions."""
import unittest

import support
from geotools_cases import generic_type_name, new_layer, wrapper_of
from support import overload_messages

terrik, interop, mirrant, runtime = support.package_modules()
geotools = terrik.geotools
geometries = terrik.geometries
generic = terrik._plexor._generic
runtime = support.declare(runtime, support.GENERIC_PROTOTYPES)

G = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools."
TILES = G + "PxrCs_Generato_976BC9FA"
RENDER_OPTIONS = G + "PxrCs_Generato_C5AE91C9"
GENERATOR = G + "PxrCs_GeoGener_75F4C22D"
OPERATIONS = G + "PxrCs_Geometry_5FAEAECC"
POINT_OPTIONS = G + "PxrCs_PointGen_CC174C8F"
POLYGON_OPTIONS = G + "PxrCs_PolygonG_4C81FED9"
EXTENTION = G + "PxrNs_Extensions.PxrCs_VectorLa_DB046BFE"
GEOTOOLS_NET = "Velmora.Terrik.GeoTools."

handle_of = support.handle_of
calls_to = support.calls_to


def new_extent():
    return wrapper_of(terrik.Extent, "Velmora.Terrik.Extent")


class StaticClassesTest(support.StaticClassChecks, support.HandleBalance):
    module = "velmora.terrik.geotools"
    classes = {"GeneratorTiles": TILES, "GeoGenerator": GENERATOR, "GeometryOperations": OPERATIONS}

    def other_wrapper(self):
        return geotools.PointGeneratorOptions()


class ExtentionStaticClassTest(support.StaticClassChecks, support.HandleBalance):
    module = "velmora.terrik.geotools.extensions"
    classes = {"VectorLayerExtention": EXTENTION}

    def other_wrapper(self):
        return geotools.PointGeneratorOptions()


class GenerateTilesTest(support.HandleBalance):

    def setUp(self):
        self.layer = new_layer()
        self.options = geotools.GeneratorTilesRenderOptions()
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.layer, self.options
        super(GenerateTilesTest, self).tearDown()

    def test_the_four_overloads(self):
        layer, options, extent = handle_of(self.layer), handle_of(self.options), new_extent()
        generate = geotools.GeneratorTiles.generate_tiles
        layers = [self.layer, None]
        self.assertIsNone(generate(None, "out", 3, None))
        self.assertIsNone(generate(layers, "out", 3, self.options))
        self.assertIsNone(generate(layers=(), out_directory="out", zoom=3, extent=extent, options=None))
        self.assertIsNone(generate(layer=self.layer, out_directory="out", zoom=3, options=None))
        self.assertIsNone(generate(layer=self.layer, out_directory=None, zoom=-1, extent=None, options=self.options))
        calls = calls_to(TILES)
        self.assertEqual([c.split("(")[0] for c in calls],
                         ["call_000_GenerateTiles", "call_000_GenerateTiles", "call_001_GenerateTiles",
                          "call_002_GenerateTiles", "call_003_GenerateTiles"])
        self.assertEqual(calls[0], 'call_000_GenerateTiles({0,0}, "out", 3, 0)')
        # A Python list or tuple is handed over as itself (kind 2).
        self.assertTrue(calls[1].startswith("call_000_GenerateTiles({2,"), calls[1])
        self.assertTrue(calls[1].endswith(', "out", 3, %d)' % options), calls[1])
        self.assertTrue(calls[2].startswith("call_001_GenerateTiles({2,"), calls[2])
        self.assertTrue(calls[2].endswith(', "out", 3, %d, 0)' % handle_of(extent)), calls[2])
        self.assertEqual(calls[3], 'call_002_GenerateTiles(%d, "out", 3, 0)' % layer)
        self.assertEqual(calls[4], "call_003_GenerateTiles(%d, null, -1, 0, %d)" % (layer, options))

    def test_no_overload_takes_the_arguments(self):
        with self.assertRaises(TypeError) as caught:
            geotools.GeneratorTiles.generate_tiles("x", "out", 3)
        self.assertEqual(len(overload_messages(self, caught)), 4)
        with self.assertRaises(TypeError) as caught:
            geotools.GeneratorTiles.generate_tiles(5, "out", 3, None)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[0], "can't build IEnumerable value from 'int'")
        self.assertEqual(messages[2], "can't build VectorLayer value from 'int'")
        with self.assertRaises(TypeError) as caught:
            geotools.GeneratorTiles.generate_tiles(None, "out", 3.0, None)
        self.assertIn("integer argument expected, got 'float'", overload_messages(self, caught))
        with self.assertRaises(TypeError) as caught:
            geotools.GeneratorTiles.generate_tiles(None, "out", 3, self.layer)
        self.assertIn("can't build GeneratorTilesRenderOptions value from 'velmora.terrik.VectorLayer'",
                      overload_messages(self, caught))
        self.assertEqual(support.delegates_called(TILES), [])

    def test_a_layer_given_positionally_reaches_the_layer_overload(self):
        # A .NET wrapper is never iterated: the stand-in's layer is no
        # enumerable of layers, so the first two overloads refuse it.
        geotools.GeneratorTiles.generate_tiles(self.layer, "out", 3, None)
        self.assertEqual(support.delegates_called(TILES), ["call_002_GenerateTiles"])


class RenderOptionsTest(support.HandleBalance):

    def test_properties(self):
        import velmora.brisken as brisken
        options = geotools.GeneratorTilesRenderOptions()
        handle = handle_of(options)
        with self.assertRaises(TypeError):
            geotools.GeneratorTilesRenderOptions(1)
        options.tile_size = 256
        self.assertIs(type(options.tile_size), float)
        self.assertEqual(options.tile_size, 256.0)
        options.tile_name_template = "{z}/{x}/{y}.png"
        self.assertEqual(options.tile_name_template, "{z}/{x}/{y}.png")
        options.tile_name_template = None
        options.background_color = brisken.Color(0x80112233)
        self.assertEqual(options.background_color, brisken.Color(0x80112233))
        options.geometry_symbolizer = None
        self.assertIsNone(options.geometry_symbolizer)
        self.assertIn("set_GeometrySymbolizer(%d, 0)" % handle, calls_to(RENDER_OPTIONS))
        runtime.standin_journal_clear()
        for name, value, text in (("tile_size", "256", "numeric argument expected, got 'str'"),
                                  ("tile_name_template", 5, "can't build String from 'int'"),
                                  ("geometry_symbolizer", options,
                                   "can't build MixedGeometrySymbolizer value from "
                                   "'velmora.terrik.geotools.GeneratorTilesRenderOptions'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, value)
                self.assertEqual(str(caught.exception), text)
        for name in ("tile_size", "tile_name_template", "background_color", "geometry_symbolizer"):
            with self.assertRaises(TypeError):
                delattr(options, name)
        self.assertEqual(calls_to(RENDER_OPTIONS), [])


class RenderSymbolizerTest(support.HandleBalance):

    def test_the_geometry_symbolizer_is_a_mixed_geometry_symbolizer(self):
        symbolizers = terrik.rendering.symbolizers
        options = geotools.GeneratorTilesRenderOptions()
        mixed = symbolizers.MixedGeometrySymbolizer()
        options.geometry_symbolizer = mixed
        self.assertIs(type(options.geometry_symbolizer), symbolizers.MixedGeometrySymbolizer)
        line = symbolizers.SimpleLine()
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            options.geometry_symbolizer = line
        self.assertEqual(str(caught.exception), "can't build MixedGeometrySymbolizer value from "
                         "'velmora.terrik.rendering.symbolizers.SimpleLine'")
        self.assertEqual(support.delegates_called(RENDER_OPTIONS), [])


class GeneratorOptionsTest(support.HandleBalance):

    # (class, its int32 properties)
    CASES = [(geotools.PointGeneratorOptions, ["count", "seed"]),
             (geotools.LineGeneratorOptions, ["count", "seed"]),
             (geotools.PolygonGeneratorOptions, ["count", "minimum_polygon_points", "maximum_polygon_points", "seed"]),
             (geotools.StarGeneratorOptions, ["count", "minimum_star_vertex", "maximum_star_vertex", "seed"])]

    def test_int32_properties(self):
        for cls, names in self.CASES:
            options = cls()
            for name in names:
                with self.subTest(cls=cls.__name__, name=name):
                    setattr(options, name, 7)
                    self.assertEqual(getattr(options, name), 7)
                    with self.assertRaises(TypeError) as caught:
                        setattr(options, name, 2.5)
                    self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
                    with self.assertRaises(OverflowError):
                        setattr(options, name, -2 ** 31 - 1)
                    with self.assertRaises(TypeError):
                        delattr(options, name)
                    self.assertEqual(getattr(options, name), 7)

    def test_place_takes_members_only(self):
        places = geotools.GeneratorPlaces
        options = geotools.PolygonGeneratorOptions()
        handle = handle_of(options)
        options.place = places.REGULAR
        self.assertEqual(calls_to(POLYGON_OPTIONS), ["set_Place(%d, 1)" % handle])
        self.assertIs(options.place, places.REGULAR)
        runtime.standin_journal_clear()
        for value in (1, None, terrik.geotools.layersmap.MapSizeModes.AUTO):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    options.place = value
                self.assertEqual(str(caught.exception), "can't build GeneratorPlaces value from '%s'"
                                 % type(value).__name__)
        self.assertEqual(calls_to(POLYGON_OPTIONS), [])
        # A value that is no member fails the getter with the enumeration's error.
        support.Answers(runtime).queue(GEOTOOLS_NET + "PolygonGeneratorOptions", "get_Place", "int", 7)
        with self.assertRaises(ValueError):
            options.place

    def test_clone_keeps_the_declared_class(self):
        for cls, _ in self.CASES:
            with self.subTest(cls=cls.__name__):
                options = cls()
                copy = options.clone()
                self.assertIs(type(copy), cls)
                self.assertNotEqual(handle_of(copy), handle_of(options))

    def test_constructors_take_nothing(self):
        for cls, _ in self.CASES:
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls(1)
                self.assertIsInstance(caught.exception.args[0], str)


class GeoGeneratorTest(support.HandleBalance):

    def test_produce_passes_the_rectangle_and_the_options(self):
        extent, options = new_extent(), geotools.PointGeneratorOptions()
        runtime.standin_journal_clear()
        self.assertIsNone(geotools.GeoGenerator.produce_points(rect=extent, options=None))
        geotools.GeoGenerator.produce_points(None, options)
        self.assertEqual(calls_to(GENERATOR), ["call_000_ProducePoints(%d, 0, ptr)" % handle_of(extent),
                                               "call_000_ProducePoints(0, %d, ptr)" % handle_of(options)])
        with self.assertRaises(TypeError) as caught:
            geotools.GeoGenerator.produce_points(extent)
        self.assertIsInstance(caught.exception.args[0], str)
        for member, cls in ((geotools.GeoGenerator.produce_lines, "LineGeneratorOptions"),
                            (geotools.GeoGenerator.produce_polygons, "PolygonGeneratorOptions"),
                            (geotools.GeoGenerator.produce_stars, "StarGeneratorOptions")):
            with self.subTest(member=member.__name__):
                with self.assertRaises(TypeError) as caught:
                    member(extent, options)
                self.assertEqual(str(caught.exception), "can't build %s value from "
                                 "'velmora.terrik.geotools.PointGeneratorOptions'" % cls)
        with self.assertRaises(TypeError) as caught:
            geotools.GeoGenerator.produce_points(options, None)
        self.assertEqual(str(caught.exception),
                         "can't build Extent value from 'velmora.terrik.geotools.PointGeneratorOptions'")

    def test_the_results_are_enumerables_of_their_interface(self):
        answers = support.Answers(runtime)
        for delegate in ("call_000_ProducePoints", "call_000_ProduceLines", "call_000_ProducePolygons",
                         "call_000_ProduceStars"):
            answers.queue(GEOTOOLS_NET + "GeoGenerator", delegate, "object",
                          generic_type_name("A2577A3F", support.GENERIC_LIST))
        found = [type(member(None, None)) for member in (
            geotools.GeoGenerator.produce_points, geotools.GeoGenerator.produce_lines,
            geotools.GeoGenerator.produce_polygons, geotools.GeoGenerator.produce_stars)]
        self.assertEqual(found, [generic._IterableWrapper_A2577A3F, generic._IterableWrapper_2BFA05AC,
                                 generic._IterableWrapper_745B6871, generic._IterableWrapper_745B6871])


class GeometryOperationsTest(support.HandleBalance):

    def setUp(self):
        self.ops = geotools.GeometryOperations
        runtime.standin_journal_clear()

    def test_centerline_overloads(self):
        points = [geometries.Point(0.0, 0.0), geometries.Point(1.0, 1.0)]
        polygon = geometries.Polygon()
        runtime.standin_journal_clear()
        self.assertIsNone(self.ops.build_centerline(None))
        self.ops.build_centerline(points)
        self.ops.build_centerline(tuple(points))
        self.ops.build_centerline(p for p in points)
        self.ops.build_centerline(polygon)
        self.ops.build_centerline(polygon=None)
        self.assertIs(type(self.ops.get_centerline_length(points)), float)
        self.assertIs(type(self.ops.get_centerline_length(polygon=polygon)), float)
        calls = calls_to(OPERATIONS)
        self.assertEqual([c.split("(")[0] for c in calls],
                         ["call_000_BuildCenterline"] * 4 + ["call_001_BuildCenterline"] * 2
                         + ["call_000_GetCenterlineLength", "call_001_GetCenterlineLength"])
        self.assertEqual(calls[0], "call_000_BuildCenterline({0,0}, ptr)")
        for call in calls[1:4]:
            self.assertTrue(call.startswith("call_000_BuildCenterline({2,"), call)
        self.assertEqual(calls[4:6], ["call_001_BuildCenterline(%d, ptr)" % handle_of(polygon),
                                      "call_001_BuildCenterline(0, ptr)"])

    def test_centerline_refusals_list_both_overloads(self):
        with self.assertRaises(TypeError) as caught:
            self.ops.build_centerline(5)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build IEnumerable value from 'int'", "can't build Polygon value from 'int'"])
        with self.assertRaises(TypeError) as caught:
            self.ops.build_centerline(sites=None, polygon=None)
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(support.delegates_called(OPERATIONS), [])

    def test_the_centerline_is_a_live_list_of_line_strings(self):
        support.Answers(runtime).queue(GEOTOOLS_NET + "GeometryOperations", "call_001_BuildCenterline", "object",
                                       generic_type_name("D2951F4F", support.GENERIC_LIST))
        lines = self.ops.build_centerline(polygon=None)
        self.assertIs(type(lines), generic._ListWrapper_D2951F4F)
        lines.append(geometries.LineString())
        self.assertIs(type(lines[0]), geometries.LineString)
        support.Answers(runtime).queue(GEOTOOLS_NET + "GeometryOperations", "call_000_MakeVoronoiGraph", "object",
                                       generic_type_name("D2951F4F", support.GENERIC_LIST))
        self.assertIs(type(self.ops.make_voronoi_graph([geometries.Point(0.0, 0.0)])),
                      generic._ListWrapper_D2951F4F)
        self.assertTrue(calls_to(OPERATIONS)[-1].startswith("call_000_MakeVoronoiGraph({2,"))

    def test_geometry_results_take_their_runtime_class(self):
        point = geometries.Point(1.0, 2.0)
        answers = support.Answers(runtime)
        for name in ("create_midpoints", "close_linear_ring", "order_geometry_collection"):
            with self.subTest(name=name):
                delegate = "call_000_" + "".join(part.title() for part in name.split("_"))
                answers.queue(GEOTOOLS_NET + "GeometryOperations", delegate, "object",
                              "Velmora.Terrik.Geometries.Polygon")
                self.assertIs(type(getattr(self.ops, name)(point)), geometries.Polygon)
                self.assertIsNone(getattr(self.ops, name)(geometry=None))
        self.assertIsNone(self.ops.extract_geometry_collection(None))
        self.assertIn("call_000_ExtractGeometryCollection(0, ptr)", calls_to(OPERATIONS))
        with self.assertRaises(TypeError) as caught:
            self.ops.create_midpoints(5)
        self.assertEqual(str(caught.exception), "can't build IGeometry value from 'int'")

    def test_cleaning_takes_its_own_options(self):
        point = geometries.Point(1.0, 2.0)
        near, simplify = geotools.NearPointsCleanerOptions(), geotools.SimplifySegmentsOptions()
        runtime.standin_journal_clear()
        self.ops.delete_near_points(point, None)
        self.ops.simplify_segments(geometry=point, options=simplify)
        self.assertEqual([c.split("(")[0] for c in calls_to(OPERATIONS)],
                         ["call_000_DeleteNearPoints", "call_000_SimplifySegments"])
        self.assertTrue(calls_to(OPERATIONS)[0].endswith(", 0, ptr)"))
        self.assertTrue(calls_to(OPERATIONS)[1].endswith(", %d, ptr)" % handle_of(simplify)))
        for member, value, text in (
                (self.ops.delete_near_points, simplify,
                 "can't build NearPointsCleanerOptions value from 'velmora.terrik.geotools.SimplifySegmentsOptions'"),
                (self.ops.simplify_segments, near,
                 "can't build SimplifySegmentsOptions value from 'velmora.terrik.geotools.NearPointsCleanerOptions'")):
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    member(point, value)
                self.assertEqual(str(caught.exception), text)


class CleanerOptionsTest(support.HandleBalance):

    def test_constructors_and_distance(self):
        for cls in (geotools.NearPointsCleanerOptions, geotools.SimplifySegmentsOptions):
            with self.subTest(cls=cls.__name__):
                interop_name = G + ("PxrCs_NearPoin_4EF6DB8F" if cls is geotools.NearPointsCleanerOptions
                                    else "PxrCs_Simplify_AEF034B5")
                source = cls()
                given = handle_of(source)
                copy = cls(source)
                cls(source=None)
                self.assertIs(type(copy), cls)
                self.assertEqual(calls_to(interop_name), ["ctor_001_%s(%d)" % (cls.__name__, given),
                                                         "ctor_001_%s(0)" % cls.__name__])
                with self.assertRaises(TypeError) as caught:
                    cls(1)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[1], "can't build %s value from 'int'" % cls.__name__)
                self.assertIs(type(source.clone()), cls)
                source.distance = 3
                self.assertIs(type(source.distance), float)
                self.assertEqual(source.distance, 3.0)
                with self.assertRaises(TypeError) as caught:
                    source.distance = True
                self.assertEqual(str(caught.exception), "numeric argument expected, got 'bool'")
                with self.assertRaises(TypeError):
                    del source.distance
                self.assertEqual(source.distance, 3.0)


class VectorLayerExtentionTest(support.HandleBalance):

    def test_add_features_and_read_geometries(self):
        ext = terrik.geotools.extensions.VectorLayerExtention
        layer, other = new_layer(), new_layer()
        geometries_given = [geometries.Point(0.0, 0.0), geometries.Point(1.0, 1.0)]
        runtime.standin_journal_clear()
        self.assertIsNone(ext.add_features(layer, geometries_given))
        self.assertIsNone(ext.add_features(layer=layer, geometries=None))
        calls = calls_to(EXTENTION)
        self.assertTrue(calls[0].startswith("call_000_AddFeatures(%d, {2," % handle_of(layer)), calls[0])
        self.assertEqual(calls[1], "call_000_AddFeatures(%d, {0,0})" % handle_of(layer))
        self.assertIsNone(ext.read_geometries(layer=None))
        self.assertEqual(calls_to(EXTENTION)[-1], "call_000_ReadGeometries(0, ptr)")
        support.Answers(runtime).queue("Velmora.Terrik.GeoTools.Extensions.VectorLayerExtention",
                                       "call_000_ReadGeometries", "object",
                                       generic_type_name("A2577A3F", support.GENERIC_LIST))
        read = ext.read_geometries(other)
        self.assertIs(type(read), generic._IterableWrapper_A2577A3F)
        # A .NET enumerable crosses as its handle, never iterated here.
        ext.add_features(layer, read)
        self.assertEqual(calls_to(EXTENTION)[-1], "call_000_AddFeatures(%d, {0,%d})"
                         % (handle_of(layer), handle_of(read)))
        for call, text in ((lambda: ext.add_features(layer, 5), "can't build IEnumerable value from 'int'"),
                           (lambda: ext.read_geometries(5), "can't build VectorLayer value from 'int'")):
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)
        with self.assertRaises(TypeError) as caught:
            ext()
        self.assertEqual(str(caught.exception), "type has no available constructor")


class AssignabilityRaisedTest(support.HandleBalance):
    """A .NET exception inside the btp_IsAssignable a converter asks ends the
    call with that exception: it is never a refused argument, and no later
    overload is tried."""

    def test_the_enumerable_table_raising_ends_the_overloads(self):
        polygon = geometries.Polygon()
        runtime.standin_set_raise(b"Velmora.Plexor.Generic.SiApiEnumerable_458F1F42", b"btp_IsAssignable",
                                  b"System.InvalidOperationException", b"asked")
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            geotools.GeometryOperations.build_centerline(polygon)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): asked")
        self.assertEqual(support.delegates_called(OPERATIONS), [])

    def test_the_options_table_raising_fails_the_call(self):
        point, simplify = geometries.Point(1.0, 2.0), geotools.SimplifySegmentsOptions()
        runtime.standin_set_raise(G.encode() + b"PxrCs_NearPoin_4EF6DB8F", b"btp_IsAssignable",
                                  b"System.InvalidOperationException", b"asked")
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            geotools.GeometryOperations.delete_near_points(point, simplify)
        with self.assertRaises(RuntimeError):
            geotools.NearPointsCleanerOptions(simplify)
        self.assertEqual([c for c in support.delegates_called(G + "PxrCs_NearPoin_4EF6DB8F")
                          if not c.startswith("btp_")], [])
        self.assertEqual(support.delegates_called(OPERATIONS), [])


class ItemsReadDuringTheCallTest(support.HandleBalance):
    """A Python iterable handed over in place of an enumerable is read by
    .NET during the call; an item its element converter refuses fails the
    call with that converter's error, and nothing is wrapped."""

    def test_a_refused_item_fails_the_call(self):
        point, layer = geometries.Point(1.0, 2.0), new_layer()
        ops, ext = geotools.GeometryOperations, terrik.geotools.extensions.VectorLayerExtention
        cases = [(lambda: ops.build_centerline([point, 1]), "can't build Point value from 'int'"),
                 (lambda: ops.build_centerline((p for p in [point, None, "p"])), "can't build Point value from 'str'"),
                 (lambda: ops.make_voronoi_graph(iter([point, 1])), "can't build IPoint value from 'int'"),
                 # A str is iterable: its first character is no layer.
                 (lambda: geotools.GeneratorTiles.generate_tiles("ab", "out", 3, None),
                  "can't build VectorLayer value from 'str'"),
                 (lambda: ext.add_features(layer, [point, "x"]), "can't build IGeometry value from 'str'")]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)

    def test_items_that_convert_pass(self):
        point = geometries.Point(1.0, 2.0)
        self.assertIsNone(geotools.GeometryOperations.build_centerline(p for p in [point, None]))
        self.assertIsNone(geotools.GeometryOperations.make_voronoi_graph((point,)))
        # A None item of a list reaches .NET as a null layer.
        self.assertIsNone(geotools.GeneratorTiles.generate_tiles([None, new_layer()], "out", 3, None))
        self.assertIsNone(terrik.geotools.extensions.VectorLayerExtention.add_features(None, [point]))


if __name__ == "__main__":
    unittest.main()
