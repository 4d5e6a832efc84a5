"""The index and operation-error walk (examples/topology.py) runs to its end
in a fresh interpreter and prints what a user would see."""
import unittest

import support


class TopologyWalkTest(unittest.TestCase):

    def test_the_walk_runs(self):
        self.assertEqual(support.example_output(self, "topology.py"), [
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
