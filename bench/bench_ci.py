"""The time of a clean CI run on 8 cores: the committed tree (HEAD) cloned
into a new directory, then its .ci/run under `taskset -c <first 8 cores>`
with CMAKE_BUILD_PARALLEL_LEVEL=8.  Prints each stage's time and the total;
the run's output goes to <clone>/ci.log, and the clone is removed after a
run that passed.  Uncommitted changes are not part of the run.

    python3 bench/bench_ci.py [--cores N] [--keep]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
STAGE = re.compile(r"^=== (.*: \d+ s)$")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cores", type=int, default=8, help="cores to run on (default 8)")
    parser.add_argument("--keep", action="store_true", help="keep the clone after a passing run")
    arguments = parser.parse_args()
    root = os.path.dirname(HERE)
    available = sorted(os.sched_getaffinity(0))
    cores = available[:arguments.cores]
    if len(cores) < arguments.cores:
        print("only %d cores are available: the run uses them all" % len(cores))
    head = subprocess.check_output(["git", "-C", root, "rev-parse", "--short", "HEAD"]).decode().strip()
    clone = tempfile.mkdtemp(prefix="velmora-ci-")
    subprocess.check_call(["git", "clone", "-q", root, clone])
    environment = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=str(len(cores)))
    log_path = os.path.join(clone, "ci.log")
    print("clean .ci/run of %s on cores %s, CMAKE_BUILD_PARALLEL_LEVEL=%d (log: %s)"
          % (head, ",".join(map(str, cores)), len(cores), log_path))
    sys.stdout.flush()
    start = time.monotonic()
    with open(log_path, "wb") as log:
        code = subprocess.call(["taskset", "-c", ",".join(map(str, cores)), os.path.join(clone, ".ci", "run")],
                               cwd=clone, env=environment, stdout=log, stderr=subprocess.STDOUT)
    seconds = time.monotonic() - start
    with open(log_path, "r", encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            found = STAGE.match(line)
            if found:
                print("  " + found.group(1))
    print("clean CI run on %d cores: %.0f s (%.1f min), %s; target: at most 30 min"
          % (len(cores), seconds, seconds / 60, "passed" if code == 0 else "FAILED (exit %d)" % code))
    if code == 0 and not arguments.keep:
        shutil.rmtree(clone, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
