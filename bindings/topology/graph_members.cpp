// The hand-written member of the planar graph: is_area_labels_consistent.
//
// Its second overload hands .NET the star and the geometry index found in
// two out-lists and takes back a star, an index and a clean-up record
// {handle, handed-over count}.  Until the answer has become a bool a
// handle .NET left in the record is the binding's to release; from then on
// the record counts as handed over and the results are owned by the
// objects made of them.  .NET may hand back the very star handle it was
// given: the wrapper that already owns it is stored again, never a second
// wrapper of the same handle.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "bindings/topology/graph_bindings.h"
#include "host/delegates.h"
#include "runtime/numbers.h"
#include "runtime/type_registry.h"
#include "runtime/variant.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

// The pending parse error's text appended to `messages`; the error is
// cleared.  0, or -1 with an error set.
int keep_message(PyObject* messages) {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* text = value != nullptr ? PyObject_Str(value) : PyUnicode_FromString("");
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    if (text == nullptr) return -1;
    const int appended = PyList_Append(messages, text);
    Py_DECREF(text);
    return appended;
}

// Releases the handle of a clean-up record that was not handed over.
struct CleanupGuard {
    CleanupRecord record{0, 0};
    bool handed_over = false;
    ~CleanupGuard() {
        if (!handed_over && record.handle != 0) call_free_instance(ExchangeHost_api(), record.handle);
    }
};

PyObject* consistent_with_outs(PyObject* self, PyObject* star_list, PyObject* index_list, std::int32_t index_in) {
    // The star handed in stays owned by its wrapper, which is held for the
    // call: the conversion of the second list may have run Python code that
    // dropped it from the first.
    ReleaseUnclaimedRef held(nullptr);
    ClrHandle star_in = 0;
    if (PyList_GET_SIZE(star_list) > 0 && PyList_GET_ITEM(star_list, 0) != Py_None) {
        held.get() = PyList_GET_ITEM(star_list, 0);
        Py_INCREF(held.get());
        if (!EdgeEndStar_from_py(held.get(), &star_in)) return nullptr;
    }
    ClrHandle star_out = 0;
    std::int32_t index_out = 0;
    CleanupGuard cleanup;
    const auto consistent = table_delegate<forms::PlanarGraph_call_001_IsAreaLabelsConsistent_Fn>(
        PlanarGraph_api(), kPlanarGraph_call_001_IsAreaLabelsConsistent);
    const std::uint8_t answer =
        consistent(wrapper_handle(self), star_in, &star_out, index_in, &index_out, &cleanup.record);
    if (PyErr_Occurred()) return nullptr;
    PyObject* result = answer != 0 ? Py_True : Py_False;
    Py_INCREF(result);
    ReleaseUnclaimedRef answer_object(result);
    // The bool is made: the record is handed over, the results are owned by
    // what they become.
    cleanup.handed_over = true;
    ReleaseUnclaimedRef star(nullptr);
    if (star_out != 0 && star_out == star_in) {
        // The handed-in star came back: its wrapper owns the handle already.
        star.get() = held.get();
        Py_INCREF(star.get());
    } else {
        star.get() = wrap_handle(star_out, &EdgeEndStar_Type);
        if (star.get() == nullptr) return nullptr;
    }
    ReleaseUnclaimedRef index(PyLong_FromLong(index_out));
    if (index.get() == nullptr) return nullptr;
    if (store_out_value(star_list, star.claim()) < 0) return nullptr;
    if (store_out_value(index_list, index.claim()) < 0) return nullptr;
    return answer_object.claim();
}

}  // namespace

PyObject* planar_graph_is_area_labels_consistent(PyObject* self, PyObject* args, PyObject* kwargs) {
    ReleaseUnclaimedRef messages(PyList_New(0));
    if (messages.get() == nullptr) return nullptr;
    static const char* no_keywords[] = {nullptr};
    if (PyArg_ParseTupleAndKeywords(args, kwargs, "", const_cast<char**>(no_keywords))) {
        const auto consistent = table_delegate<forms::PlanarGraph_call_000_IsAreaLabelsConsistent_Fn>(
            PlanarGraph_api(), kPlanarGraph_call_000_IsAreaLabelsConsistent);
        const std::uint8_t answer = consistent(wrapper_handle(self));
        if (PyErr_Occurred()) return nullptr;
        return PyBool_FromLong(answer != 0);
    }
    if (keep_message(messages.get()) < 0) return nullptr;

    ClrHandle star_in = 0;
    std::int32_t index_in = 0;
    OutListArg star_arg{nullptr, EdgeEndStar_from_py, &star_in};
    OutListArg index_arg{nullptr, int32_from_py, &index_in};
    static const char* keywords[] = {"inconsistent_star", "geometry_index", nullptr};
    if (PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), out_list_from_py,
                                    &star_arg, out_list_from_py, &index_arg)) {
        // Both lists are borrowed from the arguments, which outlive the call.
        return consistent_with_outs(self, star_arg.list, index_arg.list, index_in);
    }
    if (keep_message(messages.get()) < 0) return nullptr;
    PyErr_SetObject(PyExc_TypeError, messages.get());
    return nullptr;
}

}  // namespace velmora
