"""The read-only sequence that the MapInfo row and graphical-object file
classes share (the two file interfaces and the readers), one table over
every file class whose module is built: length, items and slices, the
index and repetition faults, concatenation, containment and the search
methods, iteration, the context manager, and the enumerator record."""
import sys
import unittest

import support
from support import calls_to, handle_of

terrik = mapinfo = mirrant = runtime = None

MAPINFO = "Velmora.Terrik.Common.Formats.MapInfo."
ROWS_LIST = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_3904285E"
ROWS_COLLECTION = "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_3904285E"
GRAPHICS_LIST = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_A7B36481"
DISPOSE = "Velmora.Plexor.Interop.ObjectHost::Dispose(%d)"


def setUpModule():
    global terrik, mapinfo, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    support.declare(runtime, support.GENERIC_PROTOTYPES)
    mapinfo = terrik.common.formats.mapinfo


def new_object(dotnet):
    return runtime.standin_new_object(dotnet.encode())


# ---------------------------------------------------------------------------
# The file classes.  Each maker answers (the sequence, the handle its
# elements are added to); each element kind how an element is made and
# recognised once it is read back.

def mid_reader():
    reader = mapinfo.interchangeformat.MidReader("a.mid", ",", "utf-8")
    return reader, handle_of(reader)


def rows_file():
    result = mapinfo.IDataRowsFile._cast_to(mid_reader()[0])
    assert result.status != 0
    return result.value, handle_of(result.value)


def dat_reader():
    reader = mapinfo.tabformat.DatReader.open_native("a.dat", "utf-8", None)
    return reader, handle_of(reader)


def mif_reader():
    reader = mapinfo.interchangeformat.MifReader("a.mif")
    return reader, handle_of(reader)


def map_reader():
    reader = mapinfo.tabformat.map.MapReader("a.map", "utf-8")
    return reader, handle_of(reader)


def graphics_file():
    result = mapinfo.IGraphcialObjectsFile._cast_to(mif_reader()[0])
    assert result.status != 0
    return result.value, handle_of(result.value)


class Rows(object):
    list_table = ROWS_LIST
    converter_text = "can't build IDataRow value from '%s'"

    @staticmethod
    def element_class():
        return mapinfo.IDataRow

    @staticmethod
    def make(number):
        # Any .NET object serves as a row; the stand-in's row number is its
        # property bag's.
        row = new_object(MAPINFO + "Datum")
        runtime.standin_set_property_int(row, b"RowNumber", number)
        return row

    @staticmethod
    def mark(element):
        return element.row_number


class Graphics(object):
    list_table = GRAPHICS_LIST
    converter_text = "can't build GraphicalObject value from '%s'"

    @staticmethod
    def element_class():
        return mapinfo.graphicalobjects.GraphicalObject

    @staticmethod
    def make(number):
        # A point, told apart by its symbol number (the property bag's).
        item = new_object(MAPINFO + "GraphicalObjects.Point")
        runtime.standin_set_property_int(item, b"SymbolId", number)
        return item

    @staticmethod
    def mark(element):
        return mapinfo.graphicalobjects.Point._cast_to(element).value.symbol_id


# The six file classes that share the protocol: (module below mapinfo,
# class name, maker, element kind).
FILE_CLASSES = (
    ("", "IDataRowsFile", rows_file, Rows),
    ("interchangeformat", "MidReader", mid_reader, Rows),
    ("tabformat", "DatReader", dat_reader, Rows),
    ("", "IGraphcialObjectsFile", graphics_file, Graphics),
    ("interchangeformat", "MifReader", mif_reader, Graphics),
    ("tabformat.map", "MapReader", map_reader, Graphics),
)


def file_class(where, name):
    module = mapinfo
    for part in where.split(".") if where else ():
        module = getattr(module, part)
    return getattr(module, name)


def file_classes():
    """(name, maker, element kind) of every file class."""
    return [(name, maker, kind) for _, name, maker, kind in FILE_CLASSES]


class SequenceCase(unittest.TestCase):

    def setUp(self):
        runtime.standin_journal_clear()

    def each(self, count=3):
        """For every file class: (name, sequence, element kind, the .NET
        elements in order), the sequence filled with `count` elements."""
        for name, maker, kind in file_classes():
            seq, handle = maker()
            elements = [kind.make(10 + i) for i in range(count)]
            for element in elements:
                self.assertEqual(runtime.standin_generic_add_object(handle, element), 0)
            for element in elements:
                runtime.standin_free_handle(element)
            runtime.standin_journal_clear()
            with self.subTest(cls=name):
                yield name, seq, kind


class ClassesTest(unittest.TestCase):

    def test_the_six_file_classes_are_sequences_of_their_kind(self):
        for where, name, maker, kind in FILE_CLASSES:
            with self.subTest(cls=name):
                cls = file_class(where, name)
                self.assertIsInstance(cls, type)
                for member in ("__len__", "__getitem__", "__contains__", "__iter__", "length"):
                    self.assertTrue(hasattr(cls, member), member)
                self.assertIs(type(maker()[0]), cls)
        self.assertIsInstance(mapinfo.graphicalobjects.GraphicalObject, type)


class LengthAndItemsTest(SequenceCase):

    def test_length_items_and_negative_positions(self):
        for name, seq, kind in self.each():
            self.assertEqual(len(seq), 3)
            self.assertEqual(seq.length, 3)
            self.assertTrue(seq)
            self.assertIs(type(seq[0]), kind.element_class())
            self.assertEqual([kind.mark(seq[i]) for i in (0, 1, 2, -1, -3)], [10, 11, 12, 12, 10])
            # Two reads of one position give two wrappers.
            self.assertIsNot(seq[0], seq[0])

    def test_an_index_still_negative_after_one_adjustment_goes_to_dotnet_unchanged(self):
        # The length is added once; what is still negative is .NET's to
        # refuse through the checked read, whose status 2 is the IndexError.
        for name, seq, kind in self.each():
            for index, handed in ((-4, -1), (-100, -97)):
                runtime.standin_journal_clear()
                with self.assertRaises(IndexError) as caught:
                    seq[index]
                self.assertEqual(str(caught.exception), "list index out of range")
                reads = [c for c in calls_to(kind.list_table) if c.startswith("SqGetItem")]
                self.assertEqual(len(reads), 1, reads)
                self.assertTrue(reads[0].startswith("SqGetItem(") and reads[0].endswith(", %d, ptr)" % handed), reads)

    def test_positions_beyond_the_machine_and_int32_ranges_and_wrong_keys(self):
        for name, seq, kind in self.each():
            with self.assertRaises(IndexError) as caught:
                seq[3]
            self.assertEqual(str(caught.exception), "list index out of range")
            with self.assertRaises(OverflowError) as caught:
                seq[2 ** 31]
            self.assertEqual(str(caught.exception), "the index (2147483648) is out of the INT32 range")
            runtime.standin_journal_clear()
            with self.assertRaises(IndexError):
                seq[2 ** 70]
            self.assertEqual([c for c in calls_to(kind.list_table) if c.startswith("SqGetItem")], [])
            with self.assertRaises(TypeError) as caught:
                seq["a"]
            self.assertEqual(str(caught.exception), "list indices must be integers or slices, not str")

    def test_no_assignment_or_deletion(self):
        for name, seq, kind in self.each(1):
            with self.assertRaises(TypeError):
                seq[0] = None
            with self.assertRaises(TypeError):
                del seq[0]

    def test_slices(self):
        for name, seq, kind in self.each(4):
            marks = lambda items: [kind.mark(item) for item in items]
            self.assertEqual(marks(seq[:]), [10, 11, 12, 13])
            self.assertEqual(marks(seq[::-1]), [13, 12, 11, 10])
            self.assertEqual(marks(seq[1:3]), [11, 12])
            self.assertEqual(marks(seq[-3::2]), [11, 13])
            self.assertEqual(seq[3:1], [])
            self.assertEqual(marks(seq.copy()), [10, 11, 12, 13])
            self.assertEqual(marks(reversed(seq)), [13, 12, 11, 10])
            self.assertEqual(marks(iter(seq)), [10, 11, 12, 13])

    def test_an_empty_file(self):
        for name, seq, kind in self.each(0):
            self.assertEqual(len(seq), 0)
            self.assertFalse(seq)
            with self.assertRaises(IndexError):
                seq[0]
            with self.assertRaises(IndexError):
                seq[-1]
            self.assertEqual((seq[:], seq.copy(), list(seq), seq * 3), ([], [], [], []))


class ArithmeticTest(SequenceCase):

    def test_repetition_shares_each_element_and_reads_it_once(self):
        for name, seq, kind in self.each():
            tripled = seq * 3
            self.assertEqual(len(tripled), 9)
            self.assertIs(tripled[0], tripled[3])
            self.assertIs(tripled[0], tripled[6])
            self.assertEqual([kind.mark(item) for item in tripled[:3]], [10, 11, 12])
            self.assertEqual(3 * seq, seq * 3)
            runtime.standin_journal_clear()
            self.assertEqual((seq * 0, seq * -2), ([], []))
            # Every element is still read, for both counts.
            reads = [c for c in calls_to(kind.list_table) if c.startswith("SqGetItemNoCheck")]
            self.assertEqual(len(reads), 6)

    def test_a_repetition_too_large_is_refused_before_allocating(self):
        for name, seq, kind in self.each():
            for count in (sys.maxsize // 2, sys.maxsize):
                with self.assertRaises(MemoryError):
                    seq * count
            # The same for a count that fits the machine size only just.
            with self.assertRaises((MemoryError, OverflowError)):
                seq * (sys.maxsize // 3 + 1)

    def test_concatenation_with_every_kind_of_operand(self):
        for name, seq, kind in self.each(2):
            marks = lambda items: [kind.mark(item) for item in items]
            joined = seq + [1, "x"]
            self.assertEqual(marks(joined[:2]), [10, 11])
            self.assertEqual(joined[2:], [1, "x"])
            self.assertEqual((seq + "ab")[2:], ["a", "b"])
            self.assertEqual((seq + {1: 2})[2:], [1])
            self.assertEqual((seq + (5,))[2:], [5])
            self.assertEqual((seq + range(2))[2:], [0, 1])
            runtime.standin_journal_clear()
            with self.assertRaises(ValueError) as caught:
                seq + 5
            self.assertEqual(str(caught.exception), "argument must be iterable or sequence")
            self.assertEqual([c for c in calls_to(kind.list_table) if c.startswith("SqGetItem")], [])
            copy = seq
            copy += [7]
            self.assertIs(type(copy), list)


class SearchTest(SequenceCase):

    def test_index_count_and_containment(self):
        for name, seq, kind in self.each():
            second = seq[1]
            self.assertEqual(seq.index(second), 1)
            self.assertEqual(seq.count(second), 1)
            self.assertTrue(seq.contains(second))
            self.assertIn(second, seq)
            self.assertFalse(None in seq)
            self.assertEqual(seq.count(None), 0)
            with self.assertRaises(ValueError) as caught:
                seq.index(None)
            self.assertEqual(str(caught.exception), "value is not in list")

    def test_index_bounds_and_arguments(self):
        for name, seq, kind in self.each():
            second = seq[1]
            runtime.standin_journal_clear()
            seq.index(second, 1)
            seq.index(second, -5, 3)
            index_calls = [c.split(",")[1:5] for c in calls_to(kind.list_table) if c.startswith("IndexBy")]
            self.assertEqual([[p.strip() for p in c] for c in index_calls],
                             [["1", "1", "0", "0"], ["1", "-5", "1", "3"]])
            for arguments, shown in (((2 ** 31,), 2147483648), ((0, -2 ** 31 - 1), -2147483649)):
                with self.assertRaises(OverflowError) as caught:
                    seq.index(second, *arguments)
                self.assertEqual(str(caught.exception), "the index (%d) is out of the INT32 range" % shown)
            with self.assertRaises(TypeError):
                seq.index(second, start=1)

    def test_wrong_elements_raise_the_converters_error(self):
        for name, seq, kind in self.each(1):
            for probe in (lambda: "x" in seq, lambda: seq.contains("x"), lambda: seq.count("x"),
                          lambda: seq.index("x")):
                with self.assertRaises(TypeError) as caught:
                    probe()
                self.assertEqual(str(caught.exception), kind.converter_text % "str")


class LifecycleTest(SequenceCase):

    def test_with_disposes_and_lets_the_error_pass(self):
        for name, seq, kind in self.each(1):
            handle = handle_of(seq)
            with self.assertRaises(KeyError):
                with seq as entered:
                    self.assertIs(entered, seq)
                    raise KeyError("k")
            self.assertIn(DISPOSE % handle, support.journal())

    def test_methods_head_the_method_table(self):
        for name, maker, kind in file_classes():
            with self.subTest(cls=name):
                cls = type(maker()[0])
                methods = [n for n, v in vars(cls).items() if type(v).__name__ == "method_descriptor"]
                self.assertEqual(methods[:6], ["index", "count", "copy", "contains", "__enter__", "__exit__"])
                self.assertIn("length", vars(cls))


if __name__ == "__main__":
    unittest.main()
