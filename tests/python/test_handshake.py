"""The version handshake with the sibling modules: each sibling's VERSION
must reach the referenced version 24.5.3.0, and its
_BACKWARD_COMPATIBILITY_THRESHOLD must not exceed it."""
import sys
import unittest

from test_startup import ChainChecks, FINAL, import_failure, run_imports

PREFIX = "Unable to import module dependencies. Cannot import the %s module. "
LOWER = (PREFIX + "The %s module found has a version ('%s') that is lower than the "
         "referenced version of that module ('24.5.3.0').")
NOT_COMPATIBLE = (PREFIX + "The installed version of the module ('%s') is not compatible with "
                  "the referenced vesion of the module ('24.5.3.0'). The installed version of "
                  "the module is not compatible with the module versions < '%s'. Update "
                  "dendend module 'velmora.terrik' to a latest version.")
NO_VERSION = (PREFIX + "The %s module found does not have 'VERSION' attribute to check "
              "version compatibility.")
NO_THRESHOLD = (PREFIX + "The %s module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' "
                "attribute to check version compatibility.")

# The step each sibling belongs to.
SIBLINGS = (("brisken", -1009), ("mirrant", -1009), ("fluvane", -1009), ("holmgard", -1008))


class HandshakeTest(ChainChecks, unittest.TestCase):
    def handshake_error(self, sibling, code, **settings):
        env = dict(("VELMORA_STANDIN_%s_%s" % (kind, sibling), value)
                   for kind, value in settings.items())
        chain, modules = import_failure(self, env=env)
        self.assertFinal(chain, code)
        self.assertChainedLink(chain[0])
        self.assertEqual(chain[1]["type"], "ImportError")
        return chain, modules

    def test_versions_that_pass(self):
        # Compared field by field from the major number: a higher major
        # passes although its minor and patch numbers are lower.
        for version in ("24.5.3.0", "25.0.0.0", "24.6.0.0", "24.5.3.1", "24.5.4.0"):
            for sibling, _ in SIBLINGS:
                with self.subTest(version=version, sibling=sibling):
                    attempts, _ = run_imports(
                        self, env={"VELMORA_STANDIN_VERSION_" + sibling: version})
                    self.assertTrue(attempts[0]["ok"], attempts[0])

    def test_versions_lower_than_the_referenced_one(self):
        for version in ("24.5.2.9", "23.9.9.9", "24.4.9.9", "-1.5.3.0"):
            for sibling, code in SIBLINGS:
                with self.subTest(version=version, sibling=sibling):
                    chain, _ = self.handshake_error(sibling, code, VERSION=version)
                    name = "velmora." + sibling
                    self.assertEqual(chain[1]["text"], LOWER % (name, name, version))
                    self.assertStandsAlone(chain[1])
                    self.assertEqual(len(chain), 2)

    def test_threshold_above_the_referenced_version_rejects_this_module(self):
        for threshold in ("24.5.3.1", "24.6.0.0", "30.0.0.0"):
            for sibling, code in SIBLINGS:
                with self.subTest(threshold=threshold, sibling=sibling):
                    chain, _ = self.handshake_error(
                        sibling, code, VERSION="31.0.0.0", THRESHOLD=threshold)
                    self.assertEqual(chain[1]["text"],
                                     NOT_COMPATIBLE % ("velmora." + sibling, "31.0.0.0",
                                                       threshold))
                    self.assertStandsAlone(chain[1])

    def test_threshold_at_or_below_the_referenced_version_accepts(self):
        # The threshold is compared with the referenced version, not with
        # the sibling's own version.
        for threshold in ("24.5.3.0", "24.5.2.9", "0.0.0.0"):
            with self.subTest(threshold=threshold):
                attempts, _ = run_imports(self, env={
                    "VELMORA_STANDIN_VERSION_mirrant": "24.5.3.0",
                    "VELMORA_STANDIN_THRESHOLD_mirrant": threshold})
                self.assertTrue(attempts[0]["ok"], attempts[0])

    def test_missing_version_attribute_replaces_the_attribute_error(self):
        for sibling, code in SIBLINGS:
            with self.subTest(sibling=sibling):
                chain, _ = self.handshake_error(sibling, code, VERSION="none")
                name = "velmora." + sibling
                self.assertEqual(chain[1]["text"], NO_VERSION % (name, name))
                self.assertStandsAlone(chain[1])

    def test_missing_threshold_attribute(self):
        for sibling, code in SIBLINGS:
            with self.subTest(sibling=sibling):
                chain, _ = self.handshake_error(sibling, code, THRESHOLD="none")
                name = "velmora." + sibling
                self.assertEqual(chain[1]["text"], NO_THRESHOLD % (name, name))
                self.assertStandsAlone(chain[1])

    def test_version_checked_before_threshold(self):
        chain, _ = self.handshake_error("fluvane", -1009, VERSION="24.5.2.9", THRESHOLD="none")
        self.assertEqual(chain[1]["text"],
                         LOWER % ("velmora.fluvane", "velmora.fluvane", "24.5.2.9"))

    def test_attribute_that_is_not_a_version_object(self):
        # A str in place of a version object is refused without being read
        # as one.
        for attribute in ("VERSION", "THRESHOLD"):
            for sibling, code in (("brisken", -1009), ("holmgard", -1008)):
                with self.subTest(attribute=attribute, sibling=sibling):
                    chain, _ = self.handshake_error(sibling, code,
                                                    **{attribute: "str:99.0.0.0"})
                    text = chain[1]["text"]
                    self.assertTrue(text.startswith(PREFIX % ("velmora." + sibling)), text)
                    self.assertIn("is not a module version object", text)
                    self.assertIn("'str'", text)
                    self.assertStandsAlone(chain[1])

    def test_later_sibling_not_imported_after_a_handshake_failure(self):
        _, modules = self.handshake_error("brisken", -1009, VERSION="1.0.0.0")
        self.assertIn("velmora.brisken", modules)
        for later in ("velmora.mirrant", "velmora.fluvane", "velmora.holmgard"):
            self.assertNotIn(later, modules)


class VersionLookupErrorTest(unittest.TestCase):
    @unittest.skipIf(sys.version_info < (3, 7), "module __getattr__ needs Python 3.7")
    def test_error_other_than_a_missing_attribute_is_chained_with_its_traceback(self):
        import support
        result = support.run_fresh("""
            import velmora.brisken
            def lookup(name):
                raise ValueError("version lookup broke")
            velmora.brisken.__getattr__ = lookup
            try:
                import velmora.terrik
            except ImportError as error:
                handshake = error.__cause__
                original = handshake.__cause__
                print(handshake)
                print(type(original).__name__, original, original is handshake.__context__)
                tb = original.__traceback__
                while tb is not None and tb.tb_next is not None:
                    tb = tb.tb_next
                print(tb.tb_frame.f_code.co_name if tb is not None else "no traceback")
        """, env={"VELMORA_STANDIN_VERSION_brisken": "none"})
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            NO_VERSION % ("velmora.brisken", "velmora.brisken"),
            "ValueError version lookup broke True",
            "lookup",
        ])


class ForeignVersionObjectTest(unittest.TestCase):
    """Objects that are not of the family layout are refused, whatever they
    look like from Python."""

    def test_python_objects_in_place_of_the_version(self):
        import support
        cases = {
            "slots": "class _ModuleVersionType(object):\n"
                     "    __slots__ = ('a', 'b', 'c')\n"
                     "v = _ModuleVersionType(); v.a = v.b = v.c = '99.0.0.0'",
            "tuple": "v = (99, 0, 0, 0)",
            "int": "v = 99",
            "none": "v = None",
        }
        for label, maker in cases.items():
            with self.subTest(label=label):
                result = support.run_fresh(maker + """
import velmora.brisken
velmora.brisken.VERSION = v
try:
    import velmora.terrik
except ImportError as error:
    print("FAILED", error.__cause__)
else:
    print("IMPORTED")
""")
                self.assertEqual(result.returncode, 0, result)
                self.assertTrue(result.stdout.startswith("FAILED Unable to import module "
                                                         "dependencies. Cannot import the "
                                                         "velmora.brisken module."), result)
                self.assertIn("is not a module version object", result.stdout)


if __name__ == "__main__":
    unittest.main()
