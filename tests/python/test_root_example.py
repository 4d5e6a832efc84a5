"""The example program of layers (examples/layers.py) runs to its end in a
fresh interpreter and prints what a user would see."""
import unittest

import support


class LayersExampleTest(unittest.TestCase):

    def test_the_example_runs(self):
        lines = support.example_output(self, "layers.py")
        self.assertEqual(lines[0], "wrote 5 towns to /data/towns.shp")
        self.assertTrue(lines[1].startswith("opened /data/towns.shp through "), lines[1])
        self.assertTrue(lines[1].endswith(": 5 features"), lines[1])
        self.assertEqual(lines[2], "schema: name (STRING), population (INTEGER), area (DOUBLE)")
        self.assertEqual(lines[3].split(), ["Arlen", "1200", "people", "4.5", "km2", "at", "(10.50,", "47.25)"])
        self.assertEqual(lines[5].split()[:5], ["Coldwater", "800", "people", "?", "km2"])
        self.assertIn("the first and the last two: ['Arlen', 'Dunmore', 'Elm']", lines)
        self.assertIn("towns of 1000 people or more: ['Arlen', 'Brisk', 'Dunmore']", lines)
        self.assertIn("  ... of them smaller than 10 km2: ['Arlen', 'Dunmore']", lines)
        self.assertIn("towns of exactly 56000: ['Brisk', 'Dunmore']", lines)
        self.assertIn("not surveyed: ['Coldwater']", lines)
        self.assertEqual(lines[-1], "saved the big towns: 3 features")


if __name__ == "__main__":
    unittest.main()
