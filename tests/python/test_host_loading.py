"""Opening the host library, starting or joining the runtime, and the
shutdown at exit.  Each scenario runs in a fresh interpreter."""
import os
import shutil
import unittest

import hostenv
from hostenv import ASSEMBLY_VAR, NETCORE_VAR


def default_locations():
    """Runtime directory and assembly directories of the test environment."""
    runtime = os.environ[NETCORE_VAR]
    runtime_dir = os.path.join(runtime, "netcore8.0")
    return runtime_dir, hostenv.expected_assembly_dirs(os.environ[ASSEMBLY_VAR], runtime_dir)


def shutdown_result(run):
    lines = hostenv.host_log_calls(run.log, "nimbrel_shutdown")
    if len(lines) != 1:
        raise AssertionError("expected one nimbrel_shutdown in %r" % run)
    return int(lines[0].rsplit(" ", 1)[1])


class FirstStart(unittest.TestCase):
    def test_trace_of_a_start_and_of_the_shutdown_at_exit(self):
        body = '''
import atexit
report("RESULT", attempt_import())
atexit.register(report, "ATEXIT", "python exit functions ran")
'''
        run = hostenv.run(body)
        self.assertEqual(run.outcome, {"ok": True}, run)
        runtime_dir, dirs = default_locations()
        expected = ["CLR host tracing enabled"] + hostenv.location_trace(runtime_dir, dirs) + [
            "Loading: '%s'" % os.path.join(runtime_dir, hostenv.HOST_LIBRARY_NAME),
            "Try get module...",
            "No existed module...",
            "wrap dll loaded",
            "Loading2: '%s'" % os.path.join(runtime_dir, hostenv.RUNTIME_LIBRARY_NAME),
            ".NET Core host ready.",
            "Creating default AppDomain...",
            "APP_PATH: '%s'" % dirs,
            "APP_NI_PATHS: '%s'" % dirs,
            "NATIVE_DLL_SEARCH_DIRECTORIES: '%s'" % dirs,
            "HOST_EXE_PATH: '%s'" % hostenv.executable_path(),
            "Default AppDomain ready.",
            "Shutdowning .NET Core host...",
            ".NET Core host is down: %d" % shutdown_result(run),
        ]
        self.assertEqual(run.trace, expected, run)
        # The shutdown comes at exit, after Python's own exit functions.
        order = [tag for tag, _ in run.stdout_lines if tag != "other"]
        self.assertEqual(order[-4:], ["RESULT", "ATEXIT", "trace", "trace"], run)

    def test_host_library_calls_of_a_start(self):
        run = hostenv.run(trace=False)
        self.assertEqual(run.outcome, {"ok": True}, run)
        runtime_dir, _ = default_locations()
        self.assertEqual(run.log[0], "nimbrel_load %s" % os.path.join(runtime_dir, hostenv.RUNTIME_LIBRARY_NAME))
        self.assertEqual(run.log[1], "nimbrel_initialize %s VelmoraCLRHostDomain 5" % hostenv.executable_path())
        self.assertTrue(run.log[-1].startswith("nimbrel_shutdown"), run)
        # The module that opened the library does not ask whether a domain runs.
        self.assertEqual(hostenv.host_log_calls(run.log, "nimbrel_is_domain_initialized"), [])
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_load")), 1)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_initialize")), 1)

    def test_host_library_absent(self):
        run = hostenv.run(unset=[NETCORE_VAR])
        exe_dir = hostenv.executable_dir()
        library = os.path.join(exe_dir, hostenv.HOST_LIBRARY_NAME)
        self.assertEqual(run.outcome["chain"], hostenv.startup_chain(-1007, "TypeError", "DynamicLibrary::load"), run)
        self.assertEqual(run.trace[4:], [
            "Loading: '%s'" % library,
            "Try get module...",
            "No existed module...",
            "No module...",
            "No: '%s'" % library,
        ], run)
        self.assertEqual(run.log, [], run)

    def test_missing_export(self):
        for export in ("nimbrel_initialize", "nimbrel_create_delegate", "nimbrel_shutdown",
                       "nimbrel_is_domain_initialized", "nimbrel_load"):
            with self.subTest(export), hostenv.TempTree() as tree:
                tree.runtime("dotnet", "netcore8.0", variant="no-" + export)
                run = hostenv.run(env={NETCORE_VAR: tree.path("dotnet")})
                self.assertEqual(run.outcome["chain"],
                                 hostenv.startup_chain(-1007, "TypeError", "No such symbol: " + export), run)
                self.assertIn("wrap dll loaded", run.trace)
                self.assertNotIn(".NET Core host ready.", run.trace)
                # Nothing of the library is called, not even at exit.
                self.assertEqual(run.log, [], run)

    def test_runtime_library_that_does_not_load(self):
        run = hostenv.run(env={"VELMORA_STANDIN_LOAD_RESULT": "0"})
        self.assertEqual(run.outcome["chain"], hostenv.startup_chain(-1007, "TypeError", "init nimbrel"), run)
        self.assertNotIn(".NET Core host ready.", run.trace)
        self.assertEqual([line.split(" ")[0] for line in run.log], ["nimbrel_load"], run)

    def test_runtime_that_refuses_to_start(self):
        runtime_dir, dirs = default_locations()
        for setting, hex_code in (("-2147467259", "80004005"), ("0x7b", "7b"), ("1", "1")):
            with self.subTest(setting):
                run = hostenv.run(env={"VELMORA_STANDIN_INIT_RESULT": setting})
                text = ("coreclr_initialize failed (0x%s) [<APP_DOMAIN_NAME>='VelmoraCLRHostDomain',"
                        "<HOST_EXE_PATH>='%s',<TRUSTED_PLATFORM_ASSEMBLIES>='',<APP_PATHS>='%s',"
                        "<APP_NI_PATHS>='%s',<NATIVE_DLL_SEARCH_DIRECTORIES>='%s',"
                        "<AppDomainCompatSwitch>='UseLatestBehaviorWhenTFMNotSpecified']"
                        % (hex_code, hostenv.executable_path(), dirs, dirs, dirs))
                self.assertEqual(run.outcome["chain"], hostenv.startup_chain(-1007, "TypeError", text), run)
                self.assertNotIn("Default AppDomain ready.", run.trace)
                # The domain never became ready: no shutdown at exit.
                self.assertEqual([line.split(" ")[0] for line in run.log],
                                 ["nimbrel_load", "nimbrel_initialize"], run)


class LaterAttempts(unittest.TestCase):
    def test_start_failed_after_opening_the_library_fails_again_the_same_way(self):
        body = '''
report("FIRST", attempt_import())
report("SECOND", attempt_import())
'''
        run = hostenv.run(body, env={"VELMORA_STANDIN_INIT_RESULT": "-5"})
        first, second = run.report("FIRST"), run.report("SECOND")
        self.assertFalse(first["ok"], run)
        self.assertEqual(second, first, run)
        self.assertTrue(first["chain"][1][1].startswith("coreclr_initialize failed (0xfffffffb) ["), run)
        # Nothing is located, loaded or initialized a second time.
        self.assertEqual(run.trace.count("Initializing .NET Core host..."), 1, run)
        self.assertEqual([line.split(" ")[0] for line in run.log], ["nimbrel_load", "nimbrel_initialize"], run)

    def test_missing_export_fails_again_without_calling_the_library(self):
        with hostenv.TempTree() as tree:
            tree.runtime("dotnet", "netcore8.0", variant="no-nimbrel_is_domain_initialized")
            body = '''
report("FIRST", attempt_import())
report("SECOND", attempt_import())
'''
            run = hostenv.run(body, env={NETCORE_VAR: tree.path("dotnet")})
            expected = hostenv.startup_chain(-1007, "TypeError", "No such symbol: nimbrel_is_domain_initialized")
            self.assertEqual(run.report("FIRST")["chain"], expected, run)
            self.assertEqual(run.report("SECOND")["chain"], expected, run)
            self.assertEqual(run.trace.count("wrap dll loaded"), 1, run)
            self.assertEqual(run.log, [], run)

    def test_library_not_found_is_looked_for_again(self):
        with hostenv.TempTree() as tree:
            runtime_dir = tree.runtime("dotnet", "netcore8.0", host=None)
            body = '''
report("FIRST", attempt_import())
os.symlink(%r, %r)
report("SECOND", attempt_import())
''' % (hostenv.HOST_LIBRARY, os.path.join(runtime_dir, hostenv.HOST_LIBRARY_NAME))
            run = hostenv.run(body, env={NETCORE_VAR: tree.path("dotnet")})
            self.assertEqual(run.report("FIRST")["chain"],
                             hostenv.startup_chain(-1007, "TypeError", "DynamicLibrary::load"), run)
            self.assertEqual(run.report("SECOND"), {"ok": True}, run)
            netcore_lines = [line for line in run.trace if line.startswith("NETCORE_DIR:")]
            self.assertEqual(netcore_lines, ["NETCORE_DIR: '%s'" % hostenv.executable_dir(),
                                             "NETCORE_DIR: '%s'" % runtime_dir], run)
            self.assertEqual(run.trace.count("CLR host tracing enabled"), 1, run)

    def test_location_is_kept_once_the_host_started(self):
        # The start-up fails after the host step (a test hook of the entry
        # point), so the next import runs the entry point again.
        body = '''
report("FIRST", attempt_import())
os.environ[%r] = "/no/such/runtime/root"
del os.environ["VELMORA_TEST_FAIL_STEP"]
report("SECOND", attempt_import())
''' % NETCORE_VAR
        run = hostenv.run(body, env={"VELMORA_TEST_FAIL_STEP": "-1006"})
        self.assertEqual(run.report("FIRST")["chain"][0], ["ImportError", hostenv.STARTUP_ERROR % -1006], run)
        self.assertEqual(run.report("SECOND"), {"ok": True}, run)
        self.assertEqual(run.trace.count("Initializing .NET Core host..."), 1, run)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_load")), 1, run)
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_shutdown")), 1, run)


class LibraryLoadedByAnotherModule(unittest.TestCase):
    PRELOAD = r'''
import ctypes
lib = ctypes.CDLL(%(library)r)
loaded = lib.nimbrel_load(ctypes.create_string_buffer((%(runtime)r + "\0").encode("utf-16-le")))
keys = (ctypes.c_char_p * 5)(b"TRUSTED_PLATFORM_ASSEMBLIES", b"APP_PATHS", b"APP_NI_PATHS",
                             b"NATIVE_DLL_SEARCH_DIRECTORIES", b"AppDomainCompatSwitch")
dirs = %(dirs)r.encode("utf-8")
values = (ctypes.c_char_p * 5)(b"", dirs, dirs, dirs, b"UseLatestBehaviorWhenTFMNotSpecified")
started = lib.nimbrel_initialize(%(exe)r.encode("utf-8"), b"AnotherFamilyDomain", 5, keys, values)
report("PRELOAD", [loaded, started])
report("RESULT", attempt_import())
'''

    def check_reused(self, library):
        runtime_dir, dirs = default_locations()
        body = self.PRELOAD % {
            "library": library,
            "runtime": os.path.join(runtime_dir, hostenv.RUNTIME_LIBRARY_NAME),
            "dirs": dirs,
            "exe": hostenv.executable_path(),
        }
        run = hostenv.run(body)
        loaded, started = run.report("PRELOAD")
        self.assertNotEqual(loaded, 0, run)
        self.assertEqual(started, 0, run)
        self.assertEqual(run.outcome, {"ok": True}, run)
        self.assertIn("Using existed module...", run.trace)
        for absent in ("No existed module...", "Creating default AppDomain...", "Shutdowning .NET Core host..."):
            self.assertNotIn(absent, run.trace)
        self.assertFalse([line for line in run.trace if line.startswith("Loading2:")], run)
        # Only the other module's own load and start; this module asks, binds
        # and never shuts the runtime down.
        self.assertEqual(len(hostenv.host_log_calls(run.log, "nimbrel_load")), 1, run)
        self.assertEqual(hostenv.host_log_calls(run.log, "nimbrel_initialize"),
                         ["nimbrel_initialize %s AnotherFamilyDomain 5" % hostenv.executable_path()], run)
        self.assertEqual(hostenv.host_log_calls(run.log, "nimbrel_is_domain_initialized"),
                         ["nimbrel_is_domain_initialized -> 1"], run)
        self.assertTrue(hostenv.delegate_requests(run.log, hostenv.EXCHANGE_HOST), run)
        self.assertEqual(hostenv.host_log_calls(run.log, "nimbrel_shutdown"), [], run)

    def test_library_from_the_runtime_directory(self):
        self.check_reused(hostenv.HOST_LIBRARY)

    def test_library_of_the_same_name_from_another_directory(self):
        with hostenv.TempTree() as tree:
            copy = os.path.join(tree.mkdir("elsewhere"), hostenv.HOST_LIBRARY_NAME)
            shutil.copy(hostenv.HOST_LIBRARY, copy)
            self.check_reused(copy)


if __name__ == "__main__":
    unittest.main()
