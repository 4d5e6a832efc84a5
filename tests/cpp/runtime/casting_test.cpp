// The ends of `_cast_to` and `_cast_as` that the stand-in never reaches: a
// status of -1 with and without an error pending.  The out handle starts at
// zero; with an error it is released, without one it is wrapped and the
// status goes to the cast-result builder unchanged.
#include <gtest/gtest.h>

#include "embedded_python.h"
#include "host/siblings.h"
#include "runtime/casting.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

using namespace velmora;

namespace {

PyTypeObject make_type() {
    PyTypeObject type = runtime_test::wrapper_type("casttest.Target", false);
    type.tp_new = runtime_test::wrapper_new;
    return type;
}

PyTypeObject TargetType = make_type();

std::int32_t g_status = 0;
ClrHandle g_left = 0;         // what the delegate leaves in the out slot
ClrHandle g_seen = ~ClrHandle{0};  // the out slot as the delegate found it
bool g_raise = false;         // the delegate raises (the .NET exception's error)

std::int32_t cast(const HandleArg*, ClrHandle* out) {
    g_seen = *out;
    *out = g_left;
    if (g_raise) PyErr_SetString(PyExc_RuntimeError, "pending");
    return g_status;
}

bool usable() { return false; }

// The cast-result builder, recording what it was handed: a (status, object)
// tuple stands for the cast result.
std::int32_t g_built_status = 0;
int g_builds = 0;
PyObject* record_cast_result(std::int32_t status, PyObject* object) {
    ++g_builds;
    g_built_status = status;
    return Py_BuildValue("(iO)", status, object == nullptr ? Py_None : object);
}

CastingDelegates delegates() {
    CastingDelegates d;
    d.cast_to = cast;
    d.cast_as_arg = cast;
    return d;
}

const CastingType kTarget{&TargetType, usable, delegates, CastOperand::handle_arg_or_none,
                          CastOperand::handle_arg_or_none, true};

// The enumeration form: the out value is an int32 that the int-to-member
// function turns into a member (here the plain int).
std::int32_t g_enum_left = 0;
std::int32_t enum_cast_to(const HandleArg*, std::int32_t* out) {
    g_seen = static_cast<ClrHandle>(*out);
    *out = g_enum_left;
    if (g_raise) PyErr_SetString(PyExc_RuntimeError, "pending");
    return g_status;
}
std::int32_t enum_cast_as(ClrHandle, std::int32_t* out) { return enum_cast_to(nullptr, out); }
EnumCastingDelegates enum_delegates() {
    EnumCastingDelegates d;
    d.cast_to = enum_cast_to;
    d.cast_as = enum_cast_as;
    return d;
}
PyObject* enum_wrap(std::int32_t value) { return PyLong_FromLong(value); }
PyObject* no_enum_class() { return nullptr; }
const EnumCastingType kEnumTarget{"casttest.Kind", usable, enum_delegates, enum_wrap, no_enum_class};

class Casting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PyType_Ready(&TargetType), 0);
        handles_before_ = runtime_test::live_handles();
        saved_builder_ = build_cast_result;
        build_cast_result = record_cast_result;
        g_builds = 0;
    }
    void TearDown() override {
        build_cast_result = saved_builder_;
        g_left = 0;
        g_enum_left = 0;
        g_raise = false;
        EXPECT_EQ(runtime_test::take_error(), "");
        EXPECT_EQ(runtime_test::live_handles(), handles_before_);
    }
    std::int64_t handles_before_ = 0;
    BuildCastResultFn saved_builder_ = nullptr;
};

TEST_F(Casting, MinusOneWithoutAnErrorWrapsTheOutHandleAndPassesTheStatusOn) {
    for (auto member : {casting_cast_to, casting_cast_as}) {
        for (bool leaves_handle : {false, true}) {
            SCOPED_TRACE(std::string(member == casting_cast_to ? "_cast_to" : "_cast_as") +
                         (leaves_handle ? ", a handle" : ", no handle"));
            g_status = -1;
            g_seen = ~ClrHandle{0};
            g_left = leaves_handle ? static_cast<ClrHandle>(runtime_test::new_object("System.Object")) : 0;
            g_builds = 0;
            PyObject* result = member(kTarget, Py_None);
            ASSERT_NE(result, nullptr) << runtime_test::take_error();
            EXPECT_EQ(g_seen, 0u);
            EXPECT_EQ(g_builds, 1);
            EXPECT_EQ(g_built_status, -1);
            PyObject* object = PyTuple_GET_ITEM(result, 1);
            if (leaves_handle) {
                ASSERT_EQ(Py_TYPE(object), &TargetType);
                EXPECT_EQ(wrapper_handle(object), g_left);
            } else {
                EXPECT_EQ(object, Py_None);
            }
            Py_DECREF(result);  // the wrapper, and with it the handle, goes
            EXPECT_EQ(runtime_test::live_handles(), handles_before_);
        }
    }
}

TEST_F(Casting, OtherStatusesReachTheBuilderUnchanged) {
    for (std::int32_t status : {0, 1, 2, -2}) {
        SCOPED_TRACE(status);
        g_status = status;
        g_left = static_cast<ClrHandle>(runtime_test::new_object("System.Object"));
        g_builds = 0;
        PyObject* result = casting_cast_to(kTarget, Py_None);
        ASSERT_NE(result, nullptr) << runtime_test::take_error();
        EXPECT_EQ(g_builds, 1);
        EXPECT_EQ(g_built_status, status);
        PyObject* object = PyTuple_GET_ITEM(result, 1);
        // Not castable wraps nothing and releases what the delegate left.
        EXPECT_EQ(object == Py_None, status == 0);
        Py_DECREF(result);
        EXPECT_EQ(runtime_test::live_handles(), handles_before_);
    }
}

TEST_F(Casting, AFailureStatusWithAnErrorReleasesTheOutHandle) {
    g_status = -1;
    g_left = static_cast<ClrHandle>(runtime_test::new_object("System.Object"));
    g_raise = true;
    EXPECT_EQ(casting_cast_to(kTarget, Py_None), nullptr);
    EXPECT_EQ(runtime_test::take_error(), "RuntimeError: pending");
    EXPECT_EQ(g_builds, 0);
}

TEST_F(Casting, AnEnumerationCastOfMinusOneWithoutAnErrorGivesItsMember) {
    ASSERT_TRUE(mark_class_type(&TargetType));
    // A reference-type wrapper, so that `_cast_as` reaches its delegate too.
    PyObject* operand = runtime_test::new_wrapper(&TargetType, 0);
    ASSERT_NE(operand, nullptr);
    for (auto member : {enum_casting_cast_to<std::int32_t>, enum_casting_cast_as<std::int32_t>}) {
        g_status = -1;
        g_enum_left = 7;
        g_builds = 0;
        PyObject* result = member(kEnumTarget, operand);
        ASSERT_NE(result, nullptr) << runtime_test::take_error();
        EXPECT_EQ(g_builds, 1);
        EXPECT_EQ(g_built_status, -1);
        EXPECT_EQ(PyLong_AsLong(PyTuple_GET_ITEM(result, 1)), 7);
        Py_DECREF(result);

        // A pending error still fails first.
        g_raise = true;
        g_builds = 0;
        EXPECT_EQ(member(kEnumTarget, operand), nullptr);
        EXPECT_EQ(runtime_test::take_error(), "RuntimeError: pending");
        EXPECT_EQ(g_builds, 0);
        g_raise = false;
    }
    Py_DECREF(operand);
}

}  // namespace
