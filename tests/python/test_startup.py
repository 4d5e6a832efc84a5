"""Start-up of the package: the import entry point's steps, the codes of
their failures and the exception chains under the final ImportError."""
import ast
import json
import sys
import tempfile
import unittest

import support

FINAL = "One or more errors occurred while loading the module 'velmora.terrik' (%d)"
SIBLING_NOT_FOUND = ("Unable to import module dependencies. Cannot import the %s module. "
                     "The module not found or errors occurred while initializing it.")
CAPSULE = "can't import capsule '%s'"

# Runs in the child: imports the package (optionally more than once) and
# prints what happened as JSON: for a failure, the exception chain followed
# through __cause__, with what each link carries.
_IMPORT_SCRIPT = r"""
import json, os, sys

def describe(error):
    chain = []
    while error is not None:
        chain.append({
            "type": type(error).__name__,
            "text": str(error),
            "has_cause": error.__cause__ is not None,
            "has_context": error.__context__ is not None,
            "cause_is_context": error.__cause__ is error.__context__,
            "suppress_context": bool(error.__suppress_context__),
            "has_traceback": error.__traceback__ is not None,
        })
        error = error.__cause__
    return chain

def attempt():
    try:
        import velmora.terrik as package
    except BaseException as error:
        return {"ok": False, "chain": describe(error)}
    return {"ok": True, "version": str(package.VERSION),
            "threshold": str(package._BACKWARD_COMPATIBILITY_THRESHOLD),
            "plexor": sorted(k for k in vars(package._plexor) if not k.startswith("__"))}

results = []
for step_env in STEPS:
    for name, value in step_env.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value
    results.append(attempt())
results.append(sorted(m for m in sys.modules if m.startswith("velmora")))
print("RESULT " + json.dumps(results))
"""


def run_imports(test, env=None, steps=({},), unset=()):
    """Imports the package in a fresh interpreter once per entry of `steps`
    (each a dict of environment changes made before that attempt; None
    removes a variable).  Returns (attempts, velmora modules imported)."""
    code = "STEPS = %r\n%s" % (list(steps), _IMPORT_SCRIPT)
    result = support.run_fresh(code, env=env, unset=unset)
    test.assertEqual(result.returncode, 0, result)
    lines = [l for l in result.stdout.splitlines() if l.startswith("RESULT ")]
    test.assertEqual(len(lines), 1, result)
    data = json.loads(lines[0][len("RESULT "):])
    return data[:-1], data[-1]


def import_failure(test, env=None, unset=()):
    """The exception chain of a failed import in a fresh interpreter, and
    the velmora modules imported by then."""
    attempts, modules = run_imports(test, env=env, unset=unset)
    test.assertFalse(attempts[0]["ok"], "the import was expected to fail")
    return attempts[0]["chain"], modules


class ChainChecks(object):
    def assertChainedLink(self, link):
        """A link raised through the chained-error raiser: its cause and its
        context are the same exception, and the context is suppressed."""
        self.assertTrue(link["has_cause"], link)
        self.assertTrue(link["cause_is_context"], link)
        self.assertTrue(link["suppress_context"], link)

    def assertFinal(self, chain, code):
        self.assertEqual(chain[0]["type"], "ImportError")
        self.assertEqual(chain[0]["text"], FINAL % code)

    def assertStandsAlone(self, link):
        self.assertFalse(link["has_cause"], link)
        self.assertFalse(link["has_context"], link)


class SuccessfulImportTest(unittest.TestCase):
    def test_package_after_start_up(self):
        attempts, modules = run_imports(self)
        self.assertTrue(attempts[0]["ok"], attempts)
        self.assertEqual(attempts[0]["version"], "26.6.0.0")
        self.assertEqual(attempts[0]["threshold"], "22.6.0.0")
        self.assertEqual(attempts[0]["plexor"], ["_generic", "_interop"])
        # The four siblings are imported at start-up; velmora.kestrum only
        # when a stream argument needs it.  No private module is in the
        # interpreter's module table.
        for sibling in ("velmora.brisken", "velmora.mirrant", "velmora.fluvane",
                        "velmora.holmgard"):
            self.assertIn(sibling, modules)
        self.assertNotIn("velmora.kestrum", modules)
        self.assertFalse([m for m in modules if m.startswith("velmora.terrik.")], modules)

    def test_package_and_private_modules(self):
        result = support.run_fresh("""
            import sys, velmora.terrik as t
            p = t._plexor
            print(repr(t.__package__), t.__path__, t.__doc__)
            print(type(t.__path__).__name__)
            print(p.__name__, p._interop.__name__, p._generic.__name__)
            for m in (p, p._interop, p._generic):
                print(m.__package__, hasattr(m, "__path__"), m.__doc__)
            print(sorted(k for k in vars(t) if not k.startswith("__")))
            print(type(t.VERSION) is t._ModuleVersionType,
                  type(t._BACKWARD_COMPATIBILITY_THRESHOLD) is t._ModuleVersionType)
            print(t._ModuleVersionType.__name__, t._ModuleVersionType.__module__)
            print(type(t._FieldDescrType).__name__, type(t._MixMethodDescrType).__name__,
                  repr(t._FieldDescrType), repr(t._MixMethodDescrType))
        """)
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "'velmora.terrik' [] None")
        self.assertEqual(lines[1], "list")
        self.assertEqual(lines[2], "velmora.terrik._plexor velmora.terrik._plexor._interop "
                                   "velmora.terrik._plexor._generic")
        for line in lines[3:6]:
            self.assertEqual(line, "None False None")
        attributes = set(ast.literal_eval(lines[6]))
        for name in ("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD", "_ModuleVersionType",
                     "_plexor", "get_pyinstaller_hook_dirs", "_FieldDescrType",
                     "_MixMethodDescrType"):
            self.assertIn(name, attributes)
        self.assertEqual(lines[7], "True True")
        self.assertEqual(lines[8], "_ModuleVersionType velmora.terrik")
        # The descriptor types are the package's own, under their full names.
        self.assertEqual(lines[9], "type type <class 'velmora.terrik._FieldDescrType'> "
                                   "<class 'velmora.terrik._MixMethodDescrType'>")


class SiblingStepTest(ChainChecks, unittest.TestCase):
    def test_missing_drawing_sibling_gives_a_chain_of_three(self):
        chain, modules = import_failure(
            self, env={"VELMORA_STANDIN_FAIL_IMPORT": "brisken"})
        self.assertEqual(len(chain), 3, chain)
        self.assertFinal(chain, -1009)
        self.assertChainedLink(chain[0])
        self.assertEqual(chain[1]["type"], "ImportError")
        self.assertEqual(chain[1]["text"], SIBLING_NOT_FOUND % "velmora.brisken")
        self.assertChainedLink(chain[1])
        # The sibling's own error.
        self.assertEqual(chain[2]["type"], "ImportError")
        self.assertIn("velmora.brisken", chain[2]["text"])
        # The first sibling failed: none of the later ones was imported.
        for later in ("velmora.mirrant", "velmora.fluvane", "velmora.holmgard"):
            self.assertNotIn(later, modules)

    def test_each_failing_sibling_and_its_code(self):
        # (sibling, code, siblings imported before it)
        cases = [
            ("brisken", -1009, []),
            ("mirrant", -1009, ["velmora.brisken"]),
            ("fluvane", -1009, ["velmora.brisken", "velmora.mirrant"]),
            ("holmgard", -1008, ["velmora.brisken", "velmora.mirrant", "velmora.fluvane"]),
        ]
        for sibling, code, before in cases:
            with self.subTest(sibling=sibling):
                chain, modules = import_failure(
                    self, env={"VELMORA_STANDIN_FAIL_IMPORT": sibling})
                self.assertFinal(chain, code)
                self.assertEqual(chain[1]["text"], SIBLING_NOT_FOUND % ("velmora." + sibling))
                self.assertChainedLink(chain[1])
                for name in before:
                    self.assertIn(name, modules)
                self.assertNotIn("velmora." + sibling, modules)

    def test_missing_capsules(self):
        cases = [
            ("velmora.brisken._C_APITV1_Color", -1009),
            ("velmora.brisken._C_APIT_Pen", -1009),
            ("velmora.brisken.drawing2d._C_APIT_Matrix", -1009),
            ("velmora.brisken._C_APIT_TextureBrush", -1009),
            ("velmora.mirrant._C_APIT_Object", -1009),
            ("velmora.mirrant._C_APIT_Enum", -1009),
            ("velmora.fluvane._C_APIT_FileAccess", -1009),
            ("velmora.holmgard._C_APIF", -1008),
        ]
        for capsule, code in cases:
            with self.subTest(capsule=capsule):
                chain, _ = import_failure(self, env={"VELMORA_STANDIN_NO_CAPSULE": capsule})
                self.assertFinal(chain, code)
                self.assertChainedLink(chain[0])
                self.assertEqual(chain[1]["type"], "ImportError")
                self.assertEqual(chain[1]["text"], CAPSULE % capsule)
                # chained to the error of the capsule lookup itself
                self.assertChainedLink(chain[1])
                self.assertEqual(len(chain), 3, chain)

    def test_missing_pen_capsule_stops_before_the_other_siblings(self):
        chain, modules = import_failure(
            self, env={"VELMORA_STANDIN_NO_CAPSULE": "velmora.brisken._C_APIT_Pen"})
        self.assertFinal(chain, -1009)
        self.assertIn("velmora.brisken", modules)
        for later in ("velmora.mirrant", "velmora.fluvane", "velmora.holmgard"):
            self.assertNotIn(later, modules)


class HostStepTest(ChainChecks, unittest.TestCase):
    def test_no_host_library_anywhere(self):
        with tempfile.TemporaryDirectory() as empty:
            chain, _ = import_failure(
                self, env={"NETCORE_WRAPPER_NETCORE_DIR_velmora": empty})
        self.assertFinal(chain, -1007)
        self.assertChainedLink(chain[0])
        self.assertEqual(chain[1]["type"], "TypeError")
        self.assertEqual(chain[1]["text"], "DynamicLibrary::load")
        self.assertEqual(len(chain), 2, chain)


class LaterStepTest(ChainChecks, unittest.TestCase):
    """Steps after the host start fail only through the test switch
    VELMORA_TEST_FAIL_STEP of the entry point."""

    LATER_CODES = (-1006, -1005, -1004, -1001, -1019)

    def test_failure_with_an_exception_pending(self):
        for code in self.LATER_CODES + (-1010,):
            with self.subTest(code=code):
                chain, _ = import_failure(self, env={"VELMORA_TEST_FAIL_STEP": str(code)})
                self.assertEqual(len(chain), 2, chain)
                self.assertFinal(chain, code)
                self.assertChainedLink(chain[0])
                self.assertEqual(chain[1]["type"], "RuntimeError")
                self.assertEqual(chain[1]["text"],
                                 "injected failure of start-up step (%d)" % code)

    def test_failure_with_nothing_pending_stands_alone(self):
        for code in self.LATER_CODES + (-1010,):
            with self.subTest(code=code):
                chain, _ = import_failure(self,
                                          env={"VELMORA_TEST_FAIL_STEP": "%d:noexc" % code})
                self.assertEqual(len(chain), 1, chain)
                self.assertFinal(chain, code)
                self.assertStandsAlone(chain[0])

    def test_import_again_after_a_failure(self):
        for code in self.LATER_CODES:
            for form in ("%d", "%d:noexc"):
                setting = form % code
                with self.subTest(setting=setting):
                    attempts, _ = run_imports(self, steps=(
                        {"VELMORA_TEST_FAIL_STEP": setting},
                        {"VELMORA_TEST_FAIL_STEP": None}))
                    self.assertFalse(attempts[0]["ok"])
                    self.assertEqual(attempts[0]["chain"][0]["text"], FINAL % code)
                    self.assertTrue(attempts[1]["ok"], attempts[1])
                    self.assertEqual(attempts[1]["version"], "26.6.0.0")
                    self.assertEqual(attempts[1]["threshold"], "22.6.0.0")
                    self.assertEqual(attempts[1]["plexor"], ["_generic", "_interop"])

    def test_import_again_after_a_sibling_failure(self):
        attempts, _ = run_imports(self, steps=(
            {"VELMORA_STANDIN_FAIL_IMPORT": "mirrant"},
            {"VELMORA_STANDIN_FAIL_IMPORT": None}))
        self.assertEqual(attempts[0]["chain"][0]["text"], FINAL % -1009)
        self.assertTrue(attempts[1]["ok"], attempts[1])


class PrintedChainTest(unittest.TestCase):
    def test_old_exception_printed_first_as_the_direct_cause(self):
        result = support.run_fresh("""
            import sys, traceback
            try:
                import velmora.terrik
            except ImportError as error:
                print(error.__cause__.__cause__)
                traceback.print_exc()
        """, env={"VELMORA_STANDIN_FAIL_IMPORT": "brisken"})
        self.assertEqual(result.returncode, 0, result)
        err = result.stderr
        inner = err.find(result.stdout.strip())
        middle = err.find(SIBLING_NOT_FOUND % "velmora.brisken")
        final = err.find(FINAL % -1009)
        self.assertTrue(0 <= inner < middle < final, result)
        self.assertEqual(err.count("The above exception was the direct cause of the "
                                   "following exception:"), 2, err)
        self.assertNotIn("During handling of the above exception", err)

    @unittest.skipIf(sys.version_info < (3, 7), "module __getattr__ needs Python 3.7")
    def test_old_exception_printed_with_its_own_traceback(self):
        # An error raised in Python code under the handshake keeps the
        # traceback it was raised with, printed above the errors chained on it.
        result = support.run_fresh("""
            import velmora.brisken
            def lookup(name):
                raise ValueError("version lookup broke")
            velmora.brisken.__getattr__ = lookup
            import velmora.terrik
        """, env={"VELMORA_STANDIN_VERSION_brisken": "none"})
        self.assertNotEqual(result.returncode, 0, result)
        blocks = result.stderr.split("The above exception was the direct cause of the "
                                     "following exception:")
        self.assertEqual(len(blocks), 3, result.stderr)
        self.assertTrue(blocks[0].startswith("Traceback (most recent call last):"), blocks[0])
        self.assertIn(", in lookup", blocks[0])
        self.assertTrue(blocks[0].rstrip().endswith("ValueError: version lookup broke"),
                        blocks[0])
        self.assertIn("does not have 'VERSION' attribute", blocks[1])
        self.assertTrue(blocks[2].rstrip().endswith(FINAL % -1009), blocks[2])



class CollectorStateTest(unittest.TestCase):
    """The garbage collector is held off while the package is made; the
    import leaves it as it found it, whether it succeeds or fails."""

    _SCRIPT = r"""
import gc
if not ENABLED:
    gc.disable()
try:
    import velmora.terrik
    outcome = "imported"
except ImportError:
    outcome = "failed"
print("STATE %s %s" % (outcome, gc.isenabled()))
"""

    CASES = [
        # (collector enabled before, environment, outcome)
        (True, {}, "imported"),
        (False, {}, "imported"),
        (True, {"VELMORA_TEST_FAIL_STEP": "-1006"}, "failed"),
        (False, {"VELMORA_TEST_FAIL_STEP": "-1019:noexc"}, "failed"),
        (True, {"VELMORA_STANDIN_FAIL_IMPORT": "mirrant"}, "failed"),
    ]

    def test_state_after_the_import(self):
        for enabled, env, outcome in self.CASES:
            with self.subTest(enabled=enabled, env=env):
                result = support.run_fresh("ENABLED = %r\n%s" % (enabled, self._SCRIPT), env=env)
                self.assertEqual(result.returncode, 0, result)
                self.assertIn("STATE %s %s" % (outcome, enabled), result.stdout, result)

    _AGED = r"""
import gc, sys
if FREEZE:
    gc.freeze()
frozen = gc.get_freeze_count()
import velmora.terrik
point_x = vars(velmora.terrik.geometries.Point)["x"]
oldest = (any(o is point_x for o in gc.get_objects(generation=2))
          if sys.version_info >= (3, 8) and gc.is_tracked(point_x) else None)
print("AGED %s %s %s" % (frozen > 0, gc.get_freeze_count() > 0, oldest))
"""

    @unittest.skipIf(sys.version_info < (3, 7), "the collector has no freeze before 3.7")
    def test_the_package_objects_start_in_the_oldest_generation(self):
        # With no frozen objects in the process, the package's objects are
        # in the oldest generation after the import; a process that holds
        # frozen objects (some interpreters freeze a few at start-up) keeps
        # them frozen, and nothing is moved.
        for freeze in (False, True):
            with self.subTest(freeze=freeze):
                result = support.run_fresh("FREEZE = %r\n%s" % (freeze, self._AGED))
                self.assertEqual(result.returncode, 0, result)
                line = [l for l in result.stdout.splitlines() if l.startswith("AGED")][0]
                held, still_held, oldest = line.split()[1:]
                self.assertEqual(still_held, held, line)
                if held == "False":
                    self.assertIn(oldest, ("True", "None"), line)
                else:
                    self.assertIn(oldest, ("False", "None"), line)

if __name__ == "__main__":
    unittest.main()
