// The module's import entry point: the start-up sequence of the package.
//
// Each step has a fixed code; the first step that fails ends the import
// with ImportError "One or more errors occurred while loading the module
// 'velmora.terrik' (<code>)", chained to the step's own error when one is
// pending.  What earlier steps set up (interned strings, capsule entries,
// the started host) stays for the next import attempt.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdlib>
#include <cstring>

#include "bindings/root/root_module.h"
#include "generic/enumerable/generic_module.h"
#include "generic/list/list_types.h"
#include "generic/readonly/readonly_types.h"
#include "host/errors.h"
#include "host/interned.h"
#include "host/siblings.h"
#include "runtime/plexor_module.h"
#include "runtime/version_type.h"
#include "startup/handshake.h"
#include "startup/host_step.h"
#include "startup/package_definition.h"

namespace velmora {

namespace {

constexpr const char kPackageName[] = "velmora.terrik";
constexpr const char kAssemblyName[] = "PxrInterop.Velmora.Terrik";
constexpr const char kFamilyPrefix[] = "velmora";
constexpr const char kHolmgardName[] = "velmora.holmgard";
constexpr const char kCastResultCapsule[] = "velmora.holmgard._C_APIF";

// Start-up codes.
constexpr int kCodeInternStrings = -1010;  // no code of its own elsewhere; kept apart
constexpr int kCodeSiblings = -1009;
constexpr int kCodeHolmgard = -1008;
constexpr int kCodeHost = -1007;
constexpr int kCodeRootModule = -1006;
constexpr int kCodePlexorModule = -1005;
constexpr int kCodeVersionType = -1004;
constexpr int kCodeVersion = -1001;
constexpr int kCodeThreshold = -1019;

#ifdef VELMORA_TEST_HOOKS
// Test equipment, not configuration: VELMORA_TEST_FAIL_STEP=<code> makes the
// step with that code fail as if its call had failed with a RuntimeError
// pending, and "<code>:noexc" as if it had failed without raising.  The test
// suite uses it to reach the failure paths of steps that the stand-in
// platform cannot break.  Read on every run of the entry point.  Compiled
// only into test builds (VELMORA_TEST_HOOKS); elsewhere no step is made to
// fail and the variable is never read.
bool injected_failure(int code) {
    const char* setting = std::getenv("VELMORA_TEST_FAIL_STEP");
    if (setting == nullptr || *setting == '\0') {
        return false;
    }
    char* rest = nullptr;
    const long chosen = std::strtol(setting, &rest, 10);
    if (chosen != code) {
        return false;
    }
    if (std::strcmp(rest, ":noexc") == 0) {
        return true;
    }
    if (*rest != '\0') {
        return false;
    }
    PyErr_Format(PyExc_RuntimeError, "injected failure of start-up step (%i)", code);
    return true;
}
#else
constexpr bool injected_failure(int) { return false; }
#endif

PyObject* fail_startup(int code) {
    report_chained_error(PyExc_ImportError,
                         "One or more errors occurred while loading the module '%s' (%i)",
                         kPackageName, code);
    return nullptr;
}

// Step 3: velmora.holmgard and its cast-result builder.
int import_holmgard() {
    PyObject* holmgard =
        import_with_version(kPackageName, kHolmgardName, kSiblingReferencedVersion);
    if (holmgard == nullptr) {
        return -1;
    }
    void* pointer = PyCapsule_Import(kCastResultCapsule, 1);
    if (pointer == nullptr) {
        Py_DECREF(holmgard);
        report_capsule_import_error(kCastResultCapsule);
        return -1;
    }
    build_cast_result = reinterpret_cast<BuildCastResultFn>(static_cast<void* const*>(pointer)[0]);
    Py_DECREF(holmgard);
    return 0;
}

// Steps 8 and 9: makes a version object and adds it to the package.
// Releases the object when it cannot be added.
int add_version(PyObject* package, const char* name, int code, std::int32_t major,
                std::int32_t minor, std::int32_t patch, std::int32_t sub, const char* text) {
    PyObject* version = new_module_version(major, minor, patch, sub, text);
    if (version == nullptr) {
        return -1;
    }
    if (injected_failure(code) || PyModule_AddObject(package, name, version) < 0) {
        Py_DECREF(version);
        return -1;
    }
    return 0;
}

PyObject* start_up() {
    if (injected_failure(kCodeInternStrings) || intern_strings() < 0) {
        return fail_startup(kCodeInternStrings);
    }
    if (import_sibling_capsules() < 0) {
        return fail_startup(kCodeSiblings);
    }
    if (import_holmgard() < 0) {
        return fail_startup(kCodeHolmgard);
    }
    if (start_host(kAssemblyName, kFamilyPrefix) < 0) {
        return fail_startup(kCodeHost);
    }
    // The list, read-only and array kinds of _generic get their members
    // before any module initialisation readies a generic type.
    generic::install_list_types();
    generic::install_readonly_types();

    PyObject* package = injected_failure(kCodeRootModule) ? nullptr : init_root_module(root_module_definition());
    if (package == nullptr) {
        return fail_startup(kCodeRootModule);
    }

    PyObject* plexor =
        injected_failure(kCodePlexorModule)
            ? nullptr
            : create_plexor_module(package, {generic_module_init, "_generic", generic_module_name()});
    if (plexor == nullptr) {
        Py_DECREF(package);
        return fail_startup(kCodePlexorModule);
    }
    Py_DECREF(plexor);  // the package holds it as _plexor

    if (injected_failure(kCodeVersionType) ||
        add_type_to_module(package, &ModuleVersionType, "_ModuleVersionType") < 0) {
        Py_DECREF(package);
        return fail_startup(kCodeVersionType);
    }
    if (add_version(package, "VERSION", kCodeVersion, 26, 6, 0, 0, "26.6.0.0") < 0) {
        Py_DECREF(package);
        return fail_startup(kCodeVersion);
    }
    if (add_version(package, "_BACKWARD_COMPATIBILITY_THRESHOLD", kCodeThreshold, 22, 6, 0, 0,
                    "22.6.0.0") < 0) {
        Py_DECREF(package);
        return fail_startup(kCodeThreshold);
    }
    return package;
}

// The start-up makes a few thousand objects that live as long as the
// process: type dictionaries and their descriptors, enumeration classes,
// modules.  A collection while they are being made only walks them again
// (and every object of the interpreter with them, once a full collection
// comes due), so the collector is held off while the package is made and
// then left as it was found.  An error pending when it resumes survives.
//
// When it resumes, every object the collector tracks is moved to its oldest
// generation (a freeze and an unfreeze, which also start the count of new
// objects afresh): the package's objects would otherwise all be walked by
// the first young collection after the import, and by the next middle one,
// only to survive both, as every live object does on its way there.  A
// process that holds frozen objects of its own is left as it is.
class CollectorPause {
public:
    CollectorPause() {
#if PY_VERSION_HEX >= 0x030A0000
        paused_ = PyGC_Disable() == 1;
#else
        PyObject* gc = PyImport_ImportModule("gc");
        PyObject* enabled = gc != nullptr ? PyObject_CallMethod(gc, "isenabled", nullptr) : nullptr;
        if (enabled != nullptr && PyObject_IsTrue(enabled) == 1) {
            PyObject* done = PyObject_CallMethod(gc, "disable", nullptr);
            if (done != nullptr) {
                paused_ = true;
                gc_ = gc;
                gc = nullptr;
            }
            Py_XDECREF(done);
        }
        Py_XDECREF(enabled);
        Py_XDECREF(gc);
        // Without the pause the start-up runs as it would anyway.
        PyErr_Clear();
#endif
    }
    ~CollectorPause() {
        if (!paused_) return;
        age_tracked_objects();
#if PY_VERSION_HEX >= 0x030A0000
        PyGC_Enable();
#else
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyObject* done = PyObject_CallMethod(gc_, "enable", nullptr);
        if (done == nullptr) PyErr_WriteUnraisable(gc_);
        Py_XDECREF(done);
        Py_DECREF(gc_);
        PyErr_Restore(type, value, traceback);
#endif
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    static void age_tracked_objects() {
#if PY_VERSION_HEX >= 0x03070000
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyObject* gc = PyImport_ImportModule("gc");
        PyObject* frozen = gc != nullptr ? PyObject_CallMethod(gc, "get_freeze_count", nullptr) : nullptr;
        if (frozen != nullptr && PyLong_Check(frozen) && PyLong_AsLong(frozen) == 0) {
            PyObject* done = PyObject_CallMethod(gc, "freeze", nullptr);
            if (done != nullptr) {
                Py_DECREF(done);
                done = PyObject_CallMethod(gc, "unfreeze", nullptr);
            }
            Py_XDECREF(done);
        }
        Py_XDECREF(frozen);
        Py_XDECREF(gc);
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
#endif
    }

    bool paused_ = false;
#if PY_VERSION_HEX < 0x030A0000
    PyObject* gc_ = nullptr;
#endif
};

}  // namespace

}  // namespace velmora

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_terrik() {
    velmora::CollectorPause pause;
    return velmora::start_up();
}
