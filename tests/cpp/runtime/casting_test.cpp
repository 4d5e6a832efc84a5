// The ends of `_cast_to` and `_cast_as` that the stand-in never reaches: a
// failure status with no error pending.  The out handle starts at zero, and
// whatever the delegate left in it is released, never wrapped.
#include <gtest/gtest.h>

#include "embedded_python.h"
#include "runtime/casting.h"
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

CastingDelegates delegates() {
    CastingDelegates d;
    d.cast_to = cast;
    d.cast_as_arg = cast;
    return d;
}

const CastingType kTarget{&TargetType, usable, delegates, CastOperand::handle_arg_or_none,
                          CastOperand::handle_arg_or_none, true};

class Casting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PyType_Ready(&TargetType), 0);
        handles_before_ = runtime_test::live_handles();
    }
    void TearDown() override {
        g_left = 0;
        g_raise = false;
        EXPECT_EQ(runtime_test::take_error(), "");
        EXPECT_EQ(runtime_test::live_handles(), handles_before_);
    }
    std::int64_t handles_before_ = 0;
};

TEST_F(Casting, AFailureStatusWithoutAnErrorWrapsNothing) {
    for (auto member : {casting_cast_to, casting_cast_as}) {
        const bool to = member == casting_cast_to;
        for (bool leaves_handle : {false, true}) {
            g_status = -1;
            g_seen = ~ClrHandle{0};
            g_left = leaves_handle ? static_cast<ClrHandle>(runtime_test::new_object("System.Object")) : 0;
            EXPECT_EQ(member(kTarget, Py_None), nullptr);
            EXPECT_EQ(g_seen, 0u);
            EXPECT_EQ(runtime_test::take_error(), to ? "SystemError: _cast_to failed without setting an error"
                                                     : "SystemError: _cast_as failed without setting an error");
            EXPECT_EQ(runtime_test::live_handles(), handles_before_);
        }
    }
}

TEST_F(Casting, AFailureStatusWithAnErrorReleasesTheOutHandle) {
    g_status = -1;
    g_left = static_cast<ClrHandle>(runtime_test::new_object("System.Object"));
    g_raise = true;
    EXPECT_EQ(casting_cast_to(kTarget, Py_None), nullptr);
    EXPECT_EQ(runtime_test::take_error(), "RuntimeError: pending");
}

}  // namespace
