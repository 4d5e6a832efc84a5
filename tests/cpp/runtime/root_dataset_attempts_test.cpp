// The shared overload attempts of Dataset, as a dataset subclass's methods
// call them after their own overloads: the three outcomes (did not parse,
// failed after the call, succeeded) told apart by the error slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bindings/root/root_bindings.h"
#include "embedded_python.h"

using namespace velmora;
using runtime_test::take_error;

namespace {

constexpr const char* kDataset = "PxrNs_Velmora.PxrNs_Terrik.PxrCs_Dataset_F12B7572";

using AttemptFn = PyObject* (*)(PyObject*, PyObject*, PyObject*, PyObject**);

// A wrapper of `type` over a new stand-in object of the .NET type `dotnet`.
PyObject* wrapper_of(PyTypeObject* type, const char* dotnet) {
    return runtime_test::new_wrapper(type, runtime_test::new_object(dotnet));
}

// A failing str() comes back as the error's text in angle brackets. The error is taken on the way,
// so it cannot be mistaken for one the attempt left pending.
std::string text_of(PyObject* value) {
    PyObject* text = PyObject_Str(value);
    if (text == nullptr) return "<" + take_error() + ">";
    std::string out = PyUnicode_AsUTF8(text);
    Py_DECREF(text);
    return out;
}

// Checks around each test that the attempts leave no handle and no pending error behind. Every
// test must therefore release what an attempt returns, and the slot as well when it is filled.
class DatasetAttempts : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_test::reset_rules();
        // Counted before the two wrappers are made, so that TearDown can compare after releasing
        // them.
        live_at_start_ = runtime_test::live_handles();
        driver_ = wrapper_of(&FileDriver_Type, "Velmora.Terrik.FileDriver");
        dataset_ = wrapper_of(&Dataset_Type, "Velmora.Terrik.Dataset");
        ASSERT_NE(driver_, nullptr) << take_error();
        ASSERT_NE(dataset_, nullptr) << take_error();
        // Comes after the wrappers are built, so that nothing from their creation shows up in a
        // search of the journal.
        runtime_test::journal_clear();
    }
    void TearDown() override {
        // The releases come before the count below, which would otherwise include the fixture's
        // own two handles. They accept null because gtest runs TearDown even when an assertion in
        // SetUp failed.
        Py_XDECREF(driver_);
        Py_XDECREF(dataset_);
        runtime_test::reset_rules();
        EXPECT_EQ(take_error(), "");
        EXPECT_EQ(runtime_test::live_handles(), live_at_start_);
    }

    // Calls the attempt on the dataset with the positional tuple (taken over).
    PyObject* attempt(AttemptFn fn, PyObject* args, PyObject** slot) {
        *slot = nullptr;
        // The slot was set to null just above, so a value found in it afterwards can only come
        // from this attempt. The tuple is released after the call, which lets callers pass a new
        // Py_BuildValue result directly.
        PyObject* result = fn(dataset_, args, nullptr, slot);
        Py_DECREF(args);
        return result;
    }

    PyObject* driver_ = nullptr;
    PyObject* dataset_ = nullptr;
    std::int64_t live_at_start_ = 0;
};

TEST_F(DatasetAttempts, ANonParseLeavesNoErrorAndTheMessageInTheSlot) {
    // A null message means that only the presence of an error in the slot is checked, not its
    // text. The tuples are new references that attempt() releases.
    struct Case {
        AttemptFn fn;
        PyObject* args;
        const char* message;
    } cases[] = {
        {try_dataset_open_str_driver, Py_BuildValue("(si)", "a.gpkg", 5), "can't build FileDriver value from 'int'"},
        {try_dataset_open_abstract_path_driver, Py_BuildValue("(sO)", "a.gpkg", driver_),
         "can't build AbstractPath value from 'str'"},
        {try_dataset_create_layer_no_args, Py_BuildValue("(i)", 1), nullptr},
        {try_dataset_create_layer_name_srs, Py_BuildValue("(ii)", 1, 2), "can't build String from 'int'"},
    };
    for (Case& c : cases) {
        PyObject* slot = nullptr;
        PyObject* result = attempt(c.fn, c.args, &slot);
        EXPECT_EQ(result, nullptr);
        EXPECT_FALSE(PyErr_Occurred());
        ASSERT_NE(slot, nullptr);
        if (c.message != nullptr) {
            EXPECT_EQ(text_of(slot), c.message);
        }
        Py_DECREF(slot);
    }
    // A parse that fails must not reach .NET, so the journal has no entry for the class at all.
    EXPECT_EQ(runtime_test::journal().find(kDataset), std::string::npos) << runtime_test::journal();
}

TEST_F(DatasetAttempts, ASuccessWrapsTheDeclaredClass) {
    PyObject* slot = nullptr;
    PyObject* opened = attempt(try_dataset_open_str_driver, Py_BuildValue("(sO)", "a.gpkg", driver_), &slot);
    ASSERT_NE(opened, nullptr) << take_error();
    EXPECT_EQ(slot, nullptr);
    // Compares the exact type, so a subclass of Dataset would fail here as well.
    EXPECT_EQ(Py_TYPE(opened), &Dataset_Type);
    Py_DECREF(opened);
    PyObject* layer = attempt(try_dataset_create_layer_name_srs, Py_BuildValue("(sO)", "roads", Py_None), &slot);
    ASSERT_NE(layer, nullptr) << take_error();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Py_TYPE(layer), &VectorLayer_Type);
    Py_DECREF(layer);
    const std::string journal = runtime_test::journal();
    // The search text stops after the path, because the driver's handle that follows has no fixed
    // number.
    EXPECT_NE(journal.find(std::string(kDataset) + "::call_000_Open(\"a.gpkg\", "), std::string::npos) << journal;
    EXPECT_NE(journal.find("::call_003_CreateLayer("), std::string::npos) << journal;
}

TEST_F(DatasetAttempts, ANetFailureLeavesTheErrorPendingAndTheSlotEmpty) {
    // The empty tuple parses, so the failure comes from the call itself. The caller can tell this
    // from a parse failure by the empty slot, and has to pass the error on rather than try another
    // overload.
    runtime_test::set_raise(kDataset, "call_000_CreateLayer", "System.NotSupportedException", "read-only");
    PyObject* slot = nullptr;
    PyObject* result = attempt(try_dataset_create_layer_no_args, PyTuple_New(0), &slot);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(slot, nullptr);
    std::string text;
    EXPECT_EQ(take_error(&text), "RuntimeError");
    EXPECT_NE(text.find("read-only"), std::string::npos) << text;
}

TEST_F(DatasetAttempts, NoneGivesANullStringAndNullHandles) {
    PyObject* slot = nullptr;
    // The journal shows how each None was passed: the path as null, the driver and the options as
    // handle 0.
    PyObject* result = attempt(try_dataset_open_str_driver_options,
                               Py_BuildValue("(OOO)", Py_None, Py_None, Py_None), &slot);
    ASSERT_NE(result, nullptr) << take_error();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Py_TYPE(result), &Dataset_Type);
    Py_DECREF(result);
    const std::string journal = runtime_test::journal();
    EXPECT_NE(journal.find(std::string(kDataset) + "::call_002_Open(null, 0, 0)"), std::string::npos) << journal;
}

}  // namespace
