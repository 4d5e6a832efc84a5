"""LineString, LinearRing, ILineString and ILinearRing of
velmora.terrik.geometries against the stand-in interop assembly: their type
objects, the constructors' overload order, add_point, the results and
flags, and the point list held to a Python list's behaviour on real lines
(with the departures the line's own list makes), read-only on the
interfaces, a ring writing through the line's delegates with its own
handle, and failed tables in fresh interpreters."""
import unittest

import support
from support import calls_to, handle_of, journal, net_type
from geometry_cases import GEOMETRY, IGEOMETRY, MODULE, NET, PREFIX, as_interface, overload_messages

geometries = None
interop = None
terrik = None
runtime = None

LINE = PREFIX + "PxrCs_LineStri_D2951F4F"
RING = PREFIX + "PxrCs_LinearRi_968F5E78"
ILINE = PREFIX + "PxrCs_ILineStr_2BFA05AC"
IRING = PREFIX + "PxrCs_ILinearR_0FAA222E"
READ_LIST = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_D47525FD"
READ_COLLECTION = "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_D47525FD"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_D47525FD"


def setUpModule():
    global geometries, interop, terrik, runtime
    terrik, interop, _, runtime = support.package_modules()
    geometries = terrik.geometries


def points(*pairs):
    return [geometries.Point(float(x), float(y)) for x, y in pairs]


def plain(value):
    """Points as ("P", x, y), lists element by element, the rest as is."""
    if isinstance(value, geometries.Point):
        return ("P", value.x, value.y)
    if isinstance(value, (list, tuple)):
        return type(value)(plain(v) for v in value)
    return value


def outcome(op, target, pool):
    try:
        return ("result", plain(op(target, pool)))
    except Exception as error:  # the type and text are compared
        return ("raised", type(error).__name__, str(error))


def set_item(s, key, value):
    s[key] = value


def del_item(s, key):
    del s[key]


delegates = support.delegates_called


# A pool of six points; each case starts a line and a Python list with the
# points of the given indexes (the same Point wrappers: the line holds the
# objects it was built from) and runs the operations on both.
SAME_AS_LIST = [
    ("length", [0, 1, 2], [lambda s, p: len(s)]),
    ("items by index", [0, 1, 2], [lambda s, p: [s[0], s[2], s[-1], s[-3]]]),
    ("index past either end", [0, 1, 2], [lambda s, p: s[3], lambda s, p: s[-4]]),
    ("an index that is no integer", [0, 1], [lambda s, p: s["a"], lambda s, p: s[1.0]]),
    ("slices", [0, 1, 2, 3], [lambda s, p: s[1:], lambda s, p: s[:-1], lambda s, p: s[::-1],
                              lambda s, p: s[::2], lambda s, p: s[-2:], lambda s, p: s[10:20],
                              lambda s, p: s[3:1], lambda s, p: s[1:3:-1], lambda s, p: s[::-3]]),
    ("copy", [0, 1, 2], [lambda s, p: s.copy()]),
    ("iteration", [0, 1, 2], [lambda s, p: list(s), lambda s, p: [x for x in s][::-1]]),
    ("concatenation", [0, 1], [lambda s, p: s + [1, 2], lambda s, p: s + [],
                               lambda s, p: s + s]),
    ("repetition", [0, 1], [lambda s, p: s * 2, lambda s, p: 3 * s, lambda s, p: s * 0, lambda s, p: s * -3]),
    ("membership", [0, 1, 2], [lambda s, p: (p[1] in s, p[4] in s, p[0] not in s)]),
    ("count", [0, 1, 0], [lambda s, p: (s.count(p[0]), s.count(p[1]), s.count(p[5]))]),
    ("index", [0, 1, 2, 1], [lambda s, p: (s.index(p[1]), s.index(p[1], 2), s.index(p[2], 0, 3))]),
    ("item assignment", [0, 1, 2], [lambda s, p: set_item(s, 0, p[4]), lambda s, p: set_item(s, -1, p[5]),
                                    lambda s, p: s[:]]),
    ("slice assignment of the same size", [0, 1, 2, 3],
     [lambda s, p: set_item(s, slice(1, 3), [p[4], p[5]]), lambda s, p: set_item(s, slice(None, None, 2),
                                                                                  (p[3], p[2])),
      lambda s, p: set_item(s, slice(0, 0), []), lambda s, p: s[:]]),
    ("slice assignment from a sized sequence", [0, 1, 2],
     [lambda s, p: set_item(s, slice(0, 2), PointSequence([p[5], p[4]])), lambda s, p: s[:]]),
]


class PointSequence(object):
    """A sized sequence that is no list or tuple."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        return self.items[index]


# (name, starting indexes, operation, the line's answer, the points after).
LINE_ANSWERS = [
    ("an index beyond int32", [0, 1, 2], lambda s, p: s[2 ** 40],
     ("raised", "OverflowError", "the index (1099511627776) is out of the INT32 range"), [0, 1, 2]),
    ("a negative index beyond int32", [0], lambda s, p: s[-2 ** 40],
     ("raised", "OverflowError", "the index (-1099511627775) is out of the INT32 range"), [0]),
    ("concatenation with an int", [0, 1], lambda s, p: s + 5,
     ("raised", "ValueError", "argument must be iterable or sequence"), [0, 1]),
    ("concatenation with a generator", [0], lambda s, p: s + (x for x in (1, 2)),
     ("result", [("P", 0.0, 0.0), 1, 2]), [0]),
    ("concatenation with a tuple", [0], lambda s, p: s + (p[3], 1),
     ("result", [("P", 0.0, 0.0), ("P", 3.0, 3.0), 1]), [0]),
    ("membership of a str", [0, 1], lambda s, p: "x" in s,
     ("raised", "TypeError", "can't build IPoint value from 'str'"), [0, 1]),
    ("count of an int", [0], lambda s, p: s.count(5),
     ("raised", "TypeError", "can't build IPoint value from 'int'"), [0]),
    ("contains", [0, 1], lambda s, p: (s.contains(p[1]), s.contains(p[3])), ("result", (True, False)), [0, 1]),
    ("length property", [0, 1, 2], lambda s, p: s.length, ("result", 3), [0, 1, 2]),
    ("index of an absent point", [0, 1], lambda s, p: s.index(p[3]),
     ("raised", "ValueError", "value is not in list"), [0, 1]),
    ("index with a start beyond int32", [0, 1], lambda s, p: s.index(p[0], 2 ** 31),
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0, 1]),
    ("index with a stop beyond int32", [0, 1], lambda s, p: s.index(p[0], 0, -2 ** 31 - 1),
     ("raised", "OverflowError", "the index (-2147483649) is out of the INT32 range"), [0, 1]),
    ("index of a str with a start beyond int32", [0, 1], lambda s, p: s.index("x", 2 ** 31),
     ("raised", "TypeError", "can't build IPoint value from 'str'"), [0, 1]),
    ("deleting an item", [0, 1], lambda s, p: del_item(s, 0),
     ("raised", "ValueError", "elements removing not supported"), [0, 1]),
    ("deleting a slice", [0, 1], lambda s, p: del_item(s, slice(0, 1)),
     ("raised", "ValueError", "elements removing not supported"), [0, 1]),
    ("deleting by a key that is no index", [0, 1], lambda s, p: del_item(s, "a"),
     ("raised", "TypeError", "list indices must be integers or slices, not str"), [0, 1]),
    ("assigning past the end", [0, 1], lambda s, p: set_item(s, 2, p[3]),
     ("raised", "IndexError", "list index out of range"), [0, 1]),
    ("assigning a str", [0, 1], lambda s, p: set_item(s, 0, "x"),
     ("raised", "TypeError", "can't build IPoint value from 'str'"), [0, 1]),
    ("assigning a line to an index", [0, 1], lambda s, p: set_item(s, 1, geometries.LineString()),
     ("raised", "TypeError", "can't build IPoint value from '%s.LineString'" % MODULE), [0, 1]),
    ("a slice assignment that would resize", [0, 1, 2], lambda s, p: set_item(s, slice(0, 2), [p[3]]),
     ("raised", "ValueError", "attempt to assign sequence of size 1 to extended slice of size 2"), [0, 1, 2]),
    ("a slice assignment that would grow", [0], lambda s, p: set_item(s, slice(0, 0), [p[3]]),
     ("raised", "ValueError", "attempt to assign sequence of size 1 to extended slice of size 0"), [0]),
    ("a generator assigned to a slice", [0, 1], lambda s, p: set_item(s, slice(0, 2), (x for x in p[2:4])),
     ("raised", "TypeError", "must assign iterable to extended slice"), [0, 1]),
    ("a set assigned to a slice", [0], lambda s, p: set_item(s, slice(0, 1), {p[2]}),
     ("raised", "TypeError", "must assign iterable to extended slice"), [0]),
    # Assignments are not atomic: what was stored before the refused item
    # stays.
    ("a slice assignment with a wrong element", [0, 1, 2], lambda s, p: set_item(s, slice(0, 3), [p[3], 7, p[4]]),
     ("raised", "TypeError", "can't build IPoint value from 'int'"), [3, 1, 2]),
    ("a sized sequence with a wrong element", [0, 1], lambda s, p: set_item(s, slice(0, 2), PointSequence([p[4], 7])),
     ("raised", "TypeError", "can't build IPoint value from 'int'"), [4, 1]),
]


class LineCase(support.HandleBalance):

    def new_line(self, cls=None, *pairs):
        return (cls or geometries.LineString)(points(*pairs))


class TypesTest(unittest.TestCase):

    def test_bases_interface_sets_and_markers(self):
        g = geometries
        iterable = interop._IterableWrapper
        expected = (
            (g.LineString, (g.Curve,), {g.IGeometry, g.ICurve, g.ILineString, iterable}),
            (g.LinearRing, (g.LineString,), {g.IGeometry, g.ICurve, g.ILineString, g.ILinearRing, iterable}),
            (g.ILineString, (object,), {g.ICurve, g.IGeometry, iterable}),
            (g.ILinearRing, (object,), {g.ILineString, g.ICurve, g.IGeometry, iterable}),
        )
        for cls, bases, interfaces in expected:
            with self.subTest(cls=cls.__name__):
                self.assertEqual(cls.__module__, MODULE)
                self.assertEqual(cls.__bases__, bases)
                type_dict = vars(cls)
                self.assertIs(type_dict["_velmora_clr_host"], None)
                self.assertIs(type_dict["_velmora_clr_castable_obj"], None)
                self.assertEqual(type_dict["_additional_interfaces"], interfaces)
                self.assertEqual(type_dict["_implicit_interfaces"], interfaces)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_interfaces_have_no_constructor(self):
        for cls in (geometries.ILineString, geometries.ILinearRing):
            with self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_the_point_list_comes_first_in_the_tables(self):
        for cls in (geometries.LineString, geometries.ILineString, geometries.ILinearRing):
            names = list(vars(cls))
            methods = [n for n in names if type(vars(cls)[n]).__name__ == "method_descriptor"]
            getsets = [n for n in names if type(vars(cls)[n]).__name__ == "getset_descriptor"]
            with self.subTest(cls=cls.__name__):
                self.assertEqual(methods[:4], ["index", "count", "copy", "contains"])
                self.assertEqual(getsets[0], "length")

    def test_a_ring_lists_only_what_it_declares_again(self):
        own = vars(geometries.LinearRing)
        for name in ("is_clockwise", "to_editable", "clone", "geometry_type"):
            self.assertIn(name, own)
        for name in ("add_point", "set_empty", "equals", "reverse", "start_point", "has_m", "index", "length"):
            self.assertNotIn(name, own)
            self.assertTrue(hasattr(geometries.LinearRing, name), name)

    def test_interfaces_carry_the_shared_geometry_members(self):
        for cls in (geometries.ILineString, geometries.ILinearRing):
            own = vars(cls)
            for name in ("to_editable", "as_text", "get_area", "relate", "clone", "geometry_type", "is_empty",
                         "has_curve_geometry", "spatial_reference_system"):
                self.assertIn(name, own, (cls.__name__, name))
            for name in ("add_point", "set_empty", "from_text", "round_xy"):
                self.assertNotIn(name, own)
        self.assertIn("is_clockwise", vars(geometries.ILinearRing))
        self.assertNotIn("is_clockwise", vars(geometries.ILineString))


class ConstructionTest(LineCase):

    def test_a_python_list_of_points_is_handed_over_whole(self):
        pts = points((0, 0), (1, 2), (3, 4))
        runtime.standin_journal_clear()
        line = geometries.LineString(pts)
        self.assertEqual(len(calls_to(LINE)), 1)
        self.assertRegex(calls_to(LINE)[0], r"^ctor_001_LineString\(\{2,\d+\}\)$")
        self.assertEqual(plain(list(line)), plain(pts))
        self.assertEqual(net_type(line), NET + "LineString")
        self.assertEqual(line.as_text(), "LINESTRING (0 0, 1 2, 3 4)")

    def test_generators_and_tuples_are_read_as_enumerables_of_points(self):
        for source in (tuple(points((1, 1), (2, 2))), (p for p in points((1, 1), (2, 2)))):
            runtime.standin_journal_clear()
            line = geometries.LineString(source)
            self.assertEqual(delegates(LINE), ["ctor_001_LineString"])
            self.assertEqual(line.as_text(), "LINESTRING (1 1, 2 2)")

    def test_no_arguments_make_an_empty_line(self):
        runtime.standin_journal_clear()
        line = geometries.LineString()
        self.assertEqual(calls_to(LINE), ["ctor_000_LineString()"])
        self.assertEqual(len(line), 0)
        self.assertIs(line.is_empty, True)
        self.assertEqual(line.geometry_type, geometries.GeometryType.LINE_STRING)

    def test_a_line_positionally_is_an_enumerable_for_a_line_and_the_copy_source_for_a_ring(self):
        source = self.new_line(None, (0, 0), (1, 0), (0, 0))
        runtime.standin_journal_clear()
        line = geometries.LineString(source)
        ring = geometries.LinearRing(source)
        self.assertEqual(delegates(LINE), ["ctor_001_LineString"])
        self.assertEqual(calls_to(RING), ["ctor_001_LinearRing({0,%d})" % handle_of(source)])
        runtime.standin_journal_clear()
        copy = geometries.LineString(other=source)
        self.assertEqual(calls_to(LINE), ["ctor_002_LineString({0,%d})" % handle_of(source)])
        for made in (line, ring, copy):
            self.assertEqual(plain(list(made)), plain(list(source)))
        self.assertEqual(ring.geometry_type, geometries.GeometryType.LINEAR_RING)

    def test_a_ring_tries_the_copy_before_the_enumerable(self):
        pts = points((0, 0), (1, 0), (1, 1), (0, 0))
        runtime.standin_journal_clear()
        ring = geometries.LinearRing(pts)
        self.assertEqual(delegates(RING), ["ctor_002_LinearRing"])
        self.assertIs(type(ring), geometries.LinearRing)
        self.assertEqual(len(ring), 4)
        with self.assertRaises(TypeError) as caught:
            geometries.LinearRing(5)
        messages = overload_messages(self, caught)
        self.assertEqual(messages[1:], ["can't build ILineString value from 'int'",
                                        "can't build IEnumerable value from 'int'"])

    def test_a_copy_keeps_the_points_and_is_its_own(self):
        source = self.new_line(None, (0, 0), (5, 5))
        copy = geometries.LineString(other=source)
        copy[0] = geometries.Point(9.0, 9.0)
        copy[1].x = 7.0
        self.assertEqual(source.as_text(), "LINESTRING (0 0, 5 5)")
        self.assertEqual(copy.as_text(), "LINESTRING (9 9, 7 5)")

    def test_no_overload_takes_an_int(self):
        with self.assertRaises(TypeError) as caught:
            geometries.LineString(5)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[1:], ["can't build IEnumerable value from 'int'",
                                        "can't build ILineString value from 'int'"])

    def test_items_that_are_no_points_fail_when_dotnet_reads_them(self):
        for source in ([geometries.Point(1.0, 1.0), 2], [geometries.LineString()]):
            with self.assertRaises(TypeError) as caught:
                geometries.LineString(source)
            self.assertIn(str(caught.exception), ("can't build IPoint value from 'int'",
                                                  "can't build IPoint value from '%s.LineString'" % MODULE))

    def test_an_error_of_the_iterable_fails_the_construction(self):
        def failing():
            yield geometries.Point(1.0, 1.0)
            raise ValueError("no more points")
        with self.assertRaises(ValueError) as caught:
            geometries.LineString(failing())
        self.assertEqual(str(caught.exception), "no more points")

    def test_a_null_enumerable_reaches_dotnet(self):
        with self.assertRaises(RuntimeError) as caught:
            geometries.LineString(None)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentNullException): "
                                                "Value cannot be null. (Parameter 'collection')")


class AddPointTest(LineCase):

    def test_overloads_by_arguments_and_keywords(self):
        line = geometries.LineString()
        h = handle_of(line)
        p = geometries.Point(7.0, 8.0)
        cases = (
            (lambda: line.add_point(1, 2), "call_001_AddPoint(%d, 1.000000, 2.000000)" % h),
            (lambda: line.add_point(x=1, y=2, z=3), "call_002_AddPoint(%d, 1.000000, 2.000000, 3.000000)" % h),
            (lambda: line.add_point(1.5, 2, 3, 4), "call_003_AddPoint(%d, 1.500000, 2.000000, 3.000000, 4.000000)" % h),
            (lambda: line.add_point(point=p), "call_000_AddPoint(%d, {0,%d})" % (h, handle_of(p))),
            (lambda: line.add_point(p), "call_000_AddPoint(%d, {0,%d})" % (h, handle_of(p))),
        )
        for call, expected in cases:
            runtime.standin_journal_clear()
            call()
            self.assertEqual(calls_to(LINE), [expected])
        self.assertEqual([(q.x, q.y) for q in line], [(1, 2), (1, 2), (1.5, 2), (7, 8), (7, 8)])
        self.assertIs(line.is_empty, False)

    def test_no_overload_parses(self):
        line = geometries.LineString()
        with self.assertRaises(TypeError) as caught:
            line.add_point("a")
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 4)
        self.assertEqual(messages[0], "can't build IPoint value from 'str'")
        self.assertEqual(len(line), 0)

    def test_a_ring_adds_through_the_line_delegates(self):
        ring = geometries.LinearRing()
        runtime.standin_journal_clear()
        ring.add_point(1, 2)
        self.assertEqual(calls_to(LINE), ["call_001_AddPoint(%d, 1.000000, 2.000000)" % handle_of(ring)])
        self.assertEqual(calls_to(RING), [])


class PointListTest(LineCase):
    """The point list of a real line, held to a Python list's answers."""

    def run_case(self, start, ops):
        pool = points((0, 0), (1, 1), (2, 2), (3, 3), (4, 4), (5, 5))
        expected_list = [pool[i] for i in start]
        line = geometries.LineString(expected_list)
        expected = [outcome(op, expected_list, pool) for op in ops]
        got = [outcome(op, line, pool) for op in ops]
        return got, expected, plain(list(line)), plain(expected_list)

    def test_the_point_list_answers_as_a_python_list(self):
        for name, start, ops in SAME_AS_LIST:
            got, expected, contents, expected_contents = self.run_case(start, ops)
            with self.subTest(case=name):
                self.assertEqual(got, expected)
                self.assertEqual(contents, expected_contents)

    def test_the_point_lists_own_answers(self):
        pool = points((0, 0), (1, 1), (2, 2), (3, 3), (4, 4), (5, 5))
        for name, start, op, answer, after in LINE_ANSWERS:
            line = geometries.LineString([pool[i] for i in start])
            with self.subTest(case=name):
                self.assertEqual(outcome(op, line, pool), answer)
                self.assertEqual(plain(list(line)), plain([pool[i] for i in after]))

    def test_a_line_times_two_holds_each_point_wrapper_twice(self):
        line = self.new_line(None, (0, 0), (1, 1), (2, 2))
        doubled = line * 2
        self.assertEqual(len(doubled), 6)
        for i in range(3):
            self.assertIs(doubled[i], doubled[i + 3])

    def test_reads_go_through_the_generic_tables_of_points(self):
        line = self.new_line(None, (0, 0), (1, 1))
        h = handle_of(line)
        runtime.standin_journal_clear()
        len(line)
        line[1]
        for _ in line:
            pass
        self.assertEqual(calls_to(READ_COLLECTION), ["SqLength(%d)" % h] * 2)
        self.assertEqual(calls_to(READ_LIST), ["SqGetItem(%d, 1, ptr)" % h])
        self.assertEqual(calls_to(ENUMERABLE), ["GetEnumerator(%d, ptr)" % h])
        self.assertEqual(type(iter(line)).__name__, "_IterWrapper_D47525FD")

    def test_index_flags_follow_the_number_of_arguments(self):
        pool = points((0, 0), (1, 1))
        line = geometries.LineString(pool)
        h = handle_of(line)
        p = handle_of(pool[1])
        runtime.standin_journal_clear()
        line.index(pool[1])
        line.index(pool[1], -5)
        line.index(pool[1], 0, 7)
        self.assertEqual(calls_to(READ_LIST), ["IndexBy(%d, 0, 0, 0, 0, {0,%d})" % (h, p),
                                               "IndexBy(%d, 1, -5, 0, 0, {0,%d})" % (h, p),
                                               "IndexBy(%d, 1, 0, 1, 7, {0,%d})" % (h, p)])
        with self.assertRaises(TypeError):
            line.index(pool[1], start=0)

    def test_item_and_slice_assignment_use_the_lines_writers(self):
        line = self.new_line(None, (0, 0), (1, 1), (2, 2), (3, 3))
        other = self.new_line(None, (8, 8), (9, 9))
        h = handle_of(line)
        runtime.standin_journal_clear()
        line[1:3] = other
        offered = [c for c in calls_to(LINE) if c.startswith("btp_MpSetItemsSizable")]
        # The receiver's length as the assignment read it comes last.
        self.assertEqual(offered, ["btp_MpSetItemsSizable(%d, {0,%d}, 1, 2, 1, 4)" % (h, handle_of(other))])
        self.assertEqual(line.as_text(), "LINESTRING (0 0, 8 8, 9 9, 3 3)")
        runtime.standin_journal_clear()
        line[-1] = geometries.Point(6.0, 6.0)
        self.assertRegex(calls_to(LINE)[0], r"^btp_SqSetItem\(%d, 3, \{0,\d+\}\)$" % h)
        runtime.standin_journal_clear()
        line[::2] = points((4, 4), (5, 5))
        self.assertEqual(delegates(LINE), ["btp_SqSetItemNoChek", "btp_SqSetItemNoChek"])
        self.assertEqual(line.as_text(), "LINESTRING (4 4, 8 8, 5 5, 6 6)")

    def test_a_slice_assigned_from_the_line_itself(self):
        line = self.new_line(None, (0, 0), (1, 1), (2, 2))
        line[::-1] = line
        self.assertEqual(line.as_text(), "LINESTRING (2 2, 1 1, 0 0)")

    def test_an_empty_line(self):
        line = geometries.LineString()
        self.assertEqual(list(line), [])
        it = iter(line)
        with self.assertRaises(StopIteration):
            next(it)
        self.assertEqual((len(line), line[:], line.copy(), line * 3, line + [1]), (0, [], [], [], [1]))
        with self.assertRaises(IndexError):
            line[0]
        with self.assertRaises(IndexError):
            line[-1]
        line[0:0] = []
        self.assertEqual(len(line), 0)


class ReadOnlyInterfacesTest(LineCase):

    def test_interfaces_read_the_same_points_and_refuse_assignment(self):
        ring = self.new_line(geometries.LinearRing, (0, 0), (1, 0), (1, 1), (0, 0))
        pool = list(ring)
        for interface in (geometries.ILineString, geometries.ILinearRing):
            view = as_interface(ring, interface)
            self.assertIs(type(view), interface)
            with self.subTest(interface=interface.__name__):
                self.assertEqual(plain(list(view)), plain(pool))
                self.assertEqual(plain(view[1:3]), plain(pool[1:3]))
                self.assertEqual((len(view), view.length, view.index(pool[1]), pool[2] in view), (4, 4, 1, True))
                self.assertEqual(plain(view + [5]), plain(pool + [5]))
                for op in (lambda: set_item(view, 0, pool[1]), lambda: set_item(view, slice(0, 1), [pool[1]]),
                           lambda: del_item(view, 0)):
                    with self.assertRaises(TypeError):
                        op()
        self.assertEqual(plain(list(ring)), plain(pool))


class LineValuesTest(LineCase):
    """What lines and rings answer, read back through their own members
    alone (no control of the platform), so that both platforms are held
    to it."""

    def test_types_dimensions_and_texts(self):
        g = geometries
        cases = (
            (self.new_line(None, (0, 0), (1, 2)), g.GeometryType.LINE_STRING, "LINESTRING (0 0, 1 2)"),
            (g.LineString(), g.GeometryType.LINE_STRING, "LINESTRING EMPTY"),
            (self.new_line(g.LinearRing, (0, 0), (1, 0), (0, 0)), g.GeometryType.LINEAR_RING,
             "LINEARRING (0 0, 1 0, 0 0)"),
            (g.Geometry.from_text("LINESTRING M (0 0 1, 1 1 2)"), g.GeometryType.LINE_STRING,
             "LINESTRING M (0 0 1, 1 1 2)"),
            (g.Geometry.from_text("LINEARRING (0 0, 1 0, 0 0)"), g.GeometryType.LINEAR_RING,
             "LINEARRING (0 0, 1 0, 0 0)"),
        )
        for line, kind, text in cases:
            with self.subTest(text=text):
                self.assertIs(line.geometry_type, kind)
                self.assertIs(line.dimension, g.GeometryDimension.LINE)
                self.assertIs(as_interface(line, g.ILineString).dimension, g.GeometryDimension.LINE)
                self.assertEqual(line.as_text(), text)

    def test_the_line_holds_the_points_it_was_given(self):
        pool = points((0, 0), (1, 1))
        line = geometries.LineString(pool)
        pool[1].x = 5.0
        self.assertEqual(line.as_text(), "LINESTRING (0 0, 5 1)")
        # A copy holds copies.
        copy = geometries.LineString(other=line)
        pool[0].y = 7.0
        self.assertEqual((line.as_text(), copy.as_text()), ("LINESTRING (0 7, 5 1)", "LINESTRING (0 0, 5 1)"))

    def test_editing_members(self):
        line = self.new_line(None, (0, 0), (1, 1), (2, 0))
        line.reverse()
        self.assertEqual(line.as_text(), "LINESTRING (2 0, 1 1, 0 0)")
        self.assertEqual(((line.start_point.x, line.end_point.x), line.is_closed), ((2.0, 0.0), False))
        line.add_point(2, 0)
        self.assertIs(line.is_closed, True)
        line.has_z = True
        self.assertEqual(line.as_text(), "LINESTRING Z (2 0 0, 1 1 0, 0 0 0, 2 0 0)")
        line.set_empty()
        self.assertEqual((line.as_text(), line.is_empty, line.start_point), ("LINESTRING Z EMPTY", True, None))

    def test_copies_equality_and_linear_form(self):
        g = geometries
        line = self.new_line(None, (0, 0), (1, 2))
        ring = self.new_line(g.LinearRing, (0, 0), (0, 1), (1, 1), (0, 0))
        linear = line.to_linear_geometry()
        self.assertIs(type(linear), g.LineString)
        self.assertEqual(linear.as_text(), "LINESTRING (0 0, 1 2)")
        self.assertIs(line.equals(linear), True)
        self.assertIs(line.equals(g.LineString()), False)
        self.assertIs(line.equals(ring), False)
        self.assertIs(line.equals(None), False)
        self.assertEqual([(type(c), c.as_text()) for c in (ring.to_editable(), ring.clone())],
                         [(g.LinearRing, ring.as_text()), (g.Geometry, ring.as_text())])
        self.assertIs(ring.is_clockwise(), True)
        self.assertIs(as_interface(ring, g.ILinearRing).is_clockwise(), True)
        ring.reverse()
        self.assertIs(ring.is_clockwise(), False)


class RingWritersTest(LineCase):

    def test_a_ring_writes_through_the_line_delegates_with_its_own_handle(self):
        ring = self.new_line(geometries.LinearRing, (0, 0), (1, 0), (1, 1), (0, 0))
        other = self.new_line(None, (7, 7), (8, 8))
        h = handle_of(ring)
        p = geometries.Point(5.0, 5.0)
        runtime.standin_journal_clear()
        ring[0] = p
        ring[1:3] = other
        ring[::3] = [p, p]
        self.assertEqual(calls_to(RING), [])
        writes = [c for c in calls_to(LINE) if c.startswith("btp_")]
        self.assertEqual(writes, ["btp_SqSetItem(%d, 0, {0,%d})" % (h, handle_of(p)),
                                  "btp_MpSetItemsSizable(%d, {0,%d}, 1, 2, 1, 4)" % (h, handle_of(other)),
                                  "btp_SqSetItemNoChek(%d, 0, {0,%d})" % (h, handle_of(p)),
                                  "btp_SqSetItemNoChek(%d, 3, {0,%d})" % (h, handle_of(p))])
        self.assertEqual(ring.as_text(), "LINEARRING (5 5, 7 7, 8 8, 5 5)")

    def test_is_clockwise_on_the_ring_and_its_interface(self):
        for pairs, clockwise in ((((0, 0), (0, 1), (1, 1), (0, 0)), True),
                                 (((0, 0), (1, 0), (1, 1), (0, 0)), False)):
            ring = self.new_line(geometries.LinearRing, *pairs)
            view = as_interface(ring, geometries.ILinearRing)
            h, v = handle_of(ring), handle_of(view)
            self.assertIs(ring.is_clockwise(), clockwise)
            self.assertIs(view.is_clockwise(), clockwise)
            self.assertEqual(calls_to(RING), ["call_000_IsClockwise(%d)" % h])
            self.assertEqual(calls_to(IRING), ["call_000_IsClockwise(%d)" % v])


class ResultsTest(LineCase):

    def test_to_editable_and_clone_wrap_as_declared_and_keep_the_points(self):
        g = geometries
        line = self.new_line(None, (0, 0), (1, 2))
        ring = self.new_line(g.LinearRing, (0, 0), (1, 0), (1, 1), (0, 0))
        cases = ((line, "to_editable", g.LineString, LINE), (line, "clone", g.Geometry, LINE),
                 (ring, "to_editable", g.LinearRing, RING), (ring, "clone", g.Geometry, RING),
                 (as_interface(line, g.ILineString), "to_editable", g.LineString, ILINE),
                 (as_interface(ring, g.ILinearRing), "to_editable", g.LinearRing, IRING),
                 (as_interface(ring, g.ILineString), "to_editable", g.LineString, ILINE),
                 (as_interface(line, g.ILineString), "clone", g.Geometry, IGEOMETRY))
        for source, method, result_type, table in cases:
            runtime.standin_journal_clear()
            result = getattr(source, method)()
            with self.subTest(source=type(source).__name__, method=method):
                self.assertIs(type(result), result_type)
                self.assertEqual(delegates(table), ["call_000_" + {"to_editable": "ToEditable",
                                                                   "clone": "Clone"}[method]])
                if table != IGEOMETRY:
                    self.assertEqual(result.as_text(), source.as_text())
                self.assertNotEqual(handle_of(result), handle_of(source))

    def test_start_and_end_points_are_point_results(self):
        line = self.new_line(None, (0, 0), (1, 2), (3, 4))
        runtime.standin_journal_clear()
        start, end = line.start_point, line.end_point
        self.assertEqual(delegates(LINE), ["get_StartPoint", "get_EndPoint"])
        self.assertIs(type(start), geometries.Point)
        self.assertEqual(((start.x, start.y), (end.x, end.y)), ((0, 0), (3, 4)))
        self.assertIsNone(geometries.LineString().start_point)

    def test_geometry_type_of_each_class_reads_its_own_delegate(self):
        g = geometries
        for source, table, member in ((self.new_line(None, (0, 0)), LINE, g.GeometryType.LINE_STRING),
                                      (g.LinearRing(), RING, g.GeometryType.LINEAR_RING),
                                      (g.Geometry.from_text("LINEARRING (0 0, 1 0, 0 0)"), RING,
                                       g.GeometryType.LINEAR_RING)):
            runtime.standin_journal_clear()
            self.assertIs(source.geometry_type, member)
            self.assertEqual(delegates(table), ["get_GeometryType"])

    def test_flags_accept_exact_bools_and_cannot_be_deleted(self):
        line = self.new_line(None, (0, 0))
        for name in ("has_m", "has_z"):
            with self.assertRaises(TypeError) as caught:
                setattr(line, name, 1)
            self.assertEqual(str(caught.exception), "can't build bool from 'int'")
            setattr(line, name, True)
            self.assertIs(getattr(line, name), True)
        for name in ("has_m", "has_z", "spatial_reference_system"):
            with self.assertRaises(TypeError):
                delattr(line, name)
        self.assertIs(line.has_m, True)

    def test_set_empty_clears_the_points(self):
        line = self.new_line(None, (0, 0), (1, 1))
        runtime.standin_journal_clear()
        line.set_empty()
        self.assertEqual(delegates(LINE), ["call_000_SetEmpty"])
        self.assertEqual((len(line), line.is_empty), (0, True))

    def test_equals_takes_a_line_string(self):
        line = self.new_line(None, (0, 0))
        other = geometries.LinearRing()
        runtime.standin_journal_clear()
        self.assertIs(type(line.equals(other)), bool)
        self.assertEqual(calls_to(LINE), ["call_000_Equals(%d, {0,%d})" % (handle_of(line), handle_of(other))])
        with self.assertRaises(TypeError) as caught:
            line.equals(geometries.Point())
        self.assertEqual(str(caught.exception), "can't build ILineString value from '%s.Point'" % MODULE)

    def test_shared_members_of_the_interfaces_reach_the_geometry_delegates(self):
        line = self.new_line(None, (0, 0), (1, 1))
        view = as_interface(line, geometries.ILineString)
        runtime.standin_journal_clear()
        self.assertEqual(view.as_text(), "LINESTRING (0 0, 1 1)")
        view.get_area()
        self.assertEqual(delegates(IGEOMETRY), ["call_000_AsText", "call_000_GetArea"])
        # A line answers has_curve_geometry through Geometry.
        runtime.standin_journal_clear()
        line.has_curve_geometry
        self.assertEqual(delegates(GEOMETRY), ["get_HasCurveGeometry"])

    def test_reinterpret_obj_of_the_interfaces_never_reaches_dotnet(self):
        line = self.new_line(None, (0, 0))
        runtime.standin_journal_clear()
        for interface in (geometries.ILineString, geometries.ILinearRing):
            for value, name in ((line, MODULE + ".LineString"), (3, "int")):
                with self.assertRaises(TypeError) as caught:
                    interface._reinterpret_obj(value)
                self.assertEqual(str(caught.exception), "cannot convert from  '%s' to '%s.%s'"
                                 % (name, MODULE, interface.__name__))
        self.assertEqual(journal(), [])

    def test_is_closed_compares_the_end_points(self):
        self.assertIs(self.new_line(None, (0, 0), (1, 0), (0, 0)).is_closed, True)
        self.assertIs(self.new_line(None, (0, 0), (1, 0)).is_closed, False)


class ListOfLineStringsTest(support.HandleBalance):
    """The generic list of line strings reads and takes real LineString
    objects."""

    def test_elements_are_line_strings(self):
        generic = terrik._plexor._generic
        gr = support.generic_runtime()
        line = geometries.LineString(points((0, 0), (1, 1)))
        handle = gr.standin_generic_new(b"D2951F4F", support.GENERIC_LIST)
        self.assertEqual(gr.standin_generic_add_object(handle, handle_of(line)), 0)
        lines = support.generic_wrapper(generic._ListWrapper_D2951F4F, handle)
        first = lines[0]
        self.assertIs(type(first), geometries.LineString)
        self.assertNotEqual(handle_of(first), handle_of(line))
        self.assertEqual(first.as_text(), "LINESTRING (0 0, 1 1)")
        # A ring is a line string; it comes back declared as one.
        lines.append(geometries.LinearRing(points((0, 0), (1, 0), (0, 0))))
        lines.append(None)
        self.assertEqual([type(x) for x in lines], [geometries.LineString, geometries.LineString, type(None)])
        self.assertEqual(net_type(lines[1]), NET + "LinearRing")
        self.assertEqual(lines.index(line), 0)
        with self.assertRaises(TypeError) as caught:
            lines.append(geometries.Point())
        self.assertEqual(str(caught.exception), "can't build LineString value from '%s.Point'" % MODULE)
        # A list of lines is no enumerable of points, nor a line.
        with self.assertRaises(TypeError):
            geometries.LineString(lines)


class FailedTablesTest(unittest.TestCase):
    """A table that fails to bind fails the types that reference it, in a
    fresh interpreter."""

    def run_probe(self, missing, probes):
        code = """
            import velmora.terrik
            g = velmora.terrik.geometries
            for probe in (%s):
                try:
                    probe()
                    print("ok")
                except TypeError as e:
                    cause = e.__cause__
                    print("failed", type(cause).__name__ if cause else "-", "|", cause if cause else e, "|", e)
        """ % probes
        result = support.run_fresh(code, env={"VELMORA_STANDIN_MISSING": missing})
        self.assertEqual(result.returncode, 0, result)
        return [line.split(" | ") for line in result.stdout.splitlines()]

    def test_a_failed_generic_table_of_points_fails_every_carrier(self):
        # The Mono platform's C# side has no tables of curves, which a
        # compound curve needs (a class outside the ones it computes).
        untouched = "g.Point" if support.ON_MONO else "g.Point, g.CompoundCurve"
        lines = self.run_probe(READ_LIST + "::SqGetItem",
                               "g.LineString, g.LinearRing, g.ILineString._type_of, g.ILinearRing._type_of, "
                               + untouched)
        self.assertEqual(len(lines), 4 + untouched.count(",") + 1, lines)
        for line in lines[:4]:
            self.assertEqual(line[0], "failed TypeError")
            self.assertIn("SiApiCntReadOnlyList_D47525FD", line[1])
            self.assertIn("'SqGetItem' not found", line[1])
            self.assertEqual(line[2], "one or more refereced type is not initialized")
        self.assertEqual(lines[4:], [["ok"]] * (len(lines) - 4))

    def test_a_failed_line_table_fails_the_ring_but_not_the_ring_interface(self):
        lines = self.run_probe(LINE + "::btp_MpSetItemsSizable",
                               "g.LineString, g.LinearRing, g.ILinearRing._type_of")
        self.assertEqual(lines[0][0], "failed -")
        self.assertIn("'btp_MpSetItemsSizable' not found", lines[0][1])
        self.assertEqual(lines[1][0], "failed TypeError")
        self.assertIn("PxrCs_LineStri_D2951F4F", lines[1][1])
        self.assertEqual(lines[1][2], "one or more refereced type is not initialized")
        self.assertEqual(lines[2], ["ok"])

    def test_the_ring_interface_does_not_reference_the_line_interface(self):
        lines = self.run_probe(ILINE + "::call_000_ToEditable",
                               "g.ILineString._type_of, g.ILinearRing._type_of, g.LineString")
        self.assertEqual(lines[0][0], "failed -")
        self.assertIn("PxrCs_ILineStr_2BFA05AC", lines[0][1])
        self.assertEqual(lines[1:], [["ok"], ["ok"]])


if __name__ == "__main__":
    unittest.main()
