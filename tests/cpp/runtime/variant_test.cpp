// The object-typed classifier, optional values and ref/out lists, on plain
// Python values and on wrappers of real stand-in objects.
#include <gtest/gtest.h>

#include <string>

#include "embedded_python.h"
#include "runtime/numbers.h"
#include "runtime/type_marks.h"
#include "runtime/variant.h"
#include "runtime/wrapper.h"

using namespace velmora;
using runtime_test::run;

namespace {

// The flags set by the shared helper are replaced, so these types can be subclassed. No hash or
// compare slot is set, since the classifier tests look at kind and handle alone.
PyTypeObject make_type(const char* name, bool value_type) {
    PyTypeObject type = runtime_test::wrapper_type(name, value_type);
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_new = runtime_test::wrapper_new;
    return type;
}

PyTypeObject RefType = make_type("varianttest.Ref", false);
PyTypeObject ValType = make_type("varianttest.Val", true);
// Our layout and deallocator, never marked: recognised by its deallocator.
PyTypeObject UnmarkedType = make_type("varianttest.Unmarked", false);

// Builds one namespace on the first call and keeps it for the whole process, returning it
// borrowed. If the script fails, its error is printed and the dictionary is returned all the same,
// so later lookups of its names fail inside eval.
PyObject* globals() {
    static PyObject* dict = nullptr;
    if (dict == nullptr) {
        dict = PyDict_New();
        PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins());
        // The My classes are plain subclasses that separate the types whose subclasses are
        // accepted from those taken only in their exact form. Foreign and ForeignValue carry the
        // attribute _velmora_clr_host without being wrappers, to show that the attribute alone
        // does not make an object pass.
        PyObject* done = PyRun_String(
            "import array, datetime, decimal, enum, uuid, collections\n"
            "class Color(enum.IntEnum):\n    RED = 1\n"
            "class Perm(enum.IntFlag):\n    R = 4\n"
            "class Plain(enum.Enum):\n    A = 1\n"
            "class MyInt(int): pass\n"
            "class MyFloat(float): pass\n"
            "class MyStr(str): pass\n"
            "class MyBytes(bytes): pass\n"
            "class MyByteArray(bytearray): pass\n"
            "class MyList(list): pass\n"
            "class MyTuple(tuple): pass\n"
            "class MyDecimal(decimal.Decimal): pass\n"
            "class MyDateTime(datetime.datetime): pass\n"
            "class MyUUID(uuid.UUID): pass\n"
            "class Foreign:\n    _velmora_clr_host = None\n    handle = 12345\n"
            "class ForeignValue:\n    _velmora_clr_host = Ellipsis\n"
            "Point = collections.namedtuple('Point', 'x y')\n",
            Py_file_input, dict, dict);
        if (done == nullptr) PyErr_Print();
        Py_XDECREF(done);
    }
    return dict;
}

// Returns a new reference. On an error it prints it, which also clears it, records a test failure
// and returns null; ADD_FAILURE does not stop the test, so the caller has to check before using
// the value.
PyObject* eval(const std::string& expression) {
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, globals(), globals());
    if (value == nullptr) {
        PyErr_Print();
        ADD_FAILURE() << "could not evaluate " << expression;
    }
    return value;
}

using runtime_test::take_error;

// The wrapper takes the handle over and releases it when it dies. Handle 0 gives a wrapper that
// holds no object.
PyObject* wrap(PyTypeObject* type, std::int64_t handle) {
    return runtime_test::new_wrapper(type, handle);
}

class VariantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(PyType_Ready(&RefType), 0);
        ASSERT_EQ(PyType_Ready(&ValType), 0);
        ASSERT_EQ(PyType_Ready(&UnmarkedType), 0);
        ASSERT_TRUE(mark_class_type(&RefType));
        ASSERT_TRUE(mark_struct_type(&ValType));
        // The last argument is 0 for a reference type and 1 for a struct. Thing and Pair supply
        // handles for the two kinds of wrapper.
        reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
            runtime_test::standin_symbol("standin_define_type"))("VariantTest.Thing", nullptr, nullptr, 0);
        reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
            runtime_test::standin_symbol("standin_define_type"))("VariantTest.Pair", nullptr, nullptr, 1);
        // Defined with ArrayList as its base because the interop test wraps this object in
        // _ArrListWrapper.
        reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
            runtime_test::standin_symbol("standin_define_type"))("VariantTest.List", "System.Collections.ArrayList",
                                                                 nullptr, 0);
    }
    void SetUp() override { handles_ = runtime_test::live_handles(); }
    void TearDown() override {
        // take_error returns an empty string when nothing is pending. The collection comes before
        // the count because a wrapper caught in a reference cycle would still hold its handle.
        EXPECT_EQ(take_error(), "") << "error left pending";
        PyGC_Collect();
        EXPECT_EQ(runtime_test::live_handles(), handles_) << "handles leaked or released twice";
    }
    std::int64_t handles_ = 0;
};

// ---------------------------------------------------------------------------
// to_variant

TEST_F(VariantTest, EveryPlainKind) {
    // Some rows depend on the order of the tests. bool is a subclass of int, yet True must give 5
    // and not 6; datetime is a subclass of date, yet it must give 10 and not 11; and the named
    // tuple from Decimal.as_tuple() gives 9, not the 16 of a plain tuple.
    const struct {
        const char* value;
        std::int32_t kind;
    } cases[] = {
        {"None", 0},
        {"True", 5}, {"False", 5},
        {"1", 6}, {"0", 6}, {"-2**70", 6}, {"2**64", 6}, {"Color.RED", 6}, {"Perm.R", 6},
        {"1.5", 7}, {"float('nan')", 7}, {"MyFloat(2)", 7},
        {"decimal.Decimal('1.5')", 8}, {"MyDecimal('2')", 8},
        {"decimal.Decimal('1.5').as_tuple()", 9},
        {"datetime.datetime.now()", 10}, {"MyDateTime(2000, 1, 1)", 10},
        {"datetime.date.today()", 11},
        {"datetime.time(1, 2)", 12},
        {"datetime.timedelta(1)", 13},
        {"uuid.uuid4()", 14}, {"MyUUID(int=5)", 14},
        {"[1, 2]", 15}, {"[]", 15},
        {"(1, 2)", 16}, {"()", 16},
        {"'text'", 3}, {"''", 3}, {"MyStr('x')", 3},
        {"b'x'", 4}, {"bytearray(b'x')", 4}, {"MyBytes(b'x')", 4}, {"MyByteArray(2)", 4},
        {"memoryview(b'x')", 4},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        ASSERT_NE(value, nullptr);
        Py_ssize_t references = Py_REFCNT(value);
        // Starting both fields at -1, which no row expects, exposes a field that was not written.
        VariantArg variant{-1, -1};
        EXPECT_EQ(to_variant(value, &variant), 1) << c.value << ": " << take_error();
        EXPECT_EQ(variant.kind, c.kind) << c.value;
        // For these kinds the value field is the address of the Python object. No reference is
        // taken, so the caller has to keep the object alive for as long as the variant is in use.
        EXPECT_EQ(variant.value, reinterpret_cast<std::intptr_t>(value)) << c.value << ": the object itself";
        EXPECT_EQ(Py_REFCNT(value), references) << c.value << ": borrowed, not kept";
        Py_DECREF(value);
    }
}

TEST_F(VariantTest, UnknownValuesAreRefused) {
    // MyInt, MyList and MyTuple are refused although their bases are accepted, as are subclasses
    // of float, str and bytes. Point is a namedtuple but not the Decimal one. Plain.A is an enum
    // member but no integer, and an array is refused although a memoryview is taken.
    for (const char* text : {"MyInt(3)", "MyList([1])", "MyTuple((1,))", "Point(1, 2)", "{1, 2}", "frozenset()",
                             "{}", "object()", "1j", "Plain.A", "array.array('b', [1])", "Foreign()",
                             "ForeignValue()", "range(3)", "iter([1])", "type"}) {
        PyObject* value = eval(text);
        ASSERT_NE(value, nullptr);
        VariantArg variant{-1, -1};
        EXPECT_EQ(to_variant(value, &variant), 0) << text;
        EXPECT_EQ(take_error(), "TypeError: unknown variant type") << text;
        // A refusal leaves the kind as it was, so -1 is still there.
        EXPECT_EQ(variant.kind, -1) << text;
        Py_DECREF(value);
    }
}

TEST_F(VariantTest, WrappersGiveTheirHandles) {
    std::int64_t thing = runtime_test::new_object("VariantTest.Thing");
    std::int64_t pair = runtime_test::new_object("VariantTest.Pair");
    std::int64_t other = runtime_test::new_object("VariantTest.Thing");
    PyObject* reference = wrap(&RefType, thing);
    PyObject* value = wrap(&ValType, pair);
    PyObject* unmarked = wrap(&UnmarkedType, other);

    VariantArg variant{-1, -1};
    // One variant is reused for three calls and overwritten by each. Marked reference and struct
    // wrappers give 1 and 2; the unmarked type counts as a reference wrapper and gives 1. These
    // numbers differ from HandleArg, where the two kinds are 0 and 1.
    ASSERT_EQ(to_variant(reference, &variant), 1) << take_error();
    EXPECT_EQ(variant.kind, 1);
    EXPECT_EQ(variant.value, thing);
    ASSERT_EQ(to_variant(value, &variant), 1) << take_error();
    EXPECT_EQ(variant.kind, 2);
    EXPECT_EQ(variant.value, pair);
    ASSERT_EQ(to_variant(unmarked, &variant), 1) << take_error();
    EXPECT_EQ(variant.kind, 1);
    EXPECT_EQ(variant.value, other);

    // A wrapper made by __new__ alone holds no object.
    PyObject* empty = wrap(&RefType, 0);
    // The last successful call left kind 1 behind, so the variant is reset to show that the
    // refusal does not write it.
    variant = {-1, -1};
    EXPECT_EQ(to_variant(empty, &variant), 0);
    EXPECT_EQ(take_error(), "TypeError: unknown variant type");
    EXPECT_EQ(variant.kind, -1);

    Py_DECREF(empty);
    Py_DECREF(reference);
    Py_DECREF(value);
    Py_DECREF(unmarked);
}

TEST_F(VariantTest, InteropWrappersAreReferenceKind) {
    std::int64_t handle = runtime_test::new_object("VariantTest.List");
    PyObject* handle_object = nullptr;
    std::string failure;
    PyObject* result = PyList_New(0);
    handle_object = PyLong_FromLongLong(handle);
    failure = run(
        "import velmora.mirrant as mirrant\n"
        "result.append(terrik._plexor._interop._ArrListWrapper._reinterpret_obj(mirrant.Object(handle)))\n",
        {{"handle", handle_object}, {"result", result}});
    ASSERT_EQ(failure, "");
    // The list holds the wrapper and this pointer is borrowed from it, so the list is released
    // only after the checks. handle_object is a plain integer and owns no handle.
    PyObject* wrapper = PyList_GET_ITEM(result, 0);
    VariantArg variant{-1, -1};
    ASSERT_EQ(to_variant(wrapper, &variant), 1) << take_error();
    EXPECT_EQ(variant.kind, 1);
    EXPECT_NE(variant.value, 0);
    Py_DECREF(result);
    Py_DECREF(handle_object);
}

TEST_F(VariantTest, ClassesAreFetchedOnEveryCall) {
    // With the decimal module made unimportable, a value that reaches the
    // class tests fails with the import error; one classified before does not.
    ASSERT_EQ(run("import sys\nsys.modules['_saved_decimal'] = sys.modules['decimal']\n"
                  "sys.modules['decimal'] = None\n"),
              "");
    PyObject* text = eval("'text'");
    PyObject* number = eval("5");
    VariantArg variant{-1, -1};
    // A string is tested after the decimal class, so this call has to import the module and fails.
    // An integer is classified before that point and still gets kind 6. The failure appears at
    // once, without a class cached from earlier calls hiding it.
    EXPECT_EQ(to_variant(text, &variant), 0);
    std::string error = take_error();
    // rfind with start position 0 can match only at the beginning, so this is a prefix test that
    // leaves the rest of the message free.
    EXPECT_EQ(error.rfind("ImportError: ", 0), 0u) << error;
    EXPECT_EQ(to_variant(number, &variant), 1);
    EXPECT_EQ(variant.kind, 6);
    // sys.modules belongs to the whole process, so the real module must go back before other tests
    // run. The checks since the text was evaluated are EXPECTs, which means that a mismatch there
    // does not skip this step.
    ASSERT_EQ(run("import sys\nsys.modules['decimal'] = sys.modules.pop('_saved_decimal')\n"), "");
    EXPECT_EQ(to_variant(text, &variant), 1) << take_error();
    EXPECT_EQ(variant.kind, 3);
    Py_DECREF(text);
    Py_DECREF(number);
}

// ---------------------------------------------------------------------------
// nullable_from_py

int converter_calls = 0;
// Has the signature of a PyArg_ParseTuple converter, returning 1 for success and 0 with an error
// set. Counting the calls lets a test tell a converter that was not run from one that ran and left
// its target alone.
int counting_int32(PyObject* value, void* target) {
    ++converter_calls;
    return int32_from_py(value, target);
}

TEST_F(VariantTest, NullableRunsTheInnerConverterForValuesOnly) {
    std::int32_t number = -7;
    // The fields are the flag, the inner converter and its target. None succeeds with the flag at
    // 0 and without a converter call, so the -7 in number survives.
    NullableArg nullable{0, counting_int32, &number};
    converter_calls = 0;
    EXPECT_EQ(nullable_from_py(Py_None, &nullable), 1);
    EXPECT_EQ(nullable.has_value, 0);
    EXPECT_EQ(converter_calls, 0);
    EXPECT_EQ(number, -7);

    PyObject* five = PyLong_FromLong(5);
    EXPECT_EQ(nullable_from_py(five, &nullable), 1);
    EXPECT_EQ(nullable.has_value, 1);
    EXPECT_EQ(number, 5);
    Py_DECREF(five);

    // A fresh argument is needed because the call before set has_value to 1. After a failed
    // conversion the flag must still be 0, and the error is the inner converter's own.
    NullableArg refused{0, counting_int32, &number};
    PyObject* text = PyUnicode_FromString("x");
    EXPECT_EQ(nullable_from_py(text, &refused), 0);
    EXPECT_EQ(take_error(), "TypeError: integer argument expected, got 'str'");
    EXPECT_EQ(refused.has_value, 0);
    Py_DECREF(text);
}

// ---------------------------------------------------------------------------
// out_list_from_py and store_out_value

TEST_F(VariantTest, OutListReadsElementZero) {
    // Each row gives the return value, the number afterwards, the converter calls and the error.
    // "[None, 3]" succeeds with 0 calls and -7, because only element 0 is read and None there
    // means no default. "['x']" fails inside the converter, hence 1 call; "(5,)" fails on the list
    // check before it, hence 0.
    const struct {
        const char* value;
        int result;
        std::int32_t stored;
        int calls;
        const char* error;
    } cases[] = {
        {"[]", 1, -7, 0, ""},
        {"[None]", 1, -7, 0, ""},
        {"[None, 3]", 1, -7, 0, ""},
        {"[5]", 1, 5, 1, ""},
        {"[5, 'ignored']", 1, 5, 1, ""},
        {"['x']", 0, -7, 1, "TypeError: integer argument expected, got 'str'"},
        {"(5,)", 0, -7, 0, "TypeError: argument should be empty list or list contains default value, not 'tuple'"},
        {"MyList([5])", 0, -7, 0,
         "TypeError: argument should be empty list or list contains default value, not 'MyList'"},
        {"None", 0, -7, 0, "TypeError: argument should be empty list or list contains default value, not 'NoneType'"},
    };
    for (const auto& c : cases) {
        PyObject* value = eval(c.value);
        std::int32_t number = -7;
        OutListArg out{nullptr, counting_int32, &number};
        converter_calls = 0;
        EXPECT_EQ(out_list_from_py(value, &out), c.result) << c.value;
        // take_error also clears the error, so the next row starts with none pending.
        EXPECT_EQ(take_error(), c.error) << c.value;
        EXPECT_EQ(number, c.stored) << c.value;
        EXPECT_EQ(converter_calls, c.calls) << c.value;
        // The list is recorded before its element is converted, so "['x']" has it set even though
        // the call fails. An object that is not exactly a list, MyList included, leaves it null.
        if (PyList_CheckExact(value)) EXPECT_EQ(out.list, value) << c.value;
        else EXPECT_EQ(out.list, nullptr) << c.value;
        Py_DECREF(value);
    }
}

TEST_F(VariantTest, StoreOutValueConsumesTheValueOnEveryPath) {
    PyObject* empty = PyList_New(0);
    // Large numbers are used because CPython shares small integers, and their reference counts
    // would not be predictable.
    PyObject* result = PyLong_FromLongLong(123456789123LL);
    Py_INCREF(result);  // our own reference, to watch the count
    ASSERT_EQ(store_out_value(empty, result), 0);
    EXPECT_EQ(PyList_GET_SIZE(empty), 1);
    EXPECT_EQ(PyList_GET_ITEM(empty, 0), result);
    // The count goes from 1 at creation to 2 with the extra reference. The store adds the list's
    // reference and gives up the one passed in, which leaves 2.
    EXPECT_EQ(Py_REFCNT(result), 2) << "the list holds one reference, the consumed one is gone";

    PyObject* old = PyLong_FromLongLong(987654321987LL);
    PyObject* filled = PyList_New(0);
    PyList_Append(filled, old);
    PyList_Append(filled, Py_None);
    EXPECT_EQ(Py_REFCNT(old), 2);
    Py_INCREF(result);
    // Element 0 is replaced and the rest is kept, so [old, None] becomes [result, None] at the
    // same size. Of the three references to result, one belongs to the test and one to each list.
    ASSERT_EQ(store_out_value(filled, result), 0);
    EXPECT_EQ(PyList_GET_SIZE(filled), 2);
    EXPECT_EQ(PyList_GET_ITEM(filled, 0), result);
    EXPECT_EQ(Py_REFCNT(old), 1) << "the old element was released";
    EXPECT_EQ(Py_REFCNT(result), 3);

    // A failure still consumes the value.
    PyObject* not_a_list = PyTuple_New(0);
    Py_INCREF(result);
    // A tuple cannot take the value. The count goes up to 4 just before the call and is 3 after
    // it, so a caller must not release the value itself when this fails.
    EXPECT_EQ(store_out_value(not_a_list, result), -1);
    EXPECT_NE(take_error(), "");
    EXPECT_EQ(Py_REFCNT(result), 3);

    Py_DECREF(not_a_list);
    Py_DECREF(filled);
    Py_DECREF(empty);
    // Both lists are gone, which takes the count from 3 to the test's own reference.
    EXPECT_EQ(Py_REFCNT(result), 1);
    Py_DECREF(result);
    Py_DECREF(old);
}

TEST_F(VariantTest, OutListRoundTrip) {
    // The binding's sequence: parse the list, call, store the result.
    PyObject* list = eval("[41]");
    std::int32_t number = 0;
    OutListArg out{nullptr, int32_from_py, &number};
    ASSERT_EQ(out_list_from_py(list, &out), 1);
    // 41 was read from element 0 into number, and 42 goes back into the same list. The new integer
    // is passed on without being kept, since store_out_value uses up the reference even on
    // failure.
    ASSERT_EQ(store_out_value(out.list, PyLong_FromLong(number + 1)), 0);
    PyObject* expected = eval("[42]");
    EXPECT_EQ(PyObject_RichCompareBool(list, expected, Py_EQ), 1);
    Py_DECREF(expected);
    Py_DECREF(list);
}

}  // namespace
