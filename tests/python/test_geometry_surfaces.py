"""Surface, ISurface, Polygon, IPolygon, CurvePolygon and ICurvePolygon of
velmora.terrik.geometries against the stand-in interop assembly: the type
objects, the constructors' overload dispatch with their ring and ring
enumerable converters, the rings a polygon holds, the members with the
delegates of the interop type that serves them, results of declared
classes and of interfaces, and tables that fail to bind (in a fresh
interpreter)."""
import unittest

import geometry_cases
import support
from support import assignability_asked, calls_to, handle_of, journal
from geometry_cases import GEOMETRY, IGEOMETRY, MODULE, NUMERIC, PREFIX, as_interface, overload_messages
from test_class_module_init import MISSING_FORMAT, REFERENCED, MissingDelegateCase, host_log_delegates

SURFACE = PREFIX + "PxrCs_Surface_9C101D3E"
ISURFACE = PREFIX + "PxrCs_ISurface_4D9E7332"
POLYGON = PREFIX + "PxrCs_Polygon_C5A02AE5"
IPOLYGON = PREFIX + "PxrCs_IPolygon_745B6871"
CURVE_POLYGON = PREFIX + "PxrCs_CurvePol_325AF646"
ICURVE_POLYGON = PREFIX + "PxrCs_ICurvePo_BB905AEB"
RING_ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_0FAA222E"
CURVE_ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_673294FF"

OUTER = "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)"
HOLE1 = "LINEARRING (1 1, 2 1, 2 2, 1 1)"
HOLE2 = "LINEARRING (5 5, 6 5, 6 6, 5 5)"
ARC = "CIRCULARSTRING (3 3, 4 4, 5 3, 4 2, 3 3)"
POLYGON_TEXT = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1))"
CURVE_POLYGON_TEXT = ("CURVEPOLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), "
                      "CIRCULARSTRING (3 3, 4 4, 5 3, 4 2, 3 3))")

g = None
runtime = None


def setUpModule():
    global g, runtime
    terrik, _, _, runtime = support.package_modules()
    g = terrik.geometries


shape = geometry_cases.parse


def text_of(geometry):
    return None if geometry is None else geometry.as_text()


def delegates_of(*interop_names):
    """The journaled delegate calls to the named interop types, as
    (interop type, delegate) in call order."""
    found = []
    for entry in journal():
        name, _, rest = entry.partition("::")
        if name in interop_names:
            found.append((name, rest.split("(", 1)[0]))
    return found


ALL_TYPES = (SURFACE, ISURFACE, POLYGON, IPOLYGON, CURVE_POLYGON, ICURVE_POLYGON, GEOMETRY, IGEOMETRY)


class SurfaceTypesTest(unittest.TestCase):

    def test_bases_and_interface_sets(self):
        cases = [
            (g.Surface, (g.Geometry,), {g.IGeometry, g.ISurface}),
            (g.ISurface, (object,), {g.IGeometry}),
            (g.Polygon, (g.Surface,), {g.IGeometry, g.ISurface, g.IPolygon, g.ICurvePolygon}),
            (g.IPolygon, (object,), {g.ICurvePolygon, g.ISurface, g.IGeometry}),
            (g.CurvePolygon, (g.Surface,), {g.IGeometry, g.ISurface, g.ICurvePolygon}),
            (g.ICurvePolygon, (object,), {g.ISurface, g.IGeometry}),
        ]
        for cls, bases, interfaces in cases:
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, bases)
                self.assertEqual(vars(cls)["_additional_interfaces"], interfaces)
                self.assertEqual(vars(cls)["_implicit_interfaces"], interfaces)
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_abstract_and_interface_types_have_no_constructor(self):
        for cls in (g.Surface, g.ISurface, g.IPolygon, g.ICurvePolygon):
            for args in ((), (shape(OUTER),)):
                with self.subTest(cls=cls.__name__, args=len(args)):
                    with self.assertRaises(TypeError) as caught:
                        cls(*args)
                    self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_classes_list_what_they_declare_and_inherit_the_rest(self):
        own_polygon = vars(g.Polygon)
        for name in ("equals", "get_point_on_surface", "set_empty", "get_interior_ring", "to_editable",
                     "add_interior_ring", "clone", "is_empty", "has_m", "has_z",
                     "spatial_reference_system", "geometry_type", "exterior_ring", "interior_rings_count"):
            self.assertIn(name, own_polygon)
        for name in ("to_linear_geometry", "dimension", "has_curve_geometry", "as_text"):
            self.assertNotIn(name, own_polygon)
        self.assertIs(g.Polygon.to_linear_geometry, g.Surface.to_linear_geometry)
        self.assertIn("has_curve_geometry", vars(g.CurvePolygon))
        self.assertIn("dimension", vars(g.Surface))
        for name in ("get_interior_ring", "exterior_ring", "interior_rings_count", "equals"):
            self.assertFalse(hasattr(g.ISurface, name), name)
        for cls in (g.ISurface, g.IPolygon, g.ICurvePolygon):
            for name in ("from_text", "set_empty", "round_xy", "coordinate_dimension", "null", "to_svg"):
                self.assertFalse(hasattr(cls, name), (cls.__name__, name))

    def test_interface_reinterpret_never_reaches_net(self):
        polygon = shape(POLYGON_TEXT)
        for cls in (g.ISurface, g.IPolygon, g.ICurvePolygon):
            for value, name in ((polygon, "velmora.terrik.geometries.Polygon"), (3, "int")):
                with self.subTest(cls=cls.__name__, value=name):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        cls._reinterpret_obj(value)
                    self.assertEqual(str(caught.exception), "cannot convert from  '%s' to '%s.%s'"
                                     % (name, MODULE, cls.__name__))
                    self.assertEqual(journal(), [])


class ConstructionTest(support.HandleBalance):

    def setUp(self):
        self.outer = shape(OUTER)
        self.holes = [shape(HOLE1), shape(HOLE2)]
        self.h = handle_of(self.outer)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.outer, self.holes
        super(ConstructionTest, self).tearDown()

    def test_overloads_are_chosen_by_their_arguments(self):
        h = self.h
        python_rings = r"\{2,\d+\}"
        cases = [
            ((), {}, r"ctor_000_Polygon\(\)", None, 0),
            ((self.outer,), {}, r"ctor_001_Polygon\(\{0,%d\}\)" % h, OUTER, 0),
            ((), {"exterior_ring": self.outer}, r"ctor_001_Polygon\(\{0,%d\}\)" % h, OUTER, 0),
            ((None,), {}, r"ctor_001_Polygon\(\{0,0\}\)", None, 0),
            ((self.outer, None), {}, r"ctor_002_Polygon\(\{0,%d\}, \{0,0\}\)" % h, OUTER, 0),
            ((self.outer, self.holes), {}, r"ctor_002_Polygon\(\{0,%d\}, %s\)" % (h, python_rings), OUTER, 2),
            ((self.outer, tuple(self.holes[:1])), {},
             r"ctor_002_Polygon\(\{0,%d\}, %s\)" % (h, python_rings), OUTER, 1),
            ((self.outer, (ring for ring in self.holes)), {},
             r"ctor_002_Polygon\(\{0,%d\}, %s\)" % (h, python_rings), OUTER, 2),
            ((), {"interior_rings": self.holes, "exterior_ring": self.outer},
             r"ctor_002_Polygon\(\{0,%d\}, %s\)" % (h, python_rings), OUTER, 2),
        ]
        for args, kwargs, entry, exterior, holes in cases:
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                polygon = g.Polygon(*args, **kwargs)
                self.assertIs(type(polygon), g.Polygon)
                calls = calls_to(POLYGON)
                self.assertEqual(len(calls), 1, calls)
                self.assertRegex(calls[0], "^%s$" % entry)
                # Ring wrappers list ILinearRing: nothing is asked of .NET.
                self.assertEqual(assignability_asked(), [])
                self.assertEqual(text_of(polygon.exterior_ring), exterior)
                self.assertEqual(polygon.interior_rings_count, holes)
                self.assertEqual([text_of(polygon.get_interior_ring(i)) for i in range(holes)],
                                 [HOLE1, HOLE2][:holes])

    def test_rings_become_the_polygon_the_text_describes(self):
        polygon = g.Polygon(self.outer, self.holes[:1])
        self.assertEqual(polygon.as_text(), shape(POLYGON_TEXT).as_text())
        self.assertIs(polygon.is_empty, False)
        self.assertEqual(polygon.geometry_type, g.GeometryType.POLYGON)
        self.assertIs(g.Polygon().is_empty, True)

    def test_no_overload_parses(self):
        with self.assertRaises(TypeError) as caught:
            g.Polygon(1)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3, messages)
        self.assertEqual(messages[1:], ["can't build ILinearRing value from 'int'"] * 2)
        with self.assertRaises(TypeError) as caught:
            g.CurvePolygon(1)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3, messages)
        self.assertEqual(messages[1:], ["can't build ICurve value from 'int'"] * 2)
        self.assertEqual(calls_to(POLYGON) + calls_to(CURVE_POLYGON), [])

    def test_a_line_string_wrapper_is_not_iterated_as_rings(self):
        line = shape("LINESTRING (0 0, 1 1)")
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            g.Polygon(self.outer, line)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3, messages)
        self.assertEqual(messages[2], "can't build IEnumerable value from '%s.LineString'" % MODULE)
        self.assertEqual(calls_to(RING_ENUMERABLE), ["btp_IsAssignable({0,%d})" % handle_of(line)])
        self.assertEqual(calls_to(POLYGON), [])

    def test_a_net_enumerable_of_rings_is_passed_by_handle(self):
        generic = support.generic_runtime()
        collection = generic.standin_generic_new(b"0FAA222E", support.GENERIC_ENUMERABLE)
        for hole in self.holes:
            generic.standin_generic_add_object(collection, handle_of(hole))
        _, interop, mirrant, _ = support.package_modules()
        wrapper = interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        w = handle_of(wrapper)
        runtime.standin_journal_clear()
        polygon = g.Polygon(self.outer, wrapper)
        self.assertEqual(calls_to(RING_ENUMERABLE), ["btp_IsAssignable({0,%d})" % w])
        self.assertEqual(calls_to(POLYGON), ["ctor_002_Polygon({0,%d}, {0,%d})" % (self.h, w)])
        self.assertEqual(polygon.interior_rings_count, 2)
        self.assertEqual(text_of(polygon.get_interior_ring(1)), HOLE2)

    def test_other_enumerable_arguments_are_refused(self):
        for value, name in ((5, "int"), (self.outer, "%s.LinearRing" % MODULE)):
            with self.subTest(value=name):
                with self.assertRaises(TypeError) as caught:
                    g.Polygon(self.outer, value)
                self.assertEqual(overload_messages(self, caught)[2],
                                 "can't build IEnumerable value from '%s'" % name)

    def test_an_item_that_is_no_ring_fails_when_net_reads_it(self):
        for items in ([self.holes[0], 1], (x for x in [object()])):
            with self.subTest(items=items):
                with self.assertRaises(TypeError) as caught:
                    g.Polygon(self.outer, items)
                # The overload parsed: the error is the item's own.
                self.assertIsInstance(caught.exception.args[0], str)
                self.assertRegex(str(caught.exception), r"^can't build ILinearRing value from '\w+'$")
        self.assertEqual(len(calls_to(POLYGON)), 2)

    def test_an_error_of_the_iterable_reaches_the_caller(self):
        def rings():
            yield self.holes[0]
            raise ValueError("no more rings")
        with self.assertRaises(ValueError) as caught:
            g.Polygon(self.outer, rings())
        self.assertEqual(str(caught.exception), "no more rings")
        self.assertEqual(len(calls_to(POLYGON)), 1)

    def test_a_none_ring_among_the_interior_rings_is_a_net_error(self):
        with self.assertRaises(RuntimeError) as caught:
            g.Polygon(self.outer, [None])
        self.assertIn("System.ArgumentNullException", str(caught.exception))

    def test_curve_polygon_takes_any_curve(self):
        arc = shape(ARC)
        polygon = g.CurvePolygon(self.outer, [arc])
        self.assertRegex(calls_to(CURVE_POLYGON)[0], r"^ctor_002_CurvePolygon\(\{0,%d\}, \{2,\d+\}\)$" % self.h)
        self.assertEqual(polygon.as_text(), shape(CURVE_POLYGON_TEXT).as_text())
        self.assertEqual(polygon.geometry_type, g.GeometryType.CURVE_POLYGON)
        self.assertIs(type(g.CurvePolygon(arc)), g.CurvePolygon)
        line = shape("LINESTRING (0 0, 1 1)")
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            g.CurvePolygon(self.outer, line)
        self.assertEqual(overload_messages(self, caught)[2],
                         "can't build IEnumerable value from '%s.LineString'" % MODULE)
        self.assertEqual(calls_to(CURVE_ENUMERABLE), ["btp_IsAssignable({0,%d})" % handle_of(line)])


class PolygonCase(support.HandleBalance):
    """A polygon with one hole and a curve polygon whose hole is a circular
    string, made from their text; the journal starts empty."""

    def setUp(self):
        self.polygon = shape(POLYGON_TEXT)
        self.curved = shape(CURVE_POLYGON_TEXT)
        self.h = handle_of(self.polygon)
        self.ch = handle_of(self.curved)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.polygon, self.curved
        super(PolygonCase, self).tearDown()


class PolygonMembersTest(PolygonCase):

    def test_interior_rings_have_their_runtime_type(self):
        ring = self.polygon.get_interior_ring(0)
        self.assertIs(type(ring), g.LinearRing)
        self.assertEqual(ring.as_text(), HOLE1)
        self.assertEqual(calls_to(POLYGON)[0], "call_000_GetInteriorRing(%d, 0, ptr)" % self.h)
        arc = self.curved.get_interior_ring(0)
        self.assertIs(type(arc), g.CircularString)
        self.assertEqual(arc.as_text(), ARC)
        self.assertIs(type(self.curved.exterior_ring), g.LinearRing)

    def test_interior_ring_index_is_checked_by_net(self):
        for index in (1, -1):
            with self.subTest(index=index):
                runtime.standin_journal_clear()
                with self.assertRaises(RuntimeError) as caught:
                    self.polygon.get_interior_ring(index)
                self.assertIn("ArgumentOutOfRangeException", str(caught.exception))
                self.assertEqual(calls_to(POLYGON), ["call_000_GetInteriorRing(%d, %d, ptr)" % (self.h, index)])

    def test_interior_ring_index_conversion(self):
        cases = [("0", TypeError, "integer argument expected, got 'str'"),
                 (0.0, TypeError, "integer argument expected, got 'float'"),
                 (2 ** 31, OverflowError, None), (-2 ** 31 - 1, OverflowError, None)]
        for value, error, text in cases:
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    self.polygon.get_interior_ring(value)
                if text:
                    self.assertEqual(str(caught.exception), text)
        self.assertEqual(calls_to(POLYGON), [])

    def test_exterior_ring_set_delete_and_bad_values(self):
        p = self.polygon
        ring = shape(HOLE2)
        p.exterior_ring = ring
        self.assertEqual(calls_to(POLYGON)[-1], "set_ExteriorRing(%d, {0,%d})" % (self.h, handle_of(ring)))
        self.assertEqual(p.exterior_ring.as_text(), HOLE2)
        with self.assertRaises(TypeError):
            del p.exterior_ring
        self.assertEqual(p.exterior_ring.as_text(), HOLE2)
        runtime.standin_journal_clear()
        for value, name in ((5, "int"), (shape("LINESTRING (0 0, 1 1)"), "%s.LineString" % MODULE)):
            with self.subTest(value=name):
                with self.assertRaises(TypeError) as caught:
                    p.exterior_ring = value
                self.assertEqual(str(caught.exception), "can't build ILinearRing value from '%s'" % name)
        self.assertNotIn("set_ExteriorRing", " ".join(calls_to(POLYGON)))
        self.assertEqual(p.exterior_ring.as_text(), HOLE2)
        p.exterior_ring = None
        self.assertIsNone(p.exterior_ring)
        self.assertIs(p.is_empty, True)

    def test_curve_polygon_exterior_ring_takes_any_curve(self):
        self.curved.exterior_ring = shape(ARC)
        self.assertIs(type(self.curved.exterior_ring), g.CircularString)
        with self.assertRaises(TypeError) as caught:
            self.curved.exterior_ring = 5
        self.assertEqual(str(caught.exception), "can't build ICurve value from 'int'")

    def test_add_interior_ring_and_set_empty(self):
        p = self.polygon
        hole = shape(HOLE2)
        self.assertIsNone(p.add_interior_ring(hole))
        self.assertEqual(calls_to(POLYGON)[-1], "call_000_AddInteriorRing(%d, {0,%d})" % (self.h, handle_of(hole)))
        self.assertEqual(p.interior_rings_count, 2)
        self.assertEqual(p.get_interior_ring(1).as_text(), HOLE2)
        with self.assertRaises(TypeError) as caught:
            p.add_interior_ring(shape(ARC))
        self.assertEqual(str(caught.exception),
                         "can't build ILinearRing value from '%s.CircularString'" % MODULE)
        self.curved.add_interior_ring(shape(ARC))
        self.assertEqual(self.curved.interior_rings_count, 2)
        p.set_empty()
        self.assertEqual((p.is_empty, p.interior_rings_count, p.exterior_ring), (True, 0, None))

    def test_equals(self):
        p = self.polygon
        same = shape(POLYGON_TEXT)
        cases = [
            (None, "{0,0}", False),
            (same, "{0,%d}" % handle_of(same), True),
            (self.curved, "{0,%d}" % self.ch, False),
            (as_interface(same, g.IPolygon), None, True),
            (as_interface(same, g.ICurvePolygon), None, True),
        ]
        for other, arg, expected in cases:
            with self.subTest(other=type(other).__name__):
                if arg is None:
                    arg = "{0,%d}" % handle_of(other)
                runtime.standin_journal_clear()
                self.assertIs(p.equals(other), expected)
                self.assertEqual(calls_to(POLYGON), ["call_000_Equals(%d, %s)" % (self.h, arg)])
                self.assertEqual(assignability_asked(), [])
        runtime.standin_journal_clear()
        self.assertIs(self.curved.equals(None), False)
        self.assertEqual(calls_to(CURVE_POLYGON), ["call_000_Equals(%d, {0,0})" % self.ch])
        with self.assertRaises(TypeError) as caught:
            p.equals(5)
        self.assertEqual(overload_messages(self, caught), ["can't build ICurvePolygon value from 'int'",
                                                           "can't build IPolygon value from 'int'"])
        with self.assertRaises(TypeError) as caught:
            self.curved.equals(5)
        self.assertEqual(str(caught.exception), "can't build ICurvePolygon value from 'int'")

    def test_declared_class_results_and_copies_that_keep_their_rings(self):
        cases = [
            (self.polygon.clone, g.Geometry, POLYGON, "call_000_Clone"),
            (self.polygon.to_editable, g.Polygon, POLYGON, "call_000_ToEditable"),
            (self.curved.clone, g.Geometry, CURVE_POLYGON, "call_000_Clone"),
            (self.curved.to_editable, g.CurvePolygon, CURVE_POLYGON, "call_000_ToEditable"),
            (g.Surface._cast_to(self.polygon).value.to_editable, g.Surface, SURFACE, "call_000_ToEditable"),
        ]
        for call, result_type, interop, delegate in cases:
            with self.subTest(call=call):
                source_text = call.__self__.as_text()
                runtime.standin_journal_clear()
                copy = call()
                self.assertIs(type(copy), result_type)
                self.assertEqual(delegates_of(*ALL_TYPES), [(interop, delegate)])
                self.assertEqual(copy.as_text(), source_text)
        copy = self.polygon.to_editable()
        copy.add_interior_ring(shape(HOLE2))
        self.assertEqual((self.polygon.interior_rings_count, copy.interior_rings_count), (1, 2))

    def test_surface_members_serve_the_polygons(self):
        for geometry, h in ((self.polygon, self.h), (self.curved, self.ch)):
            with self.subTest(geometry=type(geometry).__name__):
                runtime.standin_journal_clear()
                linear = geometry.to_linear_geometry()
                self.assertIs(type(linear), g.Polygon)
                linear_tolerant = geometry.to_linear_geometry(tolerance=1)
                self.assertIs(type(linear_tolerant), g.Polygon)
                self.assertEqual(calls_to(SURFACE), ["call_000_ToLinearGeometry(%d, ptr)" % h,
                                                     "call_001_ToLinearGeometry(%d, 1.000000, ptr)" % h])
                self.assertEqual(linear.interior_rings_count, 1)
                self.assertIs(type(linear.get_interior_ring(0)), g.LinearRing)
                runtime.standin_journal_clear()
                self.assertIsInstance(geometry.dimension, g.GeometryDimension)
                self.assertEqual(delegates_of(*ALL_TYPES), [(SURFACE, "get_Dimension")])
        with self.assertRaises(TypeError) as caught:
            self.polygon.to_linear_geometry("x")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[1], NUMERIC % "str")

    def test_own_delegates_of_the_classes(self):
        p, c = self.polygon, self.curved
        cases = [
            (lambda: p.get_point_on_surface(), POLYGON, "call_000_GetPointOnSurface"),
            (lambda: c.get_point_on_surface(), CURVE_POLYGON, "call_000_GetPointOnSurface"),
            (lambda: p.has_curve_geometry, GEOMETRY, "get_HasCurveGeometry"),
            (lambda: c.has_curve_geometry, CURVE_POLYGON, "get_HasCurveGeometry"),
            (lambda: p.is_empty, POLYGON, "get_IsEmpty"),
            (lambda: c.interior_rings_count, CURVE_POLYGON, "get_InteriorRingsCount"),
            (lambda: p.geometry_type, POLYGON, "get_GeometryType"),
            (lambda: p.has_z, POLYGON, "get_HasZ"),
            (lambda: c.spatial_reference_system, CURVE_POLYGON, "get_SpatialReferenceSystem"),
            (lambda: p.get_area(), GEOMETRY, "call_000_GetArea"),
        ]
        for call, interop, delegate in cases:
            with self.subTest(delegate=delegate, interop=interop):
                runtime.standin_journal_clear()
                call()
                self.assertEqual(delegates_of(*ALL_TYPES), [(interop, delegate)])
        self.assertIs(g.Polygon().has_curve_geometry, False)
        self.assertEqual(delegates_of(*ALL_TYPES)[-1], (GEOMETRY, "get_HasCurveGeometry"))
        g.CurvePolygon().has_curve_geometry
        self.assertEqual(delegates_of(*ALL_TYPES)[-1], (CURVE_POLYGON, "get_HasCurveGeometry"))

    def test_property_setters(self):
        p = self.polygon
        p.has_m = True
        self.assertIs(p.has_m, True)
        self.assertEqual(calls_to(POLYGON)[0], "set_HasM(%d, 1)" % self.h)
        for name in ("has_m", "has_z"):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    setattr(p, name, 1)
                self.assertEqual(str(caught.exception), "can't build bool from 'int'")
                with self.assertRaises(TypeError):
                    delattr(p, name)
        for name in ("interior_rings_count", "geometry_type", "is_empty"):
            with self.subTest(name=name):
                with self.assertRaises((AttributeError, TypeError)):
                    setattr(p, name, 1)
        p.spatial_reference_system = None
        self.assertIsNone(p.spatial_reference_system)


class InterfaceDelegatesTest(PolygonCase):
    """Each member of an interface type calls the delegate of the interface
    that declares it, on the receiver's handle."""

    def interface(self, geometry, cls):
        wrapper = as_interface(geometry, cls)
        self.assertIs(type(wrapper), cls)
        runtime.standin_journal_clear()
        return wrapper

    def test_members_reach_the_declaring_interface(self):
        rows = [
            ("to_linear_geometry", (), ISURFACE, ISURFACE, ISURFACE, "call_000_ToLinearGeometry"),
            ("to_linear_geometry", (0.5,), ISURFACE, ISURFACE, ISURFACE, "call_001_ToLinearGeometry"),
            ("get_point_on_surface", (), ISURFACE, ISURFACE, ISURFACE, "call_000_GetPointOnSurface"),
            ("to_editable", (), ISURFACE, ISURFACE, IPOLYGON, "call_000_ToEditable"),
            ("get_interior_ring", (0,), None, ICURVE_POLYGON, IPOLYGON, "call_000_GetInteriorRing"),
            ("exterior_ring", None, None, ICURVE_POLYGON, IPOLYGON, "get_ExteriorRing"),
            ("interior_rings_count", None, None, ICURVE_POLYGON, ICURVE_POLYGON, "get_InteriorRingsCount"),
            ("get_area", (), IGEOMETRY, IGEOMETRY, IGEOMETRY, "call_000_GetArea"),
            ("replace_polygons_by_lines", (), IGEOMETRY, IGEOMETRY, IGEOMETRY, "call_000_ReplacePolygonsByLines"),
            ("relate", (None, "T*F**F***"), IGEOMETRY, IGEOMETRY, IGEOMETRY, "call_000_Relate"),
            ("has_curve_geometry", None, IGEOMETRY, IGEOMETRY, IGEOMETRY, "get_HasCurveGeometry"),
            ("is_empty", None, IGEOMETRY, IGEOMETRY, IGEOMETRY, "get_IsEmpty"),
        ]
        for name, args, on_surface, on_curve_polygon, on_polygon, delegate in rows:
            for cls, interop in ((g.ISurface, on_surface), (g.ICurvePolygon, on_curve_polygon),
                                 (g.IPolygon, on_polygon)):
                with self.subTest(member=name, cls=cls.__name__):
                    if interop is None:
                        self.assertFalse(hasattr(cls, name))
                        continue
                    wrapper = self.interface(self.polygon, cls)
                    h = handle_of(wrapper)
                    member = getattr(wrapper, name)
                    if args is not None:
                        member(*args)
                    entries = [e for e in journal() if "::" + delegate + "(" in e]
                    self.assertEqual(delegates_of(*ALL_TYPES), [(interop, delegate)])
                    self.assertTrue(entries[0].startswith("%s::%s(%d" % (interop, delegate, h)), entries)

    def test_interface_results(self):
        ip = self.interface(self.polygon, g.IPolygon)
        self.assertIs(type(ip.to_editable()), g.Polygon)
        self.assertIs(type(ip.get_interior_ring(0)), g.LinearRing)
        self.assertIs(type(ip.exterior_ring), g.LinearRing)
        self.assertIs(type(ip.to_linear_geometry()), g.Polygon)
        for cls in (g.ISurface, g.ICurvePolygon):
            with self.subTest(cls=cls.__name__):
                self.assertIs(type(self.interface(self.curved, cls).to_editable()), g.Surface)
        icp = self.interface(self.curved, g.ICurvePolygon)
        self.assertIs(type(icp.get_interior_ring(0)), g.CircularString)
        self.assertEqual(icp.get_interior_ring(0).as_text(), ARC)
        self.assertIs(type(icp.clone()), g.Geometry)

    def test_rings_count_is_the_same_through_every_type(self):
        self.polygon.add_interior_ring(shape(HOLE2))
        counts = [self.polygon.interior_rings_count,
                  self.interface(self.polygon, g.IPolygon).interior_rings_count,
                  self.interface(self.polygon, g.ICurvePolygon).interior_rings_count]
        self.assertEqual(counts, [2, 2, 2])

    def test_interface_properties_are_read_only(self):
        ip = self.interface(self.polygon, g.IPolygon)
        for name in ("exterior_ring", "interior_rings_count", "has_m"):
            with self.subTest(name=name):
                with self.assertRaises((AttributeError, TypeError)):
                    setattr(ip, name, None)
        self.assertEqual(ip.exterior_ring.as_text(), OUTER)

    def test_interface_arguments_are_asked_about(self):
        # An IGeometry wrapper lists no ICurvePolygon: its table decides.
        other = as_interface(shape(POLYGON_TEXT), g.IGeometry)
        runtime.standin_journal_clear()
        self.assertIs(self.polygon.equals(other), True)
        self.assertEqual(calls_to(ICURVE_POLYGON), ["btp_IsAssignable({0,%d})" % handle_of(other)])
        line = as_interface(shape("LINESTRING (0 0, 1 1)"), g.IGeometry)
        with self.assertRaises(TypeError) as caught:
            self.polygon.equals(line)
        self.assertEqual(overload_messages(self, caught),
                         ["can't build ICurvePolygon value from '%s.IGeometry'" % MODULE,
                          "can't build IPolygon value from '%s.IGeometry'" % MODULE])


CLASS_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
INTERFACE_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]
API_TABLES = {
    SURFACE: ["call_000_ToLinearGeometry", "call_001_ToLinearGeometry", "call_000_GetPointOnSurface",
              "call_000_ToEditable", "get_Dimension"] + CLASS_OPERATIONS,
    ISURFACE: ["call_000_ToLinearGeometry", "call_001_ToLinearGeometry", "call_000_GetPointOnSurface",
               "call_000_ToEditable"] + INTERFACE_OPERATIONS,
    POLYGON: ["ctor_000_Polygon", "ctor_001_Polygon", "ctor_002_Polygon", "call_000_Equals", "call_001_Equals",
              "call_000_GetPointOnSurface", "call_000_SetEmpty", "call_000_GetInteriorRing", "call_000_ToEditable",
              "call_000_AddInteriorRing", "call_000_Clone", "get_IsEmpty", "get_HasM", "set_HasM", "get_HasZ",
              "set_HasZ", "get_SpatialReferenceSystem", "set_SpatialReferenceSystem", "get_GeometryType",
              "get_ExteriorRing", "set_ExteriorRing", "get_InteriorRingsCount"] + CLASS_OPERATIONS,
    IPOLYGON: ["call_000_GetInteriorRing", "call_000_ToEditable", "get_ExteriorRing"] + INTERFACE_OPERATIONS,
    CURVE_POLYGON: ["ctor_000_CurvePolygon", "ctor_001_CurvePolygon", "ctor_002_CurvePolygon",
                    "call_000_GetPointOnSurface", "call_000_SetEmpty", "call_000_GetInteriorRing",
                    "call_000_ToEditable", "call_000_AddInteriorRing", "call_000_Clone", "call_000_Equals",
                    "get_IsEmpty", "get_HasM", "set_HasM", "get_HasCurveGeometry", "get_HasZ", "set_HasZ",
                    "get_SpatialReferenceSystem", "set_SpatialReferenceSystem", "get_GeometryType",
                    "get_ExteriorRing", "set_ExteriorRing", "get_InteriorRingsCount"] + CLASS_OPERATIONS,
    ICURVE_POLYGON: ["call_000_GetInteriorRing", "get_ExteriorRing", "get_InteriorRingsCount"]
    + INTERFACE_OPERATIONS,
}


class ApiTablesTest(MissingDelegateCase):

    def test_every_table_binds_its_delegates_in_order(self):
        log = self.host_log()
        self.run_calls([], """
            record("polygon", lambda: g.Polygon())
            record("curve_polygon", lambda: g.CurvePolygon())
            record("ipolygon", lambda: g.IPolygon._type_of())
            """, host_log=log)
        for interop, delegates in sorted(API_TABLES.items()):
            with self.subTest(table=interop):
                bound = host_log_delegates(log, interop)
                self.assertEqual([method for method, _ in bound], delegates)
                self.assertEqual(set(result for _, result in bound), {"0"})


class FailedTablesTest(MissingDelegateCase):

    def test_surface_table_fails_both_polygon_classes_before_parsing(self):
        out = self.run_calls([SURFACE + "::get_Dimension"], """
            record("polygon", lambda: g.Polygon())
            record("bad_arguments", lambda: g.Polygon(1))
            record("curve_polygon", lambda: g.CurvePolygon())
            record("surface", lambda: g.Surface._type_of())
            record("parsed", lambda: g.Geometry.from_text("POLYGON ((0 0, 1 0, 1 1, 0 0))"))
            record("isurface", lambda: g.ISurface._type_of())
            """)
        message = MISSING_FORMAT % (SURFACE, "get_Dimension")
        for name in ("polygon", "bad_arguments", "curve_polygon", "parsed"):
            with self.subTest(call=name):
                self.assert_referenced_failure(out[name], message)
        self.assert_own_failure(out["surface"], message)
        self.assertEqual(out["isurface"], ["ok", "Type"])

    def test_interface_tables_reach_the_interfaces_that_repeat_them(self):
        out = self.run_calls([ICURVE_POLYGON + "::get_InteriorRingsCount"], """
            record("icurve_polygon", lambda: g.ICurvePolygon._type_of())
            record("ipolygon", lambda: g.IPolygon._type_of())
            record("isurface", lambda: g.ISurface._type_of())
            record("polygon", lambda: g.Polygon())
            record("equals", lambda: g.Polygon().equals(None))
            """)
        message = MISSING_FORMAT % (ICURVE_POLYGON, "get_InteriorRingsCount")
        self.assert_own_failure(out["icurve_polygon"], message)
        self.assert_referenced_failure(out["ipolygon"], message)
        self.assertEqual(out["isurface"], ["ok", "Type"])
        self.assertEqual(out["polygon"], ["ok", "Polygon"])
        # None needs no status; the converter of a wrapper would.
        self.assertEqual(out["equals"], ["ok", "bool"])

    def test_a_failed_ring_enumerable_table_fails_only_the_wrapper_argument(self):
        out = self.run_calls([RING_ENUMERABLE + "::btp_IsAssignable"], """
            ring = g.Geometry.from_text("LINEARRING (0 0, 1 0, 1 1, 0 0)")
            def wrapper():
                try:
                    g.Polygon(ring, array_list())
                except TypeError as error:
                    return error.args[0]
            outcomes["messages"] = wrapper()
            record("python_rings", lambda: g.Polygon(ring, [ring]).interior_rings_count)
            """)
        messages = out["messages"]
        self.assertEqual(len(messages), 3, messages)
        self.assertIn("SiApiEnumerable_0FAA222E", messages[2])
        self.assertIn("'btp_IsAssignable' not found", messages[2])
        self.assertEqual(out["python_rings"], ["ok", "int"])


if __name__ == "__main__":
    unittest.main()
