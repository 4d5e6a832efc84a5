"""The point list of a LineString next to a Python list of tuples: len(ls),
ls[i] for every i and a for loop over 10^5 points, in one run.

Run through bench/run (which builds everything and starts this script under
the build's launcher, so the stand-in platform is on its paths).  The line
is parsed from its well-known text by the stand-in, which holds its points
as .NET would (Point objects); `len` asks "SqLength" of the IPoint
read-only collection table, `ls[i]` "SqGetItem" of the IPoint read-only
list table (a new Point wrapper each), the loop "GetEnumerator" and
"MoveNext" of the IPoint enumerable table.  The Python list holds (x, y)
tuples of the same values.
"""

import ctypes
import os

from timing import best_seconds, parse_arguments


def main():
    arguments = parse_arguments(__doc__.splitlines()[0], 10 ** 5, 5, 10 ** 4, "points of the line")
    from velmora.terrik import geometries
    # A test build's stand-in journals every delegate call: off, on any build.
    runtime = ctypes.PyDLL(os.environ["VELMORA_RUNTIME_LIBRARY"])
    runtime.standin_journal_enable.argtypes = [ctypes.c_int32]
    runtime.standin_journal_enable(0)
    count = arguments.count
    coordinates = [(float(i), float(i % 7)) for i in range(count)]
    text = "LINESTRING (%s)" % ", ".join("%r %r" % xy for xy in coordinates)
    line = geometries.Geometry.from_text(text)
    assert type(line) is geometries.LineString and len(line) == count
    assert (line[-1].x, line[-1].y) == coordinates[-1]

    lengths = 1000  # len() is one call: time a thousand of them

    def length_of(sequence):
        def loop():
            for _ in range(lengths):
                len(sequence)
        return loop

    def every_index(sequence):
        def loop():
            for i in range(count):
                sequence[i]
        return loop

    def drain(sequence):
        def loop():
            for _ in sequence:
                pass
        return loop

    cases = (
        ("len(x)", length_of, lengths, "ns per call"),
        ("x[i]", every_index, count, "ns per point"),
        ("for p in x", drain, count, "ns per point"),
    )
    print("LineString of %d points against a list of tuples, best of %d loops" % (count, arguments.repeat))
    print("%-12s %12s %12s %8s  %s" % ("operation", "LineString", "list", "ratio", "unit"))
    for label, make, per, unit in cases:
        wrapped = best_seconds(make(line), arguments.repeat) / per * 1e9
        listed = best_seconds(make(coordinates), arguments.repeat) / per * 1e9
        print("%-12s %12.1f %12.1f %7.1fx  %s" % (label, wrapped, listed, wrapped / listed, unit))
    print()
    print("LineString: the point list of the parsed line (each x[i] and each step of the loop a new")
    print("Point wrapper over a handle the stand-in hands out, its journal off); list: a Python list of")
    print("(x, y) tuples.")


if __name__ == "__main__":
    main()
