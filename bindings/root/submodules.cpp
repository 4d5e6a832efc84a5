// The package's submodules: what init_root_module creates and adds.
#include "bindings/root/root_module.h"

#include "bindings/common/common_bindings.h"
#include "bindings/geometries/geometries_bindings.h"

namespace velmora {

namespace {

const ChildModule kSubmodules[] = {
    {init_common_module, "common", "velmora.terrik.common"},
    {init_geometries_module, "geometries", "velmora.terrik.geometries"},
};

}  // namespace

std::span<const ChildModule> root_submodules() {
    return kSubmodules;
}

}  // namespace velmora
