// The .NET behaviour of the binary data reader and writer and the output
// buffer of velmora.terrik.common.io (named by the binary data section of
// standin/interop/behaviour/common_io.standin).  Documented for the tests
// in standin/README.md ("Binary data reader, writer and output buffer").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// Readers and writers keep their stream (BaseStream: the .NET stream, or a
// PythonStream over the Python object, held), IsLittleEndian and LeaveOpen.
// A null stream raises System.ArgumentNullException; a ByteOrder other
// than 0 or 1 System.ArgumentOutOfRangeException.
ClrHandle binary_reader_little_endian(const HandleArg* input, std::uint8_t leave_open);
ClrHandle binary_reader_big_endian(const HandleArg* input, std::uint8_t leave_open);
ClrHandle binary_reader_create(std::int32_t byte_order, const HandleArg* input, std::uint8_t leave_open);
ClrHandle binary_writer_little_endian(const HandleArg* output, std::uint8_t leave_open);
ClrHandle binary_writer_big_endian(const HandleArg* output, std::uint8_t leave_open);

// The reads take the value's bytes from the stream in the receiver's
// order; too few left raise System.IO.EndOfStreamException, a disposed
// reader System.ObjectDisposedException.
std::uint8_t binary_read_byte(ClrHandle self);
std::int8_t binary_read_s_byte(ClrHandle self);
std::int16_t binary_read_int16(ClrHandle self);
std::int32_t binary_read_int32(ClrHandle self);
std::int64_t binary_read_int64(ClrHandle self);
std::uint16_t binary_read_u_int16(ClrHandle self);
std::uint32_t binary_read_u_int32(ClrHandle self);
std::uint64_t binary_read_u_int64(ClrHandle self);
float binary_read_single(ClrHandle self);
double binary_read_double(ClrHandle self);

// The writes put the value's bytes in the receiver's order (a Boolean as
// one byte 1 or 0); a disposed writer raises System.ObjectDisposedException.
void binary_write_s_byte(ClrHandle self, std::int8_t value);
void binary_write_boolean(ClrHandle self, std::uint8_t value);
void binary_write_int16(ClrHandle self, std::int16_t value);
void binary_write_int32(ClrHandle self, std::int32_t value);
void binary_write_int64(ClrHandle self, std::int64_t value);
void binary_write_single(ClrHandle self, float value);
void binary_write_double(ClrHandle self, double value);
void binary_write_byte(ClrHandle self, std::uint8_t value);
void binary_write_u_int16(ClrHandle self, std::uint16_t value);
void binary_write_u_int32(ClrHandle self, std::uint32_t value);
void binary_write_u_int64(ClrHandle self, std::uint64_t value);

// BaseStream: a Python stream as itself (kind 2), else the .NET stream.
void binary_base_stream(ClrHandle self, ResultRecord* out);

// OutputBuffer: its bytes, Size their count.  A negative size or offset
// raises System.ArgumentOutOfRangeException; SetValueAt writes 8 bytes of
// a Double, 4 of an Int32 (big-endian when asked) or the array at the
// offset, growing the buffer (a gap reads as zeros; a null array raises
// System.ArgumentNullException); both resets empty it (ResetAndFixSize
// keeps SizeLimit); WriteToStream writes the bytes to the stream.
ClrHandle output_buffer_new(std::int32_t initial_size);
void output_buffer_set_double(ClrHandle self, std::int32_t offset, double value, std::uint8_t big_endian);
void output_buffer_set_int32(ClrHandle self, std::int32_t offset, std::int32_t value, std::uint8_t big_endian);
void output_buffer_set_bytes(ClrHandle self, std::int32_t offset, const BufferSpan* bytes);
void output_buffer_reset_and_grow(ClrHandle self);
void output_buffer_reset_and_fix_size(ClrHandle self, std::int32_t size_limit);
void output_buffer_write_to_stream(ClrHandle self, const HandleArg* stream);
std::int32_t output_buffer_size(ClrHandle self);

}  // namespace standin::behaviour
