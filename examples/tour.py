"""A short tour of the package: what it holds, then a first use of three of
its areas (a geometry from well-known text, a reference system from an EPSG
code, a dBase table written and read back).

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/tour.py

With COREHOST_TRACE=1 in the environment the host start-up prints its trace.

The submodules are attributes of the package and of their parents, not
entries of sys.modules: reach them from the package, as below, never by
`import velmora.terrik.geometries` (README.md, "Reaching a submodule").
"""
import enum
import os
import sys
import tempfile
import types

import velmora.terrik as terrik


def modules(module):
    """The module and its public submodules, depth first, by name."""
    yield module
    for name in sorted(vars(module)):
        value = getattr(module, name)
        if isinstance(value, types.ModuleType) and not name.startswith("_"):
            for inner in modules(value):
                yield inner


def counts(module):
    """(classes, enumerations) defined in a module."""
    types_here = [value for value in vars(module).values()
                  if isinstance(value, type) and value.__module__ == module.__name__]
    enumerations = sum(1 for value in types_here if issubclass(value, enum.Enum))
    return len(types_here) - enumerations, enumerations


def bound(dotted):
    """The submodule of the package at a dotted path, or None while that
    area is not bound."""
    module = terrik
    for name in dotted.split("."):
        module = getattr(module, name, None)
        if module is None:
            return None
    return module


def geometry_from_text(geometries):
    polygon = geometries.Geometry.from_text("POLYGON ((0 0, 4 0, 4 3, 0 0))")
    print("  %s with an exterior ring of %d points: %s"
          % (type(polygon).__name__, len(polygon.exterior_ring), polygon.as_text()))


def system_from_epsg(spatialreferencing):
    system = spatialreferencing.SpatialReferenceSystem.create_from_epsg(32633)
    print("  EPSG %d is %r, %s, projected by %s"
          % (system.epsg_code, system.name, system.type.name, system.as_projected.projection.name))


def dbase_table(dbase):
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "towns.dbf")
        with dbase.DBase.create(path, dbase.DBaseOptions()) as table:
            table.add_field("NAME", "C", 16, 0)
            table.add_field("POP", "N", 8, 0)
            for name, population in (("Arlen", 1200), ("Brisk", 56000)):
                record = table.add_record()
                table.write_character(record, 0, name)
                table.write_integer(record, 1, population)
        with dbase.DBase.open(terrik.common.LocalFilePath(path), "utf-8") as table:
            print("  towns.dbf: fields %s, %d records: %s" % (
                ", ".join(field.name for field in table.fields), table.records_count,
                ", ".join("%s %d" % (table.read_character(record, 0), table.read_integer(record, 1, False))
                          for record in range(table.records_count))))


USES = (
    ("a geometry from well-known text", "geometries", geometry_from_text),
    ("a reference system from an EPSG code", "spatialreferencing", system_from_epsg),
    ("a dBase table written and read back", "common.formats.dbase", dbase_table),
)


def main():
    print("velmora.terrik %s under Python %d.%d.%d" % ((terrik.VERSION,) + tuple(sys.version_info[:3])))
    print("modules (classes, enumerations):")
    for module in modules(terrik):
        print("  %-40s %3d %3d" % ((module.__name__,) + counts(module)))
    for title, dotted, use in USES:
        module = bound(dotted)
        if module is None:
            print("%s: velmora.terrik.%s is not bound" % (title, dotted))
        else:
            print(title + ":")
            use(module)


if __name__ == "__main__":
    main()
