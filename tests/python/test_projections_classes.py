"""The classes of velmora.terrik.projections against the stand-in interop
assembly: Projection (the static factory, the two point conversions with
their out-lists), ProjectionParameters (plain and nullable doubles, the
ellipsoid record and its inline conversion), EllipsoidProperties (read-only
values), ProjectionException (two constructors, no Python exception) and
the enumeration ProjectionMethodIdentifier.

The stand-in keeps what it is given: a projection holds its method and its
parameters, and the conversions add (or take away) the false easting and
northing of those parameters; without parameters they hand the ref values
back unchanged and answer False."""
import ctypes
import unittest

import support
from support import calls_to, delegates_called, handle_of, net_type, overload_messages

terrik = None
projections = None
interop = None
mirrant = None
runtime = None

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Projections."
PROJECTION = PREFIX + "PxrCs_Projecti_0E07B4EC"
PARAMETERS = PREFIX + "PxrCs_Projecti_8C460640"
ELLIPSOID = PREFIX + "PxrCs_Ellipsoi_67A79801"
EXCEPTION = PREFIX + "PxrCs_Projecti_31857B3E"
METHOD_ID = PREFIX + "PxrCs_Projecti_BA1572A3"
NUMERIC = "numeric argument expected, got '%s'"
OUT_LIST = "argument should be empty list or list contains default value, not '%s'"
NO_CONSTRUCTOR = "type has no available constructor"

EXTRA_PROTOTYPES = (
    ("standin_property_text", ctypes.c_char_p, [ctypes.c_int64, ctypes.c_char_p]),
)

# Python name, .NET name, nullable
PARAMETER_PROPERTIES = (
    ("false_easting", "FalseEasting", False),
    ("false_northing", "FalseNorthing", False),
    ("latitude_of_origin", "LatitudeOfOrigin", False),
    ("longitude_of_origin", "LongitudeOfOrigin", False),
    ("scale_factor", "ScaleFactor", True),
    ("latitude_of_first_standard_parallel", "LatitudeOfFirstStandardParallel", True),
    ("latitude_of_second_standard_parallel", "LatitudeOfSecondStandardParallel", True),
    ("latitude_of_pseudo_standard_parallel", "LatitudeOfPseudoStandardParallel", True),
    ("azimuth", "Azimuth", True),
    ("rectified_grid_angle", "RectifiedGridAngle", True),
    ("height_of_origin", "HeightOfOrigin", False),
)

METHODS = (
    (0, "INVALID"), (1, "CYLINDRICAL_EQUAL_AREA"), (2, "BONNE"), (3, "CASSINI_SOLDNER"),
    (4, "NEW_ZEALAND_MAP_GRID"), (5, "TRANSVERSE_MERCATOR"), (6, "TRANSVERSE_MERCATOR_SOUTH_ORIENTED"),
    (7, "MERCATOR_ONE_STANDARD_PARALLEL"), (8, "MERCATOR_TWO_STANDARD_PARALLELS"),
    (9, "OBLIQUE_STEREOGRAPHIC"), (10, "STEREOGRAPHIC"), (11, "POLAR_STEREOGRAPHIC"),
    (12, "EQUIRECTANGULAR"), (13, "GNOMONIC"), (14, "ORTHOGRAPHIC"), (15, "LAMBERT_AZIMUTHAL_EQUAL_AREA"),
    (16, "AZIMUTHAL_EQUIDISTANT"), (17, "AZIMUTHAL_EQUIDISTANT_GUAM"), (18, "POLYCONIC"),
    (19, "ALBERS_CONIC_EQUAL_AREA"), (20, "LAMBERT_CONFORMAL_CONIC_ONE_STANDARD_PARALLEL"),
    (21, "LAMBERT_CONFORMAL_CONIC_TWO_STANDARD_PARALLELS"), (22, "LAMBERT_CONFORMAL_CONIC_BELGIUM"),
    (23, "HOTINE_OBLIQUE_MERCATOR"), (24, "HOTINE_OBLIQUE_MERCATOR_AZIMUTH_CENTER"), (25, "KROVAK"),
    (26, "TUNISIA_MINING_GRID"), (27, "COLOMBIA_URBAN"), (28, "PSEUDO_PLATE_CARREE"),
    (29, "GOOGLE_MERCATOR"), (30, "LABORDE_OBLIQUE_MERCATOR"), (31, "SWISS_OBLIQUE_CYLINDRICAL"),
)


def setUpModule():
    global terrik, projections, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    projections = terrik.projections


def clear():
    runtime.standin_journal_clear()


def property_text(wrapper, name):
    text = runtime.standin_property_text(handle_of(wrapper), name.encode())
    return None if text is None else text.decode()


def method(name):
    return getattr(projections.ProjectionMethodIdentifier, name)


def shifted_projection(false_easting=500000.0, false_northing=-100.0):
    parameters = projections.ProjectionParameters()
    parameters.false_easting = false_easting
    parameters.false_northing = false_northing
    return projections.Projection.create(method("TRANSVERSE_MERCATOR"), parameters)


class ProjectionCreateTest(support.HandleBalance):

    def setUp(self):
        self.parameters = projections.ProjectionParameters()
        clear()

    def tearDown(self):
        del self.parameters
        super(ProjectionCreateTest, self).tearDown()

    def test_create_answers_a_projection_holding_method_and_parameters(self):
        p = handle_of(self.parameters)
        created = projections.Projection.create(method("TRANSVERSE_MERCATOR"), self.parameters)
        self.assertIs(type(created), projections.Projection)
        self.assertEqual(net_type(created), "Velmora.Terrik.Projections.Projection")
        self.assertEqual(property_text(created, "ProjectionMethodId"), "5")
        self.assertEqual(property_text(created, "Parameters"),
                         "object:Velmora.Terrik.Projections.ProjectionParameters")
        clear()
        projections.Projection.create(projection_method_id=method("BONNE"), parameters=self.parameters)
        self.assertEqual(calls_to(PROJECTION), ["call_000_Create(2, %d)" % p])

    def test_none_parameters_pass_the_null_handle(self):
        created = projections.Projection.create(method("BONNE"), None)
        self.assertEqual(calls_to(PROJECTION), ["call_000_Create(2, 0)"])
        self.assertIs(type(created), projections.Projection)

    def test_a_null_handle_is_none(self):
        # The stand-in makes no projection for INVALID.
        self.assertIsNone(projections.Projection.create(method("INVALID"), self.parameters))
        self.assertEqual(delegates_called(PROJECTION), ["call_000_Create"])

    def test_create_is_static_and_also_reached_through_an_instance(self):
        created = projections.Projection.create(method("GNOMONIC"), None)
        again = created.create(method("KROVAK"), self.parameters)
        self.assertIs(type(again), projections.Projection)
        self.assertEqual(calls_to(PROJECTION)[-1], "call_000_Create(25, %d)" % handle_of(self.parameters))

    def test_refused_arguments(self):
        ellipsoid = projections.EllipsoidProperties(6378137.0, 298.257223563)
        clear()
        cases = (
            ((5, self.parameters), {}, "can't build ProjectionMethodIdentifier value from 'int'"),
            ((None, self.parameters), {}, "can't build ProjectionMethodIdentifier value from 'NoneType'"),
            ((method("BONNE"), 1), {}, "can't build ProjectionParameters value from 'int'"),
            ((method("BONNE"), ellipsoid), {}, "can't build ProjectionParameters value from "
                                                  "'velmora.terrik.projections.EllipsoidProperties'"),
        )
        for args, kwargs, text in cases:
            with self.subTest(args=args), self.assertRaises(TypeError) as caught:
                projections.Projection.create(*args, **kwargs)
            # One overload: the converter's own message, no overload list.
            self.assertEqual(caught.exception.args, (text,))
        # A foreign wrapper was asked about; nothing else reached .NET.
        self.assertEqual(delegates_called(PARAMETERS), ["btp_IsAssignable"])
        self.assertEqual(delegates_called(PROJECTION), [])
        for args, kwargs in (((method("BONNE"),), {}), ((), {"parameters": None}),
                             ((method("BONNE"), None), {"extra": 1})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                projections.Projection.create(*args, **kwargs)

    def test_a_plain_int_is_refused_while_the_member_of_it_is_taken(self):
        self.assertEqual(method("CYLINDRICAL_EQUAL_AREA"), 1)
        with self.assertRaises(TypeError):
            projections.Projection.create(1, self.parameters)
        created = projections.Projection.create(projections.ProjectionMethodIdentifier(1), self.parameters)
        self.assertIs(type(created), projections.Projection)

    def test_no_constructor_and_no_subclass(self):
        with self.assertRaises(TypeError) as caught:
            projections.Projection()
        self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)
        with self.assertRaises(TypeError):
            type("Derived", (projections.Projection,), {})

    def test_a_net_exception_is_the_runtime_error(self):
        runtime.standin_set_raise(PROJECTION.encode(), b"call_000_Create", b"System.ArgumentException",
                                  b"no such method")
        with self.assertRaises(RuntimeError) as caught:
            projections.Projection.create(method("BONNE"), self.parameters)
        self.assertIn("no such method", str(caught.exception))


class PointConversionTest(support.HandleBalance):

    def setUp(self):
        self.projection = shifted_projection()
        self.handle = handle_of(self.projection)
        clear()

    def tearDown(self):
        del self.projection
        super(PointConversionTest, self).tearDown()

    def test_empty_lists_receive_one_float_each(self):
        easting, northing = [], []
        self.assertIs(self.projection.to_projected(10.0, 50.0, easting, northing), True)
        self.assertEqual(calls_to(PROJECTION),
                         ["call_000_ToProjected(%d, 10.000000, 50.000000, 0.000000, ptr, 0.000000, ptr)"
                          % self.handle])
        self.assertEqual((easting, northing), ([500010.0], [-50.0]))
        self.assertTrue(all(type(v) is float for v in easting + northing))

    def test_element_zero_goes_in_and_is_replaced_alone(self):
        easting, northing = [1.0, "x"], [None]
        self.projection.to_projected(10.0, 50.0, easting, northing)
        self.assertEqual(calls_to(PROJECTION),
                         ["call_000_ToProjected(%d, 10.000000, 50.000000, 1.000000, ptr, 0.000000, ptr)"
                          % self.handle])
        self.assertEqual(easting, [500010.0, "x"])
        self.assertEqual(northing, [-50.0])

    def test_to_geographic_takes_its_own_keyword_order(self):
        longitude, latitude = [], [7]
        result = self.projection.to_geographic(latitude=latitude, longitude=longitude, easting=500001,
                                               northing=2)
        self.assertIs(result, True)
        self.assertEqual(calls_to(PROJECTION),
                         ["call_000_ToGeographic(%d, 500001.000000, 2.000000, 0.000000, ptr, 7.000000, ptr)"
                          % self.handle])
        self.assertEqual((longitude, latitude), ([1.0], [102.0]))

    def test_integers_are_taken_for_doubles(self):
        easting, northing = [0], [0]
        self.assertIs(self.projection.to_projected(10, 50, easting, northing), True)
        self.assertEqual((easting, northing), ([500010.0], [-50.0]))
        self.assertIs(type(easting[0]), float)

    def test_the_result_is_the_net_side_bool(self):
        unparameterised = projections.Projection.create(method("BONNE"), None)
        easting, northing = [3.5], []
        # Without parameters the stand-in answers False and hands the ref
        # values back as they came.
        self.assertIs(unparameterised.to_projected(10.0, 50.0, easting, northing), False)
        self.assertEqual((easting, northing), ([3.5], [0.0]))

    def test_refused_out_lists(self):
        for call in (self.projection.to_projected, self.projection.to_geographic):
            for bad, error, text in (
                    ((), TypeError, OUT_LIST % "tuple"),
                    ((1.0,), TypeError, OUT_LIST % "tuple"),
                    ("ab", TypeError, OUT_LIST % "str"),
                    (None, TypeError, OUT_LIST % "NoneType"),
                    (["x"], TypeError, NUMERIC % "str"),
            ):
                with self.subTest(bad=bad):
                    clear()
                    other = [4.0]
                    with self.assertRaises(error) as caught:
                        call(1.0, 2.0, bad, other)
                    self.assertEqual(str(caught.exception), text)
                    self.assertEqual(other, [4.0])
                    with self.assertRaises(error):
                        call(1.0, 2.0, [], bad)
                    self.assertEqual(calls_to(PROJECTION), [])

    def test_a_subclass_of_list_is_refused(self):
        class Items(list):
            pass
        with self.assertRaises(TypeError) as caught:
            self.projection.to_projected(1.0, 2.0, Items(), [])
        self.assertEqual(str(caught.exception), OUT_LIST % "Items")

    def test_refused_coordinates(self):
        for args, name in ((("1", 2.0, [], []), "str"), ((1.0, None, [], []), "NoneType")):
            with self.subTest(args=args), self.assertRaises(TypeError) as caught:
                self.projection.to_geographic(*args)
            self.assertEqual(str(caught.exception), NUMERIC % name)
        with self.assertRaises(TypeError):
            self.projection.to_projected(1.0, 2.0, [])

    def test_lists_are_unchanged_after_a_net_exception(self):
        for delegate, call in ((b"call_000_ToProjected", self.projection.to_projected),
                               (b"call_000_ToGeographic", self.projection.to_geographic)):
            with self.subTest(delegate=delegate):
                runtime.standin_set_raise(PROJECTION.encode(), delegate, b"System.InvalidOperationException",
                                          b"out of the zone")
                first, second = [], [2.5]
                with self.assertRaises(RuntimeError) as caught:
                    call(1.0, 2.0, first, second)
                self.assertIn("out of the zone", str(caught.exception))
                self.assertEqual((first, second), ([], [2.5]))
                runtime.standin_reset_rules()

    def test_the_conversions_round_trip(self):
        easting, northing = [], []
        self.projection.to_projected(13.25, 52.5, easting, northing)
        longitude, latitude = [], []
        self.projection.to_geographic(easting[0], northing[0], longitude, latitude)
        self.assertEqual((longitude, latitude), ([13.25], [52.5]))


class ProjectionParametersTest(support.HandleBalance):

    def setUp(self):
        self.parameters = projections.ProjectionParameters()
        self.handle = handle_of(self.parameters)
        clear()

    def tearDown(self):
        del self.parameters
        super(ProjectionParametersTest, self).tearDown()

    def test_constructor_takes_nothing(self):
        clear()
        made = projections.ProjectionParameters()
        self.assertEqual(delegates_called(PARAMETERS), ["ctor_000_ProjectionParameters"])
        self.assertEqual(net_type(made), "Velmora.Terrik.Projections.ProjectionParameters")
        for args, kwargs in (((1,), {}), ((), {"false_easting": 1.0})):
            with self.subTest(args=args, kwargs=kwargs), self.assertRaises(TypeError):
                projections.ProjectionParameters(*args, **kwargs)

    def test_a_fresh_record(self):
        for name, _, nullable in PARAMETER_PROPERTIES:
            with self.subTest(name=name):
                value = getattr(self.parameters, name)
                if nullable:
                    self.assertIsNone(value)
                else:
                    self.assertIs(type(value), float)
                    self.assertEqual(value, 0.0)
        self.assertIsNone(self.parameters.ellipsoid_properties)

    def test_each_property_reaches_its_own_delegates(self):
        for number, (name, dotnet, nullable) in enumerate(PARAMETER_PROPERTIES):
            with self.subTest(name=name):
                clear()
                setattr(self.parameters, name, number + 0.5)
                value = getattr(self.parameters, name)
                self.assertEqual(value, number + 0.5)
                self.assertIs(type(value), float)
                if nullable:
                    expected = ["set_%s(%d, 1, %f)" % (dotnet, self.handle, number + 0.5),
                                "get_%s(%d, ptr)" % (dotnet, self.handle)]
                else:
                    expected = ["set_%s(%d, %f)" % (dotnet, self.handle, number + 0.5),
                                "get_%s(%d)" % (dotnet, self.handle)]
                self.assertEqual(calls_to(PARAMETERS), expected)

    def test_nullable_values_pass_their_flag(self):
        for name, dotnet, nullable in PARAMETER_PROPERTIES:
            if not nullable:
                continue
            with self.subTest(name=name):
                clear()
                setattr(self.parameters, name, 1)
                self.assertEqual(getattr(self.parameters, name), 1.0)
                setattr(self.parameters, name, None)
                self.assertIsNone(getattr(self.parameters, name))
                self.assertEqual(calls_to(PARAMETERS),
                                 ["set_%s(%d, 1, 1.000000)" % (dotnet, self.handle),
                                  "get_%s(%d, ptr)" % (dotnet, self.handle),
                                  "set_%s(%d, 0, 0.000000)" % (dotnet, self.handle),
                                  "get_%s(%d, ptr)" % (dotnet, self.handle)])

    def test_refused_values_leave_the_record_alone(self):
        self.parameters.false_easting = 3.0
        self.parameters.scale_factor = 0.9996
        clear()
        for name, value in (("false_easting", "1"), ("false_easting", None), ("scale_factor", "1"),
                            ("height_of_origin", [1.0]), ("azimuth", b"x")):
            with self.subTest(name=name, value=value):
                before = getattr(self.parameters, name)
                with self.assertRaises(TypeError) as caught:
                    setattr(self.parameters, name, value)
                self.assertEqual(str(caught.exception), NUMERIC % type(value).__name__)
                self.assertEqual(getattr(self.parameters, name), before)
        self.assertFalse([c for c in delegates_called(PARAMETERS) if c.startswith("set_")])

    def test_properties_cannot_be_deleted(self):
        for name in ["ellipsoid_properties"] + [row[0] for row in PARAMETER_PROPERTIES]:
            with self.subTest(name=name):
                clear()
                with self.assertRaises(TypeError):
                    delattr(self.parameters, name)
                self.assertEqual(calls_to(PARAMETERS), [])

    def test_the_ellipsoid_record(self):
        ellipsoid = projections.EllipsoidProperties(6378137.0, 298.257223563)
        e = handle_of(ellipsoid)
        clear()
        self.parameters.ellipsoid_properties = ellipsoid
        held = self.parameters.ellipsoid_properties
        self.assertEqual(calls_to(PARAMETERS), ["set_EllipsoidProperties(%d, %d)" % (self.handle, e),
                                                "get_EllipsoidProperties(%d)" % self.handle])
        self.assertIs(type(held), projections.EllipsoidProperties)
        self.assertEqual(held.semi_major_axis, 6378137.0)
        self.assertNotEqual(handle_of(held), e)  # a handle of its own, to the same object
        clear()
        self.parameters.ellipsoid_properties = None
        self.assertEqual(calls_to(PARAMETERS), ["set_EllipsoidProperties(%d, 0)" % self.handle])
        self.assertIsNone(self.parameters.ellipsoid_properties)

    def test_the_ellipsoid_record_refuses_other_values(self):
        other = projections.ProjectionParameters()
        clear()
        for value, name in ((5, "int"), ("x", "str"), (mirrant.Object(0), "velmora.mirrant.Object"),
                            (other, "velmora.terrik.projections.ProjectionParameters")):
            with self.subTest(value=value), self.assertRaises(TypeError) as caught:
                self.parameters.ellipsoid_properties = value
            self.assertEqual(str(caught.exception), "can't build EllipsoidProperties value from '%s'" % name)
        # Only the class wrapper was asked about, by the ellipsoid's table.
        self.assertEqual(delegates_called(ELLIPSOID), ["btp_IsAssignable"])
        self.assertEqual([c for c in delegates_called(PARAMETERS) if c.startswith("set_")], [])

    def test_a_net_exception_in_a_setter(self):
        runtime.standin_set_raise(PARAMETERS.encode(), b"set_ScaleFactor", b"System.ArgumentException",
                                  b"scale")
        with self.assertRaises(RuntimeError) as caught:
            self.parameters.scale_factor = 2.0
        self.assertIn("scale", str(caught.exception))


class EllipsoidPropertiesTest(support.HandleBalance):

    def test_constructor(self):
        clear()
        made = [projections.EllipsoidProperties(6.5, 300.5), projections.EllipsoidProperties(6, 300),
                projections.EllipsoidProperties(inverse_flattening=300.0, semi_major_axis=6.0)]
        self.assertEqual(calls_to(ELLIPSOID), ["ctor_000_EllipsoidProperties(6.500000, 300.500000)",
                                               "ctor_000_EllipsoidProperties(6.000000, 300.000000)",
                                               "ctor_000_EllipsoidProperties(6.000000, 300.000000)"])
        self.assertEqual(net_type(made[0]), "Velmora.Terrik.Projections.EllipsoidProperties")
        for args in ((6.5,), (), (6.5, 300.0, 1.0)):
            with self.subTest(args=args), self.assertRaises(TypeError):
                projections.EllipsoidProperties(*args)
        with self.assertRaises(TypeError) as caught:
            projections.EllipsoidProperties("6", 300.0)
        self.assertEqual(str(caught.exception), NUMERIC % "str")

    def test_values_in_their_delegates(self):
        ellipsoid = projections.EllipsoidProperties(6378137.0, 298.257223563)
        h = handle_of(ellipsoid)
        f = 1 / 298.257223563
        expected = (
            ("is_valid", "IsValid", True),
            ("is_sphere", "IsSphere", False),
            ("semi_major_axis", "SemiMajorAxis", 6378137.0),
            ("semi_minor_axis", "SemiMinorAxis", 6378137.0 * (1 - f)),
            ("inverse_flattening", "InverseFlattening", 298.257223563),
            ("first_eccentricity", "FirstEccentricity", (f * (2 - f)) ** 0.5),
            ("first_eccentricity_squared", "FirstEccentricitySquared", f * (2 - f)),
        )
        for name, dotnet, value in expected:
            with self.subTest(name=name):
                clear()
                got = getattr(ellipsoid, name)
                self.assertEqual(calls_to(ELLIPSOID), ["get_%s(%d)" % (dotnet, h)])
                self.assertIs(type(got), type(value))
                self.assertAlmostEqual(got, value, places=9)

    def test_a_sphere(self):
        sphere = projections.EllipsoidProperties(6371000, 0)
        self.assertEqual((sphere.is_sphere, sphere.is_valid, sphere.semi_minor_axis), (True, True, 6371000.0))
        self.assertIs(projections.EllipsoidProperties(-1.0, 0.0).is_valid, False)

    def test_read_only(self):
        ellipsoid = projections.EllipsoidProperties(6.5, 300.5)
        for name in ("is_valid", "is_sphere", "semi_major_axis", "semi_minor_axis", "inverse_flattening",
                     "first_eccentricity", "first_eccentricity_squared"):
            with self.subTest(name=name), self.assertRaises(AttributeError):
                setattr(ellipsoid, name, 1.0)


class ProjectionExceptionTest(support.HandleBalance):

    def test_two_constructors(self):
        clear()
        made = [projections.ProjectionException(), projections.ProjectionException("text"),
                projections.ProjectionException(message=None), projections.ProjectionException(message="m")]
        self.assertEqual(calls_to(EXCEPTION), ["ctor_000_ProjectionException()",
                                               'ctor_001_ProjectionException("text")',
                                               "ctor_001_ProjectionException(null)",
                                               'ctor_001_ProjectionException("m")'])
        self.assertEqual(net_type(made[1]), "Velmora.Terrik.Projections.ProjectionException")

    def test_neither_overload_parses(self):
        with self.assertRaises(TypeError) as caught:
            projections.ProjectionException(1)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2, messages)
        self.assertEqual(messages[1], "can't build String from 'int'")

    def test_no_python_exception(self):
        self.assertFalse(issubclass(projections.ProjectionException, BaseException))
        with self.assertRaises(TypeError):
            raise projections.ProjectionException()


class CastingTest(support.HandleBalance):
    """The casting members answer with wrappers of their own class."""

    def test_reinterpret_and_cast(self):
        for cls, dotnet in ((projections.Projection, "Projection"),
                            (projections.ProjectionParameters, "ProjectionParameters"),
                            (projections.EllipsoidProperties, "EllipsoidProperties"),
                            (projections.ProjectionException, "ProjectionException")):
            with self.subTest(cls=cls.__name__):
                handle = runtime.standin_new_object(("Velmora.Terrik.Projections." + dotnet).encode())
                wrapper = cls._reinterpret_obj(mirrant.Object(handle))
                self.assertIs(type(wrapper), cls)
                self.assertIs(cls._is_assignable(wrapper), True)
                self.assertIs(type(cls._cast_to(wrapper).value), cls)
                self.assertIs(type(cls._cast_as(wrapper).value), cls)
                self.assertEqual(support.net_type(wrapper), "Velmora.Terrik.Projections." + dotnet)

    def test_other_classes_are_not_assignable(self):
        parameters = projections.ProjectionParameters()
        self.assertIs(projections.EllipsoidProperties._is_assignable(parameters), False)
        self.assertIs(projections.Projection._is_assignable(None), False)


class MethodIdentifierTest(unittest.TestCase):

    def test_members_in_order(self):
        enum_class = projections.ProjectionMethodIdentifier
        self.assertEqual([(m.value, m.name) for m in enum_class], list(METHODS))
        self.assertIs(enum_class(31), enum_class.SWISS_OBLIQUE_CYLINDRICAL)
        self.assertEqual(enum_class.INVALID, 0)

    def test_an_int_enum_of_this_module(self):
        import enum
        enum_class = projections.ProjectionMethodIdentifier
        self.assertTrue(issubclass(enum_class, enum.IntEnum))
        self.assertFalse(issubclass(enum_class, enum.IntFlag))
        self.assertEqual(enum_class.__name__, "ProjectionMethodIdentifier")
        self.assertEqual(enum_class.__module__, "velmora.terrik.projections")
        self.assertIs(vars(enum_class)["_velmora_clr_castable_obj"], Ellipsis)
        with self.assertRaises(ValueError):
            enum_class(32)

    def test_its_members_reach_its_own_table(self):
        enum_class = projections.ProjectionMethodIdentifier
        clear()
        enum_class.KROVAK._as_uni_enum()
        enum_class._type_of()
        self.assertEqual(delegates_called(METHOD_ID), ["btp_AsUniEnum", "btp_TypeOf"])


if __name__ == "__main__":
    unittest.main()
