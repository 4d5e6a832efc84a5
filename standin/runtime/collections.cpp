// Collections, enumerators and streams of the stand-in runtime, and the
// crossing of their elements to and from Python.
#include "standin/runtime/state.h"

#include <cstring>

namespace standin {

namespace {

// The module's static callback table: sub-table pointers, each an array of
// plain function pointers.  Only the value readers and value builders are
// used here; an entry the module left null is treated as absent.
constexpr int kValueReaders = 0;
constexpr int kValueBuilders = 1;
// Positions within the reader sub-table. They have to match the order in which the module lays out
// its table, since static_entry casts the pointer found there without being able to check it.
constexpr int kReadStrView = 0;
constexpr int kReadTruth = 1;
constexpr int kReadInteger = 2;
constexpr int kReadDouble = 3;
// Positions within the builder sub-table, under the same condition as the readers above.
constexpr int kBuildByRuntimeType = 0;
constexpr int kBuildBool = 1;
constexpr int kBuildInt64 = 4;
constexpr int kBuildDouble = 6;

// Fetches one function pointer, or nullptr when the table, the sub-table or the entry is absent,
// so callers test a single result. Fn must be the exact signature of the entry: the cast accepts
// whatever it is given, and a wrong one shows up only when the call is made.
template <class Fn>
Fn static_entry(int sub_table, int entry) {
    const auto* table = static_cast<const void* const*>(callbacks().static_table);
    if (!table || !table[sub_table]) return nullptr;
    const auto* entries = static_cast<void* const*>(table[sub_table]);
    return reinterpret_cast<Fn>(entries[entry]);
}

const TypeInfo* builtin(const char* name) { return find_type(name); }

}  // namespace

// Wraps a Python object in a runtime object, so that it can be stored as an element. On failure
// the exception is already raised, and a caller only has to pass the failure on.
ObjectRef python_value(PyObjectRef python_object) {
    ObjectRef holder = new_object(builtin("Velmora.Standin.PythonValue"));
    if (!hold_python(holder, python_object)) {
        raise("System.InvalidOperationException", "The object reference callbacks are not set.");
        return nullptr;
    }
    return holder;
}

// Gives back the Python object inside a wrapper, or nullptr for a null reference, an object of
// another type or an empty wrapper. No reference is added, so code that hands the pointer on must
// add one, as element_to_python does. It takes the runtime mutex itself.
PyObjectRef python_of(const ObjectRef& object) {
    if (!object || object->type != builtin("Velmora.Standin.PythonValue")) return nullptr;
    Lock lock(runtime_mutex());
    return object->held.empty() ? nullptr : object->held.front();
}

ObjectRef new_collection(const TypeInfo* type, std::vector<Value> items) {
    ObjectRef object = new_object(type);
    Lock lock(runtime_mutex());
    object->items = std::move(items);
    return object;
}

bool is_fixed_size(const Object& object) {
    return is_assignable(object.type, builtin("System.Array")) ||
           is_assignable(object.type, builtin("System.Collections.ReadOnlyCollectionBase"));
}

// Remembers the version the collection has now. add_item raises that number, so a difference shows
// that the collection changed: an enumerator made at version 3 still holds 3 when one more item
// has moved the collection to 4.
ObjectRef new_enumerator(const ObjectRef& collection) {
    ObjectRef enumerator = new_object(builtin("System.Collections.CollectionEnumerator"));
    Lock lock(runtime_mutex());
    enumerator->source = collection;
    enumerator->source_version = collection->version;
    return enumerator;
}

ObjectRef new_stream(const TypeInfo* type, std::vector<std::uint8_t> bytes, std::uint32_t caps) {
    ObjectRef stream = new_object(type);
    Lock lock(runtime_mutex());
    stream->bytes = std::move(bytes);
    stream->stream_caps = caps;
    return stream;
}

namespace {

// The text of a string element, a string value or a System.String object.
const std::u16string* string_of(const Value& value) {
    // The result points into the value or into the object's payload, so it must not outlive them.
    if (auto* text = std::get_if<std::u16string>(&value)) return text;
    if (auto* object = std::get_if<ObjectRef>(&value)) {
        if (*object && (*object)->type == builtin("System.String"))
            return std::get_if<std::u16string>(&(*object)->payload);
    }
    return nullptr;
}

}  // namespace

// Compares from the special cases to the general one: Python objects, then strings, then numbers,
// and values_equal for what is left. Each earlier test returns once either side belongs to it,
// except for numbers, where both must.
bool elements_equal(const Value& a, const Value& b) {
    const ObjectRef* object_a = std::get_if<ObjectRef>(&a);
    const ObjectRef* object_b = std::get_if<ObjectRef>(&b);
    PyObjectRef python_a = object_a ? python_of(*object_a) : nullptr;
    PyObjectRef python_b = object_b ? python_of(*object_b) : nullptr;
    // Python objects are equal by identity, without calling Python's own comparison. If just one
    // side is a Python object, the other pointer is null and the result is false.
    if (python_a || python_b) return python_a == python_b;
    const std::u16string* text_a = string_of(a);
    const std::u16string* text_b = string_of(b);
    // A plain string and a System.String object with the same text are equal, while a string never
    // equals something that is not a string.
    if (text_a || text_b) return text_a && text_b && *text_a == *text_b;
    // Numbers compare across int64 and double, as boxed numbers of .NET's
    // object-typed collections compare through Equals after conversion.
    auto number = [](const Value& v, double& out) {
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<double>(*i), true;
        if (auto* d = std::get_if<double>(&v)) return out = *d, true;
        return false;
    };
    double da = 0, db = 0;
    // Two integers are compared as integers before the conversion to double, which has 53 bits of
    // precision: 9007199254740992 and 9007199254740993 would become the same double and pass as
    // equal.
    if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b))
        return std::get<std::int64_t>(a) == std::get<std::int64_t>(b);
    // The mixed case: the integer 2 equals the double 2.0. NaN is unequal to itself here, as ==
    // defines it.
    if (number(a, da) && number(b, db)) return da == db;
    return values_equal(a, b);
}

// Turns an argument from Python into an element. True means that out holds the element, which may
// be null; false means that the conversion failed and the caller should stop. out is reset first,
// so it never keeps an earlier value.
bool element_from_variant(const VariantArg* arg, Value& out) {
    out = std::monostate{};
    if (!arg) {
        raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'value')");
        return false;
    }
    switch (arg->kind) {
    case 0:
        return true;
    // Both kinds carry a runtime handle in value. Handle 0 stands for null and succeeds, while
    // another handle that finds no object raises.
    case 1:
    case 2: {
        auto handle = static_cast<ClrHandle>(arg->value);
        if (handle == 0) return true;
        ObjectRef object = object_of(handle);
        if (!object) {
            raise_invalid_handle(handle);
            return false;
        }
        // Object-typed collections hold value types boxed.
        if (object->type->is_value_type && !object->boxed) object = box_value(*object);
        out = object;
        return true;
    }
    default:
        break;
    }
    // From here on value carries the address of a Python object rather than a handle, so a null
    // address is an error and not a null element.
    auto* python_object = reinterpret_cast<PyObjectRef>(static_cast<std::intptr_t>(arg->value));
    if (!python_object) {
        raise("System.ArgumentException", "Variant kind " + std::to_string(arg->kind) + " without an object.");
        return false;
    }
    // Kinds 3, 5, 6 and 7 try to become a plain string, bool, integer or double. If the reader is
    // absent, or a string view yields no text, control drops to the end, where the Python object
    // is stored as it is.
    if (arg->kind == 3) {
        if (auto read = static_entry<std::int32_t (*)(PyObjectRef, StrView*)>(kValueReaders, kReadStrView)) {
            StrView view{-1, 0, nullptr};
            if (!read(python_object, &view)) return false;  // the reader's error is pending
            std::optional<std::u16string> text = str_view_text(view);
            if (text) {
                out = std::move(*text);
                return true;
            }
        }
    } else if (arg->kind == 5) {
        if (auto read = static_entry<std::uint8_t (*)(PyObjectRef)>(kValueReaders, kReadTruth)) {
            out = read(python_object) != 0;
            return true;
        }
    } else if (arg->kind == 6) {
        if (auto read = static_entry<std::int32_t (*)(PyObjectRef, std::int64_t*)>(kValueReaders, kReadInteger)) {
            std::int64_t value = 0;
            std::int32_t width = read(python_object, &value);
            // Widths 1 and 2 deliver a number that the signed 64-bit value can hold, and 0 is a
            // failed read. Other widths leave the branch without touching out.
            if (width == 1 || width == 2) {
                out = value;
                return true;
            }
            if (width == 0) return false;
            // An unsigned 64-bit value stays a Python object.
        }
    } else if (arg->kind == 7) {
        if (auto read = static_entry<std::int32_t (*)(PyObjectRef, double*)>(kValueReaders, kReadDouble)) {
            double value = 0;
            if (!read(python_object, &value)) return false;
            out = value;
            return true;
        }
    }
    // Reached by the kinds without a branch above and by those whose reader gave no plain value.
    // The object keeps its identity, so elements_equal later matches it only with itself.
    ObjectRef holder = python_value(python_object);
    if (!holder) return false;
    out = holder;
    return true;
}

// The way back from element to Python object. A missing builder raises an exception that names the
// type and returns nullptr, so a gap in the callback table shows as an error and not as a wrong
// value.
PyObjectRef element_to_python(const Value& element) {
    auto missing_builder = [](const char* what) -> PyObjectRef {
        raise("System.NotSupportedException", std::string("No Python builder is registered for ") + what + ".");
        return nullptr;
    };
    if (std::holds_alternative<std::monostate>(element)) {
        PyObjectRef none = py_none();
        if (!none) return missing_builder("null");
        return none;
    }
    // Tested before the general object case, so that a System.String object becomes a Python str
    // too and not a wrapper around a handle.
    if (const std::u16string* text = string_of(element)) {
        if (!callbacks().py_str) return missing_builder("System.String");
        return build_py_str(*text);
    }
    if (auto* flag = std::get_if<bool>(&element)) {
        auto build = static_entry<PyObjectRef (*)(std::uint8_t)>(kValueBuilders, kBuildBool);
        return build ? build(*flag ? 1 : 0) : missing_builder("System.Boolean");
    }
    if (auto* number = std::get_if<std::int64_t>(&element)) {
        auto build = static_entry<PyObjectRef (*)(std::int64_t)>(kValueBuilders, kBuildInt64);
        return build ? build(*number) : missing_builder("System.Int64");
    }
    if (auto* number = std::get_if<double>(&element)) {
        auto build = static_entry<PyObjectRef (*)(double)>(kValueBuilders, kBuildDouble);
        return build ? build(*number) : missing_builder("System.Double");
    }
    // The plain alternatives have returned by now, so an object reference is expected; std::get
    // throws if the variant holds something else.
    const ObjectRef& object = std::get<ObjectRef>(element);
    if (PyObjectRef python_object = python_of(object)) {
        // python_of adds no reference, so the caller gets one of its own here and can release it
        // without taking away the one the wrapper holds.
        py_incref(python_object);
        return python_object;
    }
    auto build = static_entry<PyObjectRef (*)(ClrHandle, ClrTypeToken)>(kValueBuilders, kBuildByRuntimeType);
    // Checked before new_handle is called, as a handle made without a builder would have nobody to
    // take it over.
    if (!build) return missing_builder(object->type->name.c_str());
    // The builder takes the new handle over, also when it fails.
    return build(new_handle(object), object->type->token);
}

}  // namespace standin

// ---------------------------------------------------------------------------
// Test control

using namespace standin;

namespace {

// The text standin_collection_item_text hands out, valid until its next
// call.  Never destroyed, so that the pointer stays valid during exit (and
// no thread_local: the leak checker of the sanitizer build trips over the
// dynamic TLS of dlopen'd libraries at exit).
std::string& item_text() {
    static std::string* buffer = new std::string;
    return *buffer;
}

// Resolves a handle and checks the type in one step: an unknown handle and an object that is no
// collection both give nullptr, which the functions below turn into their own failure value.
ObjectRef collection_of(std::int64_t handle) {
    ObjectRef object = object_of(handle);
    if (!object || !is_assignable(object->type, find_type("System.Collections.ICollection"))) return nullptr;
    return object;
}

ObjectRef stream_of(std::int64_t handle) {
    ObjectRef object = object_of(handle);
    if (!object || !is_assignable(object->type, find_type("System.IO.Stream"))) return nullptr;
    return object;
}

// Appends under the lock and raises the version, so that enumerators made earlier can tell. A
// handle that is no collection is ignored. is_fixed_size is not consulted, so a test can fill an
// array type as well.
void add_item(std::int64_t handle, Value value) {
    ObjectRef collection = collection_of(handle);
    if (!collection) return;
    Lock lock(runtime_mutex());
    collection->items.push_back(std::move(value));
    ++collection->version;
}

}  // namespace

extern "C" {

// Returns a handle to a new, empty collection, or 0 when the name is null or unknown, names an
// interface or names a type that is no ICollection.
std::int64_t standin_new_collection(const char* type_name) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        const TypeInfo* type = type_name ? find_type(type_name) : nullptr;
        if (!type || type->is_interface || !is_assignable(type, find_type("System.Collections.ICollection"))) return 0;
        return new_handle(new_collection(type));
    });
}

void standin_collection_add_int(std::int64_t handle, std::int64_t value) {
    standin::shielded([&] {
        add_item(handle, value);
    });
}

void standin_collection_add_str(std::int64_t handle, const char* value) {
    standin::shielded([&] {
        // A null pointer adds a null element, so the length still grows by one.
        add_item(handle, value ? Value(from_utf8(value)) : Value(std::monostate{}));
    });
}

void standin_collection_add_object(std::int64_t handle, std::int64_t element_handle) {
    standin::shielded([&] {
        ObjectRef element = element_handle ? object_of(element_handle) : nullptr;
        // The same boxing as in element_from_variant, so that elements added by a test have the
        // form of those that come from Python.
        if (element && element->type->is_value_type && !element->boxed) element = box_value(*element);
        add_item(handle, element ? Value(element) : Value(std::monostate{}));
    });
}

// An empty collection gives 0; -1 means that the handle is no collection.
std::int32_t standin_collection_length(std::int64_t handle) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        ObjectRef collection = collection_of(handle);
        if (!collection) return -1;
        Lock lock(runtime_mutex());
        return static_cast<std::int32_t>(collection->items.size());
    });
}

const char* standin_collection_item_text(std::int64_t handle, std::int32_t index) {
    return standin::shielded(static_cast<const char*>(nullptr), [&]() -> const char* {
        ObjectRef collection = collection_of(handle);
        if (!collection) return nullptr;
        Value item;
        {
            // The item is copied under the lock and described after its release, since python_of
            // takes the same mutex and the collection may change meanwhile.
            Lock lock(runtime_mutex());
            // The negative test comes first, because the cast would turn -1 into a huge number.
            // With three items, 0 to 2 are valid and 3 gives nullptr.
            if (index < 0 || static_cast<std::size_t>(index) >= collection->items.size()) return nullptr;
            item = collection->items[static_cast<std::size_t>(index)];
        }
        // A null element and a string element "null" give the same text, so a test that must tell
        // them apart cannot rely on this function.
        if (std::holds_alternative<std::monostate>(item)) {
            item_text() = "null";
        } else if (auto* object = std::get_if<ObjectRef>(&item); object && python_of(*object)) {
            item_text() = "<python>";
        } else if (auto* text = std::get_if<std::u16string>(&item)) {
            item_text() = to_utf8(*text);
        } else if (auto* number = std::get_if<std::int64_t>(&item)) {
            item_text() = std::to_string(*number);
        } else if (auto* flag = std::get_if<bool>(&item)) {
            item_text() = *flag ? "True" : "False";
        } else if (auto* real = std::get_if<double>(&item)) {
            // The number goes through a temporary System.Double object so that text_of formats it,
            // the same function that describes the objects below.
            auto holder = new_object(find_type("System.Double"));
            holder->payload = *real;
            item_text() = to_utf8(text_of(*holder));
        } else {
            item_text() = to_utf8(text_of(*std::get<ObjectRef>(item)));
        }
        return item_text().c_str();
    });
}

// Gives a new handle for an element that is an object. Strings, numbers and bools stored as plain
// values have none, so they give 0, as do a null element, a bad index and a handle that is no
// collection.
std::int64_t standin_collection_item_handle(std::int64_t handle, std::int32_t index) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        ObjectRef collection = collection_of(handle);
        if (!collection) return 0;
        ObjectRef element;
        {
            Lock lock(runtime_mutex());
            if (index < 0 || static_cast<std::size_t>(index) >= collection->items.size()) return 0;
            if (auto* object = std::get_if<ObjectRef>(&collection->items[static_cast<std::size_t>(index)]))
                element = *object;
        }
        return element ? new_handle(element) : 0;
    });
}

// Creates a stream over a copy of the data, so the caller may free its buffer afterwards. A null
// type name means System.IO.MemoryStream; a name that is unknown, an interface or no stream gives
// 0.
std::int64_t standin_new_stream(const char* type_name, const std::uint8_t* data, std::int32_t length,
                                std::int32_t caps) {
    return standin::shielded(std::int64_t{0}, [&]() -> std::int64_t {
        const TypeInfo* type = find_type(type_name ? type_name : "System.IO.MemoryStream");
        if (!type || type->is_interface || !is_assignable(type, find_type("System.IO.Stream"))) return 0;
        std::vector<std::uint8_t> bytes;
        // Null data or a length of zero or less makes an empty stream, not a failure.
        if (data && length > 0) bytes.assign(data, data + length);
        return new_handle(new_stream(type, std::move(bytes), static_cast<std::uint32_t>(caps)));
    });
}

void standin_stream_set_chunk(std::int64_t handle, std::int32_t chunk) {
    standin::shielded([&] {
        if (ObjectRef stream = stream_of(handle)) {
            Lock lock(runtime_mutex());
            // A negative chunk is stored as 0, so read_chunk is not set below zero from here.
            stream->read_chunk = chunk < 0 ? 0 : chunk;
        }
    });
}

// Returns the full size whatever fits the buffer, so a caller can ask with a null buffer first and
// then fetch. With 10 bytes in the stream and a capacity of 4, 4 bytes are copied and 10 is
// returned.
std::int32_t standin_stream_contents(std::int64_t handle, std::uint8_t* buffer, std::int32_t capacity) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        ObjectRef stream = stream_of(handle);
        if (!stream) return -1;
        Lock lock(runtime_mutex());
        auto size = static_cast<std::int32_t>(stream->bytes.size());
        if (buffer && capacity > 0) std::memcpy(buffer, stream->bytes.data(), static_cast<std::size_t>(std::min(size, capacity)));
        return size;
    });
}

// Reads the position without moving it; -1 means that the handle is no stream.
std::int64_t standin_stream_position(std::int64_t handle) {
    return standin::shielded(std::int64_t{-1}, [&]() -> std::int64_t {
        ObjectRef stream = stream_of(handle);
        if (!stream) return -1;
        Lock lock(runtime_mutex());
        return stream->position;
    });
}

std::int32_t standin_stream_closed(std::int64_t handle) {
    return standin::shielded(std::int32_t{-1}, [&]() -> std::int32_t {
        ObjectRef stream = stream_of(handle);
        if (!stream) return -1;
        Lock lock(runtime_mutex());
        // Closing and disposing are separate flags, and either one makes the answer 1. An open
        // stream gives 0, which differs from the -1 for a handle that is no stream.
        return stream->closed || stream->disposed ? 1 : 0;
    });
}

}  // extern "C"
