// The argument converters of the generic lists of Coordinate that the
// element conversions of the nested codes need: a list of Coordinate (the
// element of code 9DFEBCC6) and a read-only list of Coordinate (the element
// of code 6A7336E5), with the list table the first one asks.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "runtime/api_table.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

// "Velmora.Plexor.Generic.SiApiList_62BB5C86": the .NET list of Coordinate.
// An element goes in as the HandleArg its converter fills and comes out as
// a value-type handle; h is the list's own handle.
struct ListTable62BB5C86 : ApiTableHeader {
    using Element = const HandleArg*;
    std::int32_t (*SqLength)(ClrHandle h) = nullptr;
    void (*Add)(ClrHandle h, Element e) = nullptr;
    std::int32_t (*Remove)(ClrHandle h, Element e) = nullptr;
    void (*Clear)(ClrHandle h) = nullptr;
    std::int32_t (*SqContains)(ClrHandle h, Element e) = nullptr;
    std::int32_t (*SqGetItem)(ClrHandle h, std::int32_t index, ClrHandle* out) = nullptr;
    ClrHandle (*SqGetItemNoCheck)(ClrHandle h, std::int32_t index) = nullptr;
    std::int32_t (*SqSetItem)(ClrHandle h, std::int32_t index, Element e) = nullptr;
    void (*SqSetItemNoChek)(ClrHandle h, std::int32_t index, Element e) = nullptr;
    void (*Insert)(ClrHandle h, std::int32_t index, Element e) = nullptr;
    std::int32_t (*RemoveAt)(ClrHandle h, std::int32_t index) = nullptr;
    std::int32_t (*Pop)(ClrHandle h, std::int32_t has_index, std::int32_t index, ClrHandle* out) = nullptr;
    std::int32_t (*SqInplaceConcat)(ClrHandle h, const HandleArg* other) = nullptr;
    void (*SqInplaceRepeat)(ClrHandle h, std::int32_t count) = nullptr;
    std::int32_t (*MpSetItems)(ClrHandle h, const HandleArg* source, std::int32_t start, std::int32_t count,
                               std::int32_t step) = nullptr;
    void (*MpRemoveItems)(ClrHandle h, std::int32_t start, std::int32_t count, std::int32_t step) = nullptr;
    void (*Reverse)(ClrHandle h) = nullptr;
    void (*Sort)(ClrHandle h, std::int32_t reverse) = nullptr;
    std::int32_t (*IndexBy)(ClrHandle h, std::int32_t has_start, std::int32_t start, std::int32_t has_stop,
                            std::int32_t stop, Element e) = nullptr;
    std::int32_t (*CountOf)(ClrHandle h, Element e) = nullptr;
    void (*EnsureCapacity)(ClrHandle h, std::int32_t count) = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpReInterpretObjFn btp_ReInterpretObj = nullptr;
    BtpCastHandleFn btp_CastAs = nullptr;
    std::int32_t (*btp_IsAssignable)(ClrHandle operand) = nullptr;
};

// The table, bound by name on the first call (all 26 delegates in order,
// stopping at the first the host cannot bind), kept to process exit.
const ListTable62BB5C86& SiApiList_62BB5C86_api();

// The readiness of _ListWrapper_62BB5C86: its list table, then the
// Enumerable table of Coordinate.  The check raises the status's TypeError
// (chained for the Enumerable table) and returns true when it failed.
const TypeStatus& ListWrapper_62BB5C86_status();
bool ListWrapper_62BB5C86_check();

// "O&" converter of a List<Coordinate> argument; target a HandleArg.
// None: kind 0, null handle; a _ListWrapper_62BB5C86 (or subtype): kind 0
// and its handle; another reference-type wrapper: the readiness check, then
// btp_IsAssignable of the list table on its handle; a list (or subclass):
// kind 2; another sized sequence: kind 3; anything else TypeError "can't
// build List value from '%s'".  No reference is taken.  Also the element
// converter of code 9DFEBCC6.
int ListWrapper_62BB5C86_from_py(PyObject* object, void* out);

// "O&" converter of an IReadOnlyList<Coordinate> argument; target a
// HandleArg; the element converter of code 6A7336E5.  None: kind 0, null
// handle; exactly a _IReadOnlyListWrapper_62BB5C86: kind 0 and its handle; a
// wrapper whose type lists that type in `_additional_interfaces`: its kind
// and handle; a sized sequence that is no wrapper: kind 2; anything else
// TypeError "can't build IReadOnlyList value from '%s'".  Any other wrapper
// needs the read-only list tables, which are not bound yet: it raises
// NotImplementedError "the IReadOnlyList tables are not available yet".
int IReadOnlyListWrapper_62BB5C86_from_py(PyObject* object, void* out);

}  // namespace velmora::generic
