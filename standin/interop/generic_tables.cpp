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
#include "standin/interop/generic_elements.h"

#include <cstring>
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

using standin::interop::write_element;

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
            const Value& held = source->items[enumerator->cursor];
            // A double of a float64 code needs nothing outside the lock:
            // written and stepped past at once (the benchmarks' path).
            if (kElements[code].kind == ElementKind::float64 && std::holds_alternative<double>(held)) {
                std::memcpy(out, &std::get<double>(held), sizeof(double));
                ++enumerator->cursor;
                return 0;
            }
            item = held;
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

    // Made once and never destroyed.
    static const standin::GenericTypes& types() {
        static const standin::GenericTypes* made = standin::generic_types(C);
        return *made;
    }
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
