// The module-initialisation engine: every Python submodule of the package
// is described by a static ModuleDescription and created by one call of
// init_module.  The steps, their order and their failure codes are fixed:
//
//   1. create the module from its definition (API version 1013)   -1003
//      then ready and add its `leading_types`               -1015, -1014
//   2. packages: create each child, then add it under its name     -1002
//      (a child returning null ends the parent with the child's own error)
//   3. ready `ready_first`, then the module's own types in order   -1015
//   4. build each enumeration, then add it under its name    -1013, -1014
//   5. for each type, in order:
//        enter it in the TypeRegistry under its .NET full name  (no failure;
//          an error left pending there is dropped)
//        `_additional_interfaces`                                  -1017
//        `_implicit_interfaces`                                    -1018
//        `_velmora_clr_host`                                       -1016
//        `_velmora_clr_castable_obj`                               -1021
//        add it to the module under its name                       -1014
//        its static attributes, in order                           -1020
//   6. `__package__`, then on a package `__path__` = []            -1022
//
// Every failure raises ImportError through the reporters of host/errors.h,
// chained to the error that caused it when one is pending, releases what
// the engine still holds (the object being added, then the module) and
// returns null.  Types readied, registered and marked so far stay so; the
// modules are not entered in the interpreter's module table.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <initializer_list>
#include <span>

#include "runtime/enum_builder.h"

namespace velmora {

// The module API version every module is created for.
inline constexpr int kModuleApiVersion = 1013;

struct ChildModule {
    // The child's initialisation: a new reference, or null with its error
    // pending.
    PyObject* (*init)();
    const char* attribute;  // the short name it is added under
    // The child's full name for reports; null: "<parent>.<attribute>".
    const char* full_name = nullptr;
};

// A class-level attribute, stored under `name`: a _FieldDescrType made from
// the owner type and the getter definition (a static property), or, when
// `definition` is null, a _MixMethodDescrType over the two method
// definitions (a method with static and instance overloads).
struct StaticAttribute {
    const char* name;
    PyGetSetDef* definition;
    PyMethodDef* static_method = nullptr;
    PyMethodDef* instance_method = nullptr;
};

// The value of a type-dictionary marker.
enum class Marker {
    none,      // None
    ellipsis,  // Ellipsis
};

struct TypeEntry {
    PyTypeObject* type;  // tp_name is the type's full dotted name
    const char* attribute;  // the name it is added under in the module
    // The .NET full type name it is registered under; null: not registered.
    const char16_t* registry_name = nullptr;
    // The interface sets; an empty list leaves the key unset.
    std::initializer_list<PyTypeObject*> additional_interfaces = {};
    std::initializer_list<PyTypeObject*> implicit_interfaces = {};
    // `_velmora_clr_host`: None for reference types, Ellipsis for value types.
    Marker host_marker = Marker::none;
    // `_velmora_clr_castable_obj`: None for every wrapper type.
    Marker castable_marker = Marker::none;
    // Installed right after the type is added to the module.
    std::span<const StaticAttribute> statics = {};
};

enum class ModuleKind {
    // __package__ = the module's own name, __path__ = a new empty list.
    package,
    // __package__ = the parent's name; no __path__.
    leaf,
};

// A type of the runtime added to a module under `attribute` right after
// the module is created (the package root's descriptor types).
struct LeadingType {
    PyTypeObject* type;
    const char* attribute;
};

struct ModuleDescription {
    // m_name is the module's full dotted name.
    PyModuleDef* definition;
    ModuleKind kind;
    // Created and added in this order, before any type is readied.
    std::span<const ChildModule> children = {};
    // Types of other modules readied first (_IDisposableWrapper and kin).
    std::span<PyTypeObject* const> ready_first = {};
    // Built and added in this order, after every type is readied.
    std::span<const EnumDescription> enumerations = {};
    std::span<const TypeEntry> types = {};
    // A leaf's __package__; null: the module name without its last part.
    const char* package_name = nullptr;
    // Readied and added first, before the children (add_type_to_module).
    std::span<const LeadingType> leading_types = {};
};

// Runs the steps above.  A new reference to the module, or null with an
// ImportError (or a child's own error) pending.
PyObject* init_module(const ModuleDescription& description);

// Test equipment, not configuration.  VELMORA_TEST_FAIL_MODULE_STEP=
// "<module name>:<code>[@<subject>][:noexc]" makes the step with that code
// of that module fail as if its call had failed with a RuntimeError
// pending ("noexc": without raising).  The subject, when given, picks one
// occurrence: the child's or type's full name, the enumeration's full
// name (-1013, -1014), the class name (-1021 of an enumeration), the
// attribute or member name (-1020), "__package__" or "__path__" (-1022).
// Without it the first occurrence of the code fails.  The code 0 stands for
// the TypeRegistry entry, which has no code: the type is then not entered
// and the error is left pending as a failed registration would leave it.
// Read at every step;
// the tests use it to reach failure paths nothing else can break.  Compiled
// only into test builds (VELMORA_TEST_HOOKS); elsewhere no step is made to
// fail and the variable is never read.
#ifdef VELMORA_TEST_HOOKS
bool injected_module_step_failure(const char* module_name, int code, const char* subject);
#else
constexpr bool injected_module_step_failure(const char*, int, const char*) { return false; }
#endif

}  // namespace velmora
