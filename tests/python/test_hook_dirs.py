"""get_pyinstaller_hook_dirs: the hook directories of the package family,
next to each other in the directory of the package's module file."""
import os
import unittest

import support

DOC = ("Function required by PyInstaller. Returns paths to module\n"
       "PyInstaller hooks. Not intended to be called explicitly.\n\n")


class HookDirsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import velmora.terrik as package
        cls.package = package

    def test_seven_directories(self):
        base = os.path.dirname(self.package.__file__)
        expected = [os.path.join(base, "__pyinstaller")] + [
            os.path.join(base, name, "__pyinstaller")
            for name in ("terrik", "brisken", "mirrant", "fluvane", "holmgard", "kestrum")]
        result = self.package.get_pyinstaller_hook_dirs()
        self.assertIs(type(result), list)
        self.assertEqual(result, expected)
        # The directories are not looked for.
        self.assertFalse(os.path.exists(result[1]))

    def test_new_list_each_call(self):
        first = self.package.get_pyinstaller_hook_dirs()
        first.clear()
        self.assertEqual(len(self.package.get_pyinstaller_hook_dirs()), 7)

    def test_function_takes_no_arguments(self):
        with self.assertRaises(TypeError):
            self.package.get_pyinstaller_hook_dirs(1)
        with self.assertRaises(TypeError):
            self.package.get_pyinstaller_hook_dirs(path="x")

    def test_documentation(self):
        self.assertEqual(self.package.get_pyinstaller_hook_dirs.__doc__, DOC)

    def test_package_module_not_registered(self):
        # Takes the package out of the interpreter's per-definition module
        # lookup, then puts it back.
        result = support.run_fresh("""
            import ctypes, velmora.terrik as t
            api = ctypes.pythonapi
            api.PyModule_GetDef.restype = ctypes.c_void_p
            api.PyModule_GetDef.argtypes = [ctypes.py_object]
            api.PyState_RemoveModule.argtypes = [ctypes.c_void_p]
            api.PyState_AddModule.argtypes = [ctypes.py_object, ctypes.c_void_p]
            definition = api.PyModule_GetDef(t)
            api.PyState_RemoveModule(definition)
            try:
                t.get_pyinstaller_hook_dirs()
            except Exception as error:
                print(type(error).__name__, "|", error)
            else:
                print("no error")
            api.PyState_AddModule(t, definition)
            print(len(t.get_pyinstaller_hook_dirs()))
        """)
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 2, result)
        name, _, text = lines[0].partition(" | ")
        self.assertEqual(name, "RuntimeError")
        self.assertIn("velmora.terrik", text)
        self.assertEqual(lines[1], "7")

    def test_os_path_cannot_be_imported(self):
        result = support.run_fresh("""
            import sys, velmora.terrik as t
            saved = sys.modules["os.path"]
            sys.modules["os.path"] = None
            try:
                t.get_pyinstaller_hook_dirs()
            except ImportError as error:
                print(type(error).__name__)
                print(error)
                print(isinstance(error.__cause__, ImportError),
                      error.__cause__ is error.__context__)
            finally:
                sys.modules["os.path"] = saved
            print(len(t.get_pyinstaller_hook_dirs()))
        """)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), [
            "ImportError",
            "Unable to import the specified module os.path. The module not found or errors "
            "occurred while initializing it.",
            "True True",
            "7",
        ])

    def test_failing_join_is_passed_on(self):
        result = support.run_fresh("""
            import os.path, velmora.terrik as t
            def join(*parts):
                raise ValueError("join refused")
            os.path.join = join
            try:
                t.get_pyinstaller_hook_dirs()
            except ValueError as error:
                print(error)
        """)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.strip(), "join refused")


if __name__ == "__main__":
    unittest.main()
