"""Tables of the raster and image metadata classes that fail to bind, each
in a fresh interpreter: which members then raise the binding message, which
keep working (instance members, wraps of a null handle), and the disposable
classes over a failed SiApiDisposable table."""
import unittest

import support
from support import MISSING_FORMAT

RASTER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster."
LAYER = RASTER + "PxrCs_RasterLa_AE3CC76A"
BAND = RASTER + "PxrCs_RasterBa_ACE95F8C"
BAND_TYPES = RASTER + "PxrCs_BandType_4C312121"
VALUES = RASTER + "PxrCs_IRasterV_5C19B3B2"
READER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_ImageMetadata.PxrCs_ImageMet_982635A1"
SIZE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_ImageMetadata.PxrCs_ImageSiz_0DD4C5D8"
REFERENCED = "one or more refereced type is not initialized"

# The child's fixtures: a wrapper over a new stand-in object, and answers.
PRELUDE = support.CHILD_OUTCOMES + """
import ctypes, os
import velmora.terrik as terrik
from velmora import mirrant
raster, web, metadata = terrik.raster, terrik.raster.web, terrik.imagemetadata
runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
runtime.standin_new_object.restype = ctypes.c_int64
runtime.standin_new_object.argtypes = [ctypes.c_char_p]
for name in ("standin_answer_null", "standin_answer_object"):
    getattr(runtime, name).argtypes = [ctypes.c_char_p] * (2 if name.endswith("null") else 3)
def wrapper_of(cls, dotnet):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))
"""


class RasterTableFailureTest(unittest.TestCase):

    def test_a_failed_layer_table_fails_its_wraps_but_not_a_null_one(self):
        out = support.fresh_outcomes(PRELUDE + """
tile = wrapper_of(web.WebTile, "Velmora.Terrik.Raster.Web.WebTile")
runtime.standin_answer_null(b"Velmora.Terrik.Raster.Web.WebTile", b"call_000_AsRaster")
record("null tile raster", lambda: tile.as_raster())
runtime.standin_answer_object(b"Velmora.Terrik.Raster.Web.WebTile", b"call_000_AsRaster",
                              b"Velmora.Terrik.Raster.RasterLayer")
record("tile raster", lambda: tile.as_raster())
record("type of", lambda: raster.RasterLayer._type_of())
record("new", lambda: raster.RasterLayer())
record("tile cell", lambda: tile.cell_x)
record("options", lambda: raster.WarpOptions())
print(json.dumps(outcomes))
""", missing=LAYER + "::get_Bounds")
        missing = MISSING_FORMAT % (LAYER, "get_Bounds")
        self.assertEqual(out["null tile raster"], ["ok", "NoneType"])
        for name in ("tile raster", "type of", "new"):
            self.assertEqual(out[name], ["TypeError", missing, None], name)
        self.assertEqual(out["tile cell"], ["ok", "int"])
        self.assertEqual(out["options"], ["ok", "WarpOptions"])

    def test_a_failed_disposable_table_fails_the_disposable_classes_alone(self):
        out = support.fresh_outcomes(PRELUDE + """
record("layer", lambda: raster.RasterLayer._type_of())
record("tiles", lambda: web.WebTiles._type_of())
record("reader", lambda: metadata.ImageMetadataReader.get_reader("a.jpg"))
record("tile", lambda: web.WebTile._type_of())
record("band", lambda: raster.RasterBand(raster.BandTypes.BIT))
print(json.dumps(outcomes))
""", missing="Velmora.Plexor.Interop.SiApiDisposable::btp_IsAssignable")
        for name in ("layer", "tiles", "reader"):
            self.assertEqual(out[name][:2], ["TypeError", REFERENCED], name)
            self.assertIn("SiApiDisposable", out[name][2][1])
        self.assertEqual(out["tile"][0], "ok")
        self.assertEqual(out["band"], ["ok", "RasterBand"])

    def test_a_failed_band_table_fails_the_band_and_its_polymorphic_results(self):
        out = support.fresh_outcomes(PRELUDE + """
layer = wrapper_of(raster.RasterLayer, "Velmora.Terrik.Raster.RasterLayer")
runtime.standin_answer_object(b"Velmora.Terrik.Raster.RasterLayer", b"call_000_GetBand",
                              b"Velmora.Terrik.Raster.RasterBand")
record("band result", lambda: layer.get_band(0))
record("constructor", lambda: raster.RasterBand(raster.BandTypes.BIT))
record("interface", lambda: raster.IRasterBand._type_of())
record("enumeration", lambda: raster.BandTypes(3))
print(json.dumps(outcomes))
""", missing=BAND + "::get_DataType")
        missing = MISSING_FORMAT % (BAND, "get_DataType")
        self.assertEqual(out["band result"], ["TypeError", missing, None])
        self.assertEqual(out["constructor"], ["TypeError", missing, None])
        self.assertEqual(out["interface"][0], "ok")
        self.assertEqual(out["enumeration"], ["ok", "BandTypes"])

    def test_a_failed_enumeration_table_fails_only_its_casting_members(self):
        out = support.fresh_outcomes(PRELUDE + """
record("cast", lambda: raster.BandTypes._type_of())
record("constructor", lambda: raster.RasterBand(raster.BandTypes.FLOAT))
band = raster.RasterBand(raster.BandTypes.FLOAT)
record("getter", lambda: band.data_type)
print(json.dumps(outcomes))
""", missing=BAND_TYPES + "::btp_GetType")
        self.assertEqual(out["cast"], ["TypeError", MISSING_FORMAT % (BAND_TYPES, "btp_GetType"), None])
        self.assertEqual(out["constructor"], ["ok", "RasterBand"])
        self.assertEqual(out["getter"], ["ok", "BandTypes"])

    def test_a_failed_values_table_fails_every_wrap_of_values(self):
        out = support.fresh_outcomes(PRELUDE + """
layer = wrapper_of(raster.RasterLayer, "Velmora.Terrik.Raster.RasterLayer")
record("values", lambda: layer.get_values(0, 0))
record("type of", lambda: raster.IRasterValues._type_of())
print(json.dumps(outcomes))
""", missing=VALUES + "::btp_SqGetItemNoCheck")
        missing = MISSING_FORMAT % (VALUES, "btp_SqGetItemNoCheck")
        self.assertEqual(out["values"], ["TypeError", missing, None])
        self.assertEqual(out["type of"], ["TypeError", missing, None])

    def test_a_failed_image_size_table_fails_the_reader_only_where_it_is_used(self):
        out = support.fresh_outcomes(PRELUDE + """
reader = metadata.ImageMetadataReader.get_reader("a.jpg")
record("empty", lambda: reader.try_get_image_size([]))
location = wrapper_of(metadata.GeoLocation, "Velmora.Terrik.ImageMetadata.GeoLocation")
record("foreign", lambda: reader.try_get_image_size([location]))
record("artist", lambda: reader.try_get_artist([]))
print(json.dumps(outcomes))
""", missing=SIZE + "::get_Height")
        missing = MISSING_FORMAT % (SIZE, "get_Height")
        # A null out handle wraps as None without the status.
        self.assertEqual(out["empty"], ["ok", "bool"])
        self.assertEqual(out["foreign"], ["TypeError", missing, None])
        self.assertEqual(out["artist"], ["ok", "bool"])

    def test_a_failed_reader_table_fails_get_reader(self):
        out = support.fresh_outcomes(PRELUDE + """
record("reader", lambda: metadata.ImageMetadataReader.get_reader("a.jpg"))
record("format", lambda: metadata.ImageFormat.PNG + 0)
print(json.dumps(outcomes))
""", missing=READER + "::call_000_ReadData")
        self.assertEqual(out["reader"], ["TypeError", MISSING_FORMAT % (READER, "call_000_ReadData"), None])
        self.assertEqual(out["format"], ["ok", "int"])


if __name__ == "__main__":
    unittest.main()
