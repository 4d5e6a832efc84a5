"""The package velmora.terrik.rendering with its colorizers, formats (bmp,
jpeg, png, svg) and sld modules: the delegates each class and enumeration
binds, in order; the attributes in the order they are added, the markers,
interface sets and TypeRegistry names; the static attributes, each read a
new object of its declared class; and every step of the initialisations
failing, each in a fresh interpreter."""
import ctypes
import enum
import sys
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

terrik = None
rendering = None
runtime = None

RENDERING = "velmora.terrik.rendering"
R = RENDERING + "."
NET = "Velmora.Terrik.Rendering."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Rendering."
INTEROP = "velmora.terrik._plexor._interop."

FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_FAMILY = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
               "btp_IsAssignable", "btp_GetType"]

# module path below rendering, class -> (interop type, delegates in binding order)
BOUND = {
    ("", "Map"): (NS + "PxrCs_Map_F350FA7A", [
        "ctor_000_Map", "ctor_001_Map"] + ["call_%03d_Add" % i for i in range(9)] + [
        "call_000_Render", "call_001_Render", "get_Extent", "set_Extent", "get_Padding", "set_Padding",
        "get_Width", "set_Width", "get_Height", "set_Height", "get_Resolution", "set_Resolution",
        "get_BackgroundColor", "set_BackgroundColor", "get_SpatialReferenceSystem",
        "set_SpatialReferenceSystem"] + FAMILY),
    ("", "MapLayer"): (NS + "PxrCs_MapLayer_10D4F22B", ["get_Opacity", "set_Opacity"] + FAMILY),
    ("", "Measurement"): (NS + "PxrCs_Measurem_D5792BD7", [
        "ctor_000_Measurement", "ctor_001_Measurement", "call_000_Pixels", "call_000_Points",
        "call_000_Millimeters", "call_000_Inches", "call_000_MapUnits", "call_000_MetersOnEarth", "get_Value",
        "get_Unit", "getsa_Zero"] + FAMILY),
    ("", "RasterMapLayer"): (NS + "PxrCs_RasterMa_ABE768BA", [
        "ctor_000_RasterMapLayer", "get_Colorizer", "set_Colorizer", "get_Resampling", "set_Resampling"] + FAMILY),
    ("", "RasterMapResampling"): (NS + "PxrCs_RasterMa_A48CCC0C", [
        "ctor_000_RasterMapResampling", "get_Width", "set_Width", "get_Height", "set_Height"] + FAMILY),
    ("", "Renderer"): (NS + "PxrCs_Renderer_5AAC7EDE", ["call_000_Render", "call_001_Render"] + FAMILY),
    ("", "Renderers"): (NS + "PxrCs_Renderer_D126520E", [
        "getsa_Svg", "getsa_Png", "getsa_Jpeg", "getsa_Bmp", "btp_TypeOf"]),
    ("", "VectorMapLayer"): (NS + "PxrCs_VectorMa_B1CB7D68", [
        "ctor_%03d_VectorMapLayer" % i for i in range(7)] + [
        "call_000_ImportSld", "call_001_ImportSld", "call_000_ImportSldFromString", "get_FeaturesSequence",
        "get_Symbolizer", "set_Symbolizer", "get_Labeling", "set_Labeling"] + FAMILY),
    ("", "CapStyle"): (NS + "PxrCs_CapStyle_0A9B0AD3", ENUM_FAMILY),
    ("", "FillStyle"): (NS + "PxrCs_FillStyl_D792936F", ENUM_FAMILY),
    ("", "LineJoin"): (NS + "PxrCs_LineJoin_4BFB748F", ENUM_FAMILY),
    ("", "StrokeStyle"): (NS + "PxrCs_StrokeSt_5C91F00B", ENUM_FAMILY),
    ("", "Unit"): (NS + "PxrCs_Unit_A92652F6", ENUM_FAMILY),
    ("colorizers", "BandColor"): (NS + "PxrNs_Colorizers.PxrCs_BandColo_1F77C513", [
        "ctor_000_BandColor", "get_BandIndex", "set_BandIndex", "get_Min", "set_Min", "get_Max",
        "set_Max"] + FAMILY),
    ("colorizers", "RasterColorizer"): (NS + "PxrNs_Colorizers.PxrCs_RasterCo_015C704C", ["getsa_Null"] + FAMILY),
    ("colorizers", "MultiBandColor"): (NS + "PxrNs_Colorizers.PxrCs_MultiBan_0653CF2C", [
        "ctor_000_MultiBandColor", "get_AlphaBand", "set_AlphaBand", "get_RedBand", "set_RedBand",
        "get_GreenBand", "set_GreenBand", "get_BlueBand", "set_BlueBand"] + FAMILY),
    ("colorizers", "NullColorizer"): (NS + "PxrNs_Colorizers.PxrCs_NullColo_59C337D8",
                                      ["getsa_Instance"] + FAMILY),
    ("colorizers", "SingleBandColor"): (NS + "PxrNs_Colorizers.PxrCs_SingleBa_ADD376D2", [
        "ctor_000_SingleBandColor", "get_GrayBand", "set_GrayBand"] + FAMILY),
    ("sld", "SldImportOptions"): (NS + "PxrNs_Sld.PxrCs_SldImpor_6C9EC0EC", [
        "ctor_000_SldImportOptions", "get_LoadInternetResources", "set_LoadInternetResources"] + FAMILY),
    ("formats.bmp", "BmpRenderer"): (NS + "PxrNs_Formats.PxrNs_Bmp.PxrCs_BmpRende_52933E61", FAMILY),
    ("formats.jpeg", "JpegRenderer"): (NS + "PxrNs_Formats.PxrNs_Jpeg.PxrCs_JpegRend_A2F16F2E", FAMILY),
    ("formats.png", "PngRenderer"): (NS + "PxrNs_Formats.PxrNs_Png.PxrCs_PngRende_D296D567", FAMILY),
    ("formats.svg", "SvgRenderer"): (NS + "PxrNs_Formats.PxrNs_Svg.PxrCs_SvgRende_9230099F", FAMILY),
}

CHILDREN = ["colorizers", "formats", "labelings", "sld", "symbolizers"]
ENUMERATIONS = ["CapStyle", "FillStyle", "LineJoin", "StrokeStyle", "Unit"]
CLASSES = ["Map", "MapLayer", "Measurement", "RasterMapLayer", "RasterMapResampling", "Renderer", "Renderers",
           "VectorMapLayer"]
COLORIZERS = ["BandColor", "MultiBandColor", "NullColorizer", "RasterColorizer", "SingleBandColor"]
FORMATS = [("bmp", "BmpRenderer"), ("jpeg", "JpegRenderer"), ("png", "PngRenderer"), ("svg", "SvgRenderer")]

EXTRA_PROTOTYPES = (
    ("standin_collection_add_object", None, [ctypes.c_int64, ctypes.c_int64]),
)


def setUpModule():
    global terrik, rendering, runtime
    terrik, _, _, runtime = support.package_modules()
    rendering = terrik.rendering


def module_of(path):
    module = rendering
    for part in path.split(".") if path else ():
        module = getattr(module, part)
    return module


class BindingOrderTest(unittest.TestCase):

    def test_every_table_binds_its_delegates_in_order(self):
        # The casting members check the status, which binds the table.
        code = "import velmora.terrik as t\nr = t.rendering\n" + "".join(
            "r%s.%s._type_of()\n" % ("." + path if path else "", name) for path, name in BOUND)
        support.assert_bound_in_order(self, code, dict(BOUND.values()))


class PackageTest(unittest.TestCase):

    def test_attributes_in_order(self):
        names = [n for n in vars(rendering) if not n.startswith("__")]
        self.assertEqual(names, CHILDREN + ENUMERATIONS + CLASSES)
        # __package__ is in the dictionary from the module's creation on.
        self.assertEqual(list(vars(rendering))[-1], "__path__")
        self.assertEqual(rendering.__package__, RENDERING)
        self.assertEqual(rendering.__path__, [])
        formats = rendering.formats
        self.assertEqual([n for n in vars(formats) if not n.startswith("__")], [m for m, _ in FORMATS])
        self.assertEqual((formats.__package__, formats.__path__), (R + "formats", []))
        for module, cls in FORMATS:
            child = getattr(formats, module)
            with self.subTest(module=module):
                self.assertEqual(child.__name__, R + "formats." + module)
                self.assertEqual(child.__package__, R + "formats")
                self.assertFalse(hasattr(child, "__path__"))
                self.assertEqual([n for n in vars(child) if not n.startswith("__")], [cls])
        for module, names in (("colorizers", COLORIZERS), ("sld", ["SldImportOptions"])):
            child = getattr(rendering, module)
            with self.subTest(module=module):
                self.assertEqual([n for n in vars(child) if not n.startswith("__")], names)
                self.assertEqual(child.__package__, RENDERING)
                self.assertFalse(hasattr(child, "__path__"))
        for name in (RENDERING, R + "formats", R + "colorizers", R + "sld", R + "formats.png"):
            self.assertNotIn(name, sys.modules)

    def test_markers_and_interface_sets(self):
        disposable = terrik._plexor._interop._IDisposableWrapper
        iterable = terrik._plexor._interop._IterableWrapper
        sets = {"Map": {iterable, disposable}, "MapLayer": {disposable}, "RasterMapLayer": {disposable},
                "VectorMapLayer": {disposable}}
        classes = [(rendering, name) for name in CLASSES] + [(rendering.colorizers, n) for n in COLORIZERS] + [
            (rendering.sld, "SldImportOptions")] + [(getattr(rendering.formats, m), c) for m, c in FORMATS]
        for module, name in classes:
            cls = getattr(module, name)
            with self.subTest(name=name):
                self.assertEqual(cls.__module__, module.__name__)
                self.assertIs(cls.__dict__["_velmora_clr_host"], Ellipsis if name == "Measurement" else None)
                self.assertIsNone(cls.__dict__["_velmora_clr_castable_obj"])
                if name in sets:
                    self.assertEqual(set(cls.__dict__["_additional_interfaces"]), sets[name])
                    self.assertEqual(set(cls.__dict__["_implicit_interfaces"]), sets[name])
                else:
                    self.assertNotIn("_additional_interfaces", cls.__dict__)
                    self.assertNotIn("_implicit_interfaces", cls.__dict__)
        for module, cls in FORMATS:
            self.assertIs(getattr(rendering.formats, module).__dict__[cls].__base__, rendering.Renderer)
        for name in ("MultiBandColor", "NullColorizer", "SingleBandColor"):
            self.assertIs(getattr(rendering.colorizers, name).__base__, rendering.colorizers.RasterColorizer)
        for name in ("VectorMapLayer", "RasterMapLayer"):
            self.assertIs(getattr(rendering, name).__base__, rendering.MapLayer)

    def test_enumerations(self):
        expected = {
            "CapStyle": [("BUTT", 0), ("ROUND", 1), ("SQUARE", 2)],
            "FillStyle": [("SOLID", 0), ("NONE", 1), ("HORIZONTAL_HATCH", 2), ("VERTICAL_HATCH", 3),
                          ("CROSS_HATCH", 4), ("FORWARD_DIAGONAL_HATCH", 5), ("BACKWARD_DIAGONAL_HATCH", 6),
                          ("DIAGONAL_CROSS_HATCH", 7)],
            "LineJoin": [("MITER", 0), ("ROUND", 1), ("BEVEL", 2)],
            "StrokeStyle": [("SOLID", 0), ("NONE", 1), ("DASH", 2), ("DOT", 3), ("DASH_DOT", 4),
                            ("DASH_DOT_DOT", 5), ("CUSTOM", 6)],
            "Unit": [("PIXELS", 0), ("POINTS", 1), ("MILLIMETERS", 2), ("INCHES", 3), ("MAP_UNITS", 4),
                     ("METERS_ON_EARTH", 5)],
        }
        for name, members in expected.items():
            cls = getattr(rendering, name)
            with self.subTest(name=name):
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertEqual(cls.__module__, RENDERING)
                self.assertEqual([(m.name, m.value) for m in cls], members)
        self.assertIs(rendering.Unit(5), rendering.Unit.METERS_ON_EARTH)
        with self.assertRaises(ValueError):
            rendering.Unit(6)

    def test_registry_names(self):
        # An object read from a .NET ArrayList is wrapped as the class
        # registered for its runtime type; the enumerations are not recorded.
        support.declare(runtime, EXTRA_PROTOTYPES)
        classes = [("", name) for name in CLASSES if name != "Renderers"] + [
            ("Colorizers.", n) for n in COLORIZERS] + [("Sld.", "SldImportOptions")] + [
            ("Formats.%s." % m.capitalize(), c) for m, c in FORMATS]
        collection = runtime.standin_new_collection(b"System.Collections.ArrayList")
        for prefix, name in classes:
            runtime.standin_collection_add_object(collection, runtime.standin_new_object(
                (NET + prefix + name).encode()))
        from velmora import mirrant
        wrapper = terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(collection))
        got = [type(item).__name__ for item in wrapper]
        self.assertEqual(got, [name for _, name in classes])

    def test_no_constructor(self):
        for cls in (rendering.MapLayer, rendering.Renderer, rendering.Renderers, rendering.colorizers.NullColorizer,
                    rendering.colorizers.RasterColorizer) + tuple(
                        getattr(getattr(rendering.formats, m), c) for m, c in FORMATS):
            with self.subTest(cls=cls.__name__), self.assertRaisesRegex(TypeError,
                                                                        "^type has no available constructor$"):
                cls()


class StaticAttributeTest(unittest.TestCase):

    def test_each_read_is_a_new_object_of_the_declared_class(self):
        colorizers = rendering.colorizers
        cases = [(rendering.Renderers, "svg", rendering.formats.svg.SvgRenderer),
                 (rendering.Renderers, "png", rendering.formats.png.PngRenderer),
                 (rendering.Renderers, "jpeg", rendering.formats.jpeg.JpegRenderer),
                 (rendering.Renderers, "bmp", rendering.formats.bmp.BmpRenderer),
                 (rendering.Measurement, "zero", rendering.Measurement),
                 (colorizers.RasterColorizer, "null", colorizers.NullColorizer),
                 (colorizers.NullColorizer, "instance", colorizers.NullColorizer),
                 # Through the base's dictionary.
                 (colorizers.MultiBandColor, "null", colorizers.NullColorizer)]
        for owner, name, declared in cases:
            with self.subTest(owner=owner.__name__, name=name):
                first, second = getattr(owner, name), getattr(owner, name)
                self.assertIs(type(first), declared)
                self.assertIs(type(second), declared)
                self.assertIsNot(first, second)
        self.assertEqual(list(k for k in vars(rendering.Renderers) if k in ("svg", "png", "jpeg", "bmp")),
                         ["svg", "png", "jpeg", "bmp"])
        self.assertIsInstance(rendering.Renderers.png, rendering.Renderer)
        self.assertEqual(type(rendering.Renderers.__dict__["svg"]).__name__, "_FieldDescrType")

    def test_a_null_handle_reads_as_none(self):
        answers = support.Answers(runtime)
        self.addCleanup(runtime.standin_reset_rules)
        answers.queue(NET + "Renderers", "getsa_Png", "null")
        answers.queue(NET + "Colorizers.RasterColorizer", "getsa_Null", "null")
        self.assertIsNone(rendering.Renderers.png)
        self.assertIsNone(rendering.colorizers.RasterColorizer.null)


# A static read whose owner's table failed raises before any .NET call; one
# whose result class (or that class's base) failed raises in the result
# class's tp_new after the call, and the handle .NET made is released: the
# live-handle count is back where it was.
class FailedStaticTest(unittest.TestCase):

    def probe(self, missing, reads):
        code = ("import json, ctypes, gc\nimport velmora.terrik as t\nr = t.rendering\n"
                "import os\nrt = ctypes.PyDLL(os.environ['VELMORA_RUNTIME_LIBRARY'])\nrt.standin_live_handles.restype = ctypes.c_int64\n"
                "out = {}\n"
                "for name, read in %r:\n"
                "    before = rt.standin_live_handles()\n"
                "    try:\n"
                "        eval(read)\n"
                "        out[name] = ['ok']\n"
                "    except TypeError as error:\n"
                "        cause = error.__cause__\n"
                "        out[name] = [str(error), None if cause is None else str(cause)]\n"
                "    gc.collect()\n"
                "    out[name].append(rt.standin_live_handles() - before)\n"
                "print(json.dumps(out))\n") % (reads,)
        return support.fresh_outcomes(code, missing)

    def test_the_failed_tables(self):
        svg = BOUND[("formats.svg", "SvgRenderer")][0]
        renderer = BOUND[("", "Renderer")][0]
        renderers = BOUND[("", "Renderers")][0]
        null = BOUND[("colorizers", "NullColorizer")][0]
        raster = BOUND[("colorizers", "RasterColorizer")][0]
        measurement = BOUND[("", "Measurement")][0]
        cases = (
            # The owner's own table: no call, nothing made.
            ("%s::getsa_Bmp" % renderers, "r.Renderers.svg", [support.MISSING_FORMAT % (renderers, "getsa_Bmp"),
                                                                None, 0]),
            ("%s::btp_IsAssignable" % measurement, "r.Measurement.zero",
             [support.MISSING_FORMAT % (measurement, "btp_IsAssignable"), None, 0]),
            # The result class's own table: the handle .NET made is released.
            ("%s::btp_IsAssignable" % svg, "r.Renderers.svg",
             [support.MISSING_FORMAT % (svg, "btp_IsAssignable"), None, 0]),
            ("%s::btp_IsAssignable" % null, "r.colorizers.RasterColorizer.null",
             [support.MISSING_FORMAT % (null, "btp_IsAssignable"), None, 0]),
            # The result class's base: a referenced failure.
            ("%s::btp_IsAssignable" % renderer, "r.Renderers.png",
             ["one or more refereced type is not initialized", support.MISSING_FORMAT % (renderer, "btp_IsAssignable"),
              0]),
            ("%s::btp_IsAssignable" % raster, "r.colorizers.NullColorizer.instance",
             ["one or more refereced type is not initialized", support.MISSING_FORMAT % (raster, "btp_IsAssignable"),
              0]),
        )
        for missing, read, expected in cases:
            with self.subTest(missing=missing, read=read):
                got = self.probe(missing, [("read", read)])
                self.assertEqual(got["read"], expected)


# The TypeStatus of each class: its own table, then what it references;
# a referenced table's failure is chained under "one or more refereced type
# is not initialized".  Measurement references nothing.
STATUS_PROBES = """
import velmora.terrik as t
r = t.rendering
""" + support.CHILD_OUTCOMES + """
record("map", lambda: r.Map())
record("map_cast", lambda: r.Map._cast_to(None))
record("vector_map_layer", lambda: r.VectorMapLayer(None))
record("raster_map_layer", lambda: r.RasterMapLayer(None, None, True))
record("measurement", lambda: r.Measurement.pixels(1))
record("png", lambda: r.formats.png.PngRenderer._cast_to(None))
record("multi", lambda: r.colorizers.MultiBandColor())
record("band", lambda: r.colorizers.BandColor())
record("sld", lambda: r.sld.SldImportOptions())
print(json.dumps(outcomes))
"""
REFERENCED = "one or more refereced type is not initialized"


class FailedTableTest(unittest.TestCase):

    def test_own_and_referenced_failures(self):
        generic = "Velmora.Plexor.Generic.SiApi%s_10D4F22B"
        disposable = "Velmora.Plexor.Interop.SiApiDisposable"
        own = lambda interop, delegate: ["TypeError", support.MISSING_FORMAT % (interop, delegate), None]
        chained = lambda interop, delegate: ["TypeError", REFERENCED,
                                             ["TypeError", support.MISSING_FORMAT % (interop, delegate)]]
        map_layer = BOUND[("", "MapLayer")][0]
        cases = (
            (BOUND[("", "Map")][0], "get_BackgroundColor", own, ("map", "map_cast")),
            (generic % "CntReadOnlyList", "CountOf", chained, ("map", "map_cast")),
            (generic % "CntReadOnlyCollection", "SqLength", chained, ("map", "map_cast")),
            (generic % "Enumerable", "GetEnumerator", chained, ("map", "map_cast")),
            (map_layer, "set_Opacity", chained, ("vector_map_layer", "raster_map_layer")),
            (disposable, "btp_CastAs", chained, ("map", "map_cast", "vector_map_layer", "raster_map_layer")),
            (BOUND[("", "Measurement")][0], "getsa_Zero", own, ("measurement",)),
            (BOUND[("", "Renderer")][0], "call_001_Render", chained, ("png",)),
            (BOUND[("colorizers", "RasterColorizer")][0], "getsa_Null", chained, ("multi",)),
            (BOUND[("sld", "SldImportOptions")][0], "set_LoadInternetResources", own, ("sld",)),
        )
        for interop, delegate, expected, failing in cases:
            with self.subTest(delegate="%s::%s" % (interop, delegate)):
                probes = support.fresh_outcomes(STATUS_PROBES, "%s::%s" % (interop, delegate))
                for name, got in probes.items():
                    if name in failing:
                        self.assertEqual(got, expected(interop, delegate), name)
                    else:
                        self.assertEqual(got[0], "ok", (name, got))


STEPS = [
    (RENDERING + ":-1003", module_init_text(-1003, RENDERING)),
] + [(RENDERING + ":-1002@" + R + child, module_init_text(-1002, RENDERING, R + child))
     for child in CHILDREN] + [
    (RENDERING + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (RENDERING + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
] + [(RENDERING + ":-1015@" + R + name, type_init_text(-1015, R + name)) for name in CLASSES] + [
    (RENDERING + ":-1013", type_init_text(-1013, R + "CapStyle")),
] + [(RENDERING + ":-1013@" + R + name, type_init_text(-1013, R + name)) for name in ENUMERATIONS] + [
    (RENDERING + ":-1014", type_init_text(-1014, RENDERING, R + "CapStyle")),
] + [(RENDERING + ":-1014@" + R + name, type_init_text(-1014, RENDERING, R + name))
     for name in ENUMERATIONS + CLASSES] + [
    (RENDERING + ":-1017", type_init_text(-1017, R + "Map")),
    (RENDERING + ":-1018", type_init_text(-1018, R + "Map")),
] + [(RENDERING + ":%d@%s%s" % (code, R, name), type_init_text(code, R + name))
     for code in (-1017, -1018) for name in ("MapLayer", "RasterMapLayer", "VectorMapLayer")] + [
    (RENDERING + ":-1016", type_init_text(-1016, R + "Map")),
] + [(RENDERING + ":-1016@" + R + name, type_init_text(-1016, R + name)) for name in CLASSES] + [
] + [(RENDERING + ":-1021@" + R + name, type_init_text(-1021, R + name)) for name in CLASSES] + [
    (RENDERING + ":-1020@zero", type_init_text(-1020, R + "Measurement", "zero")),
] + [(RENDERING + ":-1020@" + name, type_init_text(-1020, R + "Renderers", name))
     for name in ("svg", "png", "jpeg", "bmp")] + [
    (RENDERING + ":-1022", module_init_text(-1022, RENDERING)),
    (RENDERING + ":-1022@__package__", module_init_text(-1022, RENDERING)),
    (RENDERING + ":-1022@__path__", module_init_text(-1022, RENDERING)),
]

COLORIZERS_MODULE = R + "colorizers"
C = COLORIZERS_MODULE + "."
STEPS += [
    (COLORIZERS_MODULE + ":-1003", module_init_text(-1003, COLORIZERS_MODULE)),
] + [(COLORIZERS_MODULE + ":-1015@" + C + name, type_init_text(-1015, C + name)) for name in COLORIZERS] + [
    (COLORIZERS_MODULE + ":-1015", type_init_text(-1015, C + "BandColor")),
] + [(COLORIZERS_MODULE + ":%d@%s%s" % (code, C, name), type_init_text(code, C + name))
     for code in (-1016, -1021) for name in COLORIZERS] + [
] + [(COLORIZERS_MODULE + ":-1014@" + C + name, type_init_text(-1014, COLORIZERS_MODULE, C + name))
     for name in COLORIZERS] + [
    (COLORIZERS_MODULE + ":-1020@instance", type_init_text(-1020, C + "NullColorizer", "instance")),
    (COLORIZERS_MODULE + ":-1020@null", type_init_text(-1020, C + "RasterColorizer", "null")),
    (COLORIZERS_MODULE + ":-1022", module_init_text(-1022, COLORIZERS_MODULE)),
]

SLD = R + "sld"
STEPS += [
    (SLD + ":-1003", module_init_text(-1003, SLD)),
    (SLD + ":-1015", type_init_text(-1015, SLD + ".SldImportOptions")),
    (SLD + ":-1016", type_init_text(-1016, SLD + ".SldImportOptions")),
    (SLD + ":-1021", type_init_text(-1021, SLD + ".SldImportOptions")),
    (SLD + ":-1014", type_init_text(-1014, SLD, SLD + ".SldImportOptions")),
    (SLD + ":-1022", module_init_text(-1022, SLD)),
]

FORMATS_PACKAGE = R + "formats"
STEPS += [
    (FORMATS_PACKAGE + ":-1003", module_init_text(-1003, FORMATS_PACKAGE)),
] + [(FORMATS_PACKAGE + ":-1002@%s.%s" % (FORMATS_PACKAGE, m), module_init_text(-1002, FORMATS_PACKAGE,
                                                                                FORMATS_PACKAGE + "." + m))
     for m, _ in FORMATS] + [
    (FORMATS_PACKAGE + ":-1022@__package__", module_init_text(-1022, FORMATS_PACKAGE)),
    (FORMATS_PACKAGE + ":-1022@__path__", module_init_text(-1022, FORMATS_PACKAGE)),
]
for module, cls in FORMATS:
    name = FORMATS_PACKAGE + "." + module
    STEPS += [
        (name + ":-1003", module_init_text(-1003, name)),
        (name + ":-1015", type_init_text(-1015, name + "." + cls)),
        (name + ":-1016", type_init_text(-1016, name + "." + cls)),
        (name + ":-1021", type_init_text(-1021, name + "." + cls)),
        (name + ":-1014", type_init_text(-1014, name, name + "." + cls)),
        (name + ":-1022", module_init_text(-1022, name)),
    ]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_step(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                self.assertEqual(support.import_with_failing_step(step),
                                 [ROOT_FAILURE, "ImportError", report, "True", "RuntimeError"])

    def test_the_other_classes_have_no_interface_sets(self):
        for code in ("-1017", "-1018"):
            for name in ("Measurement", "RasterMapResampling", "Renderer", "Renderers"):
                with self.subTest(code=code, name=name):
                    self.assertEqual(support.import_with_failing_step(
                        "%s:%s@%s%s" % (RENDERING, code, R, name)), ["imported"])


if __name__ == "__main__":
    unittest.main()
