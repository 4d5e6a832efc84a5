// The overload attempts of the root drivers: the inherited overloads the
// format drivers' methods take after their own.  Each attempt reports its
// three outcomes through the caller's error slot; a method tries its own
// overloads, then its attempts, and lists every message when none parses.
#include <gtest/gtest.h>

#include <string>

#include "bindings/root/root_bindings.h"
#include "embedded_python.h"

using namespace velmora;
using runtime_test::take_error;

namespace {

// These are the class names as the journal and set_raise spell them. The tests append "::" and a
// numbered method to tell one overload's delegate from another.
constexpr const char kFileDriver[] = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_FileDriv_5BD10E08";
constexpr const char kRasterDriver[] = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_RasterDr_76857D51";

// Driver wrappers of the root classes, which the attempts are reached
// through (the format classes derive from them).
PyObject* file_driver() {
    const std::int64_t handle = runtime_test::new_object("Velmora.Terrik.FileDriver");
    return FileDriver_wrap(handle);
}

PyObject* raster_driver() {
    const std::int64_t handle = runtime_test::new_object("Velmora.Terrik.RasterDriver");
    return RasterDriver_wrap(handle);
}

// PyTuple_Pack takes a reference of its own to the item, so a test releases both the tuple and the
// item.
PyObject* tuple_of(PyObject* item) {
    return PyTuple_Pack(1, item);
}

std::string text_of(PyObject* value) {
    PyObject* text = PyObject_Str(value);
    std::string result = text != nullptr ? PyUnicode_AsUTF8(text) : "";
    Py_XDECREF(text);
    return result;
}

// The rules are reset on both sides of a test, so an exception set with set_raise cannot reach the
// next one. Each test makes and releases its own driver.
class DriverAttempts : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_test::reset_rules();
        runtime_test::journal_clear();
    }
    void TearDown() override { runtime_test::reset_rules(); }
};

TEST_F(DriverAttempts, ParsedCallGoesToTheBaseDelegateAndWrapsTheDeclaredClass) {
    PyObject* driver = file_driver();
    ASSERT_NE(driver, nullptr) << take_error();
    PyObject* path = PyUnicode_FromString("roads.shp");
    PyObject* args = tuple_of(path);
    // Starts as null, since the test reads a null slot after the call as "the arguments parsed".
    PyObject* slot = nullptr;
    PyObject* layer = try_file_driver_open_layer_str(driver, args, nullptr, &slot);
    ASSERT_NE(layer, nullptr) << take_error();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(PyErr_Occurred(), nullptr);
    // The declared result class, never the runtime type of the object.
    EXPECT_EQ(Py_TYPE(layer), &VectorLayer_Type);
    // The number in the name shows which overload was reached: the one taking only a string path
    // is call_000.
    EXPECT_NE(runtime_test::journal().find(std::string(kFileDriver) + "::call_000_OpenLayer("),
              std::string::npos)
        << runtime_test::journal();
    Py_DECREF(layer);
    Py_DECREF(args);
    Py_DECREF(path);
    Py_DECREF(driver);
}

TEST_F(DriverAttempts, FailedParseIsReportedThroughTheSlotOnly) {
    PyObject* driver = file_driver();
    ASSERT_NE(driver, nullptr) << take_error();
    PyObject* number = PyLong_FromLong(1);
    PyObject* args = tuple_of(number);
    PyObject* slot = nullptr;
    // The int cannot become a String, so the attempt returns null without a pending error. A
    // method can then go on to its next attempt without clearing anything.
    EXPECT_EQ(try_file_driver_open_layer_str(driver, args, nullptr, &slot), nullptr);
    EXPECT_EQ(PyErr_Occurred(), nullptr);
    ASSERT_NE(slot, nullptr);
    // The slot holds a TypeError object and not just its text, and the test owns it and releases
    // it below.
    EXPECT_TRUE(PyObject_TypeCheck(slot, reinterpret_cast<PyTypeObject*>(PyExc_TypeError)));
    EXPECT_EQ(text_of(slot), "can't build String from 'int'");
    Py_DECREF(slot);
    // The journal was cleared in SetUp, so any mention of OpenLayer would mean that .NET was
    // called in spite of the failed parse.
    EXPECT_EQ(runtime_test::journal().find("OpenLayer"), std::string::npos);
    Py_DECREF(args);
    Py_DECREF(number);
    Py_DECREF(driver);
}

TEST_F(DriverAttempts, DotNetFailureAfterParsingLeavesTheSlotEmptyAndTheErrorPending) {
    // The rule names the exact delegate that the options overload calls. A rule on another number
    // would leave this call to succeed.
    runtime_test::set_raise(kFileDriver, "call_002_CreateDataset", "System.IO.IOException", "disk full");
    PyObject* driver = file_driver();
    ASSERT_NE(driver, nullptr) << take_error();
    PyObject* path = PyUnicode_FromString("out.gdb");
    PyObject* args = PyTuple_Pack(2, path, Py_None);
    PyObject* slot = nullptr;
    // A string and None both parse here, so the exception comes from the call. The slot stays
    // empty and the Python error stays set, which tells a method to stop instead of trying its
    // next overload.
    EXPECT_EQ(try_file_driver_create_dataset_str_options(driver, args, nullptr, &slot), nullptr);
    EXPECT_EQ(slot, nullptr);
    std::string text;
    EXPECT_EQ(take_error(&text), "RuntimeError");
    // The text is built from the .NET type name in parentheses followed by the exception's
    // message.
    EXPECT_EQ(text, "Proxy error(System.IO.IOException): disk full");
    Py_DECREF(args);
    Py_DECREF(path);
    Py_DECREF(driver);
}

TEST_F(DriverAttempts, KeywordsPickTheAttemptThatTakesThem) {
    PyObject* driver = file_driver();
    ASSERT_NE(driver, nullptr) << take_error();
    PyObject* args = PyTuple_New(0);
    // The positional tuple is empty, so the choice rests on the keyword names alone. The attempt
    // with options has no spatial_reference_system parameter.
    PyObject* kwargs = Py_BuildValue("{s:s,s:O}", "path", "a.shp", "spatial_reference_system", Py_None);
    // The options attempt refuses the keyword set; the srs one takes it.
    PyObject* slot = nullptr;
    EXPECT_EQ(try_file_driver_create_layer_str_options(driver, args, kwargs, &slot), nullptr);
    ASSERT_NE(slot, nullptr);
    // Releases the first attempt's error and sets the slot back to null. Without this the check
    // after the second attempt would see the old error.
    Py_CLEAR(slot);
    PyObject* layer = try_file_driver_create_layer_str_srs(driver, args, kwargs, &slot);
    EXPECT_EQ(slot, nullptr);
    ASSERT_NE(layer, nullptr) << take_error();
    EXPECT_NE(runtime_test::journal().find("call_004_CreateLayer("), std::string::npos);
    Py_DECREF(layer);
    Py_DECREF(kwargs);
    Py_DECREF(args);
    Py_DECREF(driver);
}

// The base's overload for a string path has number 1 on the raster driver, while on the file
// driver it has number 0, so the numbers cannot be carried over from one class to the other.
TEST_F(DriverAttempts, RasterAttemptsCallTheLaterOverloadsOfTheBase) {
    PyObject* driver = raster_driver();
    ASSERT_NE(driver, nullptr) << take_error();
    PyObject* path = PyUnicode_FromString("dem.tif");
    PyObject* args = tuple_of(path);
    PyObject* slot = nullptr;
    // The layer .NET hands out, wrapped as the declared class.
    PyObject* result = try_raster_driver_open_layer_str(driver, args, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
    ASSERT_NE(result, nullptr) << take_error();
    // The class is compared by its full name instead of by a type object.
    EXPECT_STREQ(Py_TYPE(result)->tp_name, "velmora.terrik.raster.RasterLayer");
    Py_DECREF(result);
    EXPECT_NE(runtime_test::journal().find(std::string(kRasterDriver) + "::call_001_OpenLayer("),
              std::string::npos)
        << runtime_test::journal();
    Py_DECREF(args);
    Py_DECREF(path);
    Py_DECREF(driver);
}

TEST_F(DriverAttempts, AMethodListsTheMessagesOfEveryAttemptWhenNoneParses) {
    PyObject* driver = file_driver();
    ASSERT_NE(driver, nullptr) << take_error();
    // The order matters twice: it is the order in which the attempts are tried and the order of
    // the messages in the final error.
    const OverloadAttemptFn attempts[] = {try_file_driver_open_layer_str, try_file_driver_open_layer_abstract_path,
                                          try_file_driver_open_layer_str_options};
    // A method without overloads of its own: only the inherited ones.
    const MemberSpec none{nullptr, nullptr, 0, false};
    PyObject* number = PyLong_FromLong(1);
    PyObject* args = tuple_of(number);
    EXPECT_EQ(call_member_with_attempts(none, attempts, driver, args, nullptr), nullptr);
    PyObject *type, *value, *traceback;
    // Moves the pending error out and clears it, so the test now owns the three references and the
    // second call below starts without an error.
    PyErr_Fetch(&type, &value, &traceback);
    ASSERT_EQ(type, PyExc_TypeError);
    // A fetched value may still be the bare argument instead of an exception object, so it has to
    // be normalized before its args are read.
    PyErr_NormalizeException(&type, &value, &traceback);
    // The exception's single argument is a list with one message for each attempt: three attempts
    // give three messages. The list is borrowed from the exception, so the exception is released
    // only after the last look at it.
    PyObject* list = PyTuple_GET_ITEM(reinterpret_cast<PyBaseExceptionObject*>(value)->args, 0);
    ASSERT_TRUE(PyList_Check(list));
    ASSERT_EQ(PyList_GET_SIZE(list), 3);
    EXPECT_EQ(text_of(PyList_GET_ITEM(list, 0)), "can't build String from 'int'");
    EXPECT_EQ(text_of(PyList_GET_ITEM(list, 1)), "can't build AbstractPath value from 'int'");
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);

    // The first that parses ends the call; the messages kept so far go.
    PyObject* path = PyUnicode_FromString("a.shp");
    // Two positional arguments do not fit the attempt that takes only a string path, and a string
    // is no AbstractPath. The third attempt takes the path and None as options, and its delegate
    // is call_002, which the journal confirms.
    PyObject* two = PyTuple_Pack(2, path, Py_None);
    PyObject* layer = call_member_with_attempts(none, attempts, driver, two, nullptr);
    ASSERT_NE(layer, nullptr) << take_error();
    EXPECT_NE(runtime_test::journal().find("call_002_OpenLayer("), std::string::npos);
    Py_DECREF(layer);
    Py_DECREF(two);
    Py_DECREF(path);
    Py_DECREF(args);
    Py_DECREF(number);
    Py_DECREF(driver);
}

}  // namespace
