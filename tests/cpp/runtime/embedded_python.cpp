// main() of the runtime tests: an embedded interpreter with the package
// started the way an import starts it.
#include "embedded_python.h"

#include "runtime/wrapper.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" PyObject* PyInit_terrik();

namespace runtime_test {

namespace {
// Holds the one reference owned by main(), which sets it before the tests start and releases it
// before the interpreter shuts down.
PyObject* package_module = nullptr;
}

// The reference is borrowed; a caller that keeps it must take its own.
PyObject* package() { return package_module; }

// Runs the code in a fresh namespace, so names defined by one call are not visible to the next.
// Returns an empty string on success and the formatted traceback otherwise. The values in names
// stay owned by the caller, since the dict takes its own references.
std::string run(const std::string& code, std::initializer_list<std::pair<const char*, PyObject*>> names) {
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyDict_SetItemString(globals, "terrik", package_module);
    for (const auto& [name, value] : names) PyDict_SetItemString(globals, name, value);
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, globals, globals);
    std::string failure;
    if (result == nullptr) {
        PyObject *type, *value, *traceback;
        // Fetching clears the error indicator and hands over the three references, which are
        // released below. Normalizing turns the value into a real exception instance, which
        // format_exception needs.
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        PyObject* module = PyImport_ImportModule("traceback");
        PyObject* lines = module ? PyObject_CallMethod(module, "format_exception", "OOO", type, value,
                                                       traceback ? traceback : Py_None)
                                 : nullptr;
        PyObject* empty = PyUnicode_FromString("");
        PyObject* text = lines ? PyUnicode_Join(empty, lines) : nullptr;
        failure = text ? PyUnicode_AsUTF8(text) : "(the error could not be formatted)";
        // Empty text is the sign of success, so a failure must never come back empty.
        if (failure.empty()) failure = "(empty error text)";
        Py_XDECREF(text);
        Py_XDECREF(empty);
        Py_XDECREF(lines);
        Py_XDECREF(module);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        // Importing traceback or formatting may itself have failed; that second error must not
        // leak into the next call.
        PyErr_Clear();
    }
    Py_XDECREF(result);
    // Functions defined by the code refer to the namespace: break the cycle
    // so that the objects it named die now.
    PyDict_Clear(globals);
    Py_DECREF(globals);
    // Cycles that do not pass through the namespace survive the clear above and are collected
    // here, before the caller checks what is still alive.
    PyGC_Collect();
    return failure;
}

// The search covers the symbols visible to the whole process, so the library that defines the name
// must already be loaded with global visibility. ADD_FAILURE marks the test as failed but does not
// stop it.
void* standin_symbol(const char* name) {
    void* symbol = dlsym(RTLD_DEFAULT, name);
    if (symbol == nullptr) {
        ADD_FAILURE() << "stand-in function " << name << " not found";
    }
    return symbol;
}

// Returns a new reference, or null after recording a test failure. Printing the error also clears
// it.
PyObject* eval_in(PyObject* namespace_dict, const std::string& expression) {
    PyObject* value =
        PyRun_String(expression.c_str(), Py_eval_input, namespace_dict, namespace_dict);
    if (value == nullptr) {
        PyErr_Print();
        ADD_FAILURE() << "cannot evaluate " << expression;
    }
    return value;
}

// Returns the name of the pending error's type and puts its message in text, leaving no error set.
// With no error pending both are empty.
std::string take_error(std::string* text) {
    text->clear();
    if (!PyErr_Occurred()) return "";
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    // Copied into a string now, because the name may belong to the type, which is released below.
    const std::string name = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    PyObject* str = value != nullptr ? PyObject_Str(value) : nullptr;
    if (str != nullptr) *text = PyUnicode_AsUTF8(str);
    Py_XDECREF(str);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    // Drops an error raised by str() on the exception itself; text then stays empty.
    PyErr_Clear();
    return name;
}

// Joins both parts, for example "TypeError: bad value", and gives an empty string when no error is
// pending.
std::string take_error() {
    std::string text;
    const std::string name = take_error(&text);
    return name.empty() ? name : name + ": " + text;
}

// The type is returned by value and not yet readied: the caller has to store it where it will stay
// and call PyType_Ready on that copy. The name is kept as a pointer, so it must outlive the type.
PyTypeObject wrapper_type(const char* name, bool value_type) {
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(velmora::WrapperObject);
    type.tp_dealloc = value_type ? velmora::struct_wrapper_dealloc : velmora::class_wrapper_dealloc;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}

// Has the signature of a tp_new slot and ignores the constructor arguments. The handle is set to 0
// before the object is handed out.
PyObject* wrapper_new(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = PyType_GenericNew(type, nullptr, nullptr);
    if (self != nullptr) velmora::set_wrapper_handle(self, 0);
    return self;
}

// Calls PyType_GenericNew directly, so the type's own tp_new is bypassed and no Python constructor
// runs. The type must have been readied.
PyObject* new_wrapper(PyTypeObject* type, std::int64_t handle) {
    PyObject* object = PyType_GenericNew(type, nullptr, nullptr);
    velmora::set_wrapper_handle(object, handle);
    return object;
}

std::int64_t live_handles() {
    // The cast supplies the signature that the name lookup cannot check, so it must match the
    // exported function exactly. The same holds for the calls below.
    return reinterpret_cast<std::int64_t (*)()>(standin_symbol("standin_live_handles"))();
}

std::int64_t new_object(const char* type_name) {
    return reinterpret_cast<std::int64_t (*)(const char*)>(standin_symbol("standin_new_object"))(type_name);
}

void journal_clear() { reinterpret_cast<void (*)()>(standin_symbol("standin_journal_clear"))(); }

// Every entry ends with a newline, the last one included: entries a and b give "a\nb\n". The size
// is read once, before the loop.
std::string journal() {
    auto size = reinterpret_cast<std::int32_t (*)()>(standin_symbol("standin_journal_size"));
    auto entry = reinterpret_cast<const char* (*)(std::int32_t)>(standin_symbol("standin_journal_entry"));
    std::string text;
    for (std::int32_t i = 0, n = size(); i < n; ++i) {
        text += entry(i);
        text += "\n";
    }
    return text;
}

void set_missing(const char* type, const char* method, bool missing) {
    // The flag crosses as a 32-bit integer, so the bool is turned into 1 or 0.
    reinterpret_cast<void (*)(const char*, const char*, std::int32_t)>(standin_symbol("standin_set_missing"))(
        type, method, missing ? 1 : 0);
}

void set_raise(const char* type, const char* method, const char* exception_type, const char* message) {
    reinterpret_cast<void (*)(const char*, const char*, const char*, const char*)>(
        standin_symbol("standin_set_raise"))(type, method, exception_type, message);
}

void reset_rules() { reinterpret_cast<void (*)()>(standin_symbol("standin_reset_rules"))(); }

}  // namespace runtime_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string root = RUNTIME_TEST_PLATFORM_ROOT;
    // The interpreter reads its PYTHON variables while starting, so they must be set before
    // Py_Initialize. The final 1 overwrites values inherited from the shell.
    setenv("PYTHONPATH", RUNTIME_TEST_PYTHONPATH, 1);
    setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
    setenv("NETCORE_WRAPPER_NETCORE_DIR_velmora", (root + "/dotnet").c_str(), 1);
    setenv("NETCORE_WRAPPER_ASSEMBLY_DIR_velmora", (root + "/assemblies").c_str(), 1);
    Py_Initialize();
    // The init function is called directly, not through an import statement, so the module
    // reference it returns belongs to this program.
    runtime_test::package_module = PyInit_terrik();
    if (runtime_test::package_module == nullptr) {
        PyErr_Print();
        // Differs from the 0 or 1 that RUN_ALL_TESTS returns, so a failed start can be told from a
        // failed test.
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    // Has to happen before Py_Finalize, since releasing an object needs a live interpreter.
    Py_CLEAR(runtime_test::package_module);
    Py_Finalize();
    return result;
}
