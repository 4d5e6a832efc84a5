"""The drivers' TypeStatus in fresh interpreters: a delegate missing from a
driver's own table fails that driver alone (its Drivers field, its
class-level casting members, CsvDriver()), one missing from FileDriver's
or Driver's fails every driver with the chained TypeError, one missing from
VectorLayer's fails the wrap of a layer after the .NET call and releases
the handle; and a .NET failure inside btp_IsAssignable while an argument
converts, which ends the overload walk with that failure."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT, calls_to, handle_of
from formats_cases import BY_NAME, DRIVER, DRIVER_OPTIONS, FILE_DRIVER, VECTOR_LAYER

REFERENCED = "one or more refereced type is not initialized"

PRELUDE = textwrap.dedent("""
    import json, gc
    import velmora.terrik as t
    from velmora import mirrant
    """) + support.CHILD_OUTCOMES

# Every probe; each runs whatever failed before it.
PROBES = """
record("shapefile", lambda: t.Drivers.shapefile)
record("shapefile_type_of", lambda: t.formats.shapefile.ShapefileDriver._type_of())
record("shapefile_is_assignable", lambda: t.formats.shapefile.ShapefileDriver._is_assignable(None))
record("gml", lambda: t.Drivers.gml)
record("kml", lambda: t.Drivers.kml)
record("csv_new", lambda: t.formats.csv.CsvDriver())
record("csv_field", lambda: t.Drivers.csv)
record("file_gdb", lambda: t.Drivers.file_gdb)
record("in_memory_cast_to", lambda: t.formats.inmemory.InMemoryDriver._cast_to(None))
"""


def run_probes(missing):
    return support.fresh_outcomes(PRELUDE + PROBES + "\nprint(json.dumps(outcomes))\n", missing)


class FailedTableTest(unittest.TestCase):

    def test_a_driver_table_fails_that_driver_alone(self):
        for name, delegate, failing in (
                ("ShapefileDriver", "call_002_CreateLayer",
                 ("shapefile", "shapefile_type_of", "shapefile_is_assignable")),
                ("GmlDriver", "call_004_CreateLayer", ("gml",)),
                ("CsvDriver", "ctor_000_CsvDriver", ("csv_new", "csv_field")),
                ("KmlDriver", "call_000_OpenAsKmlLayer", ("kml",)),
                ("InMemoryDriver", "btp_IsAssignable", ("in_memory_cast_to",))):
            interop = BY_NAME[name].interop
            with self.subTest(driver=name):
                probes = run_probes("%s::%s" % (interop, delegate))
                for probe, outcome in probes.items():
                    if probe in failing:
                        self.assertEqual(outcome, ["TypeError", MISSING_FORMAT % (interop, delegate), None], probe)
                    else:
                        self.assertEqual(outcome[0], "ok", (probe, outcome))

    def test_a_base_table_fails_every_driver_with_the_chained_error(self):
        for interop, delegate in ((FILE_DRIVER, "get_CanOpenDatasets"), (FILE_DRIVER, "call_000_OpenLayer"),
                                  (DRIVER, "btp_IsAssignable")):
            with self.subTest(table=interop, delegate=delegate):
                probes = run_probes("%s::%s" % (interop, delegate))
                base = ["TypeError", MISSING_FORMAT % (interop, delegate)]
                for probe, outcome in probes.items():
                    self.assertEqual(outcome, ["TypeError", REFERENCED, base], probe)

    def test_the_driver_handle_is_released_when_its_wrap_fails(self):
        code = PRELUDE + textwrap.dedent("""
            import ctypes, os
            rt = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
            rt.standin_live_handles.restype = ctypes.c_int64
            gc.collect()
            before = rt.standin_live_handles()
            for _ in range(3):
                record("shapefile", lambda: t.Drivers.shapefile)
            gc.collect()
            outcomes["leaked"] = rt.standin_live_handles() - before
            print(json.dumps(outcomes))
        """)
        interop = BY_NAME["ShapefileDriver"].interop
        probes = support.fresh_outcomes(code, "%s::get_CanOpenLayers" % interop)
        self.assertEqual(probes["shapefile"][0], "TypeError")
        self.assertEqual(probes["leaked"], 0)

    def test_a_failed_layer_table_fails_the_wrap_after_the_call(self):
        code = PRELUDE + textwrap.dedent("""
            import ctypes, os
            rt = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
            rt.standin_live_handles.restype = ctypes.c_int64
            driver = t.Drivers.shapefile
            gc.collect()
            before = rt.standin_live_handles()
            record("create", lambda: driver.create_layer("a.shp", None))
            record("open", lambda: driver.open_layer("a.shp", None))
            record("create_lent", lambda: driver.create_layer("b.shp"))
            gc.collect()
            outcomes["leaked"] = rt.standin_live_handles() - before
            print(json.dumps(outcomes))
        """)
        probes = support.fresh_outcomes(code, "%s::get_Count" % VECTOR_LAYER)
        base = ["TypeError", MISSING_FORMAT % (VECTOR_LAYER, "get_Count"), None]
        self.assertEqual(probes["create"], base)
        self.assertEqual(probes["open"], base)
        self.assertEqual(probes["create_lent"], base)
        self.assertEqual(probes["leaked"], 0)


    def test_a_failed_options_table_is_the_entry_of_its_attempt(self):
        options = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_Shapefile.PxrCs_Shapefil_8B74E83D"
        code = PRELUDE + textwrap.dedent("""
            try:
                t.Drivers.shapefile.open_layer("a.shp", t.Drivers.gpx)
            except TypeError as error:
                outcomes["messages"] = error.args[0]
            record("driver", lambda: t.Drivers.shapefile)
            print(json.dumps(outcomes))
        """)
        probes = support.fresh_outcomes(code, "%s::btp_IsAssignable" % options)
        messages = probes["messages"]
        self.assertEqual(len(messages), 6)
        self.assertEqual(messages[0], MISSING_FORMAT % (options, "btp_IsAssignable"))
        self.assertEqual(messages[5], "can't build DriverOptions value from 'velmora.terrik.formats.gpx.GpxDriver'")
        # The driver's own status does not ask its options class.
        self.assertEqual(probes["driver"][0], "ok")


class ConversionFailureTest(support.HandleBalance):
    """A .NET exception inside btp_IsAssignable while an argument converts
    fails the call; the walk tries no later attempt, and no list is made."""

    @classmethod
    def setUpClass(cls):
        super(ConversionFailureTest, cls).setUpClass()
        global terrik, mirrant, runtime
        terrik, _, mirrant, runtime = support.package_modules()

    def setUp(self):
        self.path = terrik.AbstractPath.from_local_path("/data/roads")
        # A reference-class wrapper of another class: the DriverOptions
        # converter asks .NET whether it is assignable.
        self.foreign = terrik.FileDriver._reinterpret_obj(
            mirrant.Object(runtime.standin_new_object(b"Velmora.Terrik.FileDriver")))
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()
        del self.path, self.foreign
        super(ConversionFailureTest, self).tearDown()

    def raise_in_assignable(self):
        runtime.standin_set_raise(DRIVER_OPTIONS.encode(), b"btp_IsAssignable",
                                  b"System.InvalidOperationException", b"assignability unknown")

    def test_without_a_failure_the_walk_lists_every_refusal(self):
        d = terrik.Drivers.shapefile
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            d.open_layer(self.path, self.foreign)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 6)
        self.assertEqual(messages[1], "can't build DriverOptions value from 'velmora.terrik.FileDriver'")
        del d

    def test_own_overload_conversion_failure_ends_the_walk(self):
        self.raise_in_assignable()
        d = terrik.Drivers.shapefile
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError) as caught:
            d.open_layer(self.path, self.foreign)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): assignability unknown")
        # Asked once (own overload 2); own overload 3 and the attempts
        # FileDriver lends never ran.
        self.assertEqual(support.delegates_called(DRIVER_OPTIONS), ["btp_IsAssignable"])
        self.assertEqual(calls_to(BY_NAME["ShapefileDriver"].interop) + calls_to(FILE_DRIVER), [])
        del d

    def test_a_lent_attempt_conversion_failure_ends_the_walk(self):
        self.raise_in_assignable()
        d = terrik.Drivers.gpx
        runtime.standin_journal_clear()
        with self.assertRaises(RuntimeError):
            d.open_layer("a.gpx", self.foreign)
        self.assertEqual(support.delegates_called(DRIVER_OPTIONS), ["btp_IsAssignable"])
        self.assertEqual(calls_to(FILE_DRIVER), [])
        del d

    def test_a_member_of_plain_overloads_ends_the_same_way(self):
        # Dataset.open: its own overloads only.
        self.raise_in_assignable()
        with self.assertRaises(RuntimeError):
            terrik.Dataset.open("a.gpkg", None, self.foreign)
        self.assertEqual(support.delegates_called(DRIVER_OPTIONS), ["btp_IsAssignable"])


if __name__ == "__main__":
    unittest.main()
