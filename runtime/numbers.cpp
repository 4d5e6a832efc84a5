#include "runtime/numbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host/errors.h"
#include "host/interned.h"

namespace velmora {

namespace {

// The metaclass of enumerations, fetched on every call (a new reference or
// null with the import error pending).  Interpreters before 3.11 know it
// only under its older name, so there it is taken as the type of enum.Enum.
PyObject* enumeration_metaclass() {
#if PY_VERSION_HEX >= 0x030B0000
    return import_attribute("enum", interned().EnumType);
#else
    PyObject* name = PyUnicode_InternFromString("Enum");
    if (name == nullptr) return nullptr;
    PyObject* enum_class = import_attribute("enum", name);
    Py_DECREF(name);
    if (enum_class == nullptr) return nullptr;
    PyObject* metaclass = reinterpret_cast<PyObject*>(Py_TYPE(enum_class));
    Py_INCREF(metaclass);
    Py_DECREF(enum_class);
    return metaclass;
#endif
}

// Runs the integer test and raises the converter's TypeError on 0.
// Returns true when the value may be read as an integer.
bool accept_integer(PyObject* value, const char* refusal) {
    const int test = is_integer_value(value);
    if (test == 0) {
        PyErr_Format(PyExc_TypeError, refusal, Py_TYPE(value)->tp_name);
        return false;
    }
    return test == 1;
}

constexpr const char* kIntegerExpected = "integer argument expected, got '%s'";
constexpr const char* kNumericExpected = "numeric argument expected, got '%s'";

// The unsigned 32-bit reading; negative values raise the interpreter's own
// OverflowError.
bool read_unsigned32(PyObject* value, std::uint32_t* out) {
    const unsigned long read = PyLong_AsUnsignedLong(value);
    if (read == static_cast<unsigned long>(-1) && PyErr_Occurred()) return false;
    if (read > UINT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C unsigned int");
        return false;
    }
    *out = static_cast<std::uint32_t>(read);
    return true;
}

template <typename Target>
int narrow_signed(PyObject* value, void* target, long low, long high, const char* range_error) {
    if (!accept_integer(value, kIntegerExpected)) return 0;
    std::int32_t read = 0;
    if (!read_signed32(value, &read)) return 0;
    if (read < low || read > high) {
        PyErr_Format(PyExc_OverflowError, range_error, static_cast<long>(read));
        return 0;
    }
    *static_cast<Target*>(target) = static_cast<Target>(read);
    return 1;
}

template <typename Target>
int narrow_unsigned(PyObject* value, void* target, unsigned long high, const char* range_error) {
    if (!accept_integer(value, kIntegerExpected)) return 0;
    std::uint32_t read = 0;
    if (!read_unsigned32(value, &read)) return 0;
    if (read > high) {
        PyErr_Format(PyExc_OverflowError, range_error, static_cast<unsigned long>(read));
        return 0;
    }
    *static_cast<Target*>(target) = static_cast<Target>(read);
    return 1;
}

// The floating converters' reading.  A float is read as a double; an
// integer as a signed 64-bit value, or, when that overflows, as an unsigned
// one.  `Target` receives the nearest value of its own precision: an
// integer goes straight to it, never through double first.
// A double narrowed to `Target` the IEEE way: a magnitude that rounds past
// the largest finite value becomes an infinity (a plain conversion of such a
// value is undefined in C++).
template <typename Target>
Target narrow_double(double read) {
    if constexpr (std::is_same_v<Target, float>) {
        // The midpoint between FLT_MAX and the next power of two rounds up.
        constexpr double kOverflowFrom = 0x1.ffffffp+127;
        if (std::isfinite(read) && std::fabs(read) >= kOverflowFrom) {
            const float infinity = std::numeric_limits<float>::infinity();
            return read > 0 ? infinity : -infinity;
        }
    }
    return static_cast<Target>(read);
}

template <typename Target>
int floating_from_py(PyObject* value, void* target) {
    if (PyFloat_Check(value)) {
        const double read = PyFloat_AsDouble(value);
        if (read == -1.0 && PyErr_Occurred()) return 0;
        *static_cast<Target*>(target) = narrow_double<Target>(read);
        return 1;
    }
    if (!accept_integer(value, kNumericExpected)) return 0;
    const long long signed_read = PyLong_AsLongLong(value);
    if (signed_read == -1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return 0;
        PyErr_Clear();
        const unsigned long long unsigned_read = PyLong_AsUnsignedLongLong(value);
        if (unsigned_read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
        *static_cast<Target*>(target) = static_cast<Target>(unsigned_read);
        return 1;
    }
    *static_cast<Target*>(target) = static_cast<Target>(signed_read);
    return 1;
}

}  // namespace

// The signed 32-bit reading: the interpreter's conversion to long, then the
// bounds of a 32-bit integer checked explicitly (long is wider here), with
// the interpreter's own OverflowError texts.
bool read_signed32(PyObject* value, std::int32_t* out) {
    const long read = PyLong_AsLong(value);
    if (read == -1 && PyErr_Occurred()) return false;
    if (read < INT32_MIN || read > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C int");
        return false;
    }
    *out = static_cast<std::int32_t>(read);
    return true;
}

int is_integer_value(PyObject* value) {
    if (PyLong_CheckExact(value)) return 1;
    if (!PyLong_Check(value) || PyBool_Check(value)) return 0;
    PyObject* metaclass = enumeration_metaclass();
    if (metaclass == nullptr) return -1;
    const int member = PyObject_IsInstance(reinterpret_cast<PyObject*>(Py_TYPE(value)), metaclass);
    Py_DECREF(metaclass);
    if (member < 0) return -1;
    return member;
}

int bool_from_py(PyObject* value, void* target) {
    if (!PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *static_cast<std::uint8_t*>(target) = value == Py_True ? 1 : 0;
    return 1;
}

int int8_from_py(PyObject* value, void* target) {
    return narrow_signed<std::int8_t>(value, target, INT8_MIN, INT8_MAX,
                                      "value '%li' is out of the INT8 range");
}

int uint8_from_py(PyObject* value, void* target) {
    return narrow_unsigned<std::uint8_t>(value, target, UINT8_MAX,
                                         "value '%lu' is out of the UINT8 range");
}

int int16_from_py(PyObject* value, void* target) {
    return narrow_signed<std::int16_t>(value, target, INT16_MIN, INT16_MAX,
                                       "value '%li' is out of the INT16 range");
}

int uint16_from_py(PyObject* value, void* target) {
    return narrow_unsigned<std::uint16_t>(value, target, UINT16_MAX,
                                          "value '%lu' is out of the UINT16 range");
}

int int32_from_py(PyObject* value, void* target) {
    if (!accept_integer(value, kIntegerExpected)) return 0;
    std::int32_t read = 0;
    if (!read_signed32(value, &read)) return 0;
    *static_cast<std::int32_t*>(target) = read;
    return 1;
}

int uint32_from_py(PyObject* value, void* target) {
    if (!accept_integer(value, kIntegerExpected)) return 0;
    std::uint32_t read = 0;
    if (!read_unsigned32(value, &read)) return 0;
    *static_cast<std::uint32_t*>(target) = read;
    return 1;
}

int int64_from_py(PyObject* value, void* target) {
    if (!accept_integer(value, kIntegerExpected)) return 0;
    const long long read = PyLong_AsLongLong(value);
    if (read == -1 && PyErr_Occurred()) return 0;
    *static_cast<std::int64_t*>(target) = static_cast<std::int64_t>(read);
    return 1;
}

int uint64_from_py(PyObject* value, void* target) {
    if (!accept_integer(value, kIntegerExpected)) return 0;
    const unsigned long long read = PyLong_AsUnsignedLongLong(value);
    if (read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
    *static_cast<std::uint64_t*>(target) = static_cast<std::uint64_t>(read);
    return 1;
}

int float_from_py(PyObject* value, void* target) {
    return floating_from_py<float>(value, target);
}

int double_from_py(PyObject* value, void* target) {
    return floating_from_py<double>(value, target);
}

int char_from_py(PyObject* value, void* target) {
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(value) != 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
#endif
    PyObject* encoded = PyUnicode_AsUTF16String(value);
    if (encoded == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
        }
        return 0;
    }
    if (PyBytes_GET_SIZE(encoded) != 4) {
        Py_DECREF(encoded);
        PyErr_SetString(PyExc_TypeError, "string must contain one UTF-16 code unit");
        return 0;
    }
    char16_t unit = 0;
    std::memcpy(&unit, PyBytes_AS_STRING(encoded) + 2, sizeof(unit));
    Py_DECREF(encoded);
    *static_cast<char16_t*>(target) = unit;
    return 1;
}

PyObject* char_to_py(std::uint16_t unit) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(unit & 0xFF),
                                    static_cast<unsigned char>(unit >> 8)};
    int byte_order = -1;  // little-endian
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(bytes), 2, nullptr, &byte_order);
}

}  // namespace velmora
