"""Drivers and its 27 static fields, the options classes and the driver
hierarchy of the package root: construction, the static-class casting
members, the property conversions, the overload lists of the driver
methods; table failures in a fresh interpreter."""
import gc
import unittest

import support
from geometry_cases import overload_messages

terrik, interop, mirrant, runtime = support.package_modules()

DRIVERS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Drivers_6EF51735"
FILE_DRIVER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_FileDriv_5BD10E08"
RASTER_DRIVER = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_RasterDr_76857D51"
DRIVER_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_DriverOp_1DB1EEFC"
DATABASE_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Database_A08196BC"
SAVING_OPTIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_SavingOp_0F2574BE"

# (field, delegate, driver class of the format module)
FIELDS = [
    ("esri_json", "getsa_EsriJson", "EsriJsonDriver"), ("gdal", "getsa_GDAL", "GdalDriver"),
    ("geo_json", "getsa_GeoJson", "GeoJsonDriver"), ("geo_json_seq", "getsa_GeoJsonSeq", "GeoJsonSeqDriver"),
    ("in_memory", "getsa_InMemory", "InMemoryDriver"), ("in_file", "getsa_InFile", "InFileDriver"),
    ("kml", "getsa_Kml", "KmlDriver"), ("shapefile", "getsa_Shapefile", "ShapefileDriver"),
    ("osm_xml", "getsa_OsmXml", "OsmXmlDriver"), ("gpx", "getsa_Gpx", "GpxDriver"),
    ("gml", "getsa_Gml", "GmlDriver"), ("file_gdb", "getsa_FileGdb", "FileGdbDriver"),
    ("topo_json", "getsa_TopoJson", "TopoJsonDriver"),
    ("map_info_interchange", "getsa_MapInfoInterchange", "MapInfoInterchangeDriver"),
    ("map_info_tab", "getsa_MapInfoTab", "MapInfoTabDriver"), ("post_gis", "getsa_PostGis", "PostGisDriver"),
    ("sql_server", "getsa_SqlServer", "SqlServerDriver"), ("esri_ascii", "getsa_EsriAscii", "EsriAsciiDriver"),
    ("geo_tiff", "getsa_GeoTiff", "GeoTiffDriver"), ("world_raster", "getsa_WorldRaster", "WorldRasterDriver"),
    ("jpeg_w", "getsa_JpegW", "JpegWDriver"), ("png_w", "getsa_PngW", "PngWDriver"),
    ("bmp_w", "getsa_BmpW", "BmpWDriver"), ("tiff_w", "getsa_TiffW", "TiffWDriver"),
    ("xyz_tiles", "getsa_XyzTiles", "XyzTilesDriver"), ("csv", "getsa_Csv", "CsvDriver"),
    ("geo_package", "getsa_GeoPackage", "GeoPackageDriver"),
]

# The fields whose driver classes the vector format modules bind.
VECTOR_DRIVERS = ["EsriJsonDriver", "GdalDriver", "GeoJsonDriver", "GeoJsonSeqDriver", "InMemoryDriver",
                  "InFileDriver", "KmlDriver", "ShapefileDriver", "OsmXmlDriver", "GpxDriver", "GmlDriver",
                  "FileGdbDriver", "TopoJsonDriver", "MapInfoInterchangeDriver", "MapInfoTabDriver", "CsvDriver"]


def live():
    gc.collect()
    return runtime.standin_live_handles()


def wrapper_of(cls, type_name):
    """A wrapper of `cls` over a new stand-in object of a .NET type."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


class DriversTest(unittest.TestCase):

    def setUp(self):
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()

    def test_fields_are_installed_in_the_order_of_the_registry(self):
        fields = [name for name, value in vars(terrik.Drivers).items()
                  if type(value) is terrik._FieldDescrType]
        self.assertEqual(fields, [name for name, _, _ in FIELDS])

    def test_each_field_calls_its_getter_and_wraps_the_driver_class_of_its_format(self):
        # Every format module binds its driver class: the file drivers (the
        # vector formats and GeoPackage) derive FileDriver, the raster, tile
        # and database drivers Driver alone.
        before = live()
        for field, delegate, cls in FIELDS:
            with self.subTest(field=field):
                runtime.standin_journal_clear()
                driver = getattr(terrik.Drivers, field)
                self.assertEqual(type(driver).__name__, cls)
                self.assertIsInstance(driver, terrik.Driver)
                self.assertEqual(isinstance(driver, terrik.FileDriver),
                                 cls in VECTOR_DRIVERS or cls == "GeoPackageDriver")
                del driver
                self.assertIn(delegate + "()", support.calls_to(DRIVERS))
        self.assertEqual(live(), before)

    def test_the_stand_in_hands_out_the_driver_class_of_each_format(self):
        # One object per format, of its driver class, deriving from the root
        # class of its kind.
        for field, dotnet, base in (("shapefile", "Shapefile.ShapefileDriver", "FileDriver"),
                                    ("xyz_tiles", "XyzTile.XyzTilesDriver", "Driver"),
                                    ("post_gis", "PostGis.PostGisDriver", "DatabaseDriver"),
                                    ("png_w", "PngW.PngWDriver", "RasterDriver"),
                                    ("geo_package", "GeoPackage.GeoPackageDriver", "FileDriver")):
            with self.subTest(field=field):
                self.assertEqual(support.net_type(getattr(terrik.Drivers, field)),
                                 "Velmora.Terrik.Formats." + dotnet)
                name = ("Velmora.Terrik.Formats." + dotnet).encode()
                self.assertEqual(runtime.standin_is_assignable(name, ("Velmora.Terrik." + base).encode()), 1)
                if base != "FileDriver":
                    self.assertEqual(runtime.standin_is_assignable(name, b"Velmora.Terrik.FileDriver"), 0)

    def test_a_dotnet_failure_fails_the_read(self):
        runtime.standin_set_raise(DRIVERS.encode(), b"getsa_Kml", b"System.InvalidOperationException", b"no")
        with self.assertRaises(RuntimeError) as caught:
            terrik.Drivers.kml
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no")

    def test_static_class_members(self):
        with self.assertRaises(TypeError) as caught:
            terrik.Drivers()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        options = wrapper_of(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        for value in (options, 1, None):
            self.assertIs(terrik.Drivers._is_assignable(value), False)
            result = terrik.Drivers._cast_to(value)
            self.assertEqual(result.status, 0)
            self.assertIsNone(result.value)
        with self.assertRaises(TypeError) as caught:
            terrik.Drivers._reinterpret_obj(3)
        self.assertEqual(str(caught.exception), "cannot convert from  'int' to 'velmora.terrik.Drivers'")
        runtime.standin_journal_clear()
        terrik.Drivers._type_of()
        self.assertEqual([c.split("(")[0] for c in support.calls_to(DRIVERS)], ["btp_TypeOf"])

    def test_fields_cannot_be_assigned(self):
        with self.assertRaises(TypeError):
            terrik.Drivers.kml = None
        self.assertIs(type(vars(terrik.Drivers)["kml"]), terrik._FieldDescrType)


class DriversFailedTableTest(unittest.TestCase):

    def test_a_missing_delegate_fails_every_field_and_the_type_operation(self):
        code = """
            import velmora.terrik as t
            for read in (lambda: t.Drivers.shapefile, lambda: t.Drivers.csv, t.Drivers._type_of,
                         t.Drivers):
                try:
                    read()
                except TypeError as error:
                    print(type(error).__name__, error.__cause__ is None, str(error)[:60])
            print(type(vars(t.Drivers)["csv"]).__name__)
        """
        result = support.run_fresh(code, env={"VELMORA_STANDIN_MISSING": "%s::getsa_Csv" % DRIVERS})
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        message = ("TypeError True While initializing the host for the '%s (Assembly=Pxr"
                   % DRIVERS)[:len("TypeError True ") + 60]
        self.assertEqual(lines, [message] * 4 + ["_FieldDescrType"])


class OptionsTest(unittest.TestCase):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_options_classes_without_a_constructor(self):
        for cls in (terrik.DriverOptions, terrik.DatabaseDriverOptions, terrik.RasterDriverOptions,
                    terrik.Driver, terrik.FileDriver, terrik.RasterDriver, terrik.DatabaseDriver):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_bool_float_and_class_properties(self):
        options = wrapper_of(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        with self.assertRaises(TypeError) as caught:
            options.create_midpoints = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        options.create_midpoints = True
        self.assertIs(options.create_midpoints, True)
        options.delete_near_points_distance = 2
        self.assertEqual(options.delete_near_points_distance, 2.0)
        self.assertIs(type(options.delete_near_points_distance), float)
        with self.assertRaises(TypeError):
            options.linearization_tolerance = "0.5"
        handle = support.handle_of(options)
        options.xy_precision_model = None
        self.assertIn("set_XYPrecisionModel(%d, 0)" % handle, support.calls_to(DRIVER_OPTIONS))
        self.assertIsNone(options.xy_precision_model)
        options.error_collector = None
        self.assertIsNone(options.error_collector)
        with self.assertRaises(TypeError):
            del options.create_midpoints
        self.assertIs(options.create_midpoints, True)

    def test_spatial_reference_system_mode_takes_members_only(self):
        options = wrapper_of(terrik.DatabaseDriverOptions, "Velmora.Terrik.DatabaseDriverOptions")
        mode = terrik.SpatialReferenceSystemMode
        for value in (1, 0, None):
            with self.assertRaises(TypeError) as caught:
                options.spatial_reference_system_mode = value
            self.assertEqual(str(caught.exception), "can't build SpatialReferenceSystemMode value from '%s'"
                             % type(value).__name__)
        options.spatial_reference_system_mode = mode(1)
        self.assertIs(options.spatial_reference_system_mode, mode.WRITE_IN_SYSTEM_TABLE)
        # Inherited properties call the base's delegates with the subclass's object.
        options.write_polygons_as_lines = True
        self.assertTrue(any(c.startswith("set_WritePolygonsAsLines(") for c in support.calls_to(DRIVER_OPTIONS)))

    def test_saving_and_conversion_options(self):
        for cls in (terrik.SavingOptions, terrik.ConversionOptions):
            with self.subTest(cls=cls.__name__):
                self.assertIs(type(cls()), cls)
                with self.assertRaises(TypeError) as caught:
                    cls(1)
                self.assertNotIsInstance(caught.exception.args[0], list)
                with self.assertRaises(TypeError):
                    cls(options=None)
        saving = terrik.SavingOptions()
        saving.spatial_reference_system = None
        self.assertIsNone(saving.spatial_reference_system)
        with self.assertRaises(TypeError) as caught:
            saving.attributes_converter = "upper"
        self.assertEqual(str(caught.exception), "can't build IAttributesConverter value from 'str'")
        with self.assertRaises(TypeError) as caught:
            saving.driver_options = 5
        self.assertEqual(str(caught.exception), "can't build DriverOptions value from 'int'")
        # Declared as DriverOptions: read back as that class, whatever was stored.
        conversion = terrik.ConversionOptions()
        conversion.destination_driver_options = wrapper_of(terrik.DatabaseDriverOptions,
                                                           "Velmora.Terrik.DatabaseDriverOptions")
        self.assertIs(type(conversion.destination_driver_options), terrik.DriverOptions)


class DriverMethodsTest(unittest.TestCase):

    def setUp(self):
        runtime.standin_journal_clear()
        self.driver = wrapper_of(terrik.FileDriver, "Velmora.Terrik.FileDriver")

    def test_open_layer_takes_its_overloads_in_order(self):
        path = wrapper_of(terrik.AbstractPath, "Velmora.Terrik.AbstractPath")
        h = support.handle_of(self.driver)
        runtime.standin_journal_clear()
        for args, delegate in (((None,), "call_000_OpenLayer"), ((path,), "call_001_OpenLayer"),
                               ((None, None), "call_002_OpenLayer"), ((path, None), "call_003_OpenLayer")):
            with self.subTest(delegate=delegate):
                layer = self.driver.open_layer(*args)
                self.assertIs(type(layer), terrik.VectorLayer)
                self.assertTrue(support.calls_to(FILE_DRIVER)[-1].startswith("%s(%d," % (delegate, h)))

    def test_no_overload_parses(self):
        with self.assertRaises(TypeError) as caught:
            self.driver.open_layer(1)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 4)
        self.assertEqual(messages[0], "can't build String from 'int'")
        with self.assertRaises(TypeError) as caught:
            self.driver.create_layer(1)
        self.assertEqual(len(overload_messages(self, caught)), 8)
        with self.assertRaises(TypeError) as caught:
            self.driver.supports_spatial_reference_system(1)
        self.assertNotIsInstance(caught.exception.args[0], list)

    def test_keywords_choose_the_spatial_reference_overload(self):
        self.driver.create_layer(path="a.csv", spatial_reference_system=None)
        self.assertTrue(support.calls_to(FILE_DRIVER)[-1].startswith("call_004_CreateLayer("))

    def test_raster_open_layer_order(self):
        driver = wrapper_of(terrik.RasterDriver, "Velmora.Terrik.RasterDriver")
        path = wrapper_of(terrik.AbstractPath, "Velmora.Terrik.AbstractPath")
        for args, delegate in ((("dem.tif",), "call_001_OpenLayer"), ((path,), "call_002_OpenLayer")):
            with self.subTest(delegate=delegate):
                runtime.standin_journal_clear()
                layer = driver.open_layer(*args)
                self.assertTrue(support.calls_to(RASTER_DRIVER)[-1].startswith(delegate + "("))
                # Whatever the layer's runtime class, the declared one.
                self.assertTrue(layer is None or type(layer) is terrik.raster.RasterLayer, layer)

    def test_driver_properties(self):
        self.assertIs(self.driver.can_open_layers, False)
        self.assertFalse(hasattr(terrik.Driver, "open_layer"))


if __name__ == "__main__":
    unittest.main()
