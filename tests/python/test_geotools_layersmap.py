"""The layers map module of velmora.terrik.geotools: the map options with
their option arrays, tile source, size mode and colour, and the layer,
raster and tile options they hold."""
import unittest

import support
from geotools_cases import generic_type_name, new_layer, wrapper_of

terrik, interop, mirrant, runtime = support.package_modules()
layersmap = terrik.geotools.layersmap
generic = terrik._plexor._generic
runtime = support.declare(runtime, support.GENERIC_PROTOTYPES)

L = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools.PxrNs_LayersMap."
MAP_OPTIONS = L + "PxrCs_MapOptio_B5687761"
LAYER_OPTIONS = L + "PxrCs_MapLayer_CE783AEB"
RASTER_OPTIONS = L + "PxrCs_MapRaste_C6417A95"
TILES_OPTIONS = L + "PxrCs_MapTiles_1A43B35E"
LAYERSMAP_NET = "Velmora.Terrik.GeoTools.LayersMap."

handle_of = support.handle_of
calls_to = support.calls_to


class MapOptionsTest(support.HandleBalance):

    def setUp(self):
        self.options = layersmap.MapOptions()
        self.handle = handle_of(self.options)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.options
        super(MapOptionsTest, self).tearDown()

    def test_constructors_take_nothing(self):
        self.assertIs(type(layersmap.LayersMapBuilder()), layersmap.LayersMapBuilder)
        for cls, args, kwargs in ((layersmap.MapOptions, (1,), {}), (layersmap.LayersMapBuilder, (), {"x": 1}),
                                  (layersmap.MapLayerOptions, (None,), {}), (layersmap.MapTilesOptions, (), {"url": ""})):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)

    def test_size_mode_takes_members_only(self):
        modes = layersmap.MapSizeModes
        with self.assertRaises(TypeError) as caught:
            self.options.size_mode = 1
        self.assertEqual(str(caught.exception), "can't build MapSizeModes value from 'int'")
        self.assertEqual(calls_to(MAP_OPTIONS), [])
        self.options.size_mode = modes.CUSTOM
        self.assertIs(self.options.size_mode, modes.CUSTOM)
        self.assertEqual(calls_to(MAP_OPTIONS), ["set_SizeMode(%d, 2)" % self.handle, "get_SizeMode(%d)" % self.handle])

    def test_width_height_and_colour(self):
        import velmora.brisken as brisken
        self.options.width = 800
        self.options.height = 600
        self.assertEqual((self.options.width, self.options.height), (800, 600))
        runtime.standin_journal_clear()
        for value, error in ((True, TypeError), (2147483648, OverflowError)):
            with self.subTest(value=value):
                with self.assertRaises(error):
                    self.options.width = value
        with self.assertRaises(TypeError) as caught:
            self.options.height = False
        self.assertEqual(str(caught.exception), "integer argument expected, got 'bool'")
        with self.assertRaises(TypeError):
            del self.options.width
        self.assertEqual(calls_to(MAP_OPTIONS), [])
        self.assertEqual(self.options.width, 800)
        self.options.background_color = brisken.Color(0xFF102030)
        self.assertEqual(self.options.background_color, brisken.Color(0xFF102030))

    def test_the_option_arrays_take_lists_sequences_and_arrays(self):
        layer_options = [layersmap.MapLayerOptions(), layersmap.MapLayerOptions()]
        self.options.layers = []
        self.options.layers = tuple(layer_options)
        self.options.rasters = [layersmap.MapRasterOptions()]
        self.options.layers = None
        calls = calls_to(MAP_OPTIONS)
        self.assertTrue(calls[0].startswith("set_Layers(%d, {2," % self.handle), calls[0])
        self.assertTrue(calls[1].startswith("set_Layers(%d, {3," % self.handle), calls[1])
        self.assertTrue(calls[2].startswith("set_Rasters(%d, {2," % self.handle), calls[2])
        self.assertEqual(calls[3], "set_Layers(%d, {0,0})" % self.handle)
        self.assertIsNone(self.options.layers)
        array = runtime.standin_generic_new(b"CE783AEB", support.GENERIC_ARRAY)
        wrapped = support.generic_wrapper(generic._ArrayWrapper_CE783AEB, array)
        self.options.layers = wrapped
        self.assertEqual(calls_to(MAP_OPTIONS)[-1], "set_Layers(%d, {0,%d})" % (self.handle, handle_of(wrapped)))
        support.Answers(runtime).queue(LAYERSMAP_NET + "MapOptions", "get_Rasters", "object",
                                       generic_type_name("C6417A95", support.GENERIC_ARRAY))
        self.assertIs(type(self.options.rasters), generic._ArrayWrapper_C6417A95)

    def test_a_str_is_a_sized_sequence(self):
        # Handed over as itself, read by .NET through the sequence entry:
        # its first character is no MapRasterOptions.
        with self.assertRaises(TypeError) as caught:
            self.options.rasters = "abc"
        self.assertEqual(str(caught.exception), "can't build MapRasterOptions value from 'str'")
        self.assertTrue(calls_to(MAP_OPTIONS)[0].startswith("set_Rasters(%d, {3," % self.handle))

    def test_the_options_read_into_an_array_come_back_as_one(self):
        first, second = layersmap.MapLayerOptions(), layersmap.MapLayerOptions()
        self.options.layers = [first, None, second]
        layers = self.options.layers
        self.assertIs(type(layers), generic._ArrayWrapper_CE783AEB)
        self.assertEqual([type(item) for item in layers],
                         [layersmap.MapLayerOptions, type(None), layersmap.MapLayerOptions])
        self.assertEqual(support.net_type(layers[0]), LAYERSMAP_NET + "MapLayerOptions")
        # The array's items take MapLayerOptions only.
        layers[1] = second
        with self.assertRaises(TypeError) as caught:
            layers[0] = layersmap.MapRasterOptions()
        self.assertEqual(str(caught.exception), "can't build MapLayerOptions value from "
                         "'velmora.terrik.geotools.layersmap.MapRasterOptions'")
        self.options.rasters = (layersmap.MapRasterOptions(),)
        self.assertEqual([type(item) for item in self.options.rasters], [layersmap.MapRasterOptions])

    def test_an_item_refused_while_dotnet_reads_fails_the_assignment(self):
        self.options.layers = [layersmap.MapLayerOptions()]
        for value, text in (([layersmap.MapLayerOptions(), 5], "can't build MapLayerOptions value from 'int'"),
                            ((layersmap.MapRasterOptions(),), "can't build MapLayerOptions value from "
                             "'velmora.terrik.geotools.layersmap.MapRasterOptions'")):
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    self.options.layers = value
                self.assertEqual(str(caught.exception), text)
        # The array set before stays.
        self.assertEqual(len(self.options.layers), 1)

    def test_the_option_arrays_refuse_other_values_before_any_call(self):
        raster = layersmap.MapRasterOptions()
        runtime.standin_journal_clear()
        for name, value, shown in (("layers", 5, "int"),
                                   ("layers", raster, "velmora.terrik.geotools.layersmap.MapRasterOptions"),
                                   ("rasters", 2.5, "float"),
                                   ("rasters", layersmap.MapOptions, "type")):
            with self.subTest(name=name, value=shown):
                with self.assertRaises(TypeError) as caught:
                    setattr(self.options, name, value)
                self.assertEqual(str(caught.exception), "can't build Array value from '%s'" % shown)
        self.assertEqual([c for c in support.delegates_called(MAP_OPTIONS) if c.startswith("set_")], [])

    def test_tiles_renderer_and_spatial_reference(self):
        tiles = layersmap.MapTilesOptions()
        self.options.tiles = tiles
        self.options.tiles = None
        self.assertEqual(calls_to(MAP_OPTIONS), ["set_Tiles(%d, %d)" % (self.handle, handle_of(tiles)),
                                                 "set_Tiles(%d, 0)" % self.handle])
        self.assertIsNone(self.options.tiles)
        support.Answers(runtime).queue(LAYERSMAP_NET + "MapOptions", "get_Tiles", "object",
                                       LAYERSMAP_NET + "MapTilesOptions")
        self.assertIs(type(self.options.tiles), layersmap.MapTilesOptions)
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            self.options.tiles = layersmap.MapLayerOptions()
        self.assertEqual(str(caught.exception),
                         "can't build MapTilesOptions value from 'velmora.terrik.geotools.layersmap.MapLayerOptions'")
        self.assertEqual(support.delegates_called(TILES_OPTIONS), ["btp_IsAssignable"])
        for name, value, text in (("renderer", 5, "can't build Renderer value from 'int'"),
                                  ("spatial_reference", 5, "can't build SpatialReferenceSystem value from 'int'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(self.options, name, value)
                self.assertEqual(str(caught.exception), text)
                setattr(self.options, name, None)
                self.assertIsNone(getattr(self.options, name))


class PartOptionsTest(support.HandleBalance):

    def test_layer_options(self):
        options = layersmap.MapLayerOptions()
        handle = handle_of(options)
        for name in ("layer", "symbolyzer", "labeling", "layer_spatial_ref_sys"):
            with self.subTest(name=name):
                self.assertIsNone(getattr(options, name))
                setattr(options, name, None)
        layer = new_layer()
        options.layer = layer
        self.assertEqual(calls_to(LAYER_OPTIONS)[-1], "set_Layer(%d, %d)" % (handle, handle_of(layer)))
        got = options.layer
        self.assertIs(type(got), terrik.VectorLayer)
        self.assertEqual(handle_of(got) != 0, True)
        for name, text in (("layer", "can't build VectorLayer value from 'int'"),
                           ("symbolyzer", "can't build VectorSymbolizer value from 'int'"),
                           ("labeling", "can't build Labeling value from 'int'"),
                           ("layer_spatial_ref_sys", "can't build SpatialReferenceSystem value from 'int'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, 5)
                self.assertEqual(str(caught.exception), text)
                with self.assertRaises(TypeError):
                    delattr(options, name)

    def test_object_properties_give_the_declared_class(self):
        options, rasters = layersmap.MapLayerOptions(), layersmap.MapRasterOptions()
        labeling = wrapper_of(terrik.rendering.labelings.SimpleLabeling,
                              "Velmora.Terrik.Rendering.Labelings.SimpleLabeling")
        raster = wrapper_of(terrik.raster.RasterLayer, "Velmora.Terrik.Raster.RasterLayer")
        options.labeling = labeling
        rasters.raster = raster
        got_labeling, got_raster = options.labeling, rasters.raster
        # The stand-in keeps the object set; it comes back as the declared class.
        self.assertIs(type(got_labeling), terrik.rendering.labelings.Labeling)
        self.assertEqual(support.net_type(got_labeling), "Velmora.Terrik.Rendering.Labelings.SimpleLabeling")
        self.assertIs(type(got_raster), terrik.raster.RasterLayer)
        self.assertEqual(support.net_type(got_raster), "Velmora.Terrik.Raster.RasterLayer")

    def test_symbolizer_and_renderer_come_back_as_their_declared_classes(self):
        symbolizers = terrik.rendering.symbolizers
        options, map_options = layersmap.MapLayerOptions(), layersmap.MapOptions()
        line = symbolizers.SimpleLine()
        renderer = wrapper_of(terrik.rendering.Renderer, "Velmora.Terrik.Rendering.Renderer")
        options.symbolyzer = line
        map_options.renderer = renderer
        got = options.symbolyzer
        self.assertIs(type(got), symbolizers.VectorSymbolizer)
        self.assertEqual(support.net_type(got), "Velmora.Terrik.Rendering.Symbolizers.SimpleLine")
        self.assertIs(type(map_options.renderer), terrik.rendering.Renderer)
        with self.assertRaises(TypeError) as caught:
            map_options.renderer = line
        self.assertEqual(str(caught.exception),
                         "can't build Renderer value from 'velmora.terrik.rendering.symbolizers.SimpleLine'")

    def test_raster_options(self):
        options = layersmap.MapRasterOptions()
        options.pixel_per_row = 256
        options.pixel_per_column = 128
        self.assertEqual((options.pixel_per_row, options.pixel_per_column), (256, 128))
        options.raster = None
        self.assertIsNone(options.raster)
        layer = new_layer()
        runtime.standin_journal_clear()
        for name, value, text in (("raster", layer, "can't build RasterLayer value from 'velmora.terrik.VectorLayer'"),
                                  ("pixel_per_row", 1.0, "integer argument expected, got 'float'"),
                                  ("pixel_per_column", "1", "integer argument expected, got 'str'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, value)
                self.assertEqual(str(caught.exception), text)
        self.assertEqual([c for c in support.delegates_called(RASTER_OPTIONS) if c.startswith("set_")], [])

    def test_tiles_options(self):
        options = layersmap.MapTilesOptions()
        handle = handle_of(options)
        options.url = "https://tiles/{z}/{x}/{y}"
        options.level = 12
        self.assertEqual((options.url, options.level), ("https://tiles/{z}/{x}/{y}", 12))
        options.url = None
        self.assertIn("set_Url(%d, null)" % handle, calls_to(TILES_OPTIONS))
        for name, value, text in (("url", 5, "can't build String from 'int'"),
                                  ("level", False, "integer argument expected, got 'bool'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(options, name, value)
                self.assertEqual(str(caught.exception), text)

    def test_the_element_converters_of_the_arrays(self):
        array = runtime.standin_generic_new(b"CE783AEB", support.GENERIC_ARRAY)
        layers = support.generic_wrapper(generic._ArrayWrapper_CE783AEB, array)
        raster = layersmap.MapRasterOptions()
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            raster in layers
        self.assertEqual(str(caught.exception), "can't build MapLayerOptions value from "
                         "'velmora.terrik.geotools.layersmap.MapRasterOptions'")
        self.assertEqual(calls_to(LAYER_OPTIONS), ["btp_IsAssignable(%d)" % handle_of(raster)])
        self.assertFalse(None in layers)


class ArrayAssignabilityRaisedTest(support.HandleBalance):

    def test_a_dotnet_exception_while_asking_fails_the_assignment_with_it(self):
        options, raster = layersmap.MapOptions(), layersmap.MapRasterOptions()
        runtime.standin_set_raise(b"Velmora.Plexor.Generic.SiApiArray_CE783AEB", b"btp_IsAssignable",
                                  b"System.InvalidOperationException", b"asked")
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            options.layers = raster
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): asked")
        self.assertEqual([c for c in support.delegates_called(MAP_OPTIONS) if c.startswith("set_")], [])


if __name__ == "__main__":
    unittest.main()
