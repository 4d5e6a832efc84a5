"""The MapInfo walk (examples/mapinfo.py) runs to its end in a fresh
interpreter: on the stand-in's own answers (empty files, zero values), and
with a header, columns and rows that the stand-in is given and scripted to
answer."""
import os
import unittest

import support

MIF = "Velmora.Terrik.Common.Formats.MapInfo.InterchangeFormat.MifReader"
COLUMN = "Velmora.Terrik.Common.Formats.MapInfo.Column"
SYSTEM = "Velmora.Terrik.Common.Formats.MapInfo.CoordinateSystem"
ROW = "Velmora.Terrik.Common.Formats.MapInfo.IDataRow"
# 2024-05-01 12:30 as .NET ticks, of unspecified kind.
SURVEYED = 638501634000000000

SCRIPTED = """
import runpy, sys
sys.path.insert(0, %(tests)r)
import support
import velmora.terrik as t
runtime = support.declare(support.class_runtime(), support.GENERIC_PROTOTYPES)
answers = support.Answers(runtime)
m = t.common.formats.mapinfo
for delegate, kind, value in %(answers)r:
    type_name, delegate = delegate.split("::")
    answers.queue(type_name, delegate, kind, value)
walk = runpy.run_path(%(example)r, run_name="walk")

# Two columns in a read-only list, two rows in the MID reader.
columns = runtime.standin_generic_new(b"049D6E78", support.GENERIC_READONLY_LIST)
kept = [m.Column(), m.Column()]
for column in kept:
    assert runtime.standin_generic_add_object(columns, support.handle_of(column)) == 0
mif = m.interchangeformat.MifReader("parcels.mif")
runtime.standin_set_property_object(support.handle_of(mif), b"Columns", columns)
kinds = walk["show_header"](mif)
runtime.standin_free_handle(columns)
for name, kind in (("Point", 1), ("Region", 5), ("Line", 3)):
    item = runtime.standin_new_object(("Velmora.Terrik.Common.Formats.MapInfo.GraphicalObjects." + name).encode())
    runtime.standin_set_property_int(item, b"GraphicalObjectType", kind)
    assert runtime.standin_generic_add_object(support.handle_of(mif), item) == 0
    runtime.standin_free_handle(item)
walk["show_objects"](mif)
mid = m.interchangeformat.MidReader("parcels.mid", ",", "utf-8")
for number in (1, 2):
    row = runtime.standin_new_object(b"Velmora.Terrik.Common.Formats.MapInfo.Datum")
    runtime.standin_set_property_int(row, b"RowNumber", number)
    runtime.standin_generic_add_object(support.handle_of(mid), row)
    runtime.standin_free_handle(row)
walk["show_rows"](mid, kinds)
"""


class MapInfoWalkTest(unittest.TestCase):

    def test_the_walk_runs_on_the_standin_answers(self):
        self.assertEqual(support.example_output(self, "mapinfo.py"), [
            "MIF version 0, charset '', delimiter '\\x00'",
            "no coordinate system",
            "common object type: none",
            "graphical objects: 0",
            "rows: 0",
            "first token '' of kind NEWLINE, line 0",
            "end of file token: NEWLINE",
            "TAB table '' in '' with 0 fields",
            "MAP header version 0, block size 512",
            "transform: (1000000, 2000000) -> (0, 0); (1, 2) -> [0], [0]",
        ])

    @support.standin_only("scripted answers")
    def test_the_walk_shows_what_it_is_given(self):
        scripted = [
            (MIF + "::get_Version", "int", 300),
            (MIF + "::get_CharsetEncoding", "str", "WindowsLatin1"),
            (MIF + "::get_Delimiter", "int", ord(",")),
            (MIF + "::get_CoordinateSystem", "object", SYSTEM),
            (SYSTEM + "::get_ProjectionId", "int", 1),
            (SYSTEM + "::get_UnitId", "int", 33),
            (COLUMN + "::get_Name", "str", "NAME"),
            (COLUMN + "::get_ColumnType", "int", 0),
            (COLUMN + "::get_Width", "int", 20),
            (COLUMN + "::get_Name", "str", "AREA"),
            (COLUMN + "::get_ColumnType", "int", 4),
            (COLUMN + "::get_Width", "int", 12),
            (COLUMN + "::get_Precision", "int", 0),
            (COLUMN + "::get_Precision", "int", 2),
            (ROW + "::call_000_IsNull", "bool", 0),
            (ROW + "::call_000_ReadCharacter", "str", "Lot 1"),
            (ROW + "::call_000_IsNull", "bool", 0),
            (ROW + "::call_000_ReadDecimal", "double", 512.25),
            (ROW + "::call_000_IsNull", "bool", 0),
            (ROW + "::call_000_ReadCharacter", "str", "Lot 2"),
            (ROW + "::call_000_IsNull", "bool", 1),
        ]
        code = SCRIPTED % {"tests": os.path.dirname(os.path.abspath(support.__file__)), "answers": scripted,
                           "example": os.path.join(support.EXAMPLES, "mapinfo.py"), "mif": MIF}
        result = support.run_fresh(code)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            "MIF version 300, charset 'WindowsLatin1', delimiter ','",
            "projection 1 in DEGREE",
            "column 'NAME': CHAR(20, 0)",
            "column 'AREA': DECIMAL(12, 2)",
            "graphical objects: 3",
            "object 0: a GraphicalObject read as Point",
            "object 1: a GraphicalObject read as Region",
            "object 2: a GraphicalObject read as Line",
            "first POINT, last LINE",
            "every other one: ['POINT', 'LINE']",
            "rows: 2",
            "row 1: 'Lot 1', 512.25",
            "row 2: 'Lot 2', null",
            "last two rows: [1, 2]",
        ])


if __name__ == "__main__":
    unittest.main()
