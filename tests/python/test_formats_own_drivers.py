"""The drivers with operations of their own (FileGdbDriver, GdalDriver,
InMemoryDriver, CsvDriver, KmlDriver, GeoJsonDriver) and the options
classes in the overload walks: the orders that leave a format's own .NET
overload unreachable, the datasets and the editing of FileGdbDriver, the
path-less layers of InMemoryDriver, the message lists of each length, and
the methods that return a format's own layer class."""
import unittest

import support
from support import calls_to, handle_of, net_type, overload_messages
from formats_cases import BY_NAME, FILE_DRIVER

terrik = None
mirrant = None
runtime = None
answers = None

SRS_NET = "Velmora.Terrik.SpatialReferencing.SpatialReferenceSystem"


def setUpModule():
    global terrik, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    answers = support.Answers(runtime)
    # The stand-in's drivers open the layers created at a path before.
    for path in ("a", "a.shp", "a.gdb", "a.tif", "mem"):
        terrik.VectorLayer.create(path, None)


def wrap_new(cls, dotnet):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


class OwnDriverCase(support.HandleBalance):

    def setUp(self):
        f = terrik.formats
        self.path = terrik.AbstractPath.from_local_path("/data/parcels")
        self.options = wrap_new(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        self.srs = wrap_new(terrik.spatialreferencing.SpatialReferenceSystem, SRS_NET)
        self.sequence = wrap_new(terrik.FeaturesSequence, "Velmora.Terrik.FeaturesSequence")
        self.own_options = {"FileGdbDriver": f.filegdb.FileGdbOptions(), "GdalDriver": f.gdal.GdalOptions("/tmp"),
                            "CsvDriver": f.csv.CsvOptions(), "KmlDriver": f.kml.KmlOptions(),
                            "GeoJsonDriver": f.geojson.GeoJsonOptions(),
                            "ShapefileDriver": f.shapefile.ShapefileOptions(),
                            "OsmXmlDriver": f.osmxml.OsmXmlOptions(), "GmlDriver": f.gml.GmlOptions(),
                            "MapInfoInterchangeDriver": f.mapinfointerchange.MapInfoInterchangeOptions()}
        self.texts = {id(self.path): str(handle_of(self.path)), id(self.options): str(handle_of(self.options)),
                      id(self.srs): str(handle_of(self.srs)), id(self.sequence): str(handle_of(self.sequence))}
        for value in self.own_options.values():
            self.texts[id(value)] = str(handle_of(value))
        terrik.VectorLayer.create(self.path, None)
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()
        del self.path, self.options, self.srs, self.sequence, self.own_options
        super(OwnDriverCase, self).tearDown()

    def text(self, value):
        if value is None:
            return "0"
        if isinstance(value, str):
            return '"%s"' % value
        return self.texts[id(value)]

    def reach(self, name, method, *args, **kwargs):
        """[(table, delegate, arguments after the receiver)] one call reached,
        and its result."""
        driver = getattr(terrik.Drivers, BY_NAME[name].field)
        runtime.standin_journal_clear()
        result = getattr(driver, method)(*args, **kwargs)
        found = []
        for table, interop in (("own", BY_NAME[name].interop), ("FileDriver", FILE_DRIVER)):
            for entry in calls_to(interop):
                delegate, arguments = entry.split("(", 1)
                found.append((table, delegate, arguments.rstrip(")").split(", ")[1:]))
        return found, result

    def assert_reaches(self, name, method, args, table, delegate, result_type=None):
        with self.subTest(driver=name, method=method, args=[type(a).__name__ for a in args]):
            found, result = self.reach(name, method, *args)
            self.assertEqual(found, [(table, delegate, [self.text(a) for a in args])])
            self.assertIs(type(result), result_type or terrik.VectorLayer)

    def assert_list(self, name, method, length, *args, **kwargs):
        with self.subTest(driver=name, method=method, length=length):
            driver = getattr(terrik.Drivers, BY_NAME[name].field)
            runtime.standin_journal_clear()
            with self.assertRaises(TypeError) as caught:
                getattr(driver, method)(*args, **kwargs)
            self.assertEqual(len(overload_messages(self, caught)), length)
            self.assertEqual(calls_to(BY_NAME[name].interop) + calls_to(FILE_DRIVER), [])
            return overload_messages(self, caught)


class UnreachableOverloadsTest(OwnDriverCase):
    """Every options class derives from DriverOptions: an overload taking
    DriverOptions that stands before the same arguments with the format's
    options takes the call."""

    def test_the_orders_kept(self):
        p, s = self.path, self.srs
        x = self.own_options
        for name, method, args, table, delegate in (
                ("ShapefileDriver", "open_layer", (p, x["ShapefileDriver"]), "own", "call_001_OpenLayer"),
                ("KmlDriver", "open_layer", (p, x["KmlDriver"]), "own", "call_001_OpenLayer"),
                ("CsvDriver", "open_layer", (p, x["CsvDriver"]), "own", "call_001_OpenLayer"),
                ("GeoJsonDriver", "open_layer", (p, x["GeoJsonDriver"]), "own", "call_001_OpenLayer"),
                ("FileGdbDriver", "open_layer", (p, x["FileGdbDriver"]), "own", "call_001_OpenLayer"),
                ("ShapefileDriver", "create_layer", (p, x["ShapefileDriver"], s), "own", "call_002_CreateLayer"),
                ("GmlDriver", "create_layer", (p, x["GmlDriver"], s), "own", "call_002_CreateLayer"),
                ("OsmXmlDriver", "create_layer", (p, x["OsmXmlDriver"], s), "own", "call_001_CreateLayer"),
                ("MapInfoInterchangeDriver", "create_layer", (p, x["MapInfoInterchangeDriver"], s), "own",
                 "call_001_CreateLayer"),
                ("FileGdbDriver", "create_layer", (p, x["FileGdbDriver"], s), "own", "call_002_CreateLayer")):
            self.assert_reaches(name, method, args, table, delegate)
        for method, delegate in (("open_dataset", "call_001_OpenDataset"),
                                 ("create_dataset", "call_001_CreateDataset")):
            self.assert_reaches("FileGdbDriver", method, (p, x["FileGdbDriver"]), "own", delegate,
                                terrik.Dataset)

    def test_a_format_options_object_where_only_its_own_overloads_are_missing(self):
        x = self.own_options
        # No own (AbstractPath, X): the lent (AbstractPath, DriverOptions).
        self.assert_reaches("OsmXmlDriver", "create_layer", (self.path, x["OsmXmlDriver"]), "FileDriver",
                            "call_003_CreateLayer")
        self.assert_reaches("FileGdbDriver", "create_layer", (self.path, x["FileGdbDriver"]), "FileDriver",
                            "call_003_CreateLayer")
        self.assert_reaches("GmlDriver", "create_layer", (self.path, x["GmlDriver"]), "own",
                            "call_001_CreateLayer")
        # Another format's options: refused by the own str overload, taken by
        # the lent (str, DriverOptions).
        self.assert_reaches("ShapefileDriver", "open_layer", ("a.shp", x["GeoJsonDriver"]), "FileDriver",
                            "call_002_OpenLayer")
        self.assert_reaches("ShapefileDriver", "open_layer", ("a.shp", x["ShapefileDriver"]), "own",
                            "call_000_OpenLayer")
        self.assert_reaches("GmlDriver", "create_layer", ("a.gml", x["GmlDriver"], self.srs), "own",
                            "call_003_CreateLayer")


class FileGdbDriverTest(OwnDriverCase):

    def test_edit_layer(self):
        x = self.own_options["FileGdbDriver"]
        self.assert_reaches("FileGdbDriver", "edit_layer", (self.path, x), "own", "call_000_EditLayer")
        self.assert_reaches("FileGdbDriver", "edit_layer", ("a.gdb", x), "FileDriver", "call_000_EditLayer")
        self.assert_list("FileGdbDriver", "edit_layer", 2, "a.gdb")

    def test_create_layer(self):
        x = self.own_options["FileGdbDriver"]
        self.assert_reaches("FileGdbDriver", "create_layer", ("a.gdb", x), "own", "call_000_CreateLayer")
        self.assert_reaches("FileGdbDriver", "create_layer", ("a.gdb", x, self.srs), "own", "call_001_CreateLayer")
        self.assert_reaches("FileGdbDriver", "create_layer", (self.path, None, self.srs), "own",
                            "call_002_CreateLayer")
        self.assert_reaches("FileGdbDriver", "create_layer", ("a.gdb", self.options), "FileDriver",
                            "call_002_CreateLayer")
        self.assert_list("FileGdbDriver", "create_layer", 11)

    def test_datasets(self):
        for method, dotnet in (("open_dataset", "OpenDataset"), ("create_dataset", "CreateDataset")):
            x = self.own_options["FileGdbDriver"]
            self.assert_reaches("FileGdbDriver", method, ("a.gdb", x), "own", "call_000_%s" % dotnet, terrik.Dataset)
            self.assert_reaches("FileGdbDriver", method, ("a.gdb",), "FileDriver", "call_000_%s" % dotnet,
                                terrik.Dataset)
            self.assert_reaches("FileGdbDriver", method, (self.path,), "FileDriver", "call_001_%s" % dotnet,
                                terrik.Dataset)
            self.assert_reaches("FileGdbDriver", method, ("a.gdb", self.options), "FileDriver",
                                "call_002_%s" % dotnet, terrik.Dataset)
            self.assert_list("FileGdbDriver", method, 6)
            self.assert_list("FileGdbDriver", method, 6, 1, 2)
        self.assert_list("FileGdbDriver", "open_layer", 6)

    def test_its_own_can_open_datasets(self):
        d = terrik.Drivers.file_gdb
        answers.queue(BY_NAME["FileGdbDriver"].net, "get_CanOpenDatasets", "bool", True)
        self.assertIs(d.can_open_datasets, True)
        del d


class GdalDriverTest(OwnDriverCase):

    def test_fewer_overloads_of_its_own(self):
        x = self.own_options["GdalDriver"]
        self.assert_reaches("GdalDriver", "open_layer", ("a.tif", x), "own", "call_000_OpenLayer")
        self.assert_reaches("GdalDriver", "open_layer", (self.path, x), "own", "call_001_OpenLayer")
        self.assert_reaches("GdalDriver", "open_layer", ("a.tif",), "FileDriver", "call_000_OpenLayer")
        self.assert_reaches("GdalDriver", "create_layer", (self.path, x, self.srs), "own", "call_000_CreateLayer")
        self.assert_reaches("GdalDriver", "create_layer", ("a.tif",), "FileDriver", "call_000_CreateLayer")
        self.assert_reaches("GdalDriver", "create_layer", ("a.tif", x, self.srs), "FileDriver",
                            "call_006_CreateLayer")
        self.assert_list("GdalDriver", "open_layer", 5)
        self.assert_list("GdalDriver", "create_layer", 8)


class InMemoryDriverTest(OwnDriverCase):

    def test_layers_without_a_path(self):
        self.assert_reaches("InMemoryDriver", "create_layer", (), "own", "call_003_CreateLayer")
        # The features-sequence overload refuses a reference system first.
        self.assert_reaches("InMemoryDriver", "create_layer", (self.srs,), "own", "call_002_CreateLayer")
        self.assert_reaches("InMemoryDriver", "create_layer", (None,), "own", "call_001_CreateLayer")
        self.assert_reaches("InMemoryDriver", "create_layer", (self.sequence,), "own", "call_001_CreateLayer")
        with self.subTest(keyword="spatial_reference_system"):
            found, _ = self.reach("InMemoryDriver", "create_layer", spatial_reference_system=self.srs)
            self.assertEqual(found, [("own", "call_002_CreateLayer", [self.text(self.srs)])])
        self.assert_reaches("InMemoryDriver", "create_layer", (self.path, None, self.srs), "own",
                            "call_000_CreateLayer")
        # A str path: the lent attempts.
        self.assert_reaches("InMemoryDriver", "create_layer", ("mem",), "FileDriver", "call_000_CreateLayer")
        self.assert_list("InMemoryDriver", "create_layer", 11, 1)

    def test_open_layer(self):
        self.assert_reaches("InMemoryDriver", "open_layer", (self.path, self.options), "own", "call_000_OpenLayer")
        self.assert_reaches("InMemoryDriver", "open_layer", ("mem", self.options), "FileDriver",
                            "call_002_OpenLayer")
        self.assert_list("InMemoryDriver", "open_layer", 4)


class FormatLayersTest(OwnDriverCase):

    def test_open_layer_of_kml_and_geojson_is_a_vector_layer(self):
        for name in ("KmlDriver", "GeoJsonDriver", "CsvDriver"):
            x = self.own_options[name]
            self.assert_reaches(name, "open_layer", ("a", x), "own", "call_000_OpenLayer")
            self.assert_list(name, "open_layer", 6)
            self.assert_list(name, "create_layer", 11)

    def test_the_format_layer_classes(self):
        kml, geojson = terrik.formats.kml, terrik.formats.geojson
        d = terrik.Drivers.kml
        created = d.create_layer("/data/format-trails.kml", kml.KmlOptions())
        created.add(created.construct_feature())
        # open_layer: the declared VectorLayer over a .NET KmlLayer.
        layer = d.open_layer("/data/format-trails.kml", None)
        self.assertIs(type(layer), terrik.VectorLayer)
        self.assertEqual(net_type(layer), "Velmora.Terrik.Formats.Kml.KmlLayer")
        self.assertEqual(net_type(created), "Velmora.Terrik.Formats.Kml.KmlLayer")
        path = terrik.AbstractPath.from_local_path("/data/format-trails.kml")
        d.create_layer(path, None)
        as_kml = d.open_as_kml_layer(path, kml.KmlOptions())
        self.assertIs(type(as_kml), kml.KmlLayer)
        g = terrik.Drivers.geo_json
        g.create_layer("/data/format-parks.json", None)
        as_geojson = g.open_as_geo_json_layer("/data/format-parks.json", None)
        self.assertIs(type(as_geojson), geojson.GeoJsonLayer)
        self.assertEqual(as_geojson.driver, g)
        # Other formats: a plain VectorLayer.
        runs = terrik.Drivers.gpx.create_layer("/data/format-runs.gpx", None)
        self.assertEqual(net_type(runs), "Velmora.Terrik.VectorLayer")
        del d, g, created, layer, as_kml, as_geojson, path, runs

    def test_open_as_kml_layer_fails_alone(self):
        d = terrik.Drivers.kml
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            d.open_as_kml_layer("a.kml", None)
        self.assertEqual(caught.exception.args, ("can't build AbstractPath value from 'str'",))
        with self.assertRaises(TypeError) as caught:
            d.open_as_kml_layer(self.path, self.options)
        self.assertEqual(caught.exception.args, ("can't build KmlOptions value from 'velmora.terrik.DriverOptions'",))
        with self.assertRaises(TypeError) as caught:
            d.open_as_kml_layer()
        self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(calls_to(BY_NAME["KmlDriver"].interop), [])
        del d

    def test_open_as_geo_json_layer_lists_two(self):
        x = self.own_options["GeoJsonDriver"]
        for args, delegate in ((("a.json", x), "call_000_OpenAsGeoJsonLayer"),
                               (("a.json", None), "call_000_OpenAsGeoJsonLayer"),
                               ((self.path, x), "call_001_OpenAsGeoJsonLayer"),
                               ((self.path, None), "call_001_OpenAsGeoJsonLayer")):
            with self.subTest(args=args):
                answers.queue(BY_NAME["GeoJsonDriver"].net, delegate, "null")
                found, result = self.reach("GeoJsonDriver", "open_as_geo_json_layer", *args)
                self.assertEqual(found, [("own", delegate, [self.text(a) for a in args])])
                self.assertIsNone(result)
        messages = self.assert_list("GeoJsonDriver", "open_as_geo_json_layer", 2, "a.json", self.options)
        self.assertEqual(messages, [
            "can't build GeoJsonOptions value from 'velmora.terrik.DriverOptions'",
            "can't build AbstractPath value from 'str'"])


if __name__ == "__main__":
    unittest.main()
