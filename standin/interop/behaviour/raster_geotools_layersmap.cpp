// Stand-in behaviour of the map options of velmora.terrik.geotools.layersmap.
//
// A map holds its layer and raster options under "Layers" and "Rasters" as
// .NET holds them: an array of MapLayerOptions or of MapRasterOptions.  A
// Python list (HandleArg kind 2) or other sized sequence (kind 3) handed
// over in place of the array is read at once, as the library copies it,
// through the list or sequence item reader of the element code (each item
// converted by the module's converter, whose TypeError fails the call).  A
// .NET array or null is kept as it is.
#include "generic/generic_catalogue.h"
#include "standin/interop/class_support.h"
#include "standin/interop/raster_geotools_layersmap_behaviour.h"

#include <utility>
#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

void set_options_array(ClrHandle self, const HandleArg* value, int code, const char* property) {
    ObjectRef options = standin::receiver(self);
    if (!options) return;
    Value kept;
    if (!C::collection_value(code, C::CollectionWord::array, value, kept)) return;
    standin::set_property(options, property, std::move(kept));
}

}  // namespace

void map_options_set_layers(ClrHandle self, const HandleArg* layers) {
    set_options_array(self, layers, velmora::generic::kCE783AEB, "Layers");
}

void map_options_set_rasters(ClrHandle self, const HandleArg* rasters) {
    set_options_array(self, rasters, velmora::generic::kC6417A95, "Rasters");
}

}  // namespace standin::behaviour
