// The binary data reader and writer and the output buffer of
// velmora.terrik.common.io on the .NET side (common_binary.h).

#include "standin/interop/class_support.h"
#include "standin/runtime/python_streams.h"
#include "standin/interop/common_io_names.h"
#include "standin/interop/common_io_behaviour.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The assembly's own delegate lookup (registry.cpp).
extern "C" void* standin_assembly_lookup(const char* type_name, const char* method, std::int32_t* type_known);

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

constexpr const char* kReader = ::standin::names::Common::IO::BinaryDataReader;
constexpr const char* kWriter = ::standin::names::Common::IO::BinaryDataWriter;
constexpr const char* kOutputBuffer = ::standin::names::Common::IO::OutputBuffer;
constexpr const char* kStreamTable = "Velmora.Plexor.Interop.SiApiStream";
// The most bytes an output buffer of the stand-in holds.
constexpr std::size_t kMaxBufferBytes = std::size_t{1} << 24;

using StreamReadFn = std::int32_t (*)(ClrHandle self, void* data, std::int32_t count);
using StreamWriteFn = void (*)(ClrHandle self, const void* data, std::int32_t count);

// ---------------------------------------------------------------------------
// Streams: a Python stream through its stream entries, a .NET stream
// through the stream table's own delegates (over a handle of the call's
// length), so that both behave as everywhere else.

template <class Fn>
Fn stream_delegate(const char* method) {
    auto fn = reinterpret_cast<Fn>(standin_assembly_lookup(kStreamTable, method, nullptr));
    if (!fn) standin::raise("System.InvalidOperationException", "The stream table is not in the assembly.");
    return fn;
}

// The stream of a stream argument: a PythonStream holding the Python
// object, or the handle's object; null after raising.
ObjectRef stream_argument(const HandleArg* arg, const char* parameter) {
    if (arg == nullptr || ((arg->kind == 0 || arg->kind == 1) && arg->value == 0)) {
        interop::raise_null(parameter);
        return nullptr;
    }
    if (arg->kind == 2) return standin::new_python_stream(reinterpret_cast<PyObjectRef>(arg->value));
    if (arg->kind != 0 && arg->kind != 1) {
        standin::raise("System.ArgumentException", "The argument is no stream. (Parameter '" + std::string(parameter) + "')");
        return nullptr;
    }
    ObjectRef object = standin::object_of(static_cast<ClrHandle>(arg->value));
    if (!object) standin::raise_invalid_handle(static_cast<ClrHandle>(arg->value));
    return object;
}

// Some bytes, at most `count`: the count read (0 at the end), -1 after a
// failure (raised, or the Python stream's error pending).
std::int64_t read_some(const ObjectRef& stream, std::uint8_t* data, std::int32_t count) {
    if (PyObjectRef python = standin::python_stream_of(stream)) {
        const std::int64_t got = standin::python_stream_call(python, kStreamOpReadInto, count, 0, data);
        if (got < 0) return -1;
        if (got > count) {
            standin::raise("System.IO.IOException", "The stream read more bytes than were asked for.");
            return -1;
        }
        return got;
    }
    auto read = stream_delegate<StreamReadFn>("Read");
    if (!read) return -1;
    const ClrHandle handle = standin::new_handle(stream);
    standin::clear_last_exception();
    const std::int32_t got = read(handle, data, count);
    const bool failed = standin::last_exception().any;
    standin::release_handle(handle);
    return failed ? -1 : got;
}

// Exactly `count` bytes; false after a failure.
bool read_exact(const ObjectRef& stream, std::uint8_t* data, std::int32_t count) {
    std::int32_t done = 0;
    while (done < count) {
        const std::int64_t got = read_some(stream, data + done, count - done);
        if (got < 0) return false;
        if (got == 0) {
            standin::raise("System.IO.EndOfStreamException", "Unable to read beyond the end of the stream.");
            return false;
        }
        done += static_cast<std::int32_t>(got);
    }
    return true;
}

void write_all(const ObjectRef& stream, const void* data, std::int32_t count) {
    if (PyObjectRef python = standin::python_stream_of(stream)) return standin::python_stream_write(python, data, count);
    auto write = stream_delegate<StreamWriteFn>("Write");
    if (!write) return;
    const ClrHandle handle = standin::new_handle(stream);
    write(handle, data, count);
    standin::release_handle(handle);
}

// ---------------------------------------------------------------------------
// Byte order

template <class U>
void put_bits(std::uint8_t* out, U bits, bool little) {
    for (std::size_t i = 0; i < sizeof(U); ++i)
        out[little ? i : sizeof(U) - 1 - i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(bits) >> (8 * i));
}

template <class U>
U get_bits(const std::uint8_t* in, bool little) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        bits |= static_cast<std::uint64_t>(in[little ? i : sizeof(U) - 1 - i]) << (8 * i);
    return static_cast<U>(bits);
}

template <class U, class T>
U bits_of(T value) {
    static_assert(sizeof(U) == sizeof(T));
    U bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// ---------------------------------------------------------------------------
// Readers and writers

ClrHandle new_endpoint(const char* type_name, const HandleArg* stream, const char* parameter, bool little,
                       std::uint8_t leave_open) {
    ObjectRef base = stream_argument(stream, parameter);
    if (!base) return 0;
    return C::construct(type_name, {{"BaseStream", Value(base)}, {"IsLittleEndian", little}, {"LeaveOpen", leave_open != 0}});
}

struct Endpoint {
    ObjectRef stream;
    bool little = true;
};

// The stream and order of a live, undisposed reader or writer; false after
// raising.
bool endpoint_of(ClrHandle self, Endpoint& out) {
    ObjectRef object = standin::receiver(self);
    if (!object) return false;
    bool disposed;
    {
        Lock lock(standin::runtime_mutex());
        disposed = object->disposed;
    }
    if (disposed) {
        standin::raise("System.ObjectDisposedException", "Cannot access a closed file.");
        return false;
    }
    std::optional<Value> stream = standin::get_property(object, "BaseStream");
    if (!stream || !std::holds_alternative<ObjectRef>(*stream) || !std::get<ObjectRef>(*stream)) {
        standin::raise("System.InvalidOperationException", "The object has no stream.");
        return false;
    }
    out.stream = std::get<ObjectRef>(*stream);
    out.little = C::bool_of(standin::get_property(object, "IsLittleEndian")) != 0;
    return true;
}

template <class U>
U read_bits(ClrHandle self) {
    Endpoint endpoint;
    if (!endpoint_of(self, endpoint)) return 0;
    std::uint8_t bytes[sizeof(U)];
    if (!read_exact(endpoint.stream, bytes, sizeof(U))) return 0;
    return get_bits<U>(bytes, endpoint.little);
}

template <class U>
void write_bits(ClrHandle self, U bits) {
    Endpoint endpoint;
    if (!endpoint_of(self, endpoint)) return;
    std::uint8_t bytes[sizeof(U)];
    put_bits<U>(bytes, bits, endpoint.little);
    write_all(endpoint.stream, bytes, sizeof(U));
}

// ---------------------------------------------------------------------------
// Output buffer

bool non_negative(std::int32_t value, const char* parameter) {
    if (value >= 0) return true;
    standin::raise("System.ArgumentOutOfRangeException",
                   "Non-negative number required. (Parameter '" + std::string(parameter) + "')");
    return false;
}

void put_at(ClrHandle self, std::int32_t offset, const void* data, std::size_t count) {
    ObjectRef buffer = standin::receiver(self);
    if (!buffer || !non_negative(offset, "offset")) return;
    const std::size_t end = static_cast<std::size_t>(offset) + count;
    if (end > kMaxBufferBytes) {
        standin::raise("System.OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
        return;
    }
    Lock lock(standin::runtime_mutex());
    if (buffer->bytes.size() < end) buffer->bytes.resize(end);  // a gap reads as zeros
    if (count > 0) std::memcpy(buffer->bytes.data() + offset, data, count);
}

template <class U>
void put_value_at(ClrHandle self, std::int32_t offset, U bits, std::uint8_t big_endian) {
    std::uint8_t bytes[sizeof(U)];
    put_bits<U>(bytes, bits, big_endian == 0);
    put_at(self, offset, bytes, sizeof bytes);
}

void reset(ClrHandle self) {
    ObjectRef buffer = standin::receiver(self);
    if (!buffer) return;
    Lock lock(standin::runtime_mutex());
    buffer->bytes.clear();
}

}  // namespace

// Readers and writers keep their stream (BaseStream: the .NET stream, or a
// PythonStream over the Python object, held), IsLittleEndian and LeaveOpen.
// A null stream raises System.ArgumentNullException; a ByteOrder other
// than 0 or 1 System.ArgumentOutOfRangeException.
ClrHandle binary_reader_little_endian(const HandleArg* input, std::uint8_t leave_open) {
    return new_endpoint(kReader, input, "input", true, leave_open);
}
ClrHandle binary_reader_big_endian(const HandleArg* input, std::uint8_t leave_open) {
    return new_endpoint(kReader, input, "input", false, leave_open);
}
ClrHandle binary_reader_create(std::int32_t byte_order, const HandleArg* input, std::uint8_t leave_open) {
    if (byte_order != 0 && byte_order != 1) {
        standin::raise("System.ArgumentOutOfRangeException",
                       "Unknown byte order " + std::to_string(byte_order) + ". (Parameter 'byteOrder')");
        return 0;
    }
    return new_endpoint(kReader, input, "input", byte_order == 0, leave_open);
}
ClrHandle binary_writer_little_endian(const HandleArg* output, std::uint8_t leave_open) {
    return new_endpoint(kWriter, output, "output", true, leave_open);
}
ClrHandle binary_writer_big_endian(const HandleArg* output, std::uint8_t leave_open) {
    return new_endpoint(kWriter, output, "output", false, leave_open);
}

// The reads take the value's bytes from the stream in the receiver's
// order; too few left raise System.IO.EndOfStreamException, a disposed
// reader System.ObjectDisposedException.
std::uint8_t binary_read_byte(ClrHandle self) { return read_bits<std::uint8_t>(self); }
std::int8_t binary_read_s_byte(ClrHandle self) { return static_cast<std::int8_t>(read_bits<std::uint8_t>(self)); }
std::int16_t binary_read_int16(ClrHandle self) { return static_cast<std::int16_t>(read_bits<std::uint16_t>(self)); }
std::int32_t binary_read_int32(ClrHandle self) { return static_cast<std::int32_t>(read_bits<std::uint32_t>(self)); }
std::int64_t binary_read_int64(ClrHandle self) { return static_cast<std::int64_t>(read_bits<std::uint64_t>(self)); }
std::uint16_t binary_read_u_int16(ClrHandle self) { return read_bits<std::uint16_t>(self); }
std::uint32_t binary_read_u_int32(ClrHandle self) { return read_bits<std::uint32_t>(self); }
std::uint64_t binary_read_u_int64(ClrHandle self) { return read_bits<std::uint64_t>(self); }
float binary_read_single(ClrHandle self) { return bits_of<float>(read_bits<std::uint32_t>(self)); }
double binary_read_double(ClrHandle self) { return bits_of<double>(read_bits<std::uint64_t>(self)); }

// The writes put the value's bytes in the receiver's order (a Boolean as
// one byte 1 or 0); a disposed writer raises System.ObjectDisposedException.
void binary_write_s_byte(ClrHandle self, std::int8_t value) { write_bits(self, static_cast<std::uint8_t>(value)); }
void binary_write_boolean(ClrHandle self, std::uint8_t value) { write_bits(self, static_cast<std::uint8_t>(value ? 1 : 0)); }
void binary_write_int16(ClrHandle self, std::int16_t value) { write_bits(self, static_cast<std::uint16_t>(value)); }
void binary_write_int32(ClrHandle self, std::int32_t value) { write_bits(self, static_cast<std::uint32_t>(value)); }
void binary_write_int64(ClrHandle self, std::int64_t value) { write_bits(self, static_cast<std::uint64_t>(value)); }
void binary_write_single(ClrHandle self, float value) { write_bits(self, bits_of<std::uint32_t>(value)); }
void binary_write_double(ClrHandle self, double value) { write_bits(self, bits_of<std::uint64_t>(value)); }
void binary_write_byte(ClrHandle self, std::uint8_t value) { write_bits(self, value); }
void binary_write_u_int16(ClrHandle self, std::uint16_t value) { write_bits(self, value); }
void binary_write_u_int32(ClrHandle self, std::uint32_t value) { write_bits(self, value); }
void binary_write_u_int64(ClrHandle self, std::uint64_t value) { write_bits(self, value); }

// BaseStream: a Python stream as itself (kind 2), else the .NET stream.
void binary_base_stream(ClrHandle self, ResultRecord* out) {
    if (out) *out = {};
    ObjectRef object = standin::receiver(self);
    if (!object || !out) return;
    // Lent: the reader keeps the Python stream.
    C::fill_stream(standin::get_property(object, "BaseStream"), out);
}

// OutputBuffer: its bytes, Size their count.  A negative size or offset
// raises System.ArgumentOutOfRangeException; SetValueAt writes 8 bytes of
// a Double, 4 of an Int32 (big-endian when asked) or the array at the
// offset, growing the buffer (a gap reads as zeros; a null array raises
// System.ArgumentNullException); both resets empty it (ResetAndFixSize
// keeps SizeLimit); WriteToStream writes the bytes to the stream.
ClrHandle output_buffer_new(std::int32_t initial_size) {
    if (!non_negative(initial_size, "initialSize")) return 0;
    return C::construct(kOutputBuffer, {{"InitialSize", static_cast<std::int64_t>(initial_size)}});
}

void output_buffer_set_double(ClrHandle self, std::int32_t offset, double value, std::uint8_t big_endian) {
    put_value_at(self, offset, bits_of<std::uint64_t>(value), big_endian);
}

void output_buffer_set_int32(ClrHandle self, std::int32_t offset, std::int32_t value, std::uint8_t big_endian) {
    put_value_at(self, offset, static_cast<std::uint32_t>(value), big_endian);
}

void output_buffer_set_bytes(ClrHandle self, std::int32_t offset, const BufferSpan* bytes) {
    if (!C::live_receiver(self)) return;
    if (bytes == nullptr || bytes->length < 0 || (bytes->length > 0 && bytes->data == nullptr)) {
        interop::raise_null("bytes");
        return;
    }
    put_at(self, offset, bytes->data, static_cast<std::size_t>(bytes->length));
}

void output_buffer_reset_and_grow(ClrHandle self) { reset(self); }

void output_buffer_reset_and_fix_size(ClrHandle self, std::int32_t size_limit) {
    if (!C::live_receiver(self) || !non_negative(size_limit, "sizeLimit")) return;
    reset(self);
    C::write(self, "SizeLimit", static_cast<std::int64_t>(size_limit));
}

void output_buffer_write_to_stream(ClrHandle self, const HandleArg* stream) {
    ObjectRef buffer = standin::receiver(self);
    if (!buffer) return;
    ObjectRef target = stream_argument(stream, "stream");
    if (!target) return;
    std::vector<std::uint8_t> bytes;
    {
        Lock lock(standin::runtime_mutex());
        bytes = buffer->bytes;
    }
    write_all(target, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::int32_t output_buffer_size(ClrHandle self) {
    ObjectRef buffer = standin::receiver(self);
    if (!buffer) return 0;
    Lock lock(standin::runtime_mutex());
    return static_cast<std::int32_t>(buffer->bytes.size());
}

}  // namespace standin::behaviour
