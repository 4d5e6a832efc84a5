"""The callbacks the host start hands to the .NET side: raising a Python
error, taking the pending error as text and building Python values.  They
are driven through the stand-in runtime's test functions after a normal
import of the package."""
import builtins
import ctypes
import io
import re
import sys
import traceback
import unittest

import hostenv
import support

runtime = None
helper = None


def setUpModule():
    global runtime, helper
    import velmora.terrik  # noqa: F401  (registers the callbacks)
    runtime = support.standin_runtime()
    runtime.standin_raise.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    runtime.standin_raise.restype = None
    runtime.standin_format_pending.argtypes = [ctypes.c_char_p, ctypes.c_int32]
    runtime.standin_format_pending.restype = ctypes.c_int32
    for name in ("standin_build_str", "standin_build_str_unraisable", "standin_build_bytes"):
        function = getattr(runtime, name)
        function.argtypes = [ctypes.c_void_p, ctypes.c_int32]
        function.restype = ctypes.c_void_p
    helper = ctypes.PyDLL(hostenv.HELPER_LIBRARY)
    for name in ("velmora_test_call_then_take", "velmora_test_set_then_take"):
        function = getattr(helper, name)
        function.argtypes = [ctypes.c_void_p, ctypes.py_object, ctypes.py_object, ctypes.c_void_p,
                             ctypes.c_char_p, ctypes.c_int32]
        function.restype = ctypes.c_int32


def address(function):
    return ctypes.cast(function, ctypes.c_void_p).value


def take_text(run_helper, first, second):
    """Leaves an error pending through the helper and takes it with the
    catch-and-clear callback; the text, or None for the -1 result."""
    buffer = ctypes.create_string_buffer(1 << 16)
    length = run_helper(first, second, buffer)
    if length < 0:
        return None
    if length > len(buffer):
        raise AssertionError("text of %d bytes did not fit" % length)
    return buffer.raw[:length].decode("utf-8")


def take_after_call(function):
    """The text of the error `function` raises when called from native code."""
    return take_text(lambda f, s, buf: helper.velmora_test_call_then_take(
        address(ctypes.pythonapi.PyObject_CallObject), f, s, address(runtime.standin_format_pending),
        buf, len(buf)), function, ())


def take_after_set(exception_type, value):
    """The text of an error set without a traceback."""
    return take_text(lambda t, v, buf: helper.velmora_test_set_then_take(
        address(ctypes.pythonapi.PyErr_SetObject), t, v, address(runtime.standin_format_pending),
        buf, len(buf)), exception_type, value)


class Unraisable(object):
    """Collects what reaches the unraisable hook (sys.stderr before 3.8)."""

    def __enter__(self):
        self.seen = []
        if hasattr(sys, "unraisablehook"):
            self.saved = sys.unraisablehook
            sys.unraisablehook = lambda u: self.seen.append((u.exc_type, str(u.exc_value), u.object))
        else:
            self.saved = sys.stderr
            sys.stderr = io.StringIO()
        return self

    def __exit__(self, *exc):
        if hasattr(sys, "unraisablehook"):
            sys.unraisablehook = self.saved
        else:
            self.text = sys.stderr.getvalue()
            sys.stderr = self.saved

    def assert_one(self, test, exception_type):
        if hasattr(sys, "unraisablehook"):
            test.assertEqual(len(self.seen), 1, self.seen)
            test.assertTrue(issubclass(self.seen[0][0], exception_type), self.seen)
            test.assertEqual(self.seen[0][2], "FormatCallbackException")
        else:
            test.assertEqual(self.text.count("Exception ignored in: 'FormatCallbackException'"), 1, self.text)
            # The last line names the exception: "<type name>: <text>".
            name = self.text.rstrip("\n").split("\n")[-1].split(":", 1)[0]
            reported = getattr(builtins, name, None)
            test.assertTrue(isinstance(reported, type) and issubclass(reported, exception_type), self.text)

    def assert_none(self, test):
        if hasattr(sys, "unraisablehook"):
            test.assertEqual(self.seen, [])
        else:
            test.assertEqual(self.text, "")


class TracebackModuleUnusable(object):
    def __enter__(self):
        self.saved = sys.modules.get("traceback")
        sys.modules["traceback"] = None

    def __exit__(self, *exc):
        sys.modules["traceback"] = self.saved


def inner():
    raise ValueError("boom")


def outer():
    inner()


class Outer(object):
    class Problem(Exception):
        pass


class NumberQualname(type):
    def __getattribute__(cls, name):
        if name == "__qualname__":
            return 42
        return type.__getattribute__(cls, name)


class RaisingQualname(type):
    def __getattribute__(cls, name):
        if name == "__qualname__":
            raise AttributeError("no qualname")
        return type.__getattribute__(cls, name)


class OddlyNamed(Exception, metaclass=NumberQualname):
    pass


class BadlyNamed(Exception, metaclass=RaisingQualname):
    pass


class Unprintable(Exception):
    def __str__(self):
        raise KeyError("no text for you")


class Shown(object):
    def __str__(self):
        return "shown part"


class Unshowable(object):
    def __str__(self):
        raise ValueError("no text for this part")


def part_address(part):
    """A part as the exception callback is handed it: its address, or null
    for None."""
    return None if part is None else id(part)


class RaiseProxyError(unittest.TestCase):
    def test_texts_in_the_message(self):
        cases = [
            (b"System.ArgumentException", b"bad arg", "Proxy error(System.ArgumentException): bad arg"),
            (None, None, "Proxy error(<unknown>): <unknown>"),
            (b"System.IO.IOException", None, "Proxy error(System.IO.IOException): <unknown>"),
            (None, b"only a message", "Proxy error(<unknown>): only a message"),
            ("T\u00e9".encode("utf-8"), "\u20ac \U0001F600".encode("utf-8"), "Proxy error(T\u00e9): \u20ac \U0001F600"),
            (b"", b"", "Proxy error(): "),
        ]
        for first, second, message in cases:
            with self.subTest(first=first, second=second):
                with self.assertRaises(RuntimeError) as caught:
                    runtime.standin_raise(first, second)
                self.assertIs(type(caught.exception), RuntimeError)
                self.assertEqual(str(caught.exception), message)

    def test_parts_that_are_no_str(self):
        # Another object shows as its str(); one whose str() fails, and a
        # missing one, as "<unknown>".  Each part handed over is released.
        runtime.standin_raise_objects.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        runtime.standin_raise_objects.restype = None
        cases = [
            (10 ** 20, "a message", "Proxy error(100000000000000000000): a message"),
            ("System.Exception", 2.5, "Proxy error(System.Exception): 2.5"),
            (Shown(), Unshowable(), "Proxy error(shown part): <unknown>"),
            (Unshowable(), None, "Proxy error(<unknown>): <unknown>"),
            (None, Shown(), "Proxy error(<unknown>): shown part"),
        ]
        for first, second, message in cases:
            with self.subTest(first=type(first).__name__, second=type(second).__name__):
                parts = [part for part in (first, second) if part is not None]
                counts = [sys.getrefcount(part) for part in parts]
                with self.assertRaises(RuntimeError) as caught:
                    runtime.standin_raise_objects(part_address(first), part_address(second))
                self.assertIs(type(caught.exception), RuntimeError)
                self.assertEqual(str(caught.exception), message)
                self.assertEqual([sys.getrefcount(part) for part in parts], counts)


class FormatPendingError(unittest.TestCase):
    def test_nothing_pending(self):
        buffer = ctypes.create_string_buffer(b"unchanged", 64)
        self.assertEqual(runtime.standin_format_pending(buffer, len(buffer)), -1)
        self.assertEqual(buffer.value, b"unchanged")

    def test_error_raised_through_frames_gives_the_full_traceback(self):
        with Unraisable() as hook:
            text = take_after_call(outer)
        hook.assert_none(self)
        try:
            outer()
        except ValueError as error:
            # Called from native code, the traceback starts at `outer`.
            expected = "".join(traceback.format_exception(type(error), error, error.__traceback__.tb_next))
        self.assertEqual(text, expected)
        self.assertTrue(text.startswith("Traceback (most recent call last):\n"), text)
        self.assertIn(", in inner\n", text)
        self.assertTrue(text.endswith("ValueError: boom\n"), text)

    def test_error_without_traceback_gives_the_exception_line(self):
        cases = [
            (ValueError, "bad", "ValueError: bad\n"),
            (KeyError, "k", "KeyError: 'k'\n"),
            (Outer.Problem, "deep", "".join(traceback.format_exception_only(Outer.Problem, Outer.Problem("deep")))),
        ]
        for exception_type, value, expected in cases:
            with self.subTest(exception_type.__name__), Unraisable() as hook:
                self.assertEqual(take_after_set(exception_type, value), expected)
            hook.assert_none(self)

    def test_fallback_when_the_traceback_module_cannot_be_imported(self):
        with Unraisable() as hook:
            with TracebackModuleUnusable():
                text = take_after_set(ValueError, "bad")
        self.assertEqual(text, "ValueError: bad")
        hook.assert_one(self, ImportError)

    def test_fallback_shows_the_text_of_the_traceback_object(self):
        with Unraisable() as hook:
            with TracebackModuleUnusable():
                text = take_after_call(outer)
        self.assertRegex(text, r"\AValueError: boom\n<traceback object at 0x[0-9a-fA-F]+>\Z")
        hook.assert_one(self, ImportError)

    def test_fallback_when_formatting_raises(self):
        saved = traceback.format_exception_only

        def broken(*args):
            raise LookupError("formatter broke")

        traceback.format_exception_only = broken
        try:
            with Unraisable() as hook:
                text = take_after_set(ValueError, "bad")
        finally:
            traceback.format_exception_only = saved
        self.assertEqual(text, "ValueError: bad")
        hook.assert_one(self, LookupError)

    def test_fallback_names_the_type_by_qualname_or_str(self):
        cases = [
            (Outer.Problem, "Outer.Problem: msg"),
            (OddlyNamed, "%s: msg" % str(OddlyNamed)),
            (BadlyNamed, "%s: msg" % str(BadlyNamed)),
        ]
        for exception_type, expected in cases:
            with self.subTest(exception_type.__name__):
                with Unraisable() as hook:
                    with TracebackModuleUnusable():
                        text = take_after_set(exception_type, exception_type("msg"))
                self.assertEqual(text, expected)
                hook.assert_one(self, ImportError)

    def test_value_whose_text_fails_gives_no_text(self):
        with Unraisable() as hook:
            with TracebackModuleUnusable():
                text = take_after_set(Unprintable, Unprintable())
        self.assertIsNone(text)
        # The failure of str() is what the hook sees; the import error is dropped.
        hook.assert_one(self, KeyError)


class StringBuilders(unittest.TestCase):
    def build(self, function, units):
        data, length = hostenv.utf16_units(units)
        return hostenv.take_object(function(ctypes.cast(data, ctypes.c_void_p), length))

    def test_decodes_little_endian_utf16(self):
        cases = [
            ("A", "A"),
            ([0xFEFF, 0x41], "\ufeffA"),   # a byte-order mark stays a character
            ([0xFFFE, 0x41], "\ufffeA"),   # and a swapped one does not switch the order
            ("", ""),
            ("a\x00b", "a\x00b"),
            ("\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600"),
        ]
        for function in (runtime.standin_build_str, runtime.standin_build_str_unraisable):
            for units, expected in cases:
                with self.subTest(function=function.__name__, expected=expected), Unraisable() as hook:
                    text = self.build(function, units)
                    self.assertIs(type(text), str)
                    self.assertEqual(text, expected)
                hook.assert_none(self)

    def test_lone_surrogate_raises_from_the_plain_builder(self):
        for units in ([0xD800], [0x41, 0xDC00, 0x42], [0xD83D]):
            with self.subTest(units=units):
                with self.assertRaises(UnicodeDecodeError):
                    self.build(runtime.standin_build_str, units)

    def test_lone_surrogate_goes_to_the_unraisable_hook(self):
        with Unraisable() as hook:
            result = self.build(runtime.standin_build_str_unraisable, [0x41, 0xD800])
        self.assertIsNone(result)
        hook.assert_one(self, UnicodeDecodeError)


class BytesBuilder(unittest.TestCase):
    def test_builds_a_mutable_bytearray_copy(self):
        for data in (b"\x00\x01\xfe\xff", b"", bytes(range(256))):
            with self.subTest(length=len(data)):
                source = ctypes.create_string_buffer(data, max(len(data), 1))
                built = hostenv.take_object(runtime.standin_build_bytes(ctypes.cast(source, ctypes.c_void_p),
                                                                        len(data)))
                self.assertIs(type(built), bytearray)
                self.assertEqual(built, bytearray(data))
                built.append(7)
                source[0] = b"\x55"
                self.assertEqual(built, bytearray(data + b"\x07"))


if __name__ == "__main__":
    unittest.main()
