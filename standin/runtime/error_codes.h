// Failure numbers of the stand-in host library and runtime.
//
// All of them are negative int32 values in the style of HRESULTs: severity
// bit set, facility 0x0A1, a small code.  nimbrel_create_delegate and
// nimbrel_initialize pass them through unchanged, so a caller sees them as
// they are listed here (standin/README.md has the same table).
#pragma once

#include <cstdint>

namespace standin::error {

constexpr std::int32_t code(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// nimbrel_create_delegate
inline constexpr std::int32_t kAssemblyNotFound = code(0x80A10001u);  // no <assembly>.so in APP_PATHS
inline constexpr std::int32_t kTypeNotFound = code(0x80A10002u);      // the assembly has no such type
inline constexpr std::int32_t kMethodNotFound = code(0x80A10003u);    // the type has no such method (or a missing rule)
inline constexpr std::int32_t kBadAssembly = code(0x80A10004u);       // found, but cannot be loaded as an assembly

// every export
inline constexpr std::int32_t kInvalidArgument = code(0x80A10005u);   // a null pointer where a value is needed
inline constexpr std::int32_t kRuntimeNotLoaded = code(0x80A10006u);  // nimbrel_load has not succeeded
inline constexpr std::int32_t kDomainNotRunning = code(0x80A10007u);  // no domain (not initialised, or shut down)
inline constexpr std::int32_t kOutOfMemory = code(0x80A1000Au);       // memory ran out (a C++ exception inside)

// nimbrel_initialize
inline constexpr std::int32_t kDomainAlreadyRunning = code(0x80A10008u);
inline constexpr std::int32_t kBadProperties = code(0x80A10009u);  // count, keys or values not the expected five

}  // namespace standin::error
