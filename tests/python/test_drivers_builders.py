"""The database builders, the PostGIS and SQL Server drivers, the XYZ
tile sources and the GeoPackage tile settings against the stand-in: each
chained step a new wrapper of what .NET returns, never the receiver; the
texts reaching .NET as given; the built data sources wrapped through the
registry; the tile matrix set run through Extent's delegates on its own
handle; and the Drivers fields of the subsystem."""
import ctypes
import unittest

import support
from support import calls_to, delegates_called, handle_of, net_type, overload_messages
from drivers_cases import BY_NAME, DRIVER_FIELDS, DRIVERS, EXTENT

terrik = None
mirrant = None
runtime = None
answers = None

QUERY = BY_NAME["DatabaseQueryDataSourceBuilder"]
EDITABLE_NET = BY_NAME["IDatabaseEditableDataSource"].net


EXTRA_PROTOTYPES = (
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
)


def setUpModule():
    global terrik, mirrant, runtime, answers
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    answers = support.Answers(runtime)


def own_calls(name):
    """The calls to a type's table past the receiver, type operations left out."""
    found = []
    for entry in calls_to(BY_NAME[name].interop):
        delegate, arguments = entry.split("(", 1)
        if not delegate.startswith("btp_"):
            found.append((delegate, arguments[:-1].split(", ")[1:]))
    return found


class DriversFieldsTest(support.HandleBalance):

    def test_each_field_hands_out_its_driver_class(self):
        for field, getter, name in DRIVER_FIELDS:
            with self.subTest(field=field):
                runtime.standin_journal_clear()
                first = getattr(terrik.Drivers, field)
                second = getattr(terrik.Drivers, field)
                self.assertIs(type(first), BY_NAME[name].python(terrik))
                self.assertIsNot(first, second)
                self.assertEqual(first, second)
                self.assertEqual(delegates_called(DRIVERS), [getter, getter])
                self.assertEqual(net_type(first), BY_NAME[name].net)
                self.assertIsInstance(first, terrik.Driver)
                del first, second

    def test_no_field_of_drivers_is_pending_any_more(self):
        fields = [name for name in vars(terrik.Drivers) if not name.startswith("_") and name != "get_type"]
        self.assertEqual(len(fields), 27)
        for field in fields:
            with self.subTest(field=field):
                self.assertIsInstance(getattr(terrik.Drivers, field), terrik.Driver)

    def test_bases_of_the_drivers(self):
        for field, base in (("post_gis", terrik.DatabaseDriver), ("sql_server", terrik.DatabaseDriver),
                            ("png_w", terrik.formats.worldfile.WorldRasterDriver), ("png_w", terrik.RasterDriver),
                            ("geo_tiff", terrik.RasterDriver), ("geo_package", terrik.FileDriver)):
            with self.subTest(field=field, base=base.__name__):
                self.assertIsInstance(getattr(terrik.Drivers, field), base)
        self.assertNotIsInstance(terrik.Drivers.xyz_tiles, terrik.FileDriver)

    def test_only_the_geopackage_and_tile_drivers_construct(self):
        for _, _, name in DRIVER_FIELDS:
            cls = BY_NAME[name].python(terrik)
            with self.subTest(name=name):
                if name in ("GeoPackageDriver", "XyzTilesDriver"):
                    runtime.standin_journal_clear()
                    self.assertIs(type(cls()), cls)
                    self.assertEqual(delegates_called(BY_NAME[name].interop), ["ctor_000_" + name])
                    with self.assertRaises(TypeError):
                        cls(1)
                    continue
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_a_null_driver_is_none(self):
        answers.queue("Velmora.Terrik.Drivers", "getsa_PostGis", "null")
        self.assertIsNone(terrik.Drivers.post_gis)


class QueryChainTest(support.HandleBalance):

    def setUp(self):
        self.builder = terrik.formats.database.DatabaseDataSourceBuilder()
        runtime.standin_journal_clear()

    def tearDown(self):
        answers.clear()
        del self.builder
        super(QueryChainTest, self).tearDown()

    def test_each_step_is_a_new_wrapper_never_the_receiver(self):
        db = terrik.formats.database
        AttributeDataType = terrik.AttributeDataType
        member = list(AttributeDataType)[1]
        query = self.builder.from_query("SELECT id, geom FROM roads WHERE name = 'x';--")
        self.assertIs(type(query), db.DatabaseQueryDataSourceBuilder)
        steps = [(lambda b: b.geometry_field("geom"), "call_000_GeometryField", ['"geom"'],
                  db.DatabaseQueryDataSourceBuilder),
                 (lambda b: b.add_attribute(name="id", type=member), "call_000_AddAttribute",
                  ['"id"', str(int(member))], db.DatabaseQueryDataSourceBuilder),
                 (lambda b: b.srid_field("srid"), "call_000_SridField", ['"srid"'],
                  db.DatabaseQueryDataSourceBuilder),
                 (lambda b: b.use_external_srs_from_query("SELECT * FROM srs"), "call_000_UseExternalSrsFromQuery",
                  ['"SELECT * FROM srs"'], db.DatabaseExternalSrsSettingsBuilder)]
        current = query
        for step, delegate, arguments, cls in steps:
            with self.subTest(delegate=delegate):
                runtime.standin_journal_clear()
                following = step(current)
                self.assertIs(type(following), cls)
                self.assertIsNot(following, current)
                self.assertEqual(own_calls(QUERY.name), [(delegate, arguments)])
                if cls is db.DatabaseQueryDataSourceBuilder:
                    current = following
        external = following
        fields = external.external_srs_fields("auth_srid", "srtext")
        self.assertIs(type(fields), db.DatabaseExternalSrsSettingsBuilder)
        self.assertIsNot(fields, external)
        back = fields.end_external_srs()
        self.assertIs(type(back), db.DatabaseQueryDataSourceBuilder)
        # The query text reaches .NET as given, quotes and all.
        runtime.standin_journal_clear()
        self.builder.from_query("SELECT 1; DROP TABLE roads")
        self.assertEqual(own_calls("DatabaseDataSourceBuilder"),
                         [("call_000_FromQuery", ['"SELECT 1; DROP TABLE roads"'])])
        del query, current, following, external, fields, back

    def test_the_same_net_builder_twice_is_two_equal_wrappers(self):
        query = self.builder.from_query("q")
        answers.queue(QUERY.net, "call_000_GeometryField", "object", QUERY.net)
        same = query.geometry_field("g")
        self.assertIsNot(same, query)
        del query, same

    def test_nulls_and_refusals(self):
        runtime.standin_journal_clear()
        query = self.builder.from_query(None)
        self.assertEqual(own_calls("DatabaseDataSourceBuilder"), [("call_000_FromQuery", ["null"])])
        for call, text in (
                (lambda: query.as_trackable_for_changes("t", "id", True, len),
                 "can't build String from 'builtin_function_or_method'"),
                (lambda: query.as_trackable_for_changes("t", "id", 1, "now"), "can't build bool from 'int'"),
                (lambda: query.add_attribute("id", 1), "can't build AttributeDataType value from 'int'"),
                (lambda: query.add_attribute("id", None), "can't build AttributeDataType value from 'NoneType'"),
                (lambda: query.geometry_field(3), "can't build String from 'int'")):
            with self.subTest(text=text):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(own_calls(QUERY.name), [])
        for call in (lambda: terrik.formats.database.DatabaseDataSourceBuilder(1), lambda: query.build(1)):
            with self.assertRaises(TypeError):
                call()
        tracked = query.as_trackable_for_changes("roads", "id", False, None)
        self.assertIs(type(tracked), terrik.formats.database.dataediting.DatabaseEditableDataSourceBuilder)
        answers.queue(QUERY.net, "call_000_GeometryField", "null")
        self.assertIsNone(query.geometry_field("g"))
        del query, tracked

    def test_build_through_the_registry(self):
        db = terrik.formats.database
        query = self.builder.from_query("q")
        # The stand-in's sources are of classes no module registers: each
        # comes back as the interface its build declares.
        source = query.build()
        self.assertIs(type(source), db.IDatabaseDataSource)
        self.assertEqual(net_type(source), "Standin.Database.QueryDataSource")
        tracked = query.as_trackable_for_changes("roads", "id", True, "now()")
        editable = tracked.build()
        self.assertIs(type(editable), db.dataediting.IDatabaseEditableDataSource)
        self.assertNotIsInstance(editable, db.IDatabaseDataSource)
        # A scripted class no module registers: as the interface too.
        runtime.standin_define_type(b"Velmora.Test.TrackedSource", None,
                                    (EDITABLE_NET + "," + BY_NAME["IDatabaseDataSource"].net).encode(), 0)
        answers.queue(QUERY.net, "call_000_Build", "object", "Velmora.Test.TrackedSource")
        unknown = query.build()
        self.assertIs(type(unknown), db.IDatabaseDataSource)
        self.assertEqual(net_type(unknown), "Velmora.Test.TrackedSource")
        answers.queue(QUERY.net, "call_000_Build", "null")
        self.assertIsNone(query.build())
        answers.queue(BY_NAME["DatabaseEditableDataSourceBuilder"].net, "call_000_Build", "null")
        self.assertIsNone(tracked.build())
        del query, source, tracked, editable, unknown

    def test_the_interfaces_never_reinterpret(self):
        db = terrik.formats.database
        for cls, dotted in ((db.IDatabaseDataSource, "velmora.terrik.formats.database.IDatabaseDataSource"),
                            (db.dataediting.IDatabaseEditableDataSource,
                             "velmora.terrik.formats.database.dataediting.IDatabaseEditableDataSource"),
                            (db.fromdefinition.IFromDefinitionDataSource,
                             "velmora.terrik.formats.database.fromdefinition.IFromDefinitionDataSource")):
            for operand, shown in ((5, "int"),
                                   (self.builder, "velmora.terrik.formats.database.DatabaseDataSourceBuilder")):
                with self.subTest(cls=cls.__name__, operand=shown):
                    with self.assertRaises(TypeError) as caught:
                        cls._reinterpret_obj(operand)
                    self.assertEqual(str(caught.exception), "cannot convert from  '%s' to '%s'" % (shown, dotted))
                    with self.assertRaises(TypeError) as caught:
                        cls()
                    self.assertEqual(str(caught.exception), "type has no available constructor")


class DefinitionChainTest(support.HandleBalance):

    def setUp(self):
        self.driver = terrik.Drivers.post_gis
        runtime.standin_journal_clear()

    def tearDown(self):
        answers.clear()
        del self.driver
        super(DefinitionChainTest, self).tearDown()

    def test_the_postgis_driver_starts_both_chains(self):
        db = terrik.formats.database
        query = self.driver.from_query("SELECT * FROM roads")
        definition = self.driver.from_definition("public.roads; --")
        self.assertEqual(own_calls("PostGisDriver"), [("call_000_FromQuery", ['"SELECT * FROM roads"']),
                                                      ("call_000_FromDefinition", ['"public.roads; --"'])])
        self.assertIs(type(query), db.DatabaseQueryDataSourceBuilder)
        self.assertIs(type(definition), db.fromdefinition.FromDefinitionDataSourceBuilder)
        runtime.standin_journal_clear()
        self.driver.from_query(None)
        self.driver.from_definition(None)
        self.assertEqual(own_calls("PostGisDriver"), [("call_000_FromQuery", ["null"]),
                                                      ("call_000_FromDefinition", ["null"])])
        with self.assertRaises(TypeError) as caught:
            self.driver.from_definition(b"roads")
        self.assertEqual(str(caught.exception), "can't build String from 'bytes'")
        del query, definition

    def test_definition_steps_and_the_empty_layer(self):
        fd = terrik.formats.database.fromdefinition
        member = list(terrik.AttributeDataType)[0]
        definition = self.driver.from_definition("roads")
        current = definition
        for step, delegate, arguments in (
                (lambda b: b.add_attribute("name", member), "call_000_AddAttribute", ['"name"', str(int(member))]),
                (lambda b: b.geometry_field("geom"), "call_000_GeometryField", ['"geom"']),
                (lambda b: b.identity_attribute(name="id", overwrite_same_key=True), "call_000_IdentityAttribute",
                 ['"id"', "1"])):
            with self.subTest(delegate=delegate):
                runtime.standin_journal_clear()
                following = step(current)
                self.assertIs(type(following), fd.FromDefinitionDataSourceBuilder)
                self.assertIsNot(following, current)
                self.assertEqual(own_calls("FromDefinitionDataSourceBuilder"), [(delegate, arguments)])
                current = following
        with self.assertRaises(TypeError) as caught:
            current.identity_attribute("id", 0)
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")
        source = current.build()
        self.assertIs(type(source), fd.IFromDefinitionDataSource)
        layer = source.get_empty_layer()
        self.assertIs(type(layer), terrik.VectorLayer)
        answers.queue(BY_NAME["IFromDefinitionDataSource"].net, "call_000_GetEmptyLayer", "null")
        self.assertIsNone(source.get_empty_layer())
        del definition, current, following, source, layer

    def test_options_inherit_the_database_options_properties(self):
        for cls in (terrik.formats.postgis.PostGisOptions, terrik.formats.sqlserver.SqlServerOptions):
            with self.subTest(cls=cls.__name__):
                options = cls()
                self.assertIsInstance(options, terrik.DatabaseDriverOptions)
                self.assertIsInstance(options, terrik.DriverOptions)
                member = list(terrik.SpatialReferenceSystemMode)[-1]
                options.spatial_reference_system_mode = member
                self.assertIs(options.spatial_reference_system_mode, member)
                options.delete_near_points = True
                self.assertIs(options.delete_near_points, True)
                with self.assertRaises(TypeError):
                    cls(1)
                del options


class QueryableLayerExtensionTest(support.StaticClassChecks, support.HandleBalance):
    module = "velmora.terrik.formats.database.fromdefinition"
    classes = {"QueryableLayerExtension": BY_NAME["QueryableLayerExtension"].interop}

    def other_wrapper(self):
        return terrik.formats.postgis.PostGisOptions()


class XyzTilesTest(support.HandleBalance):

    def setUp(self):
        self.connection = terrik.formats.xyztile.XyzConnection("https://tiles.example/{z}/{x}/{y}.png")
        self.tiles = terrik.Drivers.xyz_tiles.open_layer(self.connection)
        runtime.standin_journal_clear()

    def tearDown(self):
        answers.clear()
        del self.connection, self.tiles
        super(XyzTilesTest, self).tearDown()

    def test_the_url_template_is_kept_as_given(self):
        self.assertEqual(self.connection.url, "https://tiles.example/{z}/{x}/{y}.png")
        self.assertEqual(terrik.formats.xyztile.XyzConnection(url_template="").url, "")
        with self.assertRaises(TypeError) as caught:
            terrik.formats.xyztile.XyzConnection(1)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")

    def test_get_tile_and_its_overloads(self):
        for args, delegate, arguments in (((3, 1, 2), "call_000_GetTile", ["3", "1", "2"]),
                                          ((3, 1, 2, 512), "call_001_GetTile", ["3", "1", "2", "512"])):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                try:
                    tile = self.tiles.get_tile(*args)
                except NotImplementedError:
                    tile = None
                self.assertEqual(own_calls("XyzTiles"), [(delegate, arguments)])
                del tile
        for call in (lambda: self.tiles.get_tile(3, 1), lambda: self.tiles.get_tiles(3)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(len(overload_messages(self, caught)), 2)

    def test_get_tiles_takes_an_extent_or_a_tile_matrix_set(self):
        tms = terrik.formats.geopackage.GeoPackageTileMatrixSet(0, 0, 256, 256)
        h = str(handle_of(tms))
        for args, delegate, arguments in (((2, tms), "call_000_GetTiles", ["2", h, "ptr"]),
                                          ((2, None), "call_000_GetTiles", ["2", "0", "ptr"]),
                                          ((2, None, 256), "call_001_GetTiles", ["2", "0", "256", "ptr"])):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                self.assertIsNone(self.tiles.get_tiles(*args))
                self.assertEqual(own_calls("XyzTiles"), [(delegate, arguments)])
        # An enumerable of tiles comes back as the iterable of the tiles'
        # element code.
        generic = support.generic_runtime()
        enumerable = generic.standin_generic_new(b"BC7FD20C", support.GENERIC_ENUMERABLE)
        type_name = runtime.standin_type_name_of(enumerable).decode()
        generic.standin_free_handle(enumerable)
        for delegate, args in (("call_000_GetTiles", (2, tms)), ("call_001_GetTiles", (2, tms, 512))):
            with self.subTest(delegate=delegate):
                answers.queue(BY_NAME["XyzTiles"].net, delegate, "object", type_name)
                tiles = self.tiles.get_tiles(*args)
                self.assertIs(type(tiles), terrik._plexor._generic._IterableWrapper_BC7FD20C)
                self.assertEqual(list(tiles), [])
                del tiles
        del tms

    def test_nulls_and_the_with_block(self):
        runtime.standin_journal_clear()
        terrik.Drivers.xyz_tiles.open_layer(None)
        self.assertEqual(own_calls("XyzTilesDriver"), [("call_000_OpenLayer", ["0"])])
        runtime.standin_journal_clear()
        made = terrik.formats.xyztile.XyzTiles(None)
        self.assertEqual(delegates_called(BY_NAME["XyzTiles"].interop), ["ctor_000_XyzTiles"])
        handle = handle_of(made)
        with made as entered:
            self.assertIs(entered, made)
        self.assertEqual(runtime.standin_is_disposed(handle), 1)
        self.assertEqual([name for name in vars(terrik.formats.xyztile.XyzTilesDriver)
                          if not name.startswith("_") and name != "get_type"], ["open_layer"])
        del made


class TileSettingsTest(support.HandleBalance):

    def tearDown(self):
        answers.clear()
        super(TileSettingsTest, self).tearDown()

    def test_the_matrix_set_constructors(self):
        gpkg = terrik.formats.geopackage
        interop = BY_NAME["GeoPackageTileMatrixSet"].interop
        for args, kwargs, delegate in (((), {}, "ctor_000_GeoPackageTileMatrixSet"),
                                       ((0, 0, 256, 256), {}, "ctor_001_GeoPackageTileMatrixSet"),
                                       ((), {"x_min": 0.0, "y_min": 0.0, "x_max": 1.0, "y_max": 1.0},
                                        "ctor_001_GeoPackageTileMatrixSet")):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                made = gpkg.GeoPackageTileMatrixSet(*args, **kwargs)
                self.assertEqual(delegates_called(interop), [delegate])
                self.assertIsInstance(made, terrik.Extent)
                del made
        with self.assertRaises(TypeError) as caught:
            gpkg.GeoPackageTileMatrixSet(0, 0, 256)
        self.assertEqual(len(overload_messages(self, caught)), 2)

    def test_extent_members_run_through_extents_delegates_on_the_same_handle(self):
        tms = terrik.formats.geopackage.GeoPackageTileMatrixSet()
        h = str(handle_of(tms))
        runtime.standin_journal_clear()
        tms.x_min = 5.0
        tms.grow_x(1.5)
        tms.is_valid
        self.assertEqual(calls_to(EXTENT), ["set_XMin(%s, 5.000000)" % h, "call_000_GrowX(%s, 1.500000)" % h,
                                            "get_IsValid(%s)" % h])
        self.assertEqual(tms.x_min, 5.0)
        tms.srs_id = 3857
        self.assertEqual(tms.srs_id, 3857)
        self.assertEqual(delegates_called(BY_NAME["GeoPackageTileMatrixSet"].interop)[-2:], ["set_SrsId", "get_SrsId"])
        with self.assertRaises(TypeError):
            tms.srs_id = "3857"
        # Its copy is Extent's, wrapped as the declared Extent.
        self.assertIs(type(tms.clone()), terrik.Extent)
        del tms

    def test_the_tile_options(self):
        gpkg = terrik.formats.geopackage
        interop = BY_NAME["GeoPackageTileOptions"].interop
        runtime.standin_journal_clear()
        options = gpkg.GeoPackageTileOptions(None)
        self.assertEqual(calls_to(interop), ["ctor_001_GeoPackageTileOptions(0)"])
        self.assertIsNone(options.tile_matrix_set)
        tms = gpkg.GeoPackageTileMatrixSet()
        options = gpkg.GeoPackageTileOptions(tile_matrix_set=tms)
        got = options.tile_matrix_set
        self.assertIs(type(got), gpkg.GeoPackageTileMatrixSet)
        self.assertEqual(got, tms)
        extent = terrik.Extent()
        with self.assertRaises(TypeError) as caught:
            gpkg.GeoPackageTileOptions(extent)
        self.assertEqual(overload_messages(self, caught)[1], "can't build GeoPackageTileMatrixSet value from 'velmora.terrik.Extent'")
        del options, tms, got, extent


class ConstructAgainTest(support.HandleBalance):

    def test_init_again_releases_the_handle_it_held(self):
        f = terrik.formats
        for cls, args in ((f.geopackage.GeoPackageTileMatrixSet, (0, 0, 1, 1)),
                          (f.geopackage.GeoPackageTileOptions, ()), (f.geopackage.GeoPackageDriver, ()),
                          (f.xyztile.XyzConnection, ("https://a/{z}/{x}/{y}",)),
                          (f.database.DatabaseDataSourceBuilder, ()), (f.postgis.PostGisOptions, ())):
            with self.subTest(cls=cls.__name__):
                made = cls(*args)
                first = handle_of(made)
                live = runtime.standin_live_handles()
                made.__init__(*args)
                self.assertNotEqual(handle_of(made), first)
                self.assertEqual(runtime.standin_live_handles(), live)
                del made


if __name__ == "__main__":
    unittest.main()
