"""What each TypeStatus of the labelings module tests, in a fresh
interpreter with one delegate missing: a class's own table, its base's
status and, for the rule-based labeling, its three generic tables; never
the classes that only appear in members (measurements, placements, the
anchor enumerations, the rules)."""
import unittest

import support
from support import MISSING_FORMAT

LABELINGS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Labelings."
GENERIC = "Velmora.Plexor.Generic."
REFERENCED = "one or more refereced type is not initialized"

PROBES = support.CHILD_OUTCOMES + """
import velmora.terrik
L = velmora.terrik.rendering.labelings
record("rule_based", lambda: L.RuleBasedLabeling())
record("simple", lambda: L.SimpleLabeling())
record("point", lambda: L.PointLabelPlacement())
record("line", lambda: L.LineLabelPlacement())
record("rule", lambda: L.LabelingRule.create_else_rule(None))
record("null", lambda: L.Labeling.null)
record("instance", lambda: L.NullLabeling.instance)
record("placement_cast", lambda: L.LabelPlacement._type_of())
print(json.dumps(outcomes))
"""

OK = {"rule_based": ["ok", "RuleBasedLabeling"], "simple": ["ok", "SimpleLabeling"],
      "point": ["ok", "PointLabelPlacement"], "line": ["ok", "LineLabelPlacement"],
      "rule": ["ok", "LabelingRule"], "null": ["ok", "NullLabeling"], "instance": ["ok", "NullLabeling"],
      "placement_cast": ["ok", "Type"]}

# (interop type, missing delegate, the probes that fail by its own table,
# the probes that fail by a referenced one)
CASES = [
    (LABELINGS + "PxrCs_RuleBase_4506165B", "ctor_000_RuleBasedLabeling", ["rule_based"], []),
    (LABELINGS + "PxrCs_Labeling_92136AAD", "getsa_Null", ["null"], ["rule_based", "simple", "instance"]),
    (LABELINGS + "PxrCs_NullLabe_E134F78B", "getsa_Instance", ["instance", "null"], []),
    (LABELINGS + "PxrCs_SimpleLa_8CFACCED", "set_Priority", ["simple"], []),
    (LABELINGS + "PxrCs_LabelPla_63F4C67D", "call_000_Clone", ["placement_cast"], ["point", "line"]),
    (LABELINGS + "PxrCs_PointLab_97E7E202", "get_Rotation", ["point"], []),
    (LABELINGS + "PxrCs_LineLabe_BDFD634E", "ctor_001_LineLabelPlacement", ["line"], []),
    (LABELINGS + "PxrCs_Labeling_BCCDDA91", "call_000_CreateElseRule", ["rule"], []),
    (GENERIC + "SiApiCntReadOnlyList_BCCDDA91", "IndexBy", [], ["rule_based"]),
    (GENERIC + "SiApiCntReadOnlyCollection_BCCDDA91", "SqLength", [], ["rule_based"]),
    (GENERIC + "SiApiEnumerable_BCCDDA91", "GetEnumerator", [], ["rule_based"]),
    # Classes of members only.
    ("PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrCs_Measurem_D5792BD7", "getsa_Zero", [], []),
    ("PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Symbolizers.PxrCs_Horizont_77B67462", "btp_TypeOf", [], []),
    (LABELINGS + "PxrCs_FontStyl_E8C76082", "btp_TypeOf", [], []),
]


class TypeStatusTest(unittest.TestCase):

    def test_each_status_tests_its_sources_alone(self):
        for interop, missing, own, referenced in CASES:
            with self.subTest(interop=interop, missing=missing):
                found = support.fresh_outcomes(PROBES, missing="%s::%s" % (interop, missing))
                failure = ["TypeError", MISSING_FORMAT % (interop, missing)]
                expected = dict(OK)
                for probe in own:
                    expected[probe] = failure + [None]
                for probe in referenced:
                    expected[probe] = ["TypeError", REFERENCED, failure]
                self.assertEqual(found, expected)


if __name__ == "__main__":
    unittest.main()
