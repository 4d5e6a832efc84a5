// Descriptor types for members that the standard method and property tables
// of static types cannot express: static properties, methods with static and
// instance overloads under one name, and methods placed into classes built
// at run time (enumerations).  All five types are garbage-collected, not
// subclassable and carry no instance dictionary; the definitions they point
// to are static tables and are not owned.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora {

// velmora.terrik._FieldDescrType: a static property (read on the class or an
// instance, the getter never sees the instance).
extern PyTypeObject FieldDescrType;
// velmora.terrik._MixMethodDescrType: static overloads through the class,
// instance overloads through an instance.
extern PyTypeObject MixMethodDescrType;
// velmora.terrik._InstanceMethodDescrType.
extern PyTypeObject InstanceMethodDescrType;
// velmora.terrik._StaticMethodDescrType.
extern PyTypeObject StaticMethodDescrType;
// velmora.terrik._MethodObjectType: a method definition bound to an object
// (or to none for a static definition), or unbound.
extern PyTypeObject MethodObjectType;

// The constructors ready the types they need before the first object is
// made.  Each returns a new reference, or null with an error pending.
PyObject* new_field_descr(PyTypeObject* owner, PyGetSetDef* definition);
PyObject* new_instance_method_descr(PyTypeObject* owner, PyMethodDef* definition);
PyObject* new_static_method_descr(PyTypeObject* owner, PyMethodDef* definition);
PyObject* new_mix_method_descr(PyTypeObject* owner, PyMethodDef* static_definition,
                               PyMethodDef* instance_definition);
// `object` may be null: bound to nothing (static definitions) or unbound.
PyObject* new_method_object(PyTypeObject* owner, PyMethodDef* definition, PyObject* object);

}  // namespace velmora
