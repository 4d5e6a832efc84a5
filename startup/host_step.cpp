// start_host: the bridge opens the host, the callbacks of the bridge, the
// runtime and the generic wrappers are registered, the bridge starts the
// services.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "startup/host_step.h"

#include <exception>
#include <new>

#include "generic/enumerable/item_callbacks.h"
#include "host/delegates.h"
#include "host/host_start.h"
#include "runtime/static_callbacks.h"

namespace velmora {

namespace {

// Calls one registration delegate; false when the .NET side left an error.
template <class Fn, class Arg>
bool register_callback(Fn delegate, Arg argument) {
    delegate(argument);
    return !PyErr_Occurred();
}

int start_host_steps(const char* assembly_name, const char* family_prefix) {
    ExchangeHostApi* opened = open_host(assembly_name, family_prefix);
    if (opened == nullptr) return -1;
    ExchangeHostApi& api = *opened;

    // The .NET side may raise through the exception callback once it has
    // it; an error it leaves fails the start.
    if (!register_callback(api.SetExceptionCallback, &raise_proxy_error)) return -1;
    if (!register_callback(api.SetCatchAndClearErrorCallback, &format_pending_error)) return -1;
    if (!register_callback(api.SetU16StrBuilderCallback, &build_u16_string)) return -1;
    if (!register_callback(api.SetPyStrBuilderCallback, &build_py_str)) return -1;
    if (!register_callback(api.SetPyUnraisableStrBuilderCallback, &build_py_str_unraisable)) return -1;
    if (!register_callback(api.SetPyObjApiCallbacks, get_object_api_callbacks())) return -1;
    if (!register_callback(api.SetPyStaticCallbacks, static_cast<const void*>(get_static_callback_table())))
        return -1;
    if (!register_callback(api.SetPyGenericCallbacks, get_item_callback_table())) return -1;
    if (!register_callback(api.SetPyBytesBuilderCallback, &build_py_bytes)) return -1;

    return init_host_services(api);
}

}  // namespace

int start_host(const char* assembly_name, const char* family_prefix) {
    try {
        return start_host_steps(assembly_name, family_prefix);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return -1;
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_TypeError, error.what());
        return -1;
    }
}

}  // namespace velmora
