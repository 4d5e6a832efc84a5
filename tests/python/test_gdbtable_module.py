"""The initialisation of velmora.terrik.common.formats.gdbtable: what the
module holds, and each of its steps made to fail in a fresh interpreter,
reported through the package root."""
import unittest

import support
from support import ROOT_FAILURE, module_init_text, type_init_text

PARENT = "velmora.terrik.common.formats"
M = PARENT + ".gdbtable"
P = M + "."
INTEROP = "velmora.terrik._plexor._interop."

ENUMERATIONS = ["GdbCurveSegmentType", "GdbFieldType", "GdbTableShapeType", "GdbTableVersion"]
CLASSES = ["GdbBezierSegment", "GdbBinaryReaderExtensions", "GdbBinaryWriterExtensions", "GdbCircularArcSegment",
           "GdbCurveSegment", "GdbEllipticArcSegment", "GdbFieldDescription", "GdbMultiPartShape",
           "GdbMultiPointShape", "GdbPointShape", "GdbShape", "GdbShapeFieldDescription", "GdbTableException",
           "GdbTableFile", "GdbTableIndexFile", "GdbTableRowReader", "GdbTableRowWriter"]
BASES = {"GdbBezierSegment": "GdbCurveSegment", "GdbCircularArcSegment": "GdbCurveSegment",
         "GdbEllipticArcSegment": "GdbCurveSegment", "GdbMultiPartShape": "GdbShape",
         "GdbMultiPointShape": "GdbShape", "GdbPointShape": "GdbShape",
         "GdbShapeFieldDescription": "GdbFieldDescription"}

class ModuleShapeTest(unittest.TestCase):

    def test_the_module_holds_its_enumerations_then_its_classes(self):
        shape = support.module_shapes([M])[M]
        support.assert_module_holds(self, shape, ENUMERATIONS + CLASSES, PARENT, False)
        types = shape["types"]
        for name in ENUMERATIONS:
            self.assertEqual([types[name]["kind"], types[name]["castable"]], ["enum", "Ellipsis"])
        sets = {"GdbTableFile": [["_IDisposableWrapper", "_IterableWrapper"]] * 2,
                "GdbTableIndexFile": [["_IDisposableWrapper"]] * 2}
        for name in CLASSES:
            with self.subTest(cls=name):
                self.assertEqual(support.class_row(types[name]),
                                 [BASES.get(name, "object"), "None", "None", M] + sets.get(name, [[], []]))


STEPS = [
    (M + ":-1003", module_init_text(-1003, M)),
    (PARENT + ":-1002@" + M, module_init_text(-1002, PARENT, M)),
    # The two interface types first, then the classes in alphabetical order.
    (M + ":-1015", type_init_text(-1015, INTEROP + "_IDisposableWrapper")),
    (M + ":-1015@" + INTEROP + "_IterableWrapper", type_init_text(-1015, INTEROP + "_IterableWrapper")),
    (M + ":-1015@" + P + "GdbBezierSegment", type_init_text(-1015, P + "GdbBezierSegment")),
    (M + ":-1015@" + P + "GdbTableRowWriter", type_init_text(-1015, P + "GdbTableRowWriter")),
    # The curve segment type is built first, the table version last.
    (M + ":-1013", type_init_text(-1013, P + "GdbCurveSegmentType")),
    (M + ":-1013@" + P + "GdbTableVersion", type_init_text(-1013, P + "GdbTableVersion")),
    (M + ":-1014", type_init_text(-1014, M, P + "GdbCurveSegmentType")),
    (M + ":-1014@" + P + "GdbFieldType", type_init_text(-1014, M, P + "GdbFieldType")),
    (M + ":-1016", type_init_text(-1016, P + "GdbBezierSegment")),
    (M + ":-1016@" + P + "GdbTableException", type_init_text(-1016, P + "GdbTableException")),
    # Only the two files have interface sets.
    (M + ":-1017", type_init_text(-1017, P + "GdbTableFile")),
    (M + ":-1017@" + P + "GdbTableIndexFile", type_init_text(-1017, P + "GdbTableIndexFile")),
    (M + ":-1018", type_init_text(-1018, P + "GdbTableFile")),
    (M + ":-1018@" + P + "GdbTableIndexFile", type_init_text(-1018, P + "GdbTableIndexFile")),
    (M + ":-1021@" + P + "GdbShape", type_init_text(-1021, P + "GdbShape")),
    (M + ":-1014@" + P + "GdbTableRowWriter", type_init_text(-1014, M, P + "GdbTableRowWriter")),
    (M + ":-1020@unknown_srs_string", type_init_text(-1020, P + "GdbShapeFieldDescription", "unknown_srs_string")),
    (M + ":-1022@__package__", module_init_text(-1022, M)),
]


class ModuleStepFailureTest(unittest.TestCase):

    def test_each_failing_step_reports_its_code(self):
        for step, report in STEPS:
            with self.subTest(step=step):
                lines = support.import_with_failing_step(step)
                self.assertEqual(lines[:3], [ROOT_FAILURE, "ImportError", report])

    def test_no_path_is_set_on_the_leaf_module(self):
        self.assertEqual(support.import_with_failing_step(M + ":-1022@__path__"), ["imported"])


if __name__ == "__main__":
    unittest.main()
