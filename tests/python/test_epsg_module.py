"""The module velmora.terrik.epsg after its initialisation: its fourteen types
in their order with their markers and TypeRegistry names, the class
EpsgDatabase (a static class: no constructor, casting members that never ask
.NET but `_type_of`), and, in fresh interpreters, every step of the module's
initialisation failing and EpsgDatabase with a table that cannot be bound."""
import sys
import unittest

import epsg_cases
import support
from support import ROOT_FAILURE, module_init_text, type_init_text, array_list_wrapper
from epsg_cases import CASTING_ORDER, MISSING_FORMAT
from support import journal

terrik = None
epsg = None
mirrant = None
interop = None
runtime = None

MODULE = "velmora.terrik.epsg"
DATABASE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Epsg.PxrCs_EpsgData_5878793B"

# short name, .NET full name, value type
TYPES = (
    ("CompoundCrsEntry", "Velmora.Terrik.Epsg.CompoundCrsEntry", False),
    ("EllipsoidEntry", "Velmora.Terrik.Epsg.EllipsoidEntry", True),
    ("EpsgDatabase", "Velmora.Terrik.Epsg.EpsgDatabase", False),
    ("GeocentricCrsEntry", "Velmora.Terrik.Epsg.GeocentricCrsEntry", False),
    ("GeographicCrsEntry", "Velmora.Terrik.Epsg.GeographicCrsEntry", False),
    ("GeographicDatumEntry", "Velmora.Terrik.Epsg.GeographicDatumEntry", False),
    ("PrimeMeridianEntry", "Velmora.Terrik.Epsg.PrimeMeridianEntry", True),
    ("ProjectedCrsEntry", "Velmora.Terrik.Epsg.ProjectedCrsEntry", False),
    ("ProjectionMethodEntry", "Velmora.Terrik.Epsg.ProjectionMethodEntry", True),
    ("ProjectionParameterValueEntry", "Velmora.Terrik.Epsg.ProjectionParameterValueEntry", True),
    ("ToWgs84Entry", "Velmora.Terrik.Epsg.ToWgs84Entry", False),
    ("UnitEntry", "Velmora.Terrik.Epsg.UnitEntry", True),
    ("VerticalCrsEntry", "Velmora.Terrik.Epsg.VerticalCrsEntry", False),
    ("VerticalDatumEntry", "Velmora.Terrik.Epsg.VerticalDatumEntry", True),
)

# A record of each class made by its factory, for the registry test.
SAMPLES = {
    "CompoundCrsEntry": lambda e: e.CompoundCrsEntry.create("c", 1, 2),
    "EllipsoidEntry": lambda e: e.EllipsoidEntry.create("WGS 84", 6378137.0, 298.257223563),
    "GeocentricCrsEntry": lambda e: e.GeocentricCrsEntry.create("g", 9001, 6326),
    "GeographicCrsEntry": lambda e: e.GeographicCrsEntry.create("WGS 84", 0, 6326, 9122, False, False),
    "GeographicDatumEntry": lambda e: e.GeographicDatumEntry.create("d", 7030, 8901),
    "PrimeMeridianEntry": lambda e: e.PrimeMeridianEntry.create("Greenwich", 0.0),
    "ProjectedCrsEntry": lambda e: e.ProjectedCrsEntry.create("p", 4326, 9001, 9807, 16033, "EN"),
    "ProjectionMethodEntry": lambda e: e.ProjectionMethodEntry.create("Transverse Mercator"),
    "ProjectionParameterValueEntry": lambda e: e.ProjectionParameterValueEntry.create(8801, 0.0),
    "ToWgs84Entry": lambda e: e.ToWgs84Entry.create(1, 2, 3, 0, 0, 0, 1),
    "UnitEntry": lambda e: e.UnitEntry.create("metre", 1.0),
    "VerticalCrsEntry": lambda e: e.VerticalCrsEntry.create("v", 9001, 5100, True),
    "VerticalDatumEntry": lambda e: e.VerticalDatumEntry.create("Mean Sea Level"),
}


def setUpModule():
    global terrik, epsg, mirrant, interop, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    epsg = terrik.epsg


class ModuleTest(unittest.TestCase):

    def test_a_leaf_reached_only_through_its_parent(self):
        self.assertIs(terrik.epsg, epsg)
        self.assertEqual(epsg.__name__, MODULE)
        self.assertEqual(epsg.__package__, "velmora.terrik")
        self.assertFalse(hasattr(epsg, "__path__"))
        self.assertIsNone(epsg.__doc__)
        self.assertNotIn(MODULE, sys.modules)

    def test_exactly_the_fourteen_types_in_their_order(self):
        public = [name for name in vars(epsg) if not name.startswith("__")]
        self.assertEqual(public, [row[0] for row in TYPES])
        for name, _, _ in TYPES:
            cls = getattr(epsg, name)
            self.assertIsInstance(cls, type)
            self.assertEqual(cls.__name__, name)
            self.assertEqual(cls.__module__, MODULE)
            self.assertEqual(cls.__bases__, (object,))

    def test_markers(self):
        for name, _, value_type in TYPES:
            with self.subTest(name=name):
                own = vars(getattr(epsg, name))
                self.assertIs(own["_velmora_clr_host"], Ellipsis if value_type else None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertNotIn(key, own)

    def test_no_type_is_subclassable_a_context_manager_or_a_sequence(self):
        for name, _, _ in TYPES:
            with self.subTest(name=name):
                cls = getattr(epsg, name)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                for member in ("__enter__", "__exit__", "__len__", "__iter__", "__getitem__"):
                    self.assertFalse(hasattr(cls, member), member)

    def test_no_converter_or_wrap_crosses_to_other_modules(self):
        # Nothing else takes these types: the records leave only through
        # object-typed reads, as the class registered for the runtime type.
        for name, dotnet, _ in TYPES:
            if name == "EpsgDatabase":
                continue
            with self.subTest(name=name):
                items = array_list_wrapper()
                record = SAMPLES[name](epsg)
                items.append(record)
                item = items[0]
                self.assertIs(type(item), getattr(epsg, name))
                self.assertEqual(support.net_type(item), dotnet)

    def test_the_initialisation_binds_no_delegate(self):
        result = support.run_fresh("""
            import velmora.terrik
            """, env={"VELMORA_STANDIN_MISSING": DATABASE + "::btp_TypeOf"})
        self.assertEqual(result.returncode, 0, result)


class EpsgDatabaseTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_no_constructor(self):
        for args, kwargs in (((), {}), ((1,), {}), ((), {"name": "x"})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    epsg.EpsgDatabase(*args, **kwargs)
                self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertEqual(journal(), [])

    def test_only_the_casting_members_in_their_order(self):
        own = [name for name in vars(epsg.EpsgDatabase)
               if not name.startswith("__") and not name.startswith("_velmora")]
        self.assertEqual(own, CASTING_ORDER)
        for name in CASTING_ORDER[1:]:
            if name != "_cast_from":
                self.assertIsInstance(vars(epsg.EpsgDatabase)[name], staticmethod, name)

    def test_type_of_asks_its_one_delegate(self):
        result = epsg.EpsgDatabase._type_of()
        self.assertIsInstance(result, mirrant.Type)
        self.assertEqual(runtime.standin_type_name_of(result.handle), b"System.RuntimeType")
        self.assertEqual(support.calls_to(DATABASE), ["btp_TypeOf(ptr)"])

    def test_casts_never_succeed_and_never_ask(self):
        Database = epsg.EpsgDatabase
        wrappers = [array_list_wrapper(), epsg.UnitEntry("metre", 1.0), epsg.GeographicCrsEntry()]
        runtime.standin_journal_clear()
        for operand in [None, 5, "text", Database] + wrappers:
            with self.subTest(operand=type(operand).__name__):
                for member in (Database._cast_to, Database._cast_as):
                    result = member(operand)
                    self.assertEqual((result.status, result.value), (0, None))
                self.assertIs(Database._is_assignable(operand), False)
        self.assertEqual(journal(), [])

    def test_reinterpret_obj_always_refuses(self):
        for operand, name in ((5, "int"), (None, "NoneType"),
                              (mirrant.Object(0), "velmora.mirrant.Object"),
                              (epsg.UnitEntry(), MODULE + ".UnitEntry")):
            with self.subTest(operand=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    epsg.EpsgDatabase._reinterpret_obj(operand)
                self.assertEqual(str(caught.exception),
                                 "cannot convert from  '%s' to 'velmora.terrik.epsg.EpsgDatabase'" % name)
                self.assertEqual(journal(), [])

    def test_an_instance_made_by_new_alone(self):
        # The only way to an instance: its handle is 0.
        instance = epsg.EpsgDatabase.__new__(epsg.EpsgDatabase)
        result = instance._cast_from(instance)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(instance._is_assignable(instance), False)
        with self.assertRaises(RuntimeError) as caught:
            instance.get_type()
        self.assertIn("System.NullReferenceException", str(caught.exception))
        del instance


class EpsgDatabaseFailedTableTest(unittest.TestCase):

    def test_a_missing_type_of_fails_the_members_that_check(self):
        out = epsg_cases.run_child(self, """
            D = e.EpsgDatabase
            record("new", lambda: D())
            record("type_of", lambda: D._type_of())
            record("again", lambda: D._type_of())
            record("cast_to", lambda: D._cast_to(None))
            record("cast_as", lambda: D._cast_as(None))
            record("is_assignable", lambda: D._is_assignable(5))
            record("reinterpret", lambda: D._reinterpret_obj(5))
            record("entry", lambda: e.UnitEntry("metre", 1.0))
            """, env={"VELMORA_STANDIN_MISSING": DATABASE + "::btp_TypeOf"})
        message = MISSING_FORMAT % (DATABASE, "btp_TypeOf")
        # Its own table only: the binding message, never the chained one.
        for name in ("new", "type_of", "again"):
            self.assertEqual(out[name], ["TypeError", message, None], name)
        self.assertEqual(out["cast_to"], ["ok", 0, None])
        self.assertEqual(out["cast_as"], ["ok", 0, None])
        self.assertEqual(out["is_assignable"], ["ok", "bool"])
        self.assertEqual(out["reinterpret"][:2],
                         ["TypeError", "cannot convert from  'int' to 'velmora.terrik.epsg.EpsgDatabase'"])
        self.assertEqual(out["entry"], ["ok", "UnitEntry"])


E = MODULE + "."


# VELMORA_TEST_FAIL_MODULE_STEP -> the report of the failing step
EPSG_STEPS = [
    (MODULE + ":-1003", module_init_text(-1003, MODULE)),
    (MODULE + ":-1015", type_init_text(-1015, E + "CompoundCrsEntry")),
    (MODULE + ":-1015@" + E + "EpsgDatabase", type_init_text(-1015, E + "EpsgDatabase")),
    (MODULE + ":-1015@" + E + "VerticalDatumEntry", type_init_text(-1015, E + "VerticalDatumEntry")),
    # The types are marked and added in their order, CompoundCrsEntry first.
    (MODULE + ":-1016", type_init_text(-1016, E + "CompoundCrsEntry")),
    (MODULE + ":-1016@" + E + "EllipsoidEntry", type_init_text(-1016, E + "EllipsoidEntry")),
    (MODULE + ":-1021", type_init_text(-1021, E + "CompoundCrsEntry")),
    (MODULE + ":-1021@" + E + "UnitEntry", type_init_text(-1021, E + "UnitEntry")),
    (MODULE + ":-1014", type_init_text(-1014, MODULE, E + "CompoundCrsEntry")),
    (MODULE + ":-1014@" + E + "EpsgDatabase", type_init_text(-1014, MODULE, E + "EpsgDatabase")),
    (MODULE + ":-1014@" + E + "VerticalDatumEntry", type_init_text(-1014, MODULE, E + "VerticalDatumEntry")),
    (MODULE + ":-1022@__package__", module_init_text(-1022, MODULE)),
]


# What a successful import prints: the module's last public name.
IMPORTED = '"imported", [n for n in vars(velmora.terrik.epsg) if not n.startswith("__")][-1]'


class ModuleStepFailureTest(unittest.TestCase):

    def run_import(self, step):
        return support.import_with_failing_step(step, IMPORTED)

    def test_each_step_fails_with_its_code_chained_to_the_error(self):
        for step, report in EPSG_STEPS:
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_a_step_failing_without_an_error_is_reported_alone(self):
        self.assertEqual(self.run_import(MODULE + ":-1014@" + E + "UnitEntry:noexc"),
                         [ROOT_FAILURE, "ImportError", type_init_text(-1014, MODULE, E + "UnitEntry"),
                          "True", "NoneType"])

    def test_steps_the_module_does_not_have(self):
        # No interface sets, no static attributes, no enumerations, no
        # __path__: nothing to fail.
        for step in (MODULE + ":-1017", MODULE + ":-1018", MODULE + ":-1020", MODULE + ":-1013",
                     MODULE + ":-1022@__path__"):
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step), ["imported VerticalDatumEntry"])


if __name__ == "__main__":
    unittest.main()
