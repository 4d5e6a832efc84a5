"""The twelve modules of the GeoPackage, raster, tile and database drivers:
what each holds in order, __package__ and __path__, bases, markers,
interface sets and TypeRegistry names of their 30 types, and every step of
each module initialisation failing, each in a fresh interpreter."""
import ctypes
import sys
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text
from drivers_cases import TYPES

terrik = None
mirrant = None
runtime = None

F = "velmora.terrik.formats."
INTEROP = "velmora.terrik._plexor._interop."
G, X, W, D = F + "geopackage", F + "xyztile", F + "worldfile", F + "database"
DE, FD = D + ".dataediting", D + ".fromdefinition"

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)

# What each module holds, in order: (name, base), a base in the root
# package, in raster.web or in the module itself; None is object.
HOLDS = {
    "geopackage": [("GeoPackageDataset", "Dataset"), ("GeoPackageDriver", "FileDriver"),
                   ("GeoPackageOptions", "DriverOptions"), ("GeoPackageTileMatrixSet", "Extent"),
                   ("GeoPackageTileOptions", None)],
    "xyztile": [("XyzConnection", None), ("XyzTiles", "raster.web.WebTiles"), ("XyzTilesDriver", "Driver")],
    "worldfile": [("WorldRasterDriver", "RasterDriver")],
    "bmpw": [("BmpWDriver", "formats.worldfile.WorldRasterDriver")],
    "jpegw": [("JpegWDriver", "formats.worldfile.WorldRasterDriver")],
    "pngw": [("PngWDriver", "formats.worldfile.WorldRasterDriver")],
    "tiffw": [("TiffWDriver", "formats.worldfile.WorldRasterDriver")],
    "geotiff": [("GeoTiffDriver", "RasterDriver"), ("GeoTiffOptions", "RasterDriverOptions")],
    "esriascii": [("EsriAsciiDriver", "RasterDriver"), ("EsriAsciiOptions", "RasterDriverOptions")],
    "database": [("DatabaseDataSourceBuilder", None), ("DatabaseExternalSrsSettingsBuilder", None),
                 ("DatabaseQueryDataSourceBuilder", None), ("IDatabaseDataSource", None)],
    "database.dataediting": [("DatabaseEditableDataSourceBuilder", None), ("IDatabaseEditableDataSource", None)],
    "database.fromdefinition": [("FromDefinitionDataSourceBuilder", None), ("IFromDefinitionDataSource", None),
                                ("QueryableLayerExtension", None)],
    "postgis": [("PostGisDriver", "DatabaseDriver"), ("PostGisOptions", "DatabaseDriverOptions")],
    "sqlserver": [("SqlServerDriver", "DatabaseDriver"), ("SqlServerOptions", "DatabaseDriverOptions")],
}


def setUpModule():
    global terrik, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)


class ModulesTest(unittest.TestCase):

    def test_what_each_module_holds_in_order(self):
        for module, classes in HOLDS.items():
            with self.subTest(module=module):
                leading = ["dataediting", "fromdefinition"] if module == "database" else []
                self.assertEqual(support.public_names(support.module_of(F + module)), leading + [name for name, _ in classes])
        self.assertEqual(sum(len(classes) for classes in HOLDS.values()), 30)
        # Readied by dataediting, added by its own package alone.
        self.assertNotIn("IDatabaseDataSource", vars(terrik.formats.database.dataediting))

    def test_package_and_path(self):
        for module in HOLDS:
            with self.subTest(module=module):
                found = support.module_of(F + module)
                self.assertEqual(found.__name__, F + module)
                self.assertNotIn(F + module, sys.modules)
                if module == "database":
                    self.assertEqual(found.__package__, D)
                    self.assertEqual(found.__path__, [])
                    self.assertIs(type(found.__path__), list)
                    continue
                self.assertEqual(found.__package__, D if module.startswith("database.") else F[:-1])
                self.assertFalse(hasattr(found, "__path__"))

    def test_bases_markers_and_interface_sets(self):
        interop = terrik._plexor._interop
        sets = {"GeoPackageDataset": {interop._IDisposableWrapper}, "XyzTiles": {interop._IDisposableWrapper},
                "IDatabaseEditableDataSource": {terrik.formats.database.IDatabaseDataSource}}
        for module, classes in HOLDS.items():
            for name, base in classes:
                with self.subTest(name=name):
                    cls = getattr(support.module_of(F + module), name)
                    self.assertEqual(cls.__module__, F + module)
                    self.assertEqual(cls.__name__, name)
                    expected = object if base is None else support.module_of("velmora.terrik." + base)
                    self.assertEqual(cls.__bases__, (expected,))
                    own = vars(cls)
                    self.assertIs(own["_velmora_clr_host"], None)
                    self.assertIs(own["_velmora_clr_castable_obj"], None)
                    if name in sets:
                        self.assertEqual(own["_additional_interfaces"], sets[name])
                        self.assertEqual(own["_implicit_interfaces"], sets[name])
                        self.assertIs(type(own["_implicit_interfaces"]), set)
                        self.assertIsNot(own["_implicit_interfaces"], own["_additional_interfaces"])
                    else:
                        self.assertNotIn("_additional_interfaces", own)
                        self.assertNotIn("_implicit_interfaces", own)

    def test_the_editable_source_lists_the_source_interface_without_deriving_from_it(self):
        editable = terrik.formats.database.dataediting.IDatabaseEditableDataSource
        source = terrik.formats.database.IDatabaseDataSource
        self.assertFalse(issubclass(editable, source))

    def test_every_class_is_registered_under_its_net_name(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type (the static class included; no
        # .NET object is of an interface's type).
        cases = [case for case in TYPES if case.kind != "interface"]
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for case in cases:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object(case.net.encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual(len(items), len(cases))
        for case, item in zip(cases, items):
            with self.subTest(name=case.name):
                self.assertIs(type(item), case.python(terrik))
        del items, wrapper


# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
def _module_steps(module, first, last, *more, **kwargs):
    """The steps every module of the drivers has: created, its first and
    last type readied (`readied_first` when another type is readied before
    its own), both marks and the add of its first and last type, and
    __package__."""
    return [
        (module + ":-1003", module_init_text(-1003, module)),
        (module + ":-1015", type_init_text(-1015, kwargs.get("readied_first", first))),
        (module + ":-1015@" + last, type_init_text(-1015, last)),
        (module + ":-1016", type_init_text(-1016, first)),
        (module + ":-1016@" + last, type_init_text(-1016, last)),
        (module + ":-1021", type_init_text(-1021, first)),
        (module + ":-1021@" + last, type_init_text(-1021, last)),
        (module + ":-1014", type_init_text(-1014, module, first)),
        (module + ":-1014@" + last, type_init_text(-1014, module, last)),
        (module + ":-1022@__package__", module_init_text(-1022, module)),
    ] + list(more)


STEPS = (
    _module_steps(G, G + ".GeoPackageDataset", G + ".GeoPackageTileOptions",
                  (G + ":-1015@" + G + ".GeoPackageDataset", type_init_text(-1015, G + ".GeoPackageDataset")),
                  (G + ":-1017", type_init_text(-1017, G + ".GeoPackageDataset")),
                  (G + ":-1018", type_init_text(-1018, G + ".GeoPackageDataset")),
                  readied_first=INTEROP + "_IDisposableWrapper")
    + _module_steps(X, X + ".XyzConnection", X + ".XyzTilesDriver",
                    (X + ":-1017", type_init_text(-1017, X + ".XyzTiles")),
                    (X + ":-1018", type_init_text(-1018, X + ".XyzTiles")),
                    readied_first=INTEROP + "_IDisposableWrapper")
    + [step for name, cls in (("worldfile", "WorldRasterDriver"), ("bmpw", "BmpWDriver"),
                              ("jpegw", "JpegWDriver"), ("pngw", "PngWDriver"), ("tiffw", "TiffWDriver"))
       for step in _module_steps(F + name, F + name + "." + cls, F + name + "." + cls)]
    + _module_steps(F + "geotiff", F + "geotiff.GeoTiffDriver", F + "geotiff.GeoTiffOptions")
    + _module_steps(F + "esriascii", F + "esriascii.EsriAsciiDriver", F + "esriascii.EsriAsciiOptions")
    + _module_steps(D, D + ".DatabaseDataSourceBuilder", D + ".IDatabaseDataSource",
                    (D + ":-1002@" + DE, module_init_text(-1002, D, DE)),
                    (D + ":-1002@" + FD, module_init_text(-1002, D, FD)),
                    (D + ":-1022@__path__", module_init_text(-1022, D)))
    # dataediting readies its package's interface first.
    + _module_steps(DE, DE + ".DatabaseEditableDataSourceBuilder", DE + ".IDatabaseEditableDataSource",
                    (DE + ":-1015@" + DE + ".DatabaseEditableDataSourceBuilder",
                     type_init_text(-1015, DE + ".DatabaseEditableDataSourceBuilder")),
                    (DE + ":-1017", type_init_text(-1017, DE + ".IDatabaseEditableDataSource")),
                    (DE + ":-1018", type_init_text(-1018, DE + ".IDatabaseEditableDataSource")),
                    readied_first=D + ".IDatabaseDataSource")
    + _module_steps(FD, FD + ".FromDefinitionDataSourceBuilder", FD + ".QueryableLayerExtension")
    + _module_steps(F + "postgis", F + "postgis.PostGisDriver", F + "postgis.PostGisOptions")
    + _module_steps(F + "sqlserver", F + "sqlserver.SqlServerDriver", F + "sqlserver.SqlServerOptions")
    + [("velmora.terrik.formats:-1002@" + F + name, module_init_text(-1002, F[:-1], F + name))
       for name in ("database", "esriascii", "geopackage", "geotiff", "jpegw", "pngw", "postgis", "sqlserver",
                    "tiffw", "worldfile")]
)


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_step(self):
        # A module of one type fails its first and last steps alike: once.
        for step, report in sorted(set(STEPS)):
            with self.subTest(step=step):
                self.assertEqual(support.import_with_failing_step(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_a_failing_child_of_the_database_package_surfaces_unchanged(self):
        for step, report in ((DE + ":-1003:noexc", module_init_text(-1003, DE)),
                             (FD + ":-1022@__package__:noexc", module_init_text(-1022, FD))):
            with self.subTest(step=step):
                self.assertEqual(support.import_with_failing_step(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "NoneType"])


# In a fresh interpreter: the import fails at `step`; then which types of
# the database package are ready and which carry their host marker.
STATE_CHILD = """
try:
    import velmora.terrik
except ImportError:
    pass
import gc
gc.collect()
""" + support.CHILD_TYPE_WALK + """found = [t for t in walk(object) if t.__module__.startswith("velmora.terrik.formats.database")]
print(sorted((t.__name__, bool(t.__flags__ & (1 << 12)), "_velmora_clr_host" in vars(t)) for t in found))
"""


class InitialisationOrderTest(unittest.TestCase):

    def state_after(self, step):
        result = support.run_fresh(STATE_CHILD, env={"VELMORA_TEST_FAIL_MODULE_STEP": step})
        self.assertEqual(result.returncode, 0, result)
        # A type never readied is no subclass of object yet: not found.
        found = dict((name, (ready, marked)) for name, ready, marked in eval(result.stdout.splitlines()[-1]))
        return lambda name: found.get(name, (False, False))

    def test_dataediting_readies_the_package_interface_before_the_package_does(self):
        # dataediting fails on its last step: the package's interface is
        # ready, not marked; the package's own classes were never readied.
        state = self.state_after(DE + ":-1022@__package__")
        self.assertEqual(state("IDatabaseDataSource"), (True, False))
        self.assertEqual(state("DatabaseEditableDataSourceBuilder"), (True, True))
        self.assertEqual(state("DatabaseQueryDataSourceBuilder"), (False, False))

    def test_the_children_come_before_the_package_types(self):
        state = self.state_after(D + ":-1015")
        self.assertEqual(state("FromDefinitionDataSourceBuilder"), (True, True))
        self.assertEqual(state("IDatabaseEditableDataSource"), (True, True))
        self.assertEqual(state("DatabaseDataSourceBuilder")[1], False)


if __name__ == "__main__":
    unittest.main()
