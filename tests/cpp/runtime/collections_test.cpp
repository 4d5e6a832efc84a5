// The collection protocol over a descriptor of the test's own: a sequence
// backed by a Python list whose primitives record every position read, so
// that the tests see which reads the protocol makes, in particular for
// sequences that do not report a length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embedded_python.h"
#include "runtime/collections.h"

using namespace velmora;

namespace {

// The primitives receive only the object they are called on, which the tests leave empty, so the
// elements and the read log live in globals. SetUp gives each test a new list and an empty log;
// without that, one test's reads would show up in the next one's expectations.
PyObject* g_items = nullptr;  // the elements (a list)
std::vector<int> g_checked;   // positions read with the checked read
std::vector<int> g_unchecked; // positions read without a check
int g_length_calls = 0;

// Counting the calls lets a test assert that the protocol asked for the length exactly once, or
// not at all.
Py_ssize_t fake_length(PyObject*) {
    ++g_length_calls;
    return PyList_GET_SIZE(g_items);
}

// Status 2 means out of range and sets no Python error; turning it into an IndexError or a normal
// stop is left to the protocol. The position is logged before the range check, so a read that
// merely finds the end is logged too.
int fake_get_item(PyObject*, std::int32_t index, PyObject** out) {
    g_checked.push_back(index);
    if (index < 0 || index >= PyList_GET_SIZE(g_items)) return 2;
    *out = PyList_GET_ITEM(g_items, index);
    Py_INCREF(*out);
    return 0;
}

// A position outside the list sets AssertionError, which the protocol itself has no reason to
// raise, so a wrongly computed position shows up in the described result instead of reading past
// the list.
PyObject* fake_get_item_no_check(PyObject*, std::int32_t index) {
    g_unchecked.push_back(index);
    if (index < 0 || index >= PyList_GET_SIZE(g_items)) {
        PyErr_SetString(PyExc_AssertionError, "unchecked read out of range");
        return nullptr;
    }
    PyObject* item = PyList_GET_ITEM(g_items, index);
    Py_INCREF(item);
    return item;
}

int fake_set_item(PyObject*, std::int32_t index, PyObject* value) {
    if (index < 0 || index >= PyList_GET_SIZE(g_items)) return 2;
    // PyList_SetItem takes over a reference, while the caller still owns the one it passed in, so
    // one is added first. The element that was there is released by the same call.
    Py_INCREF(value);
    PyList_SetItem(g_items, index, value);
    return 0;
}

// Both descriptors share the same four primitives and differ only in this flag, so any difference
// in the logged reads comes from how the protocol treats an unknown length.
CollectionOps make_ops(bool unknown_length) {
    CollectionOps ops;
    ops.unknown_length = unknown_length;
    ops.length = fake_length;
    ops.get_item = fake_get_item;
    ops.get_item_no_check = fake_get_item_no_check;
    ops.set_item = fake_set_item;
    return ops;
}

const CollectionOps kUnknownLength = make_ops(true);
const CollectionOps kKnownLength = make_ops(false);

class CollectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_test::package();
        // A new list per test matters because the slice assignment test changes the elements in
        // place.
        g_items = Py_BuildValue("[sssss]", "a", "b", "c", "d", "e");
        ASSERT_NE(g_items, nullptr);
        self_ = PyList_New(0);  // any object: the fake primitives ignore it
        g_checked.clear();
        g_unchecked.clear();
        g_length_calls = 0;
    }
    void TearDown() override {
        Py_CLEAR(g_items);
        Py_CLEAR(self_);
        PyErr_Clear();
    }

    // repr() of the result, or "<ExceptionType: text>".
    static std::string describe(PyObject* result) {
        // A null result must come with an error set, because the type name is read
        // unconditionally. Fetching also clears the error, so a test can go on to its next call.
        // Normalizing turns the value into an exception instance, whose str() is the message; an
        // exception without one gives "<MemoryError: >".
        if (result == nullptr) {
            PyObject *type, *value, *traceback;
            PyErr_Fetch(&type, &value, &traceback);
            PyErr_NormalizeException(&type, &value, &traceback);
            PyObject* text = value ? PyObject_Str(value) : nullptr;
            std::string out = std::string("<") + reinterpret_cast<PyTypeObject*>(type)->tp_name +
                              ": " + (text ? PyUnicode_AsUTF8(text) : "") + ">";
            Py_XDECREF(text);
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(traceback);
            return out;
        }
        PyObject* text = PyObject_Repr(result);
        std::string out = PyUnicode_AsUTF8(text);
        Py_DECREF(text);
        // The result is consumed here, which lets callers pass a call's return value straight in.
        Py_DECREF(result);
        return out;
    }

    std::string subscript(const CollectionOps& ops, const char* key_expression) {
        PyObject* key = eval(key_expression);
        std::string out = describe(collection_subscript(ops, self_, key));
        Py_DECREF(key);
        return out;
    }

    // The expression runs in a fresh namespace whose only entry is the builtins, enough to resolve
    // slice. The caller owns the returned object and must release it.
    static PyObject* eval(const char* expression) {
        PyObject* globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* value = PyRun_String(expression, Py_eval_input, globals, globals);
        Py_DECREF(globals);
        EXPECT_NE(value, nullptr) << expression;
        return value;
    }

    PyObject* self_ = nullptr;
};

// Position 5 reaches the checked read, which answers 2 and becomes an IndexError. 2**31 is one
// more than the largest INT32 and is refused before any read, which is why only 1 and 5 are
// logged.
TEST_F(CollectionsTest, UnknownLengthIndexesNeverReadTheLength) {
    EXPECT_EQ(subscript(kUnknownLength, "1"), "'b'");
    EXPECT_EQ(subscript(kUnknownLength, "5"), "<IndexError: list index out of range>");
    EXPECT_EQ(subscript(kUnknownLength, "2**31"),
              "<OverflowError: the index (2147483648) is out of the INT32 range>");
    EXPECT_EQ(g_length_calls, 0);
    EXPECT_EQ(g_checked, (std::vector<int>{1, 5}));
    EXPECT_TRUE(g_unchecked.empty());
}

// A negative index or bound counts from the end, and a negative step without a start begins at the
// last element, so each of these keys needs the length. They must be refused before anything is
// read. The rfind call with position 0 tests for a prefix.
TEST_F(CollectionsTest, UnknownLengthRefusesWhatNeedsTheLength) {
    for (const char* key : {"-1", "slice(-2, None)", "slice(None, -1)", "slice(None, None, -1)",
                            "slice(-1, None, -1)"}) {
        const std::string result = subscript(kUnknownLength, key);
        EXPECT_EQ(result.rfind("<IndexError: ", 0), 0u) << key << " " << result;
        EXPECT_NE(result.find("length"), std::string::npos) << result;
    }
    EXPECT_TRUE(g_checked.empty());
    EXPECT_TRUE(g_unchecked.empty());
    EXPECT_EQ(g_length_calls, 0);
}

// With no stop the protocol reads on until a read reports the end: from 1 that is 1, 2, 3, 4 and
// then 5, which fails and ends the list. With step 2 the failing read is 6. A stop of 3 ends the
// slice after position 2, with no extra read.
TEST_F(CollectionsTest, UnknownLengthOpenSliceReadsUntilTheEnd) {
    EXPECT_EQ(subscript(kUnknownLength, "slice(1, None)"), "['b', 'c', 'd', 'e']");
    EXPECT_EQ(g_checked, (std::vector<int>{1, 2, 3, 4, 5}));
    g_checked.clear();
    EXPECT_EQ(subscript(kUnknownLength, "slice(None, None, 2)"), "['a', 'c', 'e']");
    EXPECT_EQ(g_checked, (std::vector<int>{0, 2, 4, 6}));
    g_checked.clear();
    EXPECT_EQ(subscript(kUnknownLength, "slice(1, 3)"), "['b', 'c']");
    EXPECT_EQ(g_checked, (std::vector<int>{1, 2}));
    g_checked.clear();
    EXPECT_EQ(subscript(kUnknownLength, "slice(3, 1, -1)"), "['d', 'c']");
    EXPECT_EQ(subscript(kUnknownLength, "slice(2, None, -1)"), "['c', 'b', 'a']");
    // Going backwards from 9 would mean clamping the start to the last element, which needs the
    // length, so it is an error. Going forwards from 7 needs no clamping and simply gives an empty
    // list.
    EXPECT_EQ(subscript(kUnknownLength, "slice(9, None, -1)").rfind("<IndexError: ", 0), 0u);
    EXPECT_EQ(subscript(kUnknownLength, "slice(7, 100)"), "[]");
    EXPECT_EQ(subscript(kUnknownLength, "slice(None, None, 0)"),
              "<ValueError: slice step cannot be zero>");
    EXPECT_TRUE(g_unchecked.empty());
    EXPECT_EQ(g_length_calls, 0);
}

TEST_F(CollectionsTest, UnknownLengthWholeReadsStopAtTheEnd) {
    EXPECT_EQ(describe(collection_copy(kUnknownLength, self_)), "['a', 'b', 'c', 'd', 'e']");
    // Repeating reads the elements once and copies them, so it costs six reads like the other two
    // operations, not twelve.
    EXPECT_EQ(describe(collection_repeat(kUnknownLength, self_, 2)),
              "['a', 'b', 'c', 'd', 'e', 'a', 'b', 'c', 'd', 'e']");
    PyObject* tail = eval("['f']");
    EXPECT_EQ(describe(collection_concat(kUnknownLength, self_, tail)),
              "['a', 'b', 'c', 'd', 'e', 'f']");
    Py_DECREF(tail);
    EXPECT_EQ(g_checked.size(), 18u);  // six reads each, the last reporting the end
    EXPECT_TRUE(g_unchecked.empty());
    EXPECT_EQ(g_length_calls, 0);
}

TEST_F(CollectionsTest, UnknownLengthSliceAssignmentUsesTheCheckedWrite) {
    PyObject* key = eval("slice(1, 3)");
    PyObject* value = eval("['x', 'y']");
    EXPECT_EQ(collection_ass_subscript(kUnknownLength, self_, key, value), 0);
    Py_DECREF(key);
    Py_DECREF(value);
    // describe() takes the repr of what is already a repr string, hence the outer double quotes.
    // It consumes that string, not g_items, which TearDown still has to release.
    EXPECT_EQ(describe(PyObject_Repr(g_items)), "\"['a', 'x', 'y', 'd', 'e']\"");
    key = eval("slice(None, None)");
    value = eval("[]");
    // Replacing an open slice would require knowing where it ends, so without a length even an
    // empty value is refused with IndexError, and the length is still not asked for.
    EXPECT_EQ(collection_ass_subscript(kUnknownLength, self_, key, value), -1);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_IndexError));
    PyErr_Clear();
    Py_DECREF(key);
    Py_DECREF(value);
    EXPECT_EQ(g_length_calls, 0);
}

// One length call gives 5, which proves every position of a slice, so the unchecked read is
// enough: step -2 visits 4, 2, 0, and slice(-100, 100, 3) is clamped to 0 to 5 and visits 0 and 3.
// Single indexes still use the checked read.
TEST_F(CollectionsTest, KnownLengthSlicesReadOnlyProvenPositions) {
    EXPECT_EQ(subscript(kKnownLength, "slice(None, None, -2)"), "['e', 'c', 'a']");
    EXPECT_EQ(g_unchecked, (std::vector<int>{4, 2, 0}));
    EXPECT_TRUE(g_checked.empty());
    EXPECT_EQ(g_length_calls, 1);
    g_unchecked.clear();
    EXPECT_EQ(subscript(kKnownLength, "slice(-100, 100, 3)"), "['a', 'd']");
    EXPECT_EQ(g_unchecked, (std::vector<int>{0, 3}));
    EXPECT_EQ(subscript(kKnownLength, "-5"), "'a'");
    EXPECT_EQ(subscript(kKnownLength, "-6"), "<IndexError: list index out of range>");
    // The length is added once to a negative index: -5 becomes 0 and -6 becomes -1. The latter is
    // passed on as it is, and the checked read refuses it.
    EXPECT_EQ(g_checked, (std::vector<int>{0, -1}));
}

TEST_F(CollectionsTest, RepetitionSizeIsCheckedBeforeAllocating) {
    // The smallest count whose product with five elements passes PY_SSIZE_T_MAX. The size must be
    // refused by arithmetic, since a wrapped product could ask for a small list and then write
    // beyond it. A negative count gives an empty list, as in Python.
    const Py_ssize_t count = PY_SSIZE_T_MAX / 5 + 1;
    EXPECT_EQ(describe(collection_repeat(kKnownLength, self_, count)), "<MemoryError: >");
    EXPECT_EQ(describe(collection_repeat(kKnownLength, self_, -7)), "[]");
}

}  // namespace

namespace {

// Slice deletion on five elements (and on none): what MpRemoveItems is
// sent by the list types, which send a contiguous run by its lowest index,
// and by the list interfaces, which always send the highest.
struct RemovalCase {
    const char* slice;
    Py_ssize_t length;
    Py_ssize_t count;
    Py_ssize_t list_start, list_step;
    Py_ssize_t interface_start, interface_step;
};

TEST_F(CollectionsTest, SliceDeletionBounds) {
    // slice(1, 4) removes 1, 2 and 3, so a list type sends start 1 and an interface start 3, both
    // with step -1. A stepped slice such as 0, 2, 4 is sent from its highest index, 4 with step
    // -2, by both. Empty slices have count 0 but still get a defined start: 3 and 2 for slice(3,
    // 3).
    const RemovalCase cases[] = {
        {"slice(1, 4)", 5, 3, 1, -1, 3, -1},        {"slice(None, None, 2)", 5, 3, 4, -2, 4, -2},
        {"slice(None, None, -1)", 5, 5, 0, -1, 4, -1}, {"slice(None, None, -2)", 5, 3, 4, -2, 4, -2},
        {"slice(3, 3)", 5, 0, 3, -1, 2, -1},        {"slice(None)", 0, 0, 0, -1, 0, -1},
    };
    for (const RemovalCase& c : cases) {
        PyObject* slice = PyRun_String(c.slice, Py_eval_input, PyEval_GetBuiltins(), nullptr);
        ASSERT_NE(slice, nullptr) << c.slice;
        ResolvedSlice resolved;
        ASSERT_TRUE(resolve_slice(slice, c.length, &resolved)) << c.slice;
        Py_DECREF(slice);
        EXPECT_EQ(resolved.length, c.count) << c.slice;
        Py_ssize_t start = 0, step = 0;
        // The second argument selects the form: true for the list types, false for the list
        // interfaces. Both are computed from the same resolved slice.
        removal_bounds(resolved, true, &start, &step);
        EXPECT_EQ(start, c.list_start) << c.slice;
        EXPECT_EQ(step, c.list_step) << c.slice;
        removal_bounds(resolved, false, &start, &step);
        EXPECT_EQ(start, c.interface_start) << c.slice;
        EXPECT_EQ(step, c.interface_step) << c.slice;
    }
}

}  // namespace
