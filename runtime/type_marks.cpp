// Type-dictionary marks, wrapper recognition and the object-argument readers.
#include "runtime/type_marks.h"

#include <structmember.h>

#include <mutex>
#include <vector>

#include "host/interned.h"
#include "runtime/wrapper.h"

namespace velmora {

namespace {

// Wrapper base types with a deallocator of their own.  Written at module
// initialisation under the interpreter lock; read afterwards.
std::vector<PyTypeObject*>& registered_bases() {
    // A function-local static is built on the first call, so a registration made from another file
    // never finds the vector unconstructed.
    static std::vector<PyTypeObject*> bases;
    return bases;
}

// Matches the exact type only; is_wrapper_type supplies the walk over the bases.
bool is_registered_base(PyTypeObject* type) {
    for (PyTypeObject* base : registered_bases()) {
        if (base == type) return true;
    }
    return false;
}

// The value stored under `key` in the type's own dictionary (borrowed), or
// null; never raises.
PyObject* type_dict_item(PyTypeObject* type, PyObject* key) {
    // Looks in this one dictionary and not along the bases, so a mark on a base type does not
    // count for a type derived from it.
    PyObject* dict = type->tp_dict;
    if (dict == nullptr || key == nullptr || !PyDict_Check(dict)) return nullptr;
    return PyDict_GetItem(dict, key);
}

// Writes to the dictionary directly because setting an attribute on a static type is refused by
// Python. On false an exception is pending.
bool store_in_type_dict(PyTypeObject* type, PyObject* key, PyObject* value) {
    PyObject* dict = type->tp_dict;
    if (dict == nullptr || !PyDict_Check(dict)) {
        PyErr_Format(PyExc_SystemError, "type '%s' has no dictionary", type->tp_name);
        return false;
    }
    if (key == nullptr) {
        PyErr_SetString(PyExc_SystemError, "type-dictionary keys are not interned");
        return false;
    }
    if (PyDict_SetItem(dict, key, value) < 0) return false;
    // Drops the version tag. Without this, attribute caches and the sets remembered by
    // has_additional_interface would go on serving the old value.
    PyType_Modified(type);
    return true;
}

// A failed lookup counts as "not a member" and its error is cleared, so callers get a plain yes or
// no with no exception to handle.
bool set_contains(PyObject* set, PyTypeObject* member) {
    if (set == nullptr || !PySet_Check(set)) return false;
    const int found = PySet_Contains(set, reinterpret_cast<PyObject*>(member));
    if (found < 0) {
        PyErr_Clear();
        return false;
    }
    return found == 1;
}

}  // namespace

bool set_clr_host_marker(PyTypeObject* type, PyObject* value) {
    return store_in_type_dict(type, interned().clr_host, value);
}

bool set_castable_marker(PyTypeObject* type, PyObject* value) {
    return store_in_type_dict(type, interned().clr_castable_obj, value);
}

// Builds a fresh set that replaces one already stored under the key; nothing is merged. A count of
// 0 stores an empty set.
bool set_interface_set(PyTypeObject* type, PyObject* key, PyTypeObject* const* types, std::size_t count) {
    PyObject* set = PySet_New(nullptr);
    if (set == nullptr) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (PySet_Add(set, reinterpret_cast<PyObject*>(types[i])) < 0) {
            Py_DECREF(set);
            return false;
        }
    }
    const bool stored = store_in_type_dict(type, key, set);
    // The dictionary holds its own reference after a successful store, so the local one is
    // released on both outcomes.
    Py_DECREF(set);
    return stored;
}

bool set_interface_set(PyTypeObject* type, PyObject* key, std::initializer_list<PyTypeObject*> types) {
    return set_interface_set(type, key, types.begin(), types.size());
}

bool set_additional_interfaces(PyTypeObject* type, std::initializer_list<PyTypeObject*> types) {
    return set_interface_set(type, interned().additional_interfaces, types);
}

bool set_implicit_interfaces(PyTypeObject* type, std::initializer_list<PyTypeObject*> types) {
    return set_interface_set(type, interned().implicit_interfaces, types);
}

bool set_additional_interfaces(PyTypeObject* type, PyTypeObject* const* types, std::size_t count) {
    return set_interface_set(type, interned().additional_interfaces, types, count);
}

bool set_implicit_interfaces(PyTypeObject* type, PyTypeObject* const* types, std::size_t count) {
    return set_interface_set(type, interned().implicit_interfaces, types, count);
}

// The two keys get separate set objects with the same members. The code tells which store failed,
// with the exception still pending; after -1018 the additional set is already in place.
int set_interface_sets(PyTypeObject* type, std::initializer_list<PyTypeObject*> types) {
    if (!set_additional_interfaces(type, types)) return -1017;
    if (!set_implicit_interfaces(type, types)) return -1018;
    return 0;
}

void register_wrapper_base_type(PyTypeObject* type) {
    if (type != nullptr && !is_registered_base(type)) registered_bases().push_back(type);
}

// A class derived in Python has a deallocator of its own, so the bases are searched for a known
// one. The size test is on the starting type, since its instances are the ones read as
// WrapperObject.
bool is_wrapper_type(PyTypeObject* type) {
    for (PyTypeObject* t = type; t != nullptr; t = t->tp_base) {
        if (t->tp_dealloc == class_wrapper_dealloc || t->tp_dealloc == struct_wrapper_dealloc ||
            is_registered_base(t)) {
            return type->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(WrapperObject));
        }
    }
    return false;
}

// Looks at the object's own type only, so an instance of a derived type with another deallocator
// gives false, as does one of a registered base. `kind` is then left untouched.
bool wrapper_kind_by_dealloc(PyObject* object, std::int32_t* kind) {
    const destructor dealloc = Py_TYPE(object)->tp_dealloc;
    if (dealloc == class_wrapper_dealloc) {
        *kind = kReferenceWrapper;
        return true;
    }
    if (dealloc == struct_wrapper_dealloc) {
        *kind = kValueWrapper;
        return true;
    }
    return false;
}

// The mark is compared by identity: None means a reference wrapper, Ellipsis a value wrapper. It
// must be in the type's own dictionary. The is_wrapper_type test comes first so that callers may
// read the handle after a true result.
bool wrapper_kind_by_marker(PyObject* object, std::int32_t* kind) {
    PyTypeObject* type = Py_TYPE(object);
    if (!is_wrapper_type(type)) return false;
    PyObject* marker = type_dict_item(type, interned().clr_host);
    if (marker == Py_None) {
        *kind = kReferenceWrapper;
        return true;
    }
    if (marker == Py_Ellipsis) {
        *kind = kValueWrapper;
        return true;
    }
    return false;
}

// On false, `out` is unchanged and no exception is set; the caller decides how to report it.
bool read_handle_arg(PyObject* object, HandleArg* out) {
    std::int32_t kind = 0;
    if (!wrapper_kind_by_marker(object, &kind)) return false;
    out->kind = kind;
    out->value = static_cast<std::intptr_t>(wrapper_handle(object));
    return true;
}

// For None only the value is written; `out->kind` keeps what the caller put there.
bool read_handle_arg_or_none(PyObject* object, HandleArg* out) {
    if (object == Py_None) {
        out->value = 0;
        return true;
    }
    return read_handle_arg(object, out);
}

bool read_class_handle(PyObject* object, ClrHandle* out) {
    std::int32_t kind = 0;
    if (!wrapper_kind_by_marker(object, &kind) || kind != kReferenceWrapper) return false;
    *out = wrapper_handle(object);
    return true;
}

bool has_additional_interface(PyObject* object, PyTypeObject* type) {
    PyTypeObject* object_type = Py_TYPE(object);
    if (!is_wrapper_type(object_type)) return false;
    // Every write into a type's dictionary is followed by PyType_Modified,
    // which drops the type's version tag; while a tag is valid, the set
    // stored under the key is the one seen with that tag (its contents are
    // still asked every time).  The last few types' sets are remembered,
    // sparing the dictionary lookup on every interface argument.
    if (PyType_HasFeature(object_type, Py_TPFLAGS_VALID_VERSION_TAG)) {
        struct Remembered {
            PyTypeObject* type;
            unsigned int version;
            PyObject* set;
        };
        // The set pointers are borrowed from the type dictionaries, and the slots have no lock but
        // the interpreter's.
        static Remembered remembered[16] = {};
        // The shift drops low bits that alignment leaves equal: address 0x1230 gives 0x123, slot
        // 3. Types 256 bytes apart share a slot and evict each other, which costs a lookup but
        // cannot give a wrong answer, as type and version are both compared.
        Remembered& slot = remembered[(reinterpret_cast<std::uintptr_t>(object_type) >> 4) % 16];
        if (slot.type != object_type || slot.version != object_type->tp_version_tag) {
            PyObject* set = type_dict_item(object_type, interned().additional_interfaces);
            // A missing set is not remembered, so such types are looked up on each call.
            if (set == nullptr) return false;
            slot = Remembered{object_type, object_type->tp_version_tag, set};
        }
        return set_contains(slot.set, type);
    }
    // With no valid tag there is nothing to tell a stale set by, so the dictionary is read
    // directly.
    return set_contains(type_dict_item(object_type, interned().additional_interfaces), type);
}

bool type_set_contains(PyTypeObject* type, PyObject* key, PyTypeObject* member) {
    if (type == nullptr) return false;
    return set_contains(type_dict_item(type, key), member);
}

bool is_iterable_or_sequence(PyObject* object) {
    return Py_TYPE(object)->tp_iter != nullptr || PySequence_Check(object);
}

// Tests the slots without calling them, so a true result does not promise that len() will succeed.
bool has_length(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    return (type->tp_as_sequence != nullptr && type->tp_as_sequence->sq_length != nullptr) ||
           (type->tp_as_mapping != nullptr && type->tp_as_mapping->mp_length != nullptr);
}

}  // namespace velmora
