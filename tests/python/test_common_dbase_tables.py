"""The tables of the four dBase classes, each in a fresh interpreter: the
order in which their delegates are bound, a table that fails to bind (its
class alone fails, with the host's message), and the disposable table that
the table class folds in (a referenced failure)."""
import json
import textwrap
import unittest

import support
from support import MISSING_FORMAT

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_DBase."
DBASE = NS + "PxrCs_DBase_C090C332"
FIELD = NS + "PxrCs_DBaseFie_AAA43266"
OPTIONS = NS + "PxrCs_DBaseOpt_C8B5D577"
EXCEPTION = NS + "PxrCs_DBaseExc_9FAEA66B"
PATH = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Abstract_D28DD3C5"
DISPOSABLE = "Velmora.Plexor.Interop.SiApiDisposable"
REFERENCED = "one or more refereced type is not initialized"

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

BOUND = {
    DBASE: ["call_000_Open", "call_001_Open", "call_000_Create", "call_001_Create", "call_000_Edit",
            "call_000_AddField", "call_000_ReadRaw", "call_000_ReadCharacter", "call_000_ReadInteger",
            "call_000_ReadInteger64", "call_000_ReadNumber", "call_000_ReadDate", "call_000_ReadLogical",
            "call_000_ReadBinaryInteger", "call_000_IsNull", "call_000_WriteCharacter", "call_000_WriteInteger",
            "call_000_WriteInteger64", "call_000_WriteNumber", "call_000_WriteDate", "call_000_WriteLogical",
            "call_000_WriteBinaryInteger", "call_000_WriteBinaryInteger64", "call_000_WriteBinaryFloat",
            "call_000_WriteRawBytes", "call_000_WriteNull", "call_000_AddRecord", "call_000_DeleteRecord",
            "call_000_IsRecordDeleted", "call_000_ReadFieldValue", "get_Fields", "get_Encoding",
            "get_RecordsCount"] + FAMILY,
    FIELD: ["ctor_000_DBaseField", "ctor_001_DBaseField", "get_Name", "get_Type", "get_Length", "get_Decimals",
            "get_Offset"] + FAMILY,
    OPTIONS: ["ctor_000_DBaseOptions", "get_WriteCodePageFile", "set_WriteCodePageFile", "get_IsTrimLongData",
              "set_IsTrimLongData"] + FAMILY,
    EXCEPTION: ["ctor_000_DBaseException", "ctor_001_DBaseException"] + FAMILY,
}

CHILD_PRELUDE = textwrap.dedent("""
    import json
    import velmora.terrik as t
    d = t.common.formats.dbase
    """) + support.CHILD_OUTCOMES

# Every probe of the four classes; each runs whatever failed before it.
PROBES = """
record("create", lambda: d.DBase.create("a.dbf", None))
record("open", lambda: d.DBase.open("a.dbf", None))
record("edit", lambda: d.DBase.edit(t.common.LocalFilePath("a.dbf"), None, None))
record("dbase_type_of", lambda: d.DBase._type_of())
# Refused by both overloads: the list of their messages, unless the status
# failed first.
record("open_refused", lambda: d.DBase.open(1, None))
record("field", lambda: d.DBaseField())
record("field_type_of", lambda: d.DBaseField._type_of())
record("options", lambda: d.DBaseOptions())
record("options_type_of", lambda: d.DBaseOptions._type_of())
record("exception", lambda: d.DBaseException("m"))
record("exception_type_of", lambda: d.DBaseException._type_of())
record("create_with_options", lambda: d.DBase.create("c.dbf", d.DBaseOptions()))
record("create_with_path", lambda: d.DBase.create(t.common.LocalFilePath("e.dbf"), None))
"""


def run_probes(missing):
    return support.fresh_outcomes(CHILD_PRELUDE + PROBES + "\nprint(json.dumps(outcomes))\n", missing)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = CHILD_PRELUDE + "d.DBase._type_of()\nd.DBaseField()\nd.DBaseOptions()\nd.DBaseException()\n"
        support.assert_bound_in_order(self, code, BOUND)

    def test_nothing_binds_before_first_use(self):
        support.assert_nothing_bound(self, CHILD_PRELUDE, BOUND)


class FailedTableTest(unittest.TestCase):

    def own(self, interop, delegate):
        return ["TypeError", MISSING_FORMAT % (interop, delegate), None]

    def test_each_table_fails_its_own_class_alone(self):
        cases = (
            (DBASE, "get_RecordsCount", ("open", "create", "edit", "dbase_type_of", "create_with_options",
                                         "create_with_path")),
            (DBASE, "call_000_Open", ("open", "create", "edit", "dbase_type_of", "create_with_options",
                                      "create_with_path")),
            (FIELD, "get_Offset", ("field", "field_type_of")),
            (OPTIONS, "set_IsTrimLongData", ("options", "options_type_of", "create_with_options")),
            (EXCEPTION, "ctor_001_DBaseException", ("exception", "exception_type_of")),
        )
        for interop, delegate, failing in cases:
            with self.subTest(interop=interop, delegate=delegate):
                probes = run_probes("%s::%s" % (interop, delegate))
                for name in failing:
                    self.assertEqual(probes[name], self.own(interop, delegate), name)
                refused = probes.pop("open_refused")
                if interop == DBASE:
                    self.assertEqual(refused, self.own(interop, delegate))
                else:
                    self.assertEqual(refused[0], "TypeError")
                    self.assertTrue(refused[1].startswith("["), refused)
                for name in probes:
                    if name not in failing:
                        self.assertEqual(probes[name][0], "ok", (name, probes[name]))

    def test_a_failed_path_table_fails_only_the_path_overloads(self):
        probes = run_probes("%s::get_Separator" % PATH)
        # The str overload of create is tried first and never needs the
        # path class; building the path wrapper fails with its table.
        self.assertEqual(probes["create"][0], "ok")
        self.assertEqual(probes["open"][0], "ok")
        for name in ("create_with_path", "edit"):
            self.assertEqual(probes[name][0], "TypeError", probes[name])
            self.assertIn("get_Separator", json.dumps(probes[name]))

    def test_the_disposable_table_is_a_referenced_failure(self):
        probes = run_probes("%s::btp_IsAssignable" % DISPOSABLE)
        for name in ("open", "create", "edit", "dbase_type_of", "create_with_options", "create_with_path",
                     "open_refused"):
            with self.subTest(probe=name):
                error, text, cause = probes[name]
                self.assertEqual((error, text), ("TypeError", REFERENCED))
                self.assertEqual(cause[0], "TypeError")
                self.assertIn("SiApiDisposable", cause[1])
        for name in ("field", "options", "exception", "field_type_of"):
            self.assertEqual(probes[name][0], "ok", (name, probes[name]))


if __name__ == "__main__":
    unittest.main()
