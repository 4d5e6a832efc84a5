"""The small value classes of velmora.terrik against the stand-in interop
assembly: Extent (construction, overloads, in-place operations, the
interface-typed center, equality), PrecisionModel and NumericFormat (the
static factories and fields), GeoConvert (the static conversions with the
out-list) and TerrikException (a plain wrapper, not an exception class)."""
import ctypes
import unittest

import support
from support import calls_to, handle_of, net_type, overload_messages

terrik = None
geometries = None
interop = None
mirrant = None
runtime = None

EXTENT = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Extent_FD1D736E"
PRECISION = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Precisio_5A0B5BA3"
NUMERIC_FORMAT = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_NumericF_03D66649"
GEO_CONVERT = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_GeoConve_B1525751"
EXCEPTION = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_TerrikEx_59103FE8"
NUMERIC = "numeric argument expected, got '%s'"
INTEGER = "integer argument expected, got '%s'"
NO_CONSTRUCTOR = "type has no available constructor"


EXTRA_PROTOTYPES = (
    ("standin_set_property_object", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),
    ("standin_property_text", ctypes.c_char_p, [ctypes.c_int64, ctypes.c_char_p]),
    ("standin_define_type", None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_free_handle", None, [ctypes.c_int64]),
)


def setUpModule():
    global terrik, geometries, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    support.declare(runtime, EXTRA_PROTOTYPES)
    geometries = terrik.geometries


def wrap_new(cls, dotnet):
    """A new stand-in object of the .NET type, as a wrapper of `cls`."""
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(dotnet.encode())))


class ExtentConstructionTest(support.HandleBalance):

    def test_the_overload_follows_the_arguments(self):
        for args, kwargs, entry, bounds in (
                ((), {}, "ctor_000_Extent()", (0.0, 0.0, 0.0, 0.0)),
                ((None,), {}, "ctor_001_Extent(0)", (0.0, 0.0, 0.0, 0.0)),
                ((), {"srs": None}, "ctor_001_Extent(0)", (0.0, 0.0, 0.0, 0.0)),
                ((1, 2, 3, 4, None), {}, "ctor_002_Extent(1.000000, 2.000000, 3.000000, 4.000000, 0)",
                 (1.0, 2.0, 3.0, 4.0)),
                ((), {"x_min": -1.5, "y_min": 0.5, "x_max": 2.0, "y_max": 8.0, "srs": None},
                 "ctor_002_Extent(-1.500000, 0.500000, 2.000000, 8.000000, 0)", (-1.5, 0.5, 2.0, 8.0))):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                extent = terrik.Extent(*args, **kwargs)
                self.assertEqual(calls_to(EXTENT), [entry])
                self.assertEqual(net_type(extent), "Velmora.Terrik.Extent")
                values = (extent.x_min, extent.y_min, extent.x_max, extent.y_max)
                self.assertEqual(values, bounds)
                self.assertTrue(all(type(v) is float for v in values))

    def test_four_bounds_without_srs_and_bool_bounds_match_no_overload(self):
        for args in ((1.0, 2.0, 3.0, 4.0), (True, 2.0, 3.0, 4.0, None), ("1", 2.0, 3.0, 4.0, None)):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    terrik.Extent(*args)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 3, messages)
                self.assertEqual(calls_to(EXTENT), [])
        with self.assertRaises(TypeError) as caught:
            terrik.Extent(True, 2.0, 3.0, 4.0, None)
        self.assertEqual(overload_messages(self, caught)[2], NUMERIC % "bool")

    def test_an_srs_of_another_type_is_refused(self):
        with self.assertRaises(TypeError) as caught:
            terrik.Extent(5)
        self.assertEqual(overload_messages(self, caught)[1],
                         "can't build SpatialReferenceSystem value from 'int'")


class ExtentMembersTest(support.HandleBalance):

    def setUp(self):
        self.extent = terrik.Extent(0.0, 0.0, 10.0, 5.0, None)
        self.h = handle_of(self.extent)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.extent
        super(ExtentMembersTest, self).tearDown()

    def test_contains_selects_point_extent_or_geometry(self):
        h = self.h
        point = geometries.Point(1.0, 2.0)
        p = handle_of(point)
        other = terrik.Extent()
        o = handle_of(other)
        runtime.standin_journal_clear()
        for args, kwargs, entry in (
                ((1.0, 2), {}, "call_000_Contains(%d, 1.000000, 2.000000)" % h),
                ((), {"x": 1, "y": 2}, "call_000_Contains(%d, 1.000000, 2.000000)" % h),
                ((other,), {}, "call_001_Contains(%d, %d)" % (h, o)),
                ((None,), {}, "call_001_Contains(%d, 0)" % h),
                ((point,), {}, "call_002_Contains(%d, {0,%d})" % (h, p)),
                ((), {"geometry": None}, "call_002_Contains(%d, {0,0})" % h)):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                self.assertIs(self.extent.contains(*args, **kwargs), False)
                self.assertEqual([c for c in calls_to(EXTENT) if "Contains" in c], [entry])
        with self.assertRaises(TypeError) as caught:
            self.extent.contains("x")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3, messages)
        self.assertEqual(messages[1:], ["can't build Extent value from 'str'",
                                        "can't build IGeometry value from 'str'"])
        self.assertEqual(calls_to(EXTENT)[-1:], ["call_002_Contains(%d, {0,0})" % h])

    def test_grow_and_intersects_take_none_as_an_extent(self):
        h = self.h
        self.assertIsNone(self.extent.grow(None))
        self.assertIsNone(self.extent.grow(1, 2.5))
        self.assertIs(self.extent.intersects(None), False)
        self.assertIs(self.extent.intersects(geometry=None), False)
        self.assertEqual(calls_to(EXTENT), [
            "call_000_Grow(%d, 0)" % h, "call_001_Grow(%d, 1.000000, 2.500000)" % h,
            "call_000_Intersects(%d, 0)" % h, "call_001_Intersects(%d, {0,0})" % h])
        with self.assertRaises(TypeError) as caught:
            self.extent.grow(5)
        self.assertEqual(len(overload_messages(self, caught)), 2)

    def test_clone_and_transform_give_new_extents_of_the_declared_class(self):
        h = self.h
        copy = self.extent.clone()
        moved = self.extent.get_transformed(None)
        self.assertEqual(calls_to(EXTENT), ["call_000_Clone(%d)" % h, "call_000_GetTransformed(%d, 0)" % h])
        for result in (copy, moved):
            self.assertIs(type(result), terrik.Extent)
            self.assertNotEqual(handle_of(result), h)
        with self.assertRaises(TypeError) as caught:
            self.extent.get_transformed(1.0)
        self.assertEqual(str(caught.exception), "can't build SpatialReferenceSystem value from 'float'")

    def test_in_place_operations_return_none(self):
        h = self.h
        self.assertIsNone(self.extent.normalize())
        self.assertIsNone(self.extent.grow_x(2))
        self.assertIsNone(self.extent.grow_y(value=-1.0))
        self.assertEqual(calls_to(EXTENT), ["call_000_Normalize(%d)" % h, "call_000_GrowX(%d, 2.000000)" % h,
                                             "call_000_GrowY(%d, -1.000000)" % h])
        with self.assertRaises(TypeError) as caught:
            self.extent.grow_x(True)
        self.assertEqual(str(caught.exception), NUMERIC % "bool")

    def test_bounds_are_written_on_the_shared_object(self):
        other_view = terrik.Extent._cast_to(self.extent).value
        self.assertIsNot(other_view, self.extent)
        self.extent.x_min = -3
        self.extent.y_max = 7.25
        self.assertEqual((other_view.x_min, other_view.y_max), (-3.0, 7.25))
        with self.assertRaises(TypeError) as caught:
            self.extent.x_min = "1"
        self.assertEqual(str(caught.exception), NUMERIC % "str")
        for name in ("x_min", "x_max", "y_min", "y_max", "spatial_reference_system"):
            with self.subTest(name=name), self.assertRaises(TypeError):
                delattr(self.extent, name)
        self.assertEqual(other_view.x_min, -3.0)
        for name in ("width", "height", "is_valid", "center"):
            with self.subTest(name=name), self.assertRaises(AttributeError):
                setattr(self.extent, name, 1.0)

    def test_spatial_reference_system_takes_none(self):
        h = self.h
        self.extent.spatial_reference_system = None
        self.assertIsNone(self.extent.spatial_reference_system)
        self.assertEqual(calls_to(EXTENT), ["set_SpatialReferenceSystem(%d, 0)" % h,
                                             "get_SpatialReferenceSystem(%d)" % h])
        with self.assertRaises(TypeError) as caught:
            self.extent.spatial_reference_system = 5
        self.assertEqual(str(caught.exception), "can't build SpatialReferenceSystem value from 'int'")

    def test_center_is_the_registered_class_of_the_point(self):
        self.assertIsNone(self.extent.center)
        point = geometries.Point(1.0, 2.0)
        runtime.standin_set_property_object(self.h, b"Center", handle_of(point))
        center = self.extent.center
        self.assertIs(type(center), geometries.Point)
        self.assertEqual((center.x, center.y), (1.0, 2.0))
        # A .NET point class with no wrapper of its own comes as IPoint.
        runtime.standin_define_type(b"Velmora.Test.OtherPoint", None, b"Velmora.Terrik.Geometries.IPoint", 0)
        other = runtime.standin_new_object(b"Velmora.Test.OtherPoint")
        runtime.standin_set_property_object(self.h, b"Center", other)
        runtime.standin_free_handle(other)
        self.assertIs(type(self.extent.center), geometries.IPoint)

    def test_equals_asks_the_class_and_eq_asks_the_object_host(self):
        h = self.h
        other = terrik.Extent(0.0, 0.0, 10.0, 5.0, None)
        o = handle_of(other)
        runtime.standin_journal_clear()
        self.assertIs(self.extent.equals(other), False)
        self.assertEqual(calls_to(EXTENT), ["call_000_Equals(%d, %d)" % (h, o)])
        self.assertNotEqual(self.extent, other)  # two .NET objects
        same = terrik.Extent._cast_to(self.extent).value
        self.assertEqual(self.extent, same)
        self.assertEqual(hash(self.extent), hash(same))
        with self.assertRaises(TypeError) as caught:
            self.extent.equals(geometries.Point())
        self.assertEqual(str(caught.exception), "can't build Extent value from 'velmora.terrik.geometries.Point'")

    def test_to_polygon_gives_a_polygon(self):
        polygon = self.extent.to_polygon()
        self.assertIs(type(polygon), geometries.Polygon)
        self.assertEqual(calls_to(EXTENT), ["call_000_ToPolygon(%d)" % self.h])
        # Its exterior ring is a ring of the extent's corners, and it has no holes.
        ring = polygon.exterior_ring
        self.assertIs(type(ring), geometries.LinearRing)
        self.assertEqual(ring.as_text(), "LINEARRING (0 0, 10 0, 10 5, 0 5, 0 0)")
        self.assertEqual(polygon.interior_rings_count, 0)
        self.assertEqual(polygon.as_text(), "POLYGON ((0 0, 10 0, 10 5, 0 5, 0 0))")
        self.extent.x_min = -2.5
        self.assertEqual(self.extent.to_polygon().exterior_ring.as_text(),
                         "LINEARRING (-2.5 0, 10 0, 10 5, -2.5 5, -2.5 0)")


class PrecisionModelTest(support.HandleBalance):

    def test_exact_is_a_new_object_each_read(self):
        field = vars(terrik.PrecisionModel)["exact"]
        self.assertIs(type(field), terrik._FieldDescrType)
        runtime.standin_journal_clear()
        first, second = terrik.PrecisionModel.exact, terrik.PrecisionModel.exact
        self.assertIs(type(first), terrik.PrecisionModel)
        self.assertIsNot(first, second)
        self.assertEqual(calls_to(PRECISION), ["getsa_Exact()", "getsa_Exact()"])
        runtime.standin_journal_clear()
        self.assertIs(first.equals(second), False)
        self.assertIs(first.equals(None), False)
        self.assertEqual(calls_to(PRECISION), ["call_000_Equals(%d, %d)" % (handle_of(first), handle_of(second)),
                                               "call_000_Equals(%d, 0)" % handle_of(first)])
        with self.assertRaises((TypeError, AttributeError)):
            terrik.PrecisionModel.exact = None
        with self.assertRaises(AttributeError):
            first.exact = None
        with self.assertRaises(TypeError) as caught:
            first.equals(5)
        self.assertEqual(str(caught.exception), "can't build PrecisionModel value from 'int'")

    def test_rounding_takes_an_int32(self):
        runtime.standin_journal_clear()
        model = terrik.PrecisionModel.rounding(6)
        self.assertIs(type(model), terrik.PrecisionModel)
        self.assertEqual(terrik.PrecisionModel.rounding(significant_digits=-2147483648).significant_digits, 0)
        self.assertEqual(calls_to(PRECISION)[:2], ["call_000_Rounding(6)", "call_000_Rounding(-2147483648)"])
        for value, error, text in ((2.0, TypeError, INTEGER % "float"), (True, TypeError, INTEGER % "bool"),
                                   (2 ** 31, OverflowError, None)):
            with self.subTest(value=value), self.assertRaises(error) as caught:
                terrik.PrecisionModel.rounding(value)
            if text is not None:
                self.assertEqual(str(caught.exception), text)
        self.assertEqual((model.is_exact, model.is_rounding, model.significant_digits), (False, False, 0))

    def test_no_constructor(self):
        for cls in (terrik.PrecisionModel, terrik.NumericFormat):
            with self.subTest(cls=cls.__name__), self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)


class NumericFormatTest(support.HandleBalance):

    def test_factories_and_round_trip(self):
        runtime.standin_journal_clear()
        values = (terrik.NumericFormat.general(4), terrik.NumericFormat.flat(significant_digits=3),
                  terrik.NumericFormat.round_trip)
        self.assertTrue(all(type(v) is terrik.NumericFormat for v in values))
        self.assertIsNot(terrik.NumericFormat.round_trip, values[2])
        self.assertEqual(calls_to(NUMERIC_FORMAT),
                         ["call_000_General(4)", "call_000_Flat(3)", "getsa_RoundTrip()", "getsa_RoundTrip()"])

    def test_general_refuses_floats_bools_and_wide_ints(self):
        for value, error, text in ((1.5, TypeError, INTEGER % "float"), (True, TypeError, INTEGER % "bool"),
                                   (2 ** 31, OverflowError, None)):
            with self.subTest(value=value), self.assertRaises(error) as caught:
                terrik.NumericFormat.general(value)
            if text is not None:
                self.assertEqual(str(caught.exception), text)

    def test_only_casting_members_and_get_type(self):
        instance = terrik.NumericFormat.round_trip
        public = sorted(n for n in dir(terrik.NumericFormat) if not n.startswith("__"))
        self.assertEqual(public, sorted(["general", "flat", "round_trip", "get_type", "_cast_from", "_cast_to",
                                         "_cast_as", "_is_assignable", "_reinterpret_obj", "_type_of",
                                         "_velmora_clr_host", "_velmora_clr_castable_obj"]))
        self.assertFalse(any(type(v).__name__ == "getset_descriptor" for v in vars(terrik.NumericFormat).values()))
        self.assertEqual(instance.get_type().__class__.__module__, "velmora.mirrant")

    def test_as_text_of_a_geometry_takes_a_numeric_format(self):
        geometry = geometries.Point(1.0, 2.0)
        fmt = terrik.NumericFormat.general(3)
        h, f = handle_of(geometry), handle_of(fmt)
        runtime.standin_journal_clear()
        self.assertIs(type(geometry.as_text(geometries.WktVariant.ISO, fmt)), str)
        self.assertIn("call_002_AsText(%d, 1, %d)" % (h, f), calls_to("PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries."
                                                                      "PxrCs_Geometry_8BD2869A"))


class GeoConvertTest(support.HandleBalance):

    def test_as_point_text_selects_by_arguments(self):
        Formats = terrik.PointFormats
        point = geometries.Point(1.0, 2.0)
        p = handle_of(point)
        runtime.standin_journal_clear()
        for args, kwargs, entry in (
                ((51.5, -0.1, Formats.MGRS), {}, "call_000_AsPointText(51.500000, -0.100000, %d)" % Formats.MGRS),
                ((), {"latitude": 1, "longitude": 2.0, "format": Formats.UTM},
                 "call_000_AsPointText(1.000000, 2.000000, %d)" % Formats.UTM),
                ((point, Formats.UTM), {}, "call_001_AsPointText({0,%d}, %d)" % (p, Formats.UTM)),
                ((), {"point": None, "format": Formats.GARS}, "call_001_AsPointText({0,0}, %d)" % Formats.GARS)):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                self.assertIs(type(terrik.GeoConvert.as_point_text(*args, **kwargs)), str)
                self.assertEqual(calls_to(GEO_CONVERT), [entry])

    def test_a_plain_integer_format_matches_neither_overload(self):
        with self.assertRaises(TypeError) as caught:
            terrik.GeoConvert.as_point_text(51.5, -0.1, 4)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2, messages)
        self.assertEqual(messages[0], "can't build PointFormats value from 'int'")

    def test_parse_point_text_passes_null_and_wraps_the_interface_result(self):
        runtime.standin_journal_clear()
        self.assertIsNone(terrik.GeoConvert.parse_point_text(None))
        self.assertEqual(calls_to(GEO_CONVERT), ["call_000_ParsePointText(null, ptr)"])
        with self.assertRaises(TypeError) as caught:
            terrik.GeoConvert.parse_point_text(1)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")

    def test_try_parse_fills_the_out_list(self):
        point = geometries.Point(3.0, 4.0)
        out = []
        self.assertIs(terrik.GeoConvert.try_parse_point_text("x", out), False)
        self.assertEqual(out, [None])
        kept = [point]
        self.assertIs(terrik.GeoConvert.try_parse_point_text(text="x", point=kept), False)
        self.assertEqual(kept, [None])
        for bad, text in (((), "argument should be empty list or list contains default value, not 'tuple'"),
                          ([5], "can't build IPoint value from 'int'")):
            with self.subTest(bad=bad), self.assertRaises(TypeError) as caught:
                terrik.GeoConvert.try_parse_point_text("x", bad)
            self.assertEqual(str(caught.exception), text)

    def test_a_net_failure_leaves_the_list_alone(self):
        runtime.standin_set_raise(GEO_CONVERT.encode(), b"call_000_TryParsePointText",
                                  b"System.FormatException", b"bad text")
        point = geometries.Point()
        kept = [point]
        with self.assertRaises(RuntimeError) as caught:
            terrik.GeoConvert.try_parse_point_text("x", kept)
        self.assertIn("bad text", str(caught.exception))
        self.assertIs(kept[0], point)

    def test_static_class_shape(self):
        with self.assertRaises(TypeError) as caught:
            terrik.GeoConvert()
        self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)
        for value in (None, 1, geometries.Point()):
            self.assertIs(terrik.GeoConvert._is_assignable(value), False)
        self.assertEqual(terrik.GeoConvert._cast_to(5).status, 0)
        with self.assertRaises(TypeError) as caught:
            terrik.GeoConvert._reinterpret_obj(5)
        self.assertEqual(str(caught.exception), "cannot convert from  'int' to 'velmora.terrik.GeoConvert'")


class TerrikExceptionTest(support.HandleBalance):

    def test_constructs_with_or_without_a_message(self):
        runtime.standin_journal_clear()
        values = [terrik.TerrikException(), terrik.TerrikException("text"),
                  terrik.TerrikException(message="text"), terrik.TerrikException(None)]
        self.assertEqual(calls_to(EXCEPTION), ["ctor_000_TerrikException()", 'ctor_001_TerrikException("text")',
                                               'ctor_001_TerrikException("text")', "ctor_001_TerrikException(null)"])
        self.assertEqual(net_type(values[0]), "Velmora.Terrik.TerrikException")
        with self.assertRaises(TypeError) as caught:
            terrik.TerrikException(5)
        self.assertEqual(len(overload_messages(self, caught)), 2)

    def test_is_no_exception_class(self):
        self.assertFalse(issubclass(terrik.TerrikException, BaseException))
        with self.assertRaises(TypeError):
            raise terrik.TerrikException()


if __name__ == "__main__":
    unittest.main()
