"""The values of a raster cell (an indexer-only sequence of floats read
through the checked read, never from its pretend length), the per-band
readers, statistics with absent values, cell sizes, rectangles of cells and
the expression context value type."""
import unittest

import support
from support import calls_to, handle_of, overload_messages

terrik, interop, mirrant, runtime = support.package_modules()
raster = terrik.raster
generic_runtime = support.generic_runtime()

LAYER = "Velmora.Terrik.Raster.RasterLayer"
VALUES = "Velmora.Terrik.Raster.IRasterValues"
VALUES_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_IRasterV_5C19B3B2"
STATISTICS = "Velmora.Terrik.Raster.RasterStatistics"
CONTEXT_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_RasterEx_18951A8B"
RECT_TYPE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Raster.PxrCs_RasterRe_B5C5C4DE"
# A .NET class of cell values whose items the generic controls fill.
CELL_VALUES = "Velmora.Test.CellValuesOfBands"
runtime.standin_define_type.argtypes = [support.ctypes.c_char_p] * 3 + [support.ctypes.c_int32]
runtime.standin_define_type.restype = None
runtime.standin_define_type(CELL_VALUES.encode(), None,
                            b"Velmora.Terrik.Raster.IRasterValues,"
                            b"System.Collections.Generic.IReadOnlyCollection`1[1BA766B5]", 0)
# The stand-in enters the double code's collections on its first one.
generic_runtime.standin_free_handle(generic_runtime.standin_generic_new(b"1BA766B5", support.GENERIC_ARRAY))
NEGATIVE = "a negative index needs the length of the sequence, which this sequence does not report"


def wrapper_of(cls, type_name):
    return cls._reinterpret_obj(mirrant.Object(runtime.standin_new_object(type_name.encode())))


def cell_values(answers, *bands):
    """The values of a cell of a layer with these band values, as
    get_values hands them out."""
    layer = wrapper_of(raster.RasterLayer, LAYER)
    answers.queue(LAYER, "call_000_GetValues", "object", CELL_VALUES)
    values = layer.get_values(0, 0)
    handle = handle_of(values)
    for band in bands:
        assert generic_runtime.standin_generic_add_double(handle, band) == 0
    runtime.standin_journal_clear()
    return values, handle


def reads(handle):
    """The indexer reads journaled, as (delegate, index)."""
    found = []
    for entry in calls_to(VALUES_TYPE):
        name, _, rest = entry.partition("(")
        if name.startswith("btp_SqGetItem"):
            receiver, index = rest.rstrip(")").split(",")[:2]
            assert int(receiver) == handle
            found.append((name, int(index)))
    return found


class RasterValuesIndexingTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.values, self.handle = cell_values(self.answers, 1.0, 2.5, 7.0)

    def tearDown(self):
        del self.values
        super(RasterValuesIndexingTest, self).tearDown()

    def test_items_are_floats_and_iteration_stops_at_the_end(self):
        self.assertEqual(self.values[0], 1.0)
        self.assertIs(type(self.values[2]), float)
        self.assertEqual(list(self.values), [1.0, 2.5, 7.0])
        self.assertIn(2.5, self.values)
        self.assertNotIn(3.0, self.values)
        with self.assertRaises(IndexError) as caught:
            self.values[3]
        self.assertEqual(str(caught.exception), "list index out of range")
        with self.assertRaises(TypeError):
            len(self.values)

    def test_slices_read_up_to_the_end_through_the_checked_read(self):
        cases = [
            (slice(None), [1.0, 2.5, 7.0], [0, 1, 2, 3]),
            (slice(None, 5), [1.0, 2.5, 7.0], [0, 1, 2, 3]),
            (slice(1, None), [2.5, 7.0], [1, 2, 3]),
            (slice(0, 2), [1.0, 2.5], [0, 1]),
            (slice(None, None, 2), [1.0, 7.0], [0, 2, 4]),
            (slice(7, None), [], [7]),
            (slice(5, 2), [], []),
        ]
        for key, expected, checked in cases:
            with self.subTest(key=key):
                runtime.standin_journal_clear()
                self.assertEqual(self.values[key], expected)
                self.assertEqual(reads(self.handle), [("btp_SqGetItem", i) for i in checked])

    def test_a_backward_slice_proves_its_start_before_unchecked_reads(self):
        self.assertEqual(self.values[2::-1], [7.0, 2.5, 1.0])
        self.assertEqual(reads(self.handle), [("btp_SqGetItem", 2), ("btp_SqGetItemNoCheck", 1),
                                              ("btp_SqGetItemNoCheck", 0)])
        runtime.standin_journal_clear()
        with self.assertRaises(IndexError) as caught:
            self.values[5::-1]
        self.assertEqual(str(caught.exception), "a slice starting past the end needs the length of the sequence, "
                                                "which this sequence does not report")
        self.assertEqual(reads(self.handle), [("btp_SqGetItem", 5)])

    def test_negative_positions_need_the_length_and_read_nothing(self):
        for key in (-1, -2147483647, slice(-2, None), slice(None, -1), slice(None, None, -1)):
            with self.subTest(key=key):
                runtime.standin_journal_clear()
                with self.assertRaises(IndexError):
                    self.values[key]
                self.assertEqual(reads(self.handle), [])
        with self.assertRaises(IndexError) as caught:
            self.values[-1]
        self.assertEqual(str(caught.exception), NEGATIVE)

    def test_bad_keys(self):
        with self.assertRaises(OverflowError) as caught:
            self.values[2 ** 31]
        self.assertEqual(str(caught.exception), "the index (2147483648) is out of the INT32 range")
        with self.assertRaises(TypeError) as caught:
            self.values["0"]
        self.assertEqual(str(caught.exception), "list indices must be integers or slices, not str")
        with self.assertRaises(IndexError):
            self.values[2 ** 70]
        with self.assertRaises(ValueError):
            self.values[::0]
        self.assertEqual(reads(self.handle), [])

    def test_a_dotnet_error_in_a_read_fails_the_slice(self):
        runtime.standin_set_raise(VALUES_TYPE.encode(), b"btp_SqGetItem", b"System.ObjectDisposedException",
                                  b"gone")
        with self.assertRaises(RuntimeError) as caught:
            self.values[:]
        self.assertEqual(str(caught.exception), "Proxy error(System.ObjectDisposedException): gone")


class RasterValuesReadersTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)
        self.values, self.handle = cell_values(self.answers, 0.0)

    def tearDown(self):
        del self.values
        super(RasterValuesReadersTest, self).tearDown()

    def test_each_reader_converts_its_width(self):
        cases = [
            ("is_null", "call_000_IsNull", "bool", True, True),
            ("equals_no_data", "call_000_EqualsNoData", "bool", False, False),
            ("as_boolean", "call_000_AsBoolean", "bool", True, True),
            ("as_byte", "call_000_AsByte", "int", 255, 255),
            ("as_short", "call_000_AsShort", "int", -32768, -32768),
            ("as_integer", "call_000_AsInteger", "int", -2147483648, -2147483648),
            ("as_long", "call_000_AsLong", "int", 2 ** 62, 2 ** 62),
            ("as_float", "call_000_AsFloat", "double", 0.1, 0.10000000149011612),
            ("as_double", "call_000_AsDouble", "double", 0.1, 0.1),
            ("get_data_type", "call_000_GetDataType", "int", 7, raster.BandTypes.U_INTEGER),
        ]
        for name, delegate, kind, answer, expected in cases:
            with self.subTest(name=name):
                self.answers.queue(VALUES, delegate, kind, answer)
                got = getattr(self.values, name)(band_index=2)
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
                self.assertEqual(calls_to(VALUES_TYPE)[-1], "%s(%d, 2)" % (delegate, self.handle))

    def test_band_index_is_an_int32(self):
        with self.assertRaises(TypeError) as caught:
            self.values.as_double(True)
        self.assertEqual(str(caught.exception), "integer argument expected, got 'bool'")
        with self.assertRaises(OverflowError):
            self.values.as_double(2 ** 31)
        with self.assertRaises(TypeError):
            self.values.as_double()

    def test_data_type_without_a_member_raises(self):
        self.answers.queue(VALUES, "call_000_GetDataType", "int", 99)
        with self.assertRaises(ValueError):
            self.values.get_data_type(0)


class StatisticsAndShapesTest(support.HandleBalance):

    def setUp(self):
        self.answers = support.Answers(runtime)

    def test_statistics_values_may_be_absent(self):
        statistics = wrapper_of(raster.RasterStatistics, STATISTICS)
        for name in ("min", "max", "mean", "sum", "count"):
            delegate = "get_" + name.capitalize()
            with self.subTest(name=name):
                self.answers.queue(STATISTICS, delegate, "null")
                self.answers.queue(STATISTICS, delegate, "int", 0)
                self.answers.queue(STATISTICS, delegate, "double", 12.5)
                self.assertIsNone(getattr(statistics, name))
                zero = getattr(statistics, name)
                self.assertEqual(zero, 0.0)
                self.assertIs(type(zero), float)
                self.assertEqual(getattr(statistics, name), 12.5)
        with self.assertRaises(TypeError):
            raster.RasterStatistics()

    def test_rect_from_positions_or_keywords(self):
        for rect in (raster.RasterRect(1, 2, 3, 4), raster.RasterRect(height=4, width=3, y=2, x=1)):
            self.assertEqual((rect.x, rect.y, rect.width, rect.height), (1, 2, 3, 4))
            self.assertEqual(calls_to(RECT_TYPE)[-1], "get_Height(%d)" % handle_of(rect))
        with self.assertRaises(TypeError) as caught:
            raster.RasterRect(1, 2, 3)
        self.assertNotIsInstance(caught.exception.args[0], list)
        with self.assertRaises(AttributeError):
            rect.x = 5

    def test_constructing_again_releases_the_old_handle(self):
        rect = raster.RasterRect(1, 2, 3, 4)
        first = handle_of(rect)
        live = runtime.standin_live_handles()
        rect.__init__(5, 6, 7, 8)
        self.assertNotEqual(handle_of(rect), first)
        self.assertEqual(runtime.standin_live_handles(), live)
        self.assertEqual(rect.x, 5)

    def test_cell_size_setters_store_doubles(self):
        size = raster.RasterCellSize()
        size.scale_x = 3
        self.assertEqual(size.scale_x, 3.0)
        self.assertIs(type(size.scale_x), float)
        size.skew_y = -0.25
        self.assertEqual(size.skew_y, -0.25)
        for name in ("height", "width"):
            with self.assertRaises(AttributeError):
                setattr(size, name, 1.0)
        with self.assertRaises(TypeError):
            del size.scale_y
        with self.assertRaises(TypeError) as caught:
            size.skew_x = "1"
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")
        with self.assertRaises(TypeError):
            raster.RasterCellSize(1)

    def test_expression_context_overloads_and_equality(self):
        empty = raster.RasterExpressionContext()
        self.assertEqual(calls_to(CONTEXT_TYPE)[-1], "ctor_001_RasterExpressionContext()")
        cell = raster.RasterExpressionContext(3, 4)
        self.assertEqual((cell.cell_x, cell.cell_y), (3, 4))
        with self.assertRaises(TypeError) as caught:
            raster.RasterExpressionContext(1)
        self.assertEqual(len(overload_messages(self, caught)), 2)
        self.answers.queue("Velmora.Terrik.Raster.RasterExpressionContext", "call_000_Equals", "bool", True)
        self.assertIs(cell.equals(empty), True)
        self.assertEqual(calls_to(CONTEXT_TYPE)[-1], "call_000_Equals(%d, {1,%d})" % (handle_of(cell), handle_of(empty)))
        with self.assertRaises(TypeError) as caught:
            cell.equals(None)
        self.assertEqual(str(caught.exception), "can't build RasterExpressionContext value from 'NoneType'")
        self.assertIs(vars(raster.RasterExpressionContext)["_velmora_clr_host"], Ellipsis)


if __name__ == "__main__":
    unittest.main()
