// The static callback table: nine sub-tables of plain function pointers
// through which the .NET side works on Python objects it holds (reading
// values, building values, buffers, runtime-type wrapping, iterators,
// collection queries, lists, tuples and streams).  The .NET side addresses
// an entry by sub-table index and entry index, so both orders are fixed.
//
// Entries whose callbacks are not written yet are null.
#pragma once

#include <cstddef>

namespace velmora {

// A type-erased entry; each index below names its real form.
using StaticCallbackEntry = void (*)();

enum StaticSubTableIndex : int {
    kValueReaders = 0,
    kValueBuilders,
    kBufferOps,
    kRuntimeTypeOps,
    kIteratorOps,
    kCollectionQueries,
    kListOps,
    kSequenceOps,
    kStreamOps,
    kStaticSubTableCount
};

// ValueReaders: Python value -> .NET form.
enum ValueReaderIndex : int {
    kReadStrView = 0,       // (str, StrView*) -> 1/0
    kReadTruth,             // (object) -> byte
    kReadInteger,           // (object, int64*) -> 1 int32, 2 int64, 3 uint64, 0 error
    kReadDouble,            // (object, double*) -> 1/0
    kReadDecimal,           // (object, DecimalWords*) -> 1/0
    kReadDecimalTuple,      // (object, DecimalWords*) -> 1/0
    kReadDateTime,          // (datetime, int64[2]) -> 1 naive, 2 aware, 0 error
    kReadDate,              // (date, int64*) -> 1/0
    kReadTime,              // (time, int64[2]) -> 1 naive, 2 aware, 0 error
    kReadTimeDelta,         // (timedelta, int64*) -> 1/0
    kReadUuid,              // (UUID, uint8[16])
    kValueReaderCount
};

// ValueBuilders: .NET form -> new Python object, or null with an error.
enum ValueBuilderIndex : int {
    kBuildByRuntimeType = 0,  // (handle, type token)
    kBuildBool,               // (uint8)
    kBuildInt32,
    kBuildUInt32,
    kBuildInt64,
    kBuildUInt64,
    kBuildDouble,
    kBuildDecimal,            // (DecimalWords*)
    kBuildDateTime,           // (DateTimeResult*)
    kBuildDateTimeOffset,     // (int64[2])
    kBuildTimeDelta,          // (int64 ticks)
    kBuildTimeZone,           // (const char16_t* name, int32 length or -1, int64 offset ticks)
    kBuildUuid,               // (const uint8[16])
    kBuildChar,               // (uint16)
    kValueBuilderCount
};

enum BufferOpIndex : int {
    kBufferRecordSize = 0,    // () -> 80
    kBufferRecordClear,       // (Py_buffer*)
    kBufferAcquire,           // (object, Py_buffer*, BufferSpan*) -> 1/0
    kBufferRelease,           // (Py_buffer*)
    kBufferOpCount
};

enum RuntimeTypeOpIndex : int {
    kWrapByRuntimeType = 0,   // (handle, type token, PyObject**) -> 1, 0, -1
    kRuntimeTypeOpCount
};

enum IteratorOpIndex : int {
    kIteratorStep = 0,        // (iterator, PyObject**, VariantArg*) -> 0 item, 1 end, 2 error
    kIteratorOpCount
};

enum CollectionQueryIndex : int {
    kListLength32 = 0,
    kListLength64,
    kListPop,
    kListClear,
    kSequenceLength32,
    kSequenceLength64,
    kGetIterator,
    kObjectLength32,
    kNewList32,
    kNewList64,
    kStrAsUtf16,
    kCollectionQueryCount
};

enum ListOpIndex : int {
    kListGetItem = 0,         // the object-list item reader of the item callback table
    kListSetItem,
    kListAppend,
    kListInsert,
    kListRemove,
    kListContains,
    kListIndexOf,
    kListStoreNewItem,
    kListWrapIList,
    kListWrapArrList,
    kListWrapArray,
    kListOpCount
};

enum SequenceOpIndex : int {
    kSequenceGetItem = 0,
    kSequenceContains,
    kSequenceIndexOf,
    kSequenceOpCount
};

enum StreamOpIndex : int {
    kStreamWrite = 0,
    kStreamWriteByte,
    kStreamReadInto,
    kStreamReadByte,
    kStreamSeek,
    kStreamSetLength,
    kStreamFlush,
    kStreamClose,
    kStreamCanRead,
    kStreamCanWrite,
    kStreamCanSeek,
    kStreamTell,
    kStreamLength,
    kStreamOpCount
};

// Nine sub-table pointers followed by a null pointer.
struct StaticCallbackTable {
    const StaticCallbackEntry* sub_tables[kStaticSubTableCount];
    const void* terminator;
};

// The table handed to the .NET side; static, valid for the process.
const StaticCallbackTable* get_static_callback_table();

}  // namespace velmora
