"""The delegate tables of the MapInfo graphical objects, styling, TAB and
MAP modules, each in a fresh interpreter: every class and enumeration binds
exactly its delegates, in order, on first use."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

MI = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_Formats.PxrNs_MapInfo."
GO = MI + "PxrNs_GraphicalObjects."
ST = MI + "PxrNs_Styling."
TAB = MI + "PxrNs_TabFormat."
MAP = TAB + "PxrNs_Map."
FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
               "btp_IsAssignable", "btp_GetType"]


def pairs(*props):
    """get_/set_ pairs of read-write properties, in order."""
    out = []
    for prop in props:
        out += ["get_" + prop, "set_" + prop]
    return out


def concrete(name, *props):
    """A concrete graphical object: the shared head, its own properties,
    the shared tail."""
    return (["ctor_000_" + name, "call_000_Equals", "call_001_Equals", "call_000_GetHashCode",
             "get_GraphicalObjectType"] + pairs(*props) + FAMILY)


BOUND = {
    # Graphical objects.
    GO + "PxrCs_Graphica_9FAA957A": ENUM_FAMILY,
    GO + "PxrCs_Graphica_A7B36481": ["call_000_Equals", "call_000_GetHashCode", "get_GraphicalObjectType"]
                                    + FAMILY,
    GO + "PxrCs_None_0B3A7E4F": ["call_000_Equals", "call_001_Equals", "call_000_GetHashCode",
                                 "get_GraphicalObjectType", "getsa_Instance"] + FAMILY,
    GO + "PxrCs_Point_4D6700AE": concrete("Point", "Coordinate", "Symbol", "SymbolId"),
    GO + "PxrCs_MultiPoi_74E1E654": concrete("MultiPoint", "Coordinates", "Symbol"),
    GO + "PxrCs_Line_1F28F317": concrete("Line", "Start", "End", "Pen"),
    GO + "PxrCs_Polyline_E5296A81": concrete("Polyline", "Lines", "Pen", "Smooth"),
    GO + "PxrCs_Region_994AB466": concrete("Region", "Polygons", "Pen", "Brush", "Center"),
    GO + "PxrCs_Graphica_24301122": concrete("GraphicalCollection", "Elements"),
    GO + "PxrCs_Polygon_4D0B07CE": ["ctor_000_Polygon", "call_000_Equals"]
                                   + pairs("ExteriorRing", "InteriorRings") + FAMILY,
    GO + "PxrCs_Rectangl_689CAF1E": concrete("Rectangle", "Coordinate1", "Coordinate2", "Pen", "Brush"),
    GO + "PxrCs_RoundedR_F3360A52": concrete("RoundedRectangle", "Coordinate1", "Coordinate2", "XRadius",
                                             "YRadius", "Pen", "Brush"),
    GO + "PxrCs_Ellipse_E3CA2F39": concrete("Ellipse", "Coordinate1", "Coordinate2", "Pen", "Brush"),
    GO + "PxrCs_Arc_E99BB374": concrete("Arc", "EllipseCoordinate1", "EllipseCoordinate2", "StartAngle",
                                        "EndAngle", "Pen"),
    GO + "PxrCs_Text_F479A4D0": concrete("Text", "TextString", "Coordinate1", "Coordinate2"),
    # Styling values.
    ST + "PxrCs_Brush_A820A035": ["ctor_000_Brush", "ctor_001_Brush", "call_000_Equals", "get_Pattern",
                                  "get_ForeColor", "get_BackColor"] + FAMILY,
    ST + "PxrCs_Color_4B84F24F": ["ctor_000_Color", "ctor_001_Color", "call_000_Equals", "get_Red",
                                  "get_Green", "get_Blue"] + FAMILY,
    ST + "PxrCs_Pen_D5CF7AD2": ["ctor_000_Pen", "ctor_001_Pen", "call_000_Equals", "get_Width",
                                "get_Pattern", "get_Color"] + FAMILY,
    ST + "PxrCs_Symbol_7022F5BD": ["ctor_000_Symbol", "ctor_001_Symbol", "call_000_Equals", "get_Shape",
                                   "get_Color", "get_Size"] + FAMILY,
    # TAB format.
    TAB + "PxrCs_DatReade_D4045CBC": ["call_000_OpenNative", "call_001_OpenNative", "call_000_OpenDbf",
                                      "call_001_OpenDbf"] + FAMILY,
    TAB + "PxrCs_TabFileD_89DF480F": ["call_000_Read", "call_001_Read", "get_Fields", "get_TableEncoding",
                                      "get_CoordinateSystem", "get_TableType"] + FAMILY,
    # MAP files.
    MAP + "PxrCs_MapHeade_11273B82": (
        ["ctor_000_MapHeader"] + pairs("MapFileVersion", "BlockSize") + ["get_FirstBlockSize"]
        + pairs("CoordinateSystemToDistanceUnits") + ["get_BoundingBox"]
        + pairs("FirstIndexBlockPosition", "FirstGarbageBlockPosition", "FirstToolBlockPosition",
                "PointsCount", "LinesCount", "RegionsCount", "TextsCount", "MaximalCoordinatesBufferSize",
                "DistanceUnitsCode", "MaximalSpatialIndexDepth", "CoordinatePrecision",
                "ReflectXAxisCoordinate", "ObjectsLengthArrayId", "PensCount", "BrushesCount",
                "SymbolsCount", "FontsCount", "ToolBlocksCount")
        + ["get_CoordinateSystem"] + pairs("Transform") + FAMILY),
    MAP + "PxrCs_MapHeade_94D1EFF3": ["getsa_MapVersion", "getsa_TabVersion", "getsa_FileMagicNumber",
                                      "getsa_HeaderObjectSizes", "btp_TypeOf"],
    MAP + "PxrCs_MapBlock_D49635CD": ["getsa_RawBin", "getsa_Header", "getsa_SpatialIndex", "getsa_Objects",
                                      "getsa_Coordinates", "getsa_Garbage", "getsa_Tool", "btp_TypeOf"],
    MAP + "PxrCs_MapObjec_05916EA8": ENUM_FAMILY,
    MAP + "PxrCs_MapReade_FB66231E": ["ctor_000_MapReader", "ctor_001_MapReader", "get_CoordinateSystem",
                                      "get_CommonGraphicalObjectsType"] + FAMILY,
    MAP + "PxrCs_MapTrans_1A8957F2": ["ctor_000_MapTransform", "call_000_Apply", "call_000_ToIntCoordinate",
                                      "get_CoordinatesOriginQuadrant", "get_CoordinatesOriginQuadrantByte",
                                      "get_XDisplacement", "get_YDisplacement", "get_XScale", "get_YScale"]
                                     + FAMILY,
    MAP + "PxrCs_MapObjec_DF8680AC": ["ctor_000_MapObjectsHeader"]
                                     + pairs("Identifier", "UsedBytesCount", "CenterX", "CenterY",
                                             "LastCoordinateBlock", "FirstCoordinateBlock") + FAMILY,
    MAP + "PxrCs_MapCoord_A6DC85BD": ["ctor_000_MapCoordinatesSection", "ctor_001_MapCoordinatesSection",
                                      "get_CoordinatesCount", "get_HolesCount"] + FAMILY,
}

PRELUDE = textwrap.dedent("""
    import velmora.terrik as t
    mi = t.common.formats.mapinfo
    go = mi.graphicalobjects
    st = mi.styling
    tab = mi.tabformat
    mp = tab.map
    """)

# One first use of every table.
USES = textwrap.dedent("""
    for cls in (go.GraphicalObject, getattr(go, "None"), go.Point, go.MultiPoint, go.Line, go.Polyline,
                go.Region, go.GraphicalCollection, go.Polygon, go.Rectangle, go.RoundedRectangle,
                go.Ellipse, go.Arc, go.Text, go.GraphicalObjectType,
                st.Brush, st.Color, st.Pen, st.Symbol,
                tab.DatReader, tab.TabFileData,
                mp.MapHeader, mp.MapHeaderConst, mp.MapBlockTypes, mp.MapObjectTypeCodes, mp.MapReader,
                mp.MapTransform, mp.MapObjectsHeader, mp.MapCoordinatesSection):
        cls._type_of()
    """)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        support.assert_bound_in_order(self, PRELUDE + USES, BOUND)

    def test_nothing_binds_at_import(self):
        support.assert_nothing_bound(self, PRELUDE, BOUND)

PROBES = support.CHILD_OUTCOMES + textwrap.dedent("""
    record("point", lambda: go.Point())
    record("none_instance", lambda: getattr(go, "None").instance)
    record("polygon", lambda: go.Polygon())
    record("go_type_of", lambda: go.GraphicalObject._type_of())
    record("color", lambda: st.Color())
    record("pen", lambda: st.Pen())
    record("dat_open", lambda: tab.DatReader.open_native("a.dat", "utf-8", None))
    record("tab_read", lambda: tab.TabFileData.read("a.tab"))
    record("map_reader", lambda: mp.MapReader("a.map", "utf-8"))
    record("header", lambda: mp.MapHeader())
    record("block_raw_bin", lambda: mp.MapBlockTypes.RAW_BIN)
    record("transform", lambda: mp.MapTransform(1, 2, 3, 4, t.common.Quadrant.NORTH_EAST))
    record("section", lambda: mp.MapCoordinatesSection())
    print(json.dumps(outcomes))
    """)


class FailedTableTest(unittest.TestCase):

    def run_probes(self, interop, delegate):
        return support.fresh_outcomes(PRELUDE + PROBES, "%s::%s" % (interop, delegate))

    def test_a_table_fails_its_class_and_the_classes_that_rest_on_it(self):
        cases = (
            # (missing, own failures, referenced failures)
            (GO + "PxrCs_Graphica_A7B36481", "get_GraphicalObjectType", ("go_type_of",),
             ("point", "none_instance")),
            (GO + "PxrCs_None_0B3A7E4F", "getsa_Instance", ("none_instance",), ()),
            (GO + "PxrCs_Polygon_4D0B07CE", "set_InteriorRings", ("polygon",), ()),
            # The styling values rest on their own tables alone.
            (ST + "PxrCs_Color_4B84F24F", "get_Blue", ("color",), ()),
            (MAP + "PxrCs_MapBlock_D49635CD", "getsa_Tool", ("block_raw_bin",), ()),
            (MAP + "PxrCs_MapTrans_1A8957F2", "get_YScale", ("transform",), ()),
            (MAP + "PxrCs_MapCoord_A6DC85BD", "get_HolesCount", ("section",), ()),
            # The header's results do not feed its status.
            (MAP + "PxrCs_MapHeade_11273B82", "set_Transform", ("header",), ()),
            ("Velmora.Plexor.Generic.SiApiCntReadOnlyList_3904285E", "IndexBy", (), ("dat_open",)),
            ("Velmora.Plexor.Generic.SiApiEnumerable_A7B36481", "GetEnumerator", (), ("map_reader",)),
            ("Velmora.Plexor.Interop.SiApiDisposable", "btp_IsAssignable", (), ("dat_open", "map_reader")),
        )
        for interop, delegate, own, referenced in cases:
            with self.subTest(interop=interop, delegate=delegate):
                support.assert_probe_outcomes(self, self.run_probes(interop, delegate),
                                              MISSING_FORMAT % (interop, delegate), own, referenced)



if __name__ == "__main__":
    unittest.main()
