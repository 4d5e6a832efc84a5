// The module-initialisation engine on a small module tree of the test's own:
// the package "modtest.tree" (the IntFlag enumeration Flags and the
// reference wrapper Alpha) with the leaf "modtest.tree.leaf" (the IntEnum
// Color and the value wrapper Beta with the static attribute `answer`).
// Failures are reached through VELMORA_TEST_FAIL_MODULE_STEP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "embedded_python.h"
#include "runtime/module_init.h"
#include "runtime/plexor_module.h"
#include "runtime/type_registry.h"
#include "runtime/wrapper.h"

using namespace velmora;
using runtime_test::run;

namespace {

// The type is returned by value into a static object. Entries, the registry and the reference
// counts all refer to the address of that static object, so code must not work on a further copy.
PyTypeObject make_type(const char* name, bool value_type) {
    PyTypeObject type = runtime_test::wrapper_type(name, value_type);
    type.tp_init = no_constructor_init;
    return type;
}

PyTypeObject AlphaType = make_type("modtest.tree.Alpha", false);
PyTypeObject BetaType = make_type("modtest.tree.leaf.Beta", true);
// Given the bases (object, int) before it is readied, which have no
// consistent method resolution order: readying it really fails.
PyTypeObject BadType = make_type("modtest.broken.Bad", false);

// Counts getter calls; a test that checks the number resets it first, because building and
// inspecting the tree in other tests may also read the attribute.
int answer_reads = 0;
PyObject* answer_get(PyObject*, void*) {
    ++answer_reads;
    return PyLong_FromLong(42);
}
// The null after the getter is the setter, so the descriptor can be read but not assigned.
PyGetSetDef answer_def = {const_cast<char*>("answer"), answer_get, nullptr, nullptr, nullptr};

// A method with static and instance overloads: "static" through the class,
// "instance" through an object.
PyObject* which_static(PyObject*, PyObject*) { return PyUnicode_FromString("static"); }
PyObject* which_instance(PyObject*, PyObject*) { return PyUnicode_FromString("instance"); }
// Two entries share one name and differ in METH_STATIC. The array has no closing null entry
// because kBetaStatics points at its elements one by one; it cannot serve as a tp_methods table as
// it stands.
PyMethodDef which_defs[] = {
    {"which", which_static, METH_NOARGS | METH_STATIC, nullptr},
    {"which", which_instance, METH_NOARGS, nullptr},
};
// An entry carries either a getter definition or a pair of methods, static overload first. The
// build test expects the first form to become a _FieldDescrType and the second a
// _MixMethodDescrType.
const StaticAttribute kBetaStatics[] = {{"answer", &answer_def},
                                        {"which", nullptr, &which_defs[0], &which_defs[1]}};

// The enumerations' casting members are wired to a binding that failed.
bool unbound_check() {
    // True means failure, so the exception is set before returning: a caller that sees true has an
    // error to pass on.
    PyErr_SetString(PyExc_TypeError, "modtest enumeration is not bound");
    return true;
}
EnumCastingDelegates no_delegates() { return {}; }

// Receives the enumeration class when the module is built, and keeps it after the module is gone.
// It is a template argument of ColorValues, so it must be an object with static storage.
EnumClassSlot color_slot;
// A named array rather than a literal, since a string literal cannot be a template argument. The
// same array also names the enumeration in its casting type and its description.
constexpr char kColorName[] = "Color";
using ColorValues = EnumValueFunctions<color_slot, kColorName>;
const EnumCastingType kColorCasting = {kColorName, unbound_check, no_delegates, ColorValues::wrap,
                                       ColorValues::enum_class};
// Unlike which_defs, this table is closed by a null entry, which marks its end.
PyMethodDef color_methods[] = {VELMORA_ENUM_CASTING_METHODS(kColorCasting),
                               {nullptr, nullptr, 0, nullptr}};
// The table order is the definition order that Python iteration must show, and the gap between 2
// and 4 proves that the values are taken from here, not numbered.
const EnumMember kColorMembers[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}};

EnumClassSlot flags_slot;
constexpr char kFlagsName[] = "Flags";
using FlagsValues = EnumValueFunctions<flags_slot, kFlagsName>;
const EnumCastingType kFlagsCasting = {kFlagsName, unbound_check, no_delegates, FlagsValues::wrap,
                                       FlagsValues::enum_class};
PyMethodDef flags_methods[] = {VELMORA_ENUM_CASTING_METHODS(kFlagsCasting),
                               {nullptr, nullptr, 0, nullptr}};
const EnumMember kFlagsMembers[] = {{"READ", 1}, {"WRITE", 2}, {"EXECUTE", 4}};

// A size of -1 tells Python that the module keeps its state in globals and does not support
// sub-interpreters. The name is the full dotted one, from which the leaf's __package__,
// "modtest.tree", is expected.
PyModuleDef leaf_definition = {PyModuleDef_HEAD_INIT, "modtest.tree.leaf", nullptr, -1, nullptr,
                               nullptr, nullptr, nullptr, nullptr};
PyModuleDef tree_definition = {PyModuleDef_HEAD_INIT, "modtest.tree", nullptr, -1, nullptr,
                               nullptr, nullptr, nullptr, nullptr};
PyModuleDef broken_definition = {PyModuleDef_HEAD_INIT, "modtest.broken", nullptr, -1, nullptr,
                                 nullptr, nullptr, nullptr, nullptr};

const EnumDescription kLeafEnums[] = {
    {kColorName, EnumKind::int_enum, kColorMembers, &color_slot, color_methods}};
// No interface lists are given, and the build test checks that Beta then has no such attributes at
// all, rather than empty sets.
const TypeEntry kLeafTypes[] = {
    {.type = &BetaType,
     .attribute = "Beta",
     .registry_name = u"Modtest.Tree.Leaf.Beta",
     .host_marker = Marker::ellipsis,
     .statics = kBetaStatics},
};
const ModuleDescription kLeaf = {.definition = &leaf_definition,
                                 .kind = ModuleKind::leaf,
                                 .enumerations = kLeafEnums,
                                 .types = kLeafTypes};

// Every module the leaf initialisation returned, by weak reference.
int leaf_inits = 0;
// A strong reference would keep the leaf alive and defeat the checks that a failed build released
// it.
PyObject* last_leaf = nullptr;  // a weak reference, or null
// The initialiser that the tree calls for its child. The count goes up before the attempt, so a
// leaf that fails to build is counted as well.
PyObject* init_leaf() {
    ++leaf_inits;
    PyObject* leaf = init_module(kLeaf);
    Py_CLEAR(last_leaf);
    // Only a finished leaf is recorded. After a failure the pointer stays null and the pending
    // exception goes on to the parent untouched.
    if (leaf != nullptr) last_leaf = PyWeakref_NewRef(leaf, nullptr);
    return leaf;
}

const ChildModule kTreeChildren[] = {{init_leaf, "leaf"}};
// Readied ahead of the module's own types: the unqualified setting "modtest.tree:-1015" is
// expected to fail at this wrapper, not at Alpha.
PyTypeObject* const kTreeReadyFirst[] = {&IDisposableWrapper_Type};
const EnumDescription kTreeEnums[] = {
    {kFlagsName, EnumKind::int_flag, kFlagsMembers, &flags_slot, flags_methods}};
// Alpha refers to Beta, a type of the child module, and to the disposable wrapper from
// ready_first. Both are dealt with before the tree's own types, so the interface sets can be
// filled with the finished types.
const TypeEntry kTreeTypes[] = {
    {.type = &AlphaType,
     .attribute = "Alpha",
     .registry_name = u"Modtest.Tree.Alpha",
     .additional_interfaces = {&IDisposableWrapper_Type, &BetaType},
     .implicit_interfaces = {&IDisposableWrapper_Type}},
};
// The expected attribute order follows the build: the child first, then the enumeration, then the
// type, with __path__ last. Being a package is what gives the tree a __path__; the leaf must have
// none.
const ModuleDescription kTree = {.definition = &tree_definition,
                                 .kind = ModuleKind::package,
                                 .children = kTreeChildren,
                                 .ready_first = kTreeReadyFirst,
                                 .enumerations = kTreeEnums,
                                 .types = kTreeTypes};

// Only the type and its attribute name are set, because readying BadType fails before anything
// else about it could matter.
const TypeEntry kBrokenTypes[] = {{.type = &BadType, .attribute = "Bad"}};
const ModuleDescription kBroken = {
    .definition = &broken_definition, .kind = ModuleKind::leaf, .types = kBrokenTypes};

// The pending exception and its causes, top first, as "Type: text"; also
// checks that each context is the cause.  Clears the error.
std::vector<std::string> take_error_chain() {
    std::vector<std::string> chain;
    PyObject *type, *value, *traceback;
    // Fetching moves the three references to this function and clears the indicator; with no error
    // pending the result is an empty chain.
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr) return chain;
    // A pending error may still be a bare class with a text or no value. Normalising makes `value`
    // a real exception instance, which the cause and context calls below require.
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* current = value;
    // The walk owns a reference to `current` in every round, separate from the one held by
    // `value`, so each round can release what it visited.
    Py_XINCREF(current);
    while (current != nullptr && current != Py_None) {
        PyObject* text = PyObject_Str(current);
        chain.push_back(std::string(Py_TYPE(current)->tp_name) + ": " +
                        (text != nullptr ? PyUnicode_AsUTF8(text) : "?"));
        Py_XDECREF(text);
        PyObject* cause = PyException_GetCause(current);
        PyObject* context = PyException_GetContext(current);
        // When both are null, at the end of the chain, they count as equal. A mismatch adds an
        // extra entry, so the comparison with the expected chain fails visibly instead of being
        // lost.
        if (cause != context) chain.push_back("(context differs from cause)");
        Py_XDECREF(context);
        Py_DECREF(current);
        // PyException_GetCause returned a new reference, which passes to `current` here. That is
        // why `context` is released above but `cause` is not.
        current = cause;
    }
    Py_XDECREF(current);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    // Drops an error that turning an exception into text may have raised, so that the caller goes
    // on with a clear indicator.
    PyErr_Clear();
    return chain;
}

// Module objects named `name` that are still alive.
long live_modules(const char* name) {
    PyObject* gc = PyImport_ImportModule("gc");
    // A module and its contents can refer to each other. Collecting first removes modules held
    // only by such cycles, so the count shows real leaks.
    PyObject* collected = PyObject_CallMethod(gc, "collect", nullptr);
    Py_XDECREF(collected);
    PyObject* objects = PyObject_CallMethod(gc, "get_objects", nullptr);
    long count = 0;
    for (Py_ssize_t i = 0; objects != nullptr && i < PyList_GET_SIZE(objects); ++i) {
        // A borrowed item; the list keeps it alive until it is released after the loop.
        PyObject* item = PyList_GET_ITEM(objects, i);
        if (PyModule_Check(item)) {
            const char* item_name = PyModule_GetName(item);
            if (item_name == nullptr) {
                // PyModule_GetName sets an exception when a module has no usable name. Such a
                // module cannot match, and the error must not leak into later Python calls.
                PyErr_Clear();
            } else if (std::string(item_name) == name) {
                ++count;
            }
        }
    }
    Py_XDECREF(objects);
    Py_XDECREF(gc);
    return count;
}

class ModuleInitTest : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early. Otherwise the setting would stay in the
    // environment and inject its failure into the next test of the process.
    void TearDown() override { unsetenv("VELMORA_TEST_FAIL_MODULE_STEP"); }
};

TEST_F(ModuleInitTest, BuildsTheTreeWithEveryAttributeInOrder) {
    leaf_inits = 0;
    PyObject* tree = init_module(kTree);
    ASSERT_NE(tree, nullptr) << take_error_chain().front();
    EXPECT_EQ(leaf_inits, 1);
    // The script returns its failure text, empty on success. Comparing list(vars(...)) checks the
    // order of the attributes as well as their presence, so changing the build order in the engine
    // breaks it.
    const std::string failure = run(
        "import sys, enum\n"
        "leaf = tree.leaf\n"
        "std = ['__name__', '__doc__', '__package__', '__loader__', '__spec__']\n"
        "assert list(vars(tree)) == std + ['leaf', 'Flags', 'Alpha', '__path__'], list(vars(tree))\n"
        "assert list(vars(leaf)) == std + ['Color', 'Beta'], list(vars(leaf))\n"
        "assert tree.__name__ == 'modtest.tree' and leaf.__name__ == 'modtest.tree.leaf'\n"
        "assert tree.__package__ == 'modtest.tree'\n"
        "assert type(tree.__path__) is list and tree.__path__ == []\n"
        "assert leaf.__package__ == 'modtest.tree' and not hasattr(leaf, '__path__')\n"
        "assert 'modtest.tree' not in sys.modules and 'modtest.tree.leaf' not in sys.modules\n"
        "A, B = tree.Alpha, leaf.Beta\n"
        "assert A.__dict__['_velmora_clr_host'] is None\n"
        "assert A.__dict__['_velmora_clr_castable_obj'] is None\n"
        "assert B.__dict__['_velmora_clr_host'] is Ellipsis\n"
        "assert B.__dict__['_velmora_clr_castable_obj'] is None\n"
        "D = terrik._plexor._interop._IDisposableWrapper\n"
        "assert A.__dict__['_additional_interfaces'] == {D, B}\n"
        "assert A.__dict__['_implicit_interfaces'] == {D}\n"
        "assert '_additional_interfaces' not in B.__dict__\n"
        "assert '_implicit_interfaces' not in B.__dict__\n"
        "assert type(B.__dict__['answer']).__name__ == '_FieldDescrType'\n"
        "assert B.answer == 42\n"
        "assert type(B.__dict__['which']).__name__ == '_MixMethodDescrType'\n"
        "assert B.which() == 'static'\n"
        "Color, Flags = leaf.Color, tree.Flags\n"
        "assert issubclass(Color, enum.IntEnum) and not issubclass(Color, enum.IntFlag)\n"
        "assert issubclass(Flags, enum.IntFlag)\n"
        "assert Color.__module__ == 'modtest.tree.leaf' and Flags.__module__ == 'modtest.tree'\n"
        "assert [(m.name, m.value) for m in Color] == [('RED', 1), ('GREEN', 2), ('BLUE', 4)]\n"
        "for E in (Color, Flags):\n"
        "    assert E.__dict__['_velmora_clr_castable_obj'] is Ellipsis\n"
        "    assert '_velmora_clr_host' not in E.__dict__\n"
        "    for name in ('_type_of', '_cast_to', '_reinterpret_obj', '_cast_as', '_is_assignable'):\n"
        "        assert type(E.__dict__[name]).__name__ == '_StaticMethodDescrType', name\n"
        "    for name in ('_cast_from', '_as_uni_enum', 'get_type'):\n"
        "        assert type(E.__dict__[name]).__name__ == '_InstanceMethodDescrType', name\n",
        {{"tree", tree}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(type_registry().find_name(u"Modtest.Tree.Alpha"), &AlphaType);
    EXPECT_EQ(type_registry().find_name(u"Modtest.Tree.Leaf.Beta"), &BetaType);
    PyObject* leaf = PyObject_GetAttrString(tree, "leaf");
    ASSERT_NE(leaf, nullptr);
    PyObject* color = PyObject_GetAttrString(leaf, "Color");
    // The slot must hold the very class that the module exposes, or members wrapped from C++ would
    // belong to a different class than those a script sees.
    EXPECT_EQ(color_slot.cls, color);
    Py_XDECREF(color);
    Py_DECREF(leaf);
    // This was the last reference the test held. As the script found neither module in
    // sys.modules, nothing else should keep them, and both counts must drop to zero.
    Py_DECREF(tree);
    EXPECT_EQ(live_modules("modtest.tree"), 0);
    EXPECT_EQ(live_modules("modtest.tree.leaf"), 0);
    // The enumeration classes outlive their modules in their slots.
    ASSERT_NE(color_slot.cls, nullptr);
    EXPECT_TRUE(PyType_Check(color_slot.cls));
}

// A setting reads "module:code", optionally followed by "@subject" to pick one item among several
// with the same code, or by ":noexc" to fail without an underlying exception. So
// "modtest.tree.leaf:-1020@answer" hits the static attribute of Beta, while "@_cast_as" with the
// same code hits a casting member of Color.
struct FailureCase {
    const char* setting;
    std::vector<std::string> chain;  // top first
    int leaf_inits;                   // how often the child was created
};

const char* const kInjected = "RuntimeError: injected failure of module initialisation step";

// The expected text of the innermost cause: injected(-1015) gives the kInjected text followed by "
// (-1015)".
std::string injected(int code) {
    return std::string(kInjected) + " (" + std::to_string(code) + ")";
}

// Each case injects one failure and checks the whole exception chain, how far the build got, and
// that everything taken on the way was given back.
TEST_F(ModuleInitTest, EveryStepFailsWithItsCodeAndText) {
    const std::string module_error = "ImportError: Module initialization internal error ";
    const std::string type_error = "ImportError: Type initialization internal error ";
    // Failures inside an enumeration are wrapped twice. For "modtest.tree:-1021@Flags" the chain
    // is -1013 naming modtest.tree.Flags, then -1021 naming Flags, then the injected RuntimeError.
    // With ":noexc" the RuntimeError is missing. The child count is 0 only for the tree's own
    // -1003, which comes before any child is created.
    const std::vector<FailureCase> cases = {
        {"modtest.tree:-1003", {module_error + "(-1003) <modtest.tree>", injected(-1003)}, 0},
        {"modtest.tree:-1003:noexc", {module_error + "(-1003) <modtest.tree>"}, 0},
        {"modtest.tree:-1002",
         {module_error + "(-1002) <modtest.tree,modtest.tree.leaf>", injected(-1002)}, 1},
        // A failing child ends its parent with the child's own error.
        {"modtest.tree.leaf:-1003", {module_error + "(-1003) <modtest.tree.leaf>", injected(-1003)},
         1},
        {"modtest.tree:-1015",
         {type_error + "(-1015) <velmora.terrik._plexor._interop._IDisposableWrapper>",
          injected(-1015)},
         1},
        {"modtest.tree:-1015@modtest.tree.Alpha",
         {type_error + "(-1015) <modtest.tree.Alpha>", injected(-1015)}, 1},
        {"modtest.tree.leaf:-1013",
         {type_error + "(-1013) <modtest.tree.leaf.Color>", injected(-1013)}, 1},
        {"modtest.tree.leaf:-1013:noexc", {type_error + "(-1013) <modtest.tree.leaf.Color>"}, 1},
        {"modtest.tree:-1021@Flags",
         {type_error + "(-1013) <modtest.tree.Flags>", type_error + "(-1021) <Flags>",
          injected(-1021)},
         1},
        {"modtest.tree.leaf:-1020@_cast_as",
         {type_error + "(-1013) <modtest.tree.leaf.Color>", type_error + "(-1020) <Color,_cast_as>",
          injected(-1020)},
         1},
        {"modtest.tree:-1014@modtest.tree.Flags",
         {type_error + "(-1014) <modtest.tree,modtest.tree.Flags>", injected(-1014)}, 1},
        {"modtest.tree:-1017", {type_error + "(-1017) <modtest.tree.Alpha>", injected(-1017)}, 1},
        {"modtest.tree:-1018", {type_error + "(-1018) <modtest.tree.Alpha>", injected(-1018)}, 1},
        {"modtest.tree:-1016", {type_error + "(-1016) <modtest.tree.Alpha>", injected(-1016)}, 1},
        {"modtest.tree.leaf:-1016",
         {type_error + "(-1016) <modtest.tree.leaf.Beta>", injected(-1016)}, 1},
        {"modtest.tree:-1021@modtest.tree.Alpha",
         {type_error + "(-1021) <modtest.tree.Alpha>", injected(-1021)}, 1},
        {"modtest.tree:-1014@modtest.tree.Alpha",
         {type_error + "(-1014) <modtest.tree,modtest.tree.Alpha>", injected(-1014)}, 1},
        {"modtest.tree.leaf:-1020@answer",
         {type_error + "(-1020) <modtest.tree.leaf.Beta,answer>", injected(-1020)}, 1},
        {"modtest.tree:-1022@__package__",
         {module_error + "(-1022) <modtest.tree>", injected(-1022)}, 1},
        {"modtest.tree:-1022@__path__", {module_error + "(-1022) <modtest.tree>", injected(-1022)},
         1},
        {"modtest.tree.leaf:-1022", {module_error + "(-1022) <modtest.tree.leaf>", injected(-1022)},
         1},
    };
    // Build once so that every later run finds the types readied and the
    // slots filled: the reference counts below are then stable.
    PyObject* first = init_module(kTree);
    // A hard stop: if the undisturbed build fails, the reference counts and chains of the cases
    // mean nothing.
    ASSERT_NE(first, nullptr);
    Py_DECREF(first);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("VELMORA_TEST_FAIL_MODULE_STEP", c.setting, 1);
        // The baseline is taken anew for each case, so a leak in one case is reported there and
        // does not spoil those after it.
        const Py_ssize_t alpha_refs = Py_REFCNT(&AlphaType);
        const Py_ssize_t beta_refs = Py_REFCNT(&BetaType);
        leaf_inits = 0;
        PyObject* tree = init_module(kTree);
        EXPECT_EQ(tree, nullptr);
        Py_XDECREF(tree);
        ASSERT_TRUE(PyErr_Occurred());
        // Must come before the live_modules calls: they run Python code, which should not start
        // with an exception pending. The chain is read once, as reading it clears it.
        EXPECT_EQ(take_error_chain(), c.chain);
        EXPECT_EQ(leaf_inits, c.leaf_inits);
        // The partly built modules are gone, with what they held.
        EXPECT_EQ(live_modules("modtest.tree"), 0);
        EXPECT_EQ(live_modules("modtest.tree.leaf"), 0);
        // A weak reference whose target is gone yields None. Null means that the last attempt at
        // the leaf failed; where the tree failed before its child, the reference is still the one
        // from an earlier build, whose leaf must be gone too.
        EXPECT_TRUE(last_leaf == nullptr || PyWeakref_GetObject(last_leaf) == Py_None);
        // Modules and interface sets take references to the types, so an unchanged count shows
        // that the failed build returned them on its way out.
        EXPECT_EQ(Py_REFCNT(&AlphaType), alpha_refs);
        EXPECT_EQ(Py_REFCNT(&BetaType), beta_refs);
    }
}

TEST_F(ModuleInitTest, SettingForAnotherModuleOrCodeChangesNothing) {
    // Each setting misses narrowly: another module, a code that no step has, no code at all, a
    // subject that does not occur, and "modtest.tre", a mere prefix of the real name. The last
    // shows that module names must match in full.
    for (const char* setting : {"modtest.other:-1003", "modtest.tree:-1099", "modtest.tree",
                                "modtest.tree:-1015@modtest.tree.Nothing", "modtest.tre:-1003"}) {
        SCOPED_TRACE(setting);
        setenv("VELMORA_TEST_FAIL_MODULE_STEP", setting, 1);
        PyObject* tree = init_module(kTree);
        EXPECT_NE(tree, nullptr);
        // Clears the error of an unexpected failure so that the next setting starts without a
        // pending exception.
        if (tree == nullptr) take_error_chain();
        Py_XDECREF(tree);
    }
}

TEST_F(ModuleInitTest, ReadyingFailureIsChainedToTheInterpretersError) {
    // BadType is static and keeps its bases, so a repeated run in the same process finds them set
    // and does not pack a second tuple.
    if (BadType.tp_bases == nullptr) {
        // The order is what makes it fail: object is listed before int, but int derives from
        // object and must precede it in any method resolution order.
        BadType.tp_bases = PyTuple_Pack(2, &PyBaseObject_Type, &PyLong_Type);
        ASSERT_NE(BadType.tp_bases, nullptr);
    }
    PyObject* broken = init_module(kBroken);
    EXPECT_EQ(broken, nullptr);
    const std::vector<std::string> chain = take_error_chain();
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], "ImportError: Type initialization internal error (-1015) <modtest.broken.Bad>");
    // Only the beginning is compared; the rest is the interpreter's own wording. The point is that
    // its TypeError survives as the cause beneath the module error.
    EXPECT_EQ(chain[1].rfind("TypeError: Cannot create a consistent method resolution", 0), 0u)
        << chain[1];
    EXPECT_EQ(live_modules("modtest.broken"), 0);
}

TEST_F(ModuleInitTest, StaticAttributeCallsItsGetterOnEveryRead) {
    PyObject* tree = init_module(kTree);
    ASSERT_NE(tree, nullptr);
    // Reset after the build, so that only reads made by the script are counted.
    answer_reads = 0;
    EXPECT_EQ(run("B = tree.leaf.Beta\n"
                  "assert B.answer == 42 and B.answer == 42\n"
                  "try:\n"
                  "    B.answer = 1\n"
                  "except TypeError:\n"
                  "    pass\n"
                  "else:\n"
                  "    raise AssertionError('a static type took an attribute')\n",
                  {{"tree", tree}}),
              "");
    // One for each side of the `and`: the value is not cached after the first read, and the
    // refused assignment does not call the getter.
    EXPECT_EQ(answer_reads, 2);
    Py_DECREF(tree);
}

}  // namespace
