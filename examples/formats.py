"""Vector file formats: take the KML driver from Drivers, tune its options,
write a small layer of trails through it and open it again, walk and index
its features, read it as a KML layer, and build a KML style with a line
colour and the item icons of a list style.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/formats.py

(The stand-in keeps the layers it is given in memory: nothing is written to
disk, and a path opens what was created at it in this process.)
"""
import velmora.terrik as terrik
from velmora import brisken
from velmora.terrik import AttributeDataType, AutoIds, FeatureAttribute

kml = terrik.formats.kml
styles = kml.styles
Point = terrik.geometries.Point

TRAILS = [
    # name, length in kilometres, x, y of the trail head
    ("Ridge Walk", 12.5, 10.5, 47.25),
    ("Lake Loop", 4.0, 10.9, 47.4),
    ("Old Mill Path", 7.25, 11.2, 47.1),
]


def kml_options():
    options = kml.KmlOptions()
    options.document_id = "trails"
    options.symbol_to_replace_invalid_chars = "_"
    options.auto_id = AutoIds.NUMBER
    options.altitude_mode = kml.AltitudeModes.CLAMP_TO_GROUND
    print("options: document %r, invalid chars become %r, ids %s, altitude %s" % (
        options.document_id, options.symbol_to_replace_invalid_chars, options.auto_id.name,
        options.altitude_mode.name))
    return options


def trail_style():
    line = styles.KmlLineStyle()
    line.color = brisken.Color.from_argb(255, 200, 30, 30)
    line.width = 2.5
    icons = []
    for state, href in ((styles.KmlItemIconStates.OPEN, "icons/open.png"),
                        (styles.KmlItemIconStates.CLOSED, "icons/closed.png")):
        icon = styles.KmlItemIcon()
        icon.state = state
        icon.href = href
        icons.append(icon)
    listing = styles.KmlListStyle()
    listing.item_type = styles.KmlItemTypes.CHECK
    listing.item_icons = icons
    style = styles.KmlFeatureStyle()
    style.line = line
    style.list = listing
    colour = style.line.color
    print("style: line %.1f wide in (a=%d, r=%d, g=%d, b=%d), list %s with icons %s" % (
        style.line.width, colour.a, colour.r, colour.g, colour.b, style.list.item_type.name,
        ", ".join("%s=%s" % (icon.state.name, icon.href) for icon in style.list.item_icons)))
    return style


def write_trails(driver, path, options, style):
    with driver.create_layer(path, options) as layer:
        layer.attributes.add(FeatureAttribute("name", AttributeDataType.STRING))
        layer.attributes.add(FeatureAttribute("length", AttributeDataType.DOUBLE))
        for name, length, x, y in TRAILS:
            feature = layer.construct_feature()
            feature.set_value("name", name)
            feature.set_value("length", length)
            feature.geometry = Point(x, y)
            layer.add(feature, style)
        print("wrote %d trails to %s" % (layer.count, path.location))


def main():
    driver = terrik.Drivers.kml
    print("driver: %s of %s" % (type(driver).__name__, type(driver).__module__))
    options = kml_options()
    style = trail_style()
    path = terrik.AbstractPath.from_local_path("/data/trails.kml")
    write_trails(driver, path, options, style)

    # Any driver's options with an AbstractPath: the overload that takes
    # DriverOptions comes first and takes the KML options too.
    with driver.open_layer(path, options) as trails:
        print("opened %s as %s: %d features" % (path.location, type(trails).__name__, trails.count))
        for feature in trails:
            point = feature.geometry
            print("  %-14s %5.2f km  from (%.2f, %.2f)" % (
                feature.get_value("name"), feature.get_value("length"), point.x, point.y))
        print("the second:", trails[1].get_value("name"))
        print("the first two:", [f.get_value("name") for f in trails[0:2]])

    with driver.open_as_kml_layer(path, options) as document:
        print("as %s: %s" % (type(document).__name__, [f.get_value("name") for f in document]))


if __name__ == "__main__":
    main()
