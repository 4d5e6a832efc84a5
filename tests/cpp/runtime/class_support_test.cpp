// The shared pieces of the generated class family that Python cannot
// reach through the stand-in (which never answers with a null object, a
// null constructor handle or dozens of overloads).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "embedded_python.h"
#include "runtime/class_support.h"
#include "runtime/type_registry.h"
#include "runtime/wrapper.h"

// The allocator of this test binary: malloc and free, except that while
// `failing_allocations` is above zero each allocation counts it down and
// fails instead.  Only the tests that arm it are affected.  Every form but
// the aligned ones is replaced, so that whatever one of them allocates one
// of them frees (the sanitizer build checks the pairs).
namespace {
int failing_allocations = 0;

void* allocate(std::size_t size) noexcept {
    if (failing_allocations > 0) {
        --failing_allocations;
        return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}

void* allocate_or_throw(std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

using namespace velmora;

namespace {

PyTypeObject make_type(const char* name) {
    PyTypeObject type = runtime_test::wrapper_type(name, false);
    type.tp_init = no_constructor_init;
    type.tp_new = runtime_test::wrapper_new;
    return type;
}

PyTypeObject ThingType = make_type("classtest.Thing");

class ClassSupport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PyType_Ready(&ThingType), 0);
        handles_before_ = runtime_test::live_handles();
    }
    void TearDown() override {
        EXPECT_EQ(runtime_test::take_error(), "");
        EXPECT_EQ(runtime_test::live_handles(), handles_before_);
    }
    std::int64_t handles_before_ = 0;
};

TEST_F(ClassSupport, OverloadErrorsListEveryMessageInOrderBeyondTheInPlaceOnes) {
    OverloadErrors errors;
    PyObject* first = nullptr;
    for (int i = 0; i < 12; ++i) {
        PyErr_Format(PyExc_TypeError, "message %d", i);
        if (i == 0) {
            // Keep a reference to the first kept value to see it released.
            PyObject *type, *value, *traceback;
            PyErr_Fetch(&type, &value, &traceback);
            PyErr_NormalizeException(&type, &value, &traceback);
            first = value;
            Py_INCREF(first);
            PyErr_Restore(type, value, traceback);
        }
        errors.keep();
        ASSERT_FALSE(PyErr_Occurred());
    }
    const Py_ssize_t held = Py_REFCNT(first);
    EXPECT_EQ(errors.raise(), nullptr);
    EXPECT_EQ(Py_REFCNT(first), held - 1);  // released by raise()
    Py_DECREF(first);
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    ASSERT_EQ(type, PyExc_TypeError);
    PyObject* args = PyObject_GetAttrString(value, "args");
    ASSERT_NE(args, nullptr);
    ASSERT_EQ(PyTuple_GET_SIZE(args), 1);
    PyObject* list = PyTuple_GET_ITEM(args, 0);
    ASSERT_TRUE(PyList_CheckExact(list));
    ASSERT_EQ(PyList_GET_SIZE(list), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(std::string(PyUnicode_AsUTF8(PyList_GET_ITEM(list, i))), "message " + std::to_string(i));
    }
    Py_DECREF(args);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

TEST_F(ClassSupport, ClearedErrorsAreNotReported) {
    OverloadErrors errors;
    PyErr_SetString(PyExc_TypeError, "first");
    errors.keep();
    errors.clear();
    PyErr_SetString(PyExc_TypeError, "second");
    errors.keep();
    errors.raise();
    std::string text;
    EXPECT_EQ(runtime_test::take_error(&text), "TypeError");
    EXPECT_EQ(text, "['second']");
}

// Past the in-place values the kept ones go to a vector: an allocation
// that fails there must not throw into CPython.  The value is released, no
// error is left pending, the later overloads are no longer kept or
// deferred, and raise() gives MemoryError; a clear() (an overload took the
// call) forgets it all.
TEST_F(ClassSupport, OverloadErrorsThatCannotAllocateRaiseMemoryError) {
    PyObject* value = PyUnicode_FromString("the value that found no room");
    ASSERT_NE(value, nullptr);
    const Py_ssize_t held = Py_REFCNT(value);
    for (int round = 0; round < 2; ++round) {
        OverloadErrors errors;
        for (int i = 0; i < 8; ++i) {
            PyErr_Format(PyExc_TypeError, "message %d", i);
            errors.keep();
        }
        Py_INCREF(value);
        failing_allocations = 1;
        EXPECT_NO_THROW(errors.adopt(value));
        failing_allocations = 0;
        EXPECT_EQ(Py_REFCNT(value), held);  // released, not kept
        EXPECT_FALSE(PyErr_Occurred());
        PyErr_SetString(PyExc_TypeError, "after the failure");
        EXPECT_NO_THROW(errors.keep());
        EXPECT_FALSE(PyErr_Occurred());
        errors.defer();
        EXPECT_FALSE(errors.deferred(10));
        if (round == 0) {
            EXPECT_EQ(errors.raise(), nullptr);
            std::string text;
            EXPECT_EQ(runtime_test::take_error(&text), "MemoryError");
        } else {
            errors.clear();
            PyErr_SetString(PyExc_TypeError, "kept again");
            errors.keep();
            errors.raise();
            std::string text;
            EXPECT_EQ(runtime_test::take_error(&text), "TypeError");
            EXPECT_EQ(text, "['kept again']");
        }
    }
    EXPECT_EQ(Py_REFCNT(value), held);
    Py_DECREF(value);
}

TEST_F(ClassSupport, ANullObjectWithoutErrorIsASystemErrorNamingTheDelegate) {
    EXPECT_EQ(object_result(nullptr, "call_000_AsText"), nullptr);
    std::string text;
    EXPECT_EQ(runtime_test::take_error(&text), "SystemError");
    EXPECT_EQ(text, "call_000_AsText returned no object");
}

TEST_F(ClassSupport, AnObjectWithAnErrorPendingIsDropped) {
    PyObject* built = PyUnicode_FromString("built by .NET before it raised");
    Py_INCREF(built);
    const Py_ssize_t held = Py_REFCNT(built);
    PyErr_SetString(PyExc_RuntimeError, "Proxy error");
    EXPECT_EQ(object_result(built, "call_000_AsText"), nullptr);
    EXPECT_EQ(Py_REFCNT(built), held - 1);
    Py_DECREF(built);
    EXPECT_EQ(runtime_test::take_error(), "RuntimeError: Proxy error");
}

TEST_F(ClassSupport, HandlesHandedOutWithAnErrorPendingAreReleased) {
    const std::int64_t handle = runtime_test::new_object("System.Object");
    PyErr_SetString(PyExc_RuntimeError, "Proxy error");
    EXPECT_EQ(class_result(handle, &ThingType), nullptr);
    EXPECT_EQ(runtime_test::take_error(), "RuntimeError: Proxy error");

    const InterfaceResult record{runtime_test::new_object("System.Object"), 0};
    PyErr_SetString(PyExc_RuntimeError, "Proxy error");
    EXPECT_EQ(interface_result(record, &ThingType), nullptr);
    EXPECT_EQ(runtime_test::take_error(), "RuntimeError: Proxy error");
}

TEST_F(ClassSupport, AConstructorHandleIsStoredAndANullOneRefused) {
    PyObject* self = runtime_test::wrapper_new(&ThingType, nullptr, nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(store_constructed(self, 0, "ctor_000_Thing"), -1);
    std::string text;
    EXPECT_EQ(runtime_test::take_error(&text), "SystemError");
    EXPECT_EQ(text, "ctor_000_Thing returned no object");

    const std::int64_t handle = runtime_test::new_object("System.Object");
    EXPECT_EQ(store_constructed(self, handle, "ctor_000_Thing"), 0);
    EXPECT_EQ(wrapper_handle(self), handle);
    // Run again: the first handle is released, the new one kept.
    EXPECT_EQ(store_constructed(self, runtime_test::new_object("System.Object"), "ctor_000_Thing"), 0);
    EXPECT_NE(wrapper_handle(self), handle);

    PyErr_SetString(PyExc_RuntimeError, "Proxy error");
    const std::int64_t kept = wrapper_handle(self);
    EXPECT_EQ(store_constructed(self, runtime_test::new_object("System.Object"), "ctor_000_Thing"), -1);
    EXPECT_EQ(runtime_test::take_error(), "RuntimeError: Proxy error");
    EXPECT_EQ(wrapper_handle(self), kept);
    Py_DECREF(self);
}

TEST_F(ClassSupport, PendingClassesTakeNoneOnlyWhereTheirKindWould) {
    EXPECT_EQ(pending_from_py(Py_None, "Extent", true), 1);
    EXPECT_EQ(pending_from_py(Py_None, "Measurement", false), 0);
    std::string text;
    EXPECT_EQ(runtime_test::take_error(&text), "TypeError");
    EXPECT_EQ(text, "can't build Measurement value from 'NoneType'");
    EXPECT_EQ(pending_from_py(Py_True, "Extent", true), 0);
    EXPECT_EQ(runtime_test::take_error(&text), "TypeError");
    EXPECT_EQ(text, "can't build Extent value from 'bool'");

    PyObject* none = pending_result(0, "Extent");
    EXPECT_EQ(none, Py_None);
    Py_XDECREF(none);
    EXPECT_EQ(pending_result(runtime_test::new_object("System.Object"), "Extent"), nullptr);
    EXPECT_EQ(runtime_test::take_error(&text), "NotImplementedError");
    EXPECT_EQ(text, "the Extent class is not available yet");
}

}  // namespace
