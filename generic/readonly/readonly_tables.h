// The generic read-only and array tables of a code:
// "Velmora.Plexor.Generic.SiApiCntReadOnlyList_<H>" (an IReadOnlyList`1),
// "SiApiCntReadOnlyCollection_<H>" (an IReadOnlyCollection`1) and
// "SiApiArray_<H>" (a T[]), the readiness records of the read-only list,
// read-only collection and array types and of the argument-only array
// tables, and the failure probes the binding classes' records ask.
//
// Each table is an ApiTable in the header-first layout, a function-local
// static of its getter, bound by name on the first call strictly in the
// order of its name list in clr_abi.h, stopping at the first delegate the
// host cannot bind, never rebound.  The catalogue decides the shape: a
// read-only list or collection table binds its type operations too when
// the code has a wrapper type of that kind, an array table is full when
// the code has an array type and binds btp_IsAssignable alone otherwise.
#pragma once

#include <string>

#include "generic/enumerable/generic_tables.h"
#include "generic/generic_catalogue.h"
#include "generic/readonly/readonly_forms.h"
#include "runtime/api_table.h"
#include "runtime/interop_tables.h"

namespace velmora::generic {

template <int C>
inline constexpr bool kHasIReadOnlyListType = (kElements[C].python_kinds & kIReadOnlyList) != 0;
template <int C>
inline constexpr bool kHasIReadOnlyColType = (kElements[C].python_kinds & kIReadOnlyCol) != 0;
template <int C>
inline constexpr bool kHasArrayType = (kElements[C].python_kinds & kArray) != 0;

// SiApiCntReadOnlyCollection_<H>: the three core delegates, then the type
// operations of the cast shape (left null in the core shape).
template <int C>
struct ReadOnlyCollectionTable : ApiTableHeader {
    using F = readonly_collection_forms<C>;
    typename F::SqLength SqLength = nullptr;
    typename F::SqContains SqContains = nullptr;
    typename F::CountOf CountOf = nullptr;
    typename F::btp_TypeOf btp_TypeOf = nullptr;
    typename F::btp_CastTo btp_CastTo = nullptr;
    typename F::btp_CastAs btp_CastAs = nullptr;
    typename F::btp_IsAssignable btp_IsAssignable = nullptr;
};

// SiApiCntReadOnlyList_<H>: the five core delegates, then the type
// operations of the cast shape.
template <int C>
struct ReadOnlyListTable : ApiTableHeader {
    using F = readonly_list_forms<C>;
    typename F::SqGetItem SqGetItem = nullptr;
    typename F::SqGetItemNoCheck SqGetItemNoCheck = nullptr;
    typename F::SqContains SqContains = nullptr;
    typename F::IndexBy IndexBy = nullptr;
    typename F::CountOf CountOf = nullptr;
    typename F::btp_TypeOf btp_TypeOf = nullptr;
    typename F::btp_CastTo btp_CastTo = nullptr;
    typename F::btp_CastAs btp_CastAs = nullptr;
    typename F::btp_IsAssignable btp_IsAssignable = nullptr;
};

// SiApiArray_<H> of a code with an array type: the 16 delegates.
template <int C>
struct ArrayTable : ApiTableHeader {
    using F = array_forms<C>;
    typename F::SqLength SqLength = nullptr;
    typename F::SqContains SqContains = nullptr;
    typename F::SqGetItem SqGetItem = nullptr;
    typename F::SqGetItemNoCheck SqGetItemNoCheck = nullptr;
    typename F::SqSetItem SqSetItem = nullptr;
    typename F::SqSetItemNoChek SqSetItemNoChek = nullptr;
    typename F::MpSetItems MpSetItems = nullptr;
    typename F::Reverse Reverse = nullptr;
    typename F::Sort Sort = nullptr;
    typename F::IndexBy IndexBy = nullptr;
    typename F::CountOf CountOf = nullptr;
    typename F::btp_TypeOf btp_TypeOf = nullptr;
    typename F::btp_CastTo btp_CastTo = nullptr;
    typename F::btp_ReInterpretObj btp_ReInterpretObj = nullptr;
    typename F::btp_CastAs btp_CastAs = nullptr;
    typename F::btp_IsAssignable btp_IsAssignable = nullptr;
};

// SiApiArray_<H> of a code whose arrays are only arguments.
struct ArrayAssignableTable : ApiTableHeader {
    SiApiArrayIsAssignableFn btp_IsAssignable = nullptr;
};

// The .NET type names.
template <int C>
inline constexpr auto kReadOnlyListTableName =
    join_code("Velmora.Plexor.Generic.SiApiCntReadOnlyList_", kElements[C].code);
template <int C>
inline constexpr auto kReadOnlyCollectionTableName =
    join_code("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_", kElements[C].code);
template <int C>
inline constexpr auto kArrayTableName = join_code("Velmora.Plexor.Generic.SiApiArray_", kElements[C].code);

// SiApiCntReadOnlyCollection_<H>_api.
template <int C>
const ReadOnlyCollectionTable<C>& readonly_collection_api() {
    static_assert((kElements[C].tables & kCntReadOnlyCollectionTable) != 0,
                  "the code has no CntReadOnlyCollection table");
    static const ReadOnlyCollectionTable<C> table = [] {
        ReadOnlyCollectionTable<C> made;
        const DelegateSlot slots[] = {
            {kSiApiCntReadOnlyCollectionDelegates[0], slot(made.SqLength)},
            {kSiApiCntReadOnlyCollectionDelegates[1], slot(made.SqContains)},
            {kSiApiCntReadOnlyCollectionDelegates[2], slot(made.CountOf)},
            {kSiApiCntReadOnlyCollectionDelegates[3], slot(made.btp_TypeOf)},
            {kSiApiCntReadOnlyCollectionDelegates[4], slot(made.btp_CastTo)},
            {kSiApiCntReadOnlyCollectionDelegates[5], slot(made.btp_CastAs)},
            {kSiApiCntReadOnlyCollectionDelegates[6], slot(made.btp_IsAssignable)}};
        bind_table(made, kReadOnlyCollectionTableName<C>.data(), slots, kHasIReadOnlyColType<C> ? 7 : 3);
        return made;
    }();
    return table;
}

// SiApiCntReadOnlyList_<H>_api.
template <int C>
const ReadOnlyListTable<C>& readonly_list_api() {
    static_assert((kElements[C].tables & kCntReadOnlyListTable) != 0, "the code has no CntReadOnlyList table");
    static_assert((kElements[C].tables & kCntReadOnlyCollectionTable) != 0,
                  "a read-only list takes its length from the collection table");
    static const ReadOnlyListTable<C> table = [] {
        ReadOnlyListTable<C> made;
        const DelegateSlot slots[] = {
            {kSiApiCntReadOnlyListDelegates[0], slot(made.SqGetItem)},
            {kSiApiCntReadOnlyListDelegates[1], slot(made.SqGetItemNoCheck)},
            {kSiApiCntReadOnlyListDelegates[2], slot(made.SqContains)},
            {kSiApiCntReadOnlyListDelegates[3], slot(made.IndexBy)},
            {kSiApiCntReadOnlyListDelegates[4], slot(made.CountOf)},
            {kSiApiCntReadOnlyListDelegates[5], slot(made.btp_TypeOf)},
            {kSiApiCntReadOnlyListDelegates[6], slot(made.btp_CastTo)},
            {kSiApiCntReadOnlyListDelegates[7], slot(made.btp_CastAs)},
            {kSiApiCntReadOnlyListDelegates[8], slot(made.btp_IsAssignable)}};
        bind_table(made, kReadOnlyListTableName<C>.data(), slots, kHasIReadOnlyListType<C> ? 9 : 5);
        return made;
    }();
    return table;
}

// SiApiArray_<H>_api: the full table or the btp_IsAssignable-only one.
template <int C>
const auto& array_api() {
    static_assert((kElements[C].tables & kArrayTable) != 0, "the code has no Array table");
    if constexpr (kHasArrayType<C>) {
        static const ArrayTable<C> table = [] {
            ArrayTable<C> made;
            const DelegateSlot slots[] = {
                {kSiApiArrayDelegates[0], slot(made.SqLength)},
                {kSiApiArrayDelegates[1], slot(made.SqContains)},
                {kSiApiArrayDelegates[2], slot(made.SqGetItem)},
                {kSiApiArrayDelegates[3], slot(made.SqGetItemNoCheck)},
                {kSiApiArrayDelegates[4], slot(made.SqSetItem)},
                {kSiApiArrayDelegates[5], slot(made.SqSetItemNoChek)},
                {kSiApiArrayDelegates[6], slot(made.MpSetItems)},
                {kSiApiArrayDelegates[7], slot(made.Reverse)},
                {kSiApiArrayDelegates[8], slot(made.Sort)},
                {kSiApiArrayDelegates[9], slot(made.IndexBy)},
                {kSiApiArrayDelegates[10], slot(made.CountOf)},
                {kSiApiArrayDelegates[11], slot(made.btp_TypeOf)},
                {kSiApiArrayDelegates[12], slot(made.btp_CastTo)},
                {kSiApiArrayDelegates[13], slot(made.btp_ReInterpretObj)},
                {kSiApiArrayDelegates[14], slot(made.btp_CastAs)},
                {kSiApiArrayDelegates[15], slot(made.btp_IsAssignable)}};
            bind_table(made, kArrayTableName<C>.data(), slots, 16);
            return made;
        }();
        return table;
    } else {
        static const ArrayAssignableTable table = [] {
            ArrayAssignableTable made;
            bind_table(made, kArrayTableName<C>.data(),
                       {{kSiApiArrayReducedDelegates[0], slot(made.btp_IsAssignable)}});
            return made;
        }();
        return table;
    }
}

template <int C>
const ApiTableHeader& readonly_list_header() {
    return readonly_list_api<C>();
}
template <int C>
const ApiTableHeader& readonly_collection_header() {
    return readonly_collection_api<C>();
}
template <int C>
const ApiTableHeader& array_header() {
    return array_api<C>();
}

// ---------------------------------------------------------------------------
// Readiness.  IReadOnlyListWrapper_<H>_status: SiApiCntReadOnlyList_<H>,
// SiApiCntReadOnlyCollection_<H>, SiApiEnumerable_<H>;
// IReadOnlyColWrapper_<H>_status: SiApiCntReadOnlyCollection_<H>,
// SiApiEnumerable_<H>; ArrayWrapper_<H>_status: SiApiArray_<H>, the
// `_interop._ArrayWrapper` record, SiApiEnumerable_<H>; the argument-only
// array tables (SiApiArray_<H>_status) their own table alone.  Sources
// after the first failed one are not built.

template <int C>
const TypeStatus& readonly_list_status() {
    static_assert(kHasIReadOnlyListType<C>);
    static const TypeStatus status = compute_type_status(
        readonly_list_api<C>(), {StatusSource::of_table(&readonly_collection_header<C>),
                                 StatusSource::of_table(&enumerable_header<C>)});
    return status;
}

template <int C>
const TypeStatus& readonly_collection_status() {
    static_assert(kHasIReadOnlyColType<C>);
    static const TypeStatus status =
        compute_type_status(readonly_collection_api<C>(), {StatusSource::of_table(&enumerable_header<C>)});
    return status;
}

template <int C>
const TypeStatus& array_status() {
    static_assert(kHasArrayType<C>);
    static const TypeStatus status = compute_type_status(
        array_api<C>(), {StatusSource::of_status(&ArrayWrapper_status), StatusSource::of_table(&enumerable_header<C>)});
    return status;
}

template <int C>
const TypeStatus& array_table_status() {
    static_assert(!kHasArrayType<C>, "the code has an array type: array_status");
    static const TypeStatus status = compute_type_status(array_api<C>(), {});
    return status;
}

// The checks: true with the TypeError pending when the record failed.
template <int C>
bool readonly_list_check() {
    return status_check<readonly_list_status<C>>();
}
template <int C>
bool readonly_collection_check() {
    return status_check<readonly_collection_status<C>>();
}
template <int C>
bool array_check() {
    return status_check<array_status<C>>();
}

// ---------------------------------------------------------------------------
// The probes (SiApiCntReadOnlyList_<H>_api_failed,
// SiApiCntReadOnlyCollection_<H>_api_failed) for the records of binding
// classes that are read-only lists or collections themselves: build the
// table if needed; when it failed, copy its message and return true.

template <int C>
bool readonly_list_api_failed(std::string& message) {
    const ReadOnlyListTable<C>& table = readonly_list_api<C>();
    if (!table.failed) return false;
    message = table.message;
    return true;
}

template <int C>
bool readonly_collection_api_failed(std::string& message) {
    const ReadOnlyCollectionTable<C>& table = readonly_collection_api<C>();
    if (!table.failed) return false;
    message = table.message;
    return true;
}

}  // namespace velmora::generic
