"""SpatialReferenceSystem against the stand-in's fixed systems: creation from
well-known text and EPSG codes with the .NET refusals, the text written
back, the out-lists of the try_ forms and of validate, equivalence through
the class and through an instance, the properties read through the base's
table, narrowing to the kinds, and transformations."""
import unittest

import support
from srs_cases import (COMPOUND, GEOGRAPHIC, SYSTEM, TRANSFORMATION, VERTICAL, WGS84_WKT, calls_to, clear,
                       delegates_called, runtime)

t = None
sr = None

OUT_LIST_TEXT = "argument should be empty list or list contains default value, not '%s'"


def setUpModule():
    global t, sr
    t, _, _, _ = support.package_modules()
    sr = t.spatialreferencing


def epsg(code):
    return sr.SpatialReferenceSystem.create_from_epsg(code)


class CreationTest(support.HandleBalance):

    def setUp(self):
        clear()

    def test_fixed_codes_give_systems_of_the_declared_class(self):
        Type = sr.SpatialReferenceSystemType
        cases = [(4326, Type.GEOGRAPHIC, 2, False), (32633, Type.PROJECTED, 2, False),
                 (5773, Type.VERTICAL, 1, False), (9707, Type.UNKNOWN, 3, True)]
        for code, kind, dimensions, compound in cases:
            with self.subTest(code=code):
                clear()
                system = epsg(code)
                self.assertIs(type(system), sr.SpatialReferenceSystem)
                self.assertEqual(calls_to(SYSTEM), ["call_000_CreateFromEpsg(%d)" % code])
                self.assertIs(system.type, kind)
                self.assertEqual(system.dimensions_count, dimensions)
                self.assertIs(system.is_compound, compound)
                self.assertIs(system.is_single, not compound)
                self.assertIs(system.is_valid, True)
                self.assertEqual(delegates_called(SYSTEM)[1:],
                                 ["get_Type", "get_DimensionsCount", "get_IsCompound", "get_IsSingle",
                                  "get_IsValid"])

    def test_well_known_text_round_trips(self):
        system = sr.SpatialReferenceSystem.create_from_wkt(WGS84_WKT)
        self.assertIs(type(system), sr.SpatialReferenceSystem)
        self.assertEqual(system.export_to_wkt(), WGS84_WKT)
        for code in (4326, 32633, 5773, 9707):
            with self.subTest(code=code):
                text = epsg(code).export_to_wkt()
                self.assertIsInstance(text, str)
                self.assertEqual(sr.SpatialReferenceSystem.create_from_wkt(text).export_to_wkt(), text)
        self.assertEqual(epsg(4326).export_to_wkt(), WGS84_WKT)
        self.assertEqual(delegates_called(SYSTEM)[:3],
                         ["call_000_CreateFromWkt", "call_000_ExportToWkt", "call_000_CreateFromEpsg"])

    def test_net_refusals_arrive_as_runtime_errors(self):
        cases = [
            (lambda: epsg(1234), "Proxy error(System.ArgumentException): The EPSG code 1234 is not known."),
            (lambda: epsg(-1), "Proxy error(System.ArgumentException): The EPSG code -1 is not known."),
            (lambda: sr.SpatialReferenceSystem.create_from_wkt("GEOGCS[\"x\""),
             "Proxy error(System.FormatException): "),
            (lambda: sr.SpatialReferenceSystem.create_from_wkt(""), "Proxy error(System.FormatException): "),
            (lambda: sr.SpatialReferenceSystem.create_from_wkt(None),
             "Proxy error(System.ArgumentNullException): "),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertTrue(str(caught.exception).startswith(text), str(caught.exception))

    def test_arguments_the_converters_refuse(self):
        S = sr.SpatialReferenceSystem
        cases = [
            (lambda: S.create_from_epsg(4326.0), TypeError, "integer argument expected, got 'float'"),
            (lambda: S.create_from_epsg(True), TypeError, "integer argument expected, got 'bool'"),
            (lambda: S.create_from_epsg("4326"), TypeError, "integer argument expected, got 'str'"),
            (lambda: S.create_from_epsg(2 ** 31), OverflowError, None),
            (lambda: S.create_from_wkt(5), TypeError, "can't build String from 'int'"),
            (lambda: S.create_compound("c", 5, None, None), TypeError,
             "can't build SpatialReferenceSystem value from 'int'"),
            (lambda: S.create_compound("c", None, None, epsg(4326)), TypeError,
             "can't build Identifier value from 'velmora.terrik.spatialreferencing.SpatialReferenceSystem'"),
            (lambda: epsg(4326).get_axis(None), TypeError, "integer argument expected, got 'NoneType'"),
            (lambda: epsg(4326).create_transformation_to("x"), TypeError,
             "can't build SpatialReferenceSystem value from 'str'"),
        ]
        for call, error, text in cases:
            with self.subTest(text=text):
                clear()
                with self.assertRaises(error) as caught:
                    call()
                if text is not None:
                    self.assertEqual(str(caught.exception), text)
                self.assertNotIn("call_000_CreateCompound", delegates_called(SYSTEM))
        with self.assertRaises(TypeError):
            epsg(4326).export_to_wkt(1)

    def test_static_members_work_through_an_instance_too(self):
        system = epsg(4326)
        clear()
        other = system.create_from_epsg(32633)
        self.assertIs(type(other), sr.SpatialReferenceSystem)
        self.assertEqual(delegates_called(SYSTEM), ["call_000_CreateFromEpsg"])

    def test_create_compound_takes_any_kind_and_gives_a_compound(self):
        head = epsg(4326).as_geographic
        tail = epsg(5773).as_vertical
        clear()
        compound = sr.SpatialReferenceSystem.create_compound("both", head, tail, None)
        self.assertIs(type(compound), sr.CompoundSpatialReferenceSystem)
        self.assertEqual(calls_to(SYSTEM),
                         ['call_000_CreateCompound("both", %d, %d, 0)' % (support.handle_of(head),
                                                                     support.handle_of(tail))])
        self.assertEqual(compound.dimensions_count, 3)
        with self.assertRaises(RuntimeError) as caught:
            sr.SpatialReferenceSystem.create_compound(None, None, tail, None)
        self.assertTrue(str(caught.exception).startswith("Proxy error(System.ArgumentException)"))

    def test_the_factories_give_their_declared_kinds(self):
        S = sr.SpatialReferenceSystem
        cases = [
            (lambda: S.create_geographic(None, None), "call_000_CreateGeographic(0, 0)",
             sr.GeographicSpatialReferenceSystem),
            (lambda: S.create_geocentric(parameters=None, identifier=None), "call_000_CreateGeocentric(0, 0)",
             sr.GeocentricSpatialReferenceSystem),
            (lambda: S.create_projected(None, None), "call_000_CreateProjected(0, 0)",
             sr.ProjectedSpatialReferenceSystem),
            (lambda: S.create_vertical(None, None, None, None, None), "call_000_CreateVertical(null, 0, 0, 0, 0)",
             sr.VerticalSpatialReferenceSystem),
            (lambda: S.create_local("n", None, None, None, None), 'call_000_CreateLocal("n", 0, 0, {0,0}, 0)',
             sr.LocalSpatialReferenceSystem),
        ]
        for call, entry, cls in cases:
            with self.subTest(cls=cls.__name__):
                clear()
                self.assertIs(type(call()), cls)
                self.assertEqual(calls_to(SYSTEM), [entry])

    def test_create_local_takes_a_python_list_of_axes(self):
        clear()
        self.assertIs(type(sr.SpatialReferenceSystem.create_local("n", None, None, [], None)),
                      sr.LocalSpatialReferenceSystem)
        self.assertTrue(calls_to(SYSTEM)[0].startswith('call_000_CreateLocal("n", 0, 0, {2,'), calls_to(SYSTEM))
        for bad, name in ((5, "int"), (object(), "object")):
            with self.subTest(bad=name):
                clear()
                with self.assertRaises(TypeError) as caught:
                    sr.SpatialReferenceSystem.create_local("n", None, None, bad, None)
                self.assertEqual(str(caught.exception), "can't build ICollection value from '%s'" % name)
                self.assertEqual(calls_to(SYSTEM), [])
        with self.assertRaises(TypeError) as caught:
            sr.SpatialReferenceSystem.create_geographic(5, None)
        self.assertEqual(str(caught.exception), "can't build GeographicSpatialReferenceSystemParameters value from 'int'")

    def test_no_public_constructor(self):
        for cls in (sr.SpatialReferenceSystem, sr.CompoundSpatialReferenceSystem,
                    sr.GeographicSpatialReferenceSystem, sr.GeocentricSpatialReferenceSystem,
                    sr.ProjectedSpatialReferenceSystem, sr.VerticalSpatialReferenceSystem,
                    sr.LocalSpatialReferenceSystem):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_properties_are_read_only(self):
        system = epsg(4326)
        for name in ("is_valid", "type", "as_geographic", "dimensions_count", "geographic_datum"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(system, name, None)


class OutListTest(support.HandleBalance):
    """The out-lists of try_create_from_wkt, try_create_from_epsg,
    try_create_transformation_to and validate."""

    def setUp(self):
        clear()

    def test_a_system_is_appended_or_replaces_element_zero(self):
        S = sr.SpatialReferenceSystem
        calls = [("try_create_from_wkt", lambda out: S.try_create_from_wkt(WGS84_WKT, out)),
                 ("try_create_from_epsg", lambda out: S.try_create_from_epsg(4326, out))]
        for name, call in calls:
            for start in ([], [None], [None, 7]):
                with self.subTest(name=name, start=start):
                    out = list(start)
                    self.assertIs(call(out), True)
                    self.assertEqual(len(out), max(1, len(start)))
                    self.assertIs(type(out[0]), S)
                    self.assertEqual(out[0].export_to_wkt(), WGS84_WKT)
                    self.assertEqual(out[1:], start[1:])

    def test_an_element_already_there_is_passed_in_and_replaced(self):
        old = epsg(32633)
        out = [old]
        clear()
        self.assertIs(sr.SpatialReferenceSystem.try_create_from_epsg(4326, out), True)
        entry = calls_to(SYSTEM)[0]
        self.assertTrue(entry.startswith("call_000_TryCreateFromEpsg(4326, %d, " % support.handle_of(old)), entry)
        self.assertIsNot(out[0], old)
        self.assertEqual(out[0].export_to_wkt(), WGS84_WKT)

    def test_a_refusal_answers_false_and_leaves_none(self):
        S = sr.SpatialReferenceSystem
        for name, call in [("text", lambda out: S.try_create_from_wkt("not a system", out)),
                           ("null text", lambda out: S.try_create_from_wkt(None, out)),
                           ("code", lambda out: S.try_create_from_epsg(1234, out))]:
            for start in ([], [None]):
                with self.subTest(name=name, start=start):
                    out = list(start)
                    self.assertIs(call(out), False)
                    self.assertEqual(out, [None])

    def test_what_is_no_out_list_is_refused_before_net_is_called(self):
        S = sr.SpatialReferenceSystem
        system = epsg(4326)
        calls = [
            (lambda v: S.try_create_from_wkt(WGS84_WKT, v), "can't build SpatialReferenceSystem value from '%s'"),
            (lambda v: S.try_create_from_epsg(4326, v), "can't build SpatialReferenceSystem value from '%s'"),
            (lambda v: system.try_create_transformation_to(system, v),
             "can't build SpatialReferenceSystemTransformation value from '%s'"),
            (lambda v: system.validate(v), "can't build String from '%s'"),
        ]
        for call, element_text in calls:
            for value, text in [((), OUT_LIST_TEXT % "tuple"), (None, OUT_LIST_TEXT % "NoneType"),
                                ("abc", OUT_LIST_TEXT % "str"), ([5], element_text % "int"),
                                ([object()], element_text % "object")]:
                with self.subTest(text=text):
                    clear()
                    with self.assertRaises(TypeError) as caught:
                        call(value)
                    self.assertEqual(str(caught.exception), text)
                    self.assertEqual([d for d in delegates_called(SYSTEM) if not d.startswith("btp_")], [])

    def test_a_net_exception_leaves_the_list_unchanged(self):
        S = sr.SpatialReferenceSystem
        system = epsg(4326)
        calls = [("call_000_TryCreateFromWkt", lambda out: S.try_create_from_wkt(WGS84_WKT, out)),
                 ("call_000_TryCreateFromEpsg", lambda out: S.try_create_from_epsg(4326, out)),
                 ("call_000_TryCreateTransformationTo", lambda out: system.try_create_transformation_to(system, out)),
                 ("call_000_Validate", lambda out: system.validate(out))]
        for delegate, call in calls:
            for start in ([], [None, 3]):
                with self.subTest(delegate=delegate, start=start):
                    runtime().standin_set_raise(SYSTEM.encode(), delegate.encode(),
                                                b"System.InvalidOperationException", b"refused")
                    out = list(start)
                    with self.assertRaises(RuntimeError) as caught:
                        call(out)
                    self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): refused")
                    self.assertEqual(out, start)
                    runtime().standin_reset_rules()

    def test_validate_stores_the_message(self):
        system = epsg(9707)
        for start, expected in [([], [""]), ([None], [""]), (["in", 5], ["", 5])]:
            with self.subTest(start=start):
                out = list(start)
                clear()
                self.assertIs(system.validate(out), True)
                self.assertEqual(out, expected)
                entry = calls_to(SYSTEM)[0]
                self.assertTrue(entry.startswith("call_000_Validate("), entry)
                if start and start[0] is not None:
                    self.assertIn('"in"', entry)

    def test_try_create_transformation_to_gives_a_transformation(self):
        source, target = epsg(4326), epsg(32633)
        out = []
        self.assertIs(source.try_create_transformation_to(target, out), True)
        self.assertIs(type(out[0]), sr.SpatialReferenceSystemTransformation)
        self.assertTrue(out[0].source.is_equivalent(source))
        self.assertTrue(out[0].target.is_equivalent(target))


class EquivalenceTest(support.HandleBalance):

    def setUp(self):
        self.wgs84 = epsg(4326)
        self.renamed = sr.SpatialReferenceSystem.create_from_wkt(
            WGS84_WKT.replace('GEOGCS["WGS 84"', 'GEOGCS["another name"'))
        self.utm = epsg(32633)
        clear()

    def test_the_class_form_takes_two_systems(self):
        S = sr.SpatialReferenceSystem
        cases = [(self.wgs84, self.renamed, True), (self.wgs84, self.utm, False), (self.utm, self.utm, True),
                 (None, self.wgs84, False), (None, None, False)]
        for a, b, expected in cases:
            with self.subTest(a=a, b=b):
                clear()
                self.assertIs(S.is_equivalent(a, b), expected)
                self.assertEqual(calls_to(SYSTEM), ["call_000_IsEquivalent(%d, %d)" % (
                    support.handle_of(a) if a is not None else 0, support.handle_of(b) if b is not None else 0)])
        self.assertIs(S.is_equivalent(srs2=self.renamed, srs1=self.wgs84), True)

    def test_the_instance_form_takes_one(self):
        self.assertIs(self.wgs84.is_equivalent(self.renamed), True)
        self.assertIs(self.wgs84.is_equivalent(other=self.utm), False)
        self.assertIs(self.wgs84.is_equivalent(None), False)
        self.assertEqual(calls_to(SYSTEM), [
            "call_001_IsEquivalent(%d, %d)" % (support.handle_of(self.wgs84), support.handle_of(self.renamed)),
            "call_001_IsEquivalent(%d, %d)" % (support.handle_of(self.wgs84), support.handle_of(self.utm)),
            "call_001_IsEquivalent(%d, 0)" % support.handle_of(self.wgs84)])

    def test_any_kind_is_accepted_as_the_other(self):
        self.assertIs(self.wgs84.is_equivalent(self.renamed.as_geographic), True)
        self.assertIs(sr.SpatialReferenceSystem.is_equivalent(self.utm.as_projected, self.utm), True)

    def test_the_forms_refuse_what_is_no_system(self):
        S = sr.SpatialReferenceSystem
        cases = [(lambda: S.is_equivalent(self.wgs84, 5), "can't build SpatialReferenceSystem value from 'int'"),
                 (lambda: self.wgs84.is_equivalent("x"), "can't build SpatialReferenceSystem value from 'str'"),
                 (lambda: self.wgs84.is_equivalent(self.utm.create_transformation_to(self.wgs84)),
                  "can't build SpatialReferenceSystem value from "
                  "'velmora.terrik.spatialreferencing.SpatialReferenceSystemTransformation'")]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)
        # The class form takes exactly two, the instance form exactly one.
        for call in (lambda: S.is_equivalent(self.wgs84), lambda: self.wgs84.is_equivalent(self.wgs84, self.utm)):
            with self.assertRaises(TypeError):
                call()
        self.assertNotIn("call_000_IsEquivalent", delegates_called(SYSTEM))
        self.assertNotIn("call_001_IsEquivalent", delegates_called(SYSTEM))

    def test_the_descriptor_refuses_an_instance_of_another_type(self):
        descriptor = sr.SpatialReferenceSystem.__dict__["is_equivalent"]
        with self.assertRaises(TypeError) as caught:
            descriptor.__get__(5, int)
        self.assertEqual(str(caught.exception), "descriptor 'is_equivalent' for "
                                                "'velmora.terrik.spatialreferencing.SpatialReferenceSystem' "
                                                "objects doesn't apply to a 'int' object")
        bound = descriptor.__get__(self.wgs84, sr.SpatialReferenceSystem)
        self.assertIs(bound(self.renamed), True)


class PropertiesTest(support.HandleBalance):
    """What the base's table answers about a system, and the kinds it
    narrows to."""

    def test_parts_come_as_their_classes(self):
        system = epsg(4326)
        clear()
        self.assertIs(system.has_geographic_datum, True)
        self.assertIs(type(system.geographic_datum), sr.GeographicDatum)
        self.assertIs(system.has_prime_meridian, True)
        self.assertIs(type(system.prime_meridian), sr.PrimeMeridian)
        self.assertIs(type(system.get_axis(0)), sr.Axis)
        self.assertIs(type(system.get_axis(1)), sr.Axis)
        self.assertIsNone(system.get_axis(2))
        self.assertIsNone(system.get_axis(-1))
        self.assertIs(type(system.get_unit(dimension=0)), sr.Unit)
        self.assertIsNone(system.get_unit(5))
        self.assertEqual(delegates_called(SYSTEM), [
            "get_HasGeographicDatum", "get_GeographicDatum", "get_HasPrimeMeridian", "get_PrimeMeridian",
            "call_000_GetAxis", "call_000_GetAxis", "call_000_GetAxis", "call_000_GetAxis", "call_000_GetUnit",
            "call_000_GetUnit"])
        self.assertEqual(support.net_type(system.get_axis(0)), "Velmora.Terrik.SpatialReferencing.Axis")

    def test_a_vertical_system_has_no_datum_or_meridian(self):
        system = epsg(5773)
        self.assertIs(system.has_geographic_datum, False)
        self.assertIsNone(system.geographic_datum)
        self.assertIs(system.has_prime_meridian, False)
        self.assertIsNone(system.prime_meridian)

    def test_narrowing_keeps_the_declared_kinds(self):
        cases = {
            4326: ("as_geographic", sr.GeographicSpatialReferenceSystem),
            32633: ("as_projected", sr.ProjectedSpatialReferenceSystem),
            5773: ("as_vertical", sr.VerticalSpatialReferenceSystem),
            9707: ("as_compound", sr.CompoundSpatialReferenceSystem),
        }
        views = ("as_geographic", "as_projected", "as_geocentric", "as_vertical", "as_local", "as_compound")
        for code, (own, cls) in cases.items():
            system = epsg(code)
            for view in views:
                with self.subTest(code=code, view=view):
                    clear()
                    value = getattr(system, view)
                    self.assertEqual(delegates_called(SYSTEM), ["get_" + "".join(
                        part.capitalize() for part in view.split("_"))])
                    if view == own:
                        self.assertIs(type(value), cls)
                        self.assertEqual(support.handle_of(value) != support.handle_of(system), True)
                        self.assertTrue(value.is_equivalent(system))
                    else:
                        self.assertIsNone(value)

    def test_casting_narrows_too(self):
        compound = sr.CompoundSpatialReferenceSystem._cast_to(epsg(9707))
        self.assertEqual(compound.status, 1)
        self.assertIs(type(compound.value), sr.CompoundSpatialReferenceSystem)
        refused = sr.CompoundSpatialReferenceSystem._cast_as(epsg(4326))
        self.assertIsNone(refused.value)

    def test_a_freed_receiver_is_a_net_error(self):
        stale = sr.SpatialReferenceSystem.__new__(sr.SpatialReferenceSystem)
        with self.assertRaises(RuntimeError) as caught:
            stale.export_to_wkt()
        self.assertIn("System.NullReferenceException", str(caught.exception))


class PartValuesTest(support.HandleBalance):
    """The values of the parts of WGS 84 and UTM zone 33N, as the stand-in
    keeps them."""

    def test_wgs84(self):
        system = epsg(4326)
        self.assertEqual((system.name, system.epsg_code), ("WGS 84", 4326))
        datum = system.geographic_datum
        self.assertEqual(datum.name, "WGS_1984")
        ellipsoid = datum.ellipsoid
        self.assertEqual((ellipsoid.semi_major_axis, ellipsoid.inverse_flattening), (6378137.0, 298.257223563))
        self.assertEqual(system.prime_meridian.longitude, 0.0)
        self.assertEqual(system.get_unit(0).factor, 0.0174532925199433)
        axes = [system.get_axis(0), system.get_axis(1)]
        self.assertEqual([(a.name, a.direction) for a in axes],
                         [("Latitude", sr.AxisDirection.NORTH), ("Longitude", sr.AxisDirection.EAST)])

    def test_utm_33n(self):
        projected = epsg(32633).as_projected
        self.assertEqual(projected.name, "WGS 84 / UTM zone 33N")
        self.assertEqual(projected.projection.name, "Transverse_Mercator")
        self.assertEqual(projected.linear_unit.factor, 1.0)
        self.assertEqual(projected.base.name, "WGS 84")
        self.assertEqual(sr.SpatialReferenceSystem.web_mercator.epsg_code, 3857)


class TransformationTest(support.HandleBalance):

    def setUp(self):
        self.source = epsg(4326)
        self.target = epsg(32633)
        clear()

    def test_create_transformation_to_holds_both_systems(self):
        transformation = self.source.create_transformation_to(self.target)
        self.assertIs(type(transformation), sr.SpatialReferenceSystemTransformation)
        self.assertEqual(calls_to(SYSTEM), ["call_000_CreateTransformationTo(%d, %d)" % (
            support.handle_of(self.source), support.handle_of(self.target))])
        source, target = transformation.source, transformation.target
        self.assertIs(type(source), sr.SpatialReferenceSystem)
        self.assertIs(type(target), sr.SpatialReferenceSystem)
        self.assertEqual(target.export_to_wkt(), self.target.export_to_wkt())
        self.assertEqual(source.export_to_wkt(), WGS84_WKT)
        self.assertEqual(delegates_called(TRANSFORMATION), ["get_Source", "get_Target"])

    def test_to_none(self):
        transformation = self.source.create_transformation_to(None)
        self.assertIsNone(transformation.target)
        self.assertIs(type(transformation.source), sr.SpatialReferenceSystem)


if __name__ == "__main__":
    unittest.main()
