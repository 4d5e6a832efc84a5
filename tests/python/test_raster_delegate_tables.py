"""The delegates every class and enumeration of the raster package, its web
module and the image metadata module binds, in their order, as the host log
of a fresh interpreter shows them."""
import unittest

import support

BTP5 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
# Interfaces have no btp_ReInterpretObj.
BTP4 = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]
ENUM7 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
         "btp_GetType"]

RASTER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster."
WEB = RASTER + "PxrNs_Web."
METADATA = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_ImageMetadata."

# (Python path below velmora.terrik, interop type, delegates in binding order)
TABLES = [
    ("raster.BandTypes", RASTER + "PxrCs_BandType_4C312121", ENUM7),
    ("raster.IRasterBand", RASTER + "PxrCs_IRasterB_FD09AF34", ["get_DataType"] + BTP4),
    ("raster.RasterBand", RASTER + "PxrCs_RasterBa_ACE95F8C", ["ctor_000_RasterBand", "get_DataType"] + BTP5),
    ("raster.RasterLayer", RASTER + "PxrCs_RasterLa_AE3CC76A",
     ["call_000_Crop", "call_001_Crop", "call_000_GetBand", "call_000_GetExtent", "call_000_GetSpatialPoint",
      "call_000_GetStatistics", "call_000_GetValuesDump", "call_000_GetValues", "call_000_Warp", "get_BandCount",
      "get_NoDataValues", "get_Width", "get_Height", "get_UpperLeftX", "get_UpperLeftY", "get_CellSize",
      "get_SpatialReferenceSystem", "get_Driver", "get_Bounds"] + BTP5),
    ("raster.WarpOptions", RASTER + "PxrCs_WarpOpti_4237EC2E",
     ["ctor_000_WarpOptions", "get_Width", "set_Width", "get_Height", "set_Height", "get_CellWidth",
      "set_CellWidth", "get_CellHeight", "set_CellHeight", "get_TargetExtent", "set_TargetExtent",
      "get_TargetSpatialReferenceSystem", "set_TargetSpatialReferenceSystem",
      "get_DefaultSpatialReferenceSystem", "set_DefaultSpatialReferenceSystem"] + BTP5),
    ("raster.IRasterValues", RASTER + "PxrCs_IRasterV_5C19B3B2",
     ["call_000_IsNull", "call_000_EqualsNoData", "call_000_AsBoolean", "call_000_AsByte", "call_000_AsShort",
      "call_000_AsInteger", "call_000_AsLong", "call_000_AsFloat", "call_000_AsDouble", "call_000_GetDataType",
      "btp_SqGetItem", "btp_SqGetItemNoCheck"] + BTP4),
    ("raster.IRasterCellSize", RASTER + "PxrCs_IRasterC_D7BC82B5",
     ["get_Height", "get_Width", "get_ScaleX", "get_ScaleY", "get_SkewX", "get_SkewY"] + BTP4),
    ("raster.RasterCellSize", RASTER + "PxrCs_RasterCe_26B24782",
     ["ctor_000_RasterCellSize", "get_Height", "get_Width", "get_ScaleX", "set_ScaleX", "get_ScaleY",
      "set_ScaleY", "get_SkewX", "set_SkewX", "get_SkewY", "set_SkewY"] + BTP5),
    ("raster.RasterRect", RASTER + "PxrCs_RasterRe_B5C5C4DE",
     ["ctor_000_RasterRect", "get_X", "get_Y", "get_Width", "get_Height"] + BTP5),
    ("raster.RasterStatistics", RASTER + "PxrCs_RasterSt_6052FD65",
     ["get_Min", "get_Max", "get_Mean", "get_Sum", "get_Count"] + BTP5),
    ("raster.RasterExpressionContext", RASTER + "PxrCs_RasterEx_18951A8B",
     ["ctor_000_RasterExpressionContext", "ctor_001_RasterExpressionContext", "call_000_Equals", "get_CellX",
      "get_CellY"] + BTP5),
    ("raster.web.WebTile", WEB + "PxrCs_WebTile_BC7FD20C",
     ["call_000_GetExtent", "call_000_AsBinary", "call_000_AsRaster", "call_000_AsPath", "get_CellX",
      "get_CellY"] + BTP5),
    ("raster.web.WebTiles", WEB + "PxrCs_WebTiles_E711DD4C", BTP5),
    ("imagemetadata.ImageFormat", METADATA + "PxrCs_ImageFor_8BFF261F", ENUM7),
    ("imagemetadata.ImageMetadataReader", METADATA + "PxrCs_ImageMet_982635A1",
     ["call_000_Save", "call_001_Save", "call_002_Save", "call_003_Save", "call_000_GetReader",
      "call_001_GetReader", "call_000_TryGetArtist", "call_000_SetArtist", "call_000_TryGetDescription",
      "call_000_SetDescription", "call_000_TryGetModifyDate", "call_000_SetModifyDate",
      "call_000_TryGetImageSize", "call_000_SetImageSize", "call_000_TryGetGeoLocation",
      "call_000_SetGeoLocation", "call_000_ReadData"] + BTP5),
    ("imagemetadata.ImageData", METADATA + "PxrCs_ImageDat_F86BD8BA",
     ["get_Artist", "get_Description", "get_ModifyDate", "get_ImageSize", "get_GeoLocation"] + BTP5),
    ("imagemetadata.ImageSize", METADATA + "PxrCs_ImageSiz_0DD4C5D8", ["get_Width", "get_Height"] + BTP5),
    ("imagemetadata.GeoLocation", METADATA + "PxrCs_GeoLocat_8FB9577A",
     ["get_Latitude", "get_Longitude"] + BTP5),
]

# Each type's _type_of binds its table (the TypeStatus check runs first).
CHILD = """
import velmora.terrik as terrik
for path in %r:
    found = terrik
    for part in path.split("."):
        found = getattr(found, part)
    found._type_of()
"""


class DelegateTablesTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        support.assert_bound_in_order(self, CHILD % [path for path, _, _ in TABLES],
                                      {interop: delegates for _, interop, delegates in TABLES})


if __name__ == "__main__":
    unittest.main()
