// Hand-written .NET behaviour of the drivers of the vector format modules
// (behaviour/formats_<module>.standin).  A layer a driver opens or creates
// lives in the layer store of the package root's VectorLayer.Open and
// Create (root_features.h): created at a path, then opened there with its
// features.  The layer is of the format's layer class, found from the
// receiver's runtime type (KmlLayer, GeoJsonLayer; a VectorLayer for the
// formats without one of their own), and its driver is the receiver.  The
// options and the spatial reference system are kept on a created layer.
#include "standin/interop/behaviour/root_features.h"
#include "standin/interop/formats_geojson_names.h"
#include "standin/interop/formats_kml_names.h"
#include "standin/interop/root_root_names.h"

#include <string_view>

namespace standin::behaviour {

namespace {

namespace N = ::standin::names;

// The layer class of the format a driver object stands for.
const char* layer_type_of(ClrHandle self) {
    struct Format {
        std::string_view driver;
        const char* layer;
    };
    static constexpr Format kFormats[] = {
        {N::Formats::Kml::KmlDriver, N::Formats::Kml::KmlLayer},
        {N::Formats::GeoJson::GeoJsonDriver, N::Formats::GeoJson::GeoJsonLayer},
    };
    ObjectRef driver = standin::receiver(self);
    if (driver && driver->type != nullptr) {
        for (const Format& format : kFormats) {
            if (driver->type->name == format.driver) return format.layer;
        }
    }
    return N::VectorLayer;
}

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

// KmlDriver.OpenAsKmlLayer, GeoJsonDriver.OpenAsGeoJsonLayer: the layer at
// the path as the format's own layer class.
ClrHandle kml_open_as_kml_layer(ClrHandle self, ClrHandle path, ClrHandle) {
    return layer_open_path_as(N::Formats::Kml::KmlLayer, path, self);
}
ClrHandle geojson_open_as_geo_json_layer(ClrHandle self, const StrView* path, ClrHandle) {
    return layer_open_as(N::Formats::GeoJson::GeoJsonLayer, path, self);
}
ClrHandle geojson_open_as_geo_json_layer_path(ClrHandle self, ClrHandle path, ClrHandle) {
    return layer_open_path_as(N::Formats::GeoJson::GeoJsonLayer, path, self);
}

}  // namespace standin::behaviour
