"""The delegates every class and enumeration of the buffer, algorithms,
operations, indexing and relationship modules binds, in their order, as the
host log of a fresh interpreter shows them."""
import unittest

import support

BTP5 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM7 = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
         "btp_GetType"]

BUFFER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Buffer."
ALGORITHMS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Topology.PxrNs_Algorithms."
OPERATIONS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Operations."
INDEXING = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Indexing."
JOINS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Relationship.PxrNs_Joins."

# (Python path below velmora.terrik, interop type, delegates in binding order)
TABLES = [
    ("topology.buffer.BufferJoinStyle", BUFFER + "PxrCs_BufferJo_EFEA3AE9", ENUM7),
    ("topology.buffer.BufferEndCapStyle", BUFFER + "PxrCs_BufferEn_F8D009B4", ENUM7),
    ("topology.buffer.BufferOptions", BUFFER + "PxrCs_BufferOp_623C24D9",
     ["ctor_000_BufferOptions", "call_000_AllRound", "get_JoinStyle", "set_JoinStyle", "get_EndCapStyle",
      "set_EndCapStyle", "get_QuadrantSegments", "set_QuadrantSegments", "get_MiterLimit", "set_MiterLimit"]
     + BTP5),
    ("topology.buffer.CurveBuilder", BUFFER + "PxrCs_CurveBui_74F5C9E5",
     ["ctor_000_CurveBuilder", "call_000_AddCoordinate", "call_001_AddCoordinate", "call_000_BuildCircle",
      "call_000_ArcTo", "get_Curve"] + BTP5),
    ("topology.buffer.OffsetCurveBuilder", BUFFER + "PxrCs_OffsetCu_F1395526",
     ["call_000_BuildOneSideForLine", "call_001_BuildOneSideForLine", "call_000_BuildForLine",
      "call_001_BuildForLine", "call_000_BuildForRing", "call_001_BuildForRing"] + BTP5),
    ("topology.buffer.BufferLineSimplifier", BUFFER + "PxrCs_BufferLi_06C18E6B",
     ["call_000_SimplifyInside", "call_000_SimplifyOutside", "call_000_SimplifyLeft", "call_000_SimplifyRight",
      "btp_TypeOf"]),
    ("topology.algorithms.Clipper", ALGORITHMS + "PxrCs_Clipper_8FDE3326", ["call_000_Clip", "btp_TypeOf"]),
    ("operations.OperationError", OPERATIONS + "PxrCs_Operatio_6E1BF8C9", ["get_Message"] + BTP5),
    ("operations.OperationErrorCollector", OPERATIONS + "PxrCs_Operatio_EDF50F7B",
     ["ctor_000_OperationErrorCollector", "call_000_Add", "call_000_Clear", "get_Errors", "get_Count",
      "get_HasErrors"] + BTP5),
    ("operations.TransformationError", OPERATIONS + "PxrCs_Transfor_C2DF9D99",
     ["get_FeatureIndex", "get_X", "get_Y", "get_Z"] + BTP5),
    ("indexing.ValuesFilterType", INDEXING + "PxrCs_ValuesFi_A30408D7", ENUM7),
    ("indexing.IndexingException", INDEXING + "PxrCs_Indexing_129CB5A0",
     ["ctor_000_IndexingException", "ctor_001_IndexingException"] + BTP5),
    ("indexing.bplustree.BPlusTreeOptions", INDEXING + "PxrNs_BPlusTree.PxrCs_BPlusTre_9550D781",
     ["ctor_000_BPlusTreeOptions", "get_MaxValuesPerNode", "set_MaxValuesPerNode", "get_CacheSize",
      "set_CacheSize", "get_DirtyNodesCapacity", "set_DirtyNodesCapacity"] + BTP5),
    ("indexing.qixtree.QixTree", INDEXING + "PxrNs_QixTree.PxrCs_QixTree_25A027E3",
     ["call_000_Open", "call_001_Open", "call_000_WhereIntersectsCandidates", "call_000_NearestCandidateTo"]
     + BTP5),
    ("indexing.qixtree.QixTreeOptions", INDEXING + "PxrNs_QixTree.PxrCs_QixTreeO_55DE697E",
     ["ctor_000_QixTreeOptions", "get_CacheSize", "set_CacheSize"] + BTP5),
    ("indexing.rtree.RTree", INDEXING + "PxrNs_RTree.PxrCs_RTree_C591B95E",
     ["call_000_Open", "call_001_Open", "call_002_Open", "call_000_OpenInMemory", "call_000_Insert",
      "call_000_WhereIntersects", "call_000_NearestCandidateTo", "get_IsNew"] + BTP5),
    ("indexing.rtree.RTreeOptions", INDEXING + "PxrNs_RTree.PxrCs_RTreeOpt_7574CEED",
     ["ctor_000_RTreeOptions", "get_MaxValuesPerNode", "set_MaxValuesPerNode", "get_CacheSize",
      "set_CacheSize", "get_DirtyNodesCapacity", "set_DirtyNodesCapacity"] + BTP5),
    ("relationship.joins.JoinByGeometryOptions", JOINS + "PxrCs_JoinByGe_E51250F7",
     ["ctor_000_JoinByGeometryOptions", "get_Radius", "set_Radius", "get_JoinedAttributesPrefix",
      "set_JoinedAttributesPrefix"] + BTP5),
    ("relationship.joins.JoinOptions", JOINS + "PxrCs_JoinOpti_8CDEA4CC",
     ["ctor_000_JoinOptions", "get_JoinAttributeName", "set_JoinAttributeName", "get_TargetAttributeName",
      "set_TargetAttributeName", "get_JoinAttributeNames", "set_JoinAttributeNames",
      "get_JoinedAttributesPrefix", "set_JoinedAttributesPrefix"] + BTP5),
]



class DelegateTablesTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        support.assert_tables_bound(self, TABLES)


if __name__ == "__main__":
    unittest.main()
