// The elements of the generic tables as they cross a delegate (generic_elements.h).
#include "standin/interop/generic_elements.h"

#include "standin/interop/class_support.h"

#include <cstring>
#include <limits>

namespace standin::interop {

using standin::ObjectRef;
using standin::Value;
using velmora::generic::ElementInfo;
using velmora::generic::ElementKind;
using velmora::generic::kElements;

namespace {

// The .NET name of a value's type, for InvalidCastException.
std::string value_type_name(const Value& value) {
    if (std::holds_alternative<bool>(value)) return "System.Boolean";
    // Int32 elements are held as int64 too, so a refused one is also reported as System.Int64.
    if (std::holds_alternative<std::int64_t>(value)) return "System.Int64";
    if (std::holds_alternative<double>(value)) return "System.Double";
    if (std::holds_alternative<std::u16string>(value)) return "System.String";
    // An empty reference falls through to "null", as does a value that holds nothing.
    if (auto* object = std::get_if<ObjectRef>(&value); object && *object) return (*object)->type->name;
    return "null";
}

// Copies the bytes of T, so T must be exactly the form the receiver's slot has; memcpy asks for no
// alignment of `out`. The 0 lets write_element return the call directly as its success result.
template <class T>
std::int32_t store(void* out, const T& value) {
    std::memcpy(out, &value, sizeof value);
    return 0;
}

}  // namespace

// The element type of a code, as the cast message names it.
std::string element_type_name(const ElementInfo& info) {
    switch (info.kind) {
    case ElementKind::int32: return "System.Int32";
    case ElementKind::int64: return "System.Int64";
    case ElementKind::float32: return "System.Single";
    case ElementKind::float64: return "System.Double";
    case ElementKind::string: return "System.String";
    case ElementKind::object: return "System.Object";
    case ElementKind::stream: return "System.IO.Stream";
    case ElementKind::nested_list:
        // The brackets hold the inner element's table code, not its .NET type name; `nested` is
        // the index of that inner element in kElements.
        return std::string("System.Collections.Generic.List`1[") + kElements[info.nested].code + "]";
    case ElementKind::nested_readonly_list:
        return std::string("System.Collections.Generic.IReadOnlyList`1[") + kElements[info.nested].code + "]";
    // Value types, reference classes and interfaces have no fixed name and take the one from their
    // table entry.
    default: return info.simple_name;
    }
}

// The constant -1 lets write_element return this call directly; the element_in functions ignore it
// and return false.
std::int32_t refuse_element(const ElementInfo& info, const Value& value) {
    standin::raise("System.InvalidCastException", "Unable to cast object of type '" + value_type_name(value) +
                                                      "' to type '" + element_type_name(info) + "'.");
    return -1;
}

// Writes one element into MoveNext's out value in the form of the code's
// kind: 0, or -1 after raising (or with the error of a Python value
// builder pending).  Everything handed over (a Python reference, a handle)
// is new and belongs to the receiver.
std::int32_t write_element(int code, const Value& value, void* out) {
    // The code is used as an index without a check, so the caller must pass a valid one.
    const ElementInfo& info = kElements[code];
    const bool null = std::holds_alternative<std::monostate>(value);
    // Null elements are held as monostate, so the object cases below test only this pointer before
    // they follow the reference.
    const ObjectRef* object = std::get_if<ObjectRef>(&value);
    switch (info.kind) {
    case ElementKind::int32:
    case ElementKind::int64: {
        // Value types hold no null: .NET fails on unboxing it.
        if (null) return standin::raise_null_reference(), -1;
        // Both integer widths are stored as int64; a double is refused, not converted.
        const auto* number = std::get_if<std::int64_t>(&value);
        if (!number) return refuse_element(info, value);
        if (info.kind == ElementKind::int64) return store(out, *number);
        // Checked before the cast below, which would otherwise cut the number: 2147483648, one
        // above the maximum, raises instead of coming out as -2147483648.
        if (*number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max()) {
            standin::raise("System.OverflowException", "Value was either too large or too small for an Int32.");
            return -1;
        }
        return store(out, static_cast<std::int32_t>(*number));
    }
    case ElementKind::float64: {
        if (null) return standin::raise_null_reference(), -1;
        // An integer held as int64 is refused here, even if a double could represent it.
        const auto* number = std::get_if<double>(&value);
        return number ? store(out, *number) : refuse_element(info, value);
    }
    case ElementKind::string: {
        // A null string comes out as a new reference to None.
        if (null) {
            PyObjectRef none = standin::py_none();
            if (!none) {
                standin::raise("System.InvalidOperationException", "The object reference callbacks are not set.");
                return -1;
            }
            return store(out, none);
        }
        const std::u16string* text = std::get_if<std::u16string>(&value);
        // Text can be held directly or as the payload of a System.String object; both are
        // accepted.
        if (!text && object && *object && (*object)->type->name == "System.String")
            text = std::get_if<std::u16string>(&(*object)->payload);
        if (!text) return refuse_element(info, value);
        // Tested only once there is text to build, so null strings do not need this callback.
        if (!standin::callbacks().py_str) {
            standin::raise("System.InvalidOperationException", "The str builder callback is not set.");
            return -1;
        }
        PyObjectRef str = standin::build_py_str(*text);
        if (!str) return -1;  // the builder's error is pending
        return store(out, str);
    }
    case ElementKind::object: {
        // Null takes this path as well; the conversion receives the whole value with no test here.
        PyObjectRef element = standin::element_to_python(value);
        if (!element) return -1;
        return store(out, element);
    }
    case ElementKind::value_type: {
        if (null) return store(out, ClrHandle{0});
        if (!object || !(*object)->type->is_value_type) return refuse_element(info, value);
        // The copy keeps changes made through the new handle away from the element in the
        // collection.
        return store(out, standin::new_handle(standin::copy_value(**object)));
    }
    case ElementKind::reference_class: {
        if (null) return store(out, ClrHandle{0});
        // Value types and objects standing for Python ones are refused, the same rule element_in
        // applies on the way in.
        if (!object || (*object)->type->is_value_type || standin::python_of(*object)) return refuse_element(info, value);
        return store(out, standin::new_handle(*object));
    }
    case ElementKind::interface_type: {
        if (null) return store(out, HandleTokenPair{0, 0});
        if (!object || standin::python_of(*object)) return refuse_element(info, value);
        ObjectRef reference = *object;
        // Boxing makes a separate object, so the element in the collection stays unboxed.
        if (reference->type->is_value_type && !reference->boxed) reference = standin::box_value(*reference);
        // The token must be read before the reference is moved: the braces below evaluate left to
        // right, so `reference` may already be empty when the second member is set.
        const ClrTypeToken token = reference->type->token;
        return store(out, HandleTokenPair{standin::new_handle(std::move(reference)), token});
    }
    case ElementKind::nested_list:
    case ElementKind::nested_readonly_list: {
        if (null) return store(out, ResultRecord{0, 0, 0});
        const standin::GenericTypes* inner = standin::generic_types(info.nested);
        // The outer list kind decides how strict the test is: a List of the inner code, or
        // anything that offers its read-only list interface.
        const standin::TypeInfo* needed = info.kind == ElementKind::nested_list ? inner->list : inner->ireadonly_list;
        if (!object || !standin::is_assignable((*object)->type, needed)) return refuse_element(info, value);
        const ClrTypeToken token = (*object)->type->token;
        // The handle refers to the same list the collection holds, not to a copy, so changes made
        // through it are seen there.
        return store(out, ResultRecord{0, standin::new_handle(*object), token});
    }
    // Kinds without a case above, such as float32 and stream, end here with `out` untouched.
    default:
        standin::raise("System.NotSupportedException", "No element of this code is enumerated.");
        return -1;
    }
}

}  // namespace standin::interop
