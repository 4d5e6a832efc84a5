// The shared wrapper slots, the type marks and the argument readers, on two
// wrapper types of the test's own (one reference-type, one value-type) over
// real stand-in objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "embedded_python.h"
#include "host/delegates.h"
#include "host/interned.h"
#include "host/siblings.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

using namespace velmora;
using runtime_test::run;

namespace {

// METH_STATIC lets the tests call Ref._is_assignable(a) with the candidate as the sole argument.
// The table must stay alive as long as the type, which keeps a pointer to it and reads it in
// PyType_Ready.
PyMethodDef reference_methods[] = {
    {"__enter__", return_self, METH_NOARGS, nullptr},
    {"__exit__", dispose_on_exit, METH_VARARGS, nullptr},
    {"get_type", class_get_type, METH_NOARGS, nullptr},
    {"_cast_from", cast_from_not_castable, METH_O, nullptr},
    {"_is_assignable", static_class_is_assignable, METH_O | METH_STATIC, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Struct wrappers get no __enter__ and __exit__, so the with statement is tested on Ref alone.
PyMethodDef value_methods[] = {
    {"get_type", struct_get_type, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// value_type switches the repr, hash and compare slots and the method table together. Mixing them
// would send a struct handle to the host calls meant for objects, or the reverse. The result is a
// copy, to be readied once it sits in its static variable.
PyTypeObject make_type(const char* name, bool value_type) {
    PyTypeObject type = runtime_test::wrapper_type(name, value_type);
    type.tp_repr = value_type ? struct_wrapper_repr : class_wrapper_repr;
    type.tp_hash = value_type ? struct_wrapper_hash : class_wrapper_hash;
    type.tp_richcompare = value_type ? struct_wrapper_richcompare : class_wrapper_richcompare;
    type.tp_methods = value_type ? value_methods : reference_methods;
    type.tp_init = no_constructor_init;
    type.tp_new = runtime_test::wrapper_new;
    return type;
}

PyTypeObject RefType = make_type("wrappertest.Ref", false);
PyTypeObject ValType = make_type("wrappertest.Val", true);
// Our layout and deallocator, but never marked.
PyTypeObject UnmarkedType = make_type("wrappertest.Unmarked", false);

// Hands the handle over to the new wrapper; 0 makes one without an object.
PyObject* wrap(PyTypeObject* type, std::int64_t handle) {
    return runtime_test::new_wrapper(type, handle);
}

class WrapperTest : public ::testing::Test {
protected:
    // UnmarkedType is readied but given no mark, so it has the right layout and deallocator and
    // must still be refused wherever the mark decides.
    static void SetUpTestSuite() {
        ASSERT_EQ(PyType_Ready(&RefType), 0);
        ASSERT_EQ(PyType_Ready(&ValType), 0);
        ASSERT_EQ(PyType_Ready(&UnmarkedType), 0);
        ASSERT_TRUE(mark_class_type(&RefType));
        ASSERT_TRUE(set_castable_marker(&RefType, Py_None));
        ASSERT_TRUE(mark_struct_type(&ValType));
        ASSERT_TRUE(set_castable_marker(&ValType, Py_None));
        define_type("WrapperTest.Thing", nullptr, "System.IDisposable", 0);
        define_type("WrapperTest.Pair", nullptr, nullptr, 1);
    }
    // Static because it is called from SetUpTestSuite, which runs before a fixture object exists.
    static void define_type(const char* name, const char* base, const char* interfaces, int value) {
        reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
            runtime_test::standin_symbol("standin_define_type"))(name, base, interfaces, value);
    }
    void SetUp() override {
        runtime_test::reset_rules();
        // The baseline is taken before the test makes its first object. The journal is cleared
        // last so that it starts empty for the test body.
        start_handles_ = runtime_test::live_handles();
        runtime_test::journal_clear();
    }
    void TearDown() override {
        runtime_test::reset_rules();
        PyErr_Clear();
        // This runs before the fixture's destructor, so a test that made objects has to call
        // TearDownObjects itself; otherwise the list still holds their handles when they are
        // counted here.
        EXPECT_EQ(runtime_test::live_handles(), start_handles_) << "handles leaked or freed twice";
    }
    // Runs Python code with the three types and the current list as global names and returns an
    // empty string on success. Tests that read objects in their code call make_objects first.
    std::string names_run(const std::string& code) {
        return run(code, {{"Ref", reinterpret_cast<PyObject*>(&RefType)},
                          {"Val", reinterpret_cast<PyObject*>(&ValType)},
                          {"Unmarked", reinterpret_cast<PyObject*>(&UnmarkedType)},
                          {"objects", objects_}});
    }
    // Wrappers handed to the Python code as objects[i]; the list is the
    // only owner, so they die with it.
    void make_objects(std::initializer_list<std::pair<PyTypeObject*, const char*>> specs) {
        // Expects objects_ to be null, as it is at the start of a test and after TearDownObjects.
        objects_ = PyList_New(0);
        for (const auto& [type, stand_in_type] : specs) {
            // A null type name gives a wrapper with handle 0. PyList_Append takes a reference of
            // its own, so the local one is dropped to leave the list as sole owner.
            PyObject* object = wrap(type, stand_in_type ? runtime_test::new_object(stand_in_type) : 0);
            PyList_Append(objects_, object);
            Py_DECREF(object);
        }
    }
    // Py_CLEAR also sets the pointer to null, so the destructor does not release the list a second
    // time. The destructor covers a test that ended early through an ASSERT.
    void TearDownObjects() { Py_CLEAR(objects_); }
    ~WrapperTest() override { Py_XDECREF(objects_); }

    std::int64_t start_handles_ = 0;
    PyObject* objects_ = nullptr;
};

TEST_F(WrapperTest, EqualityIsAskedOfDotNetExceptForSelf) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&RefType, "WrapperTest.Thing"},
                  {&ValType, "WrapperTest.Pair"}, {&ValType, "WrapperTest.Pair"}});
    EXPECT_EQ(names_run(R"(
a, b, s, t = objects
assert a == a and not (a != a)
assert a != b and not (a == b)
# two value-type wrappers of equal values are equal and hash alike
assert s == t and hash(s) == hash(t)
assert hash(a) == hash(a)
)"), "");
    // The == operator has no identity shortcut of its own; only containers and
    // PyObject_RichCompareBool do. An absence of IsEquals calls therefore shows that the slot
    // itself answers when both operands are the same object.
    runtime_test::journal_clear();
    EXPECT_EQ(names_run("a = objects[0]\nassert a == a\nassert not (a != a)\n"), "");
    EXPECT_EQ(runtime_test::journal().find("IsEquals"), std::string::npos) << runtime_test::journal();
    TearDownObjects();
}

TEST_F(WrapperTest, OperandsHandedToTheHost) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&ValType, "WrapperTest.Pair"}});
    // The handles are read first because the expected journal lines are built from them.
    const std::int64_t ref = wrapper_handle(PyList_GET_ITEM(objects_, 0));
    const std::int64_t val = wrapper_handle(PyList_GET_ITEM(objects_, 1));
    runtime_test::journal_clear();
    EXPECT_EQ(names_run(R"(
a, s = objects
assert not (a == None)
assert a != None
assert not (a == s)
assert not (s == a)
)"), "");
    const std::string journal = runtime_test::journal();
    const std::string r = std::to_string(ref), v = std::to_string(val);
    // The left operand selects the host method, Obj for a reference wrapper and Stc for a struct,
    // and the right one is passed as a pair of kind and value. With handles 5 and 6, a == None
    // gives IsEqualsOfObj(5, {0,0}), a == s gives IsEqualsOfObj(5, {1,6}) and s == a gives
    // IsEqualsOfStc(6, {0,5}).
    EXPECT_NE(journal.find("IsEqualsOfObj(" + r + ", {0,0})"), std::string::npos) << journal;
    EXPECT_NE(journal.find("IsEqualsOfObj(" + r + ", {1," + v + "})"), std::string::npos) << journal;
    EXPECT_NE(journal.find("IsEqualsOfStc(" + v + ", {0," + r + "})"), std::string::npos) << journal;
    TearDownObjects();
}

TEST_F(WrapperTest, OrderingAndForeignOperandsAreNotImplemented) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&RefType, "WrapperTest.Thing"},
                  {&UnmarkedType, "WrapperTest.Thing"}});
    runtime_test::journal_clear();
    // __eq__ and __ne__ are called directly because the operators hide NotImplemented: Python then
    // falls back to identity, which makes a == 5 false and a != "x" true. For the ordering
    // operators there is no such fallback, so they end in TypeError. The unmarked wrapper u counts
    // as foreign although it holds a real object.
    EXPECT_EQ(names_run(R"(
a, b, u = objects
class Foreign(object):
    _velmora_clr_host = None
    handle = 12345
assert a.__eq__(5) is NotImplemented and a.__ne__(5) is NotImplemented
assert a.__eq__(Foreign()) is NotImplemented
assert a.__eq__(u) is NotImplemented
assert not (a == 5) and a != "x"
assert a.__lt__(b) is NotImplemented
for op in (lambda: a < b, lambda: a <= b, lambda: a > b, lambda: a >= b):
    try:
        op()
    except TypeError:
        pass
    else:
        raise AssertionError("ordering accepted")
)"), "");
    // Foreign operands and ordering must be turned down before the host is asked.
    EXPECT_EQ(runtime_test::journal().find("IsEquals"), std::string::npos) << runtime_test::journal();
    TearDownObjects();
}

TEST_F(WrapperTest, HostErrorsFailTheSlots) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&ValType, "WrapperTest.Pair"}});
    // Each rule breaks a different slot: comparing a, hashing s and the repr of a. The host's
    // exception must come out as a RuntimeError carrying its message, not as a false result or a
    // made-up hash. TearDown removes the rules.
    runtime_test::set_raise("Velmora.Plexor.Interop.ObjectHost", "IsEqualsOfObj", "System.Exception", "eq broke");
    runtime_test::set_raise("Velmora.Plexor.Interop.ObjectHost", "GetHashOfStc", "System.Exception", "hash broke");
    runtime_test::set_raise("Velmora.Plexor.Interop.ObjectHost", "ToStringOfObj", "System.Exception", "text broke");
    EXPECT_EQ(names_run(R"(
a, s = objects
def raises(f, text):
    try:
        f()
    except RuntimeError as e:
        assert text in str(e), str(e)
    else:
        raise AssertionError("no error")
raises(lambda: a == None, "eq broke")
raises(lambda: hash(s), "hash broke")
raises(lambda: repr(a), "text broke")
)"), "");
    TearDownObjects();
}

TEST_F(WrapperTest, ReprIsTheDotNetText) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&ValType, "WrapperTest.Pair"}});
    // The bytes c3 a9 are the UTF-8 form of U+00E9, so the repr matches only if the host's text is
    // decoded as UTF-8. The escape in the Python code sits in a raw string and is read by Python.
    // No text is set for s, and its type name comes back instead.
    reinterpret_cast<void (*)(std::int64_t, const char*)>(runtime_test::standin_symbol("standin_set_text"))(
        wrapper_handle(PyList_GET_ITEM(objects_, 0)), "a thing \xc3\xa9");
    EXPECT_EQ(names_run(R"(
a, s = objects
assert repr(a) == "a thing \u00e9", repr(a)
assert str(s) == "WrapperTest.Pair", str(s)
)"), "");
    TearDownObjects();
}

TEST_F(WrapperTest, ReprKeepsAnErrorPendingOnEntry) {
    make_objects({{&RefType, "WrapperTest.Thing"}});
    PyObject* a = PyList_GET_ITEM(objects_, 0);
    // Success: the text comes back and the pending error is still there.
    PyErr_SetString(PyExc_KeyError, "kept");
    // The slot is called directly from C++, since Python code cannot start a call with an
    // exception already pending.
    PyObject* text = class_wrapper_repr(a);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(PyUnicode_AsUTF8(text), "WrapperTest.Thing");
    ASSERT_TRUE(PyErr_ExceptionMatches(PyExc_KeyError));
    Py_DECREF(text);
    PyErr_Clear();
    // Failure: the host's error is reported as unraisable, the result is
    // null and the error pending on entry is pending again.
    runtime_test::set_raise("Velmora.Plexor.Interop.ObjectHost", "ToStringOfObj", "System.Exception", "x");
    // The hook collects what is reported as unraisable. The list is parked in builtins because the
    // later run() has to find it again. This happens before the KeyError is set, as Python code
    // must not be run with an error pending.
    ASSERT_EQ(run("import sys\nseen = []\nsys.unraisablehook = seen.append\n"
                  "import builtins\nbuiltins._seen = seen\n"), "");
    PyErr_SetString(PyExc_KeyError, "kept");
    EXPECT_EQ(class_wrapper_repr(a), nullptr);
    ASSERT_TRUE(PyErr_ExceptionMatches(PyExc_KeyError));
    PyErr_Clear();
    // Exactly one report is expected: a RuntimeError whose object is the string naming the place.
    // The block also puts the default hook back and removes the builtins entry, both of which
    // would otherwise outlast this test.
    EXPECT_EQ(run(R"(
import builtins, sys
seen = builtins._seen
del builtins._seen
sys.unraisablehook = sys.__unraisablehook__
assert len(seen) == 1, seen
assert seen[0].exc_type is RuntimeError, seen[0]
assert seen[0].object == "FormatCallbackException", seen[0].object
)"), "");
    TearDownObjects();
}

TEST_F(WrapperTest, EveryHandleIsReleasedOnceByItsBinding) {
    const std::int64_t ref = runtime_test::new_object("WrapperTest.Thing");
    const std::int64_t val = runtime_test::new_object("WrapperTest.Pair");
    EXPECT_EQ(runtime_test::live_handles(), start_handles_ + 2);
    PyObject* a = wrap(&RefType, ref);
    PyObject* s = wrap(&ValType, val);
    PyObject* empty = wrap(&RefType, 0);
    // Cleared after the objects are made, so the journal holds the releases and nothing else.
    runtime_test::journal_clear();
    Py_DECREF(a);
    Py_DECREF(s);
    Py_DECREF(empty);
    // Each wrapper had a single reference, so the three Py_DECREFs have already run the
    // deallocator. Two journal lines for three wrappers leave no room for a double release or for
    // a call with handle 0.
    const std::string journal = runtime_test::journal();
    EXPECT_NE(journal.find("ExchangeHost::FreeInstance(" + std::to_string(ref) + ")"), std::string::npos) << journal;
    // The value-type binding is a second binding of the same method.
    EXPECT_NE(journal.find("ExchangeHost::FreeInstance(" + std::to_string(val) + ")"), std::string::npos)
        << journal;
    // The wrapper without a handle makes no host call at all.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 2) << journal;
}

TEST_F(WrapperTest, DeallocationKeepsAPendingError) {
    // Deallocation can happen while an exception is on its way up, and it calls the host to free
    // the handle. The ValueError must come through that call unchanged.
    PyObject* a = wrap(&RefType, runtime_test::new_object("WrapperTest.Thing"));
    PyErr_SetString(PyExc_ValueError, "kept");
    Py_DECREF(a);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_ValueError));
    PyErr_Clear();
}

TEST_F(WrapperTest, ReplacingAHandleReleasesTheOldOne) {
    PyObject* a = wrap(&RefType, runtime_test::new_object("WrapperTest.Thing"));
    // The wrapper takes the new handle and frees the one it held, so two objects were created and
    // one is alive. The Py_DECREF then frees the second.
    replace_wrapper_handle(a, runtime_test::new_object("WrapperTest.Thing"));
    EXPECT_EQ(runtime_test::live_handles(), start_handles_ + 1);
    Py_DECREF(a);
}

TEST_F(WrapperTest, NoConstructorAndSharedMembers) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&ValType, "WrapperTest.Pair"}});
    const std::int64_t ref = wrapper_handle(PyList_GET_ITEM(objects_, 0));
    runtime_test::journal_clear();
    // Ref() gets past tp_new and is stopped by tp_init, so an empty wrapper is made and dropped
    // again. __exit__ ignores its arguments and returns None, which means that an exception in a
    // with block is not swallowed. A cast that does not apply returns status 0 and the value None,
    // without raising.
    EXPECT_EQ(names_run(R"(
a, s = objects
try:
    Ref()
except TypeError as e:
    assert str(e) == "type has no available constructor", str(e)
else:
    raise AssertionError("constructed")
with a as bound:
    assert bound is a
assert a.__exit__(1, 2, 3) is None
result = a._cast_from(42)
assert result.status == 0 and result.value is None, (result.status, result.value)
assert Ref._is_assignable(a) is False and Ref._is_assignable(None) is False
import velmora.mirrant as mirrant
t = a.get_type()
assert type(t) is mirrant.Type, type(t)
assert str(s.get_type()) or True
)"), "");
    const std::string journal = runtime_test::journal();
    // The with block and the direct __exit__ call each ask for a Dispose, so at least two capital
    // D's are expected in the journal.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), 'D') >= 2, true);
    EXPECT_NE(journal.find("ObjectHost::Dispose(" + std::to_string(ref) + ")"), std::string::npos) << journal;
    EXPECT_NE(journal.find("ObjectHost::GetStcType("), std::string::npos) << journal;
    // Dispose does not free the handle: the wrapper still owns it, and the host can still be asked
    // about the object until TearDownObjects.
    EXPECT_EQ(reinterpret_cast<std::int32_t (*)(std::int64_t)>(runtime_test::standin_symbol("standin_is_disposed"))(ref),
              1);
    TearDownObjects();
}

TEST_F(WrapperTest, GetTypeFailureIsAnError) {
    make_objects({{&RefType, "WrapperTest.Thing"}});
    // Both methods must pass the host's exception on as RuntimeError; __exit__ in particular must
    // not return None as if the object had been disposed of.
    runtime_test::set_raise("Velmora.Plexor.Interop.ObjectHost", "GetObjType", "System.Exception", "no type");
    runtime_test::set_raise("Velmora.Plexor.Interop.ObjectHost", "Dispose", "System.Exception", "no dispose");
    EXPECT_EQ(names_run(R"(
a = objects[0]
for f, text in ((a.get_type, "no type"), (lambda: a.__exit__(None, None, None), "no dispose")):
    try:
        f()
    except RuntimeError as e:
        assert text in str(e)
    else:
        raise AssertionError("no error")
)"), "");
    TearDownObjects();
}

// What GetObjType answers decides get_type: 0 is a failure (an error of its
// own, or SystemError when none is pending); any other answer hands the slot
// to the Type builder as it was left, a null handle included.
std::int32_t g_type_answer = 0;
// The value the scripted call writes into the slot.
ClrHandle g_type_left = 0;
// What the slot held when the scripted call was entered.
ClrHandle g_type_seen = 0;
// The handles passed to the Type builder, in order. It stays empty when the builder is not
// reached.
std::vector<ClrHandle> g_built_types;
std::int32_t scripted_get_obj_type(ClrHandle, ClrHandle* slot) {
    // Read before the slot is overwritten, so the test can see what get_type put there.
    g_type_seen = *slot;
    *slot = g_type_left;
    return g_type_answer;
}
// Takes the place of the Type builder and, like it, becomes the owner of the handle, so a nonzero
// one is freed here. Returning the handle as a Python integer lets the test see that get_type
// passes the builder's result on.
PyObject* record_type(ClrHandle handle) {
    g_built_types.push_back(handle);
    if (handle != 0) call_free_instance(ExchangeHost_api(), handle);
    return PyLong_FromLongLong(static_cast<long long>(handle));
}

TEST_F(WrapperTest, GetTypeHandsANonzeroAnswersSlotToTheTypeBuilder) {
    make_objects({{&RefType, "WrapperTest.Thing"}});
    PyObject* a = PyList_GET_ITEM(objects_, 0);
    ObjectHostApi& api = ObjectHost_api();
    // The delegate table and the builder pointer are shared by the process. Both originals are
    // saved here and put back at the end, as later get_type calls depend on them.
    const ObjectGetTypeFn saved_delegate = api.GetObjType;
    const HandleBuilderFn saved_builder = wrap_reflection_type;
    api.GetObjType = scripted_get_obj_type;
    wrap_reflection_type = record_type;
    // The sign of the answer does not matter: -3 reaches the builder just as 1 does. With 0 the
    // builder must not run, even when a handle was left in the slot.
    const struct {
        std::int32_t answer;
        bool leaves_handle;
        const char* error;  // "" when the builder's object comes back
    } cases[] = {
        {1, false, ""},
        {1, true, ""},
        {-3, false, ""},
        {0, false, "SystemError: get_type() failed without an error"},
        {0, true, "SystemError: get_type() failed without an error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.leaves_handle ? ", a handle" : ", no handle"));
        g_type_answer = c.answer;
        // All bits set, so a zero in g_type_seen proves that get_type cleared the slot before
        // calling.
        g_type_seen = ~ClrHandle{0};
        // A new object for each row that leaves a handle. In the row with answer 0 no builder
        // frees it, so get_type has to, or the count in TearDown is one too high.
        g_type_left = c.leaves_handle ? runtime_test::new_object("System.Object") : 0;
        g_built_types.clear();
        PyObject* result = PyObject_CallMethod(a, "get_type", nullptr);
        EXPECT_EQ(g_type_seen, 0u);
        if (*c.error == '\0') {
            ASSERT_NE(result, nullptr) << runtime_test::take_error();
            // Compares the whole list, so this also fails if the builder ran twice. For a row
            // without a handle the expected content is a single 0.
            EXPECT_EQ(g_built_types, std::vector<ClrHandle>{g_type_left});
            EXPECT_EQ(PyLong_AsLongLong(result), static_cast<long long>(g_type_left));
            Py_DECREF(result);
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(runtime_test::take_error(), c.error);
            EXPECT_TRUE(g_built_types.empty());
        }
    }
    api.GetObjType = saved_delegate;
    wrap_reflection_type = saved_builder;
    TearDownObjects();
}

// ---------------------------------------------------------------------------
// Readers and type tests.

TEST_F(WrapperTest, ReadersTakeOnlyMarkedWrappers) {
    make_objects({{&RefType, "WrapperTest.Thing"}, {&ValType, "WrapperTest.Pair"},
                  {&UnmarkedType, "WrapperTest.Thing"}});
    PyObject* a = PyList_GET_ITEM(objects_, 0);
    PyObject* s = PyList_GET_ITEM(objects_, 1);
    PyObject* u = PyList_GET_ITEM(objects_, 2);
    ASSERT_EQ(run("class Foreign(object):\n    _velmora_clr_host = None\nimport builtins\n"
                  "builtins._foreign = Foreign()\n"), "");
    PyObject* builtins = PyEval_GetBuiltins();
    // Borrowed from builtins, which keeps the object alive until the entry is deleted at the end
    // of the test.
    PyObject* foreign = PyDict_GetItemString(builtins, "_foreign");
    ASSERT_NE(foreign, nullptr);
    PyObject* number = PyLong_FromLong(7);

    // The three flags say which reader accepts the object, and kind is what the first one stores.
    // None passes only the reader that allows it. The struct wrapper passes the two general
    // readers with kind 1 but not read_class_handle, which takes reference wrappers alone.
    struct Case {
        PyObject* object;
        bool arg, arg_or_none, class_handle;
        std::int32_t kind;
    } cases[] = {
        {a, true, true, true, 0},
        {s, true, true, false, 1},
        {Py_None, false, true, false, 0},
        {u, false, false, false, 0},
        {foreign, false, false, false, 0},
        {number, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Py_TYPE(c.object)->tp_name);
        HandleArg arg = {0, 0};
        EXPECT_EQ(read_handle_arg(c.object, &arg), c.arg);
        if (c.arg) {
            EXPECT_EQ(arg.kind, c.kind);
            EXPECT_EQ(arg.value, wrapper_handle(c.object));
        }
        // Starts at 99 so that None has to be written as a 0 and cannot pass for an untouched
        // field.
        HandleArg other = {0, 99};
        EXPECT_EQ(read_handle_arg_or_none(c.object, &other), c.arg_or_none);
        if (c.object == Py_None) {
            EXPECT_EQ(other.value, 0);
        }
        // A refused object leaves the 77 in place, so a caller may keep a default in the variable.
        ClrHandle handle = 77;
        EXPECT_EQ(read_class_handle(c.object, &handle), c.class_handle);
        if (!c.class_handle) {
            EXPECT_EQ(handle, 77);
        }
        // The readers refuse without raising. A caller that wants an error has to set it itself.
        EXPECT_FALSE(PyErr_Occurred());
    }
    std::int32_t kind = -1;
    // One function goes by the type's deallocator, the other by its mark. The unmarked wrapper
    // fails the mark test although its layout is right, and the foreign object fails the
    // deallocator test although it carries the attribute.
    EXPECT_TRUE(wrapper_kind_by_dealloc(a, &kind));
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(wrapper_kind_by_dealloc(s, &kind));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(wrapper_kind_by_dealloc(foreign, &kind));
    EXPECT_FALSE(wrapper_kind_by_marker(u, &kind));
    PyDict_DelItemString(builtins, "_foreign");
    Py_DECREF(number);
    TearDownObjects();
}

TEST_F(WrapperTest, InterfaceSetsAreReadOnlyFromSets) {
    make_objects({{&RefType, "WrapperTest.Thing"}});
    PyObject* a = PyList_GET_ITEM(objects_, 0);
    // One call fills both attributes, _additional_interfaces and _implicit_interfaces, with the
    // same types. has_additional_interface starts from an object, type_set_contains from a type
    // and an attribute name. Neither counts a type as its own interface.
    ASSERT_EQ(set_interface_sets(&RefType, {&ValType, &UnmarkedType}), 0);
    EXPECT_TRUE(has_additional_interface(a, &ValType));
    EXPECT_TRUE(has_additional_interface(a, &UnmarkedType));
    EXPECT_FALSE(has_additional_interface(a, &RefType));
    EXPECT_TRUE(type_set_contains(&RefType, interned().implicit_interfaces, &ValType));
    EXPECT_FALSE(type_set_contains(&RefType, interned().implicit_interfaces, &RefType));
    EXPECT_FALSE(type_set_contains(&ValType, interned().implicit_interfaces, &ValType));
    // Visible to Python as ordinary sets after the write.
    EXPECT_EQ(names_run("assert Ref._additional_interfaces == {Val, Unmarked}\n"
                        "assert Ref._implicit_interfaces == {Val, Unmarked}\n"), "");
    // A value that is not a set lists nothing; a set subclass does count.
    PyObject* listing = Py_BuildValue("[O]", reinterpret_cast<PyObject*>(&ValType));
    // Writing straight to tp_dict bypasses Python's attribute cache. PyType_Modified has to
    // follow, or a lookup may still return the set that was there before.
    PyDict_SetItem(RefType.tp_dict, interned().additional_interfaces, listing);
    PyType_Modified(&RefType);
    Py_DECREF(listing);
    EXPECT_FALSE(has_additional_interface(a, &ValType));
    ASSERT_EQ(run("class S(set):\n    pass\nimport builtins\nbuiltins._s = S([Val])\n",
                  {{"Val", reinterpret_cast<PyObject*>(&ValType)}}), "");
    PyObject* builtins = PyEval_GetBuiltins();
    // The dictionary takes its own reference to the set, so the builtins entry can be deleted
    // afterwards.
    PyDict_SetItem(RefType.tp_dict, interned().additional_interfaces, PyDict_GetItemString(builtins, "_s"));
    PyType_Modified(&RefType);
    PyDict_DelItemString(builtins, "_s");
    EXPECT_TRUE(has_additional_interface(a, &ValType));
    // A foreign object whose type carries such a set is still no wrapper.
    ASSERT_EQ(run("class F(object):\n    _additional_interfaces = {Val}\nimport builtins\n"
                  "builtins._f = F()\n", {{"Val", reinterpret_cast<PyObject*>(&ValType)}}), "");
    // The type of this object lists ValType in a real set, but the object is no wrapper, and that
    // is checked as well.
    PyObject* f = PyDict_GetItemString(builtins, "_f");
    EXPECT_FALSE(has_additional_interface(f, &ValType));
    PyDict_DelItemString(builtins, "_f");
    // RefType is shared by all tests in this file, so both attributes are removed again and the
    // cache is dropped once more.
    PyDict_DelItem(RefType.tp_dict, interned().additional_interfaces);
    PyDict_DelItem(RefType.tp_dict, interned().implicit_interfaces);
    PyType_Modified(&RefType);
    TearDownObjects();
}

TEST_F(WrapperTest, ContainerTests) {
    // OnlyIter and OnlyLen have one of the two abilities each, which shows that the two checks do
    // not lean on one another.
    EXPECT_EQ(run(R"(
import builtins
class OnlyIter(object):
    def __iter__(self):
        return iter(())
class OnlyLen(object):
    def __len__(self):
        return 0
builtins._cases = [[], (), "", {}, set(), OnlyIter(), OnlyLen(), 5, None, iter([])]
)"), "");
    PyObject* builtins = PyEval_GetBuiltins();
    PyObject* cases = PyDict_GetItemString(builtins, "_cases");
    // Both arrays run parallel to _cases, so a new case needs an entry at the same position in
    // each. OnlyLen has a length but is neither iterable nor a sequence, and the list iterator can
    // be iterated but has no length.
    const bool iterable[] = {true, true, true, true, true, true, false, false, false, true};
    const bool sized[] = {true, true, true, true, true, false, true, false, false, false};
    // The list size drives the loop: ten cases against ten entries in each array. More cases than
    // entries would read past the end of the arrays.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(is_iterable_or_sequence(PyList_GET_ITEM(cases, i)), iterable[i]);
        EXPECT_EQ(has_length(PyList_GET_ITEM(cases, i)), sized[i]);
    }
    PyDict_DelItemString(builtins, "_cases");
}

}  // namespace
