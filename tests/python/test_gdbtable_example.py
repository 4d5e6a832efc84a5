"""The file geodatabase walk (examples/gdbtable.py) runs to its end in a
fresh interpreter: on the stand-in's own answers (the zero value of each
kind, no row), and with the reads scripted to answer what was written."""
import os
import unittest
import uuid

import support

READER = "Velmora.Terrik.Common.Formats.GdbTable.GdbTableRowReader"
TABLE = "Velmora.Terrik.Common.Formats.GdbTable.GdbTableFile"
INDEX = "Velmora.Terrik.Common.Formats.GdbTable.GdbTableIndexFile"
ROAD = uuid.UUID("6f0a7c2e-1d2b-4c3a-9f8e-7d6c5b4a3f21")
# 2024-05-01 12:30 as .NET ticks, of unspecified kind.
SURVEYED = 638501634000000000

SCRIPTED = """
import runpy, sys
sys.path.insert(0, %(tests)r)
import support
import velmora.terrik  # the stand-in knows the classes once they are registered
answers = support.Answers()
for delegate, kind, value in %(answers)r:
    type_name, delegate = delegate.split("::")
    answers.queue(type_name, delegate, kind, value)
runpy.run_path(%(example)r, run_name="__main__")
"""

COMMON_START = [
    "field NAME of type STRING",
    "field LENGTH of type FLOAT64",
    "field SURVEYED of type DATE_TIME",
    "field ROAD_ID of type GUID",
    "shape field added; the table takes POLYLINE shapes",
]
COMMON_END = [
    "curve from point 1: a GdbCircularArcSegment seen as a GdbCurveSegment, minor: True",
]


class GdbTableWalkTest(unittest.TestCase):

    def test_the_walk_runs_on_the_standin_answers(self):
        self.assertEqual(support.example_output(self, "gdbtable.py"), COMMON_START + [
            "'2ND NAME' valid: False, message: ''",
            "row added as 0",
            "read: '', 0.0, 0001-01-01T00:00:00, 00000000-0000-0000-0000-000000000000",
            "its shape is read as a GdbShape; it is a multi-part shape: False",
            "rows in the table: 0",
            "offset of row 1: 0",
        ] + COMMON_END)

    @support.standin_only("scripted answers")
    def test_the_walk_reads_back_what_is_scripted(self):
        scripted = [
            (TABLE + "::call_000_AddRow", "int", 1),
            (READER + "::call_000_ReadString", "str", "North Road"),
            (READER + "::call_000_ReadFloat64", "double", 12.5),
            (READER + "::call_000_ReadDateTime", "int", SURVEYED),
            (READER + "::call_000_ReadGuid", "str", ROAD.bytes_le.hex()),
            (READER + "::call_000_ReadShape", "object", "Velmora.Terrik.Common.Formats.GdbTable.GdbMultiPartShape"),
            (INDEX + "::call_000_GetOffset", "int", 2 ** 33),
        ]
        code = SCRIPTED % {"tests": os.path.dirname(os.path.abspath(support.__file__)), "answers": scripted,
                           "example": os.path.join(support.EXAMPLES, "gdbtable.py")}
        result = support.run_fresh(code)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), COMMON_START + [
            "'2ND NAME' valid: False, message: ''",
            "row added as 1",
            "read: 'North Road', 12.5, 2024-05-01T12:30:00, %s" % ROAD,
            "its shape is read as a GdbShape; it is a multi-part shape: True",
            "rows in the table: 0",
            "offset of row 1: %d" % 2 ** 33,
        ] + COMMON_END)


if __name__ == "__main__":
    unittest.main()
