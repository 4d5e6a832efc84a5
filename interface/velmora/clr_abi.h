// The binary interface between the extension module and the .NET side.
//
// Everything that crosses the boundary is declared here once: the records
// handed to delegates, the exports of the host library, the callbacks the
// module registers with the interop assembly and the delegate forms of the
// two host classes.  Both the module and the platform stand-ins include this
// header and nothing else of each other.  Python objects are opaque pointers
// on this side (`PyObjectRef`), so the header needs no Python headers.
#pragma once

#include <cstdint>

extern "C" {

using ClrHandle = std::int64_t;  // a .NET object handle; 0 means none
using ClrTypeToken = std::int64_t;  // a runtime type token
using PyObjectRef = void*;  // a PyObject*, opaque to the .NET side

// A Python string handed to .NET: code points of 1, 2 or 4 bytes each.
// length -1 stands for None (a null .NET string).
struct StrView {
    std::int32_t length;
    std::int32_t kind;
    const void* data;
};

// An object argument.  kind 0: reference-type handle (0 for None);
// 1: value-type handle; 2: the Python object itself (list, iterable,
// sequence or stream); 3: a sized sequence that is not a list;
// 4: a sized iterable.  For kinds 2 to 4 `value` is a borrowed PyObject*.
struct HandleArg {
    std::int32_t kind;
    std::intptr_t value;
};

// A polymorphic result: kind, handle and runtime type token.
struct ResultRecord {
    std::int32_t kind;
    ClrHandle handle;
    ClrTypeToken type_token;
};

// The clean-up record of a call that hands back several owned results: the
// callee may leave a handle in it, which the caller releases (FreeInstance)
// when it fails before it took the results over; from then on the record
// counts as handed over.
struct CleanupRecord {
    ClrHandle handle;
    std::uint64_t handed_over;
};

// The result of a delegate whose declared result is an interface: the
// handle (0: null) and the runtime type token of the object.
struct InterfaceResult {
    ClrHandle handle;
    ClrTypeToken type_token;
};

// The part of a byte-array argument that .NET sees.
struct BufferSpan {
    std::int32_t acquired;
    std::int32_t length;  // -1 for None
    void* data;
};

// ---------------------------------------------------------------------------
// Host library exports (the library that loads the runtime).
// Every result is int32.

using nimbrel_load_fn = std::int32_t (*)(const char16_t* runtime_library_path);
using nimbrel_initialize_fn = std::int32_t (*)(const char* exe_path, const char* domain_name,
                                               std::int32_t property_count, const char** keys,
                                               const char** values);
using nimbrel_create_delegate_fn = std::int32_t (*)(const char* assembly, const char* type_name,
                                                    const char* method, void** delegate);
using nimbrel_is_domain_initialized_fn = std::int32_t (*)();
using nimbrel_shutdown_fn = std::int32_t (*)();

// ---------------------------------------------------------------------------
// Callbacks handed to .NET by the module at start-up.

// Raises RuntimeError "Proxy error(first): second"; takes over both references.
using RaiseProxyErrorFn = void (*)(PyObjectRef first_text, PyObjectRef second_text);
// Takes the pending Python error as text; 0 with a text, -1 without.
using FormatPendingErrorFn = std::int32_t (*)(PyObjectRef* out_text, StrView* out_view);
// A new heap wide string (a std::u16string* of the module) that the receiver owns.
using BuildU16StringFn = void* (*)(const char16_t* data, std::int32_t length);
// A new str from UTF-16 code units, or null (with or without an error pending).
using BuildPyStrFn = PyObjectRef (*)(const char16_t* data, std::int32_t length);
// A new bytearray, or null with an error pending.
using BuildPyBytesFn = PyObjectRef (*)(const std::uint8_t* data, std::int32_t length);

// The object reference operations, followed by a null entry.
struct ObjectApiCallbacks {
    PyObjectRef (*get_none)();
    void (*incref_object)(PyObjectRef);
    void (*decref_object)(PyObjectRef);
    void* terminator;
};

// The item callback table handed over through SetPyGenericCallbacks: 57
// pointer-sized entries, each of 0 to 55 the address of a cell holding one
// callback, entry 56 null.  The entry of Python lists of Axis objects
// (kAxisListEntry) is instead the address of an ItemListRecord of four
// callbacks; its first word is the append, so that the entry also reads as
// a cell of one.  Every callback takes the Python list as the .NET side got
// it from the HandleArg and a .NET object handle, which it wraps as a new
// Python object (None for a null handle).
inline constexpr std::int32_t kAxisListEntry = 21;
// 0 appended; -1 error.
using ItemListAppendFn = std::int32_t (*)(PyObjectRef list, ClrHandle handle);
// Inserted where the list's own insertion puts it (the index clamped): 0;
// -2 failed with IndexError pending; -1 another failure.
using ItemListInsertFn = std::int32_t (*)(PyObjectRef list, std::int32_t index, ClrHandle handle);
// The list's own remove / index by name: 1 removed or found; 0 not there
// (no error pending); -1 failure, its error pending.
using ItemListRemoveFn = std::int32_t (*)(PyObjectRef list, ClrHandle handle);
using ItemListContainsFn = std::int32_t (*)(PyObjectRef list, ClrHandle handle);
struct ItemListRecord {
    ItemListAppendFn append;
    ItemListInsertFn insert;
    ItemListRemoveFn remove;
    ItemListContainsFn contains;
};

// ---------------------------------------------------------------------------
// Velmora.Plexor.Interop.ExchangeHost delegates.

using ExchangeSetExceptionCallbackFn = void (*)(RaiseProxyErrorFn);
using ExchangeSetCatchAndClearErrorCallbackFn = void (*)(FormatPendingErrorFn);
using ExchangeSetU16StrBuilderCallbackFn = void (*)(BuildU16StringFn);
using ExchangeSetPyStrBuilderCallbackFn = void (*)(BuildPyStrFn);
using ExchangeSetPyUnraisableStrBuilderCallbackFn = void (*)(BuildPyStrFn);
using ExchangeSetPyBytesBuilderCallbackFn = void (*)(BuildPyBytesFn);
using ExchangeSetPyObjApiCallbacksFn = void (*)(const ObjectApiCallbacks* table);
using ExchangeSetPyStaticCallbacksFn = void (*)(const void* table);
using ExchangeSetPyGenericCallbacksFn = void (*)(const void* const* table);
using ExchangeInitServicesFn = void (*)();
using ExchangeFreeInstanceFn = void (*)(ClrHandle handle);
using ExchangeBoxStcTargetFn = ClrHandle (*)(ClrHandle value_handle);
// Returns a wide string made with the U16 string builder; the caller owns it.
using ExchangeGetTypeNameFn = void* (*)(ClrHandle handle);
using ExchangeFreePendingArgsFn = void (*)();

// ---------------------------------------------------------------------------
// Velmora.Plexor.Interop.ObjectHost delegates.  The Obj forms take
// reference-type handles, the Stc forms value-type handles.

// 1 when *slot holds a new str with the object's text.
using ObjectToStringFn = std::int32_t (*)(ClrHandle handle, PyObjectRef* slot);
using ObjectGetHashFn = std::int32_t (*)(ClrHandle handle);
// One-byte truth value: equal.
using ObjectIsEqualsFn = std::uint8_t (*)(ClrHandle handle, const HandleArg* other);
// Nonzero when *slot holds a handle of the object's System.Type.
using ObjectGetTypeFn = std::int32_t (*)(ClrHandle handle, ClrHandle* slot);
using ObjectDisposeFn = void (*)(ClrHandle handle);
// Bound but not called by the module.
using ObjectIsTypeOfFn = std::uint8_t (*)(ClrHandle handle, ClrHandle type_handle);
using ObjectGetTypeNameFn = PyObjectRef (*)(ClrHandle handle);

// ---------------------------------------------------------------------------
// Type operations at the end of every class, interface, enumeration and
// interop table.  Every out value starts at 0.

// 0 on failure (error pending), else *out_type holds a System.Type handle.
using BtpTypeOfFn = std::int32_t (*)(ClrHandle* out_type);
// Cast status: -1 failure (error pending), 0 not castable, else castable
// with the converted handle in *out.  Operand as a HandleArg...
using BtpCastArgFn = std::int32_t (*)(const HandleArg* operand, ClrHandle* out);
// ... or as the bare handle of a reference-type wrapper.
using BtpCastHandleFn = std::int32_t (*)(ClrHandle operand, ClrHandle* out);
// Enumerations: the same with an int32 out value.
using BtpCastArgEnumFn = std::int32_t (*)(const HandleArg* operand, std::int32_t* out);
using BtpCastHandleEnumFn = std::int32_t (*)(ClrHandle operand, std::int32_t* out);
// One-byte truth value: assignable.
using BtpIsAssignableArgFn = std::uint8_t (*)(const HandleArg* operand);
using BtpIsAssignableHandleFn = std::uint8_t (*)(ClrHandle operand);
// 0 on failure, else *out holds the reinterpreted object's handle.
using BtpReInterpretObjFn = std::int32_t (*)(ClrHandle object, ClrHandle* out);
using BtpReInterpretObjEnumFn = std::int32_t (*)(ClrHandle object, std::int32_t* out);
// Enumerations: a value to a boxed System.Enum handle, or to its System.Type.
using BtpAsUniEnumFn = std::int32_t (*)(std::int32_t value, ClrHandle* out);
using BtpGetTypeFn = std::int32_t (*)(std::int32_t value, ClrHandle* out);

// ---------------------------------------------------------------------------
// Interop tables (Velmora.Plexor.Interop.SiApi<Kind>): the collection,
// enumeration and stream operations.  Every delegate takes the handle of
// the .NET object it works on first.  Indexes and counts are int32.  Every
// failure is a Python error left set by the delegate; every out value
// starts at 0.  The type operations at the end of these tables take
// HandleArg operands: btp_CastTo and btp_CastAs are BtpCastArgFn,
// btp_IsAssignable is BtpIsAssignableArgFn, btp_ReInterpretObj is
// BtpReInterpretObjFn and btp_TypeOf is BtpTypeOfFn.

// An object-typed argument.  kind 0: None; 1: reference-type wrapper and
// 2: value-type wrapper, `value` being the wrapper's handle; any other kind:
// `value` is the Python object itself, borrowed from the caller.
struct VariantArg {
    std::int32_t kind;
    std::int64_t value;
};

// An element coming back is a new Python reference built by .NET through
// the value builders; the receiver owns it.

// The length; negative with an error set on failure.
using SqLengthFn = std::int32_t (*)(ClrHandle self);
// 0: the element in *out; 2: index out of range; other: error set.
using SqGetItemFn = std::int32_t (*)(ClrHandle self, std::int32_t index, PyObjectRef* out);
// The element, or null with an error set.
using SqGetItemNoCheckFn = PyObjectRef (*)(ClrHandle self, std::int32_t index);
// 0: done; 2: index out of range; other: error set.
using SqSetItemFn = std::int32_t (*)(ClrHandle self, std::int32_t index, const VariantArg* value);
// Bound as "SqSetItemNoCheck" (SiApiCntList) or "SqSetItemNoChek" (SiApiArray,
// SiApiArrayList).  Failure is an error set.
using SqSetItemNoCheckFn = void (*)(ClrHandle self, std::int32_t index, const VariantArg* value);
// As SqSetItemFn.
using RemoveAtFn = std::int32_t (*)(ClrHandle self, std::int32_t index);
using AddFn = void (*)(ClrHandle self, const VariantArg* value);
using InsertFn = void (*)(ClrHandle self, std::int32_t index, const VariantArg* value);
using ClearFn = void (*)(ClrHandle self);
using ReverseFn = void (*)(ClrHandle self);
// Nonzero: removed; 0: absent.
using RemoveFn = std::int32_t (*)(ClrHandle self, const VariantArg* value);
// 0: the element in *out; 1: empty; 2: index out of range; other: error set.
using PopFn = std::int32_t (*)(ClrHandle self, std::int32_t has_index, std::int32_t index,
                               PyObjectRef* out);
using SortFn = void (*)(ClrHandle self, std::int32_t reverse);
// The position, or negative when absent.
using IndexByFn = std::int32_t (*)(ClrHandle self, std::int32_t has_start, std::int32_t start,
                                   std::int32_t has_stop, std::int32_t stop,
                                   const VariantArg* value);
// 1: contained; 0: not.
using SqContainsFn = std::int32_t (*)(ClrHandle self, const VariantArg* value);
// The number of equal elements.
using CountOfFn = std::int32_t (*)(ClrHandle self, const VariantArg* value);
// 1 when .NET appended the other wrapper's elements itself; else not handled.
using SqInplaceConcatFn = std::int32_t (*)(ClrHandle self, const HandleArg* other);
using SqInplaceRepeatFn = void (*)(ClrHandle self, std::int32_t count);
// 1 when .NET assigned the slice itself; else not handled.
using MpSetItemsFn = std::int32_t (*)(ClrHandle self, const HandleArg* source, std::int32_t start,
                                      std::int32_t count, std::int32_t step);
// Removes count elements from start on, step apart (step negative).
using MpRemoveItemsFn = void (*)(ClrHandle self, std::int32_t start, std::int32_t count,
                                 std::int32_t step);
// SiApiArrayList: room for count more elements.
using EnsureCapacityFn = void (*)(ClrHandle self, std::int32_t count);
// Bound but not called by the module: a new .NET collection from a Python
// list, sequence or iterable (borrowed); 0 on failure, else *out holds it.
using CreateInstanceFromPyFn = std::int32_t (*)(PyObjectRef source, ClrHandle* out);

// SiApiEnumerable: negative on error; else the record holds a new enumerator
// handle (0 when there is none) and its runtime type token, owned by the
// caller.
using GetEnumeratorFn = std::int32_t (*)(ClrHandle self, ResultRecord* out);
// SiApiEnumerator: 0: the next element in *out; 1: the end; other: error set.
using MoveNextFn = std::int32_t (*)(ClrHandle self, PyObjectRef* out);

// SiApiStream.
using StreamCanFn = std::uint8_t (*)(ClrHandle self);  // CanRead, CanSeek, CanWrite
using StreamLengthFn = std::int64_t (*)(ClrHandle self);
using StreamPositionFn = std::int64_t (*)(ClrHandle self);
using StreamCloseFn = void (*)(ClrHandle self);
using StreamFlushFn = void (*)(ClrHandle self);
// Bytes read, 0 at the end.
using StreamReadFn = std::int32_t (*)(ClrHandle self, void* data, std::int32_t count);
// whence 0 start, 1 current, 2 end; the new position.
using StreamSeekFn = std::int64_t (*)(ClrHandle self, std::int64_t offset, std::int32_t whence);
// flag 1: cut at the current position (size ignored); the new length.
using StreamSetLengthFn = std::int64_t (*)(ClrHandle self, std::int32_t at_position,
                                           std::int64_t size);
using StreamWriteFn = void (*)(ClrHandle self, const void* data, std::int32_t count);

// Generic enumerator and enumerable tables (Velmora.Plexor.Generic.*).
// GetEnumerator fills a handle/token pair; MoveNext writes the element in
// the form of the element kind (int32, int64, double, a new Python
// reference, a handle, a handle/token pair or a ResultRecord).
struct HandleTokenPair {
    ClrHandle handle;
    ClrTypeToken type_token;
};
using GenericGetEnumeratorFn = std::int32_t (*)(ClrHandle self, HandleTokenPair* out);
using GenericMoveNextFn = std::int32_t (*)(ClrHandle self, void* out_value);
using GenericIsAssignableFn = std::int32_t (*)(const HandleArg* operand);

// Generic list tables: "Velmora.Plexor.Generic.SiApiList_<code>" (a List`1),
// "Velmora.Plexor.Generic.SiApiCntList_<code>" and
// "Velmora.Plexor.Generic.SiApiCntCollection_<code>" (an IList`1 or an
// ICollection`1).  The forms are templates over the element forms (below,
// after the C block): In is how an element goes in, Out what a read writes
// through its result pointer.  The binding order of each table is the
// order of its name list.

// Generic read-only and array tables:
// "Velmora.Plexor.Generic.SiApiCntReadOnlyList_<code>" (an IReadOnlyList`1),
// "Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_<code>" (an
// IReadOnlyCollection`1) and "Velmora.Plexor.Generic.SiApiArray_<code>" (a
// T[]).  Templates over the element forms too (after the C block), each
// with the name list of its shapes in binding order.

// ---------------------------------------------------------------------------
// The static callback table, handed to .NET once through
// ExchangeHost.SetPyStaticCallbacks: nine pointers to sub-tables of plain
// function pointers, then a null pointer.  .NET addresses an entry by
// sub-table index and entry index, so both orders below are fixed.  Every
// entry runs with the interpreter lock held, on the thread of the .NET call
// that Python made.  Unless said otherwise an object argument is borrowed;
// an "item" argument of the list and sequence entries is consumed (its
// reference is released on every path); a returned object is new.  A
// failure leaves the Python error pending for the catch-and-clear callback.

// Records of the value readers and builders.
// .NET decimal: 96-bit mantissa in three words, then sign (bit 31) and
// scale (bits 16-23).
struct DecimalWords {
    std::uint32_t low;
    std::uint32_t middle;
    std::uint32_t high;
    std::uint32_t flags;
};
// A DateTime in binary form (ticks, kind in the top two bits) and, for
// kinds other than 0 and 1, its offset from UTC in ticks.
struct DateTimeResult {
    std::int64_t binary;
    std::int64_t offset_ticks;
};
// A DateTimeOffset: wall-clock ticks (kind 0), then the offset in ticks.
struct DateTimeOffsetPair {
    std::int64_t clock_ticks;
    std::int64_t offset_ticks;
};
// The interpreter's buffer record is opaque here: .NET allocates
// BufferRecordSize() bytes for it.
using PyBufferRef = void*;

enum StaticCallbackSubTable : std::int32_t {
    kStaticValueReaders = 0,
    kStaticValueBuilders = 1,
    kStaticBufferOps = 2,
    kStaticRuntimeTypeOps = 3,
    kStaticIteratorOps = 4,
    kStaticCollectionQueries = 5,
    kStaticListOps = 6,
    kStaticSequenceOps = 7,
    kStaticStreamOps = 8,
    kStaticSubTableCount = 9
};

// Sub-table 0, ValueReaders: a Python value read into a .NET form.
enum StaticValueReader : std::int32_t {
    kReadStrView = 0,    // ReadStrViewFn
    kReadTruth,          // ReadTruthFn
    kReadInteger,        // ReadIntegerFn
    kReadDouble,         // ReadDoubleFn
    kReadDecimal,        // ReadDecimalFn (checks the type)
    kReadDecimalTuple,   // ReadDecimalFn (no type test)
    kReadDateTime,       // ReadTicksPairFn: 1 naive, 2 aware (DateTimeOffset), 0 error
    kReadDate,           // ReadTicksFn
    kReadTime,           // ReadTicksPairFn: 1 naive, 2 aware, 0 error
    kReadTimeDelta,      // ReadTicksFn
    kReadUuid,           // ReadUuidFn
    kValueReaderCount
};
using ReadStrViewFn = std::int32_t (*)(PyObjectRef text, StrView* view);  // 1/0
using ReadTruthFn = std::uint8_t (*)(PyObjectRef object);
// 1: fits int32 (stored sign-extended); 2: fits int64; 3: fits only uint64; 0: error.
using ReadIntegerFn = std::int32_t (*)(PyObjectRef object, std::int64_t* out);
using ReadDoubleFn = std::int32_t (*)(PyObjectRef object, double* out);
using ReadDecimalFn = std::int32_t (*)(PyObjectRef object, DecimalWords* out);
using ReadTicksFn = std::int32_t (*)(PyObjectRef object, std::int64_t* out);
using ReadTicksPairFn = std::int32_t (*)(PyObjectRef object, std::int64_t* out_pair);
// 1 with the 16 bytes of bytes_le copied; 0 on error.
using ReadUuidFn = std::int32_t (*)(PyObjectRef object, std::uint8_t* out16);

// Sub-table 1, ValueBuilders: a new Python value, or null with an error.
enum StaticValueBuilder : std::int32_t {
    kBuildByRuntimeType = 0,  // BuildByRuntimeTypeFn
    kBuildBool,               // BuildBoolFn
    kBuildInt32,              // BuildInt32Fn
    kBuildUInt32,             // BuildUInt32Fn
    kBuildInt64,              // BuildInt64Fn
    kBuildUInt64,             // BuildUInt64Fn
    kBuildDouble,             // BuildDoubleFn
    kBuildDecimal,            // BuildDecimalFn
    kBuildDateTime,           // BuildDateTimeFn
    kBuildDateTimeOffset,     // BuildDateTimeOffsetFn
    kBuildTimeDelta,          // BuildTimeDeltaFn
    kBuildTimeZone,           // BuildTimeZoneFn
    kBuildUuid,               // BuildUuidFn
    kBuildChar,               // BuildCharFn
    kValueBuilderCount
};
// Takes the handle over (released on every failure).
using BuildByRuntimeTypeFn = PyObjectRef (*)(ClrHandle handle, ClrTypeToken token);
using BuildBoolFn = PyObjectRef (*)(std::uint8_t value);
using BuildInt32Fn = PyObjectRef (*)(std::int32_t value);
using BuildUInt32Fn = PyObjectRef (*)(std::uint32_t value);
using BuildInt64Fn = PyObjectRef (*)(std::int64_t value);
using BuildUInt64Fn = PyObjectRef (*)(std::uint64_t value);
using BuildDoubleFn = PyObjectRef (*)(double value);
using BuildDecimalFn = PyObjectRef (*)(const DecimalWords* value);
using BuildDateTimeFn = PyObjectRef (*)(const DateTimeResult* value);
using BuildDateTimeOffsetFn = PyObjectRef (*)(const DateTimeOffsetPair* value);
using BuildTimeDeltaFn = PyObjectRef (*)(std::int64_t ticks);
// name_length -1: no name; else name_length UTF-16 code units.
using BuildTimeZoneFn = PyObjectRef (*)(const char16_t* name, std::int32_t name_length,
                                        std::int64_t offset_ticks);
using BuildUuidFn = PyObjectRef (*)(const std::uint8_t* bytes16);
using BuildCharFn = PyObjectRef (*)(std::uint16_t code_unit);

// Sub-table 2, BufferOps.
enum StaticBufferOp : std::int32_t {
    kBufferRecordSize = 0,  // BufferRecordSizeFn
    kBufferRecordClear,     // BufferRecordClearFn
    kBufferAcquire,         // BufferAcquireFn
    kBufferRelease,         // BufferReleaseFn (exactly when span.acquired is 1)
    kBufferOpCount
};
using BufferRecordSizeFn = std::int32_t (*)();
using BufferRecordClearFn = void (*)(PyBufferRef record);
using BufferAcquireFn = std::int32_t (*)(PyObjectRef object, PyBufferRef record, BufferSpan* span);
using BufferReleaseFn = void (*)(PyBufferRef record);

// Sub-table 3, RuntimeTypeOps.
enum StaticRuntimeTypeOp : std::int32_t { kWrapByRuntimeType = 0, kRuntimeTypeOpCount };
// 1: *out holds a new wrapper; 0: no Python type registered (handle
// released, no error); -1: error (handle released).
using WrapByRuntimeTypeFn = std::int32_t (*)(ClrHandle handle, ClrTypeToken token, PyObjectRef* out);

// Sub-table 4, IteratorOps.
enum StaticIteratorOp : std::int32_t { kIteratorStep = 0, kIteratorOpCount };
// 0: a new item in *out, classified into *arg; 1: exhausted, no error; 2: error.
using IteratorStepFn = std::int32_t (*)(PyObjectRef iterator, PyObjectRef* out, VariantArg* arg);

// Sub-table 5, CollectionQueries.
enum StaticCollectionQuery : std::int32_t {
    kListLength32 = 0,   // Length32Fn
    kListLength64,       // Length64Fn
    kListPop,            // ListPopFn: 0; -2 IndexError; -1 other error
    kListClear,          // ListClearFn: 0/-1
    kSequenceLength32,   // Length32Fn
    kSequenceLength64,   // Length64Fn
    kGetIterator,        // GetIteratorFn
    kObjectLength32,     // Length32Fn
    kNewList32,          // NewList32Fn
    kNewList64,          // NewList64Fn
    kStrAsUtf16,         // StrAsUtf16Fn
    kCollectionQueryCount
};
// -1 with an error on failure (OverflowError above the int32 range).
using Length32Fn = std::int32_t (*)(PyObjectRef object);
using Length64Fn = std::int64_t (*)(PyObjectRef object);
using ListPopFn = std::int32_t (*)(PyObjectRef list, std::int32_t index);
using ListClearFn = std::int32_t (*)(PyObjectRef list);
// A new iterator, or null with an error.
using GetIteratorFn = PyObjectRef (*)(PyObjectRef object);
// A new list of n empty slots in *out (null on failure); the result is the
// address of its item array, whose every slot must be filled through
// ListOps kListStoreNewItem before the list reaches Python code.
using NewList32Fn = PyObjectRef* (*)(std::int32_t count, PyObjectRef* out);
using NewList64Fn = PyObjectRef* (*)(std::int64_t count, PyObjectRef* out);
// 1: *holder owns the UTF-16 text, *count units at *data (after the mark); 0: error.
using StrAsUtf16Fn = std::int32_t (*)(PyObjectRef object, PyObjectRef* holder, std::int32_t* count,
                                      const char16_t** data);

// Sub-table 6, ListOps.
enum StaticListOp : std::int32_t {
    kListGetItem = 0,     // ListGetItemFn: 0; -2 out of range; -1 error
    kListSetItem,         // ListSetItemFn: 0; -2 out of range; -1 error
    kListAppend,          // ListItemFn: the new length; -1 error
    kListInsert,          // ListSetItemFn: 0; -1 error
    kListRemove,          // ListItemFn: 0; -1 error (absent included)
    kListContains,        // ListItemFn: 1 found; 0 not; -1 error
    kListIndexOf,         // ListItemFn: the position; -1 not found; -2 error
    kListStoreNewItem,    // ListStoreNewItemFn
    kListWrapIList,       // WrapListHandleFn
    kListWrapArrList,     // WrapListHandleFn
    kListWrapArray,       // WrapListHandleFn
    kListOpCount
};
// The element classified into *arg and lent: the VariantArg borrows it from
// the list, so it is valid while the list holds it.  Reading it may run
// Python code that empties the list, so a reader that reads more than the
// element's own value takes a reference of its own first (incref_object).
// An element that nothing but the read keeps (its classification removed
// it from the list) is not lent: -1 with RuntimeError.
using ListGetItemFn = std::int32_t (*)(PyObjectRef list, std::int32_t index, VariantArg* arg);
using ListSetItemFn = std::int32_t (*)(PyObjectRef list, std::int32_t index, PyObjectRef item);
using ListItemFn = std::int32_t (*)(PyObjectRef list, PyObjectRef item);
// Stores the item (consumed) into slot index of a list made by kNewList32/64.
using ListStoreNewItemFn = std::int32_t (*)(PyObjectRef* items, std::int32_t index, PyObjectRef item);
// A new wrapper that takes the handle over, or null (handle released).
using WrapListHandleFn = PyObjectRef (*)(ClrHandle handle);

// Sub-table 7, SequenceOps (tuples).
enum StaticSequenceOp : std::int32_t {
    kSequenceGetItem = 0,  // SequenceGetItemFn: 0; -2 IndexError; -1 error
    kSequenceContains,     // ListItemFn: 1/0; -1 error
    kSequenceIndexOf,      // ListItemFn: position; -1 not found; -2 error
    kSequenceOpCount
};
// The element classified into *arg and lent as by ListGetItemFn: a tuple
// keeps its elements alive.  An element that only the read holds (a
// sequence that makes its elements on demand) is not lent: -1 with
// RuntimeError; such sequences are read through the object-sequence item
// reader of the item callback table, which hands the reference over.
using SequenceGetItemFn = std::int32_t (*)(PyObjectRef sequence, std::int32_t index, VariantArg* arg);

// Sub-table 8, StreamOps; the first argument is the Python stream (borrowed).
enum StaticStreamOp : std::int32_t {
    kStreamOpWrite = 0,    // StreamDataFn: count written; -1 error
    kStreamOpWriteByte,    // StreamWriteByteFn
    kStreamOpReadInto,     // StreamDataFn: count read; -1 error
    kStreamOpReadByte,     // StreamNoArgFn: 0..255; -1 end; -2 error
    kStreamOpSeek,         // StreamSeekOpFn: new position; -1 error
    kStreamOpSetLength,    // StreamSetLengthOpFn: 0; -1 error
    kStreamOpFlush,        // StreamNoArgFn: 0; -1 error
    kStreamOpClose,        // StreamCloseOpFn
    kStreamOpCanRead,      // StreamNoArgFn: 1/0; -1 error
    kStreamOpCanWrite,     // StreamNoArgFn
    kStreamOpCanSeek,      // StreamNoArgFn
    kStreamOpTell,         // StreamTellOpFn: position; -1 error
    kStreamOpLength,       // StreamTellOpFn: length; -1 error; -2 unseekable; -3 closed
    kStreamOpCount
};
using StreamDataFn = std::int32_t (*)(PyObjectRef stream, void* data, std::int32_t length);
using StreamWriteByteFn = std::int32_t (*)(PyObjectRef stream, std::int32_t value);
using StreamNoArgFn = std::int32_t (*)(PyObjectRef stream);
using StreamSeekOpFn = std::int64_t (*)(PyObjectRef stream, std::int64_t offset, std::int32_t whence);
using StreamSetLengthOpFn = std::int32_t (*)(PyObjectRef stream, std::int64_t length);
using StreamCloseOpFn = void (*)(PyObjectRef stream);
using StreamTellOpFn = std::int64_t (*)(PyObjectRef stream);

// The table itself: sub-table i is an array of the entries of enum i, each
// stored as a plain function pointer of the form named beside it.
using StaticCallbackEntry = void (*)();
struct StaticCallbackTable {
    const StaticCallbackEntry* sub_tables[kStaticSubTableCount];
    const void* terminator;  // null
};

}  // extern "C"

// The enumeration delegates at another width V than int32 (std::uint32_t,
// std::uint8_t: an enumeration whose .NET underlying type is unsigned); at
// std::int32_t each is the alias of that name above.
template <class V>
using BtpCastArgEnumOf = std::int32_t (*)(const HandleArg* operand, V* out);
template <class V>
using BtpCastHandleEnumOf = std::int32_t (*)(ClrHandle operand, V* out);
template <class V>
using BtpReInterpretObjEnumOf = std::int32_t (*)(ClrHandle object, V* out);
template <class V>
using BtpAsUniEnumOf = std::int32_t (*)(V value, ClrHandle* out);
template <class V>
using BtpGetTypeOf = std::int32_t (*)(V value, ClrHandle* out);

// ---------------------------------------------------------------------------
// The delegate forms of the generic list tables, over the element forms:
//
//   element kind        In                   Out
//   reference class     ClrHandle (0: None)  ClrHandle
//   value type          const HandleArg*     ClrHandle (a value-type handle)
//   int32               std::int32_t         std::int32_t
//   string              const StrView*       PyObjectRef (new, built by .NET)
//   nested list         const HandleArg*     ResultRecord
//   interface           const HandleArg*     HandleTokenPair
//
// h is the collection's own handle; indexes, counts and steps are int32.
// Result codes: reads, writes and removals by index 0 done, 2 out of range,
// anything else a failure (error set); Pop also 1 for an empty list;
// SqInplaceConcat and MpSetItems 1 done, anything else not handled; IndexBy
// negative for not found.
template <class In, class Out>
struct GenericListItemForms {
    using SqGetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, Out* out);
    // A nested list's element is written to the record; the others return it.
    using SqGetItemNoCheck = Out (*)(ClrHandle self, std::int32_t index);
    using SqSetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, In element);
    using SqSetItemNoChek = void (*)(ClrHandle self, std::int32_t index, In element);
    using Insert = void (*)(ClrHandle self, std::int32_t index, In element);
    using RemoveAt = std::int32_t (*)(ClrHandle self, std::int32_t index);
    // has_index: the number of arguments given (0 or 1); index 0 when absent or None.
    using Pop = std::int32_t (*)(ClrHandle self, std::int32_t has_index, std::int32_t index, Out* out);
    using MpSetItems = std::int32_t (*)(ClrHandle self, const HandleArg* source, std::int32_t start,
                                        std::int32_t count, std::int32_t step);
    using MpRemoveItems = void (*)(ClrHandle self, std::int32_t start, std::int32_t count, std::int32_t step);
    using Reverse = void (*)(ClrHandle self);
    using Sort = void (*)(ClrHandle self, std::int32_t reverse);
    using IndexBy = std::int32_t (*)(ClrHandle self, std::int32_t has_start, std::int32_t start,
                                     std::int32_t has_stop, std::int32_t stop, In element);
};
template <class In>
struct GenericListItemForms<In, ResultRecord> : GenericListItemForms<In, ClrHandle> {
    using SqGetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, ResultRecord* out);
    using SqGetItemNoCheck = void (*)(ClrHandle self, std::int32_t index, ResultRecord* out);
    using Pop = std::int32_t (*)(ClrHandle self, std::int32_t has_index, std::int32_t index, ResultRecord* out);
};

template <class In>
struct GenericCollectionForms {
    // Negative with an error set on failure.
    using SqLength = std::int32_t (*)(ClrHandle self);
    using Add = void (*)(ClrHandle self, In element);
    // Nonzero: removed; 0: absent.
    using Remove = std::int32_t (*)(ClrHandle self, In element);
    using Clear = void (*)(ClrHandle self);
    // 1: present; 0: absent.
    using SqContains = std::int32_t (*)(ClrHandle self, In element);
    using CountOf = std::int32_t (*)(ClrHandle self, In element);
    // other: kind 0 or 1 and the handle of another wrapper.
    using SqInplaceConcat = std::int32_t (*)(ClrHandle self, const HandleArg* other);
    using SqInplaceRepeat = void (*)(ClrHandle self, std::int32_t count);
};

// SiApiList_<code>: 26 delegates (a full table), or btp_IsAssignable alone
// for the codes that have no list type.  Its type operations take bare
// handles: btp_CastAs and btp_IsAssignable a reference-type wrapper's handle.
template <class In, class Out>
struct SiApiListForms : GenericCollectionForms<In>, GenericListItemForms<In, Out> {
    using EnsureCapacity = void (*)(ClrHandle self, std::int32_t count);
    using btp_TypeOf = BtpTypeOfFn;
    using btp_CastTo = BtpCastArgFn;
    using btp_ReInterpretObj = BtpReInterpretObjFn;
    using btp_CastAs = BtpCastHandleFn;
    using btp_IsAssignable = std::int32_t (*)(ClrHandle operand);
};
inline constexpr const char* kSiApiListDelegates[26] = {
    "SqLength",        "Add",           "Remove",          "Clear",          "SqContains",
    "SqGetItem",       "SqGetItemNoCheck", "SqSetItem",    "SqSetItemNoChek", "Insert",
    "RemoveAt",        "Pop",           "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems",   "Reverse",       "Sort",            "IndexBy",        "CountOf",
    "EnsureCapacity",  "btp_TypeOf",    "btp_CastTo",      "btp_ReInterpretObj", "btp_CastAs",
    "btp_IsAssignable"};

// SiApiCntList_<code>: 19 delegates; its type operations take HandleArg
// operands (value-type wrappers too).
template <class In, class Out>
struct SiApiCntListForms : GenericListItemForms<In, Out> {
    using SqInplaceConcat = typename GenericCollectionForms<In>::SqInplaceConcat;
    using SqInplaceRepeat = typename GenericCollectionForms<In>::SqInplaceRepeat;
    using CountOf = typename GenericCollectionForms<In>::CountOf;
    using btp_TypeOf = BtpTypeOfFn;
    using btp_CastTo = BtpCastArgFn;
    using btp_CastAs = BtpCastArgFn;
    using btp_IsAssignable = GenericIsAssignableFn;
};
inline constexpr const char* kSiApiCntListDelegates[19] = {
    "SqGetItem",     "SqGetItemNoCheck", "SqSetItem",  "SqSetItemNoChek", "Insert",
    "RemoveAt",      "Pop",              "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems", "Reverse",          "Sort",       "IndexBy",         "CountOf",
    "btp_TypeOf",    "btp_CastTo",       "btp_CastAs", "btp_IsAssignable"};

// SiApiCntCollection_<code>: 8 delegates for a list interface's code, 12
// for a collection interface's code, btp_IsAssignable alone for a code
// with neither (its operand a HandleArg, as below).
template <class In>
struct SiApiCntCollectionForms : GenericCollectionForms<In> {
    using btp_TypeOf = BtpTypeOfFn;
    using btp_CastTo = BtpCastArgFn;
    using btp_CastAs = BtpCastArgFn;
    using btp_IsAssignable = GenericIsAssignableFn;
};
inline constexpr const char* kSiApiCntCollectionListDelegates[8] = {
    "SqLength", "Add", "Remove", "Clear", "SqInplaceConcat", "SqInplaceRepeat", "SqContains", "CountOf"};
inline constexpr const char* kSiApiCntCollectionDelegates[12] = {
    "SqLength",        "Add",        "Remove",     "Clear",      "SqInplaceConcat", "SqInplaceRepeat",
    "SqContains",      "CountOf",    "btp_TypeOf", "btp_CastTo", "btp_CastAs",      "btp_IsAssignable"};

// ---------------------------------------------------------------------------
// The delegate forms of the generic read-only and array tables, over the
// element forms:
//
//   element kind        In (read-only, array)     Out
//   reference class     ClrHandle (0: None)       ClrHandle
//   value type          const HandleArg*          ClrHandle (a value-type handle)
//   interface           const HandleArg*          HandleTokenPair (through a pointer)
//   int32               std::int32_t              std::int32_t
//   int64               std::int64_t              std::int64_t
//   float64             double                    double
//   object              const VariantArg*         PyObjectRef (new, built by .NET)
//   nested collection   const HandleArg*          ResultRecord (through a pointer)
//
// h is the collection's own handle; indexes and counts are int32.  Reads
// and writes by index answer 0 done, 2 out of range, anything else a
// failure (error set); IndexBy negative for not found; every other failure
// is an error left set.  An interface or nested element comes out of
// SqGetItemNoCheck through its third argument only.
template <class Out>
struct GenericReadForms {
    using SqGetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, Out* out);
    using SqGetItemNoCheck = Out (*)(ClrHandle self, std::int32_t index);
};
template <>
struct GenericReadForms<HandleTokenPair> {
    using SqGetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, HandleTokenPair* out);
    using SqGetItemNoCheck = void (*)(ClrHandle self, std::int32_t index, HandleTokenPair* out);
};
template <>
struct GenericReadForms<ResultRecord> {
    using SqGetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, ResultRecord* out);
    using SqGetItemNoCheck = void (*)(ClrHandle self, std::int32_t index, ResultRecord* out);
};

template <class In>
struct GenericSearchForms {
    // 1: present; 0: absent.
    using SqContains = std::int32_t (*)(ClrHandle self, In element);
    using CountOf = std::int32_t (*)(ClrHandle self, In element);
    // has_start, has_stop: 0 or 1; an absent bound is passed as 0.
    using IndexBy = std::int32_t (*)(ClrHandle self, std::int32_t has_start, std::int32_t start,
                                     std::int32_t has_stop, std::int32_t stop, In element);
};

// SiApiCntReadOnlyCollection_<code>: 3 delegates (core), 7 for a code with a
// read-only collection type (cast).  Its type operations take HandleArg
// operands.
template <class In>
struct SiApiCntReadOnlyCollectionForms {
    // Negative with an error set on failure.
    using SqLength = std::int32_t (*)(ClrHandle self);
    using SqContains = typename GenericSearchForms<In>::SqContains;
    using CountOf = typename GenericSearchForms<In>::CountOf;
    using btp_TypeOf = BtpTypeOfFn;
    using btp_CastTo = BtpCastArgFn;
    using btp_CastAs = BtpCastArgFn;
    using btp_IsAssignable = GenericIsAssignableFn;
};
inline constexpr const char* kSiApiCntReadOnlyCollectionCoreDelegates[3] = {"SqLength", "SqContains",
                                                                            "CountOf"};
inline constexpr const char* kSiApiCntReadOnlyCollectionDelegates[7] = {
    "SqLength", "SqContains", "CountOf", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"};

// SiApiCntReadOnlyList_<code>: 5 delegates (core), 9 for a code with a
// read-only list type (cast).  No length: that is the collection table's
// SqLength of the same code.  Type operations as the collection table's.
template <class In, class Out>
struct SiApiCntReadOnlyListForms : GenericReadForms<Out> {
    using SqContains = typename GenericSearchForms<In>::SqContains;
    using IndexBy = typename GenericSearchForms<In>::IndexBy;
    using CountOf = typename GenericSearchForms<In>::CountOf;
    using btp_TypeOf = BtpTypeOfFn;
    using btp_CastTo = BtpCastArgFn;
    using btp_CastAs = BtpCastArgFn;
    using btp_IsAssignable = GenericIsAssignableFn;
};
inline constexpr const char* kSiApiCntReadOnlyListCoreDelegates[5] = {"SqGetItem", "SqGetItemNoCheck",
                                                                      "SqContains", "IndexBy", "CountOf"};
inline constexpr const char* kSiApiCntReadOnlyListDelegates[9] = {
    "SqGetItem", "SqGetItemNoCheck", "SqContains", "IndexBy",         "CountOf",
    "btp_TypeOf", "btp_CastTo",      "btp_CastAs", "btp_IsAssignable"};

// SiApiArray_<code>: 16 delegates for a code with an array type (full),
// btp_IsAssignable alone for a code whose arrays are only arguments
// (reduced).  btp_CastTo takes a HandleArg; btp_CastAs, btp_ReInterpretObj
// and btp_IsAssignable a reference-type wrapper's bare handle.
using SiApiArrayIsAssignableFn = std::int32_t (*)(ClrHandle operand);
template <class In, class Out>
struct SiApiArrayForms : GenericReadForms<Out> {
    using SqLength = std::int32_t (*)(ClrHandle self);
    using SqContains = typename GenericSearchForms<In>::SqContains;
    using SqSetItem = std::int32_t (*)(ClrHandle self, std::int32_t index, In element);
    using SqSetItemNoChek = void (*)(ClrHandle self, std::int32_t index, In element);
    // 1 when .NET stored every element from the source wrapper itself; else
    // nothing was done.
    using MpSetItems = std::int32_t (*)(ClrHandle self, const HandleArg* source, std::int32_t start,
                                        std::int32_t count, std::int32_t step);
    using Reverse = void (*)(ClrHandle self);
    using Sort = void (*)(ClrHandle self, std::int32_t reverse);
    using IndexBy = typename GenericSearchForms<In>::IndexBy;
    using CountOf = typename GenericSearchForms<In>::CountOf;
    using btp_TypeOf = BtpTypeOfFn;
    using btp_CastTo = BtpCastArgFn;
    using btp_ReInterpretObj = BtpReInterpretObjFn;
    using btp_CastAs = BtpCastHandleFn;
    using btp_IsAssignable = SiApiArrayIsAssignableFn;
};
inline constexpr const char* kSiApiArrayDelegates[16] = {
    "SqLength",   "SqContains", "SqGetItem",         "SqGetItemNoCheck", "SqSetItem",       "SqSetItemNoChek",
    "MpSetItems", "Reverse",    "Sort",              "IndexBy",          "CountOf",         "btp_TypeOf",
    "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"};
inline constexpr const char* kSiApiArrayReducedDelegates[1] = {"btp_IsAssignable"};
