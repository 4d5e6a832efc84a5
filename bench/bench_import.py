"""Import time of velmora.terrik: fresh interpreters, best of --runs.

Run through bench/run (which builds everything and starts this script under
the build's launcher, so the stand-in platform is on its paths).  Every
figure comes from child interpreters started afresh (`sys.executable -c`),
each timing one `import velmora.terrik` with time.perf_counter; the module
`enum` is imported before the clock starts (3.11 imports it at start-up,
the other interpreters would import it inside the first enumeration).
Three kinds of child, --runs of each, the best (shortest) kept:

- import: the plain import.  It also counts the classes (types other than
  enumerations) and the enumerations found by walking the package's modules.
- start-up: the same import stopped at the end of its host step: the
  runtime library reports the last delegate the host step binds
  (ObjectHost::Dispose) missing, so the import fails there with its -1007
  ImportError.  This is what the import spends before it makes any type:
  finding and loading the extension module, the interned strings, the
  siblings and their capsules, the runtime's start and the host's
  delegates.

--platform mono runs the children on the Mono platform instead of the
stand-in (both read the missing-delegate rule from the environment).
- enumerations: the plain import with `enum.IntEnum` and `enum.IntFlag`
  replaced by a function that calls the real one and notes when the call
  starts and ends.  The call in between is CPython's own functional call,
  `IntEnum(name, pairs, module=...)`, with the enumeration's own members,
  made in the same run.  From the start of one enumeration's call to the
  start of the next one in the same module is one whole enumeration: its
  call, its castable marker, its eight casting members, its entry in the
  module, and the next one's import of the factory and its pairs.  The
  enumeration ratio is the sum of those spans over the sum of their calls
  (the enumerations followed by another in their module); the last one of
  each module is counted at the same ratio.  The function adds two clock
  readings per call, which fall on the spans.

per class = (import - start-up - all enumerations) / classes: everything
else the import does, the modules, the type readying, the registration,
the interface sets, markers and statics, and the _plexor modules, charged
to the classes.
"""

import argparse
import subprocess
import sys

import platforms

# Targets printed beside the figures (not enforced).
CLASS_TARGET_US = 12.0
ENUM_TARGET = 1.1

# The last delegate the host step binds: missing, it ends the import there.
HOST_STEP_END = "Velmora.Plexor.Interop.ObjectHost::Dispose"

CHILD_COMMON = r"""
import sys, time, enum
clock = getattr(time, "perf_counter_ns", None) or (lambda: int(time.perf_counter() * 1e9))
"""

CHILD_IMPORT = CHILD_COMMON + r"""
start = clock()
import velmora.terrik
elapsed = clock() - start
import types
seen, classes, enumerations = set(), 0, 0
def walk(module):
    global classes, enumerations
    for value in list(vars(module).values()):
        if isinstance(value, types.ModuleType):
            if value.__name__.startswith("velmora.terrik") and id(value) not in seen:
                seen.add(id(value))
                walk(value)
        elif isinstance(value, type) and id(value) not in seen:
            seen.add(id(value))
            if issubclass(value, enum.Enum):
                enumerations += 1
            else:
                classes += 1
seen.add(id(velmora.terrik))
walk(velmora.terrik)
print(elapsed, classes, enumerations)
"""

CHILD_STARTUP = CHILD_COMMON + r"""
start = clock()
try:
    import velmora.terrik
    sys.exit("the import did not stop at its host step")
except ImportError as error:
    elapsed = clock() - start
    if "(-1007)" not in str(error):
        sys.exit("the import stopped elsewhere: %s" % error)
print(elapsed)
"""

CHILD_ENUMERATIONS = CHILD_COMMON + r"""
calls = []
def noting(factory):
    def call(*args, **kwargs):
        begun = clock()
        made = factory(*args, **kwargs)
        calls.append((kwargs.get("module"), args[0], begun, clock()))
        return made
    return call
real = enum.IntEnum, enum.IntFlag
enum.IntEnum, enum.IntFlag = noting(enum.IntEnum), noting(enum.IntFlag)
start = clock()
import velmora.terrik
elapsed = clock() - start
enum.IntEnum, enum.IntFlag = real
print(elapsed)
for module, name, begun, ended in calls:
    if module is not None and module.startswith("velmora.terrik"):
        print(module, name, begun, ended)
"""


def run_child(code, environment=None):
    import os
    env = dict(os.environ)
    env.update(environment or {})
    child = subprocess.run([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           universal_newlines=True, env=env)
    if child.returncode != 0:
        raise SystemExit("bench_import: a child failed:\n" + child.stderr + child.stdout)
    return child.stdout.split("\n")


def enumeration_figures(lines):
    """(import ns, total enumeration ns, ratio, worst ratio, spans counted, enumerations)."""
    elapsed = int(lines[0])
    calls = [line.split() for line in lines[1:] if line.strip()]
    calls = [(module, name, int(begun), int(ended)) for module, name, begun, ended in calls]
    spans, bare, worst = 0, 0, 0.0
    counted = 0
    for current, following in zip(calls, calls[1:]):
        if current[0] != following[0]:
            continue
        span, call = following[2] - current[2], current[3] - current[2]
        spans += span
        bare += call
        worst = max(worst, span / call)
        counted += 1
    ratio = spans / bare if bare else float("nan")
    total = spans + sum(ended - begun for module, name, begun, ended in calls) * ratio - bare * ratio
    return elapsed, total, ratio, worst, counted, len(calls)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10, help="fresh interpreters of each kind (default 10)")
    parser.add_argument("--quick", action="store_true", help="3 runs of each kind: a rough look")
    platforms.add_argument(parser)
    arguments = parser.parse_args()
    label = platforms.select(arguments.platform)
    runs = 3 if arguments.quick else arguments.runs
    if runs < 1:
        parser.error("--runs must be at least 1")

    imports, counts = [], None
    startups, enumerations = [], []
    for _ in range(runs):
        # The kinds take turns, so a change of machine load falls on all alike.
        elapsed, classes, enums = (int(word) for word in run_child(CHILD_IMPORT)[0].split())
        imports.append(elapsed)
        counts = (classes, enums)
        startups.append(int(run_child(CHILD_STARTUP, {"VELMORA_STANDIN_MISSING": HOST_STEP_END})[0]))
        enumerations.append(enumeration_figures(run_child(CHILD_ENUMERATIONS)))
    classes, enums = counts
    best_import, best_startup = min(imports), min(startups)
    # The enumeration figures of the fastest enumeration run.
    _, enum_total, ratio, worst, counted, built = min(enumerations, key=lambda figures: figures[0])
    per_class_us = (best_import - best_startup - enum_total) / classes / 1000.0

    def verdict(value, target):
        return "met" if value <= target else "MISSED"

    print()
    print("import of velmora.terrik on %s, best of %d fresh interpreters (Python %s)"
          % (label, runs, sys.version.split()[0]))
    print("  import time          %8.2f ms   (spread %.2f .. %.2f ms)"
          % (best_import / 1e6, best_import / 1e6, max(imports) / 1e6))
    print("  classes              %8d" % classes)
    print("  enumerations         %8d      (%d built through the factory)" % (enums, built))
    print("  start-up             %8.2f ms   (the import stopped after its host step)" % (best_startup / 1e6))
    print("  enumerations, all    %8.2f ms" % (enum_total / 1e6))
    print("  per class            %8.1f us   (target %.0f us: %s)"
          % (per_class_us, CLASS_TARGET_US, verdict(per_class_us, CLASS_TARGET_US)))
    print("  enumeration ratio    %8.3fx     (target %.2fx: %s; worst single %.3fx, %d enumerations measured)"
          % (ratio, ENUM_TARGET, verdict(ratio, ENUM_TARGET), worst, counted))
    print()
    print("per class: (import - start-up - enumerations) / classes.  enumeration ratio: one whole")
    print("enumeration (its factory call, marker, casting members, module entry) over the factory")
    print("call alone, in the same import.  See bench/README.md.")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
