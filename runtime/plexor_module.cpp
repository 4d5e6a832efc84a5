// velmora.terrik._plexor and velmora.terrik._plexor._interop.  Neither sets
// __package__ or __path__, and neither is entered in sys.modules: they are
// reached as attributes of their parents.
#include "runtime/plexor_module.h"

#include "generic/enumerable/generic_module.h"
#include "host/errors.h"
#include "runtime/casting.h"
#include "runtime/interop_tables.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

PyModuleDef plexor_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor", nullptr, -1, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

PyModuleDef interop_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor._interop", nullptr, -1, nullptr, nullptr,
    nullptr, nullptr, nullptr,
};

// Adds `child` (whose reference the caller keeps) to `parent` as `name`;
// -1002 naming both modules on failure.
int add_child_module(PyObject* parent, const char* parent_name, const char* name,
                     PyObject* child, const char* child_name) {
    if (add_object_to_module(parent, name, child) < 0) {
        report_module_init_error_pair(-1002, parent_name, child_name);
        return -1;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The `_interop` wrapper types.  Each has the shared reference-type
// deallocator, comparison and hash, no public constructor, `get_type` and
// the casting members over its own interop table.

namespace {

// The type operations of an interop table in the casting members' form:
// every operand is a HandleArg.
CastingDelegates casting_delegates_of(const InteropTypeOps& ops) {
    CastingDelegates delegates;
    delegates.type_of = ops.btp_TypeOf;
    delegates.cast_to = ops.btp_CastTo;
    delegates.cast_as_arg = ops.btp_CastAs;
    delegates.is_assignable_arg = ops.btp_IsAssignable;
    delegates.reinterpret_obj = ops.btp_ReInterpretObj;
    return delegates;
}

// tp_new of the wrapper types: the status check, then an object with
// handle 0.
template <bool (*Check)()>
PyObject* interop_wrapper_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (Check()) return nullptr;
    PyObject* object = PyType_GenericNew(type, args, kwargs);
    if (object == nullptr) return nullptr;
    set_wrapper_handle(object, 0);
    return object;
}

PyObject* stream_wrapper_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (StreamWrapper_check()) return nullptr;
    PyObject* object = PyType_GenericNew(type, args, kwargs);
    if (object == nullptr) return nullptr;
    auto* stream = reinterpret_cast<StreamWrapperObject*>(object);
    stream->base.handle = 0;
    stream->closed = 0;
    return object;
}

#define VELMORA_INTEROP_CASTING(Name, Table, reinterprets)                                        \
    CastingDelegates Name##_casting_delegates() {                                                 \
        return casting_delegates_of(Table##_type_ops());                                          \
    }                                                                                             \
    const CastingType k##Name##Casting = {&Name##_Type,                                           \
                                          Name##_check,                                           \
                                          Name##_casting_delegates,                               \
                                          CastOperand::handle_arg_or_none,                        \
                                          CastOperand::handle_arg,                                \
                                          reinterprets};

VELMORA_INTEROP_CASTING(IDisposableWrapper, SiApiDisposable, false)
VELMORA_INTEROP_CASTING(IterWrapper, SiApiEnumerator, false)
VELMORA_INTEROP_CASTING(IterableWrapper, SiApiEnumerable, false)
VELMORA_INTEROP_CASTING(IColWrapper, SiApiCntCollection, false)
VELMORA_INTEROP_CASTING(IListWrapper, SiApiCntList, false)
VELMORA_INTEROP_CASTING(RoColBaseWrapper, SiApiReadOnlyCollectionBase, true)
VELMORA_INTEROP_CASTING(ColBaseWrapper, SiApiCollectionBase, true)
VELMORA_INTEROP_CASTING(ArrayWrapper, SiApiArray, true)
VELMORA_INTEROP_CASTING(ArrListWrapper, SiApiArrayList, true)
VELMORA_INTEROP_CASTING(StreamWrapper, SiApiStream, true)

#undef VELMORA_INTEROP_CASTING

#define VELMORA_GET_TYPE_METHOD {"get_type", class_get_type, METH_NOARGS, nullptr}

PyMethodDef IDisposableWrapper_methods[] = {
    {"__enter__", return_self, METH_NOARGS, nullptr},
    {"__exit__", dispose_on_exit, METH_VARARGS, nullptr},
    VELMORA_GET_TYPE_METHOD,
    VELMORA_CASTING_METHODS(kIDisposableWrapperCasting),
    {nullptr, nullptr, 0, nullptr},
};

#define VELMORA_PLAIN_METHODS(Name)                     \
    PyMethodDef Name##_methods[] = {                    \
        VELMORA_GET_TYPE_METHOD,                        \
        VELMORA_CASTING_METHODS(k##Name##Casting),      \
        {nullptr, nullptr, 0, nullptr},                 \
    };

VELMORA_PLAIN_METHODS(IterWrapper)
VELMORA_PLAIN_METHODS(IterableWrapper)
VELMORA_PLAIN_METHODS(IColWrapper)
VELMORA_PLAIN_METHODS(IListWrapper)
VELMORA_PLAIN_METHODS(RoColBaseWrapper)
VELMORA_PLAIN_METHODS(ColBaseWrapper)
VELMORA_PLAIN_METHODS(ArrayWrapper)
VELMORA_PLAIN_METHODS(ArrListWrapper)
VELMORA_PLAIN_METHODS(StreamWrapper)

#undef VELMORA_PLAIN_METHODS
#undef VELMORA_GET_TYPE_METHOD

PyTypeObject make_wrapper_type(const char* name, Py_ssize_t size, PyMethodDef* methods,
                               newfunc new_function) {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_itemsize = 0;
    type.tp_dealloc = class_wrapper_dealloc;
    type.tp_hash = class_wrapper_hash;
    type.tp_richcompare = class_wrapper_richcompare;
    type.tp_flags = Py_TPFLAGS_DEFAULT;  // not a base type for Python classes
    type.tp_methods = methods;
    type.tp_init = no_constructor_init;
    type.tp_new = new_function;
    return type;
}

PyTypeObject make_iter_wrapper_type() {
    PyTypeObject type = make_wrapper_type("velmora.terrik._plexor._interop._IterWrapper",
                                          sizeof(WrapperObject), IterWrapper_methods,
                                          interop_wrapper_new<IterWrapper_check>);
    type.tp_iter = return_self_iter;
    return type;
}

void shl_buffer_view_dealloc(PyObject* self) { Py_TYPE(self)->tp_free(self); }

int shl_buffer_view_getbuffer(PyObject* self, Py_buffer* view, int flags) {
    auto* buffer = reinterpret_cast<ShlBufferViewObject*>(self);
    return PyBuffer_FillInfo(view, self, buffer->data, static_cast<Py_ssize_t>(buffer->length),
                             buffer->read_only, flags);
}

PyBufferProcs shl_buffer_view_buffer = {shl_buffer_view_getbuffer, nullptr};

PyTypeObject make_shl_buffer_view_type() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmora.terrik._plexor._interop._ShlBufferView";
    type.tp_basicsize = sizeof(ShlBufferViewObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = shl_buffer_view_dealloc;
    type.tp_as_buffer = &shl_buffer_view_buffer;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    // No tp_new: Python code cannot create views.
    return type;
}

}  // namespace

PyTypeObject IDisposableWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._IDisposableWrapper", sizeof(WrapperObject),
                      IDisposableWrapper_methods, interop_wrapper_new<IDisposableWrapper_check>);
PyTypeObject IterWrapper_Type = make_iter_wrapper_type();
PyTypeObject IterableWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._IterableWrapper", sizeof(WrapperObject),
                      IterableWrapper_methods, interop_wrapper_new<IterableWrapper_check>);
PyTypeObject IColWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._IColWrapper", sizeof(WrapperObject),
                      IColWrapper_methods, interop_wrapper_new<IColWrapper_check>);
PyTypeObject IListWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._IListWrapper", sizeof(WrapperObject),
                      IListWrapper_methods, interop_wrapper_new<IListWrapper_check>);
PyTypeObject RoColBaseWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._RoColBaseWrapper", sizeof(WrapperObject),
                      RoColBaseWrapper_methods, interop_wrapper_new<RoColBaseWrapper_check>);
PyTypeObject ColBaseWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._ColBaseWrapper", sizeof(WrapperObject),
                      ColBaseWrapper_methods, interop_wrapper_new<ColBaseWrapper_check>);
PyTypeObject ArrayWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._ArrayWrapper", sizeof(WrapperObject),
                      ArrayWrapper_methods, interop_wrapper_new<ArrayWrapper_check>);
PyTypeObject ArrListWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._ArrListWrapper", sizeof(WrapperObject),
                      ArrListWrapper_methods, interop_wrapper_new<ArrListWrapper_check>);
PyTypeObject ShlBufferView_Type = make_shl_buffer_view_type();
PyTypeObject StreamWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._StreamWrapper", sizeof(StreamWrapperObject),
                      StreamWrapper_methods, stream_wrapper_new);

PyObject* new_shl_buffer_view(void* data, std::int64_t length, bool read_only) {
    if (length < 0) {
        PyErr_SetString(PyExc_ValueError, "negative buffer length");
        return nullptr;
    }
    if (PyType_Ready(&ShlBufferView_Type) < 0) return nullptr;
    PyObject* object = PyType_GenericAlloc(&ShlBufferView_Type, 0);
    if (object == nullptr) return nullptr;
    auto* view = reinterpret_cast<ShlBufferViewObject*>(object);
    view->data = data;
    view->length = length;
    view->read_only = read_only ? 1 : 0;
    return object;
}

namespace {

// One `_interop` type as the module initialisation adds it: its short name
// and interface set (empty: none), and whether it is a wrapper (marked).
struct InteropTypeEntry {
    PyTypeObject* type;
    const char* name;
    std::initializer_list<PyTypeObject*> interfaces;
    bool wrapper;
};

// Readies one type, stores its interface sets and markers and adds it to
// the module.  0, or -1 with the ImportError of the failing step pending.
int add_interop_type(PyObject* module, const InteropTypeEntry& entry) {
    PyTypeObject* type = entry.type;
    if (PyType_Ready(type) < 0) {
        report_type_init_error(-1015, type->tp_name);
        return -1;
    }
    if (entry.interfaces.size() != 0) {
        const int code = set_interface_sets(type, entry.interfaces);
        if (code != 0) {
            report_type_init_error(code, type->tp_name);
            return -1;
        }
    }
    if (entry.wrapper) {
        if (!mark_class_type(type)) {
            report_type_init_error(-1016, type->tp_name);
            return -1;
        }
        if (!set_castable_marker(type, Py_None)) {
            report_type_init_error(-1021, type->tp_name);
            return -1;
        }
    }
    PyType_Modified(type);
    PyObject* object = reinterpret_cast<PyObject*>(type);
    Py_INCREF(object);
    if (PyModule_AddObject(module, entry.name, object) < 0) {
        report_type_init_error_pair(-1014, module_display_name(module), type->tp_name);
        Py_DECREF(object);
        return -1;
    }
    return 0;
}

}  // namespace

PyObject* init_plexor_interop_module() {
    PyObject* module = PyModule_Create(&interop_definition);
    if (module == nullptr) {
        report_module_init_error(-1003, interop_definition.m_name);
        return nullptr;
    }
    const InteropTypeEntry entries[] = {
        {&IDisposableWrapper_Type, "_IDisposableWrapper", {}, true},
        {&IterWrapper_Type, "_IterWrapper", {}, true},
        {&IterableWrapper_Type, "_IterableWrapper", {}, true},
        {&IColWrapper_Type, "_IColWrapper", {&IterableWrapper_Type}, true},
        {&IListWrapper_Type, "_IListWrapper", {&IterableWrapper_Type, &IColWrapper_Type}, true},
        {&RoColBaseWrapper_Type, "_RoColBaseWrapper", {&IterableWrapper_Type, &IColWrapper_Type},
         true},
        {&ColBaseWrapper_Type,
         "_ColBaseWrapper",
         {&IterableWrapper_Type, &IColWrapper_Type, &IListWrapper_Type},
         true},
        {&ArrayWrapper_Type,
         "_ArrayWrapper",
         {&IterableWrapper_Type, &IColWrapper_Type, &IListWrapper_Type},
         true},
        {&ArrListWrapper_Type,
         "_ArrListWrapper",
         {&IterableWrapper_Type, &IColWrapper_Type, &IListWrapper_Type},
         true},
        {&ShlBufferView_Type, "_ShlBufferView", {}, false},
        {&StreamWrapper_Type, "_StreamWrapper", {&IDisposableWrapper_Type}, true},
    };
    for (const InteropTypeEntry& entry : entries) {
        if (add_interop_type(module, entry) < 0) {
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

PyObject* create_plexor_module(PyObject* root_module) {
    PyObject* plexor = PyModule_Create(&plexor_definition);
    if (plexor == nullptr) {
        report_module_init_error(-1003, plexor_definition.m_name);
        return nullptr;
    }
    if (add_child_module(root_module, module_display_name(root_module), "_plexor", plexor,
                         plexor_definition.m_name) < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }

    PyObject* interop = init_plexor_interop_module();
    if (interop == nullptr) {
        Py_DECREF(plexor);
        return nullptr;
    }
    const int interop_added = add_child_module(plexor, plexor_definition.m_name, "_interop",
                                               interop, interop_definition.m_name);
    Py_DECREF(interop);
    if (interop_added < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }

    PyObject* generic = generic_module_init();
    if (generic == nullptr) {
        Py_DECREF(plexor);
        return nullptr;
    }
    const int generic_added = add_child_module(plexor, plexor_definition.m_name, "_generic",
                                               generic, generic_module_name());
    Py_DECREF(generic);
    if (generic_added < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }
    return plexor;
}

}  // namespace velmora
