// IntersectionMatrix.is_valid_pattern: the pattern check whose reason comes
// back through an out-list.  The .NET side puts a new reference to the
// message (or nothing) in the first slot of a two-slot record; the answer
// goes in the second.  The record releases whatever it still holds when the
// call ends early.  Once the message has gone to the out-list's store it
// counts as handed over, whether the store succeeded or not: the store
// consumes its reference either way.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "bindings/topology/topology_bindings.h"
#include "runtime/buffers.h"
#include "runtime/variant.h"
#include "runtime/wrapper.h"

namespace velmora {

PyObject* IntersectionMatrix_is_valid_pattern(PyObject*, PyObject* args, PyObject* kwargs) {
    if (IntersectionMatrix_check()) return nullptr;
    static const char* const keywords[] = {"intersection_pattern_matrix", "error_message", nullptr};
    StrView pattern{-1, 0, nullptr};
    StrView message{-1, 0, nullptr};
    OutListArg out{nullptr, string_from_py, &message};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:is_valid_pattern", const_cast<char**>(keywords),
                                     string_from_py, &pattern, out_list_from_py, &out)) {
        return nullptr;
    }
    // Slot 0: the message the .NET side hands back; slot 1: the answer.
    ReleaseUnclaimedPair record;
    const auto call = reinterpret_cast<forms::IntersectionMatrix_call_000_IsValidPattern_Fn>(
        IntersectionMatrix_api().slots[kIntersectionMatrix_call_000_IsValidPattern]);
    const std::uint8_t answer = call(&pattern, &message, reinterpret_cast<PyObjectRef*>(&record[0]));
    if (PyErr_Occurred()) return nullptr;
    record[1] = PyBool_FromLong(answer != 0);
    if (record[0] == nullptr) {
        Py_INCREF(Py_None);
        record[0] = Py_None;
    }
    const int stored = store_out_value(out.list, record[0]);
    record.set_handed_over(1);
    if (stored < 0) return nullptr;
    record.set_handed_over(2);
    return record[1];
}

}  // namespace velmora
