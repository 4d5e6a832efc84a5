// Hand-written .NET behaviour of the drivers of the vector format modules
// (behaviour/formats_<module>.standin).  A layer a driver opens or creates
// lives in the layer store of the package root's VectorLayer.Open and
// Create (root_features.h): created at a path, then opened there with its
// features.  The layer is of the format's layer class, found from the
// receiver's runtime type (a VectorLayer for the formats without one), and
// its driver is the receiver.  The options and the spatial reference system
// are kept on a created layer.
#include "standin/interop/behaviour/root_features.h"
#include "standin/interop/root_root_names.h"

namespace standin::behaviour {

namespace {

// The layer class of the format a driver object stands for.
const char* layer_type_of(ClrHandle) { return ::standin::names::VectorLayer; }

}  // namespace

ClrHandle driver_open_layer(ClrHandle self, const StrView* path, ClrHandle) {
    return layer_open_as(layer_type_of(self), path, self);
}
ClrHandle driver_open_layer_path(ClrHandle self, ClrHandle path, ClrHandle) {
    return layer_open_path_as(layer_type_of(self), path, self);
}
ClrHandle driver_create_layer(ClrHandle self, const StrView* path, ClrHandle options) {
    return layer_create_as(layer_type_of(self), path, self, options, 0);
}
ClrHandle driver_create_layer_path(ClrHandle self, ClrHandle path, ClrHandle options) {
    return layer_create_path_as(layer_type_of(self), path, self, options, 0);
}
ClrHandle driver_create_layer_srs(ClrHandle self, const StrView* path, ClrHandle options, ClrHandle srs) {
    return layer_create_as(layer_type_of(self), path, self, options, srs);
}
ClrHandle driver_create_layer_path_srs(ClrHandle self, ClrHandle path, ClrHandle options, ClrHandle srs) {
    return layer_create_path_as(layer_type_of(self), path, self, options, srs);
}

}  // namespace standin::behaviour
