// Sibling modules: the version handshake and the capsule entries' filling.
#include "startup/handshake.h"

#include <cstring>

#include "host/errors.h"
#include "host/interned.h"
#include "host/siblings.h"
#include "runtime/version_type.h"

namespace velmora {

namespace {

// Appears in the message for a sibling that no longer supports the referenced version, as the
// module to update.
constexpr const char kImporterName[] = "velmora.terrik";
constexpr const char kVersionTypeSuffix[] = "_ModuleVersionType";

// An unchecked cast: the object must have passed is_family_version_object first, or the fields
// read through it are unrelated memory.
const ModuleVersionObject* as_version(PyObject* object) {
    return reinterpret_cast<const ModuleVersionObject*>(object);
}

// The length test must come first, since a text shorter than the suffix would make the subtraction
// wrap around. For "velmora.mirrant._ModuleVersionType", 34 characters, the 18 of the suffix are
// compared from offset 16.
bool ends_with(const char* text, const char* suffix) {
    const std::size_t text_length = std::strlen(text);
    const std::size_t suffix_length = std::strlen(suffix);
    return text_length >= suffix_length &&
           std::memcmp(text + text_length - suffix_length, suffix, suffix_length) == 0;
}

// Reads a version attribute.  Returns a new reference, or null with the
// handshake's ImportError pending: `missing_format` (two %s: the module name
// twice) replaces an AttributeError; any other error is chained under it.
PyObject* read_version_attribute(PyObject* module, PyObject* attribute, const char* module_name,
                                 const char* missing_format, const char* display_name) {
    PyObject* value = PyObject_GetAttr(module, attribute);
    if (value == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_ImportError, missing_format, module_name, module_name);
        } else {
            report_chained_error(PyExc_ImportError, missing_format, module_name, module_name);
        }
        return nullptr;
    }
    // Has to pass before any caller compares the value or prints its text, as both read the fields
    // directly.
    if (!is_family_version_object(value)) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The '%s' "
                     "attribute of the %s module found is not a module version object (it is a "
                     "'%.100s' object).",
                     module_name, display_name, module_name, Py_TYPE(value)->tp_name);
        Py_DECREF(value);
        return nullptr;
    }
    return value;
}

// Nothing checks Fn against the function stored in the word, so each use must name the signature
// that the sibling publishes at that index. Index 0 is read as a converter from Python, index 1 as
// a builder of Python objects.
template <class Fn>
Fn word(void* const* words, int index) {
    return reinterpret_cast<Fn>(words[index]);
}

// The word array of a capsule, or null with the capsule error pending.
void* const* take_capsule(const char* name) {
    // PyCapsule_Import imports only the first component, velmora, and reaches the rest through
    // attributes. The sibling must therefore have been imported already, which import_sibling sees
    // to. The name stored in the capsule must also equal the full dotted name.
    void* pointer = PyCapsule_Import(name, 1);
    if (pointer == nullptr) {
        report_capsule_import_error(name);
        return nullptr;
    }
    return static_cast<void* const*>(pointer);
}

// Takes from each capsule only the words that are used, so some types get just a builder or just a
// converter. The _C_APITV1_ capsules, Color and PointF, have builders of type ValueBuilderFn; the
// builders of the others take a handle. w is reused, so a capsule's words must be read before the
// next one is taken.
int take_brisken_capsules() {
    void* const* w = nullptr;
    if ((w = take_capsule("velmora.brisken._C_APITV1_Color")) == nullptr) return -1;
    color_from_py = word<SiblingConverterFn>(w, 0);
    color_to_py = word<ValueBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken._C_APIT_Font")) == nullptr) return -1;
    font_from_py = word<SiblingConverterFn>(w, 0);
    font_to_py = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken._C_APIT_Brush")) == nullptr) return -1;
    brush_to_py = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken._C_APIT_Pen")) == nullptr) return -1;
    pen_to_py = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken.drawing2d._C_APIT_GraphicsPath")) == nullptr) return -1;
    graphics_path_to_py = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken.drawing2d._C_APIT_Matrix")) == nullptr) return -1;
    matrix_to_py = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken._C_APITV1_PointF")) == nullptr) return -1;
    pointf_to_py = word<ValueBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken._C_APIT_Graphics")) == nullptr) return -1;
    graphics_from_py = word<SiblingConverterFn>(w, 0);
    if ((w = take_capsule("velmora.brisken._C_APIT_StringFormat")) == nullptr) return -1;
    string_format_to_py = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.brisken._C_APIT_TextureBrush")) == nullptr) return -1;
    texture_brush_from_py = word<SiblingConverterFn>(w, 0);
    texture_brush_to_py = word<HandleBuilderFn>(w, 1);
    return 0;
}

int take_mirrant_capsules() {
    void* const* w = nullptr;
    if ((w = take_capsule("velmora.mirrant._C_APIT_Object")) == nullptr) return -1;
    // Word 2 is the probe that answers 0 for a foreign object without raising, unlike the
    // converter at word 0.
    read_reflection_object = word<ReadReflectionObjectFn>(w, 2);
    if ((w = take_capsule("velmora.mirrant._C_APIT_Type")) == nullptr) return -1;
    wrap_reflection_type = word<HandleBuilderFn>(w, 1);
    if ((w = take_capsule("velmora.mirrant._C_APIT_Enum")) == nullptr) return -1;
    wrap_reflection_enum = word<HandleBuilderFn>(w, 1);
    return 0;
}

int take_fluvane_capsules() {
    void* const* w = nullptr;
    if ((w = take_capsule("velmora.fluvane._C_APIT_FileAccess")) == nullptr) return -1;
    file_access_from_py = word<SiblingConverterFn>(w, 0);
    return 0;
}

// Imports one sibling with the handshake, takes its capsules and drops the
// module reference (the interpreter's module table keeps the module alive).
int import_sibling(const char* name, int (*take_capsules)()) {
    // The version check comes before the capsules are touched, so no function pointer is taken
    // from a sibling whose version was refused.
    PyObject* module = import_with_version(kImporterName, name, kSiblingReferencedVersion);
    if (module == nullptr) {
        return -1;
    }
    const int result = take_capsules();
    Py_DECREF(module);
    return result;
}

}  // namespace

// Every test before the last looks only at the type. The text field may be read only once the size
// is known to match, since in a smaller object it could lie beyond the end.
bool is_family_version_object(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (type->tp_basicsize != static_cast<Py_ssize_t>(sizeof(ModuleVersionObject)) ||
        type->tp_itemsize != 0 || type->tp_base != &PyBaseObject_Type ||
        type->tp_dictoffset != 0 || type->tp_name == nullptr ||
        !ends_with(type->tp_name, kVersionTypeSuffix)) {
        return false;
    }
    // A class statement reaches this size only through __slots__, whose
    // slots are object pointers, not the four numbers.
    if ((type->tp_flags & Py_TPFLAGS_HEAPTYPE) != 0 && type->tp_dict != nullptr &&
        PyDict_GetItemString(type->tp_dict, "__slots__") != nullptr) {
        return false;
    }
    // A null or non-string text is refused here because the error messages later print it with %U,
    // which needs a str.
    PyObject* text = as_version(object)->text;
    return text != nullptr && PyUnicode_Check(text);
}

int compare_version(const ReferencedVersion& referenced, PyObject* version) {
    const ModuleVersionObject* found = as_version(version);
    const std::int32_t left[4] = {referenced.major, referenced.minor, referenced.patch,
                                  referenced.sub};
    const std::int32_t right[4] = {found->major, found->minor, found->patch, found->sub};
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i]) {
            return left[i] < right[i] ? -1 : 1;
        }
    }
    return 0;
}

PyObject* import_with_version(const char* importer_name, const char* module_name,
                              const ReferencedVersion& referenced) {
    // For a dotted name this returns the last module, such as velmora.mirrant, and not the velmora
    // package.
    PyObject* module = PyImport_ImportModule(module_name);
    if (module == nullptr) {
        report_chained_error(PyExc_ImportError,
                             "Unable to import module dependencies. Cannot import the %s module. "
                             "The module not found or errors occurred while initializing it.",
                             module_name);
        return nullptr;
    }

    PyObject* version = read_version_attribute(
        module, interned().VERSION, module_name,
        "Unable to import module dependencies. Cannot import the %s module. The %s module found "
        "does not have 'VERSION' attribute to check version compatibility.",
        "VERSION");
    if (version == nullptr) {
        Py_DECREF(module);
        return nullptr;
    }
    if (compare_version(referenced, version) > 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found has a version ('%U') that is lower than the referenced version "
                     "of that module ('%i.%i.%i.%i').",
                     module_name, module_name, as_version(version)->text, referenced.major,
                     referenced.minor, referenced.patch, referenced.sub);
        // Released only after the message is built, because the formatting reads the text owned by
        // this object.
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }

    PyObject* threshold = read_version_attribute(
        module, interned().BACKWARD_COMPATIBILITY_THRESHOLD, module_name,
        "Unable to import module dependencies. Cannot import the %s module. The %s module found "
        "does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute to check version "
        "compatibility.",
        "_BACKWARD_COMPATIBILITY_THRESHOLD");
    if (threshold == nullptr) {
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    if (compare_version(referenced, threshold) < 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The "
                     "installed version of the module ('%U') is not compatible with the referenced "
                     "vesion of the module ('%i.%i.%i.%i'). The installed version of the module is "
                     "not compatible with the module versions < '%U'. Update dendend module '%s' "
                     "to a latest version.",
                     module_name, as_version(version)->text, referenced.major, referenced.minor,
                     referenced.patch, referenced.sub, as_version(threshold)->text, importer_name);
        Py_DECREF(threshold);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    // Only the numbers were needed, so both version objects go, and the reference to the module
    // passes to the caller.
    Py_DECREF(threshold);
    Py_DECREF(version);
    return module;
}

// Has to run while the exception from PyCapsule_Import is still pending, so that the original
// cause stays attached.
void report_capsule_import_error(const char* capsule_name) {
    report_chained_error(PyExc_ImportError, "can't import capsule '%s'", capsule_name);
}

// Stops at the first failure: if velmora.mirrant is refused, velmora.fluvane is not imported here
// and file_access_from_py is left as it was.
int import_sibling_capsules() {
    if (import_sibling("velmora.brisken", take_brisken_capsules) < 0) return -1;
    if (import_sibling("velmora.mirrant", take_mirrant_capsules) < 0) return -1;
    if (import_sibling("velmora.fluvane", take_fluvane_capsules) < 0) return -1;
    return 0;
}

}  // namespace velmora
