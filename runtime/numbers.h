// Converters of Python arguments to .NET booleans, integers of every width,
// floating-point numbers and characters, and the builder of a Python string
// from a .NET character.
//
// Every *_from_py function is an "O&" converter of the argument parser:
// int f(PyObject* value, void* target).  It returns 1 with the converted
// value stored in *target, or 0 with a Python exception set and *target left
// as the caller initialised it.  No converter keeps a reference to `value`.
//
// Targets:
//   bool_from_py    std::uint8_t   (1 or 0)
//   int8_from_py    std::int8_t    uint8_from_py   std::uint8_t
//   int16_from_py   std::int16_t   uint16_from_py  std::uint16_t
//   int32_from_py   std::int32_t   uint32_from_py  std::uint32_t
//   int64_from_py   std::int64_t   uint64_from_py  std::uint64_t
//   float_from_py   float          double_from_py  double
//   char_from_py    char16_t       (one UTF-16 code unit)
//
// Every range is checked against the .NET type itself, never against the
// width of C long.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace velmora {

// The integer test shared by the integer and floating converters, the
// variant classifier and the stream callbacks.  1: the value is an exact
// int, or a member of an enumeration whose type derives from int (IntEnum,
// IntFlag); 0: anything else, bool included (no error set); -1: the test
// itself failed (the enumeration metaclass could not be imported, or the
// instance test raised), with the error pending.
int is_integer_value(PyObject* value);

// Exact bool only; anything else raises TypeError "can't build bool from '%s'".
int bool_from_py(PyObject* value, void* target);

// Integers (is_integer_value); anything else raises TypeError
// "integer argument expected, got '%s'".  The narrow types raise
// OverflowError "value '%li' is out of the INT8 range" and its kin outside
// their range; values beyond the 32- or 64-bit reading raise OverflowError.
int int8_from_py(PyObject* value, void* target);
int uint8_from_py(PyObject* value, void* target);
int int16_from_py(PyObject* value, void* target);
int uint16_from_py(PyObject* value, void* target);
int int32_from_py(PyObject* value, void* target);
int uint32_from_py(PyObject* value, void* target);
int int64_from_py(PyObject* value, void* target);
int uint64_from_py(PyObject* value, void* target);

// The int32 reading of an int (or int subclass) shared by int32_from_py and
// the enumeration converters: true with *out set, or false with the
// interpreter's OverflowError ("Python int too large to convert to C int"
// and its kin) or another error pending.
bool read_signed32(PyObject* value, std::int32_t* out);

// float (and subclasses) or integers; anything else raises TypeError
// "numeric argument expected, got '%s'".  No range error: float_from_py
// rounds to the nearest single, beyond its range to an infinity.
int float_from_py(PyObject* value, void* target);
int double_from_py(PyObject* value, void* target);

// A str (or subclass) of exactly one UTF-16 code unit; else TypeError
// "can't build Char from '%s'" or "string must contain one UTF-16 code unit".
int char_from_py(PyObject* value, void* target);

// A new one-character str from a UTF-16 code unit, or null with the
// decoding error pending (a lone surrogate).
PyObject* char_to_py(std::uint16_t unit);

}  // namespace velmora
