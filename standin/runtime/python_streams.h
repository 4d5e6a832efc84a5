// Python streams held by the stand-in runtime (python_streams.cpp): a
// Velmora.Standin.PythonStream object is a System.IO.Stream whose
// operations drive a Python binary stream through the stream entries of
// the module's static callback table.
#pragma once

#include "standin/runtime/standin_runtime.h"

namespace standin {

// A new PythonStream holding one reference of its own to the Python stream
// (released when the object goes); null after raising when no object
// callbacks are registered.
STANDIN_API ObjectRef new_python_stream(PyObjectRef python_stream);
// The Python stream of a PythonStream object; null for every other object.
STANDIN_API PyObjectRef python_stream_of(const ObjectRef& object);

// Calls stream entry `op` (StaticStreamOp) of the static callback table
// with the arguments its form takes: (buffer, a) for write and readinto,
// (a) for write-byte and set-length, (a, b) for seek, none for the rest.
// The entry's result, unchanged; -1 after raising when the table or the
// entry is missing.
STANDIN_API std::int64_t python_stream_call(PyObjectRef stream, std::int32_t op, std::int64_t a,
                                            std::int64_t b, void* buffer);

// The SiApiStream operations over a Python stream, with the results of the
// delegates of the same names.  Read and Write take everything the Python
// stream answers through readinto and write; Write asks again until every
// byte is written.
STANDIN_API std::uint8_t python_stream_can(PyObjectRef stream, std::uint32_t capability);
STANDIN_API std::int64_t python_stream_length(PyObjectRef stream);
STANDIN_API std::int64_t python_stream_position(PyObjectRef stream);
STANDIN_API std::int32_t python_stream_read(PyObjectRef stream, void* data, std::int32_t count);
STANDIN_API std::int64_t python_stream_seek(PyObjectRef stream, std::int64_t offset, std::int32_t whence);
STANDIN_API std::int64_t python_stream_set_length(PyObjectRef stream, std::int32_t at_position,
                                                  std::int64_t size);
STANDIN_API void python_stream_write(PyObjectRef stream, const void* data, std::int32_t count);
STANDIN_API void python_stream_close(PyObjectRef stream);
STANDIN_API void python_stream_flush(PyObjectRef stream);

}  // namespace standin

extern "C" {
// A new handle of a PythonStream over the Python object (0 when it cannot
// be made).
STANDIN_API std::int64_t standin_new_python_stream(void* python_stream);
// python_stream_call; the result is also kept for
// standin_python_stream_op_result (a test that gets the Python error raised
// by ctypes reads the result code there).
STANDIN_API std::int64_t standin_python_stream_op(void* python_stream, std::int32_t op, std::int64_t a,
                                                  std::int64_t b, void* buffer);
STANDIN_API std::int64_t standin_python_stream_op_result(void);
}
