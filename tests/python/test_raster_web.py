"""Web tiles and tile sources: their results, their read-only cells, the
disposable tile source and the tile iterator of the generic wrappers."""
import unittest

import support
from support import calls_to, handle_of

terrik, interop, mirrant, runtime = support.package_modules()
web = terrik.raster.web
generic = terrik._plexor._generic

TILE = "Velmora.Terrik.Raster.Web.WebTile"
TILE_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrNs_Web.PxrCs_WebTile_BC7FD20C"
TILES = "Velmora.Terrik.Raster.Web.WebTiles"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"


def wrapper_of(cls, type_name):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class WebTileTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.tile = wrapper_of(web.WebTile, TILE)
        self.handle = handle_of(self.tile)

    def tearDown(self):
        del self.tile
        super(WebTileTest, self).tearDown()

    def test_no_constructors(self):
        for cls in (web.WebTile, web.WebTiles):
            with self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_results(self):
        self.assertIs(type(self.tile.get_extent()), terrik.Extent)
        self.assertEqual(calls_to(TILE_TYPE)[-1], "call_000_GetExtent(%d)" % self.handle)
        self.answers.queue(TILE, "call_000_AsRaster", "object", "Velmora.Terrik.Raster.RasterLayer")
        self.assertIs(type(self.tile.as_raster()), terrik.raster.RasterLayer)
        self.answers.queue(TILE, "call_000_GetExtent", "null")
        self.answers.queue(TILE, "call_000_AsRaster", "null")
        self.assertIsNone(self.tile.get_extent())
        self.assertIsNone(self.tile.as_raster())
        self.answers.queue(TILE, "call_000_AsPath", "str", "12/2048/1361.png")
        self.assertEqual(self.tile.as_path(), "12/2048/1361.png")
        with self.assertRaises(TypeError):
            self.tile.as_path(1)

    def test_binary_is_a_new_bytearray_each_time(self):
        first, second = self.tile.as_binary(), self.tile.as_binary()
        self.assertIs(type(first), bytearray)
        self.assertIsNot(first, second)
        self.answers.queue(TILE, "call_000_AsBinary", "raise", ("System.Net.WebException", "offline"))
        with self.assertRaises(RuntimeError) as caught:
            self.tile.as_binary()
        self.assertEqual(str(caught.exception), "Proxy error(System.Net.WebException): offline")

    def test_cells_are_read_only(self):
        self.answers.queue(TILE, "get_CellX", "int", 2048)
        self.assertEqual(self.tile.cell_x, 2048)
        for name in ("cell_x", "cell_y"):
            with self.assertRaises(AttributeError):
                setattr(self.tile, name, 1)
            with self.assertRaises(AttributeError):
                delattr(self.tile, name)

    def test_tile_iterator_wraps_web_tiles(self):
        generic_runtime = support.generic_runtime()
        handle = generic_runtime.standin_generic_new(b"BC7FD20C", support.GENERIC_ENUMERABLE)
        self.assertEqual(generic_runtime.standin_generic_add_object(handle, self.handle), 0)
        tiles = support.generic_wrapper(generic._IterableWrapper_BC7FD20C, handle)
        found = list(tiles)
        self.assertEqual([type(t) for t in found], [web.WebTile])
        self.assertEqual(found[0], self.tile)


class WebTilesTest(support.HandleBalance):

    def test_with_statement_disposes_once_and_keeps_the_exception(self):
        tiles = wrapper_of(web.WebTiles, TILES)
        handle = handle_of(tiles)
        with self.assertRaises(ValueError):
            with tiles as entered:
                self.assertIs(entered, tiles)
                raise ValueError("inside")
        disposals = [e for e in support.journal() if e == "%s::Dispose(%d)" % (OBJECT_HOST, handle)]
        self.assertEqual(len(disposals), 1)
        self.assertEqual([m for m in ("__enter__", "__exit__") if m in vars(web.WebTiles)], ["__enter__", "__exit__"])


if __name__ == "__main__":
    unittest.main()
