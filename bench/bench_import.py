"""Import time of velmora.terrik: fresh interpreters, best of --runs.

Run through bench/run (which builds everything and starts this script under
the build's launcher, so the stand-in platform is on its paths).  Every
figure comes from child interpreters started afresh (`sys.executable -c`),
each timing one `import velmora.terrik` with time.perf_counter; the module
`enum` is imported before the clock starts (3.11 imports it at start-up,
the other interpreters would import it inside the first enumeration).
Three kinds of child take turns, --runs of each:

- import: the plain import, the best (shortest) kept: the import time.  It
  also counts the classes (types other than enumerations) and the
  enumerations found by walking the package's modules.
- start-up: the same import stopped at the end of its host step: the
  runtime library reports the last delegate the host step binds
  (ObjectHost::Dispose) missing, so the import fails there with its -1007
  ImportError.  This is what the import spends before it makes any type:
  finding and loading the extension module, the interned strings, the
  siblings and their capsules, the runtime's start and the host's
  delegates.  The child also notes when the import of the last sibling
  (velmora.holmgard, the step before the host's) returns, through
  builtins.__import__, which the module's imports go through: what follows
  is the host step alone.
- enumerations: the plain import with `enum.IntEnum` and `enum.IntFlag`
  replaced by a function that calls the real one and notes when the call
  starts and ends, and the same note of the last sibling's import.  The
  call in between is CPython's own functional call, `IntEnum(name, pairs,
  module=...)`, with the enumeration's own members, made in the same run.
  From the start of one enumeration's call to the start of the next one in
  the same module is one whole enumeration: its call, its castable marker,
  its eight casting members, its entry in the module, and the next one's
  import of the factory and its pairs.  The enumeration ratio is the sum of
  those spans over the sum of their calls (the enumerations followed by
  another in their module); the last one of each module is counted at the
  same ratio, never past the next reading of the import.  The function adds
  two clock readings per call, which fall on the spans.

--platform mono runs the children on the Mono platform instead of the
stand-in (both read the missing-delegate rule from the environment).

per class = (import - start-up - all enumerations) / classes, all three
taken from the fastest enumeration child's import, the one whole:
everything else the import does, the modules, the type readying, the
registration, the interface sets, markers and statics, and the _plexor
modules, charged to the classes.  The part of the start-up before the host
step and the enumerations are clock readings inside that import; the host
step, which no reading inside an import can show, is the shortest of the
start-up children's (load only lengthens it), and it must fit in that
import between the last sibling's import and the first enumeration, which
keeps the rest positive.  Where it does not fit, the measurement failed,
reported as such, never as a target met.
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

# Notes when the import of the last sibling returns (the module's imports go
# through builtins.__import__); `sibling_done` stays None if it never does.
CHILD_SIBLING_NOTE = r"""
import builtins
sibling_done = None
real_import = builtins.__import__
def noting_import(name, *args, **kwargs):
    global sibling_done
    module = real_import(name, *args, **kwargs)
    if name == "velmora.holmgard":
        sibling_done = clock()
    return module
builtins.__import__ = noting_import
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

CHILD_STARTUP = CHILD_COMMON + CHILD_SIBLING_NOTE + r"""
start = clock()
try:
    import velmora.terrik
    sys.exit("the import did not stop at its host step")
except ImportError as error:
    ended = clock()
    if "(-1007)" not in str(error):
        sys.exit("the import stopped elsewhere: %s" % error)
if sibling_done is None:
    sys.exit("the import never imported velmora.holmgard")
print(ended - start, sibling_done - start)
"""

CHILD_ENUMERATIONS = CHILD_COMMON + CHILD_SIBLING_NOTE + r"""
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
if sibling_done is None:
    sys.exit("the import never imported velmora.holmgard")
print(elapsed, sibling_done - start)
for module, name, begun, ended in calls:
    if module is not None and module.startswith("velmora.terrik"):
        print(module, name, begun - start, ended - start)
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


def host_step(startup_line):
    """The host step alone, as a start-up child took it: from the return of
    the last sibling's import to the failure at the step's end (ns)."""
    stopped, sibling_done = (int(word) for word in startup_line.split())
    return stopped - sibling_done


class Measured(object):
    """The figures of one enumeration child's import (the whole), with the
    host step of a start-up child.  Times in ns from the start of the
    child's import."""

    def __init__(self, enumeration_lines, host):
        elapsed, sibling_done = (int(word) for word in enumeration_lines[0].split())
        self.elapsed = elapsed
        self.sibling_done = sibling_done
        calls = [line.split() for line in enumeration_lines[1:] if line.strip()]
        self.calls = [(module, name, int(begun), int(ended)) for module, name, begun, ended in calls]
        self.host = host
        self._enumerations()

    def _enumerations(self):
        calls = self.calls
        spans, bare, worst = 0, 0, 0.0
        counted = 0
        for current, following in zip(calls, calls[1:]):
            if current[0] != following[0]:
                continue
            span, call = following[2] - current[2], current[3] - current[2]
            spans += span
            bare += call
            worst = max(worst, span / call if call else float("inf"))
            counted += 1
        ratio = spans / bare if bare else float("nan")
        # The last of each module at the same ratio, never past the next
        # reading of the import (the next module's first call, or the end).
        lasts = 0
        for index, current in enumerate(calls):
            following = calls[index + 1] if index + 1 < len(calls) else None
            if following is not None and following[0] == current[0]:
                continue
            call = current[3] - current[2]
            limit = (following[2] if following is not None else self.elapsed) - current[2]
            lasts += min(call * ratio, limit) if ratio == ratio else call
        self.enumerations = spans + lasts
        self.ratio, self.worst, self.counted = ratio, worst, counted

    def startup(self):
        """The start-up of this import: its reading of the last sibling's
        import, then the host step."""
        return self.sibling_done + self.host

    def failure(self, classes):
        """Why the parts of this import cannot be right, or None."""
        if not self.calls:
            return "the import made no enumeration through the factory"
        room = self.calls[0][2] - self.sibling_done
        if self.host < 0 or self.host > room:
            return ("the host step (%.2f ms) does not fit between the last sibling's import and the first "
                    "enumeration of the import (%.2f ms)" % (self.host / 1e6, room / 1e6))
        if self.rest() <= 0 or classes <= 0:
            return "the parts exceed the whole import"
        return None

    def rest(self):
        return self.elapsed - self.startup() - self.enumerations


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

    imports, counts, hosts, measured = [], None, [], []
    for _ in range(runs):
        # The kinds take turns, so a change of machine load falls on all alike.
        elapsed, classes, enums = (int(word) for word in run_child(CHILD_IMPORT)[0].split())
        imports.append(elapsed)
        counts = (classes, enums)
        hosts.append(host_step(run_child(CHILD_STARTUP, {"VELMORA_STANDIN_MISSING": HOST_STEP_END})[0]))
        measured.append(run_child(CHILD_ENUMERATIONS))
    classes, enums = counts
    best_import = min(imports)
    # The fastest enumeration child's import, with the shortest host step
    # (load only ever lengthens it), which must fit in that import.
    chosen = Measured(min(measured, key=lambda lines: int(lines[0].split()[0])), min(hosts))
    failure = chosen.failure(classes)
    per_class_us = chosen.rest() / classes / 1000.0 if classes else float("nan")

    def verdict(value, target):
        if value != value:
            return "not measured"
        return "met" if value <= target else "MISSED"

    print()
    print("import of velmora.terrik on %s, best of %d fresh interpreters (Python %s)"
          % (label, runs, sys.version.split()[0]))
    print("  import time          %8.2f ms   (spread %.2f .. %.2f ms)"
          % (best_import / 1e6, best_import / 1e6, max(imports) / 1e6))
    print("  classes              %8d" % classes)
    print("  enumerations         %8d      (%d built through the factory)" % (enums, len(chosen.calls)))
    print("  measured import      %8.2f ms   (the import the figures below come from)" % (chosen.elapsed / 1e6))
    print("  start-up             %8.2f ms   (%.2f ms to the host step, %.2f ms the host step)"
          % (chosen.startup() / 1e6, chosen.sibling_done / 1e6, chosen.host / 1e6))
    print("  enumerations, all    %8.2f ms" % (chosen.enumerations / 1e6))
    if failure is None:
        print("  per class            %8.1f us   (target %.0f us: %s)"
              % (per_class_us, CLASS_TARGET_US, verdict(per_class_us, CLASS_TARGET_US)))
    else:
        print("  per class            FAILED      (target %.0f us: not measured; %s)" % (CLASS_TARGET_US, failure))
    print("  enumeration ratio    %8.3fx     (target %.2fx: %s; worst single %.3fx, %d enumerations measured)"
          % (chosen.ratio, ENUM_TARGET, verdict(chosen.ratio, ENUM_TARGET), chosen.worst, chosen.counted))
    print()
    print("per class: (measured import - start-up - enumerations) / classes, all of one import but")
    print("the host step, the shortest of the stopped imports'.  enumeration ratio: one whole")
    print("enumeration (its factory call, marker, casting members, module entry) over the factory")
    print("call alone, in the same import.  See bench/README.md.")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
