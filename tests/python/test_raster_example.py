"""The raster, image metadata and geotools walk (examples/raster.py) runs to
its end in a fresh interpreter and prints what a user would see: the
objects .NET hands out, wrapped as their declared or registered classes,
and nothing where .NET would read a raster or an image or compute a map."""
import unittest

import support


class RasterWalkTest(unittest.TestCase):

    def test_the_walk_runs(self):
        self.assertEqual(support.example_output(self, "raster.py"), [
            "opened RasterLayer: 0 x 0 cells, 0 bands",
            "band 0: RasterBand of RAW_BITS",
            "statistics of band 0: min absent, max absent, mean absent",
            "the values of cell (2 3): IRasterValues, read to their end: []",
            "values[-1] raises IndexError: a negative index needs the length of the sequence, "
            "which this sequence does not report",
            "the values of a 2 x 2 rectangle: none read",
            "warped to 512 x 256: a new RasterLayer",
            "an artist found: False ['']",
            "a date found: False 0001-01-01T00:00:00",
            "read at once: ImageData",
            "generated layers: no list",
            "produced a Map of 0 layers",
            "layers map: size mode CUSTOM, 1 layer options read back, the first one's symbolizer a VectorSymbolizer",
            "size mode 2 refused: can't build MapSizeModes value from 'int'",
            "the way: a LineString of 0 points",
        ])


if __name__ == "__main__":
    unittest.main()
