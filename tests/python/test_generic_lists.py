"""The generic list wrappers held to a Python list's behaviour.

Each case is a sequence of operations run twice, on a wrapper over a
stand-in .NET list and on a Python list with the same values; the results,
the exceptions raised (type and text) and the final contents must agree.
Where the wrappers answer otherwise than a Python list by design (a slice
assignment never resizes, an index beyond int32 overflows, an unknown
source is a ValueError, pop(None) pops the last element, ...) a second table
gives the wrappers' own answers.  Elements of every kind the list types
have: int32, str, Coordinate (a value type), a list of Coordinate lists,
and LineString (its elements are None here).  Also the list-interface type of strings and the
collection-interface type of edges.
"""
import unittest

import support

g = None
common = None
runtime = None

INT32 = "A4A29720"
STR = "CBE911FC"
COORDINATE = "62BB5C86"
NESTED = "9DFEBCC6"
LINESTRING = "D2951F4F"
EDGE = "FD95F768"


# What a test needs of the stand-in when it runs on the Mono platform, whose
# only generic list is a real List<int> (the int32 code).
OTHER_CODES = "lists of other element codes than int32"
RAISE_RULES = "raise rules"


def int32_alone_on_mono(test, code):
    """Skips the running subtest of another code than int32 on the Mono
    platform."""
    if support.ON_MONO and code != INT32:
        test.skipTest("needs the stand-in's " + OTHER_CODES)


def setUpModule():
    global g, common, runtime
    import velmora.terrik
    from velmora.terrik import common as common_module
    g = velmora.terrik._plexor._generic
    common = common_module
    runtime = support.generic_runtime()


def pool(kind):
    """Six distinct elements of a kind (None for the unbound class)."""
    if kind == INT32:
        return [10, 20, 30, 40, 50, -60]
    if kind == STR:
        return [u"p", u"q", u"r\u20ac", u"s", u"", u"u"]
    if kind == COORDINATE:
        return [common.Coordinate(i, -i) for i in range(6)]
    if kind == LINESTRING:
        return [None] * 6
    raise ValueError(kind)


def fill(handle, code, values):
    for value in values:
        if value is None:
            done = runtime.standin_generic_add_object(handle, 0)
        elif code == INT32:
            done = runtime.standin_generic_add_int(handle, value)
        elif code == STR:
            done = runtime.standin_generic_add_str(handle, value.encode("utf-8"))
        else:
            done = runtime.standin_generic_add_object(handle, support.handle_of(value))
        assert done == 0, (code, value)


def new_wrapper(wrapper_type, code, values, decline=False):
    handle = runtime.standin_generic_new(code.encode(), support.GENERIC_LIST)
    assert handle > 0
    fill(handle, code, values)
    if decline:
        assert runtime.standin_generic_set_decline_bulk(handle, 1) == 0
    return support.generic_wrapper(wrapper_type, handle)


def plain(value):
    """A comparable form: Coordinates as their coordinates, lists and
    tuples element by element."""
    if common is not None and isinstance(value, common.Coordinate):
        return ("Coordinate", value.x, value.y)
    if isinstance(value, (list, tuple)):
        return type(value)(plain(v) for v in value)
    return value


def outcome(op, target, values):
    try:
        return ("result", plain(op(target, values)))
    except Exception as error:  # the type and text are compared
        return ("raised", type(error).__name__, str(error))


def inplace_add(s, other):
    before = s
    s += other
    return s is before


def inplace_mul(s, count):
    before = s
    s *= count
    return s is before


def set_item(s, key, value):
    s[key] = value


def del_item(s, key):
    del s[key]


def length(s, values):
    return len(s)


def next_of(s):
    return next(iter(s))


# (name, indexes of the pool to start with, operations); every operation
# takes the list and the pool.  Answered as a Python list answers.
SAME_AS_LIST = [
    ("length and indexing", [0, 1, 2, 3], [
        length, lambda s, v: s[0], lambda s, v: s[-1], lambda s, v: s[-4], lambda s, v: s[4],
        lambda s, v: s[-5], lambda s, v: s[True], lambda s, v: s[1.0], lambda s, v: s["1"],
        lambda s, v: s[2 ** 70]]),
    ("empty", [], [
        length, lambda s, v: s[0], lambda s, v: s[-1], lambda s, v: s[:], lambda s, v: s.pop(),
        lambda s, v: s.copy(), lambda s, v: list(s), lambda s, v: s * 3, lambda s, v: v[0] in s,
        lambda s, v: s.count(v[0])]),
    ("slice reads", [0, 1, 2, 3, 4], [
        lambda s, v: s[1:3], lambda s, v: s[::-1], lambda s, v: s[::2], lambda s, v: s[3:1],
        lambda s, v: s[-3:], lambda s, v: s[10:], lambda s, v: s[::-3], lambda s, v: s[-100:100:4],
        lambda s, v: s[::0], lambda s, v: s[:]]),
    ("item and slice writes", [0, 1, 2, 3], [
        lambda s, v: set_item(s, 0, v[4]), lambda s, v: set_item(s, -1, v[5]),
        lambda s, v: set_item(s, slice(1, 3), [v[5], v[4]]), lambda s, v: set_item(s, slice(None, None, 2), (v[0], v[1])),
        lambda s, v: set_item(s, slice(None, None, -1), [v[3], v[2], v[1], v[0]]),
        lambda s, v: set_item(s, slice(0, 0), []), lambda s, v: set_item(s, slice(1, 3, 2), [v[2]]),
        lambda s, v: set_item(s, 1.5, v[0]), lambda s, v: s.copy()]),
    ("a slice assigned from itself", [0, 1, 2, 3], [
        lambda s, v: set_item(s, slice(None, None, -1), s), lambda s, v: s.copy(),
        lambda s, v: set_item(s, slice(0, 4), s), lambda s, v: s.copy()]),
    ("deletions", [0, 1, 2, 3, 4, 5], [
        lambda s, v: del_item(s, 0), lambda s, v: del_item(s, -1), lambda s, v: s.copy(),
        lambda s, v: del_item(s, slice(1, 3)), lambda s, v: s.copy(), lambda s, v: del_item(s, slice(5, None)),
        lambda s, v: del_item(s, slice(3, 3)), lambda s, v: s.copy(), lambda s, v: del_item(s, "x")]),
    ("stepped deletions", [0, 1, 2, 3, 4, 5], [
        lambda s, v: del_item(s, slice(None, None, 2)), lambda s, v: s.copy(),
        lambda s, v: del_item(s, slice(None, None, -2)), lambda s, v: s.copy(),
        lambda s, v: del_item(s, slice(None, None, -1)), lambda s, v: s.copy(),
        lambda s, v: del_item(s, slice(None, None))]),
    ("more stepped deletions", [0, 1, 2, 3, 4, 5], [
        lambda s, v: del_item(s, slice(1, None, 2)), lambda s, v: s.copy(),
        lambda s, v: del_item(s, slice(-1, 0, -1)), lambda s, v: s.copy()]),
    ("append, insert, remove, pop, clear", [0, 1, 2, 3], [
        lambda s, v: s.append(v[4]), lambda s, v: s.insert(0, v[5]), lambda s, v: s.insert(-1, v[4]),
        lambda s, v: s.insert(100, v[0]), lambda s, v: s.insert(-100, v[1]), lambda s, v: s.copy(),
        lambda s, v: s.remove(v[4]), lambda s, v: s.remove(v[4]), lambda s, v: s.copy(),
        lambda s, v: s.pop(), lambda s, v: s.pop(0), lambda s, v: s.pop(-2), lambda s, v: s.pop(10),
        lambda s, v: s.pop(-10), lambda s, v: s.copy(), lambda s, v: s.clear(), lambda s, v: s.pop(),
        length]),
    ("search", [0, 1, 2, 1], [
        lambda s, v: s.index(v[1]), lambda s, v: s.index(v[1], 2), lambda s, v: s.index(v[1], -1),
        lambda s, v: s.index(v[2], 0, 3), lambda s, v: s.index(v[0], -100, 100),
        lambda s, v: s.count(v[1]), lambda s, v: s.count(v[5]), lambda s, v: v[0] in s,
        lambda s, v: v[5] in s, lambda s, v: v[5] not in s]),
    ("copies, concatenation, repetition, iteration", [0, 1, 2], [
        lambda s, v: s.copy(), lambda s, v: s + [v[4]], lambda s, v: s + [], lambda s, v: s + s,
        lambda s, v: s + [1, "x"], lambda s, v: s * 2, lambda s, v: 2 * s, lambda s, v: s * 0,
        lambda s, v: s * -1, lambda s, v: list(s), lambda s, v: [x for x in s], lambda s, v: next_of(s),
        lambda s, v: list(reversed(s.copy()))]),
    ("in-place operators and extend", [0, 1], [
        lambda s, v: inplace_add(s, [v[2]]), lambda s, v: inplace_add(s, (v[3],)),
        lambda s, v: s.extend([v[4], v[5]]), lambda s, v: s.extend(iter([v[0]])),
        lambda s, v: s.extend(x for x in [v[1]]), lambda s, v: s.extend([]), lambda s, v: s.copy(),
        lambda s, v: inplace_mul(s, 2), lambda s, v: len(s), lambda s, v: inplace_mul(s, 0), length,
        lambda s, v: s.extend([v[2]]), lambda s, v: inplace_mul(s, -3), length]),
    ("extended by itself", [0, 1, 2], [
        lambda s, v: s.extend(s), lambda s, v: s.copy(), lambda s, v: inplace_add(s, s),
        lambda s, v: s.copy()]),
]

# Ordering, for the kinds .NET can compare.
ORDERING = [
    ("sort and reverse", [2, 0, 3, 1, 5], [
        lambda s, v: s.reverse(), lambda s, v: s.copy(), lambda s, v: s.sort(), lambda s, v: s.copy(),
        lambda s, v: s.sort(reverse=True), lambda s, v: s.copy(), lambda s, v: s.sort(key=None, reverse=0),
        lambda s, v: s.copy()]),
]


def no_resize_text(given, slice_size):
    return "attempt to assign sequence of size %d to extended slice of size %d" % (given, slice_size)


# The element converter's TypeError for object(), whose text is the kind's
# (REFUSALS below).
REFUSED = ("raised", "TypeError", "the converter's refusal")

# The wrappers' own answers: (name, start, operation, expected outcome,
# expected contents as pool indexes).
WRAPPER_ANSWERS = [
    ("a store beyond the end", [0, 1], lambda s, v: set_item(s, 2, v[0]),
     ("raised", "IndexError", "list index out of range"), [0, 1]),
    ("a deletion beyond the end", [0, 1], lambda s, v: del_item(s, -3),
     ("raised", "IndexError", "list index out of range"), [0, 1]),
    ("a slice never grows", [0, 1, 2], lambda s, v: set_item(s, slice(0, 2), [v[3], v[4], v[5]]),
     ("raised", "ValueError", no_resize_text(3, 2)), [0, 1, 2]),
    ("a slice never shrinks", [0, 1, 2], lambda s, v: set_item(s, slice(0, 2), [v[3]]),
     ("raised", "ValueError", no_resize_text(1, 2)), [0, 1, 2]),
    ("nothing goes into an empty slice", [0, 1], lambda s, v: set_item(s, slice(0, 0), [v[3]]),
     ("raised", "ValueError", no_resize_text(1, 0)), [0, 1]),
    ("an iterator is no slice source", [0, 1, 2], lambda s, v: set_item(s, slice(0, 2), iter([v[3], v[4]])),
     ("raised", "TypeError", "must assign iterable to extended slice"), [0, 1, 2]),
    ("index of an absent element", [0, 1], lambda s, v: s.index(v[5]),
     ("raised", "ValueError", "value is not in list"), [0, 1]),
    ("extend with a number", [0], lambda s, v: s.extend(5),
     ("raised", "ValueError", "argument must be iterable or sequence"), [0]),
    ("+= with a number", [0], lambda s, v: inplace_add(s, 5),
     ("raised", "ValueError", "argument must be iterable or sequence"), [0]),
    ("+ with a number", [0], lambda s, v: s + 5,
     ("raised", "ValueError", "argument must be iterable or sequence"), [0]),
    ("+ with a tuple", [0], lambda s, v: s + (v[1],), ("result", "pool", [0, 1]), [0]),
    ("a custom sort key", [1, 0], lambda s, v: s.sort(key=len),
     ("raised", "ValueError", "custom sorting key is not supported"), [1, 0]),
    ("a custom sort key by position", [1, 0], lambda s, v: s.sort(abs),
     ("raised", "ValueError", "custom sorting key is not supported"), [1, 0]),
    ("pop(None) pops the last", [0, 1, 2], lambda s, v: s.pop(None), ("result", "pool", 2), [0, 1]),
    ("pop with two arguments", [0], lambda s, v: s.pop(0, 1),
     ("raised", "TypeError", "pop() takes at most 1 argument (2 given)"), [0]),
    ("pop with a str", [0], lambda s, v: s.pop("0"),
     ("raised", "TypeError", "argument should be integer or None, not 'str'"), [0]),
    ("an index beyond int32", [0], lambda s, v: s[2 ** 31],
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0]),
    ("an index below int32 after the length is added", [0], lambda s, v: s[-2 ** 31 - 2],
     ("raised", "OverflowError", "the index (-2147483649) is out of the INT32 range"), [0]),
    ("an insertion beyond int32", [0], lambda s, v: s.insert(2 ** 31, v[1]),
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0]),
    ("a pop beyond int32", [0], lambda s, v: s.pop(-2 ** 31 - 1),
     ("raised", "OverflowError", "the index (-2147483649) is out of the INT32 range"), [0]),
    ("a pop beyond a machine size names no clamped index", [0], lambda s, v: s.pop(2 ** 70),
     ("raised", "OverflowError", "cannot fit 'int' into an index-sized integer"), [0]),
    ("a pop far below a machine size", [0], lambda s, v: s.pop(-2 ** 70),
     ("raised", "OverflowError", "cannot fit 'int' into an index-sized integer"), [0]),
    # The element is converted before the positions are tested.
    ("a refused element inserted beyond int32", [0], lambda s, v: s.insert(2 ** 31, object()), REFUSED, [0]),
    ("a refused element searched from beyond int32", [0], lambda s, v: s.index(object(), 2 ** 31), REFUSED, [0]),
    ("a refused element searched up to beyond int32", [0], lambda s, v: s.index(object(), 0, -2 ** 31 - 1),
     REFUSED, [0]),
    ("an index stop beyond int32", [0], lambda s, v: s.index(v[0], 0, 2 ** 31),
     ("raised", "OverflowError", "the index (2147483648) is out of the INT32 range"), [0]),
    ("a repetition count beyond int32", [0], lambda s, v: inplace_mul(s, 2 ** 31),
     ("raised", "OverflowError", "the value of 'count' (2147483648) is out of the INT32 range"), [0]),
    ("contains", [0, 1], lambda s, v: (s.contains(v[1]), s.contains(v[5])), ("result", (True, False)), [0, 1]),
    ("length", [0, 1, 2], lambda s, v: s.length, ("result", 3), [0, 1, 2]),
    ("no constructor", [], lambda s, v: type(s)(),
     ("raised", "TypeError", "type has no available constructor"), []),
]

# The cases that need elements that differ (not for the null LineStrings).
NEEDS_DISTINCT = {"index of an absent element", "contains"}

# The element converter's refusal of an object, per kind.
REFUSALS = {
    INT32: "integer argument expected, got 'object'",
    STR: "can't build String from 'object'",
    COORDINATE: "can't build Coordinate value from 'object'",
    LINESTRING: "can't build LineString value from 'object'",
}

LIST_TYPES = {INT32: "_ListWrapper_A4A29720", STR: "_ListWrapper_CBE911FC",
              COORDINATE: "_ListWrapper_62BB5C86", LINESTRING: "_ListWrapper_D2951F4F"}


class Comparison(support.HandleBalance):
    """Runs the tables on one wrapper type per element kind."""

    def wrapper_type(self, code):
        return getattr(g, LIST_TYPES[code])

    def check_same(self, code, cases, decline=False):
        values = pool(code)
        for name, start, ops in cases:
            expected_list = [values[i] for i in start]
            wrapper = new_wrapper(self.wrapper_type(code), code, expected_list, decline)
            expected = [outcome(op, expected_list, values) for op in ops]
            got = [outcome(op, wrapper, values) for op in ops]
            with self.subTest(code=code, case=name, decline=decline):
                self.assertEqual(got, expected)
                self.assertEqual(plain(list(wrapper)), plain(expected_list))
            del wrapper

    def check_answers(self, code):
        values = pool(code)
        for name, start, op, answer, contents in WRAPPER_ANSWERS:
            if code == LINESTRING and name in NEEDS_DISTINCT:
                continue
            wrapper = new_wrapper(self.wrapper_type(code), code, [values[i] for i in start])
            if answer is REFUSED:
                answer = ("raised", "TypeError", REFUSALS[code])
            if answer[0] == "result" and len(answer) == 3:
                picked = answer[2]
                answer = ("result", plain([values[i] for i in picked] if isinstance(picked, list) else values[picked]))
            with self.subTest(code=code, case=name):
                self.assertEqual(outcome(op, wrapper, values), answer)
                self.assertEqual(plain(list(wrapper)), plain([values[i] for i in contents]))
            del wrapper


class ListsOfEveryKind(Comparison):
    def test_int32_list_answers_as_a_python_list(self):
        self.check_same(INT32, SAME_AS_LIST + ORDERING)

    @support.standin_only(OTHER_CODES)
    def test_str_list_answers_as_a_python_list(self):
        self.check_same(STR, SAME_AS_LIST + ORDERING)

    @support.standin_only(OTHER_CODES)
    def test_coordinate_list_answers_as_a_python_list(self):
        self.check_same(COORDINATE, SAME_AS_LIST)

    @support.standin_only(OTHER_CODES)
    def test_null_elements_of_an_unbound_class_answer_as_a_python_list_of_none(self):
        self.check_same(LINESTRING, SAME_AS_LIST)

    @support.standin_only("lists that decline bulk operations")
    def test_bulk_operations_declined_by_dotnet_answer_the_same(self):
        # The stand-in declines SqInplaceConcat and MpSetItems on these
        # lists: the wrappers then go item by item.
        for code in (INT32, STR, COORDINATE):
            self.check_same(code, [case for case in SAME_AS_LIST
                                   if case[0] in ("in-place operators and extend", "extended by itself",
                                                  "a slice assigned from itself")], decline=True)

    def test_the_wrappers_own_answers(self):
        for code in (INT32, STR, COORDINATE, LINESTRING):
            with self.subTest(code=code):
                int32_alone_on_mono(self, code)
                self.check_answers(code)

    def test_sort_answers_for_str_and_int32(self):
        for code in (INT32, STR):
            with self.subTest(code=code):
                int32_alone_on_mono(self, code)
                values = pool(code)
                wrapper = new_wrapper(self.wrapper_type(code), code, [values[5], values[0], values[3]])
                wrapper.sort(None, True)
                self.assertEqual(list(wrapper), sorted([values[5], values[0], values[3]], reverse=True))
                # Any object's truth value orders.
                wrapper.sort(reverse=[])
                self.assertEqual(list(wrapper), sorted([values[5], values[0], values[3]]))
                wrapper.sort(reverse=[0])
                self.assertEqual(list(wrapper), sorted([values[5], values[0], values[3]], reverse=True))
                # Wrappers have no order of their own.
                with self.assertRaises(TypeError):
                    wrapper < wrapper

    def test_elements_the_converter_refuses(self):
        for code, text in REFUSALS.items():
            with self.subTest(element=code):
                int32_alone_on_mono(self, code)
                values = pool(code)
                wrapper = new_wrapper(self.wrapper_type(code), code, values[:2])
                for op in (lambda s: s.append(object()), lambda s: object() in s, lambda s: s.count(object()),
                           lambda s: s.insert(0, object()), lambda s: set_item(s, 0, object()),
                           lambda s: s.extend([values[2], object(), values[3]]), lambda s: s.index(object()),
                           lambda s: s.remove(object())):
                    with self.subTest(code=code):
                        self.assertEqual(outcome(lambda s, v: op(s), wrapper, values), ("raised", "TypeError", text))
                # extend stops at the refused item; what came before it stays.
                self.assertEqual(plain(list(wrapper)), plain(values[:3]))

    def test_none_is_an_element_only_of_strings_and_classes(self):
        refused = {INT32: "integer argument expected, got 'NoneType'",
                   COORDINATE: "can't build Coordinate value from 'NoneType'"}
        for code in (INT32, STR, COORDINATE, LINESTRING):
            with self.subTest(code=code):
                int32_alone_on_mono(self, code)
                values = pool(code)
                wrapper = new_wrapper(self.wrapper_type(code), code, values[:1])
                if code in refused:
                    self.assertEqual(outcome(lambda s, v: s.append(None), wrapper, values),
                                     ("raised", "TypeError", refused[code]))
                    self.assertEqual(len(wrapper), 1)
                else:
                    wrapper.append(None)
                    expected = values[:1] + [None]
                    self.assertEqual(plain(list(wrapper)), plain(expected))
                    self.assertEqual((wrapper.count(None), wrapper.index(None), None in wrapper),
                                     (expected.count(None), expected.index(None), True))

    def test_an_element_of_an_unbound_class_cannot_be_read(self):
        # The labelling's symbol tetragon, while its module is not bound;
        # once it is, no class of a generic list's code is left unbound.
        import velmora.terrik
        if hasattr(velmora.terrik.labeling.line, "SymbolTetragon"):
            self.skipTest("every class of a generic list's code is bound")
        runtime.standin_define_type(b"Velmora.Test.SymbolTetragon", None, None, 0)
        item = runtime.standin_new_object(b"Velmora.Test.SymbolTetragon")
        handle = runtime.standin_generic_new(b"353B2460", support.GENERIC_READONLY_LIST)
        self.assertEqual(runtime.standin_generic_add_object(handle, item), 0)
        self.assertEqual(runtime.standin_generic_add_object(handle, 0), 0)
        runtime.standin_free_handle(item)
        wrapper = support.generic_wrapper(g._IReadOnlyListWrapper_353B2460, handle)
        for op in (lambda s: s[0], lambda s: s.copy(), lambda s: s[:], lambda s: list(s), lambda s: s * 2):
            with self.assertRaises(NotImplementedError):
                op(wrapper)
        # The null element is read as None.
        self.assertEqual(wrapper[1:], [None])

    def test_a_wrapper_source_goes_to_dotnet_whole_unless_it_declines(self):
        journal = support.class_journal()
        table = "Velmora.Plexor.Generic.SiApiList_" + INT32
        for decline in (False, True):
            target = new_wrapper(g._ListWrapper_A4A29720, INT32, [1, 2, 3], decline)
            source = new_wrapper(g._ListWrapper_A4A29720, INT32, [7, 8, 9])
            runtime.standin_journal_clear()
            other = new_wrapper(g._ListWrapper_A4A29720, INT32, [5, 6, 4])
            target.extend(source)
            target[::-2] = other
            calls = [call.split("(")[0] for call in journal.calls_to(table)]
            with self.subTest(decline=decline):
                self.assertEqual(list(target), [1, 4, 3, 6, 8, 5])
                self.assertIn("SqInplaceConcat", calls)
                self.assertIn("MpSetItems", calls)
                self.assertEqual("Add" in calls, decline)
                self.assertEqual("SqSetItemNoChek" in calls, decline)


@support.standin_only("nested lists of Coordinate lists (the Mono platform has List<int> alone)")
class NestedLists(support.HandleBalance):
    def coordinates(self, *pairs):
        return [common.Coordinate(x, y) for x, y in pairs]

    def test_lists_sequences_and_wrappers_go_in_as_lists_of_coordinates(self):
        inner = new_wrapper(g._ListWrapper_62BB5C86, COORDINATE, self.coordinates((1, 1)))
        nested = new_wrapper(g._ListWrapper_9DFEBCC6, NESTED, [])
        nested.append(self.coordinates((2, 2), (3, 3)))
        nested.append(tuple(self.coordinates((4, 4))))
        nested.append(inner)
        nested.append(None)
        nested.insert(0, [])
        self.assertEqual(len(nested), 5)
        self.assertIsNone(nested[4])
        lists = [plain(list(x)) for x in nested[:4]]
        self.assertEqual(lists, [[], plain(self.coordinates((2, 2), (3, 3))), plain(self.coordinates((4, 4))),
                                 plain(self.coordinates((1, 1)))])
        self.assertEqual({type(x) for x in nested[:4]}, {g._ListWrapper_62BB5C86})
        # A wrapper goes in as the same .NET list, a Python list as a copy.
        inner.append(common.Coordinate(9, 9))
        self.assertEqual(len(nested[3]), 2)
        self.assertEqual(nested.pop(0).copy(), [])

    def test_items_that_are_no_coordinates_fail_the_call(self):
        nested = new_wrapper(g._ListWrapper_9DFEBCC6, NESTED, [])
        with self.assertRaises(TypeError) as caught:
            nested.append([common.Coordinate(1, 1), 5])
        self.assertIn("can't build Coordinate value from 'int'", str(caught.exception))
        with self.assertRaises(TypeError):
            nested.append(5)
        self.assertEqual(len(nested), 0)


@support.standin_only("list interface of strings (the Mono platform has List<int> alone)")
class ListInterface(Comparison):
    def wrapper_type(self, code):
        return g._IListWrapper_CBE911FC

    def test_string_list_interface_answers_as_a_python_list(self):
        self.check_same(STR, SAME_AS_LIST + ORDERING)

    def test_declined_bulk_operations(self):
        self.check_same(STR, [case for case in SAME_AS_LIST
                              if case[0] in ("in-place operators and extend", "a slice assigned from itself")],
                        decline=True)

    def test_the_wrappers_own_answers(self):
        self.check_answers(STR)

    def test_its_slice_deletions_name_the_highest_index(self):
        journal = support.class_journal()
        wrapper = new_wrapper(g._IListWrapper_CBE911FC, STR, list("abcde"))
        runtime.standin_journal_clear()
        del wrapper[1:4]
        calls = journal.calls_to("Velmora.Plexor.Generic.SiApiCntList_" + STR)
        self.assertEqual([c for c in calls if c.startswith("MpRemoveItems")][0].split(", ")[1:], ["3", "3", "-1)"])
        self.assertEqual(list(wrapper), ["a", "e"])


@support.standin_only("collection interface of edges (the Mono platform has List<int> alone)")
class CollectionInterface(support.HandleBalance):
    """A collection of edges holding null edges only: the protocol over the
    collection interface, with no element to make."""

    OPS = [len, lambda s: s.append(None), lambda s: s.extend([None, None]), lambda s: s.count(None),
           lambda s: None in s, lambda s: s.copy(), lambda s: s + [1, "x"], lambda s: s * 2, lambda s: 0 * s,
           lambda s: list(s), lambda s: s.remove(None), lambda s: inplace_add(s, (None,)),
           lambda s: inplace_mul(s, 2), len, lambda s: s.clear(), lambda s: s.remove(None), lambda s: s.copy(),
           lambda s: s.extend(iter([None])), lambda s: inplace_mul(s, -1), len]

    def test_answers_as_a_python_list_without_positions(self):
        wrapper = new_wrapper(g._IColWrapper_FD95F768, EDGE, [None])
        expected = [None]
        self.assertEqual([outcome(lambda s, v: op(s), wrapper, None) for op in self.OPS],
                         [outcome(lambda s, v: op(s), expected, None) for op in self.OPS])
        self.assertEqual(list(wrapper), expected)

    def test_no_positions(self):
        wrapper = new_wrapper(g._IColWrapper_FD95F768, EDGE, [None])
        with self.assertRaises(TypeError):
            wrapper[0]
        for name in ("index", "insert", "pop", "sort", "reverse"):
            self.assertFalse(hasattr(wrapper, name), name)
        self.assertEqual(outcome(lambda s, v: s.extend(5), wrapper, None),
                         ("raised", "ValueError", "argument must be iterable or sequence"))
        self.assertEqual(outcome(lambda s, v: s.append(5), wrapper, None),
                         ("raised", "TypeError", "can't build Edge value from 'int'"))
        self.assertEqual(outcome(lambda s, v: inplace_mul(s, 2 ** 31), wrapper, None),
                         ("raised", "OverflowError", "the value of 'count' (2147483648) is out of the INT32 range"))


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
        def wrap(kind, code):
            return support.generic_wrapper(getattr(g, kind), rt.standin_generic_new(code.encode(), 1))
        def show(call):
            try:
                print("result", call())
            except Exception as e:
                print(type(e).__name__, e, "| cause:", repr(e.__cause__))
    """

    def run_child(self, body, env):
        import os
        code = self.PRELUDE % (os.path.dirname(os.path.abspath(__file__)),) + body
        result = support.run_fresh(code, env=env)
        self.assertEqual(result.returncode, 0, result)
        return result.stdout.splitlines()

    def test_a_list_table_without_its_misspelt_setter(self):
        lines = self.run_child("""
        show(lambda: wrap("_ListWrapper_A4A29720", "A4A29720"))
        show(lambda: g._ListWrapper_A4A29720._type_of())
        """, {"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiList_A4A29720::SqSetItemNoChek"})
        self.assertEqual(len(lines), 2)
        for line in lines:
            self.assertTrue(line.startswith("TypeError While initializing the host for the "
                                            "'Velmora.Plexor.Generic.SiApiList_A4A29720 "), line)
            self.assertIn("Method 'SqSetItemNoChek' not found", line)
            self.assertTrue(line.endswith("| cause: None"), line)

    @support.standin_only(OTHER_CODES)
    def test_a_list_interface_whose_collection_table_failed(self):
        lines = self.run_child("""
        show(lambda: wrap("_IListWrapper_CBE911FC", "CBE911FC"))
        """, {"VELMORA_STANDIN_MISSING": "Velmora.Plexor.Generic.SiApiCntCollection_CBE911FC::CountOf"})
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith("TypeError one or more refereced type is not initialized | cause: "
                                            "TypeError(\"While initializing the host for the "
                                            "'Velmora.Plexor.Generic.SiApiCntCollection_CBE911FC"), lines[0])

    @support.standin_only(RAISE_RULES)
    def test_subscripts_read_the_length_first_for_every_key(self):
        lines = self.run_child("""
        handle = rt.standin_generic_new(b"A4A29720", 1)
        rt.standin_generic_add_int(handle, 1)
        w = support.generic_wrapper(g._ListWrapper_A4A29720, handle)
        for op in (lambda: w["a"], lambda: w.__setitem__("a", 1), lambda: w.__delitem__("a"),
                   lambda: w.__setitem__(1.5, 1), lambda: w.__delitem__(None), lambda: w.__setitem__(0, 1),
                   lambda: w.__delitem__(0), lambda: w.__setitem__(slice(0, 1), [1]), lambda: w.__delitem__(slice(0, 1))):
            show(op)
        """, {"VELMORA_STANDIN_RAISE": "Velmora.Plexor.Generic.SiApiList_A4A29720::SqLength="
                                        "System.InvalidOperationException:no count"})
        self.assertEqual(lines, ["RuntimeError Proxy error(System.InvalidOperationException): no count | cause: None"] * 9)

    @support.standin_only(RAISE_RULES + " and " + OTHER_CODES)
    def test_an_edge_enumeration_that_ends_early_with_an_error(self):
        # Fewer edges than the length said: ValueError takes the place of the
        # enumerator's error for copy(), * and +; with as many as it said
        # (none), the enumerator's error stands.
        lines = self.run_child("""
        def edges(count):
            handle = rt.standin_generic_new(b"FD95F768", 1)
            for _ in range(count):
                rt.standin_generic_add_object(handle, 0)
            return support.generic_wrapper(g._IColWrapper_FD95F768, handle)
        for count in (2, 0):
            c = edges(count)
            for op in (lambda: c.copy(), lambda: c * 2, lambda: c * 0, lambda: c + [], lambda: c + (1,),
                       lambda: c + "ab", lambda: c + iter([1])):
                show(op)
        """, {"VELMORA_STANDIN_RAISE": "Velmora.Plexor.Generic.SiApiEnumerator_FD95F768::MoveNext="
                                        "System.InvalidOperationException:moved"})
        moved = "RuntimeError Proxy error(System.InvalidOperationException): moved | cause: None"
        self.assertEqual(lines, ["ValueError argument must be iterable or sequence | cause: None"] * 7 + [moved] * 7)

    @support.standin_only(RAISE_RULES)
    def test_dotnet_exceptions_leave_the_list_as_it_was(self):
        lines = self.run_child("""
        handle = rt.standin_generic_new(b"A4A29720", 1)
        for value in (1, 2, 3):
            rt.standin_generic_add_int(handle, value)
        w = support.generic_wrapper(g._ListWrapper_A4A29720, handle)
        show(lambda: w.append(4))
        show(lambda: w.sort())
        show(lambda: w[0])
        show(lambda: w.copy())
        print(len(w))
        """, {"VELMORA_STANDIN_RAISE": "Velmora.Plexor.Generic.SiApiList_A4A29720::Add="
                                        "System.InvalidOperationException:no room;"
                                        "Velmora.Plexor.Generic.SiApiList_A4A29720::Sort="
                                        "System.InvalidOperationException:cannot order;"
                                        "Velmora.Plexor.Generic.SiApiList_A4A29720::SqGetItem="
                                        "System.ArgumentException:bad read"})
        self.assertEqual(lines, [
            "RuntimeError Proxy error(System.InvalidOperationException): no room | cause: None",
            "RuntimeError Proxy error(System.InvalidOperationException): cannot order | cause: None",
            "RuntimeError Proxy error(System.ArgumentException): bad read | cause: None",
            "result [1, 2, 3]",
            "3",
        ])


if __name__ == "__main__":
    unittest.main()
