"""A short tour of the package: start it and look around.

Run through the launcher the build makes for each interpreter, which points
the package at the stand-in platform:

    build/py/<tag>/python examples/tour.py

With COREHOST_TRACE=1 in the environment the host start-up prints its trace.
"""
import sys

import velmora.terrik as terrik

print("velmora.terrik started under Python %d.%d.%d" % sys.version_info[:3])
for name in ("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"):
    value = getattr(terrik, name, None)
    if value is not None:
        print("  %-34s %s" % (name, value))

plexor = getattr(terrik, "_plexor", None)
if plexor is not None:
    print("  private modules:", ", ".join(
        n for n in ("_interop", "_generic") if hasattr(plexor, n)))

geometries = getattr(terrik, "geometries", None)
if geometries is not None:
    print("  velmora.terrik.geometries enumerations:")
    for name in ("GeometryDimension", "GeometryType", "WkbVariant", "WktVariant"):
        enum_class = getattr(geometries, name, None)
        if enum_class is not None:
            print("    %-18s %s" % (name, ", ".join(m.name for m in enum_class)))

hook_dirs = getattr(terrik, "get_pyinstaller_hook_dirs", None)
if hook_dirs is not None:
    print("  freezing-tool hook directories:")
    for path in hook_dirs():
        print("    " + path)
