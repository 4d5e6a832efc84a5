"""The module on the Mono platform: the same host library over a real CLR.

The import starts a Mono domain through the host library's exports and binds
the host classes from the C# interop assembly; the object services answer
through real .NET objects behind GCHandles, and a .NET exception reaches
Python through the exception callback the module registered.  Every scenario
runs in a fresh interpreter pointed at the Mono platform root
(VELMORA_MONO_PLATFORM_ROOT, set by the test entry python-mono-<tag> when
the build made the platform); elsewhere the module is skipped.
"""
import json
import os
import unittest

import support

MONO_ROOT = os.environ.get("VELMORA_MONO_PLATFORM_ROOT", "")

if not MONO_ROOT:
    SKIP_REASON = ("the Mono platform runs in its own test entry (python-mono-<tag>), "
                   "made only when the build found Mono (tools/install-deps installs it)")
elif not os.path.isdir(MONO_ROOT):
    SKIP_REASON = "the Mono platform root %s was not built" % MONO_ROOT
else:
    SKIP_REASON = None

ASSEMBLY = "PxrInterop.Velmora.Terrik"
OBJECT_HOST = "Velmora.Plexor.Interop.ObjectHost"
EXCHANGE_HOST = "Velmora.Plexor.Interop.ExchangeHost"
POINT = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42"
READER = "PxrNs_Velmora.PxrNs_Terrik.PxrNs_Common.PxrNs_IO.PxrCs_BinaryDa_6A36B528"

BINDING_TEXT = ("While initializing the host for the '%s (Assembly=PxrInterop.Velmora.Terrik)' type, an error "
                "occurred - Method '%s' not found (error=-2136932349)")
STARTUP_ERROR = "One or more errors occurred while loading the module 'velmora.terrik' (%d)"
END_OF_STREAM = ("Proxy error(System.IO.EndOfStreamException): "
                 "Unable to read beyond the end of the stream.")

# The child's prelude: the import on the Mono platform, the runtime's test
# control and the delegates asked from the same host library the module uses.
PRELUDE = r"""
import ctypes, json, os, sys
import velmora.terrik
root = os.environ["VELMORA_MONO_PLATFORM_ROOT"]
runtime_dir = os.path.join(root, "dotnet", "netcore8.0")
runtime = ctypes.PyDLL(os.path.join(runtime_dir, "libcoreclr.so"))
host = ctypes.PyDLL(os.path.join(runtime_dir, "libvelmora.embed.nimbrel.so"))
runtime.standin_new_object.restype = ctypes.c_int64
runtime.standin_new_object.argtypes = [ctypes.c_char_p]
runtime.standin_live_handles.restype = ctypes.c_int64
runtime.standin_live_handles.argtypes = []
runtime.standin_set_missing.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
host.nimbrel_create_delegate.restype = ctypes.c_int32
host.nimbrel_create_delegate.argtypes = [ctypes.c_char_p] * 3 + [ctypes.POINTER(ctypes.c_void_p)]

def create(type_name, method, assembly=%(assembly)r):
    pointer = ctypes.c_void_p()
    result = host.nimbrel_create_delegate(assembly.encode(), type_name.encode(), method.encode(),
                                          ctypes.byref(pointer))
    return result, pointer.value

# A delegate called as the module calls it: with the interpreter lock held,
# a Python error left by the .NET side raised here.
def bind(type_name, method, restype, *argtypes):
    result, pointer = create(type_name, method)
    assert result == 0 and pointer, (type_name, method, result)
    return ctypes.PYFUNCTYPE(restype, *argtypes)(pointer)

class HandleArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_ssize_t)]

OH = %(object_host)r
EH = %(exchange_host)r
i64, i32, u8 = ctypes.c_int64, ctypes.c_int32, ctypes.c_uint8
to_string = bind(OH, "ToStringOfObj", i32, i64, ctypes.POINTER(ctypes.c_void_p))
get_hash = bind(OH, "GetHashOfObj", i32, i64)
is_equals = bind(OH, "IsEqualsOfObj", u8, i64, ctypes.POINTER(HandleArg))
is_type_of = bind(OH, "IsTypeOf", u8, i64, i64)
type_name = bind(OH, "GetTypeName", ctypes.py_object, i64)
get_type = bind(OH, "GetObjType", i32, i64, ctypes.POINTER(i64))
free = bind(EH, "FreeInstance", None, i64)
box = bind(EH, "BoxStcTarget", i64, i64)

# The slot receives a new reference, which the caller releases (a
# ctypes.py_object would keep it for ever).
def text(handle):
    slot = ctypes.c_void_p()
    assert to_string(handle, ctypes.byref(slot)) == 1
    found = ctypes.cast(slot, ctypes.py_object).value
    ctypes.pythonapi.Py_DecRef(slot)
    return found

def equals(handle, kind, value):
    return is_equals(handle, ctypes.byref(HandleArg(kind, value)))

def new(name):
    handle = runtime.standin_new_object(name.encode())
    assert handle != 0, name
    return handle

def outcome(call):
    try:
        return ["ok", call()]
    except Exception as error:
        return [type(error).__name__, str(error)]

at_start = runtime.standin_live_handles()
""" % {"assembly": ASSEMBLY, "object_host": OBJECT_HOST, "exchange_host": EXCHANGE_HOST}


@unittest.skipIf(SKIP_REASON is not None, SKIP_REASON)
class MonoPlatformTest(unittest.TestCase):

    def run_child(self, body, prelude=PRELUDE, env=None):
        """The JSON the child prints last; the child must end well."""
        child_env = {
            "NETCORE_WRAPPER_NETCORE_DIR_velmora": os.path.join(MONO_ROOT, "dotnet"),
            "NETCORE_WRAPPER_ASSEMBLY_DIR_velmora": os.path.join(MONO_ROOT, "assemblies"),
        }
        child_env.update(env or {})
        result = support.run_fresh(prelude + body, env=child_env)
        self.assertEqual(result.returncode, 0, result)
        return json.loads(result.stdout.strip().splitlines()[-1])

    def test_import_starts_a_mono_domain_with_the_host_classes(self):
        found = self.run_child(r"""
process = ctypes.PyDLL(None)
process.mono_get_root_domain.restype = ctypes.c_void_p
process.mono_domain_get_friendly_name.restype = ctypes.c_char_p
process.mono_domain_get_friendly_name.argtypes = [ctypes.c_void_p]
domain = process.mono_get_root_domain()
print(json.dumps({
    "domain": process.mono_domain_get_friendly_name(domain).decode() if domain else None,
    "live": at_start,
    "ready": host.nimbrel_is_domain_initialized(),
}))
""")
        self.assertEqual(found, {"domain": "VelmoraCLRHostDomain", "live": 0, "ready": 1})

    def test_unknown_names_answer_the_stand_in_error_numbers(self):
        found = self.run_child(r"""
print(json.dumps([
    create("No.Such.Type", "Dispose")[0],
    create(OH, "NoSuchMethod")[0],
    create(OH, "Dispose", assembly="NoSuchAssembly")[0],
    create(OH, "Dispose")[1] is not None,
]))
""")
        # 0x80A10002 type, 0x80A10003 method, 0x80A10001 assembly not found.
        self.assertEqual(found, [-2136932350, -2136932349, -2136932351, True])

    def test_object_services_answer_through_real_objects(self):
        found = self.run_child(r"""
version, other, guid = new("System.Version"), new("System.Version"), new("System.Guid")
version_type = ctypes.c_int64()
assert get_type(version, ctypes.byref(version_type)) == 1
seen = {
    "text": text(version),
    "guid_text": text(guid),
    "name": type_name(guid),
    "equal": equals(version, 0, other),
    "unequal": equals(version, 0, guid),
    "none": equals(version, 0, 0),
    "python": equals(version, 2, id(version)),
    "same_hash": get_hash(version) == get_hash(other),
    "type_text": text(version_type.value),
    "instance": is_type_of(other, version_type.value),
    "not_instance": is_type_of(guid, version_type.value),
}
for handle in (version, other, guid, version_type.value):
    free(handle)
seen["live"] = runtime.standin_live_handles() - at_start
print(json.dumps(seen))
""")
        self.assertEqual(found, {
            "text": "0.0", "guid_text": "00000000-0000-0000-0000-000000000000",
            "name": "System.Guid", "equal": 1, "unequal": 0, "none": 0, "python": 0,
            "same_hash": True, "type_text": "System.Version", "instance": 1,
            "not_instance": 0, "live": 0})

    def test_dotnet_exceptions_become_the_pending_python_error(self):
        found = self.run_child(r"""
version = new("System.Version")
slot = ctypes.c_void_p()
seen = [
    outcome(lambda: to_string(0, ctypes.byref(slot))),
    outcome(lambda: get_hash(987654321)),
    outcome(lambda: is_type_of(version, version)),
    outcome(lambda: is_type_of(version, 0)),
    outcome(lambda: box(version)),
    outcome(lambda: text(version)),
]
free(version)
free(version)  # a second release is ignored
print(json.dumps([seen, version, runtime.standin_live_handles() - at_start]))
""")
        seen, handle, live = found
        self.assertEqual(seen, [
            ["RuntimeError", "Proxy error(System.NullReferenceException): "
                             "Object reference not set to an instance of an object."],
            ["RuntimeError", "Proxy error(System.InvalidOperationException): "
                             "Handle 987654321 is not a live handle."],
            ["RuntimeError", "Proxy error(System.ArgumentException): "
                             "Handle %d is not a System.Type." % handle],
            # In the text .NET gives it, not Mono's own form ("...\nParameter name: type").
            ["RuntimeError", "Proxy error(System.ArgumentNullException): "
                             "Value cannot be null. (Parameter 'type')"],
            ["RuntimeError", "Proxy error(System.ArgumentException): "
                             "Handle %d is not a value-type handle." % handle],
            # The object is still usable after the failures.
            ["ok", "0.0"],
        ])
        self.assertEqual(live, 0)

    def test_boxing_copies_a_value_into_a_handle_of_its_own(self):
        found = self.run_child(r"""
guid = new("System.Guid")
boxed = box(guid)
seen = [boxed not in (0, guid), type_name(boxed), text(boxed),
        equals(guid, 0, boxed), outcome(lambda: box(boxed))[0]]
free(boxed)
free(guid)
seen.append(runtime.standin_live_handles() - at_start)
print(json.dumps(seen))
""")
        self.assertEqual(found, [True, "System.Guid", "00000000-0000-0000-0000-000000000000", 1,
                                 "RuntimeError", 0])

    def test_delegates_run_on_another_python_thread(self):
        found = self.run_child(r"""
import threading
version = new("System.Version")
seen = []
def work():
    seen.append(text(version))
    seen.append(outcome(lambda: get_hash(0))[0])
thread = threading.Thread(target=work)
thread.start()
thread.join()
free(version)
seen.append(runtime.standin_live_handles() - at_start)
print(json.dumps(seen))
""")
        self.assertEqual(found, ["0.0", "RuntimeError", 0])

    def test_point_wrapper_on_mono(self):
        found = self.run_child(r"""
if create(%r, "ctor_001_Point")[0] != 0:
    print(json.dumps(None))
    sys.exit(0)
import gc
Point = velmora.terrik.geometries.Point
point = Point(1.0, 2.0)
other = Point(1.0, 2.0)
seen = [point.x, point.y]
point.x = 5.0
seen += [point.x, point.y, runtime.standin_live_handles() - at_start]
# The object services of the C# point behind it, its well-known text and
# the bytes default of its Geometry base, made through the module's builders.
seen += [str(point), hash(point) == hash(point), point == point, point == other, point != other,
         point.as_text(), repr(point.as_binary())]
del point, other
gc.collect()
seen.append(runtime.standin_live_handles() - at_start)
print(json.dumps(seen))
""" % POINT)
        if found is None:
            self.skipTest("the interop assembly has no delegates of Point (the generated C# delegates "
                          "are not in the build)")
        self.assertEqual(found, [1.0, 2.0, 5.0, 2.0, 2,
                                 "Velmora.Terrik.Geometries.Point", True, True, False, True,
                                 "POINT (5 2)", "bytearray(b'')", 0])

    def test_a_missing_host_delegate_fails_the_start_up_with_the_binding_text(self):
        found = self.run_child(r"""
import json
chain = []
try:
    import velmora.terrik
except ImportError as error:
    while error is not None:
        chain.append([type(error).__name__, str(error)])
        error = error.__cause__
print(json.dumps(chain))
""", prelude="", env={"VELMORA_STANDIN_MISSING": EXCHANGE_HOST + "::SetPyStrBuilderCallback"})
        self.assertEqual(found, [["ImportError", STARTUP_ERROR % -1007],
                                 ["TypeError", BINDING_TEXT % (EXCHANGE_HOST, "SetPyStrBuilderCallback")]])

    def test_a_missing_class_delegate_fails_its_class_alone(self):
        # One rule from the environment, read when the runtime library
        # starts, one given through the control after the import.
        found = self.run_child(r"""
import io
runtime.standin_set_missing(%r.encode(), b"ctor_002_Point", 1)
seen = {
    "reader": outcome(lambda: velmora.terrik.common.io.BinaryDataReader.little_endian(io.BytesIO(), False)),
    "point": outcome(lambda: velmora.terrik.geometries.Point(1.0, 2.0)),
    "buffer": outcome(lambda: type(velmora.terrik.common.io.OutputBuffer(1)).__name__),
}
print(json.dumps(seen))
""" % POINT, env={"VELMORA_STANDIN_MISSING": READER + "::get_BaseStream"})
        self.assertEqual(found, {
            "reader": ["TypeError", BINDING_TEXT % (READER, "get_BaseStream")],
            "point": ["TypeError", BINDING_TEXT % (POINT, "ctor_002_Point")],
            "buffer": ["ok", "OutputBuffer"],
        })

    def test_binary_data_reader_reads_a_python_stream_in_either_order(self):
        found = self.run_child(r"""
import gc, io, struct
m = velmora.terrik.common.io
R, O = m.BinaryDataReader, m.ByteOrder
MAKERS = (("<", lambda s: R.little_endian(s, False)), (">", lambda s: R.big_endian(s, True)),
          ("<", lambda s: R.create(O.LITTLE_ENDIAN, s, False)), (">", lambda s: R.create(O.BIG_ENDIAN, s, False)))
READS = (("read_int32", "i", -2 ** 31), ("read_int32", "i", 70000), ("read_double", "d", 0.1),
         ("read_double", "d", -1e300), ("read_int16", "h", -2), ("read_u_int32", "I", 4294967295),
         ("read_int64", "q", -2 ** 63 + 5), ("read_u_int64", "Q", 2 ** 64 - 1), ("read_single", "f", -0.25),
         ("read_byte", "B", 255), ("read_s_byte", "b", -128))
seen = []
for order, make in MAKERS:
    for method, code, value in READS:
        stream = io.BytesIO(struct.pack(order + code, value) + b"\xee")
        reader = make(stream)
        got = getattr(reader, method)()
        seen.append([order, method, value, got, type(got).__name__, reader.read_byte(),
                     reader.is_little_endian, reader.base_stream is stream])
# Too few bytes left: the exception of .NET, and the bytes there were are
# used up.
short = R.big_endian(io.BytesIO(b"\x01\x02\x03"), False)
ends = [outcome(short.read_int32), outcome(short.read_byte),
        outcome(R.little_endian(io.BytesIO(), False).read_double)]
# The reader holds the stream with a reference of its own, released once
# the reader is collected on the .NET side.
stream = io.BytesIO(b"\x00" * 8)
before = sys.getrefcount(stream)
readers = [R.little_endian(stream, False), R.big_endian(stream, False)]
held = sys.getrefcount(stream) - before
del readers, reader, short
gc.collect()
runtime.standin_collect()
print(json.dumps([seen, ends, held, sys.getrefcount(stream) - before, runtime.standin_live_handles() - at_start]))
""")
        seen, ends, held, released, live = found
        for order, method, value, got, kind, after, little, same in seen:
            with self.subTest(order=order, method=method, value=value):
                self.assertEqual([got, kind, after, little, same],
                                 [value, type(value).__name__, 0xEE, order == "<", True])
        self.assertEqual(len(seen), 44)
        self.assertEqual(ends, [["RuntimeError", END_OF_STREAM]] * 3)
        self.assertEqual([held, released, live], [2, 0, 0])

    def test_a_dotnet_memory_stream_through_the_stream_table(self):
        found = self.run_child(r"""
import gc
from velmora import mirrant
from velmora.terrik import common
interop = velmora.terrik._plexor._interop
stream = interop._StreamWrapper._reinterpret_obj(mirrant.Object(new("System.IO.MemoryStream")))
seen = {"can": [stream.readable(), stream.seekable(), stream.writable()],
        "written": stream.write(b"\x01\x00\x00\x00\x00\x02rest"), "at": stream.tell()}
stream.seek(0)
reader = common.io.BinaryDataReader.little_endian(stream, True)
seen["read"] = [reader.read_int32(), reader.read_int16()]
seen["base"] = type(reader.base_stream).__name__
seen["rest"] = stream.read().decode()
seen["end"] = outcome(lambda: reader.read_byte())
seen["truncated"] = [stream.truncate(2), stream.seek(0, 2)]
seen["before the start"] = outcome(lambda: stream.seek(-5, 1))
seen["disposable"] = interop._IDisposableWrapper._is_assignable(stream)
stream.close()
seen["closed"] = [stream.closed, outcome(lambda: stream.read())]
del stream, reader
gc.collect()
seen["live"] = runtime.standin_live_handles() - at_start
print(json.dumps(seen))
""")
        self.assertEqual(found, {
            "can": [True, True, True], "written": 10, "at": 10, "read": [1, 0x200], "base": "_StreamWrapper",
            "rest": "rest", "end": ["RuntimeError", END_OF_STREAM], "truncated": [2, 2],
            "before the start": ["RuntimeError", "Proxy error(System.IO.IOException): "
                                 "An attempt was made to move the position before the beginning of the stream."],
            "disposable": True, "closed": [True, ["ValueError", "I/O operation on closed stream"]], "live": 0})

    def test_a_python_error_left_by_the_stream_callback_fails_the_read(self):
        found = self.run_child(r"""
import io
m = velmora.terrik.common.io

class Raw(io.RawIOBase):
    def __init__(self, answer):
        self.answer = answer
    def readable(self):
        return True
    def readinto(self, buffer):
        return self.answer(buffer)

def refuse(buffer):
    raise KeyError("no data")

closed = io.BytesIO(b"\x00" * 8)
reader = m.BinaryDataReader.little_endian(closed, False)
closed.close()
refusing = m.BinaryDataReader.big_endian(Raw(refuse), False)
wrong = m.BinaryDataReader.big_endian(Raw(lambda buffer: "four"), False)
seen = [outcome(reader.read_int32), outcome(refusing.read_double), outcome(wrong.read_int16),
        # The reader stays usable once its stream answers again.
        outcome(m.BinaryDataReader.big_endian(Raw(lambda buffer: 0), False).read_byte)]
print(json.dumps(seen))
""")
        self.assertEqual(found[:2], [["ValueError", "I/O operation on closed file."], ["KeyError", "'no data'"]])
        self.assertEqual(found[2][0], "TypeError")
        self.assertEqual(found[3], ["RuntimeError", END_OF_STREAM])


if __name__ == "__main__":
    unittest.main()
