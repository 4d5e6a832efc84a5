"""The item callback table as the .NET side uses it: whole Python lists,
sequences and iterables read element by element by the stand-in's .NET side
through the entries of an element type, single entries called with chosen
indexes and handles, and the append and contains entries of Axis.

Entries are named by their place in the table, which is their identity for
the .NET side.  Failure scenarios run in a fresh interpreter."""
import ctypes
import gc
import io
import os
import sys
import textwrap
import unittest
import weakref

import support

rt = None

# Table entries, by index.
LIST_COORDINATE, ITER_COORDINATE = 0, 1
LIST_XMLNAME = 6
LIST_IGEOMETRY = 10
ITER_IPOINT, ITER_POINT = 12, 13
ITER_MEASUREMENT = 19
APPEND_AXIS = 21
LIST_LIST_COORDINATE = 26
LIST_DOUBLE, ITER_DOUBLE = 27, 28
LIST_INT32, LIST_STREAM, LIST_OBJECT, LIST_SINGLE, LIST_STRING = 29, 30, 31, 32, 33
SEQ_COORDINATE, SEQ_COLUMN = 34, 36
CONTAINS_AXIS = 47
SEQ_LIST_COORDINATE, SEQ_DOUBLE, SEQ_INT32, SEQ_STREAM, SEQ_OBJECT, SEQ_SINGLE, SEQ_STRING = range(49, 56)
ENTRIES = 56

# The reading forms of standin_read_items.
LIST, ITER, SEQ = 0, 1, 2

LISTS = 6  # the ListOps sub-table of the static callbacks

PROTOTYPES = support.ITEM_PROTOTYPES + (
    ("standin_static_table", ctypes.c_void_p, []),
    ("standin_item_table", ctypes.c_void_p, []),
)

# The same declarations and helpers in a fresh interpreter.
FRESH_PRELUDE = r"""
import ctypes, gc, io, sys, weakref
import velmora.terrik
import support
rt = support.declare(support.standin_runtime(), support.ITEM_PROTOTYPES)

def error_text(error):
    return "%s: %s" % (type(error).__name__, error)

def call(entry, obj, argument=0):
    return support.call_item(rt, entry, obj, argument)

def read(kind, obj, code, form):
    buffer = ctypes.create_string_buffer(1 << 16)
    try:
        length = rt.standin_read_items(kind, obj, code.encode(), form, buffer, len(buffer))
    except Exception as error:
        return error_text(error)
    return buffer.raw[:length].decode()
"""


def setUpModule():
    global rt
    import velmora.terrik  # noqa: F401  (starts the host and hands the tables over)
    rt = support.declare(support.standin_runtime(), PROTOTYPES)


def call(entry, obj, argument=0):
    """Calls one entry: (result, text of the converted form, or of the error)."""
    return support.call_item(rt, entry, obj, argument)


def read(kind, obj, code, form):
    buffer = ctypes.create_string_buffer(1 << 16)
    length = rt.standin_read_items(kind, obj, code.encode(), form, buffer, len(buffer))
    return buffer.raw[:length].decode()


def run_scenario(test, body, env=None):
    """Runs the prelude and `body` in a fresh interpreter; what it printed,
    one entry per line.  The child must exit normally."""
    result = support.run_fresh(FRESH_PRELUDE + textwrap.dedent(body), env=env, cwd=support_dir())
    test.assertEqual(result.returncode, 0, result)
    return result.stdout.splitlines()


def support_dir():
    return os.path.dirname(os.path.abspath(support.__file__))


class Probe(object):
    """An item whose comparison with anything is recorded, answering
    `answer` (an exception is raised)."""

    def __init__(self, name, answer, log):
        self.name, self.answer, self.log = name, answer, log

    def __eq__(self, other):
        self.log.append(self.name)
        if isinstance(self.answer, BaseException):
            raise self.answer
        return self.answer

    __hash__ = object.__hash__


class TableTest(unittest.TestCase):
    def test_56_cells_then_null_and_the_object_list_reader_is_listops_entry_0(self):
        pointer = ctypes.c_void_p
        entries = list((pointer * (ENTRIES + 1)).from_address(rt.standin_item_table()))
        self.assertIsNone(entries[ENTRIES])
        self.assertEqual(len(set(entries[:ENTRIES])), ENTRIES, "each entry has a cell of its own")
        cells = [pointer.from_address(entry).value for entry in entries[:ENTRIES]]
        self.assertTrue(all(cells), cells)
        list_ops = pointer.from_address(rt.standin_static_table() + LISTS * ctypes.sizeof(pointer)).value
        self.assertEqual(cells[LIST_OBJECT], pointer.from_address(list_ops).value)

    def test_the_axis_list_entry_is_a_record_of_four_callbacks_append_first(self):
        pointer = ctypes.c_void_p
        entries = list((pointer * (ENTRIES + 1)).from_address(rt.standin_item_table()))
        record = list((pointer * 4).from_address(entries[APPEND_AXIS]))
        self.assertTrue(all(record), record)
        self.assertEqual(len(set(record)), 4, "append, insert, remove and contains are four callbacks")
        # Read as a cell, the entry gives its append.
        self.assertEqual(pointer.from_address(entries[APPEND_AXIS]).value, record[0])
        # The list record's contains is not the iterable's contains entry.
        self.assertNotEqual(record[3], pointer.from_address(entries[CONTAINS_AXIS]).value)


class ListReaderTest(unittest.TestCase):
    """A list read by index, each item converted by its element's
    converter and lent (no reference passes)."""

    def test_scalar_elements(self):
        cases = [
            ("1BA766B5", [1.5, 2, -3.25], "list[float:1.5,float:2,float:-3.25]"),
            ("A4A29720", [0, -2147483648, 2147483647], "list[int32:0,int32:-2147483648,int32:2147483647]"),
            ("FCB07591", [0.1, 1e300], "list[float:0.10000000149011612,float:inf]"),
            ("CBE911FC", ["a", None, "\u00e9\U0001f600"], "list[str:a,null,str:\u00e9\U0001f600]"),
            ("F372CE9B", [7, "x", None, 2.5], "list[int32:7,str:x,null,float:2.5]"),
            ("D28651D3", [io.BytesIO(), None], "list[{2,python},{0,null}]"),
        ]
        for code, items, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(read(2, items, code, LIST), expected)

    def test_none_of_class_and_interface_elements_is_the_null_handle(self):
        self.assertEqual(read(2, [None, None], "7781FAA9", LIST), "list[null,null]")
        self.assertEqual(read(2, [None], "A2577A3F", LIST), "list[{0,null}]")

    def test_nested_list_elements_are_lists_sequences_or_none(self):
        self.assertEqual(read(2, [[], (), None], "9DFEBCC6", LIST), "list[{2,list[]},{3,seq[]},{0,null}]")

    def test_bound_classes_by_their_own_converters(self):
        from velmora.terrik import common, geometries
        coordinate, point = common.Coordinate(1, 2), geometries.Point(1, 2)
        value = "{1,value:Velmora.Terrik.Common.Coordinate}"
        cases = [
            ("62BB5C86", [coordinate, coordinate], "list[%s,%s]" % (value, value)),
            ("A2577A3F", [point, None], "list[{0,object:Velmora.Terrik.Geometries.Point},{0,null}]"),
            ("9DFEBCC6", [[coordinate], (coordinate,), None],
             "list[{2,list[%s]},{3,seq[%s]},{0,null}]" % (value, value)),
        ]
        for code, items, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(read(2, items, code, LIST), expected)
        self.assertEqual(read(3, (coordinate,), "62BB5C86", SEQ), "seq[%s]" % value)
        self.assertEqual(read(2, [point, None], "458F1F42", ITER),
                         "iter[object:Velmora.Terrik.Geometries.Point,null]")
        self.assertEqual(read(2, [point], "D47525FD", ITER), "iter[{0,object:Velmora.Terrik.Geometries.Point}]")

    def test_lists_of_columns_are_read_with_the_sequence_reader(self):
        # Column has an iterator step and a sequence item reader, no list
        # item reader: a list of columns is read as the sequence it is.
        import velmora.terrik
        mapinfo = velmora.terrik.common.formats.mapinfo
        column = mapinfo.Column()
        value = "{1,value:Velmora.Terrik.Common.Formats.MapInfo.Column}"
        self.assertEqual(read(2, [column, column], "049D6E78", SEQ), "seq[%s,%s]" % (value, value))
        self.assertEqual(read(3, (column,), "049D6E78", SEQ), "seq[%s]" % value)
        self.assertEqual(call(SEQ_COLUMN, [column], 0), (0, value))
        self.assertEqual(call(SEQ_COLUMN, [column], -1), (0, value))
        self.assertEqual(call(SEQ_COLUMN, [column], 1)[0], -2)
        for item, shown in ((None, "NoneType"), (1, "int"), (mapinfo.Datum(), mapinfo.__name__ + ".Datum")):
            with self.subTest(item=shown):
                self.assertEqual(call(SEQ_COLUMN, [item], 0),
                                 (-1, "TypeError: can't build Column value from '%s'" % shown))
        with self.assertRaises(Exception) as caught:
            read(2, [column], "049D6E78", LIST)
        self.assertIn("No list item callback for the element code 049D6E78.", str(caught.exception))

    def test_no_reference_passes(self):
        text = "a string no one else holds" + str(id(self))
        items = [text, text]
        before = sys.getrefcount(text)
        self.assertEqual(read(2, items, "CBE911FC", LIST), "list[str:%s,str:%s]" % (text, text))
        self.assertEqual(sys.getrefcount(text), before)

    def test_an_index_is_never_counted_from_the_end(self):
        self.assertEqual(call(LIST_INT32, [10, 20, 30], 2), (0, "int32:30"))


class IteratorStepTest(unittest.TestCase):
    def test_elements_then_the_end(self):
        self.assertEqual(read(2, [1.5, 2], "1BA766B5", ITER), "iter[float:1.5,float:2]")
        self.assertEqual(read(4, {0.5: "a"}, "1BA766B5", ITER), "len=1:iter[float:0.5]")
        self.assertEqual(read(2, (x for x in [None]), "D47525FD", ITER), "iter[{0,null}]")

    def test_the_reference_goes_to_dotnet_which_releases_it(self):
        value, inner = float("1.25"), []
        before = sys.getrefcount(value), sys.getrefcount(inner)
        self.assertEqual(read(2, [value, value], "1BA766B5", ITER), "iter[float:1.25,float:1.25]")
        self.assertEqual(read(2, [inner], "9DFEBCC6", ITER), "iter[{2,list[]}]")
        self.assertEqual(call(ITER_DOUBLE, iter([value])), (0, "float:1.25"))
        self.assertEqual((sys.getrefcount(value), sys.getrefcount(inner)), before)

    def test_exhausted_iterator_is_the_end_every_time(self):
        iterator = iter([2.5])
        self.assertEqual(call(ITER_DOUBLE, iterator), (0, "float:2.5"))
        self.assertEqual(call(ITER_DOUBLE, iterator), (1, ""))
        self.assertEqual(call(ITER_DOUBLE, iterator), (1, ""))


class SequenceReaderTest(unittest.TestCase):
    def test_items_by_index_counted_from_the_end_when_negative(self):
        self.assertEqual(read(3, (1.0, 2.5), "1BA766B5", SEQ), "seq[float:1,float:2.5]")
        self.assertEqual(read(3, range(3), "A4A29720", SEQ), "seq[int32:0,int32:1,int32:2]")
        self.assertEqual(call(SEQ_INT32, (10, 20, 30), -1), (0, "int32:30"))
        self.assertEqual(call(SEQ_STRING, "abc", -3), (0, "str:a"))

    def test_items_made_on_demand_live_while_dotnet_reads_them(self):
        # A range makes each item for the read; its reference is .NET's.
        self.assertEqual(read(3, range(2 ** 40, 2 ** 40 + 2), "F372CE9B", SEQ),
                         "seq[int64:1099511627776,int64:1099511627777]")

    def test_nested_lists_read_as_their_element_code(self):
        self.assertEqual(call(SEQ_LIST_COORDINATE, ([], None), 0), (0, "{2,list[]}"))


class AppendTest(support.HandleBalance):
    def test_null_handle_appends_none_and_the_result_is_not_the_length(self):
        items = [1, 2, 3]
        self.assertEqual(call(APPEND_AXIS, items, 0), (0, ""))
        self.assertEqual(items, [1, 2, 3, None])

    def test_list_subclass_grows(self):
        class Items(list):
            pass

        items = Items()
        self.assertEqual(call(APPEND_AXIS, items, 0), (0, ""))
        self.assertEqual(items, [None])


class ContainsTest(unittest.TestCase):
    """With the null handle the axis is None: the items compare with None."""

    def test_found_after_the_equal_item_and_nothing_compared_after_it(self):
        log = []
        items = [Probe("a", False, log), Probe("b", True, log), Probe("c", ValueError("never"), log)]
        self.assertEqual(call(CONTAINS_AXIS, items, 0), (1, ""))
        self.assertEqual(log, ["a", "b"])

    def test_not_found_and_empty(self):
        log = []
        self.assertEqual(call(CONTAINS_AXIS, [Probe("a", False, log)], 0), (0, ""))
        self.assertEqual(call(CONTAINS_AXIS, [], 0), (0, ""))
        self.assertEqual(call(CONTAINS_AXIS, (x for x in ()), 0), (0, ""))

    def test_the_axis_itself_is_equal_without_a_comparison(self):
        log = []
        self.assertEqual(call(CONTAINS_AXIS, [Probe("a", False, log), None], 0), (1, ""))
        self.assertEqual(log, ["a"])

    @support.standin_only("journal")
    def test_each_item_is_the_left_operand_of_its_comparison_with_the_axis(self):
        # Wrappers compare through .NET, asked on the left operand's handle:
        # the journal shows whose Equals ran.
        import velmora.terrik as terrik
        runtime = support.class_runtime()
        journal = support.Journal(runtime)
        point, coordinate = terrik.geometries.Point(1.0, 2.0), terrik.common.Coordinate(1.0, 2.0)
        point_handle, coordinate_handle = journal.handle_of(point), journal.handle_of(coordinate)
        axis = rt.standin_new_object(b"System.Object")
        runtime.standin_journal_clear()
        self.assertEqual(call(CONTAINS_AXIS, [point, coordinate], axis), (0, ""))
        self.assertEqual(journal.entries(), [
            "Velmora.Plexor.Interop.ObjectHost::IsEqualsOfObj(%d, {0,%d})" % (point_handle, axis),
            "Velmora.Plexor.Interop.ObjectHost::IsEqualsOfStc(%d, {0,%d})" % (coordinate_handle, axis),
            # the axis wrapper goes with the walk
            "Velmora.Plexor.Interop.ExchangeHost::FreeInstance(%d)" % axis,
        ])

    def test_no_reference_is_left_behind(self):
        class Iterator(object):
            def __init__(self, items):
                self.items = list(items)

            def __iter__(self):
                return self

            def __next__(self):
                if not self.items:
                    raise StopIteration
                return self.items.pop(0)

        class Walked(object):
            def __iter__(self):
                iterator = Iterator([item, Probe("b", False, log)])
                seen.append(weakref.ref(iterator))
                return iterator

        log, seen = [], []
        item = Probe("a", False, log)
        before = sys.getrefcount(item)
        self.assertEqual(call(CONTAINS_AXIS, Walked(), 0), (0, ""))
        self.assertEqual(log, ["a", "b"])
        self.assertEqual(sys.getrefcount(item), before)
        gc.collect()
        self.assertIsNone(seen[0]())


class FailureTest(unittest.TestCase):
    """The error codes of the entries, each with its error left pending."""

    def test_list_readers_out_of_range_and_not_a_list(self):
        lines = run_scenario(self, """
            for index in (-1, 3):
                print(call(29, [1, 2, 3], index))
            print(call(29, [], 0))
            print(call(0, [], 0))
            result, text = call(29, (1, 2), 0)
            print(result, text.split(":")[0], text.endswith("bad argument to internal function"))
        """)
        self.assertEqual(lines, [
            "(-2, 'IndexError: list index out of range')",
            "(-2, 'IndexError: list index out of range')",
            "(-2, 'IndexError: list index out of range')",
            "(-2, 'IndexError: list index out of range')",
            "-1 SystemError True",
        ])

    def test_wrong_typed_items_and_none_for_a_value_type(self):
        lines = run_scenario(self, """
            print(call(6, [1], 0))
            print(call(29, [1.5], 0))
            print(call(27, ["1"], 0))
            print(call(33, [b"x"], 0))
            print(call(30, [3], 0))
            print(call(0, [None], 0))
            print(call(36, (None,), 0))
            print(call(10, [3], 0))
        """)
        self.assertEqual(lines, [
            "(-1, \"TypeError: can't build XmlName value from 'int'\")",
            "(-1, \"TypeError: integer argument expected, got 'float'\")",
            "(-1, \"TypeError: numeric argument expected, got 'str'\")",
            "(-1, \"TypeError: can't build String from 'bytes'\")",
            "(-1, \"TypeError: can't build Stream from 'int'\")",
            "(-1, \"TypeError: can't build Coordinate value from 'NoneType'\")",
            "(-1, \"TypeError: can't build Column value from 'NoneType'\")",
            "(-1, \"TypeError: can't build IGeometry value from 'int'\")",
        ])

    def test_nested_lists_refuse_what_is_no_sized_sequence(self):
        lines = run_scenario(self, """
            from velmora.terrik import common, geometries
            for item in ((x for x in ()), {}, set(), common.Coordinate(1, 2)):
                print(call(26, [item], 0))
            # A string is a sized sequence: its items fail as Coordinates.
            print(read(2, ["ab"], "9DFEBCC6", 0))
            # Another reference wrapper is asked through the list table,
            # whose readiness fails here at its first delegate.
            result, text = call(26, [geometries.Point(1, 2)], 0)
            print(result, "SiApiList_62BB5C86" in text, "'SqLength'" in text, text.split(":")[0])
            # A wrapper that is no Coordinate, asked through its class.
            print(call(0, [geometries.Point(1, 2)], 0))
        """, env={"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiList_62BB5C86::SqLength"})
        self.assertEqual(lines, [
            "(-1, \"TypeError: can't build List value from 'generator'\")",
            "(-1, \"TypeError: can't build List value from 'dict'\")",
            "(-1, \"TypeError: can't build List value from 'set'\")",
            "(-1, \"TypeError: can't build List value from 'velmora.terrik.common.Coordinate'\")",
            "TypeError: can't build Coordinate value from 'str'",
            "-1 True True TypeError",
            "(-1, \"TypeError: can't build Coordinate value from 'velmora.terrik.geometries.Point'\")",
        ])

    def test_iterator_steps(self):
        lines = run_scenario(self, """
            def raising():
                yield 1.5
                raise ValueError("boom")

            iterator = raising()
            print(call(28, iterator))
            print(call(28, iterator))
            print(call(28, iterator))

            class Item(object):
                pass

            made = []

            def make():
                item = Item()
                made.append(weakref.ref(item))
                return item

            iterator = (make() for _ in range(2))
            print(call(13, iterator), made[0]() is None)
            print(call(28, [1.0]))
        """)
        self.assertEqual(lines, [
            "(0, 'float:1.5')",
            "(2, 'ValueError: boom')",
            "(1, '')",
            "(2, \"TypeError: can't build Point value from 'Item'\") True",
            "(2, \"TypeError: No iterator in 'list'\")",
        ])

    def test_sequence_readers(self):
        lines = run_scenario(self, """
            print(call(51, (10, 20, 30), 3))
            print(call(51, (10, 20, 30), -4))
            print(call(51, 5, 0))

            class Item(object):
                pass

            class Made(object):
                def __len__(self):
                    return 1
                def __getitem__(self, index):
                    if index:
                        raise IndexError(index)
                    item = Item()
                    made.append(weakref.ref(item))
                    return item

            made = []
            print(call(50, Made(), 0), made[0]() is None)
            print(call(34, [None], 0))
        """)
        self.assertEqual(lines, [
            "(-2, 'IndexError: tuple index out of range')",
            "(-2, 'IndexError: tuple index out of range')",
            "(-1, \"TypeError: 'int' object does not support indexing\")",
            "(-1, \"TypeError: numeric argument expected, got 'Item'\") True",
            "(-1, \"TypeError: can't build Coordinate value from 'NoneType'\")",
        ])

    def test_append_and_contains_wrap_the_handle_as_an_axis(self):
        lines = run_scenario(self, """
            live = rt.standin_live_handles()
            items = []
            handle = rt.standin_new_object(b"System.Object")
            print(call(21, items, handle), [type(item).__name__ for item in items],
                  rt.standin_live_handles() == live + 1)
            del items[:]
            print(rt.standin_live_handles() == live)
            handle = rt.standin_new_object(b"System.Object")
            print(call(47, [None], handle), rt.standin_live_handles() == live)
            # Not a list: the interpreter's internal-argument error.
            result, text = call(21, (), 0)
            print(result, text.split(":")[0], text.endswith("bad argument to internal function"))
        """)
        self.assertEqual(lines, [
            "(0, '') ['Axis'] True",
            "True",
            "(0, '') True",
            "-1 SystemError True",
        ])

    def test_contains_failures_release_what_they_took(self):
        lines = run_scenario(self, """
            print(call(47, 5, 0))

            class Probe(object):
                def __init__(self, answer, log):
                    self.answer, self.log = answer, log
                def __eq__(self, other):
                    self.log.append(self.answer)
                    if self.answer is KeyError:
                        raise KeyError("k")
                    return self.answer
                __hash__ = object.__hash__

            log = []
            first, second, third = Probe(False, log), Probe(KeyError, log), Probe(True, log)
            counts = [sys.getrefcount(p) for p in (first, second, third)]
            print(call(47, [first, second, third], 0), len(log))
            print([sys.getrefcount(p) for p in (first, second, third)] == counts)

            def failing():
                yield Probe(False, log)
                raise LookupError("iteration")
            print(call(47, failing(), 0))
        """)
        self.assertEqual(lines, [
            "(-1, \"TypeError: 'int' object is not iterable\")",
            "(-1, \"KeyError: 'k'\") 2",
            "True",
            "(-1, 'LookupError: iteration')",
        ])

    def test_an_item_its_conversion_removes_from_the_list_is_not_lent(self):
        # Converting a stream item asks isinstance, which reads __class__:
        # here that empties the list.  The item must survive the
        # conversion, and one that nothing holds afterwards is refused.
        lines = run_scenario(self, """
            class Emptying(object):
                @property
                def __class__(self):
                    del items[:]
                    return io.BytesIO

            for kept_elsewhere in (False, True):
                items = [Emptying()]
                keep = items[0] if kept_elsewhere else None
                print(call(30, items, 0), len(items))
        """)
        self.assertEqual(lines, [
            "(-1, 'RuntimeError: list item 0 is not kept alive by its list, so it cannot be lent') 0",
            "(0, '{2,python}') 0",
        ])


if __name__ == "__main__":
    unittest.main()
