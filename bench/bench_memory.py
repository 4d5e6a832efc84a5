"""How much a process grows per million calls of a hot Point member, in the
build as it comes (bench/run's is a user's build: no test hooks, the
stand-in's journal off unless asked for).

Each case runs in a child interpreter of its own: it imports the package,
warms the case up (so that the interpreter's and the platform's caches are
filled and the Mono heap has grown to its working size), collects, reads its
resident size (/proc/self/statm) and its peak (ru_maxrss), makes the calls,
collects and reads both again.  The growth is printed in MiB per million
calls; over 1 MiB is flagged.  Nothing is turned off first: the journal is
as the build leaves it (VELMORA_STANDIN_JOURNAL is removed from the
children's environment), and on the stand-in the child says how many
journal entries the calls added.
"""

import argparse
import gc
import json
import os
import resource
import subprocess
import sys

import platforms

TARGET_MIB = 1.0

CASES = (
    ("p.x", "p.x"),
    ("p.equals(q)", "p.equals(q)"),
    ("Point(1.0, 2.0)", "Point(1.0, 2.0)"),
)


def resident_mib():
    with open("/proc/self/statm") as statm:
        pages = int(statm.read().split()[1])
    return pages * resource.getpagesize() / 2.0 ** 20


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0  # KiB on Linux


def child(platform, statement, calls, warm_up):
    platforms.select(platform)
    import velmora.terrik
    Point = velmora.terrik.geometries.Point
    journal_size = None
    if platform == "standin":
        import ctypes
        runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
        runtime.standin_journal_size.restype = ctypes.c_int32
        runtime.standin_journal_size.argtypes = []
        journal_size = runtime.standin_journal_size
    namespace = {"Point": Point, "p": Point(1.0, 2.0), "q": Point(3.0, 4.0)}
    code = compile("def _loop(n):\n    for _ in range(n):\n        %s\n" % statement, "<case>", "exec")
    exec(code, namespace)
    loop = namespace["_loop"]
    loop(warm_up)
    gc.collect()
    entries = journal_size() if journal_size else None
    resident, peak = resident_mib(), peak_mib()
    loop(calls)
    gc.collect()
    result = {"resident": resident_mib() - resident, "peak": peak_mib() - peak}
    if journal_size:
        result["entries"] = journal_size() - entries
    print(json.dumps(result))


def run_case(platform, statement, calls, warm_up):
    environment = dict(os.environ)
    environment.pop("VELMORA_STANDIN_JOURNAL", None)
    command = [sys.executable, os.path.abspath(__file__), "--platform", platform, "--child", statement,
               "--calls", str(calls), "--warm-up", str(warm_up)]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                          universal_newlines=True)
    if done.returncode != 0:
        raise SystemExit("the child for %s failed (%d):\n%s" % (statement, done.returncode, done.stderr))
    return json.loads(done.stdout.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    platforms.add_argument(parser)
    parser.add_argument("--calls", type=int, default=10 ** 6, help="calls measured per case (default 10^6)")
    parser.add_argument("--warm-up", type=int, default=10 ** 5, help="calls before the first reading (default 10^5)")
    parser.add_argument("--quick", action="store_true", help="2*10^5 calls per case: a rough look")
    parser.add_argument("--child", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if arguments.quick:
        arguments.calls = 2 * 10 ** 5
    if arguments.calls < 1 or arguments.warm_up < 0:
        parser.error("--calls must be at least 1 and --warm-up not negative")
    if arguments.child:
        child(arguments.platform, arguments.child, arguments.calls, arguments.warm_up)
        return

    scale = 10.0 ** 6 / arguments.calls
    print("Memory growth on %s: MiB per million calls, %d calls per case in a fresh child"
          % (platforms.LABELS[arguments.platform], arguments.calls))
    print("%-18s %10s %10s %10s  %s" % ("operation", "resident", "peak", "journal", "target %.0f MiB" % TARGET_MIB))
    for label, statement in CASES:
        grown = run_case(arguments.platform, statement, arguments.calls, arguments.warm_up)
        resident, peak = grown["resident"] * scale, grown["peak"] * scale
        entries = grown.get("entries")
        journal = "-" if entries is None else ("off" if entries == 0 else "%d" % entries)
        flag = "OVER" if max(resident, peak) > TARGET_MIB else "ok"
        print("%-18s %10.2f %10.2f %10s  %s" % (label, resident, peak, journal, flag))
    print()
    print("resident: /proc/self/statm after the calls less before; peak: ru_maxrss after less before;")
    if arguments.platform == "standin":
        print("journal: entries the calls added to the stand-in's journal (off: none, as a user's build keeps).")
    else:
        print("journal: the Mono platform keeps none.")


if __name__ == "__main__":
    main()
