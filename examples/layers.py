"""Vector layers: write a small layer of towns, open it again through a
driver, walk its features, read their attributes and geometries, and pick
features out with the attribute filters.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/layers.py

(The stand-in keeps the layers it is given in memory: nothing is written to
disk, and a path opens what was created or saved at it in this process.)
"""
import velmora.terrik as terrik
from velmora.terrik import AttributeDataType, FeatureAttribute, VectorLayer

Point = terrik.geometries.Point

TOWNS = [
    # name, population, area in square kilometres (None: not surveyed), x, y
    ("Arlen", 1200, 4.5, 10.5, 47.25),
    ("Brisk", 56000, 20.25, 11.0, 47.5),
    ("Coldwater", 800, None, 10.75, 46.9),
    ("Dunmore", 56000, 9.0, 12.1, 48.0),
    ("Elm", 15, 0.5, 9.8, 47.1),
]


def driver():
    """The file driver of the towns' format, or None (the layer's own
    driver) while the shapefile module's driver class is not bound."""
    try:
        return terrik.Drivers.shapefile
    except (AttributeError, NotImplementedError):
        return None


def write_towns(path, file_driver):
    with VectorLayer.create(path, file_driver) as layer:
        schema = layer.attributes
        schema.add(FeatureAttribute("name", AttributeDataType.STRING))
        schema.add(FeatureAttribute("population", AttributeDataType.INTEGER))
        schema.add(FeatureAttribute("area", AttributeDataType.DOUBLE, True))
        for name, population, area, x, y in TOWNS:
            feature = layer.construct_feature()
            feature.set_value("name", name)
            feature.set_value("population", population)
            if area is not None:
                feature.set_value("area", area)
            feature.geometry = Point(x, y)
            layer.add(feature)
        print("wrote %d towns to %s" % (layer.count, path))


def describe(feature):
    point = feature.geometry
    area = feature.get_value_or_default("area", "?")
    return "%-10s %6d people  %6s km2  at (%.2f, %.2f)" % (
        feature.get_value("name"), feature.get_value("population"), area, point.x, point.y)


def main():
    file_driver = driver()
    path = "/data/towns.shp"
    write_towns(path, file_driver)

    with VectorLayer.open(path, file_driver) as towns:
        print("opened %s through %s: %d features" % (
            path, type(file_driver).__name__ if file_driver is not None else "its own driver", towns.count))
        print("schema:", ", ".join("%s (%s)" % (a.name, a.data_type.name) for a in towns.attributes))
        for feature in towns:
            print("  " + describe(feature))

        print("the first and the last two:", [f.get_value("name") for f in [towns[0]] + towns[3:5]])

        big = towns.where_greater_or_equal("population", 1000)
        print("towns of 1000 people or more:", [f.get_value("name") for f in big])
        dense = big.where_smaller("area", 10)
        print("  ... of them smaller than 10 km2:", [f.get_value("name") for f in dense])
        print("towns of exactly 56000:", [f.get_value("name") for f in towns.where_equal("population", 56000)])
        print("not surveyed:", [f.get_value("name") for f in towns.where_unset("area")])

        big.save_to("/data/big_towns.shp", file_driver)
    with VectorLayer.open("/data/big_towns.shp", file_driver) as saved:
        print("saved the big towns: %d features" % saved.count)


if __name__ == "__main__":
    main()
