"""CircularString, CompoundCurve, ICircularString and ICompoundCurve of
velmora.terrik.geometries against the stand-in interop assembly: the type
objects, construction, the circular string's point list written through its
own delegates, the compound curve's indexer-only sequence of curves (no
length, negative indexes refused, open-ended slices read to the end), its
iteration, polymorphic curve results, and failed tables in a fresh
interpreter."""
import ctypes
import unittest

import support
from support import calls_to, handle_of, journal, net_type
from geometry_cases import GEOMETRY, MODULE, NET, PREFIX, as_interface, overload_messages

geometries = None
interop = None
runtime = None

CIRCULAR = PREFIX + "PxrCs_Circular_8DAE4852"
COMPOUND = PREFIX + "PxrCs_Compound_4F989AAF"
ICIRCULAR = PREFIX + "PxrCs_ICircula_C4D9EA72"
ICOMPOUND = PREFIX + "PxrCs_ICompoun_7E12E136"
CURVE_ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_673294FF"


def setUpModule():
    global geometries, interop, runtime
    terrik, interop, _, runtime = support.package_modules()
    geometries = terrik.geometries


def points(*pairs):
    return [geometries.Point(float(x), float(y)) for x, y in pairs]


delegates = support.delegates_called


def texts(curves):
    return [c.as_text() for c in curves]


class CurveCase(support.HandleBalance):

    def curves(self):
        """A line string and a circular string, as .NET objects of their
        runtime types."""
        return [geometries.LineString(points((0, 0), (1, 1))),
                geometries.Geometry.from_text("CIRCULARSTRING (1 1, 2 2, 3 1)")]

    def compound(self):
        return geometries.CompoundCurve(self.curves())


class TypesTest(unittest.TestCase):

    def test_bases_and_interface_sets(self):
        g = geometries
        iterable = interop._IterableWrapper
        expected = (
            (g.CircularString, (g.Curve,), {g.IGeometry, g.ICurve, g.ICircularString, iterable}),
            (g.CompoundCurve, (g.Curve,), {g.IGeometry, g.ICurve, g.ICompoundCurve, iterable}),
            (g.ICircularString, (object,), {g.ICurve, g.IGeometry, iterable}),
            (g.ICompoundCurve, (object,), {g.ICurve, g.IGeometry, iterable}),
        )
        for cls, bases, interfaces in expected:
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, bases)
                self.assertEqual(vars(cls)["_additional_interfaces"], interfaces)
                self.assertEqual(vars(cls)["_implicit_interfaces"], interfaces)
                self.assertIs(vars(cls)["_velmora_clr_host"], None)

    def test_interfaces_have_no_constructor(self):
        for cls in (geometries.ICircularString, geometries.ICompoundCurve):
            with self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_a_compound_curve_has_no_point_list(self):
        for cls in (geometries.CompoundCurve, geometries.ICompoundCurve):
            own = vars(cls)
            for name in ("index", "copy", "contains", "length", "__len__", "__contains__", "__setitem__"):
                self.assertNotIn(name, own, (cls.__name__, name))
            self.assertIn("count", own)
            self.assertIn("__getitem__", own)
            self.assertIn("__iter__", own)


class CircularStringTest(CurveCase):

    def test_construction_in_overload_order(self):
        pts = points((0, 0), (1, 1), (2, 0))
        runtime.standin_journal_clear()
        empty = geometries.CircularString()
        arc = geometries.CircularString(pts)
        self.assertEqual(delegates(CIRCULAR), ["ctor_000_CircularString", "ctor_001_CircularString"])
        self.assertEqual(arc.as_text(), "CIRCULARSTRING (0 0, 1 1, 2 0)")
        runtime.standin_journal_clear()
        copy = geometries.CircularString(other=arc)
        self.assertEqual(delegates(CIRCULAR), ["ctor_002_CircularString"])
        self.assertEqual(copy.as_text(), arc.as_text())
        self.assertEqual((len(empty), empty.is_empty, arc.geometry_type),
                         (0, True, geometries.GeometryType.CIRCULAR_STRING))
        with self.assertRaises(TypeError) as caught:
            geometries.CircularString(5)
        self.assertEqual(overload_messages(self, caught)[1:], ["can't build IEnumerable value from 'int'",
                                                               "can't build ICircularString value from 'int'"])

    def test_points_are_written_through_its_own_delegates(self):
        arc = geometries.CircularString(points((0, 0), (1, 1), (2, 0)))
        h = handle_of(arc)
        runtime.standin_journal_clear()
        arc[1] = geometries.Point(5.0, 5.0)
        arc[0:3:2] = points((7, 7), (8, 8))
        self.assertEqual(delegates(CIRCULAR), ["btp_SqSetItem", "btp_SqSetItemNoChek", "btp_SqSetItemNoChek"])
        self.assertTrue(calls_to(CIRCULAR)[0].startswith("btp_SqSetItem(%d, 1, " % h))
        self.assertEqual(arc.as_text(), "CIRCULARSTRING (7 7, 5 5, 8 8)")
        for key in (0, slice(0, 1)):
            with self.assertRaises(ValueError) as caught:
                del arc[key]
            self.assertEqual(str(caught.exception), "elements removing not supported")
        with self.assertRaises(ValueError):
            arc[0:2] = points((1, 1))
        self.assertEqual(len(arc), 3)

    def test_add_point_and_own_members(self):
        arc = geometries.CircularString()
        h = handle_of(arc)
        runtime.standin_journal_clear()
        arc.add_point(1, 2)
        arc.add_point(x=3, y=4, z=5, m=6)
        arc.has_curve_geometry
        self.assertEqual(calls_to(CIRCULAR), ["call_001_AddPoint(%d, 1.000000, 2.000000)" % h,
                                              "call_003_AddPoint(%d, 3.000000, 4.000000, 5.000000, 6.000000)" % h,
                                              "get_HasCurveGeometry(%d)" % h])
        self.assertIs(type(arc.start_point), geometries.Point)
        self.assertEqual((arc.end_point.x, arc.end_point.y), (3.0, 4.0))
        with self.assertRaises(TypeError) as caught:
            arc.equals(geometries.LineString())
        self.assertEqual(str(caught.exception), "can't build ICircularString value from '%s.LineString'" % MODULE)

    def test_results_wrap_as_declared(self):
        arc = geometries.CircularString(points((0, 0), (1, 1), (2, 0)))
        view = as_interface(arc, geometries.ICircularString)
        self.assertIs(type(arc.to_editable()), geometries.CircularString)
        self.assertIs(type(view.to_editable()), geometries.CircularString)
        self.assertIs(type(arc.clone()), geometries.Geometry)
        self.assertEqual(arc.clone().as_text(), arc.as_text())
        self.assertEqual([(p.x, p.y) for p in view], [(0, 0), (1, 1), (2, 0)])
        with self.assertRaises(TypeError):
            view[0] = geometries.Point()


class CompoundCurveTest(CurveCase):

    def test_built_from_a_python_list_of_curves(self):
        curves = self.curves()
        runtime.standin_journal_clear()
        compound = geometries.CompoundCurve(curves)
        self.assertRegex(calls_to(COMPOUND)[0], r"^ctor_001_CompoundCurve\(\{2,\d+\}\)$")
        self.assertEqual(compound.count, 2)
        self.assertEqual(texts(compound[:]), texts(curves))

    def test_curves_come_back_as_their_runtime_classes(self):
        compound = self.compound()
        h = handle_of(compound)
        runtime.standin_journal_clear()
        second = compound[1]
        self.assertEqual(calls_to(COMPOUND)[0], "btp_SqGetItem(%d, 1, ptr)" % h)
        self.assertIs(type(second), geometries.CircularString)
        self.assertIs(type(compound[0]), geometries.LineString)
        runtime.standin_journal_clear()
        iterated = list(compound)
        self.assertEqual(calls_to(CURVE_ENUMERABLE), ["GetEnumerator(%d, ptr)" % h])
        self.assertEqual([type(c) for c in iterated], [geometries.LineString, geometries.CircularString])
        self.assertEqual(type(iter(compound)).__name__, "_IterWrapper_673294FF")
        # A curve of a runtime type that no class registers is an ICurve.
        define = runtime.standin_define_type
        define.restype, define.argtypes = None, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
        define(b"Velmora.Test.PlainCurve", None, (NET + "ICurve").encode(), 0)
        compound.add_curve(geometries.Geometry.from_text("OBJECT Velmora.Test.PlainCurve"))
        self.assertIs(type(compound[2]), geometries.ICurve)

    def test_indexer_only_access(self):
        compound = self.compound()
        curves_text = texts(compound[:])
        self.assertEqual(len(curves_text), 2)
        cases = (
            (slice(0, 1), 1), (slice(1, None), 1), (slice(None, None), 2), (slice(None, None, 2), 1),
            (slice(5, None), 0), (slice(1, 0), 0), (slice(0, 2), 2),
            # Past the end: the curves up to the end, as a list's slice.
            (slice(0, 3), 2), (slice(1, 10), 1), (slice(0, 10, 3), 1), (slice(4, 9), 0),
        )
        for key, size in cases:
            with self.subTest(key=key):
                self.assertEqual(texts(compound[key]), curves_text[key])
                self.assertEqual(len(compound[key]), size)
        for key, error, text in (
                (2, IndexError, "list index out of range"),
                (2 ** 40, OverflowError, "the index (1099511627776) is out of the INT32 range"),
                ("a", TypeError, "list indices must be integers or slices, not str")):
            with self.subTest(key=key):
                with self.assertRaises(error) as caught:
                    compound[key]
                self.assertEqual(str(caught.exception), text)
        with self.assertRaises(TypeError):
            len(compound)
        with self.assertRaises(TypeError):
            compound[0] = compound[1]

    def test_negative_indexes_need_the_length_and_never_reach_dotnet(self):
        compound = self.compound()
        runtime.standin_journal_clear()
        for key in (-1, slice(-1, None), slice(None, -1), slice(None, None, -1)):
            with self.subTest(key=key):
                with self.assertRaises(IndexError) as caught:
                    compound[key]
                self.assertIn("length", str(caught.exception))
        self.assertFalse([entry for entry in journal() if "2147483646" in entry or "NoCheck" in entry], journal())

    def test_an_empty_compound_curve(self):
        compound = geometries.CompoundCurve()
        self.assertEqual((compound.count, compound[:], compound[0:], list(compound)), (0, [], [], []))
        with self.assertRaises(IndexError):
            compound[0]
        self.assertIsNone(compound.start_point)
        self.assertIs(compound.is_empty, True)

    def test_membership_falls_back_to_iteration(self):
        compound = self.compound()
        self.assertIn(compound[1], compound)
        self.assertNotIn(geometries.LineString(), compound)

    def test_add_curve(self):
        compound = geometries.CompoundCurve()
        line = geometries.LineString(points((0, 0), (1, 1)))
        h, c = handle_of(compound), handle_of(line)
        runtime.standin_journal_clear()
        compound.add_curve(curve=line)
        self.assertEqual(calls_to(COMPOUND), ["call_000_AddCurve(%d, {0,%d})" % (h, c)])
        self.assertEqual((compound.count, compound.is_empty), (1, False))
        with self.assertRaises(TypeError) as caught:
            compound.add_curve(geometries.Point())
        self.assertEqual(str(caught.exception), "can't build ICurve value from '%s.Point'" % MODULE)
        with self.assertRaises(RuntimeError) as caught:
            compound.add_curve(None)
        self.assertIn("ArgumentNullException", str(caught.exception))
        self.assertEqual(compound.count, 1)

    def test_construction_fails_on_what_is_no_enumerable_of_curves(self):
        with self.assertRaises(TypeError) as caught:
            geometries.CompoundCurve(5)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[1:], ["can't build IEnumerable value from 'int'",
                                        "can't build ICompoundCurve value from 'int'"])
        with self.assertRaises(TypeError) as caught:
            geometries.CompoundCurve([geometries.Point()])
        self.assertEqual(str(caught.exception), "can't build ICurve value from '%s.Point'" % MODULE)

    def test_copies_and_results(self):
        compound = self.compound()
        runtime.standin_journal_clear()
        copy = geometries.CompoundCurve(other=compound)
        self.assertEqual(delegates(COMPOUND), ["ctor_002_CompoundCurve"])
        view = as_interface(compound, geometries.ICompoundCurve)
        for result, expected_type in ((copy, geometries.CompoundCurve), (compound.to_editable(), geometries.CompoundCurve),
                                      (view.to_editable(), geometries.CompoundCurve),
                                      (compound.clone(), geometries.Geometry)):
            self.assertIs(type(result), expected_type)
            self.assertEqual(result.as_text(), compound.as_text())
        # The copy holds copies of the curves, of their runtime classes.
        self.assertEqual([type(c) for c in copy], [geometries.LineString, geometries.CircularString])
        self.assertNotEqual(handle_of(copy[0]), handle_of(compound[0]))
        self.assertEqual(net_type(copy), NET + "CompoundCurve")
        self.assertEqual(compound.geometry_type, geometries.GeometryType.COMPOUND_CURVE)

    def test_the_interface_reads_curves_through_its_own_table(self):
        compound = self.compound()
        view = as_interface(compound, geometries.ICompoundCurve)
        v = handle_of(view)
        runtime.standin_journal_clear()
        self.assertEqual(view.count, 2)
        self.assertIs(type(view[1]), geometries.CircularString)
        self.assertEqual(len(view[0:]), 2)
        self.assertEqual(delegates(ICOMPOUND), ["get_Count", "btp_SqGetItem", "btp_SqGetItem", "btp_SqGetItem",
                                                "btp_SqGetItem"])
        self.assertEqual(calls_to(ICOMPOUND)[1], "btp_SqGetItem(%d, 1, ptr)" % v)
        self.assertEqual(calls_to(COMPOUND), [])
        self.assertEqual([type(c) for c in view], [geometries.LineString, geometries.CircularString])
        with self.assertRaises(IndexError):
            view[-1]
        for value, name in ((compound, MODULE + ".CompoundCurve"), (3, "int")):
            with self.assertRaises(TypeError) as caught:
                geometries.ICompoundCurve._reinterpret_obj(value)
            self.assertEqual(str(caught.exception),
                             "cannot convert from  '%s' to '%s.ICompoundCurve'" % (name, MODULE))

    def test_has_curve_geometry_and_set_empty_read_its_own_delegates(self):
        compound = self.compound()
        h = handle_of(compound)
        runtime.standin_journal_clear()
        compound.has_curve_geometry
        compound.set_empty()
        self.assertEqual(calls_to(COMPOUND), ["get_HasCurveGeometry(%d)" % h, "call_000_SetEmpty(%d)" % h])
        self.assertEqual(calls_to(GEOMETRY), [])
        self.assertEqual((compound.count, compound[:]), (0, []))


class FailedCurveTableTest(unittest.TestCase):

    def test_a_failed_enumerable_of_curves_fails_the_compound_types_only(self):
        result = support.run_fresh("""
            import velmora.terrik
            g = velmora.terrik.geometries
            for probe in (g.CompoundCurve, g.ICompoundCurve._type_of, g.LineString, g.CircularString):
                try:
                    probe()
                    print("ok")
                except TypeError as e:
                    print("failed", "|", e.__cause__, "|", e)
        """, env={"VELMORA_STANDIN_MISSING": CURVE_ENUMERABLE + "::GetEnumerator"})
        self.assertEqual(result.returncode, 0, result)
        lines = [line.split(" | ") for line in result.stdout.splitlines()]
        self.assertEqual(len(lines), 4, result)
        for line in lines[:2]:
            self.assertEqual(line[0], "failed")
            self.assertIn("SiApiEnumerable_673294FF", line[1])
            self.assertIn("'GetEnumerator' not found", line[1])
            self.assertEqual(line[2], "one or more refereced type is not initialized")
        self.assertEqual(lines[2:], [["ok"], ["ok"]])


if __name__ == "__main__":
    unittest.main()
