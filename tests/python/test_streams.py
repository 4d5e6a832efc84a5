"""Streams in both directions: `_StreamWrapper` over stand-in .NET streams
(seekable, unseekable, delivering few bytes per Read), and Python streams
driven from the .NET side through the stream entries of the static callback
table, alone and under a `_StreamWrapper` (Python -> .NET -> Python)."""
import ctypes
import gc
import io
import re
import sys
import unittest

import support

interop = None
mirrant = None
kestrum = None
runtime = None

READ, SEEK, WRITE = 1, 2, 4
STREAM = "Velmora.Plexor.Interop.SiApiStream::"

# The stream entries of the static callback table, by index.
(OP_WRITE, OP_WRITE_BYTE, OP_READINTO, OP_READ_BYTE, OP_SEEK, OP_SET_LENGTH, OP_FLUSH,
 OP_CLOSE, OP_CAN_READ, OP_CAN_WRITE, OP_CAN_SEEK, OP_TELL, OP_LENGTH) = range(13)

NOT_SEEKABLE = ("the operation supported only for seekable inner streams. "
                "the inner stream is not seekable")
CANSEEK_RAISED = ("the operation supported only for seekable inner streams. "
                  "an exception was thrown during 'CanSeek' check")


def setUpModule():
    global interop, mirrant, kestrum, runtime
    import velmora.terrik
    from velmora import kestrum as kestrum_module
    from velmora import mirrant as mirrant_module
    interop = velmora.terrik._plexor._interop
    mirrant = mirrant_module
    kestrum = kestrum_module
    runtime = support.standin_runtime()
    for name, restype, argtypes in (
            ("standin_live_handles", ctypes.c_int64, []),
            ("standin_stale_frees", ctypes.c_int64, []),
            ("standin_new_stream", ctypes.c_int64,
             [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
            ("standin_stream_set_chunk", None, [ctypes.c_int64, ctypes.c_int32]),
            ("standin_stream_contents", ctypes.c_int32,
             [ctypes.c_int64, ctypes.c_char_p, ctypes.c_int32]),
            ("standin_stream_position", ctypes.c_int64, [ctypes.c_int64]),
            ("standin_stream_closed", ctypes.c_int32, [ctypes.c_int64]),
            ("standin_is_disposed", ctypes.c_int32, [ctypes.c_int64]),
            ("standin_new_object", ctypes.c_int64, [ctypes.c_char_p]),
            ("standin_journal_clear", None, []),
            ("standin_journal_size", ctypes.c_int32, []),
            ("standin_journal_entry", ctypes.c_char_p, [ctypes.c_int32]),
            ("standin_set_raise", None, [ctypes.c_char_p] * 4),
            ("standin_reset_rules", None, []),
            ("standin_new_python_stream", ctypes.c_int64, [ctypes.py_object]),
            ("standin_python_stream_op", ctypes.c_int64,
             [ctypes.py_object, ctypes.c_int32, ctypes.c_int64, ctypes.c_int64, ctypes.c_void_p]),
            ("standin_python_stream_op_result", ctypes.c_int64, [])):
        function = getattr(runtime, name)
        function.restype = restype
        function.argtypes = argtypes


def stream_calls():
    entries = (runtime.standin_journal_entry(i).decode()
               for i in range(runtime.standin_journal_size()))
    # The handle of the receiver is left out: it is the wrapper's own.
    return [re.sub(r"^(\w+)\(\d+", r"\1(h", entry[len(STREAM):])
            for entry in entries if entry.startswith(STREAM)]


class HandleBalance(support.HandleBalance):
    """Every handle made by a class's tests is released exactly once."""

    def dotnet_stream(self, data=b"", caps=READ | SEEK | WRITE, chunk=0):
        """A `_StreamWrapper` over a new stand-in MemoryStream, and its handle."""
        handle = runtime.standin_new_stream(None, data, len(data), caps)
        self.assertGreater(handle, 0)
        if chunk:
            runtime.standin_stream_set_chunk(handle, chunk)
        # The wrapper holds a handle of its own to the same object; the
        # reflection Object keeps `handle` live for the controls.
        owner = mirrant.Object(handle)
        self.addCleanup(lambda: owner)
        return interop._StreamWrapper._reinterpret_obj(owner), handle

    def contents(self, handle):
        size = runtime.standin_stream_contents(handle, None, 0)
        buffer = ctypes.create_string_buffer(max(size, 1))
        runtime.standin_stream_contents(handle, buffer, size)
        return buffer.raw[:size]


class ReadTest(HandleBalance):

    def test_read_sizes(self):
        data = bytes(range(256)) * 20  # 5120 bytes
        cases = [
            # (arguments, expected result, position after)
            ((), data, len(data)),
            ((None,), data, len(data)),
            ((-1,), data, len(data)),
            ((0,), b"", 0),
            ((10,), data[:10], 10),
            ((6000,), data, len(data)),
        ]
        for arguments, expected, position in cases:
            with self.subTest(arguments=arguments):
                wrapper, handle = self.dotnet_stream(data)
                self.assertEqual(wrapper.read(*arguments), expected)
                self.assertEqual(runtime.standin_stream_position(handle), position)

    def test_unbounded_read_grows_the_buffer_from_1024_to_5120(self):
        wrapper, _ = self.dotnet_stream(b"x" * 5000)
        runtime.standin_journal_clear()
        self.assertEqual(wrapper.read(), b"x" * 5000)
        self.assertEqual([call.split(", ")[-1] for call in stream_calls()],
                         ["1024)", "4096)", "120)"])

    def test_unbounded_read_past_8192_triples(self):
        data = b"y" * 20000
        wrapper, _ = self.dotnet_stream(data)
        runtime.standin_journal_clear()
        self.assertEqual(wrapper.readall(), data)
        # 1024 -> 5120 -> 9216 -> 27648: the asks are the free tails, the
        # last one answered with the end.
        self.assertEqual([call.split(", ")[-1] for call in stream_calls()],
                         ["1024)", "4096)", "4096)", "18432)", "7648)"])

    def test_read_zero_makes_one_read_of_zero_bytes(self):
        wrapper, handle = self.dotnet_stream(b"abc")
        runtime.standin_journal_clear()
        self.assertEqual(wrapper.read(0), b"")
        self.assertEqual(stream_calls(), ["Read(h, ptr, 0)"])

    def test_sized_read_is_one_read_call(self):
        wrapper, _ = self.dotnet_stream(b"0123456789", chunk=4)
        self.assertEqual(wrapper.read(10), b"0123")
        self.assertEqual(wrapper.read(10), b"4567")
        self.assertEqual(wrapper.read(), b"89")
        self.assertEqual(wrapper.read(10), b"")

    def test_unbounded_read_collects_small_chunks(self):
        wrapper, _ = self.dotnet_stream(b"0123456789", chunk=3)
        self.assertEqual(wrapper.read(), b"0123456789")

    def test_read_argument_errors(self):
        wrapper, _ = self.dotnet_stream(b"abc")
        for method in ("read", "readline", "readlines"):
            with self.subTest(method=method):
                call = getattr(wrapper, method)
                with self.assertRaises(TypeError) as caught:
                    call(1, 2)
                self.assertEqual(str(caught.exception),
                                 "%s() takes at most 1 argument (2 given)" % method)
                with self.assertRaises(TypeError) as caught:
                    call("1")
                self.assertEqual(str(caught.exception),
                                 "argument should be integer or None, not 'str'")
                with self.assertRaises(TypeError) as caught:
                    call(1.0)
                self.assertEqual(str(caught.exception),
                                 "argument should be integer or None, not 'float'")
                with self.assertRaises(OverflowError):
                    call(2 ** 70)
        self.assertEqual(wrapper.read(), b"abc")

    def test_read_errors_of_the_delegate_pass_through(self):
        wrapper, _ = self.dotnet_stream(b"abc", caps=WRITE | SEEK)
        for call in (lambda: wrapper.read(), lambda: wrapper.read(2), lambda: wrapper.readall(),
                     lambda: wrapper.readinto(bytearray(2))):
            with self.assertRaises(RuntimeError) as caught:
                call()
            self.assertIn("Stream does not support reading.", str(caught.exception))

    def test_readinto(self):
        wrapper, _ = self.dotnet_stream(b"abcdef")
        target = bytearray(4)
        self.assertEqual(wrapper.readinto(target), 4)
        self.assertEqual(target, bytearray(b"abcd"))
        self.assertEqual(wrapper.readinto(target), 2)
        self.assertEqual(target, bytearray(b"efcd"))
        self.assertEqual(wrapper.readinto(target), 0)
        view = memoryview(bytearray(3))
        wrapper.seek(1)
        self.assertEqual(wrapper.readinto(view), 3)
        self.assertEqual(view.tobytes(), b"bcd")

    def test_readinto_stops_after_a_short_chunk(self):
        wrapper, _ = self.dotnet_stream(b"0123456789", chunk=4)
        target = bytearray(10)
        runtime.standin_journal_clear()
        self.assertEqual(wrapper.readinto(target), 4)
        self.assertEqual(len(stream_calls()), 1)
        self.assertEqual(bytes(target[:4]), b"0123")

    def test_readinto_refusals(self):
        wrapper, _ = self.dotnet_stream(b"abc")
        cases = [
            (b"xx", "readinto argument must be read-write bytes-like object, not 'bytes'"),
            (None, "readinto argument must be read-write bytes-like object, not 'None'"),
            ("xx", "readinto argument must be read-write bytes-like object, not 'str'"),
            (memoryview(bytearray(8))[::2],
             "readinto argument must be read-write contiguous buffer, not 'memoryview'"),
        ]
        for target, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    wrapper.readinto(target)
                self.assertEqual(str(caught.exception), text)
        self.assertEqual(wrapper.read(), b"abc")


class LineTest(HandleBalance):

    def test_readline(self):
        cases = [
            # (data, arguments, line, position after)
            (b"ab\ncd", (), b"ab\n", 3),
            (b"ab\ncd", (None,), b"ab\n", 3),
            (b"ab\ncd", (-1,), b"ab\n", 3),
            (b"ab\n", (1,), b"a", 1),
            (b"ab\n", (3,), b"ab\n", 3),
            (b"ab\n", (0,), b"", 0),
            (b"abc", (), b"abc", 3),
            (b"\n\n", (), b"\n", 1),
            (b"", (), b"", 0),
        ]
        for data, arguments, line, position in cases:
            with self.subTest(data=data, arguments=arguments):
                wrapper, handle = self.dotnet_stream(data)
                self.assertEqual(wrapper.readline(*arguments), line)
                self.assertEqual(runtime.standin_stream_position(handle), position)

    def test_successive_lines(self):
        wrapper, _ = self.dotnet_stream(b"ab\ncd")
        self.assertEqual([wrapper.readline(), wrapper.readline(), wrapper.readline()],
                         [b"ab\n", b"cd", b""])

    def test_long_lines_across_buffer_growth(self):
        first = b"a" * 3000 + b"\n"
        second = b"b" * 70000 + b"\n"
        wrapper, _ = self.dotnet_stream(first + second + b"tail", chunk=700)
        self.assertEqual(wrapper.readline(), first)
        self.assertEqual(wrapper.readline(), second)
        self.assertEqual(wrapper.readline(), b"tail")
        wrapper.seek(0)
        self.assertEqual(wrapper.readline(2000), b"a" * 2000)

    def test_readlines_and_iteration(self):
        data = b"one\ntwo\nthree\nfour"
        cases = [
            ((), [b"one\n", b"two\n", b"three\n", b"four"]),
            ((0,), [b"one\n", b"two\n", b"three\n", b"four"]),
            ((-5,), [b"one\n", b"two\n", b"three\n", b"four"]),
            ((1,), [b"one\n"]),
            ((4,), [b"one\n"]),
            ((5,), [b"one\n", b"two\n"]),
            ((9,), [b"one\n", b"two\n", b"three\n"]),
        ]
        for arguments, lines in cases:
            with self.subTest(arguments=arguments):
                wrapper, _ = self.dotnet_stream(data)
                self.assertEqual(wrapper.readlines(*arguments), lines)
        wrapper, _ = self.dotnet_stream(data)
        self.assertIs(iter(wrapper), wrapper)
        self.assertEqual(list(wrapper), [b"one\n", b"two\n", b"three\n", b"four"])
        self.assertEqual(list(wrapper), [])

    def test_next_at_the_end_raises_stop_iteration(self):
        wrapper, _ = self.dotnet_stream(b"x\n")
        self.assertEqual(next(wrapper), b"x\n")
        with self.assertRaises(StopIteration):
            next(wrapper)

    def test_line_reading_needs_a_seekable_stream(self):
        wrapper, _ = self.dotnet_stream(b"ab\ncd", caps=READ)
        for call in (wrapper.readline, wrapper.readlines, lambda: iter(wrapper)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertEqual(str(caught.exception), NOT_SEEKABLE)
        self.assertEqual(wrapper.read(), b"ab\ncd")

    def test_canseek_failure_is_chained(self):
        wrapper, _ = self.dotnet_stream(b"ab\n")
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.SiApiStream", b"CanSeek",
                                  b"System.IO.IOException", b"probe failed")
        with self.assertRaises(TypeError) as caught:
            wrapper.readline()
        self.assertEqual(str(caught.exception), CANSEEK_RAISED)
        self.assertIsInstance(caught.exception.__cause__, RuntimeError)
        self.assertIn("probe failed", str(caught.exception.__cause__))

    def test_seek_back_failure_fails_the_line(self):
        wrapper, _ = self.dotnet_stream(b"ab\ncd")
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.SiApiStream", b"Seek",
                                  b"System.IO.IOException", b"no way back")
        with self.assertRaises(RuntimeError) as caught:
            wrapper.readline()
        self.assertIn("no way back", str(caught.exception))


class SeekWriteTest(HandleBalance):

    def test_seek_and_tell(self):
        wrapper, handle = self.dotnet_stream(b"abcdef")
        self.assertEqual(wrapper.seek(2), 2)
        self.assertEqual(wrapper.tell(), 2)
        self.assertEqual(wrapper.seek(1, 1), 3)
        self.assertEqual(wrapper.seek(-1, 2), 5)
        self.assertEqual(wrapper.read(), b"f")
        self.assertEqual(wrapper.seek(2 ** 40), 2 ** 40)
        self.assertEqual(runtime.standin_stream_position(handle), 2 ** 40)

    def test_seek_refusals(self):
        wrapper, _ = self.dotnet_stream(b"abc")
        cases = [
            ((0, 3), ValueError, "invalid whence (3, should be 0, 1 or 2)"),
            ((0, -1), ValueError, "invalid whence (-1, should be 0, 1 or 2)"),
            ((-1,), ValueError, "negative seek value -1"),
            ((-1, 0), ValueError, "negative seek value -1"),
            (("1",), TypeError, "integer argument expected, got 'str'"),
            ((True,), TypeError, "integer argument expected, got 'bool'"),
        ]
        for arguments, error, text in cases:
            with self.subTest(arguments=arguments):
                runtime.standin_journal_clear()
                with self.assertRaises(error) as caught:
                    wrapper.seek(*arguments)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(stream_calls(), [])
        with self.assertRaises(OverflowError):
            wrapper.seek(2 ** 63)

    def test_negative_relative_seek_goes_to_dotnet(self):
        wrapper, _ = self.dotnet_stream(b"abc")
        with self.assertRaises(RuntimeError) as caught:
            wrapper.seek(-1, 1)
        self.assertIn("before the beginning", str(caught.exception))

    def test_write(self):
        wrapper, handle = self.dotnet_stream(b"")
        self.assertEqual(wrapper.write(b"abc"), 3)
        self.assertEqual(wrapper.write(bytearray(b"de")), 2)
        self.assertEqual(wrapper.write(memoryview(b"xfx")[1:2]), 1)
        self.assertEqual(self.contents(handle), b"abcdef")

    def test_empty_write_still_calls_write(self):
        wrapper, handle = self.dotnet_stream(b"")
        runtime.standin_journal_clear()
        self.assertEqual(wrapper.write(b""), 0)
        self.assertEqual(stream_calls(), ["Write(h, ptr, 0)"])

    def test_write_refusals(self):
        wrapper, handle = self.dotnet_stream(b"")
        cases = [
            ("abc", "write argument must be bytes-like object, not 'str'"),
            (None, "write argument must be bytes-like object, not 'None'"),
            (3, "write argument must be bytes-like object, not 'int'"),
            (memoryview(b"abcdef")[::2], "write argument must be contiguous buffer, not 'memoryview'"),
        ]
        for source, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as caught:
                    wrapper.write(source)
                self.assertEqual(str(caught.exception), text)
        self.assertEqual(self.contents(handle), b"")

    def test_writelines(self):
        wrapper, handle = self.dotnet_stream(b"")
        self.assertIsNone(wrapper.writelines([b"ab", bytearray(b"cd"), b""]))
        self.assertEqual(self.contents(handle), b"abcd")
        with self.assertRaises(TypeError) as caught:
            wrapper.writelines([b"ef", "gh", b"ij"])
        self.assertEqual(str(caught.exception), "write argument must be bytes-like object, not 'str'")
        self.assertEqual(self.contents(handle), b"abcdef")

    def test_writelines_stops_when_the_stream_closes(self):
        wrapper, handle = self.dotnet_stream(b"")

        def lines():
            yield b"a"
            wrapper.close()
            yield b"b"

        with self.assertRaises(ValueError) as caught:
            wrapper.writelines(lines())
        self.assertEqual(str(caught.exception), "I/O operation on closed stream")
        self.assertEqual(self.contents(handle), b"a")

    def test_write_on_a_read_only_stream(self):
        wrapper, _ = self.dotnet_stream(b"", caps=READ | SEEK)
        with self.assertRaises(RuntimeError) as caught:
            wrapper.write(b"x")
        self.assertIn("Stream does not support writing.", str(caught.exception))

    def test_truncate(self):
        wrapper, handle = self.dotnet_stream(b"abcdef")
        wrapper.seek(4)
        self.assertEqual(wrapper.truncate(), 4)
        self.assertEqual(self.contents(handle), b"abcd")
        self.assertEqual(wrapper.truncate(None), 4)
        self.assertEqual(wrapper.truncate(2), 2)
        self.assertEqual(self.contents(handle), b"ab")
        self.assertEqual(wrapper.tell(), 2)
        self.assertEqual(wrapper.truncate(5), 5)
        self.assertEqual(self.contents(handle), b"ab\0\0\0")
        runtime.standin_journal_clear()
        wrapper.truncate()
        wrapper.truncate(3)
        self.assertEqual(stream_calls(), ["SetLength(h, 1, 0)", "SetLength(h, 0, 3)"])

    def test_truncate_refusals(self):
        wrapper, _ = self.dotnet_stream(b"abc")
        cases = [
            ((1, 2), TypeError, "truncate() takes at most 1 argument (2 given)"),
            (("1",), TypeError, "integer argument expected, got 'str'"),
            ((1.0,), TypeError, "integer argument expected, got 'float'"),
            ((False,), TypeError, "integer argument expected, got 'bool'"),
        ]
        for arguments, error, text in cases:
            with self.subTest(arguments=arguments):
                with self.assertRaises(error) as caught:
                    wrapper.truncate(*arguments)
                self.assertEqual(str(caught.exception), text)
        with self.assertRaises(OverflowError):
            wrapper.truncate(2 ** 64)
        self.assertEqual(wrapper.read(), b"abc")

    def test_capabilities(self):
        for caps in range(8):
            with self.subTest(caps=caps):
                wrapper, _ = self.dotnet_stream(b"", caps=caps)
                self.assertIs(wrapper.readable(), bool(caps & READ))
                self.assertIs(wrapper.seekable(), bool(caps & SEEK))
                self.assertIs(wrapper.writable(), bool(caps & WRITE))
                self.assertIs(wrapper.isatty(), False)
                wrapper.flush()

    def test_fileno_is_never_supported(self):
        wrapper, _ = self.dotnet_stream(b"")
        for _ in range(2):
            with self.assertRaises(ValueError) as caught:
                wrapper.fileno()
            self.assertEqual(str(caught.exception), "fileno method is not supported")
            wrapper.close()


class ClosingTest(HandleBalance):

    def test_close(self):
        wrapper, handle = self.dotnet_stream(b"abc")
        self.assertIs(wrapper.closed, False)
        self.assertIsNone(wrapper.close())
        self.assertIs(wrapper.closed, True)
        self.assertEqual(runtime.standin_stream_closed(handle), 1)
        runtime.standin_journal_clear()
        self.assertIsNone(wrapper.close())
        self.assertEqual(stream_calls(), [])
        with self.assertRaises(AttributeError):
            wrapper.closed = False

    def test_every_method_but_a_few_refuses_a_closed_stream(self):
        wrapper, _ = self.dotnet_stream(b"abc\n")
        wrapper.close()
        runtime.standin_journal_clear()
        calls = {
            "read": lambda: wrapper.read(), "read(1)": lambda: wrapper.read(1),
            "readall": wrapper.readall, "readline": wrapper.readline,
            "readlines": wrapper.readlines, "readinto": lambda: wrapper.readinto(bytearray(1)),
            "write": lambda: wrapper.write(b"x"), "writelines": lambda: wrapper.writelines([]),
            "seek": lambda: wrapper.seek(0), "tell": wrapper.tell,
            "truncate": wrapper.truncate, "flush": wrapper.flush,
            "readable": wrapper.readable, "writable": wrapper.writable,
            "seekable": wrapper.seekable, "isatty": wrapper.isatty,
            "iter": lambda: iter(wrapper), "next": lambda: next(wrapper),
        }
        for name, call in calls.items():
            with self.subTest(method=name):
                with self.assertRaises(ValueError) as caught:
                    call()
                self.assertEqual(str(caught.exception), "I/O operation on closed stream")
        self.assertEqual(stream_calls(), [])
        self.assertIs(wrapper.__enter__(), wrapper)

    def test_arguments_are_checked_before_the_closed_flag(self):
        wrapper, _ = self.dotnet_stream(b"")
        wrapper.close()
        cases = [
            (lambda: wrapper.read("x"), TypeError), (lambda: wrapper.readline(1, 2), TypeError),
            (lambda: wrapper.readlines("x"), TypeError), (lambda: wrapper.seek(0, 5), ValueError),
            (lambda: wrapper.seek(-3), ValueError), (lambda: wrapper.truncate("x"), TypeError),
        ]
        for call, error in cases:
            with self.assertRaises(error) as caught:
                call()
            self.assertNotEqual(str(caught.exception), "I/O operation on closed stream")
        # A buffer argument is looked at only on an open stream.
        with self.assertRaises(ValueError):
            wrapper.write("not bytes")

    def test_close_sets_the_flag_even_when_close_raises(self):
        wrapper, _ = self.dotnet_stream(b"")
        runtime.standin_set_raise(b"Velmora.Plexor.Interop.SiApiStream", b"Close",
                                  b"System.IO.IOException", b"close failed")
        with self.assertRaises(RuntimeError) as caught:
            wrapper.close()
        self.assertIn("close failed", str(caught.exception))
        self.assertIs(wrapper.closed, True)
        self.assertIsNone(wrapper.close())

    def test_context_manager_disposes(self):
        wrapper, handle = self.dotnet_stream(b"abc")
        with wrapper as entered:
            self.assertIs(entered, wrapper)
            self.assertEqual(entered.read(), b"abc")
        self.assertIs(wrapper.closed, True)
        self.assertEqual(runtime.standin_is_disposed(handle), 1)

    def test_exit_never_suppresses(self):
        wrapper, handle = self.dotnet_stream(b"")
        with self.assertRaises(KeyError):
            with wrapper:
                raise KeyError("inside")
        self.assertIs(wrapper.closed, True)
        self.assertEqual(runtime.standin_is_disposed(handle), 1)
        self.assertIsNone(wrapper.__exit__(1, 2, 3, 4))

    def test_a_new_wrapper_is_open(self):
        wrapper = interop._StreamWrapper.__new__(interop._StreamWrapper)
        self.assertIs(wrapper.closed, False)
        with self.assertRaises(TypeError):
            interop._StreamWrapper()


class PythonStreamOpsTest(HandleBalance):
    """The stream entries of the static callback table, called from the .NET
    side on Python streams."""

    def op(self, stream, op, a=0, b=0, buffer=None):
        return runtime.standin_python_stream_op(stream, op, a, b, buffer)

    def failing_op(self, error, stream, op, a=0, b=0, buffer=None):
        """Runs an entry that must fail; returns (result code, exception)."""
        with self.assertRaises(error) as caught:
            self.op(stream, op, a, b, buffer)
        return runtime.standin_python_stream_op_result(), caught.exception

    def test_reads_and_writes_of_both_stream_kinds(self):
        for make in (io.BytesIO, kestrum.BytesAsStream):
            with self.subTest(kind=make.__name__):
                stream = make(b"hello")
                buffer = ctypes.create_string_buffer(8)
                self.assertEqual(self.op(stream, OP_READINTO, 3, 0, buffer), 3)
                self.assertEqual(buffer.raw[:3], b"hel")
                self.assertEqual(self.op(stream, OP_READ_BYTE), ord("l"))
                self.assertEqual(self.op(stream, OP_READ_BYTE), ord("o"))
                self.assertEqual(self.op(stream, OP_READ_BYTE), -1)
                self.assertEqual(self.op(stream, OP_READINTO, 8, 0, buffer), 0)
                source = ctypes.create_string_buffer(b"XYZ", 3)
                self.assertEqual(self.op(stream, OP_WRITE, 3, 0, source), 3)
                self.assertEqual(self.op(stream, OP_WRITE_BYTE, 0x121), 1)
                self.assertEqual(stream.getvalue(), b"helloXYZ!")
                self.assertEqual(self.op(stream, OP_TELL), 9)
                self.assertEqual(self.op(stream, OP_SEEK, -4, 2), 5)
                self.assertEqual(self.op(stream, OP_SEEK, 1, 1), 6)
                self.assertEqual(self.op(stream, OP_FLUSH), 0)
                self.assertEqual(self.op(stream, OP_SET_LENGTH, 4), 0)
                self.assertEqual(stream.getvalue(), b"hell")
                self.assertEqual(self.op(stream, OP_TELL), 4)
                for op in (OP_CAN_READ, OP_CAN_WRITE, OP_CAN_SEEK):
                    self.assertEqual(self.op(stream, op), 1)
                self.op(stream, OP_CLOSE)
                self.assertTrue(stream.closed)
                for op in (OP_CAN_READ, OP_CAN_WRITE, OP_CAN_SEEK):
                    self.assertEqual(self.op(stream, op), 0)
                self.assertEqual(self.op(stream, OP_LENGTH), -3)

    def test_length_keeps_the_position(self):
        stream = io.BytesIO(b"abc")
        stream.seek(1)
        self.assertEqual(self.op(stream, OP_LENGTH), 3)
        self.assertEqual(stream.tell(), 1)

    def test_set_length_beyond_the_position_keeps_it(self):
        stream = io.BytesIO(b"abcdef")
        stream.seek(2)
        self.assertEqual(self.op(stream, OP_SET_LENGTH, 4), 0)
        self.assertEqual((stream.getvalue(), stream.tell()), (b"abcd", 2))

    def test_unseekable_stream(self):
        class Unseekable(io.RawIOBase):
            def readable(self):
                return True

            def readinto(self, view):
                with memoryview(view) as seen:
                    seen[:1] = b"u"
                return 1

        stream = Unseekable()
        self.assertEqual(self.op(stream, OP_LENGTH), -2)
        self.assertEqual(self.op(stream, OP_CAN_SEEK), 0)
        self.assertEqual(self.op(stream, OP_CAN_WRITE), 0)
        self.assertEqual(self.op(stream, OP_READ_BYTE), ord("u"))
        code, error = self.failing_op(io.UnsupportedOperation, stream, OP_SEEK, 0, 0)
        self.assertEqual(code, -1)
        code, error = self.failing_op(io.UnsupportedOperation, stream, OP_TELL)
        self.assertEqual(code, -1)

    def test_results_that_are_not_integers(self):
        class Odd(io.RawIOBase):
            def readable(self):
                return 1

            def writable(self):
                return True

            def seekable(self):
                return "yes"

            def write(self, view):
                return "two"

            def readinto(self, view):
                return None

            def tell(self):
                return 1.5

        stream = Odd()
        source = ctypes.create_string_buffer(b"ab", 2)
        code, error = self.failing_op(TypeError, stream, OP_WRITE, 2, 0, source)
        self.assertEqual((code, str(error)), (-1, "integer argument expected, got 'str'"))
        code, error = self.failing_op(TypeError, stream, OP_TELL)
        self.assertEqual((code, str(error)), (-1, "integer argument expected, got 'float'"))
        code, error = self.failing_op(TypeError, stream, OP_CAN_READ)
        self.assertEqual((code, str(error)), (-1, "can't build bool from 'int'"))
        self.assertEqual(self.op(stream, OP_CAN_WRITE), 1)
        code, error = self.failing_op(OSError, stream, OP_READ_BYTE)
        self.assertEqual((code, str(error)), (-2, "no bytes are available for reading"))
        buffer = ctypes.create_string_buffer(2)
        self.assertEqual(self.op(stream, OP_READINTO, 2, 0, buffer), 0)
        code, error = self.failing_op(TypeError, stream, OP_LENGTH)
        self.assertEqual((code, str(error)),
                         (-1, "While calculating the length of the stream, an error occurred."))
        self.assertEqual(str(error.__cause__), "can't build bool from 'str'")

    def test_counts_beyond_the_lent_view_are_refused(self):
        # .NET trusts the count to copy that many bytes out of (or past) its
        # own buffer: a count that does not fit the view must be an error.
        class Boastful(io.RawIOBase):
            def __init__(self, count):
                super().__init__()
                self.count = count

            def readable(self):
                return True

            def writable(self):
                return True

            def readinto(self, view):
                return self.count

            def write(self, view):
                return self.count

        buffer = ctypes.create_string_buffer(4)
        for op, count, size, code in ((OP_READINTO, 100, 4, -1), (OP_READINTO, -1, 4, -1),
                                      (OP_WRITE, 5, 4, -1), (OP_WRITE, -3, 4, -1),
                                      (OP_WRITE_BYTE, 2, 1, -1), (OP_READ_BYTE, 2, 1, -2),
                                      (OP_READ_BYTE, -1, 1, -2)):
            with self.subTest(op=op, count=count):
                name = "write" if op in (OP_WRITE, OP_WRITE_BYTE) else "readinto"
                args = (4, 0, buffer) if op in (OP_READINTO, OP_WRITE) else ()
                result, error = self.failing_op(OSError, Boastful(count), op, *args)
                self.assertEqual(result, code)
                self.assertEqual(str(error), "%s() returned invalid length %d (should have been "
                                             "between 0 and %d)" % (name, count, size))
        stream = Boastful(4)
        self.assertEqual(self.op(stream, OP_READINTO, 4, 0, buffer), 4)
        self.assertEqual(self.op(stream, OP_WRITE, 4, 0, buffer), 4)

    def test_closed_attribute_that_is_not_a_bool(self):
        class Strange(io.BytesIO):
            closed = 0

        code, error = self.failing_op(TypeError, Strange(b"ab"), OP_CAN_READ)
        self.assertEqual((code, str(error)),
                         (-1, "An error occurred while checking if the stream is closed"))
        self.assertEqual(str(error.__cause__), "can't build bool from 'int'")
        code, error = self.failing_op(TypeError, Strange(b"ab"), OP_LENGTH)
        self.assertEqual(code, -1)

    def test_errors_of_the_python_stream(self):
        stream = io.BytesIO(b"abc")
        stream.close()
        buffer = ctypes.create_string_buffer(4)
        for op, args, code in ((OP_READINTO, (4, 0, buffer), -1), (OP_READ_BYTE, (), -2),
                               (OP_WRITE, (1, 0, buffer), -1), (OP_SEEK, (0, 0), -1),
                               (OP_SET_LENGTH, (0,), -1), (OP_FLUSH, (), -1), (OP_TELL, (), -1)):
            with self.subTest(op=op):
                result, error = self.failing_op(ValueError, stream, op, *args)
                self.assertEqual(result, code)

    def test_close_failure_is_unraisable_and_keeps_no_error(self):
        if not hasattr(sys, "unraisablehook"):
            self.skipTest("sys.unraisablehook arrived in 3.8")

        class Failing(io.BytesIO):
            def close(self):
                raise OSError("cannot close")

        stream = Failing(b"")
        seen = []
        previous = sys.unraisablehook
        sys.unraisablehook = seen.append
        try:
            self.assertEqual(self.op(stream, OP_CLOSE), 0)
        finally:
            sys.unraisablehook = previous
        self.assertEqual(len(seen), 1)
        self.assertIsInstance(seen[0].exc_value, OSError)
        self.assertIs(seen[0].object, stream)

    def test_views_are_read_only_for_write_and_empty_afterwards(self):
        kept = []

        class Keeper(io.RawIOBase):
            def writable(self):
                return True

            def write(self, view):
                kept.append(view)
                with memoryview(view) as seen:
                    self.readonly = seen.readonly
                    self.data = seen.tobytes()
                return len(self.data)

            def readinto(self, view):
                kept.append(view)
                with memoryview(view) as seen:
                    self.writable_view = not seen.readonly
                    seen[:2] = b"ok"
                return 2

        stream = Keeper()
        source = ctypes.create_string_buffer(b"data", 4)
        self.assertEqual(self.op(stream, OP_WRITE, 4, 0, source), 4)
        self.assertEqual((stream.readonly, stream.data), (True, b"data"))
        target = ctypes.create_string_buffer(4)
        self.assertEqual(self.op(stream, OP_READINTO, 4, 0, target), 2)
        self.assertTrue(stream.writable_view)
        self.assertEqual(target.raw[:2], b"ok")
        for view in kept:
            self.assertEqual(type(view).__name__, "_ShlBufferView")
            with memoryview(view) as seen:
                self.assertEqual((len(seen), seen.readonly), (0, True))

    def test_a_kept_buffer_never_reaches_the_lenders_memory(self):
        # A stream may keep a buffer it exported from the view and use it
        # after the call, when the memory .NET lent is gone: what it sees and
        # writes then is the view's own copy.
        class Keeping(io.RawIOBase):
            def __init__(self, count=None):
                super().__init__()
                self.kept = []
                self.count = count

            def readable(self):
                return True

            def writable(self):
                return True

            def write(self, view):
                seen = memoryview(view)
                self.kept.append(seen)
                return len(seen)

            def readinto(self, view):
                seen = memoryview(view)
                self.kept.append(seen)
                seen[:2] = b"ok"[:len(seen)]
                return 2 if self.count is None else self.count

        class KeepingBytesIO(io.BytesIO):
            def write(self, view):
                seen = memoryview(view)
                self.kept = seen
                return super().write(seen)

        attributed = io.BytesIO()

        def keep_write(view):
            attributed.kept = memoryview(view)
            return len(attributed.kept)
        attributed.write = keep_write

        for stream in (Keeping(), KeepingBytesIO(), attributed):
            with self.subTest(stream=type(stream).__name__):
                source = ctypes.create_string_buffer(b"data", 4)
                self.assertEqual(self.op(stream, OP_WRITE, 4, 0, source), 4)
                kept = stream.kept[-1] if isinstance(stream, Keeping) else stream.kept
                source.raw = b"XXXX"
                self.assertEqual((kept.tobytes(), kept.readonly), (b"data", True))

        stream = Keeping()
        target = ctypes.create_string_buffer(b"....", 4)
        self.assertEqual(self.op(stream, OP_READINTO, 4, 0, target), 2)
        self.assertEqual(target.raw, b"ok..")
        stream.kept[-1][:] = b"late"
        self.assertEqual(target.raw, b"ok..")

        # The one-byte read lends a byte of the callback's own frame.
        stream = Keeping(count=1)
        self.assertEqual(self.op(stream, OP_READ_BYTE), ord("o"))
        stream.kept[-1][0] = ord("z")
        self.assertEqual(self.op(stream, OP_READ_BYTE), ord("o"))
        self.assertEqual([seen.tobytes() for seen in stream.kept], [b"z", b"o"])

    def test_a_buffer_kept_past_a_wrapper_write_outlives_the_written_bytes(self):
        class Keeping(io.RawIOBase):
            def writable(self):
                return True

            def write(self, view):
                self.kept = memoryview(view)
                return len(self.kept)

        stream = Keeping()
        handle = runtime.standin_new_python_stream(stream)
        wrapper = interop._StreamWrapper._reinterpret_obj(mirrant.Object(handle))
        data = bytearray(b"payload")
        self.assertEqual(wrapper.write(data), 7)
        data.extend(b"x" * 100000)  # moves the bytes that .NET lent
        data[:7] = b"changed"
        del data
        gc.collect()
        self.assertEqual(stream.kept.tobytes(), b"payload")
        del wrapper
        gc.collect()

    def test_views_cannot_be_made_from_python(self):
        with self.assertRaises(TypeError):
            interop._ShlBufferView()


class PythonStreamUnderWrapperTest(HandleBalance):
    """A Python stream held by a .NET stream object, read and written
    through a `_StreamWrapper` of that object."""

    def wrapped(self, stream):
        handle = runtime.standin_new_python_stream(stream)
        self.assertGreater(handle, 0)
        return interop._StreamWrapper._reinterpret_obj(mirrant.Object(handle))

    def test_round_trip(self):
        for make in (io.BytesIO, kestrum.BytesAsStream):
            with self.subTest(kind=make.__name__):
                stream = make(b"ab\ncd\nef")
                wrapper = self.wrapped(stream)
                self.assertEqual(wrapper.readline(), b"ab\n")
                self.assertEqual(stream.tell(), 3)
                self.assertEqual(list(wrapper), [b"cd\n", b"ef"])
                self.assertEqual(wrapper.seek(0), 0)
                self.assertEqual(wrapper.read(4), b"ab\nc")
                wrapper.seek(0, 2)
                self.assertEqual(wrapper.write(b"!!"), 2)
                self.assertEqual(wrapper.truncate(3), 3)
                self.assertEqual(stream.getvalue(), b"ab\n")
                self.assertEqual((wrapper.readable(), wrapper.writable(), wrapper.seekable()),
                                 (True, True, True))
                wrapper.close()
                self.assertTrue(stream.closed)

    def test_python_errors_reach_the_caller(self):
        stream = io.BytesIO(b"abc")
        wrapper = self.wrapped(stream)
        stream.close()
        with self.assertRaises(ValueError):
            wrapper.read()
        self.assertIs(wrapper.readable(), False)

    def test_partial_writes_are_completed(self):
        class Trickle(io.RawIOBase):
            def __init__(self):
                self.data = bytearray()

            def writable(self):
                return True

            def write(self, view):
                with memoryview(view) as seen:
                    self.data += seen[:2]
                    return min(2, len(seen))

        stream = Trickle()
        wrapper = self.wrapped(stream)
        self.assertEqual(wrapper.write(b"abcde"), 5)
        self.assertEqual(bytes(stream.data), b"abcde")

    def test_the_dotnet_object_holds_the_stream(self):
        stream = io.BytesIO(b"x")
        before = sys.getrefcount(stream)
        wrapper = self.wrapped(stream)
        self.assertEqual(sys.getrefcount(stream), before + 1)
        del wrapper
        gc.collect()
        self.assertEqual(sys.getrefcount(stream), before)


if __name__ == "__main__":
    unittest.main()
