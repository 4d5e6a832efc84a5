// The seven type operations of a .NET enumeration, for the generated
// delegates of every enumeration (tools/bindgen writes one namespace per
// enumeration whose delegates call these with the enumeration's .NET full
// name).
//
// The enumeration is a value type deriving System.Enum, defined in the type
// lattice on first use.  A value of it is an object of that type whose
// payload is the int64 of the value; btp_AsUniEnum hands out a boxed one.
//
//   btp_TypeOf, btp_GetType  a new handle of the enumeration's System.RuntimeType; 1
//   btp_AsUniEnum            a new handle of a boxed value of the enumeration; 1
//   btp_CastTo               a value of the enumeration (boxed or not): 1 with its value;
//                            null: -1 with NullReferenceException; another object: -1 with
//                            InvalidCastException; a Python object (kinds 2 to 4): 0
//   btp_CastAs               a value of the enumeration: 1 with its value; null or
//                            another object: 0
//   btp_IsAssignable         1 for a value of the enumeration, 0 otherwise
//   btp_ReInterpretObj       a value of the enumeration: 1 with its value; null:
//                            NullReferenceException; another object: InvalidCastException
//
// A handle that is not live raises InvalidOperationException, a null out
// slot or operand ArgumentNullException; a raising call returns 0 (-1 for
// the casts) and leaves the out slot alone.
#pragma once

#include "standin/runtime/standin_runtime.h"

#include <cstdint>

namespace standin::interop {

// V is the enumeration's width: std::int32_t, std::uint32_t or std::uint8_t
// (instantiated for those three); the payload holds the value widened
// (without sign for the unsigned widths), a cast hands it back cut to V.
std::int32_t enum_type_of(const char* enum_name, ClrHandle* out);
template <class V>
std::int32_t enum_get_type(const char* enum_name, V value, ClrHandle* out);
template <class V>
std::int32_t enum_as_uni_enum(const char* enum_name, V value, ClrHandle* out);
template <class V>
std::int32_t enum_cast_to(const char* enum_name, const HandleArg* operand, V* out);
template <class V>
std::int32_t enum_cast_as(const char* enum_name, ClrHandle operand, V* out);
std::uint8_t enum_is_assignable(const char* enum_name, ClrHandle operand);
template <class V>
std::int32_t enum_reinterpret_obj(const char* enum_name, ClrHandle object, V* out);

}  // namespace standin::interop
