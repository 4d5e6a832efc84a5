// The Stream argument converter on every kind of value it meets: None,
// stream wrappers, other wrappers (asked of .NET), Python binary streams
// and everything else.
#include <gtest/gtest.h>

#include <string>

#include "embedded_python.h"
#include "runtime/streams.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

using namespace velmora;

namespace {

// A reference-type wrapper type of the test's own: the shared slots and
// the class marker, nothing that says "stream".
PyTypeObject make_plain_wrapper_type() {
    // The initializer sets only the object header and leaves the other fields zero, so what is not
    // assigned below is absent until PyType_Ready fills it in or inherits it.
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "streamtest.PlainWrapper";
    // Instances need room for the handle that set_wrapper_handle stores in them.
    type.tp_basicsize = sizeof(WrapperObject);
    type.tp_dealloc = class_wrapper_dealloc;
    type.tp_hash = class_wrapper_hash;
    type.tp_richcompare = class_wrapper_richcompare;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}

// A static type object, unusable until SetUpTestSuite has readied and marked it.
PyTypeObject PlainWrapperType = make_plain_wrapper_type();

// The function is looked up by name and cast, so Fn has to repeat its real signature; the compiler
// cannot check it. Whoever receives the handle has to release it, here by giving it to a wrapper.
std::int64_t new_stream_handle() {
    using Fn = std::int64_t (*)(const char*, const std::uint8_t*, std::int32_t, std::int32_t);
    return reinterpret_cast<Fn>(runtime_test::standin_symbol("standin_new_stream"))(nullptr, nullptr, 0, 7);
}

// The handle is of an ArrayList, an object that is no stream, for the tests in which .NET has to
// answer no.
std::int64_t new_collection_handle() {
    using Fn = std::int64_t (*)(const char*);
    return reinterpret_cast<Fn>(runtime_test::standin_symbol("standin_new_collection"))(
        "System.Collections.ArrayList");
}

// A new plain wrapper owning `handle`.
PyObject* plain_wrapper(std::int64_t handle) {
    // The object comes zeroed, so it holds no handle until the next line. On failure null is
    // returned with a Python error set, and the tests assert against null.
    PyObject* object = PyType_GenericAlloc(&PlainWrapperType, 0);
    if (object != nullptr) set_wrapper_handle(object, handle);
    return object;
}

class StreamArgumentTest : public ::testing::Test {
protected:
    // Runs once for the suite, since the type is static and shared by its tests.
    static void SetUpTestSuite() {
        ASSERT_EQ(PyType_Ready(&PlainWrapperType), 0);
        ASSERT_TRUE(mark_class_type(&PlainWrapperType));
    }

    void SetUp() override {
        globals_ = PyDict_New();
        ASSERT_NE(globals_, nullptr);
        PyDict_SetItemString(globals_, "__builtins__", PyEval_GetBuiltins());
        PyDict_SetItemString(globals_, "terrik", runtime_test::package());
        // Raw is a binary stream by its base class alone. Foreign carries the marker attribute of
        // the wrappers without being one, so it shows that the attribute's presence is not enough
        // for the converter.
        PyObject* done = PyRun_String(
            "import io, sys, velmora.kestrum, velmora.mirrant\n"
            "interop = terrik._plexor._interop\n"
            "class Raw(io.RawIOBase):\n"
            "    pass\n"
            "class Foreign:\n"
            "    _velmora_clr_host = None\n",
            Py_file_input, globals_, globals_);
        ASSERT_NE(done, nullptr);
        Py_DECREF(done);
        // Counted last, so that handles created by the imports above belong to the starting number
        // and are not taken for leaks.
        live_at_start_ = runtime_test::live_handles();
    }

    void TearDown() override {
        Py_CLEAR(globals_);
        // Objects caught in reference cycles, as classes made by a class statement are, go only
        // with a collection, so it has to run before the handles are counted.
        PyGC_Collect();
        EXPECT_EQ(runtime_test::live_handles(), live_at_start_);
        // Removes a failure rule set with set_raise, which would otherwise apply to the tests that
        // follow.
        runtime_test::reset_rules();
    }

    // A new reference to the value of a Python expression.
    PyObject* eval(const std::string& expression) {
        PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, globals_, globals_);
        // Prints the error and clears it, so the test's own assertion on null fails with the cause
        // in the log and no error stays pending.
        if (value == nullptr) PyErr_Print();
        return value;
    }

    // The converter's answer for `value`: the HandleArg on success, else the
    // text "Type: message" of the error it raised (cleared).
    std::string convert(PyObject* value, HandleArg* arg) {
        // A value no expected answer contains, so that a test can tell an argument left untouched
        // by a refusal from one that was filled in.
        arg->kind = -7;
        arg->value = -7;
        if (stream_from_py(value, arg) == 1) {
            // Success with an error still pending would make some later, unrelated call appear to
            // fail.
            EXPECT_EQ(PyErr_Occurred(), nullptr);
            return "";
        }
        // A refusal without an exception gets a text of its own, which matches none of the
        // expected messages.
        if (PyErr_Occurred() == nullptr) return "no error";
        PyObject *type, *error, *traceback;
        // Takes the error out of the interpreter, so it is cleared from here on, and hands over
        // three references that are released at the end.
        PyErr_Fetch(&type, &error, &traceback);
        // The error may still be a bare message at this point; normalizing makes it an exception
        // object, whose str is the message.
        PyErr_NormalizeException(&type, &error, &traceback);
        std::string text = reinterpret_cast<PyTypeObject*>(type)->tp_name;
        PyObject* message = PyObject_Str(error);
        if (message != nullptr) {
            text += std::string(": ") + PyUnicode_AsUTF8(message);
            Py_DECREF(message);
        }
        Py_XDECREF(type);
        Py_XDECREF(error);
        Py_XDECREF(traceback);
        return text;
    }

    PyObject* globals_ = nullptr;
    // The number of live .NET handles before the test body, which TearDown expects to find again.
    std::int64_t live_at_start_ = 0;
};

// None is a valid argument and not an error: it becomes kind 0 with value 0, the same kind a
// wrapper's handle has.
TEST_F(StreamArgumentTest, NoneIsTheNullHandle) {
    HandleArg arg;
    EXPECT_EQ(convert(Py_None, &arg), "");
    EXPECT_EQ(arg.kind, 0);
    EXPECT_EQ(arg.value, 0);
}

// Kind 2 carries the address of the Python object itself. The accepted values cover a class of io,
// one of velmora.kestrum, a Python subclass of RawIOBase and a buffered reader over another
// stream.
TEST_F(StreamArgumentTest, PythonBinaryStreamsAreHandedOverThemselves) {
    for (const char* expression :
         {"io.BytesIO()", "velmora.kestrum.BytesAsStream(b'x')", "Raw()", "io.BufferedReader(io.BytesIO())"}) {
        PyObject* value = eval(expression);
        ASSERT_NE(value, nullptr) << expression;
        // Taken before the conversion and compared after it. No reference is added, so whoever
        // uses the argument has to keep the object alive for as long.
        const Py_ssize_t references = Py_REFCNT(value);
        HandleArg arg;
        EXPECT_EQ(convert(value, &arg), "") << expression;
        EXPECT_EQ(arg.kind, 2) << expression;
        EXPECT_EQ(arg.value, reinterpret_cast<std::intptr_t>(value)) << expression;
        EXPECT_EQ(Py_REFCNT(value), references) << "borrowed: " << expression;
        Py_DECREF(value);
    }
}

// A text stream is refused although it comes from io. Raw without parentheses is the class and not
// an instance, so the name reported is that of its metaclass. Foreign appears without a module
// because a class statement stores only the bare name in the type.
TEST_F(StreamArgumentTest, OtherValuesAreRefusedWithTheirTypeName) {
    const std::pair<const char*, const char*> cases[] = {
        {"io.StringIO()", "TypeError: can't build Stream from '_io.StringIO'"},
        {"42", "TypeError: can't build Stream from 'int'"},
        {"b'bytes'", "TypeError: can't build Stream from 'bytes'"},
        {"Foreign()", "TypeError: can't build Stream from 'Foreign'"},
        {"Raw", "TypeError: can't build Stream from 'ABCMeta'"},
    };
    for (const auto& [expression, text] : cases) {
        PyObject* value = eval(expression);
        ASSERT_NE(value, nullptr) << expression;
        HandleArg arg;
        EXPECT_EQ(convert(value, &arg), text) << expression;
        EXPECT_EQ(arg.kind, -7) << "untouched: " << expression;
        Py_DECREF(value);
    }
}

TEST_F(StreamArgumentTest, StreamWrapperGivesItsHandleWithoutAskingDotNet) {
    const std::int64_t handle = new_stream_handle();
    PyObject* wrapper =
        eval("interop._StreamWrapper._reinterpret_obj(velmora.mirrant.Object(" + std::to_string(handle) + "))");
    ASSERT_NE(wrapper, nullptr);
    // Emptied after the wrapper is made, so that the journal holds only what the conversion itself
    // asks of .NET.
    runtime_test::journal_clear();
    HandleArg arg;
    EXPECT_EQ(convert(wrapper, &arg), "");
    EXPECT_EQ(arg.kind, 0);
    EXPECT_EQ(arg.value, wrapper_handle(wrapper));
    // Needed beside the comparison above, since two zero handles would be equal too and would mean
    // None.
    EXPECT_NE(arg.value, 0);
    // An empty journal shows that the wrapper's Python type settled the matter without a call.
    EXPECT_EQ(runtime_test::journal(), "");
    Py_DECREF(wrapper);
}

// The type of this wrapper says nothing about streams, so only .NET can tell what its handle
// stands for. The answer is then the same as for a stream wrapper: kind 0 and the wrapper's own
// handle.
TEST_F(StreamArgumentTest, AnotherWrapperOfAStreamIsAskedOfDotNet) {
    PyObject* wrapper = plain_wrapper(new_stream_handle());
    ASSERT_NE(wrapper, nullptr);
    runtime_test::journal_clear();
    HandleArg arg;
    EXPECT_EQ(convert(wrapper, &arg), "");
    EXPECT_EQ(arg.kind, 0);
    EXPECT_EQ(arg.value, wrapper_handle(wrapper));
    // Searched for and not compared whole, so other calls in the journal do not matter.
    EXPECT_NE(runtime_test::journal().find("SiApiStream::btp_IsAssignable"), std::string::npos)
        << runtime_test::journal();
    Py_DECREF(wrapper);
}

// .NET answers that the object is no stream, which is a normal answer and gives the same TypeError
// as any unsuitable value.
TEST_F(StreamArgumentTest, AWrapperOfAnotherObjectIsRefused) {
    PyObject* wrapper = plain_wrapper(new_collection_handle());
    ASSERT_NE(wrapper, nullptr);
    HandleArg arg;
    EXPECT_EQ(convert(wrapper, &arg), "TypeError: can't build Stream from 'streamtest.PlainWrapper'");
    Py_DECREF(wrapper);
}

TEST_F(StreamArgumentTest, AFailingAssignabilityQueryFailsTheConverter) {
    PyObject* wrapper = plain_wrapper(new_stream_handle());
    ASSERT_NE(wrapper, nullptr);
    // Makes the query itself throw. The handle is that of a real stream, so the failure can only
    // come from this rule.
    runtime_test::set_raise("Velmora.Plexor.Interop.SiApiStream", "btp_IsAssignable", "System.IO.IOException",
                            "query failed");
    HandleArg arg;
    const std::string error = convert(wrapper, &arg);
    // A find limited to position 0, so it tests that the text begins with the name. The failed
    // query has to come out as its own error and not be mistaken for the answer "no stream", which
    // would be a TypeError.
    EXPECT_EQ(error.rfind("RuntimeError: ", 0), 0u) << error;
    EXPECT_NE(error.find("query failed"), std::string::npos) << error;
    Py_DECREF(wrapper);
}

TEST_F(StreamArgumentTest, WithoutTheIoSiblingOnlyTheIoClassesAreRecognised) {
    // Removes the module from sys.modules and keeps it, so that the same object can be put back at
    // the end.
    PyObject* saved = eval("sys.modules.pop('velmora.kestrum')");
    ASSERT_NE(saved, nullptr);
    // A None entry in sys.modules makes Python refuse the import instead of loading the module
    // again.
    PyObject* blocked = PyRun_String("sys.modules['velmora.kestrum'] = None", Py_single_input, globals_, globals_);
    ASSERT_NE(blocked, nullptr);
    Py_DECREF(blocked);

    PyObject* bytes_io = eval("io.BytesIO()");
    // With the sibling gone it cannot be settled whether this is one of its streams, so the
    // ImportError is reported and not a TypeError. BytesIO passes because the io classes suffice
    // to recognise it.
    PyObject* number = eval("42");
    HandleArg arg;
    EXPECT_EQ(convert(bytes_io, &arg), "");
    EXPECT_EQ(arg.kind, 2);
    const std::string error = convert(number, &arg);
    EXPECT_EQ(error.rfind("ImportError", 0), 0u) << error;
    // A wrapper that .NET says is no stream is refused as such: the io
    // classes are never consulted for it.
    PyObject* collection = plain_wrapper(new_collection_handle());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(convert(collection, &arg), "TypeError: can't build Stream from 'streamtest.PlainWrapper'");
    Py_DECREF(collection);
    Py_DECREF(bytes_io);
    Py_DECREF(number);

    // A borrowed reference, so it is not released here, while the dictionary takes its own
    // reference to the module and saved is released.
    PyObject* modules = PySys_GetObject("modules");
    ASSERT_EQ(PyDict_SetItemString(modules, "velmora.kestrum", saved), 0);
    Py_DECREF(saved);
    // Once the module is back, the ordinary refusal returns, so the failed import was not
    // remembered.
    PyObject* again = eval("42");
    EXPECT_EQ(convert(again, &arg), "TypeError: can't build Stream from 'int'");
    Py_DECREF(again);
}

}  // namespace
