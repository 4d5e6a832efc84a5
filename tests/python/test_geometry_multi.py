"""The multi-geometries of velmora.terrik.geometries (MultiPoint, MultiCurve,
MultiLineString, MultiSurface, MultiPolygon and their interfaces) against
the stand-in interop assembly: the type objects, the members of each class
and interface with the tables their delegates are in, MultiCurve's reversed
overloads of to_linear_geometry, results of the declared classes, element
access inherited from GeometryCollection and repeated from
IGeometryCollection, and failed tables in a fresh interpreter."""
import unittest

import support
from support import calls_to, handle_of, journal, net_type, run_fresh
from geometry_cases import MODULE, NET, NUMERIC, PREFIX, as_interface, overload_messages

geometries = None
mirrant = None
runtime = None

COLLECTION = PREFIX + "PxrCs_Geometry_95F77D7A"
ICOLLECTION = PREFIX + "PxrCs_IGeometr_6CBB83B3"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_A2577A3F"
INTEROP = {
    "MultiPoint": PREFIX + "PxrCs_MultiPoi_1CEE9290",
    "MultiCurve": PREFIX + "PxrCs_MultiCur_1F459210",
    "MultiLineString": PREFIX + "PxrCs_MultiLin_73FC5AC7",
    "MultiSurface": PREFIX + "PxrCs_MultiSur_E5E9A90D",
    "MultiPolygon": PREFIX + "PxrCs_MultiPol_FCB3AE00",
    "IMultiPoint": PREFIX + "PxrCs_IMultiPo_15E27895",
    "IMultiCurve": PREFIX + "PxrCs_IMultiCu_86812A52",
    "IMultiLineString": PREFIX + "PxrCs_IMultiLi_42D5A1B9",
    "IMultiSurface": PREFIX + "PxrCs_IMultiSu_CC751F3C",
    "IMultiPolygon": PREFIX + "PxrCs_IMultiPo_95953E0E",
}
CLASSES = ("MultiPoint", "MultiCurve", "MultiLineString", "MultiSurface", "MultiPolygon")
# Each class: its Python base, its interface set besides the two iterables,
# its GeometryType and GeometryDimension members, a text of two members and
# the runtime type of those members.
CLASS_TABLE = {
    "MultiPoint": ("GeometryCollection", ("IGeometry", "IGeometryCollection", "IMultiPoint"),
                   "MULTI_POINT", "POINT", "MULTIPOINT ((1 2), (3 4))", "Point"),
    "MultiCurve": ("GeometryCollection", ("IGeometry", "IGeometryCollection", "IMultiCurve"),
                   "MULTI_CURVE", "LINE", "MULTICURVE ((0 0, 1 1), CIRCULARSTRING (0 0, 1 1, 2 0))", None),
    "MultiLineString": ("MultiCurve", ("IGeometry", "IGeometryCollection", "IMultiCurve", "IMultiLineString"),
                        "MULTI_LINE_STRING", "LINE", "MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))", "LineString"),
    "MultiSurface": ("GeometryCollection", ("IGeometry", "IGeometryCollection", "IMultiSurface"),
                     "MULTI_SURFACE", "SURFACE", "MULTISURFACE (((0 0, 1 0, 1 1, 0 0)), "
                     "CURVEPOLYGON ((0 0, 4 0, 4 4, 0 0)))", None),
    "MultiPolygon": ("MultiSurface", ("IGeometry", "IGeometryCollection", "IMultiSurface", "IMultiPolygon"),
                     "MULTI_POLYGON", "SURFACE", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))",
                     "Polygon"),
}
INTERFACE_TABLE = {
    "IMultiPoint": ("IGeometryCollection", "IGeometry"),
    "IMultiCurve": ("IGeometryCollection", "IGeometry"),
    "IMultiLineString": ("IMultiCurve", "IGeometryCollection", "IGeometry"),
    "IMultiSurface": ("IGeometryCollection", "IGeometry"),
    "IMultiPolygon": ("IMultiSurface", "IGeometryCollection", "IGeometry"),
}


def setUpModule():
    global geometries, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    geometries = terrik.geometries


delegates = support.delegates_called


def g(name):
    return getattr(geometries, name)


def iterables():
    import velmora.terrik as t
    return {t._plexor._generic._IterableWrapper_A2577A3F, t._plexor._interop._IterableWrapper}


class TypeObjectTest(unittest.TestCase):

    def test_classes(self):
        for name, (base, interfaces, _, _, _, _) in CLASS_TABLE.items():
            cls = g(name)
            with self.subTest(cls=name):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, (g(base),))
                self.assertTrue(issubclass(cls, geometries.GeometryCollection))
                expected = {g(i) for i in interfaces} | iterables()
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertEqual(vars(cls)[key], expected, key)
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_interfaces(self):
        for name, interfaces in INTERFACE_TABLE.items():
            cls = g(name)
            with self.subTest(cls=name):
                self.assertEqual(cls.__bases__, (object,))
                expected = {g(i) for i in interfaces} | iterables()
                for key in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertEqual(vars(cls)[key], expected, key)
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_each_class_lists_only_its_own_rows(self):
        own = {
            "MultiPoint": {"to_editable", "clone", "geometry_type", "dimension"},
            "MultiCurve": {"to_linear_geometry", "clone", "to_editable", "dimension", "geometry_type", "is_closed"},
            "MultiLineString": {"clone", "to_editable", "geometry_type"},
            "MultiSurface": {"to_linear_geometry", "to_editable", "clone", "dimension", "geometry_type"},
            "MultiPolygon": {"to_editable", "clone", "geometry_type"},
        }
        inherited = {"add", "add_range", "remove_at", "set_empty", "equals", "count", "get_point_on_surface",
                     "replace_polygons_by_lines", "is_empty", "has_m", "has_z", "spatial_reference_system",
                     "as_text", "from_text", "null"}
        for name, members in own.items():
            with self.subTest(cls=name):
                listed = vars(g(name))
                for member in members:
                    self.assertIn(member, listed)
                for member in inherited | ({"to_linear_geometry", "dimension"} - members):
                    self.assertNotIn(member, listed)
                    self.assertTrue(hasattr(g(name), member), member)
                self.assertEqual(hasattr(g(name), "is_closed"), issubclass(g(name), geometries.MultiCurve))
        self.assertIs(geometries.MultiLineString.is_closed, geometries.MultiCurve.is_closed)
        self.assertIs(geometries.MultiPoint.to_linear_geometry, geometries.GeometryCollection.to_linear_geometry)

    def test_interfaces_repeat_the_collection_and_geometry_members(self):
        for name in INTERFACE_TABLE:
            listed = vars(g(name))
            with self.subTest(cls=name):
                for member in ("to_editable", "to_linear_geometry", "get_point_on_surface",
                               "replace_polygons_by_lines", "count", "as_text", "clone", "get_area", "relate",
                               "geometry_type", "dimension", "is_empty", "has_curve_geometry"):
                    self.assertIn(member, listed)
                for member in ("add", "set_empty", "equals", "is_closed", "from_text"):
                    self.assertFalse(hasattr(g(name), member), member)


class ClassMembersTest(support.HandleBalance):

    def test_constructors_make_empty_collections_of_their_type(self):
        for name, (_, _, kind, dimension, _, _) in CLASS_TABLE.items():
            with self.subTest(cls=name):
                runtime.standin_journal_clear()
                m = g(name)()
                self.assertEqual(delegates(INTEROP[name]), ["ctor_000_" + name])
                self.assertEqual(net_type(m), NET + name)
                runtime.standin_journal_clear()
                self.assertIs(m.geometry_type, geometries.GeometryType[kind])
                self.assertIs(m.dimension, geometries.GeometryDimension[dimension])
                self.assertEqual((m.count, m.is_empty), (0, True))
                # Type and dimension come from the class's own table or its
                # base's; count and is_empty from GeometryCollection's.
                self.assertIn("get_GeometryType", delegates(INTEROP[name]))
                self.assertEqual(delegates(COLLECTION), ["get_Count", "get_IsEmpty"])

    def test_a_constructor_takes_no_arguments(self):
        for args, kwargs in (((1,), {}), ((), {"x": 1})):
            with self.assertRaises(TypeError) as caught:
                geometries.MultiPoint(*args, **kwargs)
            # One overload: the parser's own error, not a list.
            self.assertIsInstance(caught.exception.args[0], str)

    def test_dimension_of_the_derived_classes_is_their_bases(self):
        runtime.standin_journal_clear()
        geometries.MultiLineString().dimension
        geometries.MultiPolygon().dimension
        self.assertEqual(delegates(INTEROP["MultiCurve"]), ["get_Dimension"])
        self.assertEqual(delegates(INTEROP["MultiSurface"]), ["get_Dimension"])

    def test_clone_is_a_geometry_and_to_editable_the_class(self):
        for name, (_, _, _, _, text, _) in CLASS_TABLE.items():
            with self.subTest(cls=name):
                m = geometries.Geometry.from_text(text)
                self.assertIs(type(m), g(name))
                runtime.standin_journal_clear()
                copy = m.clone()
                editable = m.to_editable()
                self.assertEqual(delegates(INTEROP[name]), ["call_000_Clone", "call_000_ToEditable"])
                self.assertIs(type(copy), geometries.Geometry)
                self.assertEqual(net_type(copy), NET + name)
                with self.assertRaises(TypeError):
                    copy[0]
                self.assertIs(type(editable), g(name))
                self.assertEqual(editable.as_text(), m.as_text())

    def test_multicurve_tries_the_tolerance_first(self):
        m = geometries.MultiCurve()
        h = handle_of(m)
        runtime.standin_journal_clear()
        results = [m.to_linear_geometry(), m.to_linear_geometry(0.5), m.to_linear_geometry(tolerance=2)]
        self.assertEqual(calls_to(INTEROP["MultiCurve"]),
                         ["call_001_ToLinearGeometry(%d, ptr)" % h, "call_000_ToLinearGeometry(%d, 0.500000, ptr)" % h,
                          "call_000_ToLinearGeometry(%d, 2.000000, ptr)" % h])
        # An IMultiLineString result: the registered class of its runtime type.
        for result in results:
            self.assertIs(type(result), geometries.MultiLineString)
        with self.assertRaises(TypeError) as caught:
            m.to_linear_geometry("x")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[0], NUMERIC % "str")

    def test_the_other_classes_try_no_argument_first(self):
        cases = [("MultiSurface", INTEROP["MultiSurface"], geometries.MultiPolygon),
                 ("MultiPolygon", INTEROP["MultiSurface"], geometries.MultiPolygon),
                 ("MultiPoint", COLLECTION, geometries.MultiPoint),
                 ("MultiLineString", INTEROP["MultiCurve"], geometries.MultiLineString)]
        for name, table, result_type in cases:
            with self.subTest(cls=name):
                m = g(name)()
                runtime.standin_journal_clear()
                self.assertIs(type(m.to_linear_geometry()), result_type)
                first = "call_001_ToLinearGeometry" if table == INTEROP["MultiCurve"] else "call_000_ToLinearGeometry"
                self.assertEqual(calls_to(table), ["%s(%d, ptr)" % (first, handle_of(m))])
        with self.assertRaises(TypeError) as caught:
            geometries.MultiSurface().to_linear_geometry("x")
        self.assertEqual(overload_messages(self, caught)[1], NUMERIC % "str")

    def test_is_closed_of_multilinestring_is_multicurves(self):
        m = geometries.MultiLineString()
        runtime.standin_journal_clear()
        self.assertIs(m.is_closed, False)
        self.assertEqual(calls_to(INTEROP["MultiCurve"]), ["get_IsClosed(%d)" % handle_of(m)])

    def test_the_collection_members_call_geometrycollections_table(self):
        m = geometries.MultiPoint()
        p = geometries.Point(1.0, 2.0)
        h = handle_of(m)
        runtime.standin_journal_clear()
        m.add(p)
        m.add_range([geometries.Point(3.0, 4.0)])
        m.remove_at(0)
        self.assertIs(m.equals(m), True)
        self.assertEqual(delegates(COLLECTION), ["call_000_Add", "call_000_AddRange", "call_000_RemoveAt",
                                                 "call_000_Equals"])
        self.assertTrue(all(call.startswith("call_000_") and "(%d," % h in call for call in calls_to(COLLECTION)))
        self.assertEqual(delegates(INTEROP["MultiPoint"]), [])
        self.assertEqual(m.as_text(), "MULTIPOINT ((3 4))")


class ElementAccessTest(support.HandleBalance):

    def test_index_slice_and_iteration_through_geometrycollections_table(self):
        for name, (_, _, _, _, text, member) in CLASS_TABLE.items():
            with self.subTest(cls=name):
                m = geometries.Geometry.from_text(text)
                h = handle_of(m)
                runtime.standin_journal_clear()
                by_index = [m[0], m[1]]
                by_slice = m[0:2]
                by_iteration = list(m)
                self.assertEqual([x.as_text() for x in by_slice], [x.as_text() for x in by_index])
                self.assertEqual([x.as_text() for x in by_iteration], [x.as_text() for x in by_index])
                if member is not None:
                    for x in by_index + by_slice + by_iteration:
                        self.assertIs(type(x), g(member))
                self.assertEqual(calls_to(COLLECTION)[:2], ["btp_SqGetItem(%d, 0, ptr)" % h,
                                                            "btp_SqGetItem(%d, 1, ptr)" % h])
                self.assertEqual(delegates(ENUMERABLE), ["GetEnumerator"])
                self.assertEqual(delegates(INTEROP[name]), [])
                with self.assertRaises(IndexError) as caught:
                    m[2]
                self.assertEqual(str(caught.exception), "list index out of range")
                with self.assertRaises(IndexError):
                    m[-1]
                with self.assertRaises(TypeError):
                    len(m)
                with self.assertRaises(TypeError):
                    m[0] = m[1]

    def test_members_of_a_multicurve_and_multisurface_keep_their_runtime_types(self):
        curve = geometries.Geometry.from_text(CLASS_TABLE["MultiCurve"][4])
        self.assertEqual([type(x) for x in curve], [geometries.LineString, geometries.CircularString])
        surface = geometries.Geometry.from_text(CLASS_TABLE["MultiSurface"][4])
        self.assertEqual([type(x) for x in surface[0:2]], [geometries.Polygon, geometries.CurvePolygon])

    def test_empty_multi_geometries(self):
        for name in CLASS_TABLE:
            with self.subTest(cls=name):
                m = g(name)()
                self.assertEqual(list(m), [])
                self.assertEqual(m[:], [])
                with self.assertRaises(IndexError):
                    m[0]


class InterfaceMembersTest(support.HandleBalance):

    def receiver(self, name, text):
        m = geometries.Geometry.from_text(text)
        i = as_interface(m, g(name))
        self.assertIs(type(i), g(name))
        runtime.standin_journal_clear()
        return i

    def test_element_access_calls_igeometrycollections_table(self):
        for name, source in (("IMultiPoint", "MultiPoint"), ("IMultiCurve", "MultiCurve"),
                             ("IMultiLineString", "MultiLineString"), ("IMultiSurface", "MultiSurface"),
                             ("IMultiPolygon", "MultiPolygon")):
            with self.subTest(cls=name):
                i = self.receiver(name, CLASS_TABLE[source][4])
                h = handle_of(i)
                member = CLASS_TABLE[source][5]
                runtime.standin_journal_clear()
                elements = [i[1]] + i[0:2] + list(i)
                self.assertEqual(len(elements), 5)
                if member is not None:
                    self.assertTrue(all(type(x) is g(member) for x in elements))
                self.assertEqual(calls_to(ICOLLECTION)[0], "btp_SqGetItem(%d, 1, ptr)" % h)
                self.assertEqual(delegates(COLLECTION), [])
                self.assertEqual(delegates(ENUMERABLE), ["GetEnumerator"])
                self.assertEqual(i.count, 2)
                self.assertEqual(delegates(ICOLLECTION)[-1], "get_Count")
                with self.assertRaises(IndexError):
                    i[-1]
                with self.assertRaises(IndexError):
                    i[2]
                with self.assertRaises(TypeError):
                    len(i)

    def test_to_editable_is_the_matching_class_from_the_interfaces_own_table(self):
        for name in INTERFACE_TABLE:
            source = name[1:]
            with self.subTest(cls=name):
                i = self.receiver(name, CLASS_TABLE[source][4])
                editable = i.to_editable()
                self.assertIs(type(editable), g(source))
                self.assertEqual(editable.count, 2)
                self.assertEqual(calls_to(INTEROP[name]), ["call_000_ToEditable(%d)" % handle_of(i)])

    def test_to_linear_geometry_of_each_interface(self):
        # (interface, table its delegates are in, the delegates of (), (tolerance), result type)
        cases = [("IMultiPoint", ICOLLECTION, geometries.MultiPoint),
                 ("IMultiCurve", INTEROP["IMultiCurve"], geometries.MultiLineString),
                 ("IMultiLineString", INTEROP["IMultiCurve"], geometries.MultiLineString),
                 ("IMultiSurface", INTEROP["IMultiSurface"], geometries.MultiPolygon),
                 ("IMultiPolygon", INTEROP["IMultiSurface"], geometries.MultiPolygon)]
        for name, table, result_type in cases:
            with self.subTest(cls=name):
                i = self.receiver(name, CLASS_TABLE[name[1:]][4])
                h = handle_of(i)
                self.assertIs(type(i.to_linear_geometry()), result_type)
                self.assertIs(type(i.to_linear_geometry(0.5)), result_type)
                self.assertEqual(calls_to(table), ["call_000_ToLinearGeometry(%d, ptr)" % h,
                                                   "call_001_ToLinearGeometry(%d, 0.500000, ptr)" % h])
                with self.assertRaises(TypeError) as caught:
                    i.to_linear_geometry("x")
                self.assertEqual(overload_messages(self, caught)[1], NUMERIC % "str")

    def test_collection_and_geometry_members_call_their_tables(self):
        i = self.receiver("IMultiPolygon", CLASS_TABLE["MultiPolygon"][4])
        h = handle_of(i)
        self.assertIsNone(i.get_point_on_surface())
        self.assertIsNone(i.replace_polygons_by_lines())
        self.assertEqual(calls_to(ICOLLECTION), ["call_000_GetPointOnSurface(%d, ptr)" % h,
                                                 "call_000_ReplacePolygonsByLines(%d, ptr)" % h])
        self.assertIs(type(i.clone()), geometries.Geometry)
        self.assertIs(i.geometry_type, geometries.GeometryType.MULTI_POLYGON)
        self.assertEqual([c.split("(")[0] for c in calls_to(PREFIX + "PxrCs_IGeometr_A2577A3F")],
                         ["call_000_Clone", "get_GeometryType"])

    def test_reinterpret_obj_always_refuses(self):
        m = geometries.MultiPolygon()
        source = mirrant.Object(runtime.standin_new_object((NET + "MultiPolygon").encode()))
        for name in INTERFACE_TABLE:
            runtime.standin_journal_clear()
            for value, type_name in ((m, MODULE + ".MultiPolygon"), (source, "velmora.mirrant.Object"),
                                     (None, "NoneType")):
                with self.subTest(cls=name, value=type_name):
                    with self.assertRaises(TypeError) as caught:
                        g(name)._reinterpret_obj(value)
                    self.assertEqual(str(caught.exception),
                                     "cannot convert from  '%s' to '%s.%s'" % (type_name, MODULE, name))
            self.assertEqual(journal(), [])


class FailedTableTest(unittest.TestCase):

    SCRIPT = """
        import velmora.terrik
        g = velmora.terrik.geometries
        for name in ("MultiPoint", "MultiCurve", "MultiLineString", "MultiSurface", "MultiPolygon",
                     "IMultiPoint", "IMultiCurve", "IMultiLineString", "IMultiSurface", "IMultiPolygon"):
            cls = getattr(g, name)
            try:
                cls() if name[0] == "M" else cls._type_of()
                print(name, "ok", "", sep="\t")
            except TypeError as e:
                print(name, e.__cause__, e, sep="\t")
    """

    def outcomes(self, missing):
        result = run_fresh(self.SCRIPT, env={"VELMORA_STANDIN_MISSING": missing})
        self.assertEqual(result.returncode, 0, result)
        # name -> (cause, message), ("ok", "") when nothing was raised
        return dict((name, (cause, message)) for name, cause, message in
                    (line.split("\t") for line in result.stdout.splitlines()))

    def assert_stopped_by(self, outcome, needle):
        cause, outer = outcome
        self.assertIn(needle, cause)
        self.assertEqual(outer, "one or more refereced type is not initialized")

    def test_a_failed_geometrycollection_table_stops_the_five_classes(self):
        outcomes = self.outcomes(COLLECTION + "::get_Count")
        for name in CLASSES:
            with self.subTest(cls=name):
                self.assert_stopped_by(outcomes[name], "PxrCs_Geometry_95F77D7A")
        for name in INTERFACE_TABLE:
            self.assertEqual(outcomes[name], ("ok", ""))

    def test_a_failed_multicurve_table_stops_multilinestring_too(self):
        outcomes = self.outcomes(INTEROP["MultiCurve"] + "::get_IsClosed")
        # Its own table: its own message, no chained cause.
        self.assertEqual(outcomes["MultiCurve"][0], "None")
        self.assertIn("get_IsClosed", outcomes["MultiCurve"][1])
        self.assert_stopped_by(outcomes["MultiLineString"], "get_IsClosed")
        for name in ("MultiPoint", "MultiSurface", "MultiPolygon", "IMultiCurve", "IMultiLineString"):
            self.assertEqual(outcomes[name], ("ok", ""), name)

    def test_a_failed_igeometrycollection_table_stops_the_five_interfaces(self):
        outcomes = self.outcomes(ICOLLECTION + "::get_Count")
        for name in INTERFACE_TABLE:
            with self.subTest(cls=name):
                self.assert_stopped_by(outcomes[name], "PxrCs_IGeometr_6CBB83B3")
        for name in CLASSES:
            self.assertEqual(outcomes[name], ("ok", ""))

    def test_a_failed_imultisurface_table_stops_imultipolygon_too(self):
        outcomes = self.outcomes(INTEROP["IMultiSurface"] + "::call_000_ToEditable")
        self.assertEqual(outcomes["IMultiSurface"][0], "None")
        self.assertIn("call_000_ToEditable", outcomes["IMultiSurface"][1])
        self.assert_stopped_by(outcomes["IMultiPolygon"], "PxrCs_IMultiSu_CC751F3C")
        for name in ("IMultiPoint", "IMultiCurve", "IMultiLineString", "MultiSurface", "MultiPolygon"):
            self.assertEqual(outcomes[name], ("ok", ""), name)

    def test_a_failed_enumerable_table_stops_all_ten(self):
        outcomes = self.outcomes(ENUMERABLE + "::GetEnumerator")
        for name in CLASSES + tuple(INTERFACE_TABLE):
            with self.subTest(cls=name):
                self.assert_stopped_by(outcomes[name], "SiApiEnumerable_A2577A3F")


if __name__ == "__main__":
    unittest.main()
