"""Path tables that fail to bind, each in a fresh interpreter: a failed
AbstractPathInternal table fails the two concrete kinds with its message
and the chained "one or more refereced type is not initialized" (the base
itself only with its message); a kind's own failure is its own; the
extensions class and the binary converter stand alone."""
import unittest

import support

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common."
PATH = NS + "PxrCs_Abstract_D28DD3C5"
LOCAL = NS + "PxrCs_LocalFil_36462617"
SINGLE = NS + "PxrCs_SingleSt_5B58273E"
EXTENSIONS = NS + "PxrCs_Abstract_284729E0"
BINARY = NS + "PxrCs_BinaryCo_5FCB0FB6"
MISSING = ("While initializing the host for the '%s (Assembly=PxrInterop.Velmora.Terrik)' "
           "type, an error occurred - Method '%s' not found (error=-2136932349)")
CHAINED = "one or more refereced type is not initialized"

PROBE = """
import io, json
import velmora.terrik as t
c = t.common
""" + support.CHILD_TYPE_ERRORS + """
probes = {
    "base_type_of": outcome(c.AbstractPathInternal._type_of),
    "base_cast_to": outcome(lambda: c.AbstractPathInternal._cast_to(None)),
    "local_new": outcome(lambda: c.LocalFilePath("x")),
    "local_type_of": outcome(c.LocalFilePath._type_of),
    "local_is_assignable": outcome(lambda: c.LocalFilePath._is_assignable(None)),
    "single_new": outcome(lambda: c.SingleStreamPath(io.BytesIO())),
    "single_cast_as": outcome(lambda: c.SingleStreamPath._cast_as(None)),
    "create_or_open": outcome(lambda: c.AbstractPathInternalExtensions.create_or_open(None, [])),
    "binary_little": outcome(lambda: c.BinaryConverter.little_endian),
    "binary_type_of": outcome(c.BinaryConverter._type_of),
}
print(json.dumps(probes))
"""

KINDS = ("local_new", "local_type_of", "local_is_assignable", "single_new", "single_cast_as")


def run_probes(missing):
    return support.fresh_outcomes(PROBE, missing)


class FailedTablesTest(unittest.TestCase):

    def test_a_failed_base_table_fails_both_kinds_chained(self):
        for delegate in ("get_Separator", "btp_IsAssignable"):
            with self.subTest(delegate=delegate):
                probes = run_probes("%s::%s" % (PATH, delegate))
                message = MISSING % (PATH, delegate)
                self.assertEqual(probes["base_type_of"], [message, None, False])
                self.assertEqual(probes["base_cast_to"], [message, None, False])
                for key in KINDS:
                    self.assertEqual(probes[key], [CHAINED, message, True], key)
                # A None path never reaches the base's status; the extensions
                # class's own table is whole.
                self.assertIn("System.ArgumentNullException", probes["create_or_open"][0])
                self.assertIsNone(probes["binary_little"])

    def test_a_kind_fails_alone_with_its_own_message(self):
        probes = run_probes("%s::ctor_000_LocalFilePath" % LOCAL)
        message = MISSING % (LOCAL, "ctor_000_LocalFilePath")
        for key in ("local_new", "local_type_of", "local_is_assignable"):
            self.assertEqual(probes[key], [message, None, False], key)
        for key in ("base_type_of", "base_cast_to", "single_new", "single_cast_as"):
            self.assertIsNone(probes[key], key)

    def test_the_extensions_and_converter_tables(self):
        probes = run_probes("%s::btp_TypeOf,%s::getsa_BigEndian" % (EXTENSIONS, BINARY))
        self.assertEqual(probes["create_or_open"], [MISSING % (EXTENSIONS, "btp_TypeOf"), None, False])
        binary = MISSING % (BINARY, "getsa_BigEndian")
        self.assertEqual(probes["binary_little"], [binary, None, False])
        self.assertEqual(probes["binary_type_of"], [binary, None, False])
        for key in ("base_type_of",) + KINDS:
            self.assertIsNone(probes[key], key)


if __name__ == "__main__":
    unittest.main()
