"""A walk through painting: an SVG paint engine opened by PaintEngines with
its options, a painter over it with a pen, a brush and a font of the
drawing module velmora.brisken, shapes, text and placed characters drawn,
a layer started, the painting primitives converted to drawing types, and
the stroke templates' dash multipliers compared with a pattern.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/painting.py

The stand-in platform holds and returns what it is given; nothing is
painted or measured: the engine writes no file, a measured text has the
size of an empty one, and the painter's rounded size is zero.
"""
from velmora import brisken
import velmora.terrik as terrik

common = terrik.common
painting = terrik.painting
C = common.Coordinate


def colour(value):
    return "none" if value is None else "0x%08X" % value.argb


def paint():
    options = painting.SvgOptions()
    options.width = "200px"
    options.height = "100px"
    options.background_color = brisken.Color(0xFFFFFFFF)
    print("svg options: %s x %s, background %s, view box %s" % (
        options.width, options.height, colour(options.background_color), options.view_box))
    options.view_box = common.Rectangle(0.0, 0.0, 200.0, 100.0)
    box = options.view_box
    print("view box set: %g %g %g %g" % (box.x, box.y, box.width, box.height))

    with painting.PaintEngines.svg(common.LocalFilePath("map.svg"), options) as engine:
        print("engine: %s" % type(engine).__name__)
        with painting.Painter(engine) as painter:
            pen = painting.PainterPen(brisken.Color(0xFF0000FF), 2, painting.PenStyle.DASH,
                                      painting.PenLineJoin.ROUND)
            painter.pen = pen
            painter.brush = painting.SolidPainterBrush(brisken.Color(0x8000FF00), painting.BrushStyle.CROSS_HATCH)
            font = brisken.Font.from_family("Serif", 10.0)
            painter.font = font
            print("painter: pen %s, brush read back as %s, font %s" % (
                type(painter.pen).__name__, type(painter.brush).__name__, type(painter.font).__name__))

            painter.start_new_layer(0.5)
            painter.translate(10, 20)
            painter.rotate(30.0)
            painter.draw_line(C(0.0, 0.0), C(50.0, 0.0))
            painter.draw_rectangle(common.Rectangle(5.0, 5.0, 40.0, 20.0))
            painter.draw_polyline([C(0.0, 0.0), C(10.0, 10.0), C(20.0, 0.0)])
            shape = painting.PolylinesShape()
            shape.add_rectangle(common.Rectangle(0.0, 0.0, 10.0, 10.0))
            shape.add_polyline((C(float(i), float(i * i)) for i in range(4)))
            painter.draw_shape(shape)
            painter.draw_text(C(5.0, 90.0), "Velmora")
            characters = []
            for i, symbol in enumerate("map"):
                character = painting.PlacedCharacter()
                character.symbol = symbol
                character.bottom_left = C(100.0 + 8 * i, 50.0)
                character.rotate = 15.0 * i
                characters.append(character)
            painter.draw_characters(characters)
            print("drawn: a line, a rectangle, a polyline, a shape, a text and %d characters" % len(characters))

            size = painter.measure_text("Velmora", font)
            sizes = painter.measure_text_characters("map", font)
            print("measured: %g x %g; per character: %s" % (
                size.width, size.height, "none measured" if sizes is None else "%d sizes" % len(sizes)))
            print("rounded size: %g x %g" % (painter.rounded_width, painter.rounded_height))
            try:
                painter.rotate("a")
            except TypeError as error:
                print("rotate('a'): %d overloads refused" % len(error.args[0]))
        print("painter disposed at the end of its block")

    # The painting primitives as drawing types.
    adapter = painting.SystemDrawingAdapter
    print("as drawing types: %s, %s, %s, %s" % (
        type(adapter.convert_brush(painting.SolidPainterBrush())).__name__,
        type(adapter.convert_pen(pen)).__name__,
        type(adapter.convert_shape(shape)).__name__,
        type(adapter.convert_coordinate(C(1.5, 2.5))).__name__))
    print("string format: %s" % type(adapter.string_format).__name__)

    # The dash multipliers of the dashed style against a pattern.
    templates = painting.StrokeTemplates
    dash = templates.DASH_MULTIPLIERS
    print("dash multipliers: %s" % list(dash))
    print("equal to [3, 1]: %s; to [2, 2]: %s" % (
        templates.is_equal_pattern(dash, [3.0, 1.0]), templates.is_equal_pattern(dash, [2.0, 2.0])))


def main():
    paint()


if __name__ == "__main__":
    main()
