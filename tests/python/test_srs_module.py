"""The module velmora.terrik.spatialreferencing after its initialisation: its
six enumerations and 23 types in their order, their bases and markers, the
types without constructors, the TypeRegistry names (seen through objects of
each runtime type read from a .NET collection), and every step of the
initialisation failing in a fresh interpreter with its code and report."""
import ctypes
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
srs = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.spatialreferencing"
M = MODULE + "."
NET = "Velmora.Terrik.SpatialReferencing."

ENUMERATIONS = ["AxisDirection", "GeocentricAxisesOrder", "GeographicAxisesOrder", "ParameterType",
                "ProjectedAxisesOrder", "SpatialReferenceSystemType"]

IDENTIFIABLE = "IdentifiableObject"
SYSTEM = "SpatialReferenceSystem"
# name, Python base, has a public constructor
TYPES = (
    ("Axis", None, True),
    ("BursaWolfParameters", None, True),
    ("CompoundSpatialReferenceSystem", SYSTEM, False),
    ("Ellipsoid", IDENTIFIABLE, True),
    ("GeocentricSpatialReferenceSystem", SYSTEM, False),
    ("GeocentricSpatialReferenceSystemParameters", None, True),
    ("GeographicDatum", IDENTIFIABLE, True),
    ("GeographicSpatialReferenceSystem", SYSTEM, False),
    ("GeographicSpatialReferenceSystemParameters", None, True),
    ("IdentifiableObject", None, False),
    ("Identifier", None, True),
    ("LocalDatum", IDENTIFIABLE, True),
    ("LocalSpatialReferenceSystem", SYSTEM, False),
    ("PrimeMeridian", IDENTIFIABLE, True),
    ("ProjectedSpatialReferenceSystem", SYSTEM, False),
    ("ProjectedSpatialReferenceSystemParameters", None, True),
    ("Projection", IDENTIFIABLE, False),
    ("SpatialReferenceSystem", IDENTIFIABLE, False),
    ("SpatialReferenceSystemTransformation", None, True),
    ("TransformationException", None, True),
    ("Unit", IDENTIFIABLE, True),
    ("VerticalDatum", IDENTIFIABLE, True),
    ("VerticalSpatialReferenceSystem", SYSTEM, False),
)

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)


def setUpModule():
    global terrik, srs, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    srs = terrik.spatialreferencing


class ModuleTest(unittest.TestCase):

    def test_package_and_no_path(self):
        self.assertEqual(srs.__package__, "velmora.terrik")
        self.assertFalse(hasattr(srs, "__path__"))
        self.assertEqual(srs.__name__, MODULE)
        self.assertIsNone(srs.__doc__)

    def test_the_public_attributes_in_their_order(self):
        public = [name for name in vars(srs) if not name.startswith("__")]
        # The enumerations are added first, then the types in their order.
        self.assertEqual(public, ENUMERATIONS + [row[0] for row in TYPES])

    def test_enumerations_are_int_enums_of_the_module(self):
        import enum
        for name in ENUMERATIONS:
            with self.subTest(name=name):
                cls = getattr(srs, name)
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertEqual(cls.__name__, name)
                # Built in the module, so that repr and pickling name it.
                self.assertEqual(cls.__module__, MODULE)
                self.assertIs(vars(cls)["_velmora_clr_castable_obj"], Ellipsis)

    def test_bases_and_markers(self):
        for name, base, _ in TYPES:
            with self.subTest(name=name):
                cls = getattr(srs, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (getattr(srs, base) if base else object,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("_implicit_interfaces", own)

    def test_types_without_constructors(self):
        for name, _, constructors in TYPES:
            if constructors:
                continue
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    getattr(srs, name)()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_no_subclassing(self):
        for name, _, _ in TYPES:
            with self.subTest(name=name):
                with self.assertRaises(TypeError):
                    type("Derived", (getattr(srs, name),), {})

    def test_registered_under_their_net_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type.
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for name, _, _ in TYPES:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((NET + name).encode()))
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        for (name, _, _), item in zip(TYPES, wrapper):
            with self.subTest(name=name):
                self.assertIs(type(item), getattr(srs, name))
                self.assertEqual(support.net_type(item), NET + name)


# VELMORA_TEST_FAIL_MODULE_STEP -> the report of the failing step
STEPS = [
    (MODULE + ":-1003", module_init_text(-1003, MODULE)),
    (MODULE + ":-1015@" + M + "Axis", type_init_text(-1015, M + "Axis")),
    (MODULE + ":-1015@" + M + "VerticalSpatialReferenceSystem",
     type_init_text(-1015, M + "VerticalSpatialReferenceSystem")),
    (MODULE + ":-1014", type_init_text(-1014, MODULE, M + "AxisDirection")),
    (MODULE + ":-1014@" + M + "SpatialReferenceSystemType",
     type_init_text(-1014, MODULE, M + "SpatialReferenceSystemType")),
    (MODULE + ":-1014@" + M + "Axis", type_init_text(-1014, MODULE, M + "Axis")),
    (MODULE + ":-1014@" + M + "Projection", type_init_text(-1014, MODULE, M + "Projection")),
    (MODULE + ":-1016", type_init_text(-1016, M + "Axis")),
    (MODULE + ":-1016@" + M + "Unit", type_init_text(-1016, M + "Unit")),
    (MODULE + ":-1021@" + M + "IdentifiableObject", type_init_text(-1021, M + "IdentifiableObject")),
    # The fillers run right after their type is added: the first
    # class-or-instance method is the compound system's.
    (MODULE + ":-1020@web_mercator", type_init_text(-1020, M + "SpatialReferenceSystem", "web_mercator")),
    (MODULE + ":-1020@osgb_36_british_national_grid",
     type_init_text(-1020, M + "SpatialReferenceSystem", "osgb_36_british_national_grid")),
    (MODULE + ":-1020@is_equivalent", type_init_text(-1020, M + "CompoundSpatialReferenceSystem", "is_equivalent")),
    (MODULE + ":-1022@__package__", module_init_text(-1022, MODULE)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def run_import(self, step):
        return support.import_with_failing_step(step)

    def test_each_step(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_an_enumeration_builder_failing(self):
        for name in ("AxisDirection", "ProjectedAxisesOrder"):
            with self.subTest(name=name):
                step = MODULE + ":-1013@" + M + name
                self.assertEqual(self.run_import(step),
                                 [ROOT_FAILURE, "ImportError", type_init_text(-1013, M + name), "True",
                                  "RuntimeError"])


if __name__ == "__main__":
    unittest.main()
