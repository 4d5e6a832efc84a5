#include "generic/enumerable/list_converters.h"

#include "generic/enumerable/generic_tables.h"
#include "generic/enumerable/generic_types.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora::generic {

namespace {

// The interpreter's sequence check, and a sequence length slot.
bool is_sized_sequence(PyObject* object) {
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

const ListTable62BB5C86& SiApiList_62BB5C86_api() {
    static const ListTable62BB5C86 table = [] {
        ListTable62BB5C86 made;
        bind_table(made, "Velmora.Plexor.Generic.SiApiList_62BB5C86",
                   {{"SqLength", slot(made.SqLength)},
                    {"Add", slot(made.Add)},
                    {"Remove", slot(made.Remove)},
                    {"Clear", slot(made.Clear)},
                    {"SqContains", slot(made.SqContains)},
                    {"SqGetItem", slot(made.SqGetItem)},
                    {"SqGetItemNoCheck", slot(made.SqGetItemNoCheck)},
                    {"SqSetItem", slot(made.SqSetItem)},
                    {"SqSetItemNoChek", slot(made.SqSetItemNoChek)},
                    {"Insert", slot(made.Insert)},
                    {"RemoveAt", slot(made.RemoveAt)},
                    {"Pop", slot(made.Pop)},
                    {"SqInplaceConcat", slot(made.SqInplaceConcat)},
                    {"SqInplaceRepeat", slot(made.SqInplaceRepeat)},
                    {"MpSetItems", slot(made.MpSetItems)},
                    {"MpRemoveItems", slot(made.MpRemoveItems)},
                    {"Reverse", slot(made.Reverse)},
                    {"Sort", slot(made.Sort)},
                    {"IndexBy", slot(made.IndexBy)},
                    {"CountOf", slot(made.CountOf)},
                    {"EnsureCapacity", slot(made.EnsureCapacity)},
                    {"btp_TypeOf", slot(made.btp_TypeOf)},
                    {"btp_CastTo", slot(made.btp_CastTo)},
                    {"btp_ReInterpretObj", slot(made.btp_ReInterpretObj)},
                    {"btp_CastAs", slot(made.btp_CastAs)},
                    {"btp_IsAssignable", slot(made.btp_IsAssignable)}});
        return made;
    }();
    return table;
}

const TypeStatus& ListWrapper_62BB5C86_status() {
    static const TypeStatus status = compute_type_status(
        SiApiList_62BB5C86_api(), {StatusSource::of_table(&enumerable_header<k62BB5C86>)});
    return status;
}

bool ListWrapper_62BB5C86_check() {
    const TypeStatus& status = ListWrapper_62BB5C86_status();
    return status.failed && check_type_status(status);
}

int ListWrapper_62BB5C86_from_py(PyObject* object, void* out) {
    if (object == Py_None) {
        store(out, kReferenceWrapper, 0);
        return 1;
    }
    PyTypeObject* own = generic_type(kList, k62BB5C86);
    if (own != nullptr && PyObject_TypeCheck(object, own)) {
        store(out, kReferenceWrapper, handle_value(wrapper_handle(object)));
        return 1;
    }
    ClrHandle handle = 0;
    if (read_class_handle(object, &handle)) {
        // A reference-type wrapper is never taken for a Python sequence.
        if (ListWrapper_62BB5C86_check()) return 0;
        const std::int32_t assignable = SiApiList_62BB5C86_api().btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        if (assignable == 0) return refuse(object, "List");
        store(out, kReferenceWrapper, handle_value(handle));
        return 1;
    }
    if (PyList_Check(object)) {
        store(out, 2, object_value(object));
        return 1;
    }
    if (is_sized_sequence(object)) {
        store(out, 3, object_value(object));
        return 1;
    }
    return refuse(object, "List");
}

int IReadOnlyListWrapper_62BB5C86_from_py(PyObject* object, void* out) {
    if (object == Py_None) {
        store(out, kReferenceWrapper, 0);
        return 1;
    }
    PyTypeObject* own = generic_type(kIReadOnlyList, k62BB5C86);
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
