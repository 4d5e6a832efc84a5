"""The delegate tables of the MapInfo package and its interchange-format
module, each in a fresh interpreter: every class and enumeration binds
exactly its delegates, in order, on first use and not at import; a table
that fails alone fails its class, and a generic or disposable table that a
file class references fails it as a referenced failure."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_MapInfo."
IC = NS + "PxrNs_InterchangeFormat."
FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
INTERFACE_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]
ENUM_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
               "btp_IsAssignable", "btp_GetType"]


def pairs(*props):
    out = []
    for prop in props:
        out += ["get_" + prop, "set_" + prop]
    return out


COLUMN_TYPE = NS + "PxrCs_ColumnTy_CCB38377"
UNIT_ID = NS + "PxrCs_UnitId_89A23204"
COLUMN = NS + "PxrCs_Column_049D6E78"
COORDINATE_SYSTEM = NS + "PxrCs_Coordina_F58FBEB1"
DATUM = NS + "PxrCs_Datum_135AE437"
DATA_ROW = NS + "PxrCs_IDataRow_3904285E"
ROWS_FILE = NS + "PxrCs_IDataRow_1C3CB0A5"
GRAPHICS_FILE = NS + "PxrCs_IGraphci_805CC7B3"
EXCEPTION = NS + "PxrCs_MapInfoE_8F2FFE47"
SIZES = NS + "PxrCs_MapInfoS_E66E86ED"
TOKEN = IC + "PxrCs_MifToken_BC239FFD"
TOKENIZER = IC + "PxrCs_MifToken_18785FAD"
TOKEN_TYPE = IC + "PxrCs_MifToken_B4E86040"
MID_READER = IC + "PxrCs_MidReade_D8B988BF"
MIF_READER = IC + "PxrCs_MifReade_0AD5C560"

BOUND = {
    COLUMN_TYPE: ENUM_FAMILY,
    UNIT_ID: ENUM_FAMILY,
    COLUMN: ["ctor_000_Column", "call_000_GetType"] + pairs("Name", "ColumnType", "Width", "Precision") + FAMILY,
    COORDINATE_SYSTEM: ["ctor_000_CoordinateSystem", "get_ProjectionId", "set_ProjectionId",
                        "get_ProjectionParameters", "get_UnitId", "set_UnitId", "get_Datum"] + FAMILY,
    DATUM: ["ctor_000_Datum"] + pairs("Id", "HasDatumParameters", "EllipsoidId", "ShiftX", "ShiftY", "ShiftZ",
                                      "RotationX", "RotationY", "RotationZ", "Scale", "PrimeMeridian") + FAMILY,
    DATA_ROW: ["call_000_IsNull", "call_000_ReadCharacter", "call_000_ReadInteger", "call_000_ReadSmallInteger",
               "call_000_ReadLargeInteger", "call_000_ReadDecimal", "call_000_ReadFloat", "call_000_ReadDateTime",
               "call_000_ReadDate", "call_000_ReadTime", "call_000_ReadLogical", "get_RowNumber",
               "get_FieldsCount"] + INTERFACE_FAMILY,
    ROWS_FILE: INTERFACE_FAMILY,
    GRAPHICS_FILE: ["get_CommonGraphicalObjectsType"] + INTERFACE_FAMILY,
    EXCEPTION: ["ctor_000_MapInfoException", "ctor_001_MapInfoException"] + FAMILY,
    SIZES: ["ctor_000_MapInfoSizes", "getsa_HeaderSize", "getsa_ObjectsHeader", "getsa_CoordinateHeader",
            "getsa_UncompressedCoordinate", "getsa_CompressedCoordinate", "getsa_SegmentHeader",
            "getsa_SegmentHeader450"] + FAMILY,
    TOKEN: ["ctor_000_MifToken", "call_000_Number", "call_000_String", "call_000_Keyword", "call_000_IsKeyword",
            "call_000_Equals", "get_TokenType", "get_Text", "getsa_Eof", "getsa_Open", "getsa_Close",
            "getsa_Comma", "getsa_Newline"] + FAMILY,
    TOKENIZER: ["ctor_000_MifTokenizer", "ctor_001_MifTokenizer", "call_000_ReadToken", "call_001_ReadToken",
                "call_000_Seek", "call_000_ReadDouble", "call_000_ReadInt", "call_000_ReadChar",
                "call_000_ReadString", "call_000_ReadKeyword", "call_000_SkipToNewLine", "call_000_PeekToken",
                "get_LineNumber", "get_Position", "get_Encoding", "set_Encoding"] + FAMILY,
    TOKEN_TYPE: ENUM_FAMILY,
    MID_READER: ["ctor_000_MidReader", "ctor_001_MidReader"] + FAMILY,
    MIF_READER: ["ctor_000_MifReader", "ctor_001_MifReader", "get_Version", "get_CharsetEncoding",
                 "get_Delimiter", "get_CoordinateSystem", "get_Columns", "get_CommonGraphicalObjectsType"]
                + FAMILY,
}

PRELUDE = textwrap.dedent("""
    import velmora.terrik as t
    m = t.common.formats.mapinfo
    ic = m.interchangeformat
    """)

# One first use of every table.
USES = textwrap.dedent("""
    for cls in (m.ColumnType, m.UnitId, m.IDataRow, m.IDataRowsFile, m.IGraphcialObjectsFile,
                ic.MifTokenType):
        cls._type_of()
    m.Column(); m.CoordinateSystem(); m.Datum(); m.MapInfoException(); m.MapInfoSizes()
    ic.MifToken(); ic.MifTokenizer("a.mif"); ic.MidReader("a.mid", ",", "utf-8"); ic.MifReader("a.mif")
    """)

PROBES = support.CHILD_OUTCOMES + textwrap.dedent("""
    record("column", lambda: m.Column())
    record("column_get_type", lambda: m.Column.get_type("Char"))
    record("coordinate_system", lambda: m.CoordinateSystem())
    record("datum", lambda: m.Datum())
    record("row_type_of", lambda: m.IDataRow._type_of())
    record("rows_file_type_of", lambda: m.IDataRowsFile._type_of())
    record("graphics_file_type_of", lambda: m.IGraphcialObjectsFile._type_of())
    record("exception", lambda: m.MapInfoException())
    record("sizes", lambda: m.MapInfoSizes())
    record("header_size", lambda: m.MapInfoSizes.HEADER_SIZE)
    record("column_type_of", lambda: m.ColumnType._type_of())
    record("token", lambda: ic.MifToken())
    record("token_eof", lambda: ic.MifToken.eof)
    record("token_number", lambda: ic.MifToken.number("1"))
    record("tokenizer", lambda: ic.MifTokenizer("a.mif"))
    record("mid", lambda: ic.MidReader("a.mid", ",", None))
    record("mif", lambda: ic.MifReader("a.mif"))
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

    def test_an_own_table_fails_its_class_alone(self):
        cases = (
            (COLUMN, "btp_IsAssignable", ("column", "column_get_type")),
            (COORDINATE_SYSTEM, "get_Datum", ("coordinate_system",)),
            (DATUM, "set_PrimeMeridian", ("datum",)),
            (DATA_ROW, "get_FieldsCount", ("row_type_of",)),
            (ROWS_FILE, "btp_IsAssignable", ("rows_file_type_of",)),
            (GRAPHICS_FILE, "get_CommonGraphicalObjectsType", ("graphics_file_type_of",)),
            (EXCEPTION, "ctor_001_MapInfoException", ("exception",)),
            (SIZES, "getsa_SegmentHeader450", ("sizes", "header_size")),
            (COLUMN_TYPE, "btp_GetType", ("column_type_of",)),
            (TOKEN, "getsa_Newline", ("token", "token_eof", "token_number")),
            (TOKENIZER, "set_Encoding", ("tokenizer",)),
            (MID_READER, "btp_IsAssignable", ("mid",)),
            (MIF_READER, "get_CommonGraphicalObjectsType", ("mif",)),
        )
        for interop, delegate, own in cases:
            with self.subTest(interop=interop, delegate=delegate):
                support.assert_probe_outcomes(self, self.run_probes(interop, delegate), MISSING_FORMAT % (interop, delegate), own)

    def test_the_generic_and_disposable_tables_fail_the_file_classes_as_referenced(self):
        cases = (
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyList_3904285E", "SqGetItem", ("rows_file_type_of", "mid")),
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_3904285E", "SqLength",
             ("rows_file_type_of", "mid")),
            ("Velmora.Plexor.Generic.SiApiEnumerable_3904285E", "GetEnumerator", ("rows_file_type_of", "mid")),
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyList_A7B36481", "IndexBy", ("graphics_file_type_of", "mif")),
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_A7B36481", "SqLength",
             ("graphics_file_type_of", "mif")),
            ("Velmora.Plexor.Generic.SiApiEnumerable_A7B36481", "GetEnumerator", ("graphics_file_type_of", "mif")),
            ("Velmora.Plexor.Interop.SiApiDisposable", "btp_IsAssignable",
             ("rows_file_type_of", "graphics_file_type_of", "mid", "mif", "tokenizer")),
        )
        for interop, delegate, failing in cases:
            with self.subTest(interop=interop):
                probes = self.run_probes(interop, delegate)
                support.assert_probe_outcomes(self, probes, MISSING_FORMAT % (interop, delegate), referenced=failing)


if __name__ == "__main__":
    unittest.main()
