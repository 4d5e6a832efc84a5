// velmora.kestrum: BytesAsStream, a binary stream over an in-memory buffer.
//
// It behaves as io.BytesIO does (readable, writable, seekable, the buffer
// copied from the initial bytes and grown by writes) but derives from no io
// class: code that accepts it recognises it by its own class.  The class is
// Python code run once at module init.
#include "module_version.h"
#include "sibling_support.h"

namespace {

using namespace velmora_standin;

// Static storage for this module's version type; it must stay in place as long as any version
// object made from it.
PyTypeObject g_version_type;

// The position is independent of the buffer length, and reads at or past the end return empty
// bytes. A write past the end pads first: with 3 bytes in the buffer and position 5, writing b"ab"
// adds 2 zero bytes, stores the data at 5 to 7 and leaves the position at 7. An empty write
// returns before the padding, so it changes nothing. truncate only shortens and never moves the
// position. A negative or None size means up to the end. close drops the buffer, and reads, writes
// and seeks after it raise ValueError.
const char g_stream_source[] = R"PY(
import io as _io
import operator as _operator


def _size_argument(value):
    if value is None:
        return -1
    try:
        return _operator.index(value)
    except TypeError:
        raise TypeError("argument should be integer or None, not '%s'"
                        % type(value).__name__) from None


def _integer_argument(value):
    try:
        return _operator.index(value)
    except TypeError:
        raise TypeError("'%s' object cannot be interpreted as an integer"
                        % type(value).__name__) from None


class BytesAsStream(object):
    """BytesAsStream(initial_bytes=b'') -> a binary stream over a copy of the bytes.

    Reads, writes, seeks and truncates as io.BytesIO does; the position may
    move past the end, and a write there fills the gap with zero bytes."""

    __slots__ = ("_buffer", "_position", "_closed", "__weakref__")

    def __init__(self, initial_bytes=b""):
        self._closed = False
        self._position = 0
        if initial_bytes is None:
            self._buffer = bytearray()
            return
        try:
            view = memoryview(initial_bytes)
        except TypeError:
            raise TypeError("a bytes-like object is required, not '%s'"
                            % type(initial_bytes).__name__) from None
        with view:
            self._buffer = bytearray(view.tobytes())

    def _check_open(self):
        if self._closed:
            raise ValueError("I/O operation on closed file.")

    @property
    def closed(self):
        return self._closed

    def close(self):
        self._closed = True
        self._buffer = bytearray()

    def readable(self):
        self._check_open()
        return True

    def writable(self):
        self._check_open()
        return True

    def seekable(self):
        self._check_open()
        return True

    def isatty(self):
        self._check_open()
        return False

    def fileno(self):
        raise _io.UnsupportedOperation("fileno")

    def flush(self):
        self._check_open()

    def getvalue(self):
        self._check_open()
        return bytes(self._buffer)

    def tell(self):
        self._check_open()
        return self._position

    def seek(self, pos, whence=0):
        pos = _integer_argument(pos)
        whence = _integer_argument(whence)
        self._check_open()
        if whence not in (0, 1, 2):
            raise ValueError("invalid whence (%d, should be 0, 1 or 2)" % whence)
        if whence == 0 and pos < 0:
            raise ValueError("negative seek value %d" % pos)
        if whence == 1:
            pos += self._position
        elif whence == 2:
            pos += len(self._buffer)
        self._position = max(pos, 0)
        return self._position

    def truncate(self, size=None):
        self._check_open()
        if size is None:
            size = self._position
        else:
            size = _integer_argument(size)
            if size < 0:
                raise ValueError("negative size value %d" % size)
        if size < len(self._buffer):
            del self._buffer[size:]
        return size

    def read(self, size=-1):
        size = _size_argument(size)
        self._check_open()
        start = self._position
        length = len(self._buffer)
        if start >= length:
            return b""
        end = length if size < 0 else min(length, start + size)
        self._position = end
        return bytes(self._buffer[start:end])

    read1 = read

    def readall(self):
        return self.read()

    def readinto(self, b):
        self._check_open()
        with memoryview(b) as view:
            if view.readonly:
                raise TypeError("readinto() argument must be read-write bytes-like object, "
                                "not '%s'" % type(b).__name__)
            with view.cast("B") as target:
                start = self._position
                count = max(0, min(len(target), len(self._buffer) - start))
                if count:
                    target[:count] = self._buffer[start:start + count]
                    self._position = start + count
                return count

    readinto1 = readinto

    def write(self, b):
        self._check_open()
        try:
            view = memoryview(b)
        except TypeError:
            raise TypeError("a bytes-like object is required, not '%s'"
                            % type(b).__name__) from None
        with view:
            if not view.c_contiguous:
                raise BufferError("memoryview: underlying buffer is not C-contiguous")
            with view.cast("B") as data:
                count = data.nbytes
                if count == 0:
                    return 0
                position = self._position
                gap = position - len(self._buffer)
                if gap > 0:
                    self._buffer.extend(bytes(gap))
                self._buffer[position:position + count] = data
                self._position = position + count
                return count

    def writelines(self, lines):
        self._check_open()
        for line in lines:
            self.write(line)

    def readline(self, size=-1):
        size = _size_argument(size)
        self._check_open()
        start = self._position
        length = len(self._buffer)
        if start >= length:
            return b""
        end = length if size < 0 else min(length, start + size)
        newline = self._buffer.find(b"\n", start, end)
        if newline >= 0:
            end = newline + 1
        self._position = end
        return bytes(self._buffer[start:end])

    def readlines(self, hint=None):
        hint = _size_argument(hint)
        self._check_open()
        lines = []
        total = 0
        while True:
            line = self.readline()
            if not line:
                return lines
            lines.append(line)
            total += len(line)
            if 0 < hint <= total:
                return lines

    def __iter__(self):
        self._check_open()
        return self

    def __next__(self):
        line = self.readline()
        if not line:
            raise StopIteration
        return line

    def __enter__(self):
        self._check_open()
        return self

    def __exit__(self, *exc_info):
        self.close()
)PY";

// Runs the class source in a namespace of its own and adds BytesAsStream to
// the module.
int add_stream_class(PyObject* module) {
    // A dict of its own keeps the helper functions and the imported names out of the module, where
    // only the class is added.
    PyObject* globals = PyDict_New();
    if (globals == nullptr) {
        return -1;
    }
    // Stays -1 until PyModule_AddObject succeeds, so every failing path can fall through to the
    // shared release at the end and still report an error.
    int status = -1;
    PyObject* name = PyModule_GetNameObject(module);
    // The source needs __builtins__ for its import statements and exception names. The class
    // statement copies __name__ into the class's __module__; without the entry the lookup would
    // fall through to the builtins and the class would claim to come from "builtins". The dict
    // takes its own reference to each value, so the borrowed builtins need no release here.
    if (name != nullptr &&
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) == 0 &&
        PyDict_SetItemString(globals, "__name__", name) == 0) {
        // One dict serves as both globals and locals. The methods look up _io, _size_argument and
        // _integer_argument as globals when they are called, and with a separate locals dict those
        // names would have been stored where the methods cannot find them.
        PyObject* result = PyRun_String(g_stream_source, Py_file_input, globals, globals);
        if (result != nullptr) {
            // Running a file's worth of statements yields just None; the outcome that matters is
            // what the source left in the dict.
            Py_DECREF(result);
            PyObject* cls = PyDict_GetItemString(globals, "BytesAsStream");  // borrowed
            if (cls != nullptr) {
                // PyModule_AddObject takes over a reference only when it succeeds. The lookup gave
                // a borrowed one, so a reference is added for the module to take and is given back
                // below if the call fails.
                Py_INCREF(cls);
                status = PyModule_AddObject(module, "BytesAsStream", cls);
                if (status < 0) {
                    Py_DECREF(cls);
                }
            } else {
                // PyDict_GetItemString returns null for a missing key without raising, so an
                // exception is set here; otherwise the module init would return null with no error
                // pending.
                PyErr_SetString(PyExc_SystemError, "velmora.kestrum: BytesAsStream not defined");
            }
        }
    }
    // The name is null when PyModule_GetNameObject failed, hence the null-tolerant release.
    Py_XDECREF(name);
    // Gives up only this function's reference. The methods of the class hold the dict as their
    // __globals__, so after a successful run it lives on as long as they do.
    Py_DECREF(globals);
    return status;
}

// There is no method table: the module's contents are added by the init function. The size of -1
// says that the module keeps its state in globals and has none per module object.
PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "velmora.kestrum",
    "Stand-in of the stream module: BytesAsStream.",
    -1,
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_kestrum() {
    // Checked before anything is created, so a refusal has nothing to release.
    if (check_import_allowed("kestrum") < 0) {
        return nullptr;
    }
    PyObject* module = PyModule_Create(&g_module);
    if (module == nullptr) {
        return nullptr;
    }
    // The type name passed here ends in "_ModuleVersionType", the suffix by which
    // is_family_version_object recognises a version object. If either step fails, the module is
    // dropped together with whatever was already added to it.
    if (add_version_attributes(module, &g_version_type, "velmora.kestrum._ModuleVersionType",
                               "kestrum") < 0 ||
        add_stream_class(module) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
