// The host bridge's part of the host step of the module start-up (opening
// the host, the services) and the native callbacks handed to the .NET side;
// the start-up (startup/host_step.h) registers the callbacks in between.
// Python objects appear as PyObjectRef, so this header needs no Python
// headers; the definitions do.
#pragma once

#include <cstdint>

#include "velmora/clr_abi.h"

namespace velmora {

struct ExchangeHostApi;

// Starts or joins the .NET runtime (first run only) and binds the
// ExchangeHost delegates.  The bound table, or null with TypeError pending
// (the text of a failed start or binding).  An exception thrown while
// binding (memory running out) reaches the caller.
//
// The runtime is shut down at process exit from the interpreter's last
// exit hook (Py_AtExit), registered by the first start that opens the host:
// it runs after the interpreter has finalized its objects (so wrappers
// released during finalization still reach a running runtime) and while the
// host library and the runtime are still loaded and their own statics alive.
ExchangeHostApi* open_host(const char* assembly_name, const char* family_prefix);

// After the callbacks are registered: calls InitServices and binds the
// ObjectHost delegates (first run only).  0, or -1 with an exception
// pending: the error InitServices left, or TypeError with the text of a
// failed binding.
int init_host_services(ExchangeHostApi& api);

// Callbacks, called only by the .NET side, on the thread that made the .NET
// call, with the interpreter lock held.

// Raises RuntimeError "Proxy error(%U): %U" ("<unknown>" for a null text)
// and releases both texts.
void raise_proxy_error(PyObjectRef first_text, PyObjectRef second_text);

// Takes the pending exception as text (with its traceback when it has one):
// 0 with a new str in *out_text and its view in *out_view, -1 without a
// text.  No exception is pending on return; a problem met while formatting
// goes to the unraisable hook.
std::int32_t format_pending_error(PyObjectRef* out_text, StrView* out_view);

// The text used when the traceback module cannot format the exception:
// "name: value\ntraceback", "name: value" or "name:".  A new str, or null
// with the error of str() of the type or value pending.
PyObjectRef format_error_fallback(PyObjectRef type, PyObjectRef value, PyObjectRef traceback);

// A new str from `length` little-endian UTF-16 code units (a leading
// byte-order mark is kept as U+FEFF), or null with the decoding error.
PyObjectRef build_py_str(const char16_t* data, std::int32_t length);
// The same, but a failure goes to the unraisable hook: null, nothing pending.
PyObjectRef build_py_str_unraisable(const char16_t* data, std::int32_t length);
// A new std::u16string holding a copy of the units, owned by the receiver
// (take_u16_string / free_u16_string in host/delegates.h); null when the
// length is negative or memory runs out.
void* build_u16_string(const char16_t* data, std::int32_t length);
// A new bytearray holding a copy of `length` bytes, or null with an error.
PyObjectRef build_py_bytes(const std::uint8_t* data, std::int32_t length);

PyObjectRef get_none();
void incref_object(PyObjectRef object);
void decref_object(PyObjectRef object);

// The object reference operations table: get_none, incref_object,
// decref_object and a null entry.
const ObjectApiCallbacks* get_object_api_callbacks();

}  // namespace velmora
