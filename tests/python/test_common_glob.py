"""GlobOptions and StringOperations of velmora.terrik.common: the options'
character and case properties, the ASCII test and glob matching with their
strings and options handed to .NET, the options converter, and a failed
GlobOptions table leaving StringOperations alone (fresh interpreter)."""
import unittest

import epsg_cases
import support
from support import MISSING_FORMAT, array_list_wrapper
from support import calls_to, handle_of, journal, net_type

common = None
interop = None
mirrant = None
runtime = None

MODULE = "velmora.terrik.common"
PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
OPTIONS = PREFIX + "PxrCs_GlobOpti_DE581EAE"
STRINGS = PREFIX + "PxrCs_StringOp_83A67F72"
OPTIONS_NET = "Velmora.Terrik.Common.GlobOptions"
ONE_UNIT = "string must contain one UTF-16 code unit"
CHAR = "can't build Char from '%s'"
BOOL = "can't build bool from '%s'"
STRING = "can't build String from '%s'"
OPTIONS_REFUSED = "can't build GlobOptions value from '%s'"
CHARACTERS = (("wild_card", "WildCard"), ("single_char", "SingleChar"), ("escape_char", "EscapeChar"))


def setUpModule():
    global common, interop, mirrant, runtime
    terrik, interop, mirrant, runtime = support.package_modules()
    common = terrik.common


class OptionsCase(support.HandleBalance):
    """Tests on one GlobOptions, whose handle they know; the journal starts
    empty."""

    def setUp(self):
        self.options = common.GlobOptions()
        self.h = handle_of(self.options)
        runtime.standin_journal_clear()

    def tearDown(self):
        del self.options
        super(OptionsCase, self).tearDown()


class GlobOptionsTest(OptionsCase):

    def test_type_object(self):
        G = common.GlobOptions
        self.assertEqual((G.__module__, G.__bases__), (MODULE, (object,)))
        self.assertIs(vars(G)["_velmora_clr_host"], None)
        with self.assertRaises(TypeError):
            type("Derived", (G,), {})
        for member in ("__enter__", "__len__", "__iter__", "__getitem__"):
            self.assertFalse(hasattr(G, member), member)

    def test_constructor_takes_nothing(self):
        options = common.GlobOptions()
        self.assertIs(type(options), common.GlobOptions)
        self.assertEqual(calls_to(OPTIONS), ["ctor_000_GlobOptions()"])
        self.assertEqual(net_type(options), OPTIONS_NET)
        runtime.standin_journal_clear()
        for args, kwargs in (((1,), {}), ((), {"wild_card": "*"}), ((None,), {})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    common.GlobOptions(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(journal(), [])

    def test_character_properties_cross_as_one_code_unit(self):
        for name, dotnet in CHARACTERS:
            for value in ("%", "\u00e9", "\uffff", "\x00"):
                with self.subTest(name=name, value=value):
                    runtime.standin_journal_clear()
                    setattr(self.options, name, value)
                    read = getattr(self.options, name)
                    self.assertEqual(read, value)
                    self.assertIs(type(read), str)
                    self.assertEqual(calls_to(OPTIONS), [
                        "set_%s(%d, %d)" % (dotnet, self.h, ord(value)), "get_%s(%d)" % (dotnet, self.h)])

    def test_character_properties_refuse_other_values(self):
        for name, _ in CHARACTERS:
            setattr(self.options, name, "#")
            runtime.standin_journal_clear()
            for value, message in (("ab", ONE_UNIT), ("", ONE_UNIT), ("\U0001F600", ONE_UNIT),
                                   (5, CHAR % "int"), (None, CHAR % "NoneType"), (b"a", CHAR % "bytes")):
                with self.subTest(name=name, value=value):
                    with self.assertRaises(TypeError) as caught:
                        setattr(self.options, name, value)
                    self.assertEqual(caught.exception.args, (message,))
            self.assertEqual(journal(), [])
            self.assertEqual(getattr(self.options, name), "#")

    def test_match_case_takes_exactly_a_bool(self):
        for value, byte in ((True, 1), (False, 0)):
            runtime.standin_journal_clear()
            self.options.match_case = value
            self.assertIs(self.options.match_case, value)
            self.assertEqual(calls_to(OPTIONS), ["set_MatchCase(%d, %d)" % (self.h, byte),
                                                 "get_MatchCase(%d)" % self.h])
        runtime.standin_journal_clear()
        for value, name in ((1, "int"), (0, "int"), (None, "NoneType"), ("True", "str"), (1.0, "float")):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    self.options.match_case = value
                self.assertEqual(caught.exception.args, (BOOL % name,))
        self.assertEqual(journal(), [])
        self.assertIs(self.options.match_case, False)

    def test_deleting_a_property_is_refused_without_asking(self):
        self.options.wild_card = "%"
        runtime.standin_journal_clear()
        for name in ("wild_card", "single_char", "escape_char", "match_case"):
            with self.subTest(name=name):
                with self.assertRaises(TypeError):
                    delattr(self.options, name)
        self.assertEqual(journal(), [])
        self.assertEqual(self.options.wild_card, "%")

    def test_properties_after_a_net_exception(self):
        runtime.standin_set_raise(OPTIONS.encode(), b"set_EscapeChar", b"System.ArgumentException", b"bad escape")
        with self.assertRaises(RuntimeError) as caught:
            self.options.escape_char = "!"
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): bad escape")
        runtime.standin_set_raise(OPTIONS.encode(), b"ctor_000_GlobOptions", b"System.InvalidOperationException",
                                  b"no options")
        with self.assertRaises(RuntimeError):
            common.GlobOptions()

    def test_casting_members_wrap_as_glob_options(self):
        G = common.GlobOptions
        cast = G._cast_to(self.options)
        self.assertIs(type(cast.value), G)
        self.assertNotEqual(handle_of(cast.value), self.h)
        self.assertIs(G._is_assignable(self.options), True)
        wrapper = array_list_wrapper()
        self.assertIs(G._is_assignable(wrapper), False)
        refused = G._cast_as(wrapper)
        self.assertEqual((refused.status, refused.value), (0, None))
        source = mirrant.Object(runtime.standin_new_object(OPTIONS_NET.encode()))
        self.assertIs(type(G._reinterpret_obj(source)), G)
        self.assertIsInstance(G._type_of(), mirrant.Type)
        self.assertIsInstance(self.options.get_type(), mirrant.Type)
        del cast


class StringOperationsTest(OptionsCase):

    def test_is_ascii(self):
        S = common.StringOperations
        for text, expected in (("abc", True), ("", True), ("\x7f", True), ("caf\u00e9", False),
                               ("\U0001F600", False)):
            with self.subTest(text=text):
                self.assertIs(S.is_ascii(text), expected)
        self.assertIs(S.is_ascii(text="a"), True)
        self.assertEqual(calls_to(STRINGS)[0], 'call_000_IsAscii("abc")')
        self.assertEqual(calls_to(STRINGS)[-1], 'call_000_IsAscii("a")')

    def test_none_is_a_null_string_for_net_to_judge(self):
        S = common.StringOperations
        for call, entry in ((lambda: S.is_ascii(None), "call_000_IsAscii(null)"),
                            (lambda: S.matches(None, "*", None), 'call_000_Matches(null, "*", 0)'),
                            (lambda: S.matches("a", None, None), 'call_000_Matches("a", null, 0)')):
            runtime.standin_journal_clear()
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertIn("Proxy error(System.ArgumentNullException)", str(caught.exception))
            self.assertEqual(calls_to(STRINGS), [entry])

    def test_matches_passes_text_pattern_and_options(self):
        S = common.StringOperations
        self.assertIs(S.matches("a.shp", "*.shp", None), True)
        self.assertIs(S.matches("a.shx", "*.shp", None), False)
        self.assertIs(S.matches(options=None, pattern="a?c", text="abc"), True)
        self.assertEqual(calls_to(STRINGS), ['call_000_Matches("a.shp", "*.shp", 0)',
                                             'call_000_Matches("a.shx", "*.shp", 0)',
                                             'call_000_Matches("abc", "a?c", 0)'])
        runtime.standin_journal_clear()
        self.assertIs(S.matches("A.SHP", "*.shp", self.options), True)
        self.assertEqual(calls_to(STRINGS), ['call_000_Matches("A.SHP", "*.shp", %d)' % self.h])
        # The options' values are the ones .NET reads.
        self.options.match_case = True
        self.assertIs(S.matches("A.SHP", "*.shp", self.options), False)
        self.options.wild_card = "%"
        self.options.escape_char = "!"
        self.assertIs(S.matches("a*b", "a*%", self.options), True)
        self.assertIs(S.matches("axb", "a!%b", self.options), False)
        self.assertIs(S.matches("a%b", "a!%b", self.options), True)

    def test_options_has_no_default(self):
        S = common.StringOperations
        for args, kwargs in ((("a", "*"), {}), (("a",), {"options": None}),
                             (("a", "*", None, None), {})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as caught:
                    S.matches(*args, **kwargs)
                self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(journal(), [])

    def test_the_options_converter(self):
        S = common.StringOperations
        wrapper = array_list_wrapper()
        hw = handle_of(wrapper)
        sequence = common.IdSequence("p")
        hs = handle_of(sequence)
        Fake = type("Fake", (), {"_velmora_clr_host": None, "handle": self.h})
        for value, name, asked in (
                (5, "int", None), ("options", "str", None), (Fake(), "Fake", None),
                (common.Coordinate(1.0, 2.0), MODULE + ".Coordinate", None),
                (wrapper, "velmora.terrik._plexor._interop._ArrListWrapper", hw),
                (sequence, MODULE + ".IdSequence", hs)):
            with self.subTest(value=name):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    S.matches("a", "*", value)
                self.assertEqual(caught.exception.args, (OPTIONS_REFUSED % name,))
                self.assertEqual(calls_to(STRINGS), [])
                self.assertEqual(calls_to(OPTIONS), [] if asked is None else ["btp_IsAssignable(%d)" % asked])
        for call, message in ((lambda: S.matches(5, "*", None), STRING % "int"),
                              (lambda: S.matches("a", b"*", None), STRING % "bytes"),
                              (lambda: S.is_ascii(["a"]), STRING % "list")):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(caught.exception.args, (message,))

    def test_its_own_wrapper_is_taken_without_asking(self):
        source = common.GlobOptions()
        hs = handle_of(source)
        runtime.standin_journal_clear()
        self.assertIs(common.StringOperations.matches("abc", "a*", source), True)
        self.assertEqual(calls_to(OPTIONS), [])
        self.assertEqual(calls_to(STRINGS), ['call_000_Matches("abc", "a*", %d)' % hs])
        with self.assertRaises(TypeError) as caught:
            common.StringOperations.matches(
                "abc", "a*", mirrant.Object(runtime.standin_new_object(OPTIONS_NET.encode())))
        # A sibling's plain object is no class wrapper of this family.
        self.assertEqual(caught.exception.args, (OPTIONS_REFUSED % "velmora.mirrant.Object",))

    def test_a_net_exception_is_the_pending_runtime_error(self):
        runtime.standin_set_raise(STRINGS.encode(), b"call_000_Matches", b"System.FormatException",
                                  b"bad pattern")
        with self.assertRaises(RuntimeError) as caught:
            common.StringOperations.matches("a", "[", self.options)
        self.assertEqual(str(caught.exception), "Proxy error(System.FormatException): bad pattern")
        self.assertIs(common.StringOperations.is_ascii("a"), True)


class FailedOptionsTableTest(unittest.TestCase):

    def test_string_operations_do_not_fold_in_glob_options(self):
        log = support.temporary_log(self)
        out = epsg_cases.run_child(self, """
            c = velmora.terrik.common
            record("new", lambda: c.GlobOptions())
            record("type_of", lambda: c.GlobOptions._type_of())
            record("matches", lambda: c.StringOperations.matches("a", "*", None))
            record("is_ascii", lambda: c.StringOperations.is_ascii("a"))
            sequence = c.IdSequence("p")
            record("foreign", lambda: c.StringOperations.matches("a", "*", sequence))
            record("refused", lambda: c.StringOperations.matches("a", "*", 5))
            """, env={"VELMORA_STANDIN_MISSING": OPTIONS + "::get_MatchCase",
                      "VELMORA_STANDIN_HOST_LOG": log})
        message = MISSING_FORMAT % (OPTIONS, "get_MatchCase")
        for name in ("new", "type_of", "foreign"):
            self.assertEqual(out[name], ["TypeError", message, None], name)
        self.assertEqual(out["matches"], ["ok", "bool"])
        self.assertEqual(out["is_ascii"], ["ok", "bool"])
        self.assertEqual(out["refused"], ["TypeError", OPTIONS_REFUSED % "int", None])
        bound = [m for m, _ in support.host_log_delegates(log, OPTIONS)]
        self.assertEqual(bound, ["ctor_000_GlobOptions", "get_WildCard", "set_WildCard", "get_SingleChar",
                                 "set_SingleChar", "get_EscapeChar", "set_EscapeChar", "get_MatchCase"])

    def test_the_whole_table_in_its_order(self):
        log = support.temporary_log(self)
        epsg_cases.run_child(self, """
            record("new", lambda: velmora.terrik.common.GlobOptions())
            """, env={"VELMORA_STANDIN_HOST_LOG": log})
        bound = [m for m, _ in support.host_log_delegates(log, OPTIONS)]
        self.assertEqual(bound, [
            "ctor_000_GlobOptions", "get_WildCard", "set_WildCard", "get_SingleChar", "set_SingleChar",
            "get_EscapeChar", "set_EscapeChar", "get_MatchCase", "set_MatchCase", "btp_TypeOf", "btp_CastTo",
            "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"])


if __name__ == "__main__":
    unittest.main()
