"""The topology, index and operation-error walk (examples/topology.py) runs
to its end in a fresh interpreter and prints what a user would see: the
chain's own coordinates, and no collection where .NET would compute one."""
import unittest

import support


class TopologyWalkTest(unittest.TestCase):

    def test_the_walk_runs(self):
        self.assertEqual(support.example_output(self, "topology.py"), [
            "a chain of 4 coordinates: (0 0) (4 0) (4 3) (0 0)",
            "its second and last: (4 0) (0 0); every other: (0 0) (4 3)",
            "(4 3) is at 2; (9 9) is in it: False",
            "ring[4] raises IndexError: list index out of range",
            "exterior rings: none computed, interior rings: none computed, lines: none computed",
            "intersections: none computed",
            "planar graph built: PlanarGraph, nodes: none computed",
            "opened RTree in memory, new: False",
            "inserted 3 rectangles",
            "where it intersects (1 1, 6 6): no list",
            "nearest to (9 1): no list",
            "an id beyond int32 raises OverflowError",
            "options: 16 values a node, cache of 256",
            "opened towns.idx as RTree",
            "disposed at the end of the block",
            "open with a str and an int: 3 overloads refused",
            "collector: 0 errors, has errors False, error list: None",
            "add refuses: can't build OperationError value from 'str'",
        ])


if __name__ == "__main__":
    unittest.main()
