"""What the tests of the GeoPackage, raster, tile and database drivers
share: the 30 types of their modules with their .NET and interop names and
the delegate lists of their tables in binding order."""

NS = "PxrNs_Velmora.PxrNs_Terrik."
F = NS + "PxrNs_Formats."

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
INTERFACE = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]

# The root's tables the drivers reach besides their own.
DATASET = NS + "PxrCs_Dataset_F12B7572"
FILE_DRIVER = NS + "PxrCs_FileDriv_5BD10E08"
RASTER_DRIVER = NS + "PxrCs_RasterDr_76857D51"
EXTENT = NS + "PxrCs_Extent_FD1D736E"
DRIVERS = NS + "PxrCs_Drivers_6EF51735"


class Type(object):
    def __init__(self, module, name, net, interop, delegates, kind="class"):
        self.module = module      # below velmora.terrik.formats
        self.name = name
        self.net = net
        self.interop = interop
        self.delegates = delegates
        self.kind = kind

    def python(self, terrik):
        found = terrik.formats
        for part in self.module.split(".") + [self.name]:
            found = getattr(found, part)
        return found

    @property
    def dotted(self):
        return "velmora.terrik.formats.%s.%s" % (self.module, self.name)


def _type(module, segment, name, interop, delegates, kind="class"):
    return Type(module, name, "Velmora.Terrik.Formats.%s.%s" % (segment, name), F + interop, delegates, kind)


GPKG = "GeoPackage"
TYPES = [
    _type("geopackage", GPKG, "GeoPackageDataset",
          "PxrNs_GeoPackage.PxrCs_GeoPacka_E180511F",
          ["ctor_000_GeoPackageDataset", "call_000_OpenLayerAt", "call_001_OpenLayerAt", "call_000_Open",
           "call_000_CreateLayer", "call_001_CreateLayer", "call_000_EditLayer", "call_000_EditLayerAt",
           "call_000_GetLayerName", "call_000_GetTileLayerName", "call_000_OpenLayer", "call_000_OpenTileLayer",
           "call_000_OpenTileLayerAt", "call_000_CreateGeoPackage", "call_000_CreateTileLayer", "get_Driver",
           "get_LayersCount", "get_TileLayersCount", "get_CanCreateLayers", "get_CanRemoveLayers"] + FAMILY),
    _type("geopackage", GPKG, "GeoPackageDriver",
          "PxrNs_GeoPackage.PxrCs_GeoPacka_3D4DA578",
          ["ctor_000_GeoPackageDriver", "call_000_CreateLayer", "call_000_OpenLayer", "call_000_OpenDataset",
           "call_001_OpenDataset", "call_000_CreateDataset", "call_001_CreateDataset",
           "call_000_SupportsSpatialReferenceSystem", "get_CanCreateLayers", "get_CanOpenLayers",
           "get_CanCreateDatasets", "get_CanOpenDatasets"] + FAMILY),
    _type("geopackage", GPKG, "GeoPackageOptions",
          "PxrNs_GeoPackage.PxrCs_GeoPacka_139CDFC6", ["ctor_000_GeoPackageOptions"] + FAMILY),
    _type("geopackage", GPKG, "GeoPackageTileMatrixSet",
          "PxrNs_GeoPackage.PxrCs_GeoPacka_0EA4C337",
          ["ctor_000_GeoPackageTileMatrixSet", "ctor_001_GeoPackageTileMatrixSet", "get_SrsId", "set_SrsId"]
          + FAMILY),
    _type("geopackage", GPKG, "GeoPackageTileOptions",
          "PxrNs_GeoPackage.PxrCs_GeoPacka_B715F39A",
          ["ctor_000_GeoPackageTileOptions", "ctor_001_GeoPackageTileOptions", "get_TileMatrixSet"] + FAMILY),
    _type("xyztile", "XyzTile", "XyzConnection", "PxrNs_XyzTile.PxrCs_XyzConne_71479D21",
          ["ctor_000_XyzConnection", "get_Url"] + FAMILY),
    _type("xyztile", "XyzTile", "XyzTiles", "PxrNs_XyzTile.PxrCs_XyzTiles_48DD03D0",
          ["ctor_000_XyzTiles", "call_000_GetTiles", "call_001_GetTiles", "call_000_GetTile", "call_001_GetTile"]
          + FAMILY),
    _type("xyztile", "XyzTile", "XyzTilesDriver", "PxrNs_XyzTile.PxrCs_XyzTiles_F6BC2C66",
          ["ctor_000_XyzTilesDriver", "call_000_OpenLayer"] + FAMILY),
    _type("worldfile", "WorldFile", "WorldRasterDriver", "PxrNs_WorldFile.PxrCs_WorldRas_987818E3",
          ["call_000_OpenLayer", "call_001_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("bmpw", "BmpW", "BmpWDriver", "PxrNs_BmpW.PxrCs_BmpWDriv_65DB7ECF",
          ["call_000_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("jpegw", "JpegW", "JpegWDriver", "PxrNs_JpegW.PxrCs_JpegWDri_C556A25B",
          ["call_000_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("pngw", "PngW", "PngWDriver", "PxrNs_PngW.PxrCs_PngWDriv_A507E187",
          ["call_000_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("tiffw", "TiffW", "TiffWDriver", "PxrNs_TiffW.PxrCs_TiffWDri_9565DBDD",
          ["call_000_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("geotiff", "GeoTiff", "GeoTiffDriver", "PxrNs_GeoTiff.PxrCs_GeoTiffD_C532D6B5",
          ["call_000_OpenLayer", "call_001_OpenLayer", "call_002_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("geotiff", "GeoTiff", "GeoTiffOptions", "PxrNs_GeoTiff.PxrCs_GeoTiffO_0B07A4C5",
          ["ctor_000_GeoTiffOptions"] + FAMILY),
    _type("esriascii", "EsriAscii", "EsriAsciiDriver", "PxrNs_EsriAscii.PxrCs_EsriAsci_2573CBA6",
          ["call_000_OpenLayer", "call_001_OpenLayer", "call_002_OpenLayer", "get_CanOpenLayers"] + FAMILY),
    _type("esriascii", "EsriAscii", "EsriAsciiOptions", "PxrNs_EsriAscii.PxrCs_EsriAsci_ABA7E85A",
          ["ctor_000_EsriAsciiOptions"] + FAMILY),
    _type("database", "Database", "DatabaseDataSourceBuilder", "PxrNs_Database.PxrCs_Database_C76D8177",
          ["ctor_000_DatabaseDataSourceBuilder", "call_000_FromQuery"] + FAMILY),
    _type("database", "Database", "DatabaseExternalSrsSettingsBuilder",
          "PxrNs_Database.PxrCs_Database_704CA018",
          ["call_000_ExternalSrsFields", "call_000_EndExternalSrs"] + FAMILY),
    _type("database", "Database", "DatabaseQueryDataSourceBuilder", "PxrNs_Database.PxrCs_Database_3D03A11A",
          ["call_000_GeometryField", "call_000_AddAttribute", "call_000_SridField",
           "call_000_AsTrackableForChanges", "call_000_UseExternalSrsFromQuery", "call_000_Build"] + FAMILY),
    _type("database", "Database", "IDatabaseDataSource", "PxrNs_Database.PxrCs_IDatabas_BF14F1D1",
          INTERFACE, "interface"),
    _type("database.dataediting", "Database.DataEditing", "DatabaseEditableDataSourceBuilder",
          "PxrNs_Database.PxrNs_DataEditing.PxrCs_Database_0B774D5F", ["call_000_Build"] + FAMILY),
    _type("database.dataediting", "Database.DataEditing", "IDatabaseEditableDataSource",
          "PxrNs_Database.PxrNs_DataEditing.PxrCs_IDatabas_034ABD6C", INTERFACE, "interface"),
    _type("database.fromdefinition", "Database.FromDefinition", "FromDefinitionDataSourceBuilder",
          "PxrNs_Database.PxrNs_FromDefinition.PxrCs_FromDefi_BCFE8935",
          ["call_000_AddAttribute", "call_000_GeometryField", "call_000_IdentityAttribute", "call_000_Build"]
          + FAMILY),
    _type("database.fromdefinition", "Database.FromDefinition", "IFromDefinitionDataSource",
          "PxrNs_Database.PxrNs_FromDefinition.PxrCs_IFromDef_D404E4BA",
          ["call_000_GetEmptyLayer"] + INTERFACE, "interface"),
    _type("database.fromdefinition", "Database.FromDefinition", "QueryableLayerExtension",
          "PxrNs_Database.PxrNs_FromDefinition.PxrCs_Queryabl_79FC3807", ["btp_TypeOf"], "static"),
    _type("postgis", "PostGis", "PostGisDriver", "PxrNs_PostGis.PxrCs_PostGisD_1536CBD2",
          ["call_000_FromQuery", "call_000_FromDefinition"] + FAMILY),
    _type("postgis", "PostGis", "PostGisOptions", "PxrNs_PostGis.PxrCs_PostGisO_1B9FF97A",
          ["ctor_000_PostGisOptions"] + FAMILY),
    _type("sqlserver", "SqlServer", "SqlServerDriver", "PxrNs_SqlServer.PxrCs_SqlServe_25B3AA5E", FAMILY),
    _type("sqlserver", "SqlServer", "SqlServerOptions", "PxrNs_SqlServer.PxrCs_SqlServe_ABE7F9A9",
          ["ctor_000_SqlServerOptions"] + FAMILY),
]
BY_NAME = dict((t.name, t) for t in TYPES)

# The fields of Drivers this subsystem's driver classes serve, with the
# getter each calls and the class it hands out.
DRIVER_FIELDS = [
    ("geo_package", "getsa_GeoPackage", "GeoPackageDriver"),
    ("xyz_tiles", "getsa_XyzTiles", "XyzTilesDriver"),
    ("world_raster", "getsa_WorldRaster", "WorldRasterDriver"),
    ("bmp_w", "getsa_BmpW", "BmpWDriver"),
    ("jpeg_w", "getsa_JpegW", "JpegWDriver"),
    ("png_w", "getsa_PngW", "PngWDriver"),
    ("tiff_w", "getsa_TiffW", "TiffWDriver"),
    ("geo_tiff", "getsa_GeoTiff", "GeoTiffDriver"),
    ("esri_ascii", "getsa_EsriAscii", "EsriAsciiDriver"),
    ("post_gis", "getsa_PostGis", "PostGisDriver"),
    ("sql_server", "getsa_SqlServer", "SqlServerDriver"),
]
