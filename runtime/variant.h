// Converters that wrap other conversions: the classifier of object-typed
// values (VariantArg), optional values (Nullable<T>) and ref/out parameters
// passed as one-element lists.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

// An "O&" converter: (borrowed value, target) -> 1 stored, 0 error set.
using ValueConverterFn = int (*)(PyObject* value, void* target);

// The kinds of a VariantArg.  For kinds 1 and 2 the value is the wrapper's
// handle; for every other kind it is the Python object itself, borrowed
// from the caller (None for kind 0).
enum VariantKind : std::int32_t {
    kVariantNone = 0,
    kVariantReference = 1,   // wrapper of a .NET class
    kVariantValueType = 2,   // wrapper of a .NET value type
    kVariantString = 3,
    kVariantBytes = 4,       // bytes, bytearray (or subclasses), memoryview
    kVariantBool = 5,
    kVariantInteger = 6,
    kVariantFloat = 7,
    kVariantDecimal = 8,
    kVariantDecimalTuple = 9,
    kVariantDateTime = 10,
    kVariantDate = 11,
    kVariantTime = 12,
    kVariantTimeDelta = 13,
    kVariantUuid = 14,
    kVariantList = 15,       // exactly list
    kVariantTuple = 16,      // exactly tuple
};

// "O&" converter for object-typed parameters; target a VariantArg.  Any
// value it cannot classify raises TypeError "unknown variant type".
int to_variant(PyObject* value, void* target);

// A Nullable<T> argument: the binding sets has_value 0 and names the inner
// converter and its target.
struct NullableArg {
    std::int32_t has_value;
    ValueConverterFn convert;
    void* target;
};

// "O&" converter for Nullable<T> parameters; target a NullableArg.  None
// leaves has_value 0; anything else goes to the inner converter.
int nullable_from_py(PyObject* value, void* target);

// A ref/out argument: the list (borrowed, null until parsed), the element
// converter and its target (initialised by the binding to the default).
struct OutListArg {
    PyObject* list;
    ValueConverterFn convert;
    void* target;
};

// "O&" converter for ref and out parameters; target an OutListArg.  The
// value must be exactly a list; its element 0 (unless absent or None) goes
// through the element converter.
int out_list_from_py(PyObject* value, void* target);

// Puts `value` into element 0 of `list` (appended when the list is empty).
// Consumes the caller's reference to `value` in every case.  0, or -1 with
// an error set.
int store_out_value(PyObject* list, PyObject* value);

// Puts values[k] into element 0 of lists[k], k = 0 .. count-1, as
// store_out_value does, all or none: a failed store takes back the stores
// before it (the old element 0 put back, an appended one removed), so every
// list is left as it was.  Consumes every value's reference in every case;
// a null value fails the whole before any list is written.  0, or -1 with
// an error set.
int store_out_values(PyObject* const* lists, PyObject* const* values, std::size_t count);

// Test builds only (VELMORA_TEST_HOOKS): VELMORA_TEST_FAIL_OUT_STORE=<k>
// makes the k-th store (from 1) of every store_out_values fail with
// MemoryError, the one failure an out-list's store can meet that nothing
// else can bring about.
#ifdef VELMORA_TEST_HOOKS
bool injected_out_store_failure(std::size_t position);
#else
constexpr bool injected_out_store_failure(std::size_t) { return false; }
#endif

}  // namespace velmora
