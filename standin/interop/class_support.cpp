// The .NET side of the generated class delegates (class_support.h).
#include "standin/interop/class_support.h"

#include "standin/runtime/python_streams.h"

#include <cstring>

namespace standin::interop {

// Carries out the operations behind the class delegates: type tests and casts, property and item
// access, and conversion between argument structures, Value and result structures. Incoming
// handles are resolved to an ObjectRef, the work is done on that, and objects leave again through
// new_handle. Failures are raised as .NET exceptions through standin::raise, and functions with a
// status result report them there too. Python containers can be read ahead into a CallReads, a
// per-thread chain of open calls that later conversions search before reading a container
// themselves.
void raise_cast(const TypeInfo* from, const char* to) {
    standin::raise("System.InvalidCastException",
                   "Unable to cast object of type '" + from->name + "' to type '" + to + "'.");
}

void raise_null(const char* parameter) {
    standin::raise("System.ArgumentNullException",
                   std::string("Value cannot be null. (Parameter '") + parameter + "')");
}

namespace {

const TypeInfo* type_named(const char* name) { return standin::find_type(name); }

}  // namespace

// Returns 1 on success and 0 once an exception has been raised.
std::int32_t type_of(const char* target, ClrHandle* out) {
    if (!out) return raise_null("type"), 0;
    *out = standin::new_handle(standin::type_object(type_named(target)));
    return 1;
}

// Returns 1 when the operand is null or the cast yields the same object, 2 when it yields a
// different one, 0 when the operand does not fit, and -1 after raising. With strict set, a failed
// cast raises and does not return 0. An operand of a kind other than 0 or 1 gives 0 in both modes.
std::int32_t cast(const char* target, const HandleArg* operand, ClrHandle* out, bool strict) {
    if (!out) return raise_null("result"), -1;
    *out = 0;
    if (!operand) return raise_null("operand"), -1;
    if (operand->kind != 0 && operand->kind != 1) return 0;
    auto handle = static_cast<ClrHandle>(operand->value);
    // Null casts to any type: success, with the result left at 0.
    if (handle == 0) return 1;
    ObjectRef object = standin::object_of(handle);
    if (!object) {
        standin::raise_invalid_handle(handle);
        return -1;
    }
    ObjectRef converted = standin::cast_object(object, type_named(target));
    if (!converted) {
        if (!strict) return 0;
        raise_cast(object->type, target);
        return -1;
    }
    *out = standin::new_handle(converted);
    // The comparison is of object identity, so the caller can tell whether the new handle refers
    // to the object it passed in.
    return converted == object ? 1 : 2;
}

// Null is assignable to nothing here, although cast accepts it, much as the C# operators "is" and
// "as" treat null. A 0 may also mean that an exception was raised.
std::uint8_t assignable(const char* target, const HandleArg* operand) {
    if (!operand) return raise_null("operand"), 0;
    if (operand->kind != 0 && operand->kind != 1) return 0;
    auto handle = static_cast<ClrHandle>(operand->value);
    if (handle == 0) return 0;
    ObjectRef object = standin::object_of(handle);
    if (!object) return standin::raise_invalid_handle(handle), 0;
    return standin::is_assignable(object->type, type_named(target)) ? 1 : 0;
}

// Works like a strict cast on a plain handle, but the result only tells success (1) from a raised
// exception (0). A null handle succeeds with a null result.
std::int32_t reinterpret(const char* target, ClrHandle object_handle, ClrHandle* out) {
    if (!out) return raise_null("result"), 0;
    *out = 0;
    if (object_handle == 0) return 1;
    ObjectRef object = standin::object_of(object_handle);
    if (!object) return standin::raise_invalid_handle(object_handle), 0;
    ObjectRef converted = standin::cast_object(object, type_named(target));
    if (!converted) return raise_cast(object->type, target), 0;
    *out = standin::new_handle(converted);
    return 1;
}

namespace classes {

ClrHandle construct(const char* dotnet, Bag properties) {
    const TypeInfo* type = type_named(dotnet);
    if (type == nullptr) {
        standin::raise("System.TypeLoadException", std::string("Could not load type '") + dotnet + "'.");
        return 0;
    }
    ObjectRef object = standin::new_object(type);
    // The properties are set in the order given and before a handle exists, so no caller can reach
    // the object half filled through its handle.
    for (const auto& [name, value] : properties) standin::set_property(object, name, value);
    return standin::new_handle(object);
}

ClrHandle new_object_handle(const char* dotnet) { return construct(dotnet, {}); }

bool live_receiver(ClrHandle self) { return standin::receiver(self) != nullptr; }

std::optional<Value> read(ClrHandle self, const char* name) {
    ObjectRef object = standin::receiver(self);
    if (!object) return std::nullopt;
    return standin::get_property(object, name);
}

// Without a receiver the value is dropped and nothing is reported to the caller through a result.
void write(ClrHandle self, const char* name, Value value) {
    ObjectRef object = standin::receiver(self);
    if (object) standin::set_property(object, name, std::move(value));
}

// The result is cleared first, so a null object leaves a zero handle and a zero token.
void fill_interface(const ObjectRef& object, InterfaceResult* out) {
    if (!out) return;
    *out = {};
    if (!object) return;
    // An interface-typed result hands out a reference: value types boxed.
    ObjectRef reference = object->type->is_value_type && !object->boxed ? standin::box_value(*object) : object;
    out->handle = standin::new_handle(reference);
    // The token is that of the object's own type, not of the interface the member was declared
    // with.
    out->type_token = reference->type->token;
}

void interface_of(const std::optional<Value>& value, InterfaceResult* out) {
    if (out) *out = {};
    if (value && std::holds_alternative<ObjectRef>(*value)) fill_interface(std::get<ObjectRef>(*value), out);
}

namespace {

void raise_index(std::int32_t index) {
    standin::raise("System.ArgumentOutOfRangeException",
                   "Index was out of range. Must be non-negative and less than the size of the collection. "
                   "(Parameter 'index', value " + std::to_string(index) + ")");
}

}  // namespace

// Returns 0 on success, 2 for an index out of range and -1 without a receiver. The 2 raises
// nothing, leaving that choice to the caller. The lock spans the range test and the copy, so the
// list cannot shrink in between through code that takes the same mutex.
std::int32_t indexer_read(ClrHandle self, std::int32_t index, std::optional<Value>* value) {
    ObjectRef object = standin::receiver(self);
    if (!object) return -1;
    Lock lock(standin::runtime_mutex());
    // The negative test must come first: cast to size_t, -1 would be a huge number and not a
    // negative one.
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return 2;
    if (value) *value = object->items[static_cast<std::size_t>(index)];
    return 0;
}

// Turns the 2 of indexer_read into an exception. By then the lock has been released, so the raise
// does not run under the mutex.
std::optional<Value> indexer_read_unchecked(ClrHandle self, std::int32_t index) {
    std::optional<Value> value;
    if (indexer_read(self, index, &value) == 2) raise_index(index);
    return value;
}

std::int32_t indexer_write(ClrHandle self, std::int32_t index, Value value) {
    ObjectRef object = standin::receiver(self);
    if (!object) return -1;
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= object->items.size()) return 2;
    object->items[static_cast<std::size_t>(index)] = std::move(value);
    // Raised under the same lock as the item is replaced, so code holding the mutex sees both
    // changes or neither. An index out of range changes neither.
    ++object->version;
    return 0;
}

void indexer_write_unchecked(ClrHandle self, std::int32_t index, Value value) {
    if (indexer_write(self, index, std::move(value)) == 2) raise_index(index);
}

void read_interface(ClrHandle self, const char* name, InterfaceResult* out) {
    // Cleared before the read, so a missing receiver or a value that is no object leaves an empty
    // result.
    if (out) *out = {};
    std::optional<Value> value = read(self, name);
    if (value && std::holds_alternative<ObjectRef>(*value)) fill_interface(std::get<ObjectRef>(*value), out);
}

// A null view and a text that cannot be converted both become the null value, which stays distinct
// from an empty string.
Value text_value(const StrView* view) {
    if (!view) return std::monostate{};
    std::optional<std::u16string> text = standin::str_view_text(*view);
    if (!text) return std::monostate{};
    return *text;
}

Value bytes_value(const BufferSpan* span) {
    // A negative length counts as null, while a length of 0 gives the number 0.
    if (!span || span->length < 0) return std::monostate{};
    // Kept as the byte count: the stand-in does not look into the bytes.
    return static_cast<std::int64_t>(span->length);
}

// An unknown handle becomes null without an exception, unlike in cast, which raises for it.
Value handle_value(ClrHandle handle) {
    if (handle == 0) return std::monostate{};
    ObjectRef object = standin::object_of(handle);
    if (!object) return std::monostate{};
    return object;
}

Value arg_value(const HandleArg* arg) {
    if (!arg || (arg->kind != 0 && arg->kind != 1)) return std::monostate{};
    return handle_value(static_cast<ClrHandle>(arg->value));
}

// For kind 2 the value field holds a pointer to a Python object and is wrapped as a stream. Other
// kinds are left to arg_value.
Value stream_value(const HandleArg* arg) {
    if (!arg || arg->kind != 2) return arg_value(arg);
    ObjectRef stream = standin::new_python_stream(reinterpret_cast<PyObjectRef>(arg->value));
    if (!stream) return std::monostate{};
    return stream;
}

namespace {

// From kind 2 on, the value field is a Python object pointer; for kinds 0 and 1 it is a handle.
// This test must therefore come before any cast of that field.
bool python_container(const HandleArg* arg) { return arg != nullptr && arg->kind >= 2; }

// The declared collection type picks the reader: the two loosest types go through iteration, the
// others through the item reader. Only the read-only list changes the kind it passes on; list and
// array keep theirs.
bool read_python(int code, CollectionWord word, const HandleArg* arg, std::vector<Value>& out) {
    auto* object = reinterpret_cast<PyObjectRef>(arg->value);
    switch (word) {
    case CollectionWord::enumerable:
    case CollectionWord::collection:
        return standin::read_python_iteration(code, object, out);
    case CollectionWord::readonly_list:
        // Any sized sequence comes as kind 2 here: read by the sequence
        // reader, which takes every sequence.
        return standin::read_python_items(code, arg->kind == 2 ? 3 : arg->kind, object, out);
    case CollectionWord::list:
    case CollectionWord::array:
        break;
    }
    return standin::read_python_items(code, arg->kind, object, out);
}

// The innermost open CallReads of the thread.
thread_local CallReads* innermost_reads = nullptr;

// The items of a Python container argument: those an open call read (an
// argument read as another element raises), else read now.
bool python_items_of(int code, CollectionWord word, const HandleArg* arg, std::vector<Value>& out) {
    // Items read ahead must be reused, because a Python iterator can be walked only once and a
    // second reading would find it empty.
    const CallReads::Read* read = CallReads::find(arg);
    if (!read) return read_python(code, word, arg, out);
    if (read->code != code) {
        standin::raise("System.InvalidOperationException",
                       "The collection argument was read as a collection of another element.");
        return false;
    }
    // Copied and not moved out, so that the same argument can be asked for again during the call.
    // They are appended to what out already holds.
    out.insert(out.end(), read->items.begin(), read->items.end());
    return true;
}

}  // namespace

// Links this call in front of the thread's current one, so nested calls form a stack. Instances
// must end in reverse order on the thread that made them, since the destructor simply restores the
// outer one.
CallReads::CallReads() noexcept : outer_(innermost_reads) { innermost_reads = this; }

CallReads::~CallReads() { innermost_reads = outer_; }

// Arguments that are no Python containers need no reading ahead and count as success. False means
// the reader failed, and then nothing is recorded.
bool CallReads::read(int code, CollectionWord word, const HandleArg* arg) {
    if (!python_container(arg)) return true;
    std::vector<Value> items;
    if (!read_python(code, word, arg, items)) return false;
    // The address of the argument is the key for find(), so the HandleArg must stay in place while
    // this object is open.
    reads_.push_back(Read{arg, code, std::move(items)});
    return true;
}

// Searches from the innermost call outwards, so a read of the inner call wins over one of an outer
// call for the same address.
const CallReads::Read* CallReads::find(const HandleArg* arg) {
    for (const CallReads* call = innermost_reads; call != nullptr; call = call->outer_) {
        for (const Read& read : call->reads_) {
            if (read.arg == arg) return &read;
        }
    }
    return nullptr;
}

bool collection_value(int code, CollectionWord word, const HandleArg* arg, Value& out) {
    // An argument that is a handle already refers to a runtime object and is passed on as it is,
    // without looking at its element type.
    if (!python_container(arg)) {
        out = arg_value(arg);
        return true;
    }
    std::vector<Value> items;
    if (!python_items_of(code, word, arg, items)) return false;
    const GenericTypes* types = standin::generic_types(code);
    if (types == nullptr) {
        standin::raise("System.ArgumentException", "Unknown element code.");
        return false;
    }
    // The types enumerable and collection have no class of their own here and become a list, as
    // does list itself.
    const TypeInfo* type = word == CollectionWord::array           ? types->array
                           : word == CollectionWord::readonly_list ? types->readonly_list_class
                                                                   : types->list;
    out = standin::new_collection(type, std::move(items));
    return true;
}

// Null succeeds and leaves out untouched. Callers should pass an empty vector, because items read
// ahead are appended to it, while those behind a handle replace its contents.
bool collection_items(int code, CollectionWord word, const HandleArg* arg, std::vector<Value>& out) {
    if (python_container(arg)) return python_items_of(code, word, arg, out);
    if (arg == nullptr || arg->value == 0) return true;
    const auto handle = static_cast<ClrHandle>(arg->value);
    ObjectRef collection = standin::object_of(handle);
    if (!collection) {
        standin::raise_invalid_handle(handle);
        return false;
    }
    Lock lock(standin::runtime_mutex());
    out = collection->items;
    return true;
}

Value variant_value(const VariantArg* arg) {
    Value out;
    if (arg == nullptr || !standin::element_from_variant(arg, out)) return std::monostate{};
    return out;
}

// Packs the raw bytes two to a UTF-16 unit, so 16 bytes become 8 units. The text is only a
// container and need not be readable. fill_blob undoes this.
Value blob_value(const void* data, std::size_t size) {
    if (data == nullptr) return std::monostate{};
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    return units;
}

// The length alone tells the two accepted forms apart: for a size of 16, 8 units are raw bytes and
// 32 units are hexadecimal digits. Any other length or type leaves the output all zero.
void fill_blob(const std::optional<Value>& value, void* out, std::size_t size) {
    if (out == nullptr) return;
    std::memset(out, 0, size);
    if (!value) return;
    const std::u16string* units = std::get_if<std::u16string>(&*value);
    if (units == nullptr) return;
    if (units->size() * 2 == size) {
        std::memcpy(out, units->data(), size);
        return;
    }
    // A scripted answer: two hexadecimal digits a byte.
    if (units->size() != size * 2) return;
    auto digit = [](char16_t unit) -> int {
        if (unit >= u'0' && unit <= u'9') return unit - u'0';
        if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
        if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
        return -1;
    };
    auto* bytes = static_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < size; ++i) {
        const int high = digit((*units)[2 * i]);
        const int low = digit((*units)[2 * i + 1]);
        if (high < 0 || low < 0) {
            // Wipes the bytes already decoded, so a bad digit late in the text does not leave half
            // a value behind.
            std::memset(out, 0, size);
            return;
        }
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
}

void fill_datetime(const std::optional<Value>& value, DateTimeResult* out) {
    if (out == nullptr) return;
    *out = {};
    out->binary = integer_value(value);
}

void fill_record(const std::optional<Value>& value, ResultRecord* out) {
    if (out == nullptr) return;
    *out = {};
    if (!value || !std::holds_alternative<ObjectRef>(*value)) return;
    const ObjectRef& object = std::get<ObjectRef>(*value);
    if (!object) return;
    // Asked first, so an object that stands for a Python one goes back as that Python object, with
    // no new handle and the type token left at zero.
    if (PyObjectRef python = standin::python_of(object)) {
        out->kind = 2;
        out->handle = static_cast<ClrHandle>(reinterpret_cast<std::intptr_t>(python));
        return;
    }
    // Kind 1 marks a value type that is not boxed; references and boxed values are kind 0.
    out->kind = object->type->is_value_type && !object->boxed ? 1 : 0;
    out->handle = standin::new_handle(object);
    out->type_token = object->type->token;
}

// The counterpart of stream_value: a wrapped Python stream goes back as the Python object itself,
// and everything else is filled in as an ordinary record.
void fill_stream(const std::optional<Value>& value, ResultRecord* out) {
    if (out == nullptr) return;
    if (value && std::holds_alternative<ObjectRef>(*value)) {
        if (PyObjectRef python = standin::python_stream_of(std::get<ObjectRef>(*value))) {
            *out = {};
            out->kind = 2;
            out->handle = static_cast<ClrHandle>(reinterpret_cast<std::intptr_t>(python));
            return;
        }
    }
    fill_record(value, out);
}

// Integers are widened, but a bool, a text or an object gives 0.0.
double double_value(const std::optional<Value>& value) {
    if (!value) return 0.0;
    if (const double* d = std::get_if<double>(&*value)) return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&*value)) return static_cast<double>(*i);
    return 0.0;
}

// A bool counts as 1 or 0. A double is not converted and gives 0, as does any other type.
std::int64_t integer_value(const std::optional<Value>& value) {
    if (!value) return 0;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&*value)) return *i;
    if (const bool* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
    return 0;
}

std::uint8_t bool_of(const std::optional<Value>& value) {
    if (!value) return 0;
    if (const bool* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
    // Any integer other than zero is true. Doubles, texts and objects come out false, because
    // integer_value gives 0 for them.
    return integer_value(value) != 0 ? 1 : 0;
}

PyObjectRef str_of(const std::optional<Value>& value) {
    if (value) {
        if (const std::u16string* text = std::get_if<std::u16string>(&*value)) return standin::build_py_str(*text);
    }
    // A missing or non-text value becomes an empty str and not None.
    return standin::build_py_str(u"");
}

PyObjectRef bytes_of(const std::optional<Value>&) {
    // Gives the builder a valid address to go with the length of zero. The value passed in is not
    // used, so the result is empty bytes whatever it holds.
    static const std::uint8_t nothing = 0;
    return standin::build_py_bytes(&nothing, 0);
}

// Zero, the null handle, stands for a missing value, a null object and any value that is no
// object.
ClrHandle handle_of(const std::optional<Value>& value) {
    if (!value) return 0;
    if (const ObjectRef* object = std::get_if<ObjectRef>(&*value)) {
        if (*object) return standin::new_handle(*object);
    }
    return 0;
}

}  // namespace classes
}  // namespace standin::interop
