// The descriptor types and method objects, on an owner type of the test's
// own whose member functions record what they were called with.
#include <gtest/gtest.h>

#include "embedded_python.h"
#include "runtime/descriptors.h"

using namespace velmora;
using runtime_test::run;

namespace {

// Each function returns (name, self or None, argument(s)).
PyObject* record(const char* name, PyObject* self, PyObject* a, PyObject* b) {
    // The "O" format takes its own reference, so the arguments stay borrowed. A null pointer given
    // to "O" would make the call fail, so each one is swapped for None first. In the recorded
    // tuple a None can therefore mean either a null pointer or a real None.
    return Py_BuildValue("(sOOO)", name, self ? self : Py_None, a ? a : Py_None, b ? b : Py_None);
}
// The second argument is recorded rather than dropped, so a test can see what the caller passed
// for it: the None expected in the third slot stands for null.
PyObject* no_args(PyObject* self, PyObject* unused) { return record("no_args", self, unused, nullptr); }
PyObject* one_arg(PyObject* self, PyObject* arg) { return record("one_arg", self, arg, nullptr); }
PyObject* general(PyObject* self, PyObject* args, PyObject* kwargs) {
    return record("general", self, args, kwargs);
}
PyObject* static_general(PyObject* self, PyObject* args, PyObject* kwargs) {
    return record("static_general", self, args, kwargs);
}
PyObject* static_one(PyObject* self, PyObject* arg) { return record("static_one", self, arg, nullptr); }

PyMethodDef no_args_def = {"no_args", no_args, METH_NOARGS, "takes nothing"};
PyMethodDef one_arg_def = {"one_arg", one_arg, METH_O, ""};
// The function takes three arguments while PyCFunction takes two, so the cast goes through a plain
// function pointer. METH_KEYWORDS is what tells the caller to use the three-argument form; flags
// and signature must change together.
PyMethodDef general_def = {"general", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(general)),
                           METH_VARARGS | METH_KEYWORDS, nullptr};
// The method name is "general", as in general_def, but the function records "static_general". The
// first tuple item thus shows which of the two ran.
PyMethodDef static_general_def = {
    "general", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(static_general)),
    METH_VARARGS | METH_KEYWORDS | METH_STATIC, "static overloads"};
// This definition is registered twice, once through the static creator and once through the
// instance creator.
PyMethodDef static_one_def = {"static_one", static_one, METH_O | METH_STATIC, nullptr};

int getter_calls = 0;
// The start value 1 is neither null nor a real object and must not be dereferenced. A later check
// for null can then pass only if the getter has really run and stored it.
PyObject* last_getter_self = reinterpret_cast<PyObject*>(1);
// The closure is not an address here but the number itself: the pointer value 42 comes back as the
// Python int 42.
PyObject* field_get(PyObject* self, void* closure) {
    ++getter_calls;
    last_getter_self = self;
    return PyLong_FromLong(static_cast<long>(reinterpret_cast<std::intptr_t>(closure)));
}
PyGetSetDef field_def = {"answer", field_get, nullptr, "the answer", reinterpret_cast<void*>(42)};

// Instances are a bare PyObject, with no room for a __dict__ or weak references, so tests that
// need either use a Python subclass. Py_TPFLAGS_BASETYPE is what allows such a subclass.
PyTypeObject make_owner() {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "descrtest.Owner";
    type.tp_basicsize = sizeof(PyObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_new = PyType_GenericNew;
    return type;
}
PyTypeObject OwnerType = make_owner();

// Takes over the caller's reference to descr: the dict adds its own, and this one is dropped
// whether or not the insert worked. Null gives false, so a failed creator call can be passed
// straight in.
bool put(const char* name, PyObject* descr) {
    if (descr == nullptr) return false;
    const int result = PyDict_SetItemString(OwnerType.tp_dict, name, descr);
    Py_DECREF(descr);
    // Writing to tp_dict directly goes around the type's setattr, so the attribute cache has to be
    // invalidated by hand or a stale lookup could survive.
    PyType_Modified(&OwnerType);
    return result == 0;
}

class DescriptorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come first, because tp_dict, which put() writes to, is filled in by PyType_Ready.
        ASSERT_EQ(PyType_Ready(&OwnerType), 0);
        ASSERT_TRUE(put("answer", new_field_descr(&OwnerType, &field_def)));
        // The static definition goes first and the instance one second; swapping them would
        // reverse which function each kind of access reaches.
        ASSERT_TRUE(put("general", new_mix_method_descr(&OwnerType, &static_general_def, &general_def)));
        ASSERT_TRUE(put("no_args", new_instance_method_descr(&OwnerType, &no_args_def)));
        ASSERT_TRUE(put("one_arg", new_instance_method_descr(&OwnerType, &one_arg_def)));
        ASSERT_TRUE(put("static_one", new_static_method_descr(&OwnerType, &static_one_def)));
        // The definition carries METH_STATIC yet goes through the instance creator. The call test
        // expects the flag to win: Owner.static_as_instance(8) records None as self and 8 as the
        // argument.
        ASSERT_TRUE(put("static_as_instance", new_instance_method_descr(&OwnerType, &static_one_def)));
    }
    // Puts the raises() helper in front of the test code. It compares the whole message, not a
    // part of it, and its AssertionError sits in the else branch, so the except clause cannot
    // swallow it. An empty result means the code ran through.
    std::string owner_run(const std::string& code) {
        return run("def raises(text, f, *args, **kwargs):\n"
                   "    try:\n"
                   "        f(*args, **kwargs)\n"
                   "    except TypeError as e:\n"
                   "        assert str(e) == text, (str(e), text)\n"
                   "    else:\n"
                   "        raise AssertionError('no TypeError: ' + text)\n" + code,
                   {{"Owner", reinterpret_cast<PyObject*>(&OwnerType)}});
    }
};

TEST_F(DescriptorTest, StaticPropertyNeverSeesTheInstance) {
    // The counter is shared by the process, so it is zeroed to count only this test's reads.
    getter_calls = 0;
    const char* code = R"py(
o = Owner()
assert Owner.answer == 42 and o.answer == 42
d = Owner.__dict__["answer"]
assert type(d).__name__ == "_FieldDescrType" and type(d).__module__ == "velmora.terrik"
assert d.__doc__ == "the answer"
assert repr(d) == "<attribute 'answer' of 'descrtest.Owner' objects>", repr(d)
raises("descriptor 'answer' needs a type, not 'int', as arg 2", d.__get__, None, 5)
assert d.__get__(o) == 42
)py";
    EXPECT_EQ(owner_run(code), "");
    // The three calls are Owner.answer, o.answer and d.__get__(o). The __get__ with 5 as the type
    // must be refused before the getter is reached, or the count would be 4.
    EXPECT_EQ(getter_calls, 3);
    EXPECT_EQ(last_getter_self, nullptr);
}

TEST_F(DescriptorTest, MixedMethodDispatchesByAccess) {
    // Access through the type must reach the static function and access through an instance the
    // other one. A call without keywords is expected to pass null for kwargs, recorded as None. An
    // instance of a subclass must be accepted, an unrelated object refused.
    const char* code = R"py(
o = Owner()
name, self, args, kwargs = Owner.general(1, 2, k=3)
assert (name, self, args, kwargs) == ("static_general", None, (1, 2), {"k": 3}), (name, self, args, kwargs)
name, self, args, kwargs = o.general(4)
assert name == "general" and self is o and args == (4,) and kwargs is None, (name, self, args, kwargs)
d = Owner.__dict__["general"]
assert repr(d) == "<method 'general' of 'descrtest.Owner' objects>", repr(d)
assert d.__doc__ is None
assert Owner.general is Owner.general
class Other(object):
    pass
raises("descriptor 'general' for 'descrtest.Owner' objects doesn't apply to a 'Other' object",
       d.__get__, Other(), Other)
class Sub(Owner):
    pass
assert Sub().general()[0] == "general"
)py";
    EXPECT_EQ(owner_run(code), "");
}

TEST_F(DescriptorTest, CallFormsCheckTheirArguments) {
    // An unbound method takes self off the front before counting: unbound(o, 1) reports 1 given
    // and Owner.one_arg(o) reports 0. Owner.general(o, 1) differs, as the static function receives
    // o as an ordinary argument.
    const char* code = R"py(
o = Owner()
assert o.no_args() == ("no_args", o, None, None)
assert o.one_arg(7) == ("one_arg", o, 7, None)
raises("no_args() takes no arguments (1 given)", o.no_args, 1)
raises("no_args() takes no keyword arguments", o.no_args, x=1)
raises("one_arg() takes exactly one argument (0 given)", o.one_arg)
raises("one_arg() takes exactly one argument (2 given)", o.one_arg, 1, 2)
raises("one_arg() takes no keyword arguments", o.one_arg, 1, x=2)
unbound = Owner.no_args
assert unbound(o) == ("no_args", o, None, None)
raises("unbound method no_args() needs a 'self' argument", unbound)
raises("descriptor 'no_args' for 'descrtest.Owner' objects doesn't apply to a 'int' object", unbound, 5)
raises("no_args() takes no arguments (1 given)", unbound, o, 1)
assert Owner.one_arg(o, 3) == ("one_arg", o, 3, None)
raises("one_arg() takes exactly one argument (0 given)", Owner.one_arg, o)
assert Owner.general(o, 1) == ("static_general", None, (o, 1), None)
assert Owner.no_args.__doc__ == "takes nothing"
assert Owner.one_arg.__doc__ is None
assert Owner.static_one(9) == ("static_one", None, 9, None)
assert o.static_one(9) == ("static_one", None, 9, None)
assert Owner.static_as_instance(8) == ("static_one", None, 8, None)
)py";
    EXPECT_EQ(owner_run(code), "");
}

TEST_F(DescriptorTest, MethodObjectsCompareByObjectAndFunction) {
    // Each access to o.no_args makes a new object, so equality and hash must rest on the bound
    // object and the function, not on identity. A hash of -1 is reserved by the C API for errors.
    // The last assert relies on reference counting to destroy the object as soon as its last name
    // is gone.
    const char* code = R"py(
import weakref
o, p = Owner(), Owner()
a, b = o.no_args, o.no_args
assert a is not b and a == b and not (a != b) and hash(a) == hash(b)
assert o.no_args != p.no_args
assert o.no_args != o.one_arg
assert Owner.no_args == Owner.no_args and hash(Owner.no_args) == hash(Owner.no_args)
assert Owner.no_args != o.no_args
assert a.__eq__(5) is NotImplemented
assert hash(a) != -1
r = weakref.ref(a)
assert r() is a
assert repr(a) == "<extension method no_args of descrtest.Owner object at 0x%x>" % id(o) or \
       repr(a).startswith("<extension method no_args of descrtest.Owner object at "), repr(a)
assert repr(Owner.no_args) == "<extension method no_args of descrtest.Owner objects>", repr(Owner.no_args)
del a
b = None
assert r() is None
)py";
    EXPECT_EQ(owner_run(code), "");
}

TEST_F(DescriptorTest, BoundObjectsAreHeldAndReleased) {
    // Storing m on o closes a cycle, o to its __dict__ to m and back to o, which reference counts
    // alone cannot free. The final assert holds only if the collector can follow the method
    // object's reference to o. Sub supplies the __dict__ and weak reference support this needs.
    const char* code = R"py(
import gc, weakref
class Sub(Owner):
    pass
o = Sub()
r = weakref.ref(o)
m = o.no_args
del o
assert r() is not None
o = r()
o.keep = m
del o, m
gc.collect()
assert r() is None
)py";
    EXPECT_EQ(owner_run(code), "");
}

}  // namespace
