"""velmora.terrik.common.formats.wkt: WktValue and its five kinds against the
stand-in interop assembly: create and parent, the leaf constructors and
values, the equals overload orders, the composite's lookups with their
out-lists, its subscript, sequence item slot and iteration."""
import ctypes
import re
import unittest

import support
from support import calls_to, handle_of, journal, overload_messages

terrik = None
wkt = None
runtime = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Wkt."
VALUE = NS + "PxrCs_WktValue_C3A04634"
COMPOSITE = NS + "PxrCs_WktCompo_F613816D"
NUMBER = NS + "PxrCs_WktNumbe_0BF41649"
STRING = NS + "PxrCs_WktStrin_45528857"
KEYWORD = NS + "PxrCs_WktKeywo_91A55DBB"
DATE_TIME = NS + "PxrCs_WktDateT_11FAF829"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_C3A04634"
NET = "Velmora.Terrik.Common.Formats.Wkt."

NO_CONSTRUCTOR = "type has no available constructor"
OUT_LIST = "argument should be empty list or list contains default value, not '%s'"
NOT_STRING = "can't build String from '%s'"
NUMERIC = "numeric argument expected, got '%s'"
INTEGER = "integer argument expected, got '%s'"
NOT_VALUE = "can't build WktValue value from '%s'"
NOT_COMPOSITE = "can't build WktCompositeValue value from '%s'"
NOT_ARRAY = "can't build Array value from '%s'"

# Five children: two composites, a string, a keyword and a number.
TEXT = 'ROOT[A[1],B[2],"s",K,3.5]'


def python_variant(entries):
    """Journal entries with a variant of a plain Python value shown as
    {python}, whatever kind the value travels as."""
    return [re.sub(r"\{\d+,obj\}", "{python}", entry) for entry in entries]


def setUpModule():
    global terrik, wkt, runtime
    terrik, _, _, runtime = support.package_modules()
    wkt = terrik.common.formats.wkt


class TreeCase(support.HandleBalance):
    """Tests over the tree of TEXT."""

    def setUp(self):
        self.root = wkt.WktValue.create(TEXT)
        self.h = handle_of(self.root)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.root
        super(TreeCase, self).tearDown()


class TypeTest(unittest.TestCase):

    def test_kinds_derive_from_the_value_type(self):
        for name in ("WktCompositeValue", "WktDateTime", "WktKeyword", "WktNumber", "WktString"):
            with self.subTest(name=name):
                cls = getattr(wkt, name)
                self.assertIs(cls.__base__, wkt.WktValue)
                self.assertEqual(cls.__module__, "velmora.terrik.common.formats.wkt")
                self.assertIs(vars(cls)["_velmora_clr_host"], None)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                self.assertFalse(hasattr(cls, "__enter__"))
        self.assertIsInstance(vars(wkt.WktValue)["create"], staticmethod)

    def test_value_and_composite_have_no_constructor(self):
        for cls in (wkt.WktValue, wkt.WktCompositeValue):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), NO_CONSTRUCTOR)

    def test_only_the_composite_is_a_sequence(self):
        self.assertTrue(hasattr(wkt.WktCompositeValue, "__iter__"))
        self.assertTrue(hasattr(wkt.WktCompositeValue, "__getitem__"))
        self.assertFalse(hasattr(wkt.WktCompositeValue, "__len__"))
        for cls in (wkt.WktValue, wkt.WktNumber, wkt.WktString):
            self.assertFalse(hasattr(cls, "__iter__"), cls)


class CreateTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_create_calls_the_value_delegate_without_a_receiver(self):
        for owner in (wkt.WktValue, wkt.WktNumber, wkt.WktCompositeValue):
            with self.subTest(owner=owner.__name__):
                runtime.standin_journal_clear()
                root = owner.create(TEXT)
                self.assertIs(type(root), wkt.WktCompositeValue)
                self.assertEqual(calls_to(VALUE), ['call_000_Create("ROOT[A[1],B[2],\\"s\\",K,3.5]")'])
                self.assertEqual((root.name, root.count), ("ROOT", 5))
                del root
        root = wkt.WktValue.create(wkt="X[]")
        self.assertEqual((root.name, root.count), ("X", 0))
        del root

    def test_argument_errors_and_net_errors(self):
        with self.assertRaises(TypeError) as caught:
            wkt.WktValue.create(5)
        self.assertEqual(str(caught.exception), NOT_STRING % "int")
        self.assertEqual(journal(), [])
        # A null text reaches .NET as null, which refuses it.
        with self.assertRaises(Exception) as caught:
            wkt.WktValue.create(None)
        self.assertIn("System.ArgumentNullException", str(caught.exception))
        self.assertEqual(calls_to(VALUE), ["call_000_Create(null)"])
        with self.assertRaises(Exception) as caught:
            wkt.WktValue.create("ROOT[1")
        self.assertIn("System.FormatException", str(caught.exception))

    def test_parent(self):
        root = wkt.WktValue.create(TEXT)
        self.assertIsNone(root.parent)
        child = root[1]
        runtime.standin_journal_clear()
        parent = child.parent
        self.assertIs(type(parent), wkt.WktCompositeValue)
        self.assertEqual(parent.name, "ROOT")
        self.assertEqual(calls_to(VALUE)[0], "get_Parent(%d)" % handle_of(child))
        self.assertIsNone(wkt.WktNumber(1).parent)
        del root, child, parent


class LeafTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructors(self):
        cases = (
            (wkt.WktNumber, (3,), {}, NUMBER, "ctor_000_WktNumber(3.000000)", 3.0),
            (wkt.WktNumber, (), {"value": -2.5}, NUMBER, "ctor_000_WktNumber(-2.500000)", -2.5),
            (wkt.WktString, ("metre",), {}, STRING, 'ctor_000_WktString("metre")', "metre"),
            (wkt.WktString, (None,), {}, STRING, "ctor_000_WktString(null)", ""),
            (wkt.WktKeyword, ("NORTH",), {}, KEYWORD, 'ctor_000_WktKeyword("NORTH")', "NORTH"),
            (wkt.WktDateTime, (), {"value": "2024-01-02"}, DATE_TIME, 'ctor_000_WktDateTime("2024-01-02")',
             "2024-01-02"),
        )
        for cls, args, kwargs, interop, entry, value in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                leaf = cls(*args, **kwargs)
                self.assertIs(type(leaf), cls)
                self.assertEqual(calls_to(interop), [entry])
                runtime.standin_journal_clear()
                read = leaf.value
                self.assertEqual(read, value)
                self.assertIs(type(read), type(value))
                self.assertEqual(calls_to(interop), ["get_Value(%d)" % handle_of(leaf)])
                del leaf

    def test_constructor_refusals(self):
        cases = ((wkt.WktNumber, "3", NUMERIC % "str"), (wkt.WktNumber, None, NUMERIC % "NoneType"),
                 (wkt.WktString, 3, NOT_STRING % "int"), (wkt.WktKeyword, b"K", NOT_STRING % "bytes"),
                 (wkt.WktDateTime, 1.5, NOT_STRING % "float"))
        for cls, argument, message in cases:
            with self.subTest(cls=cls.__name__, argument=argument):
                with self.assertRaises(TypeError) as caught:
                    cls(argument)
                self.assertEqual(str(caught.exception), message)
        with self.assertRaises(TypeError):
            wkt.WktNumber()
        self.assertEqual(journal(), [])

    def test_to_string_and_hash_code(self):
        for leaf, interop, text in ((wkt.WktNumber(2.5), NUMBER, "2.5"), (wkt.WktString('a"b'), STRING, '"a""b"'),
                                    (wkt.WktKeyword("EAST"), KEYWORD, "EAST")):
            with self.subTest(text=text):
                h = handle_of(leaf)
                runtime.standin_journal_clear()
                self.assertEqual(leaf.to_string(), text)
                self.assertIsInstance(leaf.get_hash_code(), int)
                self.assertEqual(calls_to(interop), ["call_000_ToString(%d)" % h, "call_000_GetHashCode(%d)" % h])
            del leaf


class EqualsTest(TreeCase):

    def test_the_base_tries_the_typed_overload_first(self):
        a, b = wkt.WktNumber(1.0), wkt.WktString("x")
        ha, hb = handle_of(a), handle_of(b)
        runtime.standin_journal_clear()
        cases = ((b, "call_000_Equals(%d, %d)" % (ha, hb)), (None, "call_000_Equals(%d, 0)" % ha),
                 (self.root, "call_000_Equals(%d, %d)" % (ha, self.h)))
        for other, entry in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                self.assertIs(wkt.WktValue.equals(a, other), False)
                self.assertEqual(calls_to(VALUE), [entry])
                # A kind is accepted as it is: no .NET type test.
                self.assertEqual(support.assignability_asked(), [])
        runtime.standin_journal_clear()
        self.assertIs(wkt.WktValue.equals(a, 5), False)
        self.assertEqual(python_variant(calls_to(VALUE)), ["call_001_Equals(%d, {python})" % ha])
        del a, b

    def test_the_kinds_try_the_object_overload_first(self):
        a, b = wkt.WktNumber(1.0), wkt.WktNumber(1.0)
        ha, hb = handle_of(a), handle_of(b)
        runtime.standin_journal_clear()
        self.assertIs(a.equals(b), False)
        self.assertEqual(calls_to(NUMBER), ["call_000_Equals(%d, {1,%d})" % (ha, hb)])
        for receiver, interop in ((self.root, COMPOSITE), (a, NUMBER)):
            h = handle_of(receiver)
            for other, shown in ((None, "{0,None}"), (self.root, "{1,%d}" % self.h), ("x", "{python}")):
                with self.subTest(interop=interop, shown=shown):
                    runtime.standin_journal_clear()
                    self.assertIs(receiver.equals(other), False)
                    self.assertEqual(python_variant(calls_to(interop)), ["call_000_Equals(%d, %s)" % (h, shown)])
        self.assertIs(self.root.equals(obj=None), False)
        del a, b


class CompositeLookupTest(TreeCase):

    def test_get_composite_value_overloads(self):
        h = self.h
        cases = (
            (("A", "B"), {}, 'call_000_GetCompositeValue(%d, "A", "B")' % h, "A"),
            (("Z", "B"), {}, 'call_000_GetCompositeValue(%d, "Z", "B")' % h, "B"),
            ((), {"regular_name": "Z", "other_name": "Y"}, 'call_000_GetCompositeValue(%d, "Z", "Y")' % h, None),
            ((1,), {}, "call_002_GetCompositeValue(%d, 1)" % h, "B"),
            ((2,), {}, "call_002_GetCompositeValue(%d, 2)" % h, None),
            ((1, "B"), {}, 'call_003_GetCompositeValue(%d, 1, "B")' % h, "B"),
            ((), {"index": 0, "expected_name": "B"}, 'call_003_GetCompositeValue(%d, 0, "B")' % h, None),
        )
        for args, kwargs, entry, name in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                found = self.root.get_composite_value(*args, **kwargs)
                self.assertEqual(calls_to(COMPOSITE), [entry])
                if name is None:
                    self.assertIsNone(found)
                else:
                    self.assertIs(type(found), wkt.WktCompositeValue)
                    self.assertEqual(found.name, name)
                del found

    def test_a_single_argument_is_tried_as_the_name_array_first(self):
        # A list and a tuple of names; a str is the array of its characters:
        # "ZB" finds B through its second character.
        for names in (["Z", "B"], ("Z", "B"), "ZB"):
            with self.subTest(names=names):
                runtime.standin_journal_clear()
                found = self.root.get_composite_value(names)
                entries = calls_to(COMPOSITE)
                self.assertEqual(len(entries), 1)
                self.assertTrue(entries[0].startswith("call_001_GetCompositeValue(%d, {" % self.h), entries)
                self.assertEqual(found.name, "B")
                del found
        self.assertIsNone(self.root.get_composite_value(other_names=["ZZ"]))

    def test_no_overload_parses(self):
        with self.assertRaises(TypeError) as caught:
            self.root.get_composite_value(1.5)
        messages = overload_messages(self, caught)
        self.assertEqual(len(messages), 4)
        self.assertEqual(messages[1], NOT_ARRAY % "float")
        self.assertEqual(messages[2], INTEGER % "float")
        self.assertEqual(journal(), [])

    def test_try_get_composite_value_overloads(self):
        h = self.h
        cases = (
            (("B", []), 'call_000_TryGetCompositeValue(%d, "B", 0, ptr, ptr)' % h, True, "B"),
            (("Z", []), 'call_000_TryGetCompositeValue(%d, "Z", 0, ptr, ptr)' % h, False, None),
            ((None, [None]), "call_000_TryGetCompositeValue(%d, null, 0, ptr, ptr)" % h, False, None),
            ((1, []), "call_001_TryGetCompositeValue(%d, 1, 0, ptr, ptr)" % h, True, "B"),
            ((3, [None]), "call_001_TryGetCompositeValue(%d, 3, 0, ptr, ptr)" % h, False, None),
            ((0, "A", []), 'call_002_TryGetCompositeValue(%d, 0, "A", 0, ptr, ptr)' % h, True, "A"),
            ((0, "B", []), 'call_002_TryGetCompositeValue(%d, 0, "B", 0, ptr, ptr)' % h, False, None),
        )
        for args, entry, answer, name in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                out = args[-1]
                self.assertIs(self.root.try_get_composite_value(*args), answer)
                self.assertEqual(calls_to(COMPOSITE), [entry])
                self.assertEqual(len(out), 1)
                if name is None:
                    self.assertIsNone(out[0])
                else:
                    self.assertIs(type(out[0]), wkt.WktCompositeValue)
                    self.assertEqual(out[0].name, name)
                del out[:]

    def test_keywords_of_the_three_overloads(self):
        for kwargs, delegate in (({"value_name": "A", "value": []}, "call_000_TryGetCompositeValue"),
                                 ({"index": 0, "output": []}, "call_001_TryGetCompositeValue"),
                                 ({"index": 0, "expected_name": "A", "output": []}, "call_002_TryGetCompositeValue")):
            with self.subTest(delegate=delegate):
                runtime.standin_journal_clear()
                self.assertIs(self.root.try_get_composite_value(**kwargs), True)
                self.assertEqual([e.split("(")[0] for e in calls_to(COMPOSITE)], [delegate])
                self.assertEqual(kwargs.get("value", kwargs.get("output"))[0].name, "A")

    def test_a_default_in_element_0_is_passed_and_replaced(self):
        default = self.root.get_composite_value(0)
        hd = handle_of(default)
        out = [default]
        runtime.standin_journal_clear()
        self.assertIs(self.root.try_get_composite_value("B", out), True)
        self.assertEqual(calls_to(COMPOSITE), ['call_000_TryGetCompositeValue(%d, "B", %d, ptr, ptr)' % (self.h, hd)])
        self.assertEqual(len(out), 1)
        self.assertEqual(out[0].name, "B")
        # A composite seen as a WktValue is asked about, then passed.
        as_value = self.root[0]
        out = [as_value]
        runtime.standin_journal_clear()
        self.assertIs(self.root.try_get_composite_value(1, out), True)
        self.assertEqual(support.assignability_asked(), ["%s::btp_IsAssignable(%d)" % (COMPOSITE, handle_of(as_value))])
        del default, as_value, out

    def test_refused_out_lists(self):
        number = wkt.WktNumber(1)
        cases = (
            (("B", ()), OUT_LIST % "tuple"),
            (("B", [5]), NOT_COMPOSITE % "int"),
            (("B", [number]), NOT_COMPOSITE % "velmora.terrik.common.formats.wkt.WktNumber"),
            (("B", "x"), OUT_LIST % "str"),
        )
        for args, first in cases:
            with self.subTest(first=first):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    self.root.try_get_composite_value(*args)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 3)
                self.assertEqual(messages[0], first)
                self.assertEqual(messages[1], INTEGER % "str")
                self.assertEqual([e for e in journal() if "TryGetCompositeValue" in e], [])
        del number

    def test_a_list_subclass_is_refused(self):
        class Out(list):
            pass
        with self.assertRaises(TypeError) as caught:
            self.root.try_get_composite_value(1, Out())
        self.assertEqual(overload_messages(self, caught)[1], OUT_LIST % "Out")

    def test_the_list_is_unchanged_after_a_net_exception(self):
        runtime.standin_set_raise(COMPOSITE.encode(), b"call_000_TryGetCompositeValue",
                                  b"System.InvalidOperationException", b"no lookup")
        for out in ([], [None]):
            with self.subTest(out=out):
                before = list(out)
                with self.assertRaises(Exception) as caught:
                    self.root.try_get_composite_value("B", out)
                self.assertIn("no lookup", str(caught.exception))
                self.assertEqual(out, before)


class CompositeMembersTest(TreeCase):

    def test_methods_and_properties(self):
        h = self.h
        cases = (
            ("get_string", (2,), "call_000_GetString(%d, 2)" % h, str),
            ("get_double", (4,), "call_000_GetDouble(%d, 4)" % h, float),
            ("get_integer", (0,), "call_000_GetInteger(%d, 0)" % h, int),
            ("get_or_default_integer", (9, 42), "call_000_GetOrDefaultInteger(%d, 9, 42)" % h, int),
            ("get_keyword", (3,), "call_000_GetKeyword(%d, 3)" % h, str),
            ("get_composite_value_index", ("B",), 'call_000_GetCompositeValueIndex(%d, "B")' % h, int),
            ("to_string", (), "call_000_ToString(%d)" % h, str),
            ("get_hash_code", (), "call_000_GetHashCode(%d)" % h, int),
        )
        for name, args, entry, kind in cases:
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                result = getattr(self.root, name)(*args)
                self.assertIs(type(result), kind)
                self.assertEqual(calls_to(COMPOSITE), [entry])
        self.assertEqual(self.root.get_double(4), 3.5)
        self.assertEqual(self.root.get_composite_value_index("B"), 1)
        self.assertEqual(self.root.get_composite_value_index(value_name="nothing"), -1)
        self.assertEqual(self.root.to_string(), TEXT)
        runtime.standin_journal_clear()
        self.assertEqual((self.root.name, self.root.count), ("ROOT", 5))
        self.assertEqual(calls_to(COMPOSITE), ["get_Name(%d)" % h, "get_Count(%d)" % h])

    def test_argument_errors(self):
        for call, message in ((lambda: self.root.get_string("0"), INTEGER % "str"),
                              (lambda: self.root.get_or_default_integer(0, None), INTEGER % "NoneType"),
                              (lambda: self.root.get_composite_value_index(1), NOT_STRING % "int")):
            with self.subTest(message=message):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), message)
        with self.assertRaises(OverflowError):
            self.root.get_double(2 ** 31)
        self.assertEqual(journal(), [])

    def test_try_get_double(self):
        h = self.h
        cases = (([], (4,), "call_000_TryGetDouble(%d, 4, 0.000000, ptr)" % h, True, 3.5),
                 ([1.5], (4,), "call_000_TryGetDouble(%d, 4, 1.500000, ptr)" % h, True, 3.5),
                 ([None], (4,), "call_000_TryGetDouble(%d, 4, 0.000000, ptr)" % h, True, 3.5),
                 ([7], (0,), "call_000_TryGetDouble(%d, 0, 7.000000, ptr)" % h, False, 7.0))
        for out, args, entry, answer, stored in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                self.assertIs(self.root.try_get_double(*(args + (out,))), answer)
                self.assertEqual(calls_to(COMPOSITE), [entry])
                self.assertEqual(out, [stored])
                self.assertIs(type(out[0]), float)
        for bad, message in (((), OUT_LIST % "tuple"), (["x"], NUMERIC % "str")):
            with self.subTest(bad=bad):
                with self.assertRaises(TypeError) as caught:
                    self.root.try_get_double(0, bad)
                self.assertEqual(str(caught.exception), message)


class SubscriptTest(TreeCase):

    def test_an_index_gives_a_plain_value(self):
        runtime.standin_journal_clear()
        first = self.root[0]
        self.assertIs(type(first), wkt.WktValue)
        self.assertEqual(calls_to(COMPOSITE), ["btp_SqGetItem(%d, 0, ptr)" % self.h])
        self.assertEqual(support.net_type(first), NET + "WktCompositeValue")
        last = self.root[4]
        self.assertIs(type(last), wkt.WktValue)
        number = wkt.WktNumber._cast_as(last).value
        self.assertIs(type(number), wkt.WktNumber)
        self.assertEqual(number.value, 3.5)
        self.assertIsNone(wkt.WktString._cast_as(last).value)
        del first, last, number

    def test_index_errors(self):
        with self.assertRaises(TypeError):
            len(self.root)
        cases = ((5, IndexError, "list index out of range"),
                 (2147483648, OverflowError, "the index (2147483648) is out of the INT32 range"),
                 ("0", TypeError, "list indices must be integers or slices, not str"),
                 (1.0, TypeError, "list indices must be integers or slices, not float"))
        for key, error, message in cases:
            with self.subTest(key=key):
                with self.assertRaises(error) as caught:
                    self.root[key]
                self.assertEqual(str(caught.exception), message)

    def test_slices_with_explicit_bounds(self):
        # A forward slice goes through the checked read, in selection order;
        # a backward one proves its start with it first and reads the
        # positions below unchecked.
        h = self.h
        for key, indexes in ((slice(0, 0), []), (slice(3, 1), []), (slice(0, 2), [0, 1]),
                             (slice(1, 5, 2), [1, 3]), (slice(4, 0, -2), [4, 2])):
            with self.subTest(key=key):
                runtime.standin_journal_clear()
                got = self.root[key]
                self.assertIs(type(got), list)
                self.assertEqual(len(got), len(indexes))
                self.assertTrue(all(type(v) is wkt.WktValue for v in got))
                if indexes and (key.step or 1) > 0:
                    self.assertEqual(calls_to(COMPOSITE), ["btp_SqGetItem(%d, %d, ptr)" % (h, i) for i in indexes])
                elif indexes:
                    self.assertEqual(calls_to(COMPOSITE),
                                     ["btp_SqGetItem(%d, %d, ptr)" % (h, indexes[0])] +
                                     ["btp_SqGetItemNoCheck(%d, %d)" % (h, i) for i in indexes[1:]])
                else:
                    self.assertEqual(calls_to(COMPOSITE), [])
                self.assertEqual([support.net_type(v) for v in got],
                                 [support.net_type(self.root[i]) for i in indexes])
                del got

    def test_a_stop_past_the_end_gives_the_values_up_to_the_end(self):
        expected = [support.net_type(self.root[i]) for i in range(5)]
        for key in (slice(0, 7), slice(3, 100), slice(1, 9, 3)):
            with self.subTest(key=key):
                runtime.standin_journal_clear()
                got = self.root[key]
                # Checked reads only, the first past the end ending the slice.
                positions = []
                for position in range(key.start, key.stop, key.step or 1):
                    positions.append(position)
                    if position >= 5:
                        break
                self.assertEqual(calls_to(COMPOSITE), ["btp_SqGetItem(%d, %d, ptr)" % (self.h, i) for i in positions])
                self.assertEqual([support.net_type(v) for v in got], expected[key])
                del got
        runtime.standin_journal_clear()
        with self.assertRaises(IndexError) as caught:
            self.root[7:0:-1]
        self.assertIn("needs the length", str(caught.exception))
        self.assertEqual(calls_to(COMPOSITE), ["btp_SqGetItem(%d, 7, ptr)" % self.h])
        with self.assertRaises(ValueError):
            self.root[0:2:0]

    def test_an_open_stop_reads_to_the_end(self):
        runtime.standin_journal_clear()
        got = self.root[2:]
        self.assertEqual([support.net_type(v) for v in got], [NET + "WktString", NET + "WktKeyword", NET + "WktNumber"])
        self.assertEqual(len(self.root[::2]), 3)
        del got

    def test_negative_positions_are_refused(self):
        for key in (-1, slice(-2, None), slice(0, -1)):
            with self.subTest(key=key):
                with self.assertRaises(IndexError):
                    self.root[key]

    def test_the_sequence_item_slot_passes_the_index_unchanged(self):
        get_item = ctypes.pythonapi.PySequence_GetItem
        get_item.restype = ctypes.py_object
        get_item.argtypes = [ctypes.py_object, ctypes.c_ssize_t]
        self.assertIs(type(get_item(self.root, 1)), wkt.WktValue)
        runtime.standin_journal_clear()
        with self.assertRaises(IndexError):
            get_item(self.root, -1)
        self.assertEqual(calls_to(COMPOSITE), ["btp_SqGetItem(%d, -1, ptr)" % self.h])


class IterationTest(TreeCase):

    def test_iteration_yields_plain_values(self):
        values = list(self.root)
        self.assertEqual(len(values), 5)
        self.assertTrue(all(type(v) is wkt.WktValue for v in values))
        self.assertEqual([support.net_type(v) for v in values],
                         [NET + n for n in ("WktCompositeValue", "WktCompositeValue", "WktString", "WktKeyword",
                                            "WktNumber")])
        runtime.standin_journal_clear()
        first, second = iter(self.root), iter(self.root)
        self.assertEqual([e for e in journal() if e.startswith(ENUMERABLE)],
                         ["%s::GetEnumerator(%d, ptr)" % (ENUMERABLE, self.h)] * 2)
        next(first)
        self.assertEqual(len(list(second)), 5)
        self.assertEqual(len(list(first)), 4)
        with self.assertRaises(StopIteration):
            next(first)
        self.assertEqual(list(wkt.WktValue.create("E[]")), [])
        del values, first, second

    def test_children_of_children(self):
        names = [wkt.WktCompositeValue._cast_as(v).value for v in self.root][:2]
        self.assertEqual([n.name for n in names], ["A", "B"])
        self.assertEqual([wkt.WktNumber._cast_as(v).value.value for v in names[1]], [2.0])
        del names


if __name__ == "__main__":
    unittest.main()
