// The package module.  The start-up (PyInit_terrik) adds _plexor, the
// version type and the version objects to what this creates.
#include "bindings/root/root_module.h"

#include "runtime/descriptors.h"
#include "runtime/module_init.h"

namespace velmora {

namespace {

// The descriptor types come first: the submodules' initialisations make
// descriptor objects of them.
const LeadingType kDescriptorTypes[] = {
    {&FieldDescrType, "_FieldDescrType"},
    {&MixMethodDescrType, "_MixMethodDescrType"},
};

}  // namespace

PyObject* init_root_module(PyModuleDef* definition) {
    ModuleDescription description = init_root_module_description();
    description.definition = definition;
    description.leading_types = kDescriptorTypes;
    return init_module(description);
}

}  // namespace velmora
