/*
 * Turns Python strings and byte buffers into pointer-and-length views for .NET, and encodes a
 * string as UTF-16 when code units are needed. A byte argument goes through init_buffer_arg, then
 * bytes_from_py, then release_buffer_arg, with the acquired flag in its span recording whether a
 * buffer is still held. acquire_buffer does the shared work and also serves records that live
 * outside a BufferArg. Lengths leave here as 32-bit counts, so longer inputs are refused.
 */
#include "runtime/buffers.h"

#include <cstring>

namespace velmora {

int string_from_py(PyObject* value, void* target) {
    StrView* view = static_cast<StrView*>(target);
    if (value == Py_None) {
        view->length = -1;
        return 1;
    }
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return str_view_of(value, view);
}

BufferArg* init_buffer_arg(BufferArg* arg) {
    std::memset(&arg->buffer, 0, sizeof(arg->buffer));
    arg->span.acquired = 0;
    // The same length that None stores, so an optional argument the parser never converts reads as
    // None.
    arg->span.length = -1;
    arg->span.data = nullptr;
    return arg;
}

int bytes_from_py(PyObject* value, void* target) {
    BufferArg* arg = static_cast<BufferArg*>(target);
    // This test runs before the release below, so a refused value leaves an earlier attempt's
    // buffer held until release_buffer_arg runs.
    if (value != Py_None && !PyObject_CheckBuffer(value)) {
        PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    // The same record may be parsed again by a later overload: what the
    // earlier attempt acquired is released before it is overwritten.
    release_buffer_arg(arg);
    if (value == Py_None) {
        arg->span.length = -1;
        arg->span.data = nullptr;
        return 1;
    }
    return acquire_buffer(value, &arg->buffer, &arg->span);
}

int acquire_buffer(PyObject* object, Py_buffer* buffer, BufferSpan* span) {
    if (PyObject_GetBuffer(object, buffer, PyBUF_SIMPLE) != 0) {
        // Replaces whatever exception the exporting object raised.
        PyErr_SetString(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    // Set before the checks below, so that a buffer they refuse is still released by its owner.
    span->acquired = 1;
    if (!PyBuffer_IsContiguous(buffer, 'C')) {
        PyErr_SetString(PyExc_BufferError, "buffer is not contiguous");
        return 0;
    }
    // The span's length is 32 bits: 2147483647 bytes pass, 2147483648 do not.
    if (buffer->len > INT32_MAX) {
        PyErr_SetString(PyExc_BufferError, "buffer is too long");
        return 0;
    }
    span->length = static_cast<std::int32_t>(buffer->len);
    span->data = buffer->buf;
    return 1;
}

BufferSpan* buffer_arg_view(BufferArg* arg) { return &arg->span; }

void release_buffer_arg(BufferArg* arg) {
    if (arg->span.acquired == 0) return;
    PyBuffer_Release(&arg->buffer);
    arg->span.acquired = 0;
}

std::int32_t buffer_record_size() { return static_cast<std::int32_t>(sizeof(Py_buffer)); }

void clear_buffer_record(Py_buffer* buffer) { std::memset(buffer, 0, sizeof(*buffer)); }

void release_buffer_record(Py_buffer* buffer) { PyBuffer_Release(buffer); }

int str_as_utf16(PyObject* object, PyObject** holder, std::int32_t* count, const char16_t** data) {
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(object) != 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
#endif
    // *data will point into this bytes object, so the receiver must keep the holder until it has
    // finished reading.
    PyObject* encoded = PyUnicode_AsUTF16String(object);
    if (encoded == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
        }
        return 0;
    }
    // Two bytes are the byte-order mark: "A" encodes to 4 bytes and gives 1 unit, while a
    // character outside the basic plane encodes to 6 and gives 2.
    const Py_ssize_t units = (PyBytes_GET_SIZE(encoded) - 2) / 2;
    // The count crosses as 32 bits: more units than that would be cut.
    if (units > INT32_MAX) {
        Py_DECREF(encoded);
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    *holder = encoded;
    *count = static_cast<std::int32_t>(units);
    *data = reinterpret_cast<const char16_t*>(PyBytes_AS_STRING(encoded) + 2);
    return 1;
}

}  // namespace velmora
