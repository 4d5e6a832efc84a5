"""The overload walks of the GeoPackage and raster drivers against the
stand-in: own overloads in their order, then the attempts the package root
lends (Dataset, FileDriver, RasterDriver) and WorldRasterDriver's path
overload, which every world-file driver reaches through WorldRasterDriver's
own table; one .NET call per Python call, the message lists, and the
declared result classes."""
import pathlib
import unittest

import support
from support import calls_to, handle_of, net_type, overload_messages
from drivers_cases import BY_NAME, DATASET, FILE_DRIVER, RASTER_DRIVER

terrik = None
mirrant = None
runtime = None
answers = None

SRS_NET = "Velmora.Terrik.SpatialReferencing.SpatialReferenceSystem"
GPKG_OPTIONS_NET = BY_NAME["GeoPackageOptions"].net


def setUpModule():
    global terrik, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    answers = support.Answers(runtime)


def wrap_new(cls, dotnet):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


class WalkCase(support.HandleBalance):
    """What one call reaches on the tables named in `tables` ({label:
    interop name}): [(label, delegate, arguments after the receiver)]."""

    tables = {}
    static = False

    def setUp(self):
        self.path = terrik.AbstractPath.from_local_path("/data/a.gpkg")
        self.options = wrap_new(terrik.DriverOptions, "Velmora.Terrik.DriverOptions")
        self.srs = wrap_new(terrik.spatialreferencing.SpatialReferenceSystem, SRS_NET)
        self.p, self.o, self.s = (str(handle_of(w)) for w in (self.path, self.options, self.srs))
        runtime.standin_journal_clear()

    def tearDown(self):
        answers.clear()
        del self.path, self.options, self.srs
        super(WalkCase, self).tearDown()

    def calls(self, call):
        runtime.standin_journal_clear()
        try:
            result = call()
        except (RuntimeError, NotImplementedError) as error:
            result = error
        return result, self.reached()

    def reached(self):
        """The calls journaled since the journal was last cleared."""
        found = []
        for label, interop in self.tables.items():
            for entry in calls_to(interop):
                delegate, arguments = entry.split("(", 1)
                if delegate.startswith("btp_"):
                    continue
                arguments = arguments[:-1].split(", ") if arguments != ")" else []
                found.append((label, delegate, arguments if self.static else arguments[1:]))
        return found


class GeoPackageDatasetTest(WalkCase):

    tables = {"own": BY_NAME["GeoPackageDataset"].interop, "Dataset": DATASET}

    def setUp(self):
        super(GeoPackageDatasetTest, self).setUp()
        self.gpkg_options = terrik.formats.geopackage.GeoPackageOptions()
        self.g = str(handle_of(self.gpkg_options))
        self.dataset = terrik.formats.geopackage.GeoPackageDataset(self.path, None)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.gpkg_options, self.dataset
        super(GeoPackageDatasetTest, self).tearDown()

    def test_create_layer_own_overloads_first_then_those_dataset_lends(self):
        s, o, g = self.s, self.o, self.g
        for args, reached in (
                (("roads", self.options, self.srs), ("own", "call_000_CreateLayer", ['"roads"', o, s])),
                # The DriverOptions overload takes GeoPackageOptions and None
                # before its GeoPackageOptions twin.
                (("roads", self.gpkg_options, self.srs), ("own", "call_000_CreateLayer", ['"roads"', g, s])),
                (("roads", None, self.srs), ("own", "call_000_CreateLayer", ['"roads"', "0", s])),
                ((), ("Dataset", "call_000_CreateLayer", [])),
                ((self.srs,), ("Dataset", "call_001_CreateLayer", [s])),
                ((self.options, self.srs), ("Dataset", "call_002_CreateLayer", [o, s])),
                (("roads", self.srs), ("Dataset", "call_003_CreateLayer", ['"roads"', s]))):
            with self.subTest(args=args):
                layer, found = self.calls(lambda: self.dataset.create_layer(*args))
                self.assertEqual(found, [reached])
                self.assertIs(type(layer), terrik.VectorLayer)

    def test_the_twins_are_never_reached(self):
        # Every object GeoPackageOptions takes DriverOptions takes first:
        # the GeoPackageOptions twins stay unreachable, as ordered.
        for call, delegate in (
                (lambda: self.dataset.create_layer("roads", self.gpkg_options, None), "call_000_CreateLayer"),
                (lambda: self.dataset.create_layer(name="roads", options=self.gpkg_options,
                                                   spatial_reference_system=None), "call_000_CreateLayer"),
                (lambda: self.dataset.open_layer_at(0, self.gpkg_options), "call_000_OpenLayerAt"),
                (lambda: self.dataset.open_layer_at(index=0, options=None), "call_000_OpenLayerAt")):
            with self.subTest(delegate=delegate):
                _, found = self.calls(call)
                self.assertEqual([name for _, name, _ in found], [delegate])

    def test_open_layer_at_and_its_messages(self):
        for args, reached in (((0, None), ("own", "call_000_OpenLayerAt", ["0", "0"])),
                              ((1, self.gpkg_options), ("own", "call_000_OpenLayerAt", ["1", self.g]))):
            with self.subTest(args=args):
                _, found = self.calls(lambda: self.dataset.open_layer_at(*args))
                self.assertEqual(found, [reached])
        with self.assertRaises(TypeError) as caught:
            self.dataset.open_layer_at(0)
        self.assertEqual(len(overload_messages(self, caught)), 2)
        with self.assertRaises(TypeError) as caught:
            self.dataset.create_layer(1)
        self.assertEqual(len(overload_messages(self, caught)), 6)

    def test_single_overload_methods_raise_the_parse_error_itself(self):
        for call in (lambda: self.dataset.open_tile_layer("t", self.options),
                     lambda: self.dataset.create_tile_layer("t", "/img.tif", None),
                     lambda: self.dataset.get_layer_name("0")):
            with self.subTest():
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertIsInstance(caught.exception.args[0], str)
                self.assertEqual(self.reached(), [])
        with self.assertRaises(TypeError) as caught:
            self.dataset.open_tile_layer("t", self.options)
        self.assertEqual(str(caught.exception), "can't build GeoPackageOptions value from 'velmora.terrik.DriverOptions'")

    def test_the_own_members_and_what_they_give(self):
        gpkg = terrik.formats.geopackage
        tiles = self.dataset.open_tile_layer("tiles", None)
        self.assertIs(type(tiles), terrik.formats.xyztile.XyzTiles)
        self.assertIs(type(self.dataset.open_tile_layer_at(0, self.gpkg_options)), terrik.formats.xyztile.XyzTiles)
        answers.queue(BY_NAME["GeoPackageDataset"].net, "call_000_OpenTileLayerAt", "null")
        self.assertIsNone(self.dataset.open_tile_layer_at(0, None))
        answers.queue(BY_NAME["GeoPackageDataset"].net, "call_000_GetTileLayerName", "str", "tiles")
        self.assertEqual(self.dataset.get_tile_layer_name(0), "tiles")
        for name in ("layers_count", "tile_layers_count"):
            self.assertEqual(getattr(self.dataset, name), 0)
        _, found = self.calls(lambda: self.dataset.create_tile_layer("t", "/img.tif", None, None))
        self.assertEqual(found, [("own", "call_000_CreateTileLayer", ['"t"', '"/img.tif"', "0", "0"])])
        self.assertIsNone(self.dataset.create_tile_layer("t", "/img.tif", None, None))
        # Members it does not define are Dataset's, on the same handle.
        _, found = self.calls(lambda: self.dataset.rename_layer("a", "b"))
        self.assertEqual(found, [("Dataset", "call_000_RenameLayer", ['"a"', '"b"'])])
        self.assertIsNot(gpkg.GeoPackageDataset.open_layer, terrik.Dataset.open_layer)
        del tiles

    def test_the_driver_is_a_driver_even_of_a_geopackage_driver(self):
        answers.queue(BY_NAME["GeoPackageDataset"].net, "get_Driver", "object", BY_NAME["GeoPackageDriver"].net)
        driver = self.dataset.driver
        self.assertIs(type(driver), terrik.Driver)
        self.assertEqual(net_type(driver), BY_NAME["GeoPackageDriver"].net)
        del driver

    def test_a_with_block_disposes_once(self):
        handle = handle_of(self.dataset)
        runtime.standin_journal_clear()
        with self.dataset as entered:
            self.assertIs(entered, self.dataset)
        self.assertEqual([e for e in support.journal() if e.endswith("::Dispose(%d)" % handle)],
                         ["Velmora.Plexor.Interop.ObjectHost::Dispose(%d)" % handle])
        methods = [name for name in vars(terrik.formats.geopackage.GeoPackageDataset)
                   if not name.startswith("_") or name in ("__enter__", "__exit__")]
        self.assertEqual(methods[:4], ["__enter__", "__exit__", "open_layer_at", "open"])


class GeoPackageOpenTest(WalkCase):
    """The static open: its own overload answers a GeoPackageDataset, the
    shared Dataset bodies a Dataset."""

    tables = {"own": BY_NAME["GeoPackageDataset"].interop, "Dataset": DATASET}
    static = True

    def setUp(self):
        super(GeoPackageOpenTest, self).setUp()
        self.driver = terrik.Drivers.geo_package
        self.d = str(handle_of(self.driver))
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.driver
        super(GeoPackageOpenTest, self).tearDown()

    def test_open_by_overload(self):
        open_ = terrik.formats.geopackage.GeoPackageDataset.open
        gpkg = terrik.formats.geopackage.GeoPackageDataset
        p, d, o = self.p, self.d, self.o
        for args, reached, cls in (
                ((self.path, None), ("own", "call_000_Open", [p, "0"]), gpkg),
                (("a.gpkg", self.driver), ("Dataset", "call_000_Open", ['"a.gpkg"', d]), terrik.Dataset),
                ((self.path, self.driver), ("Dataset", "call_001_Open", [p, d]), terrik.Dataset),
                (("a.gpkg", self.driver, self.options),
                 ("Dataset", "call_002_Open", ['"a.gpkg"', d, o]), terrik.Dataset),
                ((self.path, self.driver, self.options), ("Dataset", "call_003_Open", [p, d, o]), terrik.Dataset)):
            with self.subTest(args=args):
                dataset, found = self.calls(lambda: open_(*args))
                self.assertEqual(found, [reached])
                self.assertIs(type(dataset), cls)
                del dataset

    def test_a_string_alone_fails_all_five(self):
        with self.assertRaises(TypeError) as caught:
            terrik.formats.geopackage.GeoPackageDataset.open("a.gpkg")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 5)
        self.assertEqual(messages[0], "can't build AbstractPath value from 'str'")
        self.assertEqual(self.reached(), [])

    def test_create_geo_package_is_static_and_own(self):
        dataset, found = self.calls(
            lambda: terrik.formats.geopackage.GeoPackageDataset.create_geo_package("/new.gpkg", None))
        self.assertEqual(found, [("own", "call_000_CreateGeoPackage", ['"/new.gpkg"', "0"])])
        self.assertIs(type(dataset), terrik.formats.geopackage.GeoPackageDataset)
        del dataset


class GeoPackageDriverTest(WalkCase):

    tables = {"own": BY_NAME["GeoPackageDriver"].interop, "FileDriver": FILE_DRIVER}

    def setUp(self):
        super(GeoPackageDriverTest, self).setUp()
        self.driver = terrik.formats.geopackage.GeoPackageDriver()
        self.gpkg_options = terrik.formats.geopackage.GeoPackageOptions()
        self.g = str(handle_of(self.gpkg_options))
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.driver, self.gpkg_options
        super(GeoPackageDriverTest, self).tearDown()

    def test_the_walks(self):
        p, o, s, g = self.p, self.o, self.s, self.g
        dataset = terrik.Dataset
        for method, args, reached, cls in (
                ("open_dataset", (self.path, self.gpkg_options), ("own", "call_000_OpenDataset", [p, g]), dataset),
                ("open_dataset", (self.path, None), ("own", "call_000_OpenDataset", [p, "0"]), dataset),
                ("open_dataset", ("a.gpkg",), ("FileDriver", "call_000_OpenDataset", ['"a.gpkg"']), dataset),
                ("open_dataset", (self.path,), ("FileDriver", "call_001_OpenDataset", [p]), dataset),
                ("open_dataset", ("a.gpkg", self.options),
                 ("FileDriver", "call_002_OpenDataset", ['"a.gpkg"', o]), dataset),
                ("create_dataset", (self.path, self.gpkg_options),
                 ("own", "call_000_CreateDataset", [p, g]), dataset),
                ("create_dataset", ("a.gpkg",), ("FileDriver", "call_000_CreateDataset", ['"a.gpkg"']), dataset),
                ("create_layer", (self.path, self.options, self.srs),
                 ("own", "call_000_CreateLayer", [p, o, s]), terrik.VectorLayer),
                ("create_layer", ("a.gpkg", self.options, self.srs),
                 ("FileDriver", "call_006_CreateLayer", ['"a.gpkg"', o, s]), terrik.VectorLayer),
                ("create_layer", ("a.gpkg",), ("FileDriver", "call_000_CreateLayer", ['"a.gpkg"']),
                 terrik.VectorLayer),
                ("create_layer", (self.path, self.srs), ("FileDriver", "call_005_CreateLayer", [p, s]),
                 terrik.VectorLayer),
                ("open_layer", (self.path, None), ("own", "call_000_OpenLayer", [p, "0"]), terrik.VectorLayer),
                ("open_layer", (self.path,), ("FileDriver", "call_001_OpenLayer", [p]), terrik.VectorLayer),
                ("open_layer", ("a.gpkg",), ("FileDriver", "call_000_OpenLayer", ['"a.gpkg"']),
                 terrik.VectorLayer)):
            with self.subTest(method=method, args=args):
                result, found = self.calls(lambda: getattr(self.driver, method)(*args))
                self.assertEqual(found, [reached])
                self.assertIs(type(result), cls)
                del result

    def test_the_twins_are_never_reached(self):
        for method in ("open_dataset", "create_dataset"):
            for options in (self.gpkg_options, None):
                with self.subTest(method=method, options=options):
                    result, found = self.calls(lambda: getattr(self.driver, method)(self.path, options))
                    self.assertEqual([delegate for _, delegate, _ in found], ["call_000_" + method.title()
                                                                            .replace("_", "")])
                    self.assertIs(type(result), terrik.Dataset)
                    del result

    def test_message_counts(self):
        for method, count in (("create_layer", 8), ("open_layer", 4), ("open_dataset", 5),
                              ("create_dataset", 5)):
            with self.subTest(method=method):
                with self.assertRaises(TypeError) as caught:
                    getattr(self.driver, method)()
                self.assertEqual(len(overload_messages(self, caught)), count)
        self.assertEqual(self.reached(), [])

    def test_supports_a_null_system_and_the_capabilities(self):
        _, found = self.calls(lambda: self.driver.supports_spatial_reference_system(None))
        self.assertEqual(found, [("own", "call_000_SupportsSpatialReferenceSystem", ["0"])])
        with self.assertRaises(TypeError) as caught:
            self.driver.supports_spatial_reference_system(1)
        self.assertEqual(str(caught.exception), "can't build SpatialReferenceSystem value from 'int'")
        for name, delegate in (("can_create_layers", "get_CanCreateLayers"), ("can_open_layers", "get_CanOpenLayers"),
                               ("can_create_datasets", "get_CanCreateDatasets"),
                               ("can_open_datasets", "get_CanOpenDatasets")):
            with self.subTest(name=name):
                answers.queue(BY_NAME["GeoPackageDriver"].net, delegate, "bool", True)
                self.assertIs(getattr(self.driver, name), True)
        # edit_layer is FileDriver's.
        self.assertNotIn("edit_layer", vars(terrik.formats.geopackage.GeoPackageDriver))

    def test_options_expose_the_driver_options_properties(self):
        self.gpkg_options.validate_geometries_on_write = True
        self.assertIs(self.gpkg_options.validate_geometries_on_write, True)
        with self.assertRaises(TypeError):
            terrik.formats.geopackage.GeoPackageOptions(1)


# The world-file drivers: (Drivers field, class name).
WORLD = [("world_raster", "WorldRasterDriver"), ("bmp_w", "BmpWDriver"), ("jpeg_w", "JpegWDriver"),
         ("png_w", "PngWDriver"), ("tiff_w", "TiffWDriver")]


class RasterCase(WalkCase):

    def setUp(self):
        super(RasterCase, self).setUp()
        self.raster_options = terrik.formats.geotiff.GeoTiffOptions()
        self.r = str(handle_of(self.raster_options))
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.raster_options
        super(RasterCase, self).tearDown()

    def assert_layer(self, layer):
        # A raster layer of the declared class.
        self.assertIs(type(layer), terrik.raster.RasterLayer)


class WorldRasterWalkTest(RasterCase):

    def test_every_world_file_driver(self):
        p, r = self.p, self.r
        for field, name in WORLD:
            driver = getattr(terrik.Drivers, field)
            # On the generic driver its own table is WorldRasterDriver's.
            own = "World" if name == "WorldRasterDriver" else "own"
            self.tables = {own: BY_NAME[name].interop, "World": BY_NAME["WorldRasterDriver"].interop,
                           "Raster": RASTER_DRIVER}
            for args, kwargs, reached in (
                    ((self.path, self.raster_options), {}, ("own", "call_000_OpenLayer", [p, r])),
                    ((self.path, None), {}, ("own", "call_000_OpenLayer", [p, "0"])),
                    ((), {"path": self.path, "options": self.raster_options},
                     ("own", "call_000_OpenLayer", [p, r])),
                    # Overload 2 always through WorldRasterDriver's table.
                    ((self.path,), {}, ("World", "call_001_OpenLayer", [p])),
                    ((), {"path": self.path}, ("World", "call_001_OpenLayer", [p])),
                    ((None,), {}, ("World", "call_001_OpenLayer", ["0"])),
                    (("image.png",), {}, ("Raster", "call_001_OpenLayer", ['"image.png"'])),
                    (("image.png", self.raster_options), {}, ("Raster", "call_003_OpenLayer", ['"image.png"', r])),
                    (("image.png", None), {}, ("Raster", "call_003_OpenLayer", ['"image.png"', "0"]))):
                with self.subTest(driver=name, args=args, kwargs=kwargs):
                    layer, found = self.calls(lambda: driver.open_layer(*args, **kwargs))
                    self.assertEqual(found, [(own if reached[0] == "own" else reached[0],) + reached[1:]])
                    self.assert_layer(layer)
            del driver

    def test_four_messages_in_overload_order(self):
        driver = terrik.Drivers.png_w
        for args, kwargs in (((1,), {}), ((pathlib.Path("image.png"),), {}), ((), {"options": None}), ((), {})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    driver.open_layer(*args, **kwargs)
                self.assertEqual(len(overload_messages(self, caught)), 4)
        with self.assertRaises(TypeError) as caught:
            driver.open_layer(1)
        self.assertEqual(overload_messages(self, caught)[1:3], [
            "can't build AbstractPath value from 'int'", "can't build String from 'int'"])
        self.tables = {"own": BY_NAME["PngWDriver"].interop, "World": BY_NAME["WorldRasterDriver"].interop,
                       "Raster": RASTER_DRIVER}
        self.assertEqual(self.reached(), [])
        del driver

    def test_can_open_layers_reads_the_receivers_own_table(self):
        for field, name in WORLD:
            with self.subTest(driver=name):
                driver = getattr(terrik.Drivers, field)
                answers.queue(BY_NAME[name].net, "get_CanOpenLayers", "bool", True)
                runtime.standin_journal_clear()
                self.assertIs(driver.can_open_layers, True)
                self.assertEqual(support.delegates_called(BY_NAME[name].interop), ["get_CanOpenLayers"])
                with self.assertRaises(AttributeError):
                    driver.can_open_layers = False
                del driver

    def test_a_net_failure_ends_the_walk(self):
        driver = terrik.Drivers.bmp_w
        world = BY_NAME["WorldRasterDriver"]
        runtime.standin_set_raise(world.interop.encode(), b"call_001_OpenLayer", b"System.IO.IOException", b"gone")
        with self.assertRaises(RuntimeError) as caught:
            driver.open_layer(self.path)
        self.assertEqual(str(caught.exception), "Proxy error(System.IO.IOException): gone")
        del driver


class CastingTest(support.HandleBalance):

    def test_the_casting_members_make_wrappers_of_the_class_itself(self):
        # A PNG driver seen as a RasterDriver, cast back by each class of
        # its chain: each cast wraps as the class that casts.
        png = terrik.Drivers.png_w
        as_raster = terrik.RasterDriver._cast_as(png).value
        self.assertIs(type(as_raster), terrik.RasterDriver)
        for cls in (terrik.formats.pngw.PngWDriver, terrik.formats.worldfile.WorldRasterDriver):
            with self.subTest(cls=cls.__name__):
                for cast in (cls._cast_as, cls._cast_to):
                    result = cast(as_raster)
                    self.assertEqual(result.status, 1)
                    self.assertIs(type(result.value), cls)
                    del result
                self.assertIs(cls._is_assignable(as_raster), True)
        self.assertEqual(terrik.formats.bmpw.BmpWDriver._cast_as(png).status, 0)
        self.assertIs(terrik.formats.bmpw.BmpWDriver._is_assignable(png), False)
        self.assertIs(terrik.formats.geotiff.GeoTiffDriver._is_assignable(png), False)
        del png, as_raster


class OwnRasterWalkTest(RasterCase):
    """GeoTIFF and Esri ASCII grids: three own overloads, three lent."""

    def test_six_overloads_in_order(self):
        p, r = self.p, self.r
        for field, name, options in (("geo_tiff", "GeoTiffDriver", terrik.formats.geotiff.GeoTiffOptions),
                                     ("esri_ascii", "EsriAsciiDriver", terrik.formats.esriascii.EsriAsciiOptions)):
            driver = getattr(terrik.Drivers, field)
            own_options = options()
            k = str(handle_of(own_options))
            plain = wrap_new(terrik.RasterDriverOptions, "Velmora.Terrik.RasterDriverOptions")
            q = str(handle_of(plain))
            self.tables = {"own": BY_NAME[name].interop, "Raster": RASTER_DRIVER}
            for args, reached in (
                    ((self.path, own_options), ("own", "call_000_OpenLayer", [p, k])),
                    ((self.path, None), ("own", "call_000_OpenLayer", [p, "0"])),
                    (("grid", own_options), ("own", "call_001_OpenLayer", ['"grid"', k])),
                    (("grid", None), ("own", "call_001_OpenLayer", ['"grid"', "0"])),
                    (("grid",), ("Raster", "call_001_OpenLayer", ['"grid"'])),
                    ((None,), ("Raster", "call_001_OpenLayer", ["null"])),
                    ((self.path,), ("Raster", "call_002_OpenLayer", [p])),
                    (("grid", plain), ("Raster", "call_003_OpenLayer", ['"grid"', q]))):
                with self.subTest(driver=name, args=args):
                    layer, found = self.calls(lambda: driver.open_layer(*args))
                    self.assertEqual(found, [reached])
                    self.assert_layer(layer)
            # Overload 3 is never reached: overload 1 takes its options first.
            _, found = self.calls(lambda: driver.open_layer(path=self.path, options=own_options))
            self.assertEqual(found, [("own", "call_000_OpenLayer", [p, k])])
            for args, kwargs in (((), {"options": own_options}), ((pathlib.Path("grid"),), {}), ((), {})):
                with self.subTest(driver=name, args=args, kwargs=kwargs):
                    with self.assertRaises(TypeError) as caught:
                        driver.open_layer(*args, **kwargs)
                    self.assertEqual(len(overload_messages(self, caught)), 6)
            with self.assertRaises(TypeError):
                options(1)
            with self.assertRaises(TypeError):
                options(x=1)
            del driver, own_options, plain

    def test_a_null_layer_is_none(self):
        for field, name in (("geo_tiff", "GeoTiffDriver"), ("png_w", "PngWDriver")):
            with self.subTest(driver=name):
                driver = getattr(terrik.Drivers, field)
                answers.queue(BY_NAME[name].net, "call_000_OpenLayer", "null")
                self.assertIsNone(driver.open_layer(self.path, None))
                del driver


if __name__ == "__main__":
    unittest.main()
