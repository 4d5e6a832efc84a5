// The generic tables of the list kinds, for every element code of the
// generic catalogue whose `tables` have them:
//   Velmora.Plexor.Generic.SiApiList_<code>           List`1[<code>]
//   Velmora.Plexor.Generic.SiApiCntList_<code>        the item operations of IList`1[<code>]
//   Velmora.Plexor.Generic.SiApiCntCollection_<code>  ICollection`1[<code>]
// A code whose Python kinds have no wrapper of the table's kind (List for
// the List table, IList or ICol for the collection table) gets the
// converters' table alone: btp_IsAssignable.
//
// The operations work on the collection's items as the stand-in's
// List`1 holds them (generic_collections.cpp), with the index rules of a
// Python list where the wrappers leave them to .NET: Insert and Pop count a
// negative index from the end once, Insert clamps, IndexBy reads its bounds
// as list.index does, SqInplaceRepeat empties for a count of 0 or less.
// The range-checked reads and writes answer 2 outside the items; the
// unchecked ones raise ArgumentOutOfRangeException there, as the .NET
// indexer behind them does.  Elements cross in the form of the code's kind
// (class: a handle; value type: a HandleArg in, a new handle out; int32;
// string: a StrView in, a new str out; a nested list: a HandleArg in, whose
// Python list or sequence is read through the item callbacks into a new
// List of the inner code, and a ResultRecord out).
//
// SqInplaceConcat and MpSetItems take a source that is a collection of the
// same code (anything assignable to its IEnumerable`1) and answer 1; any
// other source, and every source while the target declines
// (standin_generic_set_decline_bulk), answers 0 and changes nothing.
#include "generic/generic_catalogue.h"
#include "generic/list/list_forms.h"
#include "standin/interop/class_support.h"
#include "standin/interop/delegates.h"
#include "standin/interop/generic_elements.h"
#include "standin/interop/generic_item_delegates.h"
#include "standin/interop/generic_items.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <limits>
#include <utility>

namespace generic_lists {

using standin::Lock;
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

// ---------------------------------------------------------------------------
// Operations over the items

void add(const ObjectRef& self, Value element) {
    Lock lock(standin::runtime_mutex());
    self->items.push_back(std::move(element));
    ++self->version;
}

void insert(const ObjectRef& self, std::int32_t index, Value element) {
    Lock lock(standin::runtime_mutex());
    std::int32_t at = clamp_bound(index, static_cast<std::int32_t>(self->items.size()));
    self->items.insert(self->items.begin() + at, std::move(element));
    ++self->version;
}

std::int32_t remove(const ObjectRef& self, const Value& element) {
    Value removed;
    Lock lock(standin::runtime_mutex());
    for (auto it = self->items.begin(); it != self->items.end(); ++it) {
        if (standin::elements_equal(*it, element)) {
            removed = std::move(*it);
            self->items.erase(it);
            ++self->version;
            return 1;
        }
    }
    return 0;
}

std::int32_t remove_at(const ObjectRef& self, std::int32_t index) {
    Value removed;
    Lock lock(standin::runtime_mutex());
    if (index < 0 || static_cast<std::size_t>(index) >= self->items.size()) return 2;
    removed = std::move(self->items[static_cast<std::size_t>(index)]);
    self->items.erase(self->items.begin() + index);
    ++self->version;
    return 0;
}

void clear(const ObjectRef& self) {
    std::vector<Value> dropped;
    Lock lock(standin::runtime_mutex());
    dropped.swap(self->items);
    ++self->version;
}


// count <= 0 empties the collection, as list *= does.  A result longer
// than any .NET collection raises OutOfMemoryException.
void inplace_repeat(const ObjectRef& self, std::int32_t count) {
    std::vector<Value> dropped;
    bool too_long = false;
    {
        Lock lock(standin::runtime_mutex());
        const std::size_t size = self->items.size();
        if (count <= 0) {
            dropped.swap(self->items);
        } else if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) /
                              static_cast<std::size_t>(count)) {
            too_long = true;
        } else if (size != 0) {
            std::vector<Value> once = self->items;
            self->items.reserve(size * static_cast<std::size_t>(count));
            for (std::int32_t i = 1; i < count; ++i)
                for (const Value& v : once) self->items.push_back(own_copy(v));
        }
        if (!too_long) ++self->version;
    }
    if (too_long) standin::raise("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
}


std::int32_t inplace_concat(int code, const ObjectRef& self, const HandleArg* other) {
    if (declines_bulk(self)) return 0;
    bool failed = false;
    ObjectRef source = bulk_source(code, other, &failed);
    if (failed) return -1;
    if (!source) return 0;
    std::vector<Value> copy = copied_items(source);  // the receiver itself included
    Lock lock(standin::runtime_mutex());
    self->items.insert(self->items.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
    ++self->version;
    return 1;
}


// Removes count elements at start, start + step, ... (all checked first).
// `lowest_first`: the List table's form, where step -1 names the lowest
// index of a run of count elements; the IList tables always send the
// highest index.
void mp_remove_items(const ObjectRef& self, std::int32_t start, std::int32_t count, std::int32_t step,
                     bool lowest_first) {
    if (step == 0) {
        standin::raise("System.ArgumentException", "The step cannot be zero. (Parameter 'step')");
        return;
    }
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'count')");
        return;
    }
    if (lowest_first && step == -1) {
        start = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{start} + count - 1,
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
    std::vector<Value> dropped;
    PendingRaise pending;
    Lock lock(standin::runtime_mutex());
    const auto size = static_cast<std::int64_t>(self->items.size());
    std::vector<std::int64_t> positions;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = start + static_cast<std::int64_t>(i) * step;
        if (at < 0 || at >= size) {
            pending.set("System.ArgumentOutOfRangeException", kOutOfRange);
            return;
        }
        positions.push_back(at);
    }
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (std::int64_t at : positions) {
        dropped.push_back(std::move(self->items[static_cast<std::size_t>(at)]));
        self->items.erase(self->items.begin() + at);
    }
    if (count > 0) ++self->version;
}

void ensure_capacity(const ObjectRef& self, std::int32_t count) {
    if (count < 0) {
        standin::raise("System.ArgumentOutOfRangeException", "Non-negative number required. (Parameter 'capacity')");
        return;
    }
    Lock lock(standin::runtime_mutex());
    self->items.reserve(self->items.size() + static_cast<std::size_t>(count));
}

// ---------------------------------------------------------------------------
// The delegates of one code and table

enum class Table { list, cnt_list, cnt_collection };

template <int C, Table T>
struct Ops : TypeDelegates<Ops<C, T>> {
    static constexpr ElementInfo kInfo = kElements[C];
    static constexpr auto kListName = velmora::generic::join_code("Velmora.Plexor.Generic.SiApiList_", kInfo.code);
    static constexpr auto kCntListName =
        velmora::generic::join_code("Velmora.Plexor.Generic.SiApiCntList_", kInfo.code);
    static constexpr auto kCntCollectionName =
        velmora::generic::join_code("Velmora.Plexor.Generic.SiApiCntCollection_", kInfo.code);

    static const char* name() {
        if constexpr (T == Table::list) return kListName.data();
        else if constexpr (T == Table::cnt_list) return kCntListName.data();
        else return kCntCollectionName.data();
    }
    // Made once and never destroyed.
    static const standin::GenericTypes& types() {
        static const standin::GenericTypes* made = standin::generic_types(C);
        return *made;
    }
    static const TypeInfo* target() {
        if constexpr (T == Table::list) return types().list;
        else if constexpr (T == Table::cnt_list) return types().ilist;
        else return types().icollection;
    }
    static const char* target_name() { return target()->name.c_str(); }
};

// The element delegates of a code whose kind crosses as Form<kind>.
template <int C, Table T>
struct Items : Ops<C, T>,
               ItemDelegates<Ops<C, T>, C, velmora::generic::element_in_t<C>, velmora::generic::element_out_t<C>> {
    using Base = Ops<C, T>;
    using Base::name;
    using Base::target;
    // How an element goes in and what a read writes (list_forms.h).
    using In = velmora::generic::element_in_t<C>;
    using Out = velmora::generic::element_out_t<C>;
    using Delegates = ItemDelegates<Base, C, In, Out>;
    using Delegates::unchecked_read;
    static constexpr bool kNested = kElements[C].kind == ElementKind::nested_list;

    // The receiver of a change of length and the converted element, or
    // null after raising.
    static ObjectRef resizable_element(ClrHandle self, In element, Value& value) {
        ObjectRef object = resizable_self(self, target());
        if (!object || !element_in(C, element, value)) return nullptr;
        return object;
    }

    static std::int32_t SqLength(ClrHandle self) {
        return run_delegate<std::int32_t>(
            name(), "SqLength",
            [&] {
                ObjectRef object = self_as(self, target());
                return object ? size_of(object) : -1;
            },
            self);
    }
    static void Add(ClrHandle self, In element) {
        run_delegate<void>(
            name(), "Add",
            [&] {
                Value value;
                if (ObjectRef object = resizable_element(self, element, value)) add(object, std::move(value));
            },
            self, element);
    }
    static std::int32_t Remove(ClrHandle self, In element) {
        return run_delegate<std::int32_t>(
            name(), "Remove",
            [&] {
                Value value;
                ObjectRef object = resizable_element(self, element, value);
                return object ? remove(object, value) : 0;
            },
            self, element);
    }
    static void Clear(ClrHandle self) {
        run_delegate<void>(
            name(), "Clear",
            [&] {
                if (ObjectRef object = resizable_self(self, target())) clear(object);
            },
            self);
    }
    static void SqGetItemNoCheckRecord(ClrHandle self, std::int32_t index, ResultRecord* out) {
        run_delegate<void>(
            name(), "SqGetItemNoCheck",
            [&] {
                if (!out) return raise_null("item");
                *out = ResultRecord{0, 0, 0};
                *out = unchecked_read(self, index);
            },
            self, index, out);
    }
    static void Insert(ClrHandle self, std::int32_t index, In element) {
        run_delegate<void>(
            name(), "Insert",
            [&] {
                Value value;
                if (ObjectRef object = resizable_element(self, element, value))
                    insert(object, index, std::move(value));
            },
            self, index, element);
    }
    static std::int32_t RemoveAt(ClrHandle self, std::int32_t index) {
        return run_delegate<std::int32_t>(
            name(), "RemoveAt",
            [&] {
                ObjectRef object = resizable_self(self, target());
                return object ? remove_at(object, index) : -1;
            },
            self, index);
    }
    // has_index 0: the last element; else the index, counted from the end
    // once when negative.
    static std::int32_t Pop(ClrHandle self, std::int32_t has_index, std::int32_t index, Out* out) {
        return run_delegate<std::int32_t>(
            name(), "Pop",
            [&]() -> std::int32_t {
                ObjectRef object = resizable_self(self, target());
                if (!object) return -1;
                if (!out) return raise_null("item"), -1;
                Value removed;
                {
                    Lock lock(standin::runtime_mutex());
                    const auto size = static_cast<std::int64_t>(object->items.size());
                    if (size == 0) return 1;
                    std::int64_t at = has_index ? index : size - 1;
                    if (at < 0) at += size;
                    if (at < 0 || at >= size) return 2;
                    removed = std::move(object->items[static_cast<std::size_t>(at)]);
                    object->items.erase(object->items.begin() + at);
                    ++object->version;
                }
                return standin::interop::write_element(C, removed, out);
            },
            self, has_index, index, out);
    }
    static std::int32_t SqInplaceConcat(ClrHandle self, const HandleArg* other) {
        return run_delegate<std::int32_t>(
            name(), "SqInplaceConcat",
            [&] {
                ObjectRef object = resizable_self(self, target());
                return object ? inplace_concat(C, object, other) : -1;
            },
            self, other);
    }
    static void SqInplaceRepeat(ClrHandle self, std::int32_t count) {
        run_delegate<void>(
            name(), "SqInplaceRepeat",
            [&] {
                if (ObjectRef object = resizable_self(self, target())) inplace_repeat(object, count);
            },
            self, count);
    }
    static void MpRemoveItems(ClrHandle self, std::int32_t start, std::int32_t count, std::int32_t step) {
        run_delegate<void>(
            name(), "MpRemoveItems",
            [&] {
                if (ObjectRef object = resizable_self(self, target()))
                    mp_remove_items(object, start, count, step, T == Table::list);
            },
            self, start, count, step);
    }
    static void EnsureCapacity(ClrHandle self, std::int32_t count) {
        run_delegate<void>(
            name(), "EnsureCapacity",
            [&] {
                if (ObjectRef object = resizable_self(self, target())) ensure_capacity(object, count);
            },
            self, count);
    }
};

// add, once the function is checked against the C form the module binds.
template <class Form, class F>
void add_checked(const char* type_name, const char* method, F function);

template <class F>
void add(const char* type_name, const char* method, F function) {
    standin::interop::register_delegate(type_name, method, reinterpret_cast<void*>(function));
}

template <class Form, class F>
void add_checked(const char* type_name, const char* method, F function) {
    static_assert(std::is_same_v<F, Form>, "the stand-in's function differs from the module's C form");
    add(type_name, method, function);
}

// Both sides take the forms from one description.
template <class A, class B>
inline constexpr bool kSame = std::is_same_v<A, B>;

// The element operations that a list table and a list-interface table
// share, from SqGetItem to CountOf.
template <class I, class Forms>
void add_item_operations(const char* n) {
    if constexpr (I::kNested)
        static_assert(kSame<decltype(&I::SqGetItemNoCheckRecord), typename Forms::SqGetItemNoCheck>);
    else
        static_assert(kSame<decltype(&I::SqGetItemNoCheck), typename Forms::SqGetItemNoCheck>);
    add_checked<typename Forms::SqGetItem>(n, "SqGetItem", &I::SqGetItem);
    if constexpr (I::kNested)
        add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheckRecord);
    else
        add(n, "SqGetItemNoCheck", &I::SqGetItemNoCheck);
    add_checked<typename Forms::SqSetItem>(n, "SqSetItem", &I::SqSetItem);
    add_checked<typename Forms::SqSetItemNoChek>(n, "SqSetItemNoChek", &I::SqSetItemNoChek);
    add_checked<typename Forms::Insert>(n, "Insert", &I::Insert);
    add_checked<typename Forms::RemoveAt>(n, "RemoveAt", &I::RemoveAt);
    add_checked<typename Forms::Pop>(n, "Pop", &I::Pop);
    add_checked<typename Forms::SqInplaceConcat>(n, "SqInplaceConcat", &I::SqInplaceConcat);
    add_checked<typename Forms::SqInplaceRepeat>(n, "SqInplaceRepeat", &I::SqInplaceRepeat);
    add_checked<typename Forms::MpSetItems>(n, "MpSetItems", &I::MpSetItems);
    add_checked<typename Forms::MpRemoveItems>(n, "MpRemoveItems", &I::MpRemoveItems);
    add_checked<typename Forms::Reverse>(n, "Reverse", &I::Reverse);
    add_checked<typename Forms::Sort>(n, "Sort", &I::Sort);
    add_checked<typename Forms::IndexBy>(n, "IndexBy", &I::IndexBy);
    add_checked<typename Forms::CountOf>(n, "CountOf", &I::CountOf);
}

template <int C>
void register_list_table() {
    using O = Ops<C, Table::list>;
    using Forms = velmora::generic::list_forms<C>;
    constexpr ElementInfo info = kElements[C];
    if constexpr ((info.python_kinds & velmora::generic::kList) == 0) {
        add(O::name(), "btp_IsAssignable", &O::btp_IsAssignableHandle);
    } else {
        using I = Items<C, Table::list>;
        const char* n = O::name();
        add_checked<typename Forms::SqLength>(n, "SqLength", &I::SqLength);
        add_checked<typename Forms::Add>(n, "Add", &I::Add);
        add_checked<typename Forms::Remove>(n, "Remove", &I::Remove);
        add_checked<typename Forms::Clear>(n, "Clear", &I::Clear);
        add_checked<typename Forms::SqContains>(n, "SqContains", &I::SqContains);
        add_item_operations<I, Forms>(n);
        add_checked<typename Forms::EnsureCapacity>(n, "EnsureCapacity", &I::EnsureCapacity);
        add_checked<typename Forms::btp_TypeOf>(n, "btp_TypeOf", &O::btp_TypeOf);
        add_checked<typename Forms::btp_CastTo>(n, "btp_CastTo", &O::btp_CastTo);
        add_checked<typename Forms::btp_ReInterpretObj>(n, "btp_ReInterpretObj", &O::btp_ReInterpretObj);
        add_checked<typename Forms::btp_CastAs>(n, "btp_CastAs", &O::btp_CastAsHandle);
        add_checked<typename Forms::btp_IsAssignable>(n, "btp_IsAssignable", &O::btp_IsAssignableHandle);
    }
}

template <int C>
void register_cnt_list_table() {
    using I = Items<C, Table::cnt_list>;
    using Forms = velmora::generic::cnt_list_forms<C>;
    const char* n = I::name();
    add_item_operations<I, Forms>(n);
    add_checked<typename Forms::btp_TypeOf>(n, "btp_TypeOf", &I::btp_TypeOf);
    add_checked<typename Forms::btp_CastTo>(n, "btp_CastTo", &I::btp_CastTo);
    add_checked<typename Forms::btp_CastAs>(n, "btp_CastAs", &I::btp_CastAsArg);
    add_checked<typename Forms::btp_IsAssignable>(n, "btp_IsAssignable", &I::btp_IsAssignableArg);
}

template <int C>
void register_cnt_collection_table() {
    using O = Ops<C, Table::cnt_collection>;
    constexpr ElementInfo info = kElements[C];
    constexpr auto kinds = info.python_kinds;
    static_assert(kSame<decltype(&O::btp_IsAssignableArg), GenericIsAssignableFn>);
    static_assert(kSame<decltype(&O::btp_TypeOf), BtpTypeOfFn>);
    static_assert(kSame<decltype(&O::btp_CastTo), BtpCastArgFn>);
    static_assert(kSame<decltype(&O::btp_CastAsArg), BtpCastArgFn>);
    if constexpr ((kinds & (velmora::generic::kIList | velmora::generic::kICol)) == 0) {
        add(O::name(), "btp_IsAssignable", &O::btp_IsAssignableArg);
    } else {
        using I = Items<C, Table::cnt_collection>;
        using Forms = velmora::generic::cnt_collection_forms<C>;
        const char* n = O::name();
        add_checked<typename Forms::SqLength>(n, "SqLength", &I::SqLength);
        add_checked<typename Forms::Add>(n, "Add", &I::Add);
        add_checked<typename Forms::Remove>(n, "Remove", &I::Remove);
        add_checked<typename Forms::Clear>(n, "Clear", &I::Clear);
        add_checked<typename Forms::SqInplaceConcat>(n, "SqInplaceConcat", &I::SqInplaceConcat);
        add_checked<typename Forms::SqInplaceRepeat>(n, "SqInplaceRepeat", &I::SqInplaceRepeat);
        add_checked<typename Forms::SqContains>(n, "SqContains", &I::SqContains);
        add_checked<typename Forms::CountOf>(n, "CountOf", &I::CountOf);
        // The collection table of a list interface has no type operations.
        if constexpr ((kinds & velmora::generic::kICol) != 0) {
            add(n, "btp_TypeOf", &O::btp_TypeOf);
            add(n, "btp_CastTo", &O::btp_CastTo);
            add(n, "btp_CastAs", &O::btp_CastAsArg);
            add(n, "btp_IsAssignable", &O::btp_IsAssignableArg);
        }
    }
}

template <int C>
void register_delegates() {
    constexpr ElementInfo info = kElements[C];
    if constexpr ((info.tables & velmora::generic::kListTable) != 0) register_list_table<C>();
    if constexpr ((info.tables & velmora::generic::kCntListTable) != 0) register_cnt_list_table<C>();
    if constexpr ((info.tables & velmora::generic::kCntCollectionTable) != 0) register_cnt_collection_table<C>();
}

template <std::size_t... I>
bool register_all(std::index_sequence<I...>) {
    (register_delegates<static_cast<int>(I)>(), ...);
    return true;
}

// Runs when the assembly is loaded, as the registrars of the other tables do.
const bool registered = register_all(std::make_index_sequence<kCodeCount>{});

}  // namespace
}  // namespace generic_lists
