// The type operations shared by the enumerations' delegates (see
// enum_delegates.h).
#include "standin/interop/enum_delegates.h"

#include <string>
#include <variant>

namespace standin::interop {

namespace {

// Defining an existing name gives its first definition back, so this is
// both the definition and the lookup.
const TypeInfo* enum_type(const char* enum_name) {
    // Every operation below goes through here, so one name leads to one TypeInfo and types can be
    // compared by pointer.
    return define_type(enum_name, "System.Enum", {}, true);
}

void raise_null_argument(const char* parameter) {
    raise("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + parameter + "')");
}

void raise_cast(const TypeInfo* from, const TypeInfo* to) {
    raise("System.InvalidCastException",
          "Unable to cast object of type '" + from->name + "' to type '" + to->name + "'.");
}

// The value of an object of the enumeration, boxed or not.
template <class V>
bool value_of(const ObjectRef& object, const TypeInfo* type, V* out) {
    // The lock covers both the type test and the payload read; `out` is written only when the type
    // matches, which lets callers leave their slot alone on failure.
    Lock lock(runtime_mutex());
    // Identity, not assignability: an object of another enumeration is refused even if its number
    // is the same.
    if (object->type != type) return false;
    // The cast cuts the int64 to V, so a payload of 258 read as std::uint8_t gives 2; an object
    // with no int64 payload counts as zero.
    const auto* payload = std::get_if<std::int64_t>(&object->payload);
    *out = payload ? static_cast<V>(*payload) : V{};
    return true;
}

std::int32_t type_handle(const char* enum_name, ClrHandle* out) {
    // The comma operator raises first and then yields the failure code; the functions below use
    // the same form.
    if (!out) return raise_null_argument("type"), 0;
    *out = new_handle(type_object(enum_type(enum_name)));
    return 1;
}

}  // namespace

std::int32_t enum_type_of(const char* enum_name, ClrHandle* out) {
    return type_handle(enum_name, out);
}

// The value goes unused because the enumeration's name alone settles the type.
template <class V>
std::int32_t enum_get_type(const char* enum_name, V, ClrHandle* out) {
    return type_handle(enum_name, out);
}

template <class V>
std::int32_t enum_as_uni_enum(const char* enum_name, V value, ClrHandle* out) {
    if (!out) return raise_null_argument("result"), 0;
    ObjectRef unboxed = new_object(enum_type(enum_name));
    {
        Lock lock(runtime_mutex());
        // Widening follows V's sign: -1 as std::int32_t stays -1, while 0xFFFFFFFF as
        // std::uint32_t becomes 4294967295.
        unboxed->payload = static_cast<std::int64_t>(value);
    }
    *out = new_handle(box_value(*unboxed));
    return 1;
}

template <class V>
std::int32_t enum_cast_to(const char* enum_name, const HandleArg* operand, V* out) {
    if (!out) return raise_null_argument("result"), -1;
    if (!operand) return raise_null_argument("operand"), -1;
    // The range is tested before the kinds are told apart, so 5 raises while 2 to 4 are declined
    // below with 0 and no error.
    if (operand->kind < 0 || operand->kind > 4) {
        raise("System.ArgumentException", "Unknown operand kind " + std::to_string(operand->kind) + ".");
        return -1;
    }
    if (operand->kind != 0 && operand->kind != 1) return 0;
    auto handle = static_cast<ClrHandle>(operand->value);
    // Null raises here, whereas enum_cast_as answers it with a plain 0.
    if (handle == 0) return raise_null_reference(), -1;
    ObjectRef object = object_of(handle);
    if (!object) return raise_invalid_handle(handle), -1;
    const TypeInfo* type = enum_type(enum_name);
    if (!value_of(object, type, out)) return raise_cast(object->type, type), -1;
    return 1;
}

template <class V>
std::int32_t enum_cast_as(const char* enum_name, ClrHandle operand, V* out) {
    if (!out) return raise_null_argument("result"), -1;
    if (operand == 0) return 0;
    ObjectRef object = object_of(operand);
    if (!object) return raise_invalid_handle(operand), -1;
    // A mismatch is an ordinary 0 here, so only -1 means that an error was raised.
    return value_of(object, enum_type(enum_name), out) ? 1 : 0;
}

std::uint8_t enum_is_assignable(const char* enum_name, ClrHandle operand) {
    if (operand == 0) return 0;
    ObjectRef object = object_of(operand);
    // This 0 comes with an error raised, unlike the 0 for null or for another type.
    if (!object) return raise_invalid_handle(operand), 0;
    // value_of needs a slot to write to; only its answer counts, so the width chosen here does not
    // matter.
    std::int32_t ignored = 0;
    return value_of(object, enum_type(enum_name), &ignored) ? 1 : 0;
}

// Same test as enum_cast_to, but on a bare handle, and failures return 0 instead of -1.
template <class V>
std::int32_t enum_reinterpret_obj(const char* enum_name, ClrHandle object_handle, V* out) {
    if (!out) return raise_null_argument("result"), 0;
    if (object_handle == 0) return raise_null_reference(), 0;
    ObjectRef object = object_of(object_handle);
    if (!object) return raise_invalid_handle(object_handle), 0;
    const TypeInfo* type = enum_type(enum_name);
    if (!value_of(object, type, out)) return raise_cast(object->type, type), 0;
    return 1;
}

// The templates are defined in this source file, so other files can link only against the widths
// instantiated here; another width needs its own line below.
#define STANDIN_ENUM_WIDTH(V)                                                              \
    template std::int32_t enum_get_type<V>(const char*, V, ClrHandle*);                    \
    template std::int32_t enum_as_uni_enum<V>(const char*, V, ClrHandle*);                 \
    template std::int32_t enum_cast_to<V>(const char*, const HandleArg*, V*);              \
    template std::int32_t enum_cast_as<V>(const char*, ClrHandle, V*);                     \
    template std::int32_t enum_reinterpret_obj<V>(const char*, ClrHandle, V*);

STANDIN_ENUM_WIDTH(std::int32_t)
STANDIN_ENUM_WIDTH(std::uint32_t)
STANDIN_ENUM_WIDTH(std::uint8_t)
#undef STANDIN_ENUM_WIDTH

}  // namespace standin::interop
