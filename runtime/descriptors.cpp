// The descriptor types and the method-object type.
#include "runtime/descriptors.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

namespace {

// Makes C getters and method tables available as attributes of a type, through descriptors and a
// callable method object. An attribute lookup enters a descriptor's get slot, which checks the
// type or instance it was given. It then either runs a field getter at once or hands out a method
// object. Calling that object goes through method_object_call, which settles what self is, and
// call_with, which checks the argument count and invokes the C function. Objects own references to
// their owner type and callable but only point at their definitions, so those tables must outlive
// them. The type records are globals, made ready on the first allocation.
struct FieldDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyGetSetDef* definition;
};

struct MixMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    // Strong reference, handed out on class access; instance access builds a fresh method object
    // from instance_definition instead.
    PyObject* callable;  // a method object of the static definition
    PyMethodDef* instance_definition;
};

struct InstanceMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyMethodDef* definition;
};

struct StaticMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyMethodDef* definition;
    // Strong reference to one method object made together with the descriptor, so each lookup
    // returns the same object.
    PyObject* callable;
};

// How a method object passes its arguments on, fixed when it is made.
enum class CallForm : std::int32_t {
    // The bound forms also cover a METH_STATIC definition that has no object; the C function then
    // receives a null self.
    bound_no_arguments,
    bound_one_argument,
    bound_general,
    // The unbound forms take self from the first positional argument and check it against the
    // owner.
    unbound_no_arguments,
    unbound_one_argument,
    unbound_general,
};

// A callable pairing a C method definition with an optional self. Identity for equality and
// hashing is the object pointer plus the C function pointer; owner and form take no part.
struct MethodObject {
    PyObject_HEAD
    PyMethodDef* definition;
    PyObject* object;  // the bound object, or null
    // Head of the weak reference list, located by the interpreter through tp_weaklistoffset; it
    // must start as null.
    PyObject* weak_references;
    PyTypeObject* owner;
    CallForm form;
};

// Readies a static type once: the READY flag short-circuits later calls. On false, PyType_Ready
// has left a Python error set.
bool ensure_ready(PyTypeObject* type) {
    if (type->tp_flags & Py_TPFLAGS_READY) return true;
    return PyType_Ready(type) == 0;
}

// Null and empty doc strings both become None, so __doc__ is never an empty string.
PyObject* doc_or_none(const char* doc) {
    if (doc == nullptr || doc[0] == '\0') Py_RETURN_NONE;
    return PyUnicode_FromString(doc);
}

// The owner may be null, either as passed to a constructor or after a clear, so messages and reprs
// fall back to "?".
const char* type_name(PyTypeObject* type) { return type != nullptr ? type->tp_name : "?"; }

// The class-access check shared by the descriptors: the type argument must
// be a type object.  Without one, the instance's type stands in.
bool check_type_argument(const char* member_name, PyObject* instance, PyObject** type) {
    // The substituted type is a borrowed reference, kept alive by the instance; the caller's local
    // variable is overwritten through the pointer.
    if (*type == nullptr && instance != nullptr) *type = reinterpret_cast<PyObject*>(Py_TYPE(instance));
    if (*type != nullptr && PyType_Check(*type)) return true;
    // With neither a type nor an instance there is nothing to name, so the message reports
    // 'NoneType'.
    PyTypeObject* given = *type != nullptr ? Py_TYPE(*type) : Py_TYPE(Py_None);
    PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", member_name,
                 given->tp_name);
    return false;
}

// Subclass instances of the owner pass. The C function treats self as an owner object without
// further checks here, so this must run before binding or calling.
bool check_instance(const char* member_name, PyTypeObject* owner, PyObject* instance) {
    if (PyObject_TypeCheck(instance, owner)) return true;
    PyErr_Format(PyExc_TypeError, "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object",
                 member_name, type_name(owner), Py_TYPE(instance)->tp_name);
    return false;
}

// ---------------------------------------------------------------------------
// _MethodObjectType.

enum class Convention { no_arguments, one_argument, general };

// Masks out modifiers such as METH_STATIC before comparing: METH_O | METH_STATIC gives
// one_argument, while METH_VARARGS with or without METH_KEYWORDS gives general.
Convention convention_of(const PyMethodDef* definition) {
    const int flags = definition->ml_flags & (METH_VARARGS | METH_KEYWORDS | METH_NOARGS | METH_O);
    if (flags == METH_NOARGS) return Convention::no_arguments;
    if (flags == METH_O) return Convention::one_argument;
    return Convention::general;
}

CallForm choose_form(const PyMethodDef* definition, bool bound) {
    switch (convention_of(definition)) {
        case Convention::no_arguments:
            return bound ? CallForm::bound_no_arguments : CallForm::unbound_no_arguments;
        case Convention::one_argument:
            return bound ? CallForm::bound_one_argument : CallForm::unbound_one_argument;
        default:
            return bound ? CallForm::bound_general : CallForm::unbound_general;
    }
}

// An empty keyword dict counts as no keywords, so a call like f(**{}) is accepted by functions
// that take none.
bool no_keywords(const PyMethodDef* definition, PyObject* kwargs) {
    if (kwargs == nullptr || (PyDict_Check(kwargs) && PyDict_Size(kwargs) == 0)) return true;
    PyErr_Format(PyExc_TypeError, "%.200s() takes no keyword arguments", definition->ml_name);
    return false;
}

// Expects args to be already stripped of self. Only METH_KEYWORDS functions see kwargs, which may
// be null; for the others a non-empty dict is a TypeError.
PyObject* call_general(const PyMethodDef* definition, PyObject* self, PyObject* args, PyObject* kwargs) {
    if (definition->ml_flags & METH_KEYWORDS) {
        // The definition stores the pointer under the two-argument signature. It has to be cast
        // back to the three-argument one before the call; the step through void (*)(void) marks
        // the conversion between function types as intended.
        return reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)(void)>(
            definition->ml_meth))(self, args, kwargs);
    }
    if (!no_keywords(definition, kwargs)) return nullptr;
    return definition->ml_meth(self, args);
}

// Calls with the bound object `self` and the positional arguments from
// `first` on.
PyObject* call_with(const PyMethodDef* definition, Convention convention, PyObject* self,
                    PyObject* args, Py_ssize_t first, PyObject* kwargs) {
    // Self is not counted: an unbound call with (obj, x) has size 2 and first 1, so count is 1 and
    // suits a one-argument method.
    const Py_ssize_t count = PyTuple_GET_SIZE(args) - first;
    switch (convention) {
        case Convention::no_arguments:
            if (count != 0) {
                PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments (%zd given)",
                             definition->ml_name, count);
                return nullptr;
            }
            if (!no_keywords(definition, kwargs)) return nullptr;
            // METH_NOARGS functions still have a second parameter, which is passed as null.
            return definition->ml_meth(self, nullptr);
        case Convention::one_argument:
            if (count != 1) {
                PyErr_Format(PyExc_TypeError, "%.200s() takes exactly one argument (%zd given)",
                             definition->ml_name, count);
                return nullptr;
            }
            if (!no_keywords(definition, kwargs)) return nullptr;
            // The item is a borrowed reference; the args tuple keeps it alive during the call.
            return definition->ml_meth(self, PyTuple_GET_ITEM(args, first));
        default:
            break;
    }
    // With nothing to skip, the caller's tuple is passed on as it is, which saves a copy.
    if (first == 0) return call_general(definition, self, args, kwargs);
    PyObject* rest = PyTuple_GetSlice(args, first, PyTuple_GET_SIZE(args));
    if (rest == nullptr) return nullptr;
    PyObject* result = call_general(definition, self, rest, kwargs);
    // The slice is a new tuple owned here, so it is released whether the call succeeded or
    // returned null.
    Py_DECREF(rest);
    return result;
}

// The stored form only decides where self comes from; the argument convention is worked out again
// from the definition flags. Bound calls pass all arguments on, unbound ones use up the first as
// self.
PyObject* method_object_call(PyObject* callable, PyObject* args, PyObject* kwargs) {
    MethodObject* method = reinterpret_cast<MethodObject*>(callable);
    const PyMethodDef* definition = method->definition;
    const Convention convention = convention_of(definition);
    switch (method->form) {
        case CallForm::bound_no_arguments:
        case CallForm::bound_one_argument:
        case CallForm::bound_general:
            // For a static definition method->object is null, and that null reaches the C function
            // as self.
            return call_with(definition, convention, method->object, args, 0, kwargs);
        default:
            break;
    }
    if (PyTuple_GET_SIZE(args) < 1) {
        PyErr_Format(PyExc_TypeError, "unbound method %.200s() needs a 'self' argument",
                     definition->ml_name);
        return nullptr;
    }
    // Borrowed from args. It must be checked against the owner before the call, since any object
    // can be passed as the first argument.
    PyObject* self = PyTuple_GET_ITEM(args, 0);
    if (!check_instance(definition->ml_name, method->owner, self)) return nullptr;
    return call_with(definition, convention, self, args, 1, kwargs);
}

// Reports just the two owned references to the collector. The definition is plain C data, and the
// weak reference list holds no strong references.
int method_object_traverse(PyObject* self, visitproc visit, void* arg) {
    MethodObject* method = reinterpret_cast<MethodObject*>(self);
    Py_VISIT(method->object);
    Py_VISIT(reinterpret_cast<PyObject*>(method->owner));
    return 0;
}

int method_object_clear(PyObject* self) {
    MethodObject* method = reinterpret_cast<MethodObject*>(self);
    Py_CLEAR(method->object);
    PyObject* owner = reinterpret_cast<PyObject*>(method->owner);
    // The field is nulled before the release because dropping the last reference can run arbitrary
    // code that might reach this object again. Py_CLEAR does the same for the object field above.
    method->owner = nullptr;
    Py_XDECREF(owner);
    return 0;
}

void method_object_dealloc(PyObject* self) {
    MethodObject* method = reinterpret_cast<MethodObject*>(self);
    // Untracking comes first so that a collection triggered during teardown cannot traverse a
    // half-cleared object.
    PyObject_GC_UnTrack(self);
    // Weak references are cleared while the fields are still intact, because their callbacks can
    // run Python code.
    if (method->weak_references != nullptr) PyObject_ClearWeakRefs(self);
    method_object_clear(self);
    PyObject_GC_Del(self);
}

PyObject* method_object_repr(PyObject* self) {
    MethodObject* method = reinterpret_cast<MethodObject*>(self);
    if (method->object != nullptr) {
        // The address printed is that of the bound object, not of this method object, so two
        // lookups on one instance give the same text.
        return PyUnicode_FromFormat("<extension method %s of %s object at %p>", method->definition->ml_name,
                                    Py_TYPE(method->object)->tp_name, method->object);
    }
    return PyUnicode_FromFormat("<extension method %s of %s objects>", method->definition->ml_name,
                                type_name(method->owner));
}

// Rotates right by four bits so that the low bits, often zero through alignment, do not weaken the
// hash: 0x1230 becomes 0x123. A null address hashes to 0.
Py_hash_t rotated_address_hash(const void* address) {
    const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    const std::uint64_t rotated = (bits >> 4) | (bits << 60);
    const Py_hash_t hash = static_cast<Py_hash_t>(rotated);
    // A hash slot returning -1 signals an error, so that value is moved to -2.
    return hash == -1 ? -2 : hash;
}

// Mixes the same two pointers that method_object_richcompare compares, so equal method objects
// hash alike. Change both together.
Py_hash_t method_object_hash(PyObject* self) {
    MethodObject* method = reinterpret_cast<MethodObject*>(self);
    const Py_hash_t hash =
        rotated_address_hash(method->object) ^
        rotated_address_hash(reinterpret_cast<const void*>(method->definition->ml_meth));
    // The XOR of two valid hashes can still be -1, so the check is repeated on the combined value.
    return hash == -1 ? -2 : hash;
}

// Declared ahead because the type record built below stores its address, while its body compares
// against the finished MethodObjectType.
PyObject* method_object_richcompare(PyObject* self, PyObject* other, int op);

PyObject* method_object_doc(PyObject* self, void*) {
    return doc_or_none(reinterpret_cast<MethodObject*>(self)->definition->ml_doc);
}

PyGetSetDef method_object_getset[] = {
    {const_cast<char*>("__doc__"), method_object_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Returns a record that is not yet usable: PyType_Ready must run on its final global copy, which
// allocate sees to. Without the BASETYPE flag the type cannot be subclassed, so exact type
// comparison is enough.
PyTypeObject make_method_object_type() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmora.terrik._MethodObjectType";
    type.tp_basicsize = sizeof(MethodObject);
    type.tp_dealloc = method_object_dealloc;
    type.tp_repr = method_object_repr;
    type.tp_hash = method_object_hash;
    type.tp_call = method_object_call;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = method_object_traverse;
    type.tp_clear = method_object_clear;
    type.tp_richcompare = method_object_richcompare;
    type.tp_weaklistoffset = offsetof(MethodObject, weak_references);
    type.tp_getset = method_object_getset;
    return type;
}

// ---------------------------------------------------------------------------
// The descriptors.

PyObject* field_descr_get(PyObject* self, PyObject* instance, PyObject* type) {
    FieldDescrObject* descr = reinterpret_cast<FieldDescrObject*>(self);
    if (!check_type_argument(descr->definition->name, instance, &type)) return nullptr;
    if (descr->definition->get == nullptr) {
        PyErr_Format(PyExc_AttributeError, "attribute '%s' of '%s' objects is not readable",
                     descr->definition->name, type_name(descr->owner));
        return nullptr;
    }
    // The getter receives null instead of the instance, so it must work from its closure alone;
    // class and instance access give the same result.
    return descr->definition->get(nullptr, descr->definition->closure);
}

// One name, two functions: class access returns the shared static callable, instance access binds
// the instance definition to the object. Both paths return a new reference.
PyObject* mix_descr_get(PyObject* self, PyObject* instance, PyObject* type) {
    MixMethodDescrObject* descr = reinterpret_cast<MixMethodDescrObject*>(self);
    const char* name = descr->instance_definition->ml_name;
    if (instance == nullptr) {
        if (!check_type_argument(name, nullptr, &type)) return nullptr;
        Py_INCREF(descr->callable);
        return descr->callable;
    }
    if (!check_instance(name, descr->owner, instance)) return nullptr;
    return new_method_object(descr->owner, descr->instance_definition, instance);
}

// Each access makes a new method object, unbound on the class and bound on an instance. Two
// lookups on one instance are therefore distinct objects that still compare equal.
PyObject* instance_descr_get(PyObject* self, PyObject* instance, PyObject* type) {
    InstanceMethodDescrObject* descr = reinterpret_cast<InstanceMethodDescrObject*>(self);
    const char* name = descr->definition->ml_name;
    if (instance == nullptr) {
        if (!check_type_argument(name, nullptr, &type)) return nullptr;
        return new_method_object(descr->owner, descr->definition, nullptr);
    }
    if (!check_instance(name, descr->owner, instance)) return nullptr;
    return new_method_object(descr->owner, descr->definition, instance);
}

PyObject* static_descr_get(PyObject* self, PyObject* instance, PyObject* type) {
    StaticMethodDescrObject* descr = reinterpret_cast<StaticMethodDescrObject*>(self);
    if (!check_type_argument(descr->definition->ml_name, instance, &type)) return nullptr;
    // The descriptor keeps its own reference, so the caller needs a separate one.
    Py_INCREF(descr->callable);
    return descr->callable;
}

PyObject* field_descr_repr(PyObject* self) {
    FieldDescrObject* descr = reinterpret_cast<FieldDescrObject*>(self);
    return PyUnicode_FromFormat("<attribute '%s' of '%s' objects>", descr->definition->name,
                                type_name(descr->owner));
}

PyObject* method_descr_repr_of(const PyMethodDef* definition, PyTypeObject* owner) {
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", definition->ml_name, type_name(owner));
}

PyObject* mix_descr_repr(PyObject* self) {
    MixMethodDescrObject* descr = reinterpret_cast<MixMethodDescrObject*>(self);
    return method_descr_repr_of(descr->instance_definition, descr->owner);
}

PyObject* instance_descr_repr(PyObject* self) {
    InstanceMethodDescrObject* descr = reinterpret_cast<InstanceMethodDescrObject*>(self);
    return method_descr_repr_of(descr->definition, descr->owner);
}

PyObject* static_descr_repr(PyObject* self) {
    StaticMethodDescrObject* descr = reinterpret_cast<StaticMethodDescrObject*>(self);
    return method_descr_repr_of(descr->definition, descr->owner);
}

PyObject* field_descr_doc(PyObject* self, void*) {
    return doc_or_none(reinterpret_cast<FieldDescrObject*>(self)->definition->doc);
}
PyObject* mix_descr_doc(PyObject* self, void*) {
    return doc_or_none(reinterpret_cast<MixMethodDescrObject*>(self)->instance_definition->ml_doc);
}
PyObject* instance_descr_doc(PyObject* self, void*) {
    return doc_or_none(reinterpret_cast<InstanceMethodDescrObject*>(self)->definition->ml_doc);
}
PyObject* static_descr_doc(PyObject* self, void*) {
    return doc_or_none(reinterpret_cast<StaticMethodDescrObject*>(self)->definition->ml_doc);
}

PyGetSetDef field_descr_getset[] = {
    {const_cast<char*>("__doc__"), field_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyGetSetDef mix_descr_getset[] = {
    {const_cast<char*>("__doc__"), mix_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyGetSetDef instance_descr_getset[] = {
    {const_cast<char*>("__doc__"), instance_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyGetSetDef static_descr_getset[] = {
    {const_cast<char*>("__doc__"), static_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Every descriptor holds its owner first; the mix and static descriptors
// also hold a callable.
template <class Descr>
int descr_traverse(PyObject* self, visitproc visit, void* arg) {
    Descr* descr = reinterpret_cast<Descr*>(self);
    Py_VISIT(reinterpret_cast<PyObject*>(descr->owner));
    // Decided at compile time by whether the struct has a callable member, so one template serves
    // all four descriptor layouts.
    if constexpr (requires { descr->callable; }) Py_VISIT(descr->callable);
    return 0;
}

// Breaks cycles such as a type whose dict holds this descriptor while the descriptor holds the
// type. It may run twice, from the collector and then from dealloc; nulled fields make the second
// run harmless.
template <class Descr>
int descr_clear(PyObject* self) {
    Descr* descr = reinterpret_cast<Descr*>(self);
    if constexpr (requires { descr->callable; }) Py_CLEAR(descr->callable);
    PyObject* owner = reinterpret_cast<PyObject*>(descr->owner);
    descr->owner = nullptr;
    Py_XDECREF(owner);
    return 0;
}

// Untrack, drop the references, then free. Unlike method objects, descriptors have no weak
// reference list to clear.
template <class Descr>
void descr_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    descr_clear<Descr>(self);
    PyObject_GC_Del(self);
}

// The name and getset table are stored by pointer, so both need static storage.
template <class Descr>
PyTypeObject make_descr_type(const char* name, descrgetfunc get, reprfunc repr, PyGetSetDef* getset) {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(Descr);
    type.tp_dealloc = descr_dealloc<Descr>;
    type.tp_repr = repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = descr_traverse<Descr>;
    type.tp_clear = descr_clear<Descr>;
    type.tp_getset = getset;
    // No set slot is filled in, which makes these non-data descriptors: an entry of the same name
    // in an instance's own dict wins over them.
    type.tp_descr_get = get;
    return type;
}

// The returned object is untracked and its fields are uninitialised. Callers must set every field
// before PyObject_GC_Track, or a collection would follow garbage pointers. Null means a Python
// error is set.
template <class Object>
Object* allocate(PyTypeObject* type) {
    if (!ensure_ready(type)) return nullptr;
    return PyObject_GC_New(Object, type);
}

}  // namespace

PyTypeObject MethodObjectType = make_method_object_type();
PyTypeObject FieldDescrType = make_descr_type<FieldDescrObject>(
    "velmora.terrik._FieldDescrType", field_descr_get, field_descr_repr, field_descr_getset);
PyTypeObject MixMethodDescrType = make_descr_type<MixMethodDescrObject>(
    "velmora.terrik._MixMethodDescrType", mix_descr_get, mix_descr_repr, mix_descr_getset);
PyTypeObject InstanceMethodDescrType = make_descr_type<InstanceMethodDescrObject>(
    "velmora.terrik._InstanceMethodDescrType", instance_descr_get, instance_descr_repr,
    instance_descr_getset);
PyTypeObject StaticMethodDescrType = make_descr_type<StaticMethodDescrObject>(
    "velmora.terrik._StaticMethodDescrType", static_descr_get, static_descr_repr, static_descr_getset);

namespace {

PyObject* method_object_richcompare(PyObject* self, PyObject* other, int op) {
    // Ordering operators and foreign types yield NotImplemented, which lets Python try the other
    // operand or its default.
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(self) != &MethodObjectType ||
        Py_TYPE(other) != &MethodObjectType) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    MethodObject* a = reinterpret_cast<MethodObject*>(self);
    MethodObject* b = reinterpret_cast<MethodObject*>(other);
    // Objects are compared by identity, not by their own equality, so methods bound to two equal
    // but distinct instances differ.
    const bool equal = a->object == b->object && a->definition->ml_meth == b->definition->ml_meth;
    // For Py_NE the left side is false, so the result is true exactly when equal is false.
    return PyBool_FromLong((op == Py_EQ) == equal ? 1 : 0);
}

}  // namespace

// Takes its own references to owner and object, either of which may be null, and borrows the
// definition. Returns a new reference, or null with an error set.
PyObject* new_method_object(PyTypeObject* owner, PyMethodDef* definition, PyObject* object) {
    MethodObject* method = allocate<MethodObject>(&MethodObjectType);
    if (method == nullptr) return nullptr;
    method->definition = definition;
    Py_XINCREF(object);
    method->object = object;
    method->weak_references = nullptr;
    Py_XINCREF(reinterpret_cast<PyObject*>(owner));
    method->owner = owner;
    // A METH_NOARGS | METH_STATIC definition without an object becomes bound_no_arguments and is
    // called with (). Without METH_STATIC it becomes unbound_no_arguments and needs one argument,
    // the self.
    const bool bound = object != nullptr || (definition->ml_flags & METH_STATIC) != 0;
    method->form = choose_form(definition, bound);
    // Tracking comes last, once all fields hold valid values the collector can visit.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(method));
    return reinterpret_cast<PyObject*>(method);
}

// A descriptor that holds its owner type (a strong reference) and a
// definition it does not own.
template <class Descr, class Definition>
PyObject* new_owned_descr(PyTypeObject* type, PyTypeObject* owner, Definition* definition) {
    Descr* descr = allocate<Descr>(type);
    if (descr == nullptr) return nullptr;
    Py_XINCREF(reinterpret_cast<PyObject*>(owner));
    descr->owner = owner;
    // Only the pointer is kept, so the definition must outlive the descriptor.
    descr->definition = definition;
    PyObject_GC_Track(reinterpret_cast<PyObject*>(descr));
    return reinterpret_cast<PyObject*>(descr);
}

PyObject* new_field_descr(PyTypeObject* owner, PyGetSetDef* definition) {
    return new_owned_descr<FieldDescrObject>(&FieldDescrType, owner, definition);
}

PyObject* new_instance_method_descr(PyTypeObject* owner, PyMethodDef* definition) {
    return new_owned_descr<InstanceMethodDescrObject>(&InstanceMethodDescrType, owner, definition);
}

PyObject* new_static_method_descr(PyTypeObject* owner, PyMethodDef* definition) {
    // No object is passed, so METH_STATIC in the flags is what lets the callable run without a
    // self. Lacking it, the callable would take its first argument as self and check it against
    // owner.
    PyObject* callable = new_method_object(owner, definition, nullptr);
    if (callable == nullptr) return nullptr;
    StaticMethodDescrObject* descr = allocate<StaticMethodDescrObject>(&StaticMethodDescrType);
    if (descr == nullptr) {
        // The descriptor does not own the callable yet, so it has to be released here.
        Py_DECREF(callable);
        return nullptr;
    }
    Py_XINCREF(reinterpret_cast<PyObject*>(owner));
    descr->owner = owner;
    descr->definition = definition;
    // The reference from new_method_object moves into the descriptor, hence no extra increment.
    descr->callable = callable;
    PyObject_GC_Track(reinterpret_cast<PyObject*>(descr));
    return reinterpret_cast<PyObject*>(descr);
}

// Only the static definition becomes a method object now; the instance definition is kept as a
// pointer and bound at each instance access. Both must outlive the descriptor.
PyObject* new_mix_method_descr(PyTypeObject* owner, PyMethodDef* static_definition,
                               PyMethodDef* instance_definition) {
    PyObject* callable = new_method_object(owner, static_definition, nullptr);
    if (callable == nullptr) return nullptr;
    MixMethodDescrObject* descr = allocate<MixMethodDescrObject>(&MixMethodDescrType);
    if (descr == nullptr) {
        Py_DECREF(callable);
        return nullptr;
    }
    Py_XINCREF(reinterpret_cast<PyObject*>(owner));
    descr->owner = owner;
    descr->callable = callable;
    descr->instance_definition = instance_definition;
    // As in the other constructors, the object becomes visible to the collector only after its
    // last field is set.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(descr));
    return reinterpret_cast<PyObject*>(descr);
}

}  // namespace velmora
