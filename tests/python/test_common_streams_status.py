"""The tables of the stream classes and the text readers, each scenario in
a fresh interpreter: the delegates each class binds, in their order, as the
host library's log shows them; a class whose own table fails; a failed
stream table failing the four stream classes chained (and not the readers);
a failed disposable table failing the two disposable readers chained (and
not the stream classes or the text index)."""
import unittest

import support

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
BOM = NS + "PxrNs_IO.PxrCs_BomStrea_44949BE8"
BUFFERING = NS + "PxrNs_IO.PxrCs_Bufferin_2EC1E6D2"
EVENTABLE = NS + "PxrNs_IO.PxrCs_Eventabl_72C6F91C"
DELAYED = NS + "PxrNs_Formats.PxrCs_DelayedR_41397169"
TEXT_INDEX = NS + "PxrNs_IO.PxrCs_TextInde_6B2BF617"
INDEXABLE = NS + "PxrNs_IO.PxrCs_Indexabl_552C56FF"
REPLACED = NS + "PxrNs_IO.PxrCs_XmlRepla_A0462A32"
CHAINED = "one or more refereced type is not initialized"
NO_CONSTRUCTOR = "type has no available constructor"
CASTS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

ORDER = {
    BOM: ["ctor_000_BomStream", "get_BomOffset"] + CASTS,
    BUFFERING: ["ctor_000_BufferingReadStream"] + CASTS,
    EVENTABLE: CASTS,
    DELAYED: ["call_000_Create"] + CASTS,
    TEXT_INDEX: ["ctor_000_TextIndex", "call_000_ReadLine", "get_Position", "set_Position",
                 "get_EndOfStream"] + CASTS,
    INDEXABLE: ["ctor_000_IndexableStreamReader", "call_000_SetSplitSettings",
                "call_000_SetSymbolToReplaceIllegal", "get_OffsetsPos"] + CASTS,
    REPLACED: ["ctor_000_XmlReplacedStreamReader", "ctor_001_XmlReplacedStreamReader",
               "call_000_SetSymbolToReplaceIllegal"] + CASTS,
}

# Every checked entry point of the seven classes, and the stream and
# disposable tables' own statuses, as [message, cause message, chained].
PROBE = """
import io, json
import velmora.terrik as t
from velmora import fluvane
c = t.common
interop = t._plexor._interop
""" + support.CHILD_TYPE_ERRORS + """
read = fluvane.FileAccess.READ
probes = {
    "stream_wrapper": outcome(interop._StreamWrapper._type_of),
    "disposable": outcome(interop._IDisposableWrapper._type_of),
    "bom_new": outcome(lambda: c.io.BomStream(io.BytesIO(b"x"))),
    "bom_type_of": outcome(c.io.BomStream._type_of),
    "buffering_new": outcome(lambda: c.io.BufferingReadStream(io.BytesIO(b"x"))),
    "buffering_cast_to": outcome(lambda: c.io.BufferingReadStream._cast_to(None)),
    "eventable_new": outcome(lambda: c.io.EventableStream()),
    "eventable_is_assignable": outcome(lambda: c.io.EventableStream._is_assignable(None)),
    "delayed_new": outcome(lambda: c.formats.DelayedReadWriteStream()),
    "delayed_create": outcome(lambda: c.formats.DelayedReadWriteStream.create(c.LocalFilePath("/x"), read)),
    "text_index_new": outcome(lambda: c.io.TextIndex(io.BytesIO(b""), 1)),
    "text_index_cast_as": outcome(lambda: c.io.TextIndex._cast_as(None)),
    "indexable_new": outcome(lambda: c.io.IndexableStreamReader(None)),
    "indexable_type_of": outcome(c.io.IndexableStreamReader._type_of),
    "indexable_over_path": outcome(lambda: c.io.IndexableStreamReader(c.LocalFilePath("/x"))),
    "replaced_new": outcome(lambda: c.io.XmlReplacedStreamReader(io.BytesIO(b""))),
    "replaced_is_assignable": outcome(lambda: c.io.XmlReplacedStreamReader._is_assignable(None)),
}
print(json.dumps(probes))
"""

STREAMS = ("bom_new", "bom_type_of", "buffering_new", "buffering_cast_to", "eventable_new",
           "eventable_is_assignable", "delayed_new", "delayed_create")
READERS = ("indexable_new", "indexable_type_of", "replaced_new", "replaced_is_assignable")
TEXT = ("text_index_new", "text_index_cast_as")


def run_probes(test, missing="", log=None):
    return support.fresh_outcomes(PROBE, missing, log)


REFUSED_PATH = ["can't build BomStream value from 'velmora.terrik.common.LocalFilePath'", None, False]


class DelegateOrderTest(unittest.TestCase):

    def test_each_table_binds_its_delegates_in_order(self):
        log = support.temporary_log(self)
        probes = run_probes(self, log=log)
        for key in STREAMS + TEXT + READERS:
            expected = [NO_CONSTRUCTOR, None, False] if key in ("eventable_new", "delayed_new") else None
            self.assertEqual(probes[key], expected, key)
        for interop_name, delegates in ORDER.items():
            with self.subTest(table=interop_name.rsplit(".", 1)[1]):
                bound = support.host_log_delegates(log, interop_name)
                self.assertEqual([name for name, _ in bound], delegates)
                self.assertTrue(all(result == "0" for _, result in bound), bound)


class FailedTablesTest(unittest.TestCase):

    def test_an_own_table_fails_its_class_alone(self):
        for interop_name, delegate, keys in (
                (BOM, "get_BomOffset", ("bom_new", "bom_type_of")),
                (EVENTABLE, "btp_IsAssignable", ("eventable_new", "eventable_is_assignable")),
                (DELAYED, "call_000_Create", ("delayed_new", "delayed_create")),
                (TEXT_INDEX, "get_EndOfStream", TEXT),
                (INDEXABLE, "btp_TypeOf", ("indexable_new", "indexable_type_of")),
                (REPLACED, "ctor_001_XmlReplacedStreamReader", ("replaced_new", "replaced_is_assignable"))):
            with self.subTest(table=interop_name.rsplit(".", 1)[1], delegate=delegate):
                probes = run_probes(self, "%s::%s" % (interop_name, delegate))
                message = support.MISSING_FORMAT % (interop_name, delegate)
                for key in keys:
                    # The status's error comes before "no available constructor".
                    self.assertEqual(probes[key], [message, None, False], key)
                for key in set(STREAMS + TEXT + READERS) - set(keys):
                    expected = [NO_CONSTRUCTOR, None, False] if key in ("eventable_new", "delayed_new") else None
                    self.assertEqual(probes[key], expected, key)
                # The BomStream converter checks its class's status before it
                # asks about another class's wrapper (after the reader's own
                # status, which object creation checks first).
                self.assertEqual(probes["indexable_over_path"],
                                 [message, None, False] if interop_name in (BOM, INDEXABLE) else REFUSED_PATH)

    def test_a_failed_stream_table_fails_the_stream_classes_chained(self):
        probes = run_probes(self, "Velmora.Plexor.Interop.SiApiStream::Write")
        message = probes["stream_wrapper"][0]
        self.assertIn("SiApiStream", message)
        self.assertIn("'Write'", message)
        for key in STREAMS + ("indexable_over_path",):
            self.assertEqual(probes[key], [CHAINED, message, True], key)
        # The readers take their streams through the converter, which is not
        # asked for a Python stream or None; their own statuses are whole.
        for key in TEXT + READERS:
            self.assertIsNone(probes[key], key)
        self.assertIsNone(probes["disposable"])

    def test_a_failed_disposable_table_fails_the_two_readers_chained(self):
        probes = run_probes(self, "Velmora.Plexor.Interop.SiApiDisposable::btp_CastAs")
        message = probes["disposable"][0]
        self.assertIn("SiApiDisposable", message)
        for key in READERS + ("indexable_over_path",):
            self.assertEqual(probes[key], [CHAINED, message, True], key)
        # The stream classes do not consult the disposable table.
        for key in ("bom_new", "bom_type_of", "buffering_new", "buffering_cast_to", "eventable_is_assignable",
                    "delayed_create") + TEXT:
            self.assertIsNone(probes[key], key)


if __name__ == "__main__":
    unittest.main()
