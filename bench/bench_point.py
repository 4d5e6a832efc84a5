"""Per-call cost of five Point operations: the package against two references.

Run through bench/run (which builds everything and starts this script under
the build's launcher, so the stand-in platform is on its paths).  The
references, point_floor (hand-written C API) and point_pybind11, wrap the same
stand-in delegates the package's Point binding calls, so the differences are
what each binding layer adds on top of the same .NET-side work.
"""

import argparse
import ctypes
import os
import re
import subprocess
import sys
import timeit

import platforms

# (label, statement, bare-delegate operation of point_floor._delegate_loop)
CASES = [
    ("property get  p.x", "p.x", "get"),
    ("property set  p.x = 1.0", "p.x = 1.0", "set"),
    ("constructor   Point(1.0, 2.0)", "Point(1.0, 2.0)", "ctor"),
    ("method        p.equals(q)", "p.equals(q)", "equals"),
    ("method        p.get_distance_to(q)", "p.get_distance_to(q)", "distance"),
]

# Targets printed beside the ratios (not enforced): the property get within
# 1.3x of the floor, every case at or below pybind11.
FLOOR_TARGETS = {"get": 1.3}
PYBIND11_TARGET = 1.0


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--modules", required=True, help="directory of point_floor and point_pybind11")
    parser.add_argument("--batch", type=int, default=1000, help="calls per timed run (default 1000)")
    parser.add_argument("--repeat", type=int, default=300, help="timed runs per case and binding, best kept (default 300)")
    parser.add_argument("--quick", action="store_true", help="30 runs per case and binding: a rough look")
    platforms.add_argument(parser)
    arguments = parser.parse_args()
    if arguments.quick:
        arguments.repeat = 30
    if arguments.batch < 1 or arguments.repeat < 1:
        parser.error("--batch and --repeat must be at least 1")
    return arguments


# A test build's stand-in journals every delegate call (a user's build's,
# as bench/run makes it, does not); the timed runs turn the journal off
# (standin_journal_enable) on any build, so that the stand-in's own share of
# every figure is small.  Runs stay short batches with the journal emptied
# before each, so that a journal left on (an older stand-in) cannot grow
# past the caches.

def statement_runner(statement, namespace, batch):
    """A function timing one batch of the statement: seconds per call."""
    timer = timeit.Timer(statement, globals=namespace)
    return lambda: timer.timeit(batch) / batch


def bare_delegate_runner(floor, operation, batch):
    """The same for the bare delegate, called in a C loop by the floor module."""
    return lambda: floor._delegate_loop(operation, batch) / batch


def best_ns(runners, repeat, clear_journal):
    """Best time per call of each runner in ns.  The runners take turns, run
    by run, so a change of machine load falls on all of them alike."""
    best = {}
    for _ in range(repeat):
        for name, run in runners:
            clear_journal()
            seconds = run()
            best[name] = min(best.get(name, seconds), seconds)
    return {name: seconds * 1e9 for name, seconds in best.items()}


def check_same_answers(bindings):
    """All three must give the same answers, else the timings compare different work."""
    answers = {}
    for name, point in bindings:
        a, b = point(1.0, 2.0), point(4.0, 6.0)
        a.x = 1.5
        answers[name] = (a.x, a.equals(b), a.equals(a), a.get_distance_to(b))
    reference = answers[bindings[0][0]]
    for name, answer in answers.items():
        if answer != reference:
            print("WARNING: %s answers %r, %s answers %r" % (name, answer, bindings[0][0], reference))


def verdict(ratio, target):
    return "%5.2f (<= %.2f %s)" % (ratio, target, "ok" if ratio <= target else "MISSED")


def run_benchmark(arguments, bindings, floor, clear_journal):
    names = [name for name, _ in bindings]
    print("ns per call on %s, best of %d runs of %d calls each%s (Python %s)" % (
        platforms.LABELS[arguments.platform], arguments.repeat, arguments.batch,
        ", the stand-in's journal off" if arguments.platform == "standin" else "",
        sys.version.split()[0]))
    print()
    header = "%-36s" % "operation" + "".join("%11s" % name for name in names) + "%11s" % "delegate"
    print(header + "   velmora/floor          velmora/pybind11")
    for label, statement, operation in CASES:
        runners = []
        for name, point in bindings:
            namespace = {"Point": point, "p": point(1.0, 2.0), "q": point(3.0, 4.0)}
            runners.append((name, statement_runner(statement, namespace, arguments.batch)))
        runners.append(("delegate", bare_delegate_runner(floor, operation, arguments.batch)))
        timings = best_ns(runners, arguments.repeat, clear_journal)
        bare = timings["delegate"]
        row = "%-36s" % label + "".join("%11.1f" % timings[name] for name in names) + "%11.1f" % bare
        to_floor = timings["velmora"] / timings["floor"]
        to_pybind11 = timings["velmora"] / timings["pybind11"]
        floor_text = verdict(to_floor, FLOOR_TARGETS[operation]) if operation in FLOOR_TARGETS \
            else "%5.2f" % to_floor
        print(row + "   %-22s %s" % (floor_text, verdict(to_pybind11, PYBIND11_TARGET)))
    print()
    if arguments.platform == "mono":
        print("delegate: the bare C# delegate(s) called in a C loop, no Python: the Mono platform's")
        print("own work (the native-to-managed transition, the GCHandle table and the C# point),")
        print("part of all three columns alike.")
    else:
        print("delegate: the bare stand-in delegate(s) called in a C loop, no Python: the stand-in's")
        print("own work (its handle table and the object's property bag; the journal is off while")
        print("timing), part of all three columns alike.")


# "import time:   self |   cumulative | <indent>package"
IMPORT_LINE = re.compile(r"^import time:\s*(\d+)\s*\|\s*(\d+)\s*\|(\s*)(\S+)\s*$")


def import_time(platform, runs=5):
    """The -X importtime lines of velmora.terrik in a fresh interpreter (best run)."""
    print()
    if sys.version_info < (3, 7):
        print("import time: -X importtime needs Python 3.7 or later")
        return
    best = None
    for _ in range(runs):
        child = subprocess.run([sys.executable, "-X", "importtime", "-c", "import velmora.terrik"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        if child.returncode != 0:
            print("import time: the child failed:\n" + child.stderr)
            return
        lines, total = [], None
        for line in child.stderr.splitlines():
            match = IMPORT_LINE.match(line)
            if match and match.group(4).startswith("velmora"):
                lines.append(line)
                if match.group(4) == "velmora.terrik":
                    total = int(match.group(2))
        if total is not None and (best is None or total < best[0]):
            best = (total, lines)
    if best is None:
        print("import time: no line for velmora.terrik")
        return
    print("import time of velmora.terrik on %s, best of %d fresh interpreters (-X importtime, us):"
          % (platforms.LABELS[platform], runs))
    print("import time: self [us] | cumulative | imported package")
    for line in best[1]:
        print(line)
    print("total: %.1f ms (cumulative of velmora.terrik)" % (best[0] / 1000.0))


def main():
    arguments = parse_arguments()
    sys.path.insert(0, arguments.modules)
    platforms.select(arguments.platform)
    import velmora.terrik  # starts the platform's runtime and the interop assembly
    Point = velmora.terrik.geometries.Point
    import point_floor
    import point_pybind11

    runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    if arguments.platform == "standin":
        runtime.standin_journal_clear.restype = None
        runtime.standin_journal_clear.argtypes = []
        runtime.standin_journal_enable.restype = None
        runtime.standin_journal_enable.argtypes = [ctypes.c_int32]
        clear_journal = runtime.standin_journal_clear
    else:
        # The Mono platform keeps no journal.
        clear_journal = lambda: None

    bindings = [("velmora", Point), ("floor", point_floor.Point), ("pybind11", point_pybind11.Point)]
    check_same_answers(bindings)
    if arguments.platform == "standin":
        runtime.standin_journal_enable(0)
    run_benchmark(arguments, bindings, point_floor, clear_journal)
    import_time(arguments.platform)


if __name__ == "__main__":
    main()
