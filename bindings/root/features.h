// The shared overload attempts and hand-written members of the feature
// classes of velmora.terrik.
#pragma once

#include "bindings/root/root_bindings.h"

namespace velmora {

// The (values_count: int32, default_value: object) form of GetValues,
// through the table of Feature, for the receiver's handle: an array of
// object, None, or null with the call's error pending; when the arguments
// do not parse, null with nothing pending and the parse error's value in
// *parse_error (a new reference; the caller sets it to null first).  No
// status check: the receiver exists.
PyObject* try_feature_get_values_count(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** parse_error);

}  // namespace velmora
