// The generic .NET tables of the enumerable kinds: the Enumerator table
// "Velmora.Plexor.Generic.SiApiEnumerator_<H>" and the Enumerable table
// "Velmora.Plexor.Generic.SiApiEnumerable_<H>" of every code that has one.
//
// Each is an ApiTable in the header-first layout, one per code, held as a
// function-local static of its getter: bound by name on the first call
// (strictly in order, stopping at the first delegate the host cannot bind,
// whose text it keeps), never at import, never rebound.  A getter never
// returns null and never raises; its callers read the failed flag through
// a TypeStatus check before they call a delegate.
#pragma once

#include <string>

#include "generic/enumerable/catalogue.h"
#include "generic/generic_catalogue.h"
#include "runtime/api_table.h"
#include "velmora/clr_abi.h"

namespace velmora::generic {

struct EnumeratorTable : ApiTableHeader {
    GenericMoveNextFn MoveNext = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    GenericIsAssignableFn btp_IsAssignable = nullptr;
};

// The delegates of kElements[code].enumerable_delegates are bound, in this
// order; the others stay null.
struct EnumerableTable : ApiTableHeader {
    GenericGetEnumeratorFn GetEnumerator = nullptr;
    BtpTypeOfFn btp_TypeOf = nullptr;
    BtpCastArgFn btp_CastTo = nullptr;
    BtpCastArgFn btp_CastAs = nullptr;
    GenericIsAssignableFn btp_IsAssignable = nullptr;
};

// The .NET type names.
template <int C>
inline constexpr auto kEnumeratorTableName = join_code("Velmora.Plexor.Generic.SiApiEnumerator_", kElements[C].code);
template <int C>
inline constexpr auto kEnumerableTableName = join_code("Velmora.Plexor.Generic.SiApiEnumerable_", kElements[C].code);

namespace detail {
void bind_enumerator_table(EnumeratorTable& table, const char* type_name);
void bind_enumerable_table(EnumerableTable& table, const char* type_name, std::uint8_t delegates);
}  // namespace detail

// SiApiEnumerator_<H>_api.
template <int C>
const EnumeratorTable& enumerator_api() {
    static_assert((kElements[C].tables & kEnumeratorTable) != 0, "the code has no Enumerator table");
    static const EnumeratorTable table = [] {
        EnumeratorTable made;
        detail::bind_enumerator_table(made, kEnumeratorTableName<C>.data());
        return made;
    }();
    return table;
}

// SiApiEnumerable_<H>_api.
template <int C>
const EnumerableTable& enumerable_api() {
    static_assert((kElements[C].tables & kEnumerableTable) != 0, "the code has no Enumerable table");
    static const EnumerableTable table = [] {
        EnumerableTable made;
        detail::bind_enumerable_table(made, kEnumerableTableName<C>.data(), kElements[C].enumerable_delegates);
        return made;
    }();
    return table;
}

// The headers, as the status sources of classes (`table:SiApiEnumerable_<H>`).
template <int C>
const ApiTableHeader& enumerator_header() {
    return enumerator_api<C>();
}
template <int C>
const ApiTableHeader& enumerable_header() {
    return enumerable_api<C>();
}

// The check over a readiness record: true with the status's TypeError
// pending when it failed.
template <const TypeStatus& (*Status)()>
bool status_check() {
    const TypeStatus& status = Status();
    return status.failed && check_type_status(status);
}

// SiApiEnumerable_<H>_api_failed: builds the table if needed; when it
// failed, copies its message into `message` and returns true.
template <int C>
bool enumerable_api_failed(std::string& message) {
    const EnumerableTable& table = enumerable_api<C>();
    if (!table.failed) return false;
    message = table.message;
    return true;
}

}  // namespace velmora::generic
