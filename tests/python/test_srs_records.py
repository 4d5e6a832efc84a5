"""The three parameter records of velmora.terrik.spatialreferencing and its
Projection, against the stand-in: construction, every property's round
trip and refusals, the projected record's parameters, and Projection's
parameters, nullable lookup, equivalence and list of names."""
import ctypes
import unittest

import support
from support import calls_to, handle_of, journal

srs = None
terrik = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.spatialreferencing"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing."
GEOGRAPHIC = PREFIX + "PxrCs_Geograph_F41A808B"
GEOCENTRIC = PREFIX + "PxrCs_Geocentr_2EA77D01"
PROJECTED = PREFIX + "PxrCs_Projecte_4319A97E"
GEOGRAPHIC_SRS = PREFIX + "PxrCs_Geograph_C60371CF"
PROJECTION = PREFIX + "PxrCs_Projecti_AC85C2D4"


def setUpModule():
    global srs, terrik, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    srs = terrik.spatialreferencing
    support.declare(runtime, (
        ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
        ("standin_collection_add_str", None, [ctypes.c_int64, ctypes.c_char_p]),
        ("standin_set_property_object", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64])))


def reinterpreted(cls, dotnet):
    handle = runtime.standin_new_object(("Velmora.Terrik.SpatialReferencing." + dotnet).encode())
    return cls._reinterpret_obj(mirrant.Object(handle))


def values():
    """property -> (value factory, class it reads back as) for the object properties."""
    return {
        "datum": (lambda: srs.GeographicDatum.wgs84, srs.GeographicDatum),
        "prime_meridian": (lambda: srs.PrimeMeridian.greenwich, srs.PrimeMeridian),
        "angular_unit": (lambda: srs.Unit.degree, srs.Unit),
        "linear_unit": (lambda: srs.Unit.meter, srs.Unit),
        "longitude_axis": (lambda: srs.Axis("Lon", srs.AxisDirection.EAST), srs.Axis),
        "latitude_axis": (lambda: srs.Axis("Lat", srs.AxisDirection.NORTH), srs.Axis),
        "x_axis": (lambda: srs.Axis("X", srs.AxisDirection.EAST), srs.Axis),
        "y_axis": (lambda: srs.Axis("Y", srs.AxisDirection.NORTH), srs.Axis),
        "z_axis": (lambda: srs.Axis("Z", srs.AxisDirection.UP), srs.Axis),
        "projection_method_identifier": (lambda: srs.Identifier.epsg(9807), srs.Identifier),
        "base": (lambda: reinterpreted(srs.GeographicSpatialReferenceSystem, "GeographicSpatialReferenceSystem"),
                 srs.GeographicSpatialReferenceSystem),
    }


# record -> (interop name, object properties with their .NET names)
RECORDS = {
    "GeographicSpatialReferenceSystemParameters": (GEOGRAPHIC, [
        ("datum", "Datum"), ("prime_meridian", "PrimeMeridian"), ("angular_unit", "AngularUnit"),
        ("longitude_axis", "LongitudeAxis"), ("latitude_axis", "LatitudeAxis")]),
    "GeocentricSpatialReferenceSystemParameters": (GEOCENTRIC, [
        ("datum", "Datum"), ("prime_meridian", "PrimeMeridian"), ("linear_unit", "LinearUnit"),
        ("x_axis", "XAxis"), ("y_axis", "YAxis"), ("z_axis", "ZAxis")]),
    "ProjectedSpatialReferenceSystemParameters": (PROJECTED, [
        ("linear_unit", "LinearUnit"), ("base", "Base"), ("x_axis", "XAxis"), ("y_axis", "YAxis"),
        ("projection_method_identifier", "ProjectionMethodIdentifier")]),
}

REFUSED = {"datum": "GeographicDatum", "prime_meridian": "PrimeMeridian", "angular_unit": "Unit",
           "linear_unit": "Unit", "longitude_axis": "Axis", "latitude_axis": "Axis", "x_axis": "Axis",
           "y_axis": "Axis", "z_axis": "Axis", "projection_method_identifier": "Identifier",
           "base": "GeographicSpatialReferenceSystem"}


class RecordsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_construction_takes_no_argument(self):
        for name, (interop_name, _) in RECORDS.items():
            with self.subTest(record=name):
                cls = getattr(srs, name)
                self.assertEqual(cls.__bases__, (object,))
                runtime.standin_journal_clear()
                record = cls()
                self.assertEqual(calls_to(interop_name), ["ctor_000_%s()" % name])
                for args, kwargs in (((1,), {}), ((), {"name": "x"})):
                    with self.assertRaises(TypeError):
                        cls(*args, **kwargs)
                self.assertEqual(calls_to(interop_name), ["ctor_000_%s()" % name])
                del record

    def test_object_properties_round_trip_as_new_wrappers(self):
        made = values()
        for name, (interop_name, properties) in RECORDS.items():
            record = getattr(srs, name)()
            h = handle_of(record)
            for python, dotnet in properties:
                with self.subTest(record=name, property=python):
                    self.assertIsNone(getattr(record, python))
                    make, cls = made[python]
                    value = make()
                    hv = handle_of(value)
                    runtime.standin_journal_clear()
                    setattr(record, python, value)
                    back = getattr(record, python)
                    self.assertIs(type(back), cls)
                    self.assertIsNot(back, value)
                    self.assertTrue(back == value)
                    own = calls_to(interop_name)
                    self.assertEqual(own[:2], ["set_%s(%d, %d)" % (dotnet, h, hv), "get_%s(%d)" % (dotnet, h)])
                    setattr(record, python, None)
                    self.assertIsNone(getattr(record, python))
                    self.assertIn("set_%s(%d, 0)" % (dotnet, h), calls_to(interop_name))
                    with self.assertRaises(TypeError):
                        delattr(record, python)
                    del value, back

    def test_object_properties_refuse_other_values(self):
        unit = srs.Unit.meter
        axis = srs.Axis("a", srs.AxisDirection.UP)
        for name, (_, properties) in RECORDS.items():
            record = getattr(srs, name)()
            for python, _ in properties:
                wrong = axis if REFUSED[python] != "Axis" else unit
                for value, shown in ((wrong, "%s.%s" % (MODULE, type(wrong).__name__)), (5, "int"), ("x", "str")):
                    with self.subTest(record=name, property=python, value=shown):
                        with self.assertRaises(TypeError) as caught:
                            setattr(record, python, value)
                        self.assertEqual(str(caught.exception),
                                         "can't build %s value from '%s'" % (REFUSED[python], shown))
                self.assertIsNone(getattr(record, python))

    def test_the_base_asks_net_for_a_wrapper_declared_as_another_class(self):
        record = srs.ProjectedSpatialReferenceSystemParameters()
        base = reinterpreted(srs.GeographicSpatialReferenceSystem, "GeographicSpatialReferenceSystem")
        as_base = srs.SpatialReferenceSystem._cast_as(base).value
        self.assertIs(type(as_base), srs.SpatialReferenceSystem)
        runtime.standin_journal_clear()
        record.base = base
        self.assertEqual(calls_to(GEOGRAPHIC_SRS), [])
        record.base = as_base
        self.assertEqual(calls_to(GEOGRAPHIC_SRS), ["btp_IsAssignable(%d)" % handle_of(as_base)])
        self.assertTrue(record.base == base)

    def test_string_properties(self):
        for name, properties in ((n, ["name"] + (["projection_method_name"] if n.startswith("Projected") else []))
                                 for n in RECORDS):
            record = getattr(srs, name)()
            h = handle_of(record)
            for python in properties:
                dotnet = "".join(p.title() for p in python.split("_"))
                with self.subTest(record=name, property=python):
                    runtime.standin_journal_clear()
                    setattr(record, python, "WGS 84 é")
                    self.assertEqual(getattr(record, python), "WGS 84 é")
                    setattr(record, python, None)
                    self.assertEqual(getattr(record, python), "")  # the stand-in's null string
                    self.assertEqual(calls_to(RECORDS[name][0]), [
                        'set_%s(%d, "WGS 84 é")' % (dotnet, h), "get_%s(%d)" % (dotnet, h),
                        "set_%s(%d, null)" % (dotnet, h), "get_%s(%d)" % (dotnet, h)])
                    with self.assertRaises(TypeError) as caught:
                        setattr(record, python, b"x")
                    self.assertEqual(str(caught.exception), "can't build String from 'bytes'")

    def test_projection_parameters(self):
        record = srs.ProjectedSpatialReferenceSystemParameters()
        h = handle_of(record)
        runtime.standin_journal_clear()
        self.assertIsNone(record.add_projection_parameter("scale_factor", 3))
        self.assertIsNone(record.add_projection_parameter(value=0.5, parameter_name="central_meridian"))
        self.assertEqual(record.get_projection_parameter("scale_factor"), 3.0)
        self.assertIs(type(record.get_projection_parameter(parameter_name="central_meridian")), float)
        self.assertEqual(calls_to(PROJECTED), [
            'call_000_AddProjectionParameter(%d, "scale_factor", 3.000000)' % h,
            'call_000_AddProjectionParameter(%d, "central_meridian", 0.500000)' % h,
            'call_000_GetProjectionParameter(%d, "scale_factor")' % h,
            'call_000_GetProjectionParameter(%d, "central_meridian")' % h])
        with self.assertRaises(RuntimeError) as caught:
            record.get_projection_parameter("unknown")
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.ArgumentException): The parameter unknown is not known.")
        with self.assertRaises(TypeError) as caught:
            record.add_projection_parameter("x", "1")
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")
        with self.assertRaises(TypeError):
            record.get_projection_parameter()

    def test_a_raising_setter_leaves_the_error(self):
        record = srs.GeographicSpatialReferenceSystemParameters()
        runtime.standin_set_raise(GEOGRAPHIC.encode(), b"set_Name", b"System.ArgumentException", b"no name")
        with self.assertRaises(RuntimeError) as caught:
            record.name = "x"
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): no name")
        self.assertEqual(record.name, "")

    def test_is_assignable_tells_the_records_apart(self):
        record = srs.GeographicSpatialReferenceSystemParameters()
        unit = srs.Unit.meter
        self.assertIs(srs.GeographicSpatialReferenceSystemParameters._is_assignable(record), True)
        self.assertIs(srs.GeocentricSpatialReferenceSystemParameters._is_assignable(record), False)
        self.assertIs(srs.GeographicSpatialReferenceSystemParameters._is_assignable(unit), False)


class ProjectionTest(support.HandleBalance):

    # A projection whose names the test can fill: the stand-in's collection
    # controls reach only collections.
    LISTED = b"Velmora.Test.ListedProjection"

    @classmethod
    def setUpClass(cls):
        super(ProjectionTest, cls).setUpClass()
        runtime.standin_define_type(cls.LISTED, b"Velmora.Terrik.SpatialReferencing.Projection",
                                    b"System.Collections.ICollection", 0)

    def new_projection(self):
        return srs.Projection._reinterpret_obj(mirrant.Object(runtime.standin_new_object(self.LISTED)))

    def setUp(self):
        self.projection = self.new_projection()
        self.h = handle_of(self.projection)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.projection
        super(ProjectionTest, self).tearDown()

    def fill(self, projection, parameters):
        handle = handle_of(projection)
        for name, value in parameters:
            runtime.standin_set_property_int(handle, ("Parameters." + name).encode(), value)
            runtime.standin_collection_add_str(handle, name.encode())

    def test_no_constructor(self):
        with self.assertRaises(TypeError) as caught:
            srs.Projection()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        self.assertEqual(srs.Projection.__bases__, (srs.IdentifiableObject,))

    def test_parameter_values(self):
        self.fill(self.projection, [("central_meridian", 15), ("scale_factor", 2)])
        runtime.standin_journal_clear()
        P = srs.ParameterType
        self.assertEqual(self.projection.get_parameter_value("central_meridian", P.ANGULAR), 15.0)
        self.assertEqual(self.projection.try_get_parameter_value(type=P.OTHER, name="scale_factor"), 2.0)
        self.assertIsNone(self.projection.try_get_parameter_value("false_easting", P.LINEAR))
        self.assertIsNone(self.projection.try_get_parameter_value(None, P.LINEAR))
        self.assertEqual(calls_to(PROJECTION), [
            'call_000_GetParameterValue(%d, "central_meridian", 2)' % self.h,
            'call_000_TryGetParameterValue(%d, "scale_factor", 0, ptr)' % self.h,
            'call_000_TryGetParameterValue(%d, "false_easting", 1, ptr)' % self.h,
            "call_000_TryGetParameterValue(%d, null, 1, ptr)" % self.h])
        with self.assertRaises(RuntimeError) as caught:
            self.projection.get_parameter_value("false_easting", P.LINEAR)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.ArgumentException): The parameter false_easting is not known.")

    def test_a_pending_error_wins_over_the_flag(self):
        self.fill(self.projection, [("k", 1)])
        runtime.standin_set_raise(PROJECTION.encode(), b"call_000_TryGetParameterValue",
                                  b"System.InvalidOperationException", b"busy")
        with self.assertRaises(RuntimeError) as caught:
            self.projection.try_get_parameter_value("k", srs.ParameterType.OTHER)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): busy")

    def test_is_equivalent_is_an_instance_method(self):
        other = self.new_projection()
        self.fill(self.projection, [("k", 1)])
        self.fill(other, [("k", 1)])
        ho = handle_of(other)
        runtime.standin_journal_clear()
        self.assertIs(self.projection.is_equivalent(other), True)
        self.assertIs(self.projection.is_equivalent(None), False)
        self.assertEqual(calls_to(PROJECTION), ["call_000_IsEquivalent(%d, %d)" % (self.h, ho),
                                                "call_000_IsEquivalent(%d, 0)" % self.h])
        self.assertNotIsInstance(vars(srs.Projection)["is_equivalent"], terrik._MixMethodDescrType)
        with self.assertRaises(TypeError) as caught:
            self.projection.is_equivalent(srs.Unit.meter)
        self.assertEqual(str(caught.exception), "can't build Projection value from '%s.Unit'" % MODULE)

    def test_units_and_names(self):
        self.assertIsNone(self.projection.linear_parameters_unit)
        degree = srs.Unit.degree
        runtime.standin_set_property_object(self.h, b"AngularParametersUnit", handle_of(degree))
        self.assertIs(type(self.projection.angular_parameters_unit), srs.Unit)
        self.fill(self.projection, [("latitude_of_origin", 0), ("central_meridian", 15)])
        names = self.projection.parameters_names
        generic = terrik._plexor._generic
        self.assertIsInstance(names, generic._IListWrapper_CBE911FC)
        self.assertEqual(list(names), ["latitude_of_origin", "central_meridian"])
        self.assertEqual(len(names), 2)
        self.assertEqual(names[1], "central_meridian")
        self.assertIn("latitude_of_origin", names)
        self.assertEqual([e for e in calls_to(PROJECTION) if e.startswith("get_ParametersNames")],
                         ["get_ParametersNames(%d, ptr)" % self.h])
        with self.assertRaises(AttributeError):
            self.projection.parameters_names = None
        del names, degree


if __name__ == "__main__":
    unittest.main()
