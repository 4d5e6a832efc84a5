"""Point and IPoint of velmora.terrik.geometries, end to end against the
stand-in interop assembly: the type objects and their markers, the
constructor's overload dispatch, the IPoint converter, the members and
properties with the delegates they reach, results and their wrapper types,
and the casting members.  Handles are read back from the journal of a
hash() call, which reaches ObjectHost with the wrapper's handle alone."""
import unittest

import support
from support import assignability_asked, calls_to, handle_of, journal, net_type
from geometry_cases import (GEOMETRY, GEOMETRY_NET, IGEOMETRY, IPOINT, MODULE, NUMERIC, POINT, POINT_NET,
                            TRUE_BYTE, PointCase, array_list_wrapper, as_igeometry, as_ipoint,
                            overload_messages)

geometries = None
mirrant = None
interop = None
terrik = None
runtime = None


def setUpModule():
    global geometries, mirrant, interop, terrik, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    geometries = terrik.geometries


class Lookalike(object):
    """Has what a point has, but is no wrapper."""
    x = 1.0
    y = 2.0
    z = 0.0
    m = 0.0

    def to_editable(self):
        return self


class PointTypeTest(unittest.TestCase):

    def test_names_bases_and_module_attributes(self):
        Point, IPoint = geometries.Point, geometries.IPoint
        for cls, name in ((Point, "Point"), (IPoint, "IPoint")):
            self.assertEqual(cls.__name__, name)
            self.assertEqual(cls.__module__, MODULE)
            self.assertIs(getattr(geometries, name), cls)
        self.assertEqual(Point.__bases__, (geometries.Geometry,))
        self.assertEqual(IPoint.__bases__, (object,))

    def test_type_dictionary_markers_and_interface_sets(self):
        g = geometries
        for cls, interfaces in ((g.Point, {g.IGeometry, g.IPoint}), (g.IPoint, {g.IGeometry})):
            type_dict = vars(cls)
            self.assertIs(type_dict["_velmora_clr_host"], None)
            self.assertIs(type_dict["_velmora_clr_castable_obj"], None)
            for key in ("_additional_interfaces", "_implicit_interfaces"):
                self.assertIs(type(type_dict[key]), set, (cls, key))
                self.assertEqual(type_dict[key], interfaces, (cls, key))
            # Two sets, not one shared object.
            self.assertIsNot(type_dict["_additional_interfaces"], type_dict["_implicit_interfaces"])

    def test_not_subclassable(self):
        for cls in (geometries.Point, geometries.IPoint):
            with self.assertRaises(TypeError):
                type("Derived", (cls,), {})

    def test_ipoint_has_no_constructor(self):
        for args in ((), (1.0, 2.0)):
            with self.assertRaises(TypeError) as caught:
                geometries.IPoint(*args)
            self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_point_lists_only_what_it_adds_or_declares_again(self):
        own = vars(geometries.Point)
        for name in ("to_editable", "set_empty", "clone", "equals", "x", "y", "z", "m",
                     "dimension", "geometry_type", "has_z", "has_m"):
            self.assertIn(name, own)
        # Reached through Geometry.
        for name in ("as_text", "from_text", "get_area", "is_empty", "coordinate_dimension",
                     "round_xy", "null"):
            self.assertNotIn(name, own)
            self.assertTrue(hasattr(geometries.Point, name), name)
        self.assertFalse(hasattr(geometries.Point, "__enter__"))

    def test_ipoint_repeats_the_igeometry_members(self):
        own = vars(geometries.IPoint)
        for name in ("to_editable", "x", "y", "z", "m",
                     "to_linear_geometry", "as_image", "as_text", "as_binary", "within",
                     "intersects", "union", "replace_polygons_by_lines", "clone", "get_extent",
                     "get_area", "get_length", "get_distance_to", "get_convex_hull",
                     "get_centroid", "get_buffer", "spatially_equals", "disjoint", "touches",
                     "crosses", "spatially_contains", "overlaps", "covers", "covered_by",
                     "relate", "intersection", "difference", "sym_difference",
                     "geometry_type", "dimension", "is_empty", "is_simple", "is_valid",
                     "has_m", "has_z", "spatial_reference_system", "has_curve_geometry"):
            self.assertIn(name, own)
        for name in ("from_text", "from_binary", "to_svg", "set_empty", "round_xy", "round_z",
                     "round_m", "coordinate_dimension", "null", "equals"):
            self.assertFalse(hasattr(geometries.IPoint, name), name)

    def test_casting_members(self):
        for cls in (geometries.Point, geometries.IPoint):
            for member in ("_type_of", "_cast_to", "_cast_as", "_is_assignable",
                           "_reinterpret_obj"):
                self.assertIsInstance(vars(cls)[member], staticmethod, (cls, member))
            for member in ("get_type", "_cast_from"):
                self.assertIn(member, vars(cls))
                self.assertNotIsInstance(vars(cls)[member], staticmethod)


class ConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overloads_reach_their_delegates(self):
        Point = geometries.Point
        cases = [
            ((), {}, "ctor_000_Point()", (0.0, 0.0, 0.0, 0.0)),
            ((1.0, 2.0), {}, "ctor_001_Point(1.000000, 2.000000)", (1.0, 2.0, 0.0, 0.0)),
            ((), {"x": 1.0, "y": 2.0}, "ctor_001_Point(1.000000, 2.000000)", (1.0, 2.0, 0.0, 0.0)),
            ((), {"y": -2.5, "x": 1.0}, "ctor_001_Point(1.000000, -2.500000)", (1.0, -2.5, 0.0, 0.0)),
            ((1, 2), {}, "ctor_001_Point(1.000000, 2.000000)", (1.0, 2.0, 0.0, 0.0)),
            ((1.0, 2.0, 3.0), {}, "ctor_002_Point(1.000000, 2.000000, 3.000000)",
             (1.0, 2.0, 3.0, 0.0)),
            ((1, 2), {"z": 3}, "ctor_002_Point(1.000000, 2.000000, 3.000000)",
             (1.0, 2.0, 3.0, 0.0)),
            ((1.0, 2.0, 3.0, 4.0), {}, "ctor_003_Point(1.000000, 2.000000, 3.000000, 4.000000)",
             (1.0, 2.0, 3.0, 4.0)),
            ((), {"m": 4.0, "z": 3.0, "y": 2.0, "x": 1.0},
             "ctor_003_Point(1.000000, 2.000000, 3.000000, 4.000000)", (1.0, 2.0, 3.0, 4.0)),
        ]
        for args, kwargs, entry, coordinates in cases:
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                point = Point(*args, **kwargs)
                self.assertIs(type(point), Point)
                self.assertEqual(calls_to(POINT), [entry])
                self.assertEqual(net_type(point), POINT_NET)
                self.assertEqual((point.x, point.y, point.z, point.m), coordinates)

    def test_other_point_is_taken_through_the_interface_sets(self):
        Point = geometries.Point
        source = Point(3.0, 4.0)
        source_handle = handle_of(source)
        for args, kwargs in (((source,), {}), ((), {"other": source})):
            with self.subTest(kwargs=kwargs):
                runtime.standin_journal_clear()
                point = Point(*args, **kwargs)
                self.assertIs(type(point), Point)
                self.assertEqual(calls_to(POINT), ["ctor_004_Point({0,%d})" % source_handle])
                # Point lists IPoint: no .NET call decides the conversion.
                self.assertEqual(assignability_asked(), [])
                self.assertNotEqual(handle_of(point), source_handle)

    def test_other_exact_ipoint_wrapper(self):
        source = as_ipoint(geometries.Point(3.0, 4.0))
        self.assertIs(type(source), geometries.IPoint)
        source_handle = handle_of(source)
        point = geometries.Point(other=source)
        self.assertEqual(calls_to(POINT), ["ctor_004_Point({0,%d})" % source_handle])
        self.assertEqual(assignability_asked(), [])
        del point

    def test_other_wrapper_that_net_finds_assignable(self):
        # An IGeometry wrapper lists no interface: the IPoint table decides.
        source = as_igeometry(geometries.Point(3.0, 4.0))
        source_handle = handle_of(source)
        point = geometries.Point(other=source)
        self.assertEqual(calls_to(IPOINT), ["btp_IsAssignable({0,%d})" % source_handle])
        self.assertEqual(calls_to(POINT), ["ctor_004_Point({0,%d})" % source_handle])
        del point

    def test_other_none_is_a_null_handle(self):
        try:
            geometries.Point(None)
        except RuntimeError:
            pass  # what .NET makes of a null point is its own business
        self.assertEqual(calls_to(POINT), ["ctor_004_Point({0,0})"])

    def test_no_overload_parses(self):
        Point = geometries.Point
        with self.assertRaises(TypeError) as caught:
            Point("a", "b")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 5, messages)
        self.assertEqual(messages[1:4], [NUMERIC % "str"] * 3)
        self.assertEqual(journal(), [])

    def test_single_float_fails_all_five_with_the_ipoint_text_last(self):
        with self.assertRaises(TypeError) as caught:
            geometries.Point(1.0)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 5, messages)
        self.assertEqual(messages[4], "can't build IPoint value from 'float'")
        self.assertEqual(journal(), [])

    def test_bool_and_unknown_keyword_fail_every_overload(self):
        for args, kwargs in (((True, 2.0), {}), ((), {"x": 1.0, "y": 2.0, "w": 3.0}),
                             ((1.0, 2.0, 3.0, 4.0, 5.0), {}), ((1.0,), {"x": 2.0})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    geometries.Point(*args, **kwargs)
                self.assertEqual(len(overload_messages(self, caught)), 5)
        with self.assertRaises(TypeError) as caught:
            geometries.Point(True, 2.0)
        self.assertEqual(overload_messages(self, caught)[1], NUMERIC % "bool")
        self.assertEqual(journal(), [])

    def test_other_refused_without_a_net_call(self):
        for value, name in ((Lookalike(), "Lookalike"), ("POINT (1 2)", "str"), (7, "int")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    geometries.Point(other=value)
                messages = overload_messages(self, caught)
                self.assertEqual(messages[4], "can't build IPoint value from '%s'" % name)
                self.assertEqual(journal(), [])

    def test_other_wrapper_that_net_refuses(self):
        wrapper = array_list_wrapper()
        wrapper_handle = handle_of(wrapper)
        with self.assertRaises(TypeError) as caught:
            geometries.Point(other=wrapper)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[4], "can't build IPoint value from "
                         "'velmora.terrik._plexor._interop._ArrListWrapper'")
        self.assertEqual(calls_to(IPOINT), ["btp_IsAssignable({0,%d})" % wrapper_handle])
        self.assertEqual(calls_to(POINT), [])

    def test_value_type_wrapper_is_asked_about_by_its_kind(self):
        from velmora.terrik import common
        value = common.Coordinate(1.0, 2.0)
        value_handle = handle_of(value)
        with self.assertRaises(TypeError) as caught:
            geometries.Point(other=value)
        self.assertEqual(overload_messages(self, caught)[4],
                         "can't build IPoint value from 'velmora.terrik.common.Coordinate'")
        self.assertEqual(calls_to(IPOINT), ["btp_IsAssignable({1,%d})" % value_handle])

    def test_calling_init_again_replaces_the_object_without_a_leak(self):
        point = geometries.Point(1.0, 2.0)
        first = handle_of(point)
        point.__init__(3.0, 4.0)
        self.assertEqual((point.x, point.y), (3.0, 4.0))
        self.assertNotEqual(handle_of(point), first)
        with self.assertRaises(TypeError):
            point.__init__("a", "b")

    def test_object_made_by_new_alone_fails_cleanly(self):
        empty = geometries.Point.__new__(geometries.Point)
        for call in (lambda: empty.x, empty.to_editable, empty.as_text,
                     lambda: setattr(empty, "x", 1.0)):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertIn("System.NullReferenceException", str(caught.exception))

    def test_constructor_raising_keeps_no_object(self):
        runtime.standin_set_raise(POINT.encode(), b"ctor_001_Point",
                                  b"System.InvalidOperationException", b"no point today")
        with self.assertRaises(RuntimeError) as caught:
            geometries.Point(1.0, 2.0)
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): no point today")
        # The other overloads are untouched by the rule.
        self.assertEqual(geometries.Point(1.0, 2.0, 3.0).z, 3.0)


class PointMembersTest(PointCase):

    def test_to_editable_is_a_point(self):
        copy = self.point.to_editable()
        self.assertIs(type(copy), geometries.Point)
        self.assertEqual(calls_to(POINT), ["call_000_ToEditable(%d)" % self.handle])
        self.assertNotEqual(handle_of(copy), self.handle)
        self.assertEqual((copy.x, copy.y), (1.0, 2.0))

    def test_clone_is_never_narrowed(self):
        copy = self.point.clone()
        self.assertIs(type(copy), geometries.Geometry)
        self.assertEqual(calls_to(POINT), ["call_000_Clone(%d)" % self.handle])
        # The .NET object is a point all the same.
        self.assertEqual(net_type(copy), POINT_NET)
        self.assertFalse(hasattr(copy, "x"))

    def test_set_empty(self):
        self.assertIsNone(self.point.set_empty())
        self.assertEqual(calls_to(POINT), ["call_000_SetEmpty(%d)" % self.handle])
        for member in ("to_editable", "set_empty", "clone"):
            with self.assertRaises(TypeError):
                getattr(self.point, member)(1)

    def test_equals(self):
        same = geometries.Point(1.0, 2.0)
        other = geometries.Point(1.0, 3.0)
        runtime.standin_journal_clear()
        self.assertIs(self.point.equals(same), True)
        self.assertIs(self.point.equals(other=other), False)
        self.assertEqual(calls_to(POINT), [
            "call_000_Equals(%d, {0,%d})" % (self.handle, handle_of(same)),
            "call_000_Equals(%d, {0,%d})" % (self.handle, handle_of(other))])

    def test_equals_takes_interface_wrappers(self):
        same = as_ipoint(geometries.Point(1.0, 2.0))
        runtime.standin_journal_clear()
        self.assertIs(self.point.equals(same), True)
        self.assertEqual(assignability_asked(), [])

    def test_equals_has_one_overload_and_the_parser_error(self):
        for value, name in ((5, "int"), (Lookalike(), "Lookalike")):
            with self.assertRaises(TypeError) as caught:
                self.point.equals(value)
            self.assertEqual(caught.exception.args, ("can't build IPoint value from '%s'" % name,))
        for args, kwargs in (((), {}), ((self.point, self.point), {}), ((), {"others": None})):
            with self.assertRaises(TypeError) as caught:
                self.point.equals(*args, **kwargs)
            self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(calls_to(POINT), [])

    def test_coordinate_properties(self):
        for name, dotnet in (("x", "X"), ("y", "Y"), ("z", "Z"), ("m", "M")):
            with self.subTest(property=name):
                runtime.standin_journal_clear()
                setattr(self.point, name, 7.5)
                self.assertEqual(getattr(self.point, name), 7.5)
                setattr(self.point, name, -3)
                value = getattr(self.point, name)
                self.assertEqual(value, -3.0)
                self.assertIs(type(value), float)
                self.assertEqual(calls_to(POINT), [
                    "set_%s(%d, 7.500000)" % (dotnet, self.handle),
                    "get_%s(%d)" % (dotnet, self.handle),
                    "set_%s(%d, -3.000000)" % (dotnet, self.handle),
                    "get_%s(%d)" % (dotnet, self.handle)])

    def test_coordinate_setters_refuse_non_numbers(self):
        for value, name in (("1", "str"), (None, "NoneType"), (True, "bool")):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    self.point.x = value
                self.assertEqual(str(caught.exception), NUMERIC % name)
        self.assertEqual(calls_to(POINT), [])
        self.assertEqual(self.point.x, 1.0)

    def test_flag_properties_take_an_exact_bool(self):
        for name, dotnet in (("has_z", "HasZ"), ("has_m", "HasM")):
            with self.subTest(property=name):
                runtime.standin_journal_clear()
                self.assertIs(getattr(self.point, name), False)
                setattr(self.point, name, True)
                self.assertIs(getattr(self.point, name), True)
                self.assertEqual(calls_to(POINT), [
                    "get_%s(%d)" % (dotnet, self.handle),
                    "set_%s(%d, %s)" % (dotnet, self.handle, TRUE_BYTE),
                    "get_%s(%d)" % (dotnet, self.handle)])
                runtime.standin_journal_clear()
                for value, type_name in ((1, "int"), (None, "NoneType"), ("yes", "str")):
                    with self.assertRaises(TypeError) as caught:
                        setattr(self.point, name, value)
                    self.assertEqual(str(caught.exception), "can't build bool from '%s'" % type_name)
                self.assertEqual(calls_to(POINT), [])
                self.assertIs(getattr(self.point, name), True)

    def test_deleting_a_property_is_refused(self):
        self.point.has_z = True
        for name, value in (("x", 1.0), ("y", 2.0), ("z", 0.0), ("m", 0.0), ("has_z", True),
                            ("has_m", False)):
            with self.subTest(property=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError):
                    delattr(self.point, name)
                self.assertEqual([c for c in calls_to(POINT) if c.startswith("set_")], [])
                self.assertEqual(getattr(self.point, name), value)

    def test_read_only_properties(self):
        for name in ("dimension", "geometry_type", "is_empty", "coordinate_dimension"):
            with self.assertRaises(AttributeError):
                setattr(self.point, name, 0)

    @support.standin_only("journal and object properties")
    def test_enumeration_properties_give_members(self):
        g = geometries
        self.assertIs(self.point.dimension, g.GeometryDimension.POINT)
        self.assertIs(self.point.geometry_type, g.GeometryType.POINT)
        self.assertEqual(calls_to(POINT), ["get_Dimension(%d)" % self.handle,
                                           "get_GeometryType(%d)" % self.handle])
        runtime.standin_set_property_int(self.handle, b"GeometryType", 2)
        runtime.standin_set_property_int(self.handle, b"Dimension", 2)
        self.assertIs(self.point.geometry_type, g.GeometryType.POINT)
        self.assertIs(self.point.dimension, g.GeometryDimension.SURFACE)
        # A value that is no member: the ValueError of the enumeration.
        runtime.standin_set_property_int(self.handle, b"GeometryType", 15)
        with self.assertRaises(ValueError):
            self.point.geometry_type

    def test_inherited_members_call_the_geometry_delegates(self):
        self.assertEqual(self.point.as_text(), "POINT (1 2)")
        self.assertEqual(self.point.get_area(), 0.0)
        self.assertIs(self.point.is_empty, False)
        self.assertEqual(self.point.coordinate_dimension, 0)
        h = self.handle
        self.assertEqual(calls_to(GEOMETRY), ["call_000_AsText(%d)" % h, "call_000_GetArea(%d)" % h,
                                              "get_IsEmpty(%d)" % h,
                                              "get_CoordinateDimension(%d)" % h])
        self.assertEqual(calls_to(POINT), [])

    def test_distance_between_points(self):
        other = geometries.Point(4.0, 6.0)
        runtime.standin_journal_clear()
        self.assertEqual(self.point.get_distance_to(other), 5.0)
        self.assertEqual(calls_to(GEOMETRY), ["call_000_GetDistanceTo(%d, {0,%d})"
                                              % (self.handle, handle_of(other))])

    def test_text_round_trip(self):
        self.point.x = 3.0
        self.point.y = -4.0
        back = geometries.Geometry.from_text(self.point.as_text())
        self.assertIs(type(back), geometries.Point)
        self.assertEqual((back.x, back.y), (3.0, -4.0))
        self.assertIs(self.point.equals(back), True)

    def test_member_raising_fails_and_builds_nothing(self):
        for delegate, call in (("get_X", lambda: self.point.x),
                               ("set_Y", lambda: setattr(self.point, "y", 9.0)),
                               ("call_000_ToEditable", self.point.to_editable),
                               ("call_000_Clone", self.point.clone),
                               ("call_000_Equals", lambda: self.point.equals(self.point))):
            with self.subTest(delegate=delegate):
                runtime.standin_set_raise(POINT.encode(), delegate.encode(),
                                          b"System.InvalidOperationException", b"refused")
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertEqual(str(caught.exception),
                                 "Proxy error(System.InvalidOperationException): refused")
                runtime.standin_set_raise(POINT.encode(), delegate.encode(), None, None)
        self.assertEqual(self.point.y, 2.0)


class PointValuesTest(support.HandleBalance):
    """What a point answers, read back through its own members alone (no
    control of the platform), so that both platforms are held to it."""

    def test_made_with_and_without_coordinates(self):
        g = geometries
        cases = (
            ((), "POINT EMPTY", True, False, False),
            ((1.0, 2.0), "POINT (1 2)", False, False, False),
            ((1.0, 2.0, 3.0), "POINT Z (1 2 3)", False, True, False),
            ((1.0, 2.0, 3.0, 4.0), "POINT ZM (1 2 3 4)", False, True, True),
        )
        for args, text, empty, has_z, has_m in cases:
            with self.subTest(args=args):
                point = g.Point(*args)
                self.assertEqual((point.as_text(), point.is_empty, point.has_z, point.has_m),
                                 (text, empty, has_z, has_m))
                self.assertIs(point.geometry_type, g.GeometryType.POINT)
                self.assertIs(point.dimension, g.GeometryDimension.POINT)

    def test_a_z_set_later_is_written_but_leaves_the_flag(self):
        point = geometries.Point(1.0, 2.0)
        point.z = 5.0
        self.assertEqual((point.as_text(), point.has_z), ("POINT Z (1 2 5)", False))
        point.has_z = False
        self.assertEqual(point.as_text(), "POINT (1 2)")

    def test_copies_are_points_of_their_own(self):
        source = geometries.Point(3.0, 4.0, 5.0)
        for copy in (geometries.Point(other=source), geometries.Point(as_ipoint(source)), source.to_editable()):
            with self.subTest(copy=copy):
                self.assertIs(type(copy), geometries.Point)
                self.assertEqual((copy.x, copy.y, copy.z, copy.has_z, copy.as_text()),
                                 (3.0, 4.0, 5.0, True, "POINT Z (3 4 5)"))
                copy.x = 9.0
                self.assertEqual(source.x, 3.0)
                self.assertIs(copy.equals(source), False)
        clone = source.clone()
        self.assertIs(type(clone), geometries.Geometry)
        self.assertEqual(clone.as_text(), "POINT Z (3 4 5)")

    def test_a_null_point_is_refused_by_dotnet(self):
        point = geometries.Point(1.0, 2.0)
        for call in (lambda: geometries.Point(other=None), lambda: point.equals(None),
                     lambda: point.get_distance_to(None)):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentNullException): "
                                                    "Value cannot be null. (Parameter 'other')")

    def test_set_empty_drops_the_coordinates(self):
        point = geometries.Point(1.0, 2.0, 3.0)
        point.set_empty()
        self.assertEqual((point.as_text(), point.is_empty, point.x), ("POINT Z EMPTY", True, 0.0))

    def test_equality_and_distance(self):
        point = geometries.Point(1.0, 2.0)
        self.assertIs(point.equals(geometries.Point(1.0, 2.0)), True)
        self.assertIs(point.equals(as_ipoint(geometries.Point(1.0, 2.5))), False)
        self.assertEqual(point.get_distance_to(geometries.Point(4.0, 6.0)), 5.0)
        self.assertEqual(as_ipoint(point).get_distance_to(geometries.Point(1.0, 0.0)), 2.0)

    def test_an_ipoint_result_of_a_point_is_a_point(self):
        line = geometries.LineString([geometries.Point(1.0, 2.0)])
        start = line.start_point
        self.assertIs(type(start), geometries.Point)
        view = as_ipoint(start)
        self.assertEqual((view.x, view.y, type(view.to_editable())), (1.0, 2.0, geometries.Point))


class IPointWrapperTest(support.HandleBalance):
    """An IPoint wrapper reaches its own delegates for its own members and
    the IGeometry delegates for the repeated ones."""

    def setUp(self):
        self.point = geometries.Point(1.0, 2.0)
        self.ipoint = as_ipoint(self.point)
        self.handle = None if support.ON_MONO else handle_of(self.ipoint)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.point, self.ipoint
        super(IPointWrapperTest, self).tearDown()

    def test_is_an_ipoint_of_the_same_object(self):
        self.assertIs(type(self.ipoint), geometries.IPoint)
        self.assertNotEqual(self.handle, handle_of(self.point))
        self.assertTrue(self.ipoint == self.point)
        self.assertEqual(net_type(self.ipoint), POINT_NET)

    def test_own_members(self):
        self.assertEqual((self.ipoint.x, self.ipoint.y, self.ipoint.z, self.ipoint.m),
                         (1.0, 2.0, 0.0, 0.0))
        editable = self.ipoint.to_editable()
        self.assertIs(type(editable), geometries.Point)
        h = self.handle
        self.assertEqual(calls_to(IPOINT), ["get_X(%d)" % h, "get_Y(%d)" % h, "get_Z(%d)" % h,
                                            "get_M(%d)" % h, "call_000_ToEditable(%d)" % h])
        self.assertEqual(calls_to(POINT), [])

    def test_repeated_members_reach_igeometry(self):
        h = self.handle
        other = geometries.Point(4.0, 6.0)
        other_handle = handle_of(other)
        cases = [
            (lambda: self.ipoint.clone(), geometries.Geometry, "call_000_Clone(%d)" % h),
            (lambda: self.ipoint.get_area(), float, "call_000_GetArea(%d)" % h),
            (lambda: self.ipoint.get_length(), float, "call_000_GetLength(%d)" % h),
            (lambda: self.ipoint.as_text(), str, "call_000_AsText(%d)" % h),
            (lambda: self.ipoint.as_binary(), bytearray, "call_000_AsBinary(%d)" % h),
            (lambda: self.ipoint.get_distance_to(other), float,
             "call_000_GetDistanceTo(%d, {0,%d})" % (h, other_handle)),
            (lambda: self.ipoint.touches(other), bool,
             "call_000_Touches(%d, {0,%d})" % (h, other_handle)),
            (lambda: self.ipoint.geometry_type, geometries.GeometryType,
             "get_GeometryType(%d)" % h),
            (lambda: self.ipoint.dimension, geometries.GeometryDimension,
             "get_Dimension(%d)" % h),
            (lambda: self.ipoint.has_z, bool, "get_HasZ(%d)" % h),
            (lambda: self.ipoint.is_valid, bool, "get_IsValid(%d)" % h),
        ]
        for call, result_type, entry in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                result = call()
                self.assertIs(type(result), result_type)
                self.assertEqual(calls_to(IGEOMETRY), [entry])
                self.assertEqual(calls_to(GEOMETRY) + calls_to(POINT) + calls_to(IPOINT), [])
                del result

    def test_properties_are_read_only(self):
        for name in ("x", "y", "z", "m", "has_z", "has_m", "geometry_type", "is_empty"):
            with self.subTest(property=name):
                with self.assertRaises(AttributeError):
                    setattr(self.ipoint, name, True)
                with self.assertRaises(AttributeError):
                    delattr(self.ipoint, name)
        self.assertEqual(self.ipoint.x, 1.0)
        self.assertEqual([c for c in journal() if "::set_" in c], [])

    def test_null_interface_result_is_none(self):
        # get_centroid is declared IPoint; the stand-in answers a null handle.
        self.assertIsNone(self.point.get_centroid())
        self.assertIsNone(self.ipoint.get_centroid())


class CastingTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_type_of(self):
        for cls, name in ((geometries.Point, POINT), (geometries.IPoint, IPOINT)):
            runtime.standin_journal_clear()
            result = cls._type_of()
            self.assertIsInstance(result, mirrant.Type)
            self.assertEqual(runtime.standin_type_name_of(result.handle), b"System.RuntimeType")
            self.assertEqual(calls_to(name), ["btp_TypeOf(ptr)"])

    def test_cast_to_none_asks_net_with_a_null_handle(self):
        for cls, name in ((geometries.Point, POINT), (geometries.IPoint, IPOINT)):
            runtime.standin_journal_clear()
            result = cls._cast_to(None)
            self.assertEqual((result.status, result.value), (1, None))
            self.assertEqual(calls_to(name), ["btp_CastTo({0,0}, ptr)"])

    def test_foreign_operands_are_not_castable_without_asking(self):
        for cls in (geometries.Point, geometries.IPoint):
            for value in (5, "text", Lookalike(), geometries.Point, mirrant.Object(0)):
                with self.subTest(cls=cls, value=value):
                    runtime.standin_journal_clear()
                    for member in ("_cast_to", "_cast_as"):
                        result = getattr(cls, member)(value)
                        self.assertEqual((result.status, result.value), (0, None))
                    self.assertIs(cls._is_assignable(value), False)
                    self.assertEqual(journal(), [])
            # _cast_as and _is_assignable take no None.
            self.assertEqual(cls._cast_as(None).status, 0)
            self.assertIs(cls._is_assignable(None), False)
            self.assertEqual(journal(), [])

    def test_cast_a_point_wrapper_of_another_type(self):
        point = geometries.Point(1.0, 2.0)
        wrapper = as_igeometry(point)
        h = handle_of(wrapper)
        # A class passes a bare handle to btp_CastAs and btp_IsAssignable;
        # an interface the address of a HandleArg.
        for cls, name, operand in ((geometries.Point, POINT, "%d" % h),
                                   (geometries.IPoint, IPOINT, "{0,%d}" % h)):
            with self.subTest(cls=cls):
                runtime.standin_journal_clear()
                cast = cls._cast_to(wrapper)
                self.assertEqual(cast.status, 1)
                self.assertIs(type(cast.value), cls)
                self.assertTrue(cast.value == point)
                again = cls._cast_as(wrapper)
                self.assertEqual(again.status, 1)
                self.assertIs(type(again.value), cls)
                self.assertIs(cls._is_assignable(wrapper), True)
                self.assertEqual(calls_to(name), ["btp_CastTo({0,%d}, ptr)" % h,
                                                  "btp_CastAs(%s, ptr)" % operand,
                                                  "btp_IsAssignable(%s)" % operand])
                del cast, again

    def test_an_object_of_another_type(self):
        geometry = geometries.Geometry.null
        h = handle_of(geometry)
        self.assertEqual(net_type(geometry), GEOMETRY_NET)
        with self.assertRaises(RuntimeError) as caught:
            geometries.Point._cast_to(geometry)
        self.assertIn("System.InvalidCastException", str(caught.exception))
        result = geometries.Point._cast_as(geometry)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(geometries.Point._is_assignable(geometry), False)
        self.assertIs(geometries.IPoint._is_assignable(geometry), False)
        self.assertEqual(calls_to(POINT), ["btp_CastTo({0,%d}, ptr)" % h, "btp_CastAs(%d, ptr)" % h,
                                           "btp_IsAssignable(%d)" % h])
        self.assertEqual(calls_to(IPOINT), ["btp_IsAssignable({0,%d})" % h])

    def test_reinterpret_obj_on_the_class(self):
        source = mirrant.Object(runtime.standin_new_object(POINT_NET.encode()))
        runtime.standin_journal_clear()
        result = geometries.Point._reinterpret_obj(source)
        self.assertIs(type(result), geometries.Point)
        self.assertEqual(calls_to(POINT), ["btp_ReInterpretObj(%d, ptr)" % source.handle])
        self.assertEqual(net_type(result), POINT_NET)
        self.assertIsNone(geometries.Point._reinterpret_obj(mirrant.Object(0)))
        wrong = mirrant.Object(runtime.standin_new_object(GEOMETRY_NET.encode()))
        with self.assertRaises(RuntimeError) as caught:
            geometries.Point._reinterpret_obj(wrong)
        self.assertIn("System.InvalidCastException", str(caught.exception))

    def test_reinterpret_obj_needs_a_reflection_object(self):
        point = geometries.Point()
        runtime.standin_journal_clear()
        for value, name in ((3, "int"), (None, "NoneType"), (point, MODULE + ".Point")):
            with self.assertRaises(TypeError) as caught:
                geometries.Point._reinterpret_obj(value)
            self.assertEqual(str(caught.exception),
                             "_reinterpret_obj() expects a .Net Object argument, got a %s object"
                             % name)
        self.assertEqual(journal(), [])

    def test_interface_never_reinterprets(self):
        source = mirrant.Object(runtime.standin_new_object(POINT_NET.encode()))
        runtime.standin_journal_clear()
        for value, name in (("s", "str"), (source, "velmora.mirrant.Object"), (None, "NoneType")):
            with self.assertRaises(TypeError) as caught:
                geometries.IPoint._reinterpret_obj(value)
            self.assertEqual(str(caught.exception),
                             "cannot convert from  '%s' to '%s.IPoint'" % (name, MODULE))
        self.assertEqual(journal(), [])

    def test_cast_from_and_get_type(self):
        point = geometries.Point()
        ipoint = as_ipoint(point)
        h = handle_of(point)
        for wrapper in (point, ipoint):
            result = wrapper._cast_from(wrapper)
            self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(journal(), [])
        point_type = point.get_type()
        self.assertIsInstance(point_type, mirrant.Type)
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::GetObjType(%d, ptr)" % h, journal())


if __name__ == "__main__":
    unittest.main()
