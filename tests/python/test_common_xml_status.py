"""The tables of velmora.terrik.common.formats.xml, each in a fresh
interpreter: every class binds its delegates in their order and nothing
else; a missing delegate fails its class alone; a failed IDisposable table
fails the four disposable classes with the chained "one or more refereced
type is not initialized" and leaves the others alone."""
import json
import unittest

import support
from support import MISSING_FORMAT

PREFIX = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_Xml."
TYPE_OPERATIONS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
CHAINED = "one or more refereced type is not initialized"
DISPOSABLE = "Velmora.Plexor.Interop.SiApiDisposable"

# name -> (interop type name, delegates in declared order)
TABLES = {
    "XmlName": (PREFIX + "PxrCs_XmlName_7781FAA9", ["ctor_000_XmlName", "call_000_EqualsName",
                                                     "get_LocalName"] + TYPE_OPERATIONS),
    "XmlQualifiedNamespace": (PREFIX + "PxrCs_XmlQuali_3D17B513", [
        "ctor_000_XmlQualifiedNamespace", "get_Prefix", "set_Prefix", "get_Uri", "set_Uri"] + TYPE_OPERATIONS),
    "XmlNamespacesBuilder": (PREFIX + "PxrCs_XmlNames_A97FAEB7", ["btp_TypeOf"]),
    "XmlReaderExtensions": (PREFIX + "PxrCs_XmlReade_77918A52", ["btp_TypeOf"]),
    "TrackingXmlReader": (PREFIX + "PxrCs_Tracking_82DAFC27", [
        "ctor_000_TrackingXmlReader", "call_000_HasLineInfo", "get_FileOffset", "get_LineNumber",
        "get_LinePosition"] + TYPE_OPERATIONS),
    "PurifyingXmlReader": (PREFIX + "PxrCs_Purifyin_ACDD9A03", list(TYPE_OPERATIONS)),
    "XmlIndex": (PREFIX + "PxrCs_XmlIndex_86CD0E27", ["get_Count"] + TYPE_OPERATIONS),
    "XmlIndex2": (PREFIX + "PxrCs_XmlIndex_D4268266", [
        "ctor_000_XmlIndex2", "call_000_Build", "call_001_Build", "get_Count", "get_OffsetsPos"]
        + TYPE_OPERATIONS),
}
DISPOSABLES = ("TrackingXmlReader", "PurifyingXmlReader", "XmlIndex", "XmlIndex2")
STATIC = ("XmlNamespacesBuilder", "XmlReaderExtensions")

# Each probe: [error type, text, cause text or None], or ["ok", result type].
CHILD = """
import io, json
import velmora.terrik
x = velmora.terrik.common.formats.xml

def outcome(call):
    try:
        value = call()
    except Exception as error:
        cause = error.__cause__
        return [type(error).__name__, str(error), None if cause is None else str(cause)]
    return ["ok", type(value).__name__]

probes = {
    "XmlName.new": outcome(lambda: x.XmlName("a")),
    "XmlName.type_of": outcome(lambda: x.XmlName._type_of()),
    "XmlQualifiedNamespace.new": outcome(lambda: x.XmlQualifiedNamespace()),
    "XmlQualifiedNamespace.cast_to": outcome(lambda: x.XmlQualifiedNamespace._cast_to(None)),
    "XmlNamespacesBuilder.new": outcome(lambda: x.XmlNamespacesBuilder()),
    "XmlNamespacesBuilder.type_of": outcome(lambda: x.XmlNamespacesBuilder._type_of()),
    "XmlNamespacesBuilder.cast_to": outcome(lambda: x.XmlNamespacesBuilder._cast_to(None)),
    "XmlReaderExtensions.new": outcome(lambda: x.XmlReaderExtensions()),
    "XmlReaderExtensions.type_of": outcome(lambda: x.XmlReaderExtensions._type_of()),
    "XmlReaderExtensions.is_assignable": outcome(lambda: x.XmlReaderExtensions._is_assignable(None)),
    "TrackingXmlReader.new": outcome(lambda: x.TrackingXmlReader(io.BytesIO(), True)),
    "TrackingXmlReader.bad_new": outcome(lambda: x.TrackingXmlReader(1, 1)),
    "TrackingXmlReader.type_of": outcome(lambda: x.TrackingXmlReader._type_of()),
    "PurifyingXmlReader.new": outcome(lambda: x.PurifyingXmlReader()),
    "PurifyingXmlReader.type_of": outcome(lambda: x.PurifyingXmlReader._type_of()),
    "PurifyingXmlReader.cast_to": outcome(lambda: x.PurifyingXmlReader._cast_to(None)),
    "XmlIndex.new": outcome(lambda: x.XmlIndex()),
    "XmlIndex.type_of": outcome(lambda: x.XmlIndex._type_of()),
    "XmlIndex2.new": outcome(lambda: x.XmlIndex2(None)),
    "XmlIndex2.type_of": outcome(lambda: x.XmlIndex2._type_of()),
    "XmlIndex2.is_assignable": outcome(lambda: x.XmlIndex2._is_assignable(None)),
}
print(json.dumps(probes))
"""


def run_probes(test, missing=None, log=None):
    env = {}
    if missing:
        env["VELMORA_STANDIN_MISSING"] = missing
    if log:
        env["VELMORA_STANDIN_HOST_LOG"] = log
    result = support.run_fresh(CHILD, env=env)
    test.assertEqual(result.returncode, 0, result)
    return json.loads(result.stdout.strip().splitlines()[-1])


def probes_of(probes, name):
    return dict((key, value) for key, value in probes.items() if key.split(".")[0] == name)


class XmlTablesTest(unittest.TestCase):

    def test_each_table_binds_its_delegates_in_order(self):
        log = support.temporary_log(self)
        probes = run_probes(self, log=log)
        self.assertEqual(probes["XmlName.new"], ["ok", "XmlName"])
        self.assertEqual(probes["TrackingXmlReader.new"], ["ok", "TrackingXmlReader"])
        self.assertEqual(probes["XmlIndex2.new"], ["ok", "XmlIndex2"])
        self.assertEqual(probes["TrackingXmlReader.bad_new"], ["TypeError", "can't build Stream from 'int'", None])
        for name in ("PurifyingXmlReader", "XmlIndex", "XmlNamespacesBuilder", "XmlReaderExtensions"):
            self.assertEqual(probes[name + ".new"], ["TypeError", "type has no available constructor", None])
        for name, (interop_name, delegates) in TABLES.items():
            with self.subTest(name=name):
                bound = support.host_log_delegates(log, interop_name)
                self.assertEqual([method for method, _ in bound], delegates)

    def test_a_missing_delegate_fails_its_class_alone(self):
        for name, (interop_name, delegates) in TABLES.items():
            for missing in sorted({delegates[0], delegates[-1]}):
                with self.subTest(name=name, missing=missing):
                    probes = run_probes(self, "%s::%s" % (interop_name, missing))
                    failure = ["TypeError", MISSING_FORMAT % (interop_name, missing), None]
                    for key, value in probes.items():
                        owner, what = key.split(".")
                        if owner == name and name in STATIC and what not in ("new", "type_of"):
                            # A static class's casts need no delegate and
                            # never ask its status.
                            self.assertEqual(value[0], "ok", key)
                        elif owner == name:
                            self.assertEqual(value, failure, key)
                        else:
                            self.assertNotEqual(value[1:2], [failure[1]], key)
                            self.assertNotIn(CHAINED, value, key)

    def test_a_failed_disposable_table_fails_the_four_disposable_classes(self):
        missing = DISPOSABLE + "::btp_IsAssignable"
        probes = run_probes(self, missing)
        message = MISSING_FORMAT % (DISPOSABLE, "btp_IsAssignable")
        for name in DISPOSABLES:
            for key, value in probes_of(probes, name).items():
                with self.subTest(probe=key):
                    self.assertEqual(value, ["TypeError", CHAINED, message])
        self.assertEqual(probes["XmlName.new"], ["ok", "XmlName"])
        self.assertEqual(probes["XmlName.type_of"], ["ok", "Type"])
        self.assertEqual(probes["XmlQualifiedNamespace.new"], ["ok", "XmlQualifiedNamespace"])
        self.assertEqual(probes["XmlNamespacesBuilder.type_of"], ["ok", "Type"])
        self.assertEqual(probes["XmlReaderExtensions.type_of"], ["ok", "Type"])


if __name__ == "__main__":
    unittest.main()
