"""The package velmora.terrik.formats: its 28 format modules in order, the
kml package with its two children, __package__ and __path__ of each, the
drivers' markers and TypeRegistry names (GdalDriver under the upper-case
GDAL namespace alone), and every step of the initialisation failing, each
in a fresh interpreter, a failing child reaching the root unchanged."""
import ctypes
import sys
import types
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
mirrant = None
runtime = None

FORMATS = "velmora.terrik.formats"
F = FORMATS + "."
KML = F + "kml"
STYLES = KML + ".styles"
FIELDS = KML + ".specificfields"

# The 28 children of the package, in the order they are created and added.
CHILDREN = ["bmpw", "csv", "database", "esriascii", "esrijson", "filegdb", "gdal", "geojson", "geojsonseq",
            "geopackage", "geotiff", "gml", "gpx", "infile", "inmemory", "jpegw", "kml",
            "mapinfointerchange", "mapinfotab", "osmxml", "pngw", "postgis", "shapefile", "sqlserver",
            "tiffw", "topojson", "worldfile", "xyztile"]
VECTOR = ["csv", "esrijson", "filegdb", "gdal", "geojson", "geojsonseq", "gml", "gpx", "infile", "inmemory",
          "kml", "mapinfointerchange", "mapinfotab", "osmxml", "shapefile", "topojson"]

# The driver of each vector module: (module, class, .NET namespace segment).
DRIVERS = [
    ("csv", "CsvDriver", "Csv"), ("esrijson", "EsriJsonDriver", "EsriJson"),
    ("filegdb", "FileGdbDriver", "FileGdb"), ("gdal", "GdalDriver", "GDAL"),
    ("geojson", "GeoJsonDriver", "GeoJson"), ("geojsonseq", "GeoJsonSeqDriver", "GeoJsonSeq"),
    ("gml", "GmlDriver", "Gml"), ("gpx", "GpxDriver", "Gpx"), ("infile", "InFileDriver", "InFile"),
    ("inmemory", "InMemoryDriver", "InMemory"), ("kml", "KmlDriver", "Kml"),
    ("mapinfointerchange", "MapInfoInterchangeDriver", "MapInfoInterchange"),
    ("mapinfotab", "MapInfoTabDriver", "MapInfoTab"), ("osmxml", "OsmXmlDriver", "OsmXml"),
    ("shapefile", "ShapefileDriver", "Shapefile"), ("topojson", "TopoJsonDriver", "TopoJson"),
]

# What each vector module holds, in order: (name, base, interface sets);
# a base of None is the plain object base.  The sets: "I" both sets of
# _IterableWrapper and _IDisposableWrapper, "S" both of IFeatureStyle.
D, O = "FileDriver", "DriverOptions"
MODULES = {
    "csv": [("CsvDriver", D, ""), ("CsvOptions", O, "")],
    "esrijson": [("EsriJsonDriver", D, ""), ("EsriJsonOptions", O, "")],
    "filegdb": [("FileGdbCoordinatePrecisionGrid", None, ""), ("FileGdbDriver", D, ""), ("FileGdbOptions", O, "")],
    "gdal": [("GdalDriver", D, ""), ("GdalOptions", O, "")],
    "geojson": [("GeoJsonDriver", D, ""), ("GeoJsonLayer", "VectorLayer", "I"), ("GeoJsonOptions", O, "")],
    "geojsonseq": [("GeoJsonSeqDriver", D, ""), ("GeoJsonSeqOptions", O, "")],
    "gml": [("GmlDriver", D, ""), ("GmlOptions", O, "")],
    "gpx": [("GpxDriver", D, ""), ("GpxOptions", O, "")],
    "infile": [("InFileDriver", D, ""), ("InFileOptions", O, "")],
    "inmemory": [("InMemoryDriver", D, "")],
    "kml": [("KmlDriver", D, ""), ("KmlLayer", "VectorLayer", "I"), ("KmlOptions", O, "")],
    "kml.specificfields": [(name, "XmlNodeLink", "") for name in (
        "IconInfo", "KmlGroundOverlayInfo", "KmlLatLonAltBox", "KmlLatLonBox", "KmlLodSettings",
        "KmlNetworkLinkInfo", "KmlRegionInfo", "LinkInfo")],
    "kml.styles": [("KmlAbstractColorStyle", None, ""), ("KmlBalloonStyle", None, ""), ("KmlCoordinate", None, ""),
                   ("KmlFeatureStyle", "FeatureStyle", "S"), ("KmlIconResource", None, ""),
                   ("KmlIconStyle", "KmlAbstractColorStyle", ""), ("KmlItemIcon", None, ""),
                   ("KmlLabelStyle", "KmlAbstractColorStyle", ""), ("KmlLineStyle", "KmlAbstractColorStyle", ""),
                   ("KmlListStyle", None, ""), ("KmlPolygonStyle", "KmlAbstractColorStyle", "")],
    "mapinfointerchange": [("MapInfoInterchangeDriver", D, ""), ("MapInfoInterchangeOptions", O, "")],
    "mapinfotab": [("MapInfoTabDriver", D, ""), ("MapInfoTabOptions", O, "")],
    "osmxml": [("OsmXmlDriver", D, ""), ("OsmXmlOptions", O, "")],
    "shapefile": [("ShapefileDriver", D, ""), ("ShapefileOptions", O, "")],
    "topojson": [("TopoJsonDriver", D, ""), ("TopoJsonOptions", O, ""), ("TopoJsonTransform", None, "")],
}
# What a module holds before its classes: children, then enumerations.
LEADING = {"kml": ["specificfields", "styles", "AltitudeModes"],
           "kml.styles": ["KmlColorModes", "KmlDisplayModes", "KmlItemIconStates", "KmlItemTypes", "KmlUnits"]}
# The .NET namespace segment of each module.
SEGMENTS = {"csv": "Csv", "esrijson": "EsriJson", "filegdb": "FileGdb", "gdal": "GDAL", "geojson": "GeoJson",
            "geojsonseq": "GeoJsonSeq", "gml": "Gml", "gpx": "Gpx", "infile": "InFile", "inmemory": "InMemory",
            "kml": "Kml", "kml.specificfields": "Kml.SpecificFields", "kml.styles": "Kml.Styles",
            "mapinfointerchange": "MapInfoInterchange", "mapinfotab": "MapInfoTab", "osmxml": "OsmXml",
            "shapefile": "Shapefile", "topojson": "TopoJson"}

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
)


def setUpModule():
    global terrik, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)


class PackageTreeTest(unittest.TestCase):

    def test_the_package_holds_its_28_modules_in_order(self):
        formats = terrik.formats
        self.assertEqual(formats.__name__, FORMATS)
        self.assertEqual(formats.__package__, FORMATS)
        self.assertEqual(formats.__path__, [])
        self.assertIs(type(formats.__path__), list)
        self.assertEqual(support.public_names(formats), CHILDREN)
        self.assertEqual(sorted(n for n in vars(formats) if n.startswith("__")),
                         ["__doc__", "__loader__", "__name__", "__package__", "__path__", "__spec__"])

    def test_each_child_is_a_module_of_its_name_reached_only_through_its_parent(self):
        for name in CHILDREN + ["kml.specificfields", "kml.styles"]:
            dotted = F + name
            with self.subTest(module=dotted):
                module = support.module_of(dotted)
                self.assertIsInstance(module, types.ModuleType)
                self.assertEqual(module.__name__, dotted)
                self.assertIsNone(module.__doc__)
                self.assertNotIn(dotted, sys.modules)

    def test_package_and_path(self):
        # (module, __package__, its __path__ or None for a plain module)
        for dotted, package, path in (
                (F + "csv", FORMATS, None), (F + "gdal", FORMATS, None), (F + "inmemory", FORMATS, None),
                (F + "topojson", FORMATS, None), (KML, KML, []), (STYLES, KML, None), (FIELDS, KML, None),
                (F + "database", F + "database", [])):
            with self.subTest(module=dotted):
                module = support.module_of(dotted)
                self.assertEqual(module.__package__, package)
                if path is None:
                    self.assertFalse(hasattr(module, "__path__"))
                else:
                    self.assertEqual(module.__path__, path)
                    self.assertIs(type(module.__path__), list)
        self.assertIsNot(terrik.formats.__path__, terrik.formats.kml.__path__)

    def test_the_kml_package_creates_its_children_first(self):
        names = support.public_names(terrik.formats.kml)
        self.assertEqual(names[:2], ["specificfields", "styles"])
        self.assertIn("KmlDriver", names)

    def test_the_in_memory_module_holds_only_its_driver(self):
        self.assertEqual(support.public_names(terrik.formats.inmemory), ["InMemoryDriver"])


class VectorClassesTest(unittest.TestCase):

    def test_what_each_module_holds_in_order(self):
        for module, classes in MODULES.items():
            with self.subTest(module=module):
                self.assertEqual(support.public_names(support.module_of(F + module)),
                                 LEADING.get(module, []) + [name for name, _, _ in classes])
        self.assertEqual(sum(len(classes) for classes in MODULES.values()), 54)
        self.assertFalse(hasattr(terrik.formats.kml.styles, "IFeatureStyle"))

    def test_markers_bases_and_interface_sets(self):
        interop = terrik._plexor._interop
        sets = {"I": {interop._IterableWrapper, interop._IDisposableWrapper}, "S": {terrik.IFeatureStyle}}
        for module, classes in MODULES.items():
            home = support.module_of(F + module)
            for name, base, kind in classes:
                with self.subTest(name=name):
                    cls = getattr(home, name)
                    self.assertEqual(cls.__module__, F + module)
                    if base is None:
                        expected = object
                    elif hasattr(terrik, base):
                        expected = getattr(terrik, base)
                    else:
                        expected = getattr(home, base)
                    self.assertEqual(cls.__bases__, (expected,))
                    own = vars(cls)
                    self.assertIs(own["_velmora_clr_host"], None)
                    self.assertIs(own["_velmora_clr_castable_obj"], None)
                    if kind:
                        self.assertEqual(own["_additional_interfaces"], sets[kind])
                        self.assertEqual(own["_implicit_interfaces"], sets[kind])
                        self.assertIs(type(own["_additional_interfaces"]), set)
                        self.assertIsNot(own["_implicit_interfaces"], own["_additional_interfaces"])
                    else:
                        self.assertNotIn("_additional_interfaces", own)
                        self.assertNotIn("_implicit_interfaces", own)

    def test_every_class_is_registered_under_its_net_name(self):
        entries = [(module, name) for module, classes in MODULES.items() for name, _, _ in classes]
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for module, name in entries:
            net = "Velmora.Terrik.Formats.%s.%s" % (SEGMENTS[module], name)
            runtime.standin_collection_add_object(collection, runtime.standin_new_object(net.encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual(len(items), len(entries))
        for (module, name), item in zip(entries, items):
            with self.subTest(name=name):
                self.assertIs(type(item), getattr(support.module_of(F + module), name))
        del items, wrapper


class DriverClassesTest(unittest.TestCase):

    def test_markers_base_and_no_interface_sets(self):
        for module, name, _ in DRIVERS:
            with self.subTest(name=name):
                cls = getattr(getattr(terrik.formats, module), name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, F + module)
                self.assertEqual(cls.__bases__, (terrik.FileDriver,))
                self.assertFalse(cls.__flags__ & (1 << 10), "subclassable")
                self.assertIsNone(cls.__doc__)
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("_implicit_interfaces", own)

    def test_registered_under_their_net_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type.
        names = ["Velmora.Terrik.Formats.%s.%s" % (segment, name) for _, name, segment in DRIVERS]
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for name in names:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object(name.encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual(len(items), len(DRIVERS))
        for (module, name, _), net, item in zip(DRIVERS, names, items):
            with self.subTest(name=name):
                self.assertIs(type(item), getattr(getattr(terrik.formats, module), name))
                self.assertEqual(support.net_type(item), net)
        del items, wrapper

    def test_the_gdal_driver_is_registered_under_the_upper_case_namespace_alone(self):
        def read_back(type_name):
            collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
            runtime.standin_collection_add_object(collection, runtime.standin_new_object(type_name))
            return list(terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection)))
        items = read_back(b"Velmora.Terrik.Formats.GDAL.GdalDriver")
        self.assertIs(type(items[0]), terrik.formats.gdal.GdalDriver)
        del items
        # The other spelling is no registered name.
        lower = b"Velmora.Terrik.Formats.Gdal.GdalDriver"
        runtime.standin_define_type(lower, b"Velmora.Terrik.FileDriver", None, 0)
        with self.assertRaises(TypeError) as caught:
            read_back(lower)
        self.assertEqual(str(caught.exception), "unknown wrapper type")


ROOT = "velmora.terrik"
INTEROP = "velmora.terrik._plexor._interop."

# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
# A child's failure surfaces unchanged through every parent.
STEPS = [
    (FORMATS + ":-1003", module_init_text(-1003, FORMATS)),
    (F + "csv:-1003", module_init_text(-1003, F + "csv")),
    (F + "shapefile:-1003", module_init_text(-1003, F + "shapefile")),
    (KML + ":-1003", module_init_text(-1003, KML)),
    (STYLES + ":-1003", module_init_text(-1003, STYLES)),
    (FIELDS + ":-1003", module_init_text(-1003, FIELDS)),
    (FORMATS + ":-1002@" + F + "bmpw", module_init_text(-1002, FORMATS, F + "bmpw")),
    (FORMATS + ":-1002@" + F + "csv", module_init_text(-1002, FORMATS, F + "csv")),
    (FORMATS + ":-1002@" + F + "kml", module_init_text(-1002, FORMATS, F + "kml")),
    (FORMATS + ":-1002@" + F + "xyztile", module_init_text(-1002, FORMATS, F + "xyztile")),
    (KML + ":-1002@" + FIELDS, module_init_text(-1002, KML, FIELDS)),
    (KML + ":-1002@" + STYLES, module_init_text(-1002, KML, STYLES)),
    (FORMATS + ":-1022@__package__", module_init_text(-1022, FORMATS)),
    (FORMATS + ":-1022@__path__", module_init_text(-1022, FORMATS)),
    (KML + ":-1022@__package__", module_init_text(-1022, KML)),
    (KML + ":-1022@__path__", module_init_text(-1022, KML)),
    (F + "csv:-1022@__package__", module_init_text(-1022, F + "csv")),
    (STYLES + ":-1022@__package__", module_init_text(-1022, STYLES)),
    (F + "csv:-1015", type_init_text(-1015, F + "csv.CsvDriver")),
    (F + "gdal:-1015@" + F + "gdal.GdalDriver", type_init_text(-1015, F + "gdal.GdalDriver")),
    (KML + ":-1015@" + KML + ".KmlDriver", type_init_text(-1015, KML + ".KmlDriver")),
    (F + "inmemory:-1014", type_init_text(-1014, F + "inmemory", F + "inmemory.InMemoryDriver")),
    (F + "shapefile:-1014@" + F + "shapefile.ShapefileDriver",
     type_init_text(-1014, F + "shapefile", F + "shapefile.ShapefileDriver")),
    (F + "filegdb:-1016@" + F + "filegdb.FileGdbDriver", type_init_text(-1016, F + "filegdb.FileGdbDriver")),
    (F + "topojson:-1016", type_init_text(-1016, F + "topojson.TopoJsonDriver")),
    (F + "esrijson:-1021@" + F + "esrijson.EsriJsonDriver", type_init_text(-1021, F + "esrijson.EsriJsonDriver")),
    # The foreign types of the interface sets are readied first.
    (F + "geojson:-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (F + "geojson:-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (KML + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (KML + ":-1015@" + KML + ".KmlLayer", type_init_text(-1015, KML + ".KmlLayer")),
    (STYLES + ":-1015", type_init_text(-1015, "velmora.terrik.IFeatureStyle")),
    (STYLES + ":-1015@" + STYLES + ".KmlAbstractColorStyle", type_init_text(-1015, STYLES + ".KmlAbstractColorStyle")),
    (FIELDS + ":-1015", type_init_text(-1015, FIELDS + ".IconInfo")),
    (F + "topojson:-1015@" + F + "topojson.TopoJsonTransform", type_init_text(-1015, F + "topojson.TopoJsonTransform")),
    # Enumerations are built and added before the first class.
    (KML + ":-1013", type_init_text(-1013, KML + ".AltitudeModes")),
    (STYLES + ":-1013", type_init_text(-1013, STYLES + ".KmlColorModes")),
    (STYLES + ":-1013@" + STYLES + ".KmlUnits", type_init_text(-1013, STYLES + ".KmlUnits")),
    (KML + ":-1014", type_init_text(-1014, KML, KML + ".AltitudeModes")),
    (STYLES + ":-1014", type_init_text(-1014, STYLES, STYLES + ".KmlColorModes")),
    (STYLES + ":-1014@" + STYLES + ".KmlPolygonStyle", type_init_text(-1014, STYLES, STYLES + ".KmlPolygonStyle")),
    (KML + ":-1014@" + KML + ".KmlOptions", type_init_text(-1014, KML, KML + ".KmlOptions")),
    (KML + ":-1017", type_init_text(-1017, KML + ".KmlLayer")),
    (KML + ":-1018", type_init_text(-1018, KML + ".KmlLayer")),
    (F + "geojson:-1017", type_init_text(-1017, F + "geojson.GeoJsonLayer")),
    (F + "geojson:-1018", type_init_text(-1018, F + "geojson.GeoJsonLayer")),
    (STYLES + ":-1017", type_init_text(-1017, STYLES + ".KmlFeatureStyle")),
    (STYLES + ":-1018", type_init_text(-1018, STYLES + ".KmlFeatureStyle")),
    (FIELDS + ":-1016", type_init_text(-1016, FIELDS + ".IconInfo")),
    (FIELDS + ":-1021@" + FIELDS + ".LinkInfo", type_init_text(-1021, FIELDS + ".LinkInfo")),
    (STYLES + ":-1016@" + STYLES + ".KmlListStyle", type_init_text(-1016, STYLES + ".KmlListStyle")),
    (F + "filegdb:-1021", type_init_text(-1021, F + "filegdb.FileGdbCoordinatePrecisionGrid")),
    (F + "geojson:-1021@" + F + "geojson.GeoJsonDriver", type_init_text(-1021, F + "geojson.GeoJsonDriver")),
]


class ModuleStepFailureTest(unittest.TestCase):

    def check(self, step, report, cause="RuntimeError"):
        self.assertEqual(support.import_with_failing_step(step),
                         [ROOT_FAILURE, "ImportError", report, "True", cause])

    def test_each_step(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.check(step, report)

    def test_a_failure_deep_in_the_tree_surfaces_unchanged(self):
        # Without an error of its own: the report alone, with no -1002 of
        # kml or formats around it.
        for step, report in ((STYLES + ":-1022@__package__:noexc", module_init_text(-1022, STYLES)),
                             (F + "csv:-1003:noexc", module_init_text(-1003, F + "csv")),
                             (FIELDS + ":-1003:noexc", module_init_text(-1003, FIELDS))):
            with self.subTest(step=step):
                self.check(step, report, "NoneType")

    def test_the_modules_of_the_other_subsystem_fail_the_same_way(self):
        for step, report in ((F + "geotiff:-1003", module_init_text(-1003, F + "geotiff")),
                             (F + "database:-1022@__path__", module_init_text(-1022, F + "database"))):
            with self.subTest(step=step):
                self.check(step, report)


# In a fresh interpreter: the import fails at `step`; then which driver
# classes carry their host marker (are recorded and marked).
MARKED_CHILD = """
try:
    import velmora.terrik
except ImportError:
    pass
import gc
gc.collect()
""" + support.CHILD_TYPE_WALK + """print(sorted(t.__name__ for t in walk(object) if t.__module__.startswith("velmora.terrik.formats")
             and "_velmora_clr_host" in vars(t)))
"""


class InitialisationOrderTest(unittest.TestCase):

    def marked_after(self, step):
        result = support.run_fresh(MARKED_CHILD, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
        self.assertEqual(result.returncode, 0, result)
        return eval(result.stdout.splitlines()[-1])

    def test_children_are_made_in_order_and_what_was_done_stays_done(self):
        # gml fails: the drivers of the modules before it stay marked, those
        # after it were never made.
        marked = self.marked_after(F + "gml:-1016")
        self.assertIn("CsvDriver", marked)
        self.assertIn("GeoJsonSeqDriver", marked)
        self.assertNotIn("GmlDriver", marked)
        self.assertNotIn("GpxDriver", marked)
        self.assertNotIn("ShapefileDriver", marked)

    def test_the_kml_children_come_before_its_own_classes(self):
        marked = self.marked_after(KML + ":-1015@" + KML + ".KmlDriver")
        self.assertNotIn("KmlDriver", marked)
        self.assertIn("InMemoryDriver", marked)
        self.assertNotIn("MapInfoTabDriver", marked)

    def test_a_failed_kml_layer_leaves_the_kml_classes_unrecorded_and_the_childrens_recorded(self):
        marked = self.marked_after(KML + ":-1015@" + KML + ".KmlLayer")
        for name in ("KmlDriver", "KmlLayer", "KmlOptions"):
            self.assertNotIn(name, marked)
        for name in ("IconInfo", "LinkInfo", "KmlFeatureStyle", "KmlPolygonStyle"):
            self.assertIn(name, marked)


if __name__ == "__main__":
    unittest.main()
