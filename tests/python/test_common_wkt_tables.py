"""The tables of the WKT classes, each in a fresh interpreter: the order in
which their delegates are bound, and tables that fail to bind: a failed
WktValue table fails the five kinds chained with "one or more refereced
type is not initialized", a failed enumerable of WktValue the composite
alone, a failed SiApiDisposable the writer."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Wkt."
VALUE = NS + "PxrCs_WktValue_C3A04634"
COMPOSITE = NS + "PxrCs_WktCompo_F613816D"
DATE_TIME = NS + "PxrCs_WktDateT_11FAF829"
KEYWORD = NS + "PxrCs_WktKeywo_91A55DBB"
NUMBER = NS + "PxrCs_WktNumbe_0BF41649"
STRING = NS + "PxrCs_WktStrin_45528857"
TOKEN = NS + "PxrCs_WktToken_03699DD8"
TOKENIZER = NS + "PxrCs_WktToken_B7554E95"
WRITER = NS + "PxrCs_WktWrite_CF87E0B3"
OPTIONS = NS + "PxrCs_WktWrite_CF2989DA"
ENUMERABLE = "Velmora.Plexor.Generic.SiApiEnumerable_C3A04634"
DISPOSABLE = "Velmora.Plexor.Interop.SiApiDisposable"
CHAINED = "one or more refereced type is not initialized"

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]


def leaf(name):
    return ["ctor_000_" + name, "call_000_Equals", "call_001_Equals", "call_000_ToString", "call_000_GetHashCode",
            "get_Value"] + FAMILY


BOUND = {
    VALUE: ["call_000_Equals", "call_001_Equals", "call_000_Create", "call_000_GetHashCode", "call_000_ToString",
            "get_Parent"] + FAMILY,
    COMPOSITE: ["call_000_GetCompositeValue", "call_001_GetCompositeValue", "call_002_GetCompositeValue",
                "call_003_GetCompositeValue", "call_000_TryGetCompositeValue", "call_001_TryGetCompositeValue",
                "call_002_TryGetCompositeValue", "call_000_Equals", "call_001_Equals", "call_002_Equals",
                "call_000_GetString", "call_000_GetDouble", "call_000_GetInteger", "call_000_GetOrDefaultInteger",
                "call_000_GetKeyword", "call_000_TryGetDouble", "call_000_GetCompositeValueIndex",
                "call_000_ToString", "call_000_GetHashCode", "get_Name", "get_Count", "btp_SqGetItem",
                "btp_SqGetItemNoCheck"] + FAMILY,
    DATE_TIME: leaf("WktDateTime"),
    KEYWORD: leaf("WktKeyword"),
    NUMBER: leaf("WktNumber"),
    STRING: leaf("WktString"),
    TOKEN: ["ctor_000_WktToken", "ctor_001_WktToken", "call_000_IsKeywordWithText", "call_000_Equals", "get_Type",
            "get_Text", "get_Position"] + FAMILY,
    TOKENIZER: ["ctor_000_WktTokenizer", "call_000_ExtractNextToken", "get_CurrentToken"] + FAMILY,
    WRITER: ["call_000_WriteNumber", "call_001_WriteNumber", "call_000_WriteCompositeStart",
             "call_000_WriteCompositeEnd", "call_000_WriteKeyword", "call_000_WriteString", "get_Options"] + FAMILY,
    OPTIONS: ["ctor_000_WktWriterOptions", "get_UseSquareBrackets", "set_UseSquareBrackets",
              "get_ForceUppercaseKeywords", "set_ForceUppercaseKeywords", "get_DisposeWriter",
              "set_DisposeWriter"] + FAMILY,
}

PRELUDE = textwrap.dedent("""
    import json
    import velmora.terrik as t
    w = t.common.formats.wkt

    """) + support.CHILD_TYPE_ERRORS

PROBES = """
probes = {
    "value_type_of": outcome(w.WktValue._type_of),
    "create": outcome(lambda: w.WktValue.create("A[1]")),
    "composite_type_of": outcome(w.WktCompositeValue._type_of),
    "composite_cast_as": outcome(lambda: w.WktCompositeValue._cast_as(None)),
    "number": outcome(lambda: w.WktNumber(1)),
    "string_type_of": outcome(w.WktString._type_of),
    "keyword": outcome(lambda: w.WktKeyword("K")),
    "date_time_is_assignable": outcome(lambda: w.WktDateTime._is_assignable(None)),
    "token": outcome(lambda: w.WktToken()),
    "tokenizer": outcome(lambda: w.WktTokenizer("A")),
    "writer_type_of": outcome(w.WktWriter._type_of),
    "writer_cast_to": outcome(lambda: w.WktWriter._cast_to(None)),
    "options": outcome(lambda: w.WktWriterOptions()),
}
# Handles left by a create whose result cannot be wrapped.
import ctypes, gc, os
standin = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
standin.standin_live_handles.restype = ctypes.c_int64
gc.collect()
before = standin.standin_live_handles()
outcome(lambda: w.WktValue.create("A[B[1],2]"))
gc.collect()
probes["create_handles_left"] = standin.standin_live_handles() - before
print(json.dumps(probes))
"""

KINDS = ("number", "string_type_of", "keyword", "date_time_is_assignable", "composite_type_of",
         "composite_cast_as")


def run_probes(missing):
    return support.fresh_outcomes(PRELUDE + PROBES, missing)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = PRELUDE + textwrap.dedent("""
            root = w.WktValue.create("A[1]")
            w.WktNumber(1), w.WktString("s"), w.WktKeyword("k"), w.WktDateTime("d")
            w.WktToken(), w.WktTokenizer("A"), w.WktWriterOptions(), w.WktWriter._type_of()
            """)
        support.assert_bound_in_order(self, code, BOUND)


class FailedTableTest(unittest.TestCase):

    def test_a_failed_value_table_fails_every_kind_chained(self):
        for delegate in ("get_Parent", "call_000_Create"):
            with self.subTest(delegate=delegate):
                probes = run_probes("%s::%s" % (VALUE, delegate))
                message = MISSING_FORMAT % (VALUE, delegate)
                self.assertEqual(probes["value_type_of"], [message, None, False])
                self.assertEqual(probes["create"], [message, None, False])
                for key in KINDS:
                    self.assertEqual(probes[key], [CHAINED, message, True], key)
                for key in ("token", "tokenizer", "writer_type_of", "options"):
                    self.assertIsNone(probes[key], key)

    def test_a_kind_fails_alone(self):
        probes = run_probes("%s::get_Value" % NUMBER)
        self.assertEqual(probes["number"], [MISSING_FORMAT % (NUMBER, "get_Value"), None, False])
        for key in ("value_type_of", "create", "string_type_of", "keyword", "composite_type_of"):
            self.assertIsNone(probes[key], key)

    def test_a_failed_enumerable_fails_the_composite_as_a_reference(self):
        probes = run_probes("%s::GetEnumerator" % ENUMERABLE)
        composite = probes["composite_type_of"]
        self.assertEqual(composite[0], CHAINED)
        self.assertIn(ENUMERABLE, composite[1])
        self.assertIn("GetEnumerator", composite[1])
        self.assertEqual(probes["composite_cast_as"], composite)
        # create's result is a composite: its wrap fails the same way and
        # releases the handle it was given.
        self.assertEqual(probes["create"], composite)
        self.assertEqual(probes["create_handles_left"], 0)
        for key in ("value_type_of", "number", "string_type_of", "keyword"):
            self.assertIsNone(probes[key], key)

    def test_the_value_table_comes_before_the_enumerable(self):
        probes = run_probes("%s::get_Parent,%s::GetEnumerator" % (VALUE, ENUMERABLE))
        self.assertEqual(probes["composite_type_of"], [CHAINED, MISSING_FORMAT % (VALUE, "get_Parent"), True])

    def test_the_writer_folds_in_the_disposable_table(self):
        probes = run_probes("%s::btp_CastAs" % DISPOSABLE)
        self.assertEqual(probes["writer_type_of"][0], CHAINED)
        self.assertIn(DISPOSABLE, probes["writer_type_of"][1])
        self.assertEqual(probes["writer_cast_to"], probes["writer_type_of"])
        self.assertIsNone(probes["options"])
        probes = run_probes("%s::get_Options" % WRITER)
        self.assertEqual(probes["writer_type_of"], [MISSING_FORMAT % (WRITER, "get_Options"), None, False])
        self.assertIsNone(probes["options"])

    def test_the_token_classes_stand_alone(self):
        probes = run_probes("%s::get_Position,%s::get_CurrentToken" % (TOKEN, TOKENIZER))
        self.assertEqual(probes["token"], [MISSING_FORMAT % (TOKEN, "get_Position"), None, False])
        self.assertEqual(probes["tokenizer"], [MISSING_FORMAT % (TOKENIZER, "get_CurrentToken"), None, False])
        for key in ("value_type_of", "create", "number", "writer_type_of", "options"):
            self.assertIsNone(probes[key], key)


class ExampleTest(unittest.TestCase):

    def test_the_example_runs(self):
        self.assertEqual(support.example_output(self, "common_wkt.py"), [
            "tokens: KEYWORD:UNIT OPEN:[ STRING:metre COMMA:,",
            "the first token is the keyword UNIT: True at position 0",
            "parsed: WktCompositeValue UNIT with 3 values",
            'written back: UNIT["metre",1,AUTHORITY["EPSG","9001"]]',
            "children: ['WktValue', 'WktValue', 'WktValue']",
            "name 'metre', factor 1",
            "the first two by slice: ['\"metre\"', '1']",
            'has an AUTHORITY: True -> AUTHORITY["EPSG","9001"]',
            "its parent is the unit: UNIT",
            "no SPHEROID here: False -> [None]",
            "factor through try_get_double: True [1.0]",
            'a number: 2.5 a string: "say ""hi"""',
        ])


if __name__ == "__main__":
    unittest.main()
