"""GeometryCollection and IGeometryCollection of velmora.terrik.geometries
against the stand-in interop assembly: the type objects, the members and
the delegates they call, element access by index, slice and iteration
(the indexer-only sequence: no length, negative positions refused, open
slices read until .NET reports the end), polymorphic elements, results of
the declared classes, the converters of the parameters, and a failed
table in a fresh interpreter."""
import unittest

import support
from support import calls_to, handle_of, journal, net_type, run_fresh
from geometry_cases import IGEOMETRY, MODULE, NET, NUMERIC, PREFIX, as_interface, overload_messages

geometries = None
mirrant = None
runtime = None

COLLECTION = PREFIX + "PxrCs_Geometry_95F77D7A"
ICOLLECTION = PREFIX + "PxrCs_IGeometr_6CBB83B3"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_A2577A3F"
THREE = "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1), POLYGON ((0 0, 1 0, 1 1, 0 0)))"


def setUpModule():
    global geometries, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    geometries = terrik.geometries


delegates = support.delegates_called


def three():
    """A GeometryCollection of a Point, a LineString and a Polygon."""
    collection = geometries.Geometry.from_text(THREE)
    assert type(collection) is geometries.GeometryCollection
    return collection


def foreign_member():
    """An IGeometry wrapper of an object whose runtime type no module registers."""
    member = geometries.Geometry.from_text("OBJECT Velmora.Test.Unregistered")
    assert type(member) is geometries.IGeometry
    return member


class CollectionCase(support.HandleBalance):

    def setUp(self):
        self.c = three()
        self.handle = handle_of(self.c)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.c
        super(CollectionCase, self).tearDown()


class TypeObjectTest(unittest.TestCase):

    def test_bases_interface_sets_and_markers(self):
        g = geometries
        import velmora.terrik as t
        iterable = t._plexor._generic._IterableWrapper_A2577A3F
        plain = t._plexor._interop._IterableWrapper
        cases = [(g.GeometryCollection, (g.Geometry,), {g.IGeometry, g.IGeometryCollection, iterable, plain}),
                 (g.IGeometryCollection, (object,), {g.IGeometry, iterable, plain})]
        for cls, bases, interfaces in cases:
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, bases)
                type_dict = vars(cls)
                self.assertIs(type_dict["_velmora_clr_host"], None)
                self.assertIs(type_dict["_velmora_clr_castable_obj"], None)
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertEqual(type_dict[key], interfaces, key)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                self.assertFalse(hasattr(cls, "__enter__"))

    def test_interface_has_no_constructor(self):
        with self.assertRaises(TypeError) as caught:
            geometries.IGeometryCollection()
        self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_the_class_lists_what_it_declares_and_inherits_the_rest(self):
        own = vars(geometries.GeometryCollection)
        for name in ("to_linear_geometry", "get_point_on_surface", "to_editable", "replace_polygons_by_lines",
                     "add", "add_range", "remove_at", "clone", "set_empty", "equals", "count", "dimension",
                     "is_empty", "geometry_type", "has_m", "has_z", "has_curve_geometry",
                     "spatial_reference_system"):
            self.assertIn(name, own)
        for name in ("from_text", "as_text", "get_area", "round_xy", "coordinate_dimension", "is_valid", "null"):
            self.assertNotIn(name, own)
            self.assertTrue(hasattr(geometries.GeometryCollection, name), name)

    def test_the_interface_repeats_igeometry_with_its_own_in_front(self):
        own = vars(geometries.IGeometryCollection)
        for name in ("to_linear_geometry", "get_point_on_surface", "to_editable", "replace_polygons_by_lines",
                     "count", "as_image", "as_text", "as_binary", "within", "intersects", "union", "clone",
                     "get_extent", "get_area", "get_length", "get_distance_to", "get_convex_hull", "get_centroid",
                     "get_buffer", "spatially_equals", "disjoint", "touches", "crosses", "spatially_contains",
                     "overlaps", "covers", "covered_by", "relate", "intersection", "difference", "sym_difference",
                     "geometry_type", "dimension", "is_empty", "is_simple", "is_valid", "has_m", "has_z",
                     "spatial_reference_system", "has_curve_geometry"):
            self.assertIn(name, own)
        for name in ("add", "add_range", "remove_at", "set_empty", "equals", "from_text", "null"):
            self.assertFalse(hasattr(geometries.IGeometryCollection, name), name)


class ConstructionAndEditingTest(support.HandleBalance):

    def test_a_new_collection_is_empty(self):
        c = geometries.GeometryCollection()
        self.assertEqual(delegates(COLLECTION)[-1:], ["ctor_000_GeometryCollection"])
        self.assertEqual(net_type(c), NET + "GeometryCollection")
        self.assertEqual(c.count, 0)
        self.assertIs(c.is_empty, True)
        self.assertIs(c.geometry_type, geometries.GeometryType.GEOMETRY_COLLECTION)
        with self.assertRaises(TypeError):
            geometries.GeometryCollection(1)

    def test_add_remove_and_set_empty_edit_the_members(self):
        c = geometries.GeometryCollection()
        p = geometries.Point(1.0, 2.0)
        h = handle_of(c)
        runtime.standin_journal_clear()
        c.add(p)
        c.add(geometries.Geometry.from_text("LINESTRING (0 0, 3 4)"))
        self.assertEqual((c.count, c.is_empty), (2, False))
        self.assertEqual(c.as_text(), "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 3 4))")
        c.remove_at(0)
        self.assertEqual(c.as_text(), "GEOMETRYCOLLECTION (LINESTRING (0 0, 3 4))")
        c.set_empty()
        self.assertEqual((c.count, c.is_empty), (0, True))
        calls = [call for call in calls_to(COLLECTION) if not call.startswith("get_")]
        self.assertEqual(calls[0], "call_000_Add(%d, {0,%d})" % (h, handle_of(p)))
        self.assertEqual([call.split("(")[0] for call in calls],
                         ["call_000_Add", "call_000_Add", "call_000_RemoveAt", "call_000_SetEmpty"])
        self.assertIn("call_000_RemoveAt(%d, 0)" % h, calls)

    def test_add_takes_igeometry_objects_only(self):
        c = geometries.GeometryCollection()
        runtime.standin_journal_clear()
        for value, name in ((5, "int"), ("POINT (1 2)", "str"), (object(), "object")):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    c.add(value)
                self.assertEqual(str(caught.exception), "can't build IGeometry value from '%s'" % name)
        self.assertEqual(delegates(COLLECTION), [])
        # None passes a null handle, which .NET refuses.
        with self.assertRaises(RuntimeError) as caught:
            c.add(None)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(COLLECTION), ["call_000_Add(%d, {0,0})" % handle_of(c)])

    def test_add_range_takes_lists_iterators_and_collections(self):
        p1, p2 = geometries.Point(1.0, 2.0), geometries.Point(3.0, 4.0)
        c = geometries.GeometryCollection()
        c.add_range([p1, p2])
        c.add_range(iter([p1]))
        c.add_range((p for p in [p2]))
        other = three()
        h, other_handle = handle_of(c), handle_of(other)
        c.add_range(other)
        # Another collection passes its own handle.
        self.assertEqual(calls_to(COLLECTION), ["call_000_AddRange(%d, {0,%d})" % (h, other_handle)])
        self.assertEqual(c.count, 7)
        self.assertEqual([type(m) for m in c],
                         [geometries.Point] * 4 + [geometries.Point, geometries.LineString, geometries.Polygon])
        # A collection added to itself is read first.
        other.add_range(other)
        self.assertEqual(other.count, 6)

    def test_add_range_refuses_what_is_no_enumerable_of_igeometry(self):
        c = geometries.GeometryCollection()
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            c.add_range(5)
        self.assertEqual(str(caught.exception), "can't build IEnumerable value from 'int'")
        self.assertEqual(delegates(COLLECTION), [])
        # An element that is no geometry fails in .NET's read of the list and
        # adds nothing.
        with self.assertRaises(TypeError):
            c.add_range([geometries.Point(), 5])
        self.assertEqual(c.count, 0)

    def test_remove_at_converts_an_int32(self):
        c = three()
        runtime.standin_journal_clear()
        for value, error in ((2 ** 31, OverflowError), (-2 ** 31 - 1, OverflowError), ("0", TypeError)):
            with self.subTest(value=value):
                with self.assertRaises(error):
                    c.remove_at(value)
        self.assertEqual(delegates(COLLECTION), [])
        with self.assertRaises(RuntimeError) as caught:
            c.remove_at(3)
        self.assertIn("System.ArgumentOutOfRangeException", str(caught.exception))
        self.assertEqual(c.count, 3)

    def test_flags_take_exact_bools_and_the_srs_takes_none(self):
        c = geometries.GeometryCollection()
        c.has_z = True
        self.assertIs(c.has_z, True)
        self.assertIs(c.has_m, False)
        with self.assertRaises(TypeError):
            c.has_m = 1
        with self.assertRaises(TypeError):
            del c.has_z
        self.assertIs(c.has_z, True)
        runtime.standin_journal_clear()
        c.spatial_reference_system = None
        self.assertEqual(calls_to(COLLECTION), ["set_SpatialReferenceSystem(%d, 0)" % handle_of(c)])
        self.assertIsNone(c.spatial_reference_system)


class ResultTest(CollectionCase):

    def test_clone_and_to_editable_are_of_the_declared_classes_and_keep_the_members(self):
        copy = self.c.clone()
        editable = self.c.to_editable()
        self.assertEqual(delegates(COLLECTION), ["call_000_Clone", "call_000_ToEditable"])
        self.assertIs(type(copy), geometries.Geometry)
        self.assertEqual(net_type(copy), NET + "GeometryCollection")
        self.assertEqual(copy.as_text(), THREE)
        # A Geometry wrapper has no element access.
        with self.assertRaises(TypeError):
            copy[0]
        with self.assertRaises(TypeError):
            iter(copy)
        self.assertIs(type(editable), geometries.GeometryCollection)
        self.assertEqual([type(m) for m in editable], [type(m) for m in self.c])
        # A copy: editing it leaves the original alone.
        editable.remove_at(0)
        self.assertEqual((editable.count, self.c.count), (2, 3))

    def test_to_linear_geometry_tries_no_argument_first(self):
        first = self.c.to_linear_geometry()
        second = self.c.to_linear_geometry(0.5)
        third = self.c.to_linear_geometry(tolerance=1)
        for result in (first, second, third):
            self.assertIs(type(result), geometries.GeometryCollection)
        calls = calls_to(COLLECTION)
        self.assertEqual([c.split("(")[0] for c in calls if c.startswith("call_")],
                         ["call_000_ToLinearGeometry", "call_001_ToLinearGeometry", "call_001_ToLinearGeometry"])
        self.assertIn("call_001_ToLinearGeometry(%d, 0.500000, ptr)" % self.handle, calls)
        with self.assertRaises(TypeError) as caught:
            self.c.to_linear_geometry("x")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[1], NUMERIC % "str")

    def test_null_interface_results_are_none(self):
        self.assertIsNone(self.c.get_point_on_surface())
        self.assertIsNone(self.c.replace_polygons_by_lines())
        self.assertEqual(delegates(COLLECTION),
                         ["call_000_GetPointOnSurface", "call_000_ReplacePolygonsByLines"])

    def test_equals_takes_an_igeometrycollection(self):
        self.assertIs(self.c.equals(self.c.clone()), True)
        self.assertIs(self.c.equals(geometries.GeometryCollection()), False)
        runtime.standin_journal_clear()
        self.assertIs(self.c.equals(None), False)
        self.assertEqual(calls_to(COLLECTION), ["call_000_Equals(%d, {0,0})" % self.handle])
        for value, name in ((5, "int"), (geometries.Point(), MODULE + ".Point")):
            with self.assertRaises(TypeError) as caught:
                self.c.equals(value)
            self.assertEqual(str(caught.exception), "can't build IGeometryCollection value from '%s'" % name)
        multi = geometries.MultiPoint()
        runtime.standin_journal_clear()
        self.c.equals(multi)
        self.assertEqual(calls_to(COLLECTION), ["call_000_Equals(%d, {0,%d})" % (self.handle, handle_of(multi))])


class ElementAccessTest(CollectionCase):

    def test_members_arrive_as_their_registered_classes(self):
        expected = [geometries.Point, geometries.LineString, geometries.Polygon]
        self.assertEqual([type(self.c[i]) for i in range(3)], expected)
        self.assertEqual([type(m) for m in self.c[0:3]], expected)
        self.assertEqual([type(m) for m in self.c], expected)
        self.assertEqual((self.c[0].x, self.c[0].y), (1.0, 2.0))
        self.assertEqual(self.c[True].as_text(), "LINESTRING (0 0, 1 1)")
        self.assertEqual(calls_to(COLLECTION)[0], "btp_SqGetItem(%d, 0, ptr)" % self.handle)

    def test_a_member_of_an_unregistered_runtime_type_is_an_igeometry(self):
        c = geometries.GeometryCollection()
        c.add(geometries.Point())
        c.add(foreign_member())
        self.assertIs(type(c[1]), geometries.IGeometry)
        self.assertEqual([type(m) for m in c], [geometries.Point, geometries.IGeometry])
        self.assertEqual(net_type(c[1]), "Velmora.Test.Unregistered")

    def test_an_index_past_the_last_member(self):
        with self.assertRaises(IndexError) as caught:
            self.c[3]
        self.assertEqual(str(caught.exception), "list index out of range")
        self.assertEqual(calls_to(COLLECTION), ["btp_SqGetItem(%d, 3, ptr)" % self.handle])

    def test_keys_outside_the_int32_range_and_other_keys(self):
        for key in (2 ** 31, 2 ** 40):
            with self.assertRaises(OverflowError) as caught:
                self.c[key]
            self.assertEqual(str(caught.exception), "the index (%d) is out of the INT32 range" % key)
        with self.assertRaises(IndexError):
            self.c[2 ** 70]
        for key, name in (("a", "str"), (1.0, "float"), (None, "NoneType")):
            with self.assertRaises(TypeError) as caught:
                self.c[key]
            self.assertEqual(str(caught.exception), "list indices must be integers or slices, not %s" % name)
        self.assertEqual(calls_to(COLLECTION), [])

    def test_negative_positions_need_the_length_the_indexer_lacks(self):
        for key in (-1, -3, -2 ** 31, -2 ** 33, slice(-1, None), slice(0, -1), slice(None, None, -1)):
            with self.subTest(key=key):
                with self.assertRaises(IndexError) as caught:
                    self.c[key]
                self.assertIn("length", str(caught.exception))
        self.assertEqual(calls_to(COLLECTION), [])

    def test_slices(self):
        cases = [
            (slice(0, 2), ["POINT (1 2)", "LINESTRING (0 0, 1 1)"]),
            (slice(1, 3), ["LINESTRING (0 0, 1 1)", "POLYGON ((0 0, 1 0, 1 1, 0 0))"]),
            (slice(0, 3, 2), ["POINT (1 2)", "POLYGON ((0 0, 1 0, 1 1, 0 0))"]),
            (slice(2, 0, -1), ["POLYGON ((0 0, 1 0, 1 1, 0 0))", "LINESTRING (0 0, 1 1)"]),
            (slice(None, None), ["POINT (1 2)", "LINESTRING (0 0, 1 1)", "POLYGON ((0 0, 1 0, 1 1, 0 0))"]),
            (slice(1, None), ["LINESTRING (0 0, 1 1)", "POLYGON ((0 0, 1 0, 1 1, 0 0))"]),
            (slice(3, None), []),
        ]
        for key, texts in cases:
            with self.subTest(key=key):
                got = self.c[key]
                self.assertIs(type(got), list)
                self.assertEqual([m.as_text() for m in got], texts)

    def test_empty_slices_ask_nothing(self):
        for key in (slice(0, 0), slice(5, 2), slice(2 ** 31, 2 ** 31 + 4)):
            self.assertEqual(self.c[key], [])
        self.assertEqual(calls_to(COLLECTION), [])

    def test_a_closed_slice_past_the_end_gives_the_members_up_to_the_end(self):
        texts = ["POINT (1 2)", "LINESTRING (0 0, 1 1)", "POLYGON ((0 0, 1 0, 1 1, 0 0))"]
        for key, positions in ((slice(0, 5), [0, 1, 2, 3]), (slice(2, 10, 2), [2, 4]), (slice(1, 4), [1, 2, 3])):
            with self.subTest(key=key):
                runtime.standin_journal_clear()
                self.assertEqual([m.as_text() for m in self.c[key]], texts[key])
                # Checked reads from the start, the first past the end ending it.
                self.assertEqual(calls_to(COLLECTION),
                                 ["btp_SqGetItem(%d, %d, ptr)" % (self.handle, i) for i in positions])

    def test_no_length_and_no_assignment(self):
        with self.assertRaises(TypeError):
            len(self.c)
        self.assertEqual(self.c.count, 3)
        with self.assertRaises(TypeError):
            self.c[0] = geometries.Point()
        with self.assertRaises(TypeError):
            del self.c[0]
        self.assertEqual(self.c.count, 3)

    def test_iteration_goes_through_the_enumerable_of_igeometry(self):
        members = list(self.c)
        self.assertEqual(len(members), 3)
        self.assertEqual(delegates(ENUMERABLE), ["GetEnumerator"])
        self.assertNotIn("btp_SqGetItem", delegates(COLLECTION))
        self.assertIn(members[2], self.c)
        self.assertNotIn(geometries.Point(1.0, 2.0), self.c)

    def test_an_empty_collection(self):
        for empty in (geometries.GeometryCollection(), geometries.Geometry.from_text("GEOMETRYCOLLECTION EMPTY")):
            self.assertEqual(list(empty), [])
            self.assertEqual(empty[:], [])
            with self.assertRaises(IndexError):
                empty[0]

    def test_members_added_later_are_read(self):
        c = geometries.GeometryCollection()
        it = iter(c)
        c.add(geometries.Point())
        # The enumerator made before the change refuses, as .NET's do.
        with self.assertRaises(RuntimeError):
            next(it)
        self.assertIs(type(next(iter(c))), geometries.Point)


class InterfaceTest(CollectionCase):

    def setUp(self):
        super(InterfaceTest, self).setUp()
        self.i = as_interface(self.c, geometries.IGeometryCollection)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.i
        super(InterfaceTest, self).tearDown()

    def test_element_access_calls_the_interface_table(self):
        self.assertIs(type(self.i), geometries.IGeometryCollection)
        self.assertIs(type(self.i[2]), geometries.Polygon)
        self.assertEqual([m.as_text() for m in self.i[0:2]], ["POINT (1 2)", "LINESTRING (0 0, 1 1)"])
        self.assertEqual([type(m) for m in self.i],
                         [geometries.Point, geometries.LineString, geometries.Polygon])
        self.assertEqual(calls_to(ICOLLECTION)[0], "btp_SqGetItem(%d, 2, ptr)" % handle_of(self.i))
        self.assertEqual(delegates(COLLECTION), [])
        with self.assertRaises(IndexError):
            self.i[-1]
        with self.assertRaises(TypeError):
            len(self.i)

    def test_members_call_the_interface_delegates(self):
        self.assertEqual(self.i.count, 3)
        editable = self.i.to_editable()
        self.assertIs(type(editable), geometries.GeometryCollection)
        self.assertEqual(editable.count, 3)
        self.assertIs(type(self.i.to_linear_geometry()), geometries.GeometryCollection)
        self.i.to_linear_geometry(0.25)
        self.assertIsNone(self.i.get_point_on_surface())
        self.assertIsNone(self.i.replace_polygons_by_lines())
        self.assertEqual(delegates(ICOLLECTION),
                         ["get_Count", "call_000_ToEditable", "call_000_ToLinearGeometry",
                          "call_001_ToLinearGeometry", "call_000_GetPointOnSurface",
                          "call_000_ReplacePolygonsByLines"])
        # Members repeated from IGeometry call its table.
        self.assertEqual(self.i.as_text(), THREE)
        self.assertIs(self.i.is_empty, False)
        self.assertEqual(delegates(IGEOMETRY), ["call_000_AsText", "get_IsEmpty"])

    def test_reinterpret_obj_always_refuses(self):
        source = mirrant.Object(runtime.standin_new_object((NET + "GeometryCollection").encode()))
        for value, name in ((source, "velmora.mirrant.Object"), (self.c, MODULE + ".GeometryCollection"),
                            (None, "NoneType")):
            with self.assertRaises(TypeError) as caught:
                geometries.IGeometryCollection._reinterpret_obj(value)
            self.assertEqual(str(caught.exception),
                             "cannot convert from  '%s' to '%s.IGeometryCollection'" % (name, MODULE))
        self.assertEqual(journal(), [])


class FailedTableTest(unittest.TestCase):

    def test_a_failed_enumerable_table_stops_both_types(self):
        result = run_fresh("""
            import velmora.terrik
            g = velmora.terrik.geometries
            for make in (g.GeometryCollection, lambda: g.IGeometryCollection._type_of()):
                try:
                    make()
                except TypeError as e:
                    print(type(e.__cause__).__name__, "|", e.__cause__, "|", e)
        """, env={"VELMORA_STANDIN_MISSING": ENUMERABLE + "::GetEnumerator"})
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 2, result)
        for line in lines:
            cause, message, outer = line.split(" | ")
            self.assertEqual(cause, "TypeError")
            self.assertIn("SiApiEnumerable_A2577A3F", message)
            self.assertEqual(outer, "one or more refereced type is not initialized")

    def test_a_failed_own_table_is_the_types_own_error(self):
        result = run_fresh("""
            import velmora.terrik
            g = velmora.terrik.geometries
            for make in (g.GeometryCollection, lambda: g.Geometry.from_text("GEOMETRYCOLLECTION (POINT (1 2))")):
                try:
                    make()
                except TypeError as e:
                    print(e.__cause__ is None, "|", e)
        """, env={"VELMORA_STANDIN_MISSING": COLLECTION + "::get_Count"})
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        # Constructing, and wrapping a result of the failed type, raise the
        # type's own binding message, with no chained cause.
        self.assertEqual(len(lines), 2, result)
        for line in lines:
            self.assertTrue(line.startswith("True | "), line)
            self.assertIn("get_Count", line)


if __name__ == "__main__":
    unittest.main()
