// The generic tables of the enumerable kinds, for every element code of the
// generic catalogue that has them:
//   Velmora.Plexor.Generic.SiApiEnumerator_<code>  MoveNext and the type
//       operations of System.Collections.Generic.IEnumerator`1[<code>]
//   Velmora.Plexor.Generic.SiApiEnumerable_<code>  the delegates of the
//       code's list (GetEnumerator, btp_TypeOf, btp_CastTo, btp_CastAs,
//       btp_IsAssignable, as the catalogue gives them) over
//       System.Collections.Generic.IEnumerable`1[<code>]
// One template over the code's index, instantiated for every code of the
// catalogue when the assembly is loaded.  MoveNext writes each element in
// the form of the code's element kind.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/delegates.h"

#include <cstring>
#include <limits>
#include <utility>

namespace generic_tables {

using standin::Lock;
using standin::ObjectRef;
using standin::Value;
using velmora::generic::ElementInfo;
using velmora::generic::ElementKind;
using velmora::generic::kCodeCount;
using velmora::generic::kElements;

namespace {

// The .NET name of a value's type, for InvalidCastException.
std::string value_type_name(const Value& value) {
    if (std::holds_alternative<bool>(value)) return "System.Boolean";
    if (std::holds_alternative<std::int64_t>(value)) return "System.Int64";
    if (std::holds_alternative<double>(value)) return "System.Double";
    if (std::holds_alternative<std::u16string>(value)) return "System.String";
    if (auto* object = std::get_if<ObjectRef>(&value); object && *object) return (*object)->type->name;
    return "null";
}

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
        return std::string("System.Collections.Generic.List`1[") + kElements[info.nested].code + "]";
    case ElementKind::nested_readonly_list:
        return std::string("System.Collections.Generic.IReadOnlyList`1[") + kElements[info.nested].code + "]";
    default: return info.simple_name;
    }
}

std::int32_t refuse(const ElementInfo& info, const Value& value) {
    standin::raise("System.InvalidCastException", "Unable to cast object of type '" + value_type_name(value) +
                                                      "' to type '" + element_type_name(info) + "'.");
    return -1;
}

template <class T>
std::int32_t store(void* out, const T& value) {
    std::memcpy(out, &value, sizeof value);
    return 0;
}

// Writes one element into MoveNext's out value in the form of the code's
// kind: 0, or -1 after raising (or with the error of a Python value
// builder pending).  Everything handed over (a Python reference, a handle)
// is new and belongs to the receiver.
std::int32_t write_element(int code, const Value& value, void* out) {
    const ElementInfo& info = kElements[code];
    const bool null = std::holds_alternative<std::monostate>(value);
    const ObjectRef* object = std::get_if<ObjectRef>(&value);
    switch (info.kind) {
    case ElementKind::int32:
    case ElementKind::int64: {
        // Value types hold no null: .NET fails on unboxing it.
        if (null) return standin::raise_null_reference(), -1;
        const auto* number = std::get_if<std::int64_t>(&value);
        if (!number) return refuse(info, value);
        if (info.kind == ElementKind::int64) return store(out, *number);
        if (*number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max()) {
            standin::raise("System.OverflowException", "Value was either too large or too small for an Int32.");
            return -1;
        }
        return store(out, static_cast<std::int32_t>(*number));
    }
    case ElementKind::float64: {
        if (null) return standin::raise_null_reference(), -1;
        const auto* number = std::get_if<double>(&value);
        return number ? store(out, *number) : refuse(info, value);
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
        if (!text && object && *object && (*object)->type->name == "System.String")
            text = std::get_if<std::u16string>(&(*object)->payload);
        if (!text) return refuse(info, value);
        if (!standin::callbacks().py_str) {
            standin::raise("System.InvalidOperationException", "The str builder callback is not set.");
            return -1;
        }
        PyObjectRef str = standin::build_py_str(*text);
        if (!str) return -1;  // the builder's error is pending
        return store(out, str);
    }
    case ElementKind::object: {
        PyObjectRef element = standin::element_to_python(value);
        if (!element) return -1;
        return store(out, element);
    }
    case ElementKind::value_type: {
        if (null) return store(out, ClrHandle{0});
        if (!object || !(*object)->type->is_value_type) return refuse(info, value);
        return store(out, standin::new_handle(standin::copy_value(**object)));
    }
    case ElementKind::reference_class: {
        if (null) return store(out, ClrHandle{0});
        if (!object || (*object)->type->is_value_type || standin::python_of(*object)) return refuse(info, value);
        return store(out, standin::new_handle(*object));
    }
    case ElementKind::interface_type: {
        if (null) return store(out, HandleTokenPair{0, 0});
        if (!object || standin::python_of(*object)) return refuse(info, value);
        ObjectRef reference = *object;
        if (reference->type->is_value_type && !reference->boxed) reference = standin::box_value(*reference);
        const ClrTypeToken token = reference->type->token;
        return store(out, HandleTokenPair{standin::new_handle(std::move(reference)), token});
    }
    case ElementKind::nested_list:
    case ElementKind::nested_readonly_list: {
        if (null) return store(out, ResultRecord{0, 0, 0});
        const standin::GenericTypes* inner = standin::generic_types(info.nested);
        const standin::TypeInfo* needed = info.kind == ElementKind::nested_list ? inner->list : inner->ireadonly_list;
        if (!object || !standin::is_assignable((*object)->type, needed)) return refuse(info, value);
        const ClrTypeToken token = (*object)->type->token;
        return store(out, ResultRecord{0, standin::new_handle(*object), token});
    }
    default:
        standin::raise("System.NotSupportedException", "No element of this code is enumerated.");
        return -1;
    }
}

// The receiver as an object of the table's type, or null after raising.
ObjectRef self_as(ClrHandle handle, const standin::TypeInfo* target) {
    ObjectRef object = standin::receiver(handle);
    if (!object) return nullptr;
    if (!standin::is_assignable(object->type, target)) {
        standin::interop::raise_cast(object->type, target->name.c_str());
        return nullptr;
    }
    return object;
}

// 0 with the next element written, 1 at the end (and on every later
// call), -1 after raising; a collection changed since the enumerator was
// made raises InvalidOperationException, as .NET's enumerators do.
std::int32_t move_next(int code, const standin::TypeInfo* target, ClrHandle self, void* out) {
    ObjectRef enumerator = self_as(self, target);
    if (!enumerator) return -1;
    if (!out) return standin::interop::raise_null("value"), -1;
    enum class Step { element, end, modified } step = Step::end;
    Value item;  // released after the lock
    {
        Lock lock(standin::runtime_mutex());
        const ObjectRef& source = enumerator->source;
        if (!source) {
            step = Step::end;  // an enumerator over nothing
        } else if (source->version != enumerator->source_version) {
            step = Step::modified;
        } else if (enumerator->cursor < source->items.size()) {
            item = source->items[enumerator->cursor];
            step = Step::element;
        }
    }
    if (step == Step::modified) {
        standin::raise("System.InvalidOperationException",
                       "Collection was modified; enumeration operation may not execute.");
        return -1;
    }
    if (step == Step::end) return 1;
    if (write_element(code, item, out) != 0) return -1;
    Lock lock(standin::runtime_mutex());
    ++enumerator->cursor;
    return 0;
}

// A new enumerator and its runtime type token, 0; -1 after raising.  A
// collection switched to answer no enumerator gives handle 0, result 0.
std::int32_t get_enumerator(int code, const standin::TypeInfo* target, ClrHandle self, HandleTokenPair* out) {
    ObjectRef object = self_as(self, target);
    if (!object) return -1;
    if (!out) return standin::interop::raise_null("enumerator"), -1;
    *out = HandleTokenPair{0, 0};
    if (std::optional<Value> none = standin::get_property(object, "standin.no_enumerator");
        none && std::holds_alternative<std::int64_t>(*none) && std::get<std::int64_t>(*none) != 0)
        return 0;
    ObjectRef enumerator = standin::new_generic_enumerator(code, object);
    out->type_token = enumerator->type->token;
    out->handle = standin::new_handle(std::move(enumerator));
    return 0;
}

using standin::interop::run_delegate;

// The delegates of one code.  The type operations are about the code's
// IEnumerator`1 (Enumerator table) and IEnumerable`1 (Enumerable table).
template <int C>
struct Tables {
    static constexpr auto kEnumerator = velmora::generic::join_code("Velmora.Plexor.Generic.SiApiEnumerator_",
                                                                    kElements[C].code);
    static constexpr auto kEnumerable = velmora::generic::join_code("Velmora.Plexor.Generic.SiApiEnumerable_",
                                                                    kElements[C].code);

    static const standin::GenericTypes& types() { return *standin::generic_types(C); }
    static const char* enumerator_type() { return types().ienumerator->name.c_str(); }
    static const char* enumerable_type() { return types().ienumerable->name.c_str(); }

    // SiApiEnumerator_<code>
    static std::int32_t MoveNext(ClrHandle self, void* out) {
        return run_delegate<std::int32_t>(
            kEnumerator.data(), "MoveNext", [&] { return move_next(C, types().ienumerator, self, out); }, self, out);
    }
    static std::int32_t EnumeratorTypeOf(ClrHandle* out) {
        return run_delegate<std::int32_t>(
            kEnumerator.data(), "btp_TypeOf", [&] { return standin::interop::type_of(enumerator_type(), out); },
            out);
    }
    static std::int32_t EnumeratorCastTo(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            kEnumerator.data(), "btp_CastTo",
            [&] { return standin::interop::cast(enumerator_type(), operand, out, true); }, operand, out);
    }
    static std::int32_t EnumeratorCastAs(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            kEnumerator.data(), "btp_CastAs",
            [&] { return standin::interop::cast(enumerator_type(), operand, out, false); }, operand, out);
    }
    static std::int32_t EnumeratorIsAssignable(const HandleArg* operand) {
        return run_delegate<std::int32_t>(
            kEnumerator.data(), "btp_IsAssignable",
            [&] { return std::int32_t{standin::interop::assignable(enumerator_type(), operand)}; }, operand);
    }

    // SiApiEnumerable_<code>
    static std::int32_t GetEnumerator(ClrHandle self, HandleTokenPair* out) {
        return run_delegate<std::int32_t>(
            kEnumerable.data(), "GetEnumerator", [&] { return get_enumerator(C, types().ienumerable, self, out); },
            self, out);
    }
    static std::int32_t EnumerableTypeOf(ClrHandle* out) {
        return run_delegate<std::int32_t>(
            kEnumerable.data(), "btp_TypeOf", [&] { return standin::interop::type_of(enumerable_type(), out); },
            out);
    }
    static std::int32_t EnumerableCastTo(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            kEnumerable.data(), "btp_CastTo",
            [&] { return standin::interop::cast(enumerable_type(), operand, out, true); }, operand, out);
    }
    static std::int32_t EnumerableCastAs(const HandleArg* operand, ClrHandle* out) {
        return run_delegate<std::int32_t>(
            kEnumerable.data(), "btp_CastAs",
            [&] { return standin::interop::cast(enumerable_type(), operand, out, false); }, operand, out);
    }
    static std::int32_t EnumerableIsAssignable(const HandleArg* operand) {
        return run_delegate<std::int32_t>(
            kEnumerable.data(), "btp_IsAssignable",
            [&] { return std::int32_t{standin::interop::assignable(enumerable_type(), operand)}; }, operand);
    }

    static_assert(std::is_same_v<decltype(&MoveNext), GenericMoveNextFn>);
    static_assert(std::is_same_v<decltype(&GetEnumerator), GenericGetEnumeratorFn>);
    static_assert(std::is_same_v<decltype(&EnumeratorTypeOf), BtpTypeOfFn>);
    static_assert(std::is_same_v<decltype(&EnumeratorCastTo), BtpCastArgFn>);
    static_assert(std::is_same_v<decltype(&EnumeratorIsAssignable), GenericIsAssignableFn>);

    template <class F>
    static void add(const char* type_name, const char* method, F function) {
        standin::interop::register_delegate(type_name, method, reinterpret_cast<void*>(function));
    }

    static void register_delegates() {
        constexpr ElementInfo info = kElements[C];
        if constexpr ((info.tables & velmora::generic::kEnumeratorTable) != 0) {
            add(kEnumerator.data(), "MoveNext", &MoveNext);
            add(kEnumerator.data(), "btp_TypeOf", &EnumeratorTypeOf);
            add(kEnumerator.data(), "btp_CastTo", &EnumeratorCastTo);
            add(kEnumerator.data(), "btp_CastAs", &EnumeratorCastAs);
            add(kEnumerator.data(), "btp_IsAssignable", &EnumeratorIsAssignable);
        }
        if constexpr ((info.tables & velmora::generic::kEnumerableTable) != 0) {
            constexpr std::uint8_t list = info.enumerable_delegates;
            if constexpr ((list & velmora::generic::kGetEnumerator) != 0)
                add(kEnumerable.data(), "GetEnumerator", &GetEnumerator);
            if constexpr ((list & velmora::generic::kEnumerableTypeOf) != 0)
                add(kEnumerable.data(), "btp_TypeOf", &EnumerableTypeOf);
            if constexpr ((list & velmora::generic::kEnumerableCastTo) != 0)
                add(kEnumerable.data(), "btp_CastTo", &EnumerableCastTo);
            if constexpr ((list & velmora::generic::kEnumerableCastAs) != 0)
                add(kEnumerable.data(), "btp_CastAs", &EnumerableCastAs);
            if constexpr ((list & velmora::generic::kEnumerableIsAssignable) != 0)
                add(kEnumerable.data(), "btp_IsAssignable", &EnumerableIsAssignable);
        }
    }
};

template <std::size_t... I>
bool register_all(std::index_sequence<I...>) {
    (Tables<static_cast<int>(I)>::register_delegates(), ...);
    return true;
}

// Runs when the assembly is loaded, as the registrars of the other tables do.
const bool registered = register_all(std::make_index_sequence<kCodeCount>{});

}  // namespace
}  // namespace generic_tables
