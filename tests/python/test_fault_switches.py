"""The fault-injection switches of the start-up (VELMORA_TEST_FAIL_STEP,
VELMORA_TEST_FAIL_MODULE_STEP) live only in a test build.  The build makes
the module once more as a user's build does, without the test hooks, for one
interpreter; with any switch set that module imports normally, while the
test build's module fails the import at the step named."""
import importlib.util
import json
import os
import sysconfig
import unittest

import support

PLAIN_ROOT = os.environ.get("VELMORA_PLAIN_BUILD_ROOT", "")
FINAL = "One or more errors occurred while loading the module 'velmora.terrik' (%d)"
GEOMETRIES = "velmora.terrik.geometries"
COMMON = "velmora.terrik.common"

# A setting for each place that consults a switch -> the code of the test
# build's failed import.
SETTINGS = (
    # the entry point's own steps
    ({"VELMORA_TEST_FAIL_STEP": "-1006"}, -1006),
    ({"VELMORA_TEST_FAIL_STEP": "-1010:noexc"}, -1010),
    ({"VELMORA_TEST_FAIL_STEP": "-1019"}, -1019),
    # the package module
    ({"VELMORA_TEST_FAIL_MODULE_STEP": "velmora.terrik:-1003"}, -1006),
    ({"VELMORA_TEST_FAIL_MODULE_STEP": "velmora.terrik:-1022@__path__"}, -1006),
    # a submodule's initialisation, its enumerations and its classes
    ({"VELMORA_TEST_FAIL_MODULE_STEP": GEOMETRIES + ":-1015@" + GEOMETRIES + ".Point"}, -1006),
    ({"VELMORA_TEST_FAIL_MODULE_STEP": GEOMETRIES + ":-1021"}, -1006),
    ({"VELMORA_TEST_FAIL_MODULE_STEP": COMMON + ":-1020@min_value:noexc"}, -1006),
    # both at once: the earlier step fails
    ({"VELMORA_TEST_FAIL_STEP": "-1004",
      "VELMORA_TEST_FAIL_MODULE_STEP": GEOMETRIES + ":-1003"}, -1006),
)

SWITCH_NAMES = (b"VELMORA_TEST_FAIL_STEP", b"VELMORA_TEST_FAIL_MODULE_STEP")

# Imports the package and uses it a little; prints the outcome as JSON.
CHILD = r"""
import json
try:
    import velmora.terrik as package
    point = package.geometries.Point(1.5, -2.0)
    outcome = {"ok": True, "file": package.__file__, "version": str(package.VERSION),
               "point": [point.x, point.y], "min": type(package.common.Coordinate.min_value).__name__,
               "geometries": sorted(k for k in vars(package.geometries) if not k.startswith("__")),
               "plexor": sorted(k for k in vars(package._plexor) if not k.startswith("__"))}
except ImportError as error:
    outcome = {"ok": False, "text": str(error)}
print("RESULT " + json.dumps(outcome))
"""


def plain_env(settings):
    """The environment of a child that finds the module without the test
    hooks first, the siblings in the interpreter's package tree after it."""
    env = dict(settings)
    env["PYTHONPATH"] = os.pathsep.join(
        [PLAIN_ROOT] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
    return env


def plain_module_file():
    path = os.path.join(PLAIN_ROOT, "velmora", "terrik" + sysconfig.get_config_var("EXT_SUFFIX"))
    assert os.path.isfile(path), path
    return path


@unittest.skipUnless(PLAIN_ROOT, "the module without test hooks is built for one interpreter only")
class FaultSwitchesTest(unittest.TestCase):

    def import_in_child(self, env):
        result = support.run_fresh(CHILD, env=env)
        self.assertEqual(result.returncode, 0, result)
        lines = [l for l in result.stdout.splitlines() if l.startswith("RESULT ")]
        self.assertEqual(len(lines), 1, result)
        return json.loads(lines[0][len("RESULT "):])

    def test_plain_build_ignores_the_switches_the_test_build_honours(self):
        plain_file = plain_module_file()
        normal = self.import_in_child(plain_env({}))
        self.assertTrue(normal["ok"], normal)
        self.assertEqual(normal["file"], plain_file)
        for settings, code in SETTINGS:
            with self.subTest(settings=settings):
                outcome = self.import_in_child(plain_env(settings))
                self.assertEqual(outcome, normal)

                failed = self.import_in_child(settings)
                self.assertFalse(failed["ok"], failed)
                self.assertEqual(failed["text"], FINAL % code)

    def test_plain_module_never_names_the_switches(self):
        with open(plain_module_file(), "rb") as plain:
            plain_bytes = plain.read()
        with open(importlib.util.find_spec("velmora.terrik").origin, "rb") as tested:
            tested_bytes = tested.read()
        for name in SWITCH_NAMES + (b"injected failure",):
            with self.subTest(name=name):
                # (not assertIn: its message would hold the whole file)
                self.assertTrue(name in tested_bytes, "the test build lacks %r" % name)
                self.assertFalse(name in plain_bytes, "the plain build holds %r" % name)


if __name__ == "__main__":
    unittest.main()
