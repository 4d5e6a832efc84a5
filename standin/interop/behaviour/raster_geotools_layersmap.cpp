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
    if (value == nullptr || (value->kind != 2 && value->kind != 3)) {
        standin::set_property(options, property, C::arg_value(value));
        return;
    }
    std::vector<Value> items;
    if (!standin::read_python_items(code, value->kind, reinterpret_cast<PyObjectRef>(value->value), items)) return;
    standin::set_property(options, property,
                          Value(standin::new_collection(standin::generic_types(code)->array, std::move(items))));
}

}  // namespace

void map_options_set_layers(ClrHandle self, const HandleArg* layers) {
    set_options_array(self, layers, velmora::generic::kCE783AEB, "Layers");
}

void map_options_set_rasters(ClrHandle self, const HandleArg* rasters) {
    set_options_array(self, rasters, velmora::generic::kC6417A95, "Rasters");
}

}  // namespace standin::behaviour
