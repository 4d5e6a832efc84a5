// The fixed Python strings the runtime compares against or looks up by
// object.  Filled by intern_strings() at the start of every run of the
// module entry point; each slot is a strong reference kept for the life of
// the process (a later run replaces the slots).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

struct InternedStrings {
    // stream protocol names
    PyObject* write;
    PyObject* readinto;
    PyObject* seek;
    PyObject* flush;
    PyObject* close;
    PyObject* closed;
    PyObject* readable;
    PyObject* writable;
    PyObject* seekable;
    PyObject* tell;
    PyObject* truncate;
    // type-dictionary keys
    PyObject* clr_host;            // "_velmora_clr_host"
    PyObject* clr_castable_obj;    // "_velmora_clr_castable_obj"
    PyObject* additional_interfaces;  // "_additional_interfaces"
    PyObject* implicit_interfaces;    // "_implicit_interfaces"
    // standard-library names
    PyObject* EnumType;
    PyObject* IntEnum;
    PyObject* IntFlag;
    PyObject* UUID;
    PyObject* Decimal;
    PyObject* DecimalTuple;
    PyObject* RawIOBase;
    PyObject* BufferedIOBase;
    PyObject* BytesAsStream;
    PyObject* datetime;
    PyObject* timezone;
    // value attribute names
    PyObject* bytes_le;
    PyObject* exponent;
    PyObject* sign;
    PyObject* digits;
    PyObject* as_tuple;
    PyObject* tzinfo;
    PyObject* utcoffset;
    PyObject* utc;
    // list method names
    PyObject* extend;
    PyObject* pop;
    PyObject* clear;
    PyObject* remove;
    PyObject* index;
    // error formatting
    PyObject* empty;                     // "" (the join separator)
    PyObject* format_exception;
    PyObject* format_exception_only;
    PyObject* FormatCallbackException;
    PyObject* unknown;                   // "<unknown>"
    PyObject* qualname;                  // "__qualname__"
    // version handshake
    PyObject* VERSION;
    PyObject* BACKWARD_COMPATIBILITY_THRESHOLD;  // "_BACKWARD_COMPATIBILITY_THRESHOLD"
    // path functions
    PyObject* dirname;
    PyObject* join;
};

// The process-wide table.  Slots are null until intern_strings() has run.
InternedStrings& interned();

// Fills (or refills) the table.  Returns 0, or -1 with an exception pending
// when a string cannot be created; no slot is left holding a dead object.
int intern_strings();

}  // namespace velmora
