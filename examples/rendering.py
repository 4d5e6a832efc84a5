"""Map rendering: a map of a vector layer of roads, styled and labelled,
its layers listed and indexed, rendered to a PNG file through the renderer
of Renderers.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/rendering.py

(The stand-in draws nothing: a map holds the layers it is given and render
records its arguments, so no image file is written.)
"""
import os
import tempfile

import velmora.terrik as terrik
from velmora.terrik import FeatureAttribute, AttributeDataType, VectorLayer

rendering = terrik.rendering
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


def main():
    roads = write_roads("/data/roads.shp")
    print("a layer of %d roads" % roads.count)

    # A map of 800 by 600 pixels with a padding of 5 millimetres.
    with rendering.Map(Measurement(800, Unit.PIXELS), Measurement(600, Unit.PIXELS)) as m:
        m.padding = Measurement(5, Unit.MILLIMETERS)
        m.resolution = 96
        print("map of %s by %s, padding %s, %g dpi" % (show(m.width), show(m.height), show(m.padding),
                                                    m.resolution))

        # The roads with a symbolizer, kept open; then a ready layer of the
        # same roads.
        m.add(roads, None, False)
        m.add(map_layer=rendering.VectorMapLayer(roads))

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
