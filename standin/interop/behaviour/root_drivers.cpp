// Hand-written .NET behaviour of the package root's drivers (root_drivers.h).
#include "standin/interop/behaviour/root_drivers.h"

#include <string>
#include <utility>
#include <vector>

#include "standin/interop/behaviour.h"

// The package root's types in the lattice (generated with its delegates).
void ensure_types_init_root_module();

namespace standin::behaviour {

namespace {

// The driver object of a format: one per format for the process, as the
// library's registry keeps them.  Its type is defined on first use, after
// the root's types it derives from.
ClrHandle driver_handle(const char* type_name, const char* base) {
    ensure_types_init_root_module();
    const TypeInfo* type = standin::define_type(std::string("Velmora.Terrik.Formats.") + type_name,
                                                base, {}, false);
    const Lock lock(standin::runtime_mutex());
    static std::vector<std::pair<const TypeInfo*, ObjectRef>> drivers;
    for (const auto& [known, object] : drivers) {
        if (known == type) return standin::new_handle(object);
    }
    drivers.emplace_back(type, standin::new_object(type));
    return standin::new_handle(drivers.back().second);
}

}  // namespace

#define STANDIN_ROOT_DRIVER_GETTER(Name, Type, Base) \
    ClrHandle drivers_##Name() { return driver_handle(Type, Base); }
STANDIN_ROOT_DRIVERS(STANDIN_ROOT_DRIVER_GETTER)
#undef STANDIN_ROOT_DRIVER_GETTER

}  // namespace standin::behaviour
