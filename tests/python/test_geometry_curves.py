"""Curve and ICurve of velmora.terrik.geometries against the stand-in
interop assembly: the type objects, the members with the delegates they
reach (ICurve's own and those it repeats of IGeometry), the overload
dispatch of to_linear_geometry, results of declared classes and of
interfaces, and failed tables in a fresh interpreter."""
import unittest

import geometry_cases
import support
from support import calls_to, handle_of, journal
from geometry_cases import GEOMETRY, IGEOMETRY, MODULE, NUMERIC, PREFIX, as_interface, overload_messages
from test_class_module_init import MISSING_FORMAT, REFERENCED, MissingDelegateCase, host_log_delegates
from test_geometry_surfaces import delegates_of

CURVE = PREFIX + "PxrCs_Curve_16B7636B"
ICURVE = PREFIX + "PxrCs_ICurve_673294FF"
LINE_TEXT = "LINESTRING (1 2, 3 4, 5 6)"
ARC_TEXT = "CIRCULARSTRING (0 0, 1 1, 2 0)"
COMPOUND_TEXT = "COMPOUNDCURVE ((7 8, 0 0), CIRCULARSTRING (0 0, 1 1, 2 0))"

g = None
runtime = None


def setUpModule():
    global g, runtime
    terrik, _, _, runtime = support.package_modules()
    g = terrik.geometries


shape = geometry_cases.parse


class CurveTypesTest(unittest.TestCase):

    def test_bases_and_interface_sets(self):
        for cls, bases, interfaces in ((g.Curve, (g.Geometry,), {g.IGeometry, g.ICurve}),
                                       (g.ICurve, (object,), {g.IGeometry})):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, bases)
                self.assertEqual(vars(cls)["_additional_interfaces"], interfaces)
                self.assertEqual(vars(cls)["_implicit_interfaces"], interfaces)
                for args in ((), (1.0,)):
                    with self.assertRaises(TypeError) as caught:
                        cls(*args)
                    self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_members_of_each_type(self):
        own = vars(g.Curve)
        for name in ("to_linear_geometry", "to_editable", "reverse", "dimension", "start_point",
                     "end_point", "is_closed"):
            self.assertIn(name, own)
        self.assertNotIn("as_text", own)
        icurve = vars(g.ICurve)
        for name in ("to_linear_geometry", "to_editable", "start_point", "end_point", "is_closed",
                     "as_text", "get_area", "clone", "replace_polygons_by_lines", "has_curve_geometry"):
            self.assertIn(name, icurve)
        for name in ("reverse", "from_text", "set_empty", "coordinate_dimension", "null"):
            self.assertFalse(hasattr(g.ICurve, name), name)

    def test_icurve_reinterpret_never_reaches_net(self):
        line = shape(LINE_TEXT)
        for value, name in ((line, MODULE + ".LineString"), (as_interface(line, g.ICurve), MODULE + ".ICurve"),
                            (None, "NoneType")):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    g.ICurve._reinterpret_obj(value)
                self.assertEqual(str(caught.exception),
                                 "cannot convert from  '%s' to '%s.ICurve'" % (name, MODULE))
                self.assertEqual(journal(), [])


class CurveCase(support.HandleBalance):
    """A line string seen as a Curve and as an ICurve; the journal starts
    empty."""

    def setUp(self):
        self.line = shape(LINE_TEXT)
        self.h = handle_of(self.line)
        self.curve = g.Curve._cast_to(self.line).value
        self.icurve = as_interface(self.line, g.ICurve)
        self.assertEqual((type(self.curve), type(self.icurve)), (g.Curve, g.ICurve))
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.line, self.curve, self.icurve
        super(CurveCase, self).tearDown()

    def receivers(self):
        """(wrapper, its interop type, its handle): each cast has a handle
        of its own."""
        return ((self.curve, CURVE, handle_of(self.curve)), (self.icurve, ICURVE, handle_of(self.icurve)))


class CurveMembersTest(CurveCase):

    def test_to_linear_geometry_overloads(self):
        for receiver, interop, h in self.receivers():
            cases = [((), {}, "call_000_ToLinearGeometry(%d, ptr)" % h),
                     ((), {"tolerance": 0.5}, "call_001_ToLinearGeometry(%d, 0.500000, ptr)" % h),
                     ((1,), {}, "call_001_ToLinearGeometry(%d, 1.000000, ptr)" % h)]
            for args, kwargs, entry in cases:
                with self.subTest(receiver=interop, args=args, kwargs=kwargs):
                    runtime.standin_journal_clear()
                    result = receiver.to_linear_geometry(*args, **kwargs)
                    self.assertEqual(calls_to(interop), [entry])
                    # The linear form of a .NET line string is a LineString.
                    self.assertIs(type(result), g.LineString)
                    self.assertEqual(result.as_text(), LINE_TEXT)
            with self.subTest(receiver=interop, args="x"):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    receiver.to_linear_geometry("x")
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[1], NUMERIC % "str")
                self.assertEqual(journal(), [])

    def test_linear_form_of_other_curves(self):
        arc = g.Curve._cast_to(shape(ARC_TEXT)).value
        result = arc.to_linear_geometry()
        self.assertIs(type(result), g.LineString)
        self.assertEqual(result.as_text(), "LINESTRING (0 0, 1 1, 2 0)")
        self.assertIs(type(as_interface(shape(COMPOUND_TEXT), g.ICurve).to_linear_geometry(0.1)), g.LineString)

    def test_to_editable_is_a_curve_on_both_types(self):
        for receiver, interop, h in self.receivers():
            with self.subTest(receiver=interop):
                runtime.standin_journal_clear()
                copy = receiver.to_editable()
                self.assertIs(type(copy), g.Curve)
                self.assertEqual(delegates_of(CURVE, ICURVE, GEOMETRY, IGEOMETRY), [(interop, "call_000_ToEditable")])
                self.assertEqual(copy.as_text(), LINE_TEXT)
                self.assertNotEqual(handle_of(copy), h)

    def test_start_and_end_points(self):
        for receiver, interop, h in self.receivers():
            with self.subTest(receiver=interop):
                runtime.standin_journal_clear()
                start, end = receiver.start_point, receiver.end_point
                self.assertEqual(calls_to(interop), ["get_StartPoint(%d, ptr)" % h, "get_EndPoint(%d, ptr)" % h])
                self.assertIs(type(start), g.Point)
                self.assertEqual((start.x, start.y, end.x, end.y), (1.0, 2.0, 5.0, 6.0))
        compound = as_interface(shape(COMPOUND_TEXT), g.ICurve)
        self.assertEqual((compound.start_point.x, compound.end_point.x), (7.0, 2.0))
        self.assertIsNone(g.Curve._cast_to(shape("LINESTRING EMPTY")).value.start_point)

    def test_reverse_is_in_place(self):
        h = handle_of(self.curve)
        self.assertIsNone(self.curve.reverse())
        self.assertEqual(calls_to(CURVE), ["call_000_Reverse(%d)" % h])
        self.assertEqual(self.line.as_text(), "LINESTRING (5 6, 3 4, 1 2)")
        self.assertEqual(self.icurve.start_point.x, 5.0)

    def test_properties_reach_their_delegates(self):
        cases = [
            (lambda: self.curve.dimension, CURVE, "get_Dimension", g.GeometryDimension),
            (lambda: self.curve.is_closed, CURVE, "get_IsClosed", bool),
            (lambda: self.icurve.is_closed, ICURVE, "get_IsClosed", bool),
            (lambda: self.icurve.dimension, IGEOMETRY, "get_Dimension", g.GeometryDimension),
            (lambda: self.icurve.get_length(), IGEOMETRY, "call_000_GetLength", float),
            (lambda: self.icurve.replace_polygons_by_lines(), IGEOMETRY, "call_000_ReplacePolygonsByLines",
             type(None)),
            (lambda: self.icurve.clone(), IGEOMETRY, "call_000_Clone", g.Geometry),
            (lambda: self.curve.as_text(), GEOMETRY, "call_000_AsText", str),
        ]
        for call, interop, delegate, result_type in cases:
            with self.subTest(delegate=delegate, interop=interop):
                runtime.standin_journal_clear()
                self.assertIs(type(call()), result_type)
                self.assertEqual(delegates_of(CURVE, ICURVE, GEOMETRY, IGEOMETRY), [(interop, delegate)])
        for name in ("is_closed", "start_point"):
            with self.assertRaises((AttributeError, TypeError)):
                setattr(self.curve, name, None)
            with self.assertRaises((AttributeError, TypeError)):
                delattr(self.curve, name)


class CurveRingsTest(CurveCase):
    """ICurve as the converter of curve arguments."""

    def test_wrappers_listing_icurve_and_others(self):
        ring = shape("LINEARRING (0 0, 1 0, 1 1, 0 0)")
        for curve in (self.line, self.curve, self.icurve, ring, shape(ARC_TEXT), shape(COMPOUND_TEXT)):
            with self.subTest(curve=type(curve).__name__):
                runtime.standin_journal_clear()
                polygon = g.CurvePolygon(curve)
                self.assertEqual(calls_to(ICURVE), [])
                self.assertEqual(polygon.exterior_ring.as_text(), curve.as_text())
        for value, name in ((5, "int"), (g.Point(1.0, 2.0), MODULE + ".Point")):
            with self.subTest(value=name):
                with self.assertRaises(TypeError) as caught:
                    g.CurvePolygon(value)
                self.assertEqual(overload_messages(self, caught)[1], "can't build ICurve value from '%s'" % name)


class CurveApiTablesTest(MissingDelegateCase):

    def test_both_tables_bind_their_delegates_in_order(self):
        log = self.host_log()
        self.run_calls([], """
            record("curve", lambda: g.Curve._type_of())
            record("icurve", lambda: g.ICurve._type_of())
            """, host_log=log)
        members = ["call_000_ToLinearGeometry", "call_001_ToLinearGeometry", "call_000_ToEditable"]
        expected = {
            CURVE: members + ["call_000_Reverse", "get_Dimension", "get_StartPoint", "get_EndPoint", "get_IsClosed",
                              "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"],
            ICURVE: members + ["get_StartPoint", "get_EndPoint", "get_IsClosed",
                               "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"],
        }
        for interop, delegates in expected.items():
            with self.subTest(table=interop):
                self.assertEqual([method for method, _ in host_log_delegates(log, interop)], delegates)


class FailedCurveTablesTest(MissingDelegateCase):

    def test_a_failed_curve_table_reaches_its_subclasses(self):
        out = self.run_calls([CURVE + "::get_IsClosed"], """
            record("curve", lambda: g.Curve())
            record("type_of", lambda: g.Curve._type_of())
            record("line", lambda: g.Geometry.from_text("LINESTRING (0 0, 1 1)"))
            record("icurve", lambda: g.ICurve._type_of())
            record("point", lambda: g.Geometry.from_text("POINT (0 0)"))
            """)
        message = MISSING_FORMAT % (CURVE, "get_IsClosed")
        self.assert_own_failure(out["curve"], message)
        self.assert_own_failure(out["type_of"], message)
        self.assert_referenced_failure(out["line"], message)
        self.assertEqual(out["icurve"], ["ok", "Type"])
        self.assertEqual(out["point"], ["ok", "Point"])

    def test_a_failed_igeometry_table_fails_icurve_and_its_converter(self):
        out = self.run_calls([IGEOMETRY + "::get_HasCurveGeometry"], """
            record("icurve", lambda: g.ICurve._type_of())
            record("cast", lambda: g.ICurve._cast_to(None))
            ring = g.Geometry.from_text("LINEARRING (0 0, 1 0, 1 1, 0 0)")
            record("listed", lambda: g.CurvePolygon(ring))
            try:
                g.CurvePolygon(array_list())
            except TypeError as error:
                outcomes["asked"] = error.args[0]
            """)
        message = MISSING_FORMAT % (IGEOMETRY, "get_HasCurveGeometry")
        self.assert_referenced_failure(out["icurve"], message)
        self.assert_referenced_failure(out["cast"], message)
        self.assertEqual(out["listed"], ["ok", "CurvePolygon"])
        # A wrapper that does not list ICurve needs the status to be asked about.
        self.assertEqual(out["asked"][1], REFERENCED)


if __name__ == "__main__":
    unittest.main()
