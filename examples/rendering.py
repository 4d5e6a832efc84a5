"""Map rendering: a map of a vector layer of roads, styled with a fill, a
line and a marker symbolizer and labelled by a rule-based labeling, its
layers listed and indexed, rendered to a PNG file through the renderer of
Renderers.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/rendering.py

(The stand-in draws nothing: a map holds the layers it is given and render
records its arguments, so no image file is written.)
"""
import os
import tempfile

import velmora.brisken as brisken
import velmora.terrik as terrik
from velmora.terrik import FeatureAttribute, AttributeDataType, VectorLayer

rendering = terrik.rendering
symbolizers = rendering.symbolizers
labelings = rendering.labelings
Measurement = rendering.Measurement
Unit = rendering.Unit
LineString = terrik.geometries.LineString
Point = terrik.geometries.Point

ROADS = [
    ("North Road", [(0.0, 0.0), (4.0, 3.0)]),
    ("Mill Lane", [(1.0, 5.0), (6.0, 5.5), (7.0, 9.0)]),
]


def write_roads(path):
    layer = VectorLayer.create(path, None)
    layer.attributes.add(FeatureAttribute("name", AttributeDataType.STRING))
    for name, points in ROADS:
        feature = layer.construct_feature()
        feature.set_value("name", name)
        line = LineString()
        for x, y in points:
            line.add_point(Point(x, y))
        feature.geometry = line
        layer.add(feature)
    return layer


def show(measurement):
    return "%g %s" % (measurement.value, measurement.unit.name.lower())


def road_style():
    """A fill, a line and a marker, drawn one over the other."""
    fill = symbolizers.SimpleFill()
    fill.fill_color = brisken.Color.from_argb(255, 230, 220, 200)
    line = symbolizers.SimpleLine()
    line.color = brisken.Color.from_argb(255, 90, 90, 90)
    line.width = Measurement(1.5, Unit.POINTS)
    line.dash_pattern = [Measurement(4, Unit.POINTS), Measurement(2, Unit.POINTS)]
    marker = symbolizers.SimpleMarker()
    marker.size = Measurement(3, Unit.MILLIMETERS)
    style = symbolizers.LayeredSymbolizer()
    for symbolizer in (fill, line, marker):
        style.add(symbolizer)
    print("a layered symbolizer of %d: line %s wide, dashes %s, marker %s" % (
        len(style), show(line.width), " ".join(show(d) for d in line.dash_pattern), show(marker.size)))
    return style


def road_names():
    """The roads' names for every road: one else rule."""
    names = labelings.SimpleLabeling("name")
    names.font_size = Measurement(9, Unit.POINTS)
    rules = labelings.RuleBasedLabeling()
    rules.add(labelings.LabelingRule.create_else_rule(names))
    print("a rule-based labeling of %d rule: %s" % (len(rules), type(rules[0]).__name__))
    return rules


def main():
    roads = write_roads("/data/roads.shp")
    print("a layer of %d roads" % roads.count)

    # A map of 800 by 600 pixels with a padding of 5 millimetres.
    with rendering.Map(Measurement(800, Unit.PIXELS), Measurement(600, Unit.PIXELS)) as m:
        m.padding = Measurement(5, Unit.MILLIMETERS)
        m.resolution = 96
        print("map of %s by %s, padding %s, %g dpi" % (show(m.width), show(m.height), show(m.padding),
                                                    m.resolution))

        # The roads styled and labelled, not kept open; then a ready layer
        # of the same roads with the style alone.
        style = road_style()
        m.add(roads, style, road_names(), False)
        m.add(map_layer=rendering.VectorMapLayer(roads, style))

        # The map is a read-only list of its layers.
        print("%d layers:" % len(m))
        for index, layer in enumerate(m):
            print("  %d: %s" % (index, type(layer).__name__))
        first = rendering.VectorMapLayer._cast_to(m[0]).value
        print("the first as a %s, the last is in the map: %s" % (type(first).__name__, m[-1] in m))
        try:
            m[len(m)]
        except IndexError as error:
            print("m[%d] raises IndexError: %s" % (len(m), error))

        png = rendering.Renderers.png
        target = os.path.join(tempfile.gettempdir(), "velmora-roads.png")
        m.render(target, png)
        print("rendered through %s to %s: written %s" % (type(png).__name__, os.path.basename(target),
                                                       os.path.exists(target)))
    print("disposed at the end of the block")


if __name__ == "__main__":
    main()
