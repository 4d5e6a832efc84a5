// The stream classes and text readers of velmora.terrik.common.io and
// velmora.terrik.common.formats (common_streams.h).


#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/runtime/python_streams.h"
#include "standin/interop/common_formats_names.h"
#include "standin/interop/common_io_names.h"
#include "standin/interop/common_formats_behaviour.h"
#include "standin/interop/common_io_behaviour.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

constexpr const char* kBomStream = ::standin::names::Common::IO::BomStream;
constexpr const char* kBufferingReadStream = ::standin::names::Common::IO::BufferingReadStream;
constexpr const char* kDelayedReadWriteStream = ::standin::names::Common::Formats::DelayedReadWriteStream;
constexpr const char* kTextIndex = ::standin::names::Common::IO::TextIndex;
constexpr const char* kClosed = "Cannot access a closed Stream.";

// Everything a Python binary stream has left, through its readinto.  False
// with its Python error pending.
bool drain_python(PyObjectRef python, std::vector<std::uint8_t>& out) {
    std::uint8_t chunk[4096];
    for (;;) {
        const std::int64_t got = standin::python_stream_call(python, kStreamOpReadInto, sizeof chunk, 0, chunk);
        if (got < 0) return false;
        if (got == 0) return true;
        if (got > static_cast<std::int64_t>(sizeof chunk)) {
            standin::raise("System.IO.IOException", "The stream read more bytes than were asked for.");
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
}

// What a stream argument has left to read, the stream then at its end.
// False after raising.
bool drain(const HandleArg* stream, std::vector<std::uint8_t>& out) {
    if (stream == nullptr || ((stream->kind == 0 || stream->kind == 1) && stream->value == 0)) {
        interop::raise_null("stream");
        return false;
    }
    if (stream->kind == 2) return drain_python(reinterpret_cast<PyObjectRef>(stream->value), out);
    ObjectRef object = standin::object_of(static_cast<ClrHandle>(stream->value));
    if (!object) {
        standin::raise_invalid_handle(static_cast<ClrHandle>(stream->value));
        return false;
    }
    if (PyObjectRef python = standin::python_stream_of(object)) return drain_python(python, out);
    if (!standin::is_assignable(object->type, standin::find_type("System.IO.Stream"))) {
        standin::raise("System.ArgumentException", "The object is no stream. (Parameter 'stream')");
        return false;
    }
    Lock lock(runtime_mutex());
    if (object->closed || object->disposed) {
        standin::raise("System.ObjectDisposedException", kClosed);
        return false;
    }
    if (!(object->stream_caps & kStreamRead)) {
        standin::raise("System.NotSupportedException", "Stream does not support reading.");
        return false;
    }
    const auto size = static_cast<std::int64_t>(object->bytes.size());
    if (object->position < size) {
        out.insert(out.end(), object->bytes.begin() + object->position, object->bytes.end());
        object->position = size;
    }
    return true;
}

ObjectRef stream_over(const char* type_name, const HandleArg* stream) {
    std::vector<std::uint8_t> bytes;
    if (!drain(stream, bytes)) return nullptr;
    return standin::new_stream(standin::find_type(type_name), std::move(bytes), kStreamRead | kStreamSeek);
}

std::int32_t bom_length(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 3;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return 2;
    return 0;
}

std::int64_t position_of(const ObjectRef& object) {
    std::optional<Value> position = standin::get_property(object, "Position");
    const std::int64_t* value = position ? std::get_if<std::int64_t>(&*position) : nullptr;
    return value ? *value : 0;
}

}  // namespace

// A BomStream or BufferingReadStream over a stream argument: a readable,
// seekable stream of its own .NET type holding what the given stream had
// left to read (a .NET stream from its position, a Python stream through
// its readinto), at position 0.  A BomStream's BomOffset is the length of
// the byte-order mark it starts with (3 for UTF-8, 2 for UTF-16 either way,
// else 0).  A null stream raises System.ArgumentNullException, a closed one
// System.ObjectDisposedException.
ClrHandle bom_stream_new(const HandleArg* stream) {
    ObjectRef created = stream_over(kBomStream, stream);
    if (!created) return 0;
    std::int32_t offset;
    {
        Lock lock(runtime_mutex());
        offset = bom_length(created->bytes);
    }
    standin::set_property(created, "BomOffset", static_cast<std::int64_t>(offset));
    return standin::new_handle(created);
}

ClrHandle buffering_read_stream_new(const HandleArg* stream) {
    ObjectRef created = stream_over(kBufferingReadStream, stream);
    return created ? standin::new_handle(created) : 0;
}

// An empty, seekable DelayedReadWriteStream, readable and writable as the
// FileAccess says (1 read, 2 write, 3 both), keeping Path and Access.  A
// null path raises System.ArgumentNullException.
ClrHandle delayed_read_write_stream_create(ClrHandle path, std::int32_t initial_access) {
    ObjectRef kept = standin::object_of(path);
    if (!kept) {
        if (path == 0) {
            interop::raise_null("path");
        } else {
            standin::raise_invalid_handle(path);
        }
        return 0;
    }
    std::uint32_t caps = kStreamSeek;
    if (initial_access & 1) caps |= kStreamRead;
    if (initial_access & 2) caps |= kStreamWrite;
    ObjectRef created = standin::new_stream(standin::find_type(kDelayedReadWriteStream), {}, caps);
    standin::set_property(created, "Path", kept);
    standin::set_property(created, "Access", static_cast<std::int64_t>(initial_access));
    return standin::new_handle(created);
}

// A TextIndex holds the bytes of its stream (read as above) and the
// BufferSize; ReadLine answers the UTF-8 line from Position up to '\n' (a
// '\r' before it dropped) and moves Position past it, None at the end;
// EndOfStream is Position at or past the end.
ClrHandle text_index_new(const HandleArg* stream, std::int32_t buffer_size) {
    std::vector<std::uint8_t> bytes;
    if (!drain(stream, bytes)) return 0;
    ObjectRef created = standin::new_object(standin::find_type(kTextIndex));
    {
        Lock lock(runtime_mutex());
        created->bytes = std::move(bytes);
    }
    standin::set_property(created, "BufferSize", static_cast<std::int64_t>(buffer_size));
    standin::set_property(created, "Position", std::int64_t{0});
    return standin::new_handle(created);
}

PyObjectRef text_index_read_line(ClrHandle self) {
    ObjectRef index = standin::receiver(self);
    if (!index) return nullptr;
    std::int64_t position = position_of(index);
    std::string line;
    {
        Lock lock(runtime_mutex());
        const auto size = static_cast<std::int64_t>(index->bytes.size());
        if (position < 0 || position >= size) return standin::py_none();
        std::int64_t end = position;
        while (end < size && index->bytes[end] != '\n') ++end;
        line.assign(index->bytes.begin() + position, index->bytes.begin() + end);
        position = end < size ? end + 1 : end;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    standin::set_property(index, "Position", position);
    return standin::build_py_str(standin::from_utf8(line));
}

std::uint8_t text_index_end_of_stream(ClrHandle self) {
    ObjectRef index = standin::receiver(self);
    if (!index) return 0;
    const std::int64_t position = position_of(index);
    Lock lock(runtime_mutex());
    return position >= static_cast<std::int64_t>(index->bytes.size()) ? 1 : 0;
}

// SetSplitSettings keeps the names (an array, a Python list or sequence
// read through the item callbacks; null keeps none) as an XmlName array
// SplitNames; OffsetsPos answers a read-only list of Int64 holding the
// offset of every line start of the kept BomStream's bytes (0, then the
// offset after each '\n' before the end); no stream gives an empty list.
void indexable_stream_reader_set_split_settings(ClrHandle self, const HandleArg* words) {
    ObjectRef reader = standin::receiver(self);
    if (!reader) return;
    std::vector<Value> names;
    if (!C::collection_items(velmora::generic::k7781FAA9, C::CollectionWord::array, words, names)) return;
    standin::set_property(reader, "SplitNames",
                          standin::new_collection(standin::generic_types(velmora::generic::k7781FAA9)->array,
                                                  std::move(names)));
}

void indexable_stream_reader_offsets_pos(ClrHandle self, ResultRecord* out) {
    if (out) *out = {};
    ObjectRef reader = standin::receiver(self);
    if (!reader || !out) return;
    std::vector<Value> offsets;
    std::optional<Value> stream = standin::get_property(reader, "Stream");
    const ObjectRef* kept = stream ? std::get_if<ObjectRef>(&*stream) : nullptr;
    if (kept && *kept) {
        Lock lock(runtime_mutex());
        const std::vector<std::uint8_t>& bytes = (*kept)->bytes;
        if (!bytes.empty()) offsets.emplace_back(std::int64_t{0});
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] == '\n') offsets.emplace_back(static_cast<std::int64_t>(i + 1));
        }
    }
    ObjectRef list = standin::new_collection(
        standin::generic_types(velmora::generic::kE7C32114)->readonly_list_class, std::move(offsets));
    out->kind = 0;
    out->handle = standin::new_handle(list);
    out->type_token = list->type->token;
}

}  // namespace standin::behaviour
