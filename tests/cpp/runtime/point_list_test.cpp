// The point list of line-like types over the stand-in's generic tables of
// IPoint (D47525FD): a writable list whose writers are the delegates of a
// table of the test's own, which record every call, and a read-only list.
// Both hold a stand-in List of IPoint with the points (1, 1) .. (4, 4),
// the package's own Point wrappers; the reads are seen in the stand-in's
// journal, the writes in the record.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "embedded_python.h"
#include "generic/readonly/point_list.h"
#include "runtime/wrapper.h"

using namespace velmora;
using runtime_test::take_error;

namespace {

// Each fake writer appends one line here before it answers. The tests compare the joined text, so
// the number and the order of the writes count as well as their arguments.
std::vector<std::string> g_calls;
std::map<std::int64_t, std::string> g_names;  // the handles of the named points
std::int32_t g_set_answer = 0;                // what btp_SqSetItem answers inside the points
// The answer of fake_set_items: 1 means the source was taken whole, 0 means it was declined and
// the caller has to write item by item.
std::int32_t g_set_items_answer = 0;
std::int32_t g_points = 4;                    // the number of points the writers take

// Tells a missing argument ("nullptr") from a HandleArg with value 0 ("null"), which is what None
// arrives as. Other handles print as kind and name, so p5 with kind 0 gives "{0}p5". A handle that
// SetUp did not register prints "?"; points read back out of a line show up this way, as they come
// under handles of their own.
std::string name_of(const HandleArg* point) {
    if (point == nullptr) return "nullptr";
    if (point->value == 0) return "null";
    auto found = g_names.find(static_cast<std::int64_t>(point->value));
    return "{" + std::to_string(point->kind) + "}" + (found != g_names.end() ? found->second : "?");
}

// The call is recorded before the range is tested, so a refused write still leaves its line: s[4]
// = p5 records "set 4 {0}p5" and then answers 2, which the tests expect to surface as an
// IndexError. Within the range the answer is g_set_answer, which lets a test force another failure
// code.
std::int32_t fake_set_item(ClrHandle, std::int32_t index, const HandleArg* point) {
    g_calls.push_back("set " + std::to_string(index) + " " + name_of(point));
    if (index < 0 || index >= g_points) return 2;
    return g_set_answer;
}

// This writer returns nothing, so an index outside 0 .. g_points - 1 is reported as a pending
// AssertionError instead of a code. The slice tests expect it to be called with indices already
// brought into range.
void fake_set_item_no_check(ClrHandle, std::int32_t index, const HandleArg* point) {
    g_calls.push_back("set-unchecked " + std::to_string(index) + " " + name_of(point));
    if (index < 0 || index >= g_points) PyErr_SetString(PyExc_AssertionError, "unchecked write out of range");
}

std::int32_t fake_set_items(ClrHandle, const HandleArg* source, std::int32_t start, std::int32_t count,
                            std::int32_t step, std::int32_t length) {
    // Records the kind of the source, not its handle, so the expected text does not depend on
    // handle numbers. For s[1:3] = other the line is "set-items {0} 1 2 1 4": start 1, count 2,
    // step 1 and the line's length 4.
    g_calls.push_back("set-items {" + std::to_string(source->kind) + "} " + std::to_string(start) + " " +
                      std::to_string(count) + " " + std::to_string(step) + " " + std::to_string(length));
    return g_set_items_answer;
}

// The writers sit among other delegates, as in a class's table.
void* g_slots[6] = {nullptr, nullptr, reinterpret_cast<void*>(&fake_set_item),
                    reinterpret_cast<void*>(&fake_set_item_no_check), reinterpret_cast<void*>(&fake_set_items),
                    nullptr};
// g_slots holds the writers as void*, which drops their signatures. These assertions keep each
// fake in step with the function type declared for its writer; without them a changed signature
// would still compile and go wrong at the call.
static_assert(std::is_same_v<decltype(&fake_set_item), generic::PointSetItemFn>);
static_assert(std::is_same_v<decltype(&fake_set_item_no_check), generic::PointSetItemNoCheckFn>);
static_assert(std::is_same_v<decltype(&fake_set_items), generic::PointSetItemsSizableFn>);

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid. It points at g_slots rather than copying it.
const ClassTable& fake_api() {
    static const ClassTable table = [] {
        ClassTable t;
        t.slots = g_slots;
        // Has to equal the number of entries in g_slots, the empty ones included.
        t.count = 6;
        return t;
    }();
    return table;
}

bool fake_check() { return false; }

constexpr ClassRecord kRecord{nullptr, "Line", fake_api, fake_check, 6, ClassKind::reference};
// 2, 3 and 4 are the positions of the checked, the unchecked and the whole-source writer in
// g_slots. Moving an entry there needs the same change here, or another delegate would be called
// through the wrong signature.
constexpr generic::PointListWriters kWriters{&kRecord, 2, 3, 4};
constexpr int kPoint = generic::kD47525FD;
// Both sets of operations are instantiated for the same kPoint, so their reads can be tested with
// the same expectations; the writable one also takes the writers.
constexpr const CollectionOps& kWritable = generic::kWritablePointListOps<kPoint, kWriters>;
constexpr const CollectionOps& kReadOnly = generic::kPointListOps<kPoint>;

// The all-null last entry ends the array for CPython, which takes no length. The arrays sit at
// namespace scope because the type objects keep pointers to them.
PyMethodDef g_writable_methods[] = {VELMORA_POINT_LIST_METHODS(kWritable), {nullptr, nullptr, 0, nullptr}};
PyGetSetDef g_writable_getset[] = {VELMORA_POINT_LIST_GETSET(kWritable), {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyMethodDef g_read_only_methods[] = {VELMORA_POINT_LIST_METHODS(kReadOnly), {nullptr, nullptr, 0, nullptr}};
PyGetSetDef g_read_only_getset[] = {VELMORA_POINT_LIST_GETSET(kReadOnly), {nullptr, nullptr, nullptr, nullptr, nullptr}};

// Only stores the two pointers in the type, so the arrays must outlive it. CPython reads them when
// PyType_Ready runs.
PyTypeObject make_type(const char* name, PyMethodDef* methods, PyGetSetDef* getset) {
    PyTypeObject type = runtime_test::wrapper_type(name, false);
    type.tp_methods = methods;
    type.tp_getset = getset;
    return type;
}

// The type objects are filled in during static initialization, from arrays defined above them.
// PyType_Ready is left to SetUp, which runs it after runtime_test::package().
PyTypeObject g_writable_type = generic::with_point_list_slots<kPoint, kWritable, true>(
    make_type("pltest.Line", g_writable_methods, g_writable_getset));
PyTypeObject g_read_only_type = generic::with_point_list_slots<kPoint, kReadOnly, false>(
    make_type("pltest.ILine", g_read_only_methods, g_read_only_getset));

using NewFn = std::int64_t (*)(const char*, std::int32_t);
using AddFn = std::int32_t (*)(std::int64_t, std::int64_t);

constexpr std::int32_t kListShape = 1;

// One line of a table for expect_cases: `code` goes to run(), `result` is the text expected back,
// and an empty `calls` states that no writer was reached. The pointers are not owned, so the
// strings behind them must live until expect_cases returns.
struct Case {
    const char* code;
    const char* result;
    const char* calls;  // the writers' record
};

// Three lines are visible to the Python code: s (writable) and r (read-only), each over its own
// list of p1 .. p4, and other (read-only) over p5 and p6. The fake writers store nothing, so s
// still holds its first four points after an assignment, and the cases of a test do not affect
// each other through it.
class PointList : public ::testing::Test {
public:
    void SetUp() override {
        runtime_test::package();
        // Runs again for each test; on a type that is already ready PyType_Ready returns 0 at
        // once.
        ASSERT_EQ(PyType_Ready(&g_writable_type), 0);
        ASSERT_EQ(PyType_Ready(&g_read_only_type), 0);
        // Reference-type wrappers, as their marker says.
        for (PyTypeObject* type : {&g_writable_type, &g_read_only_type}) {
            ASSERT_EQ(PyDict_SetItemString(type->tp_dict, "_velmora_clr_host", Py_None), 0);
            // The entry above goes straight into tp_dict, past the type's own attribute setting,
            // so CPython has to be told to drop what it cached for the type.
            PyType_Modified(type);
        }
        globals_ = PyDict_New();
        // Lets the code under test reach len, type, iter and the other built-ins. The dictionary
        // takes its own reference, and PyEval_GetBuiltins returns a borrowed one, so nothing is
        // released here.
        PyDict_SetItemString(globals_, "__builtins__", PyEval_GetBuiltins());
        PyObject* geometries = PyObject_GetAttrString(runtime_test::package(), "geometries");
        ASSERT_NE(geometries, nullptr) << take_error();
        PyObject* point_type = PyObject_GetAttrString(geometries, "Point");
        Py_DECREF(geometries);
        ASSERT_NE(point_type, nullptr);
        PyDict_SetItemString(globals_, "Point", point_type);
        g_names.clear();
        // p1 .. p4 are in the line, p5 and p6 are not.
        for (int i = 1; i <= 6; ++i) {
            // Both coordinates are i, so p.x alone tells in the expected results which point was
            // read.
            PyObject* point = PyObject_CallFunction(point_type, "dd", double(i), double(i));
            ASSERT_NE(point, nullptr) << take_error();
            const std::string name = "p" + std::to_string(i);
            // The record and the journal show handles, whose numbers differ from run to run; this
            // map turns them back into p1 .. p6.
            g_names[wrapper_handle(point)] = name;
            PyDict_SetItemString(globals_, name.c_str(), point);
            // Keeps the reference returned by the constructor call, next to the one globals_
            // holds, so the handle registered above stays in use until TearDown.
            points_.push_back(point);
        }
        Py_DECREF(point_type);
        // The lines come after the points because new_line takes its points from points_.
        line_ = new_line(&g_writable_type, 1, 4);
        ASSERT_NE(line_, nullptr);
        read_only_ = new_line(&g_read_only_type, 1, 4);
        other_ = new_line(&g_read_only_type, 5, 6);
        PyDict_SetItemString(globals_, "s", line_);
        PyDict_SetItemString(globals_, "r", read_only_);
        PyDict_SetItemString(globals_, "other", other_);
        g_calls.clear();
        g_set_answer = 0;
        g_set_items_answer = 0;
        g_points = 4;
        runtime_test::reset_rules();
    }

    void TearDown() override {
        runtime_test::reset_rules();
        Py_CLEAR(line_);
        Py_CLEAR(read_only_);
        Py_CLEAR(other_);
        for (PyObject* point : points_) Py_DECREF(point);
        points_.clear();
        Py_CLEAR(globals_);
        // Checked last, so that an error left pending by the test or by the releases above fails
        // the test instead of reaching the next one.
        EXPECT_EQ(take_error(), "");
    }

    // A wrapper of `type` over a new stand-in List of IPoint holding the
    // named points first .. last.
    PyObject* new_line(PyTypeObject* type, int first, int last) {
        auto make = reinterpret_cast<NewFn>(runtime_test::standin_symbol("standin_generic_new"));
        auto add = reinterpret_cast<AddFn>(runtime_test::standin_symbol("standin_generic_add_object"));
        const std::int64_t handle = make("D47525FD", kListShape);
        EXPECT_NE(handle, 0);
        // first and last count from 1 as the names do, while points_ counts from 0: 5 and 6 add
        // points_[4] and points_[5], which are p5 and p6.
        for (int i = first; i <= last; ++i) EXPECT_EQ(add(handle, wrapper_handle(points_[i - 1])), 0);
        return runtime_test::new_wrapper(type, handle);
    }

    // Runs `code` (an expression, whose repr comes back, or statements):
    // the repr, "" for statements, or "Type: text".
    std::string run(const std::string& code) {
        // The code is tried as an expression first. A statement such as s[0] = p5 already fails to
        // compile in this mode, so nothing of it has run when it is tried again as a statement,
        // and no write is recorded twice.
        PyObject* result = PyRun_String(code.c_str(), Py_eval_input, globals_, globals_);
        bool statement = false;
        if (result == nullptr && PyErr_ExceptionMatches(PyExc_SyntaxError)) {
            PyErr_Clear();
            statement = true;
            result = PyRun_String(code.c_str(), Py_file_input, globals_, globals_);
        }
        // Stays empty when a statement succeeds; its result is just None and is not worth a repr.
        std::string out;
        if (result == nullptr) {
            out = take_error();
        } else if (!statement) {
            PyObject* text = PyObject_Repr(result);
            out = PyUnicode_AsUTF8(text);
            Py_DECREF(text);
        }
        Py_XDECREF(result);
        return out;
    }

    // Joins the record with ", " in call order, as in "set-unchecked 0 {0}p5, set-unchecked 2
    // {0}p6". With no calls it gives "", which is what the read cases expect.
    static std::string calls() {
        std::string out;
        for (const std::string& call : g_calls) out += (out.empty() ? "" : ", ") + call;
        return out;
    }

    void expect_cases(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            // Cleared for each case, so a failing case does not spoil the record of the next.
            g_calls.clear();
            EXPECT_EQ(run(c.code), c.result) << c.code;
            // Compared for failing code too. This shows whether an error came before the first
            // write, or after some points had already been passed on.
            EXPECT_EQ(calls(), c.calls) << c.code;
        }
    }

    // The calls of the generic point tables since the journal was cleared,
    // "Method(arguments after the receiver)" each, the HandleArgs of the
    // named points by name.
    std::string reads() {
        std::string out;
        std::string text = runtime_test::journal();
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            std::string entry = text.substr(at, end - at);
            at = end + 1;
            const std::size_t colons = entry.find("_D47525FD::");
            // Keeps the entries of the generic tables for this element type. Others, such as those
            // made when the points' own members are read, are dropped.
            if (entry.rfind("Velmora.Plexor.Generic.SiApi", 0) != 0 || colons == std::string::npos) continue;
            // 11 is the length of "_D47525FD::", so what remains starts at the method name.
            std::string call = entry.substr(colons + 11);
            const std::size_t open = call.find('(');
            // The receiver is the first argument, and what follows the first ", " is kept. The
            // search includes the space, so the comma inside a handle text such as "{0,17}" does
            // not count. Without a further argument nothing is found and the call prints as
            // "SqLength()".
            const std::size_t comma = call.find(", ", open);
            std::string arguments = comma == std::string::npos ? "" : call.substr(comma + 2);
            // Takes off the closing parenthesis of the entry, which the output line below adds
            // again.
            if (!arguments.empty()) arguments.pop_back();
            // Swaps each handle text for its name: if p2 has handle 17, "{0,17}" becomes "p2" and
            // the call reads "SqContains(p2)". The inner loop ends because a name never contains
            // the text it replaces.
            for (const auto& [handle, name] : g_names) {
                const std::string text_of = "{0," + std::to_string(handle) + "}";
                for (std::size_t p; (p = arguments.find(text_of)) != std::string::npos;)
                    arguments.replace(p, text_of.size(), name);
            }
            out += (out.empty() ? "" : ", ") + call.substr(0, open) + "(" + arguments + ")";
        }
        return out;
    }

    PyObject* globals_ = nullptr;
    // Owned references, one for each point; p1 is at position 0.
    std::vector<PyObject*> points_;
    PyObject* line_ = nullptr;
    PyObject* read_only_ = nullptr;
    PyObject* other_ = nullptr;
};

// Reads, searches and copies: the same on both carriers, no writer called.
TEST_F(PointList, ReadsGoThroughTheGenericTables) {
    // The same table runs on the writable and the read-only line. Only the class name in the
    // keyword error differs between them.
    for (const char* carrier : {"s", "r"}) {
        SCOPED_TRACE(carrier);
        const std::string x = carrier;
        // The c_str() pointers come from temporary strings, which live until the end of this whole
        // call, so the table has to be written inside the call and not kept in a variable. An
        // index is first checked against INT32 (2**40 is an OverflowError) and then against the
        // length: -5 + 4 is still -1, hence an IndexError, while slices are clipped and [10:20] is
        // simply empty.
        expect_cases({
            {("len(" + x + "), " + x + ".length").c_str(), "(4, 4)", ""},
            {(x + "[-1].x").c_str(), "4.0", ""},
            {("type(" + x + "[0]).__name__").c_str(), "'Point'", ""},
            {(x + "[4]").c_str(), "IndexError: list index out of range", ""},
            {(x + "[2**40]").c_str(), "OverflowError: the index (1099511627776) is out of the INT32 range", ""},
            {(x + "[-5]").c_str(), "IndexError: list index out of range", ""},
            {(x + "['a']").c_str(), "TypeError: list indices must be integers or slices, not str", ""},
            {(x + "[10:20]").c_str(), "[]", ""},
            {(x + "[2:1]").c_str(), "[]", ""},
            {("[p.x for p in " + x + "[::-1]]").c_str(), "[4.0, 3.0, 2.0, 1.0]", ""},
            {("[p.x for p in " + x + "[1::2]]").c_str(), "[2.0, 4.0]", ""},
            {("[p.x for p in " + x + ".copy()] == [p.x for p in " + x + "[:]]").c_str(), "True", ""},
            {("type(" + x + ".copy()).__name__").c_str(), "'list'", ""},
            {("[p.x for p in " + x + "]").c_str(), "[1.0, 2.0, 3.0, 4.0]", ""},
            {("type(iter(" + x + ")).__name__").c_str(), "'_IterWrapper_D47525FD'", ""},
            {("p2 in " + x + ", p5 in " + x + ", None in " + x).c_str(), "(True, False, False)", ""},
            {(x + ".contains(p3), " + x + ".contains(p6)").c_str(), "(True, False)", ""},
            {("'a' in " + x).c_str(), "TypeError: can't build IPoint value from 'str'", ""},
            {(x + ".contains(1)").c_str(), "TypeError: can't build IPoint value from 'int'", ""},
            {(x + ".count(p1), " + x + ".count(p5)").c_str(), "(1, 0)", ""},
            {(x + ".index(p3), " + x + ".index(p3, 1), " + x + ".index(p3, 0, 4)").c_str(), "(2, 2, 2)", ""},
            {(x + ".index(p5)").c_str(), "ValueError: value is not in list", ""},
            {(x + ".index(p3, 3)").c_str(), "ValueError: value is not in list", ""},
            {(x + ".index(p1, 2**31)").c_str(), "OverflowError: the index (2147483648) is out of the INT32 range", ""},
            {(x + ".index(p1, 0, -2**31 - 1)").c_str(),
             "OverflowError: the index (-2147483649) is out of the INT32 range", ""},
            {(x + ".index(p1, start=0)").c_str(),
             (std::string("TypeError: ") + (x == "s" ? "Line" : "ILine") + ".index() takes no keyword arguments").c_str(),
             ""},
            {(x + ".index('a')").c_str(), "TypeError: can't build IPoint value from 'str'", ""},
        });
    }
}

TEST_F(PointList, EachReadIsTheDelegateItsOperationNames) {
    struct Read {
        const char* code;
        const char* reads;
    };
    // A single index reads the length, turns -1 into 3 and uses the checked getter. A slice reads
    // the length once, clips itself and uses the unchecked getter, so s[10:20] stops after
    // SqLength. IndexBy takes a given flag before each bound and gets the bounds as written: -3 is
    // passed on without adding the length. s * 0 still reads all four points before its empty list
    // is made.
    const Read cases[] = {
        {"s[-1]", "SqLength(), SqGetItem(3, ptr)"},
        {"s[1:3]", "SqLength(), SqGetItemNoCheck(1, ptr), SqGetItemNoCheck(2, ptr)"},
        {"s[10:20]", "SqLength()"},
        {"len(s)", "SqLength()"},
        {"p2 in s", "SqContains(p2)"},
        {"s.count(p2)", "CountOf(p2)"},
        // Whether start and stop were given follows the number of arguments.
        {"s.index(p2)", "IndexBy(0, 0, 0, 0, p2)"},
        {"s.index(p2, -3)", "IndexBy(1, -3, 0, 0, p2)"},
        {"s.index(p2, 0, 9)", "IndexBy(1, 0, 1, 9, p2)"},
        {"list(s * 0)", "SqLength(), SqGetItemNoCheck(0, ptr), SqGetItemNoCheck(1, ptr), "
                        "SqGetItemNoCheck(2, ptr), SqGetItemNoCheck(3, ptr)"},
        {"iter(s)", "GetEnumerator(ptr)"},
    };
    for (const Read& c : cases) {
        // Drops the reads of the previous expression, so each expected text covers one expression
        // alone.
        runtime_test::journal_clear();
        run(c.code);
        EXPECT_EQ(take_error(), "") << c.code;
        EXPECT_EQ(reads(), c.reads) << c.code;
    }
}

// The result is a plain list: the line's points are wrapped, while the items of the other operand
// go in as they are, so x[4] is p5 itself. Repetition wraps each point once and repeats the
// reference: in s * 2, x[0] and x[4] are the same object.
TEST_F(PointList, ConcatenationAndRepetitionMakeLists) {
    expect_cases({
        {"x = s + [1, 2]\nassert type(x) is list and len(x) == 6 and x[4:] == [1, 2], x\n"
         "assert [p.x for p in x[:4]] == [1.0, 2.0, 3.0, 4.0]",
         "", ""},
        {"x = s + (p5,)\nassert x[4] is p5", "", ""},
        {"[p.x for p in s + s]", "[1.0, 2.0, 3.0, 4.0, 1.0, 2.0, 3.0, 4.0]", ""},
        {"[p.x for p in s + other]", "[1.0, 2.0, 3.0, 4.0, 5.0, 6.0]", ""},
        {"len(s + range(3)), len(s + {7: 1}.keys())", "(7, 5)", ""},
        {"s + 5", "ValueError: argument must be iterable or sequence", ""},
        {"s + None", "ValueError: argument must be iterable or sequence", ""},
        {"s * 0, s * -3, 0 * s", "([], [], [])", ""},
        {"x = s * 2\nassert len(x) == 8\nassert all(x[i] is x[i + 4] for i in range(4))\n"
         "assert x[0] is not x[1]",
         "", ""},
        {"x = 3 * s\nassert len(x) == 12 and x[1] is x[5] is x[9]", "", ""},
        {"s * 'a'", "TypeError: can't multiply sequence by non-int of type 'str'", ""},
    });
}

TEST_F(PointList, NoPointWrapperOrListOutlivesAFailedOrEmptyResult) {
    // Taken while the fixture's points and lines are alive, so an equal count later means that
    // everything made in between was released. run() hands back a string and keeps no Python
    // result.
    const std::int64_t before = runtime_test::live_handles();
    EXPECT_EQ(run("s * 0"), "[]");
    EXPECT_EQ(runtime_test::live_handles(), before);
    // The rule is set on the unchecked getter because slices, copies, concatenation and repetition
    // all read their points through it.
    runtime_test::set_raise("Velmora.Plexor.Generic.SiApiCntReadOnlyList_D47525FD", "SqGetItemNoCheck",
                            "System.InvalidOperationException", "gone");
    for (const char* code : {"s[0:3]", "s.copy()", "s + [1]", "s * 2"}) {
        const std::string result = run(code);
        EXPECT_NE(result.find("RuntimeError: Proxy error("), std::string::npos) << code << ": " << result;
        EXPECT_NE(result.find("gone"), std::string::npos) << code << ": " << result;
    }
    runtime_test::reset_rules();
    EXPECT_EQ(runtime_test::live_handles(), before);
    EXPECT_EQ(calls(), "");
}

// A negative index gets the length added once and is then left for the writer to judge: -1 becomes
// 3, and -5 becomes -1, which the writer refuses with 2. The cases with an empty record fail
// earlier, on converting the key or the value. True counts as index 1, since bool is an int in
// Python.
TEST_F(PointList, ItemAssignmentGoesToTheCheckedWriterOfTheClassTable) {
    expect_cases({
        {"s[0] = p5", "", "set 0 {0}p5"},
        {"s[-1] = p6", "", "set 3 {0}p6"},
        {"s[True] = None", "", "set 1 null"},
        {"s[4] = p5", "IndexError: list index out of range", "set 4 {0}p5"},
        {"s[-5] = p5", "IndexError: list index out of range", "set -1 {0}p5"},
        {"s[2**40] = p5", "OverflowError: the index (1099511627776) is out of the INT32 range", ""},
        {"s[0] = 'a'", "TypeError: can't build IPoint value from 'str'", ""},
        {"s['a'] = p5", "TypeError: list indices must be integers or slices, not str", ""},
    });
    // 7 is a failure answer given without setting a Python error, so the list has to raise one of
    // its own.
    g_set_answer = 7;
    expect_cases({{"s[0] = p5", "SystemError: btp_SqSetItem failed without setting an error", "set 0 {0}p5"}});
}

// The key is only converted to an index-sized integer before the refusal. So 2**40 is refused like
// any other key without the INT32 check that reading has, while 2**70 fails in the conversion.
TEST_F(PointList, DeletionIsRefusedOnceTheKeyIsAccepted) {
    expect_cases({
        {"del s[0]", "ValueError: elements removing not supported", ""},
        {"del s[2**40]", "ValueError: elements removing not supported", ""},
        {"del s[0:1]", "ValueError: elements removing not supported", ""},
        {"del s[:]", "ValueError: elements removing not supported", ""},
        {"del s['a']", "TypeError: list indices must be integers or slices, not str", ""},
        {"del s[2**70]", "IndexError: cannot fit 'int' into an index-sized integer", ""},
    });
    // PySequence_DelItem goes to the sequence slot, whereas the del statement tries the mapping
    // slot first. Both ways have to refuse.
    EXPECT_EQ(PySequence_DelItem(line_, 0), -1);
    EXPECT_EQ(take_error(), "ValueError: elements removing not supported");
}

// The slice is resolved against length 4 first: [::2] gives indices 0 and 2, [2:0:-1] gives 2 and
// 1, and [5:9] gives none, so an empty source fits it. The sizes are compared before the first
// write, which is why a mismatch leaves an empty record. Sets and generators are refused even when
// they would yield the right number of points.
TEST_F(PointList, SliceAssignmentKeepsTheNumberOfPoints) {
    expect_cases({
        {"s[::2] = (p5, p6)", "", "set-unchecked 0 {0}p5, set-unchecked 2 {0}p6"},
        {"s[2:0:-1] = [p5, None]", "", "set-unchecked 2 {0}p5, set-unchecked 1 null"},
        {"s[0:0] = []", "", ""},
        {"s[5:9] = ()", "", ""},
        {"s[0:2] = [p5]", "ValueError: attempt to assign sequence of size 1 to extended slice of size 2", ""},
        {"s[:] = []", "ValueError: attempt to assign sequence of size 0 to extended slice of size 4", ""},
        {"s[0:2] = (p for p in [p5, p6])", "TypeError: must assign iterable to extended slice", ""},
        {"s[0:2] = {p5, p6}", "TypeError: must assign iterable to extended slice", ""},
        {"s[0:2] = 5", "TypeError: must assign iterable to extended slice", ""},
        // The first failing conversion ends it; what was stored stays.
        {"s[0:3] = [p5, 'a', p6]", "TypeError: can't build IPoint value from 'str'", "set-unchecked 0 {0}p5"},
    });
}

TEST_F(PointList, AWrapperSourceIsOfferedWholeWithTheLengthRead) {
    // With 1 the source counts as stored, so no single writes follow the offer. For s[3:1:-1] the
    // offer carries start 3, count 2, step -1 and length 4. A source of the wrong size is refused
    // before it is offered.
    g_set_items_answer = 1;
    expect_cases({
        {"s[1:3] = other", "", "set-items {0} 1 2 1 4"},
        {"s[3:1:-1] = other", "", "set-items {0} 3 2 -1 4"},
        {"s[0:3] = other", "ValueError: attempt to assign sequence of size 2 to extended slice of size 3", ""},
        // The line itself as the source is copied first, never offered.
        {"s[:] = s", "", "set-unchecked 0 {0}?, set-unchecked 1 {0}?, set-unchecked 2 {0}?, set-unchecked 3 {0}?"},
    });
    // With 0 the offer is still recorded once, and then the two points of other are written to 1
    // and 2. They print as "?" because they were read back under new handles.
    g_set_items_answer = 0;
    // Declined: item by item, read through the source's own slots.
    expect_cases({{"s[1:3] = other", "", "set-items {0} 1 2 1 4, set-unchecked 1 {0}?, set-unchecked 2 {0}?"}});
    // A Python sequence is not offered.
    expect_cases({{"s[0:2] = range(2)", "TypeError: can't build IPoint value from 'int'", ""}});
}

// The messages are CPython's own for a type that offers no item assignment, and they name the type
// by its full tp_name. The value is not looked at.
TEST_F(PointList, AReadOnlyCarrierTakesNoAssignment) {
    expect_cases({
        {"r[0] = p5", "TypeError: 'pltest.ILine' object does not support item assignment", ""},
        {"r[0:1] = [p5]", "TypeError: 'pltest.ILine' object does not support item assignment", ""},
        {"del r[0]", "TypeError: 'pltest.ILine' object doesn't support item deletion", ""},
    });
}

}  // namespace
