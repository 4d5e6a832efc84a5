"""Runs modules of the suite a second time, on the Mono platform.

The module under test is the same; only the platform under it changes: the
locations the module and the tests read (the runtime and assembly
directories, the runtime and host libraries) are pointed at the Mono
platform root (VELMORA_MONO_PLATFORM_ROOT, set by the test entry
python-mono-suite-<tag>), and VELMORA_TEST_PLATFORM=mono lets a test that
needs a control of the stand-in skip itself (support.standin_only).
Everything is set before the first test module, and so the module, is
imported.
"""
import os
import sys
import unittest

# The test modules that run on both platforms.
MODULES = [
    "test_common_binary_data",
    # The reader over a buffered Python stream whose read() answers nonsense.
    "test_common_streams.ConstructorTest.test_a_buffered_python_stream_whose_read_returns_the_wrong_type",
    "test_generic_iteration",
    "test_generic_lists",
    "test_generic_module",
    "test_geometry_base",
    "test_geometry_lines",
    "test_geometry_point",
    "test_geometry_wkt",
    "test_host_binding",
    "test_host_callbacks",
]


def point_at_mono(root):
    runtime_dir = os.path.join(root, "dotnet", "netcore8.0")
    os.environ.update({
        "NETCORE_WRAPPER_NETCORE_DIR_velmora": os.path.join(root, "dotnet"),
        "NETCORE_WRAPPER_ASSEMBLY_DIR_velmora": os.path.join(root, "assemblies"),
        "VELMORA_PLATFORM_ROOT": root,
        "VELMORA_RUNTIME_LIBRARY": os.path.join(runtime_dir, "libcoreclr.so"),
        "VELMORA_HOST_LIBRARY": os.path.join(runtime_dir, "libvelmora.embed.nimbrel.so"),
        "VELMORA_TEST_PLATFORM": "mono",
    })


def main(argv):
    root = os.environ.get("VELMORA_MONO_PLATFORM_ROOT", "")
    if not root or not os.path.isdir(root):
        sys.stderr.write("mono_suite.py: VELMORA_MONO_PLATFORM_ROOT names no built platform\n")
        return 2
    point_at_mono(root)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    names = argv[1:] or MODULES
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
