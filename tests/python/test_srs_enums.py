"""The six enumerations of velmora.terrik.spatialreferencing: their members,
their class, the signed 32-bit values they cross with, the converters of
the members that take them, and the casting members over the stand-in's
enumeration delegates.  Failure scenarios run in a fresh interpreter."""
import enum
import unittest

import support
from support import MISSING_FORMAT
from support import calls_to, handle_of, journal

srs = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.spatialreferencing"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing."
AXIS = PREFIX + "PxrCs_Axis_5AAC0041"
PROJECTION = PREFIX + "PxrCs_Projecti_AC85C2D4"

# name -> (interop type name, members in declared order)
ENUMERATIONS = {
    "AxisDirection": (PREFIX + "PxrCs_AxisDire_1F91A695",
                      [("INVALID", 0), ("NORTH", 1), ("SOUTH", 2), ("EAST", 3), ("WEST", 4),
                       ("UP", 5), ("DOWN", 6), ("OTHER", 7)]),
    "GeocentricAxisesOrder": (PREFIX + "PxrCs_Geocentr_EB76104E",
                              [("INVALID", -1), ("XYZ", 0), ("XZY", 1), ("YXZ", 2), ("YZX", 3),
                               ("ZXY", 4), ("ZYX", 5)]),
    "GeographicAxisesOrder": (PREFIX + "PxrCs_Geograph_F1D00E31",
                              [("INVALID", -1), ("LONGITUDE_LATITUDE", 0), ("LATITUDE_LONGITUDE", 1)]),
    "ParameterType": (PREFIX + "PxrCs_Paramete_60EA9BC0",
                      [("OTHER", 0), ("LINEAR", 1), ("ANGULAR", 2)]),
    "ProjectedAxisesOrder": (PREFIX + "PxrCs_Projecte_1E6E14E9",
                             [("INVALID", -1), ("XY", 0), ("YX", 1)]),
    "SpatialReferenceSystemType": (PREFIX + "PxrCs_SpatialR_A5B937E3",
                                   [("UNKNOWN", 0), ("GEOGRAPHIC", 1), ("GEOCENTRIC", 2), ("PROJECTED", 3),
                                    ("VERTICAL", 4), ("LOCAL", 5)]),
}


def setUpModule():
    global srs, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    srs = terrik.spatialreferencing


def a_projection():
    handle = runtime.standin_new_object(b"Velmora.Terrik.SpatialReferencing.Projection")
    return srs.Projection._reinterpret_obj(mirrant.Object(handle))


class EnumerationClassTest(unittest.TestCase):

    def test_members_in_declared_order(self):
        for name, (_, members) in ENUMERATIONS.items():
            with self.subTest(enumeration=name):
                cls = getattr(srs, name)
                self.assertEqual([(m.name, m.value) for m in cls], members)

    def test_int_enums_of_the_module_with_the_castable_marker(self):
        for name in ENUMERATIONS:
            with self.subTest(enumeration=name):
                cls = getattr(srs, name)
                self.assertIs(vars(srs)[name], cls)
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertFalse(issubclass(cls, enum.IntFlag))
                self.assertEqual(cls.__module__, MODULE)
                self.assertIs(cls.__dict__["_velmora_clr_castable_obj"], Ellipsis)
                for member in ("_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable",
                               "_cast_from", "_as_uni_enum", "get_type"):
                    self.assertIn(member, cls.__dict__, member)

    def test_calling_the_class(self):
        self.assertIs(srs.AxisDirection(3), srs.AxisDirection.EAST)
        self.assertEqual(srs.AxisDirection.EAST, 3)
        self.assertIs(srs.GeographicAxisesOrder(-1), srs.GeographicAxisesOrder.INVALID)
        self.assertEqual(srs.AxisDirection.INVALID, 0)
        for cls, value in ((srs.AxisDirection, 8), (srs.ProjectedAxisesOrder, 2),
                           (srs.GeocentricAxisesOrder, -2)):
            with self.assertRaises(ValueError):
                cls(value)


class ConvertersTest(support.HandleBalance):
    """Every member that takes an enumeration accepts its members alone and
    hands .NET the signed 32-bit value."""

    def setUp(self):
        runtime.standin_journal_clear()

    def test_axis_direction_crosses_as_its_value(self):
        for member in srs.AxisDirection:
            axis = srs.Axis("a", member)
            self.assertIs(axis.direction, member)
        self.assertEqual(calls_to(AXIS)[-2:], ['ctor_000_Axis("a", 7)', "get_Direction(%d)" % handle_of(axis)])

    def test_axis_orders_cross_signed(self):
        for record, cls in ((srs.GeographicSpatialReferenceSystemParameters, srs.GeographicAxisesOrder),
                            (srs.GeocentricSpatialReferenceSystemParameters, srs.GeocentricAxisesOrder),
                            (srs.ProjectedSpatialReferenceSystemParameters, srs.ProjectedAxisesOrder)):
            with self.subTest(enumeration=cls.__name__):
                value = record()
                for member in cls:
                    value.axises_order = member
                    self.assertIs(value.axises_order, member)
                value.axises_order = cls.INVALID
                self.assertEqual(calls_to(PREFIX + {
                    "GeographicAxisesOrder": "PxrCs_Geograph_F41A808B",
                    "GeocentricAxisesOrder": "PxrCs_Geocentr_2EA77D01",
                    "ProjectedAxisesOrder": "PxrCs_Projecte_4319A97E"}[cls.__name__])[-1],
                    "set_AxisesOrder(%d, -1)" % handle_of(value))

    def test_plain_integers_none_and_other_enumerations_are_refused(self):
        projection = a_projection()
        records = {cls: cls() for cls in (srs.GeographicSpatialReferenceSystemParameters,
                                          srs.GeocentricSpatialReferenceSystemParameters,
                                          srs.ProjectedSpatialReferenceSystemParameters)}
        geographic = records[srs.GeographicSpatialReferenceSystemParameters]
        geocentric = records[srs.GeocentricSpatialReferenceSystemParameters]
        projected = records[srs.ProjectedSpatialReferenceSystemParameters]
        runtime.standin_journal_clear()
        cases = (
            ("AxisDirection", lambda v: srs.Axis("a", v)),
            ("ParameterType", lambda v: projection.get_parameter_value("x", v)),
            ("ParameterType", lambda v: projection.try_get_parameter_value("x", v)),
            ("GeographicAxisesOrder", lambda v: setattr(geographic, "axises_order", v)),
            ("GeocentricAxisesOrder", lambda v: setattr(geocentric, "axises_order", v)),
            ("ProjectedAxisesOrder", lambda v: setattr(projected, "axises_order", v)),
        )
        others = {"AxisDirection": srs.ParameterType.LINEAR, "ParameterType": srs.AxisDirection.NORTH,
                  "GeographicAxisesOrder": srs.GeocentricAxisesOrder.XYZ,
                  "GeocentricAxisesOrder": srs.GeographicAxisesOrder.LATITUDE_LONGITUDE,
                  "ProjectedAxisesOrder": srs.GeographicAxisesOrder.LATITUDE_LONGITUDE}
        for name, call in cases:
            for value, shown in ((1, "int"), (None, "NoneType"), (1.0, "float"), (True, "bool"),
                                 (others[name], type(others[name]).__name__)):
                with self.subTest(enumeration=name, value=value):
                    with self.assertRaises(TypeError) as caught:
                        call(value)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'" % (name, shown))
        self.assertEqual(journal(), [])
        del projection, records, geographic, geocentric, projected

    def test_a_member_value_no_member_has_coming_back_raises_value_error(self):
        value = srs.GeographicSpatialReferenceSystemParameters()
        runtime.standin_set_property_int(handle_of(value), b"AxisesOrder", 7)
        with self.assertRaises(ValueError):
            value.axises_order
        axis = srs.Axis("a", srs.AxisDirection.UP)
        runtime.standin_set_property_int(handle_of(axis), b"Direction", 8)
        with self.assertRaises(ValueError):
            axis.direction


class CastingMembersTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_as_uni_enum_and_reinterpret_obj_round_trip(self):
        for name, (interop_name, members) in ENUMERATIONS.items():
            with self.subTest(enumeration=name):
                cls = getattr(srs, name)
                member = cls[members[0][0]]
                runtime.standin_journal_clear()
                boxed = member._as_uni_enum()
                self.assertIsInstance(boxed, mirrant.Enum)
                self.assertIs(cls._reinterpret_obj(boxed), member)
                self.assertEqual(calls_to(interop_name), [
                    "btp_AsUniEnum(%d, ptr)" % members[0][1], "btp_ReInterpretObj(%d, ptr)" % boxed.handle])
                del boxed

    def test_type_of_and_get_type(self):
        interop_name = ENUMERATIONS["ProjectedAxisesOrder"][0]
        for result in (srs.ProjectedAxisesOrder.INVALID.get_type(), srs.ProjectedAxisesOrder._type_of()):
            self.assertIsInstance(result, mirrant.Type)
        self.assertEqual(calls_to(interop_name), ["btp_GetType(-1, ptr)", "btp_TypeOf(ptr)"])

    def test_operands_that_are_no_wrapper(self):
        support.assert_enum_operands_refused(self, srs.SpatialReferenceSystemType,
                                             ENUMERATIONS["SpatialReferenceSystemType"][0])


class FreshInterpreterTest(unittest.TestCase):

    def test_a_failed_table_fails_the_casting_members_only(self):
        interop_name = ENUMERATIONS["AxisDirection"][0]
        result = support.run_fresh("""
            import velmora.terrik
            s = velmora.terrik.spatialreferencing
            D = s.AxisDirection
            for call in (lambda: D._type_of(), lambda: D._cast_to(None), lambda: D._cast_as(None),
                         lambda: D._is_assignable(None), lambda: D._reinterpret_obj(None),
                         lambda: D.UP._as_uni_enum(), lambda: D.UP.get_type()):
                try:
                    call()
                except TypeError as error:
                    print("TypeError:", error, error.__cause__)
                else:
                    print("no error")
            # As a value it still works, .NET included.
            axis = s.Axis("up", D(5))
            print(axis.direction is D.UP, D.UP._cast_from(None).status)
            """, env={"VELMORA_STANDIN_MISSING": interop_name + "::btp_AsUniEnum"})
        self.assertEqual(result.returncode, 0, result)
        message = MISSING_FORMAT % (interop_name, "btp_AsUniEnum")
        self.assertEqual(result.stdout.splitlines(),
                         ["TypeError: %s None" % message] * 7 + ["True 0"], result)

    def test_an_enumeration_that_cannot_be_built_fails_the_import(self):
        result = support.run_fresh("""
            try:
                import velmora.terrik
            except ImportError as error:
                print(error.__cause__)
            else:
                print("imported")
            """, env={"VELMORA_TEST_FAIL_MODULE_STEP": MODULE + ":-1013@" + MODULE + ".ParameterType"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(),
                         ["Type initialization internal error (-1013) <%s.ParameterType>" % MODULE], result)


if __name__ == "__main__":
    unittest.main()
