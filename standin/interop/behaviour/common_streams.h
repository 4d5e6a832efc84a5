// The .NET behaviour of the stream classes and text readers of
// velmora.terrik.common.io and velmora.terrik.common.formats (named by the
// streams sections of common_io.standin and common_formats.standin).
// Documented for the tests in standin/README.md ("Common streams and text
// readers").
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::behaviour {

// A BomStream or BufferingReadStream over a stream argument: a readable,
// seekable stream of its own .NET type holding what the given stream had
// left to read (a .NET stream from its position, a Python stream through
// its readinto), at position 0.  A BomStream's BomOffset is the length of
// the byte-order mark it starts with (3 for UTF-8, 2 for UTF-16 either way,
// else 0).  A null stream raises System.ArgumentNullException, a closed one
// System.ObjectDisposedException.
ClrHandle bom_stream_new(const HandleArg* stream);
ClrHandle buffering_read_stream_new(const HandleArg* stream);
// An empty, seekable DelayedReadWriteStream, readable and writable as the
// FileAccess says (1 read, 2 write, 3 both), keeping Path and Access.  A
// null path raises System.ArgumentNullException.
ClrHandle delayed_read_write_stream_create(ClrHandle path, std::int32_t initial_access);

// A TextIndex holds the bytes of its stream (read as above) and the
// BufferSize; ReadLine answers the UTF-8 line from Position up to '\n' (a
// '\r' before it dropped) and moves Position past it, None at the end;
// EndOfStream is Position at or past the end.
ClrHandle text_index_new(const HandleArg* stream, std::int32_t buffer_size);
PyObjectRef text_index_read_line(ClrHandle self);
std::uint8_t text_index_end_of_stream(ClrHandle self);

// SetSplitSettings keeps the names (an array, a Python list or sequence
// read through the item callbacks; null keeps none) as an XmlName array
// SplitNames; OffsetsPos answers a read-only list of Int64 holding the
// offset of every line start of the kept BomStream's bytes (0, then the
// offset after each '\n' before the end); no stream gives an empty list.
void indexable_stream_reader_set_split_settings(ClrHandle self, const HandleArg* words);
void indexable_stream_reader_offsets_pos(ClrHandle self, ResultRecord* out);

}  // namespace standin::behaviour
