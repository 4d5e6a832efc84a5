// velmora.brisken (with its submodule velmora.brisken.drawing2d): the .NET
// drawing types.
//
// Every capsule holds two words:
//   word 0, an "O&" converter  int (PyObject* object, void* target)
//           fills the target and returns 1, or returns 0 with an exception;
//   word 1, a builder          PyObject* (value)
//           returns a new object, or null with an exception.
//
// Value kinds, passed by address:
//   Color   8 bytes: uint32 ARGB (0xAARRGGBB) then uint32 reserved, written
//           as 0 and ignored when read (the int64 whose value is the ARGB);
//   PointF  16 bytes: double x then double y.
// Handle kinds (Font, Brush, Pen, Graphics, StringFormat, TextureBrush, and
// in drawing2d GraphicsPath and Matrix) pass an int64 .NET handle: the
// converter writes the object's handle (borrowed; None gives 0), the builder
// takes a handle over (0 gives None).  TextureBrush derives from Brush.
//
// The submodule is also entered in sys.modules, so that its capsules are
// found by their dotted names both by attribute lookup from the package and
// by import.
#include <cstdio>

#include "module_version.h"
#include "sibling_support.h"

namespace {

using namespace velmora_standin;

// Filled in by add_version_attributes in fill_modules. Static storage keeps the type valid for as
// long as an instance can exist.
PyTypeObject g_version_type;

// ---------------------------------------------------------------------------
// Color

struct ColorObject {
    // The object header must stay the first member: the casts between PyObject* and ColorObject*
    // in this section rely on it.
    PyObject_HEAD
    std::uint32_t argb;
};

struct ColorValue {
    std::uint32_t argb;
    // On a little-endian machine this is the high half of the int64. With 0 here, 0xFF0000FF reads
    // as 4278190335 and not as a negative number.
    std::uint32_t reserved;
};
static_assert(sizeof(ColorValue) == 8, "a colour value is 8 bytes");

PyTypeObject g_color_type;
// ready_types registers these two modes as "Color.0" and "Color.1", after the capsule words. The
// converter and the builder pass them to forced_failure on each call, so a change takes effect at
// once.
int g_color_convert_mode = FAIL_NONE;
int g_color_build_mode = FAIL_NONE;

// The constructor, from_argb and the capsule's builder all allocate here. A failed tp_alloc leaves
// its exception set, and the null is passed on to the caller.
PyObject* new_color(PyTypeObject* type, std::uint32_t argb) {
    PyObject* self = type->tp_alloc(type, 0);
    if (self != nullptr) {
        reinterpret_cast<ColorObject*>(self)->argb = argb;
    }
    return self;
}

PyObject* color_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"argb", nullptr};
    PyObject* value = nullptr;
    // "O!" with PyLong_Type demands an int, so a float raises TypeError instead of being
    // truncated.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!:Color", const_cast<char**>(keywords),
                                     &PyLong_Type, &value)) {
        return nullptr;
    }
    int overflow = 0;
    // An int too large for long long gives -1 with `overflow` set and no exception, so it reaches
    // the range check below and gets the same ValueError as 0x100000000.
    long long argb = PyLong_AsLongLongAndOverflow(value, &overflow);
    // -1 alone is no proof of failure, because Color(-1) yields it too. That call goes on to the
    // range check.
    if (argb == -1 && PyErr_Occurred()) {
        return nullptr;
    }
    if (overflow != 0 || argb < 0 || argb > 0xFFFFFFFFLL) {
        PyErr_SetString(PyExc_ValueError, "Color: argb must be in 0..0xFFFFFFFF");
        return nullptr;
    }
    return new_color(type, static_cast<std::uint32_t>(argb));
}

PyObject* color_from_argb(PyObject* cls, PyObject* args) {
    int a = 0, r = 0, g = 0, b = 0;
    if (!PyArg_ParseTuple(args, "iiii:from_argb", &a, &r, &g, &b)) {
        return nullptr;
    }
    // The parts are checked before they are packed: 256 would spill into the neighbouring part,
    // and a negative number would set every bit above its own.
    for (int part : {a, r, g, b}) {
        if (part < 0 || part > 255) {
            PyErr_SetString(PyExc_ValueError, "Color.from_argb: each part must be in 0..255");
            return nullptr;
        }
    }
    // The casts come before the shifts because 255 << 24 does not fit in a signed int. Parts 255,
    // 16, 32, 48 give 0xFF102030.
    auto argb = (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
                (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
    return new_color(reinterpret_cast<PyTypeObject*>(cls), argb);
}

// One getter serves a, r, g and b: the getset table's closure pointer carries the shift as a
// number and is never dereferenced. For 0xFF102030, `r` shifts by 16 to 0xFF10 and masks to 0x10.
PyObject* color_part(PyObject* self, void* shift) {
    std::uint32_t argb = reinterpret_cast<ColorObject*>(self)->argb;
    auto bits = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(shift));
    return PyLong_FromUnsignedLong((argb >> bits) & 0xFFu);
}

PyObject* color_argb(PyObject* self, void*) {
    return PyLong_FromUnsignedLong(reinterpret_cast<ColorObject*>(self)->argb);
}

PyObject* color_repr(PyObject* self) {
    // The longest text, such as Color(0xFF102030), takes 17 characters and a terminator.
    char text[32];
    std::snprintf(text, sizeof text, "Color(0x%08X)",
                  static_cast<unsigned>(reinterpret_cast<ColorObject*>(self)->argb));
    return PyUnicode_FromString(text);
}

// With a 64-bit Py_hash_t the result lies in 0..0xFFFFFFFF, so it cannot be -1, which Python
// reserves for a failed hash. Equal colours hash alike, as richcompare requires.
Py_hash_t color_hash(PyObject* self) {
    return static_cast<Py_hash_t>(reinterpret_cast<ColorObject*>(self)->argb);
}

PyObject* color_richcompare(PyObject* a, PyObject* b, int op) {
    // Colours have no order, so `<` between two of them ends in a TypeError. Comparing with
    // another type by == falls back to identity and gives False.
    if ((op != Py_EQ && op != Py_NE) || !PyObject_TypeCheck(a, &g_color_type) ||
        !PyObject_TypeCheck(b, &g_color_type)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    bool equal = reinterpret_cast<ColorObject*>(a)->argb == reinterpret_cast<ColorObject*>(b)->argb;
    return PyBool_FromLong(op == Py_EQ ? equal : !equal);
}

// The last field of each entry is the closure handed to the getter, here the shift for color_part.
// The null setters make the attributes read-only, which keeps a colour's hash stable while it is a
// dict key.
PyGetSetDef g_color_getset[] = {
    {const_cast<char*>("argb"), color_argb, nullptr, const_cast<char*>("0xAARRGGBB"), nullptr},
    {const_cast<char*>("a"), color_part, nullptr, const_cast<char*>("alpha, 0..255"),
     reinterpret_cast<void*>(std::uintptr_t{24})},
    {const_cast<char*>("r"), color_part, nullptr, const_cast<char*>("red, 0..255"),
     reinterpret_cast<void*>(std::uintptr_t{16})},
    {const_cast<char*>("g"), color_part, nullptr, const_cast<char*>("green, 0..255"),
     reinterpret_cast<void*>(std::uintptr_t{8})},
    {const_cast<char*>("b"), color_part, nullptr, const_cast<char*>("blue, 0..255"),
     reinterpret_cast<void*>(std::uintptr_t{0})},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef g_color_methods[] = {
    {"from_argb", color_from_argb, METH_VARARGS | METH_CLASS,
     "from_argb(a, r, g, b): the colour of four parts, each 0..255."},
    {nullptr, nullptr, 0, nullptr},
};

int ready_color_type() {
    PyTypeObject* type = &g_color_type;
    // A repeated module init must not blank a type that is already in use, since live objects
    // point to it.
    if (type->tp_flags & Py_TPFLAGS_READY) {
        return 0;
    }
    blank_static_type(type);
    type->tp_name = "velmora.brisken.Color";
    type->tp_basicsize = sizeof(ColorObject);
    // Without Py_TPFLAGS_BASETYPE Python code cannot subclass Color, so the type checks here
    // accept exactly this type.
    type->tp_flags = Py_TPFLAGS_DEFAULT;
    type->tp_doc = "Color(argb): a colour value, 0xAARRGGBB.";
    type->tp_new = color_new;
    type->tp_repr = color_repr;
    type->tp_hash = color_hash;
    type->tp_richcompare = color_richcompare;
    type->tp_getset = g_color_getset;
    type->tp_methods = g_color_methods;
    // PyType_Ready builds the type's dict from the slots and tables, so they all have to be set
    // before this call.
    return PyType_Ready(type);
}

// Word 0 of the Color capsule. Each failing path returns 0 with `target` untouched, and the value
// is written only after all the checks pass. Only the value is copied out, so the caller holds no
// reference to `object` afterwards.
int convert_color(PyObject* object, void* target) {
    if (object == nullptr) {
        return 1;  // a clean-up call: nothing was taken
    }
    if (forced_failure(g_color_convert_mode, "velmora.brisken.Color converter")) {
        return 0;
    }
    if (target == nullptr) {
        PyErr_SetString(PyExc_SystemError, "velmora.brisken.Color converter: null target");
        return 0;
    }
    if (!PyObject_TypeCheck(object, &g_color_type)) {
        PyErr_Format(PyExc_TypeError, "expected a velmora.brisken.Color object, got '%.100s'",
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    ColorValue value{reinterpret_cast<ColorObject*>(object)->argb, 0};
    // The target is an untyped address, and memcpy asks nothing of its alignment or declared type.
    std::memcpy(target, &value, sizeof value);
    return 1;
}

// Word 1 of the Color capsule. The value is copied during the call, so the caller's memory need
// not outlive it. The caller owns the returned reference.
PyObject* build_color(const void* address) {
    if (forced_failure(g_color_build_mode, "velmora.brisken.Color builder")) {
        return nullptr;
    }
    if (address == nullptr) {
        PyErr_SetString(PyExc_SystemError, "velmora.brisken.Color builder: null value address");
        return nullptr;
    }
    ColorValue value;
    std::memcpy(&value, address, sizeof value);
    // The reserved half is dropped, so whatever a caller left there cannot affect the colour.
    return new_color(&g_color_type, value.argb);
}

// ---------------------------------------------------------------------------
// PointF

struct PointFObject {
    PyObject_HEAD
    double x;
    double y;
};

struct PointFValue {
    double x;
    double y;
};
// Code on the other side of the capsule reads these bytes directly, so a change of size must stop
// the build.
static_assert(sizeof(PointFValue) == 16, "a point value is 16 bytes");

PyTypeObject g_pointf_type;
int g_pointf_convert_mode = FAIL_NONE;
int g_pointf_build_mode = FAIL_NONE;

PyObject* new_pointf(PyTypeObject* type, double x, double y) {
    PyObject* self = type->tp_alloc(type, 0);
    if (self != nullptr) {
        reinterpret_cast<PointFObject*>(self)->x = x;
        reinterpret_cast<PointFObject*>(self)->y = y;
    }
    return self;
}

PyObject* pointf_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"x", "y", nullptr};
    double x = 0.0, y = 0.0;
    // "d" also takes ints and objects with __float__. No range is checked, so infinities and NaN
    // are accepted.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "dd:PointF", const_cast<char**>(keywords), &x,
                                     &y)) {
        return nullptr;
    }
    return new_pointf(type, x, y);
}

PyObject* pointf_repr(PyObject* self) {
    auto* point = reinterpret_cast<PointFObject*>(self);
    // PyUnicode_FromFormat has no conversion for a C double, so both numbers become Python floats
    // first and %R prints their repr: PointF(1.5, 2.0).
    PyObject* x = PyFloat_FromDouble(point->x);
    PyObject* y = PyFloat_FromDouble(point->y);
    PyObject* result = nullptr;
    if (x != nullptr && y != nullptr) {
        result = PyUnicode_FromFormat("PointF(%R, %R)", x, y);
    }
    // Either float may be null if its allocation failed. `result` is then still null too, and the
    // exception stays set.
    Py_XDECREF(x);
    Py_XDECREF(y);
    return result;
}

Py_hash_t pointf_hash(PyObject* self) {
    auto* point = reinterpret_cast<PointFObject*>(self);
    // Hashing goes through a tuple of floats so that it agrees with ==: 0.0 and -0.0 compare
    // equal, and Python hashes them alike.
    PyObject* pair = Py_BuildValue("(dd)", point->x, point->y);
    if (pair == nullptr) {
        return -1;
    }
    Py_hash_t hash = PyObject_Hash(pair);
    Py_DECREF(pair);
    return hash;
}

PyObject* pointf_richcompare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || !PyObject_TypeCheck(a, &g_pointf_type) ||
        !PyObject_TypeCheck(b, &g_pointf_type)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    auto* p = reinterpret_cast<PointFObject*>(a);
    auto* q = reinterpret_cast<PointFObject*>(b);
    // This is plain floating-point equality without tolerance, so a point with a NaN coordinate is
    // not equal even to itself.
    bool equal = p->x == q->x && p->y == q->y;
    return PyBool_FromLong(op == Py_EQ ? equal : !equal);
}

// Python reads the doubles straight out of the object at these offsets. READONLY keeps the hash
// stable while a point is in a set or dict.
PyMemberDef g_pointf_members[] = {
    {const_cast<char*>("x"), T_DOUBLE, offsetof(PointFObject, x), READONLY, nullptr},
    {const_cast<char*>("y"), T_DOUBLE, offsetof(PointFObject, y), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

int ready_pointf_type() {
    PyTypeObject* type = &g_pointf_type;
    // The same guard as in ready_color_type: a second init leaves the live type alone.
    if (type->tp_flags & Py_TPFLAGS_READY) {
        return 0;
    }
    blank_static_type(type);
    type->tp_name = "velmora.brisken.PointF";
    type->tp_basicsize = sizeof(PointFObject);
    type->tp_flags = Py_TPFLAGS_DEFAULT;
    type->tp_doc = "PointF(x, y): a point value.";
    type->tp_new = pointf_new;
    type->tp_repr = pointf_repr;
    type->tp_hash = pointf_hash;
    type->tp_richcompare = pointf_richcompare;
    type->tp_members = g_pointf_members;
    return PyType_Ready(type);
}

// Word 0 of the PointF capsule, with the same order of checks as convert_color. `target` must have
// room for 16 bytes, and nothing is written to it on failure.
int convert_pointf(PyObject* object, void* target) {
    if (object == nullptr) {
        return 1;  // a clean-up call: nothing was taken
    }
    if (forced_failure(g_pointf_convert_mode, "velmora.brisken.PointF converter")) {
        return 0;
    }
    if (target == nullptr) {
        PyErr_SetString(PyExc_SystemError, "velmora.brisken.PointF converter: null target");
        return 0;
    }
    if (!PyObject_TypeCheck(object, &g_pointf_type)) {
        PyErr_Format(PyExc_TypeError, "expected a velmora.brisken.PointF object, got '%.100s'",
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    auto* point = reinterpret_cast<PointFObject*>(object);
    PointFValue value{point->x, point->y};
    std::memcpy(target, &value, sizeof value);
    return 1;
}

// Word 1 of the PointF capsule. It copies the 16 bytes before allocating, and returns a new
// reference or null with an exception set.
PyObject* build_pointf(const void* address) {
    if (forced_failure(g_pointf_build_mode, "velmora.brisken.PointF builder")) {
        return nullptr;
    }
    if (address == nullptr) {
        PyErr_SetString(PyExc_SystemError, "velmora.brisken.PointF builder: null value address");
        return nullptr;
    }
    PointFValue value;
    std::memcpy(&value, address, sizeof value);
    return new_pointf(&g_pointf_type, value.x, value.y);
}

// ---------------------------------------------------------------------------
// Handle kinds

enum Kind {
    // These values index g_kinds, so a new kind needs its table entry at the same position.
    // ready_types and fill_modules loop over them up to KIND_COUNT, which therefore has to stay
    // last.
    FONT,
    BRUSH,
    PEN,
    GRAPHICS,
    STRING_FORMAT,
    TEXTURE_BRUSH,
    GRAPHICS_PATH,
    MATRIX,
    KIND_COUNT
};

// Kept in the order of Kind. Each entry gives only the texts; the remaining members, `type` among
// them, start at their defaults, and ready_types completes them through ready_handle_kind.
HandleKind g_kinds[KIND_COUNT] = {
    {"Font", "velmora.brisken.Font", "Font(handle): a font; owns one .NET handle."},
    {"Brush", "velmora.brisken.Brush", "Brush(handle): a brush; owns one .NET handle."},
    {"Pen", "velmora.brisken.Pen", "Pen(handle): a pen; owns one .NET handle."},
    {"Graphics", "velmora.brisken.Graphics",
     "Graphics(handle): a drawing surface; owns one .NET handle."},
    {"StringFormat", "velmora.brisken.StringFormat",
     "StringFormat(handle): text layout settings; owns one .NET handle."},
    {"TextureBrush", "velmora.brisken.TextureBrush",
     "TextureBrush(handle): a brush filling with an image; owns one .NET handle."},
    {"GraphicsPath", "velmora.brisken.drawing2d.GraphicsPath",
     "GraphicsPath(handle): a path of lines and curves; owns one .NET handle."},
    {"Matrix", "velmora.brisken.drawing2d.Matrix",
     "Matrix(handle): an affine transform; owns one .NET handle."},
};

// A capsule word is a bare function pointer with no room for context, so the kind is fixed as a
// template argument. Each K gives a separate function with the plain "O&" signature.
template <int K>
int convert_kind(PyObject* object, void* target) {
    return convert_handle(g_kinds[K], object, target);
}

// Unlike the Color and PointF builders, which take an address, this one receives the handle itself
// by value.
template <int K>
PyObject* build_kind(std::int64_t handle) {
    return build_handle(g_kinds[K], handle);
}

// Font.from_family(family, em_size): a new font, made as the drawing module
// makes one: a new .NET object whose handle the font owns.  The stand-in's
// fonts measure nothing, so neither argument is kept.
PyObject* font_from_family(PyObject* cls, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"family", "em_size", nullptr};
    const char* family = nullptr;
    double em_size = 0.0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "sd:from_family", const_cast<char**>(keywords),
                                     &family, &em_size)) {
        return nullptr;
    }
    // Written as a negation so that NaN is rejected too: `em_size <= 0.0` would be false for it.
    if (!(em_size > 0.0)) {
        PyErr_SetString(PyExc_ValueError, "Font.from_family: em_size must be positive");
        return nullptr;
    }
    using NewObjectFn = std::int64_t (*)(const char*);
    // The runtime's function is looked up by name at each call, so this module has no link-time
    // dependency on it. If the symbol is not found, the handle stays 0 and the call ends in the
    // RuntimeError below.
    void* symbol = dlsym(RTLD_DEFAULT, "standin_new_object");
    std::int64_t handle = symbol != nullptr ? reinterpret_cast<NewObjectFn>(symbol)("System.Object") : 0;
    // Has to come before build_handle, which turns handle 0 into None instead of reporting a
    // failure.
    if (handle == 0) {
        PyErr_SetString(PyExc_RuntimeError, "Font.from_family: no .NET runtime to make the font");
        return nullptr;
    }
    // The font takes the new handle over. The object is of the Font type itself, whatever class
    // the method was called on.
    PyObject* font = build_handle(g_kinds[FONT], handle);
    (void)cls;
    return font;
}

// The cast by way of void (*)() avoids a compiler warning about mismatched function types.
// METH_KEYWORDS is what makes Python pass the third argument, so the flag and the signature must
// change together.
PyMethodDef g_font_methods[] = {
    {"from_family", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(font_from_family)),
     METH_VARARGS | METH_KEYWORDS | METH_CLASS,
     "from_family(family, em_size): a new font of the family and size."},
    {nullptr, nullptr, 0, nullptr},
};

// One static pair of words for each kind named in g_capsules. The capsules point at these arrays,
// so they have to live as long as the process.
template <int K>
void* g_kind_words[2] = {
    reinterpret_cast<void*>(&convert_kind<K>),
    reinterpret_cast<void*>(&build_kind<K>),
};

void* g_color_words[2] = {
    reinterpret_cast<void*>(&convert_color),
    reinterpret_cast<void*>(&build_color),
};

void* g_pointf_words[2] = {
    reinterpret_cast<void*>(&convert_pointf),
    reinterpret_cast<void*>(&build_pointf),
};

// `full_name` must be the module's dotted name followed by `attribute`, since PyCapsule_Import
// finds a capsule by that path and compares it with the stored name. `in_drawing2d` has to agree
// with the same path.
struct CapsuleEntry {
    bool in_drawing2d;
    const char* attribute;
    const char* full_name;
    void** words;
};

// The _C_APITV1_ names belong to the two value kinds, whose builders take an address; the _C_APIT_
// names belong to the handle kinds, whose builders take an int64.
const CapsuleEntry g_capsules[] = {
    {false, "_C_APITV1_Color", "velmora.brisken._C_APITV1_Color", g_color_words},
    {false, "_C_APIT_Font", "velmora.brisken._C_APIT_Font", g_kind_words<FONT>},
    {false, "_C_APIT_Brush", "velmora.brisken._C_APIT_Brush", g_kind_words<BRUSH>},
    {false, "_C_APIT_Pen", "velmora.brisken._C_APIT_Pen", g_kind_words<PEN>},
    {true, "_C_APIT_GraphicsPath", "velmora.brisken.drawing2d._C_APIT_GraphicsPath",
     g_kind_words<GRAPHICS_PATH>},
    {true, "_C_APIT_Matrix", "velmora.brisken.drawing2d._C_APIT_Matrix", g_kind_words<MATRIX>},
    {false, "_C_APITV1_PointF", "velmora.brisken._C_APITV1_PointF", g_pointf_words},
    {false, "_C_APIT_Graphics", "velmora.brisken._C_APIT_Graphics", g_kind_words<GRAPHICS>},
    {false, "_C_APIT_StringFormat", "velmora.brisken._C_APIT_StringFormat",
     g_kind_words<STRING_FORMAT>},
    {false, "_C_APIT_TextureBrush", "velmora.brisken._C_APIT_TextureBrush",
     g_kind_words<TEXTURE_BRUSH>},
};

// Runs before any module object is created and may run again on a later init: the value types and
// from_family are skipped once they are in place.
int ready_types() {
    register_fail_entry("Color.0", &g_color_convert_mode);
    register_fail_entry("Color.1", &g_color_build_mode);
    register_fail_entry("PointF.0", &g_pointf_convert_mode);
    register_fail_entry("PointF.1", &g_pointf_build_mode);
    if (ready_color_type() < 0 || ready_pointf_type() < 0) {
        return -1;
    }
    for (int k = 0; k < KIND_COUNT; ++k) {
        if (k == TEXTURE_BRUSH) {
            continue;  // after its base
        }
        // The last argument is true for Brush alone, the one kind that serves as a base here.
        if (ready_handle_kind(g_kinds[k], nullptr, k == BRUSH) < 0) {
            return -1;
        }
    }
    // Readied after the loop because it takes Brush's type object as its base, and that one has to
    // be ready first.
    if (ready_handle_kind(g_kinds[TEXTURE_BRUSH], &g_kinds[BRUSH].type, false) < 0) {
        return -1;
    }
    PyTypeObject* font = &g_kinds[FONT].type;
    // A non-null result means an earlier init already added the method. The reference is borrowed,
    // so there is nothing to release.
    if (PyDict_GetItemString(font->tp_dict, "from_family") != nullptr) {
        return 0;
    }
    // Font is already ready by now, and PyType_Ready is what would have read a method table, so
    // the class method is built by hand and put into the type's dict.
    PyObject* method = PyDescr_NewClassMethod(font, g_font_methods);
    int status = method != nullptr ? PyDict_SetItemString(font->tp_dict, "from_family", method) : -1;
    // PyDict_SetItemString takes its own reference, so ours is dropped whether or not it
    // succeeded. The X form covers a method that could not be made.
    Py_XDECREF(method);
    // Writing to tp_dict directly bypasses Python's method cache, which could otherwise go on
    // answering that Font has no from_family.
    PyType_Modified(font);
    return status;
}

// "velmora.brisken.drawing2d.Matrix" gives "Matrix". The result points into the kind's own string,
// so it must not be freed.
const char* short_type_name(const HandleKind& kind) {
    const char* dot = std::strrchr(kind.type_name, '.');
    return dot != nullptr ? dot + 1 : kind.type_name;
}

PyMethodDef g_methods[] = {
    VELMORA_STANDIN_FAIL_METHODS,
    VELMORA_STANDIN_RELEASED_METHOD,
    {nullptr, nullptr, 0, nullptr},
};

// A size of -1 tells Python that the module keeps its state in globals, here the static types and
// failure modes, and so does not support sub-interpreters.
PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "velmora.brisken",
    "Stand-in of the drawing types module.",
    -1,
    g_methods,
};

PyModuleDef g_drawing2d_module = {
    PyModuleDef_HEAD_INIT,
    "velmora.brisken.drawing2d",
    "Stand-in of the two-dimensional drawing types.",
    -1,
    nullptr,
};

// Fills both modules, stopping at the first failure with the exception set. It undoes nothing
// already added: the caller drops both modules, and their contents go with them.
int fill_modules(PyObject* module, PyObject* drawing2d) {
    if (add_version_attributes(module, &g_version_type, "velmora.brisken._ModuleVersionType",
                               "brisken") < 0 ||
        add_type(module, "Color", &g_color_type) < 0 ||
        add_type(module, "PointF", &g_pointf_type) < 0) {
        return -1;
    }
    for (int k = 0; k < KIND_COUNT; ++k) {
        // The two drawing2d kinds go to the submodule, matching the dotted names in g_kinds.
        PyObject* target = (k == GRAPHICS_PATH || k == MATRIX) ? drawing2d : module;
        if (add_type(target, short_type_name(g_kinds[k]), &g_kinds[k].type) < 0) {
            return -1;
        }
    }
    for (const CapsuleEntry& capsule : g_capsules) {
        if (add_capsule(capsule.in_drawing2d ? drawing2d : module, capsule.attribute,
                        capsule.full_name, capsule.words) < 0) {
            return -1;
        }
    }
    // PyModule_AddObject takes over a reference only when it succeeds. This extra one is for it to
    // take, and on failure it has to be given back here, while the caller keeps its own.
    Py_INCREF(drawing2d);
    if (PyModule_AddObject(module, "drawing2d", drawing2d) < 0) {
        Py_DECREF(drawing2d);
        return -1;
    }
    return 0;
}

}  // namespace

// Python finds this entry point by name, from the last part of the module's dotted name, so it
// needs C linkage and default visibility. The import check and the types come first, so a failure
// there leaves no module to release.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit_brisken() {
    if (check_import_allowed("brisken") < 0 || ready_types() < 0) {
        return nullptr;
    }
    PyObject* module = PyModule_Create(&g_module);
    if (module == nullptr) {
        return nullptr;
    }
    PyObject* drawing2d = PyModule_Create(&g_drawing2d_module);
    if (drawing2d == nullptr) {
        Py_DECREF(module);
        return nullptr;
    }
    int status = fill_modules(module, drawing2d);
    if (status == 0) {
        // Done only after both modules are filled, so a failed fill never leaves a partly filled
        // submodule in sys.modules. The dict takes its own reference.
        status = PyDict_SetItemString(PyImport_GetModuleDict(), "velmora.brisken.drawing2d",
                                      drawing2d);
    }
    // Drops the creation reference on both paths. After success the submodule lives on through the
    // package's attribute and sys.modules.
    Py_DECREF(drawing2d);
    if (status < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
