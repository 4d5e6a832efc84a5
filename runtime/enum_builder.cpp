// Enumeration classes, their casting members and their value conversions.
#include "runtime/enum_builder.h"

#include <climits>
#include <cstring>
#include <iterator>

#include "host/errors.h"
#include "host/interned.h"
#include "runtime/descriptors.h"
#include "runtime/module_init.h"
#include "runtime/numbers.h"
#include "runtime/type_marks.h"

namespace velmora {

namespace {

// Each code goes both to the injected-failure check and to the error report, so a forced failure
// and a real one are reported alike.
constexpr int kCodeStatic = -1020;
constexpr int kCodeCastable = -1021;

// The tuple of (name, value) pairs, in declared order.
PyObject* member_value(const EnumMember& member, EnumWidth width) {
    // The stored 64-bit value is narrowed to long, which holds the int32 range on every platform.
    // The unsigned widths take the other call: 4294967295 would turn into -1 through a signed long
    // of 32 bits.
    if (width == EnumWidth::int32) return PyLong_FromLong(static_cast<long>(member.value));
    return PyLong_FromUnsignedLong(static_cast<unsigned long>(member.value));
}

// On failure the half-filled outer tuple is simply released; its unset places are null, which
// tuple deallocation accepts.
PyObject* member_pairs(std::span<const EnumMember> members, EnumWidth width) {
    PyObject* pairs = PyTuple_New(static_cast<Py_ssize_t>(members.size()));
    if (pairs == nullptr) return nullptr;
    Py_ssize_t index = 0;
    for (const EnumMember& member : members) {
        PyObject* pair = PyTuple_New(2);
        PyObject* name = PyUnicode_FromString(member.name);
        PyObject* value = member_value(member, width);
        // The three objects are checked together, so whichever of them were made must be released
        // here along with the outer tuple.
        if (pair == nullptr || name == nullptr || value == nullptr) {
            Py_XDECREF(pair);
            Py_XDECREF(name);
            Py_XDECREF(value);
            Py_DECREF(pairs);
            return nullptr;
        }
        // PyTuple_SET_ITEM takes over the reference it is given; releasing name, value or pair
        // after these lines would free objects the tuples still hold.
        PyTuple_SET_ITEM(pair, 0, name);
        PyTuple_SET_ITEM(pair, 1, value);
        PyTuple_SET_ITEM(pairs, index++, pair);
    }
    return pairs;
}

// factory(name, pairs, module=module_name).
PyObject* call_factory(PyObject* factory, const EnumDescription& description,
                       const char* module_name) {
    PyObject* pairs = member_pairs(description.members, description.width);
    if (pairs == nullptr) return nullptr;
    // The "N" unit hands the reference to `pairs` over to the argument tuple, while "s" makes a
    // new str; hence `pairs` is not released separately below.
    PyObject* args = Py_BuildValue("(sN)", description.name, pairs);
    if (args == nullptr) return nullptr;
    PyObject* kwargs = Py_BuildValue("{ss}", "module", module_name);
    if (kwargs == nullptr) {
        Py_DECREF(args);
        return nullptr;
    }
    PyObject* cls = PyObject_Call(factory, args, kwargs);
    Py_DECREF(kwargs);
    Py_DECREF(args);
    return cls;
}

// The key a casting member is stored under (a new reference, or null with
// the error pending): every enumeration stores the same eight names in the
// same order, so the interned key of each place is made once and kept; a
// name that differs from its place's is interned afresh.
PyObject* member_key(std::size_t place, const char* name) {
    // The cached keys are strong references that are not given back. The first name seen at a
    // place fills it, and places from 8 on go straight to fresh interning.
    static PyObject* keys[8] = {};
    if (place < std::size(keys)) {
        PyObject*& key = keys[place];
        if (key == nullptr) key = PyUnicode_InternFromString(name);
        if (key == nullptr) return nullptr;
        // The text is compared because a table may order its names differently. A key whose text
        // cannot be read also falls through, after its error is cleared, to interning the name
        // afresh.
        const char* text = PyUnicode_AsUTF8(key);
        if (text != nullptr && std::strcmp(text, name) == 0) {
            Py_INCREF(key);
            return key;
        }
        PyErr_Clear();
    }
    return PyUnicode_InternFromString(name);
}

// Makes one descriptor from a method table entry and writes it under its name into the class
// dictionary. False means an error is pending; the caller then drops the whole class.
bool store_casting_member(PyTypeObject* type, PyMethodDef* definition, std::size_t place,
                          const char* module_name) {
    PyObject* descriptor = (definition->ml_flags & METH_STATIC) != 0
                               ? new_static_method_descr(type, definition)
                               : new_instance_method_descr(type, definition);
    if (descriptor == nullptr) return false;
    // An injected failure leaves the key null, which makes `stored` -1 and so runs the same
    // cleanup and report as a real dictionary error.
    const bool injected = injected_module_step_failure(module_name, kCodeStatic, definition->ml_name);
    PyObject* key = injected ? nullptr : member_key(place, definition->ml_name);
    const int stored = key != nullptr ? PyDict_SetItem(type->tp_dict, key, descriptor) : -1;
    Py_XDECREF(key);
    Py_DECREF(descriptor);
    if (stored < 0) {
        report_type_init_error_pair(kCodeStatic, type->tp_name, definition->ml_name);
        return false;
    }
    // The write went to tp_dict directly, past the type's own attribute setting, so the
    // interpreter's attribute cache must be told; otherwise a lookup could still give the earlier
    // answer.
    PyType_Modified(type);
    return true;
}

// The new class is stored before the old one is released, since that release can run Python code
// that reaches the slot. Taking the new reference first also keeps storing the same class again
// harmless.
void set_slot(EnumClassSlot& slot, PyObject* cls) {
    Py_XINCREF(cls);
    PyObject* old = slot.cls;
    slot.cls = cls;
    Py_XDECREF(old);
}

}  // namespace

PyObject* build_enum(const EnumDescription& description, const char* module_name) {
    EnumClassSlot& slot = *description.slot;
    // Emptied before anything can fail, and filled only after the last casting member is stored,
    // so a half-built class is never reachable through the slot.
    set_slot(slot, nullptr);
    PyObject* factory_name = description.kind == EnumKind::int_flag ? interned().IntFlag
                                                                     : interned().IntEnum;
    if (factory_name == nullptr) {
        PyErr_SetString(PyExc_SystemError, "the enumeration factory names are not interned");
        return nullptr;
    }
    PyObject* factory = import_attribute("enum", factory_name);
    if (factory == nullptr) return nullptr;
    PyObject* cls = call_factory(factory, description, module_name);
    Py_DECREF(factory);
    if (cls == nullptr) return nullptr;
    // A Python factory can return whatever it likes; the cast to PyTypeObject below is valid only
    // after this test.
    if (!PyType_Check(cls)) {
        PyErr_Format(PyExc_TypeError, "the enumeration factory made no class for %s",
                     description.name);
        Py_DECREF(cls);
        return nullptr;
    }
    auto* type = reinterpret_cast<PyTypeObject*>(cls);
    if (injected_module_step_failure(module_name, kCodeCastable, type->tp_name) ||
        !set_castable_marker(type, Py_Ellipsis)) {
        report_type_init_error(kCodeCastable, type->tp_name);
        Py_DECREF(cls);
        return nullptr;
    }
    if (description.casting_methods != nullptr) {
        std::size_t place = 0;
        for (PyMethodDef* definition = description.casting_methods; definition->ml_name != nullptr;
             ++definition, ++place) {
            if (!store_casting_member(type, definition, place, module_name)) {
                Py_DECREF(cls);
                return nullptr;
            }
        }
    }
    // The slot takes a reference of its own here, and the one from the factory call goes to the
    // caller.
    set_slot(slot, cls);
    return cls;
}

// The slot is tested on each call, so a conversion before build_enum has succeeded, or after a
// failed rebuild, raises SystemError instead of calling a null class.
template <class V>
PyObject* enum_wrap(const EnumClassSlot& slot, const char* name, V value) {
    if (slot.cls == nullptr) {
        PyErr_Format(PyExc_SystemError, "the enumeration %s is not built", name);
        return nullptr;
    }
    PyObject* number = enum_value_to_py(value);
    if (number == nullptr) return nullptr;
    PyObject* member = PyObject_CallFunctionObjArgs(slot.cls, number, nullptr);
    Py_DECREF(number);
    return member;
}

// The template body is visible only in this source file, so other sources can link just these
// three value types; a further width needs its own line here.
template PyObject* enum_wrap<std::int32_t>(const EnumClassSlot&, const char*, std::int32_t);
template PyObject* enum_wrap<std::uint32_t>(const EnumClassSlot&, const char*, std::uint32_t);
template PyObject* enum_wrap<std::uint8_t>(const EnumClassSlot&, const char*, std::uint8_t);

int enum_from_py(const EnumClassSlot& slot, const char* name, PyObject* object, std::int32_t* out) {
    if (slot.cls == nullptr) {
        PyErr_Format(PyExc_SystemError, "the enumeration %s is not built", name);
        return 0;
    }
    // Members of an IntEnum are ints, but a plain int is no instance of the class, so this one
    // test refuses 1 and True while accepting the member whose value is 1.
    if (!PyObject_TypeCheck(object, reinterpret_cast<PyTypeObject*>(slot.cls))) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name,
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    // Out of range as a plain int32 argument is: the interpreter's error.
    return read_signed32(object, out) ? 1 : 0;
}

}  // namespace velmora
