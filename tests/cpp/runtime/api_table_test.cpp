// Delegate tables bound by name against the stand-in interop assembly, and
// the type status built from them.
#include <gtest/gtest.h>

#include "embedded_python.h"
#include "runtime/api_table.h"

using namespace velmora;
using runtime_test::run;

namespace {

// The expected messages below spell this name out again, so the two must change together.
constexpr const char* kHostType = "Velmora.Plexor.Interop.ObjectHost";

// Slots start as null, which lets a test tell a delegate that was never bound from one that was.
// The outcome of the binding (failed, message, assembly) is kept in the header.
struct ThreeTable : ApiTableHeader {
    void* first = nullptr;
    void* second = nullptr;
    void* third = nullptr;
};

// The result of bind_table is dropped here because a failure is also recorded in the table, where
// the callers look for it. The names are bound in the order listed, which the tests on partial
// tables depend on.
ThreeTable bind_three() {
    ThreeTable table;
    bind_table(table, kHostType,
               {{"ToStringOfObj", slot(table.first)},
                {"GetHashOfObj", slot(table.second)},
                {"IsEqualsOfObj", slot(table.third)}});
    return table;
}

const char* const kExpectedMissingHash =
    "While initializing the host for the 'Velmora.Plexor.Interop.ObjectHost "
    "(Assembly=PxrInterop.Velmora.Terrik)' type, an error occurred - Method 'GetHashOfObj' not found "
    "(error=-2136932349)";

class ApiTableTest : public ::testing::Test {
protected:
    // Rules set through set_missing outlive the test that sets them, so they are cleared on both
    // sides of each test. A leftover rule would make an unrelated binding fail.
    void SetUp() override { runtime_test::reset_rules(); }
    void TearDown() override {
        runtime_test::reset_rules();
        PyErr_Clear();
    }
};

TEST_F(ApiTableTest, CompleteTableBindsEverySlot) {
    ThreeTable table = bind_three();
    EXPECT_FALSE(table.failed);
    EXPECT_TRUE(table.message.empty());
    EXPECT_STREQ(table.assembly, "PxrInterop.Velmora.Terrik");
    EXPECT_NE(table.first, nullptr);
    EXPECT_NE(table.second, nullptr);
    EXPECT_NE(table.third, nullptr);
}

TEST_F(ApiTableTest, BindingStopsAtTheFirstMissingDelegate) {
    runtime_test::set_missing(kHostType, "GetHashOfObj", true);
    // With two delegates missing, the message shows which failure was kept: a binder that carried
    // on would reach this one as well.
    runtime_test::set_missing(kHostType, "IsEqualsOfObj", true);
    ThreeTable table = bind_three();
    EXPECT_TRUE(table.failed);
    EXPECT_NE(table.first, nullptr);
    EXPECT_EQ(table.second, nullptr);
    EXPECT_EQ(table.third, nullptr);
    // Only the first failure is recorded.
    EXPECT_EQ(table.message, kExpectedMissingHash);
}

TEST_F(ApiTableTest, UnknownTypeNamesTheFirstDelegate) {
    ThreeTable table;
    // The failed lookup is reported against the first delegate although the type itself is absent;
    // the error number differs from the one for a missing method.
    EXPECT_FALSE(bind_table(table, "Velmora.Plexor.Interop.NoSuchType",
                            {{"ToStringOfObj", slot(table.first)}, {"GetHashOfObj", slot(table.second)}}));
    EXPECT_EQ(table.message,
              "While initializing the host for the 'Velmora.Plexor.Interop.NoSuchType "
              "(Assembly=PxrInterop.Velmora.Terrik)' type, an error occurred - Method 'ToStringOfObj' not "
              "found (error=-2136932350)");
    EXPECT_EQ(table.first, nullptr);
}

// A class whose table is a process-wide record built once, as every
// generated class does it.
int own_table_builds = 0;
const ThreeTable& own_table() {
    // The initialiser runs on the first call only, and whatever the rules say at that moment stays
    // in the table for the rest of the process. The counter shows whether it ever ran again.
    static const ThreeTable table = [] {
        ++own_table_builds;
        return bind_three();
    }();
    return table;
}

int status_builds = 0;
const TypeStatus& own_status() {
    static const TypeStatus status = [] {
        ++status_builds;
        // The first call to own_status also triggers the first call to own_table, so both counters
        // move together.
        return compute_type_status(own_table(), {});
    }();
    return status;
}

TEST_F(ApiTableTest, FailedStatusStaysFailedAndIsNeverRebuilt) {
    // The rule has to be in place before own_status is first called, since that call fixes the
    // result.
    runtime_test::set_missing(kHostType, "GetHashOfObj", true);
    ASSERT_TRUE(own_status().failed);
    // With the rule lifted a new binding would succeed, so a status that is still failed below can
    // only be the stored one.
    runtime_test::reset_rules();
    for (int i = 0; i < 2; ++i) {
        const TypeStatus& status = own_status();
        EXPECT_TRUE(status.failed);
        EXPECT_FALSE(status.referenced_failed);
        EXPECT_EQ(status.message, kExpectedMissingHash);
        EXPECT_TRUE(check_type_status(status));
        PyObject *type, *value, *traceback;
        // Fetching hands the three references to the test and clears the pending error, so the
        // second pass starts with none set.
        PyErr_Fetch(&type, &value, &traceback);
        ASSERT_EQ(type, PyExc_TypeError);
        // The fetched value may still be a bare message; normalising makes it an exception
        // instance, which reading the cause requires.
        PyErr_NormalizeException(&type, &value, &traceback);
        PyObject* text = PyObject_Str(value);
        EXPECT_STREQ(PyUnicode_AsUTF8(text), kExpectedMissingHash);
        EXPECT_EQ(PyException_GetCause(value), nullptr);
        Py_DECREF(text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
    EXPECT_EQ(own_table_builds, 1);
    EXPECT_EQ(status_builds, 1);
    std::string message = "untouched";
    EXPECT_TRUE(type_status_failed(own_status(), message));
    EXPECT_EQ(message, kExpectedMissingHash);
}

int second_source_asked = 0;
const TypeStatus& good_status() {
    static const TypeStatus status;
    // The count sits outside the static initialiser, so it rises each time the status is asked
    // for, not just when it is built.
    ++second_source_asked;
    return status;
}

TEST_F(ApiTableTest, ReferencedFailureChainsTheError) {
    runtime_test::set_missing(kHostType, "GetHashOfObj", true);
    // This table is bound while the rule holds and the good one after it is lifted, which gives
    // both outcomes from the same function.
    const ThreeTable failed = bind_three();
    runtime_test::reset_rules();
    const ThreeTable good = bind_three();
    // A lambda without captures can reach a static but not a local variable. The pointer refers to
    // a local table, so it is valid only until this test returns.
    static const ThreeTable* failed_table = &failed;
    auto failed_header = []() -> const ApiTableHeader& { return *failed_table; };
    const TypeStatus status = compute_type_status(
        good, {StatusSource::of_table(failed_header), StatusSource::of_status(good_status)});
    EXPECT_TRUE(status.failed);
    EXPECT_TRUE(status.referenced_failed);
    EXPECT_EQ(status.message, kExpectedMissingHash);
    EXPECT_EQ(second_source_asked, 0) << "a source after the failed one was asked";

    // The own table comes first.
    const TypeStatus own_first = compute_type_status(failed, {StatusSource::of_status(good_status)});
    EXPECT_TRUE(own_first.failed);
    EXPECT_FALSE(own_first.referenced_failed);
    EXPECT_EQ(second_source_asked, 0);

    // Only when the own table and the earlier sources are good is this source asked, which takes
    // the count from 0 to 1.
    const TypeStatus fine = compute_type_status(good, {StatusSource::of_status(good_status)});
    EXPECT_FALSE(fine.failed);
    EXPECT_EQ(second_source_asked, 1);
    EXPECT_FALSE(check_type_status(fine));
    EXPECT_FALSE(PyErr_Occurred());
    std::string message = "untouched";
    // On success the caller's message is left as it was, so it may be read only after a true
    // result.
    EXPECT_FALSE(type_status_failed(fine, message));
    EXPECT_EQ(message, "untouched");

    ASSERT_TRUE(check_type_status(status));
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    EXPECT_EQ(type, PyExc_TypeError);
    // The script compares against this object under the name expected, which avoids quoting the
    // message inside Python source.
    PyObject* expected = PyUnicode_FromString(kExpectedMissingHash);
    EXPECT_EQ(run(R"(
assert str(error) == "one or more refereced type is not initialized", str(error)
cause = error.__cause__
assert type(cause) is TypeError and error.__context__ is cause
assert str(cause) == expected, str(cause)
)", {{"error", value}, {"expected", expected}}), "");
    Py_DECREF(expected);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

}  // namespace
