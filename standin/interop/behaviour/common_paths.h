// The .NET behaviour of the paths and the binary converter of
// velmora.terrik.common (named by the paths section of
// standin/interop/behaviour/common_common.standin).  Documented for the
// tests in standin/README.md ("Common paths and the binary converter").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// Paths.  A path keeps its Location and Separator ('/'), nothing cut; a
// single-stream path keeps its stream (Stream: the .NET stream, or the
// Python object itself) and an empty Location.  A null path or stream
// raises System.ArgumentNullException.  Open is abstract_path_open.
ClrHandle local_file_path_new(const StrView* path);
ClrHandle single_stream_path_new(const HandleArg* stream);
// True until the path is deleted when it keeps a stream or the file name
// of its Location has an extension.
std::uint8_t common_path_is_file(ClrHandle self);
// Marks the path Deleted; deleting it again raises
// System.IO.FileNotFoundException.
void common_path_delete(ClrHandle self);
// An Enumerable of AbstractPathInternal over the receiver's items, which
// Combine appends to.
void common_path_list_directory(ClrHandle self, ResultRecord* out);
// New paths of the receiver's own .NET type: Location + '/' + the name
// (kept in the receiver's items), the extension replaced, or the new
// Location.
ClrHandle common_path_combine(ClrHandle self, const StrView* name);
ClrHandle common_path_with_extension(ClrHandle self, const StrView* new_extension);
ClrHandle common_path_with_location(ClrHandle self, const StrView* location);
// Opens the path as Open does with read-write access; created is true the
// first time a path object is created or opened this way, false after.
void common_path_create_or_open(ClrHandle path, std::uint8_t created_in, std::uint8_t* created,
                                ResultRecord* out);

// The binary converter.  LittleEndian and BigEndian answer a new converter
// object on every read (IsLittleEndian true or false); the receiver packs
// and reads the value's bytes in its order.  The readers refuse a null
// array (ArgumentNullException), a start index outside it
// (ArgumentOutOfRangeException) and too few bytes after it
// (ArgumentException).  ToSByte reinterprets the byte.
ClrHandle binary_converter_little_endian();
ClrHandle binary_converter_big_endian();
PyObjectRef binary_get_bytes_bool(ClrHandle self, std::uint8_t value);
PyObjectRef binary_get_bytes_int16(ClrHandle self, std::int16_t value);
PyObjectRef binary_get_bytes_int32(ClrHandle self, std::int32_t value);
PyObjectRef binary_get_bytes_int64(ClrHandle self, std::int64_t value);
PyObjectRef binary_get_bytes_char(ClrHandle self, char16_t value);
PyObjectRef binary_get_bytes_uint16(ClrHandle self, std::uint16_t value);
PyObjectRef binary_get_bytes_uint32(ClrHandle self, std::uint32_t value);
PyObjectRef binary_get_bytes_uint64(ClrHandle self, std::uint64_t value);
PyObjectRef binary_get_bytes_single(ClrHandle self, float value);
PyObjectRef binary_get_bytes_double(ClrHandle self, double value);
std::int8_t binary_to_sbyte(ClrHandle self, std::uint8_t value);
std::uint8_t binary_to_boolean(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::int16_t binary_to_int16(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::int32_t binary_to_int32(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::int64_t binary_to_int64(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::uint16_t binary_to_char(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
double binary_to_double(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
float binary_to_single(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::uint16_t binary_to_uint16(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::uint32_t binary_to_uint32(ClrHandle self, const BufferSpan* value, std::int32_t start_index);
std::uint64_t binary_to_uint64(ClrHandle self, const BufferSpan* value, std::int32_t start_index);

}  // namespace standin::behaviour
