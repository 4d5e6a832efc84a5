"""The delegate tables of the file geodatabase table module, each in a fresh
interpreter: every class and enumeration binds exactly its delegates, in
order, on first use; a table that fails alone fails its class (and, for a
base, its subclasses as a referenced failure)."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_GdbTable."
FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
               "btp_IsAssignable", "btp_GetType"]
REFERENCED = "one or more refereced type is not initialized"


def names(prefix, *props):
    """get_/set_ pairs of read-write properties."""
    out = []
    for prop in props:
        out += ["get_" + prop, "set_" + prop]
    return out


TABLE_FILE = NS + "PxrCs_GdbTable_2E9DA51E"
ROW_READER = NS + "PxrCs_GdbTable_770E650B"
ROW_WRITER = NS + "PxrCs_GdbTable_A5FB4742"
FIELD = NS + "PxrCs_GdbField_1272D393"
SHAPE_FIELD = NS + "PxrCs_GdbShape_A5D141BC"
INDEX_FILE = NS + "PxrCs_GdbTable_8884D152"
EXCEPTION = NS + "PxrCs_GdbTable_67407DE5"
READER_EXTENSIONS = NS + "PxrCs_GdbBinar_8EE02D8C"
WRITER_EXTENSIONS = NS + "PxrCs_GdbBinar_4CB1F05F"
SHAPE = NS + "PxrCs_GdbShape_2934A8E4"
POINT_SHAPE = NS + "PxrCs_GdbPoint_1D7D3A92"
MULTI_POINT = NS + "PxrCs_GdbMulti_241C580D"
MULTI_PART = NS + "PxrCs_GdbMulti_4F2BF491"
CURVE = NS + "PxrCs_GdbCurve_BAA65561"
BEZIER = NS + "PxrCs_GdbBezie_AEE6BE9C"
CIRCULAR = NS + "PxrCs_GdbCircu_B42695F5"
ELLIPTIC = NS + "PxrCs_GdbEllip_3743667D"
FIELD_TYPE = NS + "PxrCs_GdbField_CC309A6B"
SHAPE_TYPE = NS + "PxrCs_GdbTable_674E6A6C"
VERSION = NS + "PxrCs_GdbTable_FADC5369"
CURVE_TYPE = NS + "PxrCs_GdbCurve_52327803"

BOUND = {
    TABLE_FILE: ["call_000_Open", "call_001_Open", "call_000_Create", "call_001_Create",
                 "call_000_IsValidFieldName", "call_000_AddField", "call_000_HasField",
                 "call_000_IsValidAndUnqiueFieldName", "call_000_ReadRow", "call_000_ReadRowAt",
                 "call_000_DeleteRow", "call_000_DeleteRowAt", "call_000_CreateRow", "call_000_AddRow",
                 "call_000_UpdateRow", "get_IsDirty", "get_GdbTableVersion", "get_Count", "get_ShapeType",
                 "set_ShapeType", "get_Fields", "get_ShapeField", "get_ObjectIdField", "get_NextRowId"] + FAMILY,
    ROW_READER: ["call_000_SkipField", "call_000_ReadInt16", "call_000_ReadInt32", "call_000_ReadFloat32",
                 "call_000_ReadFloat64", "call_000_ReadRaster", "call_000_ReadString", "call_000_ReadXml",
                 "call_000_ReadGuid", "call_000_ReadGlobalId", "call_000_ReadDateTime", "call_000_ReadBinary",
                 "call_000_ReadShape", "get_Table", "get_RowId", "get_FieldDescription", "get_HasField",
                 "get_IsFieldNull"] + FAMILY,
    ROW_WRITER: ["call_000_WriteNull", "call_000_WriteInt16", "call_000_WriteInt32", "call_000_WriteFloat32",
                 "call_000_WriteFloat64", "call_000_WriteString", "call_000_WriteDateTime", "call_000_WriteShape",
                 "call_000_WriteXml", "call_000_WriteBinary", "call_000_WriteGlobalId", "call_000_WriteGuid",
                 "get_HasField", "get_FieldDescription"] + FAMILY,
    FIELD: ["ctor_000_GdbFieldDescription", "get_Name", "set_Name", "get_Alias", "set_Alias", "get_FieldType",
            "get_IsNullable", "set_IsNullable", "get_DefaultValue", "set_DefaultValue", "get_Width",
            "set_Width"] + FAMILY,
    SHAPE_FIELD: ["ctor_000_GdbShapeFieldDescription"]
                 + names("", "HasZ", "HasM", "SrsWkt", "XOrigin", "YOrigin", "XYScale", "MOrigin", "MScale",
                         "ZOrigin", "ZScale", "XYTolerance", "MTolerance", "ZTolerance")
                 + ["get_BoundingBox", "getsa_UnknownSrsString"] + FAMILY,
    INDEX_FILE: ["call_000_Open", "call_001_Open", "call_000_Create", "call_001_Create",
                 "call_000_IsBlockPresent", "call_000_Add", "call_000_Delete", "call_000_GetOffset",
                 "get_NumberOfOffsetsInBlock", "get_LastRowId", "get_NextRowId", "get_BlocksCount"] + FAMILY,
    EXCEPTION: ["ctor_000_GdbTableException", "ctor_001_GdbTableException"] + FAMILY,
    READER_EXTENSIONS: ["btp_TypeOf"],
    WRITER_EXTENSIONS: ["btp_TypeOf"],
    SHAPE: ["get_HasZ", "get_HasM", "get_BoundingBox", "set_BoundingBox"] + FAMILY,
    POINT_SHAPE: ["ctor_000_GdbPointShape", "get_HasZ", "get_HasM"] + names("", "X", "Y", "Z", "M") + FAMILY,
    MULTI_POINT: ["ctor_000_GdbMultiPointShape"] + names("", "XY", "Z", "M") + ["get_HasZ", "get_HasM"] + FAMILY,
    MULTI_PART: ["ctor_000_GdbMultiPartShape"] + names("", "PartsSizes", "XY", "Z", "M", "Curves")
                + ["get_HasZ", "get_HasM", "get_HasCurves"] + FAMILY,
    CURVE: ["get_StartPointIndex", "set_StartPointIndex", "get_SegmentType"] + FAMILY,
    BEZIER: ["ctor_000_GdbBezierSegment", "get_SegmentType"] + names("", "C1", "C2") + FAMILY,
    CIRCULAR: ["ctor_000_GdbCircularArcSegment", "get_SegmentType"]
              + names("", "Coordinate", "CoordinateIsInterior", "IsEmpty", "IsLine", "IsPoint", "IsMinor",
                      "IsCounterClockwise") + FAMILY,
    ELLIPTIC: ["ctor_000_GdbEllipticArcSegment", "get_SegmentType"]
              + names("", "Center", "Angle", "AngleDelta", "Rotation", "SemiMajorRadius", "MinorMajorRatio",
                      "IsEmpty", "IsPoint", "IsLine", "IsCircular", "CenterTo", "CenterFrom",
                      "IsCounterClockwise", "IsMinor", "IsComplete") + FAMILY,
    FIELD_TYPE: ENUM_FAMILY,
    SHAPE_TYPE: ENUM_FAMILY,
    VERSION: ENUM_FAMILY,
    CURVE_TYPE: ENUM_FAMILY,
}

PRELUDE = textwrap.dedent("""
    import velmora.terrik as t
    g = t.common.formats.gdbtable
    """)

# One first use of every table.
USES = textwrap.dedent("""
    for cls in (g.GdbTableFile, g.GdbTableRowReader, g.GdbTableRowWriter, g.GdbTableIndexFile,
                g.GdbBinaryReaderExtensions, g.GdbBinaryWriterExtensions, g.GdbShape, g.GdbCurveSegment):
        cls._type_of()
    g.GdbFieldDescription(g.GdbFieldType.STRING)
    g.GdbShapeFieldDescription()
    g.GdbTableException()
    g.GdbPointShape(); g.GdbMultiPointShape(); g.GdbMultiPartShape()
    g.GdbBezierSegment(); g.GdbCircularArcSegment(); g.GdbEllipticArcSegment()
    for enum in (g.GdbFieldType, g.GdbTableShapeType, g.GdbTableVersion, g.GdbCurveSegmentType):
        enum._type_of()
    """)

PROBES = support.CHILD_OUTCOMES + textwrap.dedent("""
    record("table_open", lambda: g.GdbTableFile.open("t.gdbtable"))
    record("index_open", lambda: g.GdbTableIndexFile.open("t.gdbtablx"))
    record("field", lambda: g.GdbFieldDescription(g.GdbFieldType.INT32))
    record("shape_field", lambda: g.GdbShapeFieldDescription())
    record("unknown_srs", lambda: g.GdbShapeFieldDescription.unknown_srs_string)
    record("point", lambda: g.GdbPointShape())
    record("multi_part", lambda: g.GdbMultiPartShape())
    record("shape_type_of", lambda: g.GdbShape._type_of())
    record("bezier", lambda: g.GdbBezierSegment())
    record("curve_type_of", lambda: g.GdbCurveSegment._type_of())
    record("exception", lambda: g.GdbTableException("m"))
    record("field_type_of", lambda: g.GdbFieldType._type_of())
    print(json.dumps(outcomes))
    """)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        support.assert_bound_in_order(self, PRELUDE + USES, BOUND)

    def test_nothing_binds_at_import(self):
        support.assert_nothing_bound(self, PRELUDE, BOUND)


class FailedTableTest(unittest.TestCase):

    def run_probes(self, interop, delegate):
        return support.fresh_outcomes(PRELUDE + PROBES, "%s::%s" % (interop, delegate))

    def test_an_own_table_fails_its_class_and_its_subclasses_as_referenced(self):
        cases = (
            # (missing, own failures, referenced failures)
            (TABLE_FILE, "get_NextRowId", ("table_open",), ()),
            (INDEX_FILE, "get_BlocksCount", ("index_open",), ()),
            (FIELD, "set_Width", ("field",), ("shape_field", "unknown_srs")),
            (SHAPE_FIELD, "getsa_UnknownSrsString", ("shape_field", "unknown_srs"), ()),
            (SHAPE, "set_BoundingBox", ("shape_type_of",), ("point", "multi_part")),
            (CURVE, "get_SegmentType", ("curve_type_of",), ("bezier",)),
            (EXCEPTION, "ctor_001_GdbTableException", ("exception",), ()),
            # The constructor's converter takes any member without the
            # enumeration's status: the field is still made.
            (FIELD_TYPE, "btp_GetType", ("field_type_of",), ()),
        )
        for interop, delegate, own, referenced in cases:
            with self.subTest(interop=interop, delegate=delegate):
                support.assert_probe_outcomes(self, self.run_probes(interop, delegate),
                                              MISSING_FORMAT % (interop, delegate), own, referenced)

    def test_the_enumerable_and_disposable_tables_are_referenced_failures(self):
        for interop, delegate, failing in (
                ("Velmora.Plexor.Generic.SiApiEnumerable_770E650B", "GetEnumerator", ("table_open",)),
                ("Velmora.Plexor.Interop.SiApiDisposable", "btp_IsAssignable", ("table_open", "index_open"))):
            with self.subTest(interop=interop):
                probes = self.run_probes(interop, delegate)
                for name in failing:
                    error, text, cause = probes[name]
                    self.assertEqual((error, text), ("TypeError", REFERENCED), name)
                    self.assertEqual(cause, ["TypeError", MISSING_FORMAT % (interop, delegate)])
                for name, value in probes.items():
                    if name not in failing:
                        self.assertEqual(value[0], "ok", (interop, name, value))


if __name__ == "__main__":
    unittest.main()
