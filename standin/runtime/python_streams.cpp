// Python streams seen from .NET: a Velmora.Standin.PythonStream object
// holds a Python binary stream (one reference of its own, released when the
// object goes) and answers the SiApiStream operations by driving that
// stream through the stream entries of the module's static callback table.
// A failure of the Python stream leaves its Python error pending, as every
// .NET failure does.
#include "standin/runtime/python_streams.h"

#include <limits>

namespace standin {

namespace {

// Every operation here funnels through python_stream_call, which picks the callback by operation
// number, casts it to the signature of that operation and hands back its raw result. The
// python_stream_* functions sit on top and turn those raw codes into .NET-style results, raising
// where a code stands for a .NET exception. They take the bare Python object, which
// python_stream_of gets out of a PythonStream made by new_python_stream. The C entries at the end
// wrap the same calls for tests and keep the last result in one shared slot.
constexpr const char* kPythonStream = "Velmora.Standin.PythonStream";

// The static local defines the type on first use, and later calls return the same pointer, so
// python_stream_of can recognise its objects by comparing pointers.
const TypeInfo* python_stream_type() {
    static const TypeInfo* type = define_type(kPythonStream, "System.IO.Stream", {}, false);
    return type;
}

// The stream entry of the static callback table, or null after raising.
template <class Fn>
Fn stream_entry(StaticStreamOp op) {
    // The table is looked up again on each call, so a table registered later is picked up. A
    // missing table, sub-table or entry all raise the same exception.
    const auto* table = static_cast<const StaticCallbackTable*>(callbacks().static_table);
    const StaticCallbackEntry* entries = table ? table->sub_tables[kStaticStreamOps] : nullptr;
    if (!entries || !entries[op]) {
        raise("System.InvalidOperationException", "The static stream callbacks are not set.");
        return nullptr;
    }
    // The entries are untyped, so the caller must name the function type that belongs to `op`;
    // nothing checks the match.
    return reinterpret_cast<Fn>(entries[op]);
}

void raise_closed() { raise("System.ObjectDisposedException", "Cannot access a closed Stream."); }

}  // namespace

ObjectRef new_python_stream(PyObjectRef python_stream) {
    ObjectRef stream = new_object(python_stream_type());
    // The new object is not yet shared, so returning null on failure simply drops it.
    if (!hold_python(stream, python_stream)) {
        raise("System.InvalidOperationException", "The object reference callbacks are not set.");
        return nullptr;
    }
    return stream;
}

// The result is borrowed: no reference is added, so it is good only while the PythonStream or
// another owner keeps the Python object alive.
PyObjectRef python_stream_of(const ObjectRef& object) {
    if (!object || object->type != python_stream_type()) return nullptr;
    // `held` is read directly, which requires the runtime's mutex; it is released on return,
    // before anything calls into Python.
    Lock lock(runtime_mutex());
    return object->held.empty() ? nullptr : object->held.front();
}

std::int64_t python_stream_call(PyObjectRef stream, std::int32_t op, std::int64_t a, std::int64_t b,
                                void* buffer) {
    // Operations are grouped by callback signature, so an operation moved to another group would
    // be called through the wrong function type.
    switch (op) {
    case kStreamOpWrite:
    case kStreamOpReadInto:
        // `a` carries the byte count here and is narrowed to 32 bits.
        if (auto fn = stream_entry<StreamDataFn>(static_cast<StaticStreamOp>(op)))
            return fn(stream, buffer, static_cast<std::int32_t>(a));
        return -1;
    case kStreamOpWriteByte:
        if (auto fn = stream_entry<StreamWriteByteFn>(kStreamOpWriteByte)) return fn(stream, static_cast<std::int32_t>(a));
        return -1;
    case kStreamOpReadByte:
    case kStreamOpFlush:
    case kStreamOpCanRead:
    case kStreamOpCanWrite:
    case kStreamOpCanSeek:
        if (auto fn = stream_entry<StreamNoArgFn>(static_cast<StaticStreamOp>(op))) return fn(stream);
        return -1;
    case kStreamOpSeek:
        if (auto fn = stream_entry<StreamSeekOpFn>(kStreamOpSeek))
            return fn(stream, a, static_cast<std::int32_t>(b));
        return -1;
    case kStreamOpSetLength:
        if (auto fn = stream_entry<StreamSetLengthOpFn>(kStreamOpSetLength)) return fn(stream, a);
        return -1;
    case kStreamOpClose:
        if (auto fn = stream_entry<StreamCloseOpFn>(kStreamOpClose)) fn(stream);
        return 0;
    case kStreamOpTell:
    case kStreamOpLength:
        if (auto fn = stream_entry<StreamTellOpFn>(static_cast<StaticStreamOp>(op))) return fn(stream);
        return -1;
    default:
        raise("System.ArgumentOutOfRangeException", "Unknown stream operation. (Parameter 'op')");
        return -1;
    }
}

// The SiApiStream operations over a Python stream.

std::uint8_t python_stream_can(PyObjectRef stream, std::uint32_t capability) {
    const std::int32_t op = capability == kStreamRead    ? kStreamOpCanRead
                            : capability == kStreamSeek  ? kStreamOpCanSeek
                                                         : kStreamOpCanWrite;
    // Only an answer of exactly 1 counts as yes. A failure (-1) also becomes 0, so the caller sees
    // "cannot" with the error still pending.
    return python_stream_call(stream, op, 0, 0, nullptr) == 1 ? 1 : 0;
}

std::int64_t python_stream_length(PyObjectRef stream) {
    const std::int64_t length = python_stream_call(stream, kStreamOpLength, 0, 0, nullptr);
    // The length entry has its own codes: -3 for a closed stream and -2 for one that cannot seek,
    // each raised here. Other negative results raise nothing more, and all of them reach the
    // caller as -1.
    if (length == -3) raise_closed();
    if (length == -2) raise("System.NotSupportedException", "Stream does not support seeking.");
    return length < 0 ? -1 : length;
}

std::int64_t python_stream_position(PyObjectRef stream) {
    return python_stream_call(stream, kStreamOpTell, 0, 0, nullptr);
}

std::int32_t python_stream_read(PyObjectRef stream, void* data, std::int32_t count) {
    if (count < 0) {
        raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
        return 0;
    }
    const std::int64_t got = python_stream_call(stream, kStreamOpReadInto, count, 0, data);
    // A failure returns 0, the same number as a read that got no bytes; only the pending error
    // tells them apart.
    if (got < 0) return 0;
    if (got > count) {
        raise("System.IO.IOException", "The stream read more bytes than were asked for.");
        return 0;
    }
    return static_cast<std::int32_t>(got);
}

std::int64_t python_stream_seek(PyObjectRef stream, std::int64_t offset, std::int32_t whence) {
    return python_stream_call(stream, kStreamOpSeek, offset, whence, nullptr);
}

std::int64_t python_stream_set_length(PyObjectRef stream, std::int32_t at_position, std::int64_t size) {
    if (at_position) {
        // With `at_position` set, the `size` passed in is ignored and the current position becomes
        // the new length: at position 12, the stream is set to 12 and 12 is returned.
        size = python_stream_call(stream, kStreamOpTell, 0, 0, nullptr);
        if (size < 0) return -1;
    }
    if (python_stream_call(stream, kStreamOpSetLength, size, 0, nullptr) < 0) return -1;
    return size;
}

// Writes everything: a stream that takes part of the bytes is asked again
// for the rest; one that takes none raises IOException.
void python_stream_write(PyObjectRef stream, const void* data, std::int32_t count) {
    if (count < 0) {
        raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(data));
    std::int32_t written = 0;
    // The body runs before the test, so a write of 0 bytes still reaches the Python stream once;
    // its answer of 0 then ends the loop without an exception.
    do {
        // Each round offers only what is left: with `count` 10 and a first answer of 4, the second
        // call gets 6 bytes starting at offset 4.
        const std::int64_t n = python_stream_call(stream, kStreamOpWrite, count - written, 0, bytes + written);
        if (n < 0) return;
        if (n == 0 && count > 0) {
            raise("System.IO.IOException", "The stream accepted no bytes.");
            return;
        }
        // This check keeps `written` from passing `count`, so the next remainder is never negative
        // and the cast below cannot lose bits.
        if (n > count - written) {
            raise("System.IO.IOException", "The stream wrote more bytes than were given.");
            return;
        }
        written += static_cast<std::int32_t>(n);
    } while (written < count);
}

void python_stream_close(PyObjectRef stream) { python_stream_call(stream, kStreamOpClose, 0, 0, nullptr); }

void python_stream_flush(PyObjectRef stream) { python_stream_call(stream, kStreamOpFlush, 0, 0, nullptr); }

}  // namespace standin

using namespace standin;

namespace {
// One slot serves the whole process and each operation overwrites it, so a result has to be read
// before the next operation starts.
std::int64_t last_stream_op_result = 0;
}

extern "C" {

std::int64_t standin_new_python_stream(void* python_stream) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        // A null argument gives 0 without raising, while a failure in new_python_stream gives 0
        // with its exception raised.
        if (!python_stream) return 0;
        ObjectRef stream = new_python_stream(python_stream);
        return stream ? new_handle(stream) : 0;
    });
}

std::int64_t standin_python_stream_op(void* python_stream, std::int32_t op, std::int64_t a, std::int64_t b,
                                      void* buffer) {
    // Clearing the slot first means that code running inside the callback reads -1 and not the
    // result of an earlier operation.
    last_stream_op_result = -1;
    last_stream_op_result =
        shielded(std::int64_t{-1}, [&] { return python_stream_call(python_stream, op, a, b, buffer); });
    return last_stream_op_result;
}

std::int64_t standin_python_stream_op_result(void) { return last_stream_op_result; }

}  // extern "C"
