// velmora.terrik._plexor and velmora.terrik._plexor._interop.  Neither sets
// __package__ or __path__, and neither is entered in sys.modules: they are
// reached as attributes of their parents.
#include "runtime/plexor_module.h"

#include "host/errors.h"
#include "runtime/casting.h"
#include "runtime/interop_collections.h"
#include "runtime/interop_tables.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

// Builds two extension modules and the static Python types the inner one exposes. The method and
// slot tables come from macros, and the make_ functions put them into type objects during static
// initialisation, before an interpreter is needed. At import, create_plexor_module creates the
// outer module, attaches it to the package, then has the inner module built and attached, and last
// the child supplied by the caller. Building the inner module readies each type in a fixed order,
// stores its interface sets and markers, and adds it under its short name. A failing step reports
// an error with a numeric code, drops the references held locally and returns null.
PyModuleDef plexor_definition = {
    PyModuleDef_HEAD_INIT, "velmora.terrik._plexor", nullptr, -1, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

// The size of -1 tells the interpreter that the module keeps its state in globals, here the static
// type objects below, so it has no state of its own per interpreter.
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
    // A plain copy of entry points under the names the casting members use. The type operations
    // must already be filled in when this runs, since later changes to them do not reach the copy.
    CastingDelegates delegates;
    delegates.type_of = ops.btp_TypeOf;
    delegates.cast_to = ops.btp_CastTo;
    delegates.cast_as_arg = ops.btp_CastAs;
    delegates.is_assignable_arg = ops.btp_IsAssignable;
    delegates.reinterpret_obj = ops.btp_ReInterpretObj;
    return delegates;
}

// Generates, for one wrapper type, a delegate reader and the constant record its casting methods
// refer to. The record stores the reader function and not the delegates, so the interop table is
// first touched when a casting member calls it, not during static initialisation. Taking the
// address of the type here is fine although it is defined further down, because the header
// declares it.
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

// For example, this line yields IDisposableWrapper_casting_delegates, which reads
// SiApiDisposable_type_ops(), and the record kIDisposableWrapperCasting. The last argument is
// false for the first five types and true for the last four.
VELMORA_INTEROP_CASTING(IDisposableWrapper, SiApiDisposable, false)
VELMORA_INTEROP_CASTING(IterWrapper, SiApiEnumerator, false)
VELMORA_INTEROP_CASTING(IterableWrapper, SiApiEnumerable, false)
VELMORA_INTEROP_CASTING(IColWrapper, SiApiCntCollection, false)
VELMORA_INTEROP_CASTING(IListWrapper, SiApiCntList, false)
VELMORA_INTEROP_CASTING(RoColBaseWrapper, SiApiReadOnlyCollectionBase, true)
VELMORA_INTEROP_CASTING(ColBaseWrapper, SiApiCollectionBase, true)
VELMORA_INTEROP_CASTING(ArrayWrapper, SiApiArray, true)
VELMORA_INTEROP_CASTING(ArrListWrapper, SiApiArrayList, true)

#undef VELMORA_INTEROP_CASTING

// The instance members every wrapper type shares: get_type and the
// not-castable _cast_from.
#define VELMORA_GET_TYPE_METHOD                               \
    {"get_type", class_get_type, METH_NOARGS, nullptr},       \
        {"_cast_from", cast_from_not_castable, METH_O, nullptr}

PyMethodDef IDisposableWrapper_methods[] = {
    {"__enter__", return_self, METH_NOARGS, nullptr},
    {"__exit__", dispose_on_exit, METH_VARARGS, nullptr},
    VELMORA_GET_TYPE_METHOD,
    VELMORA_CASTING_METHODS(kIDisposableWrapperCasting),
    {nullptr, nullptr, 0, nullptr},
};

// Needs the casting record of the same name to exist already. The all-null entry ends the table;
// without it the interpreter would read past the array when the type is readied.
#define VELMORA_PLAIN_METHODS(Name)                     \
    PyMethodDef Name##_methods[] = {                    \
        VELMORA_GET_TYPE_METHOD,                        \
        VELMORA_CASTING_METHODS(k##Name##Casting),      \
        {nullptr, nullptr, 0, nullptr},                 \
    };

// Neither iteration type lists __iter__ or __next__: readying a type derives those methods from
// its tp_iter and tp_iternext slots, which are set below.
VELMORA_PLAIN_METHODS(IterWrapper)
VELMORA_PLAIN_METHODS(IterableWrapper)

#undef VELMORA_PLAIN_METHODS

// The collection types: the methods of their kind of collection, then
// get_type and the casting members.
#define VELMORA_COLLECTION_TYPE_METHODS(Name, kind_methods) \
    PyMethodDef Name##_methods[] = {                        \
        kind_methods,                                       \
        VELMORA_GET_TYPE_METHOD,                            \
        VELMORA_CASTING_METHODS(k##Name##Casting),          \
        {nullptr, nullptr, 0, nullptr},                     \
    };

VELMORA_COLLECTION_TYPE_METHODS(IColWrapper, VELMORA_COLLECTION_COMMON_METHODS(kInteropCollectionOps))
VELMORA_COLLECTION_TYPE_METHODS(IListWrapper, VELMORA_LIST_METHODS(kInteropListOps))
VELMORA_COLLECTION_TYPE_METHODS(RoColBaseWrapper,
                                VELMORA_COLLECTION_COMMON_METHODS(kInteropCollectionOps))
VELMORA_COLLECTION_TYPE_METHODS(ColBaseWrapper, VELMORA_LIST_METHODS(kInteropListOps))
VELMORA_COLLECTION_TYPE_METHODS(ArrayWrapper, VELMORA_ARRAY_METHODS(kInteropArrayOps))
VELMORA_COLLECTION_TYPE_METHODS(ArrListWrapper, VELMORA_LIST_METHODS(kInteropArrayListOps))

#undef VELMORA_COLLECTION_TYPE_METHODS

// Sequence and mapping slots and the `length` property of each kind:
// lists (with the in-place forms), arrays (without), and collections that
// are only counted, searched and enumerated.
PySequenceMethods list_sequence = VELMORA_LIST_SEQUENCE_SLOTS(kInteropListOps);
// Types keep pointers to these tables, not copies, so the tables must live as long as the types.
// The list tables serve both IListWrapper_Type and ColBaseWrapper_Type, and a change here affects
// both.
PyMappingMethods list_mapping = VELMORA_INDEXED_MAPPING_SLOTS(kInteropListOps);
PyGetSetDef list_getset[] = {VELMORA_COLLECTION_LENGTH_GETSET(kInteropListOps),
                             {nullptr, nullptr, nullptr, nullptr, nullptr}};

// A separate set is needed because these slots are bound to kInteropArrayListOps, the same
// operations as the type's method table; mixing the two would send methods and operators to
// different tables.
PySequenceMethods array_list_sequence = VELMORA_LIST_SEQUENCE_SLOTS(kInteropArrayListOps);
PyMappingMethods array_list_mapping = VELMORA_INDEXED_MAPPING_SLOTS(kInteropArrayListOps);
PyGetSetDef array_list_getset[] = {VELMORA_COLLECTION_LENGTH_GETSET(kInteropArrayListOps),
                                   {nullptr, nullptr, nullptr, nullptr, nullptr}};

PySequenceMethods array_sequence = VELMORA_ARRAY_SEQUENCE_SLOTS(kInteropArrayOps);
PyMappingMethods array_mapping = VELMORA_INDEXED_MAPPING_SLOTS(kInteropArrayOps);
PyGetSetDef array_getset[] = {VELMORA_COLLECTION_LENGTH_GETSET(kInteropArrayOps),
                              {nullptr, nullptr, nullptr, nullptr, nullptr}};

// Shared by IColWrapper_Type and RoColBaseWrapper_Type. There is no mapping table beside it, and
// both types pass null for that slot.
PySequenceMethods collection_sequence = VELMORA_COLLECTION_SEQUENCE_SLOTS(kInteropCollectionOps);
PyGetSetDef collection_getset[] = {VELMORA_COLLECTION_LENGTH_GETSET(kInteropCollectionOps),
                                   {nullptr, nullptr, nullptr, nullptr, nullptr}};
#undef VELMORA_GET_TYPE_METHOD

PyTypeObject make_wrapper_type(const char* name, Py_ssize_t size, PyMethodDef* methods,
                               newfunc new_function) {
    // Slots not assigned below stay null, and readying the type fills in what it inherits,
    // including the type pointer left null here. The struct is returned by value, so it must not
    // be readied in this function: readying stores pointers to the type itself, which have to
    // refer to its final place.
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    // The interpreter splits this name at the last dot:
    // "velmora.terrik._plexor._interop._IterWrapper" gives __module__
    // "velmora.terrik._plexor._interop" and __name__ "_IterWrapper".
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_itemsize = 0;
    type.tp_dealloc = class_wrapper_dealloc;
    // Hash and comparison belong together: a type that defines only the comparison does not
    // inherit a hash, and its instances become unhashable.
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
                                          checked_wrapper_new<IterWrapper_check>);
    // An iterator has to return itself from iter(), so that a for loop accepts it directly as well
    // as through next().
    type.tp_iter = return_self_iter;
    type.tp_iternext = interop_iter_next;
    return type;
}

PyTypeObject make_iterable_wrapper_type() {
    PyTypeObject type = make_wrapper_type("velmora.terrik._plexor._interop._IterableWrapper",
                                          sizeof(WrapperObject), IterableWrapper_methods,
                                          checked_wrapper_new<IterableWrapper_check>);
    // Only tp_iter is set, so instances can be looped over but are not iterators themselves, and
    // next() on one raises TypeError.
    type.tp_iter = interop_collection_iter;
    return type;
}

// A collection type: its slots (mapping null for the collections without
// indexing), the `length` property and iteration.
PyTypeObject make_collection_type(const char* name, PyMethodDef* methods, newfunc new_function,
                                  PySequenceMethods* sequence, PyMappingMethods* mapping,
                                  PyGetSetDef* getset) {
    // Starts from the common wrapper type and adds only the collection slots, so deallocation,
    // hash, comparison and construction stay the same as for the other wrappers.
    PyTypeObject type = make_wrapper_type(name, sizeof(WrapperObject), methods, new_function);
    type.tp_as_sequence = sequence;
    type.tp_as_mapping = mapping;
    type.tp_getset = getset;
    type.tp_iter = interop_collection_iter;
    return type;
}

}  // namespace

// The type objects are filled during static initialisation, whose order between source files is
// not fixed. Other static initialisers may take their addresses but must not read their contents.
// They are usable as Python types only after add_interop_type has readied them.
PyTypeObject IDisposableWrapper_Type =
    make_wrapper_type("velmora.terrik._plexor._interop._IDisposableWrapper", sizeof(WrapperObject),
                      IDisposableWrapper_methods, checked_wrapper_new<IDisposableWrapper_check>);
PyTypeObject IterWrapper_Type = make_iter_wrapper_type();
PyTypeObject IterableWrapper_Type = make_iterable_wrapper_type();
PyTypeObject IColWrapper_Type = make_collection_type(
    "velmora.terrik._plexor._interop._IColWrapper", IColWrapper_methods,
    checked_wrapper_new<IColWrapper_check>, &collection_sequence, nullptr, collection_getset);
PyTypeObject IListWrapper_Type = make_collection_type(
    "velmora.terrik._plexor._interop._IListWrapper", IListWrapper_methods,
    checked_wrapper_new<IListWrapper_check>, &list_sequence, &list_mapping, list_getset);
PyTypeObject RoColBaseWrapper_Type = make_collection_type(
    "velmora.terrik._plexor._interop._RoColBaseWrapper", RoColBaseWrapper_methods,
    checked_wrapper_new<RoColBaseWrapper_check>, &collection_sequence, nullptr,
    collection_getset);
PyTypeObject ColBaseWrapper_Type = make_collection_type(
    "velmora.terrik._plexor._interop._ColBaseWrapper", ColBaseWrapper_methods,
    checked_wrapper_new<ColBaseWrapper_check>, &list_sequence, &list_mapping, list_getset);
// Arrays get their own three tables, bound to kInteropArrayOps, to match the methods built from
// the same operations.
PyTypeObject ArrayWrapper_Type = make_collection_type(
    "velmora.terrik._plexor._interop._ArrayWrapper", ArrayWrapper_methods,
    checked_wrapper_new<ArrayWrapper_check>, &array_sequence, &array_mapping, array_getset);
PyTypeObject ArrListWrapper_Type = make_collection_type(
    "velmora.terrik._plexor._interop._ArrListWrapper", ArrListWrapper_methods,
    checked_wrapper_new<ArrListWrapper_check>, &array_list_sequence, &array_list_mapping,
    array_list_getset);

namespace {

// One `_interop` type as the module initialisation adds it: its short name
// and interface set (empty: none), and whether it is a wrapper (marked).
struct InteropTypeEntry {
    PyTypeObject* type;
    // The attribute name in the module; it equals the last part of the type's tp_name, so that a
    // type is found under the name it prints.
    const char* name;
    // The list does not own its elements: they live only as long as the entries array that was
    // initialised with them, so an entry must not be copied out to outlive that array.
    std::initializer_list<PyTypeObject*> interfaces;
    bool wrapper;
};

// Readies one type, stores its interface sets and markers and adds it to
// the module.  0, or -1 with the ImportError of the failing step pending.
int add_interop_type(PyObject* module, const InteropTypeEntry& entry) {
    PyTypeObject* type = entry.type;
    // Comes first, because readying creates the type's dictionary and method resolution order,
    // which do not exist before it.
    if (ready_type(type) < 0) {
        report_type_init_error(-1015, type->tp_name);
        return -1;
    }
    if (entry.interfaces.size() != 0) {
        // A nonzero result is itself the error code, so it is passed on to the report unchanged,
        // unlike the fixed codes of the other steps.
        const int code = set_interface_sets(type, entry.interfaces);
        if (code != 0) {
            report_type_init_error(code, type->tp_name);
            return -1;
        }
    }
    // Skipped for _ShlBufferView, the one entry that is not a reference-type wrapper.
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
    // Drops the interpreter's cached attribute lookups for the type, so that nothing looked up
    // before the steps above hides what they stored.
    PyType_Modified(type);
    PyObject* object = reinterpret_cast<PyObject*>(type);
    // PyModule_AddObject takes over a reference on success only. This one is made for it to take,
    // and the failure branch has to release it again.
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
    // Order matters: a type named as an interface stands above the types that name it, so it is
    // already readied by then. _ArrayWrapper, for example, names _IterableWrapper, _IColWrapper
    // and _IListWrapper, the third, fourth and fifth entries. Keep this when adding a type.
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
            // Releases the module with the references it took to the types added so far. The types
            // are static and stay readied.
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

PyObject* create_plexor_module(PyObject* root_module, const ChildModule& generic_child) {
    PyObject* plexor = PyModule_Create(&plexor_definition);
    if (plexor == nullptr) {
        report_module_init_error(-1003, plexor_definition.m_name);
        return nullptr;
    }
    // From here the package module holds one reference to _plexor and this function another; the
    // error paths below drop only the second.
    if (add_child_module(root_module, module_display_name(root_module), "_plexor", plexor,
                         plexor_definition.m_name) < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }

    // Filled completely before it is attached, so _plexor does not expose an _interop with types
    // still to be added.
    PyObject* interop = init_plexor_interop_module();
    if (interop == nullptr) {
        Py_DECREF(plexor);
        return nullptr;
    }
    const int interop_added = add_child_module(plexor, plexor_definition.m_name, "_interop",
                                               interop, interop_definition.m_name);
    // Released before the result is tested, so that one statement serves both outcomes: after
    // success the reference held by _plexor keeps the module alive, after failure this was the
    // last one held here.
    Py_DECREF(interop);
    if (interop_added < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }

    // Runs after _interop is in place, so its types are already readied when the child module is
    // built.
    PyObject* generic = generic_child.init();
    if (generic == nullptr) {
        Py_DECREF(plexor);
        return nullptr;
    }
    const int generic_added = add_child_module(plexor, plexor_definition.m_name, generic_child.attribute,
                                               generic, generic_child.full_name);
    Py_DECREF(generic);
    if (generic_added < 0) {
        Py_DECREF(plexor);
        return nullptr;
    }
    // The function's own reference passes to the caller, who must release it.
    return plexor;
}

}  // namespace velmora
