// The generic tables of the read-only and array kinds, for every element
// code of the generic catalogue whose `tables` have them:
//   Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_<code>  IReadOnlyCollection`1[<code>]
//   Velmora.Plexor.Generic.SiApiCntReadOnlyList_<code>        the item operations of IReadOnlyList`1[<code>]
//   Velmora.Plexor.Generic.SiApiArray_<code>                  the code's array (Velmora.Standin.Array`1[<code>])
// A read-only table binds its type operations (btp_TypeOf, btp_CastTo,
// btp_CastAs, btp_IsAssignable, all over HandleArg operands) only for a
// code that has the Python wrapper of its kind (IReadOnlyCol,
// IReadOnlyList); the others have the core delegates alone.  An array
// table is full (16 delegates, its btp_CastAs and btp_IsAssignable over
// bare handles) for a code with an array wrapper, else btp_IsAssignable
// alone.
//
// The operations work on the collection's items as the stand-in's
// collections hold them (generic_collections.cpp), with the rules of the
// list tables (generic_lists.cpp): the range-checked reads and writes
// answer 2 outside the items, the unchecked ones raise
// ArgumentOutOfRangeException; IndexBy reads its bounds as list.index does.
// An array never changes its length; its writes, Reverse and Sort refuse a
// read-only collection as .NET does ("Collection is read-only.").
// Elements cross in the form of the code's kind: a class a handle; a value
// type a HandleArg in, a new handle out; int32, int64 and float64 the
// number; an interface a HandleArg in, a handle and runtime type token
// out; a nested list a HandleArg in (a Python list or sequence read into a
// new List of the inner code), a ResultRecord out; an object a VariantArg
// in, a new Python reference out.
//
// Each function is checked at compile time against its form in
// generic/readonly/readonly_forms.h (from velmora/clr_abi.h).
//
// SqLength answers the number of elements plus the collection's length
// offset (standin_generic_set_length_offset), so that a test can make a
// collection whose enumeration yields more or fewer elements than it
// reports.
#include "generic/generic_catalogue.h"
#include "generic/readonly/readonly_forms.h"
#include "standin/interop/class_support.h"
#include "standin/interop/delegates.h"
#include "standin/interop/generic_elements.h"
#include "standin/interop/generic_item_delegates.h"
#include "standin/interop/generic_items.h"
#include "standin/interop/point_list.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace generic_readonly {

using standin::ObjectRef;
using standin::TypeInfo;
using standin::Value;
using velmora::generic::ElementInfo;
using velmora::generic::ElementKind;
using velmora::generic::kCodeCount;
using velmora::generic::kElements;

namespace {

using standin::interop::raise_null;
using standin::interop::run_delegate;
using namespace standin::interop::generic_items;

// The length a collection reports: its elements plus its length offset.
std::int32_t reported_length(const ObjectRef& object) {
    std::int64_t length = size_of(object);
    std::optional<Value> offset = standin::get_property(object, "standin.length_offset");
    if (offset && std::holds_alternative<std::int64_t>(*offset)) length += std::get<std::int64_t>(*offset);
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(length, 0, std::numeric_limits<std::int32_t>::max()));
}

enum class Table { readonly_collection, readonly_list, array };

template <int C, Table T>
struct Ops : TypeDelegates<Ops<C, T>> {
    static constexpr ElementInfo kInfo = kElements[C];
    static constexpr auto kCollectionName =
        velmora::generic::join_code("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_", kInfo.code);
    static constexpr auto kListName =
        velmora::generic::join_code("Velmora.Plexor.Generic.SiApiCntReadOnlyList_", kInfo.code);
    static constexpr auto kArrayName = velmora::generic::join_code("Velmora.Plexor.Generic.SiApiArray_", kInfo.code);

    static const char* name() {
        if constexpr (T == Table::readonly_collection) return kCollectionName.data();
        else if constexpr (T == Table::readonly_list) return kListName.data();
        else return kArrayName.data();
    }
    // Made once and never destroyed.
    static const standin::GenericTypes& types() {
        static const standin::GenericTypes* made = standin::generic_types(C);
        return *made;
    }
    static const TypeInfo* target() {
        if constexpr (T == Table::readonly_collection) return types().ireadonly_collection;
        else if constexpr (T == Table::readonly_list) return types().ireadonly_list;
        else return types().array;
    }
    static const char* target_name() { return target()->name.c_str(); }
};

template <int C, Table T>
struct Items : Ops<C, T>,
               ItemDelegates<Ops<C, T>, C, velmora::generic::readonly_in_t<C>, velmora::generic::readonly_out_t<C>> {
    using Base = Ops<C, T>;
    using Base::name;
    using Base::target;
    // How an element goes in and what a read yields (readonly_forms.h).
    using In = velmora::generic::readonly_in_t<C>;
    using Out = velmora::generic::readonly_out_t<C>;
    using Delegates = ItemDelegates<Base, C, In, Out>;
    using Delegates::unchecked_read;
    // Interfaces and nested lists come out through an address also from
    // the unchecked read.
    static constexpr bool kOutParam = std::is_same_v<Out, HandleTokenPair> || std::is_same_v<Out, ResultRecord>;

    static std::int32_t SqLength(ClrHandle self) {
        return run_delegate<std::int32_t>(
            name(), "SqLength",
            [&] {
                ObjectRef object = self_as(self, target());
                return object ? reported_length(object) : -1;
            },
            self);
    }
    static void SqGetItemNoCheckOut(ClrHandle self, std::int32_t index, Out* out) {
        run_delegate<void>(
            name(), "SqGetItemNoCheck",
            [&] {
                if (!out) return raise_null("item");
                *out = Out{};
                *out = unchecked_read(self, index);
            },
            self, index, out);
    }
};

template <class F>
void add(const char* type_name, const char* method, F function) {
    standin::interop::register_delegate(type_name, method, reinterpret_cast<void*>(function));
}

// Both sides take the forms from one description.
template <class A, class B>
inline constexpr bool kSame = std::is_same_v<A, B>;

template <class I, class Forms>
void add_reads(const char* n) {
    static_assert(kSame<decltype(&I::SqGetItem), typename Forms::SqGetItem>);
    add(n, "SqGetItem", &I::SqGetItem);
    if constexpr (I::kOutParam) {
        static_assert(kSame<decltype(&I::SqGetItemNoCheckOut), typename Forms::SqGetItemNoCheck>);
        add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheckOut);
    } else {
        static_assert(kSame<decltype(&I::SqGetItemNoCheck), typename Forms::SqGetItemNoCheck>);
        add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheck);
    }
}

// The type operations of the read-only tables, over HandleArg operands.
template <class I, class Forms>
void add_readonly_type_operations(const char* n) {
    static_assert(kSame<decltype(&I::btp_TypeOf), typename Forms::btp_TypeOf>);
    static_assert(kSame<decltype(&I::btp_CastTo), typename Forms::btp_CastTo>);
    static_assert(kSame<decltype(&I::btp_CastAsArg), typename Forms::btp_CastAs>);
    static_assert(kSame<decltype(&I::btp_IsAssignableArg), typename Forms::btp_IsAssignable>);
    add(n, "btp_TypeOf", &I::btp_TypeOf);
    add(n, "btp_CastTo", &I::btp_CastTo);
    add(n, "btp_CastAs", &I::btp_CastAsArg);
    add(n, "btp_IsAssignable", &I::btp_IsAssignableArg);
}

template <int C>
void register_readonly_collection_table() {
    using I = Items<C, Table::readonly_collection>;
    using Forms = velmora::generic::readonly_collection_forms<C>;
    static_assert(kSame<decltype(&I::SqLength), typename Forms::SqLength>);
    static_assert(kSame<decltype(&I::SqContains), typename Forms::SqContains>);
    static_assert(kSame<decltype(&I::CountOf), typename Forms::CountOf>);
    const char* n = I::name();
    add(n, "SqLength", &I::SqLength);
    add(n, "SqContains", &I::SqContains);
    add(n, "CountOf", &I::CountOf);
    if constexpr (velmora::generic::readonly_collection_cast<C>) add_readonly_type_operations<I, Forms>(n);
}

template <int C>
void register_readonly_list_table() {
    using I = Items<C, Table::readonly_list>;
    using Forms = velmora::generic::readonly_list_forms<C>;
    static_assert(kSame<decltype(&I::SqContains), typename Forms::SqContains>);
    static_assert(kSame<decltype(&I::IndexBy), typename Forms::IndexBy>);
    static_assert(kSame<decltype(&I::CountOf), typename Forms::CountOf>);
    const char* n = I::name();
    add_reads<I, Forms>(n);
    add(n, "SqContains", &I::SqContains);
    add(n, "IndexBy", &I::IndexBy);
    add(n, "CountOf", &I::CountOf);
    if constexpr (velmora::generic::readonly_list_cast<C>) add_readonly_type_operations<I, Forms>(n);
}

template <int C>
void register_array_table() {
    using O = Ops<C, Table::array>;
    static_assert(kSame<decltype(&O::btp_IsAssignableHandle), SiApiArrayIsAssignableFn>);
    if constexpr (!velmora::generic::array_full<C>) {
        add(O::name(), "btp_IsAssignable", &O::btp_IsAssignableHandle);
    } else {
        using I = Items<C, Table::array>;
        using Forms = velmora::generic::array_forms<C>;
        static_assert(kSame<decltype(&I::SqLength), typename Forms::SqLength>);
        static_assert(kSame<decltype(&I::SqContains), typename Forms::SqContains>);
        static_assert(kSame<decltype(&I::SqSetItem), typename Forms::SqSetItem>);
        static_assert(kSame<decltype(&I::SqSetItemNoChek), typename Forms::SqSetItemNoChek>);
        static_assert(kSame<decltype(&I::MpSetItems), typename Forms::MpSetItems>);
        static_assert(kSame<decltype(&I::Reverse), typename Forms::Reverse>);
        static_assert(kSame<decltype(&I::Sort), typename Forms::Sort>);
        static_assert(kSame<decltype(&I::IndexBy), typename Forms::IndexBy>);
        static_assert(kSame<decltype(&I::CountOf), typename Forms::CountOf>);
        static_assert(kSame<decltype(&I::btp_TypeOf), typename Forms::btp_TypeOf>);
        static_assert(kSame<decltype(&I::btp_CastTo), typename Forms::btp_CastTo>);
        static_assert(kSame<decltype(&I::btp_ReInterpretObj), typename Forms::btp_ReInterpretObj>);
        static_assert(kSame<decltype(&I::btp_CastAsHandle), typename Forms::btp_CastAs>);
        static_assert(kSame<decltype(&I::btp_IsAssignableHandle), typename Forms::btp_IsAssignable>);
        const char* n = I::name();
        add(n, "SqLength", &I::SqLength);
        add(n, "SqContains", &I::SqContains);
        add_reads<I, Forms>(n);
        add(n, "SqSetItem", &I::SqSetItem);
        add(n, "SqSetItemNoChek", &I::SqSetItemNoChek);
        add(n, "MpSetItems", &I::MpSetItems);
        add(n, "Reverse", &I::Reverse);
        add(n, "Sort", &I::Sort);
        add(n, "IndexBy", &I::IndexBy);
        add(n, "CountOf", &I::CountOf);
        add(n, "btp_TypeOf", &I::btp_TypeOf);
        add(n, "btp_CastTo", &I::btp_CastTo);
        add(n, "btp_ReInterpretObj", &I::btp_ReInterpretObj);
        add(n, "btp_CastAs", &I::btp_CastAsHandle);
        add(n, "btp_IsAssignable", &I::btp_IsAssignableHandle);
    }
}

template <int C>
void register_delegates() {
    constexpr ElementInfo info = kElements[C];
    if constexpr ((info.tables & velmora::generic::kCntReadOnlyCollectionTable) != 0)
        register_readonly_collection_table<C>();
    if constexpr ((info.tables & velmora::generic::kCntReadOnlyListTable) != 0) register_readonly_list_table<C>();
    if constexpr ((info.tables & velmora::generic::kArrayTable) != 0) register_array_table<C>();
}

template <std::size_t... I>
bool register_all(std::index_sequence<I...>) {
    (register_delegates<static_cast<int>(I)>(), ...);
    return true;
}

// Runs when the assembly is loaded, as the registrars of the other tables do.
const bool registered = register_all(std::make_index_sequence<kCodeCount>{});

}  // namespace
}  // namespace generic_readonly

// The point-list writers of the line-like classes (point_list.h): the
// receiver as the code's read-only list reads it, written as an IList.
namespace standin::interop::point_list {

namespace {

using namespace ::standin::interop::generic_items;

// Null outside the catalogue: writable_self then raises.
const TypeInfo* list_type(int code) {
    const standin::GenericTypes* types = standin::generic_types(code);
    return types != nullptr ? types->ireadonly_list : nullptr;
}

}  // namespace

std::int32_t set_item(int code, ClrHandle self, std::int32_t index, const HandleArg* point) {
    ObjectRef object = writable_self(self, list_type(code));
    if (!object) return -1;
    if (index < 0 || index >= size_of(object)) return 2;
    Value value;
    if (!element_in(code, point, value)) return -1;
    return store_at(object, index, std::move(value)) ? 0 : 2;
}

void set_item_no_check(int code, ClrHandle self, std::int32_t index, const HandleArg* point) {
    ObjectRef object = writable_self(self, list_type(code));
    Value value;
    if (!object || !element_in(code, point, value)) return;
    if (!store_at(object, index, std::move(value)))
        standin::raise("System.ArgumentOutOfRangeException", kOutOfRange);
}

std::int32_t set_items(int code, ClrHandle self, const HandleArg* source, std::int32_t start, std::int32_t count,
                       std::int32_t step) {
    ObjectRef object = writable_self(self, list_type(code));
    return object ? mp_set_items(code, object, source, start, count, step) : -1;
}

}  // namespace standin::interop::point_list
