"""IdentifiableObject and Identifier of velmora.terrik.spatialreferencing
against the stand-in: the base's three getters as its subclasses inherit
them, the identifier's constructor, static and instance methods, its
converter, and a failed base table in a fresh interpreter."""
import unittest

import support
from support import MISSING_FORMAT
from support import calls_to, handle_of, journal

srs = None
mirrant = None
runtime = None

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing."
IDENTIFIABLE = PREFIX + "PxrCs_Identifi_9A293719"
IDENTIFIER = PREFIX + "PxrCs_Identifi_32EC6C09"
UNIT = PREFIX + "PxrCs_Unit_E793FA14"


def setUpModule():
    global srs, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    srs = terrik.spatialreferencing


class IdentifiableObjectTest(support.HandleBalance):

    def test_no_constructor_and_the_base_of_the_named_classes(self):
        with self.assertRaises(TypeError) as caught:
            srs.IdentifiableObject()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        for name in ("Ellipsoid", "GeographicDatum", "LocalDatum", "PrimeMeridian", "Projection",
                     "SpatialReferenceSystem", "Unit", "VerticalDatum"):
            self.assertEqual(getattr(srs, name).__bases__, (srs.IdentifiableObject,), name)
        for name in ("Identifier", "Axis", "BursaWolfParameters"):
            self.assertEqual(getattr(srs, name).__bases__, (object,), name)

    def test_a_subclass_reads_name_code_and_identifier_through_the_base(self):
        unit = srs.Unit.degree
        h = handle_of(unit)
        runtime.standin_journal_clear()
        self.assertEqual((unit.name, unit.epsg_code), ("degree", 9122))
        identifier = unit.identifier
        self.assertIs(type(identifier), srs.Identifier)
        self.assertEqual((identifier.authority_name, identifier.authority_unique_identifier), ("EPSG", "9122"))
        self.assertEqual(calls_to(IDENTIFIABLE), ["get_Name(%d)" % h, "get_EpsgCode(%d)" % h,
                                                  "get_Identifier(%d)" % h])
        self.assertEqual(calls_to(UNIT), [])
        for name in ("name", "epsg_code", "identifier"):
            with self.assertRaises(AttributeError):
                setattr(unit, name, None)

    def test_an_unset_identifier_is_none(self):
        unit = srs.Unit("u", 2.0, None)
        self.assertIsNone(unit.identifier)
        self.assertEqual(unit.epsg_code, 0)


class IdentifierTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructor(self):
        for args, kwargs, entry in (
                (("EPSG", "4326"), {}, 'ctor_000_Identifier("EPSG", "4326")'),
                ((None, None), {}, "ctor_000_Identifier(null, null)"),
                ((), {"authority_unique_identifier": "7", "authority_name": "X"}, 'ctor_000_Identifier("X", "7")')):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                identifier = srs.Identifier(*args, **kwargs)
                self.assertEqual(calls_to(IDENTIFIER), [entry])
        # The stand-in builds "" for a null string.
        self.assertEqual(srs.Identifier(None, None).authority_name, "")

    def test_constructor_errors_are_the_single_overloads_own(self):
        for args, kwargs, text in (((5, "a"), {}, "can't build String from 'int'"),
                                   (("a",), {}, None), (("a", "b", "c"), {}, None),
                                   (("a",), {"other": "b"}, None)):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    srs.Identifier(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)
                if text:
                    self.assertEqual(str(caught.exception), text)
        self.assertEqual(journal(), [])

    def test_epsg_is_static_and_reads_back(self):
        for receiver in (srs.Identifier, srs.Identifier("A", "B")):
            runtime.standin_journal_clear()
            made = receiver.epsg(4326)
            self.assertIs(type(made), srs.Identifier)
            self.assertEqual(made.get_epsg_code(), 4326)
            self.assertEqual((made.authority_name, made.authority_unique_identifier), ("EPSG", "4326"))
            self.assertEqual(calls_to(IDENTIFIER)[:2], ["call_000_Epsg(4326)",
                                                         "call_000_GetEpsgCode(%d)" % handle_of(made)])
        self.assertEqual(srs.Identifier.epsg(epsg_code=-1).get_epsg_code(), 0)

    def test_epsg_refuses_what_is_no_int32(self):
        for value, error in ((2 ** 31, OverflowError), (-2 ** 31 - 1, OverflowError), (1.5, TypeError),
                             ("4326", TypeError)):
            with self.subTest(value=value):
                with self.assertRaises(error):
                    srs.Identifier.epsg(value)
        self.assertEqual(journal(), [])
        self.assertEqual(srs.Identifier.epsg(2 ** 31 - 1).authority_unique_identifier, "2147483647")

    def test_equals_and_comparison_are_separate(self):
        a, b, c = srs.Identifier.epsg(1), srs.Identifier("EPSG", "1"), srs.Identifier("EPSG", "2")
        ha, hb = handle_of(a), handle_of(b)
        runtime.standin_journal_clear()
        self.assertIs(a.equals(b), True)
        self.assertIs(a.equals(c), False)
        self.assertIs(a.equals(None), False)
        self.assertEqual(calls_to(IDENTIFIER), ["call_000_Equals(%d, %d)" % (ha, hb),
                                                "call_000_Equals(%d, %d)" % (ha, handle_of(c)),
                                                "call_000_Equals(%d, 0)" % ha])
        runtime.standin_journal_clear()
        self.assertFalse(a == b)  # .NET equality of two objects: not the same one
        self.assertTrue(a == a)
        self.assertEqual(calls_to(IDENTIFIER), [])

    def test_converter(self):
        a = srs.Identifier.epsg(1)
        with self.assertRaises(TypeError) as caught:
            a.equals("EPSG:1")
        self.assertEqual(str(caught.exception), "can't build Identifier value from 'str'")
        unit = srs.Unit.meter
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            a.equals(unit)
        self.assertEqual(str(caught.exception),
                         "can't build Identifier value from 'velmora.terrik.spatialreferencing.Unit'")
        self.assertEqual(calls_to(IDENTIFIER), ["btp_IsAssignable(%d)" % handle_of(unit)])
        # A foreign wrapper of the right .NET type is accepted.
        other = srs.Identifier._cast_as(srs.Identifier.epsg(1)).value
        self.assertIs(a.equals(other), True)

    def test_member_raising(self):
        runtime.standin_set_raise(IDENTIFIER.encode(), b"call_000_Epsg", b"System.ArgumentException", b"bad")
        with self.assertRaises(RuntimeError) as caught:
            srs.Identifier.epsg(1)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): bad")


class FreshInterpreterTest(unittest.TestCase):

    def test_a_failed_base_fails_every_named_class_chained(self):
        result = support.run_fresh("""
            import velmora.terrik
            s = velmora.terrik.spatialreferencing
            for call in (lambda: s.Unit("u", 1, None), lambda: s.Unit.meter,
                         lambda: s.Ellipsoid.wgs84, lambda: s.PrimeMeridian.greenwich,
                         lambda: s.VerticalDatum("v", 1, None), lambda: s.GeographicDatum.is_equivalent(None, None),
                         lambda: s.Projection._type_of()):
                try:
                    call()
                except TypeError as error:
                    print(error.__cause__, "|", error)
                else:
                    print("no error")
            # Classes without the base are untouched.
            print(s.Identifier.epsg(3).get_epsg_code(), s.Axis("a", s.AxisDirection.UP).name)
            """, env={"VELMORA_STANDIN_MISSING": IDENTIFIABLE + "::get_EpsgCode"})
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        message = MISSING_FORMAT % (IDENTIFIABLE, "get_EpsgCode")
        self.assertEqual(lines, ["%s | one or more refereced type is not initialized" % message] * 7 + ["3 a"],
                         result)


if __name__ == "__main__":
    unittest.main()
