"""The sequence and container protocol of the `_interop` collection
wrappers, driven against real stand-in collections.

The main table runs the same operation on a Python list and on a wrapper of
a .NET collection holding the same elements, and expects the same result,
the same contents afterwards, or the same exception type.  The places where
the wrappers knowingly differ from lists (fixed-size slice assignment, the
error texts of their own, pop(None)) have tests of their own.
"""
import ctypes
import unittest

import support

interop = None
mirrant = None
runtime = None

LIST_TABLE = "Velmora.Plexor.Interop.SiApiArrayList::"


def setUpModule():
    global interop, mirrant, runtime
    import velmora.terrik
    from velmora import mirrant as mirrant_module
    interop = velmora.terrik._plexor._interop
    mirrant = mirrant_module
    runtime = support.standin_runtime()
    for name, restype, argtypes in (
            ("standin_live_handles", ctypes.c_int64, []),
            ("standin_new_collection", ctypes.c_int64, [ctypes.c_char_p]),
            ("standin_collection_add_str", None, [ctypes.c_int64, ctypes.c_char_p]),
            ("standin_collection_length", ctypes.c_int32, [ctypes.c_int64]),
            ("standin_journal_clear", None, []),
            ("standin_journal_size", ctypes.c_int32, []),
            ("standin_journal_entry", ctypes.c_char_p, [ctypes.c_int32]),
            ("standin_set_raise", None, [ctypes.c_char_p] * 4),
            ("standin_set_property_int", None, [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),
            ("standin_reset_rules", None, [])):
        try:
            function = getattr(runtime, name)
        except AttributeError:
            continue
        function.restype = restype
        function.argtypes = argtypes


def journal(prefix=LIST_TABLE):
    entries = [runtime.standin_journal_entry(i).decode()
               for i in range(runtime.standin_journal_size())]
    return [entry[len(prefix):] for entry in entries if entry.startswith(prefix)]


def new_collection(type_name, items=()):
    """A new stand-in collection of `type_name` holding the strings `items`
    (None for null), wrapped as a reflection Object."""
    handle = runtime.standin_new_collection(type_name.encode())
    assert handle > 0, type_name
    for item in items:
        runtime.standin_collection_add_str(handle, None if item is None else item.encode())
    return mirrant.Object(handle)


def array_list(items=()):
    return interop._ArrListWrapper._reinterpret_obj(new_collection("System.Collections.ArrayList",
                                                                   items))


def ilist(items=()):
    """An `_IListWrapper` of an ArrayList (the SiApiCntList table)."""
    return interop._IListWrapper._cast_to(array_list(items)).value


def array(items=()):
    return interop._ArrayWrapper._reinterpret_obj(new_collection("System.Array", items))


def icollection(items=()):
    return interop._IColWrapper._cast_to(array_list(items)).value


def ro_collection(items=()):
    return interop._RoColBaseWrapper._reinterpret_obj(
        new_collection("System.Collections.ReadOnlyCollectionBase", items))


HandleBalance = support.HandleBalance


def _setitem(key, value):
    def run(s):
        s[key] = value
    return run


def _delitem(key):
    def run(s):
        del s[key]
    return run


def _self_assign(key):
    def run(s):
        s[key] = s
    return run


def _iadd(other):
    def run(s):
        s += other
        return None
    return run


def _imul(count):
    def run(s):
        s *= count
        return None
    return run


# (description, operation): the operation gets the sequence and returns a
# result compared as a list (None for statements).
ABC = ["a", "b", "c"]
OPERATIONS = [
    ("len", len),
    ("index 0", lambda s: s[0]),
    ("index 2", lambda s: s[2]),
    ("index 3", lambda s: s[3]),
    ("index -1", lambda s: s[-1]),
    ("index -3", lambda s: s[-3]),
    ("index -4", lambda s: s[-4]),
    ("index True", lambda s: s[True]),
    ("index huge", lambda s: s[2 ** 70]),
    ("index str", lambda s: s["a"]),
    ("index float", lambda s: s[1.0]),
    ("slice 1:1", lambda s: s[1:1]),
    ("slice full", lambda s: s[:]),
    ("slice ::-1", lambda s: s[::-1]),
    ("slice ::2", lambda s: s[::2]),
    ("slice 1::2", lambda s: s[1::2]),
    ("slice -2:", lambda s: s[-2:]),
    ("slice :-1", lambda s: s[:-1]),
    ("slice 5:", lambda s: s[5:]),
    ("slice -10:10", lambda s: s[-10:10]),
    ("slice 3:0:-1", lambda s: s[3:0:-1]),
    ("slice ::-2", lambda s: s[::-2]),
    ("slice 10:0:-3", lambda s: s[10:0:-3]),
    ("slice huge bounds", lambda s: s[-2 ** 70:2 ** 70]),
    ("slice huge step", lambda s: s[::2 ** 70]),
    ("slice ::0", lambda s: s[::0]),
    ("slice str bound", lambda s: s["a":]),
    ("set 0", _setitem(0, "z")),
    ("set -1", _setitem(-1, "z")),
    ("set 3", _setitem(3, "z")),
    ("set -4", _setitem(-4, "z")),
    ("set str key", _setitem("k", "z")),
    ("set slice ::2 tuple", _setitem(slice(None, None, 2), ("x", "y"))),
    ("set slice ::-1 list", _setitem(slice(None, None, -1), ["x", "y", "z"])),
    ("set slice 1:3 list", _setitem(slice(1, 3), ["p", "q"])),
    ("set slice 1:1 empty", _setitem(slice(1, 1), [])),
    ("set slice ::2 wrong size", _setitem(slice(None, None, 2), ["x"])),
    ("set slice ::-1 from range", _setitem(slice(None, None, -1), range(3))),
    ("set slice from int", _setitem(slice(None, None, 2), 5)),
    ("set slice ::0", _setitem(slice(None, None, 0), [])),
    ("self assign full", _self_assign(slice(None))),
    ("self assign reversed", _self_assign(slice(None, None, -1))),
    ("del 0", _delitem(0)),
    ("del -1", _delitem(-1)),
    ("del 3", _delitem(3)),
    ("del -4", _delitem(-4)),
    ("del ::2", _delitem(slice(None, None, 2))),
    ("del ::-1", _delitem(slice(None, None, -1))),
    ("del 1:", _delitem(slice(1, None))),
    ("del 0:3:1", _delitem(slice(0, 3, 1))),
    ("del ::-2", _delitem(slice(None, None, -2))),
    ("del 2:0", _delitem(slice(2, 0))),
    ("del 5:", _delitem(slice(5, None))),
    ("del huge", _delitem(2 ** 70)),
    ("concat list", lambda s: s + ["d"]),
    ("concat self", lambda s: s + s),
    ("repeat 2", lambda s: s * 2),
    ("repeat reflected", lambda s: 2 * s),
    ("repeat 0", lambda s: s * 0),
    ("repeat -1", lambda s: s * -1),
    ("repeat overflowing", lambda s: s * (2 ** 62)),
    ("repeat past index size", lambda s: s * (2 ** 63)),
    ("repeat by str", lambda s: s * "x"),
    ("iadd list", _iadd(["d"])),
    ("iadd tuple", _iadd(("d", "e"))),
    ("iadd iterator", lambda s: _iadd(iter(["d"]))(s)),
    ("iadd self", lambda s: _iadd(s)(s)),
    ("imul 2", _imul(2)),
    ("imul 0", _imul(0)),
    ("imul -3", _imul(-3)),
    ("append", lambda s: s.append("d")),
    ("append None", lambda s: s.append(None)),
    ("insert 0", lambda s: s.insert(0, "d")),
    ("insert -1", lambda s: s.insert(-1, "d")),
    ("insert 100", lambda s: s.insert(100, "d")),
    ("insert -100", lambda s: s.insert(-100, "d")),
    ("insert str index", lambda s: s.insert("0", "d")),
    ("insert one argument", lambda s: s.insert(0)),
    ("extend list", lambda s: s.extend(["d", "e"])),
    ("extend empty iterator", lambda s: s.extend(iter([]))),
    ("extend generator", lambda s: s.extend(x for x in "de")),
    ("extend self", lambda s: s.extend(s)),
    ("remove b", lambda s: s.remove("b")),
    ("remove absent", lambda s: s.remove("z")),
    ("pop", lambda s: s.pop()),
    ("pop 0", lambda s: s.pop(0)),
    ("pop -1", lambda s: s.pop(-1)),
    ("pop 3", lambda s: s.pop(3)),
    ("pop -4", lambda s: s.pop(-4)),
    ("pop str", lambda s: s.pop("a")),
    ("pop two arguments", lambda s: s.pop(1, 2)),
    ("index of b", lambda s: s.index("b")),
    ("index of absent", lambda s: s.index("z")),
    ("index from 1", lambda s: s.index("c", 1)),
    ("index from -1", lambda s: s.index("c", -1)),
    ("index within 0:1", lambda s: s.index("b", 0, 1)),
    ("count", lambda s: s.count("a")),
    ("count absent", lambda s: s.count("z")),
    ("in", lambda s: "b" in s),
    ("not in", lambda s: "z" in s),
    ("sort", lambda s: s.sort()),
    ("sort reverse", lambda s: s.sort(reverse=True)),
    ("sort key None", lambda s: s.sort(key=None)),
    ("sort positional", lambda s: s.sort(True)),
    ("reverse", lambda s: s.reverse()),
    ("clear", lambda s: s.clear()),
    ("copy", lambda s: s.copy()),
    ("iterate", list),
]

# Operations whose list behaviour an array (fixed size, no removal) keeps.
ARRAY_OPERATIONS = [
    entry for entry in OPERATIONS
    if not entry[0].startswith(("del", "iadd", "imul", "append", "insert", "extend", "remove",
                                "pop", "clear"))
]


def outcome(sequence, operation):
    """(kind, value): the result as a plain value, or the exception type."""
    try:
        result = operation(sequence)
    except Exception as error:  # noqa: the type is the outcome
        return ("raises", type(error))
    return ("returns", result)


class ListBehaviourTest(HandleBalance):
    """The wrappers answer every operation as a Python list would."""

    def check_table(self, make, operations, initial=ABC, unsorted=("b", "c", "a")):
        for description, operation in operations:
            start = list(unsorted) if description.startswith("sort") else list(initial)
            with self.subTest(operation=description):
                reference = list(start)
                expected = outcome(reference, operation)
                wrapper = make(start)
                actual = outcome(wrapper, operation)
                self.assertEqual(actual, expected)
                self.assertEqual(wrapper.copy(), reference)

    def test_array_list(self):
        self.check_table(array_list, OPERATIONS)

    def test_list_interface(self):
        self.check_table(ilist, OPERATIONS)

    def test_array(self):
        self.check_table(array, ARRAY_OPERATIONS)

    def test_empty_collections(self):
        empty_operations = [entry for entry in OPERATIONS
                            if entry[0] in ("len", "index 0", "index -1", "slice full",
                                            "slice ::-1", "del 0", "pop", "pop 0", "repeat 2",
                                            "concat list", "iterate", "imul 2", "remove absent",
                                            "sort", "reverse", "clear", "copy")]
        self.check_table(array_list, empty_operations, initial=[], unsorted=[])

    def test_counted_collections(self):
        operations = [entry for entry in OPERATIONS
                      if entry[0] in ("len", "concat list",
                                      "repeat 2", "repeat 0", "repeat -1", "repeat overflowing",
                                      "count", "count absent", "in", "not in", "copy",
                                      "iterate")]
        self.check_table(icollection, operations)
        self.check_table(ro_collection, operations)


class ErrorTextTest(HandleBalance):
    """The texts of the errors the protocol raises itself."""

    CASES = [
        (lambda x: x[2 ** 31], OverflowError, "the index (2147483648) is out of the INT32 range"),
        (lambda x: x[-2 ** 31 - 4], OverflowError,
         "the index (-2147483649) is out of the INT32 range"),
        (lambda x: x[-4], IndexError, "list index out of range"),
        (lambda x: x[3], IndexError, "list index out of range"),
        (lambda x: x["a"], TypeError, "list indices must be integers or slices, not str"),
        (lambda x: x[::0], ValueError, "slice step cannot be zero"),
        (lambda x: x["a":], TypeError,
         "slice indices must be integers or None or have an __index__ method"),
        (_setitem(slice(0, 2), ["n"]), ValueError,
         "attempt to assign sequence of size 1 to extended slice of size 2"),
        (_setitem(slice(0, 2), 5), TypeError, "must assign iterable to extended slice"),
        (_setitem(3, "n"), IndexError, "list index out of range"),
        (_setitem(2 ** 31, "n"), OverflowError, "the index (2147483648) is out of the INT32 range"),
        (lambda x: x.extend(5), ValueError, "argument must be iterable or sequence"),
        (lambda x: x + 5, ValueError, "argument must be iterable or sequence"),
        (lambda x: x.pop(1, 2), TypeError, "pop() takes at most 1 argument (2 given)"),
        (lambda x: x.pop("a"), TypeError, "argument should be integer or None, not 'str'"),
        (lambda x: x.pop(2 ** 31), OverflowError,
         "the index (2147483648) is out of the INT32 range"),
        (lambda x: x.pop(7), IndexError, "pop index out of range"),
        (lambda x: x.insert(2 ** 31, "n"), OverflowError,
         "the index (2147483648) is out of the INT32 range"),
        (lambda x: x.index("a", 2 ** 31), OverflowError,
         "the index (2147483648) is out of the INT32 range"),
        (lambda x: x.index("a", 0, -2 ** 31 - 1), OverflowError,
         "the index (-2147483649) is out of the INT32 range"),
        (lambda x: x.index("z"), ValueError, "value is not in list"),
        (lambda x: x.remove("z"), ValueError, "list.remove(x): x not in list"),
        (lambda x: x.sort(key=len), ValueError, "custom sorting key is not supported"),
        (_imul(2 ** 31), OverflowError, "the value of 'count' (2147483648) is out of the INT32 range"),
        (_imul(-2 ** 31 - 1), OverflowError,
         "the value of 'count' (-2147483649) is out of the INT32 range"),
        (lambda x: x.append(object()), TypeError, "unknown variant type"),
        (lambda x: x.pop(2 ** 70), OverflowError, "cannot fit 'int' into an index-sized integer"),
        # The element is converted before the positions are tested.
        (lambda x: x.insert(2 ** 31, object()), TypeError, "unknown variant type"),
        (lambda x: x.index(object(), 2 ** 31), TypeError, "unknown variant type"),
    ]

    def test_texts(self):
        for index, (operation, error, text) in enumerate(self.CASES):
            with self.subTest(case=index, text=text):
                x = array_list(ABC)
                with self.assertRaises(error) as caught:
                    operation(x)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(x.copy(), ABC)

    def test_pop_from_empty(self):
        with self.assertRaises(IndexError) as caught:
            array_list().pop()
        self.assertEqual(str(caught.exception), "pop from empty list")

    def test_array_refuses_every_deletion_before_the_index(self):
        a = array(ABC)
        for key in (0, 100, "not an index", slice(None), slice(None, None, 0)):
            runtime.standin_journal_clear()
            with self.assertRaises(ValueError) as caught:
                del a[key]
            self.assertEqual(str(caught.exception), "elements removing not supported")
            self.assertEqual(journal("Velmora.Plexor.Interop.SiApiArray::"), [])
        self.assertEqual(a.copy(), ABC)

    def test_array_has_no_list_methods(self):
        a = array(ABC)
        for name in ("append", "extend", "insert", "remove", "pop", "clear"):
            self.assertFalse(hasattr(a, name), name)
        for name in ("index", "count", "sort", "reverse", "copy", "contains"):
            self.assertTrue(hasattr(a, name), name)
        # Without in-place forms, += and *= rebind the name to a new list.
        b = a
        b += ["d"]
        self.assertEqual(b, ABC + ["d"])
        b = a
        b *= 2
        self.assertEqual(b, ABC * 2)
        self.assertEqual(a.copy(), ABC)


class DeviationTest(HandleBalance):
    """Where the wrappers knowingly differ from lists."""

    def test_slice_assignment_never_resizes(self):
        for key, value in ((slice(0, 2), ["n"]), (slice(0, 2), ["n", "o", "p"]),
                           (slice(1, 1), ["n"]), (slice(None), [])):
            x = array_list(ABC)
            with self.assertRaises(ValueError) as caught:
                x[key] = value
            self.assertEqual(str(caught.exception),
                             "attempt to assign sequence of size %d to extended slice of size %d"
                             % (len(value), len(ABC[key])))
            self.assertEqual(x.copy(), ABC)

    def test_any_sized_sequence_or_iterable_concatenates(self):
        for make in (array_list, ilist, array, icollection, ro_collection):
            x = make(ABC)
            self.assertEqual(x + ("d", "e"), ABC + ["d", "e"])
            self.assertEqual(x + range(2), ABC + [0, 1])
            self.assertEqual(x + iter(["f"]), ABC + ["f"])
            self.assertEqual(x + (c for c in "gh"), ABC + ["g", "h"])
            self.assertEqual(x + array(["i"]), ABC + ["i"])

    def test_slice_assignment_needs_a_sized_sequence(self):
        x = array_list(ABC)
        for source in (iter("xyz"), (c for c in "xyz"), {"x": 1, "y": 2, "z": 3}, 5):
            with self.assertRaises(TypeError) as caught:
                x[:] = source
            self.assertEqual(str(caught.exception), "must assign iterable to extended slice")
        x[::-1] = range(3)
        self.assertEqual(x.copy(), [2, 1, 0])

    def test_pop_none_is_pop(self):
        x = array_list(ABC)
        runtime.standin_journal_clear()
        self.assertEqual(x.pop(None), "c")
        self.assertEqual(journal(), ["Pop(%s)" % journal_args(x, "0, 0, ptr")])
        self.assertEqual(x.copy(), ["a", "b"])

    def test_repetition_and_concatenation_give_python_lists(self):
        x = array_list(ABC)
        for result in (x + ["d"], x * 2, x * -1, 3 * x, x.copy(), x[:]):
            self.assertIs(type(result), list)
        self.assertIs(x.__iadd__(["d"]), x)
        self.assertIs(x.__imul__(1), x)

    def test_length_property_and_contains(self):
        for make in (array_list, ilist, array, icollection, ro_collection):
            x = make(ABC)
            self.assertEqual(x.length, 3)
            self.assertIs(x.contains("b"), True)
            self.assertIs(x.contains("z"), False)
            self.assertEqual(x.count("a"), 1)

    def test_sort_descending(self):
        x = array_list(["b", "c", "a"])
        self.assertIsNone(x.sort(key=None, reverse=True))
        self.assertEqual(x.copy(), ["c", "b", "a"])
        x.sort(reverse=0)
        self.assertEqual(x.copy(), ["a", "b", "c"])


def journal_args(wrapper, rest):
    """The journal's argument text for a call on `wrapper`."""
    runtime.standin_journal_clear()
    len(wrapper)
    entry = journal()[0]  # SqLength(<handle>)
    handle = entry[len("SqLength("):-1]
    runtime.standin_journal_clear()
    return "%s, %s" % (handle, rest)


class DelegateCallTest(HandleBalance):
    """The calls the protocol makes of the .NET side."""

    def calls(self, x, operation):
        runtime.standin_journal_clear()
        operation(x)
        return journal()

    def test_slice_deletion_runs_from_the_highest_index_down(self):
        cases = [
            (slice(0, 3, 1), "2, 3, -1"),
            (slice(None, None, 2), "4, 3, -2"),
            (slice(None, None, -1), "4, 5, -1"),
            (slice(3, 3), "2, 0, -1"),
        ]
        for key, arguments in cases:
            x = array_list(["a", "b", "c", "d", "e"])
            handle = journal_args(x, "")[:-2]
            runtime.standin_journal_clear()
            del x[key]
            self.assertEqual(journal(), ["SqLength(%s)" % handle,
                                         "MpRemoveItems(%s, %s)" % (handle, arguments)], key)

    def test_indexes_stay_negative_when_still_negative(self):
        x = array_list(ABC)
        handle = journal_args(x, "")[:-2]
        runtime.standin_journal_clear()
        with self.assertRaises(IndexError):
            x[-4]
        self.assertEqual(journal(), ["SqLength(%s)" % handle, "SqGetItem(%s, -1, ptr)" % handle])

    def test_extend_reserves_room_first(self):
        x = array_list()
        handle = journal_args(x, "")[:-2]
        calls = self.calls(x, lambda s: s.extend(("d", "e")))
        self.assertEqual(calls[0], "EnsureCapacity(%s, 2)" % handle)
        self.assertEqual([c.split("(")[0] for c in calls[1:]], ["Add", "Add"])
        calls = self.calls(x, lambda s: s.extend(range(3)))
        self.assertEqual(calls[0], "EnsureCapacity(%s, 3)" % handle)
        # Iterators have no length: nothing to reserve.
        calls = self.calls(x, lambda s: s.extend(iter(["f"])))
        self.assertEqual([c.split("(")[0] for c in calls], ["Add"])

    def test_extend_by_a_wrapper_is_offered_to_dotnet_first(self):
        x = array_list(ABC)
        other = array_list(["d"])
        calls = self.calls(x, lambda s: s.extend(other))
        self.assertEqual([c.split("(")[0] for c in calls], ["SqInplaceConcat"])
        self.assertEqual(x.copy(), ABC + ["d"])

    def test_slice_assignment_from_a_wrapper_is_offered_to_dotnet_first(self):
        x = array_list(ABC)
        other = array(["x", "y"])
        calls = self.calls(x, _setitem(slice(None, None, 2), other))
        self.assertEqual([c.split("(")[0] for c in calls], ["SqLength", "MpSetItems"])
        self.assertTrue(calls[1].endswith(", 0, 2, 2)"), calls)
        self.assertEqual(x.copy(), ["x", "b", "y"])

    def test_self_assignment_through_another_wrapper_copies_first(self):
        x = array_list(["a", "b", "c", "d"])
        same = interop._IListWrapper._cast_to(x).value
        self.assertEqual(same, x)
        x[::-1] = same
        self.assertEqual(x.copy(), ["d", "c", "b", "a"])
        same[::2] = x[2:]  # a plain list: written in place
        self.assertEqual(x.copy(), ["b", "c", "a", "a"])

    def test_slice_reads_do_not_check_each_position(self):
        x = array_list(ABC)
        calls = self.calls(x, lambda s: s[::-1])
        self.assertEqual([c.split("(")[0] for c in calls],
                         ["SqLength"] + ["SqGetItemNoCheck"] * 3)
        calls = self.calls(x, lambda s: s[1:1])
        self.assertEqual([c.split("(")[0] for c in calls], ["SqLength"])

    def test_counted_collections_read_by_enumeration(self):
        x = icollection(ABC)
        runtime.standin_journal_clear()
        self.assertEqual(x * 2, ABC * 2)
        entries = [runtime.standin_journal_entry(i).decode()
                   for i in range(runtime.standin_journal_size())]
        names = [e.split("::")[1].split("(")[0] for e in entries
                 if e.startswith("Velmora.Plexor.Interop.SiApi")]
        self.assertEqual(names, ["SqLength", "GetEnumerator"] + ["MoveNext"] * 4)


class FailureTest(HandleBalance):
    """Errors of the .NET side pass through; new lists are never handed out
    partly filled, changes made before a failure stay."""

    def raise_in(self, method, table="SiApiArrayList"):
        runtime.standin_set_raise(("Velmora.Plexor.Interop." + table).encode(), method.encode(),
                                  b"System.InvalidOperationException", b"refused")

    def assert_refused(self, operation, *args):
        with self.assertRaises(RuntimeError) as caught:
            operation(*args)
        self.assertIn("refused", str(caught.exception))

    def test_length_failure_ends_every_indexed_operation(self):
        self.raise_in("SqLength")
        x = array_list(ABC)
        for operation in (len, lambda s: s[0], lambda s: s[:], _setitem(0, "z"), _delitem(0),
                          lambda s: s + [], lambda s: s * 2, lambda s: s.copy(),
                          lambda s: s.length, lambda s: s["bad key"]):
            self.assert_refused(operation, x)

    def test_element_read_failure_releases_the_new_list(self):
        x = array_list(ABC)
        self.raise_in("SqGetItemNoCheck")
        for operation in (lambda s: s[:], lambda s: s + ["d"], lambda s: s * 3, lambda s: s.copy()):
            self.assert_refused(operation, x)

    def test_extend_stops_at_the_first_failure(self):
        x = array_list(ABC)
        with self.assertRaises(TypeError):
            x.extend(["d", object(), "e"])
        self.assertEqual(x.copy(), ABC + ["d"])

    def test_slice_assignment_stops_at_the_first_failure(self):
        x = array_list(ABC)
        with self.assertRaises(TypeError):
            x[:] = ["x", object(), "z"]
        self.assertEqual(x.copy(), ["x", "b", "c"])

    def test_failing_source_sequence(self):
        class Broken(object):
            def __len__(self):
                return 3

            def __getitem__(self, index):
                if index == 1:
                    raise KeyError("broken")
                return "n"
        x = array_list(ABC)
        with self.assertRaises(KeyError):
            x[:] = Broken()
        self.assertEqual(x.copy(), ["n", "b", "c"])
        with self.assertRaises(KeyError):
            x + Broken()
        with self.assertRaises(KeyError):
            x.extend(Broken())

    def test_failing_iterator(self):
        def items():
            yield "d"
            raise ZeroDivisionError("iterator")
        x = array_list(ABC)
        with self.assertRaises(ZeroDivisionError):
            x.extend(items())
        self.assertEqual(x.copy(), ABC + ["d"])
        with self.assertRaises(ZeroDivisionError):
            x + items()

    def test_delegate_errors_pass_through(self):
        x = array_list(ABC)
        for method, operation in (("Add", lambda s: s.append("d")),
                                  ("Insert", lambda s: s.insert(0, "d")),
                                  ("Remove", lambda s: s.remove("a")),
                                  ("Pop", lambda s: s.pop()),
                                  ("Clear", lambda s: s.clear()),
                                  ("Sort", lambda s: s.sort()),
                                  ("Reverse", lambda s: s.reverse()),
                                  ("IndexBy", lambda s: s.index("a")),
                                  ("CountOf", lambda s: s.count("a")),
                                  ("SqContains", lambda s: "a" in s),
                                  ("SqGetItem", lambda s: s[0]),
                                  ("SqSetItem", _setitem(0, "z")),
                                  ("RemoveAt", _delitem(0)),
                                  ("MpRemoveItems", _delitem(slice(None))),
                                  ("SqSetItemNoChek", _setitem(slice(None), ["x", "y", "z"])),
                                  ("SqInplaceRepeat", _imul(2)),
                                  ("EnsureCapacity", lambda s: s.extend(["d"]))):
            with self.subTest(method=method):
                self.raise_in(method)
                self.assert_refused(operation, x)
                runtime.standin_reset_rules()
        self.assertEqual(x.copy(), ABC)

    def test_enumeration_count_rule(self):
        x = icollection(ABC)
        self.raise_in("GetEnumerator", "SiApiEnumerable")
        self.assert_refused(lambda s: s + [], x)
        self.assert_refused(iter, x)


class IterationTest(HandleBalance):

    def test_iterators_of_every_collection_type(self):
        for make in (array_list, ilist, array, icollection, ro_collection):
            x = make(ABC)
            iterator = iter(x)
            self.assertIs(type(iterator), interop._IterWrapper)
            self.assertIs(iter(iterator), iterator)
            self.assertEqual(list(iterator), ABC)
            # Exhausted: StopIteration again on every call.
            for _ in range(3):
                with self.assertRaises(StopIteration):
                    next(iterator)

    def test_iterable_wrapper(self):
        iterable = interop._IterableWrapper._cast_to(array_list(ABC)).value
        self.assertIs(type(iterable), interop._IterableWrapper)
        self.assertEqual(list(iterable), ABC)
        self.assertEqual([item for item in iterable], ABC)

    def test_changed_collection_fails_the_iterator(self):
        x = array_list(ABC)
        iterator = iter(x)
        self.assertEqual(next(iterator), "a")
        x.append("d")
        with self.assertRaises(RuntimeError) as caught:
            next(iterator)
        self.assertIn("Collection was modified", str(caught.exception))

    def test_move_next_failure_passes_through(self):
        iterator = iter(array_list(ABC))
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.SiApiEnumerator", b"MoveNext",
                                  b"System.InvalidOperationException", b"refused")
        with self.assertRaises(RuntimeError) as caught:
            next(iterator)
        self.assertIn("refused", str(caught.exception))

    def test_null_handle_wrapper_fails_cleanly(self):
        # A wrapper made by __new__ alone holds handle 0: the .NET side
        # answers with its null reference error.
        x = interop._ArrListWrapper.__new__(interop._ArrListWrapper)
        for operation in (len, lambda s: s[0], lambda s: s.append("a"), iter, lambda s: s * 2):
            with self.assertRaises(RuntimeError) as caught:
                operation(x)
            self.assertIn("NullReferenceException", str(caught.exception))


class ChangedDuringSliceTest(HandleBalance):
    """Python code that runs while a slice is resolved or its source read
    (a bound's __index__, a sequence's __getitem__) may change the
    collection: the slice is resolved against the length that is left, as
    a Python list does, and no position past the end reaches .NET."""

    def test_slice_bounds_that_empty_the_collection(self):
        target = array_list("abcdef")

        class Emptying(object):
            def __index__(self):
                target.clear()
                return 0

        runtime.standin_journal_clear()
        self.assertEqual(target[Emptying():6], [])
        self.assertNotIn("SqGetItemNoCheck", " ".join(journal()))

    def test_a_source_that_shrinks_the_collection(self):
        target = array_list("abcdef")

        class Shrinking(object):
            def __len__(self):
                return 3

            def __getitem__(self, index):
                if index >= 3:
                    raise IndexError(index)
                del target[1:]
                return "q"

        # The first item shrinks it to one element: written at 0, the next
        # position (2) is refused by the checked write.
        with self.assertRaises(IndexError) as caught:
            target[0:6:2] = Shrinking()
        self.assertEqual(str(caught.exception), "list index out of range")
        self.assertEqual(list(target), ["q"])

    def test_a_step_beyond_int32_deletes_at_most_one_element(self):
        for key, expected in ((slice(9, None, 1 << 333), "abcdefghikl"),
                              (slice(5, 5, 1 << 333), "abcdefghijkl")):
            with self.subTest(key=key):
                target = array_list("abcdefghijkl")
                reference = list("abcdefghijkl")
                del target[key]
                del reference[key]
                self.assertEqual(list(target), reference)
                self.assertEqual("".join(target), expected)


# A child that leaves .NET objects holding each other behind when it ends:
# the shutdown of the domain at exit frees them, so that the sanitizer
# build's leak check (which fails a fresh interpreter reporting a leak)
# finds nothing.
CYCLES_CHILD = r"""
import ctypes, sys
sys.path.insert(0, %r)
import support
terrik, interop, mirrant, runtime = support.package_modules()
runtime.standin_set_property_object.restype = None
runtime.standin_set_property_object.argtypes = [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]
runtime.standin_free_handle.restype = None
runtime.standin_free_handle.argtypes = [ctypes.c_int64]

itself = support.array_list_wrapper()
itself.append(itself)
first, second = support.array_list_wrapper(), support.array_list_wrapper()
first.append(second)
second.append(first)
# Python objects held inside a cycle, and a Python list holding the wrapper
# of its own holder.
holding = support.array_list_wrapper()
holding.append(holding)
holding.append([1, "two", 3.5])
holding.append((b"bytes", bytearray(b"array")))
looping = support.array_list_wrapper()
looping.append([looping])
# Two objects through their property bags, with no handle left.
a = runtime.standin_new_object(b"System.Object")
b = runtime.standin_new_object(b"System.Object")
runtime.standin_set_property_object(a, b"Other", b)
runtime.standin_set_property_object(b, b"Other", a)
runtime.standin_free_handle(a)
runtime.standin_free_handle(b)
print(len(itself), len(first), len(second), len(holding), len(looping))
del itself, first, second, holding
"""


class CyclesAtExitTest(unittest.TestCase):

    def test_objects_that_hold_each_other_are_freed_when_the_domain_ends(self):
        import os
        log = support.temporary_log(self)
        result = support.run_fresh(CYCLES_CHILD % os.path.dirname(os.path.abspath(__file__)),
                                   env={"VELMORA_STANDIN_HOST_LOG": log})
        self.assertEqual((result.returncode, result.stdout.split(), result.stderr), (0, ["1", "1", "1", "3", "1"], ""),
                         result)
        with open(log) as handle:
            self.assertIn("nimbrel_shutdown -> 0", handle.read().splitlines())
