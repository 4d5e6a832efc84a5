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

}  // extern "C"
