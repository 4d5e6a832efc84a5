// A view of a Python string's own storage, handed to .NET without a copy.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "velmora/clr_abi.h"

namespace velmora {

// Fills *view from `text`, which must be a str (or a str subclass
// instance): its kind (1, 2 or 4 bytes per code point), its length (low 32
// bits) and its canonical storage.  Returns 1, or 0 with TypeError pending
// ("unicode object is not ready" when the string cannot be made ready on
// interpreters before 3.12, "unknown unicode encoding '%i'" for any other
// kind).  The view is valid while the string lives.
int str_view_of(PyObject* text, StrView* view);

}  // namespace velmora
