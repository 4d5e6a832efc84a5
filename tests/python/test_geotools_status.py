"""Geotools tables that fail to bind, each in a fresh interpreter: a class
whose own table failed refuses construction, its static members, its
casting members and its converter's wrapper path with the stored message;
its instance members and properties run unchecked; and no class of these
modules fails for a class its signatures name."""
import unittest

import support

G = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_GeoTools."
GENERATOR_OPTIONS = G + "PxrNs_MapBuilder.PxrCs_MapGener_4798D7D8"
LAYERS_GENERATOR = G + "PxrNs_MapBuilder.PxrCs_MapLayer_6F4B9714"
WAY_OPTIONS = G + "PxrNs_WayAnalyzer.PxrCs_WayOptio_6B390F19"
OPERATIONS = G + "PxrCs_Geometry_5FAEAECC"
POINT_OPTIONS = G + "PxrCs_PointGen_CC174C8F"
TILES_OPTIONS = G + "PxrNs_LayersMap.PxrCs_MapTiles_1A43B35E"
LAYER_OPTIONS = G + "PxrNs_LayersMap.PxrCs_MapLayer_CE783AEB"
PLACES = G + "PxrCs_Generato_E09F3C8C"
POINT = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42"
MISSING = ("While initializing the host for the '%s (Assembly=PxrInterop.Velmora.Terrik)' "
           "type, an error occurred - Method '%s' not found (error=-2136932349)")

PROBE = """
import velmora.terrik as t
g = t.geotools
mb, wa, lm = g.mapbuilder, g.wayanalyzer, g.layersmap
""" + support.CHILD_TYPE_ERRORS + """
try:
    way = wa.WayOptions(2)
except TypeError:
    way = None
layer_options = lm.MapLayerOptions()
probes = {
    "options_new": outcome(mb.MapGeneratorOptions),
    "options_type_of": outcome(mb.MapGeneratorOptions._type_of),
    "options_cast_as": outcome(lambda: mb.MapGeneratorOptions._cast_as(None)),
    "options_converter": outcome(lambda: mb.MapLayersGenerator.get_list_of_layers(way)),
    "options_converter_none": outcome(lambda: mb.MapLayersGenerator.get_list_of_layers(None)),
    "generator_new": outcome(mb.MapLayersGenerator),
    "produce_map": outcome(lambda: mb.MapLayersGenerator.produce_map(None)),
    "way_new": outcome(lambda: wa.WayOptions(1)),
    "way_clone": outcome(lambda: way.clone()),
    "way_scale": outcome(lambda: setattr(way, "scale", 3)),
    "way_generator": outcome(lambda: wa.WayLayerGenerator(None)),
    "way_point": outcome(lambda: setattr(way, "start_point", None)),
    "operations": outcome(lambda: g.GeometryOperations.create_midpoints(None)),
    "operations_type_of": outcome(g.GeometryOperations._type_of),
    "operations_new": outcome(g.GeometryOperations),
    "point_options_new": outcome(g.PointGeneratorOptions),
    "produce_points": outcome(lambda: g.GeoGenerator.produce_points(None, None)),
    "tiles_property": outcome(lambda: setattr(lm.MapOptions(), "tiles", layer_options)),
    "tiles_none": outcome(lambda: setattr(lm.MapOptions(), "tiles", None)),
    "tiles_new": outcome(lm.MapTilesOptions),
    "layer_options_url": outcome(lambda: setattr(layer_options, "layer", None)),
    "place_get": outcome(lambda: g.LineGeneratorOptions().place),
    "places_type_of": outcome(g.GeneratorPlaces._type_of),
}
print(json.dumps(probes))
"""


def run_probes(missing):
    return support.fresh_outcomes(PROBE, missing)


class FailedTablesTest(unittest.TestCase):

    def test_the_map_generator_options_table(self):
        probes = run_probes("%s::set_Height" % GENERATOR_OPTIONS)
        message = MISSING % (GENERATOR_OPTIONS, "set_Height")
        for key in ("options_new", "options_type_of", "options_cast_as", "options_converter"):
            self.assertEqual(probes[key], [message, None, False], key)
        # The generator's status consults its own table only; None needs no check.
        for key in ("options_converter_none", "generator_new", "produce_map", "way_new"):
            self.assertIsNone(probes[key], key)

    def test_the_layers_generator_table(self):
        probes = run_probes("%s::call_000_ProduceMap" % LAYERS_GENERATOR)
        message = MISSING % (LAYERS_GENERATOR, "call_000_ProduceMap")
        for key in ("generator_new", "produce_map", "options_converter", "options_converter_none"):
            self.assertEqual(probes[key], [message, None, False], key)
        self.assertIsNone(probes["options_new"])

    def test_the_way_options_table(self):
        probes = run_probes("%s::get_IsScaleFixed" % WAY_OPTIONS)
        message = MISSING % (WAY_OPTIONS, "get_IsScaleFixed")
        self.assertEqual(probes["way_new"], [message, None, False])
        # No wrapper of it can be made (its tp_new checks); the generator
        # takes a null options object without the check.
        self.assertIsNone(probes["way_generator"])

    def test_a_named_class_that_failed_fails_no_one(self):
        # A failed Point table fails the making of points only.
        probes = run_probes("%s::btp_IsAssignable,%s::btp_GetType" % (POINT, PLACES))
        for key in ("way_new", "way_clone", "way_scale", "way_generator", "way_point", "operations",
                    "point_options_new", "produce_points"):
            self.assertIsNone(probes[key], key)
        self.assertEqual(probes["places_type_of"], [MISSING % (PLACES, "btp_GetType"), None, False])

    def test_the_operations_table(self):
        probes = run_probes("%s::call_000_MakeVoronoiGraph" % OPERATIONS)
        message = MISSING % (OPERATIONS, "call_000_MakeVoronoiGraph")
        for key in ("operations", "operations_type_of", "operations_new"):
            self.assertEqual(probes[key], [message, None, False], key)

    def test_the_tiles_options_table(self):
        probes = run_probes("%s::set_Level" % TILES_OPTIONS)
        message = MISSING % (TILES_OPTIONS, "set_Level")
        self.assertEqual(probes["tiles_new"], [message, None, False])
        self.assertEqual(probes["tiles_property"], [message, None, False])
        self.assertIsNone(probes["tiles_none"])
        self.assertIsNone(probes["layer_options_url"])


if __name__ == "__main__":
    unittest.main()
