"""The tour that the main command runs (examples/tour.py) lists every public
module of the package with the classes and enumerations it defines, then
shows its three first uses, in a fresh interpreter as a user would see it."""
import json
import unittest

import support

# The public modules of the package, found from the root through the module
# attributes, breadth first, with the classes (enumerations apart) and the
# enumerations whose types each defines.
CHILD_MODULES = """
import enum, json, types
import velmora.terrik as terrik

found = {}
queue = [terrik]
while queue:
    module = queue.pop(0)
    here = [getattr(module, name) for name in dir(module)]
    defined = [value for value in here if isinstance(value, type) and value.__module__ == module.__name__]
    enumerations = [value for value in defined if issubclass(value, enum.Enum)]
    found[module.__name__] = [len(defined) - len(enumerations), len(enumerations)]
    for name in dir(module):
        value = getattr(module, name)
        if isinstance(value, types.ModuleType) and not name.startswith("_"):
            assert value.__name__ == module.__name__ + "." + name, (module.__name__, name, value.__name__)
            queue.append(value)
print(json.dumps(found))
"""

USES = [
    "a geometry from well-known text:",
    "  Polygon with an exterior ring of 4 points: POLYGON ((0 0, 4 0, 4 3, 0 0))",
    "a reference system from an EPSG code:",
    "  EPSG 32633 is 'WGS 84 / UTM zone 33N', PROJECTED, projected by Transverse_Mercator",
    "a dBase table written and read back:",
    "  towns.dbf: fields NAME, POP, 2 records: Arlen 1200, Brisk 56000",
]


class TourTest(unittest.TestCase):

    # The tour and the child each run once for the class.
    ran = None

    def setUp(self):
        if TourTest.ran is None:
            lines = support.example_output(self, "tour.py")
            child = support.run_fresh(CHILD_MODULES)
            self.assertEqual(child.returncode, 0, child)
            TourTest.ran = (lines, json.loads(child.stdout))
        self.lines, self.modules = TourTest.ran

    def listing(self):
        """(name, classes, enumerations) of every module line, in order."""
        start = self.lines.index("modules (classes, enumerations):") + 1
        rows = []
        for line in self.lines[start:]:
            if not line.startswith("  "):
                break
            name, classes, enumerations = line.split()
            rows.append((name, int(classes), int(enumerations)))
        return rows

    def test_it_starts_with_the_version_and_the_interpreter(self):
        self.assertRegex(self.lines[0], r"^velmora\.terrik \d+(\.\d+){3} under Python 3\.\d+\.\d+$")

    def test_every_public_module_is_listed_once_with_its_counts(self):
        rows = self.listing()
        names = [name for name, _, _ in rows]
        self.assertEqual(len(names), len(set(names)), names)
        self.assertEqual({name: [classes, enumerations] for name, classes, enumerations in rows}, self.modules)
        self.assertEqual(names[0], "velmora.terrik")
        for area in ("velmora.terrik.geometries", "velmora.terrik.spatialreferencing",
                     "velmora.terrik.common.formats.dbase"):
            self.assertIn(area, names)
        self.assertFalse([name for name in names if "._" in name], "private modules are not listed")

    def test_modules_come_depth_first_by_name(self):
        names = [name for name, _, _ in self.listing()]
        self.assertEqual(names, sorted(names, key=lambda name: name.split(".")))

    def test_the_three_uses_follow_the_listing(self):
        after = self.lines.index("modules (classes, enumerations):") + 1 + len(self.listing())
        self.assertEqual(self.lines[after:], USES)


if __name__ == "__main__":
    unittest.main()
