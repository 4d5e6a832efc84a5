"""A walk through painting and labeling: an SVG paint engine opened by
PaintEngines with its options, a painter over it with a pen, a brush and a
font of the drawing module velmora.brisken, shapes, text and placed
characters drawn, a layer started, the painting primitives converted to
drawing types, and the stroke templates' dash multipliers compared with a
pattern; then labels with their candidate positions handed to a
LabelsPlacer and placed, a placed label kept in a LabelsIndex, the
rotated rectangles of positions and symbols, and a line measured with its
segments and an along-line placer over it.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/painting.py

The stand-in platform holds and returns what it is given; nothing is
painted or measured: the engine writes no file, a measured text has the
size of an empty one, and the painter's rounded size is zero; the placer
places no label and the measured line has no length.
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


def label():
    labeling = terrik.labeling
    line = labeling.line

    # Two candidate positions of one label: rotated rectangles with a cost.
    above = labeling.SimpleLabelPosition(common.Rectangle(10.0, 10.0, 40.0, 12.0), 0.0, 1.0)
    below = labeling.SimpleLabelPosition(common.Rectangle(10.0, 30.0, 40.0, 12.0), 15.0, 2.0)
    label = labeling.Label("Velmora", None, [above, below], 2)
    print("label %r, priority %d, costs %g and %g" % (label.text, label.priority, above.cost, below.cost))

    placer = labeling.LabelsPlacer(0, 0, 200, 100)
    placer.add_label_to_place(label)
    placer.add_label_to_place("Terrik", None, (below,))
    placed = placer.place_labels()
    print("placed: %s" % ("none (the stand-in places no label)" if placed is None else len(list(placed))))

    chosen = labeling.PlacedLabel(label, 1)
    index = labeling.LabelsIndex()
    index.add_label(chosen)
    print("placed label of %r, kept in an index; a position at the second overlaps: %s" % (
        chosen.label.text, index.has_intersections(below)))
    print("the positions intersect: %s" % labeling.LabelPositionIntersector.intersects(above, below))

    # Rotated rectangles: a value type, and the boxes of single symbols.
    box = labeling.Tetragon(10, 10, 40, 12, 0.5)
    print("tetragon angle %g, intersects a default one: %s" % (box.angle, box.intersects(labeling.Tetragon())))
    symbols = [line.SymbolTetragon(10.0 + 8 * i, 50.0, 8.0, 12.0, 0.0, i) for i in range(3)]
    compound = line.CompoundLabelPosition(symbols, 1.5)
    print("a compound position of %d symbols is a label position: %s" % (
        len(symbols), isinstance(compound, labeling.LabelPosition)))

    # A line measured along its length, with its segments.
    points = [C(0.0, 0.0), C(30.0, 40.0), C(60.0, 40.0)]
    measured = line.MeasuredLine(points)
    segments = [line.MeasuredLineSegment(measured, i, i + 1) for i in range(len(points) - 1)]
    print("measured line: total %g, closed %s; %d segments of lengths %s" % (
        measured.total_line_length, measured.is_closed, len(segments), [s.length for s in segments]))
    print("angle of the first segment: %g" % line.LineGeometryUtils.angle(points[1], points[0]))

    # A placer along the line proposes candidates for a list of label
    # positions: a Python list goes to .NET as the list itself, whose items
    # it reads (whether it writes candidates back is the library's affair;
    # the stand-in adds none).  An item that is no label position fails.
    context = line.LinePlacerContext()
    context.label_width = 40
    context.label_height = 12
    along = line.CurvedLinePlacer(context, [8.0, 9.5, 7.0])
    candidates = [above]
    along.accumulate_candidates(candidates, points)
    print("candidates after the curved placer: %d" % len(candidates))
    try:
        along.accumulate_candidates([above, 5], points)
    except TypeError as error:
        print("a candidate that is no position: %s" % error)
    print("curved placer over a label %g wide" % context.label_width)


def main():
    paint()
    label()


if __name__ == "__main__":
    main()
