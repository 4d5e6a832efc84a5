// The generic list tables of a code: "Velmora.Plexor.Generic.SiApiList_<H>"
// (a List`1), "SiApiCntList_<H>" and "SiApiCntCollection_<H>" (an IList`1
// or an ICollection`1), and the readiness records of the list, list-
// interface and collection-interface types and of the converter-only
// tables.
//
// Each table is an ApiTable in the header-first layout, a function-local
// static of its getter: bound by name on the first call, strictly in the
// order of its name list in clr_abi.h, stopping at the first delegate the
// host cannot bind (whose text it keeps), never rebound.  The catalogue
// says which tables a code has: a code with a list type has the full
// SiApiList table, one without has the btp_IsAssignable-only one; the
// collection table of a list-interface code binds its first eight names,
// that of a collection-interface code all twelve, and that of a code with
// neither btp_IsAssignable alone.
#pragma once

#include <string>

#include "generic/enumerable/generic_tables.h"
#include "generic/generic_catalogue.h"
#include "generic/list/list_forms.h"
#include "runtime/api_table.h"

namespace velmora::generic {

template <int C>
inline constexpr bool kHasListType = (kElements[C].python_kinds & kList) != 0;
template <int C>
inline constexpr bool kHasIListType = (kElements[C].python_kinds & kIList) != 0;
template <int C>
inline constexpr bool kHasIColType = (kElements[C].python_kinds & kICol) != 0;

// SiApiList_<H> of a code with a list type: the 26 delegates.
template <int C>
struct ListTable : ApiTableHeader {
    using F = list_forms<C>;
    typename F::SqLength SqLength = nullptr;
    typename F::Add Add = nullptr;
    typename F::Remove Remove = nullptr;
    typename F::Clear Clear = nullptr;
    typename F::SqContains SqContains = nullptr;
    typename F::SqGetItem SqGetItem = nullptr;
    typename F::SqGetItemNoCheck SqGetItemNoCheck = nullptr;
    typename F::SqSetItem SqSetItem = nullptr;
    typename F::SqSetItemNoChek SqSetItemNoChek = nullptr;
    typename F::Insert Insert = nullptr;
    typename F::RemoveAt RemoveAt = nullptr;
    typename F::Pop Pop = nullptr;
    typename F::SqInplaceConcat SqInplaceConcat = nullptr;
    typename F::SqInplaceRepeat SqInplaceRepeat = nullptr;
    typename F::MpSetItems MpSetItems = nullptr;
    typename F::MpRemoveItems MpRemoveItems = nullptr;
    typename F::Reverse Reverse = nullptr;
    typename F::Sort Sort = nullptr;
    typename F::IndexBy IndexBy = nullptr;
    typename F::CountOf CountOf = nullptr;
    typename F::EnsureCapacity EnsureCapacity = nullptr;
    typename F::btp_TypeOf btp_TypeOf = nullptr;
    typename F::btp_CastTo btp_CastTo = nullptr;
    typename F::btp_ReInterpretObj btp_ReInterpretObj = nullptr;
    typename F::btp_CastAs btp_CastAs = nullptr;
    typename F::btp_IsAssignable btp_IsAssignable = nullptr;
};

// SiApiList_<H> of a code without a list type: btp_IsAssignable on a bare
// handle.
struct ListAssignableTable : ApiTableHeader {
    std::int32_t (*btp_IsAssignable)(ClrHandle operand) = nullptr;
};

// SiApiCntList_<H>: the 19 delegates.
template <int C>
struct CntListTable : ApiTableHeader {
    using F = cnt_list_forms<C>;
    typename F::SqGetItem SqGetItem = nullptr;
    typename F::SqGetItemNoCheck SqGetItemNoCheck = nullptr;
    typename F::SqSetItem SqSetItem = nullptr;
    typename F::SqSetItemNoChek SqSetItemNoChek = nullptr;
    typename F::Insert Insert = nullptr;
    typename F::RemoveAt RemoveAt = nullptr;
    typename F::Pop Pop = nullptr;
    typename F::SqInplaceConcat SqInplaceConcat = nullptr;
    typename F::SqInplaceRepeat SqInplaceRepeat = nullptr;
    typename F::MpSetItems MpSetItems = nullptr;
    typename F::MpRemoveItems MpRemoveItems = nullptr;
    typename F::Reverse Reverse = nullptr;
    typename F::Sort Sort = nullptr;
    typename F::IndexBy IndexBy = nullptr;
    typename F::CountOf CountOf = nullptr;
    typename F::btp_TypeOf btp_TypeOf = nullptr;
    typename F::btp_CastTo btp_CastTo = nullptr;
    typename F::btp_CastAs btp_CastAs = nullptr;
    typename F::btp_IsAssignable btp_IsAssignable = nullptr;
};

// SiApiCntCollection_<H> of a list-interface or collection-interface code:
// the first eight delegates, and for a collection interface the four type
// operations after them.
template <int C>
struct CntCollectionTable : ApiTableHeader {
    using F = cnt_collection_forms<C>;
    typename F::SqLength SqLength = nullptr;
    typename F::Add Add = nullptr;
    typename F::Remove Remove = nullptr;
    typename F::Clear Clear = nullptr;
    typename F::SqInplaceConcat SqInplaceConcat = nullptr;
    typename F::SqInplaceRepeat SqInplaceRepeat = nullptr;
    typename F::SqContains SqContains = nullptr;
    typename F::CountOf CountOf = nullptr;
    typename F::btp_TypeOf btp_TypeOf = nullptr;
    typename F::btp_CastTo btp_CastTo = nullptr;
    typename F::btp_CastAs btp_CastAs = nullptr;
    typename F::btp_IsAssignable btp_IsAssignable = nullptr;
};

// SiApiCntCollection_<H> of a code with neither: btp_IsAssignable on a
// HandleArg.
struct CntCollectionAssignableTable : ApiTableHeader {
    GenericIsAssignableFn btp_IsAssignable = nullptr;
};

// The .NET type names.
template <int C>
inline constexpr auto kListTableName = join_code("Velmora.Plexor.Generic.SiApiList_", kElements[C].code);
template <int C>
inline constexpr auto kCntListTableName = join_code("Velmora.Plexor.Generic.SiApiCntList_", kElements[C].code);
template <int C>
inline constexpr auto kCntCollectionTableName =
    join_code("Velmora.Plexor.Generic.SiApiCntCollection_", kElements[C].code);

// SiApiList_<H>_api: the full table or the btp_IsAssignable-only one.
template <int C>
const auto& list_api() {
    static_assert((kElements[C].tables & kListTable) != 0, "the code has no List table");
    if constexpr (kHasListType<C>) {
        static const ListTable<C> table = [] {
            ListTable<C> made;
            const DelegateSlot slots[] = {
                {kSiApiListDelegates[0], slot(made.SqLength)},
                {kSiApiListDelegates[1], slot(made.Add)},
                {kSiApiListDelegates[2], slot(made.Remove)},
                {kSiApiListDelegates[3], slot(made.Clear)},
                {kSiApiListDelegates[4], slot(made.SqContains)},
                {kSiApiListDelegates[5], slot(made.SqGetItem)},
                {kSiApiListDelegates[6], slot(made.SqGetItemNoCheck)},
                {kSiApiListDelegates[7], slot(made.SqSetItem)},
                {kSiApiListDelegates[8], slot(made.SqSetItemNoChek)},
                {kSiApiListDelegates[9], slot(made.Insert)},
                {kSiApiListDelegates[10], slot(made.RemoveAt)},
                {kSiApiListDelegates[11], slot(made.Pop)},
                {kSiApiListDelegates[12], slot(made.SqInplaceConcat)},
                {kSiApiListDelegates[13], slot(made.SqInplaceRepeat)},
                {kSiApiListDelegates[14], slot(made.MpSetItems)},
                {kSiApiListDelegates[15], slot(made.MpRemoveItems)},
                {kSiApiListDelegates[16], slot(made.Reverse)},
                {kSiApiListDelegates[17], slot(made.Sort)},
                {kSiApiListDelegates[18], slot(made.IndexBy)},
                {kSiApiListDelegates[19], slot(made.CountOf)},
                {kSiApiListDelegates[20], slot(made.EnsureCapacity)},
                {kSiApiListDelegates[21], slot(made.btp_TypeOf)},
                {kSiApiListDelegates[22], slot(made.btp_CastTo)},
                {kSiApiListDelegates[23], slot(made.btp_ReInterpretObj)},
                {kSiApiListDelegates[24], slot(made.btp_CastAs)},
                {kSiApiListDelegates[25], slot(made.btp_IsAssignable)}};
            bind_table(made, kListTableName<C>.data(), slots, 26);
            return made;
        }();
        return table;
    } else {
        static const ListAssignableTable table = [] {
            ListAssignableTable made;
            bind_table(made, kListTableName<C>.data(), {{"btp_IsAssignable", slot(made.btp_IsAssignable)}});
            return made;
        }();
        return table;
    }
}

// SiApiCntList_<H>_api.
template <int C>
const CntListTable<C>& cnt_list_api() {
    static_assert((kElements[C].tables & kCntListTable) != 0, "the code has no CntList table");
    static const CntListTable<C> table = [] {
        CntListTable<C> made;
        const DelegateSlot slots[] = {
                {kSiApiCntListDelegates[0], slot(made.SqGetItem)},
                {kSiApiCntListDelegates[1], slot(made.SqGetItemNoCheck)},
                {kSiApiCntListDelegates[2], slot(made.SqSetItem)},
                {kSiApiCntListDelegates[3], slot(made.SqSetItemNoChek)},
                {kSiApiCntListDelegates[4], slot(made.Insert)},
                {kSiApiCntListDelegates[5], slot(made.RemoveAt)},
                {kSiApiCntListDelegates[6], slot(made.Pop)},
                {kSiApiCntListDelegates[7], slot(made.SqInplaceConcat)},
                {kSiApiCntListDelegates[8], slot(made.SqInplaceRepeat)},
                {kSiApiCntListDelegates[9], slot(made.MpSetItems)},
                {kSiApiCntListDelegates[10], slot(made.MpRemoveItems)},
                {kSiApiCntListDelegates[11], slot(made.Reverse)},
                {kSiApiCntListDelegates[12], slot(made.Sort)},
                {kSiApiCntListDelegates[13], slot(made.IndexBy)},
                {kSiApiCntListDelegates[14], slot(made.CountOf)},
                {kSiApiCntListDelegates[15], slot(made.btp_TypeOf)},
                {kSiApiCntListDelegates[16], slot(made.btp_CastTo)},
                {kSiApiCntListDelegates[17], slot(made.btp_CastAs)},
                {kSiApiCntListDelegates[18], slot(made.btp_IsAssignable)}};
        bind_table(made, kCntListTableName<C>.data(), slots, 19);
        return made;
    }();
    return table;
}

// SiApiCntCollection_<H>_api.
template <int C>
const auto& cnt_collection_api() {
    static_assert((kElements[C].tables & kCntCollectionTable) != 0, "the code has no CntCollection table");
    if constexpr (kHasIListType<C> || kHasIColType<C>) {
        static const CntCollectionTable<C> table = [] {
            CntCollectionTable<C> made;
            const DelegateSlot slots[] = {
                {kSiApiCntCollectionDelegates[0], slot(made.SqLength)},
                {kSiApiCntCollectionDelegates[1], slot(made.Add)},
                {kSiApiCntCollectionDelegates[2], slot(made.Remove)},
                {kSiApiCntCollectionDelegates[3], slot(made.Clear)},
                {kSiApiCntCollectionDelegates[4], slot(made.SqInplaceConcat)},
                {kSiApiCntCollectionDelegates[5], slot(made.SqInplaceRepeat)},
                {kSiApiCntCollectionDelegates[6], slot(made.SqContains)},
                {kSiApiCntCollectionDelegates[7], slot(made.CountOf)},
                {kSiApiCntCollectionDelegates[8], slot(made.btp_TypeOf)},
                {kSiApiCntCollectionDelegates[9], slot(made.btp_CastTo)},
                {kSiApiCntCollectionDelegates[10], slot(made.btp_CastAs)},
                {kSiApiCntCollectionDelegates[11], slot(made.btp_IsAssignable)}};
            bind_table(made, kCntCollectionTableName<C>.data(), slots, kHasIColType<C> ? 12 : 8);
            return made;
        }();
        return table;
    } else {
        static const CntCollectionAssignableTable table = [] {
            CntCollectionAssignableTable made;
            bind_table(made, kCntCollectionTableName<C>.data(),
                       {{"btp_IsAssignable", slot(made.btp_IsAssignable)}});
            return made;
        }();
        return table;
    }
}

template <int C>
const ApiTableHeader& list_header() {
    return list_api<C>();
}
template <int C>
const ApiTableHeader& cnt_list_header() {
    return cnt_list_api<C>();
}
template <int C>
const ApiTableHeader& cnt_collection_header() {
    return cnt_collection_api<C>();
}

// ---------------------------------------------------------------------------
// Readiness.  ListWrapper_<H>_status: SiApiList_<H>, then SiApiEnumerable_<H>;
// IListWrapper_<H>_status: SiApiCntList_<H>, SiApiCntCollection_<H>,
// SiApiEnumerable_<H>; IColWrapper_<H>_status: SiApiCntCollection_<H>,
// SiApiEnumerable_<H>; the converter-only tables (SiApiList_<H>_status of
// the btp_IsAssignable-only tables, and SiApiCntCollection_<H>_status)
// their own table alone.  The checks raise the status's TypeError (chained
// for a referenced table) and return true when it failed.

template <int C>
const TypeStatus& list_status() {
    static_assert(kHasListType<C>);
    static const TypeStatus status =
        compute_type_status(list_api<C>(), {StatusSource::of_table(&enumerable_header<C>)});
    return status;
}

template <int C>
const TypeStatus& ilist_status() {
    static_assert(kHasIListType<C>);
    static const TypeStatus status = compute_type_status(
        cnt_list_api<C>(),
        {StatusSource::of_table(&cnt_collection_header<C>), StatusSource::of_table(&enumerable_header<C>)});
    return status;
}

template <int C>
const TypeStatus& icol_status() {
    static_assert(kHasIColType<C>);
    static const TypeStatus status =
        compute_type_status(cnt_collection_api<C>(), {StatusSource::of_table(&enumerable_header<C>)});
    return status;
}

template <int C>
const TypeStatus& list_table_status() {
    static const TypeStatus status = compute_type_status(list_api<C>(), {});
    return status;
}

template <int C>
const TypeStatus& cnt_collection_table_status() {
    static const TypeStatus status = compute_type_status(cnt_collection_api<C>(), {});
    return status;
}

template <int C>
bool list_check() {
    return status_check<list_status<C>>();
}
template <int C>
bool ilist_check() {
    return status_check<ilist_status<C>>();
}
template <int C>
bool icol_check() {
    return status_check<icol_status<C>>();
}

}  // namespace velmora::generic
