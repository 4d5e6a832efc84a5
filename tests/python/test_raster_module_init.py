"""The initialisations of the raster package with its web module and of
the image metadata module: what they hold, and each step made to fail in a
fresh interpreter, reported through the package root."""
import unittest

import support
from support import module_init_text, type_init_text

T = "velmora.terrik."
RASTER = T + "raster"
WEB = RASTER + ".web"
METADATA = T + "imagemetadata"
DISPOSABLE = T + "_plexor._interop._IDisposableWrapper"
R = RASTER + "."
W = WEB + "."
M = METADATA + "."

RASTER_CLASSES = ["IRasterBand", "IRasterCellSize", "IRasterValues", "RasterBand", "RasterCellSize",
                  "RasterExpressionContext", "RasterLayer", "RasterRect", "RasterStatistics", "WarpOptions"]

# (module, __package__, is a package, its attributes in the order they are
# added, its classes with their .NET full names, marker, interface sets)
MODULES = [
    (RASTER, RASTER, True, ["web", "BandTypes"] + RASTER_CLASSES,
     dict((name, ["Velmora.Terrik.Raster." + name,
                  "Ellipsis" if name == "RasterExpressionContext" else "None",
                  {"RasterBand": ["IRasterBand"], "RasterCellSize": ["IRasterCellSize"],
                   "RasterLayer": ["_IDisposableWrapper"]}.get(name)])
          for name in RASTER_CLASSES)),
    (WEB, RASTER, False, ["WebTile", "WebTiles"],
     {"WebTile": ["Velmora.Terrik.Raster.Web.WebTile", "None", None],
      "WebTiles": ["Velmora.Terrik.Raster.Web.WebTiles", "None", ["_IDisposableWrapper"]]}),
    (METADATA, "velmora.terrik", False, ["ImageFormat", "GeoLocation", "ImageData", "ImageMetadataReader", "ImageSize"],
     {"GeoLocation": ["Velmora.Terrik.ImageMetadata.GeoLocation", "None", None],
      "ImageData": ["Velmora.Terrik.ImageMetadata.ImageData", "None", None],
      "ImageMetadataReader": ["Velmora.Terrik.ImageMetadata.ImageMetadataReader", "None", ["_IDisposableWrapper"]],
      "ImageSize": ["Velmora.Terrik.ImageMetadata.ImageSize", "None", None]}),
]

class ModuleShapeTest(unittest.TestCase):

    def test_each_module_holds_its_types_in_order(self):
        # Each module's attributes in order (private ones apart), its
        # __package__ and __path__, not in the interpreter's module table;
        # per class its markers, module, name and both interface sets.
        found = support.module_shapes([name for name, _, _, _, _ in MODULES])
        for name, package, is_package, own, registry in MODULES:
            with self.subTest(module=name):
                shape = found[name]
                support.assert_module_holds(self, shape, own, package, is_package)
                for attribute, (_, marker, sets) in registry.items():
                    cls = shape["types"][attribute]
                    self.assertEqual([cls["host"], cls["castable"], cls["module"], cls["qualname"], cls["sets"]],
                                     [marker, "None", name, attribute, [sets, sets]], attribute)

    def test_web_is_the_child_module_and_enumerations_are_named_in_their_module(self):
        code = """
import velmora.terrik as terrik
raster = terrik.raster
print(raster.web is getattr(terrik.raster, "web"), raster.web.__name__)
print(raster.BandTypes.__module__, repr(raster.BandTypes.BYTE))
print(terrik.imagemetadata.ImageFormat.__module__)
"""
        result = support.run_fresh(code)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(),
                         ["True " + WEB, RASTER + " <BandTypes.BYTE: 3>", METADATA])


# VELMORA_TEST_FAIL_MODULE_STEP -> the report that reaches the package root.
STEPS = [
    ("velmora.terrik:-1002@" + RASTER, module_init_text(-1002, "velmora.terrik", RASTER)),
    ("velmora.terrik:-1002@" + METADATA, module_init_text(-1002, "velmora.terrik", METADATA)),
    (RASTER + ":-1003", module_init_text(-1003, RASTER)),
    # The child first, before any type is readied.
    (RASTER + ":-1002", module_init_text(-1002, RASTER, WEB)),
    (RASTER + ":-1015", type_init_text(-1015, DISPOSABLE)),
    (RASTER + ":-1015@" + R + "IRasterBand", type_init_text(-1015, R + "IRasterBand")),
    (RASTER + ":-1015@" + R + "RasterExpressionContext", type_init_text(-1015, R + "RasterExpressionContext")),
    (RASTER + ":-1015@" + R + "WarpOptions", type_init_text(-1015, R + "WarpOptions")),
    (RASTER + ":-1013", type_init_text(-1013, R + "BandTypes")),
    (RASTER + ":-1014", type_init_text(-1014, RASTER, R + "BandTypes")),
    (RASTER + ":-1017", type_init_text(-1017, R + "RasterBand")),
    (RASTER + ":-1018", type_init_text(-1018, R + "RasterBand")),
    (RASTER + ":-1017@" + R + "RasterCellSize", type_init_text(-1017, R + "RasterCellSize")),
    (RASTER + ":-1018@" + R + "RasterLayer", type_init_text(-1018, R + "RasterLayer")),
    (RASTER + ":-1016", type_init_text(-1016, R + "IRasterBand")),
    (RASTER + ":-1016@" + R + "RasterExpressionContext", type_init_text(-1016, R + "RasterExpressionContext")),
    (RASTER + ":-1021@" + R + "IRasterBand", type_init_text(-1021, R + "IRasterBand")),
    (RASTER + ":-1021@" + R + "RasterStatistics", type_init_text(-1021, R + "RasterStatistics")),
    (RASTER + ":-1014@" + R + "IRasterBand", type_init_text(-1014, RASTER, R + "IRasterBand")),
    (RASTER + ":-1014@" + R + "WarpOptions", type_init_text(-1014, RASTER, R + "WarpOptions")),
    (RASTER + ":-1022@__package__", module_init_text(-1022, RASTER)),
    (RASTER + ":-1022@__path__", module_init_text(-1022, RASTER)),
    (WEB + ":-1003", module_init_text(-1003, WEB)),
    (WEB + ":-1015", type_init_text(-1015, DISPOSABLE)),
    (WEB + ":-1015@" + W + "WebTile", type_init_text(-1015, W + "WebTile")),
    (WEB + ":-1015@" + W + "WebTiles", type_init_text(-1015, W + "WebTiles")),
    (WEB + ":-1016", type_init_text(-1016, W + "WebTile")),
    (WEB + ":-1021", type_init_text(-1021, W + "WebTile")),
    (WEB + ":-1014", type_init_text(-1014, WEB, W + "WebTile")),
    (WEB + ":-1017", type_init_text(-1017, W + "WebTiles")),
    (WEB + ":-1018", type_init_text(-1018, W + "WebTiles")),
    (WEB + ":-1016@" + W + "WebTiles", type_init_text(-1016, W + "WebTiles")),
    (WEB + ":-1014@" + W + "WebTiles", type_init_text(-1014, WEB, W + "WebTiles")),
    (WEB + ":-1022@__package__", module_init_text(-1022, WEB)),
    (METADATA + ":-1003", module_init_text(-1003, METADATA)),
    (METADATA + ":-1015", type_init_text(-1015, DISPOSABLE)),
    (METADATA + ":-1015@" + M + "GeoLocation", type_init_text(-1015, M + "GeoLocation")),
    (METADATA + ":-1015@" + M + "ImageSize", type_init_text(-1015, M + "ImageSize")),
    (METADATA + ":-1013", type_init_text(-1013, M + "ImageFormat")),
    (METADATA + ":-1014", type_init_text(-1014, METADATA, M + "ImageFormat")),
    (METADATA + ":-1016", type_init_text(-1016, M + "GeoLocation")),
    (METADATA + ":-1017", type_init_text(-1017, M + "ImageMetadataReader")),
    (METADATA + ":-1018", type_init_text(-1018, M + "ImageMetadataReader")),
    (METADATA + ":-1016@" + M + "ImageSize", type_init_text(-1016, M + "ImageSize")),
    (METADATA + ":-1021@" + M + "ImageData", type_init_text(-1021, M + "ImageData")),
    (METADATA + ":-1014@" + M + "GeoLocation", type_init_text(-1014, METADATA, M + "GeoLocation")),
    (METADATA + ":-1014@" + M + "ImageSize", type_init_text(-1014, METADATA, M + "ImageSize")),
    (METADATA + ":-1022@__package__", module_init_text(-1022, METADATA)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        support.assert_steps_report(self, STEPS)

    def test_a_step_failing_without_an_exception_reports_alone(self):
        support.assert_steps_report_alone(self, (RASTER + ":-1017:noexc", WEB + ":-1014:noexc", METADATA + ":-1013:noexc"))

    def test_only_the_listed_classes_store_interface_sets(self):
        support.assert_steps_not_taken(self, (RASTER + ":-1017@" + R + "IRasterValues", RASTER + ":-1018@" + R + "RasterRect",
                     WEB + ":-1017@" + W + "WebTile", METADATA + ":-1018@" + M + "ImageSize"))



CASTING = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
CONTEXT = ["__enter__", "__exit__"]
# Per class: its methods then its properties, in table order.
MEMBERS = [
    ("raster.IRasterBand", CASTING + ["data_type"]),
    ("raster.RasterBand", CASTING + ["data_type"]),
    ("raster.RasterLayer", CONTEXT + ["crop", "get_band", "get_extent", "get_spatial_point", "get_statistics",
                                      "get_values_dump", "get_values", "warp"] + CASTING
     + ["band_count", "no_data_values", "width", "height", "upper_left_x", "upper_left_y", "cell_size",
        "spatial_reference_system", "driver", "bounds"]),
    ("raster.WarpOptions", CASTING + ["width", "height", "cell_width", "cell_height", "target_extent",
                                      "target_spatial_reference_system", "default_spatial_reference_system"]),
    ("raster.IRasterValues", ["is_null", "equals_no_data", "as_boolean", "as_byte", "as_short", "as_integer",
                              "as_long", "as_float", "as_double", "get_data_type"] + CASTING),
    ("raster.IRasterCellSize", CASTING + ["height", "width", "scale_x", "scale_y", "skew_x", "skew_y"]),
    ("raster.RasterCellSize", CASTING + ["height", "width", "scale_x", "scale_y", "skew_x", "skew_y"]),
    ("raster.RasterRect", CASTING + ["x", "y", "width", "height"]),
    ("raster.RasterStatistics", CASTING + ["min", "max", "mean", "sum", "count"]),
    ("raster.RasterExpressionContext", ["equals"] + CASTING + ["cell_x", "cell_y"]),
    ("raster.web.WebTile", ["get_extent", "as_binary", "as_raster", "as_path"] + CASTING + ["cell_x", "cell_y"]),
    ("raster.web.WebTiles", CONTEXT + CASTING),
    ("imagemetadata.ImageMetadataReader",
     CONTEXT + ["save", "get_reader", "try_get_artist", "set_artist", "try_get_description", "set_description",
                "try_get_modify_date", "set_modify_date", "try_get_image_size", "set_image_size",
                "try_get_geo_location", "set_geo_location", "read_data"] + CASTING),
    ("imagemetadata.ImageData", CASTING + ["artist", "description", "modify_date", "image_size", "geo_location"]),
    ("imagemetadata.ImageSize", CASTING + ["width", "height"]),
    ("imagemetadata.GeoLocation", CASTING + ["latitude", "longitude"]),
]


class MemberTablesTest(unittest.TestCase):

    def test_each_class_lists_its_members_in_order(self):
        import velmora.terrik as terrik
        for path, members in MEMBERS:
            with self.subTest(cls=path):
                cls = terrik
                for part in path.split("."):
                    cls = getattr(cls, part)
                found = [name for name in vars(cls)
                         if name in ("__enter__", "__exit__") or not name.startswith("__")]
                found = [name for name in found if not name.startswith("_velmora") and "interfaces" not in name]
                self.assertEqual(found, members)
        self.assertIsInstance(vars(terrik.imagemetadata.ImageMetadataReader)["get_reader"], staticmethod)


if __name__ == "__main__":
    unittest.main()
