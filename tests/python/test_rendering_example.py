"""The rendering walk (examples/rendering.py) runs to its end in a fresh
interpreter and prints what a user would see: the map's size and padding as
given, the layered symbolizer with its fill, line and marker and the
rule-based labeling with its rule, the layers listed and indexed as MapLayer
objects, and no image file written by the stand-in's renderer."""
import unittest

import support


class RenderingWalkTest(unittest.TestCase):

    def test_the_walk_runs(self):
        self.assertEqual(support.example_output(self, "rendering.py"), [
            "a layer of 2 roads",
            "map of 800 pixels by 600 pixels, padding 5 millimeters, 96 dpi",
            "a layered symbolizer of 3: line 1.5 points wide, dashes 4 points 2 points, marker 3 millimeters",
            "a rule-based labeling of 1 rule: LabelingRule",
            "2 layers:",
            "  0: MapLayer",
            "  1: MapLayer",
            "the first as a VectorMapLayer, the last is in the map: True",
            "m[2] raises IndexError: list index out of range",
            "rendered through PngRenderer to velmora-roads.png: written False",
            "disposed at the end of the block",
        ])


if __name__ == "__main__":
    unittest.main()
