// Stand-in behaviour of the chains of velmora.terrik.topology: a chain holds
// its coordinates as items (copies of the values it was given), so that the
// generic tables of Coordinate read it as the .NET read-only list it is.
// Nothing of the geometry is computed.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/topology_topology_behaviour.h"
#include "standin/interop/topology_topology_names.h"

#include <utility>
#include <variant>
#include <vector>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

constexpr const char* kChain = ::standin::names::Topology::Chain;
constexpr int kCoordinates = velmora::generic::k62BB5C86;

// Value items are copied, as a .NET list of a value type copies them.
std::vector<Value> copied(std::vector<Value> items) {
    for (Value& item : items) {
        if (std::holds_alternative<ObjectRef>(item)) {
            const ObjectRef& value = std::get<ObjectRef>(item);
            if (value) item = copy_value(*value);
        }
    }
    return items;
}

ClrHandle new_chain(std::vector<Value> items) {
    ObjectRef object = new_object(find_type(kChain));
    {
        Lock lock(runtime_mutex());
        object->items = copied(std::move(items));
        ++object->version;
    }
    return new_handle(object);
}

// The items of the object behind a handle; false after raising.
bool items_behind(ClrHandle handle, const char* parameter, std::vector<Value>& out) {
    if (handle == 0) {
        ::standin::interop::raise_null(parameter);
        return false;
    }
    ObjectRef source = object_of(handle);
    if (!source) {
        raise_invalid_handle(handle);
        return false;
    }
    Lock lock(runtime_mutex());
    out = source->items;
    return true;
}

}  // namespace

// Chain(cs): a read-only list or an array of Coordinate, a wrapper's handle
// (kind 0) or the Python container itself (kinds 2 and 3), whose items the
// delegate read on entry (any sequence for the read-only list, through the
// sequence reader; a list or sequence for the array).
ClrHandle chain_from_coordinates(const HandleArg* cs) {
    std::vector<Value> items;
    if (cs != nullptr && cs->kind >= 2 && cs->kind <= 4) {
        if (!C::collection_items(kCoordinates, C::CollectionWord::readonly_list, cs, items)) return 0;
    } else if (!items_behind(cs == nullptr ? 0 : static_cast<ClrHandle>(cs->value), "cs", items)) {
        return 0;
    }
    return new_chain(std::move(items));
}

// Chain(other=...): a copy of the other chain's coordinates.
ClrHandle chain_copy(ClrHandle other) {
    std::vector<Value> items;
    if (!items_behind(other, "other", items)) return 0;
    return new_chain(std::move(items));
}

}  // namespace standin::behaviour
