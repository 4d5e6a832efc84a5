// Stand-in behaviour of the map of velmora.terrik.rendering: a map holds
// its layers as items, so that the generic tables of MapLayer read it as
// the .NET read-only list it is.  Each add appends a new vector map layer
// holding its features sequence, symbolizer and labeling (a raster map
// layer holding its colorizer), or the map layer it is given.  Nothing is
// drawn.
#include "standin/interop/class_support.h"
#include "standin/interop/rendering_rendering_behaviour.h"
#include "standin/interop/rendering_rendering_names.h"

#include <utility>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;

void append(ClrHandle self, ObjectRef layer) {
    if (!C::live_receiver(self)) return;
    ObjectRef map = object_of(self);
    Lock lock(runtime_mutex());
    map->items.emplace_back(std::move(layer));
    ++map->version;
}

ObjectRef made(ClrHandle handle) {
    ObjectRef layer = object_of(handle);
    if (handle != 0) release_handle(handle);
    return layer;
}

void add_vector(ClrHandle self, ClrHandle features, ClrHandle symbolizer = 0, ClrHandle labeling = 0) {
    append(self, made(C::construct(::standin::names::Rendering::VectorMapLayer,
                                   {{"FeaturesSequence", C::handle_value(features)},
                                    {"Symbolizer", C::handle_value(symbolizer)},
                                    {"Labeling", C::handle_value(labeling)}})));
}

}  // namespace

void map_add_layer_open(ClrHandle self, ClrHandle layer, std::uint8_t) { add_vector(self, layer); }
void map_add_layer_symbolized_open(ClrHandle self, ClrHandle layer, ClrHandle symbolizer, std::uint8_t) {
    add_vector(self, layer, symbolizer);
}
void map_add_layer_labeled_open(ClrHandle self, ClrHandle layer, ClrHandle symbolizer, ClrHandle labeling,
                                std::uint8_t) {
    add_vector(self, layer, symbolizer, labeling);
}
void map_add_layer_referenced_open(ClrHandle self, ClrHandle layer, ClrHandle symbolizer, ClrHandle labeling,
                                   ClrHandle, std::uint8_t) {
    add_vector(self, layer, symbolizer, labeling);
}
void map_add_features(ClrHandle self, ClrHandle features) { add_vector(self, features); }
void map_add_features_symbolized(ClrHandle self, ClrHandle features, ClrHandle symbolizer) {
    add_vector(self, features, symbolizer);
}
void map_add_features_labeled(ClrHandle self, ClrHandle features, ClrHandle symbolizer, ClrHandle labeling) {
    add_vector(self, features, symbolizer, labeling);
}
// The layer itself: .NET adds the object it is given (null included).
void map_add_map_layer(ClrHandle self, ClrHandle map_layer) { append(self, object_of(map_layer)); }
void map_add_raster(ClrHandle self, ClrHandle, ClrHandle colorizer, std::uint8_t) {
    append(self, made(C::construct(::standin::names::Rendering::RasterMapLayer,
                                   {{"Colorizer", C::handle_value(colorizer)}})));
}

}  // namespace standin::behaviour
