// The records of the generic catalogue: one ElementInfo per element code,
// made by the generator from generic/catalogue.gen into
// generic/generic_catalogue.h (generated), which defines
//
//     namespace velmora::generic {
//     enum Code : int { k049D6E78, ..., kCodeCount };     // catalogue order
//     inline constexpr ElementInfo kElements[kCodeCount] = {...};
//     }
//
// Everything that exists once per element code (tables, wrapper types,
// element conversions, item callbacks) is a template over a Code, so that
// nothing is written out per element type.  Both the module and the
// stand-in interop assembly read these records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::generic {

// How an element crosses the boundary.
enum class ElementKind : std::uint8_t {
    int32,
    int64,
    float32,
    float64,
    string,
    object,
    stream,
    value_type,            // a value-type class: a value-type handle
    reference_class,       // a reference class: an object handle, 0 for null
    interface_type,        // an interface: handle and runtime type token
    nested_list,           // a List of another code's element: a ResultRecord
    nested_readonly_list,  // an IReadOnlyList of another code's element
};

// The Python wrapper kinds of a code (bits of ElementInfo::python_kinds),
// in catalogue order.
enum PythonKind : std::uint16_t {
    kIter = 1u << 0,
    kIterable = 1u << 1,
    kList = 1u << 2,
    kIList = 1u << 3,
    kICol = 1u << 4,
    kIReadOnlyList = 1u << 5,
    kIReadOnlyCol = 1u << 6,
    kArray = 1u << 7,
};

// The .NET table kinds of a code (bits of ElementInfo::tables).
enum TableKind : std::uint16_t {
    kEnumeratorTable = 1u << 0,
    kEnumerableTable = 1u << 1,
    kListTable = 1u << 2,
    kCntListTable = 1u << 3,
    kCntCollectionTable = 1u << 4,
    kCntReadOnlyListTable = 1u << 5,
    kCntReadOnlyCollectionTable = 1u << 6,
    kArrayTable = 1u << 7,
};

// The delegates an Enumerable table binds (bits, always bound in this
// order): GetEnumerator, btp_TypeOf, btp_CastTo, btp_CastAs, btp_IsAssignable.
enum EnumerableDelegate : std::uint8_t {
    kGetEnumerator = 1u << 0,
    kEnumerableTypeOf = 1u << 1,
    kEnumerableCastTo = 1u << 2,
    kEnumerableCastAs = 1u << 3,
    kEnumerableIsAssignable = 1u << 4,
};
inline constexpr std::uint8_t kEnumerableFull = 0x1f;
inline constexpr std::uint8_t kEnumerableEnumerateAndTest = kGetEnumerator | kEnumerableIsAssignable;
inline constexpr std::uint8_t kEnumerableTestOnly = kEnumerableIsAssignable;
inline constexpr std::uint8_t kEnumerableEnumerateOnly = kGetEnumerator;

// The shape of a code's IEnumerable argument converter.
enum class ConverterShape : std::uint8_t {
    none,
    through_type,   // A: the code's _IterableWrapper type first, then the table
    through_table,  // B: the table alone
};

struct ElementInfo {
    const char* code;         // eight upper-case hexadecimal digits
    ElementKind kind;
    const char* element;      // the Python class's full name; "" for the others
    const char* simple_name;  // its last part, for messages; "" for the others
    std::uint16_t python_kinds;
    std::uint16_t tables;
    std::uint8_t enumerable_delegates;  // 0 without an Enumerable table
    ConverterShape converter;
    bool probe;               // the Enumerable table has a failure probe
    int nested;               // for nested kinds the Code of the inner element, else -1
};

// "<prefix><code>" as a NUL-terminated array, for the type and table names.
template <std::size_t N>
constexpr std::array<char, N + 8> join_code(const char (&prefix)[N], const char* code) {
    std::array<char, N + 8> out{};
    for (std::size_t i = 0; i + 1 < N; ++i) out[i] = prefix[i];
    for (std::size_t i = 0; i < 8; ++i) out[N - 1 + i] = code[i];
    out[N + 7] = '\0';
    return out;
}

}  // namespace velmora::generic
