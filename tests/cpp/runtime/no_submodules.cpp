// The runtime tests start the package without its submodules, so that they
// link the runtime and the package but none of the generated bindings.
#include "bindings/root/root_module.h"

namespace velmora {

std::span<const ChildModule> root_submodules() {
    return {};
}

}  // namespace velmora
