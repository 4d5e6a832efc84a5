"""Shared helpers of the Python test suite.

The build hands the locations of the stand-in platform to the tests through
the environment (see tests/CMakeLists.txt); scenarios that need a state
before import, or that fail an import, run in a fresh interpreter through
run_fresh().
"""
import ctypes
import gc
import os
import subprocess
import sys
import textwrap
import unittest

PLATFORM_ROOT = os.environ.get("VELMORA_PLATFORM_ROOT", "")
RUNTIME_LIBRARY = os.environ.get("VELMORA_RUNTIME_LIBRARY", "")
HOST_LIBRARY = os.environ.get("VELMORA_HOST_LIBRARY", "")


SANITIZER_MARKERS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Result(object):
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(rc=%r)\n--- stdout\n%s\n--- stderr\n%s" % (
            self.returncode, self.stdout, self.stderr)


def run_fresh(code, env=None, unset=(), timeout=300, cwd=None):
    """Runs `code` in a new interpreter of the running kind.

    `env` adds or replaces variables, `unset` removes them; the rest of the
    environment (the package tree, the stand-in locations, a sanitizer
    runtime) is inherited.  Returns a Result with decoded output.
    """
    child_env = dict(os.environ)
    for name in unset:
        child_env.pop(name, None)
    if env:
        child_env.update(env)
    proc = subprocess.Popen(
        [sys.executable, "-c", textwrap.dedent(code)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=child_env, cwd=cwd)
    out, err = proc.communicate(timeout=timeout)
    result = Result(proc.returncode, out.decode("utf-8", "replace"),
                    err.decode("utf-8", "replace"))
    # Under the sanitizer build a child's report fails the test that ran it,
    # whatever the test expects of the child's exit.
    if any(marker in result.stderr for marker in SANITIZER_MARKERS):
        raise AssertionError("sanitizer report in a fresh interpreter: %r" % result)
    return result


def standin_runtime():
    """The stand-in runtime's test API, with the interpreter lock held
    during calls (its functions may call back into Python).  The handle
    counters and the rule reset are declared; tests declare the rest."""
    runtime = ctypes.PyDLL(RUNTIME_LIBRARY)
    runtime.standin_live_handles.restype = ctypes.c_int64
    runtime.standin_live_handles.argtypes = []
    runtime.standin_stale_frees.restype = ctypes.c_int64
    runtime.standin_stale_frees.argtypes = []
    runtime.standin_reset_rules.restype = None
    runtime.standin_reset_rules.argtypes = []
    return runtime


class HandleBalance(unittest.TestCase):
    """A test class after which every handle its tests made has been
    released exactly once (none left live, none freed twice).  The stand-in's
    missing and raise rules are reset after each test."""

    @classmethod
    def setUpClass(cls):
        cls.standin = standin_runtime()
        gc.collect()
        cls.live_at_start = cls.standin.standin_live_handles()
        cls.stale_at_start = cls.standin.standin_stale_frees()

    @classmethod
    def tearDownClass(cls):
        gc.collect()
        live = cls.standin.standin_live_handles()
        stale = cls.standin.standin_stale_frees()
        if live != cls.live_at_start or stale != cls.stale_at_start:
            raise AssertionError("handles: %d live at start, %d at end; %d stale frees"
                                 % (cls.live_at_start, live, stale - cls.stale_at_start))

    def tearDown(self):
        self.standin.standin_reset_rules()
