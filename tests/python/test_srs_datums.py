"""Unit, Ellipsoid, GeographicDatum, BursaWolfParameters, PrimeMeridian,
VerticalDatum and LocalDatum of velmora.terrik.spatialreferencing against
the stand-in: constructors and their conversions, properties, the static
fields, the class-or-instance `is_equivalent`, and the failures of their
tables in a fresh interpreter."""
import unittest

import support
from support import MISSING_FORMAT
from support import calls_to, handle_of, journal

srs = None
terrik = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.spatialreferencing"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing."
UNIT = PREFIX + "PxrCs_Unit_E793FA14"
ELLIPSOID = PREFIX + "PxrCs_Ellipsoi_84CAA2E3"
DATUM = PREFIX + "PxrCs_Geograph_1BEA45D6"
BURSA_WOLF = PREFIX + "PxrCs_BursaWol_FE55AB31"
MERIDIAN = PREFIX + "PxrCs_PrimeMer_A3E0ABAA"
VERTICAL = PREFIX + "PxrCs_Vertical_2A923AA1"
LOCAL = PREFIX + "PxrCs_LocalDat_2DED716B"
NUMERIC = "numeric argument expected, got '%s'"


# class name -> (interop name, static fields: python name -> delegate)
STATICS = {
    "Unit": (UNIT, [("meter", "getsa_Meter"), ("radian", "getsa_Radian"), ("degree", "getsa_Degree")]),
    "Ellipsoid": (ELLIPSOID, [("wgs84", "getsa_Wgs84"), ("wgs72", "getsa_Wgs72"), ("grs80", "getsa_Grs80"),
                              ("airy", "getsa_Airy")]),
    "GeographicDatum": (DATUM, [("wgs84", "getsa_Wgs84"), ("wgs72", "getsa_Wgs72"), ("nad83", "getsa_Nad83"),
                                ("etrs89", "getsa_Etrs89"), ("osgb36", "getsa_Osgb36")]),
    "BursaWolfParameters": (BURSA_WOLF, [("null", "getsa_Null")]),
    "PrimeMeridian": (MERIDIAN, [("greenwich", "getsa_Greenwich")]),
}


def setUpModule():
    global srs, terrik, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    srs = terrik.spatialreferencing


class StaticFieldsTest(support.HandleBalance):

    def test_each_read_calls_net_and_gives_a_new_wrapper(self):
        for class_name, (interop_name, fields) in STATICS.items():
            cls = getattr(srs, class_name)
            for name, delegate in fields:
                with self.subTest(field=class_name + "." + name):
                    self.assertIs(type(vars(cls)[name]), terrik._FieldDescrType)
                    runtime.standin_journal_clear()
                    first, second = getattr(cls, name), getattr(cls, name)
                    self.assertIs(type(first), cls)
                    self.assertIsNot(first, second)
                    self.assertIs(type(getattr(first, name)), cls)
                    self.assertEqual(calls_to(interop_name), ["%s()" % delegate] * 3)
                    self.assertNotEqual(handle_of(first), handle_of(second))
                    with self.assertRaises((AttributeError, TypeError)):
                        setattr(cls, name, None)
                    del first, second

    def test_the_fixed_values(self):
        self.assertEqual((srs.Unit.meter.name, srs.Unit.meter.factor), ("metre", 1.0))
        self.assertAlmostEqual(srs.Unit.degree.factor, 0.0174532925199433)
        wgs84 = srs.Ellipsoid.wgs84
        self.assertEqual((wgs84.semi_major_axis, wgs84.inverse_flattening, wgs84.epsg_code),
                         (6378137.0, 298.257223563, 7030))
        datum = srs.GeographicDatum.wgs84
        self.assertEqual(datum.name, "WGS_1984")
        self.assertIs(type(datum.ellipsoid), srs.Ellipsoid)
        self.assertTrue(datum.ellipsoid.is_equivalent(wgs84))
        self.assertTrue(datum.to_wgs_84_parameters.is_null)
        self.assertFalse(srs.GeographicDatum.osgb36.to_wgs_84_parameters.is_null)
        self.assertEqual(srs.PrimeMeridian.greenwich.longitude, 0.0)
        self.assertEqual(srs.PrimeMeridian.greenwich.epsg_code, 8901)
        self.assertTrue(srs.BursaWolfParameters.null.is_null)

    def test_a_raising_getter(self):
        runtime.standin_set_raise(UNIT.encode(), b"getsa_Radian", b"System.InvalidOperationException", b"no")
        with self.assertRaises(RuntimeError) as caught:
            srs.Unit.radian
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no")
        self.assertEqual(srs.Unit.meter.factor, 1.0)


class UnitTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructor_apply_deapply(self):
        identifier = srs.Identifier.epsg(9003)
        hi = handle_of(identifier)
        unit = srs.Unit("US survey foot", 0.3048006096012192, identifier)
        self.assertEqual(calls_to(UNIT), ['ctor_000_Unit("US survey foot", 0.304801, %d)' % hi])
        h = handle_of(unit)
        self.assertAlmostEqual(unit.apply(10), 3.048006096012192)
        self.assertAlmostEqual(unit.deapply(3.048006096012192), 10.0)
        self.assertIs(type(unit.apply(1)), float)
        self.assertEqual(calls_to(UNIT)[:2], ["call_000_Apply(%d, 10.000000)" % h,
                                              "call_000_Deapply(%d, 3.048006)" % h])
        self.assertEqual(srs.Unit(None, 2, None).factor, 2.0)

    def test_argument_errors(self):
        unit = srs.Unit.meter
        runtime.standin_journal_clear()
        for call, text in ((lambda: srs.Unit(1, 1.0, None), "can't build String from 'int'"),
                           (lambda: srs.Unit("u", "1", None), NUMERIC % "str"),
                           (lambda: srs.Unit("u", 1.0, unit), "can't build Identifier value from '%s.Unit'" % MODULE),
                           (lambda: unit.apply("1"), NUMERIC % "str"),
                           (lambda: unit.deapply(None), NUMERIC % "NoneType")):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(str(caught.exception), text)
        self.assertEqual([e for e in journal() if "Unit_E793FA14" in e], [])
        with self.assertRaises(AttributeError):
            unit.factor = 2.0


class EllipsoidTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructor_and_properties(self):
        e = srs.Ellipsoid("sphere", 6371000, 0, None)
        self.assertEqual(calls_to(ELLIPSOID), ['ctor_000_Ellipsoid("sphere", 6371000.000000, 0.000000, 0)'])
        self.assertEqual((e.is_valid, e.is_sphere, e.semi_major_axis, e.inverse_flattening, e.semi_minor_axis),
                         (True, True, 6371000.0, 0.0, 6371000.0))
        with self.assertRaises(AttributeError):
            e.is_valid = False

    def test_is_equivalent_class_and_instance_forms(self):
        self.assertIs(type(vars(srs.Ellipsoid)["is_equivalent"]), terrik._MixMethodDescrType)
        a, b = srs.Ellipsoid.wgs84, srs.Ellipsoid("copy", 6378137.0, 298.257223563, None)
        ha, hb = handle_of(a), handle_of(b)
        runtime.standin_journal_clear()
        self.assertIs(srs.Ellipsoid.is_equivalent(a, b), True)
        self.assertIs(srs.Ellipsoid.is_equivalent(ellipsoid2=None, ellipsoid1=a), False)
        self.assertIs(a.is_equivalent(b), True)
        self.assertIs(a.is_equivalent(other=srs.Ellipsoid.airy), False)
        calls = calls_to(ELLIPSOID)
        self.assertEqual(calls[:3], ["call_000_IsEquivalent(%d, %d)" % (ha, hb), "call_000_IsEquivalent(%d, 0)" % ha,
                                     "call_001_IsEquivalent(%d, %d)" % (ha, hb)])
        for call in (lambda: srs.Ellipsoid.is_equivalent(a), lambda: a.is_equivalent(a, b),
                     lambda: a.is_equivalent(ellipsoid1=a), lambda: srs.Ellipsoid.is_equivalent(other=a)):
            with self.assertRaises(TypeError):
                call()
        with self.assertRaises(TypeError) as caught:
            a.is_equivalent(srs.Unit.meter)
        self.assertEqual(str(caught.exception), "can't build Ellipsoid value from '%s.Unit'" % MODULE)


class GeographicDatumTest(support.HandleBalance):

    def test_constructor_and_parts(self):
        shift = srs.BursaWolfParameters(1, 2, 3)
        e = srs.Ellipsoid.grs80
        runtime.standin_journal_clear()
        datum = srs.GeographicDatum("mine", e, shift, None)
        self.assertEqual(calls_to(DATUM), ['ctor_000_GeographicDatum("mine", %d, %d, 0)'
                                           % (handle_of(e), handle_of(shift))])
        self.assertEqual(datum.to_wgs_84_parameters.dx, 1.0)
        self.assertIs(type(datum.ellipsoid), srs.Ellipsoid)
        empty = srs.GeographicDatum(None, None, None, None)
        self.assertIsNone(empty.ellipsoid)
        self.assertIsNone(empty.to_wgs_84_parameters)
        keywords = srs.GeographicDatum(identifier=None, to_wgs_84_parameters=None, ellipsoid=e, name="k")
        self.assertEqual(keywords.name, "k")
        with self.assertRaises(TypeError) as caught:
            srs.GeographicDatum("x", shift, None, None)
        self.assertEqual(str(caught.exception), "can't build Ellipsoid value from '%s.BursaWolfParameters'" % MODULE)

    def test_is_equivalent(self):
        a, b = srs.GeographicDatum.nad83, srs.GeographicDatum.etrs89
        ha, hb = handle_of(a), handle_of(b)
        runtime.standin_journal_clear()
        self.assertIs(srs.GeographicDatum.is_equivalent(datum1=a, datum2=b), True)
        self.assertIs(a.is_equivalent(srs.GeographicDatum.osgb36), False)
        self.assertEqual(calls_to(DATUM)[0], "call_000_IsEquivalent(%d, %d)" % (ha, hb))
        self.assertTrue(calls_to(DATUM)[-1].startswith("call_001_IsEquivalent(%d, " % ha))
        with self.assertRaises(TypeError):
            srs.GeographicDatum.is_equivalent(other=a)


class BursaWolfParametersTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overloads(self):
        three = srs.BursaWolfParameters(1, 2, 3)
        seven = srs.BursaWolfParameters(1, 2, 3, 4, 5, 6, 7)
        keywords = srs.BursaWolfParameters(dz=3, dy=2, dx=1)
        self.assertEqual(calls_to(BURSA_WOLF), [
            "ctor_000_BursaWolfParameters(1.000000, 2.000000, 3.000000)",
            "ctor_001_BursaWolfParameters(1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000, 7.000000)",
            "ctor_000_BursaWolfParameters(1.000000, 2.000000, 3.000000)"])
        self.assertEqual((seven.dx, seven.dy, seven.dz, seven.rx, seven.ry, seven.rz, seven.scale),
                         (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0))
        self.assertIs(three.is_null, False)
        self.assertIs(srs.BursaWolfParameters(0, 0, 0).is_null, True)
        self.assertIs(three.equals(keywords), True)
        self.assertIs(three.equals(seven), False)
        self.assertIs(three.equals(None), False)

    def test_no_overload_parses(self):
        for args, kwargs in (((1, 2, 3, 4), {}), ((), {"dx": 1, "dy": 2, "dz": 3, "scale": 1}),
                             ((1, 2), {}), (("1", 2, 3), {})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    srs.BursaWolfParameters(*args, **kwargs)
                messages = caught.exception.args[0]
                self.assertIsInstance(messages, list)
                self.assertEqual(len(messages), 2, messages)
        with self.assertRaises(TypeError) as caught:
            srs.BursaWolfParameters("1", 2, 3)
        self.assertEqual(caught.exception.args[0][0], NUMERIC % "str")
        self.assertEqual(journal(), [])


class SmallDatumsTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_prime_meridian(self):
        meridian = srs.PrimeMeridian("Paris", 2, srs.Identifier.epsg(8903))
        self.assertEqual(calls_to(MERIDIAN)[0][:37], 'ctor_000_PrimeMeridian("Paris", 2.000')
        self.assertEqual(meridian.longitude, 2.0)
        self.assertIs(type(meridian.longitude), float)

    def test_vertical_and_local_datums_take_an_int32_datum_type(self):
        for cls, interop_name in ((srs.VerticalDatum, VERTICAL), (srs.LocalDatum, LOCAL)):
            with self.subTest(cls=cls.__name__):
                runtime.standin_journal_clear()
                datum = cls("d", 2005, None)
                self.assertEqual(calls_to(interop_name), ['ctor_000_%s("d", 2005, 0)' % cls.__name__])
                self.assertEqual(datum.datum_type, 2005)
                self.assertIs(type(datum.datum_type), int)
                for value, error in ((2 ** 31, OverflowError), (1.0, TypeError), ("1", TypeError)):
                    with self.assertRaises(error):
                        cls("d", value, None)
                self.assertEqual(cls("d", -2 ** 31, None).datum_type, -2 ** 31)
                with self.assertRaises(TypeError) as caught:
                    cls("d", 1, srs.Unit.meter)
                self.assertEqual(str(caught.exception), "can't build Identifier value from '%s.Unit'" % MODULE)


class FreshInterpreterTest(unittest.TestCase):

    def test_a_failed_own_table_stops_its_class_only(self):
        result = support.run_fresh("""
            import velmora.terrik
            s = velmora.terrik.spatialreferencing
            for call in (lambda: s.Ellipsoid("e", 1, 0, None), lambda: s.Ellipsoid.wgs84,
                         lambda: s.Ellipsoid.is_equivalent(None, None), lambda: s.Ellipsoid._type_of(),
                         lambda: s.GeographicDatum("d", s.Unit.meter, None, None)):
                try:
                    call()
                except TypeError as error:
                    print(error, "|", error.__cause__)
                else:
                    print("no error")
            print(s.Unit.meter.factor, s.GeographicDatum(None, None, None, None).ellipsoid)
            """, env={"VELMORA_STANDIN_MISSING": ELLIPSOID + "::getsa_Grs80"})
        self.assertEqual(result.returncode, 0, result)
        message = MISSING_FORMAT % (ELLIPSOID, "getsa_Grs80")
        self.assertEqual(result.stdout.splitlines(), ["%s | None" % message] * 5 + ["1.0 None"], result)

    def test_a_filler_that_fails_fails_the_import(self):
        for owner, field in (("Unit", "degree"), ("Ellipsoid", "airy"), ("GeographicDatum", "osgb36"),
                             ("PrimeMeridian", "greenwich"), ("BursaWolfParameters", "null")):
            with self.subTest(field=owner + "." + field):
                result = support.run_fresh("""
                    try:
                        import velmora.terrik
                    except ImportError as error:
                        print(error.__cause__)
                    else:
                        print("imported")
                    """, env={"VELMORA_TEST_FAIL_MODULE_STEP": "%s:-1020@%s" % (MODULE, field)})
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(result.stdout.splitlines(), [
                    "Type initialization internal error (-1020) <%s.%s,%s>" % (MODULE, owner, field)], result)


if __name__ == "__main__":
    unittest.main()
