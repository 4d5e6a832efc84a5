"""Geometry and IGeometry of velmora.terrik.geometries against the stand-in
interop assembly: the type objects, the static field `null`, parsing from
text and binary, writing, the shared members with the delegates they reach
on a class receiver and on an interface receiver, the IGeometry converter
and the casting members.  Members that take or return classes of other
modules are tested with None and the refusals of their converters."""
import re
import unittest

import support
from support import assignability_asked, calls_to, handle_of, journal, net_type
from geometry_cases import (GEOMETRY, GEOMETRY_NET, IGEOMETRY, MODULE, NUMERIC, POINT, POINT_NET, PREFIX,
                            TRUE_BYTE, NullGeometryCase, PointCase, array_list_wrapper, as_igeometry,
                            overload_messages)

geometries = None
mirrant = None
interop = None
terrik = None
runtime = None

ARRAY_LIST_NAME = "velmora.terrik._plexor._interop._ArrListWrapper"


def setUpModule():
    global geometries, mirrant, interop, terrik, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    geometries = terrik.geometries


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Lookalike(object):
    """Has the methods of a geometry, but is no wrapper."""

    def as_text(self):
        return "POINT (1 2)"

    def get_area(self):
        return 0.0


class GeometryTypeTest(unittest.TestCase):

    def test_names_bases_and_module_attributes(self):
        for name in ("Geometry", "IGeometry"):
            cls = getattr(geometries, name)
            self.assertEqual(cls.__name__, name)
            self.assertEqual(cls.__module__, MODULE)
            self.assertEqual(cls.__bases__, (object,))
            with self.assertRaises(TypeError):
                type("Derived", (cls,), {})

    def test_markers_and_interface_sets(self):
        g = geometries
        geometry = vars(g.Geometry)
        self.assertIs(geometry["_velmora_clr_host"], None)
        self.assertIs(geometry["_velmora_clr_castable_obj"], None)
        for key in ("_additional_interfaces", "_implicit_interfaces"):
            self.assertIs(type(geometry[key]), set)
            self.assertEqual(geometry[key], {g.IGeometry})
        igeometry = vars(g.IGeometry)
        self.assertIs(igeometry["_velmora_clr_host"], None)
        self.assertIs(igeometry["_velmora_clr_castable_obj"], None)
        self.assertNotIn("_additional_interfaces", igeometry)
        self.assertNotIn("_implicit_interfaces", igeometry)

    def test_no_constructor(self):
        for cls in (geometries.Geometry, geometries.IGeometry):
            for args in ((), ("POINT (1 2)",)):
                with self.assertRaises(TypeError) as caught:
                    cls(*args)
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_static_members(self):
        for name in ("from_text", "from_binary"):
            self.assertIsInstance(vars(geometries.Geometry)[name], staticmethod, name)
        self.assertIs(type(vars(geometries.Geometry)["null"]), terrik._FieldDescrType)
        self.assertEqual(type(vars(geometries.Geometry)["null"]).__name__, "_FieldDescrType")

    def test_members_igeometry_lacks(self):
        for name in ("from_text", "from_binary", "to_editable", "to_svg", "set_empty",
                     "round_xy", "round_z", "round_m", "coordinate_dimension", "null"):
            self.assertTrue(hasattr(geometries.Geometry, name), name)
            self.assertFalse(hasattr(geometries.IGeometry, name), name)
        for name in ("as_text", "clone", "union", "relate", "get_buffer", "has_curve_geometry",
                     "get_type", "_cast_from", "_type_of"):
            self.assertIn(name, vars(geometries.IGeometry), name)
        self.assertFalse(hasattr(geometries.Geometry, "__enter__"))


class NullFieldTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_each_read_asks_net_for_a_new_object(self):
        first = geometries.Geometry.null
        second = geometries.Geometry.null
        self.assertIs(type(first), geometries.Geometry)
        self.assertIs(type(second), geometries.Geometry)
        self.assertIsNot(first, second)
        self.assertEqual(calls_to(GEOMETRY), ["getsa_Null(ptr)"] * 2)
        self.assertNotEqual(handle_of(first), handle_of(second))
        self.assertEqual(net_type(first), GEOMETRY_NET)

    def test_read_through_a_subclass_and_instances(self):
        point = geometries.Point(1.0, 2.0)
        runtime.standin_journal_clear()
        for read in (lambda: geometries.Point.null, lambda: point.null,
                     lambda: geometries.Geometry.null.null):
            runtime.standin_journal_clear()
            value = read()
            self.assertIs(type(value), geometries.Geometry)
            self.assertIn("getsa_Null(ptr)", calls_to(GEOMETRY))
            self.assertEqual(calls_to(POINT), [])
            del value

    def test_cannot_be_assigned_or_deleted(self):
        descriptor = vars(geometries.Geometry)["null"]
        point = geometries.Point()
        for cls in (geometries.Geometry, geometries.Point):
            with self.assertRaises(TypeError):
                cls.null = None
            with self.assertRaises(TypeError):
                del cls.null
        with self.assertRaises((AttributeError, TypeError)):
            point.null = None
        self.assertIs(vars(geometries.Geometry)["null"], descriptor)
        self.assertNotIn("null", vars(geometries.Point))
        self.assertIs(type(geometries.Geometry.null), geometries.Geometry)

    def test_getter_raising(self):
        runtime.standin_set_raise(GEOMETRY.encode(), b"getsa_Null",
                                  b"System.InvalidOperationException", b"no null")
        with self.assertRaises(RuntimeError) as caught:
            geometries.Geometry.null
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): no null")


class NullValuesTest(support.HandleBalance):
    """Geometry.null read back through its own members alone, on either
    platform."""

    def test_an_empty_geometry_of_no_type(self):
        g = geometries
        null = g.Geometry.null
        self.assertIs(type(null), g.Geometry)
        self.assertEqual((null.is_empty, null.geometry_type, null.dimension, null.as_text()),
                         (True, g.GeometryType.NULL, g.GeometryDimension.POINT, "GEOMETRYCOLLECTION EMPTY"))


class FromTextTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_text_of_a_point_gives_a_point(self):
        for args, kwargs in ((("POINT (1 2)",), {}), ((), {"wkt": "POINT (1 2)"})):
            with self.subTest(kwargs=kwargs):
                runtime.standin_journal_clear()
                point = geometries.Geometry.from_text(*args, **kwargs)
                self.assertIs(type(point), geometries.Point)
                self.assertEqual((point.x, point.y), (1.0, 2.0))
                self.assertEqual(calls_to(GEOMETRY), ['call_000_FromText("POINT (1 2)", ptr)'])
                self.assertEqual(net_type(point), POINT_NET)

    def test_runtime_types_that_do_not_list_the_interface_give_the_interface(self):
        # Geometry lists IGeometry: a Geometry object comes back as Geometry.
        self.assertIs(type(geometries.Geometry.from_text("OBJECT " + GEOMETRY_NET)), geometries.Geometry)
        # A runtime type no class is registered for, and one whose registered
        # class does not list IGeometry (Coordinate): an IGeometry wrapper.
        for name in ("Velmora.Test.UnregisteredGeometry", "Velmora.Terrik.Common.Coordinate"):
            with self.subTest(runtime_type=name):
                result = geometries.Geometry.from_text("OBJECT " + name)
                self.assertIs(type(result), geometries.IGeometry)
                self.assertEqual(net_type(result), name)

    def test_reached_through_a_subclass_and_an_instance(self):
        point = geometries.Point.from_text("POINT (5 6)")
        self.assertIs(type(point), geometries.Point)
        again = point.from_text("POINT (7 8)")
        self.assertEqual((again.x, again.y), (7.0, 8.0))
        self.assertEqual(calls_to(GEOMETRY), ['call_000_FromText("POINT (5 6)", ptr)',
                                              'call_000_FromText("POINT (7 8)", ptr)'])

    def test_none_is_a_null_string(self):
        try:
            result = geometries.Geometry.from_text(None)
        except RuntimeError:
            pass  # the .NET side may refuse a null text
        else:
            self.assertIsNone(result)
        self.assertEqual(calls_to(GEOMETRY), ["call_000_FromText(null, ptr)"])

    def test_bad_text_is_the_net_format_error(self):
        with self.assertRaises(RuntimeError) as caught:
            geometries.Geometry.from_text("LINESTRING (0 0, 1 1")
        self.assertTrue(str(caught.exception).startswith("Proxy error(System.FormatException): "),
                        str(caught.exception))

    def test_texts_of_every_width_reach_net_unchanged(self):
        for text in ("caf\u00e9", "\u4e2d\u6587", "\U0001F600 x", 'say "hi" \\', ""):
            with self.subTest(text=text):
                runtime.standin_journal_clear()
                try:
                    geometries.Geometry.from_text(text)
                except RuntimeError:
                    pass
                self.assertEqual(calls_to(GEOMETRY), ["call_000_FromText(%s, ptr)" % quoted(text)])

    def test_no_overload_parses(self):
        for args, kwargs in (((5,), {}), ((), {"wkt": b"POINT (1 2)"})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    geometries.Geometry.from_text(*args, **kwargs)
                messages = overload_messages(self, caught)
                name = type((args or (kwargs["wkt"],))[0]).__name__
                self.assertEqual(messages, ["can't build String from '%s'" % name] * 2)
        for args, kwargs in (((), {}), ((), {"text": "POINT (1 2)"})):
            with self.assertRaises(TypeError) as caught:
                geometries.Geometry.from_text(*args, **kwargs)
            self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(journal(), [])


class FromBinaryTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_every_buffer_kind_passes_the_same_bytes(self):
        data = b"\x01\x02\x03"
        for value in (data, bytearray(data), memoryview(data), memoryview(bytearray(data))):
            with self.subTest(kind=type(value).__name__):
                runtime.standin_journal_clear()
                self.assertIsNone(geometries.Geometry.from_binary(value))
                self.assertEqual(calls_to(GEOMETRY), ["call_000_FromBinary({1,3}, ptr)"])
        runtime.standin_journal_clear()
        geometries.Geometry.from_binary(wkb=b"")
        self.assertEqual(calls_to(GEOMETRY), ["call_000_FromBinary({1,0}, ptr)"])

    def test_none_is_a_null_array(self):
        try:
            geometries.Geometry.from_binary(None)
        except RuntimeError:
            pass
        entries = calls_to(GEOMETRY)
        self.assertEqual(len(entries), 1, entries)
        self.assertTrue(re.match(r"^call_000_FromBinary\(\{\d+,-1\}, ptr\)$", entries[0]), entries)

    def test_text_is_refused_by_both_overloads(self):
        with self.assertRaises(TypeError) as caught:
            geometries.Geometry.from_binary("text")
        self.assertEqual(overload_messages(self, caught), ["can't build byte[] from 'str'"] * 2)
        self.assertEqual(journal(), [])

    def test_the_buffer_is_released_after_the_call(self):
        data = bytearray(b"\x01\x02")
        geometries.Geometry.from_binary(data)
        data.extend(b"\x03")  # a buffer still exported would refuse the resize
        runtime.standin_set_raise(GEOMETRY.encode(), b"call_000_FromBinary",
                                  b"System.FormatException", b"bad binary")
        with self.assertRaises(RuntimeError) as caught:
            geometries.Geometry.from_binary(data)
        self.assertEqual(str(caught.exception), "Proxy error(System.FormatException): bad binary")
        data.extend(b"\x04")
        self.assertEqual(bytes(data), b"\x01\x02\x03\x04")

    def test_as_binary_output_is_accepted_back(self):
        output = geometries.Point(1.0, 2.0).as_binary()
        self.assertIs(type(output), bytearray)
        runtime.standin_journal_clear()
        geometries.Geometry.from_binary(output)
        self.assertEqual(calls_to(GEOMETRY), ["call_000_FromBinary({1,%d}, ptr)" % len(output)])


class TextAndBinaryOutputTest(NullGeometryCase):

    def test_as_text_overloads(self):
        g = geometries
        h = self.handle
        for args, kwargs, entry in (((), {}, "call_000_AsText(%d)" % h),
                                    ((g.WktVariant.ISO,), {}, "call_001_AsText(%d, 1)" % h),
                                    ((), {"variant": g.WktVariant.EXTENDED_POST_GIS},
                                     "call_001_AsText(%d, 2)" % h)):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                self.assertIs(type(self.geometry.as_text(*args, **kwargs)), str)
                self.assertEqual(calls_to(GEOMETRY), [entry])

    def test_as_text_refuses_what_is_no_wkt_variant(self):
        g = geometries
        for args, kwargs, name in (((1,), {}, "int"), ((), {"variant": 1}, "int"),
                                   ((g.WkbVariant.ISO,), {}, "WkbVariant"),
                                   ((None,), {}, "NoneType")):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    self.geometry.as_text(*args, **kwargs)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 3, messages)
                self.assertEqual(messages[1:], ["can't build WktVariant value from '%s'" % name] * 2)
        self.assertEqual(journal(), [])

    def test_as_binary_overloads(self):
        g = geometries
        h = self.handle
        for args, entry in (((), "call_000_AsBinary(%d)" % h),
                            ((g.WkbVariant.SIMPLE_FEATURE_ACCESS_OUTDATED,),
                             "call_001_AsBinary(%d, 0)" % h),
                            ((g.WkbVariant.EXTENDED_POST_GIS,), "call_001_AsBinary(%d, 2)" % h)):
            with self.subTest(args=args):
                runtime.standin_journal_clear()
                self.assertIs(type(self.geometry.as_binary(*args)), bytearray)
                self.assertEqual(calls_to(GEOMETRY), [entry])
        for value, name in ((1, "int"), (g.WktVariant.ISO, "WktVariant")):
            with self.assertRaises(TypeError) as caught:
                self.geometry.as_binary(value)
            messages = overload_messages(self, caught)
            self.assertEqual(len(messages), 2, messages)
            self.assertEqual(messages[1], "can't build WkbVariant value from '%s'" % name)

    def test_a_point_writes_its_text(self):
        point = geometries.Point(1.0, 2.0)
        self.assertEqual(point.as_text(), "POINT (1 2)")
        self.assertEqual(as_igeometry(point).as_text(), "POINT (1 2)")


# name -> (.NET name, result type); every one takes (other: IGeometry)
PREDICATES = {
    "spatially_equals": "SpatiallyEquals", "disjoint": "Disjoint", "touches": "Touches",
    "crosses": "Crosses", "spatially_contains": "SpatiallyContains", "overlaps": "Overlaps",
    "covers": "Covers", "covered_by": "CoveredBy",
}
OVERLAYS = {"intersection": "Intersection", "difference": "Difference",
            "sym_difference": "SymDifference"}
# no-argument members with an IGeometry or IPoint result
DERIVED = {"get_convex_hull": "GetConvexHull", "get_centroid": "GetCentroid",
           "replace_polygons_by_lines": "ReplacePolygonsByLines",
           "to_linear_geometry": "ToLinearGeometry"}


class SharedMembersTest(support.HandleBalance):
    """The members of Geometry on a Geometry receiver and those of IGeometry
    on an interface receiver: one delegate of the receiver's own table each."""

    def setUp(self):
        self.geometry = geometries.Geometry.null
        self.point = geometries.Point(0.0, 0.0)
        self.igeometry = as_igeometry(self.point)
        self.other = geometries.Point(3.0, 4.0)
        self.other_handle = handle_of(self.other)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.geometry, self.point, self.igeometry, self.other
        super(SharedMembersTest, self).tearDown()

    def receivers(self):
        return ((self.geometry, GEOMETRY), (self.igeometry, IGEOMETRY))

    def check(self, call, table, entry, result_check):
        runtime.standin_journal_clear()
        result = call()
        result_check(result)
        self.assertEqual(calls_to(table), [entry])
        other_table = IGEOMETRY if table == GEOMETRY else GEOMETRY
        self.assertEqual(calls_to(other_table), [])

    def test_predicates(self):
        for receiver, table in self.receivers():
            h = handle_of(receiver)
            for name, dotnet in PREDICATES.items():
                with self.subTest(table=table, member=name):
                    self.check(lambda: getattr(receiver, name)(self.other), table,
                               "call_000_%s(%d, {0,%d})" % (dotnet, h, self.other_handle),
                               lambda r: self.assertIs(r, False))
                    self.check(lambda: getattr(receiver, name)(other=None), table,
                               "call_000_%s(%d, {0,0})" % (dotnet, h),
                               lambda r: self.assertIs(r, False))

    def test_overlays_and_derived_geometries(self):
        for receiver, table in self.receivers():
            h = handle_of(receiver)
            for name, dotnet in OVERLAYS.items():
                with self.subTest(table=table, member=name):
                    self.check(lambda: getattr(receiver, name)(self.other), table,
                               "call_000_%s(%d, {0,%d}, ptr)" % (dotnet, h, self.other_handle),
                               self.assertIsNone)
            for name, dotnet in DERIVED.items():
                with self.subTest(table=table, member=name):
                    self.check(lambda: getattr(receiver, name)(), table,
                               "call_000_%s(%d, ptr)" % (dotnet, h), self.assertIsNone)
            self.check(lambda: receiver.to_linear_geometry(0.5), table,
                       "call_001_ToLinearGeometry(%d, 0.500000, ptr)" % h, self.assertIsNone)
            self.check(lambda: receiver.to_linear_geometry(tolerance=2), table,
                       "call_001_ToLinearGeometry(%d, 2.000000, ptr)" % h, self.assertIsNone)
            self.check(lambda: receiver.union(self.other), table,
                       "call_000_Union(%d, {0,%d}, ptr)" % (h, self.other_handle),
                       self.assertIsNone)
            self.check(lambda: receiver.union(None), table,
                       "call_000_Union(%d, {0,0}, ptr)" % h, self.assertIsNone)

    def test_measures(self):
        for receiver, table in self.receivers():
            h = handle_of(receiver)
            for name, dotnet in (("get_area", "GetArea"), ("get_length", "GetLength")):
                self.check(lambda: getattr(receiver, name)(), table,
                           "call_000_%s(%d)" % (dotnet, h),
                           lambda r: self.assertEqual((type(r), r), (float, 0.0)))
        self.check(lambda: self.point.get_distance_to(self.other), GEOMETRY,
                   "call_000_GetDistanceTo(%d, {0,%d})" % (handle_of(self.point), self.other_handle),
                   lambda r: self.assertEqual(r, 5.0))
        self.check(lambda: self.igeometry.get_distance_to(other=self.other), IGEOMETRY,
                   "call_000_GetDistanceTo(%d, {0,%d})"
                   % (handle_of(self.igeometry), self.other_handle),
                   lambda r: self.assertIs(type(r), float))

    def test_get_buffer(self):
        for receiver, table in self.receivers():
            h = handle_of(receiver)
            self.check(lambda: receiver.get_buffer(1.5, 8), table,
                       "call_000_GetBuffer(%d, 1.500000, 8, ptr)" % h, self.assertIsNone)
            self.check(lambda: receiver.get_buffer(quadrant_segments=-4, distance=2), table,
                       "call_000_GetBuffer(%d, 2.000000, -4, ptr)" % h, self.assertIsNone)
            runtime.standin_journal_clear()
            # One overload: the parser's own errors, both parameters required.
            with self.assertRaises(TypeError) as caught:
                receiver.get_buffer(1.0)
            self.assertIsInstance(caught.exception.args[0], str)
            with self.assertRaises(TypeError) as caught:
                receiver.get_buffer(1.0, 8.0)
            self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
            with self.assertRaises(OverflowError):
                receiver.get_buffer(1.0, 2 ** 31)
            with self.assertRaises(TypeError) as caught:
                receiver.get_buffer("1", 8)
            self.assertEqual(str(caught.exception), NUMERIC % "str")
            self.assertEqual(journal(), [])

    def test_relate(self):
        for receiver, table in self.receivers():
            h = handle_of(receiver)
            self.check(lambda: receiver.relate(self.other, "T*F**FFF*"), table,
                       'call_000_Relate(%d, {0,%d}, "T*F**FFF*")' % (h, self.other_handle),
                       lambda r: self.assertIs(r, False))
            self.check(lambda: receiver.relate(other=None, intersection_pattern_matrix=None),
                       table, "call_000_Relate(%d, {0,0}, null)" % h,
                       lambda r: self.assertIs(r, False))
            runtime.standin_journal_clear()
            with self.assertRaises(TypeError) as caught:
                receiver.relate(self.other, 5)
            self.assertEqual(str(caught.exception), "can't build String from 'int'")
            with self.assertRaises(TypeError):
                receiver.relate(self.other)
            self.assertEqual(journal(), [])

    def test_rounding_and_set_empty(self):
        h = handle_of(self.geometry)
        for name, dotnet in (("round_xy", "RoundXY"), ("round_z", "RoundZ"), ("round_m", "RoundM")):
            with self.subTest(member=name):
                self.check(lambda: getattr(self.geometry, name)(3), GEOMETRY,
                           "call_000_%s(%d, 3)" % (dotnet, h), self.assertIsNone)
                self.check(lambda: getattr(self.geometry, name)(digits=-1), GEOMETRY,
                           "call_000_%s(%d, -1)" % (dotnet, h), self.assertIsNone)
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(self.geometry, name)(2.5)
                self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
                with self.assertRaises(OverflowError):
                    getattr(self.geometry, name)(-2 ** 31 - 1)
                self.assertEqual(journal(), [])
        self.check(self.geometry.set_empty, GEOMETRY, "call_000_SetEmpty(%d)" % h,
                   self.assertIsNone)

    def test_class_results_keep_the_declared_class(self):
        h = handle_of(self.geometry)
        for name, dotnet in (("clone", "Clone"), ("to_editable", "ToEditable")):
            self.check(lambda: getattr(self.geometry, name)(), GEOMETRY,
                       "call_000_%s(%d)" % (dotnet, h),
                       lambda r: self.assertIs(type(r), geometries.Geometry))
        # The clone of a point through the interface is a Geometry too.
        clone = self.igeometry.clone()
        self.assertIs(type(clone), geometries.Geometry)
        self.assertEqual(net_type(clone), POINT_NET)

    def test_properties(self):
        g = geometries
        # Geometry.null is an empty geometry of no type; the interface
        # wrapper's object is the point (0 0).
        for (receiver, table), empty, kind in zip(self.receivers(), (True, False),
                                                  (g.GeometryType.NULL, g.GeometryType.POINT)):
            h = handle_of(receiver)
            for name, dotnet, expected in (("is_empty", "IsEmpty", empty),
                                           ("is_simple", "IsSimple", False),
                                           ("is_valid", "IsValid", False),
                                           ("has_m", "HasM", False), ("has_z", "HasZ", False),
                                           ("has_curve_geometry", "HasCurveGeometry", False),
                                           ("dimension", "Dimension", g.GeometryDimension.POINT),
                                           ("geometry_type", "GeometryType", kind)):
                with self.subTest(table=table, property=name):
                    self.check(lambda: getattr(receiver, name), table,
                               "get_%s(%d)" % (dotnet, h), lambda r: self.assertIs(r, expected))
        h = handle_of(self.geometry)
        self.check(lambda: self.geometry.coordinate_dimension, GEOMETRY,
                   "get_CoordinateDimension(%d)" % h,
                   lambda r: self.assertEqual((type(r), r), (int, 0)))
        runtime.standin_set_property_int(h, b"CoordinateDimension", 3)
        runtime.standin_set_property_int(h, b"GeometryType", 14)
        runtime.standin_set_property_int(h, b"Dimension", 1)
        self.assertEqual(self.geometry.coordinate_dimension, 3)
        self.assertIs(self.geometry.geometry_type, g.GeometryType.GEOMETRY_COLLECTION)
        self.assertIs(self.geometry.dimension, g.GeometryDimension.LINE)
        runtime.standin_set_property_int(h, b"Dimension", 3)
        with self.assertRaises(ValueError):
            self.geometry.dimension

    def test_flag_setters(self):
        h = handle_of(self.geometry)
        for name, dotnet in (("has_m", "HasM"), ("has_z", "HasZ")):
            with self.subTest(property=name):
                runtime.standin_journal_clear()
                setattr(self.geometry, name, True)
                self.assertEqual(calls_to(GEOMETRY), ["set_%s(%d, %s)" % (dotnet, h, TRUE_BYTE)])
                self.assertIs(getattr(self.geometry, name), True)
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(self.geometry, name, 1)
                self.assertEqual(str(caught.exception), "can't build bool from 'int'")
                with self.assertRaises(TypeError):
                    delattr(self.geometry, name)
                self.assertEqual([c for c in calls_to(GEOMETRY) if c.startswith("set_")], [])
                self.assertIs(getattr(self.geometry, name), True)
                with self.assertRaises(AttributeError):
                    setattr(self.igeometry, name, True)
        for name in ("is_empty", "is_valid", "geometry_type", "coordinate_dimension"):
            with self.assertRaises(AttributeError):
                setattr(self.geometry, name, True)

    def test_members_raising(self):
        runtime.standin_set_raise(IGEOMETRY.encode(), b"call_000_GetArea",
                                  b"System.ArithmeticException", b"no area")
        with self.assertRaises(RuntimeError) as caught:
            self.igeometry.get_area()
        self.assertEqual(str(caught.exception), "Proxy error(System.ArithmeticException): no area")
        # The class table is another table.
        self.assertEqual(self.geometry.get_area(), 0.0)
        runtime.standin_set_raise(GEOMETRY.encode(), b"call_000_Intersection",
                                  b"System.InvalidOperationException", b"topology")
        with self.assertRaises(RuntimeError):
            self.point.intersection(self.other)


class IGeometryConverterTest(NullGeometryCase):

    def test_wrappers_listing_igeometry_need_no_net_call(self):
        point = geometries.Point(1.0, 2.0)
        operands = [point, geometries.Geometry.null, as_igeometry(point),
                    geometries.IPoint._cast_to(point).value]
        for operand in operands:
            with self.subTest(operand=type(operand).__name__):
                operand_handle = handle_of(operand)
                runtime.standin_journal_clear()
                self.assertIs(self.geometry.disjoint(operand), False)
                self.assertEqual(calls_to(GEOMETRY),
                                 ["call_000_Disjoint(%d, {0,%d})" % (self.handle, operand_handle)])
                self.assertEqual(assignability_asked(), [])

    def test_objects_that_are_no_wrapper_are_refused_without_a_call(self):
        for value, name in ((Lookalike(), "Lookalike"), (5, "int"), ("POINT (1 2)", "str"),
                            (geometries.Point, "type"),
                            (mirrant.Object(0), "velmora.mirrant.Object")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.geometry.touches(value)
                self.assertEqual(caught.exception.args,
                                 ("can't build IGeometry value from '%s'" % name,))
                self.assertEqual(journal(), [])

    def test_value_type_wrapper_is_asked_about_by_its_kind(self):
        from velmora.terrik import common
        value = common.Coordinate(1.0, 2.0)
        value_handle = handle_of(value)
        with self.assertRaises(TypeError) as caught:
            self.geometry.overlaps(value)
        self.assertEqual(str(caught.exception),
                         "can't build IGeometry value from 'velmora.terrik.common.Coordinate'")
        self.assertEqual(calls_to(IGEOMETRY), ["btp_IsAssignable({1,%d})" % value_handle])

    def test_other_wrapper_is_asked_about(self):
        wrapper = array_list_wrapper()
        wrapper_handle = handle_of(wrapper)
        with self.assertRaises(TypeError) as caught:
            self.geometry.crosses(wrapper)
        self.assertEqual(str(caught.exception), "can't build IGeometry value from '%s'"
                         % ARRAY_LIST_NAME)
        self.assertEqual(calls_to(IGEOMETRY), ["btp_IsAssignable({0,%d})" % wrapper_handle])
        self.assertEqual(calls_to(GEOMETRY), [])

    def test_union_refusal_lists_both_overloads(self):
        with self.assertRaises(TypeError) as caught:
            self.geometry.union(Lookalike())
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2, messages)
        self.assertEqual(messages[0], "can't build IGeometry value from 'Lookalike'")


class CastingTest(PointCase):

    def test_type_of(self):
        for cls, table in ((geometries.Geometry, GEOMETRY), (geometries.IGeometry, IGEOMETRY)):
            runtime.standin_journal_clear()
            result = cls._type_of()
            self.assertIsInstance(result, mirrant.Type)
            self.assertEqual(calls_to(table), ["btp_TypeOf(ptr)"])

    def test_casts_wrap_as_the_declared_type(self):
        h = self.handle
        for cls, table, operand in ((geometries.Geometry, GEOMETRY, "%d"),
                                    (geometries.IGeometry, IGEOMETRY, "{0,%d}")):
            with self.subTest(cls=cls):
                runtime.standin_journal_clear()
                cast = cls._cast_to(self.point)
                self.assertEqual(cast.status, 1)
                self.assertIs(type(cast.value), cls)
                self.assertTrue(cast.value == self.point)
                again = cls._cast_as(self.point)
                self.assertEqual(again.status, 1)
                self.assertIs(type(again.value), cls)
                self.assertIs(cls._is_assignable(self.point), True)
                self.assertEqual(calls_to(table), ["btp_CastTo({0,%d}, ptr)" % h,
                                                   "btp_CastAs(%s, ptr)" % (operand % h),
                                                   "btp_IsAssignable(%s)" % (operand % h)])
                del cast, again

    def test_none_and_foreign_operands(self):
        for cls, table in ((geometries.Geometry, GEOMETRY), (geometries.IGeometry, IGEOMETRY)):
            runtime.standin_journal_clear()
            result = cls._cast_to(None)
            self.assertEqual((result.status, result.value), (1, None))
            self.assertEqual(calls_to(table), ["btp_CastTo({0,0}, ptr)"])
            runtime.standin_journal_clear()
            for value in (None, 5, Lookalike()):
                self.assertEqual(cls._cast_as(value).status, 0)
                self.assertIs(cls._is_assignable(value), False)
            self.assertEqual(cls._cast_to("text").status, 0)
            self.assertEqual(journal(), [])

    def test_a_wrapper_of_an_unrelated_type(self):
        wrapper = array_list_wrapper()
        for cls in (geometries.Geometry, geometries.IGeometry):
            self.assertEqual(cls._cast_as(wrapper).status, 0)
            self.assertIs(cls._is_assignable(wrapper), False)
            with self.assertRaises(RuntimeError):
                cls._cast_to(wrapper)

    def test_reinterpret_obj(self):
        source = mirrant.Object(runtime.standin_new_object(POINT_NET.encode()))
        runtime.standin_journal_clear()
        result = geometries.Geometry._reinterpret_obj(source)
        self.assertIs(type(result), geometries.Geometry)
        self.assertEqual(calls_to(GEOMETRY), ["btp_ReInterpretObj(%d, ptr)" % source.handle])
        self.assertEqual(net_type(result), POINT_NET)
        with self.assertRaises(TypeError) as caught:
            geometries.Geometry._reinterpret_obj(self.point)
        self.assertEqual(str(caught.exception), "_reinterpret_obj() expects a .Net Object "
                         "argument, got a %s.Point object" % MODULE)
        runtime.standin_journal_clear()
        for value, name in ((source, "velmora.mirrant.Object"), (self.point, MODULE + ".Point"),
                            (3, "int")):
            with self.assertRaises(TypeError) as caught:
                geometries.IGeometry._reinterpret_obj(value)
            self.assertEqual(str(caught.exception),
                             "cannot convert from  '%s' to '%s.IGeometry'" % (name, MODULE))
        self.assertEqual(journal(), [])

    def test_get_type_of_an_interface_wrapper(self):
        wrapper = as_igeometry(self.point)
        h = handle_of(wrapper)
        result = wrapper.get_type()
        self.assertIsInstance(result, mirrant.Type)
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::GetObjType(%d, ptr)" % h, journal())
        self.assertEqual(wrapper._cast_from(self.point).status, 0)


class SpatialReferenceSystemArgumentTest(PointCase):

    def test_from_text_second_overload(self):
        for args, kwargs in ((("POINT (1 2)", None), {}),
                             (("POINT (1 2)",), {"spatial_reference_system": None})):
            runtime.standin_journal_clear()
            point = geometries.Geometry.from_text(*args, **kwargs)
            self.assertIs(type(point), geometries.Point)
            self.assertEqual(calls_to(GEOMETRY), ['call_001_FromText("POINT (1 2)", 0, ptr)'])

    def test_from_binary_second_overload_and_its_buffer(self):
        data = bytearray(b"\x01\x02")
        self.assertIsNone(geometries.Geometry.from_binary(data, None))
        self.assertEqual(calls_to(GEOMETRY), ["call_001_FromBinary({1,2}, 0, ptr)"])
        with self.assertRaises(TypeError) as caught:
            geometries.Geometry.from_binary(data, 5)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[1], "can't build SpatialReferenceSystem value from 'int'")
        # The second attempt acquired the buffer; it was released again.
        data.extend(b"\x03")

    def test_property_with_none(self):
        for receiver, table, settable in ((self.point, POINT, True),
                                          (geometries.Geometry.null, GEOMETRY, True),
                                          (geometries.IGeometry._cast_to(self.point).value,
                                           IGEOMETRY, False)):
            with self.subTest(table=table):
                h = handle_of(receiver)
                self.assertIsNone(receiver.spatial_reference_system)
                self.assertEqual(calls_to(table), ["get_SpatialReferenceSystem(%d)" % h])
                runtime.standin_journal_clear()
                if settable:
                    receiver.spatial_reference_system = None
                    self.assertEqual(calls_to(table), ["set_SpatialReferenceSystem(%d, 0)" % h])
                    with self.assertRaises(TypeError) as caught:
                        receiver.spatial_reference_system = 5
                    self.assertEqual(str(caught.exception),
                                     "can't build SpatialReferenceSystem value from 'int'")
                    with self.assertRaises(TypeError):
                        del receiver.spatial_reference_system
                else:
                    with self.assertRaises(AttributeError):
                        receiver.spatial_reference_system = None


class ExtentArgumentTest(support.HandleBalance):

    def setUp(self):
        self.geometry = geometries.Geometry.null
        self.handle = handle_of(self.geometry)
        self.other = geometries.Point(1.0, 2.0)
        self.other_handle = handle_of(self.other)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.geometry, self.other
        super(ExtentArgumentTest, self).tearDown()

    def test_within_and_intersects_select_by_argument(self):
        h = self.handle
        for name, dotnet in (("within", "Within"), ("intersects", "Intersects")):
            method = getattr(self.geometry, name)
            for args, kwargs, entry in (
                    ((None,), {}, "call_000_%s(%d, 0)" % (dotnet, h)),
                    ((), {"extent": None}, "call_000_%s(%d, 0)" % (dotnet, h)),
                    ((self.other,), {}, "call_001_%s(%d, {0,%d})" % (dotnet, h, self.other_handle)),
                    ((), {"other": None}, "call_001_%s(%d, {0,0})" % (dotnet, h))):
                with self.subTest(member=name, args=args, kwargs=kwargs):
                    runtime.standin_journal_clear()
                    self.assertIs(method(*args, **kwargs), False)
                    self.assertEqual(calls_to(GEOMETRY), [entry])
            with self.assertRaises(TypeError) as caught:
                method(5)
            self.assertEqual(overload_messages(self, caught),
                             ["can't build Extent value from 'int'",
                              "can't build IGeometry value from 'int'"])

    def test_to_svg_and_get_extent(self):
        h = self.handle
        self.assertIs(type(self.geometry.to_svg(None)), str)
        # The stand-in answers a new extent: a wrapper of the declared class.
        extent = self.geometry.get_extent()
        self.assertEqual(calls_to(GEOMETRY), ["call_000_ToSvg(%d, 0)" % h,
                                              "call_000_GetExtent(%d)" % h])
        self.assertIs(type(extent), terrik.Extent)
        e = handle_of(extent)
        runtime.standin_journal_clear()
        self.assertIs(type(self.geometry.to_svg(extent)), str)
        self.assertIs(self.geometry.within(extent), False)
        self.assertEqual(calls_to(GEOMETRY), ["call_000_ToSvg(%d, %d)" % (h, e),
                                              "call_000_Within(%d, %d)" % (h, e)])


class NumericFormatArgumentTest(support.HandleBalance):

    def test_as_text_third_overload(self):
        geometry = geometries.Geometry.null
        h = handle_of(geometry)
        for args, kwargs in (((geometries.WktVariant.ISO, None), {}),
                             ((), {"variant": geometries.WktVariant.ISO, "format": None})):
            runtime.standin_journal_clear()
            self.assertIs(type(geometry.as_text(*args, **kwargs)), str)
            self.assertEqual(calls_to(GEOMETRY), ["call_002_AsText(%d, 1, 0)" % h])
        with self.assertRaises(TypeError) as caught:
            geometry.as_text(geometries.WktVariant.ISO, 5)
        self.assertEqual(overload_messages(self, caught)[2],
                         "can't build NumericFormat value from 'int'")


class ImageArgumentTest(support.HandleBalance):

    def test_measurements_refuse_none(self):
        geometry = geometries.Geometry.null
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            geometry.as_image(None, None, None, None, None)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3, messages)
        self.assertEqual(messages[:2], ["can't build Measurement value from 'NoneType'"] * 2)
        with self.assertRaises(TypeError) as caught:
            geometry.as_image("out.png", None, None, None, None)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[:2], ["can't build AbstractPath value from 'str'",
                                        "can't build Measurement value from 'NoneType'"])
        with self.assertRaises(TypeError) as caught:
            geometry.as_image(None, None, None, None)
        self.assertEqual(overload_messages(self, caught)[2],
                         "can't build Measurement value from 'NoneType'")
        self.assertEqual(calls_to(GEOMETRY), [])


class UnionListTest(support.HandleBalance):

    def test_lists_and_tuples_take_the_second_overload(self):
        geometry = geometries.Geometry.null
        h = handle_of(geometry)
        a, b = geometries.Point(1.0, 2.0), geometries.Point(3.0, 4.0)
        for value in ([a, b], (a, b), []):
            with self.subTest(kind=type(value).__name__):
                runtime.standin_journal_clear()
                self.assertIsNone(geometry.union(value))
                entries = calls_to(GEOMETRY)
                self.assertEqual(len(entries), 1, entries)
                self.assertTrue(entries[0].startswith("call_001_Union(%d, " % h), entries)
        with self.assertRaises(TypeError) as caught:
            geometry.union(5)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build IGeometry value from 'int'",
                          "can't build List value from 'int'"])

    @support.standin_only("reading of the list given to union")
    def test_dotnet_reads_the_items_as_igeometry(self):
        # The list is handed over unread: an item that is no geometry fails
        # the call when .NET converts it, on a class and an interface
        # receiver alike.
        point = geometries.Point(1.0, 2.0)
        for receiver in (geometries.Geometry.null, as_igeometry(point)):
            for value, refused in (([1], "int"), ((1,), "int"), ([point, "x"], "str"), ((None, 2.5), "float")):
                with self.subTest(receiver=type(receiver).__name__, value=value):
                    with self.assertRaises(TypeError) as caught:
                        receiver.union(value)
                    self.assertEqual(str(caught.exception), "can't build IGeometry value from '%s'" % refused)
            for value in ([point, None], (None,), []):
                with self.subTest(receiver=type(receiver).__name__, value=value):
                    self.assertIsNone(receiver.union(value))


if __name__ == "__main__":
    unittest.main()
