// The paths and the binary converter of velmora.terrik.common on the .NET
// side (common_paths.h).

#include "generic/generic_catalogue.h"
#include "standin/interop/behaviour/root_datasets.h"
#include "standin/interop/class_support.h"
#include "standin/interop/common_common_names.h"
#include "standin/interop/common_common_behaviour.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace standin::behaviour {

namespace {

constexpr const char* kLocalFilePath = ::standin::names::Common::LocalFilePath;
constexpr const char* kSingleStreamPath = ::standin::names::Common::SingleStreamPath;
constexpr const char* kBinaryConverter = ::standin::names::Common::BinaryConverter;

bool flag(const ObjectRef& object, const char* name) {
    std::optional<Value> value = standin::get_property(object, name);
    const bool* set = value ? std::get_if<bool>(&*value) : nullptr;
    return set && *set;
}

std::u16string location_of_path(const ObjectRef& path) {
    std::optional<Value> value = standin::get_property(path, "Location");
    const std::u16string* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
    return text ? *text : std::u16string();
}

// ---------------------------------------------------------------------------
// The binary converter

ClrHandle new_converter(bool little_endian) {
    ObjectRef converter = standin::new_object(standin::find_type(kBinaryConverter));
    standin::set_property(converter, "IsLittleEndian", little_endian);
    return standin::new_handle(converter);
}

// The receiver's byte order, or nullopt after raising for a dead receiver.
std::optional<bool> little_endian_of(ClrHandle self) {
    ObjectRef converter = standin::receiver(self);
    if (!converter) return std::nullopt;
    return flag(converter, "IsLittleEndian");
}

template <typename T>
PyObjectRef pack(ClrHandle self, T value) {
    std::optional<bool> little = little_endian_of(self);
    if (!little) return nullptr;
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // The stand-in runs on little-endian machines only.
    if (!*little) std::reverse(bytes, bytes + sizeof(T));
    return standin::build_py_bytes(bytes, static_cast<std::int32_t>(sizeof(T)));
}

template <typename T>
T unpack(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    std::optional<bool> little = little_endian_of(self);
    if (!little) return T{};
    if (value == nullptr || value->length < 0) {
        interop::raise_null("value");
        return T{};
    }
    if (start_index < 0 || start_index >= value->length) {
        standin::raise("System.ArgumentOutOfRangeException",
                       "Index was out of range. Must be non-negative and less than the size of the "
                       "collection. (Parameter 'startIndex')");
        return T{};
    }
    if (static_cast<std::size_t>(value->length - start_index) < sizeof(T)) {
        standin::raise("System.ArgumentException",
                       "Destination array is not long enough to copy all the items in the collection. "
                       "Check array index and length. (Parameter 'value')");
        return T{};
    }
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, static_cast<const std::uint8_t*>(value->data) + start_index, sizeof(T));
    if (!*little) std::reverse(bytes, bytes + sizeof(T));
    T result;
    std::memcpy(&result, bytes, sizeof(T));
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths

// Paths.  A path keeps its Location and Separator ('/'), nothing cut; a
// single-stream path keeps its stream (Stream: the .NET stream, or the
// Python object itself) and an empty Location.  A null path or stream
// raises System.ArgumentNullException.  Open is abstract_path_open.
ClrHandle local_file_path_new(const StrView* path) {
    std::optional<std::u16string> text = standin::str_view_text(path);
    if (!text) {
        interop::raise_null("path");
        return 0;
    }
    return standin::new_handle(new_path_of(kLocalFilePath, *text));
}

ClrHandle single_stream_path_new(const HandleArg* stream) { return stream_path_of(kSingleStreamPath, stream); }

// True until the path is deleted when it keeps a stream or the file name
// of its Location has an extension.
std::uint8_t common_path_is_file(ClrHandle self) {
    ObjectRef path = standin::receiver(self);
    if (!path || flag(path, "Deleted")) return 0;
    if (standin::get_property(path, "Stream")) return 1;
    const std::u16string location = location_of_path(path);
    const std::size_t slash = location.rfind(u'/');
    const std::size_t dot = location.rfind(u'.');
    return dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash + 1) ? 1 : 0;
}

// Marks the path Deleted; deleting it again raises
// System.IO.FileNotFoundException.
void common_path_delete(ClrHandle self) {
    ObjectRef path = standin::receiver(self);
    if (!path) return;
    if (flag(path, "Deleted")) {
        standin::raise("System.IO.FileNotFoundException",
                       "Could not find file '" + standin::to_utf8(location_of_path(path)) + "'.");
        return;
    }
    standin::set_property(path, "Deleted", true);
}

// An Enumerable of AbstractPathInternal over the receiver's items, which
// Combine appends to.
void common_path_list_directory(ClrHandle self, ResultRecord* out) {
    path_list_directory_of(velmora::generic::kD28DD3C5, self, out);
}

// New paths of the receiver's own .NET type: Location + '/' + the name
// (kept in the receiver's items), the extension replaced, or the new
// Location.
ClrHandle common_path_combine(ClrHandle self, const StrView* name) {
    return path_combine_of(nullptr, self, name, "path");
}

ClrHandle common_path_with_extension(ClrHandle self, const StrView* new_extension) {
    return path_with_extension_of(nullptr, self, new_extension);
}

ClrHandle common_path_with_location(ClrHandle self, const StrView* location) {
    ObjectRef path = standin::receiver(self);
    if (!path) return 0;
    std::optional<std::u16string> text = standin::str_view_text(location);
    if (!text) {
        interop::raise_null("path");
        return 0;
    }
    return standin::new_handle(new_path_of(path->type->name.c_str(), *text));
}

// Opens the path as Open does with read-write access; created is true the
// first time a path object is created or opened this way, false after.
void common_path_create_or_open(ClrHandle path, std::uint8_t, std::uint8_t* created, ResultRecord* out) {
    if (out) *out = {};
    if (path == 0) {
        interop::raise_null("path");
        return;
    }
    ObjectRef object = standin::receiver(path);
    if (!object || !created || !out) return;
    const bool first = !flag(object, "Created");
    abstract_path_open(path, 3, out);
    standin::set_property(object, "Created", true);
    standin::set_property(object, "Deleted", false);
    *created = first ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The binary converter

// The binary converter.  LittleEndian and BigEndian answer a new converter
// object on every read (IsLittleEndian true or false); the receiver packs
// and reads the value's bytes in its order.  The readers refuse a null
// array (ArgumentNullException), a start index outside it
// (ArgumentOutOfRangeException) and too few bytes after it
// (ArgumentException).  ToSByte reinterprets the byte.
ClrHandle binary_converter_little_endian() { return new_converter(true); }
ClrHandle binary_converter_big_endian() { return new_converter(false); }

PyObjectRef binary_get_bytes_bool(ClrHandle self, std::uint8_t value) {
    return pack<std::uint8_t>(self, value != 0 ? 1 : 0);
}
PyObjectRef binary_get_bytes_int16(ClrHandle self, std::int16_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_int32(ClrHandle self, std::int32_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_int64(ClrHandle self, std::int64_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_char(ClrHandle self, char16_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_uint16(ClrHandle self, std::uint16_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_uint32(ClrHandle self, std::uint32_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_uint64(ClrHandle self, std::uint64_t value) { return pack(self, value); }
PyObjectRef binary_get_bytes_single(ClrHandle self, float value) { return pack(self, value); }
PyObjectRef binary_get_bytes_double(ClrHandle self, double value) { return pack(self, value); }

std::int8_t binary_to_sbyte(ClrHandle self, std::uint8_t value) {
    if (!little_endian_of(self)) return 0;
    return static_cast<std::int8_t>(value);
}

std::uint8_t binary_to_boolean(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::uint8_t>(self, value, start_index) != 0 ? 1 : 0;
}
std::int16_t binary_to_int16(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::int16_t>(self, value, start_index);
}
std::int32_t binary_to_int32(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::int32_t>(self, value, start_index);
}
std::int64_t binary_to_int64(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::int64_t>(self, value, start_index);
}
std::uint16_t binary_to_char(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::uint16_t>(self, value, start_index);
}
double binary_to_double(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<double>(self, value, start_index);
}
float binary_to_single(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<float>(self, value, start_index);
}
std::uint16_t binary_to_uint16(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::uint16_t>(self, value, start_index);
}
std::uint32_t binary_to_uint32(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::uint32_t>(self, value, start_index);
}
std::uint64_t binary_to_uint64(ClrHandle self, const BufferSpan* value, std::int32_t start_index) {
    return unpack<std::uint64_t>(self, value, start_index);
}

}  // namespace standin::behaviour
