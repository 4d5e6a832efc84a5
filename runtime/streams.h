// Streams across the boundary, both ways.
//
// A .NET stream returned to Python is a `_StreamWrapper` (or a class derived
// from it): a binary file object over the SiApiStream interop table.  A
// .NET parameter of type Stream takes such a wrapper, another wrapper whose
// .NET object is a stream, or a Python binary stream, which .NET then drives
// through the stream operations of the static callback table (below).
//
// The type objects StreamWrapper_Type and ShlBufferView_Type, the
// ShlBufferViewObject layout and new_shl_buffer_view are declared in
// runtime/plexor_module.h and defined in streams.cpp.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

// ---------------------------------------------------------------------------
// Stream arguments.

// The "O&" converter of Stream parameters; `out` is a HandleArg*.  None:
// kind 0, null handle; a `_StreamWrapper` (or derived) or another reference
// wrapper whose object the SiApiStream table finds assignable: kind 0 with
// its handle; an io.RawIOBase, io.BufferedIOBase or
// velmora.kestrum.BytesAsStream: kind 2 with the object (borrowed).
// Anything else: TypeError "can't build Stream from '%s'".  1/0.
int stream_from_py(PyObject* value, void* out);

// ---------------------------------------------------------------------------
// Helpers of `_StreamWrapper` and of the stream classes derived from it.

// Sets the closed flag of a new stream-derived wrapper to 0 (open).
void mark_stream_open(PyObject* object);

// CanSeek of the wrapper's stream: true when it can seek; false with a
// TypeError "the operation supported only for seekable inner streams. ..."
// pending otherwise.
bool require_seekable(PyObject* wrapper);

// Reads `count` bytes (to the end when negative) into a new bytes object;
// fewer at the end of the stream.  Null with an error pending.
PyObject* read_stream_bytes(PyObject* wrapper, std::int64_t count);

// Reads one line, the newline included, of at most `limit` bytes (none when
// negative); bytes read past the newline are given back with a relative
// Seek.  b"" at the end of the stream.  Null with an error pending.
PyObject* read_stream_line(PyObject* wrapper, std::int64_t limit);

// ---------------------------------------------------------------------------
// The stream operations of the static callback table (sub-table 8), in
// table order.  The first argument is always the Python stream (borrowed).
// Every error stays pending for the .NET side, except where noted.

// write(view) over a read-only view of the .NET memory: the count written,
// 0 when write returns None, -1 on error.
std::int32_t stream_op_write(PyObject* stream, const void* data, std::int32_t length);
// Writes the low byte of `value`; results as stream_op_write.
std::int32_t stream_op_write_byte(PyObject* stream, std::int32_t value);
// readinto(view) over a writable view: the count read, 0 for None, -1.
std::int32_t stream_op_readinto(PyObject* stream, void* data, std::int32_t length);
// One byte through readinto: 0..255, -1 at the end, -2 on error.
std::int32_t stream_op_read_byte(PyObject* stream);
// seek(offset, whence): the new position, -1 on error.
std::int64_t stream_op_seek(PyObject* stream, std::int64_t offset, std::int32_t whence);
// truncate(length), then the position pulled back to the new end: 0, -1
// when truncate raised.
std::int32_t stream_op_set_length(PyObject* stream, std::int64_t length);
// flush(): 0, -1 on error.
std::int32_t stream_op_flush(PyObject* stream);
// close(); an error pending on entry survives, a failure of close is
// reported as unraisable.
void stream_op_close(PyObject* stream);
// readable(), writable(), seekable(): 1/0, 0 for a closed stream, -1.
std::int32_t stream_op_can_read(PyObject* stream);
std::int32_t stream_op_can_write(PyObject* stream);
std::int32_t stream_op_can_seek(PyObject* stream);
// tell(): the position, -1 on error.
std::int64_t stream_op_tell(PyObject* stream);
// The length through seek(0, 2), the position restored: -3 closed, -2 not
// seekable, -1 on error.
std::int64_t stream_op_length(PyObject* stream);

// The closed test of the operations above: the stream's `closed` attribute
// as 1/0; -1 with a TypeError "An error occurred while checking if the
// stream is closed" pending.
int stream_is_closed(PyObject* stream);

}  // namespace velmora
