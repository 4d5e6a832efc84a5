"""The tables behind the generic read-only list, read-only collection and
array types: which .NET classes they bind, which delegate names they ask
the host library for and in which order, and which tables a readiness
record builds before it stops, each scenario in a fresh interpreter whose
host library logs every request."""
import textwrap
import unittest

import hostenv

GENERIC = "Velmora.Plexor.Generic."
REFERENCED = "one or more refereced type is not initialized"

COLLECTION_CORE = ["SqLength", "SqContains", "CountOf"]
LIST_CORE = ["SqGetItem", "SqGetItemNoCheck", "SqContains", "IndexBy", "CountOf"]
CAST = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]
ARRAY_FULL = ["SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek",
              "MpSetItems", "Reverse", "Sort", "IndexBy", "CountOf", "btp_TypeOf", "btp_CastTo",
              "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

READONLY_LIST_CODES = ["049D6E78", "1272D393", "1BA766B5", "320151C8", "353B2460", "62BB5C86", "6A7336E5",
                       "6E1BF8C9", "7C72DEFA", "9DFEBCC6", "B9CAA82D", "BA60D2E5", "E7C32114", "EF4B6B6A"]
READONLY_COLLECTION_CODES = ["604FE355", "62BB5C86", "B9CAA82D"]
ARRAY_CODES = ["19CE0548", "1BA766B5", "5C19B3B2", "62BB5C86", "77F1A941", "A4A29720", "BAA65561", "C3CCC160",
               "C6417A95", "CE783AEB", "F372CE9B"]

# The read-only tables of every code: (collection table, list table), each
# "core", "cast" or None when the code has none.
READONLY_TABLES = {
    "049D6E78": ("core", "cast"), "10D4F22B": ("core", "core"), "1272D393": ("core", "cast"),
    "1BA766B5": ("core", "cast"), "320151C8": ("core", "cast"), "353B2460": ("core", "cast"),
    "3904285E": ("core", "core"), "604FE355": ("cast", None), "62BB5C86": ("cast", "cast"),
    "63B332B2": ("core", "core"), "6A7336E5": ("core", "cast"), "6E1BF8C9": ("core", "cast"),
    "7C72DEFA": ("core", "cast"), "864EEFBD": ("core", "core"), "9DFEBCC6": ("core", "cast"),
    "A7B36481": ("core", "core"), "B9CAA82D": ("cast", "cast"), "BA60D2E5": ("core", "cast"),
    "BCCDDA91": ("core", "core"), "D47525FD": ("core", "core"), "E66332DD": ("core", None),
    "E7C32114": ("core", "cast"), "EF4B6B6A": ("core", "cast"),
}
# The array tables that bind btp_IsAssignable alone.
REDUCED_ARRAY_CODES = ["7781FAA9", "89AB50BB", "CBE911FC", "D28651D3", "FCB07591"]

# The enumerable tables the records of these types consult.
ENUMERABLE = {
    "049D6E78": ["GetEnumerator"], "1272D393": ["GetEnumerator"],
    "1BA766B5": ["GetEnumerator"] + CAST, "19CE0548": ["GetEnumerator", "btp_IsAssignable"],
    "320151C8": ["GetEnumerator"] + CAST, "353B2460": ["GetEnumerator"], "5C19B3B2": ["GetEnumerator"],
    "604FE355": ["GetEnumerator"] + CAST, "62BB5C86": ["GetEnumerator"] + CAST,
    "6A7336E5": ["GetEnumerator"], "6E1BF8C9": ["GetEnumerator"], "77F1A941": ["GetEnumerator"],
    "7C72DEFA": ["GetEnumerator"], "9DFEBCC6": ["GetEnumerator"], "A4A29720": ["GetEnumerator"],
    "B9CAA82D": ["GetEnumerator", "btp_IsAssignable"], "BA60D2E5": ["GetEnumerator"],
    "BAA65561": ["GetEnumerator"], "C3CCC160": ["GetEnumerator"], "C6417A95": ["GetEnumerator"],
    "CE783AEB": ["GetEnumerator"], "E7C32114": ["GetEnumerator"], "EF4B6B6A": ["GetEnumerator"],
    "F372CE9B": ["GetEnumerator"],
}

TYPES = (["_IReadOnlyListWrapper_" + c for c in READONLY_LIST_CODES]
         + ["_IReadOnlyColWrapper_" + c for c in READONLY_COLLECTION_CODES]
         + ["_ArrayWrapper_" + c for c in ARRAY_CODES])

# `ending(call)`: how a call ended, with the cause of a chained TypeError.
_BODY = r'''
import velmora.terrik
g = velmora.terrik._plexor._generic
def ending(call):
    try:
        call()
    except Exception as error:
        cause = error.__cause__
        return [type(error).__name__, str(error), None if cause is None else [type(cause).__name__, str(cause)]]
    return ["ok"]
for name in %r:
    report("TYPE", [name, ending(getattr(g, name)._type_of)])
'''


def run(names, missing=()):
    return hostenv.run(_BODY % (list(names),), env={"VELMORA_STANDIN_MISSING": ",".join(missing)}, trace=False)


def requests(scenario, table):
    return [method for t, method, _ in hostenv.delegate_requests(scenario.log) if t == GENERIC + table]


def endings(scenario):
    return dict((name, ending) for name, ending in (v for t, v in scenario.reports if t == "TYPE"))


def missing_text(table, method):
    return ("While initializing the host for the '%s%s (Assembly=PxrInterop.Velmora.Terrik)' type, an error "
            "occurred - Method '%s' not found (error=-2136932349)" % (GENERIC, table, method))


class DelegateNames(unittest.TestCase):

    def test_every_type_asks_for_its_tables_names_once_in_order(self):
        scenario = run(TYPES)
        self.assertEqual(endings(scenario), dict((name, ["ok"]) for name in TYPES))
        for code in READONLY_LIST_CODES + READONLY_COLLECTION_CODES:
            collection, items = READONLY_TABLES[code]
            with self.subTest(code=code):
                self.assertEqual(requests(scenario, "SiApiCntReadOnlyCollection_" + code),
                                 COLLECTION_CORE + (CAST if collection == "cast" else []))
                self.assertEqual(requests(scenario, "SiApiCntReadOnlyList_" + code),
                                 [] if items is None else LIST_CORE + (CAST if items == "cast" else []))
        for code in ARRAY_CODES:
            with self.subTest(code=code):
                self.assertEqual(requests(scenario, "SiApiArray_" + code), ARRAY_FULL)
        for code, names in ENUMERABLE.items():
            with self.subTest(code=code):
                self.assertEqual(requests(scenario, "SiApiEnumerable_" + code), names)
        # Nothing else of these kinds is bound for these types: the tables of
        # codes that only classes of other modules, or only arguments, use.
        others = set(READONLY_TABLES) - set(READONLY_LIST_CODES + READONLY_COLLECTION_CODES)
        for code in sorted(others) + REDUCED_ARRAY_CODES:
            for kind in ("SiApiCntReadOnlyCollection_", "SiApiCntReadOnlyList_", "SiApiArray_"):
                self.assertEqual(requests(scenario, kind + code), [], kind + code)

    def test_the_tables_of_other_modules_codes_bind_their_shapes(self):
        # The codes that no type here binds: read-only tables that classes of
        # other modules fold into their status, and array tables that an
        # array argument asks when it is handed a wrapper of another type.
        readonly_users = {
            "10D4F22B": "rendering.Map", "3904285E": "common.formats.mapinfo.IDataRowsFile",
            "63B332B2": "rendering.symbolizers.LayeredSymbolizer",
            "864EEFBD": "rendering.symbolizers.RuleBasedSymbolizer",
            "A7B36481": "common.formats.mapinfo.IGraphcialObjectsFile",
            "BCCDDA91": "rendering.labelings.RuleBasedLabeling", "D47525FD": "geometries.CircularString",
            "E66332DD": "topology.graph.NodeMap",
        }
        array_arguments = {
            "7781FAA9": "xml.XmlIndex2(io.BytesIO(b'<r/>')).build(xml.XmlName('r'), other, '_')",
            "89AB50BB": "t.painting.Painter(t.painting.PaintEngines.svg(t.common.LocalFilePath('o.svg'), "
                        "t.painting.SvgOptions())).draw_characters(other)",
            "CBE911FC": "t.MultiStreamPath('e', other, None)",
            "D28651D3": "t.MultiStreamPath('e', None, other)",
            "FCB07591": "t.painting.StrokeTemplates.is_equal_pattern(None, other)",
        }
        others = set(READONLY_TABLES) - set(READONLY_LIST_CODES + READONLY_COLLECTION_CODES)
        self.assertEqual(set(readonly_users), others)
        self.assertEqual(sorted(array_arguments), REDUCED_ARRAY_CODES)
        body = textwrap.dedent("""
            import io
            import velmora.terrik as t
            xml = t.common.formats.xml
            def outcome(call):
                try:
                    call()
                except Exception as error:
                    return [type(error).__name__, str(error)]
                return ["ok"]
            for code, path in %r:
                cls = t
                for part in path.split("."):
                    cls = getattr(cls, part)
                report("TYPE", [code, outcome(cls._type_of)])
            for code, call in %r:
                other = xml.XmlQualifiedNamespace()
                report("ARRAY", [code, outcome(lambda: eval(call))])
            """) % (sorted(readonly_users.items()), sorted(array_arguments.items()))
        scenario = hostenv.run(body, trace=False)
        for code in sorted(readonly_users):
            collection, items = READONLY_TABLES[code]
            with self.subTest(code=code, user=readonly_users[code]):
                self.assertIn(("TYPE", [code, ["ok"]]), scenario.reports)
                self.assertEqual(requests(scenario, "SiApiCntReadOnlyCollection_" + code),
                                 COLLECTION_CORE + (CAST if collection == "cast" else []))
                self.assertEqual(requests(scenario, "SiApiCntReadOnlyList_" + code),
                                 [] if items is None else LIST_CORE + (CAST if items == "cast" else []))
                self.assertEqual(requests(scenario, "SiApiArray_" + code), [])
        refused = "can't build Array value from 'velmora.terrik.common.formats.xml.XmlQualifiedNamespace'"
        for code in REDUCED_ARRAY_CODES:
            with self.subTest(code=code):
                outcome = [value for tag, value in scenario.reports if tag == "ARRAY" and value[0] == code]
                self.assertEqual(len(outcome), 1, scenario.reports)
                self.assertEqual(outcome[0][1][0], "TypeError")
                self.assertIn(refused, outcome[0][1][1])
                self.assertEqual(requests(scenario, "SiApiArray_" + code), ["btp_IsAssignable"])


class RecordSources(unittest.TestCase):
    """A record stops at its first failed source and builds none after it."""

    def test_a_failed_list_table_alone(self):
        scenario = run(["_IReadOnlyListWrapper_E7C32114"], ["%sSiApiCntReadOnlyList_E7C32114::IndexBy" % GENERIC])
        self.assertEqual(endings(scenario)["_IReadOnlyListWrapper_E7C32114"],
                         ["TypeError", missing_text("SiApiCntReadOnlyList_E7C32114", "IndexBy"), None])
        self.assertEqual(requests(scenario, "SiApiCntReadOnlyList_E7C32114"), LIST_CORE[:4])
        self.assertEqual(requests(scenario, "SiApiCntReadOnlyCollection_E7C32114"), [])
        self.assertEqual(requests(scenario, "SiApiEnumerable_E7C32114"), [])

    def test_a_failed_collection_table_of_coordinates(self):
        table = "SiApiCntReadOnlyCollection_62BB5C86"
        scenario = run(["_IReadOnlyColWrapper_62BB5C86", "_IReadOnlyListWrapper_62BB5C86"],
                       ["%s%s::btp_CastAs" % (GENERIC, table)])
        text = missing_text(table, "btp_CastAs")
        self.assertEqual(endings(scenario), {
            "_IReadOnlyColWrapper_62BB5C86": ["TypeError", text, None],
            "_IReadOnlyListWrapper_62BB5C86": ["TypeError", REFERENCED, ["TypeError", text]],
        })
        self.assertEqual(requests(scenario, table), COLLECTION_CORE + CAST[:3])

    def test_a_failed_enumerable_table_behind_an_array(self):
        table = "SiApiEnumerable_C3CCC160"
        scenario = run(["_ArrayWrapper_C3CCC160"], ["%s%s::GetEnumerator" % (GENERIC, table)])
        self.assertEqual(endings(scenario)["_ArrayWrapper_C3CCC160"],
                         ["TypeError", REFERENCED, ["TypeError", missing_text(table, "GetEnumerator")]])
        self.assertEqual(requests(scenario, "SiApiArray_C3CCC160"), ARRAY_FULL)

    def test_a_failed_interop_array_record_before_the_enumerable_table(self):
        scenario = run(["_ArrayWrapper_F372CE9B", "_ArrayWrapper_CE783AEB"],
                       ["Velmora.Plexor.Interop.SiApiArray::SqLength"])
        for name, ending in endings(scenario).items():
            self.assertEqual(ending[:2], ["TypeError", REFERENCED], name)
            self.assertIn("Velmora.Plexor.Interop.SiApiArray ", ending[2][1])
        self.assertEqual(requests(scenario, "SiApiArray_F372CE9B"), ARRAY_FULL)
        self.assertEqual(requests(scenario, "SiApiEnumerable_F372CE9B"), [])
        self.assertEqual(requests(scenario, "SiApiEnumerable_CE783AEB"), [])


if __name__ == "__main__":
    unittest.main()
