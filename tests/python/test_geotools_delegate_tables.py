"""The delegates every class and enumeration of the geotools package and of
its extensions, layersmap, mapbuilder and wayanalyzer modules binds, in
their order, as the host log of a fresh interpreter shows them."""
import unittest

import support

BTP5 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM7 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
         "btp_GetType"]

GEOTOOLS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools."
EXTENSIONS = GEOTOOLS + "PxrNs_Extensions."
LAYERSMAP = GEOTOOLS + "PxrNs_LayersMap."
MAPBUILDER = GEOTOOLS + "PxrNs_MapBuilder."
WAYANALYZER = GEOTOOLS + "PxrNs_WayAnalyzer."


def generator_options(name, bounds=()):
    names = ["ctor_000_" + name, "call_000_Clone", "get_Count", "set_Count"]
    for bound in bounds:
        names += ["get_" + bound, "set_" + bound]
    return names + ["get_Seed", "set_Seed", "get_Place", "set_Place"] + BTP5


def cleaner_options(name):
    return ["ctor_000_" + name, "ctor_001_" + name, "call_000_Clone", "get_Distance", "set_Distance"] + BTP5


# (Python path below velmora.terrik, interop type, delegates in binding order)
TABLES = [
    ("geotools.GeneratorPlaces", GEOTOOLS + "PxrCs_Generato_E09F3C8C", ENUM7),
    ("geotools.GeneratorTiles", GEOTOOLS + "PxrCs_Generato_976BC9FA",
     ["call_000_GenerateTiles", "call_001_GenerateTiles", "call_002_GenerateTiles", "call_003_GenerateTiles",
      "btp_TypeOf"]),
    ("geotools.GeneratorTilesRenderOptions", GEOTOOLS + "PxrCs_Generato_C5AE91C9",
     ["ctor_000_GeneratorTilesRenderOptions", "get_TileSize", "set_TileSize", "get_TileNameTemplate",
      "set_TileNameTemplate", "get_BackgroundColor", "set_BackgroundColor", "get_GeometrySymbolizer",
      "set_GeometrySymbolizer"] + BTP5),
    ("geotools.GeoGenerator", GEOTOOLS + "PxrCs_GeoGener_75F4C22D",
     ["call_000_ProducePoints", "call_000_ProduceLines", "call_000_ProducePolygons", "call_000_ProduceStars",
      "btp_TypeOf"]),
    ("geotools.GeometryOperations", GEOTOOLS + "PxrCs_Geometry_5FAEAECC",
     ["call_000_BuildCenterline", "call_001_BuildCenterline", "call_000_GetCenterlineLength",
      "call_001_GetCenterlineLength", "call_000_CreateMidpoints", "call_000_CloseLinearRing",
      "call_000_DeleteNearPoints", "call_000_SimplifySegments", "call_000_OrderGeometryCollection",
      "call_000_ExtractGeometryCollection", "call_000_MakeVoronoiGraph", "btp_TypeOf"]),
    ("geotools.LineGeneratorOptions", GEOTOOLS + "PxrCs_LineGene_2E2F71BA",
     generator_options("LineGeneratorOptions")),
    ("geotools.NearPointsCleanerOptions", GEOTOOLS + "PxrCs_NearPoin_4EF6DB8F",
     cleaner_options("NearPointsCleanerOptions")),
    ("geotools.PointGeneratorOptions", GEOTOOLS + "PxrCs_PointGen_CC174C8F",
     generator_options("PointGeneratorOptions")),
    ("geotools.PolygonGeneratorOptions", GEOTOOLS + "PxrCs_PolygonG_4C81FED9",
     generator_options("PolygonGeneratorOptions", ("MinimumPolygonPoints", "MaximumPolygonPoints"))),
    ("geotools.SimplifySegmentsOptions", GEOTOOLS + "PxrCs_Simplify_AEF034B5",
     cleaner_options("SimplifySegmentsOptions")),
    ("geotools.StarGeneratorOptions", GEOTOOLS + "PxrCs_StarGene_D430F391",
     generator_options("StarGeneratorOptions", ("MinimumStarVertex", "MaximumStarVertex"))),
    ("geotools.extensions.VectorLayerExtention", EXTENSIONS + "PxrCs_VectorLa_DB046BFE",
     ["call_000_AddFeatures", "call_000_ReadGeometries", "btp_TypeOf"]),
    ("geotools.layersmap.MapSizeModes", LAYERSMAP + "PxrCs_MapSizeM_E0C395F5", ENUM7),
    ("geotools.layersmap.LayersMapBuilder", LAYERSMAP + "PxrCs_LayersMa_6C45D385",
     ["ctor_000_LayersMapBuilder"] + BTP5),
    ("geotools.layersmap.MapOptions", LAYERSMAP + "PxrCs_MapOptio_B5687761",
     ["ctor_000_MapOptions", "get_Layers", "set_Layers", "get_Rasters", "set_Rasters", "get_Tiles", "set_Tiles",
      "get_SizeMode", "set_SizeMode", "get_Width", "set_Width", "get_Height", "set_Height",
      "get_BackgroundColor", "set_BackgroundColor", "get_Renderer", "set_Renderer", "get_SpatialReference",
      "set_SpatialReference"] + BTP5),
    ("geotools.layersmap.MapLayerOptions", LAYERSMAP + "PxrCs_MapLayer_CE783AEB",
     ["ctor_000_MapLayerOptions", "get_Layer", "set_Layer", "get_Symbolyzer", "set_Symbolyzer", "get_Labeling",
      "set_Labeling", "get_LayerSpatialRefSys", "set_LayerSpatialRefSys"] + BTP5),
    ("geotools.layersmap.MapRasterOptions", LAYERSMAP + "PxrCs_MapRaste_C6417A95",
     ["ctor_000_MapRasterOptions", "get_Raster", "set_Raster", "get_PixelPerRow", "set_PixelPerRow",
      "get_PixelPerColumn", "set_PixelPerColumn", "get_LayerSpatialRefSys", "set_LayerSpatialRefSys"] + BTP5),
    ("geotools.layersmap.MapTilesOptions", LAYERSMAP + "PxrCs_MapTiles_1A43B35E",
     ["ctor_000_MapTilesOptions", "get_Url", "set_Url", "get_Level", "set_Level"] + BTP5),
    ("geotools.mapbuilder.MapGeneratorOptions", MAPBUILDER + "PxrCs_MapGener_4798D7D8",
     ["ctor_000_MapGeneratorOptions", "call_000_Clone", "get_Width", "set_Width", "get_Height", "set_Height"]
     + BTP5),
    ("geotools.mapbuilder.MapLayersGenerator", MAPBUILDER + "PxrCs_MapLayer_6F4B9714",
     ["ctor_000_MapLayersGenerator", "call_000_GetListOfLayers", "call_000_ProduceMap"] + BTP5),
    ("geotools.wayanalyzer.WayLayerGenerator", WAYANALYZER + "PxrCs_WayLayer_63EC2373",
     ["ctor_000_WayLayerGenerator", "call_000_AddRoad", "call_000_AddBlock", "call_000_FindTheWay"] + BTP5),
    ("geotools.wayanalyzer.WayOptions", WAYANALYZER + "PxrCs_WayOptio_6B390F19",
     ["ctor_000_WayOptions", "call_000_Clone", "get_StartPoint", "set_StartPoint", "get_GoalPoint",
      "set_GoalPoint", "get_Scale", "set_Scale", "get_Radius", "set_Radius", "get_IsMoveOnlyRoad",
      "set_IsMoveOnlyRoad", "get_IsScaleFixed"] + BTP5),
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
