// What the stand-in sibling modules share besides their version objects:
//
//  - the environment switches read at module init (refused imports, capsules
//    left out);
//  - the forced failures of converters and builders that tests switch on
//    with the module function _standin_fail(entry, mode);
//  - the release of .NET handles that the modules' objects own, through the
//    stand-in runtime's standin_free_handle when that runtime is loaded;
//  - the objects that hold one .NET handle (fonts, pens, reflection objects,
//    ...), with their "O&" converters and their builders.
//
// Each module is one translation unit built into its own shared object with
// hidden symbols, so the state below is per module.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "module_version.h"

namespace velmora_standin {

// ---------------------------------------------------------------------------
// Environment

// True when the comma-separated list in the variable holds `item` (blanks
// around the items are ignored).
inline bool env_list_contains(const char* variable, const char* item) {
    const char* list = std::getenv(variable);
    if (list == nullptr) {
        return false;
    }
    const std::size_t item_length = std::strlen(item);
    const char* p = list;
    while (true) {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        const char* end = p;
        while (*end != '\0' && *end != ',') {
            ++end;
        }
        const char* last = end;
        while (last > p && (last[-1] == ' ' || last[-1] == '\t')) {
            --last;
        }
        if (static_cast<std::size_t>(last - p) == item_length &&
            std::strncmp(p, item, item_length) == 0) {
            return true;
        }
        if (*end == '\0') {
            return false;
        }
        p = end + 1;
    }
}

// -1 with ImportError when VELMORA_STANDIN_FAIL_IMPORT names this module.
inline int check_import_allowed(const char* short_name) {
    if (env_list_contains("VELMORA_STANDIN_FAIL_IMPORT", short_name)) {
        PyErr_Format(PyExc_ImportError,
                     "velmora.%s refused to initialise (listed in VELMORA_STANDIN_FAIL_IMPORT)",
                     short_name);
        return -1;
    }
    return 0;
}

// Adds a capsule holding `words` under `attribute`, named `full_name` (the
// dotted path it is imported by), unless VELMORA_STANDIN_NO_CAPSULE lists
// that name.  Both strings must be literals: the capsule keeps the name.
inline int add_capsule(PyObject* module, const char* attribute, const char* full_name,
                       void** words) {
    if (env_list_contains("VELMORA_STANDIN_NO_CAPSULE", full_name)) {
        return 0;
    }
    PyObject* capsule = PyCapsule_New(static_cast<void*>(words), full_name, nullptr);
    if (capsule == nullptr) {
        return -1;
    }
    if (PyModule_AddObject(module, attribute, capsule) < 0) {
        Py_DECREF(capsule);
        return -1;
    }
    return 0;
}

inline int add_type(PyObject* module, const char* attribute, PyTypeObject* type) {
    Py_INCREF(type);
    if (PyModule_AddObject(module, attribute, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Forced failures
//
// Every converter and builder has an entry "<Kind>.<word>" (e.g. "Color.0",
// "Font.1").  Its mode: normal, "refuse" (fails with TypeError), "error"
// (fails with RuntimeError) or "bare" (fails with an OSError left as its
// unnormalised argument tuple).  A converter fails by returning 0, a builder by
// returning null; either way with the exception set.

enum FailMode : int { FAIL_NONE = 0, FAIL_REFUSE = 1, FAIL_ERROR = 2, FAIL_BARE = 3 };

struct FailEntry {
    std::string name;
    int* mode;
};

inline std::vector<FailEntry>& fail_entries() {
    static std::vector<FailEntry> entries;
    return entries;
}

inline void register_fail_entry(std::string name, int* mode) {
    *mode = FAIL_NONE;
    for (FailEntry& entry : fail_entries()) {
        if (entry.name == name) {
            entry.mode = mode;
            return;
        }
    }
    fail_entries().push_back(FailEntry{std::move(name), mode});
}

// Raises the forced failure of `entry` (a label such as "velmora.brisken
// Font builder") when its mode asks for one; returns true then.
inline bool forced_failure(int mode, const char* what) {
    if (mode == FAIL_REFUSE) {
        PyErr_Format(PyExc_TypeError, "%s refused the value (forced by _standin_fail)", what);
        return true;
    }
    if (mode == FAIL_ERROR) {
        PyErr_Format(PyExc_RuntimeError, "%s failed (forced by _standin_fail)", what);
        return true;
    }
    if (mode == FAIL_BARE) {
        // An OSError set as its bare argument tuple, left unnormalised (as
        // C code may leave an error before 3.12): its text is only right
        // once the error is normalised.
        PyObject* text = PyUnicode_FromFormat("%s failed (forced by _standin_fail)", what);
        PyObject* value = text != nullptr ? Py_BuildValue("(iN)", 5, text) : nullptr;
        if (value != nullptr) {
            PyErr_SetObject(PyExc_OSError, value);
            Py_DECREF(value);
        }
        return true;
    }
    return false;
}

// _standin_fail(entry, mode=None)
inline PyObject* standin_fail(PyObject*, PyObject* args) {
    const char* name = nullptr;
    const char* mode_text = nullptr;
    if (!PyArg_ParseTuple(args, "s|z:_standin_fail", &name, &mode_text)) {
        return nullptr;
    }
    int mode = FAIL_NONE;
    if (mode_text == nullptr) {
        mode = FAIL_NONE;
    } else if (std::strcmp(mode_text, "refuse") == 0) {
        mode = FAIL_REFUSE;
    } else if (std::strcmp(mode_text, "error") == 0) {
        mode = FAIL_ERROR;
    } else if (std::strcmp(mode_text, "bare") == 0) {
        mode = FAIL_BARE;
    } else {
        PyErr_Format(PyExc_ValueError,
                     "_standin_fail: mode must be None, 'refuse', 'error' or 'bare', not '%s'",
                     mode_text);
        return nullptr;
    }
    for (FailEntry& entry : fail_entries()) {
        if (entry.name == name) {
            *entry.mode = mode;
            Py_RETURN_NONE;
        }
    }
    std::string known;
    for (const FailEntry& entry : fail_entries()) {
        known += known.empty() ? "" : ", ";
        known += entry.name;
    }
    PyErr_Format(PyExc_ValueError, "_standin_fail: unknown entry '%s' (known: %s)", name,
                 known.c_str());
    return nullptr;
}

// _standin_fail_clear(): every entry back to normal.
inline PyObject* standin_fail_clear(PyObject*, PyObject*) {
    for (FailEntry& entry : fail_entries()) {
        *entry.mode = FAIL_NONE;
    }
    Py_RETURN_NONE;
}

#define VELMORA_STANDIN_FAIL_METHODS                                                         \
    {"_standin_fail", velmora_standin::standin_fail, METH_VARARGS,                           \
     "_standin_fail(entry, mode=None): makes a converter ('<Kind>.0') or builder\n"          \
     "('<Kind>.1') refuse ('refuse', TypeError) or fail ('error', RuntimeError;\n"         \
     "'bare', an unnormalised OSError);\n"                                                  \
     "None restores it."},                                                                  \
    {"_standin_fail_clear", velmora_standin::standin_fail_clear, METH_NOARGS,                \
     "_standin_fail_clear(): every converter and builder back to normal."}

// ---------------------------------------------------------------------------
// Handle release

// The handles released by this module since the last _standin_released()
// call, oldest first, in a ring of fixed size: recording never allocates
// (it runs in deallocators), and the oldest entries give way when the ring
// is not read.
struct ReleaseRing {
    static constexpr std::size_t capacity = 4096;
    std::int64_t handles[capacity];
    std::size_t first;
    std::size_t count;
};

inline ReleaseRing& released_handles() {
    static ReleaseRing ring;
    return ring;
}

using FreeHandleFn = void (*)(std::int64_t);

// Gives a handle back to the stand-in runtime, looked up at each release
// (the runtime may be loaded after this module).  Without the runtime the
// handle is only recorded.
inline void release_handle(std::int64_t handle) {
    if (handle == 0) {
        return;
    }
    ReleaseRing& ring = released_handles();
    if (ring.count == ReleaseRing::capacity) {
        ring.first = (ring.first + 1) % ReleaseRing::capacity;
        --ring.count;
    }
    ring.handles[(ring.first + ring.count) % ReleaseRing::capacity] = handle;
    ++ring.count;
    void* symbol = dlsym(RTLD_DEFAULT, "standin_free_handle");
    if (symbol != nullptr) {
        reinterpret_cast<FreeHandleFn>(symbol)(handle);
    }
}

// _standin_released(): the list of handles released since the last call.
inline PyObject* standin_released(PyObject*, PyObject*) {
    ReleaseRing& ring = released_handles();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(ring.count));
    if (list == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < ring.count; ++i) {
        PyObject* item =
            PyLong_FromLongLong(ring.handles[(ring.first + i) % ReleaseRing::capacity]);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    ring.first = 0;
    ring.count = 0;
    return list;
}

#define VELMORA_STANDIN_RELEASED_METHOD                                                     \
    {"_standin_released", velmora_standin::standin_released, METH_NOARGS,                   \
     "_standin_released(): the handles this module released since the last call."}

// ---------------------------------------------------------------------------
// Objects holding one .NET handle

struct HandleObject {
    PyObject_HEAD
    std::int64_t handle;  // owned; 0 for none
};

// One kind of handle object: its type, the capsule that carries its
// converter (word 0) and builder (word 1), and their forced failures.
struct HandleKind {
    const char* label;      // "Font": messages and failure entries
    const char* type_name;  // "velmora.brisken.Font"
    const char* doc;
    PyTypeObject type;
    std::string converter_what;
    std::string builder_what;
    int converter_mode;
    int builder_mode;
};

inline void handle_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<HandleObject*>(self);
    std::int64_t handle = object->handle;
    object->handle = 0;
    release_handle(handle);
    Py_TYPE(self)->tp_free(self);
}

// Type(handle): an object that takes the handle over.
inline PyObject* handle_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"handle", nullptr};
    long long handle = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "L", const_cast<char**>(keywords), &handle)) {
        return nullptr;
    }
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) {
        return nullptr;
    }
    reinterpret_cast<HandleObject*>(self)->handle = handle;
    return self;
}

inline PyObject* handle_repr(PyObject* self) {
    return PyUnicode_FromFormat("<%s handle=%lld>", Py_TYPE(self)->tp_name,
                                static_cast<long long>(reinterpret_cast<HandleObject*>(self)->handle));
}

inline PyMemberDef* handle_members() {
    static PyMemberDef members[] = {
        {const_cast<char*>("handle"), T_LONGLONG, offsetof(HandleObject, handle), READONLY,
         const_cast<char*>("the .NET object handle this object owns (0 for none)")},
        {nullptr, 0, 0, 0, nullptr},
    };
    return members;
}

// Readies the type of a kind and registers its failure entries.  `base` is
// null or the type of the kind it derives from; `subclassable` lets other
// kinds (and Python classes) derive from it.
inline int ready_handle_kind(HandleKind& kind, PyTypeObject* base, bool subclassable) {
    kind.converter_what = std::string(kind.type_name) + " converter";
    kind.builder_what = std::string(kind.type_name) + " builder";
    register_fail_entry(std::string(kind.label) + ".0", &kind.converter_mode);
    register_fail_entry(std::string(kind.label) + ".1", &kind.builder_mode);
    PyTypeObject* type = &kind.type;
    if (type->tp_flags & Py_TPFLAGS_READY) {
        return 0;
    }
    blank_static_type(type);
    type->tp_name = kind.type_name;
    type->tp_basicsize = sizeof(HandleObject);
    type->tp_flags = Py_TPFLAGS_DEFAULT | (subclassable ? Py_TPFLAGS_BASETYPE : 0);
    type->tp_doc = kind.doc;
    type->tp_dealloc = handle_dealloc;
    type->tp_repr = handle_repr;
    type->tp_members = base == nullptr ? handle_members() : nullptr;
    type->tp_new = handle_new;
    type->tp_base = base;
    return PyType_Ready(type);
}

// Word 0, an "O&" converter: an object of the kind (or of a kind derived
// from it) gives its handle, borrowed; None gives 0.
inline int convert_handle(HandleKind& kind, PyObject* object, void* target) {
    if (object == nullptr) {
        return 1;  // a clean-up call: nothing was taken
    }
    if (forced_failure(kind.converter_mode, kind.converter_what.c_str())) {
        return 0;
    }
    if (target == nullptr) {
        PyErr_Format(PyExc_SystemError, "%s: null target", kind.converter_what.c_str());
        return 0;
    }
    std::int64_t handle = 0;
    if (object == Py_None) {
        handle = 0;
    } else if (PyObject_TypeCheck(object, &kind.type)) {
        handle = reinterpret_cast<HandleObject*>(object)->handle;
    } else {
        PyErr_Format(PyExc_TypeError, "expected a %s object or None, got '%.100s'", kind.type_name,
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    std::memcpy(target, &handle, sizeof handle);
    return 1;
}

// Word 1, a builder: a new object that takes the handle over, None for 0.
// The handle is released when the object cannot be made, since the caller
// has handed it over either way.
inline PyObject* build_handle(HandleKind& kind, std::int64_t handle) {
    if (forced_failure(kind.builder_mode, kind.builder_what.c_str())) {
        release_handle(handle);
        return nullptr;
    }
    if (handle == 0) {
        Py_RETURN_NONE;
    }
    PyObject* self = kind.type.tp_alloc(&kind.type, 0);
    if (self == nullptr) {
        release_handle(handle);
        return nullptr;
    }
    reinterpret_cast<HandleObject*>(self)->handle = handle;
    return self;
}

}  // namespace velmora_standin
