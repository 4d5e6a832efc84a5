// The slots of indexer-only sequences over a delegate table of the test's
// own: an indexer of doubles backed by a vector, whose delegates record
// every call, so that the tests see which positions go to the checked and
// which to the unchecked delegates.  The unchecked ones fail the test's
// expression (AssertionError) when given a position outside the items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "embedded_python.h"
#include "runtime/slots.h"
#include "runtime/wrapper.h"

using namespace velmora;

namespace {

// The one store behind both sequences: the delegates ignore the handle they are given, so the
// writable and the read-only wrapper read the same vector. SetUp refills it for each test and
// expect_cases for each case.
std::vector<double> g_items;
// One entry per delegate call, written before the delegate decides anything, so refused and
// raising calls are in it too.
std::vector<std::string> g_calls;
bool g_raising = false;       // reads and writes of g_raise_at raise
int g_raise_at = 0;
bool g_unreported = false;    // btp_SqGetItem answers 5 without an error
// What fake_set_items returns: the tests use 1 for a source that .NET has taken over whole, and 0
// for one it declines, after which the items are written one by one.
std::int32_t g_set_items_answer = 0;

// Whole values are written without a fraction, so that the expected calls stay short: 9.0 becomes
// "9", while 2.5 becomes "2.500000".
std::string number(double value) {
    return value == std::floor(value) ? std::to_string(static_cast<long long>(value)) : std::to_string(value);
}

// The sign is tested before the cast, since the comparison with the vector's size is unsigned.
bool in_items(std::int32_t index) { return index >= 0 && static_cast<std::size_t>(index) < g_items.size(); }

// True means that a Python error is now set, so a delegate has to return at once on it. The
// position alone decides, whether or not it lies inside the items.
bool raises_at(std::int32_t index) {
    if (!g_raising || index != g_raise_at) return false;
    PyErr_SetString(PyExc_RuntimeError, "Proxy error(boom)");
    return true;
}

// The checked read reports by status: 0 with the value in out, -1 with a Python error set, and 2
// for a position outside the items with no error set. The caller makes the IndexError out of that
// 2. On a status other than 0, out is not written.
std::int32_t fake_get(ClrHandle, std::int32_t index, double* out) {
    g_calls.push_back("get " + std::to_string(index));
    if (raises_at(index)) return -1;
    if (g_unreported) return 5;
    if (!in_items(index)) return 2;
    *out = g_items[index];
    return 0;
}

// There is no status here: a failure returns 0, which is also a valid element, so the caller can
// only tell them apart by asking whether a Python error is set.
double fake_get_no_check(ClrHandle, std::int32_t index) {
    g_calls.push_back("get-unchecked " + std::to_string(index));
    if (raises_at(index)) return 0;
    if (!in_items(index)) {
        PyErr_SetString(PyExc_AssertionError, "unchecked read out of range");
        return 0;
    }
    return g_items[index];
}

// The statuses are those of fake_get. An entry such as "set 7 1" shows that the write was
// attempted, even though 7 is outside the items and nothing is stored.
std::int32_t fake_set(ClrHandle, std::int32_t index, double value) {
    g_calls.push_back("set " + std::to_string(index) + " " + number(value));
    if (raises_at(index)) return -1;
    if (!in_items(index)) return 2;
    g_items[index] = value;
    return 0;
}

// Nothing is returned, so a pending Python error is the only sign of failure. The AssertionError
// turns a write that was not proven beforehand into a wrong result in the case that caused it.
void fake_set_no_check(ClrHandle, std::int32_t index, double value) {
    g_calls.push_back("set-unchecked " + std::to_string(index) + " " + number(value));
    if (raises_at(index)) return;
    if (!in_items(index)) {
        PyErr_SetString(PyExc_AssertionError, "unchecked write out of range");
        return;
    }
    g_items[index] = value;
}

// It only records and answers: no item changes even when the answer is 1, so the tests judge a
// bulk assignment by its arguments and by the absence of single writes after it.
std::int32_t fake_set_items(ClrHandle, const HandleArg* source, std::int32_t start, std::uint32_t count,
                            std::int32_t step) {
    // The source is shown by its kind alone, since its handle differs from run to run. For
    // s[3:1:-1] the entry reads "set-items {0} 3 2 -1": start 3, two items, step -1.
    g_calls.push_back("set-items {" + std::to_string(source->kind) + "} " + std::to_string(start) + " " +
                      std::to_string(count) + " " + std::to_string(step));
    return g_set_items_answer;
}

using GetFn = std::int32_t (*)(ClrHandle, std::int32_t, double*);
using GetNoCheckFn = double (*)(ClrHandle, std::int32_t);
using SetFn = std::int32_t (*)(ClrHandle, std::int32_t, double);
using SetNoCheckFn = void (*)(ClrHandle, std::int32_t, double);
using SetItemsFn = std::int32_t (*)(ClrHandle, const HandleArg*, std::int32_t, std::uint32_t, std::int32_t);

// The order is fixed by the slot numbers in kWritable and kReadOnly: 0 checked read, 1 unchecked
// read, 2 checked write, 3 unchecked write, 4 bulk write. The casts drop the signatures, so the
// compiler would not notice two entries being swapped.
void* g_slots[5] = {reinterpret_cast<void*>(&fake_get), reinterpret_cast<void*>(&fake_get_no_check),
                    reinterpret_cast<void*>(&fake_set), reinterpret_cast<void*>(&fake_set_no_check),
                    reinterpret_cast<void*>(&fake_set_items)};

// The table is built on the first call and then kept, so each caller gets the same reference. It
// points to g_slots and does not copy it.
const ClassTable& fake_api() {
    static const ClassTable table = [] {
        ClassTable t;
        t.slots = g_slots;
        // Must equal the number of entries in g_slots.
        t.count = 5;
        return t;
    }();
    return table;
}

bool fake_check() { return false; }

constexpr ClassRecord kRecord{nullptr, "Values", fake_api, fake_check, 5, ClassKind::reference};

// Each slot number stands before the invoke of the function type stored at that place in g_slots.
// A number paired with the wrong type would call a delegate through a mismatched signature.
constexpr SequenceSpec kWritable{&kRecord,          &kResultFloat64,         &kWordFloat64,
                                 0,                 invoke<GetFn>,           1,
                                 invoke<GetNoCheckFn>, 2,                    invoke<SetFn>,
                                 3,                 invoke<SetNoCheckFn>,    4,
                                 invoke<SetItemsFn>};
// It stops after the unchecked read and names no write delegate, which is why the type made from
// it is built with false as its second template argument.
constexpr SequenceSpec kReadOnly{&kRecord, &kResultFloat64, nullptr, 0, invoke<GetFn>, 1, invoke<GetNoCheckFn>};

PyTypeObject g_writable_type =
    with_indexer_slots(runtime_test::wrapper_type("slotstest.Values", false),
                       &indexer_sequence_methods<kWritable, true>, &indexer_mapping_methods<kWritable, true>);
// Without item assignment in its slots, the interpreter itself refuses r[0] = 1 and del r[0] with
// its own messages, and no delegate is reached.
PyTypeObject g_read_only_type =
    with_indexer_slots(runtime_test::wrapper_type("slotstest.ReadOnlyValues", false),
                       &indexer_sequence_methods<kReadOnly, false>, &indexer_mapping_methods<kReadOnly, false>);

// A wrapper of another .NET sequence that has a length (two items), as a
// slice assignment's source.
Py_ssize_t sized_length(PyObject*) { return 2; }
// Gives 10.0 and 11.0, values that do not occur in g_items, so a write that took its value from
// this source can be recognised in the calls. The IndexError past the end is what ends an
// iteration over it.
PyObject* sized_item(PyObject*, Py_ssize_t index) {
    if (index < 0 || index >= 2) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    return PyFloat_FromDouble(10.0 + static_cast<double>(index));
}
// The entries are positional: length, concatenation, repetition, item. The two null ones are
// operations this type does not offer.
PySequenceMethods g_sized_sequence = {sized_length, nullptr, nullptr, sized_item};
PyTypeObject make_sized_type() {
    PyTypeObject type = runtime_test::wrapper_type("slotstest.Sized", false);
    // Set before SetUp readies the type, because PyType_Ready makes the Python-level methods from
    // the slots it finds at that moment.
    type.tp_as_sequence = &g_sized_sequence;
    return type;
}
PyTypeObject g_sized_type = make_sized_type();

// The code to run, the text that run() returns for it, and the expected calls joined by ", ". An
// empty calls field is an assertion too: the case has to be settled before any delegate is called.
struct Case {
    const char* code;
    const char* result;
    const char* calls;
};

class IndexerSlots : public ::testing::Test {
public:
    void SetUp() override {
        runtime_test::package();
        // SetUp runs before each test, but readying a type that is ready already just returns 0,
        // so the repetition does no harm.
        ASSERT_EQ(PyType_Ready(&g_writable_type), 0);
        ASSERT_EQ(PyType_Ready(&g_read_only_type), 0);
        ASSERT_EQ(PyType_Ready(&g_sized_type), 0);
        // A reference-type wrapper, as its marker says.
        ASSERT_EQ(PyDict_SetItemString(g_sized_type.tp_dict, "_velmora_clr_host", Py_None), 0);
        // The entry above went straight into the type's dictionary, behind the back of the
        // interpreter's attribute cache, which therefore has to be told.
        PyType_Modified(&g_sized_type);
        g_items = {1, 2, 3, 4, 5};
        g_calls.clear();
        g_raising = false;
        g_unreported = false;
        g_set_items_answer = 0;
        // Kept in the fixture as well as in values_, so that run() can make a second wrapper of
        // the same .NET object.
        handle_ = runtime_test::new_object("System.Object");
        values_ = runtime_test::new_wrapper(&g_writable_type, handle_);
        read_only_ = runtime_test::new_wrapper(&g_read_only_type, runtime_test::new_object("System.Object"));
    }
    void TearDown() override {
        Py_CLEAR(values_);
        Py_CLEAR(read_only_);
        // Fails a test that leaves a Python error pending, which would otherwise surface in
        // whichever test runs next.
        EXPECT_EQ(runtime_test::take_error(), "");
    }

    // Runs `code` (a statement, or an expression whose repr is given) with
    // `s` the writable sequence, `r` the read-only one, `same` a sized
    // wrapper of the same .NET object and `other` one of another object:
    // the repr, "" for a statement, or "Type: text" for an exception.
    std::string run(const std::string& code) {
        PyObject* globals = PyDict_New();
        // Puts names such as range, iter and list within reach of the code that is run.
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyDict_SetItemString(globals, "s", values_);
        PyDict_SetItemString(globals, "r", read_only_);
        PyObject* same = runtime_test::new_wrapper(&g_sized_type, 0);
        // The same handle, so the wrappers stand for one .NET object; it is
        // taken back before the wrapper goes, so that it is released once.
        set_wrapper_handle(same, handle_);
        PyObject* other = runtime_test::new_wrapper(&g_sized_type, runtime_test::new_object("System.Object"));
        PyDict_SetItemString(globals, "same", same);
        PyDict_SetItemString(globals, "other", other);
        // Tried as an expression first. An assignment or del fails to compile here, before any of
        // it has run, so the second attempt below does not record its delegate calls twice.
        PyObject* result = PyRun_String(code.c_str(), Py_eval_input, globals, globals);
        bool statement = false;
        if (result == nullptr && PyErr_ExceptionMatches(PyExc_SyntaxError)) {
            PyErr_Clear();
            // Running a statement yields None, so without this flag a successful assignment would
            // come back as "None" and not as the empty text.
            statement = true;
            result = PyRun_String(code.c_str(), Py_file_input, globals, globals);
        }
        std::string out;
        if (result == nullptr) {
            out = runtime_test::take_error();
        } else if (!statement) {
            PyObject* text = PyObject_Repr(result);
            out = PyUnicode_AsUTF8(text);
            Py_DECREF(text);
        }
        Py_XDECREF(result);
        set_wrapper_handle(same, 0);
        Py_DECREF(same);
        Py_DECREF(other);
        Py_DECREF(globals);
        return out;
    }

    // Each case from the same five items: its result and the calls it made.
    void expect_cases(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            // Undoes the writes of the case before. The raising flags and g_set_items_answer are
            // left alone, so a test sets them once for its whole list.
            g_items = {1, 2, 3, 4, 5};
            g_calls.clear();
            EXPECT_EQ(run(c.code), c.result) << c.code;
            EXPECT_EQ(calls(), c.calls) << c.code;
        }
    }

    static std::string calls() {
        std::string out;
        // The separator is left out while the text is still empty: two calls give "get 0, get 1".
        for (const std::string& call : g_calls) out += (out.empty() ? "" : ", ") + call;
        return out;
    }

    std::int64_t handle_ = 0;
    PyObject* values_ = nullptr;
    PyObject* read_only_ = nullptr;
};

// Joins adjacent string literals at compile time, so the argument has to be a literal itself. Only
// the beginning of the message differs between the refusals.
#define NO_LENGTH(what) "IndexError: " what " needs the length of the sequence, which this sequence does not report"

// Two limits apply to large keys. 2**31 still fits the interpreter's index type but is one more
// than the largest 32-bit position, hence the OverflowError; 2**70 does not even fit the index
// type and fails earlier, as an IndexError.
TEST_F(IndexerSlots, IntegerKeysGoToTheCheckedRead) {
    expect_cases({
        {"s[0]", "1.0", "get 0"},
        {"s[4]", "5.0", "get 4"},
        {"s[True]", "2.0", "get 1"},
        {"s[5]", "IndexError: list index out of range", "get 5"},
        // No length to count back from: refused before .NET is asked.
        {"s[-1]", NO_LENGTH("a negative index"), ""},
        {"s[-2147483647]", NO_LENGTH("a negative index"), ""},
        {"s[2**31]", "OverflowError: the index (2147483648) is out of the INT32 range", ""},
        {"s[2**70]", "IndexError: cannot fit 'int' into an index-sized integer", ""},
        {"s['a']", "TypeError: list indices must be integers or slices, not str", ""},
        {"s[1.0]", "TypeError: list indices must be integers or slices, not float", ""},
        {"len(s)", "TypeError: object of type 'slotstest.Values' has no len()", ""},
    });
}

TEST_F(IndexerSlots, TheItemSlotPassesItsIndexUnchangedAndIteratesToTheEnd) {
    // PySequence_GetItem adds the length to a negative index only if the type has a length slot.
    // This one has none, so -1 reaches the checked delegate as it is and is answered as out of
    // range.
    PyObject* item = PySequence_GetItem(values_, -1);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(runtime_test::take_error(), "IndexError: list index out of range");
    EXPECT_EQ(calls(), "get -1");
    g_calls.clear();
    // The cast comes before the shift, because shifting a plain int by 31 would overflow it.
    EXPECT_EQ(PySequence_GetItem(values_, static_cast<Py_ssize_t>(1) << 31), nullptr);
    EXPECT_EQ(runtime_test::take_error(), "OverflowError: the index (2147483648) is out of the INT32 range");
    EXPECT_EQ(calls(), "");
    // With no length to go by, iteration asks for 0, 1, 2 and so on until an IndexError, hence the
    // sixth read at 5. The membership test stops at the first match.
    expect_cases({
        {"list(s)", "[1.0, 2.0, 3.0, 4.0, 5.0]", "get 0, get 1, get 2, get 3, get 4, get 5"},
        {"3.0 in s", "True", "get 0, get 1, get 2"},
    });
}

// No length means no clamping beforehand: a slice ends at its stop or at the first position the
// checked read refuses. s[1:10:3] reads 1 and 4, is refused at 7 and returns the two values it
// has. An empty range makes no call, even with bounds beyond 32 bits.
TEST_F(IndexerSlots, ForwardSlicesReadCheckedUpToTheirStopOrTheEnd) {
    expect_cases({
        {"s[1:3]", "[2.0, 3.0]", "get 1, get 2"},
        {"s[0:5:2]", "[1.0, 3.0, 5.0]", "get 0, get 2, get 4"},
        {"s[2:3]", "[3.0]", "get 2"},
        {"s[3:1]", "[]", ""},
        {"s[2:2]", "[]", ""},
        {"s[2**31:2**31+5]", "[]", ""},
        // Past the end: the elements up to the end, as a list's slice.
        {"s[0:10]", "[1.0, 2.0, 3.0, 4.0, 5.0]", "get 0, get 1, get 2, get 3, get 4, get 5"},
        {"s[3:9]", "[4.0, 5.0]", "get 3, get 4, get 5"},
        {"s[1:10:3]", "[2.0, 5.0]", "get 1, get 4, get 7"},
        {"s[5:8]", "[]", "get 5"},
        {"s[7:2147483647]", "[]", "get 7"},
    });
}

// One checked read of the start is enough, since the later positions are lower and not below 0.
// For s[4:0:-2] the read at 4 proves 2 as well, and 0 is the excluded stop.
TEST_F(IndexerSlots, BackwardSlicesProveTheirStartBeforeReadingUnchecked) {
    expect_cases({
        {"s[3::-1]", "[4.0, 3.0, 2.0, 1.0]", "get 3, get-unchecked 2, get-unchecked 1, get-unchecked 0"},
        {"s[4:0:-2]", "[5.0, 3.0]", "get 4, get-unchecked 2"},
        {"s[2:1:-1]", "[3.0]", "get 2"},
        // A start past the end would need the length to be clamped to it.
        {"s[9:2:-1]", NO_LENGTH("a slice starting past the end"), "get 9"},
        {"s[5:0:-1]", NO_LENGTH("a slice starting past the end"), "get 5"},
    });
}

// The refused read is the end marker, and it costs one call: s[::2] reads 0, 2 and 4, and learns
// at 6 that it is finished. A start far past the end gives an empty list after one call.
TEST_F(IndexerSlots, OpenSlicesReadCheckedUntilTheEnd) {
    expect_cases({
        {"s[:]", "[1.0, 2.0, 3.0, 4.0, 5.0]", "get 0, get 1, get 2, get 3, get 4, get 5"},
        {"s[3:]", "[4.0, 5.0]", "get 3, get 4, get 5"},
        {"s[::2]", "[1.0, 3.0, 5.0]", "get 0, get 2, get 4, get 6"},
        {"s[7:]", "[]", "get 7"},
        {"s[2147483646:]", "[]", "get 2147483646"},
    });
}

// These are turned down from the slice's bounds alone, before any delegate is called. s[:2:-1] is
// among them because a missing start with a negative step means the last item, which cannot be
// found without the length.
TEST_F(IndexerSlots, SliceBoundsThatNeedTheLengthAreRefused) {
    expect_cases({
        {"s[-2:]", NO_LENGTH("a negative slice bound"), ""},
        {"s[:-1]", NO_LENGTH("a negative slice bound"), ""},
        {"s[::-1]", NO_LENGTH("a slice with a negative step and no start"), ""},
        {"s[:2:-1]", NO_LENGTH("a slice with a negative step and no start"), ""},
        {"s[::0]", "ValueError: slice step cannot be zero", ""},
        {"s['a':]", "TypeError: slice indices must be integers or None or have an __index__ method", ""},
    });
}

// Elements read before the failure are dropped with the list. In s[3:0:-1] the failure comes from
// an unchecked read, which has no status, so the last call shows that the error is noticed there.
TEST_F(IndexerSlots, AFailedReadFailsTheWholeSlice) {
    g_raising = true;
    g_raise_at = 1;
    expect_cases({
        {"s[1]", "RuntimeError: Proxy error(boom)", "get 1"},
        {"s[0:3]", "RuntimeError: Proxy error(boom)", "get 0, get 1"},
        {"s[0:]", "RuntimeError: Proxy error(boom)", "get 0, get 1"},
        {"s[3:0:-1]", "RuntimeError: Proxy error(boom)", "get 3, get-unchecked 2, get-unchecked 1"},
    });
    g_raising = false;
    // From here the checked read answers a status that is neither success nor out of range, with
    // no Python error set. It has to become a SystemError and not a result.
    g_unreported = true;
    expect_cases({
        {"s[0]", "SystemError: btp_SqGetItem failed without setting an error", "get 0"},
        {"s[0:2]", "SystemError: btp_SqGetItem failed without setting an error", "get 0"},
    });
}

// The order of the checks shows in the errors: the key's type comes first, so del s['a'] is a
// TypeError, and removal is refused before the sign matters, so del s[-1] does not ask for the
// length. A value that is no number is rejected before the delegate is called.
TEST_F(IndexerSlots, ItemAssignmentGoesToTheCheckedWrite) {
    expect_cases({
        {"s[1] = 9", "", "set 1 9"},
        {"s[1] = 9; x = s[1]\nassert x == 9.0, x", "", "set 1 9, get 1"},
        {"s[7] = 1", "IndexError: list index out of range", "set 7 1"},
        {"s[-1] = 1", NO_LENGTH("a negative index"), ""},
        {"s[2**31] = 1", "OverflowError: the index (2147483648) is out of the INT32 range", ""},
        {"s[0] = 'x'", "TypeError: numeric argument expected, got 'str'", ""},
        {"s['a'] = 1", "TypeError: list indices must be integers or slices, not str", ""},
        {"del s[0]", "ValueError: elements removing not supported", ""},
        {"del s[-1]", "ValueError: elements removing not supported", ""},
        {"del s[0:1]", "ValueError: elements removing not supported", ""},
        {"del s[:]", "ValueError: elements removing not supported", ""},
        {"del s['a']", "TypeError: list indices must be integers or slices, not str", ""},
        {"r[0] = 1", "TypeError: 'slotstest.ReadOnlyValues' object does not support item assignment", ""},
        {"del r[0]", "TypeError: 'slotstest.ReadOnlyValues' object doesn't support item deletion", ""},
    });
    // The sequence slot: the index as the interpreter gives it.
    PyObject* nine = PyFloat_FromDouble(9);
    EXPECT_EQ(PySequence_SetItem(values_, -1, nine), -1);
    EXPECT_EQ(runtime_test::take_error(), "IndexError: list index out of range");
    EXPECT_EQ(PySequence_DelItem(values_, 0), -1);
    EXPECT_EQ(runtime_test::take_error(), "ValueError: elements removing not supported");
    Py_DECREF(nine);
    // The last case above cleared the list and made no call, so this entry comes from the sequence
    // slot alone, and the refused deletion added none.
    EXPECT_EQ(calls(), "set -1 9");
}

// The highest position is read once, checked, before anything is written: 4 for s[0:5:2], and the
// start 2 for s[2::-1]. In s[3:7] the read at 6 fails, so no item changes. A wrong count is found
// before even that read, while a bad value such as 'x' is met midway, after earlier items are
// stored.
TEST_F(IndexerSlots, SliceAssignmentProvesItsPositionsBeforeWritingUnchecked) {
    expect_cases({
        {"s[0:2] = [7, 8]", "", "get 1, set-unchecked 0 7, set-unchecked 1 8"},
        {"s[0:5:2] = (7, 8, 9)", "", "get 4, set-unchecked 0 7, set-unchecked 2 8, set-unchecked 4 9"},
        // A sequence that is no list or tuple: its item access may be Python
        // code, so each position is proven again by the checked write.
        {"s[2::-1] = range(3)", "", "get 2, set 2 0, set 1 1, set 0 2"},
        {"s[0:0] = []", "", ""},
        {"s[0:2] = [7]", "ValueError: attempt to assign sequence of size 1 to extended slice of size 2", ""},
        {"s[3:7] = [1, 2, 3, 4]", "IndexError: list index out of range", "get 6"},
        {"s[0:2] = iter([1, 2])", "TypeError: must assign iterable to extended slice", ""},
        {"s[0:2] = [7, 'x']", "TypeError: numeric argument expected, got 'str'",
         "get 1, set-unchecked 0 7"},
        {"s[:] = [1]", NO_LENGTH("a slice without a stop"), ""},
        {"s[-2:4] = [1, 2]", NO_LENGTH("a negative slice bound"), ""},
    });
    // The proving read is at 2 and passes; the write at 1 then raises, and the missing write at 2
    // shows that the assignment stops there.
    g_raising = true;
    g_raise_at = 1;
    expect_cases({
        {"s[0:3] = [7, 8, 9]", "RuntimeError: Proxy error(boom)", "get 2, set-unchecked 0 7, set-unchecked 1 8"},
    });
}

// The proving read comes before the offer to .NET, and it again takes the highest position: 2 for
// s[1:3], 3 for s[3:1:-1]. After an answer of 1 no single write may follow.
TEST_F(IndexerSlots, AWrapperSourceIsOfferedToDotNetFirst) {
    g_set_items_answer = 1;
    expect_cases({
        {"s[1:3] = other", "", "get 2, set-items {0} 1 2 1"},
        {"s[3:1:-1] = other", "", "get 3, set-items {0} 3 2 -1"},
    });
    g_set_items_answer = 0;
    expect_cases({
        // Declined: item by item, through the source's own item slot.
        {"s[1:3] = other", "", "get 2, set-items {0} 1 2 1, set-unchecked 1 10, set-unchecked 2 11"},
    });
    // Set back to 1 so that the case below proves something: .NET would accept the source, yet no
    // set-items call is made.
    g_set_items_answer = 1;
    expect_cases({
        // The receiver's own .NET object as the source: copied first, never
        // offered as a source of itself.
        {"s[0:2] = same", "", "get 1, set-unchecked 0 10, set-unchecked 1 11"},
    });
}

}  // namespace
