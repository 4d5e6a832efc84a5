"""The example program of the vector formats (examples/formats.py) runs to
its end in a fresh interpreter and prints what a user would see."""
import unittest

import support


class FormatsExampleTest(unittest.TestCase):

    def test_the_example_runs(self):
        lines = support.example_output(self, "formats.py")
        self.assertEqual(lines, [
            "driver: KmlDriver of velmora.terrik.formats.kml",
            "options: document 'trails', invalid chars become '_', ids NUMBER, altitude CLAMP_TO_GROUND",
            "style: line 2.5 wide in (a=255, r=200, g=30, b=30), list CHECK with icons "
            "OPEN=icons/open.png, CLOSED=icons/closed.png",
            "wrote 3 trails to /data/trails.kml",
            "opened /data/trails.kml as VectorLayer: 3 features",
        ] + lines[5:8] + [
            "the second: Lake Loop",
            "the first two: ['Ridge Walk', 'Lake Loop']",
            "as KmlLayer: ['Ridge Walk', 'Lake Loop', 'Old Mill Path']",
        ])
        self.assertEqual([line.split() for line in lines[5:8]], [
            ["Ridge", "Walk", "12.50", "km", "from", "(10.50,", "47.25)"],
            ["Lake", "Loop", "4.00", "km", "from", "(10.90,", "47.40)"],
            ["Old", "Mill", "Path", "7.25", "km", "from", "(11.20,", "47.10)"],
        ])


if __name__ == "__main__":
    unittest.main()
