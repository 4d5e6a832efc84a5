#include "generic/enumerable/item_callbacks.h"

#include <utility>

#include "runtime/static_callbacks.h"

namespace velmora {

namespace {

template <class Fn>
ItemCallbackCell cell(Fn function) {
    return reinterpret_cast<ItemCallbackCell>(function);
}

// One cell per entry, in table order.  The object readers are those of the
// static callback table: the list reader lends the element (ListOps entry
// 0), the sequence reader hands the element's reference over.
struct Cells {
    ItemCallbackCell entries[kItemCallbackCount];
};

const Cells cells = [] {
    Cells made{};
    made.entries[list_Object_item_callback] = cell(&list_get_item);
    made.entries[seq_Object_item_callback] = cell(&sequence_item_reader);
    return made;
}();

template <std::size_t... I>
constexpr auto make_table(std::index_sequence<I...>) {
    struct Table {
        const void* entries[kItemCallbackTableSize];
    };
    return Table{{static_cast<const void*>(&cells.entries[I])..., nullptr}};
}

constexpr auto table = make_table(std::make_index_sequence<kItemCallbackCount>{});

}  // namespace

const void* const* get_item_callback_table() { return table.entries; }

}  // namespace velmora
