// Stand-in behaviour of the geotools members that take an enumerable: a
// Python iterable handed over in its place (HandleArg kinds 2 to 4) is read
// during the call, as the library enumerates it, through the iterator
// step of the element code (each item converted by the module's converter,
// whose TypeError fails the call).  What is read is dropped: no tile is
// rendered, no centerline or graph computed, no feature added; the list
// results stay null.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/raster_geotools_behaviour.h"
#include "standin/interop/raster_geotools_extensions_behaviour.h"

#include <vector>

namespace standin::behaviour {

namespace {

void read_iterable(int code, const HandleArg* items) {
    if (items == nullptr || items->kind < 2 || items->kind > 4) return;
    std::vector<Value> read;
    ::standin::interop::classes::collection_items(code, ::standin::interop::classes::CollectionWord::enumerable,
                                                  items, read);
}

}  // namespace

void generator_tiles_generate_tiles(const HandleArg* layers, const StrView*, std::int32_t, ClrHandle) {
    read_iterable(velmora::generic::k19CE0548, layers);
}

void geometry_operations_build_centerline(const HandleArg* sites, ResultRecord* out) {
    if (out) *out = {};
    read_iterable(velmora::generic::k458F1F42, sites);
}

void geometry_operations_make_voronoi_graph(const HandleArg* sites, ResultRecord* out) {
    if (out) *out = {};
    read_iterable(velmora::generic::kD47525FD, sites);
}

void vector_layer_extention_add_features(ClrHandle, const HandleArg* geometries) {
    read_iterable(velmora::generic::kA2577A3F, geometries);
}

}  // namespace standin::behaviour
