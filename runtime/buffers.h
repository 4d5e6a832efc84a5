// Strings and byte buffers handed to .NET without a copy: the String and
// byte[] "O&" converters, the buffer acquisition shared with the static
// callback table, and the UTF-16 encoding through which .NET reads a string
// as code units.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "host/str_view.h"
#include "velmora/clr_abi.h"

namespace velmora {

// "O&" converter for String parameters; target is a StrView* that the
// caller initialised to length -1, kind 0, data null.  None stores length -1
// (kind and data untouched); a str or subclass goes to str_view_of; anything
// else raises TypeError "can't build String from '%s'".  A string of more
// than 2147483647 code points raises OverflowError "string is too long".
int string_from_py(PyObject* value, void* target);

// A byte[] argument: the interpreter's buffer record, then the part handed
// to .NET.
struct BufferArg {
    Py_buffer buffer;
    BufferSpan span;
};

// Sets acquired 0, length -1, data null; run before the argument parser.
BufferArg* init_buffer_arg(BufferArg* arg);

// "O&" converter for byte[] parameters; target is a BufferArg* made ready by
// init_buffer_arg.  None stores length -1 (not acquired); an object with the
// buffer protocol goes to acquire_buffer; anything else (str included)
// raises TypeError "can't build byte[] from '%s'".  A buffer the record
// still holds from an earlier overload attempt is released first.
int bytes_from_py(PyObject* value, void* target);

// Obtains a simple read-only buffer of `object` into *buffer and fills
// *span.  Returns 1, or 0 with BufferError pending: "can't get internal
// buffer" (acquired stays as it was), "buffer is not contiguous" or "buffer
// is too long" (beyond 2147483647 bytes).  After those last two the buffer
// is held and span->acquired is 1: the owner must still release it.
int acquire_buffer(PyObject* object, Py_buffer* buffer, BufferSpan* span);

// The part of the record handed to the delegate.
BufferSpan* buffer_arg_view(BufferArg* arg);

// Releases the buffer when acquired is set (and clears the flag, so a
// second call does nothing).  Run after the call and on every failure path.
void release_buffer_arg(BufferArg* arg);

// The buffer records .NET allocates itself (the buffer sub-table of the
// static callback table): the size of a Py_buffer, zero-filling one, and
// releasing one that acquire_buffer filled.
std::int32_t buffer_record_size();
void clear_buffer_record(Py_buffer* buffer);
void release_buffer_record(Py_buffer* buffer);

// A string as UTF-16 code units.  On success returns 1 with *holder a new
// bytes object (byte-order mark then the little-endian units) that the
// receiver releases, *count the number of code units (the mark not counted)
// and *data the first unit after the mark.  Returns 0 with an error pending:
// TypeError "can't build Char from '%s'" for a non-str, "unicode object is
// not ready", "cannot convert unicode object to byte string", or the
// interpreter's UnicodeEncodeError (a lone surrogate).
int str_as_utf16(PyObject* object, PyObject** holder, std::int32_t* count, const char16_t** data);

}  // namespace velmora
