"""The geometry tour (examples/geometries.py) runs to its end in a fresh
interpreter and prints what a user would see."""
import unittest

import support


class GeometryTourTest(unittest.TestCase):

    def test_the_tour_runs(self):
        lines = support.example_output(self, "geometries.py")
        self.assertEqual(lines[0], "built: LINESTRING (0 0, 1 2, 3 1, 4 4)")
        self.assertEqual(lines[1], "4 points, from (0 0) to (4 4)")
        self.assertEqual(lines[2], "the last point: (4 4)")
        self.assertEqual(lines[3], "every other point: ['(0 0)', '(3 1)']")
        self.assertEqual(lines[4], "the middle two, reversed: ['(3 1)', '(1 2)']")
        self.assertEqual(lines[5], "edited: LINESTRING (-1 -1, 5 5, 6 6, 4 4)")
        self.assertEqual(lines[6], "points are not removed through the sequence: elements removing not supported")
        kinds = [line.split()[:2] for line in lines[7:13]]
        self.assertEqual(kinds, [["Point", "POINT"], ["LinearRing", "LINEAR_RING"], ["Polygon", "POLYGON"],
                                 ["CompoundCurve", "COMPOUND_CURVE"], ["MultiPoint", "MULTI_POINT"],
                                 ["GeometryCollection", "GEOMETRY_COLLECTION"]])
        self.assertTrue(lines[9].endswith("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 3 2, 3 3, 2 2))"), lines[9])
        self.assertEqual(lines[13], "polygon: exterior ring of 5 points, 1 hole(s); the first hole is a LinearRing")
        self.assertEqual(lines[14], "compound curve of 2 curves: ['CircularString', 'LineString']")
        self.assertEqual(lines[15], "collection of 3: first Point, last Polygon")
        self.assertEqual(lines[16], "its members by slice: ['LINESTRING (0 0, 1 1)', 'POLYGON EMPTY']")
        self.assertEqual(lines[17], "grown by a point: GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1), "
                                    "POLYGON EMPTY, POINT (7 8))")
        self.assertEqual(lines[18], "an empty collection iterates nothing: []")
        self.assertEqual(lines[19], "a clone is a Geometry, equal to the line: True")
        self.assertEqual(lines[20], "a point list copied to Python: ['(-1 -1)', '(5 5)', '(6 6)', '(4 4)']")
        self.assertEqual(lines[21], "(1 2) is in the multipoint: True")
        self.assertEqual(len(lines), 22)


if __name__ == "__main__":
    unittest.main()
