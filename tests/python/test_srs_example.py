"""The spatial reference tour (examples/spatialreferencing.py) runs to its
end in a fresh interpreter and prints what a user would see."""
import unittest

import support


class SpatialReferenceTourTest(unittest.TestCase):

    def test_the_tour_runs(self):
        self.assertEqual(support.example_output(self, "spatialreferencing.py"), [
            "parsed: SpatialReferenceSystem 'WGS 84', GEOGRAPHIC, 2 dimensions",
            "as GeographicSpatialReferenceSystem: axes order LATITUDE_LONGITUDE, angular unit degree",
            "not projected: None",
            "datum WGS_1984 on WGS 84: a = 6378137.0 m, 1/f = 298.257223563",
            "prime meridian Greenwich at 0",
            "axes: ['Latitude NORTH (degree)', 'Longitude EAST (degree)']",
            "a bad text parses: False [None]",
            "create_from_wkt raises RuntimeError",
            "EPSG 32633: WGS 84 / UTM zone 33N, Transverse_Mercator on WGS 84",
            "projection parameters: ['latitude_of_origin', 'central_meridian', 'scale_factor', "
            "'false_easting', 'false_northing']",
            "central meridian: 15.0",
            "no such parameter: None",
            "axes: ['Easting EAST (metre)', 'Northing NORTH (metre)']",
            "compound 'WGS 84 + EGM96 height': head 'WGS 84', tail 'EGM96 height', 3 dimensions",
            "its vertical datum: EGM96 geoid",
            "an unknown code: Proxy error(System.ArgumentException): The EPSG code 1 is not known.",
            "the parsed text is EPSG 4326: True",
            "WGS 84 and UTM 33N are equivalent: False",
            "SpatialReferenceSystemTransformation from WGS 84 to WGS 84 / UTM zone 33N",
            "the point's system: WGS 84",
            'written: PROJCS["WGS 84 / UTM zone 33N",G...',
        ])


if __name__ == "__main__":
    unittest.main()
