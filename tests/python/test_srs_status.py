"""Tables that fail to bind, each in a fresh interpreter: a kind's own
table fails with its own message; a failed SpatialReferenceSystem or
IdentifiableObject table makes every kind, the compound system and the
base's static members fail with the base's message and the chained
TypeError "one or more refereced type is not initialized"; the
initialisation itself binds nothing."""
import json
import unittest

import support
from srs_cases import COMPOUND, GEOCENTRIC, GEOGRAPHIC, IDENTIFIABLE, LOCAL, PROJECTED, SYSTEM, TRANSFORMATION, VERTICAL

KINDS = {
    "CompoundSpatialReferenceSystem": COMPOUND,
    "GeographicSpatialReferenceSystem": GEOGRAPHIC,
    "GeocentricSpatialReferenceSystem": GEOCENTRIC,
    "ProjectedSpatialReferenceSystem": PROJECTED,
    "VerticalSpatialReferenceSystem": VERTICAL,
    "LocalSpatialReferenceSystem": LOCAL,
}

# Runs each probe and prints, per probe, the message and that of its cause.
PROBE = """
import json
import velmora.terrik as t
sr = t.spatialreferencing
S = sr.SpatialReferenceSystem
def outcome(call):
    try:
        call()
    except TypeError as e:
        return [str(e), str(e.__cause__) if e.__cause__ is not None else None]
    except Exception as e:
        return ["%%s: %%s" %% (type(e).__name__, e), None]
    return None
probes = {
    "kinds": dict((name, outcome(getattr(sr, name)._type_of)) for name in %(kinds)r),
    "kinds_new": dict((name, outcome(getattr(sr, name))) for name in %(kinds)r),
    "create_from_epsg": outcome(lambda: S.create_from_epsg(4326)),
    "wgs84": outcome(lambda: S.wgs84),
    "class_is_equivalent": outcome(lambda: sr.VerticalSpatialReferenceSystem.is_equivalent(None, None)),
    "transformation": outcome(lambda: sr.SpatialReferenceSystemTransformation(None, None)),
}
print(json.dumps(probes))
"""

CHAINED = "one or more refereced type is not initialized"


def run_probes(missing):
    result = support.run_fresh(PROBE % {"kinds": sorted(KINDS)}, env={"VELMORA_STANDIN_MISSING": missing})
    assert result.returncode == 0, result
    return json.loads(result.stdout.strip().splitlines()[-1])


class FailedTablesTest(unittest.TestCase):

    def test_a_failed_base_table_fails_every_kind_with_the_chained_error(self):
        for missing, interop in [("%s::get_IsValid" % SYSTEM, SYSTEM), ("%s::getsa_Wgs84" % SYSTEM, SYSTEM),
                                 ("%s::btp_IsAssignable" % IDENTIFIABLE, IDENTIFIABLE)]:
            with self.subTest(missing=missing):
                probes = run_probes(missing)
                for name in sorted(KINDS):
                    for key in ("kinds", "kinds_new"):
                        message, cause = probes[key][name]
                        self.assertEqual(message, CHAINED, (key, name))
                        self.assertIn(interop.rsplit(".", 1)[1], cause, (key, name))
                # The base's own static members: its own message, chained
                # when the failure is IdentifiableObject's.
                for key in ("create_from_epsg", "wgs84", "class_is_equivalent"):
                    message, cause = probes[key]
                    if interop == SYSTEM:
                        self.assertIn("PxrCs_SpatialR_DD21683A", message, key)
                        self.assertIsNone(cause, key)
                    else:
                        self.assertEqual(message, CHAINED, key)
                        self.assertIn("PxrCs_Identifi_9A293719", cause, key)
                # The transformation does not depend on the systems' tables.
                self.assertIsNone(probes["transformation"])

    def test_a_failed_kind_table_fails_that_kind_alone(self):
        for name, interop in sorted(KINDS.items()):
            with self.subTest(name=name):
                probes = run_probes("%s::btp_IsAssignable" % interop)
                message, cause = probes["kinds"][name]
                self.assertIn(interop.rsplit(".", 1)[1], message)
                self.assertIsNone(cause)
                for other in KINDS:
                    if other != name:
                        self.assertIsNone(probes["kinds"][other], other)
                self.assertIsNone(probes["create_from_epsg"])
                # wgs84 is wrapped as a geographic system, whose status it checks.
                if name == "GeographicSpatialReferenceSystem":
                    self.assertIn("PxrCs_Geograph_C60371CF", probes["wgs84"][0])
                else:
                    self.assertIsNone(probes["wgs84"])

    def test_a_field_of_a_failed_kind_fails_in_its_wrap(self):
        probes = run_probes("%s::get_AxisesOrder" % GEOGRAPHIC)
        message, cause = probes["wgs84"]
        self.assertIn("PxrCs_Geograph_C60371CF", message)
        self.assertIsNone(cause)

    def test_the_transformation_table_fails_alone(self):
        probes = run_probes("%s::get_Target" % TRANSFORMATION)
        message, cause = probes["transformation"]
        self.assertIn("PxrCs_SpatialR_7CD46497", message)
        self.assertIsNone(cause)
        self.assertIsNone(probes["create_from_epsg"])


if __name__ == "__main__":
    unittest.main()
