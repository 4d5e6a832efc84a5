"""The module velmora.terrik.projections: its attributes and their order, its
markers and TypeRegistry names, its Projection beside the spatialreferencing
one, and, each in a fresh interpreter, every step of its initialisation
failing and the tables of its types failing to bind."""
import json
import textwrap
import unittest

import support
from support import MISSING_FORMAT
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
projections = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.projections"
M = MODULE + "."
TYPES = ("EllipsoidProperties", "Projection", "ProjectionException", "ProjectionParameters")
ENUM = "ProjectionMethodIdentifier"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Projections."
PROJECTION = PREFIX + "PxrCs_Projecti_0E07B4EC"
PARAMETERS = PREFIX + "PxrCs_Projecti_8C460640"
ELLIPSOID = PREFIX + "PxrCs_Ellipsoi_67A79801"
EXCEPTION = PREFIX + "PxrCs_Projecti_31857B3E"
METHOD_ID = PREFIX + "PxrCs_Projecti_BA1572A3"
REFERENCED = "one or more refereced type is not initialized"
STANDARD = {"__name__", "__doc__", "__package__", "__loader__", "__spec__"}


def setUpModule():
    global terrik, projections, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    projections = terrik.projections


def round_trip(wrapper):
    """The wrapper handed to .NET as an object and read back: wrapped as the
    class registered for its runtime type."""
    attribute = terrik.FeatureAttribute("holder", terrik.AttributeDataType.STRING)
    attribute.default_value = wrapper
    return attribute.default_value


class ModuleTest(support.HandleBalance):

    def test_package_and_no_path(self):
        self.assertEqual(projections.__package__, "velmora.terrik")
        self.assertFalse(hasattr(projections, "__path__"))
        self.assertEqual(projections.__name__, MODULE)

    def test_exactly_its_five_names_in_order(self):
        names = [name for name in vars(projections) if name not in STANDARD]
        # The enumeration is added before the types.
        self.assertEqual(names, [ENUM] + list(TYPES))

    def test_types_and_markers(self):
        for name in TYPES:
            with self.subTest(name=name):
                cls = getattr(projections, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (object,))
                own = vars(cls)
                self.assertIs(own["_velmora_clr_host"], None)
                self.assertIs(own["_velmora_clr_castable_obj"], None)
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertNotIn(key, own)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                self.assertFalse(hasattr(cls, "__enter__"))
                self.assertFalse(hasattr(cls, "__len__"))

    def test_registered_under_their_net_names(self):
        made = {
            "EllipsoidProperties": projections.EllipsoidProperties(1.0, 2.0),
            "Projection": projections.Projection.create(projections.ProjectionMethodIdentifier.BONNE, None),
            "ProjectionException": projections.ProjectionException(),
            "ProjectionParameters": projections.ProjectionParameters(),
        }
        for name, wrapper in made.items():
            with self.subTest(name=name):
                back = round_trip(wrapper)
                self.assertIs(type(back), getattr(projections, name))
                self.assertEqual(support.net_type(back), "Velmora.Terrik.Projections." + name)


class TwoProjectionsTest(support.HandleBalance):
    """velmora.terrik.projections.Projection and the Projection of
    velmora.terrik.spatialreferencing are unrelated types."""

    def setUp(self):
        self.other = terrik.spatialreferencing.Projection
        # The first delegate of a module defines its types in the stand-in.
        self.other._type_of()
        handle = runtime.standin_new_object(b"Velmora.Terrik.SpatialReferencing.Projection")
        self.theirs = self.other._reinterpret_obj(mirrant.Object(handle))
        self.ours = projections.Projection.create(projections.ProjectionMethodIdentifier.KROVAK, None)

    def tearDown(self):
        del self.theirs, self.ours
        super(TwoProjectionsTest, self).tearDown()

    def test_distinct_types_of_two_modules(self):
        self.assertIsNot(projections.Projection, self.other)
        self.assertEqual(self.other.__module__, "velmora.terrik.spatialreferencing")
        self.assertEqual(projections.Projection.__module__, MODULE)
        self.assertFalse(issubclass(projections.Projection, self.other))
        self.assertFalse(issubclass(self.other, projections.Projection))
        self.assertFalse(hasattr(self.other, "to_projected"))

    def test_each_registered_under_its_own_name(self):
        for wrapper, cls, dotnet in ((self.ours, projections.Projection, "Velmora.Terrik.Projections.Projection"),
                                     (self.theirs, self.other, "Velmora.Terrik.SpatialReferencing.Projection")):
            with self.subTest(dotnet=dotnet):
                back = round_trip(wrapper)
                self.assertIs(type(back), cls)
                self.assertEqual(support.net_type(back), dotnet)

    def test_each_refuses_the_other(self):
        self.assertIs(projections.Projection._is_assignable(self.theirs), False)
        self.assertIs(self.other._is_assignable(self.ours), False)
        with self.assertRaises(TypeError) as caught:
            projections.Projection._reinterpret_obj(self.theirs)
        self.assertEqual(str(caught.exception), "_reinterpret_obj() expects a .Net Object argument, got a "
                                                "velmora.terrik.spatialreferencing.Projection object")
        # The method descriptors take their own class's wrappers only.
        with self.assertRaises(TypeError):
            projections.Projection.to_projected(self.theirs, 1.0, 2.0, [], [])


STEPS = [
    (MODULE + ":-1003", module_init_text(-1003, MODULE)),
    # Readied in their order, before the enumeration is built.
    (MODULE + ":-1015", type_init_text(-1015, M + "EllipsoidProperties")),
    (MODULE + ":-1015@" + M + "Projection", type_init_text(-1015, M + "Projection")),
    (MODULE + ":-1015@" + M + "ProjectionParameters", type_init_text(-1015, M + "ProjectionParameters")),
    (MODULE + ":-1013", type_init_text(-1013, M + ENUM)),
    # The enumeration is the first object added.
    (MODULE + ":-1014", type_init_text(-1014, MODULE, M + ENUM)),
    (MODULE + ":-1014@" + M + "ProjectionException", type_init_text(-1014, MODULE, M + "ProjectionException")),
    (MODULE + ":-1016", type_init_text(-1016, M + "EllipsoidProperties")),
    (MODULE + ":-1016@" + M + "ProjectionParameters", type_init_text(-1016, M + "ProjectionParameters")),
    (MODULE + ":-1021@" + M + "EllipsoidProperties", type_init_text(-1021, M + "EllipsoidProperties")),
    (MODULE + ":-1021@" + M + "Projection", type_init_text(-1021, M + "Projection")),
    (MODULE + ":-1022@__package__", module_init_text(-1022, MODULE)),
    ("velmora.terrik:-1002@" + MODULE, module_init_text(-1002, "velmora.terrik", MODULE)),
]


# What a successful import prints: the module's public names.
IMPORTED = ('"imported", sorted(n for n in vars(velmora.terrik.projections)'
            ' if not n.startswith("__"))')


class ModuleStepFailureTest(unittest.TestCase):

    def run_import(self, step):
        return support.import_with_failing_step(step, IMPORTED)

    def test_each_step_reports_its_code(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step), [ROOT_FAILURE, "ImportError", report, "True",
                                                         "RuntimeError"])

    def test_a_step_failing_without_an_error_is_reported_alone(self):
        step = MODULE + ":-1014@" + M + "Projection:noexc"
        self.assertEqual(self.run_import(step), [ROOT_FAILURE, "ImportError",
                                                 type_init_text(-1014, MODULE, M + "Projection"), "True", "NoneType"])

    def test_a_failure_inside_the_enumeration_is_its_build_failing(self):
        lines = self.run_import(MODULE + ":-1021@" + ENUM)
        self.assertEqual(lines[:3], [ROOT_FAILURE, "ImportError", type_init_text(-1013, M + ENUM)])

    def test_steps_this_module_does_not_have(self):
        # No interface sets, no __path__.
        for step in (MODULE + ":-1017", MODULE + ":-1018", MODULE + ":-1022@__path__"):
            with self.subTest(step=step):
                self.assertEqual(self.run_import(step), ["imported " + str(sorted((ENUM,) + TYPES))])


CHILD_PRELUDE = textwrap.dedent("""
    import json
    import velmora.terrik
    from velmora import mirrant
    p = velmora.terrik.projections
    M = p.ProjectionMethodIdentifier
    """) + support.CHILD_OUTCOMES + textwrap.dedent("""
    def assign(target, name, value):
        setattr(target, name, value)
    """)


FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
PARAMETER_NAMES = ["EllipsoidProperties", "FalseEasting", "FalseNorthing", "LatitudeOfOrigin",
                   "LongitudeOfOrigin", "ScaleFactor", "LatitudeOfFirstStandardParallel",
                   "LatitudeOfSecondStandardParallel", "LatitudeOfPseudoStandardParallel", "Azimuth",
                   "RectifiedGridAngle", "HeightOfOrigin"]
# interop type -> its delegates in the order they are bound
BOUND = {
    PROJECTION: ["call_000_Create", "call_000_ToProjected", "call_000_ToGeographic"] + FAMILY,
    PARAMETERS: ["ctor_000_ProjectionParameters"]
                + [a + n for n in PARAMETER_NAMES for a in ("get_", "set_")] + FAMILY,
    ELLIPSOID: ["ctor_000_EllipsoidProperties", "get_IsValid", "get_IsSphere", "get_SemiMajorAxis",
                "get_SemiMinorAxis", "get_InverseFlattening", "get_FirstEccentricity",
                "get_FirstEccentricitySquared"] + FAMILY,
    EXCEPTION: ["ctor_000_ProjectionException", "ctor_001_ProjectionException"] + FAMILY,
    METHOD_ID: ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                "btp_IsAssignable", "btp_GetType"],
}


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = CHILD_PRELUDE + textwrap.dedent("""
            parameters = p.ProjectionParameters()
            p.Projection.create(M.BONNE, parameters)
            p.EllipsoidProperties(1.0, 2.0)
            p.ProjectionException()
            M.BONNE._as_uni_enum()
            """)
        support.assert_bound_in_order(self, code, BOUND)


class FailedTableTest(unittest.TestCase):

    def run_calls(self, missing, calls):
        code = CHILD_PRELUDE + textwrap.dedent(calls) + "\nprint(json.dumps(outcomes))\n"
        result = support.run_fresh(code, env={"VELMORA_STANDIN_MISSING": missing})
        self.assertEqual(result.returncode, 0, result)
        return json.loads(result.stdout.splitlines()[-1])

    def own(self, interop, delegate):
        return ["TypeError", MISSING_FORMAT % (interop, delegate), None]

    def test_a_failed_projection_table(self):
        out = self.run_calls(PROJECTION + "::call_000_ToGeographic", """
            record("create", lambda: p.Projection.create(M.BONNE, None))
            record("type_of", lambda: p.Projection._type_of())
            record("parameters", lambda: p.ProjectionParameters())
            record("ellipsoid", lambda: p.EllipsoidProperties(1.0, 2.0))
            record("exception", lambda: p.ProjectionException())
            record("member", lambda: M.BONNE._as_uni_enum())
            """)
        failure = self.own(PROJECTION, "call_000_ToGeographic")
        self.assertEqual(out["create"], failure)
        self.assertEqual(out["type_of"], failure)
        # It folds in no other type, nor do the others fold it in.
        self.assertEqual([out[k][0] for k in ("parameters", "ellipsoid", "exception", "member")], ["ok"] * 4)

    def test_a_failed_parameters_table(self):
        out = self.run_calls(PARAMETERS + "::set_HeightOfOrigin", """
            record("new", lambda: p.ProjectionParameters())
            record("create_none", lambda: p.Projection.create(M.BONNE, None))
            record("create_foreign", lambda: p.Projection.create(M.BONNE, p.ProjectionException()))
            record("create_int", lambda: p.Projection.create(M.BONNE, 1))
            """)
        failure = self.own(PARAMETERS, "set_HeightOfOrigin")
        self.assertEqual(out["new"], failure)
        self.assertEqual(out["create_none"], ["ok", "Projection"])
        self.assertEqual(out["create_foreign"], failure)
        self.assertEqual(out["create_int"], ["TypeError", "can't build ProjectionParameters value from 'int'", None])

    def test_a_failed_ellipsoid_table_fails_only_the_setter_given_a_foreign_wrapper(self):
        out = self.run_calls(ELLIPSOID + "::get_FirstEccentricitySquared", """
            parameters = p.ProjectionParameters()
            record("new", lambda: p.EllipsoidProperties(1.0, 2.0))
            record("set_none", lambda: assign(parameters, "ellipsoid_properties", None))
            record("get", lambda: parameters.ellipsoid_properties)
            record("set_foreign", lambda: assign(parameters, "ellipsoid_properties", p.ProjectionException()))
            record("set_int", lambda: assign(parameters, "ellipsoid_properties", 5))
            record("scale", lambda: assign(parameters, "scale_factor", 1.0))
            """)
        failure = self.own(ELLIPSOID, "get_FirstEccentricitySquared")
        self.assertEqual(out["new"], failure)
        self.assertEqual(out["set_none"], ["ok", "NoneType"])
        self.assertEqual(out["get"], ["ok", "NoneType"])
        self.assertEqual(out["set_foreign"], failure)
        self.assertEqual(out["set_int"], ["TypeError", "can't build EllipsoidProperties value from 'int'", None])
        self.assertEqual(out["scale"], ["ok", "NoneType"])

    def test_a_failed_exception_table(self):
        out = self.run_calls(EXCEPTION + "::ctor_001_ProjectionException", """
            record("plain", lambda: p.ProjectionException())
            record("cast", lambda: p.ProjectionException._is_assignable(None))
            record("projection", lambda: p.Projection.create(M.KROVAK, None))
            """)
        failure = self.own(EXCEPTION, "ctor_001_ProjectionException")
        self.assertEqual(out["plain"], failure)
        self.assertEqual(out["cast"], failure)
        self.assertEqual(out["projection"], ["ok", "Projection"])

    def test_a_failed_enumeration_table(self):
        out = self.run_calls(METHOD_ID + "::btp_GetType", """
            record("member", lambda: M.BONNE._as_uni_enum())
            record("create", lambda: p.Projection.create(M.BONNE, None))
            """)
        self.assertEqual(out["member"], self.own(METHOD_ID, "btp_GetType"))
        self.assertEqual(out["create"], ["ok", "Projection"])


if __name__ == "__main__":
    unittest.main()
