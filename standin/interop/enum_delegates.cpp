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
bool value_of(const ObjectRef& object, const TypeInfo* type, std::int32_t* out) {
    Lock lock(runtime_mutex());
    if (object->type != type) return false;
    const auto* payload = std::get_if<std::int64_t>(&object->payload);
    *out = payload ? static_cast<std::int32_t>(*payload) : 0;
    return true;
}

std::int32_t type_handle(const char* enum_name, ClrHandle* out) {
    if (!out) return raise_null_argument("type"), 0;
    *out = new_handle(type_object(enum_type(enum_name)));
    return 1;
}

}  // namespace

std::int32_t enum_type_of(const char* enum_name, ClrHandle* out) {
    return type_handle(enum_name, out);
}

std::int32_t enum_get_type(const char* enum_name, std::int32_t, ClrHandle* out) {
    return type_handle(enum_name, out);
}

std::int32_t enum_as_uni_enum(const char* enum_name, std::int32_t value, ClrHandle* out) {
    if (!out) return raise_null_argument("result"), 0;
    ObjectRef unboxed = new_object(enum_type(enum_name));
    {
        Lock lock(runtime_mutex());
        unboxed->payload = static_cast<std::int64_t>(value);
    }
    *out = new_handle(box_value(*unboxed));
    return 1;
}

std::int32_t enum_cast_to(const char* enum_name, const HandleArg* operand, std::int32_t* out) {
    if (!out) return raise_null_argument("result"), -1;
    if (!operand) return raise_null_argument("operand"), -1;
    if (operand->kind < 0 || operand->kind > 4) {
        raise("System.ArgumentException", "Unknown operand kind " + std::to_string(operand->kind) + ".");
        return -1;
    }
    if (operand->kind != 0 && operand->kind != 1) return 0;
    auto handle = static_cast<ClrHandle>(operand->value);
    if (handle == 0) return raise_null_reference(), -1;
    ObjectRef object = object_of(handle);
    if (!object) return raise_invalid_handle(handle), -1;
    const TypeInfo* type = enum_type(enum_name);
    if (!value_of(object, type, out)) return raise_cast(object->type, type), -1;
    return 1;
}

std::int32_t enum_cast_as(const char* enum_name, ClrHandle operand, std::int32_t* out) {
    if (!out) return raise_null_argument("result"), -1;
    if (operand == 0) return 0;
    ObjectRef object = object_of(operand);
    if (!object) return raise_invalid_handle(operand), -1;
    return value_of(object, enum_type(enum_name), out) ? 1 : 0;
}

std::uint8_t enum_is_assignable(const char* enum_name, ClrHandle operand) {
    if (operand == 0) return 0;
    ObjectRef object = object_of(operand);
    if (!object) return raise_invalid_handle(operand), 0;
    std::int32_t ignored = 0;
    return value_of(object, enum_type(enum_name), &ignored) ? 1 : 0;
}

std::int32_t enum_reinterpret_obj(const char* enum_name, ClrHandle object_handle, std::int32_t* out) {
    if (!out) return raise_null_argument("result"), 0;
    if (object_handle == 0) return raise_null_reference(), 0;
    ObjectRef object = object_of(object_handle);
    if (!object) return raise_invalid_handle(object_handle), 0;
    const TypeInfo* type = enum_type(enum_name);
    if (!value_of(object, type, out)) return raise_cast(object->type, type), 0;
    return 1;
}

}  // namespace standin::interop
