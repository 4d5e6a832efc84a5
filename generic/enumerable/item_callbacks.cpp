#include "generic/enumerable/item_callbacks.h"

#include <utility>

namespace velmora {

namespace {

// One cell per entry, in table order.
const ItemCallbackCell cells[kItemCallbackCount] = {};

template <std::size_t... I>
constexpr auto make_table(std::index_sequence<I...>) {
    struct Table {
        const void* entries[kItemCallbackTableSize];
    };
    return Table{{static_cast<const void*>(&cells[I])..., nullptr}};
}

constexpr auto table = make_table(std::make_index_sequence<kItemCallbackCount>{});

}  // namespace

const void* const* get_item_callback_table() { return table.entries; }

}  // namespace velmora
