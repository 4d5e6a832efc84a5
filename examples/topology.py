"""A walk through the spatial indexes and the operation errors: an R-tree
opened in memory, filled with rectangles and queried, a tree opened with
options and disposed by a with block, and an operation error collector
read back.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/topology.py

The stand-in platform holds and returns what it is given; it computes no
index and no topology, so a query that .NET would answer with the matching
identifiers answers no list here, and a new collector holds no error.
"""
import velmora.terrik as terrik

common = terrik.common
rtree = terrik.indexing.rtree
operations = terrik.operations


def show_query(label, found):
    if found is None:
        print("%s: no list" % label)
    else:
        print("%s: %s" % (label, list(found)))


def main():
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
