// The module-initialisation engine (steps and codes in module_init.h).
#include "runtime/module_init.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/errors.h"
#include "runtime/descriptors.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"

namespace velmora {

namespace {

// Builds a Python extension module from a static description, one step after another, and stops at
// the first step that fails. init_module makes a short-lived Engine whose run creates the module
// and passes it from step to step, while ModuleUnderConstruction holds the owning reference until
// the end. The steps return false once an ImportError is reported here or a called function has
// left its own error. Their order matters: types are readied before enumerations are built and
// before type dictionaries are filled. Before the calls it can make fail, the engine asks a test
// hook whether to act as if they had.
constexpr int kCodeAddChild = -1002;
constexpr int kCodeCreate = -1003;
constexpr int kCodeBuildEnum = -1013;
constexpr int kCodeAddType = -1014;
constexpr int kCodeReady = -1015;
constexpr int kCodeHostMarker = -1016;
constexpr int kCodeAdditional = -1017;
constexpr int kCodeImplicit = -1018;
constexpr int kCodeStatic = -1020;
constexpr int kCodeCastable = -1021;
constexpr int kCodePackage = -1022;
// Not a failure code: the registration has none.  Only the test hook names
// it, to leave an error pending there.
constexpr int kCodeRegister = 0;

// The reference is borrowed, so callers pass it on without releasing it.
PyObject* marker_value(Marker marker) {
    return marker == Marker::ellipsis ? Py_Ellipsis : Py_None;
}

// Owns the module under construction: released unless handed back.
class ModuleUnderConstruction {
public:
    // Takes over the caller's reference without adding one. Null is accepted, which lets run wrap
    // the creation result before testing it.
    explicit ModuleUnderConstruction(PyObject* module) : module_(module) {}
    ~ModuleUnderConstruction() { Py_XDECREF(module_); }
    ModuleUnderConstruction(const ModuleUnderConstruction&) = delete;
    ModuleUnderConstruction& operator=(const ModuleUnderConstruction&) = delete;

    PyObject* get() const { return module_; }
    // Clearing the member first keeps the destructor from dropping the reference that the caller
    // now owns.
    PyObject* release() {
        PyObject* module = module_;
        module_ = nullptr;
        return module;
    }

private:
    PyObject* module_;
};

// Adds `value` under `name`; the module takes the reference on success.
// On failure the reference is dropped and -1 returned (error as left by
// the failed call, or none when the failure was injected with noexc).
int add_or_drop(PyObject* module, const char* name, PyObject* value, bool injected) {
    // PyModule_AddObject takes the reference only when it succeeds, so a failure leaves it to be
    // dropped here. An injected failure skips the call and ends in the same way.
    if (injected || PyModule_AddObject(module, name, value) < 0) {
        Py_DECREF(value);
        return -1;
    }
    return 0;
}

class Engine {
public:
    explicit Engine(const ModuleDescription& description)
        : description_(description), name_(description.definition->m_name) {}

    PyObject* run() {
        // Asked before the creation call, so an injected failure leaves no module to release.
        if (fails(kCodeCreate, nullptr)) {
            report_module_init_error(kCodeCreate, name_);
            return nullptr;
        }
        // From here on an early return releases the module through this owner, along with what was
        // already added to it.
        ModuleUnderConstruction module(PyModule_Create2(description_.definition, kModuleApiVersion));
        if (module.get() == nullptr) {
            report_module_init_error(kCodeCreate, name_);
            return nullptr;
        }
        for (const LeadingType& leading : description_.leading_types) {
            if (!add_leading_type(module.get(), leading)) return nullptr;
        }
        // The short-circuit fixes the order: children first, then readying, then enumerations,
        // with nothing later run after a failure.
        if (!add_children(module.get()) || !ready_types() || !add_enumerations(module.get())) {
            return nullptr;
        }
        for (const TypeEntry& entry : description_.types) {
            if (!finish_type(module.get(), entry)) return nullptr;
        }
        if (!set_package_attributes(module.get())) return nullptr;
        return module.release();
    }

private:
    // A null subject means the step has nothing to name, so a setting that carries an "@subject"
    // part cannot match it.
    bool fails(int code, const char* subject) const {
        return injected_module_step_failure(name_, code, subject);
    }

    bool add_children(PyObject* module) {
        for (const ChildModule& child : description_.children) {
            PyObject* created = child.init();
            if (created == nullptr) return false;  // the child reported already
            std::string full_name;
            if (child.full_name != nullptr) {
                full_name = child.full_name;
            } else {
                // A parent "a.b" with the attribute "c" gives "a.b.c".
                full_name = std::string(name_) + "." + child.attribute;
            }
            // Asked only once the child exists, so an injected failure also goes through the
            // release of the created child.
            const bool injected = fails(kCodeAddChild, full_name.c_str());
            if (add_or_drop(module, child.attribute, created, injected) < 0) {
                report_module_init_error_pair(kCodeAddChild, name_, full_name.c_str());
                return false;
            }
        }
        return true;
    }

    bool ready_one(PyTypeObject* type) {
        if (fails(kCodeReady, type->tp_name) || ready_type(type) < 0) {
            report_type_init_error(kCodeReady, type->tp_name);
            return false;
        }
        return true;
    }

    bool add_leading_type(PyObject* module, const LeadingType& leading) {
        if (!ready_one(leading.type)) return false;
        if (fails(kCodeAddType, leading.type->tp_name)) {
            report_type_init_error_pair(kCodeAddType, name_, leading.type->tp_name);
            return false;
        }
        // A failure of this call is not reported here; whatever error it left goes up unchanged.
        return add_type_to_module(module, leading.type, leading.attribute) == 0;
    }

    // Readies the whole list before finish_type handles its first entry, so an interface set may
    // name a type that stands later in the same list.
    bool ready_types() {
        for (PyTypeObject* type : description_.ready_first) {
            if (!ready_one(type)) return false;
        }
        for (const TypeEntry& entry : description_.types) {
            if (!ready_one(entry.type)) return false;
        }
        return true;
    }

    bool add_enumerations(PyObject* module) {
        for (const EnumDescription& enumeration : description_.enumerations) {
            const std::string full_name = std::string(name_) + "." + enumeration.name;
            PyObject* cls = nullptr;
            // An injected failure leaves cls null and so shares the report of a real build
            // failure.
            if (!fails(kCodeBuildEnum, full_name.c_str())) {
                cls = build_enum(enumeration, name_);
            }
            if (cls == nullptr) {
                report_type_init_error(kCodeBuildEnum, full_name.c_str());
                return false;
            }
            const bool injected = fails(kCodeAddType, full_name.c_str());
            if (add_or_drop(module, enumeration.name, cls, injected) < 0) {
                report_type_init_error_pair(kCodeAddType, name_, full_name.c_str());
                return false;
            }
        }
        return true;
    }

    bool finish_type(PyObject* module, const TypeEntry& entry) {
        PyTypeObject* type = entry.type;
        const char* type_name = type->tp_name;
        if (entry.registry_name != nullptr) register_quietly(entry);
        // An empty list skips the hook as well as the call, so this step cannot be made to fail
        // for a type without such interfaces.
        if (entry.additional_interfaces.size() != 0 &&
            (fails(kCodeAdditional, type_name) ||
             !set_additional_interfaces(type, entry.additional_interfaces))) {
            report_type_init_error(kCodeAdditional, type_name);
            return false;
        }
        if (entry.implicit_interfaces.size() != 0 &&
            (fails(kCodeImplicit, type_name) ||
             !set_implicit_interfaces(type, entry.implicit_interfaces))) {
            report_type_init_error(kCodeImplicit, type_name);
            return false;
        }
        if (fails(kCodeHostMarker, type_name) ||
            !set_clr_host_marker(type, marker_value(entry.host_marker))) {
            report_type_init_error(kCodeHostMarker, type_name);
            return false;
        }
        if (fails(kCodeCastable, type_name) ||
            !set_castable_marker(type, marker_value(entry.castable_marker))) {
            report_type_init_error(kCodeCastable, type_name);
            return false;
        }
        if (fails(kCodeAddType, type_name)) {
            report_type_init_error_pair(kCodeAddType, name_, type_name);
            return false;
        }
        PyObject* attribute = interned_text(entry.attribute);
        const int added = attribute != nullptr ? add_type_to_module(module, type, attribute) : -1;
        Py_XDECREF(attribute);
        if (added < 0) {
            // The reference is already released here, and the pointer serves only as a flag. Null
            // means that interning failed and nothing was reported yet; otherwise
            // add_type_to_module failed and its error is passed on.
            if (attribute == nullptr) report_type_init_error_pair(kCodeAddType, name_, type_name);
            return false;
        }
        for (const StaticAttribute& attribute : entry.statics) {
            if (!install_static(type, attribute)) return false;
        }
        return true;
    }

    // The registration reports no failure: an error left pending by it is
    // dropped here, so that it neither chains to a later step's report nor
    // survives into a module handed back as made.
    void register_quietly(const TypeEntry& entry) {
        if (!fails(kCodeRegister, entry.type->tp_name)) {
            register_type_name(type_registry(), std::u16string_view(entry.registry_name), entry.type);
        }
        if (PyErr_Occurred()) PyErr_Clear();
    }

    bool install_static(PyTypeObject* type, const StaticAttribute& attribute) {
        const char* name = attribute.name;
        // Without a name of its own the entry takes the getter's, or else the instance method's,
        // so an entry with neither name nor definition must have an instance method.
        if (name == nullptr) {
            name = attribute.definition != nullptr ? attribute.definition->name : attribute.instance_method->ml_name;
        }
        if (fails(kCodeStatic, name)) {
            report_type_init_error_pair(kCodeStatic, type->tp_name, name);
            return false;
        }
        PyObject* descriptor =
            attribute.definition != nullptr
                ? new_field_descr(type, attribute.definition)
                : new_mix_method_descr(type, attribute.static_method, attribute.instance_method);
        if (descriptor == nullptr) {
            report_type_init_error_pair(kCodeStatic, type->tp_name, name);
            return false;
        }
        PyObject* dict = type->tp_dict;
        // A missing dictionary counts as a failed store, with no Python error to chain. The
        // dictionary adds its own reference, so ours is dropped on both outcomes.
        const int stored = dict != nullptr ? PyDict_SetItemString(dict, name, descriptor) : -1;
        Py_DECREF(descriptor);
        if (stored < 0) {
            report_type_init_error_pair(kCodeStatic, type->tp_name, name);
            return false;
        }
        // The type's dictionary was written directly, which bypasses the interpreter's attribute
        // cache; without this call, lookups on the type or its subtypes could return stale
        // results.
        PyType_Modified(type);
        return true;
    }

    // For a package the description's package_name is ignored. A leaf without one uses its name up
    // to the last dot: "a.b.c" gives "a.b", and a name without a dot gives an empty string.
    bool set_package_attributes(PyObject* module) {
        const bool package = description_.kind == ModuleKind::package;
        std::string package_name;
        if (package) {
            package_name = name_;
        } else if (description_.package_name != nullptr) {
            package_name = description_.package_name;
        } else {
            const char* last_dot = std::strrchr(name_, '.');
            package_name = last_dot != nullptr ? std::string(name_, last_dot) : std::string();
        }
        if (!add_new_attribute(module, "__package__", PyUnicode_FromString(package_name.c_str()))) {
            return false;
        }
        return !package || add_new_attribute(module, "__path__", PyList_New(0));
    }

    // Takes over `value` (null when making it failed).
    bool add_new_attribute(PyObject* module, const char* name, PyObject* value) {
        // A null value ends the test before the hook is asked and before add_or_drop, which must
        // not receive null.
        if (value == nullptr || add_or_drop(module, name, value, fails(kCodePackage, name)) < 0) {
            report_module_init_error(kCodePackage, name_);
            return false;
        }
        return true;
    }

    // Held by reference, and name_ points into its module definition, so both must outlive the
    // engine.
    const ModuleDescription& description_;
    const char* name_;
};

}  // namespace

PyObject* init_module(const ModuleDescription& description) {
    return Engine(description).run();
}

#ifdef VELMORA_TEST_HOOKS
bool injected_module_step_failure(const char* module_name, int code, const char* subject) {
    const char* setting = std::getenv("VELMORA_TEST_FAIL_MODULE_STEP");
    if (setting == nullptr || *setting == '\0') return false;
    const char* colon = std::strchr(setting, ':');
    if (colon == nullptr || std::string_view(setting, colon - setting) != module_name) return false;
    char* rest = nullptr;
    const long chosen = std::strtol(colon + 1, &rest, 10);
    // The first test rejects a setting without digits, which strtol reads as 0 and which would
    // otherwise match kCodeRegister.
    if (rest == colon + 1 || chosen != code) return false;
    std::string_view tail(rest);
    bool raise = true;
    constexpr std::string_view kNoExc = ":noexc";
    // Cut off before the subject is compared, since it would otherwise count as part of the
    // subject.
    if (tail.size() >= kNoExc.size() && tail.substr(tail.size() - kNoExc.size()) == kNoExc) {
        raise = false;
        tail.remove_suffix(kNoExc.size());
    }
    // Text left after the code must be "@" and the exact subject; a setting such as "a.b:-1014x"
    // matches nothing.
    if (!tail.empty()) {
        if (tail.front() != '@' || subject == nullptr || tail.substr(1) != subject) return false;
    }
    // The pending RuntimeError stands in for the error of a failed call; with noexc the caller
    // sees a failure without any error set.
    if (raise) {
        PyErr_Format(PyExc_RuntimeError, "injected failure of module initialisation step (%i)",
                     code);
    }
    return true;
}
#endif

}  // namespace velmora
