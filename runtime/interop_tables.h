// The delegate tables of the interop types Velmora.Plexor.Interop.SiApi*:
// the standard .NET collection, enumeration, disposal and stream interfaces
// and classes behind the `_interop` wrapper types, and the type status of
// each of those wrapper types.
//
// These tables put the delegates first and the header after them.  Each is
// bound on first use by its getter, in the binding order of its kind, and
// stops at the first delegate that cannot be bound (that slot and all later
// ones stay null).  A table or a status, once built, is final.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

#include "runtime/api_table.h"
#include "velmora/clr_abi.h"

namespace velmora {

// The type operations every interop table ends with.
struct InteropTypeOps {
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpReInterpretObjFn btp_ReInterpretObj = nullptr;  // null in the tables without it
    BtpCastArgFn btp_CastAs = nullptr;
};

struct SiApiDisposable_Table {
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

struct SiApiEnumerator_Table {
    MoveNextFn MoveNext = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

struct SiApiEnumerable_Table {
    GetEnumeratorFn GetEnumerator = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyIterable = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

struct SiApiCntCollection_Table {
    SqLengthFn SqLength = nullptr;
    SqContainsFn SqContains = nullptr;
    CountOfFn CountOf = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyList = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyIterable = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

struct SiApiCntList_Table {
    SqGetItemFn SqGetItem = nullptr;
    SqGetItemNoCheckFn SqGetItemNoCheck = nullptr;
    SqSetItemFn SqSetItem = nullptr;
    SqSetItemNoCheckFn SqSetItemNoCheck = nullptr;
    AddFn Add = nullptr;
    InsertFn Insert = nullptr;
    RemoveFn Remove = nullptr;
    RemoveAtFn RemoveAt = nullptr;
    PopFn Pop = nullptr;
    ClearFn Clear = nullptr;
    SqInplaceConcatFn SqInplaceConcat = nullptr;
    SqInplaceRepeatFn SqInplaceRepeat = nullptr;
    MpSetItemsFn MpSetItems = nullptr;
    MpRemoveItemsFn MpRemoveItems = nullptr;
    ReverseFn Reverse = nullptr;
    SortFn Sort = nullptr;
    IndexByFn IndexBy = nullptr;
    SqContainsFn SqContains = nullptr;
    CountOfFn CountOf = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyList = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPySequence = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

// SiApiCollectionBase and SiApiReadOnlyCollectionBase share one layout.
// In these two tables and in the array and array-list tables the record
// holds btp_IsAssignable before the two constructors from Python
// containers, although the constructors are bound before it.
struct SiApiCollectionBase_Table {
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyList = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPySequence = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpReInterpretObjFn btp_ReInterpretObj = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};
using SiApiReadOnlyCollectionBase_Table = SiApiCollectionBase_Table;

struct SiApiArray_Table {
    SqLengthFn SqLength = nullptr;
    SqContainsFn SqContains = nullptr;
    SqGetItemFn SqGetItem = nullptr;
    SqGetItemNoCheckFn SqGetItemNoCheck = nullptr;
    SqSetItemFn SqSetItem = nullptr;
    SqSetItemNoCheckFn SqSetItemNoChek = nullptr;
    MpSetItemsFn MpSetItems = nullptr;
    ReverseFn Reverse = nullptr;
    SortFn Sort = nullptr;
    IndexByFn IndexBy = nullptr;
    CountOfFn CountOf = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyList = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPySequence = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpReInterpretObjFn btp_ReInterpretObj = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

struct SiApiArrayList_Table {
    SqLengthFn SqLength = nullptr;
    AddFn Add = nullptr;
    RemoveFn Remove = nullptr;
    ClearFn Clear = nullptr;
    SqContainsFn SqContains = nullptr;
    SqGetItemFn SqGetItem = nullptr;
    SqGetItemNoCheckFn SqGetItemNoCheck = nullptr;
    SqSetItemFn SqSetItem = nullptr;
    SqSetItemNoCheckFn SqSetItemNoChek = nullptr;
    InsertFn Insert = nullptr;
    RemoveAtFn RemoveAt = nullptr;
    PopFn Pop = nullptr;
    SqInplaceConcatFn SqInplaceConcat = nullptr;
    SqInplaceRepeatFn SqInplaceRepeat = nullptr;
    MpSetItemsFn MpSetItems = nullptr;
    MpRemoveItemsFn MpRemoveItems = nullptr;
    ReverseFn Reverse = nullptr;
    SortFn Sort = nullptr;
    IndexByFn IndexBy = nullptr;
    CountOfFn CountOf = nullptr;
    EnsureCapacityFn EnsureCapacity = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPyList = nullptr;
    CreateInstanceFromPyFn CreateInstanceFromPySequence = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpReInterpretObjFn btp_ReInterpretObj = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

struct SiApiStream_Table {
    StreamCanFn CanRead = nullptr;
    StreamCanFn CanSeek = nullptr;
    StreamCanFn CanWrite = nullptr;
    StreamLengthFn Length = nullptr;
    StreamPositionFn Position = nullptr;
    StreamCloseFn Close = nullptr;
    StreamFlushFn Flush = nullptr;
    StreamReadFn Read = nullptr;
    StreamSeekFn Seek = nullptr;
    StreamSetLengthFn SetLength = nullptr;
    StreamWriteFn Write = nullptr;
    BtpIsAssignableArgFn btp_IsAssignable = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpReInterpretObjFn btp_ReInterpretObj = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    ApiTableHeader header;
};

// The .NET type names of the ten tables.
inline constexpr const char* kSiApiDisposableName = "Velmora.Plexor.Interop.SiApiDisposable";
inline constexpr const char* kSiApiEnumeratorName = "Velmora.Plexor.Interop.SiApiEnumerator";
inline constexpr const char* kSiApiEnumerableName = "Velmora.Plexor.Interop.SiApiEnumerable";
inline constexpr const char* kSiApiCntCollectionName = "Velmora.Plexor.Interop.SiApiCntCollection";
inline constexpr const char* kSiApiCntListName = "Velmora.Plexor.Interop.SiApiCntList";
inline constexpr const char* kSiApiCollectionBaseName = "Velmora.Plexor.Interop.SiApiCollectionBase";
inline constexpr const char* kSiApiReadOnlyCollectionBaseName =
    "Velmora.Plexor.Interop.SiApiReadOnlyCollectionBase";
inline constexpr const char* kSiApiArrayName = "Velmora.Plexor.Interop.SiApiArray";
inline constexpr const char* kSiApiArrayListName = "Velmora.Plexor.Interop.SiApiArrayList";
inline constexpr const char* kSiApiStreamName = "Velmora.Plexor.Interop.SiApiStream";

// The getters: the process-wide table, bound on the first call.
const SiApiDisposable_Table& SiApiDisposable_api();
const SiApiEnumerator_Table& SiApiEnumerator_api();
const SiApiEnumerable_Table& SiApiEnumerable_api();
const SiApiCntCollection_Table& SiApiCntCollection_api();
const SiApiCntList_Table& SiApiCntList_api();
const SiApiCollectionBase_Table& SiApiCollectionBase_api();
const SiApiReadOnlyCollectionBase_Table& SiApiReadOnlyCollectionBase_api();
const SiApiArray_Table& SiApiArray_api();
const SiApiArrayList_Table& SiApiArrayList_api();
const SiApiStream_Table& SiApiStream_api();

// The header of each table (binding it first when needed), the form a
// status builder asks for a table without a status.
const ApiTableHeader& SiApiDisposable_header();
const ApiTableHeader& SiApiEnumerator_header();
const ApiTableHeader& SiApiEnumerable_header();
const ApiTableHeader& SiApiCntCollection_header();
const ApiTableHeader& SiApiCntList_header();
const ApiTableHeader& SiApiCollectionBase_header();
const ApiTableHeader& SiApiReadOnlyCollectionBase_header();
const ApiTableHeader& SiApiArray_header();
const ApiTableHeader& SiApiArrayList_header();
const ApiTableHeader& SiApiStream_header();

// The type operations of each table, copied out of it (null where the
// table has no such delegate or binding stopped before it).
InteropTypeOps SiApiDisposable_type_ops();
InteropTypeOps SiApiEnumerator_type_ops();
InteropTypeOps SiApiEnumerable_type_ops();
InteropTypeOps SiApiCntCollection_type_ops();
InteropTypeOps SiApiCntList_type_ops();
InteropTypeOps SiApiCollectionBase_type_ops();
InteropTypeOps SiApiReadOnlyCollectionBase_type_ops();
InteropTypeOps SiApiArray_type_ops();
InteropTypeOps SiApiArrayList_type_ops();
InteropTypeOps SiApiStream_type_ops();

// The probe of the disposable table for the status builders of the generic
// iterator types and of the disposable classes: true with the message
// copied when the table failed; false (message untouched) otherwise.
bool SiApiDisposable_failed(std::string& message);

// ---------------------------------------------------------------------------
// Type status of the ten `_interop` wrapper types: the own table first, then
// the referenced tables in a fixed order.

const TypeStatus& IDisposableWrapper_status();
const TypeStatus& IterWrapper_status();
const TypeStatus& IterableWrapper_status();
const TypeStatus& IColWrapper_status();
const TypeStatus& IListWrapper_status();
const TypeStatus& RoColBaseWrapper_status();
const TypeStatus& ColBaseWrapper_status();
const TypeStatus& ArrayWrapper_status();
const TypeStatus& ArrListWrapper_status();
const TypeStatus& StreamWrapper_status();

// The checks: false for a usable type; true with the stored TypeError (and
// the chained one for a failed reference) raised.
bool IDisposableWrapper_check();
bool IterWrapper_check();
bool IterableWrapper_check();
bool IColWrapper_check();
bool IListWrapper_check();
bool RoColBaseWrapper_check();
bool ColBaseWrapper_check();
bool ArrayWrapper_check();
bool ArrListWrapper_check();
bool StreamWrapper_check();

// The probes of the array and stream wrapper statuses, for the status
// builders of the types derived from them.
bool ArrayWrapper_failed(std::string& message);
bool StreamWrapper_failed(std::string& message);

}  // namespace velmora
