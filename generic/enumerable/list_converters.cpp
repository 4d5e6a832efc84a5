/*
 * Turns a Python argument into the HandleArg of a read-only list parameter, testing from the
 * narrowest match to the widest: None, the exact type, a listed interface, another wrapper, a
 * sized sequence. Success fills the target and returns 1; a refusal returns 0 with an exception
 * set and the target untouched. A sequence is passed by address without a new reference, so the
 * caller must keep it alive.
 */
#include "generic/enumerable/list_converters.h"

#include "generic/enumerable/generic_types.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

// The interpreter's sequence check, and a sequence length slot.
bool is_sized_sequence(PyObject* object) {
    // PySequence_Check looks only for an item slot, so a class with __getitem__ but no __len__
    // passes it and is turned away by the sq_length test.
    PySequenceMethods* sequence = Py_TYPE(object)->tp_as_sequence;
    return PySequence_Check(object) && sequence != nullptr && sequence->sq_length != nullptr;
}

void store(void* out, std::int32_t kind, std::intptr_t value) {
    *static_cast<HandleArg*>(out) = HandleArg{kind, value};
}

std::intptr_t object_value(PyObject* object) { return reinterpret_cast<std::intptr_t>(object); }

std::intptr_t handle_value(ClrHandle handle) { return static_cast<std::intptr_t>(handle); }

int refuse(PyObject* object, const char* what) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(object)->tp_name);
    return 0;
}

}  // namespace

int IReadOnlyListWrapper_62BB5C86_from_py(PyObject* object, void* out) {
    if (object == Py_None) {
        store(out, kReferenceWrapper, 0);
        return 1;
    }
    PyTypeObject* own = generic_type(kIReadOnlyList, k62BB5C86);
    // A subclass fails this exact match and falls through to the tests below.
    if (own != nullptr && Py_TYPE(object) == own) {
        store(out, kReferenceWrapper, handle_value(wrapper_handle(object)));
        return 1;
    }
    std::int32_t kind = kReferenceWrapper;
    if (own != nullptr && wrapper_kind_by_dealloc(object, &kind) && has_additional_interface(object, own)) {
        store(out, kind, handle_value(wrapper_handle(object)));
        return 1;
    }
    HandleArg wrapper{kReferenceWrapper, 0};
    // Stands before the sequence test so that a wrapper with a length slot is not handed over as a
    // plain Python sequence.
    if (read_handle_arg(object, &wrapper)) {
        // Another wrapper is asked through the read-only list tables of
        // Coordinate, which come with the read-only collection types.
        PyErr_SetString(PyExc_NotImplementedError, "the IReadOnlyList tables are not available yet");
        return 0;
    }
    if (is_sized_sequence(object)) {
        store(out, 2, object_value(object));
        return 1;
    }
    return refuse(object, "IReadOnlyList");
}

}  // namespace velmora::generic
