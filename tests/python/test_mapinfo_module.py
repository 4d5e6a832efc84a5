"""The initialisation of velmora.terrik.common.formats.mapinfo and of its
interchange-format module: what each holds, and each of their steps made to
fail in a fresh interpreter, reported through the package root."""
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

PARENT = "velmora.terrik.common.formats"
M = PARENT + ".mapinfo"
P = M + "."
IC = M + ".interchangeformat"
Q = IC + "."
INTEROP = "velmora.terrik._plexor._interop."

CHILDREN = ["graphicalobjects", "interchangeformat", "styling", "tabformat"]
ENUMERATIONS = ["ColumnType", "UnitId"]
CLASSES = ["Column", "CoordinateSystem", "Datum", "IDataRow", "IDataRowsFile", "IGraphcialObjectsFile",
           "MapInfoException", "MapInfoSizes"]
IC_NAMES = ["MifTokenType", "MidReader", "MifReader", "MifToken", "MifTokenizer"]

ROWS_SETS = [["IDataRowsFile", "_IDisposableWrapper", "_IterableWrapper"]] * 2
GRAPHICS_SETS = [["IGraphcialObjectsFile", "_IDisposableWrapper", "_IterableWrapper"]] * 2
FILE_SETS = [["_IDisposableWrapper", "_IterableWrapper"]] * 2


class ModuleShapeTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        found = support.module_shapes([M, IC])
        cls.package, cls.interchange = found[M], found[IC]

    def test_the_package_holds_its_children_enumerations_and_classes(self):
        support.assert_module_holds(self, self.package, CHILDREN + ENUMERATIONS + CLASSES, M, True)
        types = self.package["types"]
        for name in CHILDREN:
            self.assertEqual([types[name]["kind"], types[name]["name"]], ["module", P + name])
        for name in ("ColumnType", "UnitId"):
            self.assertEqual([types[name][key] for key in ("kind", "castable", "module")], ["enum", "Ellipsis", M])
        self.assertEqual([v for _, v in types["UnitId"]["members"]],
                         [-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 30, 31, 32, 33])
        for name in CLASSES:
            with self.subTest(cls=name):
                host = "Ellipsis" if name == "Column" else "None"
                sets = FILE_SETS if name in ("IDataRowsFile", "IGraphcialObjectsFile") else [[], []]
                self.assertEqual(support.class_row(types[name]), ["object", host, "None", M] + sets)

    def test_the_interchange_module_holds_its_enumeration_and_classes(self):
        support.assert_module_holds(self, self.interchange, IC_NAMES, M, False)
        types = self.interchange["types"]
        self.assertEqual([types["MifTokenType"][key] for key in ("kind", "castable", "module")],
                         ["enum", "Ellipsis", IC])
        self.assertEqual([n for n, _ in types["MifTokenType"]["members"]],
                         ["NEWLINE", "OPEN", "CLOSE", "COMMA", "KEYWORD", "STRING", "NUMBER", "EOF"])
        expected = {"MidReader": ["None"] + ROWS_SETS, "MifReader": ["None"] + GRAPHICS_SETS,
                    "MifToken": ["Ellipsis", [], []], "MifTokenizer": ["None"] + [["_IDisposableWrapper"]] * 2}
        for name, (host, additional, implicit) in expected.items():
            with self.subTest(cls=name):
                self.assertEqual(support.class_row(types[name]), ["object", host, "None", IC, additional, implicit])


STEPS = [
    (M + ":-1003", module_init_text(-1003, M)),
    (PARENT + ":-1002@" + M, module_init_text(-1002, PARENT, M)),
    (M + ":-1002", module_init_text(-1002, M, P + "graphicalobjects")),
    (M + ":-1002@" + IC, module_init_text(-1002, M, IC)),
    (M + ":-1002@" + P + "tabformat", module_init_text(-1002, M, P + "tabformat")),
    (M + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (M + ":-1015@" + INTEROP + "_IDisposableWrapper", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (M + ":-1015@" + P + "Column", type_init_text(-1015, P + "Column")),
    (M + ":-1015@" + P + "MapInfoSizes", type_init_text(-1015, P + "MapInfoSizes")),
    (M + ":-1013", type_init_text(-1013, P + "ColumnType")),
    (M + ":-1013@" + P + "UnitId", type_init_text(-1013, P + "UnitId")),
    (M + ":-1014", type_init_text(-1014, M, P + "ColumnType")),
    (M + ":-1014@" + P + "UnitId", type_init_text(-1014, M, P + "UnitId")),
    (M + ":-1014@" + P + "MapInfoSizes", type_init_text(-1014, M, P + "MapInfoSizes")),
    (M + ":-1016", type_init_text(-1016, P + "Column")),
    (M + ":-1016@" + P + "MapInfoException", type_init_text(-1016, P + "MapInfoException")),
    # Only the two file interfaces have interface sets.
    (M + ":-1017", type_init_text(-1017, P + "IDataRowsFile")),
    (M + ":-1017@" + P + "IGraphcialObjectsFile", type_init_text(-1017, P + "IGraphcialObjectsFile")),
    (M + ":-1018", type_init_text(-1018, P + "IDataRowsFile")),
    (M + ":-1018@" + P + "IGraphcialObjectsFile", type_init_text(-1018, P + "IGraphcialObjectsFile")),
    # The enumeration's castable marker fails inside its builder first.
    (M + ":-1021", type_init_text(-1013, P + "ColumnType")),
    (M + ":-1021@" + P + "Column", type_init_text(-1021, P + "Column")),
    (M + ":-1021@" + P + "Datum", type_init_text(-1021, P + "Datum")),
    (M + ":-1020@HEADER_SIZE", type_init_text(-1020, P + "MapInfoSizes", "HEADER_SIZE")),
    (M + ":-1020@SEGMENT_HEADER450", type_init_text(-1020, P + "MapInfoSizes", "SEGMENT_HEADER450")),
    (M + ":-1022@__package__", module_init_text(-1022, M)),
    (M + ":-1022@__path__", module_init_text(-1022, M)),
    # The interchange-format module.
    (IC + ":-1003", module_init_text(-1003, IC)),
    (IC + ":-1015", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    # The package's file interfaces, then its own classes.
    (IC + ":-1015@" + P + "IDataRowsFile", type_init_text(-1015, P + "IDataRowsFile")),
    (IC + ":-1015@" + P + "IGraphcialObjectsFile", type_init_text(-1015, P + "IGraphcialObjectsFile")),
    (IC + ":-1015@" + Q + "MidReader", type_init_text(-1015, Q + "MidReader")),
    (IC + ":-1015@" + Q + "MifTokenizer", type_init_text(-1015, Q + "MifTokenizer")),
    (IC + ":-1013", type_init_text(-1013, Q + "MifTokenType")),
    (IC + ":-1014", type_init_text(-1014, IC, Q + "MifTokenType")),
    (IC + ":-1014@" + Q + "MifTokenizer", type_init_text(-1014, IC, Q + "MifTokenizer")),
    (IC + ":-1017", type_init_text(-1017, Q + "MidReader")),
    (IC + ":-1017@" + Q + "MifTokenizer", type_init_text(-1017, Q + "MifTokenizer")),
    (IC + ":-1018@" + Q + "MifReader", type_init_text(-1018, Q + "MifReader")),
    (IC + ":-1016", type_init_text(-1016, Q + "MidReader")),
    (IC + ":-1016@" + Q + "MifToken", type_init_text(-1016, Q + "MifToken")),
    (IC + ":-1021@" + Q + "MifTokenizer", type_init_text(-1021, Q + "MifTokenizer")),
    (IC + ":-1020@eof", type_init_text(-1020, Q + "MifToken", "eof")),
    (IC + ":-1020@newline", type_init_text(-1020, Q + "MifToken", "newline")),
    (IC + ":-1022@__package__", module_init_text(-1022, IC)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                lines = support.import_with_failing_step(step)
                self.assertEqual(lines[:3], [ROOT_FAILURE, "ImportError", report])

    def test_the_interchange_module_sets_no_path(self):
        self.assertEqual(support.import_with_failing_step(IC + ":-1022@__path__"), ["imported"])


if __name__ == "__main__":
    unittest.main()
