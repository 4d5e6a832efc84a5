"""Shared helpers of the Python test suite.

The build hands the locations of the stand-in platform to the tests through
the environment (see tests/CMakeLists.txt); scenarios that need a state
before import, or that fail an import, run in a fresh interpreter through
run_fresh().
"""
import ctypes
import os
import subprocess
import sys
import textwrap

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
    during calls (its functions may call back into Python)."""
    return ctypes.PyDLL(RUNTIME_LIBRARY)
