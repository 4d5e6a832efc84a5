"""The hand-written stand-in code per class of the formats, topology,
rendering, painting, raster and container-format bindings.

No interpreter of the build is needed: the script reads the source tree.
A class is a type that a module description (bindings/**/*.bind) describes
as anything but an enumeration (classes, interfaces, value types and static
classes alike).  The stand-in code of an area is what a developer wrote in
standin/interop/behaviour/ under the area's prefix (<area>_*.cpp, .h and
.standin files): the .NET behaviour that the generated defaults and the
scripted answers do not give.  Lines are counted twice: all of them, and
those that are neither blank nor a comment.  The stand-in's shared
machinery (standin/runtime/, standin/interop/*.cpp: handles, journal,
answers, the generic collections) serves every area alike; it is printed
apart, per type of the whole package.

    python3 bench/bench_standin.py [--root DIR]
"""

import argparse
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The areas of the later bindings, in the order the package is built; the
# formats area holds both the vector formats and the other drivers.
AREAS = [
    ("formats", "vector and other file format drivers"),
    ("topology", "topology, operations, indexes, joins"),
    ("rendering", "rendering"),
    ("painting", "painting and labeling"),
    ("raster", "raster, image metadata, geotools"),
    ("commonformats", "file geodatabase table, MapInfo"),
]


def line_counts(path):
    """(all lines, lines that are neither blank nor a comment)."""
    total = code = 0
    in_block = False
    comment = "#" if path.endswith(".standin") else "//"
    with open(path, "r", encoding="utf-8") as handle:
        for line in handle:
            total += 1
            text = line.strip()
            if in_block:
                if "*/" in text:
                    in_block = False
                continue
            if not text or text.startswith(comment):
                continue
            if comment == "//" and text.startswith("/*"):
                in_block = "*/" not in text
                continue
            code += 1
    return total, code


def described_types(root, area):
    """(classes, enumerations) the descriptions of an area describe."""
    sys.path.insert(0, os.path.join(root, "tools", "bindgen"))
    import describe
    classes = enumerations = 0
    for path in sorted(glob.glob(os.path.join(root, "bindings", area, "**", "*.bind"), recursive=True)):
        module = describe.read(path)
        classes += len(module["classes"])
        enumerations += len(module["enumerations"])
    return classes, enumerations


def area_files(root, area):
    behaviour = os.path.join(root, "standin", "interop", "behaviour")
    found = []
    for pattern in ("*.cpp", "*.h", "*.standin"):
        found += glob.glob(os.path.join(behaviour, area + "_" + pattern))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(HERE), help="the source tree (default: this one)")
    root = parser.parse_args().root

    print("Hand-written stand-in lines per class (standin/interop/behaviour/<area>_*)")
    print("%-15s %-40s %7s %7s %7s %9s %9s" % ("area", "", "classes", "files", "lines", "per class", "code/cls"))
    sums = [0, 0, 0, 0]
    for area, title in AREAS:
        classes, _ = described_types(root, area)
        files = area_files(root, area)
        lines = code = 0
        for path in files:
            t, c = line_counts(path)
            lines += t
            code += c
        sums = [sums[0] + classes, sums[1] + len(files), sums[2] + lines, sums[3] + code]
        print("%-15s %-40s %7d %7d %7d %9.1f %9.1f" % (area, title, classes, len(files), lines,
                                                      lines / max(classes, 1), code / max(classes, 1)))
    classes, files, lines, code = sums
    print("%-15s %-40s %7d %7d %7d %9.1f %9.1f" % ("all", "", classes, files, lines,
                                                  lines / max(classes, 1), code / max(classes, 1)))
    print("per class over these areas: %.1f lines (%.1f neither blank nor comment); aim: at most 10"
          % (lines / max(classes, 1), code / max(classes, 1)))

    # The shared machinery, for scale.
    shared = sorted(glob.glob(os.path.join(root, "standin", "runtime", "*.cpp"))
                    + glob.glob(os.path.join(root, "standin", "runtime", "*.h"))
                    + glob.glob(os.path.join(root, "standin", "interop", "*.cpp"))
                    + glob.glob(os.path.join(root, "standin", "interop", "*.h")))
    shared_lines = sum(line_counts(path)[0] for path in shared)
    all_classes = all_enumerations = 0
    for area in sorted(os.listdir(os.path.join(root, "bindings"))):
        if os.path.isdir(os.path.join(root, "bindings", area)):
            c, e = described_types(root, area)
            all_classes += c
            all_enumerations += e
    print("shared stand-in machinery (standin/runtime, standin/interop): %d lines in %d files, "
          "%.1f per type of the package (%d classes, %d enumerations)"
          % (shared_lines, len(shared), shared_lines / max(all_classes + all_enumerations, 1),
             all_classes, all_enumerations))


if __name__ == "__main__":
    main()
