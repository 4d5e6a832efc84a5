"""velmora.terrik.common.CircularArc against the stand-in interop assembly:
its three constructors, the static from_center, the two linearize
overloads (the second with its index_of_mid out-list), the three angle
out-lists, grow_bounding_rectangle, equal and equals with their value-type
converter, the properties and the value-type slots."""
import re
import unittest

import support
from support import calls_to, handle_of, journal, xy

common = None
interop = None
generic = None
terrik = None
runtime = None

ARC = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Circular_390BB588"
ARC_NET = "Velmora.Terrik.Common.CircularArc"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
OUT_LIST = "argument should be empty list or list contains default value, not '%s'"
NUMERIC = "numeric argument expected, got '%s'"
INTEGER = "integer argument expected, got '%s'"
BOOL = "can't build bool from '%s'"
NOT_ARC = "can't build CircularArc value from '%s'"
NOT_COORDINATE = "can't build Coordinate value from '%s'"
NOT_LIST = "can't build List value from '%s'"


def setUpModule():
    global common, interop, generic, terrik, runtime
    terrik, interop, _, runtime = support.package_modules()
    common = terrik.common
    generic = terrik._plexor._generic


def overload_messages(test, caught):
    test.assertEqual(len(caught.exception.args), 1, caught.exception.args)
    messages = caught.exception.args[0]
    test.assertIsInstance(messages, list)
    return messages


def coordinate_list():
    """A new, empty .NET List of Coordinate (the generic catalogue's
    list wrapper) and the stand-in handle that lets a test count it."""
    grt = support.generic_runtime()
    handle = grt.standin_generic_new(b"62BB5C86", support.GENERIC_LIST)
    wrapper = support.generic_wrapper(generic._ListWrapper_62BB5C86, handle)
    return wrapper


class ArcCase(support.HandleBalance):
    """Tests on the arc through (0, 0), (1, 1), (2, 0)."""

    def setUp(self):
        C = common.Coordinate
        self.arc = common.CircularArc(C(0.0, 0.0), C(1.0, 1.0), C(2.0, 0.0))
        self.h = handle_of(self.arc)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.arc
        super(ArcCase, self).tearDown()


class TypeTest(unittest.TestCase):

    def test_value_type_shape(self):
        CircularArc = common.CircularArc
        self.assertEqual(CircularArc.__module__, "velmora.terrik.common")
        self.assertIs(vars(CircularArc)["_velmora_clr_host"], Ellipsis)
        with self.assertRaises(TypeError):
            type("Derived", (CircularArc,), {})
        for name in ("__enter__", "__len__", "__iter__", "__getitem__"):
            self.assertFalse(hasattr(CircularArc, name), name)
        self.assertIsInstance(vars(CircularArc)["from_center"], staticmethod)


class ConstructionTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_overloads_in_order(self):
        C = common.Coordinate
        a, b, c = C(0.0, 0.0), C(1.0, 1.0), C(2.0, 0.0)
        ha, hb, hc = handle_of(a), handle_of(b), handle_of(c)
        for args, kwargs, entry in (
                ((a, b, c), {}, "ctor_000_CircularArc({1,%d}, {1,%d}, {1,%d})" % (ha, hb, hc)),
                ((), {"end": c, "mid": b, "start": a},
                 "ctor_000_CircularArc({1,%d}, {1,%d}, {1,%d})" % (ha, hb, hc)),
                ((0, 0, 1.5, 1, 2, -0.25), {},
                 "ctor_001_CircularArc(0.000000, 0.000000, 1.500000, 1.000000, 2.000000, -0.250000)"),
                ((), {"y2": 6, "x2": 5, "y1": 4, "x1": 3, "y0": 2, "x0": 1},
                 "ctor_001_CircularArc(1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000)"),
                ((), {}, "ctor_002_CircularArc()")):
            with self.subTest(entry=entry, kwargs=sorted(kwargs)):
                runtime.standin_journal_clear()
                arc = common.CircularArc(*args, **kwargs)
                self.assertIs(type(arc), common.CircularArc)
                self.assertEqual(calls_to(ARC), [entry])
                del arc

    def test_six_numbers_reach_the_three_points(self):
        arc = common.CircularArc(1, 2, 3, 4, 5, 6)
        self.assertEqual([xy(arc.start), xy(arc.mid), xy(arc.end)], [(1.0, 2.0), (3.0, 4.0), (5.0, 6.0)])

    def test_no_overload_parses(self):
        C = common.Coordinate
        p = C()
        runtime.standin_journal_clear()
        for args in ((p,), (p, p), (1, 2, 3, 4, 5), (p, p, 5)):
            with self.subTest(args=len(args)):
                with self.assertRaises(TypeError) as caught:
                    common.CircularArc(*args)
                self.assertEqual(len(overload_messages(self, caught)), 3)
        with self.assertRaises(TypeError) as caught:
            common.CircularArc(None, p, p)
        self.assertEqual(overload_messages(self, caught)[0], NOT_COORDINATE % "NoneType")
        self.assertEqual(journal(), [])


class FromCenterTest(support.HandleBalance):

    def setUp(self):
        C = common.Coordinate
        self.center, self.a, self.b = C(0.0, 0.0), C(1.0, 0.0), C(0.0, 1.0)
        self.hc, self.ha, self.hb = handle_of(self.center), handle_of(self.a), handle_of(self.b)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.center, self.a, self.b
        super(FromCenterTest, self).tearDown()

    def test_overloads_through_the_class_and_an_instance(self):
        instance = common.CircularArc()
        runtime.standin_journal_clear()
        cases = (
            ((self.center, self.a, self.b, True), {},
             "call_000_FromCenter({1,%d}, {1,%d}, {1,%d}, 1)" % (self.hc, self.ha, self.hb)),
            ((), {"center": self.center, "start": self.a, "end": self.b, "clockwise": False},
             "call_000_FromCenter({1,%d}, {1,%d}, {1,%d}, 0)" % (self.hc, self.ha, self.hb)),
            ((self.center, 2, 0.5, 1.5, False), {},
             "call_001_FromCenter({1,%d}, 2.000000, 0.500000, 1.500000, 0)" % self.hc),
            ((), {"center": self.center, "radius": 1.0, "start_angle_rad": 0.0, "end_angle_rad": 3,
                  "clockwise": True},
             "call_001_FromCenter({1,%d}, 1.000000, 0.000000, 3.000000, 1)" % self.hc))
        for owner in (common.CircularArc, instance):
            for args, kwargs, entry in cases:
                with self.subTest(owner=type(owner).__name__, entry=entry):
                    runtime.standin_journal_clear()
                    arc = owner.from_center(*args, **kwargs)
                    self.assertIs(type(arc), common.CircularArc)
                    self.assertEqual(calls_to(ARC), [entry])
                    del arc
        del instance

    def test_an_int_flag_fails_both_overloads(self):
        with self.assertRaises(TypeError) as caught:
            common.CircularArc.from_center(self.center, self.a, self.b, 1)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 2, messages)
        self.assertEqual(messages[0], BOOL % "int")
        with self.assertRaises(TypeError) as caught:
            common.CircularArc.from_center(self.center, self.a, self.b)
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.assertEqual(journal(), [])


class LinearizeTest(ArcCase):

    def test_three_arguments_take_the_first_overload(self):
        points = []
        self.assertIsNone(self.arc.linearize(points, 0.5, True))
        self.assertEqual(calls_to(ARC), ["call_000_Linearize(%d, {2,%d}, 0.500000, 1)" % (self.h, id(points))])
        # The .NET side filled the Python list itself.
        self.assertEqual([xy(p) for p in points], [(0.0, 0.0), (1.0, 1.0), (2.0, 0.0)])
        self.assertTrue(all(type(p) is common.Coordinate for p in points))
        runtime.standin_journal_clear()
        self.arc.linearize(result=points, tolerance=1, add_endpoints=False)
        self.assertEqual(calls_to(ARC), ["call_000_Linearize(%d, {2,%d}, 1.000000, 0)" % (self.h, id(points))])
        self.assertEqual(xy(points[3]), (1.0, 1.0))

    def test_an_empty_out_list_gets_the_index_of_mid_appended(self):
        points, index = [], []
        self.assertIsNone(self.arc.linearize(points, 0.25, True, index))
        self.assertEqual(calls_to(ARC), [
            "call_001_Linearize(%d, {2,%d}, 0.250000, 1, 0, ptr)" % (self.h, id(points))])
        self.assertEqual(index, [1])
        self.assertIs(type(index[0]), int)
        self.assertEqual(len(points), 3)

    def test_a_one_element_out_list_is_replaced_and_its_value_passed(self):
        points = [common.Coordinate(9.0, 9.0)]
        for kept, passed in (([None], 0), ([7], 7), ([-2147483648], -2147483648), ([2147483647], 2147483647)):
            with self.subTest(kept=kept):
                runtime.standin_journal_clear()
                self.arc.linearize(result=points, tolerance=0.5, add_endpoints=False, index_of_mid=kept)
                self.assertEqual(calls_to(ARC), ["call_001_Linearize(%d, {2,%d}, 0.500000, 0, %d, ptr)"
                                                 % (self.h, id(points), passed)])
                self.assertEqual(kept, [len(points) - 1])
        self.assertEqual(xy(points[0]), (9.0, 9.0))

    def test_a_net_list_receives_the_coordinates(self):
        points, index = coordinate_list(), [None]
        self.arc.linearize(points, 0.5, True, index)
        self.assertEqual(calls_to(ARC), ["call_001_Linearize(%d, {0,%d}, 0.500000, 1, 0, ptr)"
                                         % (self.h, handle_of(points))])
        self.assertEqual([xy(p) for p in points], [(0.0, 0.0), (1.0, 1.0), (2.0, 0.0)])
        self.assertEqual(index, [1])
        del points

    def test_a_tuple_or_list_subclass_is_no_out_list(self):
        class Derived(list):
            pass
        for bad, name in (((), "tuple"), ((0,), "tuple"), (Derived(), "Derived"), (5, "int"),
                          (None, "NoneType")):
            with self.subTest(bad=name):
                points = []
                with self.assertRaises(TypeError) as caught:
                    self.arc.linearize(points, 0.5, True, bad)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2, messages)
                self.assertEqual(messages[1], OUT_LIST % name)
                self.assertEqual(points, [])
        self.assertEqual(journal(), [])

    def test_a_bad_element_0_is_refused_before_the_call(self):
        # Outside the Int32 range the interpreter's OverflowError text is
        # collected like any other refusal.
        too_large = r"^Python int too large to convert to C (int|long)$"
        for bad, text in ((["a"], "^" + re.escape(INTEGER % "str") + "$"),
                          ([1.5], "^" + re.escape(INTEGER % "float") + "$"),
                          ([True], "^" + re.escape(INTEGER % "bool") + "$"),
                          ([2 ** 31], too_large), ([-2 ** 31 - 1], too_large), ([2 ** 64], too_large)):
            with self.subTest(bad=bad):
                before = list(bad)
                with self.assertRaises(TypeError) as caught:
                    self.arc.linearize([], 0.5, True, bad)
                self.assertRegex(overload_messages(self, caught)[1], text)
                self.assertEqual(bad, before)
        self.assertEqual(journal(), [])

    def test_a_net_exception_leaves_the_lists_unchanged(self):
        runtime.standin_set_raise(ARC.encode(), b"call_001_Linearize", b"System.ArgumentException",
                                  b"bad tolerance")
        points, index = [], [5]
        with self.assertRaises(RuntimeError) as caught:
            self.arc.linearize(points, -1.0, True, index)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): bad tolerance")
        self.assertEqual((points, index), ([], [5]))
        empty = []
        with self.assertRaises(RuntimeError):
            self.arc.linearize(points, -1.0, True, empty)
        self.assertEqual(empty, [])

    def test_list_argument_refusals(self):
        coordinate = common.Coordinate()
        runtime.standin_journal_clear()
        for value, name in ((5, "int"), (object(), "object"), (coordinate, "velmora.terrik.common.Coordinate")):
            with self.subTest(value=name):
                with self.assertRaises(TypeError) as caught:
                    self.arc.linearize(value, 0.5, True)
                self.assertEqual(overload_messages(self, caught), [NOT_LIST % name, NOT_LIST % name])
        with self.assertRaises(TypeError) as caught:
            self.arc.linearize([], 0.5, 1)
        self.assertEqual(overload_messages(self, caught)[0], BOOL % "int")
        self.assertEqual(journal(), [])

    def test_a_null_list_reaches_net(self):
        with self.assertRaises(RuntimeError) as caught:
            self.arc.linearize(None, 0.5, True)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(ARC), ["call_000_Linearize(%d, {0,0}, 0.500000, 1)" % self.h])


class AnglesTest(ArcCase):

    def test_empty_lists_pass_zero_and_get_a_float_each(self):
        start, mid, end = [], [], []
        self.assertIsNone(self.arc.get_normalized_angles(start, mid, end))
        self.assertEqual(calls_to(ARC), [
            "call_000_GetNormalizedAngles(%d, 0.000000, ptr, 0.000000, ptr, 0.000000, ptr)" % self.h])
        self.assertEqual((start, mid, end), ([1.0], [1.0], [1.0]))
        self.assertTrue(all(type(x[0]) is float for x in (start, mid, end)))

    def test_held_values_are_passed_and_replaced(self):
        start, mid, end = [1.0], [2], [None]
        self.arc.get_normalized_angles(end_angle=end, mid_angle=mid, start_angle=start)
        self.assertEqual(calls_to(ARC), [
            "call_000_GetNormalizedAngles(%d, 1.000000, ptr, 2.000000, ptr, 0.000000, ptr)" % self.h])
        self.assertEqual((start, mid, end), ([2.0], [3.0], [1.0]))

    def test_refusals_change_no_list(self):
        for args, text in ((([], (), []), OUT_LIST % "tuple"), (([], [], ["x"]), NUMERIC % "str"),
                           ((("a",), [], []), OUT_LIST % "tuple")):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as caught:
                    self.arc.get_normalized_angles(*args)
                self.assertEqual(str(caught.exception), text)
                self.assertTrue(all(len(a) <= 1 for a in args))
        self.assertEqual(journal(), [])
        runtime.standin_set_raise(ARC.encode(), b"call_000_GetNormalizedAngles", b"System.InvalidOperationException",
                                  b"degenerate")
        lists = ([], [4.0], [])
        with self.assertRaises(RuntimeError):
            self.arc.get_normalized_angles(*lists)
        self.assertEqual(lists, ([], [4.0], []))


class MembersTest(ArcCase):

    def test_grow_bounding_rectangle_passes_a_null_handle_for_none(self):
        self.assertIsNone(self.arc.grow_bounding_rectangle(None))
        self.assertIsNone(self.arc.grow_bounding_rectangle(brect=None))
        self.assertEqual(calls_to(ARC), ["call_000_GrowBoundingRectangle(%d, 0)" % self.h] * 2)
        for value, name in ((5, "int"), (common.Coordinate(), "velmora.terrik.common.Coordinate")):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.arc.grow_bounding_rectangle(value)
                self.assertEqual(str(caught.exception), "can't build BoundingRectangle value from '%s'" % name)
                self.assertEqual(calls_to(ARC), [])

    def test_get_coordinate(self):
        point = self.arc.get_coordinate(3)
        self.assertIs(type(point), common.Coordinate)
        self.assertEqual(calls_to(ARC), ["call_000_GetCoordinate(%d, 3.000000)" % self.h])
        with self.assertRaises(TypeError) as caught:
            self.arc.get_coordinate("a")
        self.assertEqual(str(caught.exception), NUMERIC % "str")

    def test_equal_and_equals_are_two_members(self):
        C = common.Coordinate
        same = common.CircularArc(C(0.0, 0.0), C(1.0, 1.0), C(2.0, 0.0))
        other = common.CircularArc(0, 0, 1, 2, 2, 0)
        hs, ho = handle_of(same), handle_of(other)
        runtime.standin_journal_clear()
        self.assertIs(self.arc.equal(same), True)
        self.assertIs(self.arc.equals(other=other), False)
        self.assertEqual(calls_to(ARC), ["call_000_Equal(%d, {1,%d})" % (self.h, hs),
                                         "call_000_Equals(%d, {1,%d})" % (self.h, ho)])
        del same, other

    def test_other_refuses_none_and_foreign_values(self):
        for value, name in ((None, "NoneType"), (5, "int"), ((0, 0), "tuple")):
            for member in ("equal", "equals"):
                with self.subTest(value=name, member=member):
                    runtime.standin_journal_clear()
                    with self.assertRaises(TypeError) as caught:
                        getattr(self.arc, member)(value)
                    self.assertEqual(str(caught.exception), NOT_ARC % name)
                    self.assertEqual(journal(), [])
        # A wrapper of another value type is asked about, then refused.
        c = common.Coordinate()
        hc = handle_of(c)
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            self.arc.equals(c)
        self.assertEqual(str(caught.exception), NOT_ARC % "velmora.terrik.common.Coordinate")
        self.assertEqual(calls_to(ARC), ["btp_IsAssignable({1,%d})" % hc])

    def test_properties(self):
        self.assertEqual([xy(self.arc.start), xy(self.arc.mid), xy(self.arc.end)],
                         [(0.0, 0.0), (1.0, 1.0), (2.0, 0.0)])
        for name in ("is_circle", "is_line", "is_point", "is_clockwise", "is_minor"):
            self.assertIs(getattr(self.arc, name), False, name)
        for name in ("radius", "length"):
            self.assertIs(type(getattr(self.arc, name)), float, name)
        self.arc.circle_center
        self.assertEqual(calls_to(ARC), ["get_%s(%d)" % (name, self.h) for name in (
            "Start", "Mid", "End", "IsCircle", "IsLine", "IsPoint", "IsClockwise", "IsMinor", "Radius",
            "Length", "CircleCenter")])
        with self.assertRaises(AttributeError):
            self.arc.radius = 2.0
        with self.assertRaises(AttributeError):
            del self.arc.start

    def test_value_slots_ask_the_value_type_service(self):
        C = common.Coordinate
        same = common.CircularArc(C(0.0, 0.0), C(1.0, 1.0), C(2.0, 0.0))
        hs = handle_of(same)
        runtime.standin_journal_clear()
        self.arc == same  # noqa: B015
        self.assertFalse(self.arc == 5)
        self.assertEqual([e for e in calls_to(OBJECT_HOST) if e.startswith("IsEqualsOfStc")],
                         ["IsEqualsOfStc(%d, {1,%d})" % (self.h, hs)])
        runtime.standin_journal_clear()
        hash(self.arc)
        self.assertEqual(calls_to(OBJECT_HOST), ["GetHashOfStc(%d)" % self.h])
        runtime.standin_journal_clear()
        self.arc.get_type()
        self.assertEqual(calls_to(OBJECT_HOST), ["GetStcType(%d, ptr)" % self.h])
        del same


if __name__ == "__main__":
    unittest.main()
