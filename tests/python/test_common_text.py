"""CharsetResolver and IdSequence of velmora.terrik.common: the encoding
name handed to .NET and its ready result returned as it comes, the
identifier sequence's prefix and successive identifiers, its casting
members, and a failed IdSequence table (fresh interpreter)."""
import unittest

import epsg_cases
import support
from support import MISSING_FORMAT
from support import calls_to, handle_of, journal, net_type

common = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.common"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
CHARSETS = PREFIX + "PxrCs_CharsetR_94CD47A3"
SEQUENCE = PREFIX + "PxrCs_IdSequen_1A1C9D86"
SEQUENCE_NET = "Velmora.Terrik.Common.IdSequence"
STRING = "can't build String from '%s'"
SEQUENCE_DELEGATES = ["ctor_000_IdSequence", "call_000_GetNext", "btp_TypeOf", "btp_CastTo",
                      "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]


def setUpModule():
    global common, mirrant, runtime
    terrik, _, mirrant, runtime = support.package_modules()
    common = terrik.common


class CharsetResolverTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_the_name_crosses_and_the_result_comes_back_as_built(self):
        R = common.CharsetResolver
        for args, kwargs, entry, expected in (
                (("utf-8",), {}, 'call_000_GetEncoding("utf-8")', "utf-8"),
                (("Latin1",), {}, 'call_000_GetEncoding("Latin1")', "iso-8859-1"),
                ((), {"charset_name": "cp1252"}, 'call_000_GetEncoding("cp1252")', "windows-1252")):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                encoding = R.get_encoding(*args, **kwargs)
                self.assertIs(type(encoding), str)
                self.assertEqual(encoding, expected)
                self.assertEqual(calls_to(CHARSETS), [entry])

    def test_net_exceptions(self):
        R = common.CharsetResolver
        for value, entry, exception in (
                ("klingon", 'call_000_GetEncoding("klingon")', "System.ArgumentException"),
                (None, "call_000_GetEncoding(null)", "System.ArgumentNullException")):
            with self.subTest(value=value):
                runtime.standin_journal_clear()
                with self.assertRaises(RuntimeError) as caught:
                    R.get_encoding(value)
                self.assertTrue(str(caught.exception).startswith("Proxy error(%s): " % exception),
                                str(caught.exception))
                self.assertEqual(calls_to(CHARSETS), [entry])
        runtime.standin_set_raise(CHARSETS.encode(), b"call_000_GetEncoding", b"System.NotSupportedException",
                                  b"no code pages")
        with self.assertRaises(RuntimeError) as caught:
            R.get_encoding("utf-8")
        self.assertEqual(str(caught.exception), "Proxy error(System.NotSupportedException): no code pages")

    def test_refused_arguments(self):
        R = common.CharsetResolver
        for value, name in ((5, "int"), (b"utf-8", "bytes")):
            with self.assertRaises(TypeError) as caught:
                R.get_encoding(value)
            self.assertEqual(caught.exception.args, (STRING % name,))
        for args, kwargs in (((), {}), (("a", "b"), {}), ((), {"name": "utf-8"})):
            with self.assertRaises(TypeError):
                R.get_encoding(*args, **kwargs)
        self.assertEqual(journal(), [])


class IdSequenceTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_type_object(self):
        S = common.IdSequence
        self.assertEqual((S.__module__, S.__bases__), (MODULE, (object,)))
        self.assertIs(vars(S)["_velmora_clr_host"], None)
        with self.assertRaises(TypeError):
            type("Derived", (S,), {})
        for member in ("__enter__", "__len__", "__iter__", "__getitem__"):
            self.assertFalse(hasattr(S, member), member)

    def test_the_prefix_crosses_to_the_constructor(self):
        for args, kwargs, entry in ((("id",), {}, 'ctor_000_IdSequence("id")'),
                                    ((), {"prefix": "f-"}, 'ctor_000_IdSequence("f-")'),
                                    ((None,), {}, "ctor_000_IdSequence(null)")):
            with self.subTest(args=args, kwargs=kwargs):
                runtime.standin_journal_clear()
                sequence = common.IdSequence(*args, **kwargs)
                self.assertIs(type(sequence), common.IdSequence)
                self.assertEqual(calls_to(SEQUENCE), [entry])
                self.assertEqual(net_type(sequence), SEQUENCE_NET)

    def test_constructor_refusals(self):
        for args, kwargs in (((), {}), (("a", "b"), {}), ((), {"name": "a"})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError):
                    common.IdSequence(*args, **kwargs)
        with self.assertRaises(TypeError) as caught:
            common.IdSequence(5)
        self.assertEqual(caught.exception.args, (STRING % "int",))
        self.assertEqual(journal(), [])

    def test_get_next_returns_what_net_makes_next(self):
        first = common.IdSequence("id")
        second = common.IdSequence(None)
        h1, h2 = handle_of(first), handle_of(second)
        runtime.standin_journal_clear()
        values = [first.get_next(), first.get_next(), second.get_next(), first.get_next()]
        self.assertEqual(values, ["id1", "id2", "1", "id3"])
        self.assertTrue(all(type(v) is str for v in values))
        self.assertEqual(calls_to(SEQUENCE), ["call_000_GetNext(%d)" % h for h in (h1, h1, h2, h1)])
        with self.assertRaises(TypeError):
            first.get_next(1)

    def test_init_again_and_new_alone(self):
        sequence = common.IdSequence("a")
        old = handle_of(sequence)
        sequence.__init__("b")
        self.assertNotEqual(handle_of(sequence), old)
        self.assertEqual(sequence.get_next(), "b1")
        empty = common.IdSequence.__new__(common.IdSequence)
        with self.assertRaises(RuntimeError) as caught:
            empty.get_next()
        self.assertIn("System.NullReferenceException", str(caught.exception))

    def test_net_exceptions(self):
        runtime.standin_set_raise(SEQUENCE.encode(), b"call_000_GetNext", b"System.InvalidOperationException",
                                  b"exhausted")
        sequence = common.IdSequence("a")
        with self.assertRaises(RuntimeError) as caught:
            sequence.get_next()
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): exhausted")
        runtime.standin_set_raise(SEQUENCE.encode(), b"ctor_000_IdSequence", b"System.ArgumentException",
                                  b"bad prefix")
        with self.assertRaises(RuntimeError):
            common.IdSequence("a")

    def test_casting_members_wrap_as_id_sequence(self):
        S = common.IdSequence
        sequence = S("c")
        h = handle_of(sequence)
        runtime.standin_journal_clear()
        cast = S._cast_to(sequence)
        self.assertIs(S._is_assignable(sequence), True)
        self.assertEqual(calls_to(SEQUENCE), ["btp_CastTo({0,%d}, ptr)" % h, "btp_IsAssignable(%d)" % h])
        self.assertIs(type(cast.value), S)
        self.assertNotEqual(handle_of(cast.value), h)
        self.assertEqual(cast.value.get_next(), "c1")
        self.assertIs(S._is_assignable(common.GlobOptions()), False)
        self.assertEqual(S._cast_as(common.GlobOptions()).status, 0)
        source = mirrant.Object(runtime.standin_new_object(SEQUENCE_NET.encode()))
        self.assertIs(type(S._reinterpret_obj(source)), S)
        self.assertIsInstance(S._type_of(), mirrant.Type)
        del cast


class FailedSequenceTableTest(unittest.TestCase):

    def test_a_missing_delegate_fails_the_class_alone(self):
        log = support.temporary_log(self)
        out = epsg_cases.run_child(self, """
            c = velmora.terrik.common
            record("new", lambda: c.IdSequence("p"))
            record("bad_new", lambda: c.IdSequence(5))
            record("type_of", lambda: c.IdSequence._type_of())
            record("cast_to", lambda: c.IdSequence._cast_to(None))
            record("other", lambda: c.CharsetResolver.get_encoding("utf-8"))
            """, env={"VELMORA_STANDIN_MISSING": SEQUENCE + "::btp_CastTo",
                      "VELMORA_STANDIN_HOST_LOG": log})
        failure = ["TypeError", MISSING_FORMAT % (SEQUENCE, "btp_CastTo"), None]
        for name in ("new", "bad_new", "type_of", "cast_to"):
            self.assertEqual(out[name], failure, name)
        self.assertEqual(out["other"], ["ok", "str"])
        bound = [m for m, _ in support.host_log_delegates(log, SEQUENCE)]
        self.assertEqual(bound, SEQUENCE_DELEGATES[:4])

    def test_the_whole_table_in_its_order(self):
        log = support.temporary_log(self)
        epsg_cases.run_child(self, """
            record("new", lambda: velmora.terrik.common.IdSequence("p"))
            """, env={"VELMORA_STANDIN_HOST_LOG": log})
        bound = [m for m, _ in support.host_log_delegates(log, SEQUENCE)]
        self.assertEqual(bound, SEQUENCE_DELEGATES)


if __name__ == "__main__":
    unittest.main()
