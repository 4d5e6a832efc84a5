"""The five kinds of spatial reference systems and the compound one: which
table each member reaches (the kind's own or the base's), the static fields
of SpatialReferenceSystem and the kinds they are declared as, is_equivalent
of the compound, vertical and local kinds, and what the module's type
dictionaries hold."""
import unittest

import support
from srs_cases import (COMPOUND, GEOCENTRIC, GEOGRAPHIC, LOCAL, NET, PROJECTED, SYSTEM, VERTICAL, calls_to, clear,
                       delegates_called, wrap_object)

t = None
sr = None

# The static fields of SpatialReferenceSystem in their order, with their
# delegates and declared kinds.
FIELDS = (
    ("wgs84", "getsa_Wgs84", "GeographicSpatialReferenceSystem"),
    ("web_mercator", "getsa_WebMercator", "ProjectedSpatialReferenceSystem"),
    ("wgs72", "getsa_Wgs72", "GeographicSpatialReferenceSystem"),
    ("nad83", "getsa_Nad83", "GeographicSpatialReferenceSystem"),
    ("etrs89", "getsa_Etrs89", "GeographicSpatialReferenceSystem"),
    ("etrs_89_lambert_conformal_conic", "getsa_Etrs89LambertConformalConic", "ProjectedSpatialReferenceSystem"),
    ("etrs_89_lambert_azimuthal_equal_area", "getsa_Etrs89LambertAzimuthalEqualArea",
     "ProjectedSpatialReferenceSystem"),
    ("osgb36", "getsa_Osgb36", "GeographicSpatialReferenceSystem"),
    ("osgb_36_british_national_grid", "getsa_Osgb36BritishNationalGrid", "ProjectedSpatialReferenceSystem"),
)


def setUpModule():
    global t, sr
    t, _, _, _ = support.package_modules()
    sr = t.spatialreferencing


def epsg(code):
    return sr.SpatialReferenceSystem.create_from_epsg(code)


class KindMembersTest(support.HandleBalance):
    """Each kind's own members call its own table; the names it does not
    carry are the base's and call the base's table."""

    def test_geographic(self):
        geographic = epsg(4326).as_geographic
        clear()
        self.assertIs(geographic.type, sr.SpatialReferenceSystemType.GEOGRAPHIC)
        self.assertIs(geographic.axises_order, sr.GeographicAxisesOrder.LATITUDE_LONGITUDE)
        self.assertIs(type(geographic.angular_unit), sr.Unit)
        self.assertEqual(geographic.dimensions_count, 2)
        self.assertIs(geographic.has_prime_meridian, True)
        self.assertIs(geographic.has_geographic_datum, True)
        self.assertIs(type(geographic.as_geographic), sr.GeographicSpatialReferenceSystem)
        self.assertEqual(delegates_called(GEOGRAPHIC), [
            "get_Type", "get_AxisesOrder", "get_AngularUnit", "get_DimensionsCount", "get_HasPrimeMeridian",
            "get_HasGeographicDatum", "get_AsGeographic"])
        self.assertEqual(delegates_called(SYSTEM), [])
        # The base's members, with the kind's handle.
        clear()
        self.assertIs(type(geographic.get_axis(0)), sr.Axis)
        self.assertIs(type(geographic.prime_meridian), sr.PrimeMeridian)
        self.assertIsNone(geographic.as_projected)
        self.assertEqual(delegates_called(SYSTEM), ["call_000_GetAxis", "get_PrimeMeridian", "get_AsProjected"])
        self.assertEqual(delegates_called(GEOGRAPHIC), [])
        first = calls_to(SYSTEM)[0]
        self.assertEqual(first, "call_000_GetAxis(%d, 0)" % support.handle_of(geographic))

    def test_projected(self):
        projected = epsg(32633).as_projected
        clear()
        self.assertIs(projected.type, sr.SpatialReferenceSystemType.PROJECTED)
        self.assertIs(projected.axises_order, sr.ProjectedAxisesOrder.XY)
        base = projected.base
        self.assertIs(type(base), sr.GeographicSpatialReferenceSystem)
        self.assertIs(type(projected.projection), sr.Projection)
        self.assertIs(type(projected.linear_unit), sr.Unit)
        self.assertIs(type(projected.angular_unit), sr.Unit)
        self.assertIs(type(projected.as_projected), sr.ProjectedSpatialReferenceSystem)
        self.assertEqual(delegates_called(PROJECTED), [
            "get_Type", "get_AxisesOrder", "get_Base", "get_Projection", "get_LinearUnit", "get_AngularUnit",
            "get_AsProjected"])
        self.assertIs(base.axises_order, sr.GeographicAxisesOrder.LATITUDE_LONGITUDE)
        self.assertTrue(base.is_equivalent(epsg(4326)))
        self.assertIsNone(projected.as_geographic)
        self.assertIn("get_AsGeographic", delegates_called(SYSTEM))

    def test_vertical(self):
        vertical = epsg(5773).as_vertical
        clear()
        self.assertIs(vertical.type, sr.SpatialReferenceSystemType.VERTICAL)
        self.assertIs(type(vertical.vertical_datum), sr.VerticalDatum)
        self.assertIs(type(vertical.vertical_unit), sr.Unit)
        self.assertIs(type(vertical.get_axis(0)), sr.Axis)
        self.assertIsNone(vertical.get_axis(1))
        self.assertIs(type(vertical.get_unit(0)), sr.Unit)
        out = []
        self.assertIs(vertical.validate(out), True)
        self.assertEqual(out, [""])
        self.assertIs(vertical.has_geographic_datum, False)
        self.assertIsNone(vertical.geographic_datum)
        self.assertIsNone(vertical.prime_meridian)
        self.assertEqual(vertical.dimensions_count, 1)
        self.assertEqual(delegates_called(VERTICAL), [
            "get_Type", "get_VerticalDatum", "get_VerticalUnit", "call_000_GetAxis", "call_000_GetAxis",
            "call_000_GetUnit", "call_000_Validate", "get_HasGeographicDatum", "get_GeographicDatum",
            "get_PrimeMeridian", "get_DimensionsCount"])
        self.assertEqual(delegates_called(SYSTEM), [])

    def test_geocentric_and_local_kinds_use_their_own_tables(self):
        cases = [(sr.GeocentricSpatialReferenceSystem, GEOCENTRIC, "as_geocentric"),
                 (sr.LocalSpatialReferenceSystem, LOCAL, "as_local")]
        for cls, interop, view in cases:
            with self.subTest(kind=cls.__name__):
                system = wrap_object(cls, NET + cls.__name__)
                self.assertIs(type(system), cls)
                clear()
                # Nothing is stored on the stand-in object: each member
                # answers its zero value, through the kind's own table.
                self.assertIsNone(system.get_axis(0))
                self.assertIsNone(system.get_unit(0))
                self.assertIs(system.validate([]), False)
                self.assertIs(system.type, sr.SpatialReferenceSystemType.UNKNOWN)
                self.assertIsNone(getattr(system, view))
                self.assertEqual(system.dimensions_count, 0)
                self.assertIsNone(system.prime_meridian)
                self.assertIsNone(system.geographic_datum)
                called = delegates_called(interop)
                self.assertEqual(sorted(called), sorted([
                    "call_000_GetAxis", "call_000_GetUnit", "call_000_Validate", "get_Type",
                    "get_As" + view[3:].capitalize(), "get_DimensionsCount", "get_PrimeMeridian",
                    "get_GeographicDatum"]))
                self.assertEqual(delegates_called(SYSTEM), [])
        local = wrap_object(sr.LocalSpatialReferenceSystem, NET + "LocalSpatialReferenceSystem")
        self.assertIsNone(local.local_datum)
        self.assertIsNone(local.unit)
        geocentric = wrap_object(sr.GeocentricSpatialReferenceSystem, NET + "GeocentricSpatialReferenceSystem")
        self.assertIsNone(geocentric.linear_unit)
        self.assertIs(geocentric.axises_order, sr.GeocentricAxisesOrder.XYZ)

    def test_the_kind_members_refuse_bad_arguments(self):
        vertical = epsg(5773).as_vertical
        cases = [(lambda: vertical.get_axis(1.5), TypeError, "integer argument expected, got 'float'"),
                 (lambda: vertical.get_unit(False), TypeError, "integer argument expected, got 'bool'"),
                 (lambda: vertical.get_axis(-2 ** 31 - 1), OverflowError, None),
                 (lambda: vertical.validate(()), TypeError,
                  "argument should be empty list or list contains default value, not 'tuple'"),
                 (lambda: vertical.validate([1.5]), TypeError, "can't build String from 'float'")]
        for call, error, text in cases:
            with self.subTest(text=text):
                clear()
                with self.assertRaises(error) as caught:
                    call()
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
                self.assertEqual(delegates_called(VERTICAL), [])

    def test_properties_of_the_kinds_are_read_only(self):
        projected = epsg(32633).as_projected
        for name in ("base", "projection", "type", "axises_order"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(projected, name, None)


class CompoundTest(support.HandleBalance):

    def setUp(self):
        self.compound = epsg(9707).as_compound
        clear()

    def test_head_and_tail_keep_the_declared_class(self):
        head, tail = self.compound.head, self.compound.tail
        self.assertIs(type(head), sr.SpatialReferenceSystem)
        self.assertIs(type(tail), sr.SpatialReferenceSystem)
        self.assertIs(type(head.as_geographic), sr.GeographicSpatialReferenceSystem)
        self.assertIs(type(tail.as_vertical), sr.VerticalSpatialReferenceSystem)
        self.assertTrue(head.is_equivalent(epsg(4326)))
        self.assertTrue(tail.is_equivalent(epsg(5773)))

    def test_its_own_members_call_its_table(self):
        c = self.compound
        self.assertIs(type(c.get_axis(2)), sr.Axis)
        self.assertIsNone(c.get_axis(3))
        self.assertIs(type(c.get_unit(0)), sr.Unit)
        self.assertIs(c.validate([]), True)
        self.assertIs(c.type, sr.SpatialReferenceSystemType.UNKNOWN)
        self.assertIs(type(c.as_geographic), type(None))
        self.assertIsNone(c.as_projected)
        self.assertIs(c.is_compound, True)
        self.assertIs(type(c.as_compound), sr.CompoundSpatialReferenceSystem)
        self.assertEqual(c.dimensions_count, 3)
        self.assertIs(c.has_prime_meridian, True)
        self.assertIs(type(c.prime_meridian), sr.PrimeMeridian)
        self.assertIs(c.has_geographic_datum, True)
        self.assertIs(type(c.geographic_datum), sr.GeographicDatum)
        self.assertEqual(delegates_called(COMPOUND), [
            "call_000_GetAxis", "call_000_GetAxis", "call_000_GetUnit", "call_000_Validate", "get_Type",
            "get_AsGeographic", "get_AsProjected", "get_IsCompound", "get_AsCompound", "get_DimensionsCount",
            "get_HasPrimeMeridian", "get_PrimeMeridian", "get_HasGeographicDatum", "get_GeographicDatum"])
        self.assertEqual(delegates_called(SYSTEM), [])

    def test_the_members_it_leaves_to_the_base(self):
        c = self.compound
        self.assertIs(c.is_single, False)
        self.assertIs(c.is_valid, True)
        self.assertIsNone(c.as_vertical)
        self.assertIsInstance(c.export_to_wkt(), str)
        self.assertEqual(delegates_called(SYSTEM), ["get_IsSingle", "get_IsValid", "get_AsVertical",
                                                    "call_000_ExportToWkt"])
        self.assertEqual(delegates_called(COMPOUND), [])


class IsEquivalentOfTheKindsTest(support.HandleBalance):

    def setUp(self):
        self.vertical = epsg(5773).as_vertical
        self.compound = epsg(9707).as_compound
        self.local = wrap_object(sr.LocalSpatialReferenceSystem, NET + "LocalSpatialReferenceSystem")
        self.other = epsg(5773)
        clear()

    def test_the_class_form_is_the_base_static_form(self):
        for cls in (sr.VerticalSpatialReferenceSystem, sr.LocalSpatialReferenceSystem,
                    sr.CompoundSpatialReferenceSystem):
            with self.subTest(cls=cls.__name__):
                clear()
                self.assertIs(cls.is_equivalent(self.vertical, self.other), True)
                self.assertIs(cls.is_equivalent(srs1=self.compound, srs2=self.other), False)
                self.assertEqual(calls_to(SYSTEM), [
                    "call_000_IsEquivalent(%d, %d)" % (support.handle_of(self.vertical),
                                                       support.handle_of(self.other)),
                    "call_000_IsEquivalent(%d, %d)" % (support.handle_of(self.compound),
                                                       support.handle_of(self.other))])

    def test_the_instance_form_calls_the_kind_table(self):
        cases = [(self.vertical, VERTICAL, True), (self.compound, COMPOUND, False), (self.local, LOCAL, False)]
        for system, interop, expected in cases:
            with self.subTest(interop=interop):
                clear()
                self.assertIs(system.is_equivalent(self.other), expected)
                self.assertIs(system.is_equivalent(other=None), False)
                self.assertEqual(calls_to(interop), [
                    "call_000_IsEquivalent(%d, %d)" % (support.handle_of(system), support.handle_of(self.other)),
                    "call_000_IsEquivalent(%d, 0)" % support.handle_of(system)])
                self.assertEqual(delegates_called(SYSTEM), [])

    def test_kinds_without_their_own_use_the_base_descriptor(self):
        geographic = epsg(4326).as_geographic
        clear()
        self.assertIs(geographic.is_equivalent(epsg(4326)), True)
        self.assertEqual(delegates_called(SYSTEM)[-1], "call_001_IsEquivalent")
        self.assertEqual(delegates_called(GEOGRAPHIC), [])
        self.assertIs(sr.ProjectedSpatialReferenceSystem.is_equivalent(None, None), False)

    def test_the_descriptors_refuse_other_instances_and_bad_arguments(self):
        descriptor = sr.VerticalSpatialReferenceSystem.__dict__["is_equivalent"]
        for instance in (self.compound, self.other, 5):
            with self.subTest(instance=type(instance).__name__):
                with self.assertRaises(TypeError) as caught:
                    descriptor.__get__(instance, type(instance))
                self.assertIn("descriptor 'is_equivalent' for 'velmora.terrik.spatialreferencing."
                              "VerticalSpatialReferenceSystem' objects doesn't apply to a", str(caught.exception))
        for call in (lambda: self.vertical.is_equivalent(3),
                     lambda: sr.LocalSpatialReferenceSystem.is_equivalent(self.vertical, 3)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(str(caught.exception), "can't build SpatialReferenceSystem value from 'int'")
        with self.assertRaises(TypeError):
            self.vertical.is_equivalent(self.other, self.other)
        self.assertEqual([d for d in delegates_called(VERTICAL) + delegates_called(SYSTEM)
                          if "IsEquivalent" in d], [])


class StaticFieldsTest(support.HandleBalance):

    def test_each_field_is_a_new_object_of_its_declared_kind(self):
        for name, delegate, kind in FIELDS:
            with self.subTest(name=name):
                clear()
                first = getattr(sr.SpatialReferenceSystem, name)
                second = getattr(sr.SpatialReferenceSystem, name)
                self.assertEqual(delegates_called(SYSTEM), [delegate, delegate])
                self.assertIs(type(first), getattr(sr, kind))
                self.assertIsNot(first, second)
                self.assertNotEqual(support.handle_of(first), support.handle_of(second))
                self.assertTrue(first.is_equivalent(second))

    def test_fields_read_through_an_instance_and_through_a_kind(self):
        system = epsg(4326)
        clear()
        self.assertIs(type(system.web_mercator), sr.ProjectedSpatialReferenceSystem)
        self.assertIs(type(sr.VerticalSpatialReferenceSystem.wgs84), sr.GeographicSpatialReferenceSystem)
        self.assertEqual(delegates_called(SYSTEM), ["getsa_WebMercator", "getsa_Wgs84"])

    def test_the_fields_are_the_systems_they_name(self):
        S = sr.SpatialReferenceSystem
        self.assertTrue(S.wgs84.is_equivalent(epsg(4326)))
        geographic = [S.wgs84, S.wgs72, S.nad83, S.etrs89, S.osgb36]
        for i, a in enumerate(geographic):
            for b in geographic[i + 1:]:
                # GRS 1980 under NAD83 and ETRS89: the same defining values.
                expected = {a.export_to_wkt()[:14], b.export_to_wkt()[:14]} == {'GEOGCS["NAD83"', 'GEOGCS["ETRS89'}
                self.assertIs(a.is_equivalent(b), expected, (a.export_to_wkt(), b.export_to_wkt()))
        mercator = S.web_mercator
        self.assertIs(type(mercator.base), sr.GeographicSpatialReferenceSystem)
        self.assertTrue(mercator.base.is_equivalent(S.wgs84))
        self.assertTrue(S.osgb_36_british_national_grid.base.is_equivalent(S.osgb36))
        self.assertTrue(S.etrs_89_lambert_conformal_conic.base.is_equivalent(S.etrs89))
        self.assertFalse(S.etrs_89_lambert_conformal_conic.is_equivalent(S.etrs_89_lambert_azimuthal_equal_area))
        clear()
        self.assertIsNone(mercator.as_geographic)
        self.assertIs(type(mercator.as_projected), sr.ProjectedSpatialReferenceSystem)
        self.assertEqual(delegates_called(SYSTEM), ["get_AsGeographic"])
        self.assertEqual(delegates_called(PROJECTED), ["get_AsProjected"])

    def test_a_net_exception_in_a_field_is_a_runtime_error(self):
        support.class_journal().runtime.standin_set_raise(SYSTEM.encode(), b"getsa_Nad83",
                                                          b"System.InvalidOperationException", b"no field")
        with self.assertRaises(RuntimeError) as caught:
            sr.SpatialReferenceSystem.nad83
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): no field")


class TypeDictionaryTest(unittest.TestCase):

    def test_spatial_reference_system_holds_its_markers_fields_and_is_equivalent(self):
        d = sr.SpatialReferenceSystem.__dict__
        self.assertIsNone(d["_velmora_clr_host"])
        self.assertIsNone(d["_velmora_clr_castable_obj"])
        for name, _, _ in FIELDS:
            with self.subTest(name=name):
                self.assertIs(type(d[name]), t._FieldDescrType)
        self.assertIs(type(d["is_equivalent"]), t._MixMethodDescrType)
        statics = [name for name, value in d.items()
                   if type(value) in (t._FieldDescrType, t._MixMethodDescrType)]
        self.assertEqual(statics, [name for name, _, _ in FIELDS] + ["is_equivalent"])

    def test_which_kinds_carry_is_equivalent_of_their_own(self):
        own = {"CompoundSpatialReferenceSystem", "VerticalSpatialReferenceSystem", "LocalSpatialReferenceSystem"}
        for name in ("CompoundSpatialReferenceSystem", "GeographicSpatialReferenceSystem",
                     "GeocentricSpatialReferenceSystem", "ProjectedSpatialReferenceSystem",
                     "VerticalSpatialReferenceSystem", "LocalSpatialReferenceSystem"):
            with self.subTest(name=name):
                cls = getattr(sr, name)
                self.assertIs(cls.__base__, sr.SpatialReferenceSystem)
                self.assertIsNone(cls.__dict__["_velmora_clr_host"])
                self.assertIsNone(cls.__dict__["_velmora_clr_castable_obj"])
                if name in own:
                    self.assertIs(type(cls.__dict__["is_equivalent"]), t._MixMethodDescrType)
                else:
                    self.assertNotIn("is_equivalent", cls.__dict__)
                for field, _, _ in FIELDS:
                    self.assertNotIn(field, cls.__dict__)

    def test_the_kinds_own_entries(self):
        methods = {"GeocentricSpatialReferenceSystem": {"get_axis", "get_unit", "validate"},
                   "VerticalSpatialReferenceSystem": {"get_axis", "get_unit", "validate"},
                   "LocalSpatialReferenceSystem": {"get_axis", "get_unit", "validate"},
                   "CompoundSpatialReferenceSystem": {"get_axis", "get_unit", "validate"},
                   "GeographicSpatialReferenceSystem": set(), "ProjectedSpatialReferenceSystem": set()}
        for name, expected in methods.items():
            with self.subTest(name=name):
                d = getattr(sr, name).__dict__
                for method in ("get_axis", "get_unit", "validate", "export_to_wkt", "create_from_epsg"):
                    self.assertEqual(method in d, method in expected, method)

    def test_the_transformation_classes_derive_object(self):
        self.assertIs(sr.SpatialReferenceSystemTransformation.__base__, object)
        self.assertIs(sr.TransformationException.__base__, object)
        self.assertFalse(issubclass(sr.TransformationException, BaseException))


if __name__ == "__main__":
    unittest.main()
