// ready_type (declared in runtime/type_marks.h): PyType_Ready of the static
// wrapper types, at a lower cost for the hundreds of them an import makes.
//
// PyType_Ready spends most of its time naming descriptors: every method,
// property and slot wrapper it makes gets its name decoded from the C text
// and interned afresh, although the same few dozen names recur in every
// type (`_type_of`, `_cast_to`, `get_type`, ...).  Here:
//
// - A slot that a derived type sets to its base's very function (the
//   deallocator's companions repr, hash and comparison, the iteration
//   slots, a shared protocol struct) is left empty and inherited by
//   PyType_Ready, which gives it the same function back; the derived type
//   then has no slot wrappers of its own for it, and the base's reach
//   Python through the MRO, calling the same function.
// - The descriptors of the type's methods and properties are made after
//   PyType_Ready from a prototype of the same kind and call flags (the
//   first one made by CPython itself), with names interned once per text.
//   They go in where PyType_Ready would have put them (after its slot
//   wrappers and before the `__doc__` it adds last), with its rules: the
//   first entry of a name wins, METH_COEXIST replaces.
// - The slot wrappers and `__new__` are made, before PyType_Ready, from
//   those PyType_Ready made for the first type with the same set of slots
//   (see "Slot wrappers" below); PyType_Ready finds them and adds none.
//
// A type whose tables hold a name PyType_Ready itself looks at (`__doc__`,
// `__hash__`, `__eq__`), that has members, or whose dictionary holds
// entries before it is readied, is readied by PyType_Ready alone.  A
// descriptor whose layout is not the one the headers give is made by
// CPython every time, and a set of slots whose learned entries do not check
// against the slots gets its wrappers from PyType_Ready every time.
#include "runtime/type_marks.h"

#include <structmember.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// Besides the method, property and member definitions, a dictionary holds
// `__doc__`, `__new__`, the wrappers of the slots the type defines (up to
// twenty for a list type), the four marks and a static or two.
constexpr Py_ssize_t kEntriesBesideDefinitions = 28;
// Besides the definitions and the learned entries of its set of slots: the
// `__doc__`, a late `__hash__`, the four marks and a static or two.
constexpr Py_ssize_t kEntriesBesideLearned = 8;

Py_ssize_t expected_dict_size(const PyTypeObject* type, Py_ssize_t beside_definitions) {
    Py_ssize_t count = beside_definitions;
    for (const PyMethodDef* method = type->tp_methods; method != nullptr && method->ml_name != nullptr;
         ++method) {
        ++count;
    }
    for (const PyGetSetDef* getset = type->tp_getset; getset != nullptr && getset->name != nullptr;
         ++getset) {
        ++count;
    }
    for (const PyMemberDef* member = type->tp_members; member != nullptr && member->name != nullptr;
         ++member) {
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Slots inherited rather than set.

template <class Slot>
void leave_to_inheritance(Slot& slot, Slot inherited) {
    if (slot != nullptr && slot == inherited) slot = nullptr;
}

// Empties the slots of `type` that hold exactly what PyType_Ready would
// inherit from its readied base.  Hash and comparison go together, as
// CPython inherits them only together.
void leave_inherited_slots(PyTypeObject* type) {
    PyTypeObject* base = type->tp_base;
    if (base == nullptr || (base->tp_flags & Py_TPFLAGS_READY) == 0) return;
    leave_to_inheritance(type->tp_repr, base->tp_repr);
    leave_to_inheritance(type->tp_str, base->tp_str);
    leave_to_inheritance(type->tp_call, base->tp_call);
    leave_to_inheritance(type->tp_iter, base->tp_iter);
    leave_to_inheritance(type->tp_iternext, base->tp_iternext);
    leave_to_inheritance(type->tp_init, base->tp_init);
    if (type->tp_hash != nullptr && type->tp_hash == base->tp_hash &&
        type->tp_richcompare == base->tp_richcompare) {
        type->tp_hash = nullptr;
        type->tp_richcompare = nullptr;
    }
    leave_to_inheritance(type->tp_as_number, base->tp_as_number);
    leave_to_inheritance(type->tp_as_sequence, base->tp_as_sequence);
    leave_to_inheritance(type->tp_as_mapping, base->tp_as_mapping);
    leave_to_inheritance(type->tp_as_async, base->tp_as_async);
}

// ---------------------------------------------------------------------------
// Names and prototypes.  Written under the interpreter lock while modules
// initialise; the objects are kept for the life of the process, as the
// static types that hold them are (the tables are never destroyed, so
// what they hold stays reachable to the end).

// Interned names by their text (the views point into the kept strings).
std::unordered_map<std::string_view, PyObject*>& names() {
    static auto* const table = new std::unordered_map<std::string_view, PyObject*>();
    return *table;
}

// The name of `text` in the table, interned and entered there when new:
// borrowed, or null with the error set.
PyObject* name_by_text(const char* text) {
    auto& table = names();
    const auto found = table.find(std::string_view(text));
    if (found != table.end()) return found->second;
    PyObject* name = PyUnicode_InternFromString(text);
    if (name == nullptr) return nullptr;
    Py_ssize_t size = 0;
    const char* kept = PyUnicode_AsUTF8AndSize(name, &size);
    if (kept == nullptr) {
        Py_DECREF(name);
        return nullptr;
    }
    table.emplace(std::string_view(kept, static_cast<std::size_t>(size)), name);  // the table's reference
    return name;
}

// A new reference to the interned name `text`, or null with the error set.
// The definitions' names are mostly the same literals over and over, so
// the last name seen at each text address is remembered (its text checked
// all the same) in front of the table.
PyObject* interned_name(const char* text) {
    struct Recent {
        const char* text;
        const char* kept;  // the name's own text
        PyObject* name;
    };
    static Recent recent[1024] = {};
    Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(text) >> 2) & 1023];
    if (slot.text != text || std::strcmp(slot.kept, text) != 0) {
        PyObject* name = name_by_text(text);
        if (name == nullptr) return nullptr;
        const char* kept = PyUnicode_AsUTF8(name);
        if (kept == nullptr) return nullptr;
        slot = Recent{text, kept, name};
    }
    Py_INCREF(slot.name);
    return slot.name;
}

enum class DescriptorKind { method, class_method, getset };

struct Prototype {
    DescriptorKind kind;
    int flags;
    PyObject* descriptor;
};

std::vector<Prototype>& prototypes() {
    static auto* const list = new std::vector<Prototype>();
    return *list;
}

PyObject* find_prototype(DescriptorKind kind, int flags) {
    for (const Prototype& prototype : prototypes()) {
        if (prototype.kind == kind && prototype.flags == flags) return prototype.descriptor;
    }
    return nullptr;
}

template <class Descriptor>
bool has_layout(PyObject* descriptor) {
    return Py_TYPE(descriptor)->tp_basicsize == static_cast<Py_ssize_t>(sizeof(Descriptor)) &&
           Py_TYPE(descriptor)->tp_itemsize == 0;
}

// The descriptor CPython makes itself, kept as the prototype of its kind
// and flags when its layout is the headers' one.
template <class Descriptor>
PyObject* first_of_kind(DescriptorKind kind, int flags, PyObject* made) {
    if (made != nullptr && has_layout<Descriptor>(made)) {
        Py_INCREF(made);
        prototypes().push_back(Prototype{kind, flags, made});
    }
    return made;
}

// A descriptor like `prototype` for `type` under `name`: what descr_new
// makes (a fresh object of the prototype's type, owner, interned name, no
// qualified name yet), with the rest of the body taken from the prototype
// and then the definition set by the caller.
template <class Descriptor>
Descriptor* copy_of(PyObject* prototype, PyTypeObject* type, PyObject* name) {
    PyObject* made = PyType_GenericAlloc(Py_TYPE(prototype), 0);
    if (made == nullptr) return nullptr;
    auto* descriptor = reinterpret_cast<Descriptor*>(made);
    std::memcpy(reinterpret_cast<char*>(descriptor) + sizeof(PyDescrObject),
                reinterpret_cast<const char*>(prototype) + sizeof(PyDescrObject),
                sizeof(Descriptor) - sizeof(PyDescrObject));
    Py_INCREF(type);
    descriptor->d_common.d_type = type;
    Py_INCREF(name);
    descriptor->d_common.d_name = name;
    descriptor->d_common.d_qualname = nullptr;
    return descriptor;
}

// ---------------------------------------------------------------------------
// Slot wrappers and `__new__`.  What PyType_Ready puts in a dictionary
// before the definitions depends only on which slots are set (and on
// whether the hash is the not-implemented one): the first type of each such
// shape is readied by PyType_Ready, and its entries are learned, in order;
// the later types of the shape get the same entries made from the learned
// ones before PyType_Ready, which then finds them there and makes none.

// Which slots are set: the type's own slot functions, then the words of its
// protocol structs (all function pointers), one bit each.
struct SlotShape {
    std::uint64_t bits[2] = {0, 0};
    unsigned count = 0;

    void add(bool set) {
        if (count < 128 && set) bits[count / 64] |= std::uint64_t{1} << (count % 64);
        ++count;
    }
    template <class Protocol>
    void add_protocol(const Protocol* protocol) {
        constexpr std::size_t words = sizeof(Protocol) / sizeof(void*);
        static_assert(sizeof(Protocol) % sizeof(void*) == 0);
        for (std::size_t i = 0; i < words; ++i) {
            void* word = nullptr;
            if (protocol != nullptr) {
                std::memcpy(&word, reinterpret_cast<const char*>(protocol) + i * sizeof(void*), sizeof(void*));
            }
            add(word != nullptr);
        }
    }
    // Every slot has its bit (the structs of every CPython fit well).
    bool complete() const { return count <= 128; }
    bool operator==(const SlotShape& other) const {
        return bits[0] == other.bits[0] && bits[1] == other.bits[1] && count == other.count;
    }
};

SlotShape slot_shape(const PyTypeObject* type) {
    SlotShape shape;
    shape.add(type->tp_getattr != nullptr);
    shape.add(type->tp_setattr != nullptr);
    shape.add(type->tp_repr != nullptr);
    shape.add(type->tp_hash != nullptr);
    shape.add(type->tp_hash == PyObject_HashNotImplemented);
    shape.add(type->tp_call != nullptr);
    shape.add(type->tp_str != nullptr);
    shape.add(type->tp_getattro != nullptr);
    shape.add(type->tp_setattro != nullptr);
    shape.add(type->tp_richcompare != nullptr);
    shape.add(type->tp_iter != nullptr);
    shape.add(type->tp_iternext != nullptr);
    shape.add(type->tp_descr_get != nullptr);
    shape.add(type->tp_descr_set != nullptr);
    shape.add(type->tp_init != nullptr);
    shape.add(type->tp_new != nullptr);
    shape.add(type->tp_del != nullptr);
    shape.add(type->tp_finalize != nullptr);
#ifdef Py_TPFLAGS_DISALLOW_INSTANTIATION
    shape.add((type->tp_flags & Py_TPFLAGS_DISALLOW_INSTANTIATION) != 0);
#endif
    shape.add_protocol(type->tp_as_async);
    shape.add_protocol(type->tp_as_number);
    shape.add_protocol(type->tp_as_mapping);
    shape.add_protocol(type->tp_as_sequence);
    return shape;
}

// Where a slot wrapper's function lives in `type`: the slot at the
// wrapper's offset, counted as CPython counts it (into a heap type, whose
// protocol structs follow the type object).
void** slot_at(PyTypeObject* type, int wrapper_offset) {
    std::size_t offset = static_cast<std::size_t>(wrapper_offset);
    char* start = reinterpret_cast<char*>(type);
    if (offset >= offsetof(PyHeapTypeObject, as_buffer)) return nullptr;
    if (offset >= offsetof(PyHeapTypeObject, as_sequence)) {
        start = reinterpret_cast<char*>(type->tp_as_sequence);
        offset -= offsetof(PyHeapTypeObject, as_sequence);
    } else if (offset >= offsetof(PyHeapTypeObject, as_mapping)) {
        start = reinterpret_cast<char*>(type->tp_as_mapping);
        offset -= offsetof(PyHeapTypeObject, as_mapping);
    } else if (offset >= offsetof(PyHeapTypeObject, as_number)) {
        start = reinterpret_cast<char*>(type->tp_as_number);
        offset -= offsetof(PyHeapTypeObject, as_number);
    } else if (offset >= offsetof(PyHeapTypeObject, as_async)) {
        start = reinterpret_cast<char*>(type->tp_as_async);
        offset -= offsetof(PyHeapTypeObject, as_async);
    }
    return start != nullptr ? reinterpret_cast<void**>(start + offset) : nullptr;
}

enum class EntryKind { none, new_function, wrapper };

struct LearnedEntry {
    EntryKind kind;
    PyObject* key;        // kept
    PyObject* prototype;  // kept: the learned `__new__` or wrapper
};

struct LearnedShape {
    SlotShape shape;
    bool usable;
    std::vector<LearnedEntry> entries;
};

std::vector<LearnedShape>& learned_shapes() {
    static auto* const list = new std::vector<LearnedShape>();
    return *list;
}

const LearnedShape* find_shape(const SlotShape& shape) {
    for (const LearnedShape& learned : learned_shapes()) {
        if (learned.shape == shape) return &learned;
    }
    return nullptr;
}

// Learns what PyType_Ready put in the dictionary of `type` before the
// definitions (`__doc__` and a late `__hash__` of None left out).  A shape
// with anything else is kept as unusable.
void learn_shape(PyTypeObject* type, const SlotShape& shape, bool had_hash) {
    LearnedShape learned{shape, true, {}};
    PyObject* doc = interned_name("__doc__");
    PyObject* hash = interned_name("__hash__");
    PyObject* new_name = interned_name("__new__");
    if (doc == nullptr || hash == nullptr || new_name == nullptr) {
        learned.usable = false;
        PyErr_Clear();
    }
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (learned.usable && PyDict_Next(type->tp_dict, &position, &key, &value)) {
        if (key == doc || (key == hash && value == Py_None && !had_hash)) continue;
        EntryKind kind;
        if (key == hash && value == Py_None) {
            kind = EntryKind::none;
        } else if (key == new_name && PyCFunction_Check(value) &&
                   PyCFunction_GET_SELF(value) == reinterpret_cast<PyObject*>(type)) {
            kind = EntryKind::new_function;
        } else if (Py_TYPE(value) == &PyWrapperDescr_Type && has_layout<PyWrapperDescrObject>(value)) {
            auto* wrapper = reinterpret_cast<PyWrapperDescrObject*>(value);
            void** slot = slot_at(type, wrapper->d_base->offset);
            if (wrapper->d_common.d_type != type || wrapper->d_common.d_name != key || slot == nullptr ||
                *slot != wrapper->d_wrapped) {
                learned.usable = false;
                break;
            }
            kind = EntryKind::wrapper;
        } else {
            learned.usable = false;
            break;
        }
        Py_INCREF(key);
        Py_INCREF(value);
        learned.entries.push_back(LearnedEntry{kind, key, value});
    }
    Py_XDECREF(doc);
    Py_XDECREF(hash);
    Py_XDECREF(new_name);
    if (!learned.usable) {
        for (const LearnedEntry& entry : learned.entries) {
            Py_DECREF(entry.key);
            Py_DECREF(entry.prototype);
        }
        learned.entries.clear();
    }
    learned_shapes().push_back(std::move(learned));
}

// The learned entries of the shape, made for `type`.
bool add_learned_entries(PyTypeObject* type, const LearnedShape& learned) {
    PyObject* dict = type->tp_dict;
    for (const LearnedEntry& entry : learned.entries) {
        PyObject* value = nullptr;
        switch (entry.kind) {
        case EntryKind::none:
            Py_INCREF(Py_None);
            value = Py_None;
            break;
        case EntryKind::new_function:
            value = PyCFunction_NewEx(reinterpret_cast<PyCFunctionObject*>(entry.prototype)->m_ml,
                                      reinterpret_cast<PyObject*>(type), nullptr);
            break;
        case EntryKind::wrapper: {
            const auto* prototype = reinterpret_cast<PyWrapperDescrObject*>(entry.prototype);
            void** slot = slot_at(type, prototype->d_base->offset);
            if (slot == nullptr || *slot == nullptr) {
                PyErr_Format(PyExc_SystemError, "type '%s' lost a slot while readied", type->tp_name);
                return false;
            }
            PyWrapperDescrObject* wrapper = copy_of<PyWrapperDescrObject>(entry.prototype, type, entry.key);
            if (wrapper != nullptr) wrapper->d_wrapped = *slot;
            value = reinterpret_cast<PyObject*>(wrapper);
            break;
        }
        }
        if (value == nullptr) return false;
        const int stored = PyDict_SetItem(dict, entry.key, value);
        Py_DECREF(value);
        if (stored < 0) return false;
    }
    return true;
}

// The value PyType_Ready would store for `method`: a new reference, or null
// with the error set.
PyObject* method_value(PyTypeObject* type, PyMethodDef* method, PyObject* name) {
    if (method->ml_flags & METH_STATIC) {
        PyObject* function = PyCFunction_NewEx(method, reinterpret_cast<PyObject*>(type), nullptr);
        if (function == nullptr) return nullptr;
        PyObject* value = PyStaticMethod_New(function);
        Py_DECREF(function);
        return value;
    }
    const DescriptorKind kind =
        (method->ml_flags & METH_CLASS) ? DescriptorKind::class_method : DescriptorKind::method;
    PyObject* prototype = find_prototype(kind, method->ml_flags);
    if (prototype == nullptr) {
        PyObject* made = kind == DescriptorKind::class_method ? PyDescr_NewClassMethod(type, method)
                                                              : PyDescr_NewMethod(type, method);
        return first_of_kind<PyMethodDescrObject>(kind, method->ml_flags, made);
    }
    PyMethodDescrObject* descriptor = copy_of<PyMethodDescrObject>(prototype, type, name);
    if (descriptor == nullptr) return nullptr;
    descriptor->d_method = method;
    return reinterpret_cast<PyObject*>(descriptor);
}

PyObject* getset_value(PyTypeObject* type, PyGetSetDef* getset, PyObject* name) {
    PyObject* prototype = find_prototype(DescriptorKind::getset, 0);
    if (prototype == nullptr) {
        return first_of_kind<PyGetSetDescrObject>(DescriptorKind::getset, 0, PyDescr_NewGetSet(type, getset));
    }
    PyGetSetDescrObject* descriptor = copy_of<PyGetSetDescrObject>(prototype, type, name);
    if (descriptor == nullptr) return nullptr;
    descriptor->d_getset = getset;
    return reinterpret_cast<PyObject*>(descriptor);
}

// Stores `value` (a new reference, taken over) under `name` (taken over),
// keeping an entry already there unless `replace`.
bool store_definition(PyObject* dict, PyObject* name, PyObject* value, bool replace) {
    bool stored = false;
    if (value != nullptr) {
        stored = replace ? PyDict_SetItem(dict, name, value) == 0
                         : PyDict_SetDefault(dict, name, value) != nullptr;
    }
    Py_XDECREF(value);
    Py_DECREF(name);
    return stored;
}

bool add_definitions(PyTypeObject* type, PyMethodDef* methods, PyGetSetDef* getsets) {
    PyObject* dict = type->tp_dict;
    for (PyMethodDef* method = methods; method != nullptr && method->ml_name != nullptr; ++method) {
        PyObject* name = interned_name(method->ml_name);
        if (name == nullptr) return false;
        const bool replace = (method->ml_flags & METH_COEXIST) != 0;
        if (!store_definition(dict, name, method_value(type, method, name), replace)) {
            return false;
        }
    }
    for (PyGetSetDef* getset = getsets; getset != nullptr && getset->name != nullptr; ++getset) {
        PyObject* name = interned_name(getset->name);
        if (name == nullptr) return false;
        if (!store_definition(dict, name, getset_value(type, getset, name), false)) return false;
    }
    return true;
}

bool is_reserved_name(const char* name) {
    if (name[0] != '_' || name[1] != '_') return false;
    return std::strcmp(name, "__doc__") == 0 || std::strcmp(name, "__hash__") == 0 ||
           std::strcmp(name, "__eq__") == 0;
}

// True when the type's definitions can be added after PyType_Ready.
bool definitions_can_follow(const PyTypeObject* type) {
    if (type->tp_members != nullptr && type->tp_members->name != nullptr) return false;
    for (const PyMethodDef* method = type->tp_methods; method != nullptr && method->ml_name != nullptr;
         ++method) {
        if (is_reserved_name(method->ml_name)) return false;
    }
    for (const PyGetSetDef* getset = type->tp_getset; getset != nullptr && getset->name != nullptr;
         ++getset) {
        if (is_reserved_name(getset->name)) return false;
    }
    return true;
}

// The entries PyType_Ready adds after the definitions: `__doc__`, and a
// `__hash__` of None when the type neither had nor inherited a hash.
// Taken out (new references, in dictionary order) so that the definitions
// go in before them.
bool take_trailing_entries(PyTypeObject* type, bool had_hash, std::vector<PyObject*>* taken) {
    PyObject* dict = type->tp_dict;
    PyObject* doc = interned_name("__doc__");
    PyObject* hash = interned_name("__hash__");
    bool done = doc != nullptr && hash != nullptr;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (done && PyDict_Next(dict, &position, &key, &value)) {
        if (key == doc || (key == hash && value == Py_None && !had_hash)) {
            Py_INCREF(key);
            Py_INCREF(value);
            taken->push_back(key);
            taken->push_back(value);
        }
    }
    for (std::size_t i = 0; done && i < taken->size(); i += 2) {
        done = PyDict_DelItem(dict, (*taken)[i]) == 0;
    }
    Py_XDECREF(doc);
    Py_XDECREF(hash);
    return done;
}

bool put_back(PyObject* dict, std::vector<PyObject*>& taken) {
    bool done = true;
    for (std::size_t i = 0; i < taken.size(); i += 2) {
        if (done) done = PyDict_SetItem(dict, taken[i], taken[i + 1]) == 0;
        Py_DECREF(taken[i]);
        Py_DECREF(taken[i + 1]);
    }
    taken.clear();
    return done;
}

}  // namespace

PyObject* interned_text(const char* text) {
    return interned_name(text);
}

int ready_type(PyTypeObject* type) {
    if ((type->tp_flags & Py_TPFLAGS_READY) != 0) return PyType_Ready(type);
    // A dictionary given with entries already is PyType_Ready's to fill.
    PyObject* const given = type->tp_dict;
    const bool filled = given != nullptr && (!PyDict_Check(given) || PyDict_Size(given) != 0);
    if (filled || !definitions_can_follow(type)) {
        if (type->tp_dict == nullptr) {
            type->tp_dict = _PyDict_NewPresized(expected_dict_size(type, kEntriesBesideDefinitions));
            if (type->tp_dict == nullptr) return -1;
        }
        return PyType_Ready(type);
    }
    // PyType_Ready readies a base first; done here, the base is readied
    // the same way and its slots are final when this type's are compared.
    PyTypeObject* base = type->tp_base;
    if (base != nullptr && (base->tp_flags & Py_TPFLAGS_READY) == 0 && ready_type(base) < 0) return -1;

    leave_inherited_slots(type);
    const bool had_hash = type->tp_hash != nullptr;
    const SlotShape shape = slot_shape(type);
    const LearnedShape* learned = shape.complete() ? find_shape(shape) : nullptr;
    const bool known = learned != nullptr && learned->usable;
    if (type->tp_dict == nullptr) {
        const Py_ssize_t beside =
            known ? static_cast<Py_ssize_t>(learned->entries.size()) + kEntriesBesideLearned
                  : kEntriesBesideDefinitions;
        type->tp_dict = _PyDict_NewPresized(expected_dict_size(type, beside));
        if (type->tp_dict == nullptr) return -1;
    }
    if (known && !add_learned_entries(type, *learned)) return -1;
    PyMethodDef* const methods = type->tp_methods;
    PyGetSetDef* const getsets = type->tp_getset;
    type->tp_methods = nullptr;
    type->tp_getset = nullptr;
    const int readied = PyType_Ready(type);
    type->tp_methods = methods;
    type->tp_getset = getsets;
    if (readied < 0) return readied;
    if (learned == nullptr && shape.complete()) learn_shape(type, shape, had_hash);
    if (methods == nullptr && getsets == nullptr) return 0;

    std::vector<PyObject*> trailing;
    const bool added =
        take_trailing_entries(type, had_hash, &trailing) && add_definitions(type, methods, getsets);
    const bool restored = put_back(type->tp_dict, trailing);
    PyType_Modified(type);
    return added && restored ? 0 : -1;
}

}  // namespace velmora
