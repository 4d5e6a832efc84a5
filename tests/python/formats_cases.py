"""What the tests of the format drivers share: the interop names of the 16
drivers and of FileDriver, their `Drivers` fields, and the delegate lists
of their tables in binding order."""

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats."
FILE_DRIVER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_FileDriv_5BD10E08"
DRIVER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Driver_4DD0A1D9"
DRIVERS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Drivers_6EF51735"
VECTOR_LAYER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_VectorLa_19CE0548"
DRIVER_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_DriverOp_1DB1EEFC"

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
CAPABILITIES = ["get_CanCreateLayers", "get_CanOpenLayers", "get_CanCreateDatasets"]
OPEN3 = ["call_000_OpenLayer", "call_001_OpenLayer", "call_002_OpenLayer"]
CREATE4 = ["call_000_CreateLayer", "call_001_CreateLayer", "call_002_CreateLayer", "call_003_CreateLayer"]
SUPPORTS = "call_000_SupportsSpatialReferenceSystem"
STANDARD = OPEN3 + CREATE4 + [SUPPORTS] + CAPABILITIES + FAMILY


class Driver(object):
    def __init__(self, module, name, segment, interop, field, options, delegates):
        self.module = module
        self.name = name
        self.net = "Velmora.Terrik.Formats.%s.%s" % (segment, name)
        self.interop = PREFIX + "PxrNs_%s.%s" % (segment, interop)
        self.field = field
        self.options = options
        self.delegates = delegates


# The file driver family, then the six with operations of their own.
FAMILY_DRIVERS = [
    Driver("topojson", "TopoJsonDriver", "TopoJson", "PxrCs_TopoJson_D5E4964E", "topo_json",
           "TopoJsonOptions", STANDARD),
    Driver("osmxml", "OsmXmlDriver", "OsmXml", "PxrCs_OsmXmlDr_D5B1CF9C", "osm_xml", "OsmXmlOptions", STANDARD),
    Driver("shapefile", "ShapefileDriver", "Shapefile", "PxrCs_Shapefil_45844230", "shapefile",
           "ShapefileOptions", STANDARD),
    Driver("mapinfointerchange", "MapInfoInterchangeDriver", "MapInfoInterchange", "PxrCs_MapInfoI_D50970C4",
           "map_info_interchange", "MapInfoInterchangeOptions", STANDARD),
    Driver("mapinfotab", "MapInfoTabDriver", "MapInfoTab", "PxrCs_MapInfoT_5D5FECD8", "map_info_tab",
           "MapInfoTabOptions", STANDARD),
    Driver("gml", "GmlDriver", "Gml", "PxrCs_GmlDrive_45440B74", "gml", "GmlOptions",
           OPEN3 + CREATE4 + ["call_004_CreateLayer", SUPPORTS] + CAPABILITIES + FAMILY),
    Driver("gpx", "GpxDriver", "Gpx", "PxrCs_GpxDrive_3582B3DB", "gpx", "GpxOptions", STANDARD),
    Driver("infile", "InFileDriver", "InFile", "PxrCs_InFileDr_0DFC1CC1", "in_file", "InFileOptions", STANDARD),
    Driver("geojsonseq", "GeoJsonSeqDriver", "GeoJsonSeq", "PxrCs_GeoJsonS_05C24772", "geo_json_seq",
           "GeoJsonSeqOptions", STANDARD),
    Driver("esrijson", "EsriJsonDriver", "EsriJson", "PxrCs_EsriJson_ED73F1B2", "esri_json", "EsriJsonOptions",
           CREATE4 + OPEN3 + [SUPPORTS] + CAPABILITIES + FAMILY),
]

OWN_DRIVERS = [
    Driver("filegdb", "FileGdbDriver", "FileGdb", "PxrCs_FileGdbD_C580744F", "file_gdb", "FileGdbOptions",
           ["call_000_OpenDataset", "call_001_OpenDataset", "call_002_OpenDataset"] + OPEN3
           + ["call_000_EditLayer"] + CREATE4
           + ["call_000_CreateDataset", "call_001_CreateDataset", "call_002_CreateDataset", SUPPORTS,
              "get_CanOpenDatasets", "get_CanCreateDatasets", "get_CanCreateLayers", "get_CanOpenLayers"]
           + FAMILY),
    Driver("gdal", "GdalDriver", "GDAL", "PxrCs_GdalDriv_D55DDE8A", "gdal", "GdalOptions",
           ["call_000_OpenLayer", "call_001_OpenLayer", "call_000_CreateLayer", SUPPORTS] + CAPABILITIES
           + FAMILY),
    Driver("inmemory", "InMemoryDriver", "InMemory", "PxrCs_InMemory_A5502022", "in_memory", None,
           CREATE4 + ["call_000_OpenLayer", SUPPORTS] + CAPABILITIES + FAMILY),
    Driver("csv", "CsvDriver", "Csv", "PxrCs_CsvDrive_05B71FE7", "csv", "CsvOptions",
           ["ctor_000_CsvDriver"] + STANDARD),
    Driver("kml", "KmlDriver", "Kml", "PxrCs_KmlDrive_D5E046F4", "kml", "KmlOptions",
           OPEN3 + CREATE4 + [SUPPORTS, "call_000_OpenAsKmlLayer"] + CAPABILITIES + FAMILY),
    Driver("geojson", "GeoJsonDriver", "GeoJson", "PxrCs_GeoJsonD_75329FB2", "geo_json", "GeoJsonOptions",
           OPEN3 + ["call_000_OpenAsGeoJsonLayer", "call_001_OpenAsGeoJsonLayer"] + CREATE4
           + [SUPPORTS] + CAPABILITIES + FAMILY),
]

ALL_DRIVERS = FAMILY_DRIVERS + OWN_DRIVERS
BY_NAME = dict((d.name, d) for d in ALL_DRIVERS)

def driver_class(terrik, driver):
    return getattr(getattr(terrik.formats, driver.module), driver.name)
