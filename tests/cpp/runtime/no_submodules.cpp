// The runtime tests start the package without its submodules and classes,
// so that they link the runtime and the package but none of the generated
// bindings.
#include "bindings/root/root_module.h"

namespace velmora {

const ModuleDescription& init_root_module_description() {
    static const ModuleDescription description = {nullptr, ModuleKind::package};
    return description;
}

}  // namespace velmora
