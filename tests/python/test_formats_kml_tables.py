"""The delegate tables of the KML enumerations, the KML specific-field,
layer and style classes and the GeoJSON layer, each in a fresh interpreter:
every table binds its delegates by name in their order on first use (and
none at import), and a table that cannot be bound fails its own class, and
the classes whose status refers to it, with the host's message."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

KML = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_Kml."
FIELDS = KML + "PxrNs_SpecificFields."
STYLES = KML + "PxrNs_Styles."
ROOT = "PxrNs_Velmora.PxrNs_Terrik."
REFERENCED = "one or more refereced type is not initialized"

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
        "btp_GetType"]


def pairs(*names):
    return [p + n for n in names for p in ("get_", "set_")]


BOX = pairs("North", "South", "East", "West", "MinAltitude", "MaxAltitude", "Rotation")

# (Python path below velmora.terrik.formats, interop type name, delegates in
# the order bound)
TABLES = [
    ("kml.AltitudeModes", KML + "PxrCs_Altitude_61D100D9", ENUM),
    ("kml.styles.KmlColorModes", STYLES + "PxrCs_KmlColor_5C968783", ENUM),
    ("kml.styles.KmlDisplayModes", STYLES + "PxrCs_KmlDispl_1B32E03B", ENUM),
    ("kml.styles.KmlItemIconStates", STYLES + "PxrCs_KmlItemI_D3C3499E", ENUM),
    ("kml.styles.KmlItemTypes", STYLES + "PxrCs_KmlItemT_0F93DC3D", ENUM),
    ("kml.styles.KmlUnits", STYLES + "PxrCs_KmlUnits_F4859F7C", ENUM),
    ("kml.specificfields.IconInfo", FIELDS + "PxrCs_IconInfo_5BDD3682",
     ["ctor_000_IconInfo", "get_Href", "set_Href"] + FAMILY),
    ("kml.specificfields.KmlGroundOverlayInfo", FIELDS + "PxrCs_KmlGroun_3DC83356",
     pairs("Name", "Visibility", "Icon", "LatLonBox", "DrawOrder") + FAMILY),
    ("kml.specificfields.KmlLatLonAltBox", FIELDS + "PxrCs_KmlLatLo_1CB199D7", BOX + FAMILY),
    ("kml.specificfields.KmlLatLonBox", FIELDS + "PxrCs_KmlLatLo_35384B2E", BOX + FAMILY),
    ("kml.specificfields.KmlLodSettings", FIELDS + "PxrCs_KmlLodSe_8E2080E8",
     pairs("MinLodPixels", "MaxLodPixels", "MinFadeExtent", "MaxFadeExtent") + FAMILY),
    ("kml.specificfields.KmlNetworkLinkInfo", FIELDS + "PxrCs_KmlNetwo_44B4EBA9",
     pairs("Link", "Region") + FAMILY),
    ("kml.specificfields.KmlRegionInfo", FIELDS + "PxrCs_KmlRegio_B2A0BAD5",
     pairs("LatLonAltBox", "Lod", "Id") + FAMILY),
    ("kml.specificfields.LinkInfo", FIELDS + "PxrCs_LinkInfo_181235D1", pairs("Href") + FAMILY),
    ("kml.KmlLayer", KML + "PxrCs_KmlLayer_F8A7066B",
     ["get_Root", "get_RegionList", "get_GroundOverlayList", "get_NetworkLinkList", "get_GeometryType",
      "get_Driver", "get_SpatialReferenceSystem", "get_Features", "get_Count", "btp_SqGetItem",
      "btp_SqGetItemNoCheck"] + FAMILY),
    ("geojson.GeoJsonLayer", "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Formats.PxrNs_GeoJson.PxrCs_GeoJsonL_58021170",
     ["get_GeometryType", "get_Driver", "get_SpatialReferenceSystem", "get_Root"] + FAMILY),
    ("kml.styles.KmlAbstractColorStyle", STYLES + "PxrCs_KmlAbstr_FB305F06",
     ["ctor_000_KmlAbstractColorStyle"] + pairs("Color", "ColorMode") + FAMILY),
    ("kml.styles.KmlBalloonStyle", STYLES + "PxrCs_KmlBallo_93BE0E98",
     ["ctor_000_KmlBalloonStyle"] + pairs("BackgroundColor", "TextColor", "Text", "DisplayMode") + FAMILY),
    ("kml.styles.KmlCoordinate", STYLES + "PxrCs_KmlCoord_631D31E4",
     ["ctor_000_KmlCoordinate"] + pairs("X", "Y", "XUnits", "YUnits") + FAMILY),
    ("kml.styles.KmlFeatureStyle", STYLES + "PxrCs_KmlFeatu_62C8BF78",
     ["ctor_000_KmlFeatureStyle"] + pairs("Line", "Polygon", "Icon", "Label", "Balloon", "List") + FAMILY),
    ("kml.styles.KmlIconResource", STYLES + "PxrCs_KmlIconR_E01BA7A5",
     ["ctor_000_KmlIconResource"] + pairs("Href") + FAMILY),
    ("kml.styles.KmlIconStyle", STYLES + "PxrCs_KmlIconS_FDD49B2F",
     ["ctor_000_KmlIconStyle"] + pairs("Scale", "Heading", "Resource", "HotSpot") + FAMILY),
    ("kml.styles.KmlItemIcon", STYLES + "PxrCs_KmlItemI_EF4B6B6A",
     ["ctor_000_KmlItemIcon"] + pairs("State", "SubState", "Href") + FAMILY),
    ("kml.styles.KmlLabelStyle", STYLES + "PxrCs_KmlLabel_380AD726",
     ["ctor_000_KmlLabelStyle"] + pairs("Scale") + FAMILY),
    ("kml.styles.KmlLineStyle", STYLES + "PxrCs_KmlLineS_A859668A",
     ["ctor_000_KmlLineStyle", "get_Width", "set_Width"] + FAMILY),
    ("kml.styles.KmlListStyle", STYLES + "PxrCs_KmlListS_9C03AE10",
     ["ctor_000_KmlListStyle", "get_ItemType", "set_ItemType", "get_BackgroundColor", "set_BackgroundColor",
      "get_ItemIcons", "set_ItemIcons", "get_MaxSnippetLines", "set_MaxSnippetLines"] + FAMILY),
    ("kml.styles.KmlPolygonStyle", STYLES + "PxrCs_KmlPolyg_2ACDD875",
     ["ctor_000_KmlPolygonStyle"] + pairs("Fill", "Outline") + FAMILY),
]
INTEROP = {path.rsplit(".", 1)[1]: interop for path, interop, _ in TABLES}

PRELUDE = textwrap.dedent("""
    import json
    import velmora.terrik as t
    f = t.formats
    kml = f.kml
    st = f.kml.styles
    sf = f.kml.specificfields
    """)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = PRELUDE + "".join("f.%s._type_of()\n" % path for path, _, _ in TABLES)
        support.assert_bound_in_order(self, code, {interop: bound for _, interop, bound in TABLES})

    def test_nothing_binds_at_import(self):
        support.assert_nothing_bound(self, PRELUDE, [interop for _, interop, _ in TABLES])


# Every probe; each runs whatever failed before it.
PROBES = PRELUDE + support.CHILD_OUTCOMES + textwrap.dedent("""
    for name in ("KmlAbstractColorStyle", "KmlBalloonStyle", "KmlCoordinate", "KmlFeatureStyle",
                 "KmlIconResource", "KmlIconStyle", "KmlItemIcon", "KmlLabelStyle", "KmlLineStyle",
                 "KmlListStyle", "KmlPolygonStyle"):
        record(name, getattr(st, name))
    for name in ("IconInfo", "KmlGroundOverlayInfo", "KmlLatLonAltBox", "KmlLatLonBox", "KmlLodSettings",
                 "KmlNetworkLinkInfo", "KmlRegionInfo", "LinkInfo"):
        record(name, getattr(sf, name)._type_of)
    record("KmlLayer", kml.KmlLayer._type_of)
    record("GeoJsonLayer", f.geojson.GeoJsonLayer._type_of)
    record("KmlUnits", st.KmlUnits._type_of)
    record("KmlUnits_cast_from", lambda: st.KmlUnits.PIXELS._cast_from(None).status)
    def units_property():
        point = st.KmlCoordinate()
        point.x_units = st.KmlUnits.FRACTION
        assert point.x_units is st.KmlUnits.FRACTION
    record("x_units", units_property)
    record("AltitudeModes", kml.AltitudeModes._type_of)
    def nested(value):
        style = st.KmlFeatureStyle()
        style.line = value
    record("line_none", lambda: nested(None))
    record("line_foreign", lambda: nested(st.KmlPolygonStyle()))
    print(json.dumps(outcomes))
    """)

STYLE_CLASSES = ("KmlAbstractColorStyle", "KmlBalloonStyle", "KmlCoordinate", "KmlFeatureStyle",
                 "KmlIconResource", "KmlIconStyle", "KmlItemIcon", "KmlLabelStyle", "KmlLineStyle",
                 "KmlListStyle", "KmlPolygonStyle")
FIELD_CLASSES = ("IconInfo", "KmlGroundOverlayInfo", "KmlLatLonAltBox", "KmlLatLonBox", "KmlLodSettings",
                 "KmlNetworkLinkInfo", "KmlRegionInfo", "LinkInfo")
COLOUR_STYLES = ("KmlIconStyle", "KmlLabelStyle", "KmlLineStyle", "KmlPolygonStyle")


class FailedTableTest(unittest.TestCase):

    def probes(self, interop, delegate):
        return support.fresh_outcomes(PROBES, "%s::%s" % (interop, delegate))

    def assert_others_work(self, probes, failing):
        for name, outcome in probes.items():
            if name in failing:
                continue
            if name == "line_foreign":
                # Sound: asked about, and refused.
                self.assertEqual(outcome, ["TypeError", "can't build KmlLineStyle value from "
                                           "'velmora.terrik.formats.kml.styles.KmlPolygonStyle'", None])
            else:
                self.assertEqual(outcome[0], "ok", (name, outcome))

    def assert_referenced(self, probes, names, interop, delegate):
        for name in names:
            with self.subTest(probe=name):
                self.assertEqual(probes[name], ["TypeError", REFERENCED,
                                                ["TypeError", MISSING_FORMAT % (interop, delegate)]])

    def test_an_own_table_fails_its_class_alone(self):
        for name, delegate in (("KmlLineStyle", "set_Width"), ("KmlItemIcon", "btp_IsAssignable"),
                               ("KmlFeatureStyle", "set_List"), ("KmlRegionInfo", "get_Id"),
                               ("IconInfo", "ctor_000_IconInfo"), ("KmlLayer", "btp_SqGetItemNoCheck"),
                               ("GeoJsonLayer", "get_Root")):
            with self.subTest(table=name):
                probes = self.probes(INTEROP[name], delegate)
                own = ["TypeError", MISSING_FORMAT % (INTEROP[name], delegate), None]
                self.assertEqual(probes[name], own)
                failing = {name}
                if name == "KmlLineStyle":
                    # The nested setter checks the class it converts to.
                    self.assertEqual(probes["line_foreign"], own)
                    failing.add("line_foreign")
                if name == "KmlFeatureStyle":
                    for probe in ("line_none", "line_foreign"):
                        self.assertEqual(probes[probe], own)
                        failing.add(probe)
                self.assert_others_work(probes, failing)

    def test_the_colour_style_base_fails_its_four_subclasses(self):
        interop = INTEROP["KmlAbstractColorStyle"]
        probes = self.probes(interop, "set_ColorMode")
        self.assertEqual(probes["KmlAbstractColorStyle"], ["TypeError", MISSING_FORMAT % (interop, "set_ColorMode"),
                                                           None])
        self.assert_referenced(probes, COLOUR_STYLES, interop, "set_ColorMode")
        self.assert_others_work(probes, set(COLOUR_STYLES) | {"KmlAbstractColorStyle", "line_foreign"})

    def test_the_root_feature_style_fails_the_kml_feature_style(self):
        interop = ROOT + "PxrCs_FeatureS_009031DA"
        probes = self.probes(interop, "btp_IsAssignable")
        self.assert_referenced(probes, ("KmlFeatureStyle", "line_none", "line_foreign"), interop,
                               "btp_IsAssignable")
        self.assert_others_work(probes, {"KmlFeatureStyle", "line_none", "line_foreign"})

    def test_the_root_node_link_fails_the_eight_specific_field_classes(self):
        interop = ROOT + "PxrCs_XmlNodeL_22AF9E07"
        probes = self.probes(interop, "get_Prefix")
        self.assert_referenced(probes, FIELD_CLASSES, interop, "get_Prefix")
        # The layers' status does not ask the node link classes.
        self.assert_others_work(probes, set(FIELD_CLASSES))

    def test_the_layers_refer_to_vector_layer_the_feature_enumerable_and_the_disposable_table(self):
        for interop, delegate in ((ROOT + "PxrCs_VectorLa_19CE0548", "btp_SqGetItem"),
                                  ("Velmora.Plexor.Generic.SiApiEnumerable_77F1A941", "GetEnumerator"),
                                  ("Velmora.Plexor.Interop.SiApiDisposable", "btp_IsAssignable")):
            with self.subTest(table=interop):
                probes = self.probes(interop, delegate)
                self.assert_referenced(probes, ("KmlLayer", "GeoJsonLayer"), interop, delegate)
                self.assert_others_work(probes, {"KmlLayer", "GeoJsonLayer"})

    def test_an_enumeration_table_fails_its_casting_members_alone(self):
        interop = INTEROP["KmlUnits"]
        probes = self.probes(interop, "btp_GetType")
        self.assertEqual(probes["KmlUnits"], ["TypeError", MISSING_FORMAT % (interop, "btp_GetType"), None])
        # _cast_from asks nothing; the property conversions need no table.
        self.assertEqual(probes["KmlUnits_cast_from"], ["ok", "int"])
        self.assertEqual(probes["x_units"][0], "ok")
        self.assert_others_work(probes, {"KmlUnits"})


if __name__ == "__main__":
    unittest.main()
