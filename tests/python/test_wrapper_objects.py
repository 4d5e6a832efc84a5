"""Wrapper objects seen from Python: the shared comparison, hash and
release slots, the constructor refusal and the marks of the `_interop`
types.  Wrappers of arbitrary stand-in objects are obtained by
reinterpreting a reflection Object as an `_interop._ArrayWrapper`."""
import ctypes
import unittest

import support

runtime = None
interop = None
mirrant = None


def setUpModule():
    global runtime, interop, mirrant
    import velmora.terrik as terrik
    import velmora.mirrant as mirrant_module
    mirrant = mirrant_module
    interop = terrik._plexor._interop
    runtime = support.standin_runtime()
    runtime.standin_new_object.restype = ctypes.c_int64
    runtime.standin_new_object.argtypes = [ctypes.c_char_p]
    runtime.standin_live_handles.restype = ctypes.c_int64
    runtime.standin_define_type.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                            ctypes.c_int32]
    runtime.standin_define_type.restype = None
    runtime.standin_set_text.argtypes = [ctypes.c_int64, ctypes.c_char_p]
    runtime.standin_set_text.restype = None
    runtime.standin_journal_size.restype = ctypes.c_int32
    runtime.standin_journal_entry.restype = ctypes.c_char_p
    runtime.standin_journal_entry.argtypes = [ctypes.c_int32]
    runtime.standin_set_raise.argtypes = [ctypes.c_char_p] * 4
    runtime.standin_set_raise.restype = None
    runtime.standin_set_hash.argtypes = [ctypes.c_int64, ctypes.c_int32, ctypes.c_int32]
    runtime.standin_set_hash.restype = ctypes.c_int32
    runtime.standin_define_type(b"WrapperObjects.Thing", b"System.Array", None, 0)


def journal():
    return [runtime.standin_journal_entry(i).decode("utf-8")
            for i in range(runtime.standin_journal_size())]


class HandleCounting(unittest.TestCase):
    """Every test leaves the handle table as it found it."""

    def setUp(self):
        self.start = runtime.standin_live_handles()
        runtime.standin_reset_rules()
        runtime.standin_journal_clear()

    def tearDown(self):
        runtime.standin_reset_rules()
        self.assertEqual(runtime.standin_live_handles(), self.start,
                         "handles leaked or released twice")

    def new_handle(self):
        return runtime.standin_new_object(b"WrapperObjects.Thing")

    def wrapper_of(self, handle):
        """A new _ArrayWrapper of the object behind `handle` (which stays
        owned by a reflection Object that dies here)."""
        return interop._ArrayWrapper._reinterpret_obj(mirrant.Object(handle))


class EqualityAndHash(HandleCounting):
    def test_two_wrappers_of_one_object_are_equal_and_hash_alike(self):
        first = self.wrapper_of(self.new_handle())
        second = self.wrapper_of(self.new_handle())
        # one .NET object reached through two wrappers, each with its own handle
        holder = mirrant.Object(self.new_handle())
        a = interop._ArrayWrapper._reinterpret_obj(holder)
        b = interop._ArrayWrapper._reinterpret_obj(holder)
        del holder
        self.assertNotEqual(id(a), id(b))
        runtime.standin_journal_clear()
        self.assertTrue(a == b)
        self.assertFalse(a != b)
        self.assertEqual(hash(a), hash(b))
        self.assertFalse(first == second)
        self.assertTrue(first != second)
        self.assertTrue(any("IsEqualsOfObj" in e for e in journal()))

    def test_self_comparison_needs_no_host(self):
        a = self.wrapper_of(self.new_handle())
        runtime.standin_journal_clear()
        self.assertTrue(a == a)
        self.assertFalse(a != a)
        self.assertEqual([e for e in journal() if "IsEquals" in e], [])

    def test_none_and_foreign_operands(self):
        a = self.wrapper_of(self.new_handle())

        class Foreign(object):
            _velmora_clr_host = None

        runtime.standin_journal_clear()
        self.assertFalse(a == None)  # noqa: E711  (the host is asked)
        self.assertTrue(a != None)  # noqa: E711
        asked = [e for e in journal() if "IsEqualsOfObj" in e]
        self.assertEqual(len(asked), 2)
        self.assertTrue(all(e.endswith(", {0,0})") for e in asked), asked)
        runtime.standin_journal_clear()
        for other in (5, "text", Foreign(), mirrant.Object(0)):
            self.assertIs(a.__eq__(other), NotImplemented)
            self.assertIs(a.__ne__(other), NotImplemented)
            self.assertFalse(a == other)
        self.assertEqual([e for e in journal() if "IsEquals" in e], [])
        with self.assertRaises(TypeError):
            a < a  # noqa: B015

    def test_host_failure_fails_the_slot(self):
        a = self.wrapper_of(self.new_handle())
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.ObjectHost", b"GetHashOfObj",
                                  b"System.InvalidOperationException", b"no hash today")
        with self.assertRaisesRegex(RuntimeError, "no hash today"):
            hash(a)
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.ObjectHost", b"IsEqualsOfObj",
                                  b"System.InvalidOperationException", b"no equality")
        with self.assertRaisesRegex(RuntimeError, "no equality"):
            a == None  # noqa: B015,E711


class HostHashes(HandleCounting):
    """hash() of every kind of wrapper is the .NET hash code, sign-extended;
    -1, which Python keeps for a failed hash (and .NET gives an Int32 of
    -1), comes out as -2."""

    # (the .NET hash code, the hash of the wrapper)
    HASHES = [(-1, -2), (-2, -2), (0, 0), (-3, -3), (2 ** 31 - 1, 2 ** 31 - 1), (-2 ** 31, -2 ** 31)]

    def wrappers(self):
        """(what, a new wrapper, its handle) for each kind of wrapper."""
        import velmora.terrik as terrik
        generic = terrik._plexor._generic
        lists = support.generic_runtime()
        made = [
            ("reference class", terrik.geometries.Point(1.0, 2.0)),
            ("value type", terrik.common.Coordinate(1.0, 2.0)),
            ("interop collection", self.wrapper_of(self.new_handle())),
            ("generic list", support.generic_wrapper(generic._ListWrapper_A4A29720,
                                                     lists.standin_generic_new(b"A4A29720", support.GENERIC_LIST))),
        ]
        return [(what, wrapper, self.handle_of(wrapper)) for what, wrapper in made]

    def handle_of(self, wrapper):
        return support.Journal(support.class_runtime()).handle_of(wrapper)

    def set_hash(self, handle, value):
        self.assertEqual(runtime.standin_set_hash(handle, value, 1), 0)

    def test_the_net_hash_code_sign_extended_with_minus_one_as_minus_two(self):
        for what, wrapper, handle in self.wrappers():
            for net_hash, expected in self.HASHES:
                with self.subTest(what, net_hash=net_hash):
                    self.set_hash(handle, net_hash)
                    self.assertEqual(hash(wrapper), expected)

    def test_a_wrapper_hashed_minus_one_by_net_is_a_dict_key_and_a_set_member(self):
        for what, wrapper, handle in self.wrappers():
            with self.subTest(what):
                self.set_hash(handle, -1)
                table = {wrapper: what}
                self.assertEqual(table[wrapper], what)
                self.assertIn(wrapper, table)
                self.assertIn(wrapper, {wrapper})
                # Keyed beside the Python int -1, whose hash is -2 too.
                table[-1] = "int"
                self.assertEqual((table[wrapper], table[-1]), (what, "int"))

    def test_two_equal_values_hashed_minus_one_find_each_other(self):
        import velmora.terrik as terrik
        first, second = terrik.common.Coordinate(1.0, 2.0), terrik.common.Coordinate(1.0, 2.0)
        self.assertIsNot(first, second)
        for coordinate in (first, second):
            self.set_hash(self.handle_of(coordinate), -1)
        self.assertEqual({first: "first"}[second], "first")


class Release(HandleCounting):
    def test_each_wrapper_releases_its_own_handle_once(self):
        holder = mirrant.Object(self.new_handle())
        wrappers = [interop._ArrayWrapper._reinterpret_obj(holder) for _ in range(3)]
        del holder
        # three wrappers, each with a handle of its own
        self.assertEqual(runtime.standin_live_handles(), self.start + 3)
        runtime.standin_journal_clear()
        del wrappers
        frees = [e for e in journal() if "FreeInstance" in e]
        self.assertEqual(len(frees), 3, frees)
        self.assertEqual(len(set(frees)), 3, frees)

    def test_get_type_is_a_reflection_type(self):
        a = self.wrapper_of(self.new_handle())
        t = a.get_type()
        self.assertIs(type(t), mirrant.Type)
        self.assertNotEqual(t.handle, 0)


class Construction(HandleCounting):
    def test_no_available_constructor(self):
        for name in ("_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper",
                     "_IListWrapper", "_RoColBaseWrapper", "_ColBaseWrapper", "_ArrayWrapper",
                     "_ArrListWrapper"):
            with self.subTest(name=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    getattr(interop, name)()
                self.assertEqual(str(caught.exception), "type has no available constructor")
                self.assertEqual([e for e in journal() if "FreeInstance" in e], [])


class Marks(unittest.TestCase):
    NAMES = ["_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper",
             "_IListWrapper", "_RoColBaseWrapper", "_ColBaseWrapper", "_ArrayWrapper",
             "_ArrListWrapper", "_ShlBufferView", "_StreamWrapper"]

    def test_interop_holds_exactly_the_eleven_types(self):
        names = sorted(n for n in vars(interop) if not n.startswith("__"))
        self.assertEqual(names, sorted(self.NAMES))

    def test_markers(self):
        for name in self.NAMES:
            with self.subTest(name=name):
                d = vars(getattr(interop, name))
                if name == "_ShlBufferView":
                    self.assertNotIn("_velmora_clr_host", d)
                    self.assertNotIn("_velmora_clr_castable_obj", d)
                else:
                    self.assertIs(d["_velmora_clr_host"], None)
                    self.assertIs(d["_velmora_clr_castable_obj"], None)

    def test_interface_sets(self):
        i = interop
        expected = {
            "_IColWrapper": {i._IterableWrapper},
            "_IListWrapper": {i._IterableWrapper, i._IColWrapper},
            "_RoColBaseWrapper": {i._IterableWrapper, i._IColWrapper},
            "_ColBaseWrapper": {i._IterableWrapper, i._IColWrapper, i._IListWrapper},
            "_ArrayWrapper": {i._IterableWrapper, i._IColWrapper, i._IListWrapper},
            "_ArrListWrapper": {i._IterableWrapper, i._IColWrapper, i._IListWrapper},
            "_StreamWrapper": {i._IDisposableWrapper},
        }
        for name in self.NAMES:
            with self.subTest(name=name):
                d = vars(getattr(interop, name))
                if name in expected:
                    self.assertEqual(d["_additional_interfaces"], expected[name])
                    self.assertEqual(d["_implicit_interfaces"], expected[name])
                else:
                    self.assertNotIn("_additional_interfaces", d)
                    self.assertNotIn("_implicit_interfaces", d)


class FailedTables(unittest.TestCase):
    def run_scenario(self, missing, code):
        result = support.run_fresh(
            "import velmora.terrik as t\ni = t._plexor._interop\n" + code,
            env={"VELMORA_STANDIN_MISSING": missing})
        self.assertEqual(result.returncode, 0, result)
        return result.stdout

    def test_own_table_failure_is_the_constructor_error(self):
        out = self.run_scenario("Velmora.Plexor.Interop.SiApiEnumerable::CreateInstanceFromPyIterable", """
for attempt in range(2):
    try:
        i._IterableWrapper()
    except TypeError as e:
        print(repr(str(e)), e.__cause__ is None)
""")
        lines = out.splitlines()
        self.assertEqual(len(lines), 2, out)
        self.assertEqual(lines[0], lines[1])
        self.assertIn("Method 'CreateInstanceFromPyIterable' not found (error=-2136932349)", lines[0])
        self.assertIn("'Velmora.Plexor.Interop.SiApiEnumerable (Assembly=PxrInterop.Velmora.Terrik)'",
                      lines[0])
        self.assertTrue(lines[0].endswith(" True"))

    def test_referenced_table_failure_is_chained(self):
        out = self.run_scenario("Velmora.Plexor.Interop.SiApiEnumerable::GetEnumerator", """
try:
    i._IListWrapper()
except TypeError as e:
    print(str(e))
    print(type(e.__cause__).__name__, e.__context__ is e.__cause__)
    print(str(e.__cause__))
""")
        lines = out.splitlines()
        self.assertEqual(lines[0], "one or more refereced type is not initialized")
        self.assertEqual(lines[1], "TypeError True")
        self.assertIn("SiApiEnumerable (Assembly=PxrInterop.Velmora.Terrik)", lines[2])
        self.assertIn("Method 'GetEnumerator' not found", lines[2])


if __name__ == "__main__":
    unittest.main()
