"""What the element benchmarks share: their command line (a count of
elements, a number of timed loops, and --quick for a rough look) and the
best of repeated timings."""

import argparse
import time


def parse_arguments(description, count, repeat, quick_count, what):
    """--count (default `count`), --repeat (default `repeat`) and --quick
    (`quick_count` elements, 3 loops), checked."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--count", type=int, default=count, help="%s (default %d)" % (what, count))
    parser.add_argument("--repeat", type=int, default=repeat,
                        help="timed loops per case, best kept (default %d)" % repeat)
    parser.add_argument("--quick", action="store_true", help="%d elements, 3 loops: a rough look" % quick_count)
    arguments = parser.parse_args()
    if arguments.quick:
        arguments.count, arguments.repeat = quick_count, 3
    if arguments.count < 1 or arguments.repeat < 1:
        parser.error("--count and --repeat must be at least 1")
    return arguments


def best_seconds(loop, repeat):
    """The shortest of `repeat` runs of loop(), in seconds."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        loop()
        best = min(best, time.perf_counter() - start)
    return best
