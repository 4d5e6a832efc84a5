"""The initialisations of the MapInfo graphical objects, styling, TAB and MAP
modules: what each module holds, and each of its steps made to fail in a
fresh interpreter, reported through the package root."""
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

MI = "velmora.terrik.common.formats.mapinfo"
GO = MI + ".graphicalobjects"
ST = MI + ".styling"
TAB = MI + ".tabformat"
MAP = TAB + ".map"
INTEROP = "velmora.terrik._plexor._interop."

GO_CLASSES = ["Arc", "Ellipse", "GraphicalCollection", "GraphicalObject", "Line", "MultiPoint", "None",
              "Point", "Polygon", "Polyline", "Rectangle", "Region", "RoundedRectangle", "Text"]
MAP_CLASSES = ["MapBlockTypes", "MapCoordinatesSection", "MapHeader", "MapHeaderConst", "MapObjectsHeader",
               "MapReader", "MapTransform"]

GRAPHICAL_OBJECT_TYPES = [["NONE", 0], ["POINT", 1], ["MULTI_POINT", 2], ["LINE", 3], ["POLYLINE", 4],
                          ["REGION", 5], ["RECTANGLE", 6], ["ROUNDED_RECTANGLE", 7], ["TEXT", 8],
                          ["ELLIPSE", 9], ["ARC", 10], ["GRAPHICAL_COLLECTION", 11]]
MAP_OBJECT_TYPE_CODES = [["NONE", 0], ["POINT", 2], ["LINE", 5], ["POLYLINE", 8], ["ARC", 11], ["REGION", 14],
                         ["TEXT", 17], ["RECTANGLE", 20], ["ROUNDED_RECTANGLE", 23], ["ELLIPSE", 26],
                         ["MULTI_POLYLINE", 38], ["FONT_POINT", 41], ["CUSTOM_POINT", 44], ["V450_REGION", 47],
                         ["V450_MULTI_POLYLINE", 50], ["MULTI_POINT", 53], ["COLLECTION", 56],
                         ["UNKNOWN1", 59], ["V800_REGION", 62], ["V800_MULTI_POLYLINE", 65],
                         ["V800_MULTI_POINT", 68], ["V800_COLLECTION", 71]]


class ModuleShapeTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.modules = support.module_shapes([GO, ST, TAB, MAP])

    def enumeration(self, shape, name):
        found = shape["types"][name]
        return [found["kind"], found["castable"], found["module"], found["members"]]

    def test_graphical_objects_hold_their_enumeration_then_their_classes(self):
        shape = self.modules[GO]
        support.assert_module_holds(self, shape, ["GraphicalObjectType"] + GO_CLASSES, MI, False)
        self.assertEqual(self.enumeration(shape, "GraphicalObjectType"),
                         ["enum", "Ellipsis", GO, GRAPHICAL_OBJECT_TYPES])
        for name in GO_CLASSES:
            base = "object" if name in ("GraphicalObject", "Polygon") else "GraphicalObject"
            with self.subTest(cls=name):
                self.assertEqual(support.class_row(shape["types"][name]), [base, "None", "None", GO, [], []])

    def test_styling_holds_four_value_types(self):
        shape = self.modules[ST]
        support.assert_module_holds(self, shape, ["Brush", "Color", "Pen", "Symbol"], MI, False)
        for name in shape["own"]:
            with self.subTest(cls=name):
                self.assertEqual(support.class_row(shape["types"][name]), ["object", "Ellipsis", "None", ST, [], []])

    def test_tabformat_is_a_package_holding_map_and_its_two_classes(self):
        shape = self.modules[TAB]
        support.assert_module_holds(self, shape, ["map", "DatReader", "TabFileData"], TAB, True)
        types = shape["types"]
        self.assertEqual([types["map"]["kind"], types["map"]["name"]], ["module", MAP])
        self.assertEqual(support.class_row(types["TabFileData"]), ["object", "None", "None", TAB, [], []])
        sets = [["IDataRowsFile", "_IDisposableWrapper", "_IterableWrapper"]] * 2
        self.assertEqual(support.class_row(types["DatReader"]), ["object", "None", "None", TAB] + sets)

    def test_map_holds_its_enumeration_then_its_classes(self):
        shape = self.modules[MAP]
        support.assert_module_holds(self, shape, ["MapObjectTypeCodes"] + MAP_CLASSES, TAB, False)
        self.assertEqual(self.enumeration(shape, "MapObjectTypeCodes"), ["enum", "Ellipsis", MAP, MAP_OBJECT_TYPE_CODES])
        for name in MAP_CLASSES:
            if name == "MapReader":
                continue
            host = "Ellipsis" if name == "MapCoordinatesSection" else "None"
            with self.subTest(cls=name):
                self.assertEqual(support.class_row(shape["types"][name]), ["object", host, "None", MAP, [], []])
        sets = [["IGraphcialObjectsFile", "_IDisposableWrapper", "_IterableWrapper"]] * 2
        self.assertEqual(support.class_row(shape["types"]["MapReader"]), ["object", "None", "None", MAP] + sets)


def p(module, name):
    return module + "." + name


STEPS = [
    # Graphical objects: fourteen types readied in alphabetical order, the
    # enumeration built and added, then the classes registered and added;
    # the static attribute of None directly after None.
    (GO + ":-1003", module_init_text(-1003, GO)),
    (MI + ":-1002@" + GO, module_init_text(-1002, MI, GO)),
    (GO + ":-1015", type_init_text(-1015, p(GO, "Arc"))),
    (GO + ":-1015@" + p(GO, "None"), type_init_text(-1015, p(GO, "None"))),
    (GO + ":-1015@" + p(GO, "Text"), type_init_text(-1015, p(GO, "Text"))),
    (GO + ":-1013", type_init_text(-1013, p(GO, "GraphicalObjectType"))),
    (GO + ":-1014", type_init_text(-1014, GO, p(GO, "GraphicalObjectType"))),
    (GO + ":-1016", type_init_text(-1016, p(GO, "Arc"))),
    (GO + ":-1021@" + p(GO, "Polygon"), type_init_text(-1021, p(GO, "Polygon"))),
    (GO + ":-1014@" + p(GO, "None"), type_init_text(-1014, GO, p(GO, "None"))),
    (GO + ":-1020@instance", type_init_text(-1020, p(GO, "None"), "instance")),
    (GO + ":-1022@__package__", module_init_text(-1022, GO)),
    # Styling.
    (ST + ":-1003", module_init_text(-1003, ST)),
    (MI + ":-1002@" + ST, module_init_text(-1002, MI, ST)),
    (ST + ":-1015", type_init_text(-1015, p(ST, "Brush"))),
    (ST + ":-1015@" + p(ST, "Symbol"), type_init_text(-1015, p(ST, "Symbol"))),
    (ST + ":-1016", type_init_text(-1016, p(ST, "Brush"))),
    (ST + ":-1021@" + p(ST, "Pen"), type_init_text(-1021, p(ST, "Pen"))),
    (ST + ":-1014@" + p(ST, "Symbol"), type_init_text(-1014, ST, p(ST, "Symbol"))),
    (ST + ":-1022@__package__", module_init_text(-1022, ST)),
    # TAB format: its child first, then the interface types and its classes.
    (TAB + ":-1003", module_init_text(-1003, TAB)),
    (MI + ":-1002@" + TAB, module_init_text(-1002, MI, TAB)),
    (TAB + ":-1002@" + MAP, module_init_text(-1002, TAB, MAP)),
    (TAB + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (TAB + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (TAB + ":-1015@" + p(MI, "IDataRowsFile"), type_init_text(-1015, p(MI, "IDataRowsFile"))),
    (TAB + ":-1015@" + p(TAB, "DatReader"), type_init_text(-1015, p(TAB, "DatReader"))),
    (TAB + ":-1015@" + p(TAB, "TabFileData"), type_init_text(-1015, p(TAB, "TabFileData"))),
    (TAB + ":-1017", type_init_text(-1017, p(TAB, "DatReader"))),
    (TAB + ":-1018", type_init_text(-1018, p(TAB, "DatReader"))),
    (TAB + ":-1016", type_init_text(-1016, p(TAB, "DatReader"))),
    (TAB + ":-1021@" + p(TAB, "TabFileData"), type_init_text(-1021, p(TAB, "TabFileData"))),
    (TAB + ":-1014@" + p(TAB, "TabFileData"), type_init_text(-1014, TAB, p(TAB, "TabFileData"))),
    (TAB + ":-1022@__package__", module_init_text(-1022, TAB)),
    (TAB + ":-1022@__path__", module_init_text(-1022, TAB)),
    # MAP.
    (MAP + ":-1003", module_init_text(-1003, MAP)),
    (MAP + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (MAP + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (MAP + ":-1015@" + p(MI, "IGraphcialObjectsFile"), type_init_text(-1015, p(MI, "IGraphcialObjectsFile"))),
    (MAP + ":-1015@" + p(MAP, "MapBlockTypes"), type_init_text(-1015, p(MAP, "MapBlockTypes"))),
    (MAP + ":-1015@" + p(MAP, "MapTransform"), type_init_text(-1015, p(MAP, "MapTransform"))),
    (MAP + ":-1013", type_init_text(-1013, p(MAP, "MapObjectTypeCodes"))),
    (MAP + ":-1014", type_init_text(-1014, MAP, p(MAP, "MapObjectTypeCodes"))),
    (MAP + ":-1016", type_init_text(-1016, p(MAP, "MapBlockTypes"))),
    (MAP + ":-1020@RAW_BIN", type_init_text(-1020, p(MAP, "MapBlockTypes"), "RAW_BIN")),
    (MAP + ":-1020@TOOL", type_init_text(-1020, p(MAP, "MapBlockTypes"), "TOOL")),
    (MAP + ":-1016@" + p(MAP, "MapCoordinatesSection"), type_init_text(-1016, p(MAP, "MapCoordinatesSection"))),
    (MAP + ":-1020@MAP_VERSION", type_init_text(-1020, p(MAP, "MapHeaderConst"), "MAP_VERSION")),
    (MAP + ":-1020@HEADER_OBJECT_SIZES", type_init_text(-1020, p(MAP, "MapHeaderConst"), "HEADER_OBJECT_SIZES")),
    (MAP + ":-1017", type_init_text(-1017, p(MAP, "MapReader"))),
    (MAP + ":-1018", type_init_text(-1018, p(MAP, "MapReader"))),
    (MAP + ":-1014@" + p(MAP, "MapTransform"), type_init_text(-1014, MAP, p(MAP, "MapTransform"))),
    (MAP + ":-1022@__package__", module_init_text(-1022, MAP)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                lines = support.import_with_failing_step(step)
                self.assertEqual(lines[:3], [ROOT_FAILURE, "ImportError", report])

    def test_no_path_is_set_on_the_leaf_modules(self):
        for module in (GO, ST, MAP):
            with self.subTest(module=module):
                self.assertEqual(support.import_with_failing_step(module + ":-1022@__path__"), ["imported"])


if __name__ == "__main__":
    unittest.main()
