"""The generic read-only list, read-only collection and array wrappers held
to CPython's own containers.

A read-only list answers as a tuple does, a read-only collection as a tuple
without positions, and an array as a Python list whose length is fixed.
Each case is a sequence of operations run on a wrapper over a stand-in .NET
collection and on the Python container with the same values; results,
exceptions (type and text) and final contents must agree, after two
normalisations: every sequence a wrapper builds is a new Python list (so
tuples are compared as lists), and a message that names the container
names "list" in the wrapper's text ("list index out of range") where a
tuple's names "tuple", and the wrapper's type name where the tuple's says
'tuple'.  What the wrappers answer otherwise by design (an index beyond
int32, a source that is no sequence, the search message, deletion from an
array, ...) is a table of their own answers.

Element kinds: float64, int64, int32, Coordinate (a value type), object,
lists and read-only lists of Coordinate, and classes whose module is not
bound yet (their elements can only be None here).  The .NET shapes behind
the read-only lists: a List, an array and a ReadOnlyCollection; behind the
read-only collections a collection that is nothing more.
"""
import os
import unittest

import support

g = None
interop = None
common = None
runtime = None
journal = None

FLOAT64 = "1BA766B5"
INT64 = "E7C32114"
INT32 = "A4A29720"
COORDINATE = "62BB5C86"
OBJECT = "F372CE9B"
OPERATION_ERROR = "6E1BF8C9"   # a class element (null items here)
CHAIN = "B9CAA82D"             # a class element (null items here)
TREE_NODE = "604FE355"         # a class element (null items here)
FEATURE = "77F1A941"           # a class element (null items here)
NESTED_LIST = "9DFEBCC6"
NESTED_READONLY = "6A7336E5"

READONLY_SHAPES = (support.GENERIC_LIST, support.GENERIC_ARRAY, support.GENERIC_READONLY_LIST)


def setUpModule():
    global g, interop, common, runtime, journal
    import velmora.terrik
    from velmora.terrik import common as common_module
    g = velmora.terrik._plexor._generic
    interop = velmora.terrik._plexor._interop
    common = common_module
    runtime = support.generic_runtime()
    journal = support.class_journal()


def pool(code):
    """Six elements of a code (null items for the class elements)."""
    if code == FLOAT64:
        return [1.5, -2.0, 3.25, 0.0, 1e300, -7.5]
    if code in (INT64, INT32):
        return [10, 20, -30, 40, 2 ** 31 - 1 if code == INT32 else 2 ** 62, -60]
    if code == COORDINATE:
        return [common.Coordinate(i, -i) for i in range(6)]
    if code == OBJECT:
        return [1, u"two", 3.5, None, u"", 6]
    if code in (OPERATION_ERROR, CHAIN, TREE_NODE, FEATURE):
        return [None] * 6
    raise ValueError(code)


def fill(handle, code, values):
    for value in values:
        if value is None:
            done = runtime.standin_generic_add_object(handle, 0)
        elif code == FLOAT64 or isinstance(value, float):
            done = runtime.standin_generic_add_double(handle, value)
        elif isinstance(value, int):
            done = runtime.standin_generic_add_int(handle, value)
        elif isinstance(value, str):
            done = runtime.standin_generic_add_str(handle, value.encode("utf-8"))
        else:
            done = runtime.standin_generic_add_object(handle, support.handle_of(value))
        assert done == 0, (code, value)


def new_collection(code, values, shape):
    handle = runtime.standin_generic_new(code.encode(), shape)
    assert handle > 0, (code, shape)
    fill(handle, code, values)
    return handle


def new_wrapper(wrapper_type, code, values, shape):
    return support.generic_wrapper(wrapper_type, new_collection(code, values, shape))


def readonly_list(code, values, shape=support.GENERIC_LIST):
    return new_wrapper(getattr(g, "_IReadOnlyListWrapper_" + code), code, values, shape)


def readonly_collection(code, values):
    return new_wrapper(getattr(g, "_IReadOnlyColWrapper_" + code), code, values, support.GENERIC_READONLY_COLLECTION)


def array(code, values):
    return new_wrapper(getattr(g, "_ArrayWrapper_" + code), code, values, support.GENERIC_ARRAY)


def plain(value):
    """A comparable form: Coordinates as their coordinates, tuples and lists
    as lists, element by element."""
    if common is not None and isinstance(value, common.Coordinate):
        return ("Coordinate", value.x, value.y)
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def outcome(op, target, values):
    try:
        return ("result", plain(op(target, values)))
    except Exception as error:  # the type and text are compared
        text = str(error)
        for name in (type(target).__module__ + "." + type(target).__name__, type(target).__name__):
            text = text.replace("'%s'" % name, "'tuple'").replace("(not \"%s\")" % name, "(not \"tuple\")")
        return ("raised", type(error).__name__, text)


def as_tuple_text(result):
    """A tuple's outcome as a wrapper that speaks of lists gives it."""
    if result[0] == "raised":
        return result[:2] + (result[2].replace("tuple index", "list index").replace("tuple indices", "list indices"),)
    return result


def set_item(s, key, value):
    s[key] = value


def del_item(s, key):
    del s[key]


def inplace_add(s, other):
    before = s
    s += other
    return (s is before, s)


def inplace_mul(s, count):
    before = s
    s *= count
    return (s is before, s)


def length(s, values):
    return len(s)


def truth(s, values):
    return bool(s)


# (name, pool indexes to start with, operations taking the container and
# the pool).  Answered as a tuple answers.
SAME_AS_TUPLE = [
    ("length, truth and indexing", [0, 1, 2], [
        length, truth, lambda s, v: s[0], lambda s, v: s[-1], lambda s, v: s[2], lambda s, v: s[-3],
        lambda s, v: s[3], lambda s, v: s[-4], lambda s, v: s[True], lambda s, v: s[1.5], lambda s, v: s["1"],
        lambda s, v: s[None], lambda s, v: s[10 ** 20], lambda s, v: s[-10 ** 20]]),
    ("empty", [], [
        length, truth, lambda s, v: s[0], lambda s, v: s[-1], lambda s, v: s[-2 ** 31], lambda s, v: s[:],
        lambda s, v: s[::-1], lambda s, v: list(s), lambda s, v: s * 3, lambda s, v: v[0] in s,
        lambda s, v: s.count(v[0]), lambda s, v: s + ()]),
    ("slices", [0, 1, 2, 3, 4], [
        lambda s, v: s[1:3], lambda s, v: s[::-1], lambda s, v: s[::2], lambda s, v: s[3:1],
        lambda s, v: s[5:2], lambda s, v: s[10:], lambda s, v: s[-3:], lambda s, v: s[::-3],
        lambda s, v: s[-100:100:4], lambda s, v: s[::0], lambda s, v: s[:], lambda s, v: s[1.0:2],
        lambda s, v: s[slice(None, None, 2 ** 40)], lambda s, v: s[slice(-2 ** 80, 2 ** 80)]]),
    ("search", [0, 1, 2, 1], [
        lambda s, v: s.index(v[1]), lambda s, v: s.index(v[1], 2), lambda s, v: s.index(v[1], -1),
        lambda s, v: s.index(v[2], 0, 3), lambda s, v: s.index(v[0], -100, 100),
        lambda s, v: s.count(v[1]), lambda s, v: s.count(v[5]), lambda s, v: v[0] in s,
        lambda s, v: v[5] in s, lambda s, v: v[5] not in s]),
    ("copies, concatenation, repetition, iteration", [0, 1, 2], [
        lambda s, v: s + (v[4],), lambda s, v: s + (), lambda s, v: s * 2, lambda s, v: 2 * s,
        lambda s, v: s * 0, lambda s, v: s * -1, lambda s, v: s * True, lambda s, v: list(s),
        lambda s, v: [x for x in s], lambda s, v: list(reversed(s)), lambda s, v: sorted(s, key=lambda x: repr(plain(x))),
        lambda s, v: [] + s, lambda s, v: s * 1.5, lambda s, v: s * "2"]),
    ("no mutation", [0, 1], [
        lambda s, v: set_item(s, 0, v[2]), lambda s, v: set_item(s, slice(0, 1), [v[2]]),
        lambda s, v: del_item(s, 0), lambda s, v: del_item(s, slice(None)),
        lambda s, v: inplace_add(s, (v[3],))[1], lambda s, v: inplace_mul(s, 2)[1], lambda s, v: list(s)]),
]


# The read-only lists' own answers: (name, start, operation, outcome,
# given as a function of the pool).
READONLY_LIST_ANSWERS = [
    ("an absent value", [0, 1], lambda s, v: s.index(v[5]),
     lambda v: ("raised", "ValueError", "value is not in list")),
    ("an index beyond int32", [0], lambda s, v: s[2 ** 31],
     lambda v: ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range")),
    ("an index below int32 once the length is added", [0], lambda s, v: s[-2 ** 31 - 2],
     lambda v: ("raised", "OverflowError", "the index (-2147483649) is out of the INT32 range")),
    ("a start beyond int32", [0], lambda s, v: s.index(v[0], 2 ** 31),
     lambda v: ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range")),
    ("a stop beyond int32", [0], lambda s, v: s.index(v[0], 0, 2 ** 31),
     lambda v: ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range")),
    ("adding a list", [0, 1], lambda s, v: s + [v[2], 7],
     lambda v: ("result", plain([v[0], v[1], v[2], 7]))),
    ("adding a str", [0], lambda s, v: s + "ab", lambda v: ("result", plain([v[0], "a", "b"]))),
    ("adding a dict", [0], lambda s, v: s + {1: 2}, lambda v: ("result", plain([v[0], 1]))),
    ("adding a set", [0], lambda s, v: s + {7}, lambda v: ("result", plain([v[0], 7]))),
    ("adding a generator", [0], lambda s, v: s + (x for x in [8, 9]), lambda v: ("result", plain([v[0], 8, 9]))),
    ("adding itself", [0, 1], lambda s, v: s + s, lambda v: ("result", plain([v[0], v[1], v[0], v[1]]))),
    ("adding a number", [0], lambda s, v: s + 5,
     lambda v: ("raised", "ValueError", "argument must be iterable or sequence")),
    ("adding None", [0], lambda s, v: s + None,
     lambda v: ("raised", "ValueError", "argument must be iterable or sequence")),
    ("+= with a list rebinds to a list", [0], lambda s, v: inplace_add(s, [v[1]]),
     lambda v: ("result", [False, plain([v[0], v[1]])])),
    ("contains", [0, 1], lambda s, v: (s.contains(v[1]), s.contains(v[5])), lambda v: ("result", [True, False])),
    ("count", [0, 0], lambda s, v: s.count(v[0]), lambda v: ("result", 2)),
    ("copy", [0, 1], lambda s, v: s.copy(), lambda v: ("result", plain(v[:2]))),
    ("length", [0, 1, 2], lambda s, v: s.length, lambda v: ("result", 3)),
    ("no constructor", [], lambda s, v: type(s)(),
     lambda v: ("raised", "TypeError", "type has no available constructor")),
]

# The cases that need elements that differ (not for the null classes).
NEEDS_DISTINCT = {"an absent value", "contains"}


class Comparison(support.HandleBalance):
    def compare(self, make, reference, cases, values, answer=lambda r: r):
        for name, start, ops in cases:
            expected_values = [values[i] for i in start]
            wrapper = make(expected_values)
            same = reference(expected_values)
            expected = [answer(outcome(op, same, values)) for op in ops]
            got = [outcome(op, wrapper, values) for op in ops]
            with self.subTest(case=name):
                self.assertEqual(got, expected)
                self.assertEqual(plain(list(wrapper)), plain(list(same)))
            del wrapper


class ReadOnlyLists(Comparison):
    CODES = (FLOAT64, INT64, COORDINATE, OPERATION_ERROR)

    def test_answer_as_a_tuple(self):
        for code in self.CODES:
            for shape in READONLY_SHAPES:
                with self.subTest(code=code, shape=shape):
                    self.compare(lambda v: readonly_list(code, v, shape), tuple, SAME_AS_TUPLE, pool(code),
                                 as_tuple_text)

    def test_their_own_answers(self):
        for code in self.CODES:
            values = pool(code)
            for name, start, op, answer in READONLY_LIST_ANSWERS:
                if code == OPERATION_ERROR and name in NEEDS_DISTINCT:
                    continue
                wrapper = readonly_list(code, [values[i] for i in start])
                with self.subTest(code=code, case=name):
                    self.assertEqual(outcome(op, wrapper, values), answer(values))
                    self.assertEqual(plain(list(wrapper)), plain([values[i] for i in start]))

    def test_bounds_the_parser_refuses(self):
        for make in (readonly_list, array):
            wrapper = make(FLOAT64, [1.5])
            for op in (lambda s: s.index(1.5, None), lambda s: s.index(1.5, 0, None), lambda s: s.index(1.5, "1"),
                       lambda s: s.index()):
                with self.assertRaises(TypeError):
                    op(wrapper)
            with self.assertRaisesRegex(TypeError, "takes no keyword arguments"):
                wrapper.index(1.5, start=0)

    def test_the_type_is_closed(self):
        wrapper = readonly_list(FLOAT64, [1.0])
        cls = type(wrapper)
        self.assertEqual(cls.__module__ + "." + cls.__name__,
                         "velmora.terrik._plexor._generic._IReadOnlyListWrapper_" + FLOAT64)
        self.assertTrue(repr(wrapper).startswith("<velmora.terrik._plexor._generic._IReadOnlyListWrapper_1BA766B5 "))
        for name in ("append", "insert", "sort", "reverse", "pop", "remove", "extend", "clear"):
            self.assertFalse(hasattr(wrapper, name), name)
        with self.assertRaises(AttributeError):
            wrapper.anything = 1
        with self.assertRaises(TypeError):
            type("Sub", (cls,), {})
        self.assertIs(type(iter(wrapper)), getattr(g, "_IterWrapper_" + FLOAT64))

    def test_elements_of_the_wrong_kind(self):
        refusals = {
            FLOAT64: ("x", "numeric argument expected, got 'str'"),
            INT64: (1.5, "integer argument expected, got 'float'"),
            COORDINATE: (None, "can't build Coordinate value from 'NoneType'"),
            OPERATION_ERROR: (5, "can't build OperationError value from 'int'"),
        }
        for code, (value, text) in refusals.items():
            wrapper = readonly_list(code, pool(code)[:2])
            # index() converts the element before it tests start and stop.
            for op in (lambda s: value in s, lambda s: s.count(value), lambda s: s.contains(value),
                       lambda s: s.index(value), lambda s: s.index(value, 2 ** 31),
                       lambda s: s.index(value, 0, -2 ** 31 - 1)):
                with self.subTest(code=code):
                    self.assertEqual(outcome(lambda s, v: op(s), wrapper, None), ("raised", "TypeError", text))

    def test_what_reaches_dotnet(self):
        wrapper = readonly_list(FLOAT64, [1.0, 2.0, 3.0])
        handle = support.handle_of(wrapper)
        table = "Velmora.Plexor.Generic.SiApiCntReadOnlyList_" + FLOAT64
        lengths = "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_" + FLOAT64
        cases = [
            (lambda: wrapper[-4], table, "SqGetItem(%d, -1, ptr)" % handle),
            (lambda: wrapper.index(2.0), table, "IndexBy(%d, 0, 0, 0, 0, 2.000000)" % handle),
            (lambda: wrapper.index(2.0, -1), table, "IndexBy(%d, 1, -1, 0, 0, 2.000000)" % handle),
            (lambda: wrapper.index(2.0, 0, -1), table, "IndexBy(%d, 1, 0, 1, -1, 2.000000)" % handle),
            (lambda: len(wrapper), lengths, "SqLength(%d)" % handle),
            (lambda: wrapper.length, lengths, "SqLength(%d)" % handle),
        ]
        for call, interop_name, entry in cases:
            runtime.standin_journal_clear()
            try:
                call()
            except Exception:
                pass
            self.assertEqual(journal.calls_to(interop_name), [entry])
        # Slices, copies and repetitions read unchecked, by positions below
        # the length just read.
        runtime.standin_journal_clear()
        self.assertEqual(wrapper[::-2] + wrapper.copy() + wrapper * 0, [3.0, 1.0, 1.0, 2.0, 3.0])
        calls = [c.split("(")[0] for c in journal.calls_to(table)]
        self.assertEqual(calls, ["SqGetItemNoCheck"] * 8)

    def test_repetition_shares_each_element(self):
        values = pool(COORDINATE)[:2]
        wrapper = readonly_list(COORDINATE, values)
        twice = 2 * wrapper
        self.assertEqual(plain(twice), plain(values * 2))
        self.assertIs(twice[0], twice[2])
        self.assertIsNot(twice[0], twice[1])

    def test_a_read_only_list_shape_refuses_writes_through_a_list_interface(self):
        handle = runtime.standin_generic_new(b"CBE911FC", support.GENERIC_READONLY_LIST)
        runtime.standin_generic_add_str(handle, b"a")
        wrapper = support.generic_wrapper(g._IListWrapper_CBE911FC, handle)
        for op in (lambda s: s.append("b"), lambda s: set_item(s, 0, "b"), lambda s: s.sort(),
                   lambda s: s.reverse(), lambda s: s.pop(), lambda s: del_item(s, 0)):
            self.assertEqual(outcome(lambda s, v: op(s), wrapper, None),
                             ("raised", "RuntimeError", "Proxy error(System.NotSupportedException): "
                                                        "Collection is read-only."))
        self.assertEqual(list(wrapper), ["a"])


class Unindexable(object):
    """An object without positions: how the interpreter words the refusal
    (outcome() names it 'tuple' as it does a wrapper)."""


class ReadOnlyCollections(Comparison):
    CODES = (COORDINATE, CHAIN, TREE_NODE)

    CASES = [
        ("length, membership and counting", [0, 1, 1], [
            length, truth, lambda s, v: v[1] in s, lambda s, v: v[5] in s, lambda s, v: v[5] not in s,
            lambda s, v: s.count(v[1]), lambda s, v: s.count(v[5])]),
        ("empty", [], [length, truth, lambda s, v: list(s), lambda s, v: s * 2, lambda s, v: v[0] in s]),
        ("copies, concatenation, repetition, iteration", [0, 1], [
            lambda s, v: s + (v[2],), lambda s, v: s + (), lambda s, v: s * 2, lambda s, v: 2 * s,
            lambda s, v: s * 0, lambda s, v: s * -3, lambda s, v: 0 * s, lambda s, v: list(s),
            lambda s, v: [x for x in s], lambda s, v: [] + s, lambda s, v: s * 1.5]),
    ]

    OWN_ANSWERS = [
        # (the wrapper's name reads 'tuple' in the texts compared)
        ("no positions", [0], lambda s, v: s[0], lambda v, s: outcome(lambda o, v: o[0], Unindexable(), None)),
        ("no reversal", [0], lambda s, v: reversed(s),
         lambda v, s: ("raised", "TypeError", "'tuple' object is not reversible")),
        ("copy", [0, 1], lambda s, v: s.copy(), lambda v, s: ("result", plain(v[:2]))),
        ("contains", [0], lambda s, v: (s.contains(v[0]), s.contains(v[5]) if v[5] is not None else False),
         lambda v, s: ("result", [True, False])),
        ("length", [0, 1], lambda s, v: s.length, lambda v, s: ("result", 2)),
        ("adding a list", [0], lambda s, v: s + [1, "x"], lambda v, s: ("result", plain([v[0], 1, "x"]))),
        ("adding a str", [0], lambda s, v: s + "ab", lambda v, s: ("result", plain([v[0], "a", "b"]))),
        ("adding a dict", [0], lambda s, v: s + {1: 2}, lambda v, s: ("result", plain([v[0], 1]))),
        ("adding a number", [0], lambda s, v: s + 5,
         lambda v, s: ("raised", "ValueError", "argument must be iterable or sequence")),
        ("no constructor", [], lambda s, v: type(s)(),
         lambda v, s: ("raised", "TypeError", "type has no available constructor")),
    ]

    def test_answer_as_a_tuple_without_positions(self):
        for code in self.CODES:
            with self.subTest(code=code):
                self.compare(lambda v: readonly_collection(code, v), tuple, self.CASES, pool(code))

    def test_their_own_answers(self):
        for code in self.CODES:
            values = pool(code)
            for name, start, op, answer in self.OWN_ANSWERS:
                wrapper = readonly_collection(code, [values[i] for i in start])
                with self.subTest(code=code, case=name):
                    self.assertEqual(outcome(op, wrapper, values), answer(values, wrapper))
            wrapper = readonly_collection(code, values[:1])
            for name in ("index", "sort", "append", "reverse"):
                self.assertFalse(hasattr(wrapper, name), name)

    def test_none_is_a_probe_of_classes_only(self):
        points = readonly_collection(COORDINATE, pool(COORDINATE)[:1])
        self.assertEqual(outcome(lambda s, v: None in s, points, None),
                         ("raised", "TypeError", "can't build Coordinate value from 'NoneType'"))
        chains = readonly_collection(CHAIN, [None])
        handle = support.handle_of(chains)
        runtime.standin_journal_clear()
        self.assertTrue(None in chains)
        self.assertEqual(journal.calls_to("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_" + CHAIN),
                         ["SqContains(%d, 0)" % handle])

    def test_repetition_takes_one_enumeration_and_shares_the_elements(self):
        values = pool(COORDINATE)[:2]
        wrapper = readonly_collection(COORDINATE, values)
        runtime.standin_journal_clear()
        result = wrapper * 3
        self.assertEqual(plain(result), plain(values * 3))
        self.assertIs(result[0], result[2])
        self.assertIs(result[1], result[5])
        enumerations = [e for e in journal.entries() if "::GetEnumerator(" in e]
        self.assertEqual(len(enumerations), 1)

    def test_a_length_that_is_not_the_enumerations(self):
        for offset in (-1, 1):
            handle = new_collection(COORDINATE, pool(COORDINATE)[:2], support.GENERIC_READONLY_COLLECTION)
            self.assertEqual(runtime.standin_generic_set_length_offset(handle, offset), 0)
            wrapper = support.generic_wrapper(g._IReadOnlyColWrapper_62BB5C86, handle)
            self.assertEqual(len(wrapper), 2 + offset)
            for op in (lambda s: s * 2, lambda s: s.copy(), lambda s: s + [], lambda s: s + (1,), lambda s: s + "a",
                       lambda s: s + iter([1])):
                with self.subTest(offset=offset):
                    self.assertEqual(outcome(lambda s, v: op(s), wrapper, None),
                                     ("raised", "ValueError", "argument must be iterable or sequence"))
            # Iterating goes by the enumeration alone.
            self.assertEqual(len(list(wrapper)), 2)

    def test_an_enumerator_that_cannot_be_had(self):
        handle = new_collection(CHAIN, [None], support.GENERIC_READONLY_COLLECTION)
        self.assertEqual(runtime.standin_generic_set_null_enumerator(handle, 1), 0)
        wrapper = support.generic_wrapper(g._IReadOnlyColWrapper_B9CAA82D, handle)
        for op in (lambda s: s * 2, lambda s: s.copy(), lambda s: s + []):
            self.assertEqual(outcome(lambda s, v: op(s), wrapper, None),
                             ("raised", "ValueError", "the collection was modified during the operation"))


# An array answers as a Python list of a fixed length.
SAME_AS_FIXED_LIST = [
    ("length and indexing", [0, 1, 2, 3, 4], [
        length, truth, lambda s, v: s[0], lambda s, v: s[-1], lambda s, v: s[-5], lambda s, v: s[5],
        lambda s, v: s[-6], lambda s, v: s[True], lambda s, v: s[1.5], lambda s, v: s["1"],
        lambda s, v: s[2 ** 64]]),
    ("empty", [], [length, truth, lambda s, v: s[0], lambda s, v: s[:], lambda s, v: s.copy(),
                   lambda s, v: list(s), lambda s, v: s * 2, lambda s, v: v[0] in s, lambda s, v: s.count(v[0])]),
    ("slice reads", [0, 1, 2, 3, 4], [
        lambda s, v: s[1:3], lambda s, v: s[::-1], lambda s, v: s[::2], lambda s, v: s[3:1],
        lambda s, v: s[-3:], lambda s, v: s[10:], lambda s, v: s[::-3], lambda s, v: s[::0]]),
    ("item writes", [0, 1, 2, 3], [
        lambda s, v: set_item(s, 0, v[4]), lambda s, v: set_item(s, -1, v[5]), lambda s, v: set_item(s, True, v[4]),
        lambda s, v: set_item(s, 1.5, v[0]),
        lambda s, v: set_item(s, "1", v[0]), lambda s, v: s.copy()]),
    ("slice writes of the same size", [0, 1, 2, 3, 4], [
        lambda s, v: set_item(s, slice(1, 3), [v[5], v[4]]), lambda s, v: set_item(s, slice(None, None, 2),
                                                                                    (v[0], v[1], v[2])),
        lambda s, v: set_item(s, slice(None, None, -1), [v[4], v[3], v[2], v[1], v[0]]),
        lambda s, v: set_item(s, slice(1, 1), []), lambda s, v: set_item(s, slice(1, 4, 2), [v[2]]),
        lambda s, v: set_item(s, slice(None, None, 0), []), lambda s, v: s.copy()]),
    ("a slice assigned from itself", [0, 1, 2, 3], [
        lambda s, v: set_item(s, slice(None, None, -1), s), lambda s, v: s.copy()]),
    ("search", [0, 1, 2, 1], [
        lambda s, v: s.index(v[1]), lambda s, v: s.index(v[1], 2), lambda s, v: s.index(v[1], -1),
        lambda s, v: s.index(v[2], 0, 3), lambda s, v: s.index(v[0], -100, 100),
        lambda s, v: s.count(v[1]), lambda s, v: s.count(v[5]), lambda s, v: v[0] in s, lambda s, v: v[5] in s]),
    ("copies, concatenation, repetition, iteration", [0, 1, 2], [
        lambda s, v: s.copy(), lambda s, v: s + [v[4]], lambda s, v: s + [], lambda s, v: s + s,
        lambda s, v: s + [1, "x"], lambda s, v: s * 2, lambda s, v: 2 * s, lambda s, v: s * 0, lambda s, v: s * -3,
        lambda s, v: list(s), lambda s, v: list(reversed(s))]),
]

ORDERING = [
    ("sort and reverse", [2, 0, 3, 1, 5], [
        lambda s, v: s.reverse(), lambda s, v: s.copy(), lambda s, v: s.sort(), lambda s, v: s.copy(),
        lambda s, v: s.sort(reverse=True), lambda s, v: s.copy(), lambda s, v: s.sort(key=None, reverse=0),
        lambda s, v: s.copy()]),
]


def no_resize_text(given, slice_size):
    return "attempt to assign sequence of size %d to extended slice of size %d" % (given, slice_size)


# A deletion is refused only once the key has been read: an index after
# its conversion, a slice after it was unpacked.
DELETION_KEYS = [
    ("the key is checked before the deletion", [0], lambda s, v: del_item(s, "x"),
     ("raised", "TypeError", "list indices must be integers or slices, not str"), [0]),
    ("a zero step is checked before the deletion", [0], lambda s, v: del_item(s, slice(None, None, 0)),
     ("raised", "ValueError", "slice step cannot be zero"), [0]),
    ("an index that is no size is checked before the deletion", [0], lambda s, v: del_item(s, 2 ** 64),
     ("raised", "IndexError", "cannot fit 'int' into an index-sized integer"), [0]),
]

ARRAY_ANSWERS = [
    ("no item deletion", [0, 1], lambda s, v: del_item(s, 0),
     ("raised", "ValueError", "elements removing not supported"), [0, 1]),
    ("no slice deletion", [0, 1], lambda s, v: del_item(s, slice(0, 2)),
     ("raised", "ValueError", "elements removing not supported"), [0, 1]),
    ("no deletion of an empty slice", [0, 1], lambda s, v: del_item(s, slice(5, 5)),
     ("raised", "ValueError", "elements removing not supported"), [0, 1]),
    ("a slice never grows", [0, 1, 2, 3, 4], lambda s, v: set_item(s, slice(0, 2), [v[3], v[4], v[5]]),
     ("raised", "ValueError", no_resize_text(3, 2)), [0, 1, 2, 3, 4]),
    ("a slice never shrinks", [0, 1, 2, 3, 4], lambda s, v: set_item(s, slice(0, 2), [v[3]]),
     ("raised", "ValueError", no_resize_text(1, 2)), [0, 1, 2, 3, 4]),
    ("nothing goes into an empty slice", [0, 1], lambda s, v: set_item(s, slice(1, 1), (v[3],)),
     ("raised", "ValueError", no_resize_text(1, 0)), [0, 1]),
    ("a generator is no slice source", [0, 1], lambda s, v: set_item(s, slice(None), (x for x in v[:2])),
     ("raised", "TypeError", "must assign iterable to extended slice"), [0, 1]),
    ("a set is no slice source", [0], lambda s, v: set_item(s, slice(None), {v[1]}),
     ("raised", "TypeError", "must assign iterable to extended slice"), [0]),
    ("an absent value", [0, 1], lambda s, v: s.index(v[5]), ("raised", "ValueError", "value is not in list"), [0, 1]),
    ("an index beyond int32", [0], lambda s, v: s[2 ** 31],
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0]),
    ("a store beyond int32", [0], lambda s, v: set_item(s, 2 ** 31, v[1]),
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0]),
    ("a stop beyond int32", [0], lambda s, v: s.index(v[0], 0, 2 ** 31),
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0]),
    ("adding a number", [0], lambda s, v: s + 5, ("raised", "ValueError", "argument must be iterable or sequence"),
     [0]),
    ("adding a str", [0], lambda s, v: s + "ab", ("result", "pool+", [0], ["a", "b"]), [0]),
    ("adding a dict", [0], lambda s, v: s + {1: 2}, ("result", "pool+", [0], [1]), [0]),
    ("a store beyond the end", [0, 1], lambda s, v: set_item(s, 2, v[3]),
     ("raised", "IndexError", "list index out of range"), [0, 1]),
    ("a store before the start", [0, 1], lambda s, v: set_item(s, -3, v[3]),
     ("raised", "IndexError", "list index out of range"), [0, 1]),
    ("a list on the left", [0], lambda s, v: [] + s,
     ("raised", "TypeError", 'can only concatenate list (not "tuple") to list'), [0]),
    ("+= rebinds to a new list", [0], lambda s, v: inplace_add(s, [v[1]]), ("result", "pool+", [0], "flag"), [0]),
    ("a custom sort key", [1, 0], lambda s, v: s.sort(key=len),
     ("raised", "ValueError", "custom sorting key is not supported"), [1, 0]),
    ("contains", [0, 1], lambda s, v: (s.contains(v[1]), s.contains(v[5])), ("result", [True, False]), [0, 1]),
    ("length", [0, 1, 2], lambda s, v: s.length, ("result", 3), [0, 1, 2]),
    ("no constructor", [], lambda s, v: type(s)(), ("raised", "TypeError", "type has no available constructor"), []),
]


class Arrays(Comparison):
    CODES = (FLOAT64, INT32, COORDINATE, OBJECT, FEATURE)

    def test_answer_as_a_list_of_a_fixed_length(self):
        for code in self.CODES:
            cases = SAME_AS_FIXED_LIST + (ORDERING if code in (FLOAT64, INT32) else [])
            with self.subTest(code=code):
                self.compare(lambda v: array(code, v), list, cases, pool(code))

    def test_their_own_answers(self):
        self.check_answers(ARRAY_ANSWERS)

    def test_the_key_of_a_deletion_is_read_first(self):
        self.check_answers(DELETION_KEYS)

    def check_answers(self, table):
        for code in self.CODES:
            values = pool(code)
            for name, start, op, answer, contents in table:
                if code == FEATURE and name in NEEDS_DISTINCT:
                    continue
                if answer[1] == "pool+" and answer[3] == "flag":
                    answer = ("result", [False, plain([values[i] for i in answer[2]] + [values[1]])])
                elif answer[1] == "pool+":
                    answer = ("result", plain([values[i] for i in answer[2]] + answer[3]))
                wrapper = array(code, [values[i] for i in start])
                with self.subTest(code=code, case=name):
                    self.assertEqual(outcome(op, wrapper, values), answer)
                    self.assertEqual(plain(list(wrapper)), plain([values[i] for i in contents]))

    def test_sort_arguments_by_position(self):
        for code in (FLOAT64, INT32):
            values = pool(code)
            wrapper = array(code, values[:4])
            wrapper.sort(None, True)
            self.assertEqual(list(wrapper), sorted(values[:4], reverse=True))
            wrapper.sort(None, [])
            self.assertEqual(list(wrapper), sorted(values[:4]))
            with self.assertRaises(TypeError):
                wrapper.sort(None, True, 1)
            with self.assertRaises(TypeError):
                wrapper.sort(order=True)
        # An array of one element still asks .NET.
        wrapper = array(COORDINATE, pool(COORDINATE)[:1])
        runtime.standin_journal_clear()
        wrapper.sort()
        self.assertEqual([c.split("(")[0] for c in journal.calls_to("Velmora.Plexor.Generic.SiApiArray_" + COORDINATE)],
                         ["Sort"])

    def test_a_failing_item_leaves_the_stores_before_it(self):
        values = pool(COORDINATE)
        wrapper = array(COORDINATE, values[:4])
        self.assertEqual(outcome(lambda s, v: set_item(s, slice(None), [v[5], v[4], 5, v[3]]), wrapper, values),
                         ("raised", "TypeError", "can't build Coordinate value from 'int'"))
        self.assertEqual(plain(list(wrapper)), plain([values[5], values[4], values[2], values[3]]))

    def test_slice_stores_are_unchecked_whatever_the_source(self):
        # An array's length never changes: every position of an adjusted
        # slice stays in range, also when the source's item access or the
        # values' conversion runs Python code.
        class Numbers(object):
            def __init__(self, *values):
                self.values = values

            def __len__(self):
                return len(self.values)

            def __getitem__(self, i):
                return self.values[i]

        class Real(float):
            pass

        sources = [(INT32, range(7, 10)), (INT32, Numbers(7, 8, 9)), (FLOAT64, [Real(7), Real(8), Real(9)]),
                   (OBJECT, "abc")]
        for code, source in sources:
            wrapper = array(code, [1, 2, 3])
            runtime.standin_journal_clear()
            with self.subTest(source=type(source).__name__):
                wrapper[::-1] = source
                calls = [c.split("(")[0] for c in journal.calls_to("Velmora.Plexor.Generic.SiApiArray_" + code)]
                self.assertEqual(calls, ["SqLength"] + ["SqSetItemNoChek"] * 3)
                self.assertEqual(list(wrapper), [source[2], source[1], source[0]])

    def test_element_refusals(self):
        cases = [
            (INT32, lambda s: set_item(s, 0, 2 ** 31), "OverflowError"),
            (INT32, lambda s: 2.5 in s, "TypeError"),
            (COORDINATE, lambda s: set_item(s, 0, None), "TypeError"),
            (COORDINATE, lambda s: 5 in s, "TypeError"),
            (FLOAT64, lambda s: s.count("x"), "TypeError"),
            # index() converts the element before it tests start and stop.
            (INT32, lambda s: s.index(2.5, 2 ** 31), "TypeError"),
            (COORDINATE, lambda s: s.index(5, 0, 2 ** 31), "TypeError"),
            (OBJECT, lambda s: s.index({1}, 2 ** 31), "TypeError"),
        ]
        for code, op, error in cases:
            values = pool(code)
            wrapper = array(code, values[:2])
            with self.subTest(code=code):
                self.assertEqual(outcome(lambda s, v: op(s), wrapper, values)[:2], ("raised", error))
                self.assertEqual(plain(list(wrapper)), plain(values[:2]))
        wrapper = array(COORDINATE, pool(COORDINATE)[:1])
        self.assertEqual(outcome(lambda s, v: 5 in s, wrapper, None),
                         ("raised", "TypeError", "can't build Coordinate value from 'int'"))
        wrapper = array(INT32, [1])
        self.assertEqual(outcome(lambda s, v: 2.5 in s, wrapper, None),
                         ("raised", "TypeError", "integer argument expected, got 'float'"))

    def test_none_stores_a_null_class_element(self):
        wrapper = array(FEATURE, [None, None])
        wrapper[1] = None
        wrapper[:] = (None, None)
        self.assertEqual(list(wrapper), [None, None])
        self.assertTrue(None in wrapper)

    def test_an_object_array_hands_on_what_dotnet_built(self):
        wrapper = array(OBJECT, [1, u"two", None])
        # A Python list is no value .NET converts: it is held as it is.
        marker = [1, 2]
        wrapper[2] = marker
        self.assertIs(wrapper[2], marker)
        self.assertIs(wrapper.copy()[2], marker)
        wrapper[:] = "xyz"
        self.assertEqual(wrapper[:], ["x", "y", "z"])

    def test_the_type(self):
        wrapper = array(FLOAT64, [1.0])
        self.assertIsInstance(wrapper, interop._ArrayWrapper)
        for name in ("append", "extend", "insert", "remove", "pop", "clear"):
            self.assertFalse(hasattr(wrapper, name), name)
        with self.assertRaises(TypeError):
            type("Sub", (type(wrapper),), {})
        with self.assertRaises(TypeError):
            wrapper < wrapper
        self.assertIs(type(iter(wrapper)), getattr(g, "_IterWrapper_" + FLOAT64))
        self.assertEqual(list(iter(array(FLOAT64, []))), [])
        self.assertEqual(outcome(lambda s, v: type(s)._reinterpret_obj(5), wrapper, None),
                         ("raised", "TypeError", "_reinterpret_obj() expects a .Net Object argument, got a int object"))

    def test_a_wrapper_source_goes_to_dotnet_whole_unless_it_declines(self):
        table = "Velmora.Plexor.Generic.SiApiArray_" + INT32
        for decline in (False, True):
            handle = new_collection(INT32, [1, 2, 3, 4], support.GENERIC_ARRAY)
            if decline:
                self.assertEqual(runtime.standin_generic_set_decline_bulk(handle, 1), 0)
            target = support.generic_wrapper(g._ArrayWrapper_A4A29720, handle)
            source = array(INT32, [7, 8, 9, 6])
            source_handle = support.handle_of(source)
            runtime.standin_journal_clear()
            target[::-1] = source
            calls = journal.calls_to(table)
            with self.subTest(decline=decline):
                self.assertEqual(list(target), [6, 9, 8, 7])
                self.assertIn("MpSetItems(%d, {0,%d}, 3, 4, -1)" % (support.handle_of(target), source_handle)
                              , calls)
                self.assertEqual(any(c.startswith("SqSetItemNoChek") for c in calls), decline)
        # A list of the same code goes whole too.
        target = array(INT32, [1, 2])
        target[:] = new_wrapper(g._ListWrapper_A4A29720, INT32, [5, 6], support.GENERIC_LIST)
        self.assertEqual(list(target), [5, 6])

    def test_sort_of_elements_dotnet_cannot_compare(self):
        wrapper = array(COORDINATE, pool(COORDINATE)[:2])
        self.assertEqual(outcome(lambda s, v: s.sort(), wrapper, None),
                         ("raised", "RuntimeError", "Proxy error(System.InvalidOperationException): "
                                                    "Failed to compare two elements in the array."))
        array(COORDINATE, pool(COORDINATE)[:1]).sort()


class Concatenation(support.HandleBalance):
    def test_an_operand_that_is_neither_iterable_nor_a_sequence_reads_no_element(self):
        # The length is read, then the operand refused: no element is read,
        # by position or by enumeration.
        collections = [
            (readonly_list(FLOAT64, [1.0, 2.0]), "SiApiCntReadOnlyCollection_", "SiApiCntReadOnlyList_"),
            (readonly_collection(COORDINATE, pool(COORDINATE)[:2]), "SiApiCntReadOnlyCollection_",
             "SiApiCntReadOnlyCollection_"),
            (array(INT32, [1, 2]), "SiApiArray_", "SiApiArray_"),
        ]
        for wrapper, lengths, items in collections:
            code = type(wrapper).__name__.rsplit("_", 1)[1]
            for operand in (5, None, object()):
                runtime.standin_journal_clear()
                with self.subTest(type=type(wrapper).__name__, operand=type(operand).__name__):
                    self.assertEqual(outcome(lambda s, v: s + operand, wrapper, None),
                                     ("raised", "ValueError", "argument must be iterable or sequence"))
                    entries = journal.entries()
                    self.assertEqual([e for e in entries if "::GetEnumerator(" in e], [])
                    self.assertEqual([c.split("(")[0] for c in journal.calls_to("Velmora.Plexor.Generic." + items + code)
                                      if not c.startswith("SqLength(")], [])
                    self.assertEqual([c.split("(")[0] for c in journal.calls_to("Velmora.Plexor.Generic." + lengths + code)
                                      if c.startswith("SqLength(")], ["SqLength"])


class Casting(support.HandleBalance):
    """The type operations over the lattice: which wrappers reach .NET."""

    def test_value_type_wrappers_reach_the_read_only_types_and_not_the_arrays(self):
        point = common.Coordinate(1, 2)
        point_handle = support.handle_of(point)
        kinds = [
            (g._IReadOnlyListWrapper_62BB5C86, "Velmora.Plexor.Generic.SiApiCntReadOnlyList_62BB5C86", True),
            (g._IReadOnlyColWrapper_62BB5C86, "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_62BB5C86", True),
            (g._ArrayWrapper_62BB5C86, "Velmora.Plexor.Generic.SiApiArray_62BB5C86", False),
        ]
        for wrapper_type, table, asked in kinds:
            runtime.standin_journal_clear()
            self.assertFalse(wrapper_type._is_assignable(point))
            self.assertEqual(wrapper_type._cast_as(point).status, 0)
            with self.subTest(type=wrapper_type.__name__):
                self.assertEqual(journal.calls_to(table),
                                 ["btp_IsAssignable({1,%d})" % point_handle, "btp_CastAs({1,%d}, ptr)" % point_handle]
                                 if asked else [])

    def test_what_each_type_accepts(self):
        list_handle = new_collection(COORDINATE, [], support.GENERIC_LIST)
        shapes = {
            "list": support.generic_wrapper(g._ListWrapper_62BB5C86, list_handle),
            "array": array(COORDINATE, []),
            "read-only list": readonly_list(COORDINATE, [], support.GENERIC_READONLY_LIST),
            "read-only collection": readonly_collection(COORDINATE, []),
        }
        expected = {
            g._IReadOnlyListWrapper_62BB5C86: {"list", "array", "read-only list"},
            g._IReadOnlyColWrapper_62BB5C86: {"list", "array", "read-only list", "read-only collection"},
            g._ArrayWrapper_62BB5C86: {"array"},
        }
        for wrapper_type, accepted in expected.items():
            for name, wrapper in shapes.items():
                with self.subTest(type=wrapper_type.__name__, shape=name):
                    self.assertEqual(wrapper_type._is_assignable(wrapper), name in accepted)
                    result = wrapper_type._cast_as(wrapper)
                    self.assertEqual(result.status != 0, name in accepted)
                    if name in accepted:
                        self.assertIs(type(result.value), wrapper_type)
        for wrapper_type in expected:
            self.assertEqual(wrapper_type._cast_as(None).status, 0)
            self.assertEqual(wrapper_type._cast_as(5).status, 0)
            self.assertFalse(wrapper_type._is_assignable(5))
            cast = wrapper_type._cast_to(None)
            self.assertNotEqual(cast.status, 0)
            self.assertIsNone(cast.value)
        for wrapper_type in expected:
            self.assertIsNotNone(wrapper_type._type_of())

    def test_reinterpretation(self):
        for wrapper_type in (g._IReadOnlyListWrapper_62BB5C86, g._IReadOnlyColWrapper_62BB5C86):
            self.assertEqual(outcome(lambda s, v: wrapper_type._reinterpret_obj(5), None, None),
                             ("raised", "TypeError", "cannot convert from  'int' to "
                                                     "'velmora.terrik._plexor._generic.%s'" % wrapper_type.__name__))


class NestedElements(support.HandleBalance):
    def coordinates(self, *pairs):
        return [common.Coordinate(x, y) for x, y in pairs]

    def inner_list(self, *pairs):
        return new_wrapper(g._ListWrapper_62BB5C86, COORDINATE, self.coordinates(*pairs), support.GENERIC_LIST)

    def nested(self, code, inner):
        handle = runtime.standin_generic_new(code.encode(), support.GENERIC_LIST)
        for item in inner:
            self.assertEqual(runtime.standin_generic_add_collection(
                handle, 0 if item is None else support.handle_of(item)), 0)
        return support.generic_wrapper(getattr(g, "_IReadOnlyListWrapper_" + code), handle)

    def test_lists_of_coordinates(self):
        first, second = self.inner_list((1, 1)), self.inner_list((2, 2), (3, 3))
        wrapper = self.nested(NESTED_LIST, [first, second, None])
        self.assertEqual([type(x) for x in wrapper], [g._ListWrapper_62BB5C86, g._ListWrapper_62BB5C86, type(None)])
        self.assertEqual([plain(list(x)) if x is not None else None for x in wrapper[:]],
                         [plain(self.coordinates((1, 1))), plain(self.coordinates((2, 2), (3, 3))), None])
        # The same .NET list is found; a Python list of the same points is
        # another .NET list.
        self.assertEqual((wrapper.index(second), first in wrapper, None in wrapper), (1, True, True))
        self.assertEqual((self.coordinates((1, 1)) in wrapper, wrapper.count(list(first))), (False, 0))
        self.assertEqual(outcome(lambda s, v: 5 in s, wrapper, None)[:2], ("raised", "TypeError"))
        # An element is the list itself: changing it shows in the next read.
        first.append(common.Coordinate(4, 4))
        self.assertEqual(len(wrapper[0]), 2)

    def test_read_only_lists_of_coordinates(self):
        first = self.inner_list((1, 1))
        second = readonly_list(COORDINATE, self.coordinates((5, 5)), support.GENERIC_ARRAY)
        wrapper = self.nested(NESTED_READONLY, [first, second, None])
        self.assertEqual([type(x) for x in wrapper[:]],
                         [g._IReadOnlyListWrapper_62BB5C86, g._IReadOnlyListWrapper_62BB5C86, type(None)])
        self.assertEqual(plain(list(wrapper[1])), plain(self.coordinates((5, 5))))
        self.assertEqual((wrapper.index(second), first in wrapper, None in wrapper), (1, True, True))
        # Python sequences are probes too; a generator is none.
        self.assertFalse(tuple(self.coordinates((1, 1))) in wrapper)
        self.assertEqual(outcome(lambda s, v: (x for x in []) in s, wrapper, None),
                         ("raised", "TypeError", "can't build IReadOnlyList value from 'generator'"))
        self.assertEqual(outcome(lambda s, v: [5] in s, wrapper, None)[:2], ("raised", "TypeError"))


class Failures(unittest.TestCase):
    """Tables that cannot bind and delegates that raise, each in a fresh
    interpreter."""

    PRELUDE = """
        import sys
        sys.path.insert(0, %r)
        import support
        import velmora.terrik
        g = velmora.terrik._plexor._generic
        rt = support.generic_runtime()
        def wrap(kind, code, shape=1, values=()):
            handle = rt.standin_generic_new(code.encode(), shape)
            for value in values:
                rt.standin_generic_add_double(handle, value)
            return support.generic_wrapper(getattr(g, kind), handle)
        def show(call):
            try:
                print("result", call())
            except Exception as e:
                print(type(e).__name__, e, "| cause:", repr(e.__cause__))
    """

    def run_child(self, body, env):
        code = self.PRELUDE % (os.path.dirname(os.path.abspath(__file__)),) + body
        result = support.run_fresh(code, env=env)
        self.assertEqual(result.returncode, 0, result)
        return result.stdout.splitlines()

    def test_a_read_only_list_whose_list_table_lacks_a_cast_delegate(self):
        lines = self.run_child("""
        show(lambda: wrap("_IReadOnlyListWrapper_1BA766B5", "1BA766B5"))
        show(lambda: g._IReadOnlyListWrapper_1BA766B5._type_of())
        show(lambda: g._IReadOnlyListWrapper_1BA766B5._reinterpret_obj(5))
        """, {"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiCntReadOnlyList_1BA766B5::btp_IsAssignable"})
        self.assertEqual(len(lines), 3)
        for line in lines[:2]:
            self.assertTrue(line.startswith("TypeError While initializing the host for the "
                                            "'Velmora.Plexor.Generic.SiApiCntReadOnlyList_1BA766B5 "), line)
            self.assertIn("Method 'btp_IsAssignable' not found", line)
        self.assertTrue(lines[2].startswith("TypeError cannot convert from  'int' to "), lines[2])

    def test_a_read_only_list_whose_collection_table_failed(self):
        lines = self.run_child("""
        show(lambda: wrap("_IReadOnlyListWrapper_1BA766B5", "1BA766B5"))
        """, {"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_1BA766B5::CountOf"})
        self.assertEqual(len(lines), 1)
        self.assertIn("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_1BA766B5", lines[0])
        self.assertIn("'CountOf'", lines[0])
        self.assertTrue(lines[0].startswith("TypeError "), lines[0])

    def test_an_array_table_without_its_bulk_store(self):
        lines = self.run_child("""
        show(lambda: wrap("_ArrayWrapper_F372CE9B", "F372CE9B", 2))
        show(lambda: g._ArrayWrapper_F372CE9B._type_of())
        show(lambda: g._ArrayWrapper_F372CE9B._is_assignable(None))
        """, {"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiArray_F372CE9B::MpSetItems"})
        self.assertEqual(len(lines), 3)
        for line in lines:
            self.assertTrue(line.startswith("TypeError While initializing the host for the "
                                            "'Velmora.Plexor.Generic.SiApiArray_F372CE9B "), line)
            self.assertIn("Method 'MpSetItems' not found", line)

    def test_a_chain_enumeration_that_ends_early_with_an_error(self):
        # Fewer chains than the length said: copy() and repetition keep the
        # enumerator's error, concatenation fails with ValueError in its
        # place; with as many as it said (none), the error stands for all.
        lines = self.run_child("""
        def chains(count):
            handle = rt.standin_generic_new(b"B9CAA82D", 3)
            for _ in range(count):
                rt.standin_generic_add_object(handle, 0)
            return support.generic_wrapper(g._IReadOnlyColWrapper_B9CAA82D, handle)
        for count in (2, 0):
            c = chains(count)
            for op in (lambda: c.copy(), lambda: c * 2, lambda: c * 0, lambda: c + [], lambda: c + (1,),
                       lambda: c + "ab", lambda: c + iter([1])):
                show(op)
        """, {"VELMORA_STANDIN_RAISE": "Velmora.Plexor.Generic.SiApiEnumerator_B9CAA82D::MoveNext="
                                        "System.InvalidOperationException:moved"})
        moved = "RuntimeError Proxy error(System.InvalidOperationException): moved | cause: None"
        short = "ValueError argument must be iterable or sequence | cause: None"
        self.assertEqual(lines, [moved] * 3 + [short] * 4 + [moved] * 7)

    def test_array_subscripts_read_the_length_first_for_every_key(self):
        lines = self.run_child("""
        a = wrap("_ArrayWrapper_1BA766B5", "1BA766B5", 2, (1.0, 2.0))
        for op in (lambda: a["a"], lambda: a.__setitem__("a", 1.0), lambda: a.__delitem__("a"),
                   lambda: a.__setitem__(None, 1.0), lambda: a.__setitem__(0, 1.0), lambda: a.__delitem__(0),
                   lambda: a.__setitem__(slice(0, 1), [1.0]), lambda: a.__delitem__(slice(0, 1))):
            show(op)
        """, {"VELMORA_STANDIN_RAISE": "Velmora.Plexor.Generic.SiApiArray_1BA766B5::SqLength="
                                        "System.InvalidOperationException:no count"})
        self.assertEqual(lines, ["RuntimeError Proxy error(System.InvalidOperationException): no count | cause: None"] * 8)

    def test_dotnet_exceptions_leave_the_collections_as_they_were(self):
        lines = self.run_child("""
        a = wrap("_ArrayWrapper_1BA766B5", "1BA766B5", 2, (3.0, 1.0, 2.0))
        r = wrap("_IReadOnlyListWrapper_1BA766B5", "1BA766B5", 1, (1.0, 2.0))
        show(lambda: a.sort())
        show(lambda: a.__setitem__(0, 9.0))
        show(lambda: a[1:3])
        show(lambda: r[0])
        show(lambda: r.copy())
        print(list(a), list(r))
        """, {"VELMORA_STANDIN_RAISE": "Velmora.Plexor.Generic.SiApiArray_1BA766B5::Sort="
                                        "System.InvalidOperationException:cannot order;"
                                        "Velmora.Plexor.Generic.SiApiArray_1BA766B5::SqSetItem="
                                        "System.ArgumentException:bad store;"
                                        "Velmora.Plexor.Generic.SiApiArray_1BA766B5::SqGetItemNoCheck="
                                        "System.ArgumentException:bad read;"
                                        "Velmora.Plexor.Generic.SiApiCntReadOnlyList_1BA766B5::SqGetItem="
                                        "System.ArgumentException:no item"})
        self.assertEqual(lines, [
            "RuntimeError Proxy error(System.InvalidOperationException): cannot order | cause: None",
            "RuntimeError Proxy error(System.ArgumentException): bad store | cause: None",
            "RuntimeError Proxy error(System.ArgumentException): bad read | cause: None",
            "RuntimeError Proxy error(System.ArgumentException): no item | cause: None",
            "result [1.0, 2.0]",
            "[3.0, 1.0, 2.0] [1.0, 2.0]",
        ])


if __name__ == "__main__":
    unittest.main()
