// ready_type against PyType_Ready: twins of the same tables, one readied by
// each, hold the same dictionary (keys in order, kinds, names, owners) and
// answer alike; a derived type whose slots are its base's very functions
// keeps them, its own dictionary without wrappers for them.
#include <gtest/gtest.h>

#include "embedded_python.h"
#include "runtime/type_marks.h"

namespace {

// A method's result belongs to its caller, so each function here that hands back an argument adds
// a reference first.
PyObject* answer_self(PyObject* self, PyObject*) {
    Py_INCREF(self);
    return self;
}
PyObject* answer_argument(PyObject*, PyObject* argument) {
    Py_INCREF(argument);
    return argument;
}
// The interpreter passes null when the call has no keywords, and None stands in for it since "O"
// needs an object.
PyObject* answer_arguments(PyObject*, PyObject* args, PyObject* kwargs) {
    return Py_BuildValue("(OO)", args, kwargs != nullptr ? kwargs : Py_None);
}
// Returns the argument tuple itself, so a call shows exactly what arrived: made(3) gives (3,) and
// made() gives ().
PyObject* answer_tuple(PyObject*, PyObject* args) {
    Py_INCREF(args);
    return args;
}
// Used with METH_CLASS, so the first argument is the class even when the method is called on an
// instance.
PyObject* answer_type(PyObject* cls, PyObject*) {
    Py_INCREF(cls);
    return cls;
}
PyObject* get_seven(PyObject*, void*) { return PyLong_FromLong(7); }
// A setter reports failure by -1 with an error set. The fixed text lets a test recognise that this
// very function was called.
int set_refused(PyObject*, PyObject*, void*) {
    PyErr_SetString(PyExc_AttributeError, "refused");
    return -1;
}
PyObject* repr_fixed(PyObject*) { return PyUnicode_FromString("<thing>"); }
Py_hash_t hash_fixed(PyObject*) { return 42; }
// Equal to anything, so thing == 1 is true. For the other operators NotImplemented leaves the
// decision to the interpreter.
PyObject* compare_equal(PyObject*, PyObject*, int op) {
    if (op == Py_EQ) Py_RETURN_TRUE;
    Py_RETURN_NOTIMPLEMENTED;
}
Py_ssize_t length_three(PyObject*) { return 3; }
// The square shows that the index arrives unchanged: thing[2] is 4 and thing[3] is 9.
PyObject* item_square(PyObject*, Py_ssize_t i) { return PyLong_FromSsize_t(i * i); }
int init_nothing(PyObject*, PyObject*, PyObject*) { return 0; }

// The flags decide how each function is called. "many" takes three arguments, one more than
// PyCFunction declares, so it is cast through a neutral function type and METH_KEYWORDS makes the
// interpreter pass all three. The null entry ends the table.
PyMethodDef kMethods[] = {
    {"__enter__", answer_self, METH_NOARGS, nullptr},
    {"same", answer_argument, METH_O, nullptr},
    {"many", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(answer_arguments)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"made", answer_tuple, METH_VARARGS | METH_STATIC, nullptr},
    {"kind", answer_type, METH_NOARGS | METH_CLASS, nullptr},
    {"same", answer_self, METH_NOARGS, nullptr},  // the first of a name wins
    {"seven", answer_self, METH_NOARGS, nullptr},  // a method before a property
    {nullptr, nullptr, 0, nullptr},
};
// "seven" is also the name of a method above, and the method is expected to win: thing.seven()
// returns the object and not 7. "value" can be read, and writing to it reaches set_refused.
PyGetSetDef kGetSet[] = {
    {const_cast<char*>("seven"), get_seven, nullptr, nullptr, nullptr},
    {const_cast<char*>("value"), get_seven, set_refused, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PySequenceMethods kSequence = {length_three, nullptr, nullptr, item_square};

// The types made here share the same functions and tables and differ only by address and name, so
// a difference between twins comes from the way they were readied. The name is kept as a pointer
// and has to outlive the type.
PyTypeObject base_type(const char* name) {
    PyTypeObject type = runtime_test::wrapper_type(name, false);
    type.tp_repr = repr_fixed;
    type.tp_hash = hash_fixed;
    type.tp_richcompare = compare_equal;
    type.tp_init = init_nothing;
    type.tp_new = runtime_test::wrapper_new;
    type.tp_methods = kMethods;
    type.tp_getset = kGetSet;
    type.tp_as_sequence = &kSequence;
    return type;
}

// The slots are filled in with the base's functions instead of being left null, which is the case
// under test. The methods are left out and found through the base, while the property table stays
// and gives the derived type entries of its own.
PyTypeObject derived_type(const char* name, PyTypeObject* base) {
    PyTypeObject type = base_type(name);
    type.tp_base = base;
    type.tp_methods = nullptr;
    return type;
}

// Readied by PyType_Ready: the reference.
PyTypeObject PlainBase = base_type("readytest.Base");
PyTypeObject PlainOther = base_type("readytest.Other");
PyTypeObject PlainDerived = derived_type("readytest.Derived", &PlainBase);
// Readied by ready_type; the second of each is made from what the first
// taught, the derived one is readied before its base.
PyTypeObject OwnBase = base_type("readytest.Base");
PyTypeObject OwnOther = base_type("readytest.Other");
PyTypeObject OwnDerived = derived_type("readytest.Derived", &OwnBase);

PyObject* as_object(PyTypeObject* type) { return reinterpret_cast<PyObject*>(type); }

class ReadyType : public ::testing::Test {
protected:
    // PyType_Ready readies its types in the usual order, base first. ready_type gets the derived
    // type first and so has to ready OwnBase on the way.
    static void SetUpTestSuite() {
        ASSERT_EQ(PyType_Ready(&PlainBase), 0);
        ASSERT_EQ(PyType_Ready(&PlainOther), 0);
        ASSERT_EQ(PyType_Ready(&PlainDerived), 0);
        ASSERT_EQ(velmora::ready_type(&OwnDerived), 0);
        ASSERT_EQ(velmora::ready_type(&OwnOther), 0);
        ASSERT_EQ(velmora::ready_type(&OwnBase), 0);  // readied already, as the base
    }
    // Neither way of readying, nor the Python code run on the types, may leave an error pending.
    void TearDown() override { EXPECT_EQ(runtime_test::take_error(), ""); }
};

// The description of a dictionary: per entry its key, the value's type and,
// for what has them, its name, qualified name, owner and documentation.
constexpr const char* kDescribe = R"(
def describe(cls, skip=()):
    out = []
    for key, value in vars(cls).items():
        if key in skip:
            continue
        entry = [key, type(value).__name__]
        inner = value.__func__ if isinstance(value, staticmethod) else value
        for attribute in ("__name__", "__qualname__", "__doc__", "__text_signature__"):
            entry.append(repr(getattr(inner, attribute, None)))
        owner = getattr(inner, "__objclass__", getattr(inner, "__self__", None))
        entry.append(getattr(owner, "__name__", repr(owner)))
        out.append(entry)
    return out
)";

TEST_F(ReadyType, TheDictionaryIsWhatPyTypeReadyMakes) {
    for (auto [plain, own] : {std::pair{&PlainBase, &OwnBase}, std::pair{&PlainOther, &OwnOther}}) {
        // The keys are compared as lists because comparing dictionaries would ignore their order.
        // describe then compares what stands behind each key, and looks inside a static method,
        // whose wrapper would hide the function's own attributes.
        EXPECT_EQ(runtime_test::run(std::string(kDescribe) + R"(
assert list(vars(plain)) == list(vars(own)), (list(vars(plain)), list(vars(own)))
assert describe(plain) == describe(own), (describe(plain), describe(own))
)",
                                    {{"plain", as_object(plain)}, {"own", as_object(own)}}),
                  "");
    }
}

TEST_F(ReadyType, TheMembersAnswerAsPyTypeReadyMadeThem) {
    // The same statements run on both twins. same(5) == 5 shows that the first "same" of the table
    // was kept, since the second takes no argument and would raise a TypeError.
    EXPECT_EQ(runtime_test::run(R"(
for cls in (plain, own):
    thing = cls()
    assert thing.__enter__() is thing
    assert thing.same(5) == 5
    assert thing.many(1, k=2) == ((1,), {"k": 2})
    assert cls.made(3) == (3,) and thing.made() == ()
    assert cls.kind() is cls and thing.kind() is cls
    assert thing.seven() is thing
    assert thing.value == 7
    try:
        thing.value = 1
    except AttributeError as error:
        assert str(error) == "refused"
    else:
        raise AssertionError("set")
    assert repr(thing) == "<thing>" and hash(thing) == 42 and thing == 1
    assert len(thing) == 3 and thing[2] == 4
    assert cls.same.__qualname__ == cls.__name__ + ".same"
)",
                                {{"plain", as_object(&PlainBase)}, {"own", as_object(&OwnBase)}}),
              "");
}

TEST_F(ReadyType, ADerivedTypeInheritsTheSlotsItSharesWithItsBase) {
    // On the C level both ways end alike: the slots still hold the very functions, not generic
    // ones that would look the method up in Python first.
    for (auto slots : {&PlainDerived, &OwnDerived}) {
        EXPECT_EQ(slots->tp_repr, repr_fixed);
        EXPECT_EQ(slots->tp_hash, hash_fixed);
        EXPECT_EQ(slots->tp_richcompare, compare_equal);
        EXPECT_EQ(slots->tp_init, init_nothing);
        EXPECT_EQ(slots->tp_as_sequence, &kSequence);
    }
    // Here the two differ on purpose. PyType_Ready gives the derived type wrappers of its own for
    // the shared slots, ready_type leaves them out, and looking them up on the type finds the
    // base's. Apart from these names the dictionaries have to agree, and calls through either
    // route give the same answers.
    EXPECT_EQ(runtime_test::run(std::string(kDescribe) + R"(
shared = {"__repr__", "__hash__", "__eq__", "__ne__", "__lt__", "__le__", "__gt__", "__ge__",
          "__init__", "__len__", "__getitem__"}
assert shared <= set(vars(plain)), list(vars(plain))
assert not shared & set(vars(own)), list(vars(own))
assert describe(plain, shared) == describe(own), (describe(plain, shared), describe(own))
for name in shared:
    assert getattr(own, name) is vars(own.__base__)[name], name
thing = own()
assert repr(thing) == "<thing>" and hash(thing) == 42 and thing == 1 and len(thing) == 3
assert thing.__repr__() == "<thing>" and own.__getitem__(thing, 3) == 9 and thing.same(1) == 1
assert own.__mro__ == (own, own.__base__, object)
)",
                                {{"plain", as_object(&PlainDerived)}, {"own", as_object(&OwnDerived)}}),
              "");
}

}  // namespace
