"""The painting walk (examples/painting.py) runs to its end in a fresh
interpreter and prints what a user would see: the options it set, the
classes results are wrapped as, the drawing types the adapter makes, and
the stroke templates' multipliers compared with a pattern; then the labels
it hands to the placer, the positions and tetragons, the measured line
with its segments and the along-line placer given a Python list of
candidates, whose items the .NET side reads (a wrong one fails)."""
import unittest

import support


class PaintingWalkTest(unittest.TestCase):

    def test_the_walk_runs(self):
        self.assertEqual(support.example_output(self, "painting.py"), [
            "svg options: 200px x 100px, background 0xFFFFFFFF, view box None",
            "view box set: 0 0 200 100",
            "engine: PaintEngine",
            "painter: pen PainterPen, brush read back as PainterBrush, font Font",
            "drawn: a line, a rectangle, a polyline, a shape, a text and 3 characters",
            "measured: 0 x 0; per character: none measured",
            "rounded size: 0 x 0",
            "rotate('a'): 2 overloads refused",
            "painter disposed at the end of its block",
            "as drawing types: Brush, Pen, GraphicsPath, PointF",
            "string format: StringFormat",
            "dash multipliers: [3.0, 1.0]",
            "equal to [3, 1]: True; to [2, 2]: False",
            "label 'Velmora', priority 2, costs 1 and 2",
            "placed: none (the stand-in places no label)",
            "placed label of 'Velmora', kept in an index; a position at the second overlaps: False",
            "the positions intersect: False",
            "tetragon angle 0.5, intersects a default one: False",
            "a compound position of 3 symbols is a label position: True",
            "measured line: total 0, closed False; 2 segments of lengths [0.0, 0.0]",
            "angle of the first segment: 0",
            "candidates after the curved placer: 1",
            "a candidate that is no position: can't build LabelPosition value from 'int'",
            "curved placer over a label 40 wide",
        ])


if __name__ == "__main__":
    unittest.main()
