"""Robustness: every public type of the package called with hostile values,
and the callback tables driven by the stand-in's .NET side over hostile
Python containers and files.

Nothing here names a type or a member: the groups come from walking
velmora.terrik by its attributes (robust_driver.py), so new classes and
modules are covered as they arrive.  Each group runs in a fresh interpreter
of the running kind with the suite's environment (a sanitizer preload
included).  A group passes when its interpreter ends normally without a
sanitizer report, every failing call raised an Exception (a SystemError only
of the failure-without-an-error kind), no Python error was left pending, and
the stand-in's live handles and stale frees are back where they were once
the objects of a type or scenario are dropped.  After a crash the group is run again from the
unit after the one that brought it down (once more with that unit's calls
announced, to name the call), so one fault does not hide the next.

Environment: VELMORA_ROBUST_JOBS (groups run at once, default 3),
VELMORA_ROBUST_TIMEOUT (seconds per interpreter, default 600),
VELMORA_ROBUST_VERBOSE=1 (a line of statistics per group on stderr: time,
calls, types no instance could be made of, the slowest units).
"""
import json
import os
import subprocess
import sys
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

import support

HERE = os.path.dirname(os.path.abspath(__file__))
RESUMES = 25
TAIL = 1500


def load_tests(loader, tests, pattern):
    # The suite's own CTest entry leaves this module to an entry of its own.
    if os.environ.get("VELMORA_ROBUSTNESS_SEPARATE") == "1":
        return unittest.TestSuite()
    return tests


def _child_environment(trace=None):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in (HERE, env.get("PYTHONPATH", "")) if p)
    # Under the sanitizer an allocation too large for the machine (above
    # 3 GB) fails with MemoryError, as it does elsewhere under the address
    # space limit the driver sets, and a runaway one ends in a report
    # instead of taking the machine.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":allocator_may_return_null=1:max_allocation_size_mb=3072:hard_rss_limit_mb=6000"
    # The same order of sets and dictionaries in every run, so that a run
    # resumed after a crash (or traced) reaches the same state.
    env["PYTHONHASHSEED"] = "0"
    env.pop("VELMORA_ROBUST_TRACE", None)
    if trace is not None:
        env["VELMORA_ROBUST_TRACE"] = trace
    return env


class Outcome(object):
    def __init__(self, returncode, stdout, stderr, timed_out):
        self.returncode = returncode
        self.stderr = stderr
        self.timed_out = timed_out
        self.progress = []
        self.findings = []
        self.calls = []
        self.stats = None
        for line in stdout.splitlines():
            tag, _, payload = line.partition(" ")
            try:
                if tag == "@@P":
                    self.progress.append(json.loads(payload))
                elif tag == "@@F":
                    self.findings.append(json.loads(payload))
                elif tag == "@@C":
                    self.calls.append(json.loads(payload))
                elif tag == "@@S":
                    self.stats = json.loads(payload)
            except ValueError:
                pass

    @property
    def sanitizer_report(self):
        return any(marker in self.stderr for marker in support.SANITIZER_MARKERS)

    @property
    def ended_normally(self):
        return (not self.timed_out and self.returncode == 0 and self.stats is not None
                and not self.sanitizer_report)


# How an interpreter can end, the most telling first.
CRASH_STARTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "terminate called",
                "Fatal Python error", "Traceback (most recent call last)")


def excerpt(stderr):
    """The report of how the interpreter ended, without what came before
    (unraisable errors printed on the way, for one)."""
    for marker in CRASH_STARTS:
        if marker in stderr:
            text = stderr[stderr.rfind(marker) if marker.startswith("Traceback") else stderr.find(marker):]
            break
    else:
        text = stderr[-TAIL:]
    return text[:TAIL] + ("..." if len(text) > TAIL else "")


def run_child(group, skip, trace=None):
    timeout = float(os.environ.get("VELMORA_ROBUST_TIMEOUT", "600"))
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, "robust_driver.py"), group, json.dumps(skip)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=_child_environment(trace),
                            cwd=HERE)
    timed_out = False
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        timed_out = True
    return Outcome(proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"), timed_out)


def run_group(group):
    """(problems, statistics) of a group, resumed after each crash."""
    problems = []
    skip = []
    stats = []
    started = time.time()
    for _ in range(RESUMES):
        outcome = run_child(group, skip)
        for finding in outcome.findings:
            text = "%(kind)s in %(unit)s: %(where)s: %(detail)s" % finding
            if text not in problems:  # a resumed run repeats what came before the crash
                problems.append(text)
        if outcome.stats is not None:
            stats.append(outcome.stats)
        if outcome.ended_normally:
            break
        unit = outcome.progress[-1] if outcome.progress and outcome.stats is None else None
        how = ("timed out" if outcome.timed_out else
               "sanitizer report" if outcome.sanitizer_report else "exit status %s" % outcome.returncode)
        if unit is None or unit in skip:
            problems.append("the interpreter did not end cleanly (%s) after its last unit:\n%s"
                            % (how, excerpt(outcome.stderr)))
            break
        last_call = ""
        traced = run_child(group, skip, trace=unit)
        if traced.calls and not traced.ended_normally and traced.calls[-1] != unit + "()":
            last_call = " at the call %s" % traced.calls[-1]
        problems.append("crash (%s) in unit %s%s:\n%s" % (how, unit, last_call, excerpt(outcome.stderr)))
        skip.append(unit)
    if os.environ.get("VELMORA_ROBUST_VERBOSE") == "1":
        summary = {"group": group, "seconds": round(time.time() - started, 1), "runs": len(skip) + 1,
                   "calls": sum(s.get("calls", 0) for s in stats),
                   "units": sum(s.get("units", 0) for s in stats)}
        for s in stats:
            for key in ("no_instance", "tolerated_system_errors", "slowest", "peak_mb", "unraisable"):
                if s.get(key):
                    summary[key] = s[key]
        sys.stderr.write("robustness %s\n" % json.dumps(summary))
    return problems


class RobustnessTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        import robust_driver
        cls.groups = robust_driver.group_names()
        jobs = int(os.environ.get("VELMORA_ROBUST_JOBS", "3"))
        with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            cls.problems = dict(zip(cls.groups, pool.map(run_group, cls.groups)))

    def check(self, group):
        problems = self.problems[group]
        if problems:
            self.fail("%s: %d problem(s)\n%s" % (group, len(problems), "\n".join(problems)))

    def test_every_type_of_every_module(self):
        groups = [g for g in self.groups if g.startswith("types:")]
        self.assertTrue(groups)
        for group in groups:
            with self.subTest(group=group):
                self.check(group)

    def test_list_reading_callbacks(self):
        self.check("lists")

    def test_sequence_reading_callbacks(self):
        self.check("sequences")

    def test_iterator_callbacks(self):
        self.check("iterators")

    def test_python_streams_driven_from_dotnet(self):
        self.check("streams")


if __name__ == "__main__":
    unittest.main()
