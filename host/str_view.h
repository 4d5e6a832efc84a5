// A view of a Python string's own storage, handed to .NET without a copy.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "velmora/clr_abi.h"

namespace velmora {

// Fills *view from `text`, which must be a str (or a str subclass
// instance): its kind (1, 2 or 4 bytes per code point), its length and its
// canonical storage.  Returns 1, or 0 with TypeError pending ("unicode
// object is not ready" when the string cannot be made ready on interpreters
// before 3.12, "unknown unicode encoding '%i'" for any other kind), or
// OverflowError "string is too long to pass to .NET: <n> characters, at
// most 2147483647" for a string longer than the view's int32 length can
// say; on failure *view is untouched.  The view is valid while the string
// lives.
int str_view_of(PyObject* text, StrView* view);

}  // namespace velmora
