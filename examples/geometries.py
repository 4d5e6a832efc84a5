"""A tour of velmora.terrik.geometries: build geometries, parse them from
well-known text, look inside, index, slice and iterate them, compare them.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/geometries.py

The stand-in platform holds and returns what it is given; it computes no
geometry, so areas, lengths and spatial predicates are left out here.
"""
from velmora.terrik import geometries as g


def xy(point):
    return "(%g %g)" % (point.x, point.y)


def main():
    # Build a line point by point, then read it as a sequence of points.
    line = g.LineString()
    for x, y in ((0.0, 0.0), (1.0, 2.0), (3.0, 1.0), (4.0, 4.0)):
        line.add_point(x, y)
    print("built:", line.as_text())
    print("%d points, from %s to %s" % (len(line), xy(line.start_point), xy(line.end_point)))
    print("the last point:", xy(line[-1]))
    print("every other point:", [xy(p) for p in line[::2]])
    print("the middle two, reversed:", [xy(p) for p in line[2:0:-1]])

    # Replace points one by one or slice by slice; the length stays.
    line[0] = g.Point(-1.0, -1.0)
    line[1:3] = [g.Point(5.0, 5.0), g.Point(6.0, 6.0)]
    print("edited:", line.as_text())
    try:
        del line[0]
    except ValueError as error:
        print("points are not removed through the sequence:", error)

    # Parse text: each geometry comes back as the class of its runtime type.
    texts = (
        "POINT Z (1 2 3)",
        "LINEARRING (0 0, 4 0, 4 4, 0 0)",
        "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 3 2, 3 3, 2 2))",
        "COMPOUNDCURVE (CIRCULARSTRING (0 0, 1 1, 2 0), (2 0, 3 0))",
        "MULTIPOINT ((1 2), (3 4))",
        "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1), POLYGON EMPTY)",
    )
    parsed = [g.Geometry.from_text(text) for text in texts]
    for geometry in parsed:
        print("%-18s %-20s %s" % (type(geometry).__name__, geometry.geometry_type.name, geometry.as_text()))

    # Look inside a polygon: its rings are linear rings.
    polygon = parsed[2]
    print("polygon: exterior ring of %d points, %d hole(s); the first hole is a %s"
          % (len(polygon.exterior_ring), polygon.interior_rings_count,
             type(polygon.get_interior_ring(0)).__name__))

    # A compound curve is a sequence of its curves; a collection of its members.
    compound = parsed[3]
    print("compound curve of %d curves: %s" % (compound.count, [type(c).__name__ for c in compound]))
    collection = parsed[5]
    print("collection of %d: first %s, last %s" % (collection.count, type(collection[0]).__name__,
                                                 type(collection[collection.count - 1]).__name__))
    print("its members by slice:", [m.as_text() for m in collection[1:]])
    collection.add(g.Point(7.0, 8.0))
    print("grown by a point:", collection.as_text())
    print("an empty collection iterates nothing:", list(g.GeometryCollection()))

    # Compare: equals asks .NET; the copies keep their points.
    copy = line.clone()
    print("a clone is a %s, equal to the line: %s" % (type(copy).__name__, line.equals(line.to_editable())))
    print("a point list copied to Python:", [xy(p) for p in line.copy()])
    print("(1 2) is in the multipoint:", any(xy(p) == "(1 2)" for p in parsed[4]))


if __name__ == "__main__":
    main()
