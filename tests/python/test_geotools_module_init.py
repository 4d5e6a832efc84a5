"""The initialisations of the geotools package and of its extensions,
layersmap, mapbuilder and wayanalyzer modules: what they hold, and each step
made to fail in a fresh interpreter, reported through the package root."""
import unittest

import support
from support import module_init_text, type_init_text

GEOTOOLS = "velmora.terrik.geotools"
EXTENSIONS = GEOTOOLS + ".extensions"
LAYERSMAP = GEOTOOLS + ".layersmap"
MAPBUILDER = GEOTOOLS + ".mapbuilder"
WAYANALYZER = GEOTOOLS + ".wayanalyzer"
G = GEOTOOLS + "."
E = EXTENSIONS + "."
L = LAYERSMAP + "."
M = MAPBUILDER + "."
W = WAYANALYZER + "."

GEOTOOLS_CLASSES = ["GeneratorTiles", "GeneratorTilesRenderOptions", "GeoGenerator", "GeometryOperations",
                    "LineGeneratorOptions", "NearPointsCleanerOptions", "PointGeneratorOptions",
                    "PolygonGeneratorOptions", "SimplifySegmentsOptions", "StarGeneratorOptions"]
LAYERSMAP_CLASSES = ["LayersMapBuilder", "MapLayerOptions", "MapOptions", "MapRasterOptions", "MapTilesOptions"]

# (module, __package__, is a package, its public attributes in the order
# they are added, its classes with their .NET full names)
MODULES = [
    (GEOTOOLS, GEOTOOLS, True,
     ["extensions", "layersmap", "mapbuilder", "wayanalyzer", "GeneratorPlaces"] + GEOTOOLS_CLASSES,
     {name: "Velmora.Terrik.GeoTools." + name for name in GEOTOOLS_CLASSES}),
    (EXTENSIONS, GEOTOOLS, False, ["VectorLayerExtention"],
     {"VectorLayerExtention": "Velmora.Terrik.GeoTools.Extensions.VectorLayerExtention"}),
    (LAYERSMAP, GEOTOOLS, False, ["MapSizeModes"] + LAYERSMAP_CLASSES,
     {name: "Velmora.Terrik.GeoTools.LayersMap." + name for name in LAYERSMAP_CLASSES}),
    (MAPBUILDER, GEOTOOLS, False, ["MapGeneratorOptions", "MapLayersGenerator"],
     {name: "Velmora.Terrik.GeoTools.MapBuilder." + name for name in ("MapGeneratorOptions", "MapLayersGenerator")}),
    (WAYANALYZER, GEOTOOLS, False, ["WayLayerGenerator", "WayOptions"],
     {name: "Velmora.Terrik.GeoTools.WayAnalyzer." + name for name in ("WayLayerGenerator", "WayOptions")}),
]

class ModuleShapeTest(unittest.TestCase):

    def test_each_module_holds_its_types_in_order(self):
        # Each module's attributes in order (private ones apart), its
        # __package__ and __path__, not in the interpreter's module table;
        # each class's markers, interface sets, module, name and bases.
        found = support.module_shapes([name for name, _, _, _, _ in MODULES])
        for name, package, is_package, own, registry in MODULES:
            with self.subTest(module=name):
                shape = found[name]
                support.assert_module_holds(self, shape, own, package, is_package)
                for attribute in registry:
                    cls = shape["types"][attribute]
                    self.assertEqual([cls["host"], cls["castable"], cls["sets"], cls["module"], cls["qualname"],
                                      cls["bases"]],
                                     ["None", "None", [None, None], name, attribute, ["object"]])

    def test_the_enumerations(self):
        import velmora.terrik as terrik
        places = terrik.geotools.GeneratorPlaces
        modes = terrik.geotools.layersmap.MapSizeModes
        import enum
        for cls, module, members in ((places, GEOTOOLS, [("RANDOM", 0), ("REGULAR", 1)]),
                                     (modes, LAYERSMAP, [("NONE", 0), ("AUTO", 1), ("CUSTOM", 2)])):
            with self.subTest(cls=cls.__name__):
                self.assertTrue(issubclass(cls, enum.IntEnum))
                self.assertFalse(issubclass(cls, enum.IntFlag))
                self.assertEqual([(m.name, int(m)) for m in cls], members)
                self.assertEqual(cls.__module__, module)
                self.assertIs(vars(cls)["_velmora_clr_castable_obj"], Ellipsis)
        self.assertIs(places(1), places.REGULAR)
        self.assertIs(modes(1), modes.AUTO)
        self.assertEqual(int(modes.CUSTOM), 2)
        self.assertTrue(modes.CUSTOM == 2)


# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
STEPS = [
    ("velmora.terrik:-1002@" + GEOTOOLS, module_init_text(-1002, "velmora.terrik", GEOTOOLS)),
    (GEOTOOLS + ":-1003", module_init_text(-1003, GEOTOOLS)),
    # The children in the order extensions, layersmap, mapbuilder, wayanalyzer.
    (GEOTOOLS + ":-1002", module_init_text(-1002, GEOTOOLS, EXTENSIONS)),
    (GEOTOOLS + ":-1002@" + LAYERSMAP, module_init_text(-1002, GEOTOOLS, LAYERSMAP)),
    (GEOTOOLS + ":-1002@" + MAPBUILDER, module_init_text(-1002, GEOTOOLS, MAPBUILDER)),
    (GEOTOOLS + ":-1002@" + WAYANALYZER, module_init_text(-1002, GEOTOOLS, WAYANALYZER)),
    # The ten types are readied in the order of their names.
    (GEOTOOLS + ":-1015", type_init_text(-1015, G + "GeneratorTiles")),
    (GEOTOOLS + ":-1015@" + G + "GeoGenerator", type_init_text(-1015, G + "GeoGenerator")),
    (GEOTOOLS + ":-1015@" + G + "StarGeneratorOptions", type_init_text(-1015, G + "StarGeneratorOptions")),
    (GEOTOOLS + ":-1013", type_init_text(-1013, G + "GeneratorPlaces")),
    (GEOTOOLS + ":-1014", type_init_text(-1014, GEOTOOLS, G + "GeneratorPlaces")),
    (GEOTOOLS + ":-1016", type_init_text(-1016, G + "GeneratorTiles")),
    (GEOTOOLS + ":-1016@" + G + "GeometryOperations", type_init_text(-1016, G + "GeometryOperations")),
    (GEOTOOLS + ":-1021@" + G + "GeneratorTiles", type_init_text(-1021, G + "GeneratorTiles")),
    (GEOTOOLS + ":-1021@" + G + "PolygonGeneratorOptions", type_init_text(-1021, G + "PolygonGeneratorOptions")),
    (GEOTOOLS + ":-1014@" + G + "GeneratorTiles", type_init_text(-1014, GEOTOOLS, G + "GeneratorTiles")),
    (GEOTOOLS + ":-1014@" + G + "SimplifySegmentsOptions",
     type_init_text(-1014, GEOTOOLS, G + "SimplifySegmentsOptions")),
    (GEOTOOLS + ":-1022@__package__", module_init_text(-1022, GEOTOOLS)),
    (GEOTOOLS + ":-1022@__path__", module_init_text(-1022, GEOTOOLS)),
    (EXTENSIONS + ":-1003", module_init_text(-1003, EXTENSIONS)),
    (EXTENSIONS + ":-1015", type_init_text(-1015, E + "VectorLayerExtention")),
    (EXTENSIONS + ":-1016", type_init_text(-1016, E + "VectorLayerExtention")),
    (EXTENSIONS + ":-1021", type_init_text(-1021, E + "VectorLayerExtention")),
    (EXTENSIONS + ":-1014", type_init_text(-1014, EXTENSIONS, E + "VectorLayerExtention")),
    (EXTENSIONS + ":-1022@__package__", module_init_text(-1022, EXTENSIONS)),
    (LAYERSMAP + ":-1003", module_init_text(-1003, LAYERSMAP)),
    (LAYERSMAP + ":-1015", type_init_text(-1015, L + "LayersMapBuilder")),
    (LAYERSMAP + ":-1015@" + L + "MapOptions", type_init_text(-1015, L + "MapOptions")),
    (LAYERSMAP + ":-1015@" + L + "MapTilesOptions", type_init_text(-1015, L + "MapTilesOptions")),
    (LAYERSMAP + ":-1013", type_init_text(-1013, L + "MapSizeModes")),
    (LAYERSMAP + ":-1014", type_init_text(-1014, LAYERSMAP, L + "MapSizeModes")),
    (LAYERSMAP + ":-1016", type_init_text(-1016, L + "LayersMapBuilder")),
    (LAYERSMAP + ":-1016@" + L + "MapRasterOptions", type_init_text(-1016, L + "MapRasterOptions")),
    (LAYERSMAP + ":-1021@" + L + "MapLayerOptions", type_init_text(-1021, L + "MapLayerOptions")),
    (LAYERSMAP + ":-1014@" + L + "LayersMapBuilder", type_init_text(-1014, LAYERSMAP, L + "LayersMapBuilder")),
    (LAYERSMAP + ":-1014@" + L + "MapTilesOptions", type_init_text(-1014, LAYERSMAP, L + "MapTilesOptions")),
    (LAYERSMAP + ":-1022@__package__", module_init_text(-1022, LAYERSMAP)),
    (MAPBUILDER + ":-1003", module_init_text(-1003, MAPBUILDER)),
    (MAPBUILDER + ":-1015", type_init_text(-1015, M + "MapGeneratorOptions")),
    (MAPBUILDER + ":-1015@" + M + "MapLayersGenerator", type_init_text(-1015, M + "MapLayersGenerator")),
    (MAPBUILDER + ":-1016", type_init_text(-1016, M + "MapGeneratorOptions")),
    (MAPBUILDER + ":-1021@" + M + "MapLayersGenerator", type_init_text(-1021, M + "MapLayersGenerator")),
    (MAPBUILDER + ":-1014", type_init_text(-1014, MAPBUILDER, M + "MapGeneratorOptions")),
    (MAPBUILDER + ":-1014@" + M + "MapLayersGenerator", type_init_text(-1014, MAPBUILDER, M + "MapLayersGenerator")),
    (MAPBUILDER + ":-1022@__package__", module_init_text(-1022, MAPBUILDER)),
    (WAYANALYZER + ":-1003", module_init_text(-1003, WAYANALYZER)),
    (WAYANALYZER + ":-1015", type_init_text(-1015, W + "WayLayerGenerator")),
    (WAYANALYZER + ":-1015@" + W + "WayOptions", type_init_text(-1015, W + "WayOptions")),
    (WAYANALYZER + ":-1016@" + W + "WayOptions", type_init_text(-1016, W + "WayOptions")),
    (WAYANALYZER + ":-1021@" + W + "WayLayerGenerator", type_init_text(-1021, W + "WayLayerGenerator")),
    (WAYANALYZER + ":-1014", type_init_text(-1014, WAYANALYZER, W + "WayLayerGenerator")),
    (WAYANALYZER + ":-1014@" + W + "WayOptions", type_init_text(-1014, WAYANALYZER, W + "WayOptions")),
    (WAYANALYZER + ":-1022@__package__", module_init_text(-1022, WAYANALYZER)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        support.assert_steps_report(self, STEPS)

    def test_a_failing_child_ends_the_package_with_its_own_error(self):
        # The child's report passes through the package unchanged.
        lines = support.import_with_failing_step(MAPBUILDER + ":-1015")
        self.assertEqual(lines[2], type_init_text(-1015, M + "MapGeneratorOptions"))

    def test_a_step_failing_without_an_exception_reports_alone(self):
        support.assert_steps_report_alone(self, (GEOTOOLS + ":-1016:noexc", LAYERSMAP + ":-1014:noexc",
                     WAYANALYZER + ":-1021@" + W + "WayOptions:noexc"))

    def test_no_class_stores_interface_sets(self):
        support.assert_steps_not_taken(self, (GEOTOOLS + ":-1017", GEOTOOLS + ":-1018", LAYERSMAP + ":-1017", EXTENSIONS + ":-1018"))


CASTING = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
ENUM_CASTING = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
                "_is_assignable", "get_type"]
GENERATOR = ["clone"] + CASTING
# Per class: its methods then its properties, in table order.
MEMBERS = [
    ("geotools.GeneratorTiles", ["generate_tiles"] + CASTING),
    ("geotools.GeneratorTilesRenderOptions", CASTING + ["tile_size", "tile_name_template", "background_color",
                                                        "geometry_symbolizer"]),
    ("geotools.GeoGenerator", ["produce_points", "produce_lines", "produce_polygons", "produce_stars"] + CASTING),
    ("geotools.GeometryOperations", ["build_centerline", "get_centerline_length", "create_midpoints",
                                     "close_linear_ring", "delete_near_points", "simplify_segments",
                                     "order_geometry_collection", "extract_geometry_collection",
                                     "make_voronoi_graph"] + CASTING),
    ("geotools.PointGeneratorOptions", GENERATOR + ["count", "seed", "place"]),
    ("geotools.LineGeneratorOptions", GENERATOR + ["count", "seed", "place"]),
    ("geotools.PolygonGeneratorOptions", GENERATOR + ["count", "minimum_polygon_points", "maximum_polygon_points",
                                                      "seed", "place"]),
    ("geotools.StarGeneratorOptions", GENERATOR + ["count", "minimum_star_vertex", "maximum_star_vertex", "seed",
                                                   "place"]),
    ("geotools.NearPointsCleanerOptions", GENERATOR + ["distance"]),
    ("geotools.SimplifySegmentsOptions", GENERATOR + ["distance"]),
    ("geotools.extensions.VectorLayerExtention", ["add_features", "read_geometries"] + CASTING),
    ("geotools.layersmap.LayersMapBuilder", CASTING),
    ("geotools.layersmap.MapOptions", CASTING + ["layers", "rasters", "tiles", "size_mode", "width", "height",
                                                 "background_color", "renderer", "spatial_reference"]),
    ("geotools.layersmap.MapLayerOptions", CASTING + ["layer", "symbolyzer", "labeling", "layer_spatial_ref_sys"]),
    ("geotools.layersmap.MapRasterOptions", CASTING + ["raster", "pixel_per_row", "pixel_per_column",
                                                       "layer_spatial_ref_sys"]),
    ("geotools.layersmap.MapTilesOptions", CASTING + ["url", "level"]),
    ("geotools.mapbuilder.MapGeneratorOptions", GENERATOR + ["width", "height"]),
    ("geotools.mapbuilder.MapLayersGenerator", ["get_list_of_layers", "produce_map"] + CASTING),
    ("geotools.wayanalyzer.WayLayerGenerator", ["add_road", "add_block", "find_the_way"] + CASTING),
    ("geotools.wayanalyzer.WayOptions", GENERATOR + ["start_point", "goal_point", "scale", "radius",
                                                     "is_move_only_road", "is_scale_fixed"]),
]
STATIC = [("geotools.GeneratorTiles", ["generate_tiles"]),
          ("geotools.GeoGenerator", ["produce_points", "produce_lines", "produce_polygons", "produce_stars"]),
          ("geotools.extensions.VectorLayerExtention", ["add_features", "read_geometries"]),
          ("geotools.mapbuilder.MapLayersGenerator", ["get_list_of_layers", "produce_map"])]


def find(path):
    import velmora.terrik as terrik
    found = terrik
    for part in path.split("."):
        found = getattr(found, part)
    return found


class MemberTablesTest(unittest.TestCase):

    def test_each_class_lists_its_members_in_order(self):
        for path, members in MEMBERS:
            with self.subTest(cls=path):
                found = [name for name in vars(find(path)) if not name.startswith("__")
                         and not name.startswith("_velmora") and "interfaces" not in name]
                self.assertEqual(found, members)

    def test_the_static_methods(self):
        for path, names in STATIC:
            for name in names:
                with self.subTest(cls=path, name=name):
                    self.assertIsInstance(vars(find(path))[name], staticmethod)
        self.assertNotIsInstance(vars(find("geotools.wayanalyzer.WayLayerGenerator"))["add_road"], staticmethod)

    def test_the_enumerations_carry_the_casting_members(self):
        for path in ("geotools.GeneratorPlaces", "geotools.layersmap.MapSizeModes"):
            with self.subTest(path=path):
                cls = find(path)
                self.assertEqual([name for name in ENUM_CASTING if name in vars(cls)], ENUM_CASTING)


if __name__ == "__main__":
    unittest.main()
