#include "host/str_view.h"

#include <cstdint>

namespace velmora {

int str_view_of(PyObject* text, StrView* view) {
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(text) != 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
#endif
    const int kind = static_cast<int>(PyUnicode_KIND(text));
    switch (kind) {
        case 1:
        case 2:
        case 4:
            break;
        default:
            PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
            return 0;
    }
    // The view's length is 32 bits wide: a longer string would reach .NET
    // cut to its low bits (2**32 + 5 characters as 5, 2**31 as a negative
    // length, which reads as None), so it is refused.
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    if (length > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError,
                     "string is too long to pass to .NET: %zd characters, at most 2147483647", length);
        return 0;
    }
    view->length = static_cast<std::int32_t>(length);
    view->kind = kind;
    view->data = PyUnicode_DATA(text);
    return 1;
}

}  // namespace velmora
