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

}  // extern "C"
