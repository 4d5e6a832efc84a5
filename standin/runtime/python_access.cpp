// The .NET side reading Python objects through the module's static callback
// table: containers handed over as HandleArg kinds 2 to 4, the elements of
// those containers as VariantArgs, and a Python object kept beyond a call.
// Also a trampoline through which tests call any entry of the table as the
// .NET side does.  See standin/CONTROL.md, "Static callback table".
//
// An element lent by a list or tuple read (a VariantArg holding the Python
// object) is valid only while its container holds it, and reading it may
// run Python code that empties the container; so the reader takes a
// reference of its own to every lent element before it reads it, and to
// the object of a kept container while it reads that.
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "standin/runtime/python_access.h"
#include "standin/runtime/state.h"

namespace standin {

const void* static_entry(std::int32_t sub_table, std::int32_t index) {
    const auto* table = static_cast<const StaticCallbackTable*>(callbacks().static_table);
    if (!table || sub_table < 0 || sub_table >= kStaticSubTableCount) return nullptr;
    const StaticCallbackEntry* entries = table->sub_tables[sub_table];
    if (!entries || index < 0) return nullptr;
    static constexpr std::int32_t counts[kStaticSubTableCount] = {
        kValueReaderCount,   kValueBuilderCount,    kBufferOpCount, kRuntimeTypeOpCount, kIteratorOpCount,
        kCollectionQueryCount, kListOpCount, kSequenceOpCount, kStreamOpCount};
    if (index >= counts[sub_table]) return nullptr;
    return reinterpret_cast<const void*>(entries[index]);
}

const void* item_callback_entry(int index) {
    const void* const* table = callbacks().generic_table;
    if (!table || index < 0 || index >= kItemCallbackEntries) return nullptr;
    const void* cell = table[index];
    return cell ? *static_cast<void* const*>(cell) : nullptr;
}

bool need_entry(const void* fn, const char* what) {
    if (fn) return true;
    raise("System.NotSupportedException", std::string("The static callback '") + what + "' is not registered.");
    return false;
}

namespace {

std::string hex_of(const std::uint8_t* data, std::size_t length) {
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", data[i]);
        text += digits;
    }
    return text;
}

// The VariantArg kinds whose value is the Python object itself.
bool holds_python_object(const VariantArg& arg) { return arg.kind > 2; }

// Entry 53 of the item callback table reads an element of a Python
// sequence by index into a VariantArg and hands its reference over.
constexpr int kObjectSequenceReader = 53;

bool describe_list(PyObjectRef list, std::string& out, int depth);
bool describe_tuple(PyObjectRef tuple, std::string& out, int depth);
bool describe_sequence(PyObjectRef sequence, std::string& out, int depth);

}  // namespace

// The text of one classified element, read through the value readers as the
// .NET side reads an object-typed element.
bool describe_variant(const VariantArg& arg, std::string& out, int depth) {
    auto* object = reinterpret_cast<PyObjectRef>(static_cast<std::intptr_t>(arg.value));
    char number[64];
    switch (arg.kind) {
    case 0:
        out += "null";
        return true;
    case 1:
    case 2: {
        ObjectRef target = object_of(static_cast<ClrHandle>(arg.value));
        if (!target) {
            raise_invalid_handle(static_cast<ClrHandle>(arg.value));
            return false;
        }
        out += (arg.kind == 1 ? "object:" : "value:") + target->type->name;
        return true;
    }
    case 3: {
        auto read = entry_as<ReadStrViewFn>(kStaticValueReaders, kReadStrView);
        if (!need(read, "ReadStrView")) return false;
        StrView view{-1, 0, nullptr};
        if (!read(object, &view)) return false;
        std::optional<std::u16string> text = str_view_text(view);
        if (!text) {
            raise("System.ArgumentException", "Unreadable string view.");
            return false;
        }
        out += "str:" + to_utf8(*text);
        return true;
    }
    case 4: {
        auto size = entry_as<BufferRecordSizeFn>(kStaticBufferOps, kBufferRecordSize);
        auto clear = entry_as<BufferRecordClearFn>(kStaticBufferOps, kBufferRecordClear);
        auto acquire = entry_as<BufferAcquireFn>(kStaticBufferOps, kBufferAcquire);
        auto release = entry_as<BufferReleaseFn>(kStaticBufferOps, kBufferRelease);
        if (!need(size, "BufferRecordSize") || !need(clear, "BufferRecordClear") ||
            !need(acquire, "BufferAcquire") || !need(release, "BufferRelease"))
            return false;
        std::int32_t record_size = size();
        std::unique_ptr<std::max_align_t[]> record(
            new std::max_align_t[static_cast<std::size_t>(record_size) / sizeof(std::max_align_t) + 1]);
        clear(record.get());
        BufferSpan span{0, -1, nullptr};
        bool ok = acquire(object, record.get(), &span) == 1;
        if (ok) out += "bytes:" + hex_of(static_cast<const std::uint8_t*>(span.data), static_cast<std::size_t>(span.length));
        if (span.acquired == 1) release(record.get());
        return ok;
    }
    case 5: {
        auto read = entry_as<ReadTruthFn>(kStaticValueReaders, kReadTruth);
        if (!need(read, "ReadTruth")) return false;
        out += read(object) ? "bool:True" : "bool:False";
        return true;
    }
    case 6: {
        auto read = entry_as<ReadIntegerFn>(kStaticValueReaders, kReadInteger);
        if (!need(read, "ReadInteger")) return false;
        std::int64_t value = 0;
        std::int32_t width = read(object, &value);
        if (width == 1) {
            std::snprintf(number, sizeof number, "int32:%" PRId32, static_cast<std::int32_t>(value));
        } else if (width == 2) {
            std::snprintf(number, sizeof number, "int64:%" PRId64, value);
        } else if (width == 3) {
            std::snprintf(number, sizeof number, "uint64:%" PRIu64, static_cast<std::uint64_t>(value));
        } else {
            return false;
        }
        out += number;
        return true;
    }
    case 7: {
        auto read = entry_as<ReadDoubleFn>(kStaticValueReaders, kReadDouble);
        if (!need(read, "ReadDouble")) return false;
        double value = 0;
        if (!read(object, &value)) return false;
        std::snprintf(number, sizeof number, "float:%.17g", value);
        out += number;
        return true;
    }
    case 8:
    case 9: {
        auto read = entry_as<ReadDecimalFn>(kStaticValueReaders, arg.kind == 8 ? kReadDecimal : kReadDecimalTuple);
        if (!need(read, "ReadDecimal")) return false;
        DecimalWords words{0, 0, 0, 0};
        if (!read(object, &words)) return false;
        std::snprintf(number, sizeof number, "decimal:%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%08" PRIx32, words.low,
                      words.middle, words.high, words.flags);
        out += number;
        return true;
    }
    case 10:
    case 12: {
        auto read = entry_as<ReadTicksPairFn>(kStaticValueReaders, arg.kind == 10 ? kReadDateTime : kReadTime);
        if (!need(read, "ReadTicksPair")) return false;
        std::int64_t pair[2] = {0, 0};
        std::int32_t result = read(object, pair);
        const char* name = arg.kind == 10 ? (result == 2 ? "datetimeoffset" : "datetime") : "time";
        if (result == 1) {
            std::snprintf(number, sizeof number, "%s:%" PRId64, name, pair[0]);
        } else if (result == 2) {
            std::snprintf(number, sizeof number, "%s:%" PRId64 ",%" PRId64, name, pair[0], pair[1]);
        } else {
            return false;
        }
        out += number;
        return true;
    }
    case 11:
    case 13: {
        auto read = entry_as<ReadTicksFn>(kStaticValueReaders, arg.kind == 11 ? kReadDate : kReadTimeDelta);
        if (!need(read, "ReadTicks")) return false;
        std::int64_t ticks = 0;
        if (!read(object, &ticks)) return false;
        std::snprintf(number, sizeof number, "%s:%" PRId64, arg.kind == 11 ? "date" : "timespan", ticks);
        out += number;
        return true;
    }
    case 14: {
        auto read = entry_as<ReadUuidFn>(kStaticValueReaders, kReadUuid);
        if (!need(read, "ReadUuid")) return false;
        std::uint8_t bytes[16] = {};
        if (!read(object, bytes)) return false;
        out += "guid:" + hex_of(bytes, 16);
        return true;
    }
    case 15:
        return describe_list(object, out, depth + 1);
    case 16:
        return describe_tuple(object, out, depth + 1);
    default:
        raise("System.ArgumentException", "Unknown variant kind " + std::to_string(arg.kind) + ".");
        return false;
    }
}

bool nesting_allowed(int depth) {
    if (depth <= kMaxNesting) return true;
    raise("System.InsufficientExecutionStackException",
          "Insufficient stack to continue executing the program safely: the value is nested more than " +
              std::to_string(kMaxNesting) + " levels deep.");
    return false;
}

bool describe_lent(const VariantArg& arg, std::string& out, int depth) {
    if (!holds_python_object(arg)) return describe_variant(arg, out, depth);
    Held element = Held::take(reinterpret_cast<PyObjectRef>(static_cast<std::intptr_t>(arg.value)));
    return describe_variant(arg, out, depth);
}

std::int32_t copy_text(const std::string& text, char* buffer, std::int32_t capacity) {
    if (buffer && capacity > 0) {
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<std::int32_t>(text.size());
}

namespace {

// A list or tuple read by index through `get`, which lends each element.
template <class Get>
bool describe_indexed(PyObjectRef container, Length32Fn length, Get get, const char* open, std::string& out,
                      int depth) {
    if (!nesting_allowed(depth)) return false;
    std::int32_t count = length(container);
    if (count < 0) return false;
    out += open;
    for (std::int32_t i = 0; i < count; ++i) {
        VariantArg arg{-1, -1};
        if (get(container, i, &arg) != 0) return false;
        if (i) out += ",";
        if (!describe_lent(arg, out, depth)) return false;
    }
    out += "]";
    return true;
}

// A list parameter or element: its length, then each element by index.
bool describe_list(PyObjectRef list, std::string& out, int depth) {
    auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kListLength32);
    auto get = entry_as<ListGetItemFn>(kStaticListOps, kListGetItem);
    if (!need(length, "ListLength32") || !need(get, "ListGetItem")) return false;
    return describe_indexed(list, length, get, "list[", out, depth);
}

// A tuple element: its length, then each element by index.
bool describe_tuple(PyObjectRef tuple, std::string& out, int depth) {
    auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kSequenceLength32);
    auto get = entry_as<SequenceGetItemFn>(kStaticSequenceOps, kSequenceGetItem);
    if (!need(length, "SequenceLength32") || !need(get, "SequenceGetItem")) return false;
    return describe_indexed(tuple, length, get, "seq[", out, depth);
}

// A sized sequence that is not a list: its length, then each element
// through the object-sequence item reader, which hands the element's
// reference over (such a sequence may make its elements on demand).
bool describe_sequence(PyObjectRef sequence, std::string& out, int depth) {
    using Reader = std::int32_t (*)(PyObjectRef, std::int32_t, PyObjectRef*, VariantArg*);
    auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kSequenceLength32);
    auto read = item_callback<Reader>(kObjectSequenceReader);
    if (!need(length, "SequenceLength32") || !need(read, "seq_Object_item_callback")) return false;
    if (!nesting_allowed(depth)) return false;
    std::int32_t count = length(sequence);
    if (count < 0) return false;
    out += "seq[";
    for (std::int32_t i = 0; i < count; ++i) {
        PyObjectRef item = nullptr;
        VariantArg arg{-1, -1};
        std::int32_t status = read(sequence, i, &item, &arg);
        Held element = Held::adopt(status == 0 ? item : nullptr);
        if (status != 0) return false;
        if (i) out += ",";
        if (!describe_variant(arg, out, depth)) return false;
    }
    out += "]";
    return true;
}

// Any iterable: a new iterator, stepped to its end; each item is a new
// reference that .NET releases once it has read it.
bool describe_iteration(PyObjectRef iterable, std::string& out, int depth) {
    auto get_iterator = entry_as<GetIteratorFn>(kStaticCollectionQueries, kGetIterator);
    auto step = entry_as<IteratorStepFn>(kStaticIteratorOps, kIteratorStep);
    if (!need(get_iterator, "GetIterator") || !need(step, "IteratorStep")) return false;
    if (!nesting_allowed(depth)) return false;
    Held iterator = Held::adopt(get_iterator(iterable));
    if (!iterator.get()) return false;
    out += "iter[";
    for (int i = 0;; ++i) {
        PyObjectRef item = nullptr;
        VariantArg arg{-1, -1};
        std::int32_t status = step(iterator.get(), &item, &arg);
        Held element = Held::adopt(status == 0 ? item : nullptr);
        if (status == 1) break;
        if (status != 0) return false;
        if (i) out += ",";
        if (!describe_variant(arg, out, depth)) return false;
    }
    out += "]";
    return true;
}

// A container handed as a HandleArg: kind 2 to a list parameter (list
// reads) or to an enumerable parameter (iteration), kind 3 a sized
// sequence, kind 4 a sized iterable (its length, then iteration).
bool describe_container(std::int32_t kind, PyObjectRef object, bool enumerable, std::string& out) {
    if (!object) {
        raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'source')");
        return false;
    }
    switch (kind) {
    case 2:
        return enumerable ? describe_iteration(object, out, 0) : describe_list(object, out, 0);
    case 3:
        return describe_sequence(object, out, 0);
    case 4: {
        auto length = entry_as<Length32Fn>(kStaticCollectionQueries, kObjectLength32);
        if (!need(length, "ObjectLength32")) return false;
        std::int32_t count = length(object);
        if (count < 0) return false;
        out += "len=" + std::to_string(count) + ":";
        return describe_iteration(object, out, 0);
    }
    default:
        raise("System.ArgumentException", "HandleArg kind " + std::to_string(kind) + " holds no Python object.");
        return false;
    }
}

const TypeInfo* kept_type() {
    return define_type("Velmora.Standin.PythonEnumerable", "", {}, false);
}

// The object a kept-object handle holds, with the kind and mode it came with.
struct KeptInfo {
    std::int32_t kind = 0;
    bool enumerable = false;
};

}  // namespace

}  // namespace standin

using namespace standin;

extern "C" {

STANDIN_API const void* standin_static_table(void) { return callbacks().static_table; }

STANDIN_API std::int64_t standin_call_static(std::int32_t sub_table, std::int32_t index, const std::int64_t* args,
                                             std::int32_t count, std::int32_t result_kind, std::int64_t* result) {
    // Every entry takes at most four integer or pointer arguments, which the
    // calling convention passes in the same registers whatever their width;
    // the result is cut to the entry's width.
    using Any = std::int64_t (*)(std::int64_t, std::int64_t, std::int64_t, std::int64_t);
    if (result) *result = 0;
    return shielded(std::int64_t{0}, [&]() -> std::int64_t {
        auto fn = entry_as<Any>(sub_table, index);
        if (!need(fn, (std::string("#") + std::to_string(sub_table) + "." + std::to_string(index)).c_str())) return 0;
        std::int64_t a[4] = {0, 0, 0, 0};
        for (std::int32_t i = 0; args && i < count && i < 4; ++i) a[i] = args[i];
        std::int64_t raw = fn(a[0], a[1], a[2], a[3]);
        std::int64_t value = 0;
        switch (result_kind) {
        case 0:  // void
            break;
        case 1:  // one byte
            value = static_cast<std::uint8_t>(raw);
            break;
        case 2:  // int32
            value = static_cast<std::int32_t>(raw);
            break;
        default:  // int64 or pointer
            value = raw;
            break;
        }
        if (result) *result = value;
        return value;
    });
}

STANDIN_API PyObjectRef standin_call_static_double(std::int32_t sub_table, std::int32_t index, double value) {
    return shielded(PyObjectRef{nullptr}, [&]() -> PyObjectRef {
        auto fn = entry_as<PyObjectRef (*)(double)>(sub_table, index);
        if (!need(fn, "double entry")) return nullptr;
        return fn(value);
    });
}

STANDIN_API PyObjectRef standin_take_object(std::int64_t address) {
    return reinterpret_cast<PyObjectRef>(static_cast<std::intptr_t>(address));
}

STANDIN_API std::int32_t standin_read_python(std::int32_t kind, PyObjectRef object, std::int32_t enumerable,
                                             char* buffer, std::int32_t capacity) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        std::string text;
        if (!describe_container(kind, object, enumerable != 0, text)) return -1;
        return copy_text(text, buffer, capacity);
    });
}

STANDIN_API std::int32_t standin_describe_variant(std::int32_t kind, std::int64_t value, char* buffer,
                                                  std::int32_t capacity) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        std::string text;
        VariantArg arg{kind, value};
        if (!describe_variant(arg, text, 0)) return -1;
        return copy_text(text, buffer, capacity);
    });
}

STANDIN_API std::int64_t standin_keep_python(std::int32_t kind, PyObjectRef object, std::int32_t enumerable) {
    return shielded(std::int64_t{0}, [&]() -> std::int64_t {
        if (!object) {
            raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'source')");
            return 0;
        }
        ObjectRef holder = new_object(kept_type());
        if (!hold_python(holder, object)) {
            raise("System.InvalidOperationException", "The object reference callbacks are not set.");
            return 0;
        }
        {
            Lock lock(runtime_mutex());
            holder->properties["kind"] = static_cast<std::int64_t>(kind);
            holder->properties["enumerable"] = enumerable != 0;
        }
        return new_handle(holder);
    });
}

STANDIN_API std::int32_t standin_read_kept(std::int64_t handle, char* buffer, std::int32_t capacity) {
    return shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        ObjectRef holder = receiver(handle);
        if (!holder) return -1;
        if (holder->type != kept_type()) {
            raise("System.InvalidCastException", "The object holds no Python object.");
            return -1;
        }
        KeptInfo info;
        PyObjectRef kept = nullptr;
        {
            Lock lock(runtime_mutex());
            if (!holder->held.empty()) kept = holder->held.front();
            if (auto* kind = std::get_if<std::int64_t>(&holder->properties["kind"]))
                info.kind = static_cast<std::int32_t>(*kind);
            if (auto* flag = std::get_if<bool>(&holder->properties["enumerable"])) info.enumerable = *flag;
        }
        // The reading runs Python code, which may release the handle and so
        // the holder's reference: the object is read under a reference of
        // its own.
        Held object = Held::take(kept);
        std::string text;
        if (!describe_container(info.kind, object.get(), info.enumerable, text)) return -1;
        return copy_text(text, buffer, capacity);
    });
}

}  // extern "C"
