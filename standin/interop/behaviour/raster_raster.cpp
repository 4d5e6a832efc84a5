// Stand-in behaviour of the raster layers of velmora.terrik.raster.
//
// A band comes out as a new RasterBand, the class .NET hands out behind the
// IRasterBand result.  The values of a cell are an object of a class of
// the stand-in's own that implements IRasterValues, holding one zero a band
// (the layer's "BandCount") as the items its indexer reads: no raster is
// read.
#include "standin/interop/class_support.h"
#include "standin/interop/raster_raster_behaviour.h"
#include "standin/interop/raster_raster_names.h"

#include <vector>

namespace standin::behaviour {

namespace C = ::standin::interop::classes;

namespace {

void hand_out_values(ClrHandle self, InterfaceResult* out) {
    if (out) *out = {};
    if (!C::live_receiver(self)) return;
    static const TypeInfo* const values =
        standin::define_type("Velmora.Standin.RasterCellValues", "", {::standin::names::Raster::IRasterValues}, false);
    ObjectRef cell = standin::new_object(values);
    const std::int64_t bands = C::integer_value(C::read(self, "BandCount"));
    cell->items.assign(static_cast<std::size_t>(bands > 0 ? bands : 0), Value(0.0));
    C::fill_interface(cell, out);
}

}  // namespace

void raster_layer_get_band(ClrHandle self, std::int32_t, InterfaceResult* out) {
    if (out) *out = {};
    if (!C::live_receiver(self)) return;
    C::fill_interface(standin::new_object(standin::find_type(::standin::names::Raster::RasterBand)), out);
}

void raster_layer_get_values(ClrHandle self, std::int32_t, std::int32_t, InterfaceResult* out) {
    hand_out_values(self, out);
}

void raster_layer_get_no_data_values(ClrHandle self, InterfaceResult* out) { hand_out_values(self, out); }

}  // namespace standin::behaviour
