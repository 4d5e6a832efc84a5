"""Where the host start takes the runtime and the assemblies from, and the
trace switch.  Each scenario runs in a fresh interpreter."""
import os
import unittest

import hostenv
from hostenv import ASSEMBLY_VAR, NETCORE_VAR


def location_lines(run):
    """The three trace lines of the location step."""
    trace = run.trace
    if "Initializing .NET Core host..." not in trace:
        raise AssertionError("no location trace in %r" % run)
    start = trace.index("Initializing .NET Core host...")
    return trace[start:start + 3]


def netcore_dir(run):
    return location_lines(run)[1]


def assembly_dirs(run):
    return location_lines(run)[2]


class RuntimeDirectoryChoice(unittest.TestCase):
    def test_highest_version_in_numeric_order_wins(self):
        with hostenv.TempTree() as tree:
            for name in ("netcore6.0", "netcore8.0", "netcore10.0"):
                tree.runtime("dotnet", name)
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")})
            self.assertEqual(netcore_dir(run), "NETCORE_DIR: '%s'" % tree.path("dotnet", "netcore10.0"), run)
            self.assertEqual(run.outcome, {"ok": True}, run)

    def test_highest_version_without_the_library_is_passed_over(self):
        with hostenv.TempTree() as tree:
            tree.runtime("dotnet", "netcore6.0")
            tree.runtime("dotnet", "netcore8.0")
            tree.runtime("dotnet", "netcore10.0", host=None)
            tree.runtime("dotnet", "netcore9.10", host=None)
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")})
            self.assertEqual(netcore_dir(run), "NETCORE_DIR: '%s'" % tree.path("dotnet", "netcore8.0"), run)
            self.assertEqual(run.outcome, {"ok": True}, run)

    def test_names_that_are_not_versions_are_not_candidates(self):
        with hostenv.TempTree() as tree:
            for name in ("netcore8", "netcore8.0.1", "NETCORE8.0", "netcore8.0-rc", "netcore.8",
                         "netcore9.", "netcore 9.0", "xnetcore9.0"):
                tree.runtime("dotnet", name)
            tree.file("dotnet", "netcore9.0")  # a file, not a directory
            tree.runtime("dotnet", "netcore7.0")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")})
            self.assertEqual(netcore_dir(run), "NETCORE_DIR: '%s'" % tree.path("dotnet", "netcore7.0"), run)

    def test_equal_versions_pick_one_of_them(self):
        with hostenv.TempTree() as tree:
            tree.runtime("dotnet", "netcore8.0")
            tree.runtime("dotnet", "netcore08.0")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")})
            self.assertIn(netcore_dir(run), ["NETCORE_DIR: '%s'" % tree.path("dotnet", n)
                                             for n in ("netcore8.0", "netcore08.0")], run)
            self.assertEqual(run.outcome, {"ok": True}, run)

    def test_falls_back_to_the_executable_directory(self):
        def libraries_in_the_root(tree):
            tree.runtime("dotnet")
            return tree.path("dotnet")

        def candidate_without_the_library(tree):
            tree.runtime("dotnet", "netcore8.0", host=None)
            return tree.path("dotnet")

        def missing_root(tree):
            return tree.path("no-such-root")

        def root_is_a_file(tree):
            return tree.file("dotnet")

        for build in (libraries_in_the_root, candidate_without_the_library, missing_root, root_is_a_file):
            with self.subTest(build.__name__), hostenv.TempTree() as tree:
                run = hostenv.run(env={NETCORE_VAR: build(tree)})
                self.assertEqual(netcore_dir(run), "NETCORE_DIR: '%s'" % hostenv.executable_dir(), run)

    def test_version_beyond_int32_fails_the_host_start(self):
        with hostenv.TempTree() as tree:
            tree.runtime("dotnet", "netcore8.0")
            tree.mkdir("dotnet", "netcore99999999999.0")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")})
            self.assertFalse(run.outcome["ok"], run)
            chain = run.outcome["chain"]
            self.assertEqual(chain[0], ["ImportError", hostenv.STARTUP_ERROR % -1007])
            self.assertEqual(chain[1][0], "TypeError")
            self.assertNotIn("NETCORE_DIR", " ".join(run.trace))
            self.assertEqual(hostenv.host_log_calls(run.log, "nimbrel_load"), [])


class AssemblyDirectories(unittest.TestCase):
    def test_subdirectories_reversed_then_brisken_then_runtime(self):
        with hostenv.TempTree() as tree:
            runtime = tree.runtime("dotnet", "netcore8.0")
            for name in ("a", "brisken", "c", "Brisken2", "d"):
                tree.mkdir("asm", name)
            tree.file("asm", "not-a-dir.dll")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet"), ASSEMBLY_VAR: tree.path("asm")})
            asm = tree.path("asm")
            others = [os.path.join(asm, n) for n in hostenv.listed_subdirs(asm) if n != "brisken"]
            self.assertEqual(len(others), 4)
            expected = ";".join(list(reversed(others)) + [os.path.join(asm, "brisken"), runtime])
            self.assertEqual(assembly_dirs(run), "PRODUCT_ASSEMBLY_DIR: '%s'" % expected, run)

    def test_runtime_directory_already_listed_is_not_appended_again(self):
        with hostenv.TempTree() as tree:
            runtime = tree.runtime("dotnet", "netcore8.0")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet"), ASSEMBLY_VAR: tree.path("dotnet")})
            self.assertEqual(assembly_dirs(run), "PRODUCT_ASSEMBLY_DIR: '%s'" % runtime, run)

    def test_unlistable_root_leaves_the_runtime_directory_alone(self):
        for label, root in (("missing", "no-such-dir"), ("file", "plain-file")):
            with self.subTest(label), hostenv.TempTree() as tree:
                runtime = tree.runtime("dotnet", "netcore8.0")
                tree.file("plain-file")
                run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet"), ASSEMBLY_VAR: tree.path(root)})
                self.assertEqual(assembly_dirs(run), "PRODUCT_ASSEMBLY_DIR: '%s'" % runtime, run)

    def test_without_the_variable_the_executable_directory_comes_first(self):
        with hostenv.TempTree() as tree:
            runtime = tree.runtime("dotnet", "netcore8.0")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")}, unset=[ASSEMBLY_VAR])
            self.assertEqual(location_lines(run), hostenv.location_trace(
                runtime, hostenv.executable_dir() + ";" + runtime), run)

    def test_neither_variable_gives_the_executable_directory_once(self):
        run = hostenv.run(unset=[NETCORE_VAR, ASSEMBLY_VAR])
        exe_dir = hostenv.executable_dir()
        self.assertEqual(location_lines(run), hostenv.location_trace(exe_dir, exe_dir), run)


class ValuesThatAreNotUtf8(unittest.TestCase):
    """A variable holds bytes here; bytes that are not UTF-8 have no UTF-16
    form and count as unset, never as an error of the location step.  In
    the values below "\\udcff" is the byte 0xFF, as os.fsencode gives it."""

    def test_a_runtime_root_that_is_not_utf8_is_unset(self):
        with hostenv.TempTree() as tree:
            tree.runtime("dotnet\udcff", "netcore8.0")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet\udcff")}, unset=[ASSEMBLY_VAR])
            exe_dir = hostenv.executable_dir()
            self.assertEqual(location_lines(run), hostenv.location_trace(exe_dir, exe_dir), run)
            # As without the variable: the executable's directory holds no host library.
            self.assertEqual(run.outcome["chain"],
                             hostenv.startup_chain(-1007, "TypeError", "DynamicLibrary::load"), run)

    def test_an_assembly_root_that_is_not_utf8_is_unset(self):
        with hostenv.TempTree() as tree:
            runtime = tree.runtime("dotnet", "netcore8.0")
            tree.mkdir("assemblies\udcff", "a")
            run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet"), ASSEMBLY_VAR: tree.path("assemblies\udcff")})
            self.assertEqual(location_lines(run), hostenv.location_trace(
                runtime, hostenv.executable_dir() + ";" + runtime), run)

    def test_a_trace_switch_that_is_not_utf8_leaves_tracing_off(self):
        for value in ("\udcff", "1\udcff"):
            with self.subTest(value=value):
                run = hostenv.run(env={"COREHOST_TRACE": value})
                self.assertEqual(run.outcome, {"ok": True}, run)
                self.assertEqual(run.trace, [], run)


class TraceSwitch(unittest.TestCase):
    def test_values_that_leave_tracing_off(self):
        for value in ("0", "-3", "yes", ""):
            with self.subTest(value=value):
                run = hostenv.run(env={"COREHOST_TRACE": value})
                self.assertEqual(run.outcome, {"ok": True}, run)
                self.assertEqual(run.trace, [], run)

    def test_values_that_turn_tracing_on(self):
        for value in ("1", " 2", "17"):
            with self.subTest(value=value):
                run = hostenv.run(env={"COREHOST_TRACE": value})
                self.assertEqual(run.outcome, {"ok": True}, run)
                self.assertEqual(run.trace[:2], ["CLR host tracing enabled", "Initializing .NET Core host..."],
                                 run)

    def test_unset_leaves_tracing_off(self):
        run = hostenv.run(trace=False)
        self.assertEqual(run.outcome, {"ok": True}, run)
        self.assertEqual(run.trace, [], run)


if __name__ == "__main__":
    unittest.main()
