"""Axis of velmora.terrik.spatialreferencing against the stand-in: its
constructor, properties and converter, and Axis as the element of Python
collections the .NET side reads and changes (the catalogue's collection of
Axis and the item callbacks).  Failure scenarios run in a fresh interpreter."""
import ctypes
import os
import textwrap
import unittest

import support
from support import MISSING_FORMAT
from support import calls_to, handle_of, journal

srs = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.spatialreferencing"
AXIS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_SpatialReferencing.PxrCs_Axis_5AAC0041"
AXIS_NET = "Velmora.Terrik.SpatialReferencing.Axis"
ITER_AXIS, APPEND_AXIS, CONTAINS_AXIS = 20, 21, 47
ITER = 1

ITEM_PROTOTYPES = support.ITEM_PROTOTYPES + (
    ("standin_set_property_str", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_char_p]),
)


def setUpModule():
    global srs, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    srs = terrik.spatialreferencing
    support.declare(runtime, ITEM_PROTOTYPES)


def call(entry, obj, argument=0):
    return support.call_item(runtime, entry, obj, argument)


def read(obj):
    buffer = ctypes.create_string_buffer(1 << 14)
    try:
        length = runtime.standin_read_items(2, obj, b"5AAC0041", ITER, buffer, len(buffer))
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)
    return buffer.raw[:length].decode()


class AxisTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructor_and_properties(self):
        D = srs.AxisDirection
        for direction, tests in ((D.NORTH, (False, True, False, False)), (D.WEST, (True, False, False, False)),
                                 (D.DOWN, (False, False, True, False)), (D.OTHER, (False, False, False, True))):
            with self.subTest(direction=direction):
                runtime.standin_journal_clear()
                axis = srs.Axis("Lat", direction)
                self.assertEqual(calls_to(AXIS), ['ctor_000_Axis("Lat", %d)' % direction])
                h = handle_of(axis)
                name, read = axis.name, axis.direction
                self.assertEqual(name, "Lat")
                self.assertIs(read, direction)
                self.assertEqual((axis.is_east_west_axis, axis.is_north_south_axis, axis.is_up_down_axis,
                                  axis.is_other_axis), tests)
                self.assertEqual(calls_to(AXIS), [
                    "%s(%d)" % (d, h) for d in ("get_Name", "get_Direction", "get_IsEastWestAxis",
                                                "get_IsNorthSouthAxis", "get_IsUpDownAxis", "get_IsOtherAxis")])

    def test_keywords_and_a_null_name(self):
        axis = srs.Axis(direction=srs.AxisDirection.UP, name=None)
        self.assertEqual(calls_to(AXIS), ["ctor_000_Axis(null, 5)"])
        self.assertEqual(axis.name, "")  # what the stand-in builds for a null string

    def test_argument_errors_of_the_single_overload(self):
        for args, kwargs, text in ((("a", 1), {}, "can't build AxisDirection value from 'int'"),
                                   ((1, srs.AxisDirection.UP), {}, "can't build String from 'int'"),
                                   (("a",), {}, None), ((), {"name": "a", "direction": srs.AxisDirection.UP,
                                                             "unit": None}, None)):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    srs.Axis(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)
                if text:
                    self.assertEqual(str(caught.exception), text)
        self.assertEqual(journal(), [])
        axis = srs.Axis("a", srs.AxisDirection.UP)
        for name in ("name", "direction", "is_up_down_axis"):
            with self.assertRaises(AttributeError):
                setattr(axis, name, None)

    def test_constructor_raising(self):
        runtime.standin_set_raise(AXIS.encode(), b"ctor_000_Axis", b"System.ArgumentException", b"no axis")
        with self.assertRaises(RuntimeError) as caught:
            srs.Axis("a", srs.AxisDirection.UP)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): no axis")

    def test_converter_through_a_record_setter(self):
        record = srs.GeocentricSpatialReferenceSystemParameters()
        axis = srs.Axis("X", srs.AxisDirection.OTHER)
        record.x_axis = axis
        back = record.x_axis
        self.assertIs(type(back), srs.Axis)
        self.assertIsNot(back, axis)
        self.assertEqual(back.name, "X")
        record.x_axis = None
        self.assertIsNone(record.x_axis)
        unit = srs.Unit.meter
        runtime.standin_journal_clear()
        for value, name in ((unit, MODULE + ".Unit"), ("X", "str"), (srs.AxisDirection.UP, "AxisDirection")):
            with self.assertRaises(TypeError) as caught:
                record.y_axis = value
            self.assertEqual(str(caught.exception), "can't build Axis value from '%s'" % name)
        self.assertEqual(calls_to(AXIS), ["btp_IsAssignable(%d)" % handle_of(unit)])


class AxisItemsTest(support.HandleBalance):
    """Python containers of Axis as the .NET side reads and changes them."""

    def test_a_list_of_axes_is_read_by_the_axis_converter(self):
        axes = [srs.Axis("E", srs.AxisDirection.EAST), None, srs.Axis("N", srs.AxisDirection.NORTH)]
        self.assertEqual(read(axes), "iter[object:%s,null,object:%s]" % (AXIS_NET, AXIS_NET))
        self.assertEqual(read([]), "iter[]")

    def test_an_item_that_is_no_axis_ends_the_reading(self):
        for item, name in ((srs.Unit.meter, MODULE + ".Unit"), (3, "int")):
            with self.subTest(item=name):
                self.assertEqual(read([srs.Axis("E", srs.AxisDirection.EAST), item]),
                                 "TypeError: can't build Axis value from '%s'" % name)

    def new_axis_handle(self, name, direction):
        """A handle of a new .NET axis that nothing owns: the callbacks take
        the handles they are given over."""
        handle = runtime.standin_new_object(AXIS_NET.encode())
        runtime.standin_set_property_str(handle, b"Name", name.encode())
        runtime.standin_set_property_int(handle, b"Direction", direction)
        return handle

    def test_append_wraps_the_net_axis(self):
        items = []
        self.assertEqual(call(APPEND_AXIS, items, self.new_axis_handle("Up", 5)), (0, ""))
        self.assertEqual(len(items), 1)
        self.assertIs(type(items[0]), srs.Axis)
        self.assertEqual((items[0].name, items[0].direction), ("Up", srs.AxisDirection.UP))
        del items[:]

    def test_contains_compares_the_items_with_the_wrapped_axis(self):
        seen = []

        class Probe(object):
            def __init__(self, answer):
                self.answer = answer

            def __eq__(self, other):
                seen.append((type(other).__name__, other.name))
                return self.answer

            __hash__ = object.__hash__

        for items, found in (([Probe(False), Probe(True)], 1), (iter([Probe(False)]), 0), ([], 0)):
            del seen[:]
            self.assertEqual(call(CONTAINS_AXIS, items, self.new_axis_handle("E", 3)), (found, ""))
            self.assertTrue(all(entry == ("Axis", "E") for entry in seen), seen)
        # Two wrappers of different .NET axes are not equal, whatever their values.
        self.assertEqual(call(CONTAINS_AXIS, [srs.Axis("E", srs.AxisDirection.EAST)],
                              self.new_axis_handle("E", 3)), (0, ""))


class AxisListRecordTest(support.HandleBalance):
    """The list record at the table's entry of Python lists of Axis, each of
    its four callbacks called through the table as .NET calls it.  A null
    handle is the axis None; a real handle becomes a new Axis."""

    def record(self, member, obj, handle=0, index=0):
        return support.call_list_record(runtime, member, obj, handle, index)

    def new_axis_handle(self, name):
        handle = runtime.standin_new_object(AXIS_NET.encode())
        runtime.standin_set_property_str(handle, b"Name", name.encode())
        return handle

    def test_the_record_begins_with_the_append_the_entry_reads_as(self):
        items = [1]
        self.assertEqual(self.record(support.LIST_APPEND, items), (0, ""))
        self.assertEqual(call(APPEND_AXIS, items, 0), (0, ""))
        self.assertEqual(items, [1, None, None])

    def test_insert_clamps_the_index_as_list_insert_does(self):
        for index, expected in ((100, [1, 2, None]), (2, [1, 2, None]), (0, [None, 1, 2]), (1, [1, None, 2]),
                                (-1, [1, None, 2]), (-2, [None, 1, 2]), (-100, [None, 1, 2]),
                                (-2 ** 31, [None, 1, 2]), (2 ** 31 - 1, [1, 2, None])):
            with self.subTest(index=index):
                items = [1, 2]
                self.assertEqual(self.record(support.LIST_INSERT, items, index=index), (0, ""))
                self.assertEqual(items, expected)
        items = []
        self.assertEqual(self.record(support.LIST_INSERT, items, self.new_axis_handle("Up"), 7), (0, ""))
        self.assertEqual([(type(a), a.name) for a in items], [(srs.Axis, "Up")])
        del items[:]

    def test_remove_and_contains_call_the_lists_own_methods(self):
        cases = (
            # member, list, its contents afterwards, result
            (support.LIST_REMOVE, [1, None, 2], [1, 2], 1),
            (support.LIST_REMOVE, [None, 3, None], [3, None], 1),
            (support.LIST_REMOVE, [1, 2], [1, 2], 0),
            (support.LIST_REMOVE, [], [], 0),
            (support.LIST_CONTAINS, [None, 1], [None, 1], 1),
            (support.LIST_CONTAINS, [1, 2, None], [1, 2, None], 1),
            (support.LIST_CONTAINS, [1, 2], [1, 2], 0),
            (support.LIST_CONTAINS, [], [], 0),
        )
        for member, items, after, result in cases:
            with self.subTest(member=member, items=items):
                # Not found leaves no error: ctypes would raise one.
                self.assertEqual(self.record(member, items), (result, ""))
                self.assertEqual(items, after)

    def test_a_subclass_answers_through_its_own_methods(self):
        calls = []

        class Axes(list):
            def remove(self, value):
                calls.append(("remove", value))
                raise self.error

            def index(self, value):
                calls.append(("index", value))
                raise self.error

        for error, result, text in ((ValueError("absent"), 0, ""), (KeyError("k"), -1, "KeyError: 'k'"),
                                    (TypeError("no"), -1, "TypeError: no")):
            for member, name in ((support.LIST_REMOVE, "remove"), (support.LIST_CONTAINS, "index")):
                with self.subTest(error=error, member=name):
                    del calls[:]
                    items = Axes([None])
                    items.error = error
                    self.assertEqual(self.record(member, items), (result, text))
                    self.assertEqual(calls, [(name, None)])
                    self.assertEqual(items, [None])

    def test_the_handle_is_wrapped_as_an_axis_and_released(self):
        seen = []

        class Probe(object):
            def __eq__(self, other):
                seen.append((type(other).__name__, other.name))
                return True

            __hash__ = object.__hash__

        for member, after in ((support.LIST_REMOVE, 0), (support.LIST_CONTAINS, 1)):
            with self.subTest(member=member):
                del seen[:]
                items = [Probe()]
                live = runtime.standin_live_handles()
                self.assertEqual(self.record(member, items, self.new_axis_handle("E")), (1, ""))
                self.assertEqual(seen, [("Axis", "E")])
                self.assertEqual(len(items), after)
                self.assertEqual(runtime.standin_live_handles(), live)

    def test_an_object_that_is_no_list(self):
        self.assertEqual(self.record(support.LIST_INSERT, (1,))[0], -1)
        self.assertEqual(self.record(support.LIST_REMOVE, (1,)),
                         (-1, "AttributeError: 'tuple' object has no attribute 'remove'"))
        self.assertEqual(self.record(support.LIST_CONTAINS, (None,)), (1, ""))

    def test_only_the_append_entry_has_a_record(self):
        for entry, member in ((ITER_AXIS, support.LIST_INSERT), (CONTAINS_AXIS, support.LIST_CONTAINS),
                              (support.AXIS_LIST_ENTRY, 4)):
            with self.subTest(entry=entry, member=member):
                result, text = support.call_list_record(runtime, member, [], entry=entry)
                self.assertIn("System.ArgumentOutOfRangeException", text)


FRESH = r"""
import ctypes
import velmora.terrik
import support
s = velmora.terrik.spatialreferencing
rt = support.declare(support.standin_runtime(), support.ITEM_PROTOTYPES)

def call(entry, obj, argument=0):
    buffer = ctypes.create_string_buffer(1 << 12)
    try:
        rt.standin_call_item(entry, obj, argument, buffer, len(buffer))
    except Exception as error:
        return "%d %s: %s" % (rt.standin_item_result(), type(error).__name__, error)
    return "no error"

def read(obj):
    buffer = ctypes.create_string_buffer(1 << 12)
    try:
        rt.standin_read_items(2, obj, b"5AAC0041", 1, buffer, len(buffer))
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)
    return "no error"

def record(member, obj, handle, index=0):
    result, text = support.call_list_record(rt, member, obj, handle, index)
    return "%d %s" % (result, text)
"""


class FreshInterpreterTest(unittest.TestCase):

    def test_a_failed_axis_table_fails_the_class_and_the_callbacks(self):
        result = support.run_fresh(FRESH + textwrap.dedent("""
            for make in (lambda: s.Axis("a", s.AxisDirection.UP), lambda: s.Axis._type_of()):
                try:
                    make()
                except TypeError as error:
                    print("TypeError:", error)
            live = rt.standin_live_handles()
            items = []
            print(call(21, items, rt.standin_new_object(b"Velmora.Terrik.SpatialReferencing.Axis")), items)
            print(call(47, [None], rt.standin_new_object(b"Velmora.Terrik.SpatialReferencing.Axis")))
            for member in range(4):
                print(record(member, items, rt.standin_new_object(b"Velmora.Terrik.SpatialReferencing.Axis"), 0),
                      items)
            print(rt.standin_live_handles() == live)
            # A foreign wrapper read from a list asks the failed status too.
            print(read([s.Unit.meter]))
            print(read([None]))
            """), env={"VELMORA_STANDIN_MISSING": AXIS + "::get_IsOtherAxis"},
            cwd=os.path.dirname(os.path.abspath(support.__file__)))
        self.assertEqual(result.returncode, 0, result)
        message = MISSING_FORMAT % (AXIS, "get_IsOtherAxis")
        self.assertEqual(result.stdout.splitlines(), [
            "TypeError: " + message, "TypeError: " + message,
            "-1 TypeError: %s []" % message, "-1 TypeError: %s" % message] +
            ["-1 TypeError: %s []" % message] * 4 + ["True",
            "TypeError: " + message, "no error"], result)


if __name__ == "__main__":
    unittest.main()
