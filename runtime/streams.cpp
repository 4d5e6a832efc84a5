// `_StreamWrapper`, `_ShlBufferView`, the Stream argument converter and the
// stream operations through which .NET drives a Python stream.
#include "runtime/streams.h"

#include <cstring>
#include <limits>
#include <utility>

#include "host/delegates.h"
#include "host/errors.h"
#include "host/interned.h"
#include "runtime/casting.h"
#include "runtime/interop_tables.h"
#include "runtime/numbers.h"
#include "runtime/plexor_module.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

// The Read and Write delegates take an int32 count, so longer transfers are split into chunks of
// at most 2147483647 bytes. A buffer of 3000000000 bytes goes as 2147483647 and then 852516353.
constexpr std::int64_t kMaxChunk = std::numeric_limits<std::int32_t>::max();
// Kept as int64 so that the 64-bit counts and limits of the readers can be compared with it before
// they are narrowed to Py_ssize_t.
constexpr std::int64_t kMaxObjectSize = PY_SSIZE_T_MAX;

const char* const kClosedText = "I/O operation on closed stream";

// Unchecked cast: the caller must pass an object laid out as StreamWrapperObject. The method and
// slot functions below meet this because the interpreter checks the receiver's type before it
// calls them.
StreamWrapperObject* as_stream(PyObject* object) {
    return reinterpret_cast<StreamWrapperObject*>(object);
}

// ValueError "I/O operation on closed stream" for a closed wrapper: true
// when closed.
bool closed_check(PyObject* self) {
    // The flag belongs to the Python wrapper, so this test calls no delegate. It is set by close()
    // and __exit__ and reset by mark_stream_open.
    if (as_stream(self)->closed == 0) return false;
    PyErr_SetString(PyExc_ValueError, kClosedText);
    return true;
}

// The SiApiStream table of an existing wrapper.  Its status was checked
// when the wrapper was made; a table that failed anyway (a wrapper made
// by a derived type's constructor) raises the status's TypeError.
const SiApiStream_Table* stream_api() {
    const SiApiStream_Table& table = SiApiStream_api();
    if (table.header.failed) {
        // A zero answer means that the status check raised nothing although the table is marked as
        // failed. The SystemError then keeps the rule that a null result comes with a pending
        // error.
        if (!StreamWrapper_check()) {
            PyErr_SetString(PyExc_SystemError, "the stream table is not bound");
        }
        return nullptr;
    }
    return &table;
}

// A pending error after a delegate call fails the operation.
bool delegate_failed() { return PyErr_Occurred() != nullptr; }

// The count a Read delegate answered, checked against what was asked.
bool read_count_valid(std::int32_t count, std::int64_t asked) {
    // The count moves the fill position of a buffer, so a negative one or one above the request
    // would put later reads and the final resize outside the allocated bytes. For a request of
    // 100, the answers 0 to 100 pass and 101 raises.
    if (count >= 0 && count <= asked) return true;
    PyErr_Format(PyExc_SystemError, "Read returned %d bytes for a request of %lld", count,
                 static_cast<long long>(asked));
    return false;
}

// The next size of a buffer that an unbounded read has filled: +4096 up to
// 8192, tripled up to 65536, +65536 up to 524287, then +1/8; capped at the
// largest object size.  -1 with OverflowError when the buffer already has
// that size.
Py_ssize_t grown_size(Py_ssize_t size) {
    if (size >= kMaxObjectSize) {
        PyErr_SetString(PyExc_OverflowError,
                        "unbounded read returned more bytes than a Python bytes buffer can hold");
        return -1;
    }
    std::int64_t next;
    // Starting at 1024, the sizes run 5120, 9216, 27648, 82944, 148480 and on in steps of 65536 up
    // to 541696; the next one is 541696 + 67712 = 609408. Growing by a share of the size keeps the
    // number of reallocations low for large streams.
    if (size <= 8192)
        next = static_cast<std::int64_t>(size) + 4096;
    else if (size <= 65536)
        next = static_cast<std::int64_t>(size) * 3;
    else if (size <= 524287)
        next = static_cast<std::int64_t>(size) + 65536;
    else if (size > kMaxObjectSize - size / 8)
        next = kMaxObjectSize;
    else
        next = static_cast<std::int64_t>(size) + size / 8;
    if (next > kMaxObjectSize) next = kMaxObjectSize;
    return static_cast<Py_ssize_t>(next);
}

// Shrinks (or grows) a bytes object being filled; false with the error
// pending, the object then released.
bool resize_bytes(PyObject** bytes, Py_ssize_t size) {
    // Equal sizes return at once, which also keeps the empty bytes object, shared by the whole
    // interpreter, away from the resize call. That call needs an object to which nobody else holds
    // a reference.
    if (PyBytes_GET_SIZE(*bytes) == size) return true;
    // On failure _PyBytes_Resize releases the object and sets the caller's pointer to null, so the
    // caller must not release it a second time. On success the pointer may have changed, and
    // addresses taken into the old object are stale.
    return _PyBytes_Resize(bytes, size) == 0;
}

// "read() takes at most 1 argument (2 given)" and its kin.
bool at_most_one_argument(PyObject* args, const char* name) {
    // Counts positional arguments only. The methods that use this are registered with METH_VARARGS
    // alone, so the interpreter refuses keyword arguments before they get here.
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given <= 1) return true;
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", name, "()",
                 "at most", 1, "", given);
    return false;
}

// The optional size of read, readline and readlines: -1 when absent or
// None.  False with TypeError or OverflowError pending.
bool optional_size(PyObject* args, const char* name, Py_ssize_t* size) {
    *size = -1;
    if (!at_most_one_argument(args, name)) return false;
    if (PyTuple_GET_SIZE(args) == 0) return true;
    PyObject* value = PyTuple_GET_ITEM(args, 0);
    if (value == Py_None) return true;
    // Accepts anything with __index__, not just int. A float such as 3.0 has none and gets the
    // TypeError.
    if (!PyIndex_Check(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'",
                     Py_TYPE(value)->tp_name);
        return false;
    }
    // Naming OverflowError makes a value beyond Py_ssize_t raise; with a null there the value
    // would be clipped silently. The call can run a Python __index__, which is why the methods
    // test for a closed stream after reading their size.
    const Py_ssize_t read = PyNumber_AsSsize_t(value, PyExc_OverflowError);
    // -1 is also a valid argument, meaning no limit, so only a pending error tells a failed
    // conversion from read(-1).
    if (read == -1 && PyErr_Occurred()) return false;
    *size = read;
    return true;
}

// The name of an argument's type in the buffer messages: `None` for None.
const char* buffer_argument_name(PyObject* value) {
    return value == Py_None ? "None" : Py_TYPE(value)->tp_name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

void mark_stream_open(PyObject* object) { as_stream(object)->closed = 0; }

// Guards the line readers, which read ahead and then seek back to the end of the line. Both
// outcomes that refuse raise TypeError, with different texts for a CanSeek that threw and one that
// answered no.
bool require_seekable(PyObject* wrapper) {
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return false;
    const std::uint8_t seekable = api->CanSeek(wrapper_handle(wrapper));
    if (delegate_failed()) {
        // The delegate's own exception is still pending here and is passed on through the chaining
        // helper, so that the cause is not lost behind the TypeError.
        report_chained_error(PyExc_TypeError,
                             "the operation supported only for seekable inner streams. an "
                             "exception was thrown during 'CanSeek' check");
        return false;
    }
    if (seekable == 0) {
        PyErr_SetString(PyExc_TypeError,
                        "the operation supported only for seekable inner streams. the inner "
                        "stream is not seekable");
        return false;
    }
    return true;
}

// Reads until `count` bytes have arrived or the stream ends; a negative count reads to the end.
// Short answers from Read do not stop the loop. The caller tests the closed flag, since this
// function does not.
PyObject* read_stream_bytes(PyObject* wrapper, std::int64_t count) {
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    const bool unbounded = count < 0;
    if (!unbounded && count > kMaxObjectSize) {
        PyErr_SetString(PyExc_OverflowError, "read length is too large");
        return nullptr;
    }
    // The bytes object is created uninitialised and filled in place, which is allowed while no
    // other code holds it. A bounded read allocates its full size at once, an unbounded one starts
    // at 1024 and grows.
    PyObject* buffer =
        PyBytes_FromStringAndSize(nullptr, unbounded ? 1024 : static_cast<Py_ssize_t>(count));
    if (buffer == nullptr) return nullptr;
    const ClrHandle handle = wrapper_handle(wrapper);
    Py_ssize_t filled = 0;
    for (;;) {
        Py_ssize_t size = PyBytes_GET_SIZE(buffer);
        // A full buffer ends a bounded read. An unbounded read must grow and ask again, because
        // only an answer of 0 shows the end: a stream of exactly 1024 bytes grows the buffer to
        // 5120 before it finishes.
        if (filled == size) {
            if (!unbounded) break;
            const Py_ssize_t next = grown_size(size);
            if (next < 0 || !resize_bytes(&buffer, next)) {
                // XDECREF covers both failures: when grown_size refuses, the buffer is still owned
                // here, and when the resize fails, the pointer is already null.
                Py_XDECREF(buffer);
                return nullptr;
            }
            size = next;
        }
        std::int64_t ask = size - filled;
        if (ask > kMaxChunk) ask = kMaxChunk;
        // The address is taken afresh on each turn because growing the buffer may have moved it.
        const std::int32_t got = api->Read(handle, PyBytes_AS_STRING(buffer) + filled,
                                           static_cast<std::int32_t>(ask));
        // The pending error is tested first, so that a count returned by a delegate that threw is
        // neither used nor allowed to replace that error. The bytes read so far are dropped with
        // the buffer.
        if (delegate_failed() || !read_count_valid(got, ask)) {
            Py_DECREF(buffer);
            return nullptr;
        }
        // Zero means the end of the stream, since at least one byte was asked for: a full buffer
        // was either grown or has left the loop above.
        if (got == 0) break;
        filled += got;
    }
    // Cuts off the uninitialised tail, so that the caller sees just the bytes that Read delivered.
    // A stream already at its end gives an empty bytes object.
    if (!resize_bytes(&buffer, filled)) return nullptr;
    return buffer;
}

// Returns the bytes up to and including the next newline, up to `limit` bytes, or up to the end of
// the stream, whichever comes first. An empty result means the end when the limit is not 0. It
// reads in blocks and seeks back over the surplus, so callers check the stream with
// require_seekable beforehand.
PyObject* read_stream_line(PyObject* wrapper, std::int64_t limit) {
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    // A negative limit and one too large for a bytes object both become the largest object size,
    // so the rest of the function works with a real upper bound.
    if (limit < 0 || limit > kMaxObjectSize) limit = kMaxObjectSize;
    // A limit below 1024 sizes the buffer exactly, so no more than the limit is taken from the
    // stream. With limit 0 the buffer is full at once and the loop ends before any Read.
    PyObject* buffer =
        PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(limit < 1024 ? limit : 1024));
    if (buffer == nullptr) return nullptr;
    const ClrHandle handle = wrapper_handle(wrapper);
    Py_ssize_t filled = 0;
    Py_ssize_t line_end = -1;
    for (;;) {
        Py_ssize_t size = PyBytes_GET_SIZE(buffer);
        if (filled == size) {
            // Testing the limit before growing means that grown_size is not asked to go beyond the
            // largest object size, because the limit lies within it.
            if (filled >= limit) break;
            Py_ssize_t next = grown_size(size);
            // Capping the growth keeps the bytes read within the limit. With limit 3000 the buffer
            // goes from 1024 to 3000 rather than to 5120.
            if (next > limit) next = static_cast<Py_ssize_t>(limit);
            if (next < 0 || !resize_bytes(&buffer, next)) {
                Py_XDECREF(buffer);
                return nullptr;
            }
            size = next;
        }
        std::int64_t ask = size - filled;
        if (ask > kMaxChunk) ask = kMaxChunk;
        char* tail = PyBytes_AS_STRING(buffer) + filled;
        const std::int32_t got = api->Read(handle, tail, static_cast<std::int32_t>(ask));
        if (delegate_failed() || !read_count_valid(got, ask)) {
            Py_DECREF(buffer);
            return nullptr;
        }
        if (got == 0) break;
        // Searches just the block that arrived; the earlier blocks held no newline, or the loop
        // would have ended there.
        const void* newline = std::memchr(tail, '\n', static_cast<std::size_t>(got));
        if (newline != nullptr) {
            // The offset is counted from the start of the buffer and includes the newline. If the
            // first block brings 1024 bytes with a newline at index 79, line_end is 80 and 944
            // bytes lie beyond it.
            line_end = static_cast<const char*>(newline) - PyBytes_AS_STRING(buffer) + 1;
            const Py_ssize_t beyond = filled + got - line_end;
            if (beyond > 0) {
                // Origin 1 is the current position, so in that example a seek of -944 leaves the
                // stream just after the newline. Without it the next read would skip the bytes
                // already fetched.
                api->Seek(handle, -static_cast<std::int64_t>(beyond), 1);
                if (delegate_failed()) {
                    Py_DECREF(buffer);
                    return nullptr;
                }
            }
            // Drops the surplus from the result: the final resize cuts the buffer to the line
            // itself, and the bytes given back are read again later.
            filled = line_end;
            break;
        }
        filled += got;
    }
    if (!resize_bytes(&buffer, filled)) return nullptr;
    return buffer;
}

// ---------------------------------------------------------------------------
// Stream arguments

int stream_from_py(PyObject* value, void* out) {
    auto* arg = static_cast<HandleArg*>(out);
    // None becomes handle 0, the null stream.
    if (value == Py_None) {
        arg->kind = 0;
        arg->value = 0;
        return 1;
    }
    if (PyObject_TypeCheck(value, &StreamWrapper_Type)) {
        arg->kind = 0;
        // The handle is copied without looking at the closed flag, so a closed wrapper converts
        // too. No new handle is made here, so the wrapper must outlive the use of the argument.
        arg->value = static_cast<std::intptr_t>(wrapper_handle(value));
        return 1;
    }
    ClrHandle handle = 0;
    if (read_class_handle(value, &handle)) {
        // The table has to be usable before its IsAssignable entry is called; a nonzero status
        // means that the error is already set.
        if (StreamWrapper_check()) return 0;
        // Wraps the raw handle in the argument form the delegate expects, with kind 0 for a .NET
        // object. The operand needs to live just for the call.
        const HandleArg operand = {0, static_cast<std::intptr_t>(handle)};
        const std::uint8_t assignable = SiApiStream_api().btp_IsAssignable(&operand);
        // An exception in the delegate must win over its answer, or the caller would see success
        // with an error pending.
        if (delegate_failed()) return 0;
        if (assignable != 0) {
            arg->kind = 0;
            arg->value = static_cast<std::intptr_t>(handle);
            return 1;
        }
        // A wrapper of something that is not a stream is refused here; it
        // is no Python stream either.
        PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    PyObject* const names[] = {interned().RawIOBase, interned().BufferedIOBase,
                               interned().BytesAsStream};
    const char* const modules[] = {"io", "io", "velmora.kestrum"};
    // Tries the classes in turn and stops at the first match, so velmora.kestrum is imported only
    // when neither io class fits. A failed import or a failed isinstance test ends the conversion
    // with that error instead of moving on to the next class.
    for (int i = 0; i < 3; ++i) {
        PyObject* base = import_attribute(modules[i], names[i]);
        if (base == nullptr) return 0;
        const int match = PyObject_IsInstance(value, base);
        Py_DECREF(base);
        if (match < 0) return 0;
        if (match == 1) {
            arg->kind = 2;
            // The address is stored without taking a reference. The caller has to keep the object
            // alive for as long as the argument is in use.
            arg->value = reinterpret_cast<std::intptr_t>(value);
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

// ---------------------------------------------------------------------------
// `_StreamWrapper` methods

namespace {

// A size from 0 to 2147483647 makes a single Read call, so it may return fewer bytes than asked
// before the stream ends. An unbounded or larger read goes through the loop of read_stream_bytes
// instead, which goes on until it is full or at the end.
PyObject* stream_read(PyObject* self, PyObject* args) {
    Py_ssize_t size = -1;
    if (!optional_size(args, "read", &size)) return nullptr;
    if (closed_check(self)) return nullptr;
    if (size < 0 || size > kMaxChunk) return read_stream_bytes(self, size < 0 ? -1 : size);
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (buffer == nullptr) return nullptr;
    const std::int32_t got = api->Read(wrapper_handle(self), PyBytes_AS_STRING(buffer),
                                       static_cast<std::int32_t>(size));
    if (delegate_failed() || !read_count_valid(got, size)) {
        Py_DECREF(buffer);
        return nullptr;
    }
    // Shrinks to what arrived: read(100) that gets 30 bytes returns an object of 30. At the end of
    // the stream that is an empty one.
    if (!resize_bytes(&buffer, got)) return nullptr;
    return buffer;
}

PyObject* stream_readall(PyObject* self, PyObject*) {
    if (closed_check(self)) return nullptr;
    return read_stream_bytes(self, -1);
}

PyObject* stream_readline(PyObject* self, PyObject* args) {
    Py_ssize_t size = -1;
    if (!optional_size(args, "readline", &size)) return nullptr;
    if (closed_check(self)) return nullptr;
    // Needed even for small sizes, because any block read may run past the newline and have to be
    // seeked back.
    if (!require_seekable(self)) return nullptr;
    return read_stream_line(self, size);
}

// Collects whole lines from read_stream_line until the end of the stream, or until the hint is
// reached. A failure part way discards the lines already collected, although the stream has moved
// past them.
PyObject* stream_readlines(PyObject* self, PyObject* args) {
    Py_ssize_t hint = -1;
    if (!optional_size(args, "readlines", &hint)) return nullptr;
    if (closed_check(self)) return nullptr;
    if (!require_seekable(self)) return nullptr;
    PyObject* lines = PyList_New(0);
    if (lines == nullptr) return nullptr;
    Py_ssize_t total = 0;
    for (;;) {
        PyObject* line = read_stream_line(self, -1);
        if (line == nullptr) {
            Py_DECREF(lines);
            return nullptr;
        }
        const Py_ssize_t length = PyBytes_GET_SIZE(line);
        // A blank line still holds its newline, so length 0 can only mean the end of the stream.
        if (length == 0) {
            Py_DECREF(line);
            break;
        }
        const int appended = PyList_Append(lines, line);
        // The list took its own reference, so this one is released whether or not the append
        // succeeded.
        Py_DECREF(line);
        if (appended < 0) {
            Py_DECREF(lines);
            return nullptr;
        }
        total += length;
        // The hint is tested after the append, so the line that crosses it is kept. With lines of
        // 40 bytes and a hint of 100 the totals are 40, 80 and 120, and three lines are returned.
        // A hint of 0 or below sets no limit.
        if (hint > 0 && total >= hint) break;
    }
    return lines;
}

// Acquires a contiguous buffer of `object` with `flags`; false with a
// TypeError naming the argument's kind (the two texts take its name).
bool acquire_contiguous(PyObject* object, Py_buffer* view, int flags, const char* not_buffer_text,
                        const char* not_contiguous_text) {
    if (PyObject_GetBuffer(object, view, flags) < 0) {
        // The exporter's error, usually a BufferError or a TypeError, is replaced by one text per
        // method. Each text must hold exactly one %s, since it is used as the format.
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, not_buffer_text, buffer_argument_name(object));
        return false;
    }
    // The flags used here let the exporter describe strides, so a stepped view such as
    // memoryview(data)[::2] is handed out successfully and has to be refused here. The callers
    // treat the memory as one run of bytes.
    if (!PyBuffer_IsContiguous(view, 'C')) {
        PyBuffer_Release(view);
        PyErr_Format(PyExc_TypeError, not_contiguous_text, buffer_argument_name(object));
        return false;
    }
    return true;
}

PyObject* stream_readinto(PyObject* self, PyObject* target) {
    if (closed_check(self)) return nullptr;
    Py_buffer view;
    // PyBUF_FULL asks for writable memory, so a bytes object is refused at this point. From here
    // on, each way out must release the view, or the target stays locked against resizing.
    if (!acquire_contiguous(target, &view, PyBUF_FULL,
                            "readinto argument must be read-write bytes-like object, not '%s'",
                            "readinto argument must be read-write contiguous buffer, not '%s'")) {
        return nullptr;
    }
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) {
        PyBuffer_Release(&view);
        return nullptr;
    }
    const ClrHandle handle = wrapper_handle(self);
    char* data = static_cast<char*>(view.buf);
    const Py_ssize_t length = view.len;
    Py_ssize_t total = 0;
    for (;;) {
        std::int64_t ask = length - total;
        if (ask > kMaxChunk) ask = kMaxChunk;
        const std::int32_t got = api->Read(handle, data + total, static_cast<std::int32_t>(ask));
        if (delegate_failed() || !read_count_valid(got, ask)) {
            PyBuffer_Release(&view);
            return nullptr;
        }
        total += got;
        // A short answer ends the call instead of waiting for more, so readinto may fill only part
        // of the target. Another turn happens only when a full chunk of 2147483647 bytes arrived
        // and there is room left.
        if (got < ask || total >= length) break;
    }
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(total);
}

// Writes one bytes-like object; its length, or null.
PyObject* write_buffer(PyObject* self, PyObject* source) {
    Py_buffer view;
    // Unlike readinto, the read-only flags are enough here, so bytes objects are accepted as a
    // source.
    if (!acquire_contiguous(source, &view, PyBUF_FULL_RO,
                            "write argument must be bytes-like object, not '%s'",
                            "write argument must be contiguous buffer, not '%s'")) {
        return nullptr;
    }
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) {
        PyBuffer_Release(&view);
        return nullptr;
    }
    const ClrHandle handle = wrapper_handle(self);
    const char* data = static_cast<const char*>(view.buf);
    const Py_ssize_t length = view.len;
    Py_ssize_t written = 0;
    // The body runs at least once, so an empty buffer still makes one Write call with count 0 and
    // its errors are seen.
    do {
        std::int64_t chunk = length - written;
        if (chunk > kMaxChunk) chunk = kMaxChunk;
        api->Write(handle, data + written, static_cast<std::int32_t>(chunk));
        if (delegate_failed()) {
            PyBuffer_Release(&view);
            return nullptr;
        }
        written += chunk;
    } while (written < length);
    PyBuffer_Release(&view);
    // Write reports no count, so success means that the whole buffer was taken and its length in
    // bytes is the answer.
    return PyLong_FromSsize_t(length);
}

PyObject* stream_write(PyObject* self, PyObject* source) {
    if (closed_check(self)) return nullptr;
    return write_buffer(self, source);
}

PyObject* stream_writelines(PyObject* self, PyObject* lines) {
    if (closed_check(self)) return nullptr;
    PyObject* iterator = PyObject_GetIter(lines);
    if (iterator == nullptr) return nullptr;
    while (PyObject* line = PyIter_Next(iterator)) {
        // The iterator can run Python code that closes this stream between two lines, so the flag
        // is tested again before each write.
        PyObject* written = closed_check(self) ? nullptr : write_buffer(self, line);
        Py_DECREF(line);
        if (written == nullptr) {
            Py_DECREF(iterator);
            return nullptr;
        }
        Py_DECREF(written);
    }
    Py_DECREF(iterator);
    // PyIter_Next returns null both at the end and on an error; only the pending error tells them
    // apart. Lines written before the failure stay written.
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_seek(PyObject* self, PyObject* args) {
    std::int64_t offset = 0;
    int whence = 0;
    // The format requires an offset and makes whence optional, so seek(5) counts from the start.
    // Both arguments are checked before the closed flag, so a bad whence raises its own error even
    // on a closed stream.
    if (!PyArg_ParseTuple(args, "O&|i:seek", int64_from_py, &offset, &whence)) return nullptr;
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    // A negative offset is refused only from the start; with whence 1 or 2 it is an ordinary step
    // backwards, as in seek(-10, 2).
    if (whence == 0 && offset < 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", static_cast<Py_ssize_t>(offset));
        return nullptr;
    }
    if (closed_check(self)) return nullptr;
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    const std::int64_t position = api->Seek(wrapper_handle(self), offset, whence);
    if (delegate_failed()) return nullptr;
    // Returns the position that the delegate reports rather than computing one, so relative seeks
    // also yield an absolute value.
    return PyLong_FromLongLong(position);
}

PyObject* stream_tell(PyObject* self, PyObject*) {
    if (closed_check(self)) return nullptr;
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    const std::int64_t position = api->Position(wrapper_handle(self));
    if (delegate_failed()) return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* stream_truncate(PyObject* self, PyObject* args) {
    if (!at_most_one_argument(args, "truncate")) return nullptr;
    // This flag tells SetLength to cut at the current position and ignore the size. It stays 1
    // when the argument is absent or None and becomes 0 once a size was read.
    std::int32_t at_position = 1;
    std::int64_t size = 0;
    if (PyTuple_GET_SIZE(args) == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        PyObject* value = PyTuple_GET_ITEM(args, 0);
        const int integer = is_integer_value(value);
        if (integer < 0) return nullptr;
        if (integer == 0) {
            PyErr_Format(PyExc_TypeError, "integer argument expected, got '%s'",
                         Py_TYPE(value)->tp_name);
            return nullptr;
        }
        size = PyLong_AsLongLong(value);
        if (size == -1 && PyErr_Occurred()) return nullptr;
        at_position = 0;
    }
    if (closed_check(self)) return nullptr;
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    const std::int64_t length = api->SetLength(wrapper_handle(self), at_position, size);
    // The length returned by the delegate counts only when it raised nothing, so the error is
    // tested before the value is converted.
    if (delegate_failed()) return nullptr;
    return PyLong_FromLongLong(length);
}

PyObject* stream_flush(PyObject* self, PyObject*) {
    if (closed_check(self)) return nullptr;
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    api->Flush(wrapper_handle(self));
    if (delegate_failed()) return nullptr;
    Py_RETURN_NONE;
}

// Shared body of readable, writable and seekable. The pointer to member selects the table entry,
// which is read only after stream_api has accepted the table. A closed wrapper raises ValueError
// rather than answering False.
PyObject* capability(PyObject* self, StreamCanFn SiApiStream_Table::*member) {
    if (closed_check(self)) return nullptr;
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    const std::uint8_t answer = (api->*member)(wrapper_handle(self));
    if (delegate_failed()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

PyObject* stream_readable(PyObject* self, PyObject*) {
    return capability(self, &SiApiStream_Table::CanRead);
}
PyObject* stream_writable(PyObject* self, PyObject*) {
    return capability(self, &SiApiStream_Table::CanWrite);
}
PyObject* stream_seekable(PyObject* self, PyObject*) {
    return capability(self, &SiApiStream_Table::CanSeek);
}

// No terminal query is made: an open wrapper answers False and a closed one raises, as the other
// queries do.
PyObject* stream_isatty(PyObject* self, PyObject*) {
    if (closed_check(self)) return nullptr;
    Py_RETURN_FALSE;
}

// Raises whether the wrapper is open or closed, since a .NET stream offers no file descriptor
// through this type.
PyObject* stream_fileno(PyObject*, PyObject*) {
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* stream_close(PyObject* self, PyObject*) {
    // A second close is a no-op, so close() followed by __exit__ or another close() does not call
    // the Close delegate from here again.
    if (as_stream(self)->closed != 0) Py_RETURN_NONE;
    const SiApiStream_Table* api = stream_api();
    if (api == nullptr) return nullptr;
    api->Close(wrapper_handle(self));
    // Set before the error test, so a Close that threw still leaves the wrapper closed and is not
    // repeated by the next close().
    as_stream(self)->closed = 1;
    if (delegate_failed()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_exit(PyObject* self, PyObject* args) {
    PyObject* result = dispose_on_exit(self, args);
    // The wrapper counts as closed even when disposing failed and the result is null. Setting the
    // flag touches no Python error, so the failure passes through unchanged.
    as_stream(self)->closed = 1;
    return result;
}

PyObject* stream_closed(PyObject* self, void*) { return PyBool_FromLong(as_stream(self)->closed != 0); }

// The wrapper is its own iterator, so every loop over it shares the one stream position.
// Seekability is tested here once, and not again for each line.
PyObject* stream_iter(PyObject* self) {
    if (closed_check(self)) return nullptr;
    if (!require_seekable(self)) return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* stream_iternext(PyObject* self) {
    if (closed_check(self)) return nullptr;
    PyObject* line = read_stream_line(self, -1);
    if (line == nullptr) return nullptr;
    if (PyBytes_GET_SIZE(line) == 0) {
        Py_DECREF(line);
        // Returning null with no error set is how tp_iternext signals the end; the interpreter
        // then raises StopIteration where one is needed.
        return nullptr;  // the end, without an exception object
    }
    return line;
}

// Makes a wrapper that holds no .NET object yet. The status check comes first, so no wrapper is
// made by this path while the interop table is unusable. Handle 0 marks it as empty until a real
// handle is stored.
PyObject* stream_wrapper_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (StreamWrapper_check()) return nullptr;
    PyObject* object = PyType_GenericNew(type, args, kwargs);
    if (object == nullptr) return nullptr;
    set_wrapper_handle(object, 0);
    mark_stream_open(object);
    return object;
}

// Hands the stream table's type operations to the shared casting code under the names that code
// uses, so the casting methods need no stream version of their own.
CastingDelegates StreamWrapper_casting_delegates() {
    const InteropTypeOps ops = SiApiStream_type_ops();
    CastingDelegates delegates;
    delegates.type_of = ops.btp_TypeOf;
    delegates.cast_to = ops.btp_CastTo;
    delegates.cast_as_arg = ops.btp_CastAs;
    delegates.is_assignable_arg = ops.btp_IsAssignable;
    delegates.reinterpret_obj = ops.btp_ReInterpretObj;
    return delegates;
}

const CastingType kStreamWrapperCasting = {&StreamWrapper_Type,
                                           StreamWrapper_check,
                                           StreamWrapper_casting_delegates,
                                           CastOperand::handle_arg_or_none,
                                           CastOperand::handle_arg,
                                           true};

// METH_O entries receive their single argument directly, METH_VARARGS entries a tuple. The casting
// macro adds further entries, and the all-null entry must stay last because the interpreter reads
// up to it.
PyMethodDef stream_wrapper_methods[] = {
    {"read", stream_read, METH_VARARGS, nullptr},
    {"readall", stream_readall, METH_NOARGS, nullptr},
    {"readline", stream_readline, METH_VARARGS, nullptr},
    {"readlines", stream_readlines, METH_VARARGS, nullptr},
    {"readinto", stream_readinto, METH_O, nullptr},
    {"write", stream_write, METH_O, nullptr},
    {"writelines", stream_writelines, METH_O, nullptr},
    {"seek", stream_seek, METH_VARARGS, nullptr},
    {"tell", stream_tell, METH_NOARGS, nullptr},
    {"truncate", stream_truncate, METH_VARARGS, nullptr},
    {"flush", stream_flush, METH_NOARGS, nullptr},
    {"close", stream_close, METH_NOARGS, nullptr},
    {"readable", stream_readable, METH_NOARGS, nullptr},
    {"writable", stream_writable, METH_NOARGS, nullptr},
    {"seekable", stream_seekable, METH_NOARGS, nullptr},
    {"isatty", stream_isatty, METH_NOARGS, nullptr},
    {"fileno", stream_fileno, METH_NOARGS, nullptr},
    {"__enter__", return_self, METH_NOARGS, nullptr},
    {"__exit__", stream_exit, METH_VARARGS, nullptr},
    {"get_type", class_get_type, METH_NOARGS, nullptr},
    {"_cast_from", cast_from_not_castable, METH_O, nullptr},
    VELMORA_CASTING_METHODS(kStreamWrapperCasting),
    {nullptr, nullptr, 0, nullptr},
};

// `closed` has no setter, so assigning to it from Python raises AttributeError and the flag
// changes only through the C code.
PyGetSetDef stream_wrapper_getset[] = {
    {const_cast<char*>("closed"), stream_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Slots not named here stay zero and are inherited or filled in by PyType_Ready, which has to run
// before the type is used. Py_TPFLAGS_BASETYPE is absent, so a Python class cannot derive from
// this one.
PyTypeObject make_stream_wrapper_type() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmora.terrik._plexor._interop._StreamWrapper";
    type.tp_basicsize = sizeof(StreamWrapperObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = class_wrapper_dealloc;
    type.tp_hash = class_wrapper_hash;
    type.tp_richcompare = class_wrapper_richcompare;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_methods = stream_wrapper_methods;
    type.tp_getset = stream_wrapper_getset;
    type.tp_iter = stream_iter;
    type.tp_iternext = stream_iternext;
    type.tp_init = no_constructor_init;
    type.tp_new = stream_wrapper_new;
    return type;
}

// ---------------------------------------------------------------------------
// `_ShlBufferView`

void shl_buffer_view_dealloc(PyObject* self) {
    auto* view = reinterpret_cast<ShlBufferViewObject*>(self);
    // `owned` is null for views over outside memory and for contents kept inline; PyMem_Free
    // accepts null, so these need no case of their own.
    PyMem_Free(view->owned);
    Py_TYPE(self)->tp_free(self);
}

// PyBuffer_FillInfo stores a new reference to this object in the export, which keeps the view and
// any memory it owns alive until the consumer releases it. It refuses a writable request when
// read_only is set.
int shl_buffer_view_getbuffer(PyObject* self, Py_buffer* view, int flags) {
    auto* buffer = reinterpret_cast<ShlBufferViewObject*>(self);
    return PyBuffer_FillInfo(view, self, buffer->data, static_cast<Py_ssize_t>(buffer->length),
                             buffer->read_only, flags);
}

// No release function is needed: an export allocates nothing, and the reference it holds is
// dropped by PyBuffer_Release.
PyBufferProcs shl_buffer_view_buffer = {shl_buffer_view_getbuffer, nullptr};

PyTypeObject make_shl_buffer_view_type() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmora.terrik._plexor._interop._ShlBufferView";
    type.tp_basicsize = sizeof(ShlBufferViewObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = shl_buffer_view_dealloc;
    type.tp_as_buffer = &shl_buffer_view_buffer;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    // No tp_new: Python code cannot create views.
    return type;
}

}  // namespace

PyTypeObject StreamWrapper_Type = make_stream_wrapper_type();
PyTypeObject ShlBufferView_Type = make_shl_buffer_view_type();

namespace {

// Common first step of both constructors: an empty view whose data points at its own inline bytes,
// so the pointer is not null even at length 0. The callers redirect it when the bytes live
// elsewhere.
ShlBufferViewObject* allocate_view(std::int64_t length, bool read_only) {
    if (length < 0) {
        PyErr_SetString(PyExc_ValueError, "negative buffer length");
        return nullptr;
    }
    // PyType_Ready returns at once for a type that is already prepared, so calling it for each
    // view costs little and removes any need for a set-up order.
    if (PyType_Ready(&ShlBufferView_Type) < 0) return nullptr;
    PyObject* object = PyType_GenericAlloc(&ShlBufferView_Type, 0);
    if (object == nullptr) return nullptr;
    auto* view = reinterpret_cast<ShlBufferViewObject*>(object);
    view->data = view->inline_bytes;
    view->length = length;
    view->read_only = read_only ? 1 : 0;
    view->owned = nullptr;
    return view;
}

}  // namespace

// Wraps the memory without copying or owning it, so the memory must stay valid for as long as the
// view or an export of it can be read. Null is allowed for length 0 only.
PyObject* new_shl_buffer_view(void* data, std::int64_t length, bool read_only) {
    if (data == nullptr && length > 0) {
        PyErr_SetString(PyExc_ValueError, "null buffer");
        return nullptr;
    }
    ShlBufferViewObject* view = allocate_view(length, read_only);
    if (view == nullptr) return nullptr;
    // With a null pointer and length 0 the view keeps pointing at its inline bytes.
    if (data != nullptr) view->data = data;
    return reinterpret_cast<PyObject*>(view);
}

// Holds a private copy, so the source may be freed or changed once this returns. Contents that fit
// the object's inline bytes need no second allocation; longer ones go to a heap block that the
// view frees on destruction.
PyObject* new_shl_buffer_copy(const void* data, std::int64_t length, bool read_only) {
    if (data == nullptr && length > 0) {
        PyErr_SetString(PyExc_ValueError, "null buffer");
        return nullptr;
    }
    ShlBufferViewObject* view = allocate_view(length, read_only);
    if (view == nullptr) return nullptr;
    if (length > static_cast<std::int64_t>(sizeof view->inline_bytes)) {
        // Matters where Py_ssize_t is 32 bits: a 64-bit length would otherwise be cut down in the
        // cast and give a block smaller than the copy.
        if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) {
            Py_DECREF(view);
            PyErr_NoMemory();
            return nullptr;
        }
        // Storing the block in `owned` passes it to the view, so releasing the view is enough to
        // free it from here on.
        view->owned = PyMem_Malloc(static_cast<std::size_t>(length));
        if (view->owned == nullptr) {
            Py_DECREF(view);
            PyErr_NoMemory();
            return nullptr;
        }
        view->data = view->owned;
    }
    // The source may be null when the length is 0, and memcpy must not be given a null pointer
    // even for no bytes.
    if (length > 0) std::memcpy(view->data, data, static_cast<std::size_t>(length));
    return reinterpret_cast<PyObject*>(view);
}

// ---------------------------------------------------------------------------
// Stream operations on Python streams

namespace {

// The C methods of the io types that use a buffer only while they run:
// they take it, copy from or into it, and release it before they return,
// running no Python code that could reach the view meanwhile.  A view
// handed to one of these (the bound method of the stream itself) may
// export the lender's memory directly.
bool uses_buffer_only_during_call(PyObject* method, PyObject* stream, PyObject* name) {
    // A method overridden in a Python subclass is not a C function, and a C function taken from
    // another object has a different self. Both get the copying view.
    if (!PyCFunction_Check(method) || PyCFunction_GET_SELF(method) != stream) return false;
    struct Trusted {
        const PyMethodDef* readinto[2] = {nullptr, nullptr};
        const PyMethodDef* write[2] = {nullptr, nullptr};
    };
    // The lookup runs once, at the first C method that passes the test above, and its result is
    // kept for the life of the process.
    static const Trusted trusted = [] {
        Trusted found;
        PyObject *type, *value, *traceback;
        // The caller's pending error is set aside because the import and the attribute lookups
        // must not run with one set. Errors of the lookup itself are cleared, and a slot left null
        // simply matches nothing.
        PyErr_Fetch(&type, &value, &traceback);
        if (PyObject* io = PyImport_ImportModule("io")) {
            const char* const classes[2] = {"BytesIO", "FileIO"};
            for (int i = 0; i < 2; ++i) {
                PyObject* cls = PyObject_GetAttrString(io, classes[i]);
                if (cls == nullptr) continue;
                for (auto [method_name, slot] : {std::pair{"readinto", &found.readinto[i]},
                                                 std::pair{"write", &found.write[i]}}) {
                    PyObject* descriptor = PyObject_GetAttrString(cls, method_name);
                    if (descriptor != nullptr && Py_TYPE(descriptor) == &PyMethodDescr_Type)
                        *slot = reinterpret_cast<PyMethodDescrObject*>(descriptor)->d_method;
                    Py_XDECREF(descriptor);
                }
                Py_DECREF(cls);
            }
            Py_DECREF(io);
        }
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        return found;
    }();
    // A method bound from a type's descriptor points to the same PyMethodDef as the descriptor, so
    // comparing addresses identifies the C implementation even when the stream belongs to a
    // subclass that inherits it.
    const PyMethodDef* definition = reinterpret_cast<PyCFunctionObject*>(method)->m_ml;
    const PyMethodDef* const* candidates =
        PyUnicode_CompareWithASCIIString(name, "readinto") == 0 ? trusted.readinto : trusted.write;
    return definition != nullptr && (definition == candidates[0] || definition == candidates[1]);
}

// The view lent to `method` of a stream for one call over the lender's
// memory.  The view exports a copy of its own, copied back by copy_back
// after a readinto, unless the method uses a buffer only while it runs.
// Afterwards the view exports nothing (length 0, read-only); a buffer a
// stream exported from it during the call, and kept, holds the view and so
// its own memory, never the lender's.
struct LentView {
    PyObject* object = nullptr;
    void* lender = nullptr;
    bool direct = false;

    LentView(PyObject* stream, PyObject* method, PyObject* name, void* data, std::int32_t length,
             bool read_only)
        : lender(data), direct(uses_buffer_only_during_call(method, stream, name)) {
        // `direct` is already set here because members are initialised before the constructor
        // body. On failure `object` stays null with the error pending, and the user of the struct
        // has to test it before the call.
        object = direct ? new_shl_buffer_view(data, length, read_only)
                        : new_shl_buffer_copy(data, length, read_only);
    }
    ~LentView() {
        // Emptying the view comes before the release, because the stream may have kept a reference
        // to it. Such a leftover then exports zero bytes instead of memory whose lender has moved
        // on.
        if (object == nullptr) return;
        auto* view = reinterpret_cast<ShlBufferViewObject*>(object);
        view->data = view->inline_bytes;
        view->length = 0;
        view->read_only = 1;
        Py_DECREF(object);
    }
    // Copies the first `count` bytes the stream read into the view back to
    // the lender (count lies within the view).
    void copy_back(std::int32_t count) {
        // In direct mode the stream wrote into the lender's memory itself, so there is nothing to
        // copy.
        if (direct || count <= 0) return;
        std::memcpy(lender, reinterpret_cast<ShlBufferViewObject*>(object)->data, static_cast<std::size_t>(count));
    }
    LentView(const LentView&) = delete;
    LentView& operator=(const LentView&) = delete;
};

// An integer result of a stream method as int64: false with TypeError
// "integer argument expected, got '%s'" for a non-integer, or the
// conversion's error.
bool integer_result(PyObject* result, std::int64_t* value) {
    // Three answers: negative for a failed test with its error set, 0 for a non-integer, otherwise
    // an integer.
    const int integer = is_integer_value(result);
    if (integer < 0) return false;
    if (integer == 0) {
        PyErr_Format(PyExc_TypeError, "integer argument expected, got '%s'",
                     Py_TYPE(result)->tp_name);
        return false;
    }
    *value = PyLong_AsLongLong(result);
    // -1 can be a genuine result, so it counts as a failure only with an error pending.
    return !(*value == -1 && PyErr_Occurred());
}

// The count a write or readinto answered: None is 0; -1 on error.
std::int32_t count_result(PyObject* result) {
    // Takes ownership of the result, and accepts null so that a failed call can be passed straight
    // in with its error kept.
    if (result == nullptr) return -1;
    if (result == Py_None) {
        Py_DECREF(result);
        return 0;
    }
    std::int64_t count = 0;
    const bool ok = integer_result(result, &count);
    Py_DECREF(result);
    if (!ok) return -1;
    // The count returns to .NET as an int32, so a larger one raises instead of wrapping round:
    // 4294967297 would otherwise read as 1.
    if (count < std::numeric_limits<std::int32_t>::min() ||
        count > std::numeric_limits<std::int32_t>::max()) {
        PyErr_Format(PyExc_OverflowError, "the value of 'count' (%lld) is out of the INT32 range",
                     static_cast<long long>(count));
        return -1;
    }
    return static_cast<std::int32_t>(count);
}

// A count of `method` that does not fit the view it was given: .NET would
// copy that many bytes from or past its buffer, so it is an error (-1).
std::int32_t count_within_view(std::int32_t count, PyObject* method, std::int32_t length) {
    // A -1 with an error pending is a failure from count_result and passes through. A -1 without
    // one came from the stream itself and is as invalid as 12 bytes for a view of 10.
    if (count < -1 || count > length || (count == -1 && !PyErr_Occurred())) {
        PyErr_Format(PyExc_OSError, "%U() returned invalid length %d (should have been between 0 and %d)",
                     method, count, length);
        return -1;
    }
    return count;
}

// Calls the stream's method `name` with a view over the memory: the count,
// -1 on error.  A readinto's bytes reach the memory only after the call.
std::int32_t call_with_view(PyObject* stream, PyObject* name, void* data, std::int32_t length,
                            bool read_only) {
    if (length < 0) {
        PyErr_SetString(PyExc_ValueError, "negative buffer length");
        return -1;
    }
    if (data == nullptr && length > 0) {
        PyErr_SetString(PyExc_ValueError, "null buffer");
        return -1;
    }
    // The bound method is fetched before the view is built, because LentView needs it to choose
    // between lending the memory and copying it.
    PyObject* method = PyObject_GetAttr(stream, name);
    if (method == nullptr) return -1;
    std::int32_t count = -1;
    {
        LentView view(stream, method, name, data, length, read_only);
        if (view.object != nullptr) {
            // The nested calls run from the inside out: the stream's method, then the conversion
            // of its result, then the range test. Only a count that passed all three reaches
            // copy_back, which relies on it lying within the view.
            count = count_within_view(
                count_result(PyObject_CallFunctionObjArgs(method, view.object, nullptr)), name, length);
            if (count > 0 && !read_only) view.copy_back(count);
        }
    }
    Py_DECREF(method);
    return count;
}

// An exact bool as 1/0; anything else raises "can't build bool from '%s'"
// and gives -1.  The result is released.
int bool_result(PyObject* result) {
    if (result == nullptr) return -1;
    int answer = -1;
    // The test is exact, with no truth conversion: a method that answers 1 or None raises
    // TypeError.
    if (PyBool_Check(result))
        answer = result == Py_True ? 1 : 0;
    else
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(result)->tp_name);
    Py_DECREF(result);
    return answer;
}

// Gives 1, 0 or -1. A closed stream is reported as incapable without calling the method, because
// the io classes raise ValueError for these queries once closed.
std::int32_t ask_capability(PyObject* stream, PyObject* method) {
    const int closed = stream_is_closed(stream);
    if (closed < 0) return -1;
    if (closed == 1) return 0;
    return bool_result(PyObject_CallMethodObjArgs(stream, method, nullptr));
}

// seek(offset, whence) as int64; false with the error pending.
bool call_seek(PyObject* stream, std::int64_t offset, std::int32_t whence, std::int64_t* position) {
    PyObject* offset_object = PyLong_FromLongLong(offset);
    if (offset_object == nullptr) return false;
    PyObject* whence_object = PyLong_FromLong(whence);
    if (whence_object == nullptr) {
        Py_DECREF(offset_object);
        return false;
    }
    // The method call takes no ownership of its arguments, so both numbers are released right
    // after it, whatever the result.
    PyObject* result =
        PyObject_CallMethodObjArgs(stream, interned().seek, offset_object, whence_object, nullptr);
    Py_DECREF(offset_object);
    Py_DECREF(whence_object);
    if (result == nullptr) return false;
    const bool ok = integer_result(result, position);
    Py_DECREF(result);
    return ok;
}

bool call_tell(PyObject* stream, std::int64_t* position) {
    PyObject* result = PyObject_CallMethodObjArgs(stream, interned().tell, nullptr);
    if (result == nullptr) return false;
    const bool ok = integer_result(result, position);
    Py_DECREF(result);
    return ok;
}

void length_failed() {
    report_chained_error(PyExc_TypeError, "While calculating the length of the stream, an error occurred.");
}

}  // namespace

int stream_is_closed(PyObject* stream) {
    PyObject* closed = PyObject_GetAttr(stream, interned().closed);
    // bool_result also takes the null of a failed attribute read, so a missing `closed` and one
    // that is not a bool end in the same chained TypeError.
    const int answer = bool_result(closed);
    if (answer < 0) {
        report_chained_error(PyExc_TypeError, "An error occurred while checking if the stream is closed");
    }
    return answer;
}

std::int32_t stream_op_write(PyObject* stream, const void* data, std::int32_t length) {
    // Dropping const is confined to this call: the view is marked read-only, so a request for
    // writable memory is refused and copy_back is skipped.
    return call_with_view(stream, interned().write, const_cast<void*>(data), length, true);
}

std::int32_t stream_op_write_byte(PyObject* stream, std::int32_t value) {
    // Keeps the low eight bits, so 300 is written as 44 and -1 as 255.
    unsigned char byte = static_cast<unsigned char>(value & 0xff);
    return call_with_view(stream, interned().write, &byte, 1, true);
}

std::int32_t stream_op_readinto(PyObject* stream, void* data, std::int32_t length) {
    return call_with_view(stream, interned().readinto, data, length, false);
}

// Reads through a one-byte view and returns the byte as 0 to 255, -1 at the end of the stream, or
// -2 with an error. The separate codes keep the end apart from a failure.
std::int32_t stream_op_read_byte(PyObject* stream) {
    unsigned char byte = 0;
    PyObject* method = PyObject_GetAttr(stream, interned().readinto);
    if (method == nullptr) return -2;
    std::int32_t answer = -2;
    {
        LentView view(stream, method, interned().readinto, &byte, 1, false);
        PyObject* result =
            view.object == nullptr ? nullptr : PyObject_CallFunctionObjArgs(method, view.object, nullptr);
        // Tested before count_result, which would turn None into 0. For a single byte that would
        // look like the end of the stream, while None means that no data is ready yet.
        if (result == Py_None) {
            Py_DECREF(result);
            PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
        } else if (result != nullptr) {
            const std::int32_t count = count_within_view(count_result(result), interned().readinto, 1);
            if (count == 0) {
                answer = -1;
            } else if (count == 1) {
                // Has to come before `byte` is read: with a copying view the value is still in the
                // view's own memory until then.
                view.copy_back(1);
                answer = byte;
            }
        }
    }
    Py_DECREF(method);
    return answer;
}

std::int64_t stream_op_seek(PyObject* stream, std::int64_t offset, std::int32_t whence) {
    std::int64_t position = 0;
    // -1 stands for failure, and the pending error says why.
    if (!call_seek(stream, offset, whence, &position)) return -1;
    return position;
}

std::int32_t stream_op_set_length(PyObject* stream, std::int64_t length) {
    PyObject* length_object = PyLong_FromLongLong(length);
    if (length_object == nullptr) return -1;
    PyObject* result = PyObject_CallMethodObjArgs(stream, interned().truncate, length_object, nullptr);
    Py_DECREF(length_object);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    std::int64_t position = 0;
    if (!call_tell(stream, &position)) {
        // The truncation has already succeeded, so a stream that cannot tell its position still
        // counts as a success and the error is dropped.
        PyErr_Clear();
        return 0;
    }
    // truncate() in Python leaves the position where it was. When it now lies past the new end it
    // is moved back: at position 100, a new length of 40 leads to seek(40, 0). A failure of this
    // step is ignored as well.
    if (length >= 0 && position > length) {
        std::int64_t ignored = 0;
        if (!call_seek(stream, length, 0, &ignored)) PyErr_Clear();
    }
    return 0;
}

std::int32_t stream_op_flush(PyObject* stream) {
    PyObject* result = PyObject_CallMethodObjArgs(stream, interned().flush, nullptr);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

void stream_op_close(PyObject* stream) {
    PyObject *type, *value, *traceback;
    // Closing may happen while another error is on its way, so that error is set aside and put
    // back. A failure of close() itself has no return value to travel in and goes to the
    // interpreter's unraisable hook.
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* result = PyObject_CallMethodObjArgs(stream, interned().close, nullptr);
    if (result == nullptr)
        PyErr_WriteUnraisable(stream);
    else
        Py_DECREF(result);
    PyErr_Restore(type, value, traceback);
}

std::int32_t stream_op_can_read(PyObject* stream) { return ask_capability(stream, interned().readable); }
std::int32_t stream_op_can_write(PyObject* stream) { return ask_capability(stream, interned().writable); }
std::int32_t stream_op_can_seek(PyObject* stream) { return ask_capability(stream, interned().seekable); }

std::int64_t stream_op_tell(PyObject* stream) {
    std::int64_t position = 0;
    if (!call_tell(stream, &position)) return -1;
    return position;
}

// Python streams have no length query, so it is found by seeking to the end and back. The negative
// answers differ: -1 is a failure with an error pending, -2 a stream that cannot seek and -3 a
// closed one, the last two without an error.
std::int64_t stream_op_length(PyObject* stream) {
    const int closed = stream_is_closed(stream);
    if (closed < 0) return -1;
    if (closed == 1) return -3;
    const int seekable =
        bool_result(PyObject_CallMethodObjArgs(stream, interned().seekable, nullptr));
    if (seekable < 0) {
        length_failed();
        return -1;
    }
    if (seekable == 0) return -2;
    std::int64_t position = 0;
    std::int64_t end = 0;
    std::int64_t restored = 0;
    // The order matters: the current position must be known before moving to the end, so that the
    // third seek can return to it. For a stream of 100 bytes at position 10 the calls yield 10,
    // 100 and 10, and 100 is returned.
    if (!call_seek(stream, 0, 1, &position) || !call_seek(stream, 0, 2, &end) ||
        !call_seek(stream, position, 0, &restored)) {
        length_failed();
        return -1;
    }
    return end;
}

}  // namespace velmora
