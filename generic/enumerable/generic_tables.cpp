/*
 * Lists delegate names beside the table fields that receive them and passes the list to
 * bind_table; the enumerable list is first filtered by a bit mask.
 */
#include "generic/enumerable/generic_tables.h"

#include <cstddef>

namespace velmora::generic::detail {

void bind_enumerator_table(EnumeratorTable& table, const char* type_name) {
    bind_table(table, type_name,
               {{"MoveNext", slot(table.MoveNext)},
                {"btp_TypeOf", slot(table.btp_TypeOf)},
                {"btp_CastTo", slot(table.btp_CastTo)},
                {"btp_CastAs", slot(table.btp_CastAs)},
                {"btp_IsAssignable", slot(table.btp_IsAssignable)}});
}

void bind_enumerable_table(EnumerableTable& table, const char* type_name, std::uint8_t delegates) {
    // An entry's position here is its bit number in delegates, so reordering the rows would change
    // which delegates a mask selects.
    const DelegateSlot all[] = {
        {"GetEnumerator", slot(table.GetEnumerator)},
        {"btp_TypeOf", slot(table.btp_TypeOf)},
        {"btp_CastTo", slot(table.btp_CastTo)},
        {"btp_CastAs", slot(table.btp_CastAs)},
        {"btp_IsAssignable", slot(table.btp_IsAssignable)},
    };
    // The table's list, in the fixed relative order.
    DelegateSlot chosen[5];
    std::size_t count = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        // Mask 0b10011 picks rows 0, 1 and 4: GetEnumerator, btp_TypeOf and btp_IsAssignable,
        // packed without gaps, count 3. Bits above 4 are ignored.
        if ((delegates & (1u << i)) != 0) chosen[count++] = all[i];
    }
    bind_table(table, type_name, chosen, count);
}

}  // namespace velmora::generic::detail
