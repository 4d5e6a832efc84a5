// Binding the interop tables and computing the `_interop` type statuses.
#include "runtime/interop_tables.h"

namespace velmora {

namespace {

// Copies the type operations that all interop tables have in common. The table is a template
// parameter because the tables are separate structs that share only member names.
// btp_ReInterpretObj is left at its default, as some tables have no such delegate.
template <class Table>
InteropTypeOps ops_without_reinterpret(const Table& table) {
    InteropTypeOps ops;
    ops.btp_IsAssignable = table.btp_IsAssignable;
    ops.btp_TypeOf = table.btp_TypeOf;
    ops.btp_CastTo = table.btp_CastTo;
    ops.btp_CastAs = table.btp_CastAs;
    return ops;
}

// Extends the common set by one entry. It compiles only for tables that have a btp_ReInterpretObj
// member, so picking it for an interface table such as SiApiCntList is caught at build time if
// that member is absent.
template <class Table>
InteropTypeOps ops_with_reinterpret(const Table& table) {
    InteropTypeOps ops = ops_without_reinterpret(table);
    ops.btp_ReInterpretObj = table.btp_ReInterpretObj;
    return ops;
}

// The binder shared by the two collection-base tables, whose delegate
// lists are the same.
SiApiCollectionBase_Table bind_collection_base(const char* type_name) {
    // The type name is the only thing that differs between the two users, so a delegate added to
    // this list is requested for both collection-base tables.
    SiApiCollectionBase_Table t;
    // Each entry pairs the delegate's name with the member that receives it. A name paired with
    // the wrong member may go unnoticed by the compiler when both have the same signature, and
    // calls would then reach another delegate.
    bind_table(t.header, type_name,
               {{"CreateInstanceFromPyList", slot(t.CreateInstanceFromPyList)},
                {"CreateInstanceFromPySequence", slot(t.CreateInstanceFromPySequence)},
                {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                {"btp_TypeOf", slot(t.btp_TypeOf)},
                {"btp_CastTo", slot(t.btp_CastTo)},
                {"btp_ReInterpretObj", slot(t.btp_ReInterpretObj)},
                {"btp_CastAs", slot(t.btp_CastAs)}});
    return t;
}

// No SqLength is requested here; the list primitives take it from SiApiCntCollection.
// btp_ReInterpretObj is absent too, which is why SiApiCntList_type_ops uses the shorter set of
// operations.
SiApiCntList_Table SiApiCntList_api_init() {
    SiApiCntList_Table t;
    // This list and copy_list_members in interop_collections.cpp have to agree: a member that is
    // copied there but not named here would never receive a delegate, and its primitive would have
    // nothing to call.
    bind_table(t.header, kSiApiCntListName,
               {{"SqGetItem", slot(t.SqGetItem)},
                {"SqGetItemNoCheck", slot(t.SqGetItemNoCheck)},
                {"SqSetItem", slot(t.SqSetItem)},
                {"SqSetItemNoCheck", slot(t.SqSetItemNoCheck)},
                {"Add", slot(t.Add)},
                {"Insert", slot(t.Insert)},
                {"Remove", slot(t.Remove)},
                {"RemoveAt", slot(t.RemoveAt)},
                {"Pop", slot(t.Pop)},
                {"Clear", slot(t.Clear)},
                {"SqInplaceConcat", slot(t.SqInplaceConcat)},
                {"SqInplaceRepeat", slot(t.SqInplaceRepeat)},
                {"MpSetItems", slot(t.MpSetItems)},
                {"MpRemoveItems", slot(t.MpRemoveItems)},
                {"Reverse", slot(t.Reverse)},
                {"Sort", slot(t.Sort)},
                {"IndexBy", slot(t.IndexBy)},
                {"SqContains", slot(t.SqContains)},
                {"CountOf", slot(t.CountOf)},
                {"CreateInstanceFromPyList", slot(t.CreateInstanceFromPyList)},
                {"CreateInstanceFromPySequence", slot(t.CreateInstanceFromPySequence)},
                {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                {"btp_TypeOf", slot(t.btp_TypeOf)},
                {"btp_CastTo", slot(t.btp_CastTo)},
                {"btp_CastAs", slot(t.btp_CastAs)}});
    return t;
}

// The array table brings its own SqLength, SqContains and CountOf, so array wrappers do not need
// the collection table. There are no entries for adding or removing elements, which matches
// array_delegates.
SiApiArray_Table SiApiArray_api_init() {
    SiApiArray_Table t;
    // The name SqSetItemNoChek is requested in exactly this spelling, unlike SqSetItemNoCheck in
    // the list table. The string is a lookup key, so it must not be changed on this side alone.
    bind_table(t.header, kSiApiArrayName,
               {{"SqLength", slot(t.SqLength)},
                {"SqContains", slot(t.SqContains)},
                {"SqGetItem", slot(t.SqGetItem)},
                {"SqGetItemNoCheck", slot(t.SqGetItemNoCheck)},
                {"SqSetItem", slot(t.SqSetItem)},
                {"SqSetItemNoChek", slot(t.SqSetItemNoChek)},
                {"MpSetItems", slot(t.MpSetItems)},
                {"Reverse", slot(t.Reverse)},
                {"Sort", slot(t.Sort)},
                {"IndexBy", slot(t.IndexBy)},
                {"CountOf", slot(t.CountOf)},
                {"CreateInstanceFromPyList", slot(t.CreateInstanceFromPyList)},
                {"CreateInstanceFromPySequence", slot(t.CreateInstanceFromPySequence)},
                {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                {"btp_TypeOf", slot(t.btp_TypeOf)},
                {"btp_CastTo", slot(t.btp_CastTo)},
                {"btp_ReInterpretObj", slot(t.btp_ReInterpretObj)},
                {"btp_CastAs", slot(t.btp_CastAs)}});
    return t;
}

// The widest of the collection tables: it has its own length, the resizing operations and
// EnsureCapacity. Array-list primitives therefore draw on this single table, where list primitives
// need two.
SiApiArrayList_Table SiApiArrayList_api_init() {
    SiApiArrayList_Table t;
    // Shares the SqSetItemNoChek spelling with the array table. array_list_delegates maps that
    // member to the common SqSetItemNoCheck field.
    bind_table(t.header, kSiApiArrayListName,
               {{"SqLength", slot(t.SqLength)},
                {"Add", slot(t.Add)},
                {"Remove", slot(t.Remove)},
                {"Clear", slot(t.Clear)},
                {"SqContains", slot(t.SqContains)},
                {"SqGetItem", slot(t.SqGetItem)},
                {"SqGetItemNoCheck", slot(t.SqGetItemNoCheck)},
                {"SqSetItem", slot(t.SqSetItem)},
                {"SqSetItemNoChek", slot(t.SqSetItemNoChek)},
                {"Insert", slot(t.Insert)},
                {"RemoveAt", slot(t.RemoveAt)},
                {"Pop", slot(t.Pop)},
                {"SqInplaceConcat", slot(t.SqInplaceConcat)},
                {"SqInplaceRepeat", slot(t.SqInplaceRepeat)},
                {"MpSetItems", slot(t.MpSetItems)},
                {"MpRemoveItems", slot(t.MpRemoveItems)},
                {"Reverse", slot(t.Reverse)},
                {"Sort", slot(t.Sort)},
                {"IndexBy", slot(t.IndexBy)},
                {"CountOf", slot(t.CountOf)},
                {"EnsureCapacity", slot(t.EnsureCapacity)},
                {"CreateInstanceFromPyList", slot(t.CreateInstanceFromPyList)},
                {"CreateInstanceFromPySequence", slot(t.CreateInstanceFromPySequence)},
                {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                {"btp_TypeOf", slot(t.btp_TypeOf)},
                {"btp_CastTo", slot(t.btp_CastTo)},
                {"btp_ReInterpretObj", slot(t.btp_ReInterpretObj)},
                {"btp_CastAs", slot(t.btp_CastAs)}});
    return t;
}

// Stream members only, with no CreateInstance entries: unlike the list and array tables, this one
// offers no delegate that builds an instance from a Python object.
SiApiStream_Table SiApiStream_api_init() {
    SiApiStream_Table t;
    bind_table(t.header, kSiApiStreamName,
               {{"CanRead", slot(t.CanRead)},
                {"CanSeek", slot(t.CanSeek)},
                {"CanWrite", slot(t.CanWrite)},
                {"Length", slot(t.Length)},
                {"Position", slot(t.Position)},
                {"Close", slot(t.Close)},
                {"Flush", slot(t.Flush)},
                {"Read", slot(t.Read)},
                {"Seek", slot(t.Seek)},
                {"SetLength", slot(t.SetLength)},
                {"Write", slot(t.Write)},
                {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                {"btp_TypeOf", slot(t.btp_TypeOf)},
                {"btp_CastTo", slot(t.btp_CastTo)},
                {"btp_ReInterpretObj", slot(t.btp_ReInterpretObj)},
                {"btp_CastAs", slot(t.btp_CastAs)}});
    return t;
}

}  // namespace

// Binds on the first call and returns the same table afterwards. The other accessors below work
// the same way, and C++ makes sure that the initializer of a local static runs once even if
// threads race for it.
const SiApiDisposable_Table& SiApiDisposable_api() {
    static const SiApiDisposable_Table table = [] {
        SiApiDisposable_Table t;
        bind_table(t.header, kSiApiDisposableName,
                   {{"btp_IsAssignable", slot(t.btp_IsAssignable)},
                    {"btp_TypeOf", slot(t.btp_TypeOf)},
                    {"btp_CastTo", slot(t.btp_CastTo)},
                    {"btp_CastAs", slot(t.btp_CastAs)}});
        // The finished table becomes the static object, so its header, including a recorded
        // failure, stays as it is for the rest of the process. Later calls do not try to bind
        // again.
        return t;
    }();
    return table;
}

// MoveNext is the only delegate here beyond the type operations. interop_iter_next still tests it
// for null before calling, since a table can be returned with a delegate unbound.
const SiApiEnumerator_Table& SiApiEnumerator_api() {
    static const SiApiEnumerator_Table table = [] {
        SiApiEnumerator_Table t;
        bind_table(t.header, kSiApiEnumeratorName,
                   {{"MoveNext", slot(t.MoveNext)},
                    {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                    {"btp_TypeOf", slot(t.btp_TypeOf)},
                    {"btp_CastTo", slot(t.btp_CastTo)},
                    {"btp_CastAs", slot(t.btp_CastAs)}});
        return t;
    }();
    return table;
}

// Used by the iteration of the collection wrappers as well as by the plain iterable one, which is
// why this table's header turns up among the sources of the collection statuses further down.
const SiApiEnumerable_Table& SiApiEnumerable_api() {
    static const SiApiEnumerable_Table table = [] {
        SiApiEnumerable_Table t;
        bind_table(t.header, kSiApiEnumerableName,
                   {{"GetEnumerator", slot(t.GetEnumerator)},
                    {"CreateInstanceFromPyIterable", slot(t.CreateInstanceFromPyIterable)},
                    {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                    {"btp_TypeOf", slot(t.btp_TypeOf)},
                    {"btp_CastTo", slot(t.btp_CastTo)},
                    {"btp_CastAs", slot(t.btp_CastAs)}});
        return t;
    }();
    return table;
}

// Serves two kinds of wrapper: collection_delegates takes all its primitives from here, and
// list_delegates takes SqLength. A failure to bind this table therefore affects lists too.
const SiApiCntCollection_Table& SiApiCntCollection_api() {
    static const SiApiCntCollection_Table table = [] {
        SiApiCntCollection_Table t;
        bind_table(t.header, kSiApiCntCollectionName,
                   {{"SqLength", slot(t.SqLength)},
                    {"SqContains", slot(t.SqContains)},
                    {"CountOf", slot(t.CountOf)},
                    {"CreateInstanceFromPyList", slot(t.CreateInstanceFromPyList)},
                    {"CreateInstanceFromPyIterable", slot(t.CreateInstanceFromPyIterable)},
                    {"btp_IsAssignable", slot(t.btp_IsAssignable)},
                    {"btp_TypeOf", slot(t.btp_TypeOf)},
                    {"btp_CastTo", slot(t.btp_CastTo)},
                    {"btp_CastAs", slot(t.btp_CastAs)}});
        return t;
    }();
    return table;
}

const SiApiCntList_Table& SiApiCntList_api() {
    static const SiApiCntList_Table table = SiApiCntList_api_init();
    return table;
}

// Has no element operations of its own, only creation and type operations. The elements of these
// wrappers are reached through the list and collection tables.
const SiApiCollectionBase_Table& SiApiCollectionBase_api() {
    static const SiApiCollectionBase_Table table = bind_collection_base(kSiApiCollectionBaseName);
    return table;
}

// Runs the same binder under a different type name and keeps its own static table, so one
// collection-base table can fail while the other is usable.
const SiApiReadOnlyCollectionBase_Table& SiApiReadOnlyCollectionBase_api() {
    static const SiApiReadOnlyCollectionBase_Table table =
        bind_collection_base(kSiApiReadOnlyCollectionBaseName);
    return table;
}

const SiApiArray_Table& SiApiArray_api() {
    static const SiApiArray_Table table = SiApiArray_api_init();
    return table;
}

const SiApiArrayList_Table& SiApiArrayList_api() {
    static const SiApiArrayList_Table table = SiApiArrayList_api_init();
    return table;
}

const SiApiStream_Table& SiApiStream_api() {
    static const SiApiStream_Table table = SiApiStream_api_init();
    return table;
}

// Each of these functions binds its table if that has not happened yet, then exposes only the
// header. They share one signature although the table types differ, which lets
// StatusSource::of_table take any of them as a function.
const ApiTableHeader& SiApiDisposable_header() { return SiApiDisposable_api().header; }
const ApiTableHeader& SiApiEnumerator_header() { return SiApiEnumerator_api().header; }
const ApiTableHeader& SiApiEnumerable_header() { return SiApiEnumerable_api().header; }
const ApiTableHeader& SiApiCntCollection_header() { return SiApiCntCollection_api().header; }
const ApiTableHeader& SiApiCntList_header() { return SiApiCntList_api().header; }
const ApiTableHeader& SiApiCollectionBase_header() { return SiApiCollectionBase_api().header; }
const ApiTableHeader& SiApiReadOnlyCollectionBase_header() {
    return SiApiReadOnlyCollectionBase_api().header;
}
const ApiTableHeader& SiApiArray_header() { return SiApiArray_api().header; }
const ApiTableHeader& SiApiArrayList_header() { return SiApiArrayList_api().header; }
const ApiTableHeader& SiApiStream_header() { return SiApiStream_api().header; }

// The operations are returned by value as a copy of the table's pointers. Since a bound table does
// not change, the copy cannot become stale.
InteropTypeOps SiApiDisposable_type_ops() { return ops_without_reinterpret(SiApiDisposable_api()); }
InteropTypeOps SiApiEnumerator_type_ops() { return ops_without_reinterpret(SiApiEnumerator_api()); }
InteropTypeOps SiApiEnumerable_type_ops() { return ops_without_reinterpret(SiApiEnumerable_api()); }
InteropTypeOps SiApiCntCollection_type_ops() {
    return ops_without_reinterpret(SiApiCntCollection_api());
}
InteropTypeOps SiApiCntList_type_ops() { return ops_without_reinterpret(SiApiCntList_api()); }
// The collection bases, Array, ArrayList and Stream bind btp_ReInterpretObj, so they use the
// longer set. The choice here has to follow the delegate lists above.
InteropTypeOps SiApiCollectionBase_type_ops() {
    return ops_with_reinterpret(SiApiCollectionBase_api());
}
InteropTypeOps SiApiReadOnlyCollectionBase_type_ops() {
    return ops_with_reinterpret(SiApiReadOnlyCollectionBase_api());
}
// Like the other type_ops functions, this call triggers the binding if nothing has used the table
// before, so it should run only when the host can already provide delegates.
InteropTypeOps SiApiArray_type_ops() { return ops_with_reinterpret(SiApiArray_api()); }
InteropTypeOps SiApiArrayList_type_ops() { return ops_with_reinterpret(SiApiArrayList_api()); }
InteropTypeOps SiApiStream_type_ops() { return ops_with_reinterpret(SiApiStream_api()); }

// Looks at the binding of the table itself and not at a computed TypeStatus, unlike the two failed
// functions at the end. message is overwritten only when the result is true, so a caller must test
// the result before reading it.
bool SiApiDisposable_failed(std::string& message) {
    const ApiTableHeader& header = SiApiDisposable_header();
    if (!header.failed) return false;
    message = header.message;
    return true;
}

// ---------------------------------------------------------------------------

const TypeStatus& IDisposableWrapper_status() {
    // The empty list means that no other table counts: this status rests on the SiApiDisposable
    // header alone. The value is computed once and kept, like the statuses that follow.
    static const TypeStatus status = compute_type_status(SiApiDisposable_header(), {});
    return status;
}

// An enumerator wrapper needs nothing but its own table, because MoveNext delivers the elements
// directly.
const TypeStatus& IterWrapper_status() {
    static const TypeStatus status = compute_type_status(SiApiEnumerator_header(), {});
    return status;
}

// Rests on the enumerable table alone. The enumerator table is not named as a source, although
// iterating also needs MoveNext from there.
const TypeStatus& IterableWrapper_status() {
    static const TypeStatus status = compute_type_status(SiApiEnumerable_header(), {});
    return status;
}

// The wrapper's own header is passed directly, so its table is bound right here. The further
// sources are given as functions, without being called in this expression. The enumerable table is
// listed because iteration takes GetEnumerator from it.
const TypeStatus& IColWrapper_status() {
    static const TypeStatus status = compute_type_status(
        SiApiCntCollection_header(), {StatusSource::of_table(SiApiEnumerable_header)});
    return status;
}

// The collection table is a source because the list primitives take SqLength from it, and the
// enumerable table because of iteration. Dropping the first would let the type look usable while
// len() has no delegate.
const TypeStatus& IListWrapper_status() {
    static const TypeStatus status =
        compute_type_status(SiApiCntList_header(), {StatusSource::of_table(SiApiCntCollection_header),
                                                    StatusSource::of_table(SiApiEnumerable_header)});
    return status;
}

// The wrapper's own table holds only creation and type operations. Length, membership and counting
// come from the collection table, and iteration from the enumerable one, so both are named.
const TypeStatus& RoColBaseWrapper_status() {
    static const TypeStatus status = compute_type_status(
        SiApiReadOnlyCollectionBase_header(), {StatusSource::of_table(SiApiCntCollection_header),
                                               StatusSource::of_table(SiApiEnumerable_header)});
    return status;
}

// Has the longest chain of sources, since this wrapper uses the list descriptor: element access
// from SiApiCntList, length from SiApiCntCollection and iteration from SiApiEnumerable. If
// list_delegates starts to use another table, it belongs in this list too.
const TypeStatus& ColBaseWrapper_status() {
    static const TypeStatus status = compute_type_status(
        SiApiCollectionBase_header(), {StatusSource::of_table(SiApiCntList_header),
                                       StatusSource::of_table(SiApiCntCollection_header),
                                       StatusSource::of_table(SiApiEnumerable_header)});
    return status;
}

// Neither the list nor the collection table is named, because array_delegates draws every delegate
// from SiApiArray. Only iteration goes through another table.
const TypeStatus& ArrayWrapper_status() {
    static const TypeStatus status = compute_type_status(
        SiApiArray_header(), {StatusSource::of_table(SiApiEnumerable_header)});
    return status;
}

// Same shape as the array status: all primitives, the length included, live in the wrapper's own
// table, and the enumerable table is needed for iteration.
const TypeStatus& ArrListWrapper_status() {
    static const TypeStatus status = compute_type_status(
        SiApiArrayList_header(), {StatusSource::of_table(SiApiEnumerable_header)});
    return status;
}

// Streams are not iterated through the enumerable table and share no primitives with the
// collections, so no further source is given.
const TypeStatus& StreamWrapper_status() {
    static const TypeStatus status = compute_type_status(SiApiStream_header(), {});
    return status;
}

// Each check passes the cached status of its type to check_type_status. The first call for a type
// also computes that status and binds the type's own table, so it costs more than later ones.
bool IDisposableWrapper_check() { return check_type_status(IDisposableWrapper_status()); }
bool IterWrapper_check() { return check_type_status(IterWrapper_status()); }
bool IterableWrapper_check() { return check_type_status(IterableWrapper_status()); }
bool IColWrapper_check() { return check_type_status(IColWrapper_status()); }
bool IListWrapper_check() { return check_type_status(IListWrapper_status()); }
bool RoColBaseWrapper_check() { return check_type_status(RoColBaseWrapper_status()); }
bool ColBaseWrapper_check() { return check_type_status(ColBaseWrapper_status()); }
bool ArrayWrapper_check() { return check_type_status(ArrayWrapper_status()); }
bool ArrListWrapper_check() { return check_type_status(ArrListWrapper_status()); }
bool StreamWrapper_check() { return check_type_status(StreamWrapper_status()); }

// Works on the full status, so it also takes the enumerable table into account and not just the
// binding of SiApiArray.
bool ArrayWrapper_failed(std::string& message) {
    return type_status_failed(ArrayWrapper_status(), message);
}

// Goes through the status like ArrayWrapper_failed, but the stream status has no further sources,
// so the SiApiStream header is the only input.
bool StreamWrapper_failed(std::string& message) {
    return type_status_failed(StreamWrapper_status(), message);
}

}  // namespace velmora
