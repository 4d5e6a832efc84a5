"""A walk through the topology engine, the spatial indexes and the
operation errors: a chain indexed and sliced, a topology geometry built from
chains with its rings and intersections listed, a planar graph built over it
with its nodes iterated, an R-tree opened in memory, filled with rectangles
and queried, a tree opened with options and disposed by a with block, and an
operation error collector read back.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/topology.py

The stand-in platform holds and returns what it is given; it computes no
index and no topology: a chain holds the coordinates it is built from, but
the rings, intersections and nodes that .NET would compute come back as no
collection, a query that .NET would answer with the matching identifiers
answers no list, and a new collector holds no error.
"""
import velmora.terrik as terrik

common = terrik.common
topology = terrik.topology
rtree = terrik.indexing.rtree
operations = terrik.operations


def show_query(label, found):
    if found is None:
        print("%s: no list" % label)
    else:
        print("%s: %s" % (label, list(found)))


def xy(coordinate):
    return "(%g %g)" % (coordinate.x, coordinate.y)


def counted(collection):
    return "none computed" if collection is None else "%d" % len(list(collection))


def main():
    # A chain: a read-only list of coordinates.
    C = common.Coordinate
    ring = topology.Chain([C(0.0, 0.0), C(4.0, 0.0), C(4.0, 3.0), C(0.0, 0.0)])
    print("a chain of %d coordinates: %s" % (len(ring), " ".join(xy(c) for c in ring)))
    print("its second and last: %s %s; every other: %s" % (xy(ring[1]), xy(ring[-1]),
                                                          " ".join(xy(c) for c in ring[::2])))
    print("(4 3) is at %d; (9 9) is in it: %s" % (ring.index(C(4.0, 3.0)), C(9.0, 9.0) in ring))
    try:
        ring[4]
    except IndexError as error:
        print("ring[4] raises IndexError: %s" % error)

    # A topology geometry made of a polygon ring and a line that crosses it.
    geometry = topology.TopologyGeometry()
    geometry.add_polygon_exterior_ring(ring)
    geometry.add_line_string(topology.Chain([C(0.0, 1.0), C(5.0, 1.0)]))
    print("exterior rings: %s, interior rings: %s, lines: %s" % (
        counted(geometry.exterior_rings), counted(geometry.interior_rings), counted(geometry.lines)))
    print("intersections: %s" % counted(geometry.get_intersections()))

    # A planar graph over the geometry, its nodes iterated.
    graph = topology.graph.PlanarGraph.build(geometry)
    nodes = graph.nodes
    print("planar graph built: %s, nodes: %s" % (type(graph).__name__, counted(nodes)))
    for node in nodes or ():
        print("  node at %s" % xy(node.coordinate))

    # An index in memory, filled with three rectangles under their ids.
    tree = rtree.RTree.open_in_memory(8)
    print("opened %s in memory, new: %s" % (type(tree).__name__, tree.is_new))
    for data_id, (x, y) in enumerate([(0.0, 0.0), (5.0, 5.0), (10.0, 0.0)], start=1):
        tree.insert(common.BoundingRectangle(x, y, x + 2.0, y + 2.0), data_id)
    print("inserted 3 rectangles")
    show_query("where it intersects (1 1, 6 6)", tree.where_intersects(common.BoundingRectangle(1.0, 1.0, 6.0, 6.0)))
    show_query("nearest to (9 1)", tree.nearest_candidate_to(common.Coordinate(9.0, 1.0)))
    try:
        tree.insert(common.BoundingRectangle(0.0, 0.0, 1.0, 1.0), 2 ** 31)
    except OverflowError:
        print("an id beyond int32 raises OverflowError")

    # Options, then a tree opened by file name and disposed by the block.
    options = rtree.RTreeOptions()
    options.max_values_per_node = 16
    options.cache_size = 256
    print("options: %d values a node, cache of %d" % (options.max_values_per_node, options.cache_size))
    with rtree.RTree.open("towns.idx", options) as towns:
        print("opened towns.idx as %s" % type(towns).__name__)
    print("disposed at the end of the block")
    try:
        rtree.RTree.open("towns.idx", 16)
    except TypeError as error:
        print("open with a str and an int: %d overloads refused" % len(error.args[0]))

    # An operation error collector, as DriverOptions.error_collector takes it.
    collector = operations.OperationErrorCollector()
    collector.add(None)
    print("collector: %d errors, has errors %s, error list: %s" % (collector.count, collector.has_errors,
                                                                  collector.errors))
    try:
        collector.add("not an error")
    except TypeError as error:
        print("add refuses: %s" % error)
    collector.clear()


if __name__ == "__main__":
    main()
