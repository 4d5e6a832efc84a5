"""The classes of velmora.terrik.painting: the engines and their factories,
the painter's overloads and properties, the options with their nullable
view box and dash offset, pens and the stroke templates' static arrays,
brushes, the drawing adapter, shapes and placed characters, and the drawing
types of velmora.brisken crossing through their capsules."""
import unittest

import support
from support import calls_to, delegates_called, handle_of

terrik = None
painting = None
common = None
runtime = None
brisken = None
answers = None
C = None

NET = "Velmora.Terrik.Painting."
NS = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Painting."
ENGINE = NS + "PxrCs_PaintEng_035BB9A2"
SYSTEM_ENGINE = NS + "PxrCs_SystemDr_26033F13"
ENGINES = NS + "PxrCs_PaintEng_F0E0796A"
PAINTER = NS + "PxrCs_Painter_8A08F341"
STATE = NS + "PxrCs_PaintEng_840A922D"
SVG = NS + "PxrCs_SvgOptio_F52D2301"
PEN = NS + "PxrCs_PainterP_F1C8E9B7"
PEN_OPTIONS = NS + "PxrCs_PainterP_E19ECFEE"
TEMPLATES = NS + "PxrCs_StrokeTe_1055AB72"
SOLID = NS + "PxrCs_SolidPai_5107D5C4"
BRUSH = NS + "PxrCs_PainterB_4C870384"
ADAPTER = NS + "PxrCs_SystemDr_B53E01F7"
CHARACTER = NS + "PxrCs_PlacedCh_89AB50BB"
SHAPE = NS + "PxrCs_Polyline_CF07A56D"
LAYER = NS + "PxrCs_PaintLay_36B08374"


def setUpModule():
    global terrik, painting, common, runtime, brisken, answers, C
    terrik, _, _, runtime = support.package_modules()
    painting = terrik.painting
    common = terrik.common
    C = common.Coordinate
    import velmora.brisken
    brisken = velmora.brisken
    answers = support.Answers(runtime)


def engine(kind="svg"):
    """An engine from a factory (the stand-in's engine of the class the
    factory declares)."""
    factory = getattr(painting.PaintEngines, kind)
    options = painting.SvgOptions() if kind == "svg" else painting.PaintEngineOptions()
    answers.queue(NET + "PaintEngines", "call_000_" + kind.capitalize(), "object", NET + "PaintEngine")
    return factory(common.LocalFilePath("out." + kind), options)


def system_engine():
    """A SystemDrawingPaintEngine wrapper, as its own cast gives it."""
    answers.queue(NET + "PaintEngines", "call_000_Png", "object", NET + "SystemDrawingPaintEngine")
    made = painting.PaintEngines.png(common.LocalFilePath("out.png"), None)
    return painting.SystemDrawingPaintEngine._cast_as(made).value


class Base(support.HandleBalance):

    def setUp(self):
        runtime.standin_journal_clear()

    def tearDown(self):
        brisken._standin_fail_clear()
        super(Base, self).tearDown()


class EngineTest(Base):

    def test_factories_wrap_as_the_declared_engine(self):
        for kind, runtime_type in (("svg", "SystemDrawingPaintEngine"), ("png", "PaintEngine")):
            with self.subTest(kind=kind):
                answers.queue(NET + "PaintEngines", "call_000_" + kind.capitalize(), "object", NET + runtime_type)
                made = getattr(painting.PaintEngines, kind)(common.LocalFilePath("a"), None)
                self.assertIs(type(made), painting.PaintEngine)
                self.assertEqual(support.net_type(made), NET + runtime_type)

    def test_factory_arguments(self):
        self.assertIs(type(painting.PaintEngines.png(None, None)), painting.PaintEngine)
        self.assertEqual(calls_to(ENGINES), ["call_000_Png(0, 0)"])
        for call, text in ((lambda: painting.PaintEngines.png("a.png", None),
                            "can't build AbstractPathInternal value from 'str'"),
                           (lambda: painting.PaintEngines.svg(None, painting.PaintEngineOptions()),
                            "can't build SvgOptions value from 'velmora.terrik.painting.PaintEngineOptions'"),
                           (lambda: painting.PaintEngines.g_svg(None, painting.SvgOptions()),
                            "can't build SvgGeometryOptions value from 'velmora.terrik.painting.SvgOptions'")):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(str(caught.exception), text)

    def test_no_constructor(self):
        for cls in (painting.PaintEngine, painting.SystemDrawingPaintEngine, painting.PainterBrush,
                    painting.PaintLayerOptions, painting.PaintEngines, painting.SystemDrawingAdapter):
            with self.subTest(cls=cls.__name__), self.assertRaises(TypeError) as caught:
                cls()
            self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_a_with_block_disposes_and_passes_the_exception_on(self):
        made = engine()
        handle = handle_of(made)
        with self.assertRaises(KeyError):
            with made as entered:
                self.assertIs(entered, made)
                raise KeyError("inside")
        self.assertIn("Velmora.Plexor.Interop.ObjectHost::Dispose(%d)" % handle, support.journal())
        made.close()
        self.assertEqual(calls_to(ENGINE)[-1], "call_000_Close(%d)" % handle)

    def test_engine_members(self):
        made = engine()
        handle = handle_of(made)
        runtime.standin_journal_clear()
        made.draw_text(C(1.0, 2.0), None)
        made.draw_polyline([C(0.0, 0.0), C(1.0, 1.0)])
        made.draw_ellipse(C(0.0, 0.0), 1, 2.5)
        calls = calls_to(ENGINE)
        self.assertTrue(calls[0].startswith("call_000_DrawText(%d, {1," % handle), calls)
        # A None text is a null string: length -1.
        self.assertTrue(calls[0].endswith("null)"), calls)
        self.assertTrue(calls[1].startswith("call_000_DrawPolyline(%d, {2," % handle), calls)
        self.assertTrue(calls[2].endswith(", 1.000000, 2.500000)"), calls)
        self.assertIsNone(made.measure_text_characters("ab", None))
        # The list type of the code is defined with its first collection.
        generic = support.generic_runtime()
        generic.standin_free_handle(generic.standin_generic_new(b"C5531421", support.GENERIC_LIST))
        answers.queue(NET + "PaintEngine", "call_000_MeasureTextCharacters", "object",
                      "System.Collections.Generic.List`1[C5531421]")
        sizes = made.measure_text_characters("ab", None)
        self.assertEqual(type(sizes).__name__, "_ListWrapper_C5531421")
        sizes.append(common.Size())
        self.assertIs(type(sizes[0]), common.Size)
        self.assertIs(type(made.measure_text("ab", None)), common.Size)
        self.assertIsInstance(made.rounded_width, float)
        with self.assertRaises(AttributeError):
            made.rounded_width = 1.0

    def test_subclass_keywords_and_inherited_members(self):
        made = system_engine()
        self.assertIs(type(made), painting.SystemDrawingPaintEngine)
        handle = handle_of(made)
        runtime.standin_journal_clear()
        made.draw_image(image_path=None, width=1.0, height=2.0, opacity=0.5)
        self.assertEqual(calls_to(SYSTEM_ENGINE), ["call_000_DrawImage(%d, 0, 1.000000, 2.000000, 0.500000)" % handle])
        for call in (lambda: made.draw_image(stream=None, width=1.0, height=2.0, opacity=0.5),
                     lambda: made.draw_characters(path=[]),
                     lambda: made.measure_text(text="a", font=None)):
            with self.assertRaises(TypeError):
                call()
        made.draw_characters(text_path=[])
        made.measure_text(text="a", text_font=None)
        # Not its own members: found on the base, calling the base's delegates.
        runtime.standin_journal_clear()
        made.draw_rectangle(common.Rectangle())
        self.assertEqual(delegates_called(ENGINE), ["call_000_DrawRectangle"])
        self.assertEqual(delegates_called(SYSTEM_ENGINE), [])
        self.assertNotIn("draw_rectangle", vars(painting.SystemDrawingPaintEngine))
        self.assertIn("draw_image", vars(painting.SystemDrawingPaintEngine))
        # A subclass wrapper is taken where an engine is declared, unasked.
        runtime.standin_journal_clear()
        with painting.Painter(made):
            pass
        self.assertEqual(support.assignability_asked(), [])


class PainterTest(Base):

    def painter(self):
        return painting.Painter(engine())

    def test_overloads_in_order(self):
        p = self.painter()
        handle = handle_of(p)
        runtime.standin_journal_clear()
        p.rotate(30)
        p.rotate(0.5, 0.25)
        p.start_new_layer(0.5)
        p.start_new_layer(painting.PaintLayerOptions.by_default)
        p.translate(1, 2)
        p.translate(C(1.0, 2.0))
        self.assertEqual(delegates_called(PAINTER), [
            "call_000_Rotate", "call_001_Rotate", "call_001_StartNewLayer", "call_000_StartNewLayer",
            "call_001_Translate", "call_000_Translate"])
        self.assertEqual(calls_to(PAINTER)[4], "call_001_Translate(%d, 1.000000, 2.000000)" % handle)

    def test_no_overload_parses(self):
        p = self.painter()
        runtime.standin_journal_clear()
        for call in (lambda: p.rotate("a"), lambda: p.rotate(2.0, degrees=1.0),
                     lambda: p.start_new_layer(None, None)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(len(support.overload_messages(self, caught)), 2)
        self.assertEqual(calls_to(PAINTER), [])
        # A single overload raises the parser's own error, not a list.
        with self.assertRaises(TypeError) as caught:
            painting.Painter()
        self.assertIsInstance(caught.exception.args[0], str)
        with self.assertRaises(TypeError) as caught:
            painting.Painter(painting.PaintEngineOptions())
        self.assertEqual(str(caught.exception),
                         "can't build PaintEngine value from 'velmora.terrik.painting.PaintEngineOptions'")

    def test_properties_wrap_as_declared_and_refuse_deletion(self):
        p = self.painter()
        p.brush = painting.SolidPainterBrush(brisken.Color(0xFF00FF00), painting.BrushStyle.CROSS_HATCH)
        self.assertIs(type(p.brush), painting.PainterBrush)
        p.pen = painting.PainterPen()
        self.assertIs(type(p.pen), painting.PainterPen)
        runtime.standin_journal_clear()
        for name in ("pen", "brush", "font", "tranformation"):
            with self.subTest(name=name), self.assertRaises(TypeError):
                delattr(p, name)
        self.assertEqual(calls_to(PAINTER), [])
        self.assertTrue(hasattr(p, "tranformation"))
        self.assertFalse(hasattr(p, "transformation"))
        state = painting.PaintEngineState()
        self.assertIs(state.is_dirty, False)
        self.assertIs(state.is_transfromation_dirty, False)
        self.assertTrue(hasattr(state, "transformation"))
        with self.assertRaises(TypeError) as caught:
            p.pen = painting.PainterPenOptions()
        self.assertEqual(str(caught.exception),
                         "can't build PainterPen value from 'velmora.terrik.painting.PainterPenOptions'")

    def test_the_font_crosses_through_its_capsule(self):
        p = self.painter()
        font = brisken.Font.from_family("Serif", 9.0)
        p.font = font
        back = p.font
        self.assertIs(type(back), brisken.Font)
        self.assertNotEqual(back.handle, font.handle)
        p.font = None
        self.assertIsNone(p.font)
        with self.assertRaises(TypeError):
            p.font = painting.PainterPen()


class DrawingCapsuleTest(Base):
    """A refused slot-0 conversion calls nothing on the .NET side; a failing
    slot-1 builder fails the call and its handle is released (the class's
    handle balance checks that nothing leaks)."""

    def test_a_refused_conversion_calls_nothing(self):
        p = painting.Painter(engine())
        font = brisken.Font.from_family("Serif", 9.0)
        runtime.standin_journal_clear()
        with self.assertRaises(TypeError):
            p.measure_text("a", object())
        brisken._standin_fail("Font.0", "refuse")
        with self.assertRaises(TypeError) as caught:
            p.measure_text("a", font)
        self.assertIn("refused the value", str(caught.exception))
        brisken._standin_fail("Color.0", "refuse")
        with self.assertRaises(TypeError):
            painting.PainterPenOptions().color = brisken.Color(1)
        brisken._standin_fail("TextureBrush.0", "refuse")
        with self.assertRaises(TypeError):
            painting.SystemDrawingTextureBrush(None)
        self.assertEqual(calls_to(PAINTER), [])
        self.assertEqual(calls_to(PEN_OPTIONS), ["ctor_000_PainterPenOptions()"])

    def test_a_failing_builder_fails_the_call_and_leaks_nothing(self):
        p = painting.Painter(engine())
        p.font = brisken.Font.from_family("Serif", 9.0)
        texture = painting.SystemDrawingTextureBrush(brisken.TextureBrush(runtime.standin_new_object(b"System.Object")))
        brisken._standin_released()
        cases = [("Font.1", lambda: p.font),
                 ("TextureBrush.1", lambda: texture.brush),
                 ("Brush.1", lambda: painting.SystemDrawingAdapter.convert_brush(None)),
                 ("Pen.1", lambda: painting.SystemDrawingAdapter.convert_pen(None)),
                 ("GraphicsPath.1", lambda: painting.SystemDrawingAdapter.convert_shape(None)),
                 ("Matrix.1", lambda: painting.SystemDrawingAdapter.convert_transformation(None)),
                 ("StringFormat.1", lambda: painting.SystemDrawingAdapter.string_format)]
        for entry, call in cases:
            with self.subTest(entry=entry):
                self.assertIsNotNone(call())
                brisken._standin_released()
                brisken._standin_fail(entry, "error")
                with self.assertRaises(RuntimeError):
                    call()
                self.assertEqual(len(brisken._standin_released()), 1)
                brisken._standin_fail(entry, None)
        # The value kinds: a buffer the delegate filled, nothing to release.
        options = painting.PainterPenOptions()
        options.color = brisken.Color(0xFF000001)
        brisken._standin_fail("PointF.1", "error")
        brisken._standin_fail("Color.1", "error")
        for call in (lambda: painting.SystemDrawingAdapter.convert_coordinate(C(1.0, 2.0)), lambda: options.color):
            with self.assertRaises(RuntimeError):
                call()

    def test_a_font_of_the_drawing_module(self):
        font = brisken.Font.from_family(family="Serif", em_size=12)
        self.assertIs(type(font), brisken.Font)
        self.assertNotEqual(font.handle, 0)
        for args in (("Serif", 0.0), ("Serif", -1.0)):
            with self.assertRaises(ValueError):
                brisken.Font.from_family(*args)
        with self.assertRaises(TypeError):
            brisken.Font.from_family(None, 12.0)

    def test_the_adapter(self):
        adapter = painting.SystemDrawingAdapter
        point = adapter.convert_coordinate(C(1.0, 2.0))
        self.assertIs(type(point), brisken.PointF)
        with self.assertRaises(TypeError) as caught:
            adapter.convert_coordinate(None)
        self.assertEqual(str(caught.exception), "can't build Coordinate value from 'NoneType'")
        with self.assertRaises(TypeError) as caught:
            adapter.font_design_units_to_pixels(None, 2.5)
        self.assertEqual(str(caught.exception), "integer argument expected, got 'float'")
        with self.assertRaises(TypeError) as caught:
            adapter.convert_brush(painting.PainterPen())
        self.assertEqual(str(caught.exception),
                         "can't build SolidPainterBrush value from 'velmora.terrik.painting.PainterPen'")
        runtime.standin_journal_clear()
        adapter.measure_text(None, None, None)
        self.assertEqual(calls_to(ADAPTER), ["call_000_MeasureText(0, null, 0)"])
        self.assertIs(type(adapter.string_format), brisken.StringFormat)
        self.assertIs(type(painting.PaintingExtensions.customize_background_to_white(None)),
                      painting.PaintEngineOptions)


class OptionsTest(Base):

    def test_the_view_box(self):
        options = painting.SvgOptions()
        handle = handle_of(options)
        live = runtime.standin_live_handles()
        # No value: None, and the handle handed out with it released.
        for _ in range(3):
            self.assertIsNone(options.view_box)
        self.assertEqual(runtime.standin_live_handles(), live)
        runtime.standin_journal_clear()
        options.view_box = common.Rectangle(1.0, 2.0, 3.0, 4.0)
        got = options.view_box
        self.assertIs(type(got), common.Rectangle)
        self.assertEqual((got.x, got.width), (1.0, 3.0))
        options.view_box = None
        self.assertIsNone(options.view_box)
        calls = calls_to(SVG)
        self.assertTrue(calls[0].startswith("set_ViewBox(%d, 1, {1," % handle), calls)
        # No value, and a zeroed value record: kind 0 as well as a null handle.
        self.assertEqual(calls[2], "set_ViewBox(%d, 0, {0,0})" % handle)
        with self.assertRaises(TypeError) as caught:
            options.view_box = common.Coordinate(0.0, 0.0)
        self.assertEqual(str(caught.exception),
                         "can't build Rectangle value from 'velmora.terrik.common.Coordinate'")

    def test_a_wrapper_without_handle_reaches_dotnet_as_a_null_receiver(self):
        empty = painting.SvgOptions.__new__(painting.SvgOptions)
        for read in (lambda: empty.view_box, lambda: empty.width):
            with self.assertRaises(RuntimeError) as caught:
                read()
            self.assertTrue(str(caught.exception).startswith("Proxy error(System.NullReferenceException)"),
                            str(caught.exception))

    def test_string_and_number_properties(self):
        options = painting.SvgOptions()
        options.width = "10px"
        self.assertEqual(options.width, "10px")
        options.width = None
        with self.assertRaises(TypeError) as caught:
            options.width = 10
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        bitmap = painting.PaintEngineOptions()
        bitmap.width = 640
        self.assertEqual(bitmap.width, 640)
        with self.assertRaises(OverflowError):
            bitmap.width = 2 ** 31
        with self.assertRaises(TypeError):
            bitmap.width = "640"
        with self.assertRaises(TypeError):
            del bitmap.width
        with self.assertRaises(TypeError):
            painting.PaintEngineOptions(1)
        clone = bitmap.clone()
        self.assertIs(type(clone), painting.PaintEngineOptions)
        self.assertNotEqual(handle_of(clone), handle_of(bitmap))
        bitmap.background_color = brisken.Color(0xFF102030)
        self.assertEqual(bitmap.background_color, brisken.Color(0xFF102030))

    def test_layer_options(self):
        first, second = painting.PaintLayerOptions.by_default, painting.PaintLayerOptions.by_default
        self.assertIs(type(first), painting.PaintLayerOptions)
        self.assertIsNot(first, second)
        self.assertIs(type(first.with_scale(1, 2)), painting.PaintLayerOptions)
        with self.assertRaises(TypeError):
            first.clone(1)
        with self.assertRaises(TypeError):
            first.with_scale(1.0)
        runtime.standin_journal_clear()
        self.assertIs(first.nearly_equal(None), False)
        self.assertEqual(calls_to(LAYER), ["call_000_NearlyEqual(%d, 0)" % handle_of(first)])
        with self.assertRaises(AttributeError):
            first.opacity = 1.0


class PenTest(Base):

    def test_constructor_overloads(self):
        red = brisken.Color(0xFFFF0000)
        runtime.standin_journal_clear()
        painting.PainterPen()
        painting.PainterPen(red, 2, painting.PenStyle.DASH, painting.PenLineJoin.ROUND)
        painting.PainterPen(options=painting.PainterPenOptions())
        self.assertEqual(delegates_called(PEN), ["ctor_000_PainterPen", "ctor_001_PainterPen", "ctor_002_PainterPen"])
        self.assertEqual(calls_to(PEN)[1], "ctor_001_PainterPen(ptr, 2.000000, 2, 1)")
        with self.assertRaises(TypeError) as caught:
            painting.PainterPen(red, 2, 2, painting.PenLineJoin.ROUND)
        messages = support.overload_messages(self, caught)
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[1], "can't build PenStyle value from 'int'")

    def test_a_kept_error_is_normalised_before_its_text_is_taken(self):
        # The Color converter leaves an OSError as its bare argument tuple:
        # only the normalised error gives the "[Errno 5] ..." text.
        for mode, text in (("error", "velmora.brisken.Color converter failed (forced by _standin_fail)"),
                           ("bare", "[Errno 5] velmora.brisken.Color converter failed (forced by _standin_fail)")):
            with self.subTest(mode=mode):
                brisken._standin_fail("Color.0", mode)
                with self.assertRaises(TypeError) as caught:
                    painting.PainterPen(brisken.Color(1), 2.0, painting.PenStyle.DASH, painting.PenLineJoin.ROUND)
                messages = support.overload_messages(self, caught)
                self.assertEqual(len(messages), 3)
                self.assertEqual(messages[1], text)
                # A single overload raises the converter's own error.
                with self.assertRaises(OSError if mode == "bare" else RuntimeError) as raised:
                    painting.PainterPenOptions().color = brisken.Color(1)
                self.assertEqual(str(raised.exception), text)

    def test_pen_properties(self):
        pen = painting.PainterPen(brisken.Color(0xFF00FF00), 1.5, painting.PenStyle.DOT, painting.PenLineJoin.BEVEL)
        self.assertEqual(pen.color, brisken.Color(0xFF00FF00))
        self.assertIs(pen.style, painting.PenStyle.DOT)
        self.assertIs(pen.line_join, painting.PenLineJoin.BEVEL)
        self.assertIs(pen.cap_style, painting.PenCapStyle.BUTT)
        self.assertIsNone(pen.dash_pattern)
        self.assertIsInstance(pen.dash_offset, float)
        # Read-only: the interpreter refuses assignment and deletion alike.
        with self.assertRaises(AttributeError):
            pen.width = 2.0
        with self.assertRaises(AttributeError):
            del pen.width
        answers.queue(NET + "PainterPen", "get_Style", "int", 7)
        with self.assertRaises(ValueError):
            pen.style
        runtime.standin_journal_clear()
        self.assertIs(pen.equals(None), False)
        self.assertEqual(calls_to(PEN), ["call_000_Equals(%d, 0)" % handle_of(pen)])
        self.assertIs(type(painting.PainterPen.no_pen), painting.PainterPen)
        answers.queue(NET + "PainterPen", "getsa_NoPen", "object", NET + "PainterPen")
        self.assertIs(type(pen.no_pen), painting.PainterPen)

    def test_pen_options(self):
        options = painting.PainterPenOptions()
        with self.assertRaises(TypeError) as caught:
            options.style = 3
        self.assertEqual(str(caught.exception), "can't build PenStyle value from 'int'")
        options.style = painting.PenStyle.DOT
        self.assertIs(options.style, painting.PenStyle.DOT)
        self.assertIsNone(options.dash_offset)
        options.dash_offset = 1.5
        self.assertEqual(options.dash_offset, 1.5)
        options.dash_offset = None
        self.assertIsNone(options.dash_offset)
        pattern = [2.0, 1.0]
        handle = handle_of(options)
        runtime.standin_journal_clear()
        options.dash_pattern = pattern
        self.assertTrue(calls_to(PEN_OPTIONS)[0].startswith("set_DashPattern(%d, {2," % handle))
        # The numbers read are kept, not the list.
        self.assertIsNot(options.dash_pattern, pattern)
        self.assertEqual(list(options.dash_pattern), pattern)
        with self.assertRaises(TypeError) as caught:
            options.dash_pattern = 5
        self.assertEqual(str(caught.exception), "can't build IEnumerable value from 'int'")
        for name in ("color", "width", "style", "dash_pattern", "dash_offset"):
            with self.subTest(name=name), self.assertRaises(TypeError):
                delattr(options, name)


class StrokeTemplatesTest(Base):

    def test_the_multiplier_arrays(self):
        templates = painting.StrokeTemplates
        dash = templates.DASH_MULTIPLIERS
        self.assertEqual(type(dash).__name__, "_ArrayWrapper_1BA766B5")
        self.assertEqual(list(dash), [3.0, 1.0])
        self.assertEqual([len(templates.DOT_MULTIPLIERS), len(templates.DASH_DOT_MULTIPLIERS),
                          len(templates.DASH_DOT_DOT_MULTIPLIERS)], [2, 4, 6])
        # The library's own array: a write through one wrapper shows in the
        # next read.
        dash[0] = 4.0
        try:
            self.assertEqual(templates.DASH_MULTIPLIERS[0], 4.0)
        finally:
            dash[0] = 3.0
        with self.assertRaises(ValueError):
            del dash[0]

    def test_is_equal_pattern_over_a_double_and_a_float32_array(self):
        templates = painting.StrokeTemplates
        dash = templates.DASH_MULTIPLIERS
        for multipliers, pattern, expected in (
                (dash, [3.0, 1.0], True), (dash, (3, 1), True), (dash, [2.0, 2.0], False),
                ([0.1, 0.2], [0.1, 0.2], True), ([1.0], [], False), (None, None, True)):
            with self.subTest(multipliers=multipliers, pattern=pattern):
                self.assertIs(templates.is_equal_pattern(multipliers, pattern), expected)
        for bad in ({}, 5):
            with self.assertRaises(TypeError) as caught:
                templates.is_equal_pattern(dash, bad)
            self.assertEqual(str(caught.exception), "can't build Array value from '%s'" % type(bad).__name__)
        # An element that is no number: the item callback's error fails the call.
        with self.assertRaises(TypeError) as caught:
            templates.is_equal_pattern(dash, [3.0, "x"])
        self.assertEqual(str(caught.exception), "numeric argument expected, got 'str'")


class BrushTest(Base):

    def test_brushes(self):
        solid = painting.SolidPainterBrush()
        runtime.standin_journal_clear()
        self.assertIs(solid.equals(base_other=None), False)
        self.assertEqual(calls_to(SOLID), ["call_000_Equals(%d, 0)" % handle_of(solid)])
        with self.assertRaises(TypeError):
            solid.equals(other=None)
        with self.assertRaises(TypeError) as caught:
            painting.SolidPainterBrush(brisken.Color(1), 4)
        self.assertEqual(support.overload_messages(self, caught)[1], "can't build BrushStyle value from 'int'")
        hatch = painting.SolidPainterBrush(brisken.Color(0xFF0000FF), painting.BrushStyle.CROSS_HATCH)
        self.assertIs(hatch.style, painting.BrushStyle.CROSS_HATCH)
        self.assertEqual(hatch.color.argb, 0xFF0000FF)
        self.assertIsInstance(hatch.get_hash_code(), int)
        self.assertIs(type(painting.SolidPainterBrush.no_brush), painting.SolidPainterBrush)
        self.assertIsNot(painting.SolidPainterBrush.no_brush, hatch.no_brush)
        svg = painting.SvgTextureBrush(None)
        self.assertEqual(svg.url_pattern_id, "")
        with self.assertRaises(TypeError) as caught:
            painting.SvgTextureBrush(url_pattern_id=5)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        texture = painting.SystemDrawingTextureBrush(brisken.TextureBrush(0))
        self.assertIsNone(texture.brush)
        with self.assertRaises(AttributeError):
            hatch.style = painting.BrushStyle.SOLID


class ShapesTest(Base):

    def test_shapes_and_characters(self):
        shape = painting.PolylinesShape()
        shape.add_polyline((C(float(i), 0.0) for i in range(3)))
        shape.add_polyline(None)
        with self.assertRaises(TypeError) as caught:
            shape.add_polyline(5)
        self.assertEqual(str(caught.exception), "can't build IEnumerable value from 'int'")
        with self.assertRaises(TypeError) as caught:
            shape.add_rectangle(None)
        self.assertEqual(str(caught.exception), "can't build Rectangle value from 'NoneType'")
        with self.assertRaises(TypeError):
            painting.PolylinesShape(1)
        self.assertIsNone(shape.polylines)
        character = painting.PlacedCharacter()
        character.symbol = "x"
        self.assertEqual(character.symbol, "x")
        for bad in ("xy", "", "\U0001F600"):
            with self.assertRaises(TypeError) as caught:
                character.symbol = bad
            self.assertEqual(str(caught.exception), "string must contain one UTF-16 code unit")
        with self.assertRaises(TypeError):
            character.bottom_left = None
        with self.assertRaises(TypeError):
            del character.rotate
        # A list of placed characters reaches .NET as itself.
        p = painting.Painter(engine())
        runtime.standin_journal_clear()
        p.draw_characters([character])
        self.assertTrue(calls_to(PAINTER)[0].startswith("call_000_DrawCharacters(%d, {2," % handle_of(p)))


class CollectionResultTest(Base):
    """The collection results as the catalogue's wrappers of their codes:
    a shape's polylines (a read-only list of read-only lists), a pen's dash
    pattern (a read-only list) and its options' (an enumerable)."""

    def setUp(self):
        super(CollectionResultTest, self).setUp()
        import ctypes
        self.generic = support.generic_runtime()
        support.declare(self.generic, (("standin_set_property_object", None,
                                        [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64]),))

    def fill(self, wrapper, name, code, shape, numbers=(), inner=()):
        handle = self.generic.standin_generic_new(code, shape)
        for number in numbers:
            self.generic.standin_generic_add_double(handle, number)
        for collection in inner:
            self.generic.standin_generic_add_collection(handle, collection)
        self.generic.standin_set_property_object(handle_of(wrapper), name, handle)
        self.generic.standin_free_handle(handle)

    def test_the_polylines_of_a_shape(self):
        shape = painting.PolylinesShape()
        ring = self.generic.standin_generic_new(b"62BB5C86", support.GENERIC_ARRAY)
        self.fill(shape, b"Polylines", b"6A7336E5", support.GENERIC_READONLY_LIST, inner=[ring, ring])
        self.generic.standin_free_handle(ring)
        lines = shape.polylines
        self.assertEqual(type(lines).__name__, "_IReadOnlyListWrapper_6A7336E5")
        self.assertEqual(len(lines), 2)
        self.assertEqual(type(lines[0]).__name__, "_IReadOnlyListWrapper_62BB5C86")
        self.assertEqual(len(lines[1]), 0)
        with self.assertRaises(TypeError):
            lines[0] = lines[1]
        self.assertFalse(hasattr(lines, "append"))
        del lines

    def test_the_dash_patterns(self):
        pen = painting.PainterPen()
        self.fill(pen, b"DashPattern", b"1BA766B5", support.GENERIC_READONLY_LIST, numbers=[2.0, 0.5])
        pattern = pen.dash_pattern
        self.assertEqual(type(pattern).__name__, "_IReadOnlyListWrapper_1BA766B5")
        self.assertEqual(list(pattern), [2.0, 0.5])
        options = painting.PainterPenOptions()
        self.fill(options, b"DashPattern", b"1BA766B5", support.GENERIC_ENUMERABLE, numbers=[1.0])
        iterable = options.dash_pattern
        self.assertEqual(type(iterable).__name__, "_IterableWrapper_1BA766B5")
        self.assertEqual(list(iterable), [1.0])
        # A .NET enumerable given back goes as its handle (kind 0).
        runtime.standin_journal_clear()
        options.dash_pattern = iterable
        self.assertTrue(calls_to(PEN_OPTIONS)[0].startswith("set_DashPattern(%d, {0," % handle_of(options)))
        del pattern, iterable


class EnumerationTest(unittest.TestCase):

    def test_deleting_an_enumeration_leaves_no_dangling_class(self):
        # The converter and the getters keep the class alive after the
        # module's attribute goes.
        code = """
            import gc
            import velmora.terrik as t
            p = t.painting
            options = p.PainterPenOptions()
            options.style = p.PenStyle.DOT
            name = p.PenStyle.__qualname__
            del p.PenStyle
            gc.collect()
            got = options.style
            print(type(got).__name__, got.name, type(got).__module__)
            try:
                options.style = 3
            except TypeError as error:
                print(error)
            """
        result = support.run_fresh(code)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(),
                         ["PenStyle DOT velmora.terrik.painting", "can't build PenStyle value from 'int'"])

    def test_casting_members(self):
        PenStyle = painting.PenStyle
        self.assertEqual(PenStyle._cast_to(object()).status, 0)
        self.assertIs(PenStyle._is_assignable(None), False)
        self.assertEqual(PenStyle._cast_as(None).status, 0)
        self.assertEqual(PenStyle.DASH._cast_from(5).status, 0)
        from velmora import mirrant
        self.assertIsInstance(PenStyle._type_of(), mirrant.Type)
        self.assertIsInstance(PenStyle.DASH.get_type(), mirrant.Type)
        self.assertIsInstance(PenStyle.DASH._as_uni_enum(), mirrant.Enum)


class StaticClassTest(support.StaticClassChecks, unittest.TestCase):
    module = "velmora.terrik.painting"
    classes = {"PaintEngines": ENGINES, "PaintingExtensions": NS + "PxrCs_Painting_8F94E3D5",
               "SystemDrawingAdapter": ADAPTER}

    def other_wrapper(self):
        return painting.PaintEngineOptions()


if __name__ == "__main__":
    unittest.main()
