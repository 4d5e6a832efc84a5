// The floor of the Point benchmark: the least a hand-written extension type
// can do to reach the stand-in delegates.  A tiny wrapper holding one handle,
// plain CPython C API, no framework.  Every delegate call is followed by the
// same PyErr_Occurred check the package makes, so the comparison is fair.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <ctime>

#include "point_delegates.h"

namespace {

// Point objects here are thin owners of one runtime handle. Module initialisation binds the
// delegate table first and only then readies the type, so the methods call through api() without
// testing its pointers. A handle lives from floor_point_new to floor_point_dealloc, and the
// methods in between only lend it to the delegates. Failure travels as a pending Python error, not
// as a return value, so a delegate's result counts only once that check has passed. _delegate_loop
// goes past the type and times the same table directly.
struct FloorPoint {
    PyObject_HEAD
    ClrHandle handle;
};

// Declared ahead of its definition because read_operand needs the type's address.
extern PyTypeObject FloorPointType;

const bench::PointDelegates& api() { return bench::point_delegates(); }

// Both arguments are converted before anything is allocated, so a bad argument leaves nothing to
// undo.
PyObject* floor_point_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if ((kwargs && PyDict_Size(kwargs) != 0) || PyTuple_GET_SIZE(args) != 2) {
        PyErr_SetString(PyExc_TypeError, "Point(x, y) takes two numbers");
        return nullptr;
    }
    const double x = PyFloat_AsDouble(PyTuple_GET_ITEM(args, 0));
    // -1.0 is both a valid coordinate and PyFloat_AsDouble's error value, so the pending error
    // decides: Point(-1, 2) passes this line, while Point("a", 2) stops here.
    if (x == -1.0 && PyErr_Occurred()) return nullptr;
    const double y = PyFloat_AsDouble(PyTuple_GET_ITEM(args, 1));
    if (y == -1.0 && PyErr_Occurred()) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    const ClrHandle handle = api().ctor(x, y);
    reinterpret_cast<FloorPoint*>(self)->handle = handle;
    if (PyErr_Occurred()) {
        Py_DECREF(self);  // releases a handle that came back all the same
        return nullptr;
    }
    return self;
}

void floor_point_dealloc(PyObject* self) {
    const ClrHandle handle = reinterpret_cast<FloorPoint*>(self)->handle;
    // Zero means there is no handle to release.
    if (handle != 0) {
        api().free_instance(handle);
        // A deallocator has no way to return an error, so it is reported and cleared here.
        if (PyErr_Occurred()) PyErr_WriteUnraisable(self);
    }
    Py_TYPE(self)->tp_free(self);
}

PyObject* floor_point_get_x(PyObject* self, void*) {
    const double value = api().get_x(reinterpret_cast<FloorPoint*>(self)->handle);
    if (PyErr_Occurred()) return nullptr;
    return PyFloat_FromDouble(value);
}

int floor_point_set_x(PyObject* self, PyObject* value, void*) {
    // Python calls the setter with a null value for "del point.x".
    if (!value) {
        PyErr_SetString(PyExc_AttributeError, "cannot delete x");
        return -1;
    }
    const double number = PyFloat_AsDouble(value);
    if (number == -1.0 && PyErr_Occurred()) return -1;
    api().set_x(reinterpret_cast<FloorPoint*>(self)->handle, number);
    return PyErr_Occurred() ? -1 : 0;
}

// The operand of equals and get_distance_to: another Point, as a reference
// handle.
bool read_operand(PyObject* other, HandleArg* out) {
    // This check must come before the cast below, which would otherwise read a handle out of an
    // unrelated object. On failure the operand stays unfilled, so callers must return at once.
    if (!PyObject_TypeCheck(other, &FloorPointType)) {
        PyErr_SetString(PyExc_TypeError, "a Point is required");
        return false;
    }
    out->kind = 0;
    // The handle is borrowed: the other Point still owns it, and the caller's reference keeps that
    // Point alive during the call.
    out->value = reinterpret_cast<FloorPoint*>(other)->handle;
    return true;
}

PyObject* floor_point_equals(PyObject* self, PyObject* other) {
    HandleArg operand;
    if (!read_operand(other, &operand)) return nullptr;
    const std::uint8_t equal = api().equals(reinterpret_cast<FloorPoint*>(self)->handle, &operand);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(equal);
}

PyObject* floor_point_get_distance_to(PyObject* self, PyObject* other) {
    HandleArg operand;
    if (!read_operand(other, &operand)) return nullptr;
    const double distance = api().distance_to(reinterpret_cast<FloorPoint*>(self)->handle, &operand);
    if (PyErr_Occurred()) return nullptr;
    return PyFloat_FromDouble(distance);
}

PyGetSetDef floor_point_getset[] = {
    {const_cast<char*>("x"), floor_point_get_x, floor_point_set_x, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef floor_point_methods[] = {
    {"equals", floor_point_equals, METH_O, nullptr},
    {"get_distance_to", floor_point_get_distance_to, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Only the header is set here; PyInit_point_floor fills in the other fields before PyType_Ready.
PyTypeObject FloorPointType = {PyVarObject_HEAD_INIT(nullptr, 0)};

// _delegate_loop(operation, count): seconds spent calling the bare delegate
// count times from C, no Python in between.  Shows what the stand-in itself
// costs per call.  Operations: "get", "set", "ctor" (with its FreeInstance),
// "equals", "distance".
template <class Body>
double seconds_of(Py_ssize_t count, Body body) {
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // A zero or negative count runs no body and yields just the time between the two clock
    // readings.
    for (Py_ssize_t i = 0; i < count; ++i) body();
    clock_gettime(CLOCK_MONOTONIC, &end);
    // The nanosecond difference may be negative and still adds up: from 1 s 900000000 ns to 3 s
    // 100000000 ns gives 2 - 0.8 = 1.2 seconds.
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// The two points are made and freed outside the timed section, and errors are looked at once after
// the loop, so neither cost enters the figure.
PyObject* delegate_loop(PyObject*, PyObject* args) {
    const char* operation = nullptr;
    Py_ssize_t count = 0;
    if (!PyArg_ParseTuple(args, "sn", &operation, &count)) return nullptr;
    const std::string op = operation;
    const bench::PointDelegates& d = api();
    const ClrHandle p = d.ctor(1.0, 2.0);
    const ClrHandle q = d.ctor(3.0, 4.0);
    const HandleArg other{0, q};
    // A volatile store has to be carried out, so the loops really consume each result.
    volatile double sink = 0.0;
    // Stays negative when no operation name matches, which the check after the loop turns into a
    // ValueError.
    double seconds = -1.0;
    if (op == "get") {
        seconds = seconds_of(count, [&] { sink = d.get_x(p); });
    } else if (op == "set") {
        seconds = seconds_of(count, [&] { d.set_x(p, 1.0); });
    } else if (op == "ctor") {
        seconds = seconds_of(count, [&] { d.free_instance(d.ctor(1.0, 2.0)); });
    } else if (op == "equals") {
        seconds = seconds_of(count, [&] { sink = d.equals(p, &other); });
    } else if (op == "distance") {
        seconds = seconds_of(count, [&] { sink = d.distance_to(p, &other); });
    }
    (void)sink;
    d.free_instance(p);
    d.free_instance(q);
    if (PyErr_Occurred()) return nullptr;
    if (seconds < 0) {
        PyErr_Format(PyExc_ValueError, "unknown operation %s", operation);
        return nullptr;
    }
    return PyFloat_FromDouble(seconds);
}

PyMethodDef module_methods[] = {
    {"_delegate_loop", delegate_loop, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef floor_module = {PyModuleDef_HEAD_INIT, "point_floor", nullptr, -1, module_methods};

}  // namespace

// Exported by hand: on older interpreters PyMODINIT_FUNC leaves it hidden.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit_point_floor() {
    const std::string failure = bench::bind_point_delegates();
    if (!failure.empty()) {
        PyErr_SetString(PyExc_ImportError, failure.c_str());
        return nullptr;
    }
    FloorPointType.tp_name = "point_floor.Point";
    FloorPointType.tp_basicsize = sizeof(FloorPoint);
    // Without Py_TPFLAGS_BASETYPE Python code cannot subclass Point, so the deallocator only ever
    // meets this static type and has no type reference to drop.
    FloorPointType.tp_flags = Py_TPFLAGS_DEFAULT;
    FloorPointType.tp_new = floor_point_new;
    FloorPointType.tp_dealloc = floor_point_dealloc;
    FloorPointType.tp_getset = floor_point_getset;
    FloorPointType.tp_methods = floor_point_methods;
    if (PyType_Ready(&FloorPointType) < 0) return nullptr;
    PyObject* module = PyModule_Create(&floor_module);
    if (!module) return nullptr;
    // PyModule_AddObject takes over a reference only when it succeeds, so the failure branch has
    // to drop this one itself.
    Py_INCREF(&FloorPointType);
    if (PyModule_AddObject(module, "Point", reinterpret_cast<PyObject*>(&FloorPointType)) < 0) {
        Py_DECREF(&FloorPointType);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
