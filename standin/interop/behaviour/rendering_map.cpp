// Stand-in behaviour of the map of velmora.terrik.rendering: a map holds
// its layers as items, so that the generic tables of MapLayer read it as
// the .NET read-only list it is.  Each add appends a new layer object whose
// property bag holds the arguments under the names of the layer's
// properties (a vector layer as its features sequence), or the map layer
// it was given.  Nothing is drawn.
#include "standin/interop/class_support.h"
#include "standin/interop/rendering_rendering_behaviour.h"
#include "standin/interop/rendering_rendering_names.h"

#include <utility>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;
namespace N = ::standin::names::Rendering;

void append(ClrHandle self, ObjectRef layer) {
    ObjectRef map = object_of(self);
    if (!map) {
        C::live_receiver(self);  // raises for the dead or null receiver
        return;
    }
    Lock lock(runtime_mutex());
    map->items.emplace_back(std::move(layer));
    ++map->version;
}

void add_new(ClrHandle self, const char* type, C::Bag properties) {
    if (!C::live_receiver(self)) return;
    const ClrHandle made = C::construct(type, properties);
    ObjectRef layer = object_of(made);
    release_handle(made);
    append(self, std::move(layer));
}

Value keep(std::uint8_t keep_open) { return Value(keep_open != 0); }

}  // namespace

void map_add_layer_open(ClrHandle self, ClrHandle layer, std::uint8_t keep_open) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(layer)}, {"KeepOpen", keep(keep_open)}});
}
void map_add_layer_symbolized_open(ClrHandle self, ClrHandle layer, ClrHandle symbolizer, std::uint8_t keep_open) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(layer)},
                                      {"Symbolizer", C::handle_value(symbolizer)}, {"KeepOpen", keep(keep_open)}});
}
void map_add_layer_labeled_open(ClrHandle self, ClrHandle layer, ClrHandle symbolizer, ClrHandle labeling,
                                std::uint8_t keep_open) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(layer)},
                                      {"Symbolizer", C::handle_value(symbolizer)},
                                      {"Labeling", C::handle_value(labeling)}, {"KeepOpen", keep(keep_open)}});
}
void map_add_layer_referenced_open(ClrHandle self, ClrHandle layer, ClrHandle symbolizer, ClrHandle labeling,
                                   ClrHandle reference_system, std::uint8_t keep_open) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(layer)},
                                      {"Symbolizer", C::handle_value(symbolizer)},
                                      {"Labeling", C::handle_value(labeling)},
                                      {"DefaultReferenceSystem", C::handle_value(reference_system)},
                                      {"KeepOpen", keep(keep_open)}});
}
void map_add_features(ClrHandle self, ClrHandle features_sequence) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(features_sequence)}});
}
void map_add_features_symbolized(ClrHandle self, ClrHandle features_sequence, ClrHandle symbolizer) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(features_sequence)},
                                      {"Symbolizer", C::handle_value(symbolizer)}});
}
void map_add_features_labeled(ClrHandle self, ClrHandle features_sequence, ClrHandle symbolizer,
                              ClrHandle labeling) {
    add_new(self, N::VectorMapLayer, {{"FeaturesSequence", C::handle_value(features_sequence)},
                                      {"Symbolizer", C::handle_value(symbolizer)},
                                      {"Labeling", C::handle_value(labeling)}});
}
// The layer itself: .NET adds the object it is given (null included).
void map_add_map_layer(ClrHandle self, ClrHandle map_layer) {
    if (!C::live_receiver(self)) return;
    ObjectRef layer = object_of(map_layer);
    append(self, std::move(layer));
}
void map_add_raster(ClrHandle self, ClrHandle layer, ClrHandle colorizer, std::uint8_t keep_open) {
    add_new(self, N::RasterMapLayer, {{"RasterLayer", C::handle_value(layer)},
                                      {"Colorizer", C::handle_value(colorizer)}, {"KeepOpen", keep(keep_open)}});
}

}  // namespace standin::behaviour
