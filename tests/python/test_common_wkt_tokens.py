"""velmora.terrik.common.formats.wkt: WktToken (a value type) and
WktTokenizer against the stand-in interop assembly: the two token
constructors and their refusals, the token members, the value-type
converter of equals, and reading tokens from a tokenizer."""
import unittest

import support
from support import calls_to, handle_of, journal, overload_messages

terrik = None
wkt = None
runtime = None

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Wkt."
TOKEN = NS + "PxrCs_WktToken_03699DD8"
TOKENIZER = NS + "PxrCs_WktToken_B7554E95"

NOT_TOKEN = "can't build WktToken value from '%s'"
NOT_TYPE = "can't build WktTokenType value from '%s'"
NOT_STRING = "can't build String from '%s'"
INTEGER = "integer argument expected, got '%s'"


def setUpModule():
    global terrik, wkt, runtime
    terrik, _, _, runtime = support.package_modules()
    wkt = terrik.common.formats.wkt


class TokenTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_shape(self):
        WktToken = wkt.WktToken
        self.assertIs(vars(WktToken)["_velmora_clr_host"], Ellipsis)
        with self.assertRaises(TypeError):
            type("Derived", (WktToken,), {})
        self.assertIs(WktToken.__base__, object)

    def test_constructors(self):
        T = wkt.WktTokenType
        cases = (((T.KEYWORD, "UNIT", 0), {}, 'ctor_000_WktToken(1, "UNIT", 0)'),
                 ((), {"position": 7, "text": None, "type": T.EOF}, "ctor_000_WktToken(10, null, 7)"),
                 ((T.NUMBER, "-1", -2147483648), {}, 'ctor_000_WktToken(2, "-1", -2147483648)'),
                 ((), {}, "ctor_001_WktToken()"))
        for args, kwargs, entry in cases:
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                token = wkt.WktToken(*args, **kwargs)
                self.assertIs(type(token), wkt.WktToken)
                self.assertEqual(calls_to(TOKEN), [entry])
                del token

    def test_properties(self):
        token = wkt.WktToken(wkt.WktTokenType.STRING, "metre", 12)
        h = handle_of(token)
        runtime.standin_journal_clear()
        kind = token.type
        self.assertIs(kind, wkt.WktTokenType.STRING)
        self.assertIs(type(kind), wkt.WktTokenType)
        self.assertEqual((token.text, token.position), ("metre", 12))
        self.assertEqual(calls_to(TOKEN), ["get_Type(%d)" % h, "get_Text(%d)" % h, "get_Position(%d)" % h])
        empty = wkt.WktToken()
        self.assertIs(empty.type, wkt.WktTokenType.INVALID)
        del token, empty

    def test_an_int_type_falls_through_to_the_empty_overload(self):
        for args, first in (((1, "x", 0), NOT_TYPE % "int"),
                            ((wkt.WktTokenType.KEYWORD, 5, 0), NOT_STRING % "int"),
                            ((wkt.WktTokenType.KEYWORD, "x", "0"), INTEGER % "str")):
            with self.subTest(first=first):
                with self.assertRaises(TypeError) as caught:
                    wkt.WktToken(*args)
                messages = overload_messages(self, caught)
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[0], first)
        self.assertEqual(journal(), [])

    def test_is_keyword_with_text(self):
        token = wkt.WktToken(wkt.WktTokenType.KEYWORD, "Unit", 0)
        h = handle_of(token)
        runtime.standin_journal_clear()
        self.assertIs(token.is_keyword_with_text("UNIT"), True)
        self.assertIs(token.is_keyword_with_text(None), False)
        self.assertEqual(calls_to(TOKEN), ['call_000_IsKeywordWithText(%d, "UNIT")' % h,
                                           "call_000_IsKeywordWithText(%d, null)" % h])
        with self.assertRaises(TypeError) as caught:
            token.is_keyword_with_text(1)
        self.assertEqual(str(caught.exception), NOT_STRING % "int")
        del token

    def test_equals_takes_a_token_only(self):
        a = wkt.WktToken(wkt.WktTokenType.COMMA, ",", 3)
        b = wkt.WktToken(wkt.WktTokenType.COMMA, ",", 3)
        c = wkt.WktToken(wkt.WktTokenType.COMMA, ",", 4)
        ha, hb = handle_of(a), handle_of(b)
        runtime.standin_journal_clear()
        self.assertIs(a.equals(b), True)
        self.assertIs(a.equals(other=c), False)
        self.assertEqual(calls_to(TOKEN)[0], "call_000_Equals(%d, {1,%d})" % (ha, hb))
        for other in (None, 1, "x"):
            with self.subTest(other=other):
                runtime.standin_journal_clear()
                with self.assertRaises(TypeError) as caught:
                    a.equals(other)
                self.assertEqual(str(caught.exception), NOT_TOKEN % type(other).__name__)
                self.assertEqual(journal(), [])
        # Another wrapper is passed only when .NET says it is a token.
        number = wkt.WktNumber(1)
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError) as caught:
            a.equals(number)
        self.assertEqual(str(caught.exception), NOT_TOKEN % "velmora.terrik.common.formats.wkt.WktNumber")
        self.assertEqual(support.assignability_asked(), ["%s::btp_IsAssignable({0,%d})" % (TOKEN, handle_of(number))])
        del a, b, c, number


class TokenizerTest(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def test_constructor(self):
        for text, entry in (('A["b"]', 'ctor_000_WktTokenizer("A[\\"b\\"]")'), (None, "ctor_000_WktTokenizer(null)")):
            with self.subTest(entry=entry):
                runtime.standin_journal_clear()
                tokenizer = wkt.WktTokenizer(text)
                self.assertEqual(calls_to(TOKENIZER), [entry])
                del tokenizer
        with self.assertRaises(TypeError) as caught:
            wkt.WktTokenizer(1)
        self.assertEqual(str(caught.exception), NOT_STRING % "int")
        self.assertFalse(hasattr(wkt.WktTokenizer, "__iter__"))
        self.assertFalse(hasattr(wkt.WktTokenizer, "__enter__"))

    def test_reading_tokens(self):
        tokenizer = wkt.WktTokenizer('UNIT["m", 1.5];x=')
        h = handle_of(tokenizer)
        T = wkt.WktTokenType
        read = []
        for _ in range(11):
            runtime.standin_journal_clear()
            self.assertIsNone(tokenizer.extract_next_token())
            token = tokenizer.current_token
            self.assertIs(type(token), wkt.WktToken)
            self.assertEqual(calls_to(TOKENIZER), ["call_000_ExtractNextToken(%d)" % h, "get_CurrentToken(%d)" % h])
            read.append((token.type, token.text, token.position))
            del token
        self.assertEqual(read, [(T.KEYWORD, "UNIT", 0), (T.OPEN, "[", 4), (T.STRING, "m", 5), (T.COMMA, ",", 8),
                                (T.NUMBER, "1.5", 10), (T.CLOSE, "]", 13), (T.SEMI_COLON, ";", 14),
                                (T.KEYWORD, "x", 15), (T.EQUALS, "=", 16), (T.EOF, "", 17), (T.EOF, "", 17)])

    def test_each_read_is_a_new_token_of_its_own(self):
        tokenizer = wkt.WktTokenizer("A")
        tokenizer.extract_next_token()
        first, second = tokenizer.current_token, tokenizer.current_token
        self.assertIsNot(first, second)
        self.assertNotEqual(handle_of(first), handle_of(second))
        self.assertIs(first.equals(second), True)
        del first
        self.assertEqual(second.text, "A")
        del second, tokenizer

    def test_net_errors_keep_the_tokenizer(self):
        tokenizer = wkt.WktTokenizer("A B")
        runtime.standin_set_raise(TOKENIZER.encode(), b"call_000_ExtractNextToken",
                                  b"System.InvalidOperationException", b"stuck")
        with self.assertRaises(Exception) as caught:
            tokenizer.extract_next_token()
        self.assertIn("stuck", str(caught.exception))
        runtime.standin_reset_rules()
        tokenizer.extract_next_token()
        self.assertEqual(tokenizer.current_token.text, "A")
        del tokenizer


if __name__ == "__main__":
    unittest.main()
