"""Runs one share of the suite, so that one interpreter's suite can use
several cores: python shard.py K N runs, of the units the discovery finds in
this directory, those whose place in discovery order is K modulo N.

A unit is a test module, whole: its classes check the live handles from
their start to their end, and objects the platform makes once and keeps
would be counted against the class that first asks for them if a module's
classes ran apart.  A module that sets `shard_by_class = True` (its classes
share no such state) gives one unit per class.  A module that fails to
import is one unit, and fails its share.
"""
import os
import sys
import unittest


def cases(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            for case in cases(test):
                yield case
        else:
            yield test


def main(argv):
    if len(argv) != 3 or not argv[1].isdigit() or not argv[2].isdigit() or \
            not 0 <= int(argv[1]) < int(argv[2]):
        sys.stderr.write("usage: shard.py K N (0 <= K < N)\n")
        return 2
    share, shares = int(argv[1]), int(argv[2])
    here = os.path.dirname(os.path.abspath(__file__))
    found = unittest.defaultTestLoader.discover(here, top_level_dir=here)
    # A unit holds one suite for each class, as the discovery's tree does: a
    # class's suite lets go of its cases, and of what they kept on
    # themselves, before the class is torn down.
    units = []
    for case in cases(found):
        module = sys.modules.get(type(case).__module__)
        key = type(case).__module__
        if getattr(module, "shard_by_class", False):
            key += "." + type(case).__name__
        if not units or units[-1][0] != key:
            units.append((key, []))
        classes = units[-1][1]
        if not classes or type(classes[-1][0]) is not type(case):
            classes.append([])
        classes[-1].append(case)
    mine = unittest.TestSuite(unittest.TestSuite(group) for place, (key, classes) in enumerate(units)
                              if place % shares == share for group in classes)
    del found, units, classes, case
    result = unittest.TextTestRunner(verbosity=2).run(mine)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
