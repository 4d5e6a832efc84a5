"""The delegates every class and enumeration of the labelings module of the
rendering package binds, in their order, as the host log of a fresh
interpreter shows them."""
import unittest

import support

BTP5 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM7 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
         "btp_GetType"]

LABELINGS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Labelings."

# (Python path below velmora.terrik, interop type, delegates in binding order)
TABLES = [
    ("rendering.labelings.FontStyle", LABELINGS + "PxrCs_FontStyl_E8C76082", ENUM7),
    ("rendering.labelings.LineLabelAlignment", LABELINGS + "PxrCs_LineLabe_CBFC7D56", ENUM7),
    ("rendering.labelings.MultipartMode", LABELINGS + "PxrCs_Multipar_D12F1B8D", ENUM7),
    ("rendering.labelings.LabelPlacement", LABELINGS + "PxrCs_LabelPla_63F4C67D", ["call_000_Clone"] + BTP5),
    ("rendering.labelings.PointLabelPlacement", LABELINGS + "PxrCs_PointLab_97E7E202",
     ["ctor_000_PointLabelPlacement", "ctor_001_PointLabelPlacement", "call_000_Clone",
      "get_HorizontalAnchorPoint", "set_HorizontalAnchorPoint", "get_VerticalAnchorPoint",
      "set_VerticalAnchorPoint", "get_HorizontalOffset", "set_HorizontalOffset", "get_VerticalOffset",
      "set_VerticalOffset", "get_Rotation", "set_Rotation"] + BTP5),
    ("rendering.labelings.LineLabelPlacement", LABELINGS + "PxrCs_LineLabe_BDFD634E",
     ["ctor_000_LineLabelPlacement", "ctor_001_LineLabelPlacement", "call_000_Clone", "get_Offset",
      "set_Offset", "get_Alignment", "set_Alignment", "get_MaxAngleDelta", "set_MaxAngleDelta"] + BTP5),
    ("rendering.labelings.Labeling", LABELINGS + "PxrCs_Labeling_92136AAD", ["getsa_Null"] + BTP5),
    ("rendering.labelings.NullLabeling", LABELINGS + "PxrCs_NullLabe_E134F78B", ["getsa_Instance"] + BTP5),
    ("rendering.labelings.SimpleLabeling", LABELINGS + "PxrCs_SimpleLa_8CFACCED",
     ["ctor_000_SimpleLabeling", "ctor_001_SimpleLabeling", "ctor_002_SimpleLabeling", "call_000_Clone",
      "get_LabelAttribute", "set_LabelAttribute", "get_FontFamily", "set_FontFamily", "get_FontStyle",
      "set_FontStyle", "get_FontSize", "set_FontSize", "get_FontColor", "set_FontColor", "get_HaloSize",
      "set_HaloSize", "get_HaloColor", "set_HaloColor", "get_MultipartMode", "set_MultipartMode",
      "get_Placement", "set_Placement", "get_Priority", "set_Priority"] + BTP5),
    ("rendering.labelings.RuleBasedLabeling", LABELINGS + "PxrCs_RuleBase_4506165B",
     ["ctor_000_RuleBasedLabeling", "call_000_AddElseRule", "call_000_Add"] + BTP5),
    ("rendering.labelings.LabelingRule", LABELINGS + "PxrCs_Labeling_BCCDDA91",
     ["call_000_CreateElseRule", "get_IsElseRule", "get_IsFilterRule", "get_Labeling"] + BTP5),
]

# Each type's _type_of binds its table (the TypeStatus check runs first).
CHILD = """
import velmora.terrik as terrik
for path in %r:
    found = terrik
    for part in path.split("."):
        found = getattr(found, part)
    found._type_of()
"""


class DelegateTablesTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        support.assert_bound_in_order(self, CHILD % [path for path, _, _ in TABLES],
                                      {interop: delegates for _, interop, delegates in TABLES})


if __name__ == "__main__":
    unittest.main()
