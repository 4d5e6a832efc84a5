"""The static callback table as the .NET side uses it: each entry called
through the stand-in runtime with the arguments .NET passes, and whole
Python containers (lists, tuples, iterators, sized iterables) read by the
stand-in's .NET side through the table."""
import ctypes
import datetime
import decimal
import enum
import gc
import io
import sys
import textwrap
import threading
import unittest
import uuid
import weakref

import support

rt = None
interop = None

# Sub-table and entry numbers (fixed by the boundary).
READERS, BUILDERS, BUFFERS, RUNTIME_TYPE, ITERATOR, QUERIES, LISTS, SEQUENCES, STREAMS = range(9)
VOID, BYTE, INT32, INT64 = range(4)


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_int64)]


class BufferSpan(ctypes.Structure):
    _fields_ = [("acquired", ctypes.c_int32), ("length", ctypes.c_int32), ("data", ctypes.c_void_p)]


class DecimalWords(ctypes.Structure):
    _fields_ = [("low", ctypes.c_uint32), ("middle", ctypes.c_uint32), ("high", ctypes.c_uint32),
                ("flags", ctypes.c_uint32)]


def setUpModule():
    global rt, interop
    import velmora.terrik as terrik
    interop = terrik._plexor._interop
    rt = support.standin_runtime()
    rt.standin_call_static.restype = ctypes.c_int64
    rt.standin_call_static.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64),
                                       ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64)]
    rt.standin_call_static_double.restype = ctypes.py_object
    rt.standin_call_static_double.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_double]
    rt.standin_take_object.restype = ctypes.py_object
    rt.standin_take_object.argtypes = [ctypes.c_int64]
    rt.standin_static_table.restype = ctypes.c_void_p
    rt.standin_read_python.restype = ctypes.c_int32
    rt.standin_read_python.argtypes = [ctypes.c_int32, ctypes.py_object, ctypes.c_int32, ctypes.c_char_p,
                                       ctypes.c_int32]
    rt.standin_describe_variant.restype = ctypes.c_int32
    rt.standin_describe_variant.argtypes = [ctypes.c_int32, ctypes.c_int64, ctypes.c_char_p, ctypes.c_int32]
    rt.standin_keep_python.restype = ctypes.c_int64
    rt.standin_keep_python.argtypes = [ctypes.c_int32, ctypes.py_object, ctypes.c_int32]
    rt.standin_read_kept.restype = ctypes.c_int32
    rt.standin_read_kept.argtypes = [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int32]
    rt.standin_free_handle.argtypes = [ctypes.c_int64]
    rt.standin_live_handles.restype = ctypes.c_int64
    rt.standin_new_object.restype = ctypes.c_int64
    rt.standin_new_object.argtypes = [ctypes.c_char_p]
    rt.standin_type_token.restype = ctypes.c_int64
    rt.standin_type_token.argtypes = [ctypes.c_char_p]
    rt.standin_new_collection.restype = ctypes.c_int64
    rt.standin_new_collection.argtypes = [ctypes.c_char_p]
    rt.standin_define_type.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]


class O(object):
    """A Python object argument, passed by address and kept alive for the call."""

    def __init__(self, obj):
        self.obj = obj


def call(sub, entry, *args, result=INT32):
    """Calls an entry; (result, exception raised or None)."""
    values = (ctypes.c_int64 * 4)(*[id(a.obj) if isinstance(a, O) else a for a in args])
    out = ctypes.c_int64()
    try:
        rt.standin_call_static(sub, entry, values, len(args), result, ctypes.byref(out))
    except Exception as error:  # the error the entry left pending
        return out.value, error
    return out.value, None


def build(sub, entry, *args):
    """Calls an entry that returns a new object, and takes the object over."""
    address, error = call(sub, entry, *args, result=INT64)
    if error is not None:
        raise error
    return rt.standin_take_object(address)


def new_ref(obj):
    """The address of obj, with a reference of its own for an entry that consumes it."""
    ctypes.pythonapi.Py_IncRef(ctypes.py_object(obj))
    return id(obj)


def addr(record):
    return ctypes.addressof(record)


def read_python(kind, obj, enumerable=0):
    buffer = ctypes.create_string_buffer(8192)
    length = rt.standin_read_python(kind, obj, enumerable, buffer, len(buffer))
    return buffer.raw[:length].decode("utf-8")


def describe(obj):
    arg = VariantArg()
    with_item = [obj]
    length, error = call(LISTS, 0, O(with_item), 0, addr(arg))
    if error is not None:
        raise error
    buffer = ctypes.create_string_buffer(4096)
    length = rt.standin_describe_variant(arg.kind, arg.value, buffer, len(buffer))
    return buffer.raw[:length].decode("utf-8")


class Color(enum.IntEnum):
    RED = 7


class PlainInt(int):
    pass


class TableLayoutTest(unittest.TestCase):
    def test_nine_sub_tables_then_null(self):
        table = rt.standin_static_table()
        self.assertTrue(table)
        pointers = (ctypes.c_void_p * 10).from_address(table)
        self.assertTrue(all(pointers[i] for i in range(9)))
        self.assertIsNone(pointers[9])
        # Every entry of every sub-table is filled.
        for sub, count in enumerate((11, 14, 4, 1, 1, 11, 11, 3, 13)):
            entries = (ctypes.c_void_p * count).from_address(pointers[sub])
            self.assertTrue(all(entries), "sub-table %d" % sub)


class ValueReaderTest(unittest.TestCase):
    def test_integer_widths(self):
        cases = [
            (0, 1, 0), (-1, 1, -1), (2**31 - 1, 1, 2**31 - 1), (-2**31, 1, -2**31),
            (2**31, 2, 2**31), (-2**31 - 1, 2, -2**31 - 1), (2**63 - 1, 2, 2**63 - 1), (-2**63, 2, -2**63),
            (2**63, 3, -2**63), (2**64 - 1, 3, -1), (Color.RED, 1, 7), (True, 1, 1),
        ]
        for value, width, stored in cases:
            out = ctypes.c_int64(12345)
            result, error = call(READERS, 2, O(value), addr(out))
            self.assertIsNone(error, value)
            self.assertEqual((result, out.value), (width, stored), value)

    def test_integer_refusals(self):
        for value, name in ((2**64, "int"), (-2**63 - 1, "int"), ("5", "str"), (5.0, "float")):
            out = ctypes.c_int64()
            result, error = call(READERS, 2, O(value), addr(out))
            self.assertEqual(result, 0)
            self.assertIsInstance(error, TypeError)
            self.assertEqual(str(error), "can't build integer value from '%s'" % name)

    def test_truth(self):
        class Broken(object):
            def __bool__(self):
                raise ZeroDivisionError("no truth")
        for value, expected in (([], 0), ([0], 1), (0, 0), ("x", 1), (None, 0)):
            result, error = call(READERS, 1, O(value), result=BYTE)
            self.assertEqual((result, error), (expected, None), value)
        broken = Broken()
        result, error = call(READERS, 1, O(broken), result=BYTE)
        self.assertEqual(result, 0)
        self.assertIsInstance(error, ZeroDivisionError)

    def test_double(self):
        for value, expected in ((2.5, 2.5), (7, 7.0), (Color.RED, 7.0)):
            out = ctypes.c_double()
            result, error = call(READERS, 3, O(value), addr(out))
            self.assertEqual((result, error, out.value), (1, None, expected))
        out = ctypes.c_double()
        result, error = call(READERS, 3, O("x"), addr(out))
        self.assertEqual(result, 0)
        self.assertIsInstance(error, TypeError)

    def test_aware_datetime_gives_wall_clock_and_offset(self):
        tz = datetime.timezone(datetime.timedelta(hours=2))
        value = datetime.datetime(2000, 1, 1, 12, 0, tzinfo=tz)
        naive_ticks = (datetime.datetime(2000, 1, 1, 12, 0) - datetime.datetime(1, 1, 1)) // \
            datetime.timedelta(microseconds=1) * 10
        pair = (ctypes.c_int64 * 2)()
        result, error = call(READERS, 6, O(value), addr(pair))
        self.assertEqual((result, error), (2, None))
        self.assertEqual((pair[0], pair[1]), (naive_ticks, 72000000000))
        pair = (ctypes.c_int64 * 2)()
        result, error = call(READERS, 6, O(value.replace(tzinfo=None)), addr(pair))
        self.assertEqual((result, error, pair[0]), (1, None, naive_ticks))

    def test_time_and_span_and_date(self):
        pair = (ctypes.c_int64 * 2)()
        result, error = call(READERS, 8, O(datetime.time(12, 0)), addr(pair))
        self.assertEqual((result, error, pair[0]), (1, None, 432000000000))
        aware = datetime.time(0, 30, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
        pair = (ctypes.c_int64 * 2)()
        result, error = call(READERS, 8, O(aware), addr(pair))
        self.assertEqual((result, error, pair[1]), (2, None, 36000000000))
        self.assertEqual(pair[0], 18000000000)
        ticks = ctypes.c_int64()
        result, error = call(READERS, 9, O(datetime.timedelta(days=-1)), addr(ticks))
        self.assertEqual((result, error, ticks.value), (1, None, -864000000000))
        result, error = call(READERS, 9, O(datetime.timedelta.max), addr(ticks))
        self.assertEqual(result, 0)
        self.assertEqual(str(error), "value too large or too small for .Net TimeSpan")
        result, error = call(READERS, 7, O(datetime.date(1, 1, 2)), addr(ticks))
        self.assertEqual((result, error, ticks.value), (1, None, 864000000000))

    def test_uuid_bytes_le(self):
        value = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
        out = (ctypes.c_uint8 * 16)()
        result, error = call(READERS, 10, O(value), addr(out))
        self.assertEqual((result, error), (1, None))
        self.assertEqual(bytes(out), bytes.fromhex("33221100554477668899aabbccddeeff"))

    def test_decimals(self):
        words = DecimalWords()
        result, error = call(READERS, 4, O(decimal.Decimal("-1.00")), addr(words))
        self.assertEqual((result, error), (1, None))
        self.assertEqual((words.low, words.middle, words.high, words.flags), (100, 0, 0, 0x80020000))
        # Entry 4 checks the type; entry 5 takes anything with the tuple's attributes.
        as_tuple = decimal.Decimal("2.5").as_tuple()
        result, error = call(READERS, 4, O(2.5), addr(words))
        self.assertEqual(result, 0)
        self.assertEqual(str(error), "can't build Decimal from 'float'")
        words = DecimalWords()
        result, error = call(READERS, 5, O(as_tuple), addr(words))
        self.assertEqual((result, error, words.low, words.flags), (1, None, 25, 0x00010000))

    def test_string_views_of_each_width(self):
        self.assertEqual(read_python(2, ["", "é", "€", "\U0001F600"]), "list[str:,str:é,str:€,str:\U0001F600]")


class ValueBuilderTest(unittest.TestCase):
    def test_numbers_and_booleans(self):
        cases = [
            (1, (0,), False), (1, (1,), True), (1, (0x100,), False), (1, (0xFF,), True),
            (2, (-5,), -5), (2, (2**31 - 1,), 2**31 - 1), (3, (2**32 - 1,), 2**32 - 1),
            (4, (-2**63,), -2**63), (5, (-1,), 2**64 - 1),
        ]
        for entry, args, expected in cases:
            value = build(BUILDERS, entry, *args)
            self.assertIs(type(value), type(expected))
            self.assertEqual(value, expected, (entry, args))
        self.assertEqual(rt.standin_call_static_double(BUILDERS, 6, 2.5), 2.5)

    def test_char(self):
        self.assertEqual(build(BUILDERS, 13, 0xE9), "\u00e9")
        with self.assertRaises(UnicodeDecodeError):
            build(BUILDERS, 13, 0xD800)

    def test_time_zone(self):
        hour = 36000000000
        unnamed = build(BUILDERS, 11, 0, -1, hour)
        self.assertEqual(unnamed, datetime.timezone(datetime.timedelta(hours=1)))
        self.assertEqual(unnamed.tzname(None), "UTC+01:00")
        name = ctypes.create_unicode_buffer(4) if False else (ctypes.c_uint16 * 3)(*map(ord, "CET"))
        named = build(BUILDERS, 11, addr(name), 3, hour)
        self.assertEqual(named.utcoffset(None), datetime.timedelta(hours=1))
        self.assertEqual(named.tzname(None), "CET")

    def test_span_decimal_uuid_and_offset_datetime(self):
        self.assertEqual(build(BUILDERS, 10, -10), datetime.timedelta(microseconds=-1))
        words = DecimalWords(100, 0, 0, 0x00020000)
        value = build(BUILDERS, 7, addr(words))
        self.assertEqual(str(value), "1.00")
        raw = (ctypes.c_uint8 * 16)(*bytes.fromhex("33221100554477668899aabbccddeeff"))
        self.assertEqual(build(BUILDERS, 12, addr(raw)), uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"))
        pair = (ctypes.c_int64 * 2)(864000000000, 72000000000)
        value = build(BUILDERS, 9, addr(pair))
        self.assertEqual(value, datetime.datetime(1, 1, 2, tzinfo=datetime.timezone(datetime.timedelta(hours=2))))
        self.assertEqual(value.utcoffset(), datetime.timedelta(hours=2))

    def test_unregistered_runtime_type_releases_the_handle(self):
        rt.standin_define_type(b"Test.Callbacks.Unregistered", None, None, 0)
        token = rt.standin_type_token(b"Test.Callbacks.Unregistered")
        handle = rt.standin_new_object(b"Test.Callbacks.Unregistered")
        before = rt.standin_live_handles()
        with self.assertRaises(TypeError) as caught:
            build(BUILDERS, 0, handle, token)
        self.assertEqual(str(caught.exception), "unknown wrapper type")
        self.assertEqual(rt.standin_live_handles(), before - 1)
        # The status form: 0, no error, the handle released, the out slot null.
        handle = rt.standin_new_object(b"Test.Callbacks.Unregistered")
        out = ctypes.c_void_p(1)
        result, error = call(RUNTIME_TYPE, 0, handle, token, addr(out))
        self.assertEqual((result, error, out.value), (0, None, None))
        self.assertEqual(rt.standin_live_handles(), before - 1)


class BufferOpsTest(unittest.TestCase):
    def acquire(self, obj):
        size, _ = call(BUFFERS, 0)
        record = ctypes.create_string_buffer(size)
        ctypes.memset(record, 0xAB, size)
        call(BUFFERS, 1, addr(record), result=VOID)
        self.assertEqual(record.raw, b"\0" * size)
        span = BufferSpan(0, -1, None)
        result, error = call(BUFFERS, 2, O(obj), addr(record), addr(span))
        return record, span, result, error

    def test_record_size_is_that_of_py_buffer(self):
        self.assertEqual(call(BUFFERS, 0), (80, None))

    def test_acquire_and_release(self):
        data = bytearray(b"abc")
        record, span, result, error = self.acquire(data)
        self.assertEqual((result, error, span.acquired, span.length), (1, None, 1, 3))
        self.assertEqual(ctypes.string_at(span.data, 3), b"abc")
        with self.assertRaises(BufferError):
            data.append(1)  # exported while held
        call(BUFFERS, 3, addr(record), result=VOID)
        data.append(1)
        record, span, result, error = self.acquire(b"")
        self.assertEqual((result, span.acquired, span.length), (1, 1, 0))
        call(BUFFERS, 3, addr(record), result=VOID)

    def test_refused_buffer(self):
        record, span, result, error = self.acquire(memoryview(b"abcd")[::2])
        self.assertEqual((result, span.acquired), (0, 0))
        self.assertIsInstance(error, BufferError)
        self.assertEqual(str(error), "can't get internal buffer")


class IteratorStepTest(unittest.TestCase):
    def step(self, iterator):
        out = ctypes.c_void_p()
        arg = VariantArg(-1, -1)
        result, error = call(ITERATOR, 0, O(iterator), addr(out), addr(arg))
        item = rt.standin_take_object(out.value) if out.value else None
        return result, error, item, arg

    def test_items_then_end(self):
        marker = object()
        values = ["text", 2**40]
        iterator = iter(values)
        result, error, item, arg = self.step(iterator)
        self.assertEqual((result, error, item, arg.kind, arg.value), (0, None, "text", 3, id(values[0])))
        result, error, item, arg = self.step(iterator)
        self.assertEqual((result, error, item, arg.kind), (0, None, 2**40, 6))
        result, error, item, arg = self.step(iterator)
        self.assertEqual((result, error, item), (1, None, None))
        del marker

    def test_raising_iterator(self):
        def items():
            yield 1
            raise KeyError("inside")
        iterator = items()
        self.assertEqual(self.step(iterator)[0], 0)
        result, error, item, arg = self.step(iterator)
        self.assertEqual((result, item), (2, None))
        self.assertIsInstance(error, KeyError)

    def test_unclassifiable_item_is_released(self):
        odd = object()
        iterator = iter([odd])
        before = sys.getrefcount(odd)
        result, error, item, arg = self.step(iterator)
        self.assertEqual((result, item), (2, None))
        self.assertEqual(str(error), "unknown variant type")
        self.assertEqual(sys.getrefcount(odd), before)

    def test_not_an_iterator(self):
        result, error, item, arg = self.step([1])
        self.assertEqual(result, 2)
        self.assertEqual(str(error), "No iterator in 'list'")


class CollectionQueryTest(unittest.TestCase):
    def test_lengths(self):
        class Huge(object):
            def __len__(self):
                return 2**31

            def __getitem__(self, index):
                return index
        for entry in (0, 4, 7):
            self.assertEqual(call(QUERIES, entry, O([1, 2, 3])), (3, None))
            result, error = call(QUERIES, entry, O(Huge()))
            self.assertEqual(result, -1)
            self.assertIsInstance(error, OverflowError)
            self.assertEqual(str(error), "the value of 'length' (2147483648) is out of the INT32 range")
        for entry in (1, 5):
            self.assertEqual(call(QUERIES, entry, O(Huge()), result=INT64), (2**31, None))
        result, error = call(QUERIES, 7, O(object()))
        self.assertEqual(result, -1)
        self.assertIsInstance(error, TypeError)

    def test_pop_and_clear(self):
        items = [1, 2, 3]
        self.assertEqual(call(QUERIES, 2, O(items), 0), (0, None))
        self.assertEqual(items, [2, 3])
        result, error = call(QUERIES, 2, O(items), 5)
        self.assertEqual(result, -2)
        self.assertIsInstance(error, IndexError)
        self.assertEqual(call(QUERIES, 2, O(items), -1), (0, None))
        self.assertEqual(items, [2])
        result, error = call(QUERIES, 2, O(()), 0)
        self.assertEqual(result, -1)
        self.assertIsInstance(error, AttributeError)
        self.assertEqual(call(QUERIES, 3, O(items)), (0, None))
        self.assertEqual(items, [])

    def test_get_iterator(self):
        iterator = build(QUERIES, 6, O((1, 2)))
        self.assertEqual(list(iterator), [1, 2])
        with self.assertRaises(TypeError):
            build(QUERIES, 6, O(5))

    def test_new_list_filled_slot_by_slot(self):
        for entry, count_kind in ((8, INT32), (9, INT64)):
            out = ctypes.c_void_p()
            items, error = call(QUERIES, entry, 3, addr(out), result=INT64)
            self.assertIsNone(error)
            values = ["a", "b", 5]
            for index, value in enumerate(values):
                self.assertEqual(call(LISTS, 7, items, index, new_ref(value)), (index, None))
            made = rt.standin_take_object(out.value)
            self.assertEqual(made, values)
        out = ctypes.c_void_p()
        items, error = call(QUERIES, 8, 0, addr(out), result=INT64)
        self.assertEqual(rt.standin_take_object(out.value), [])
        out = ctypes.c_void_p()
        items, error = call(QUERIES, 8, -1, addr(out), result=INT64)
        self.assertEqual((items, out.value), (0, None))
        self.assertIsInstance(error, ValueError)

    def test_str_as_utf16(self):
        holder = ctypes.c_void_p()
        count = ctypes.c_int32()
        data = ctypes.c_void_p()
        result, error = call(QUERIES, 10, O("a\u20ac"), addr(holder), addr(count), addr(data))
        self.assertEqual((result, error, count.value), (1, None, 2))
        encoded = rt.standin_take_object(holder.value)
        self.assertEqual(ctypes.string_at(data.value, 4), "a\u20ac".encode("utf-16-le"))
        self.assertEqual(encoded[2:], "a\u20ac".encode("utf-16-le"))
        result, error = call(QUERIES, 10, O(5), addr(holder), addr(count), addr(data))
        self.assertEqual(result, 0)
        self.assertEqual(str(error), "can't build Char from 'int'")


class ListOpsTest(unittest.TestCase):
    def test_get_item(self):
        items = ["x", None, True]
        for index, kind in ((0, 3), (1, 0), (2, 5)):
            arg = VariantArg(-1, -1)
            self.assertEqual(call(LISTS, 0, O(items), index, addr(arg)), (0, None))
            self.assertEqual((arg.kind, arg.value), (kind, id(items[index])))
        for index in (3, -1):
            arg = VariantArg(-1, -1)
            result, error = call(LISTS, 0, O(items), index, addr(arg))
            self.assertEqual((result, arg.kind, arg.value), (-2, 0, 0))
            self.assertIsInstance(error, IndexError)
        arg = VariantArg(-1, -1)
        result, error = call(LISTS, 0, O([{}]), 0, addr(arg))
        self.assertEqual(result, -1)
        self.assertEqual(str(error), "unknown variant type")

    def test_set_item_consumes_the_item_once(self):
        item = object()
        items = [1, 2]
        before = sys.getrefcount(item)
        result, error = call(LISTS, 1, O(items), 2, new_ref(item))
        self.assertEqual(result, -2)
        self.assertIsInstance(error, IndexError)
        self.assertEqual(sys.getrefcount(item), before)
        self.assertEqual(call(LISTS, 1, O(items), 1, new_ref(item)), (0, None))
        self.assertIs(items[1], item)
        self.assertEqual(sys.getrefcount(item), before + 1)

    def test_append_insert_remove(self):
        items = [1]
        word = object()
        before = sys.getrefcount(word)
        self.assertEqual(call(LISTS, 2, O(items), new_ref(word)), (2, None))
        self.assertEqual(call(LISTS, 3, O(items), 0, new_ref(0)), (0, None))
        self.assertEqual(call(LISTS, 3, O(items), 100, new_ref(9)), (0, None))
        self.assertEqual(call(LISTS, 3, O(items), -100, new_ref(-9)), (0, None))
        self.assertEqual(items, [-9, 0, 1, word, 9])
        self.assertEqual(call(LISTS, 4, O(items), new_ref(1)), (0, None))
        result, error = call(LISTS, 4, O(items), new_ref(42))
        self.assertEqual(result, -1)
        self.assertIsInstance(error, ValueError)
        self.assertEqual(items, [-9, 0, word, 9])
        del items, error  # the error's traceback holds the call's arguments
        self.assertEqual(sys.getrefcount(word), before)

    def test_contains_and_index(self):
        items = ["a", "b"]
        self.assertEqual(call(LISTS, 5, O(items), new_ref("b")), (1, None))
        self.assertEqual(call(LISTS, 5, O(items), new_ref("z")), (0, None))
        self.assertEqual(call(LISTS, 6, O(items), new_ref("b")), (1, None))
        self.assertEqual(call(LISTS, 6, O(items), new_ref("z")), (-1, None))

        class Raising(object):
            def __eq__(self, other):
                raise ArithmeticError("no compare")
        result, error = call(LISTS, 6, O(items), new_ref(Raising()))
        self.assertEqual(result, -2)
        self.assertIsInstance(error, ArithmeticError)
        result, error = call(LISTS, 5, O(items), new_ref(Raising()))
        self.assertEqual(result, -1)
        self.assertIsInstance(error, ArithmeticError)

    def test_index_result_checks(self):
        class Odd(object):
            def __init__(self, answer):
                self.answer = answer

            def index(self, item):
                return self.answer
        result, error = call(LISTS, 6, O(Odd(2**31)), new_ref(1))
        self.assertEqual(result, -2)
        self.assertEqual(str(error), "the index (2147483648) is out of the INT32 range")
        result, error = call(LISTS, 6, O(Odd("3")), new_ref(1))
        self.assertEqual(result, -2)
        self.assertEqual(str(error), "argument should be integer or None, not 'str'")

    def test_wrap_list_handles(self):
        for entry, kind in ((8, interop._IListWrapper), (9, interop._ArrListWrapper), (10, interop._ArrayWrapper)):
            handle = rt.standin_new_collection(b"System.Collections.ArrayList")
            before = rt.standin_live_handles()
            wrapper = build(LISTS, entry, handle)
            self.assertIs(type(wrapper), kind)
            self.assertEqual(rt.standin_live_handles(), before)
            del wrapper
            self.assertEqual(rt.standin_live_handles(), before - 1)


class SequenceOpsTest(unittest.TestCase):
    def test_get_item(self):
        pair = ("a", 2)
        arg = VariantArg(-1, -1)
        self.assertEqual(call(SEQUENCES, 0, O(pair), 1, addr(arg)), (0, None))
        self.assertEqual((arg.kind, arg.value), (6, id(pair[1])))
        for index in (2, -1):
            result, error = call(SEQUENCES, 0, O(pair), index, addr(arg))
            self.assertEqual(result, -2)
            self.assertIsInstance(error, IndexError)

    def test_item_of_a_sequence_that_makes_items_stays_readable(self):
        class Squares(object):
            def __len__(self):
                return 3

            def __getitem__(self, index):
                if index >= 3:
                    raise IndexError(index)
                return "item-%d" % (index * index)
        self.assertEqual(read_python(3, Squares()), "seq[str:item-0,str:item-1,str:item-4]")

    def test_contains_and_index(self):
        self.assertEqual(call(SEQUENCES, 1, O((1, 2)), new_ref(2)), (1, None))
        self.assertEqual(call(SEQUENCES, 1, O((1, 2)), new_ref(3)), (0, None))
        self.assertEqual(call(SEQUENCES, 2, O((1, 2)), new_ref(2)), (1, None))
        self.assertEqual(call(SEQUENCES, 2, O((1, 2)), new_ref(3)), (-1, None))

        class Raising(object):
            def __eq__(self, other):
                raise LookupError("no compare")
        for entry, code in ((1, -1), (2, -2)):
            result, error = call(SEQUENCES, entry, O((Raising(),)), new_ref(0))
            self.assertEqual(result, code)
            self.assertIsInstance(error, LookupError)


# The prelude of the fresh-interpreter scenarios below: the package started
# and the stand-in's table trampoline and container reader declared.
FRESH_PRELUDE = """
import ctypes, gc, os, sys, weakref
import velmora.terrik
rt = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
rt.standin_call_static.restype = ctypes.c_int64
rt.standin_call_static.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64),
                                   ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int64)]
rt.standin_read_python.restype = ctypes.c_int32
rt.standin_read_python.argtypes = [ctypes.c_int32, ctypes.py_object, ctypes.c_int32, ctypes.c_char_p,
                                   ctypes.c_int32]

class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_int64)]

def call(sub, entry, *args):
    values = (ctypes.c_int64 * 4)(*args)
    out = ctypes.c_int64()
    try:
        rt.standin_call_static(sub, entry, values, len(args), 2, ctypes.byref(out))
    except Exception as error:
        return out.value, "%s: %s" % (type(error).__name__, error)
    return out.value, None

def read(kind, obj, enumerable=0):
    buffer = ctypes.create_string_buffer(1 << 16)
    try:
        length = rt.standin_read_python(kind, obj, enumerable, buffer, len(buffer))
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)
    return buffer.raw[:length].decode()
"""


def run_scenario(test, body):
    """Runs the prelude and `body` in a fresh interpreter and returns what
    it printed, one entry per line; the child must exit normally."""
    result = support.run_fresh(FRESH_PRELUDE + textwrap.dedent(body))
    test.assertEqual(result.returncode, 0, result)
    return result.stdout.splitlines()


class LentElementTest(unittest.TestCase):
    """An element read by index is lent to .NET (the VariantArg borrows it
    from its container).  Python code that classifying or reading it runs
    may empty the container: the element must not be freed under the read,
    and one that nothing keeps any more is refused rather than lent.  Each
    scenario crashed the interpreter once, so each runs in a fresh one."""

    def test_element_that_empties_its_list_while_classified(self):
        lines = run_scenario(self, """
            class Emptying(str):
                @property
                def __class__(self):
                    del items[:]
                    return str

            for kept_elsewhere in (False, True):
                items = [Emptying("gone"), "next"]
                keep = items[0] if kept_elsewhere else None
                arg = VariantArg(-1, -1)
                result, error = call(6, 0, id(items), 0, ctypes.addressof(arg))
                print(result, error, arg.kind, arg.value == id(keep), len(items))
        """)
        self.assertEqual(lines, [
            "-1 RuntimeError: list item 0 is not kept alive by its list, so it cannot be lent 0 False 0",
            "0 None 3 True 0",
        ])

    def test_containers_dropped_while_dotnet_reads_inside_them(self):
        # .NET keeps the nested list or tuple it reads with a reference of
        # its own.  The element drops its container from the outer list
        # once, then makes a container of the same kind, which would take
        # the freed one's place.
        lines = run_scenario(self, """
            junk = []

            class Dropping(str):
                @property
                def __class__(self):
                    if outer[0] is not None:
                        kind = type(outer[0])
                        outer[0] = None
                        junk.append(kind([1, 2]))
                    return str

            for make in (list, tuple):
                outer = [make([Dropping("a"), "b"]), "y"]
                print(read(2, outer))
        """)
        self.assertEqual(lines, ["list[list[str:a,str:b],str:y]", "list[seq[str:a,str:b],str:y]"])

    def test_value_readers_keep_what_they_read(self):
        # Each value sits only in a list that its own Python code empties
        # while the reader still works on it.
        lines = run_scenario(self, """
            import datetime, decimal, uuid

            class Zone(datetime.tzinfo):
                def utcoffset(self, when):
                    del items[:]
                    return datetime.timedelta(hours=1)

            class Dec(decimal.Decimal):
                @property
                def __class__(self):
                    del items[:]
                    return decimal.Decimal

            class Guid(uuid.UUID):
                @property
                def bytes_le(self):
                    del items[:]
                    return b"short"

            cases = [
                (6, lambda: datetime.datetime(1, 1, 2, tzinfo=Zone())),
                (8, lambda: datetime.time(0, 0, 1, tzinfo=Zone())),
                (4, lambda: Dec("1.5")),
                (10, lambda: Guid(int=1)),
            ]
            for entry, make in cases:
                items = [make()]
                out = (ctypes.c_int64 * 4)()
                print(entry, *call(0, entry, id(items[0]), ctypes.addressof(out)), out[0], out[1])
        """)
        self.assertEqual(lines, [
            "6 2 None 864000000000 36000000000",
            "8 2 None 10000000 36000000000",
            "4 1 None 15 281474976710656",  # the words 15, 0, 0 and scale 1
            "10 0 TypeError: can't build Guid from 'Guid' 0 0",
        ])

    def test_self_holding_and_deep_nesting_fail_with_a_dotnet_exception(self):
        lines = run_scenario(self, """
            looped = []
            looped.append(looped)
            deep = []
            for _ in range(10 ** 6):
                deep = [deep]
            deep_tuple = ()
            for _ in range(10 ** 4):
                deep_tuple = (deep_tuple,)
            for obj in (looped, deep, [deep_tuple]):
                print(read(2, obj))
            shallow = []
            for _ in range(100):
                shallow = [shallow]
            print(read(2, shallow) == "list[" * 101 + "]" * 101)
        """)
        self.assertEqual(len(lines), 4, lines)
        for line in lines[:3]:
            self.assertTrue(line.startswith(
                "RuntimeError: Proxy error(System.InsufficientExecutionStackException): "), line)
        self.assertEqual(lines[3], "True")


class SequenceLendingTest(unittest.TestCase):
    """Elements that a sequence makes on demand: SequenceOps lends only what
    a sequence keeps alive; the object-sequence item reader of the item
    callback table hands the element's reference to .NET instead, and
    nothing of either stays behind."""

    @staticmethod
    def on_demand(made, length=3):
        """A sequence that makes a new element for every read."""
        class OnDemand(object):
            def __len__(self):
                return length

            def __getitem__(self, index):
                if index >= length:
                    raise IndexError(index)
                word = Word("w%d" % index)
                made.append(weakref.ref(word))
                return word
        return OnDemand()

    def test_sequence_ops_refuse_an_element_nothing_keeps(self):
        arg = VariantArg(-1, -1)
        result, error = call(SEQUENCES, 0, O(self.on_demand([])), 1, addr(arg))
        self.assertEqual((result, arg.kind, arg.value), (-1, 0, 0))
        self.assertIsInstance(error, RuntimeError)
        self.assertEqual(str(error), "sequence item 1 is not kept alive by its sequence, so it cannot be lent")

    def test_reads_leave_no_element_alive_on_any_thread(self):
        made = []
        seen = [read_python(3, self.on_demand(made))]
        threads = [threading.Thread(target=lambda: seen.append(read_python(3, self.on_demand(made))))
                   for _ in range(3)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(seen, ["seq[str:w0,str:w1,str:w2]"] * 4)
        gc.collect()
        self.assertEqual(len(made), 12)
        self.assertEqual([ref() for ref in made], [None] * 12)

    def test_references_handed_over_are_released_once(self):
        # Objects of their own: the counts of shared constants (a one-letter
        # str, a tuple constant) move with whatever else the interpreter does.
        kept = ["".join(["a", "b"]), tuple([1, 2])]

        class Fixed(object):
            def __len__(self):
                return 2

            def __getitem__(self, index):
                return kept[index]

        before = [sys.getrefcount(item) for item in kept]
        self.assertEqual(read_python(3, Fixed()), "seq[str:ab,seq[int32:1,int32:2]]")
        self.assertEqual([sys.getrefcount(item) for item in kept], before)


class Word(str):
    """A str that weak references can follow."""
    __slots__ = ("__weakref__",)


class StreamOpsPlacementTest(unittest.TestCase):
    def test_edge_cases_through_the_table(self):
        stream = io.BytesIO(b"abc")
        stream.seek(3)
        self.assertEqual(call(STREAMS, 3, O(stream)), (-1, None))
        stream.seek(1)
        self.assertEqual(call(STREAMS, 12, O(stream), result=INT64), (3, None))
        self.assertEqual(stream.tell(), 1)
        self.assertEqual(call(STREAMS, 3, O(stream)), (ord("b"), None))
        stream.close()
        self.assertEqual(call(STREAMS, 12, O(stream), result=INT64), (-3, None))

        class Unseekable(io.RawIOBase):
            def readable(self):
                return True
        self.assertEqual(call(STREAMS, 12, O(Unseekable()), result=INT64), (-2, None))


class ContainerReadTest(unittest.TestCase):
    """The stand-in's .NET side reading what Python hands over."""

    def test_each_kind_of_container(self):
        class Sized(object):
            def __len__(self):
                return 2

            def __iter__(self):
                return iter(["p", 2.5])
        cases = [
            (2, [1, "a", None], 0, "list[int32:1,str:a,null]"),
            (2, iter([True, 2**63]), 1, "iter[bool:True,uint64:9223372036854775808]"),
            (2, (x for x in (1, 2)), 1, "iter[int32:1,int32:2]"),
            (3, ("t", (1, [2])), 0, "seq[str:t,seq[int32:1,list[int32:2]]]"),
            (4, Sized(), 0, "len=2:iter[str:p,float:2.5]"),
            (4, {"k": 1}, 0, "len=1:iter[str:k]"),
        ]
        for kind, obj, enumerable, expected in cases:
            self.assertEqual(read_python(kind, obj, enumerable), expected)

    def test_values_of_every_kind(self):
        tz = datetime.timezone(datetime.timedelta(hours=-1))
        cases = [
            (b"\x00\xff", "bytes:00ff"),
            (memoryview(b"ab"), "bytes:6162"),
            (decimal.Decimal("1.5"), "decimal:15,0,0,00010000"),
            (decimal.Decimal("1.5").as_tuple(), "decimal:15,0,0,00010000"),
            (datetime.datetime(1, 1, 1), "datetime:0"),
            (datetime.datetime(1, 1, 2, tzinfo=tz), "datetimeoffset:864000000000,-36000000000"),
            (datetime.date(1, 1, 2), "date:864000000000"),
            (datetime.time(0, 0, 1), "time:10000000"),
            (datetime.timedelta(microseconds=-1), "timespan:-10"),
            (uuid.UUID(int=1), "guid:00000000000000000000000000000001"),
            (-2**40, "int64:-1099511627776"),
            (0.1, "float:0.10000000000000001"),
        ]
        for value, expected in cases:
            self.assertEqual(describe(value), expected)

    def test_error_inside_iteration_surfaces(self):
        def items():
            yield 1
            raise KeyError("boom")
        with self.assertRaises(KeyError) as caught:
            read_python(2, items(), 1)
        self.assertEqual(caught.exception.args, ("boom",))

        class BadLength(object):
            def __len__(self):
                raise ZeroDivisionError("no length")

            def __iter__(self):
                return iter(())
        with self.assertRaises(ZeroDivisionError):
            read_python(4, BadLength())

    def test_element_errors_surface(self):
        with self.assertRaises(TypeError) as caught:
            read_python(2, [1, object()])
        self.assertEqual(str(caught.exception), "unknown variant type")
        with self.assertRaises(OverflowError):
            read_python(2, [datetime.timedelta.max])

    def test_kept_object_has_its_own_reference(self):
        values = ["kept", 3]
        before = sys.getrefcount(values)
        handle = rt.standin_keep_python(2, values, 0)
        self.assertTrue(handle)
        self.assertEqual(sys.getrefcount(values), before + 1)
        iterable = iter([1, 2])
        iter_handle = rt.standin_keep_python(2, iterable, 1)
        del iterable
        values.append(None)
        alias = values
        del values
        buffer = ctypes.create_string_buffer(256)
        length = rt.standin_read_kept(handle, buffer, len(buffer))
        self.assertEqual(buffer.value.decode(), "list[str:kept,int32:3,null]")
        length = rt.standin_read_kept(iter_handle, buffer, len(buffer))
        self.assertEqual(buffer.value.decode(), "iter[int32:1,int32:2]")
        rt.standin_free_handle(handle)
        rt.standin_free_handle(iter_handle)
        self.assertEqual(sys.getrefcount(alias), before)


if __name__ == "__main__":
    unittest.main()
