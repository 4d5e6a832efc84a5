"""The delegate tables of the symbolizers module, each in a fresh
interpreter: the four enumerations and the fourteen classes bind their
delegates by name, in their order, on first use (none at import), and a
table that cannot be bound fails its own class, and the classes whose
status refers to it, with the host's message."""
import textwrap
import unittest

import support
from support import MISSING_FORMAT

NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrNs_Symbolizers."
GENERIC = "Velmora.Plexor.Generic."
REFERENCED = "one or more refereced type is not initialized"

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
        "btp_GetType"]


def pairs(*names):
    return [p + n for n in names for p in ("get_", "set_")]


# (Python name in the module, interop type name, delegates in the order bound)
TABLES = [
    ("HorizontalAnchor", NS + "PxrCs_Horizont_77B67462", ENUM),
    ("VerticalAnchor", NS + "PxrCs_Vertical_B3C0A067", ENUM),
    ("MarkerShapeType", NS + "PxrCs_MarkerSh_55139C0D", ENUM),
    ("RenderingOrder", NS + "PxrCs_Renderin_FC205898", ENUM),
    ("VectorSymbolizer", NS + "PxrCs_VectorSy_63B332B2", ["getsa_Null"] + FAMILY),
    ("SimpleFill", NS + "PxrCs_SimpleFi_01495FD1",
     ["ctor_000_SimpleFill", "ctor_001_SimpleFill", "call_000_Clone"]
     + pairs("FillColor", "StrokeColor", "StrokeWidth", "StrokeLineJoin", "StrokeStyle", "StrokeDashPattern",
             "StrokeDashOffset", "FillStyle", "HorizontalOffset", "VerticalOffset") + FAMILY),
    ("SimpleLine", NS + "PxrCs_SimpleLi_183DFD8C",
     ["ctor_000_SimpleLine", "ctor_001_SimpleLine", "call_000_Clone"]
     + pairs("Color", "Width", "LineJoin", "Style", "DashPattern", "DashOffset", "CapStyle", "Offset") + FAMILY),
    ("SimpleMarker", NS + "PxrCs_SimpleMa_543C5955",
     ["ctor_000_SimpleMarker", "ctor_001_SimpleMarker", "call_000_Clone"]
     + pairs("FillColor", "Size", "StrokeColor", "StrokeWidth", "StrokeLineJoin", "StrokeStyle",
             "StrokeDashPattern", "StrokeDashOffset", "ShapeType", "HorizontalAnchorPoint",
             "VerticalAnchorPoint", "HorizontalOffset", "VerticalOffset", "Rotation") + FAMILY),
    ("MarkerLine", NS + "PxrCs_MarkerLi_447D9F11",
     ["ctor_000_MarkerLine", "ctor_001_MarkerLine"]
     + pairs("Marker", "Interval", "OffsetAlongLine", "Offset", "RotateMarkers") + FAMILY),
    ("MarkerPatternFill", NS + "PxrCs_MarkerPa_AD9B9431",
     ["ctor_000_MarkerPatternFill", "ctor_001_MarkerPatternFill"]
     + pairs("Marker", "HorizontalInterval", "VerticalInterval", "HorizontalDisplacement",
             "VerticalDisplacement") + FAMILY),
    ("RasterImageMarker", NS + "PxrCs_RasterIm_76D708A0",
     ["ctor_000_RasterImageMarker", "ctor_001_RasterImageMarker", "ctor_002_RasterImageMarker", "call_000_Clone"]
     + pairs("Width", "Height", "Opacity", "HorizontalAnchorPoint", "VerticalAnchorPoint", "HorizontalOffset",
             "VerticalOffset", "Rotation") + FAMILY),
    ("MarkerCluster", NS + "PxrCs_MarkerCl_4091CA22",
     ["ctor_000_MarkerCluster", "ctor_001_MarkerCluster"] + pairs("Marker", "NestedMarker") + FAMILY),
    ("LayeredSymbolizer", NS + "PxrCs_LayeredS_28DCC2F5",
     ["ctor_000_LayeredSymbolizer", "ctor_001_LayeredSymbolizer", "call_000_Add"] + pairs("RenderingOrder")
     + FAMILY),
    ("RuleBasedSymbolizer", NS + "PxrCs_RuleBase_F5DB23E6",
     ["ctor_000_RuleBasedSymbolizer", "call_000_AddElseRule", "call_000_Add"] + FAMILY),
    ("Rule", NS + "PxrCs_Rule_864EEFBD",
     ["call_000_CreateElseRule", "get_IsElseRule", "get_IsFilterRule", "get_Symbolizer"] + FAMILY),
    ("MixedGeometrySymbolizer", NS + "PxrCs_MixedGeo_65E207EB",
     ["ctor_000_MixedGeometrySymbolizer"] + pairs("PointSymbolizer", "LineSymbolizer", "PolygonSymbolizer")
     + FAMILY),
    ("GeometryGenerator", NS + "PxrCs_Geometry_611B3B97", ["ctor_000_GeometryGenerator"] + pairs("Symbolizer")
     + FAMILY),
    ("NullVectorSymbolizer", NS + "PxrCs_NullVect_E041CD29", ["getsa_Instance"] + FAMILY),
]
INTEROP = {name: interop for name, interop, _ in TABLES}
CLASSES = [name for name, _, _ in TABLES[4:]]
# Everything that derives from VectorSymbolizer.
SUBCLASSES = [name for name in CLASSES if name not in ("VectorSymbolizer", "Rule")]

PRELUDE = textwrap.dedent("""
    import velmora.terrik as t
    s = t.rendering.symbolizers
    """)


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        code = PRELUDE + "".join("s.%s._type_of()\n" % name for name, _, _ in TABLES)
        support.assert_bound_in_order(self, code, {interop: bound for _, interop, bound in TABLES})

    def test_nothing_binds_at_import(self):
        support.assert_nothing_bound(self, PRELUDE, [interop for _, interop, _ in TABLES])


# One probe per class (its _type_of, which runs its status check), the
# constructors, the statics and the conversions that check a status.
PROBES = PRELUDE + support.CHILD_OUTCOMES + textwrap.dedent("""
    for name in %r:
        record(name, getattr(s, name)._type_of)
    record("HorizontalAnchor", s.HorizontalAnchor._type_of)
    record("SimpleFill()", s.SimpleFill)
    record("LayeredSymbolizer()", s.LayeredSymbolizer)
    record("RuleBasedSymbolizer()", s.RuleBasedSymbolizer)
    record("null", lambda: s.VectorSymbolizer.null)
    record("instance", lambda: s.NullVectorSymbolizer.instance)
    record("create_else_rule", lambda: s.Rule.create_else_rule(None))
    def anchor():
        marker = s.SimpleMarker()
        marker.horizontal_anchor_point = s.HorizontalAnchor.LEFT
        assert marker.horizontal_anchor_point is s.HorizontalAnchor.LEFT
    record("anchor", anchor)
    print(json.dumps(outcomes))
    """ % (CLASSES,))

# The probes that reach each class's status.
REACHES = {
    "SimpleFill": ("SimpleFill", "SimpleFill()"),
    "SimpleMarker": ("SimpleMarker", "anchor"),
    "LayeredSymbolizer": ("LayeredSymbolizer", "LayeredSymbolizer()"),
    "RuleBasedSymbolizer": ("RuleBasedSymbolizer", "RuleBasedSymbolizer()"),
    "VectorSymbolizer": ("VectorSymbolizer", "null"),
    "NullVectorSymbolizer": ("NullVectorSymbolizer", "instance"),
    "Rule": ("Rule", "create_else_rule"),
}


class FailedTableTest(unittest.TestCase):

    def probes(self, interop, delegate):
        return support.fresh_outcomes(PROBES, "%s::%s" % (interop, delegate))

    def assert_others_work(self, probes, failing):
        for name, outcome in probes.items():
            if name not in failing:
                with self.subTest(probe=name):
                    self.assertEqual(outcome[0], "ok", (name, outcome))

    def test_an_own_table_fails_its_class_alone(self):
        for name, delegate in (("SimpleFill", "set_VerticalOffset"), ("SimpleMarker", "get_Rotation"),
                               ("MarkerCluster", "ctor_000_MarkerCluster"), ("Rule", "get_Symbolizer"),
                               ("RasterImageMarker", "btp_IsAssignable"), ("LayeredSymbolizer", "call_000_Add"),
                               ("RuleBasedSymbolizer", "call_000_AddElseRule"), ("GeometryGenerator", "set_Symbolizer"),
                               ("MixedGeometrySymbolizer", "get_LineSymbolizer"), ("MarkerLine", "get_Marker"),
                               ("MarkerPatternFill", "set_VerticalDisplacement")):
            with self.subTest(table=name):
                probes = self.probes(INTEROP[name], delegate)
                own = ["TypeError", MISSING_FORMAT % (INTEROP[name], delegate), None]
                failing = set(REACHES.get(name, (name,)))
                for probe in failing:
                    self.assertEqual(probes[probe], own, probe)
                self.assert_others_work(probes, failing)

    def test_the_base_fails_every_symbolizer_but_not_the_rule(self):
        interop = INTEROP["VectorSymbolizer"]
        probes = self.probes(interop, "btp_IsAssignable")
        own = ["TypeError", MISSING_FORMAT % (interop, "btp_IsAssignable"), None]
        self.assertEqual(probes["VectorSymbolizer"], own)
        self.assertEqual(probes["null"], own)
        referenced = ["TypeError", REFERENCED, own[:2]]
        failing = {"VectorSymbolizer", "null", "SimpleFill()", "LayeredSymbolizer()", "RuleBasedSymbolizer()",
                   "instance", "anchor"}
        for name in SUBCLASSES + ["SimpleFill()", "LayeredSymbolizer()", "RuleBasedSymbolizer()", "instance",
                                  "anchor"]:
            with self.subTest(probe=name):
                self.assertEqual(probes[name], referenced)
            failing.add(name)
        # The rule asks only its own table, though it takes symbolizers.
        self.assert_others_work(probes, failing)
        self.assertEqual(probes["create_else_rule"], ["ok", "Rule"])

    def test_the_null_symbolizer_table_fails_the_static_null_after_the_call(self):
        # VectorSymbolizer's own status passes; the handle getsa_Null gives
        # is wrapped as a NullVectorSymbolizer, whose status fails.
        interop = INTEROP["NullVectorSymbolizer"]
        probes = self.probes(interop, "getsa_Instance")
        own = ["TypeError", MISSING_FORMAT % (interop, "getsa_Instance"), None]
        for name in ("NullVectorSymbolizer", "instance", "null"):
            self.assertEqual(probes[name], own, name)
        self.assert_others_work(probes, {"NullVectorSymbolizer", "instance", "null"})

    def test_each_generic_table_fails_its_list_alone(self):
        for code, owner in (("63B332B2", "LayeredSymbolizer"), ("864EEFBD", "RuleBasedSymbolizer")):
            other = ({"LayeredSymbolizer", "RuleBasedSymbolizer"} - {owner}).pop()
            for table, delegate in (("SiApiCntReadOnlyList_", "IndexBy"), ("SiApiCntReadOnlyCollection_", "CountOf"),
                                    ("SiApiEnumerable_", "GetEnumerator")):
                interop = GENERIC + table + code
                with self.subTest(table=interop):
                    probes = self.probes(interop, delegate)
                    referenced = ["TypeError", REFERENCED, ["TypeError", MISSING_FORMAT % (interop, delegate)]]
                    for probe in REACHES[owner]:
                        self.assertEqual(probes[probe], referenced)
                    self.assertEqual(probes[other][0], "ok")
                    self.assert_others_work(probes, set(REACHES[owner]))

    def test_the_tables_of_what_the_members_take_are_not_consulted(self):
        # Measurements, the dash patterns' enumerable, paths and the Rule of
        # the rule-based symbolizer are no part of any status here.
        for interop, delegate in (("PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering.PxrCs_Measurem_D5792BD7",
                                   "btp_IsAssignable"),
                                  (GENERIC + "SiApiEnumerable_D5792BD7", "GetEnumerator"),
                                  ("PxrNs_Velmora.PxrNs_Terrik.PxrCs_Abstract_EED2800E", "btp_IsAssignable")):
            with self.subTest(table=interop):
                self.assert_others_work(self.probes(interop, delegate), set())

    def test_an_enumeration_table_fails_its_casting_members_alone(self):
        interop = INTEROP["HorizontalAnchor"]
        probes = self.probes(interop, "btp_AsUniEnum")
        self.assertEqual(probes["HorizontalAnchor"], ["TypeError", MISSING_FORMAT % (interop, "btp_AsUniEnum"), None])
        # The anchor property converts and builds members without the table.
        self.assert_others_work(probes, {"HorizontalAnchor"})


if __name__ == "__main__":
    unittest.main()
