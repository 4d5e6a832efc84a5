"""The module velmora.terrik.painting: the delegates each of its classes and
enumerations binds, in order; its attributes, markers, static attributes and
TypeRegistry names; and every step of its initialisation failing, each in a
fresh interpreter."""
import textwrap
import unittest

import support
from support import module_init_text, type_init_text

terrik = None
painting = None
runtime = None

PAINTING = "velmora.terrik.painting"
P = PAINTING + "."
NET = "Velmora.Terrik.Painting."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Painting."
INTEROP = "velmora.terrik._plexor._interop."

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
               "btp_IsAssignable", "btp_GetType"]


def pairs(*names):
    return [p + n for n in names for p in ("get_", "set_")]


def calls(*names):
    return ["call_000_" + n for n in names]


# name -> (interop type, its delegates in binding order)
BOUND = {
    "PaintEngine": (NS + "PxrCs_PaintEng_035BB9A2", calls(
        "Close", "StartNewLayer", "UpdateState", "DrawEllipse", "DrawShape", "DrawCharacters", "DrawText",
        "DrawImage", "MeasureText", "MeasureTextCharacters", "DrawRectangle", "DrawPolyline")
        + ["get_RoundedWidth", "get_RoundedHeight"] + FAMILY),
    "PaintEngineOptions": (NS + "PxrCs_PaintEng_C32FAE61", ["ctor_000_PaintEngineOptions", "call_000_Clone"]
                           + pairs("Width", "Height", "Resolution", "BackgroundColor") + FAMILY),
    "PaintEngineState": (NS + "PxrCs_PaintEng_840A922D", [
        "ctor_000_PaintEngineState", "call_000_Rotate", "call_001_Rotate", "call_000_Translate",
        "call_000_Scale"] + pairs("Pen", "Brush", "Font", "Transformation")
        + ["get_IsDirty", "get_IsPenDirty", "get_IsBrushDirty", "get_IsFontDirty", "get_IsTransfromationDirty"]
        + FAMILY),
    "PaintEngines": (NS + "PxrCs_PaintEng_F0E0796A", calls("GSvg", "Svg", "Png", "Bmp", "Jpeg") + ["btp_TypeOf"]),
    "PaintLayerOptions": (NS + "PxrCs_PaintLay_36B08374", calls(
        "WithOpacity", "WithScale", "AllowCrispEdges", "Clone", "NearlyEqual")
        + ["get_Opacity", "get_ScaleX", "get_ScaleY", "get_CrispEdges", "getsa_ByDefault"] + FAMILY),
    "Painter": (NS + "PxrCs_Painter_8A08F341", [
        "ctor_000_Painter", "call_000_StartNewLayer", "call_001_StartNewLayer", "call_000_Translate",
        "call_001_Translate", "call_000_Rotate", "call_001_Rotate", "call_000_Scale", "call_000_DrawEllipse",
        "call_000_DrawLine", "call_000_DrawPolyline", "call_000_DrawRectangle", "call_000_DrawShape",
        "call_000_DrawText", "call_000_DrawCharacters", "call_000_DrawImage", "call_000_MeasureText",
        "call_000_MeasureTextCharacters", "get_Pen", "set_Pen", "get_Brush", "set_Brush", "get_Font", "set_Font",
        "get_Tranformation", "set_Tranformation", "get_RoundedWidth", "get_RoundedHeight"] + FAMILY),
    "PainterBrush": (NS + "PxrCs_PainterB_4C870384", ["call_000_GetHashCode", "call_000_Equals"] + FAMILY),
    "PainterPen": (NS + "PxrCs_PainterP_F1C8E9B7", [
        "ctor_000_PainterPen", "ctor_001_PainterPen", "ctor_002_PainterPen", "call_000_Equals", "get_Color",
        "get_Width", "get_Style", "get_LineJoin", "get_CapStyle", "get_DashPattern", "get_DashOffset",
        "getsa_NoPen"] + FAMILY),
    "PainterPenOptions": (NS + "PxrCs_PainterP_E19ECFEE", ["ctor_000_PainterPenOptions"] + pairs(
        "Color", "Width", "Style", "LineJoin", "CapStyle", "DashPattern", "DashOffset") + FAMILY),
    "PaintingExtensions": (NS + "PxrCs_Painting_8F94E3D5", ["call_000_CustomizeBackgroundToWhite", "btp_TypeOf"]),
    "PlacedCharacter": (NS + "PxrCs_PlacedCh_89AB50BB", ["ctor_000_PlacedCharacter"]
                        + pairs("Symbol", "BottomLeft", "Rotate") + FAMILY),
    "PolylinesShape": (NS + "PxrCs_Polyline_CF07A56D", [
        "ctor_000_PolylinesShape", "call_000_AddRectangle", "call_000_AddPolyline", "get_Polylines"] + FAMILY),
    "SolidPainterBrush": (NS + "PxrCs_SolidPai_5107D5C4", [
        "ctor_000_SolidPainterBrush", "ctor_001_SolidPainterBrush", "call_000_GetHashCode", "call_000_Equals",
        "get_Color", "get_Style", "getsa_NoBrush"] + FAMILY),
    "StrokeTemplates": (NS + "PxrCs_StrokeTe_1055AB72", [
        "ctor_000_StrokeTemplates", "call_000_IsEqualPattern", "getsa_DotMultipliers", "getsa_DashMultipliers",
        "getsa_DashDotMultipliers", "getsa_DashDotDotMultipliers"] + FAMILY),
    "SvgGeometryOptions": (NS + "PxrCs_SvgGeome_D760B2A4", ["ctor_000_SvgGeometryOptions"]
                           + pairs("BackgroundColor") + FAMILY),
    "SvgOptions": (NS + "PxrCs_SvgOptio_F52D2301", ["ctor_000_SvgOptions"] + pairs(
        "Width", "Height", "ViewBox", "BackgroundColor", "PixelHeight", "PixelWidth") + FAMILY),
    "SvgTextureBrush": (NS + "PxrCs_SvgTextu_F448F477", [
        "ctor_000_SvgTextureBrush", "call_000_GetHashCode", "call_000_Equals", "get_UrlPatternId"] + FAMILY),
    "SystemDrawingAdapter": (NS + "PxrCs_SystemDr_B53E01F7", calls(
        "ConvertBrush", "ConvertPen", "ConvertShape", "ConvertTransformation", "ConvertCoordinate",
        "GetCellAscent", "GetCellDescent", "FontDesignUnitsToPixels", "MeasureText")
        + ["getsa_StringFormat", "btp_TypeOf"]),
    "SystemDrawingPaintEngine": (NS + "PxrCs_SystemDr_26033F13", calls(
        "StartNewLayer", "Close", "UpdateState", "DrawEllipse", "DrawShape", "DrawText", "DrawImage",
        "DrawCharacters", "MeasureText", "MeasureTextCharacters")
        + ["get_RoundedWidth", "get_RoundedHeight"] + FAMILY),
    "SystemDrawingTextureBrush": (NS + "PxrCs_SystemDr_23511925", [
        "ctor_000_SystemDrawingTextureBrush", "call_000_GetHashCode", "call_000_Equals", "get_Brush"] + FAMILY),
    "BrushStyle": (NS + "PxrCs_BrushSty_664EC303", ENUM_FAMILY),
    "PenCapStyle": (NS + "PxrCs_PenCapSt_19C2FF8B", ENUM_FAMILY),
    "PenLineJoin": (NS + "PxrCs_PenLineJ_08AAFF40", ENUM_FAMILY),
    "PenStyle": (NS + "PxrCs_PenStyle_E3D2D2DB", ENUM_FAMILY),
}

ENUMERATIONS = ["BrushStyle", "PenCapStyle", "PenLineJoin", "PenStyle"]
CLASSES = ["PaintEngine", "PaintEngineOptions", "PaintEngineState", "PaintEngines", "PaintLayerOptions", "Painter",
           "PainterBrush", "PainterPen", "PainterPenOptions", "PaintingExtensions", "PlacedCharacter",
           "PolylinesShape", "SolidPainterBrush", "StrokeTemplates", "SvgGeometryOptions", "SvgOptions",
           "SvgTextureBrush", "SystemDrawingAdapter", "SystemDrawingPaintEngine", "SystemDrawingTextureBrush"]
DISPOSABLE = ["PaintEngine", "Painter", "SystemDrawingPaintEngine"]
BASES = {"SolidPainterBrush": "PainterBrush", "SvgTextureBrush": "PainterBrush",
         "SystemDrawingTextureBrush": "PainterBrush", "SystemDrawingPaintEngine": "PaintEngine"}
# (class, attribute, the static delegate) in the order they are installed
STATICS = [("PaintLayerOptions", "by_default", "getsa_ByDefault"), ("PainterPen", "no_pen", "getsa_NoPen"),
           ("SolidPainterBrush", "no_brush", "getsa_NoBrush"),
           ("StrokeTemplates", "DOT_MULTIPLIERS", "getsa_DotMultipliers"),
           ("StrokeTemplates", "DASH_MULTIPLIERS", "getsa_DashMultipliers"),
           ("StrokeTemplates", "DASH_DOT_MULTIPLIERS", "getsa_DashDotMultipliers"),
           ("StrokeTemplates", "DASH_DOT_DOT_MULTIPLIERS", "getsa_DashDotDotMultipliers"),
           ("SystemDrawingAdapter", "string_format", "getsa_StringFormat")]


def setUpModule():
    global terrik, painting, runtime
    terrik, _, _, runtime = support.package_modules()
    painting = terrik.painting


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        # The casting members check the status, which binds the table.
        code = "import velmora.terrik as t\n" + "".join(
            "t.painting.%s._type_of()\n" % name for name in BOUND)
        support.assert_bound_in_order(self, code, dict(BOUND.values()))

    def test_nothing_binds_at_import(self):
        support.assert_nothing_bound(self, "import velmora.terrik", [interop for interop, _ in BOUND.values()])


# What each table's failure reaches: the class's own construction or
# static member, and a subclass through its base.
TABLE_PROBES = textwrap.dedent("""
    import velmora.terrik as t
    from velmora import brisken
    p = t.painting
    """) + support.CHILD_OUTCOMES + textwrap.dedent("""
    record("PaintEngine", lambda: p.PaintEngine())
    record("SystemDrawingPaintEngine", lambda: p.SystemDrawingPaintEngine._type_of())
    record("svg", lambda: p.PaintEngines.svg(None, None))
    record("PaintEngineOptions", lambda: p.PaintEngineOptions())
    record("PainterBrush", lambda: p.PainterBrush._type_of())
    record("SvgTextureBrush", lambda: p.SvgTextureBrush("p"))
    record("SolidPainterBrush", lambda: p.SolidPainterBrush())
    record("no_brush", lambda: p.SolidPainterBrush.no_brush)
    record("string_format", lambda: p.SystemDrawingAdapter.string_format)
    record("PenStyle", lambda: p.PenStyle._type_of())
    record("PenStyle_member", lambda: p.PenStyle.DASH._cast_from(None).status)
    print(json.dumps(outcomes))
    """)
REFERENCED = "one or more refereced type is not initialized"


class FailedTableTest(unittest.TestCase):

    def own(self, name, delegate):
        return ["TypeError", support.MISSING_FORMAT % (BOUND[name][0], delegate), None]

    def test_a_base_table_fails_its_subclasses_with_the_chained_error(self):
        for base, delegate, subclasses in (
                ("PaintEngine", "get_RoundedHeight", ["SystemDrawingPaintEngine", "svg"]),
                ("PainterBrush", "call_000_Equals", ["SvgTextureBrush", "SolidPainterBrush", "no_brush"])):
            with self.subTest(base=base):
                probes = support.fresh_outcomes(TABLE_PROBES, "%s::%s" % (BOUND[base][0], delegate))
                self.assertEqual(probes[base], self.own(base, delegate))
                for name in subclasses:
                    if name == "svg":
                        # The factory's own table is sound: the engine it
                        # made cannot be wrapped, and its status says why.
                        self.assertEqual(probes[name], self.own(base, delegate))
                    else:
                        self.assertEqual(probes[name], ["TypeError", REFERENCED, self.own(base, delegate)[:2]])
                for name in ("PaintEngineOptions", "string_format", "PenStyle"):
                    self.assertEqual(probes[name][0], "ok", (name, probes[name]))

    def test_an_own_table_fails_its_class_alone(self):
        for name, delegate, probe in (("SystemDrawingAdapter", "getsa_StringFormat", "string_format"),
                                      ("PaintEngineOptions", "set_BackgroundColor", "PaintEngineOptions"),
                                      ("SolidPainterBrush", "getsa_NoBrush", "no_brush")):
            with self.subTest(name=name):
                probes = support.fresh_outcomes(TABLE_PROBES, "%s::%s" % (BOUND[name][0], delegate))
                self.assertEqual(probes[probe], self.own(name, delegate))
                self.assertEqual(probes["PainterBrush"][0], "ok")
                self.assertEqual(probes["PaintEngine"], ["TypeError", "type has no available constructor", None])

    def test_a_factory_result_that_cannot_be_wrapped_is_released(self):
        code = textwrap.dedent("""
            import ctypes, gc
            import velmora.terrik as t
            runtime = ctypes.PyDLL(%r)
            runtime.standin_live_handles.restype = ctypes.c_int64
            path = t.common.LocalFilePath("a.svg")
            options = t.painting.SvgOptions()
            gc.collect()
            before = runtime.standin_live_handles()
            for _ in range(3):
                try:
                    t.painting.PaintEngines.svg(path, options)
                except TypeError as error:
                    message = str(error)
            gc.collect()
            print(runtime.standin_live_handles() - before)
            print(message)
            """) % support.RUNTIME_LIBRARY
        result = support.run_fresh(code, env={"VELMORA_STANDIN_MISSING": "%s::btp_CastAs" % BOUND["PaintEngine"][0]})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(),
                         ["0", support.MISSING_FORMAT % (BOUND["PaintEngine"][0], "btp_CastAs")])

    def test_an_enumeration_table_fails_its_casting_members_only(self):
        probes = support.fresh_outcomes(TABLE_PROBES, "%s::btp_GetType" % BOUND["PenStyle"][0])
        self.assertEqual(probes["PenStyle"], self.own("PenStyle", "btp_GetType"))
        self.assertEqual(probes["PenStyle_member"], ["ok", "int"])


class ModuleTest(unittest.TestCase):

    def test_attributes_in_order(self):
        names = [n for n in vars(painting) if not n.startswith("__")]
        self.assertEqual(names, ENUMERATIONS + CLASSES)
        self.assertEqual(painting.__package__, "velmora.terrik")
        self.assertFalse(hasattr(painting, "__path__"))
        self.assertEqual(painting.__name__, PAINTING)

    def test_markers_bases_and_interface_sets(self):
        disposable = terrik._plexor._interop._IDisposableWrapper
        for name in CLASSES:
            with self.subTest(name=name):
                cls = getattr(painting, name)
                self.assertEqual(cls.__module__, PAINTING)
                self.assertIs(cls.__dict__["_velmora_clr_host"], None)
                self.assertIs(cls.__dict__["_velmora_clr_castable_obj"], None)
                base = BASES.get(name)
                self.assertIs(cls.__base__, getattr(painting, base) if base else object)
                if name in DISPOSABLE:
                    self.assertEqual(cls.__dict__["_additional_interfaces"], {disposable})
                    self.assertEqual(cls.__dict__["_implicit_interfaces"], {disposable})
                    self.assertTrue(hasattr(cls, "__enter__") and hasattr(cls, "__exit__"))
                else:
                    self.assertNotIn("_additional_interfaces", cls.__dict__)
                    self.assertNotIn("_implicit_interfaces", cls.__dict__)

    def test_enumerations(self):
        import enum
        members = {
            "PenStyle": ["SOLID", "NONE", "DASH", "DOT", "DASH_DOT", "DASH_DOT_DOT", "CUSTOM"],
            "BrushStyle": ["SOLID", "NONE", "HORIZONTAL_HATCH", "VERTICAL_HATCH", "CROSS_HATCH",
                           "FORWARD_DIAGONAL_HATCH", "BACKWARD_DIAGONAL_HATCH", "DIAGONAL_CROSS_HATCH"],
            "PenLineJoin": ["MITER", "ROUND", "BEVEL"],
            "PenCapStyle": ["BUTT", "ROUND", "SQUARE"],
        }
        for name, names in members.items():
            with self.subTest(name=name):
                cls = getattr(painting, name)
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertEqual([(m.name, m.value) for m in cls], [(n, i) for i, n in enumerate(names)])
                self.assertEqual(cls.__module__, PAINTING)
                self.assertIs(cls.__dict__["_velmora_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_velmora_clr_host", cls.__dict__)
        self.assertIs(painting.PenStyle(3), painting.PenStyle.DOT)
        self.assertTrue(painting.PenStyle.DOT == 3)

    def test_static_attributes_are_field_descriptors(self):
        # The four multiplier arrays are installed in their order.
        self.assertEqual([name for name in vars(painting.StrokeTemplates) if name.endswith("_MULTIPLIERS")],
                         [attribute for owner, attribute, _ in STATICS if owner == "StrokeTemplates"])
        for owner, attribute, _ in STATICS:
            with self.subTest(attribute=attribute):
                descriptor = getattr(painting, owner).__dict__[attribute]
                self.assertEqual(type(descriptor).__name__, "_FieldDescrType")
                self.assertEqual(repr(descriptor), "<attribute '%s' of '%s' objects>" % (attribute, P + owner))
                with self.assertRaises(TypeError):
                    setattr(getattr(painting, owner), attribute, None)
                if owner in ("PainterPen", "SolidPainterBrush", "StrokeTemplates"):
                    with self.assertRaises(AttributeError):
                        setattr(getattr(painting, owner)(), attribute, None)

    def test_classes_are_registered_under_their_net_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type.
        import ctypes
        support.declare(runtime, (("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),))
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        found = [name for name in CLASSES
                 if name not in ("PaintEngines", "PaintingExtensions", "SystemDrawingAdapter")]
        for name in found:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object((NET + name).encode()))
        from velmora import mirrant
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        items = list(wrapper)
        self.assertEqual([type(item) for item in items], [getattr(painting, name) for name in found])
        del items, wrapper

STEPS = [
    (PAINTING + ":-1003", module_init_text(-1003, PAINTING)),
    (PAINTING + ":-1015", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
] + [(PAINTING + ":-1015@" + P + name, type_init_text(-1015, P + name)) for name in CLASSES] + [
    (PAINTING + ":-1013", type_init_text(-1013, P + "BrushStyle")),
] + [(PAINTING + ":-1013@" + P + name, type_init_text(-1013, P + name)) for name in ENUMERATIONS] + [
    # The enumerations are added before the first class.
    (PAINTING + ":-1014", type_init_text(-1014, PAINTING, P + "BrushStyle")),
] + [(PAINTING + ":-1014@" + P + name, type_init_text(-1014, PAINTING, P + name))
     for name in ENUMERATIONS + CLASSES] + [
    (PAINTING + ":-1017", type_init_text(-1017, P + "PaintEngine")),
    (PAINTING + ":-1018", type_init_text(-1018, P + "PaintEngine")),
] + [(PAINTING + ":-1017@" + P + name, type_init_text(-1017, P + name)) for name in DISPOSABLE] + [
] + [(PAINTING + ":-1018@" + P + name, type_init_text(-1018, P + name)) for name in DISPOSABLE] + [
    (PAINTING + ":-1016", type_init_text(-1016, P + "PaintEngine")),
] + [(PAINTING + ":-1016@" + P + name, type_init_text(-1016, P + name)) for name in CLASSES] + [
] + [(PAINTING + ":-1021@" + P + name, type_init_text(-1021, P + name)) for name in CLASSES] + [
] + [(PAINTING + ":-1020@" + attribute, type_init_text(-1020, P + owner, attribute))
     for owner, attribute, _ in STATICS] + [
    (PAINTING + ":-1022", module_init_text(-1022, PAINTING)),
    (PAINTING + ":-1022@__package__", module_init_text(-1022, PAINTING)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_step(self):
        support.assert_steps_report(self, STEPS)

    def test_classes_without_interfaces_store_no_sets(self):
        for code in ("-1017", "-1018"):
            for name in CLASSES:
                if name in DISPOSABLE:
                    continue
                with self.subTest(code=code, name=name):
                    self.assertEqual(support.import_with_failing_step(
                        "%s:%s@%s%s" % (PAINTING, code, P, name)), ["imported"])


if __name__ == "__main__":
    unittest.main()
