"""The TypeStatus of the GeoPackage, raster, tile and database driver
classes in fresh interpreters: a world-file driver's status covers its own
table, WorldRasterDriver's and RasterDriver's (the tables its open_layer
reaches); a geopackage dataset's, tile source's and tile matrix set's cover
their bases; the tile options' does not cover the tile matrix set; and a
failed result class fails the wrap after the .NET call and releases the
handle."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT
from drivers_cases import BY_NAME, EXTENT, RASTER_DRIVER

REFERENCED = "one or more refereced type is not initialized"
WEB_TILES = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrNs_Web.PxrCs_WebTiles_E711DD4C"
RASTER_LAYER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_RasterLa_AE3CC76A"

PRELUDE = textwrap.dedent("""
    import json, gc, ctypes, os
    import velmora.terrik as t
    rt = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    rt.standin_live_handles.restype = ctypes.c_int64
    f = t.formats
    """) + support.CHILD_OUTCOMES

PROBES = """
record("world_raster", lambda: t.Drivers.world_raster)
record("png_w", lambda: t.Drivers.png_w)
record("png_w_type_of", lambda: f.pngw.PngWDriver._type_of())
record("tiff_w", lambda: t.Drivers.tiff_w)
record("geo_tiff", lambda: t.Drivers.geo_tiff)
record("geo_tiff_options", lambda: f.geotiff.GeoTiffOptions())
record("dataset", lambda: f.geopackage.GeoPackageDataset(None, None))
record("dataset_open", lambda: f.geopackage.GeoPackageDataset.open(None, None))
record("matrix_set", lambda: f.geopackage.GeoPackageTileMatrixSet())
record("tile_options", lambda: f.geopackage.GeoPackageTileOptions())
record("tiles", lambda: f.xyztile.XyzTiles(None))
record("tiles_driver", lambda: t.Drivers.xyz_tiles)
record("post_gis", lambda: t.Drivers.post_gis)
record("query", lambda: f.database.DatabaseDataSourceBuilder())
record("source_type_of", lambda: f.database.IDatabaseDataSource._type_of())
record("editable_type_of", lambda: f.database.dataediting.IDatabaseEditableDataSource._type_of())
gc.collect()
before = rt.standin_live_handles()
rt.standin_answer_object(b"Velmora.Terrik.Formats.GeoPackage.GeoPackageTileOptions", b"get_TileMatrixSet",
                         b"Velmora.Terrik.Formats.GeoPackage.GeoPackageTileMatrixSet")
record("tile_matrix_set", lambda: f.geopackage.GeoPackageTileOptions().tile_matrix_set)
record("open_layer", lambda: t.Drivers.png_w.open_layer("image.png"))
record("from_query", lambda: t.Drivers.post_gis.from_query("q"))
gc.collect()
outcomes["leaked"] = rt.standin_live_handles() - before
print(json.dumps(outcomes))
"""


def run_probes(missing):
    return support.fresh_outcomes(PRELUDE + PROBES, missing)


class FailedTableTest(unittest.TestCase):

    def check(self, missing, failing, referenced=()):
        """Runs the probes with one delegate of `missing` (interop, name)
        unbound; the probes in `failing` raise its text, those in
        `referenced` the chained error over it, the others pass."""
        probes = run_probes("%s::%s" % missing)
        text = MISSING_FORMAT % missing
        self.assertEqual(probes.pop("leaked"), 0)
        for probe, outcome in probes.items():
            with self.subTest(probe=probe):
                if probe in failing:
                    self.assertEqual(outcome, ["TypeError", text, None])
                elif probe in referenced:
                    self.assertEqual(outcome, ["TypeError", REFERENCED, ["TypeError", text]])
                else:
                    self.assertEqual(outcome[0], "ok", outcome)

    def test_the_world_raster_table_fails_every_world_file_driver(self):
        self.check((BY_NAME["WorldRasterDriver"].interop, "call_001_OpenLayer"), ("world_raster",),
                   ("png_w", "png_w_type_of", "tiff_w", "open_layer"))

    def test_the_raster_driver_table_fails_every_raster_driver(self):
        self.check((RASTER_DRIVER, "call_003_OpenLayer"), (),
                   ("world_raster", "png_w", "png_w_type_of", "tiff_w", "geo_tiff", "open_layer"))

    def test_an_own_table_fails_that_driver_alone(self):
        self.check((BY_NAME["PngWDriver"].interop, "get_CanOpenLayers"), ("png_w", "png_w_type_of", "open_layer"))
        self.check((BY_NAME["GeoTiffOptions"].interop, "ctor_000_GeoTiffOptions"), ("geo_tiff_options",))

    def test_the_bases_of_the_dataset_tile_source_and_tile_matrix_set(self):
        self.check((BY_NAME["GeoPackageDataset"].interop, "get_CanRemoveLayers"), ("dataset", "dataset_open"))
        self.check((EXTENT, "get_IsValid"), (), ("matrix_set", "tile_matrix_set"))
        self.check((WEB_TILES, "btp_IsAssignable"), (), ("tiles",))

    def test_the_editable_source_does_not_ask_the_source_interface(self):
        self.check((BY_NAME["IDatabaseDataSource"].interop, "btp_CastAs"), ("source_type_of",))
        self.check((BY_NAME["IDatabaseEditableDataSource"].interop, "btp_CastAs"), ("editable_type_of",))

    def test_the_tile_options_do_not_ask_the_tile_matrix_set(self):
        # The options are made; the wrap of their tile matrix set fails.
        self.check((BY_NAME["GeoPackageTileMatrixSet"].interop, "set_SrsId"), ("matrix_set", "tile_matrix_set"))

    def test_a_failed_result_class_fails_the_wrap_and_releases_the_handle(self):
        probes = run_probes("%s::call_000_FromQuery" % BY_NAME["DatabaseDataSourceBuilder"].interop)
        self.assertEqual(probes["query"][0], "TypeError")
        self.assertEqual(probes["from_query"][0], "ok")
        interop = BY_NAME["DatabaseQueryDataSourceBuilder"].interop
        probes = run_probes("%s::call_000_Build" % interop)
        self.assertEqual(probes["from_query"], ["TypeError", MISSING_FORMAT % (interop, "call_000_Build"), None])
        self.assertEqual(probes["post_gis"][0], "ok")
        self.assertEqual(probes["leaked"], 0)
        # The raster drivers call .NET, then the layer's wrap fails.
        probes = run_probes("%s::btp_IsAssignable" % RASTER_LAYER)
        self.assertEqual(probes["open_layer"], ["TypeError", MISSING_FORMAT % (RASTER_LAYER, "btp_IsAssignable"), None])
        self.assertEqual(probes["png_w"][0], "ok")
        self.assertEqual(probes["leaked"], 0)


if __name__ == "__main__":
    unittest.main()
