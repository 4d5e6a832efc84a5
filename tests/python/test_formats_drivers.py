"""The 16 vector drivers of velmora.terrik.formats against the stand-in:
their tables bound in order (a fresh interpreter), the Drivers fields that
hand them out, the overload walks of the file driver family (own overloads
in order, then the attempts FileDriver lends, one .NET call per Python
call, the message lists), supports_spatial_reference_system and the
capability properties, and the declared result class."""
import ctypes
import textwrap
import unittest

import support
from support import calls_to, handle_of, net_type, overload_messages
from formats_cases import ALL_DRIVERS, BY_NAME, DRIVERS, FAMILY_DRIVERS, FILE_DRIVER, driver_class

terrik = None
mirrant = None
runtime = None
answers = None

EXTRA_PROTOTYPES = (
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
)

LAYER_NET = "Velmora.Terrik.VectorLayer"
SRS_NET = "Velmora.Terrik.SpatialReferencing.SpatialReferenceSystem"
SRS_TYPE = "velmora.terrik.spatialreferencing.SpatialReferenceSystem"


def setUpModule():
    global terrik, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    answers = support.Answers(runtime)
    # The stand-in's drivers open the layers created at a path before.
    for path in ("a.shp", "a.gpx"):
        terrik.VectorLayer.create(path, None)


def wrap_new(cls, dotnet):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


class TablesTest(unittest.TestCase):

    def test_every_driver_binds_its_table_in_order_on_first_use(self):
        code = textwrap.dedent("""
            import velmora.terrik as t
            for field in %r:
                getattr(t.Drivers, field)
            t.formats.csv.CsvDriver()
        """) % [d.field for d in ALL_DRIVERS]
        support.assert_bound_in_order(self, code, dict((d.interop, d.delegates) for d in ALL_DRIVERS))

    def test_importing_binds_no_driver(self):
        path = support.temporary_log(self)
        result = support.run_fresh("import velmora.terrik", env={"VELMORA_STANDIN_HOST_LOG": path})
        self.assertEqual(result.returncode, 0, result)
        for driver in ALL_DRIVERS:
            self.assertEqual(support.host_log_delegates(path, driver.interop), [], driver.name)


class DriversFieldsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_each_vector_field_hands_out_its_driver_class(self):
        for driver in ALL_DRIVERS:
            with self.subTest(field=driver.field):
                runtime.standin_journal_clear()
                first = getattr(terrik.Drivers, driver.field)
                second = getattr(terrik.Drivers, driver.field)
                self.assertIs(type(first), driver_class(terrik, driver))
                self.assertIsNot(first, second)
                getter = "getsa_" + ("GDAL" if driver.field == "gdal" else
                                     "".join(p.capitalize() for p in driver.field.split("_")))
                self.assertEqual(support.delegates_called(DRIVERS), [getter, getter])
                self.assertEqual(first, second)
                self.assertEqual(net_type(first), driver.net)
                self.assertIsInstance(first, terrik.FileDriver)

    def test_a_null_driver_is_none(self):
        answers.queue("Velmora.Terrik.Drivers", "getsa_Shapefile", "null")
        self.assertIsNone(terrik.Drivers.shapefile)

    def test_no_constructor_but_csv(self):
        for driver in ALL_DRIVERS:
            if driver.name == "CsvDriver":
                continue
            with self.subTest(name=driver.name):
                with self.assertRaises(TypeError) as caught:
                    driver_class(terrik, driver)()
                self.assertEqual(str(caught.exception), "type has no available constructor")
        csv = terrik.formats.csv.CsvDriver
        runtime.standin_journal_clear()
        made = csv()
        self.assertIs(type(made), csv)
        self.assertEqual(support.delegates_called(BY_NAME["CsvDriver"].interop), ["ctor_000_CsvDriver"])
        self.assertEqual(net_type(made), BY_NAME["CsvDriver"].net)
        self.assertNotEqual(made, csv())
        for args, kwargs in (((1,), {}), ((), {"x": 1})):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    csv(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)
                self.assertEqual(calls_to(BY_NAME["CsvDriver"].interop), [])

    def test_casting_members_wrap_as_the_driver_class(self):
        shapefile = terrik.formats.shapefile.ShapefileDriver
        d = terrik.Drivers.shapefile
        as_file_driver = terrik.FileDriver._cast_as(d).value
        self.assertIs(type(as_file_driver), terrik.FileDriver)
        for cast in (shapefile._cast_as, shapefile._cast_to):
            result = cast(as_file_driver)
            self.assertEqual(result.status, 1)
            self.assertIs(type(result.value), shapefile)
        self.assertEqual(shapefile._cast_as(terrik.Drivers.gpx).status, 0)
        self.assertEqual(shapefile._cast_as(3).status, 0)
        self.assertEqual((shapefile._is_assignable(as_file_driver), shapefile._is_assignable(terrik.Drivers.gpx),
                          shapefile._is_assignable(3)), (True, False, False))
        with self.assertRaises(TypeError) as caught:
            shapefile._reinterpret_obj(3)
        self.assertEqual(str(caught.exception), "_reinterpret_obj() expects a .Net Object argument, got a int object")
        del d, as_file_driver, result

    def test_a_driver_is_taken_where_a_file_driver_is_declared(self):
        driver = terrik.Drivers.gpx
        dataset = terrik.Dataset.open("a.gpkg", driver)
        self.assertEqual(dataset.driver, driver)
        del dataset, driver


class DriverCase(support.HandleBalance):

    def setUp(self):
        self.path = terrik.AbstractPath.from_local_path("/data/roads")
        self.options = wrap_new(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        self.srs = wrap_new(terrik.spatialreferencing.SpatialReferenceSystem, SRS_NET)
        self.p, self.o, self.s = handle_of(self.path), handle_of(self.options), handle_of(self.srs)
        terrik.VectorLayer.create(self.path, None)
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()
        del self.path, self.options, self.srs
        super(DriverCase, self).tearDown()

    def driver(self, name):
        return getattr(terrik.Drivers, BY_NAME[name].field)

    def calls(self, call, name):
        """What one call reaches: [(table, delegate and arguments)] on the
        driver's and FileDriver's tables, after the receiver."""
        runtime.standin_journal_clear()
        try:
            result = call()
        except RuntimeError as error:
            result = error
        found = []
        for table, interop in (("own", BY_NAME[name].interop), ("FileDriver", FILE_DRIVER)):
            for entry in calls_to(interop):
                delegate, arguments = entry.split("(", 1)
                found.append((table, delegate, arguments.rstrip(")").split(", ")[1:]))
        return result, found


class OpenLayerWalkTest(DriverCase):

    def test_the_attempts_of_every_family_driver(self):
        p, o = str(self.p), str(self.o)
        for driver in FAMILY_DRIVERS:
            d = self.driver(driver.name)
            for args, kwargs, reached in (
                    (("a.shp",), {}, ("FileDriver", "call_000_OpenLayer", ['"a.shp"'])),
                    (("a.shp", None), {}, ("own", "call_000_OpenLayer", ['"a.shp"', "0"])),
                    ((None, None), {}, ("own", "call_000_OpenLayer", ["null", "0"])),
                    ((self.path, self.options), {}, ("own", "call_001_OpenLayer", [p, o])),
                    ((), {"path": self.path, "options": None}, ("own", "call_001_OpenLayer", [p, "0"])),
                    ((self.path,), {}, ("FileDriver", "call_001_OpenLayer", [p])),
                    # The format's own options refuse plain options: the last
                    # attempt takes them.
                    (("a.shp", self.options), {}, ("FileDriver", "call_002_OpenLayer", ['"a.shp"', o])),
                    ((), {"options": self.options, "path": "a.shp"},
                     ("FileDriver", "call_002_OpenLayer", ['"a.shp"', o]))):
                with self.subTest(driver=driver.name, args=args, kwargs=kwargs):
                    layer, found = self.calls(lambda: d.open_layer(*args, **kwargs), driver.name)
                    self.assertEqual(found, [reached])
                    # A null path reaches .NET, which refuses it.
                    self.assertIs(type(layer), RuntimeError if args[:1] == (None,) else terrik.VectorLayer)
            del d

    def test_six_messages_when_nothing_parses_own_first(self):
        d = self.driver("ShapefileDriver")
        for args, kwargs in (((), {}), ((1, 2), {}), (("a.shp",), {"unknown": 1}),
                             (("a.shp", None, None), {})):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    d.open_layer(*args, **kwargs)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 6)
                self.assertEqual(calls_to(BY_NAME["ShapefileDriver"].interop) + calls_to(FILE_DRIVER), [])
        with self.assertRaises(TypeError) as caught:
            d.open_layer(1, 2)
        # The three own overloads, then the attempts FileDriver lends: the
        # two of one parameter refuse two arguments, the last the path.
        arity = "function takes at most 1 argument (2 given)"
        self.assertEqual(overload_messages(self, caught), [
            "can't build String from 'int'", "can't build AbstractPath value from 'int'",
            "can't build AbstractPath value from 'int'", arity, arity, "can't build String from 'int'"])
        del d

    def test_a_net_failure_ends_the_walk_at_the_selected_overload(self):
        d = self.driver("GpxDriver")
        gpx = BY_NAME["GpxDriver"]
        runtime.standin_set_raise(gpx.interop.encode(), b"call_001_OpenLayer", b"System.IO.IOException", b"busy")
        error, _ = self.calls(lambda: d.open_layer(self.path, self.options), "GpxDriver")
        self.assertEqual(str(error), "Proxy error(System.IO.IOException): busy")
        self.assertEqual(support.delegates_called(gpx.interop), ["call_001_OpenLayer"])
        self.assertEqual(calls_to(FILE_DRIVER), [])
        # A failure in an attempt FileDriver lends ends the walk the same way.
        runtime.standin_set_raise(FILE_DRIVER.encode(), b"call_000_OpenLayer", b"System.IO.IOException", b"gone")
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            d.open_layer("a.gpx")
        self.assertEqual(support.delegates_called(FILE_DRIVER), ["call_000_OpenLayer"])
        del d

    def test_a_null_layer_is_none_and_a_layer_subclass_comes_back_as_vector_layer(self):
        shapefile = BY_NAME["ShapefileDriver"]
        d = self.driver("ShapefileDriver")
        answers.queue(shapefile.net, "call_001_OpenLayer", "null")
        self.assertIsNone(d.open_layer(self.path, None))
        runtime.standin_define_type(b"Velmora.Test.RoadsLayer", LAYER_NET.encode(), None, 0)
        answers.queue(shapefile.net, "call_000_OpenLayer", "object", "Velmora.Test.RoadsLayer")
        layer = d.open_layer("a.shp", None)
        self.assertIs(type(layer), terrik.VectorLayer)
        self.assertEqual(net_type(layer), "Velmora.Test.RoadsLayer")
        del layer, d


# (driver, the arguments, the table reached, its delegate)
CREATE_CASES = [
    # a str path, options and a reference system
    ("ShapefileDriver", "s o r", "FileDriver", "call_006_CreateLayer"),
    ("TopoJsonDriver", "s o r", "FileDriver", "call_006_CreateLayer"),
    ("EsriJsonDriver", "s o r", "FileDriver", "call_006_CreateLayer"),
    ("OsmXmlDriver", "s n r", "own", "call_002_CreateLayer"),
    ("MapInfoInterchangeDriver", "s n r", "own", "call_003_CreateLayer"),
    ("GmlDriver", "s n r", "own", "call_003_CreateLayer"),
    ("ShapefileDriver", "s n r", "FileDriver", "call_006_CreateLayer"),
    ("GpxDriver", "s n r", "FileDriver", "call_006_CreateLayer"),
    # an AbstractPath with the format's options (None stands for them)
    ("ShapefileDriver", "p n", "own", "call_001_CreateLayer"),
    ("GmlDriver", "p n", "own", "call_001_CreateLayer"),
    ("OsmXmlDriver", "p n", "FileDriver", "call_003_CreateLayer"),
    ("MapInfoInterchangeDriver", "p n", "FileDriver", "call_003_CreateLayer"),
    ("OsmXmlDriver", "p o", "FileDriver", "call_003_CreateLayer"),
    # an AbstractPath, options and a reference system
    ("ShapefileDriver", "p o r", "own", "call_002_CreateLayer"),
    ("ShapefileDriver", "p n r", "own", "call_002_CreateLayer"),
    ("GmlDriver", "p o r", "own", "call_002_CreateLayer"),
    ("OsmXmlDriver", "p o r", "own", "call_001_CreateLayer"),
    ("MapInfoInterchangeDriver", "p o r", "own", "call_001_CreateLayer"),
    # a str with the format's options (None)
    ("InFileDriver", "s n", "own", "call_000_CreateLayer"),
    ("GmlDriver", "s n", "own", "call_000_CreateLayer"),
    ("InFileDriver", "s o", "FileDriver", "call_002_CreateLayer"),
    # a path alone, a path and a reference system
    ("GeoJsonSeqDriver", "s", "FileDriver", "call_000_CreateLayer"),
    ("GeoJsonSeqDriver", "p", "FileDriver", "call_001_CreateLayer"),
    ("MapInfoTabDriver", "s r", "FileDriver", "call_004_CreateLayer"),
    ("MapInfoTabDriver", "s r=", "FileDriver", "call_004_CreateLayer"),
    ("MapInfoTabDriver", "p r", "FileDriver", "call_005_CreateLayer"),
    ("GmlDriver", "s r", "FileDriver", "call_004_CreateLayer"),
]


class CreateLayerWalkTest(DriverCase):

    def arguments(self, words):
        args, kwargs, expected = [], {}, []
        for word in words.split():
            if word == "r=":
                continue
            value, text = {"s": ("a.shp", '"a.shp"'), "p": (self.path, str(self.p)),
                           "o": (self.options, str(self.o)), "n": (None, "0"),
                           "r": (self.srs, str(self.s))}[word.rstrip("=")]
            args.append(value)
            expected.append(text)
        if "r=" in words.split():
            kwargs["spatial_reference_system"] = self.srs
            expected.append(str(self.s))
        return args, kwargs, expected

    def test_the_first_attempt_that_converts_takes_the_call(self):
        for name, words, table, delegate in CREATE_CASES:
            with self.subTest(driver=name, arguments=words):
                d = self.driver(name)
                args, kwargs, expected = self.arguments(words)
                layer, found = self.calls(lambda: d.create_layer(*args, **kwargs), name)
                self.assertEqual(found, [(table, delegate, expected)])
                self.assertIs(type(layer), terrik.VectorLayer)
                del d, layer

    def test_the_message_lists(self):
        for driver in FAMILY_DRIVERS:
            with self.subTest(driver=driver.name):
                d = self.driver(driver.name)
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    d.create_layer()
                self.assertEqual(len(overload_messages(self, caught)), 12 if driver.name == "GmlDriver" else 11)
                with self.assertRaises(TypeError) as caught:
                    d.create_layer(path="a.shp", srs=self.srs)
                self.assertEqual(len(overload_messages(self, caught)), 12 if driver.name == "GmlDriver" else 11)
                self.assertEqual(calls_to(driver.interop) + calls_to(FILE_DRIVER), [])
                del d

    def test_a_reference_system_is_refused_as_options(self):
        d = self.driver("ShapefileDriver")
        with self.assertRaises(TypeError) as caught:
            d.create_layer(self.path, self.srs, self.srs)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[2], "can't build DriverOptions value from '%s'" % SRS_TYPE)
        self.assertEqual(messages[3], "can't build ShapefileOptions value from '%s'" % SRS_TYPE)
        del d


class SupportsAndCapabilitiesTest(DriverCase):

    def test_supports_a_reference_system(self):
        for driver in ALL_DRIVERS:
            with self.subTest(driver=driver.name):
                d = getattr(terrik.Drivers, driver.field)
                h = handle_of(d)
                runtime.standin_journal_clear()
                answers.queue(driver.net, "call_000_SupportsSpatialReferenceSystem", "bool", True)
                self.assertIs(d.supports_spatial_reference_system(self.srs), True)
                self.assertIs(d.supports_spatial_reference_system(spatial_reference_system=None), False)
                self.assertEqual(calls_to(driver.interop),
                                 ["call_000_SupportsSpatialReferenceSystem(%d, %d)" % (h, self.s),
                                  "call_000_SupportsSpatialReferenceSystem(%d, 0)" % h])
                with self.assertRaises(TypeError) as caught:
                    d.supports_spatial_reference_system()
                self.assertIsInstance(caught.exception.args[0], str)
                del d

    def test_capabilities_are_read_only_bools_of_the_driver(self):
        for driver in ALL_DRIVERS:
            with self.subTest(driver=driver.name):
                d = getattr(terrik.Drivers, driver.field)
                h = handle_of(d)
                for prop, getter in (("can_create_layers", "get_CanCreateLayers"),
                                     ("can_open_layers", "get_CanOpenLayers"),
                                     ("can_create_datasets", "get_CanCreateDatasets")):
                    runtime.standin_journal_clear()
                    answers.queue(driver.net, getter, "bool", True)
                    self.assertIs(getattr(d, prop), True)
                    self.assertIs(getattr(d, prop), False)
                    self.assertEqual(calls_to(driver.interop), ["%s(%d)" % (getter, h)] * 2)
                    with self.assertRaises(AttributeError):
                        setattr(d, prop, True)
                # can_open_datasets is FileDriver's but for FileGdbDriver.
                runtime.standin_journal_clear()
                self.assertIs(d.can_open_datasets, False)
                own = driver.name == "FileGdbDriver"
                self.assertEqual(calls_to(driver.interop if own else FILE_DRIVER),
                                 ["get_CanOpenDatasets(%d)" % h])
                del d

    def test_a_net_failure_in_a_property_fails_it(self):
        kml = BY_NAME["KmlDriver"]
        d = terrik.Drivers.kml
        answers.queue(kml.net, "get_CanOpenLayers", "raise", ("System.InvalidOperationException", "no"))
        with self.assertRaises(RuntimeError):
            d.can_open_layers
        del d


class LayerStoreTest(DriverCase):
    """The stand-in's drivers create a layer at a path and open it there
    again with its features, the driver the receiver."""

    def test_a_created_layer_opens_with_its_features(self):
        d = terrik.Drivers.shapefile
        options = terrik.formats.shapefile.ShapefileOptions()
        layer = d.create_layer("/data/store-roads.shp", options)
        for _ in range(3):
            layer.add(layer.construct_feature())
        del layer
        opened = d.open_layer("/data/store-roads.shp", options)
        self.assertEqual(opened.count, 3)
        self.assertEqual(len(list(opened)), 3)
        self.assertEqual(opened.driver, d)
        with self.assertRaises(RuntimeError) as caught:
            d.open_layer("/data/store-nowhere.shp", options)
        self.assertIn("FileNotFoundException", str(caught.exception))
        del opened, d, options


class MethodTablesTest(unittest.TestCase):

    def test_members_in_order(self):
        casting = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                   "_is_assignable"]
        standard = ["open_layer", "create_layer", "supports_spatial_reference_system"]
        expected = dict((d.name, standard) for d in FAMILY_DRIVERS)
        expected["EsriJsonDriver"] = ["create_layer", "open_layer", "supports_spatial_reference_system"]
        expected.update({
            "FileGdbDriver": ["open_dataset", "open_layer", "edit_layer", "create_layer", "create_dataset",
                              "supports_spatial_reference_system"],
            "GdalDriver": standard, "CsvDriver": standard,
            "InMemoryDriver": ["create_layer", "open_layer", "supports_spatial_reference_system"],
            "KmlDriver": standard + ["open_as_kml_layer"],
            "GeoJsonDriver": ["open_layer", "open_as_geo_json_layer", "create_layer",
                              "supports_spatial_reference_system"],
        })
        for driver in ALL_DRIVERS:
            with self.subTest(driver=driver.name):
                own = vars(driver_class(terrik, driver))
                methods = [n for n, v in own.items() if not n.startswith("__") and type(v).__name__ in ("method_descriptor",
                                                                             "staticmethod",
                                                                             "builtin_function_or_method")]
                self.assertEqual(methods, expected[driver.name] + casting)
                props = [n for n, v in own.items() if type(v).__name__ == "getset_descriptor"]
                self.assertEqual(props, ["can_open_datasets", "can_create_datasets", "can_create_layers",
                                         "can_open_layers"] if driver.name == "FileGdbDriver" else
                                 ["can_create_layers", "can_open_layers", "can_create_datasets"])


if __name__ == "__main__":
    unittest.main()
