// _ModuleVersionType: four int32 numbers and their dotted text, compared by
// the numbers only, hashed with FNV-1a, made only by the package start-up.
#include "runtime/version_type.h"

namespace velmora {

namespace {

ModuleVersionObject* as_version(PyObject* self) {
    return reinterpret_cast<ModuleVersionObject*>(self);
}

void version_dealloc(PyObject* self) {
    // Py_CLEAR accepts a null text, so an object that never got one is freed the same way.
    Py_CLEAR(as_version(self)->text);
    Py_TYPE(self)->tp_free(self);
}

// The text, or an empty str for an object whose text was never set (only a
// failed start-up could leave one behind; Python code cannot make one).
PyObject* version_text(PyObject* self) {
    PyObject* text = as_version(self)->text;
    if (text == nullptr) {
        return PyUnicode_FromString("");
    }
    Py_INCREF(text);
    return text;
}

PyObject* version_str(PyObject* self) {
    return version_text(self);
}

PyObject* version_repr(PyObject* self) {
    PyObject* text = version_text(self);
    if (text == nullptr) {
        return nullptr;
    }
    PyObject* result = PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name, text);
    Py_DECREF(text);
    return result;
}

Py_hash_t version_hash(PyObject* self) {
    const ModuleVersionObject* v = as_version(self);
    // The text is left out, as it is in order_of: two versions with equal numbers but different
    // texts compare equal and must therefore hash the same.
    return module_version_hash(v->major, v->minor, v->patch, v->sub);
}

int order_of(const ModuleVersionObject* a, const ModuleVersionObject* b) {
    const std::int32_t left[4] = {a->major, a->minor, a->patch, a->sub};
    const std::int32_t right[4] = {b->major, b->minor, b->patch, b->sub};
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i]) {
            return left[i] < right[i] ? -1 : 1;
        }
    }
    return 0;
}

PyObject* version_richcompare(PyObject* self, PyObject* other, int op) {
    // Both operands must be of exactly this type. NotImplemented lets Python try the other
    // operand, so == with a tuple normally ends as False and < raises TypeError.
    if (Py_TYPE(self) != &ModuleVersionType || Py_TYPE(other) != &ModuleVersionType) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    const int order = order_of(as_version(self), as_version(other));
    bool result = false;
    switch (op) {
        case Py_LT: result = order < 0; break;
        case Py_LE: result = order <= 0; break;
        case Py_EQ: result = order == 0; break;
        case Py_NE: result = order != 0; break;
        case Py_GT: result = order > 0; break;
        case Py_GE: result = order >= 0; break;
        default: Py_RETURN_NOTIMPLEMENTED;
    }
    return PyBool_FromLong(result ? 1 : 0);
}

PyObject* get_major(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->major); }
PyObject* get_minor(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->minor); }
PyObject* get_patch(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->patch); }
PyObject* get_sub(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->sub); }
PyObject* get_view(PyObject* self, void*) { return version_text(self); }

// The null setters make the attributes read-only from Python, and the all-null entry ends the
// table.
PyGetSetDef version_getset[] = {
    {const_cast<char*>("major"), get_major, nullptr, nullptr, nullptr},
    {const_cast<char*>("minor"), get_minor, nullptr, nullptr, nullptr},
    {const_cast<char*>("patch"), get_patch, nullptr, nullptr, nullptr},
    {const_cast<char*>("sub"), get_sub, nullptr, nullptr, nullptr},
    {const_cast<char*>("view"), get_view, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Builds the type object by value, with the slots not named here left zero. It is not usable until
// PyType_Ready, called in new_module_version, has filled in the base type and the inherited slots.
PyTypeObject make_module_version_type() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmora.terrik._ModuleVersionType";
    type.tp_basicsize = sizeof(ModuleVersionObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = version_dealloc;
    type.tp_repr = version_repr;
    type.tp_hash = version_hash;
    type.tp_str = version_str;
    type.tp_flags = Py_TPFLAGS_DEFAULT;  // not a base type, not collected
    type.tp_richcompare = version_richcompare;
    type.tp_getset = version_getset;
    // tp_new stays null: a static type over `object` without tp_new cannot
    // be called from Python.
    return type;
}

}  // namespace

PyTypeObject ModuleVersionType = make_module_version_type();

Py_hash_t module_version_hash(std::int32_t major, std::int32_t minor, std::int32_t patch,
                              std::int32_t sub) {
    const std::int32_t fields[4] = {major, minor, patch, sub};
    std::uint32_t hash = 2166136261u;
    for (std::int32_t field : fields) {
        // The unsigned copy gives negative fields defined shifts. Bytes are taken lowest first,
        // whatever the machine's byte order: 258 (0x102) feeds 2, 1, 0, 0.
        const std::uint32_t bits = static_cast<std::uint32_t>(field);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xFFu;
            // The product is meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
            hash *= 16777619u;
        }
    }
    const Py_hash_t result = static_cast<std::int32_t>(hash);
    // Python reserves -1 from tp_hash for an error, so a hash of 0xFFFFFFFF, which becomes -1 as
    // an int32, is returned as -2.
    return result == -1 ? -2 : result;
}

PyObject* new_module_version(std::int32_t major, std::int32_t minor, std::int32_t patch,
                             std::int32_t sub, const char* text) {
    // PyType_Ready returns at once for a type that is already ready, so this may run on every
    // call.
    if (PyType_Ready(&ModuleVersionType) < 0) {
        return nullptr;
    }
    // The text is made before the object, so a failure here leaves nothing half built. It is not
    // compared with the four numbers; keeping them in step is up to the caller.
    PyObject* text_object = PyUnicode_FromString(text);
    if (text_object == nullptr) {
        return nullptr;
    }
    // tp_alloc is called directly because the type has no tp_new. It returns zeroed memory, so
    // `text` is null until it is set below.
    PyObject* self = ModuleVersionType.tp_alloc(&ModuleVersionType, 0);
    if (self == nullptr) {
        Py_DECREF(text_object);
        return nullptr;
    }
    ModuleVersionObject* v = as_version(self);
    v->major = major;
    v->minor = minor;
    v->patch = patch;
    v->sub = sub;
    // The object takes over the reference to the text, and version_dealloc gives it back.
    v->text = text_object;
    return self;
}

}  // namespace velmora
