"""Raster layers taken by the rendering classes: the map's raster overload
of add and the raster map layer's constructor hand the layer's handle over,
None as a null one, and refuse another class's wrapper."""
import unittest

import support
from support import calls_to, handle_of

terrik, interop, mirrant, runtime = support.package_modules()
raster = terrik.raster
rendering = terrik.rendering

MAP = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrCs_Map_F350FA7A"
RASTER_MAP_LAYER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrCs_RasterMa_ABE768BA"


def wrapper_of(cls, type_name):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class RasterRenderingTest(support.HandleBalance):

    def setUp(self):
        self.layer = wrapper_of(raster.RasterLayer, "Velmora.Terrik.Raster.RasterLayer")
        self.colorizer = rendering.colorizers.MultiBandColor()
        self.handles = (handle_of(self.layer), handle_of(self.colorizer))

    def tearDown(self):
        del self.layer, self.colorizer
        super(RasterRenderingTest, self).tearDown()

    def test_map_add_takes_a_raster_layer_through_its_raster_overload(self):
        with rendering.Map() as map_:
            target = handle_of(map_)
            map_.add(self.layer, self.colorizer, False)
            self.assertEqual(calls_to(MAP)[-1], "call_008_Add(%d, %d, %d, 0)" % ((target,) + self.handles))
            map_.add(layer=self.layer, colorizer=self.colorizer, keep_open=True)
            self.assertEqual(calls_to(MAP)[-1], "call_008_Add(%d, %d, %d, 1)" % ((target,) + self.handles))
            # The layer the map made of it reads back as a map layer.
            self.assertTrue(all(isinstance(made, rendering.MapLayer) for made in map_))

    def test_raster_map_layer_takes_the_layer_or_none(self):
        made = rendering.RasterMapLayer(self.layer, self.colorizer, True)
        self.assertEqual(calls_to(RASTER_MAP_LAYER)[-1], "ctor_000_RasterMapLayer(%d, %d, 1)" % self.handles)
        rendering.RasterMapLayer(None, self.colorizer, False)
        self.assertEqual(calls_to(RASTER_MAP_LAYER)[-1], "ctor_000_RasterMapLayer(0, %d, 0)" % self.handles[1])
        del made

    def test_another_class_is_refused_after_dotnet_is_asked(self):
        options = raster.WarpOptions()
        offered = handle_of(options)  # clears the journal
        with self.assertRaises(TypeError) as caught:
            rendering.RasterMapLayer(options, self.colorizer, True)
        self.assertEqual(str(caught.exception), "can't build RasterLayer value from 'velmora.terrik.raster.WarpOptions'")
        self.assertIn("btp_IsAssignable(%d)" % offered,
                      calls_to("PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_RasterLa_AE3CC76A"))
        with self.assertRaises(TypeError) as caught:
            rendering.RasterMapLayer(1, self.colorizer, True)
        self.assertEqual(str(caught.exception), "can't build RasterLayer value from 'int'")


if __name__ == "__main__":
    unittest.main()
