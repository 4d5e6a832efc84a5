"""Failure paths keep nothing: each failure, repeated many times in a fresh
interpreter, leaves the interpreter's memory and the stand-in's live
handles where they were.  A reference kept by mistake on a path (the text
of a .NET exception, an overload's message, a refused item, a read buffer,
an element MoveNext handed over with its error) grows them by one object
per call, or the count of an object that outlives the calls by one, far
beyond the bound; the bound leaves room for what the interpreter itself
may keep now and then."""
import json
import os
import unittest

import support

ROUNDS = 2000
WARM_UP = 200

# The child: the failure paths, each made once to record what it raises
# (and what it should), warmed up, then repeated ROUNDS times between two
# counts of the interpreter's allocated blocks, of the bytes traced since
# start-up (the read buffers are too large for the blocks, and a sanitizer
# run has none), of the live handles and of the references to the objects
# that outlive the calls.
CHILD = """
import ctypes, gc, io, json, sys, tracemalloc
sys.path.insert(0, %(tests)r)
import support

terrik, interop, mirrant, runtime = support.package_modules()
generic = terrik._plexor._generic
common = terrik.common
support.declare(runtime, support.GENERIC_PROTOTYPES + (
    ("standin_journal_enable", None, [ctypes.c_int32]),
    ("standin_set_raise_after_body", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
    ("standin_new_stream", ctypes.c_int64, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
    ("standin_new_python_stream", ctypes.c_int64, [ctypes.py_object]),
))
# A journal would grow by an entry per call.
runtime.standin_journal_enable(0)


def raising(table, delegate, message=b"refused", after_body=False):
    runtime.standin_set_raise(table.encode(), delegate.encode(), b"System.InvalidOperationException", message)
    if after_body:
        assert runtime.standin_set_raise_after_body(table.encode(), delegate.encode(), 1) == 0


def collection(code, shape, wrapper_type, fill):
    handle = runtime.standin_generic_new(code.encode(), shape)
    assert handle > 0
    fill(handle)
    return support.generic_wrapper(getattr(generic, wrapper_type + code), handle)


def add_coordinate(handle):
    element = runtime.standin_new_object(b"Velmora.Terrik.Common.Coordinate")
    assert runtime.standin_generic_add_object(handle, element) == 0
    runtime.standin_free_handle(element)


class FailingReads(io.RawIOBase):
    def readable(self):
        return True

    def readinto(self, buffer):
        raise OSError("no bytes today")


RECTANGLE = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrCs_Rectangl_710AB7EA"
ENUMERATOR = "Velmora.Plexor.Generic.SiApiEnumerator_"
WRITE, SEEK = 4, 2

rectangle = common.Rectangle(1, 2, 3, 4)
raising(RECTANGLE, "get_X")
raising(RECTANGLE, "get_Y", message=None)
painter = terrik.painting.Painter(None)
corner, size = common.Coordinate(), common.Size()
geometry = terrik.topology.TopologyGeometry()
build = terrik.topology.graph.PlanarGraph.build
shape = terrik.painting.PolylinesShape()
unreadable = interop._StreamWrapper._reinterpret_obj(
    mirrant.Object(runtime.standin_new_stream(None, b"abc", 3, WRITE | SEEK)))
python_stream = interop._StreamWrapper._reinterpret_obj(
    mirrant.Object(runtime.standin_new_python_stream(FailingReads())))
# MoveNext raises in place of its step (nothing handed over), or after it,
# having handed over a str, a value's handle or a Python object.
floats = collection("1BA766B5", support.GENERIC_ENUMERABLE, "_IterableWrapper_",
                    lambda h: runtime.standin_generic_add_double(h, 1.5))
raising(ENUMERATOR + "1BA766B5", "MoveNext")
texts = collection("CBE911FC", support.GENERIC_LIST, "_ListWrapper_",
                   lambda h: runtime.standin_generic_add_str(h, b"an element"))
raising(ENUMERATOR + "CBE911FC", "MoveNext", after_body=True)
coordinates = collection("62BB5C86", support.GENERIC_ENUMERABLE, "_IterableWrapper_", add_coordinate)
raising(ENUMERATOR + "62BB5C86", "MoveNext", after_body=True)
objects = support.array_list_wrapper()
objects.append("an element")
raising("Velmora.Plexor.Interop.SiApiEnumerator", "MoveNext", after_body=True)

# What the paths reach and outlives them: a reference kept on one of these
# grows its count, not the memory.
WATCHED = [TypeError, RuntimeError, OSError, SystemError, StopIteration, sys.intern("<unknown>"), rectangle,
           painter, corner, size, geometry, build, shape, unreadable, python_stream, floats, texts, coordinates,
           objects]

INVALID = "RuntimeError: Proxy error(System.InvalidOperationException): "
UNREADABLE = "RuntimeError: Proxy error(System.NotSupportedException): Stream does not support reading."

# (the path, what it raises, the call)
PATHS = [
    ("a .NET exception", INVALID + "refused", lambda: rectangle.x),
    ("a .NET exception without a message", INVALID + "<unknown>", lambda: rectangle.y),
    ("no overload: a missing argument, too many arguments",
     "TypeError: %%s" %% ([support.missing_argument_text("height", 4), support.too_many_arguments_text(2, 3),
                         support.too_many_arguments_text(0, 3)],),
     lambda: common.Rectangle(1, 2, 3)),
    ("no overload: too many arguments, a refused argument",
     "TypeError: %%s" %% ([support.too_many_arguments_text(1, 2), "numeric argument expected, got 'str'"],),
     lambda: painter.translate("a", "b")),
    ("an overload after others failed", "ok", lambda: common.Rectangle(corner, size)),
    ("a refused item of a list", "TypeError: can't build TopologyGeometry value from 'object'",
     lambda: build([geometry, object()])),
    ("a refused item of a tuple", "TypeError: can't build TopologyGeometry value from 'object'",
     lambda: build((geometry, object()))),
    ("a refused item of an iteration", "TypeError: can't build Coordinate value from 'object'",
     lambda: shape.add_polyline(c for c in (corner, object()))),
    ("a failing read", UNREADABLE, lambda: unreadable.read(16)),
    ("a failing unbounded read", UNREADABLE, lambda: unreadable.read()),
    ("a failing line read", UNREADABLE, lambda: unreadable.readline()),
    ("a failing read into a buffer", UNREADABLE, lambda: unreadable.readinto(bytearray(16))),
    ("a failing read of a Python stream", "OSError: no bytes today", lambda: python_stream.read(16)),
    ("a failing step", INVALID + "refused", lambda: next(iter(floats))),
    ("a failing step after a str", INVALID + "refused", lambda: next(iter(texts))),
    ("a failing step after a value", INVALID + "refused", lambda: next(iter(coordinates))),
    ("a failing step of a .NET enumerator", INVALID + "refused", lambda: next(iter(objects))),
]


def attempt(call):
    try:
        call()
    except Exception as error:
        return "%%s: %%s" %% (type(error).__name__, error)
    return "ok"


def counts():
    gc.collect()
    return [sys.getallocatedblocks(), tracemalloc.get_traced_memory()[0], runtime.standin_live_handles(),
            sum(sys.getrefcount(watched) for watched in WATCHED)]


tracemalloc.start()
found = {}
for name, expected, call in PATHS:
    outcome = attempt(call)
    for _ in range(%(warm_up)d):
        attempt(call)
    before = counts()
    for _ in range(%(rounds)d):
        attempt(call)
    found[name] = [outcome, expected] + [after - start for after, start in zip(counts(), before)]
# Tracing stopped frees what it kept (a leak checker at exit finds it else).
tracemalloc.stop()
print(json.dumps(found))
"""

@support.standin_only("raise rules")
class FailurePathLeakTest(unittest.TestCase):

    def test_failure_paths_keep_nothing(self):
        result = support.run_fresh(CHILD % {"tests": os.path.dirname(os.path.abspath(__file__)),
                                            "rounds": ROUNDS, "warm_up": WARM_UP})
        self.assertEqual(result.returncode, 0, result)
        found = json.loads(result.stdout.splitlines()[-1])
        for name, (outcome, expected, blocks, traced, handles, references) in sorted(found.items()):
            with self.subTest(path=name):
                self.assertEqual(outcome, expected)
                # One object kept per call is ROUNDS blocks, and at least
                # 16 bytes each; a handle or a reference kept per call
                # ROUNDS of them.
                self.assertLess(blocks, ROUNDS // 4, "allocated blocks")
                self.assertLess(traced, ROUNDS * 8, "traced bytes")
                self.assertLess(handles, ROUNDS // 4, "live handles")
                self.assertLess(references, ROUNDS // 4, "references to what outlives the calls")


if __name__ == "__main__":
    unittest.main()
