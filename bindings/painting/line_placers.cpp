// accumulate_candidates of the along-line placers (the interface and both
// placer classes, each over its own delegate).
//
// The placer adds its candidates to the .NET list of LabelPosition it is
// given.  A Python list or sequence handed over in its place is read by
// the .NET side item by item and cannot receive what the placer adds: the
// candidates would be lost without a word.  So `candidates` takes None or
// a wrapper that the List of LabelPosition table accepts, and a Python
// list or sequence is refused with a TypeError that says why.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "bindings/painting/labeling_line_bindings.h"
#include "generic/list/list_converters.h"
#include "generic/readonly/readonly_converters.h"
#include "runtime/family.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

// The list converter of LabelPosition, without its Python forms (kinds 2
// and 3).  1 with the HandleArg filled, or 0 with an error set.
int candidates_from_py(PyObject* object, void* out) {
    if (!generic::list_table_from_py<generic::k7C72DEFA>(object, out)) return 0;
    const HandleArg& arg = *static_cast<const HandleArg*>(out);
    if (arg.kind == 0) return 1;
    PyErr_Format(PyExc_TypeError,
                 "accumulate_candidates() adds its candidates to a .NET list of LabelPosition, which a Python "
                 "'%.200s' cannot receive: pass such a list or None",
                 Py_TYPE(object)->tp_name);
    return 0;
}

template <typename Fn>
PyObject* accumulate_candidates(PyObject* self, PyObject* args, PyObject* kwargs, const ClassTable& table,
                                std::size_t slot) {
    static const char* const keywords[] = {"candidates", "line", nullptr};
    HandleArg candidates{0, 0};
    HandleArg line{0, 0};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:accumulate_candidates", const_cast<char**>(keywords),
                                     candidates_from_py, &candidates,
                                     generic::readonly_list_from_py<generic::k62BB5C86>, &line)) {
        return nullptr;
    }
    // The line, when a Python sequence, is borrowed from the arguments,
    // which outlive the call.
    table_delegate<Fn>(table, slot)(wrapper_handle(self), &candidates, &line);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

}  // namespace

PyObject* IAlongLinePlacer_accumulate_candidates(PyObject* self, PyObject* args, PyObject* kwargs) {
    return accumulate_candidates<forms::IAlongLinePlacer_call_000_AccumulateCandidates_Fn>(
        self, args, kwargs, IAlongLinePlacer_api(), kIAlongLinePlacer_call_000_AccumulateCandidates);
}

PyObject* CurvedLinePlacer_accumulate_candidates(PyObject* self, PyObject* args, PyObject* kwargs) {
    return accumulate_candidates<forms::CurvedLinePlacer_call_000_AccumulateCandidates_Fn>(
        self, args, kwargs, CurvedLinePlacer_api(), kCurvedLinePlacer_call_000_AccumulateCandidates);
}

PyObject* ParallelLinePlacer_accumulate_candidates(PyObject* self, PyObject* args, PyObject* kwargs) {
    return accumulate_candidates<forms::ParallelLinePlacer_call_000_AccumulateCandidates_Fn>(
        self, args, kwargs, ParallelLinePlacer_api(), kParallelLinePlacer_call_000_AccumulateCandidates);
}

}  // namespace velmora
