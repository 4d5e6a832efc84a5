"""The dBase walk (examples/common_dbase.py) runs to its end in a fresh
interpreter and prints what a user would see: the options, the fields with
their offsets, the records written and read back, a deleted record, and the
errors of a wrong read and of a str path given to edit."""
import unittest

import support


class DBaseWalkTest(unittest.TestCase):

    def test_the_walk_runs(self):
        self.assertEqual(support.example_output(self, "common_dbase.py"), [
            "options: write code page file True, trim long data False",
            "created with 3 records, encoding utf-8",
            "fields:",
            "  NAME     C width 24 decimals 0 at  1",
            "  POP      N width 10 decimals 0 at 25",
            "  AREA     N width 12 decimals 3 at 35",
            "  FOUNDED  D width  8 decimals 0 at 47",
            "  CAPITAL  L width  1 decimals 0 at 55",
            "record 0: Lisbon, 545000 people, 100.05 km2, founded 1179-01-01, capital True",
            "record 1: Porto, 232000 people, 41.42 km2, founded 1123-01-01, capital False",
            "record 2: deleted (name is null: True)",
            "raw value of record 1, field 1: 232000",
            "a name read as an integer raises RuntimeError",
            "ignoring wrong data: 0",
            "edit needs a path object: can't build AbstractPathInternal value from 'str'",
            "an exception object: DBaseException",
        ])


if __name__ == "__main__":
    unittest.main()
