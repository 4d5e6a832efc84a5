// The enumeration builder, the shared converter and wrap, and the casting
// members it places in the class, on enumerations of the test's own in the
// module "enumtest.things".  The casting members run over fake delegates
// that record what they are handed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "embedded_python.h"
#include "runtime/enum_builder.h"

using namespace velmora;
using runtime_test::run;

namespace {

// Before each test two enumerations, Shade and Access, are built from static descriptions, and the
// resulting classes live in file-level slots. The typed converter and wrap templates and the
// casting members read the class from its slot, so a rebuild changes what they work with. Python
// snippets borrow the same classes through run_with_classes, while the C++ assertions call the
// templates or the builder directly. The check and the delegates communicate with the tests
// through a few globals, of which SetUp resets only the failure switch and the call count; a test
// that looks at a recorded operand or value seeds it first.
constexpr const char kModule[] = "enumtest.things";

// The fake binding: a failing check, or delegates that record their calls.
bool binding_failed = false;
int delegate_calls = 0;
// The start values differ from the kind 0 and value 0 expected for None, so a delegate that was
// not reached cannot pass for one that was.
HandleArg last_operand = {-7, 77};
std::int32_t last_value = 1234;

// Follows the convention of the binding check: true means failure with a Python error pending,
// false means go on.
bool fake_check() {
    if (!binding_failed) return false;
    PyErr_SetString(PyExc_TypeError, "fake binding of Shade failed");
    return true;
}
// Returns 0 with an error pending, so the caller has to look at the error and not at the number;
// the message text proves that the call came this far.
std::int32_t fake_type_of(ClrHandle*) {
    ++delegate_calls;
    PyErr_SetString(PyExc_RuntimeError, "type_of reached .NET");
    return 0;
}
// Copies the operand, because the pointer belongs to the caller and the test looks at it after the
// call. Status 5 with value 1 must come out in Python as (5, Shade.LIGHT).
std::int32_t fake_cast_to(const HandleArg* operand, std::int32_t* out) {
    ++delegate_calls;
    last_operand = *operand;
    *out = 1;
    return 5;
}
// Would give status 2 and Shade.DARK. The test expects (0, None) for a None operand, so reaching
// this delegate by mistake shows in both fields.
std::int32_t fake_cast_as(ClrHandle, std::int32_t* out) {
    ++delegate_calls;
    *out = 0;
    return 2;
}
// Answers 1, so the False expected for None and for 5 can only come from code that did not ask the
// delegate.
std::uint8_t fake_is_assignable(ClrHandle) {
    ++delegate_calls;
    return 1;
}
// Stores the value before raising, so the test can check which number a member handed over
// although the call fails.
std::int32_t fake_get_type(std::int32_t value, ClrHandle*) {
    ++delegate_calls;
    last_value = value;
    PyErr_SetString(PyExc_RuntimeError, "get_type reached .NET");
    return 0;
}
std::int32_t fake_as_uni_enum(std::int32_t value, ClrHandle*) {
    ++delegate_calls;
    last_value = value;
    PyErr_SetString(PyExc_RuntimeError, "as_uni_enum reached .NET");
    return 0;
}
EnumCastingDelegates fake_delegates() {
    EnumCastingDelegates delegates;
    delegates.type_of = fake_type_of;
    delegates.cast_to = fake_cast_to;
    delegates.cast_as = fake_cast_as;
    delegates.is_assignable = fake_is_assignable;
    delegates.get_type = fake_get_type;
    delegates.as_uni_enum = fake_as_uni_enum;
    return delegates;
}

// Has static storage because the slot is a template argument of EnumValueFunctions, which needs an
// object with a fixed address. build_enum fills it.
EnumClassSlot shade_slot;
// A named array is needed here: a string literal cannot be a template argument.
constexpr char kShadeName[] = "Shade";
using ShadeValues = EnumValueFunctions<shade_slot, kShadeName>;
// Joins the check, the delegates and the two slot-based functions for the casting methods. It
// takes fake_delegates itself and not its result.
const EnumCastingType kShadeCasting = {kShadeName, fake_check, fake_delegates, ShadeValues::wrap,
                                       ShadeValues::enum_class};
// The row of nulls ends the table; code that walks a PyMethodDef array has no other way to find
// its end.
PyMethodDef shade_methods[] = {VELMORA_ENUM_CASTING_METHODS(kShadeCasting),
                               {nullptr, nullptr, 0, nullptr}};
// The values cover zero, a negative number and both ends of the 32-bit range. They are not in
// ascending order, so a builder that sorted them would fail the order test.
const EnumMember kShadeMembers[] = {
    {"DARK", 0}, {"LIGHT", 1}, {"NEGATIVE", -1}, {"LOWEST", INT32_MIN}, {"HIGHEST", INT32_MAX}};
const EnumDescription kShade = {kShadeName, EnumKind::int_enum, kShadeMembers, &shade_slot,
                                shade_methods};

EnumClassSlot access_slot;
constexpr char kAccessName[] = "Access";
using AccessValues = EnumValueFunctions<access_slot, kAccessName>;
const EnumCastingType kAccessCasting = {kAccessName, fake_check, fake_delegates,
                                        AccessValues::wrap, AccessValues::enum_class};
PyMethodDef access_methods[] = {VELMORA_ENUM_CASTING_METHODS(kAccessCasting),
                                {nullptr, nullptr, 0, nullptr}};
// Each value is a single bit, so a combination such as READ | EXECUTE = 5 is distinct from every
// named member.
const EnumMember kAccessMembers[] = {{"READ", 1}, {"WRITE", 2}, {"EXECUTE", 4}};
const EnumDescription kAccess = {kAccessName, EnumKind::int_flag, kAccessMembers, &access_slot,
                                 access_methods};

// Repeats a member name to make the class factory fail. Its own slot keeps that failure away from
// the Shade and Access classes.
EnumClassSlot twice_slot;
const EnumMember kTwiceMembers[] = {{"SAME", 1}, {"SAME", 2}};
const EnumDescription kTwice = {"Twice", EnumKind::int_enum, kTwiceMembers, &twice_slot,
                                shade_methods};

// "Type: text" of the pending exception and of each cause; clears it.
std::string take_error() {
    PyObject *type, *value, *traceback;
    // Takes ownership of up to three references and clears the error indicator, so the Python
    // calls below run with nothing pending.
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr) return "";
    // The fetched value may still be null or a bare argument; only after normalising is it an
    // exception instance whose type and cause can be read.
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text;
    PyObject* current = value;
    // The loop releases each exception it leaves, so it needs a reference of its own besides the
    // one in value that is released at the end.
    Py_XINCREF(current);
    while (current != nullptr && current != Py_None) {
        PyObject* str = PyObject_Str(current);
        if (!text.empty()) text += " <- ";
        text += std::string(Py_TYPE(current)->tp_name) + ": " + (str ? PyUnicode_AsUTF8(str) : "?");
        Py_XDECREF(str);
        // The cause is fetched before the current exception is released, since the current one may
        // hold the last reference to it. An ImportError caused by a RuntimeError gives
        // "ImportError: ... <- RuntimeError: ...".
        PyObject* cause = PyException_GetCause(current);
        Py_DECREF(current);
        current = cause;
    }
    Py_XDECREF(current);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

class EnumBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        binding_failed = false;
        delegate_calls = 0;
        // Building again replaces the class left in the slot by the previous test, so no test may
        // keep a class pointer from an earlier one.
        PyObject* shade = build_enum(kShade, kModule);
        ASSERT_NE(shade, nullptr) << take_error();
        PyObject* access = build_enum(kAccess, kModule);
        ASSERT_NE(access, nullptr) << take_error();
        // The slots keep the classes: the builder's references are not needed.
        Py_DECREF(shade);
        Py_DECREF(access);
    }
    // A fatal assertion can leave a test before it unsets the variable; without this, the builds
    // in the next SetUp could be made to fail.
    void TearDown() override { unsetenv("VELMORA_TEST_FAIL_MODULE_STEP"); }

    // Reads the slots at the time of the call, so the code sees the classes of the latest build;
    // the references are only lent to run().
    std::string run_with_classes(const std::string& code) {
        return run(code, {{"Shade", shade_slot.cls}, {"Access", access_slot.cls}});
    }
};

// Calling the class with a value must give the identical member, not an equal one, and a number
// without a member, here 7, must raise ValueError.
TEST_F(EnumBuilderTest, MembersInDeclaredOrderAndCallingTheClass) {
    EXPECT_EQ(run_with_classes(
                  "import enum\n"
                  "assert issubclass(Shade, enum.IntEnum) and not issubclass(Shade, enum.IntFlag)\n"
                  "assert [(m.name, m.value) for m in Shade] == [('DARK', 0), ('LIGHT', 1),\n"
                  "    ('NEGATIVE', -1), ('LOWEST', -2**31), ('HIGHEST', 2**31 - 1)]\n"
                  "assert Shade(1) is Shade.LIGHT and Shade(-1) is Shade.NEGATIVE\n"
                  "assert Shade.LIGHT == 1 and isinstance(Shade.LIGHT, int)\n"
                  "try:\n"
                  "    Shade(7)\n"
                  "except ValueError:\n"
                  "    pass\n"
                  "else:\n"
                  "    raise AssertionError('7 made a member')\n"),
              "");
}

TEST_F(EnumBuilderTest, FlagMembersCombine) {
    EXPECT_EQ(run_with_classes("import enum\n"
                               "assert issubclass(Access, enum.IntFlag)\n"
                               "both = Access.READ | Access.WRITE\n"
                               "assert type(both) is Access and both == 3\n"
                               "assert Access.READ in both and Access.EXECUTE not in both\n"
                               "assert Access(7) == Access.READ | Access.WRITE | Access.EXECUTE\n"),
              "");
    std::int32_t value = 0;
    PyObject* read = PyObject_GetAttrString(access_slot.cls, "READ");
    PyObject* execute = PyObject_GetAttrString(access_slot.cls, "EXECUTE");
    // The combination is made while both operands are still held; it is a new reference, released
    // further down.
    PyObject* combined = PyNumber_Or(read, execute);
    Py_DECREF(read);
    Py_DECREF(execute);
    ASSERT_NE(combined, nullptr) << take_error();
    // READ | EXECUTE is 1 | 4 = 5, which no single member has. The converter must still accept it,
    // since it is an instance of Access, and returns 1 for success.
    EXPECT_EQ(AccessValues::from_py(combined, &value), 1);
    EXPECT_EQ(value, 5);
    Py_DECREF(combined);
    // The opposite direction: 6 is WRITE 2 plus EXECUTE 4, so wrap has to produce a combined flag
    // of the same class.
    PyObject* wrapped = AccessValues::wrap(6);
    ASSERT_NE(wrapped, nullptr) << take_error();
    EXPECT_EQ(run("assert w == Access.WRITE | Access.EXECUTE and type(w) is Access\n",
                  {{"w", wrapped}, {"Access", access_slot.cls}}),
              "");
    Py_DECREF(wrapped);
}

// Pickle stores a class as module and name and looks it up again, both when writing and when
// reading, so the classes must be reachable in sys.modules under their __module__. The parent
// "enumtest" is registered too, because importing a dotted name also resolves its first part. The
// finally clause removes both entries, so later tests do not find them.
TEST_F(EnumBuilderTest, ModuleNameInReprAndPickles) {
    EXPECT_EQ(run_with_classes(
                  "import pickle, sys, types\n"
                  "assert Shade.__module__ == 'enumtest.things'\n"
                  "assert Access.__module__ == 'enumtest.things'\n"
                  "assert Shade.__qualname__ == 'Shade'\n"
                  "assert repr(Shade.LIGHT) == '<Shade.LIGHT: 1>', repr(Shade.LIGHT)\n"
                  "module = types.ModuleType('enumtest.things')\n"
                  "module.Shade, module.Access = Shade, Access\n"
                  "sys.modules['enumtest'] = types.ModuleType('enumtest')\n"
                  "sys.modules['enumtest.things'] = module\n"
                  "try:\n"
                  "    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):\n"
                  "        for value in (Shade.LIGHT, Shade.LOWEST, Access.READ | Access.EXECUTE):\n"
                  "            data = pickle.dumps(value, protocol)\n"
                  "            assert b'enumtest.things' in data, (protocol, data)\n"
                  "            back = pickle.loads(data)\n"
                  "            assert back == value and type(back) is type(value), (protocol, back)\n"
                  "        assert pickle.loads(pickle.dumps(Shade, protocol)) is Shade\n"
                  "finally:\n"
                  "    del sys.modules['enumtest.things'], sys.modules['enumtest']\n"),
              "");
}

TEST_F(EnumBuilderTest, ConverterTakesMembersOnly) {
    PyObject* light = PyObject_GetAttrString(shade_slot.cls, "LIGHT");
    PyObject* lowest = PyObject_GetAttrString(shade_slot.cls, "LOWEST");
    PyObject* highest = PyObject_GetAttrString(shade_slot.cls, "HIGHEST");
    // 99 is no member's value, so each later comparison shows that the converter wrote the result.
    std::int32_t value = 99;
    EXPECT_EQ(ShadeValues::from_py(light, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(ShadeValues::from_py(lowest, &value), 1);
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_EQ(ShadeValues::from_py(highest, &value), 1);
    EXPECT_EQ(value, INT32_MAX);
    Py_DECREF(light);
    Py_DECREF(lowest);
    Py_DECREF(highest);

    PyObject* one = PyLong_FromLong(1);
    PyObject* read = PyObject_GetAttrString(access_slot.cls, "READ");
    PyObject* text = PyUnicode_FromString("LIGHT");
    // The plain 1, True and Access.READ all equal Shade.LIGHT as numbers, yet they are refused:
    // the class of the object decides, not its value.
    const struct {
        PyObject* object;
        const char* error;
    } refused[] = {
        {one, "TypeError: can't build Shade value from 'int'"},
        {Py_True, "TypeError: can't build Shade value from 'bool'"},
        {Py_None, "TypeError: can't build Shade value from 'NoneType'"},
        {read, "TypeError: can't build Shade value from 'Access'"},
        {text, "TypeError: can't build Shade value from 'str'"},
    };
    for (const auto& c : refused) {
        value = 99;
        EXPECT_EQ(ShadeValues::from_py(c.object, &value), 0);
        // Taking the error also clears it, so the next round starts with nothing pending.
        EXPECT_EQ(take_error(), c.error);
        // A refused object leaves the output as it was.
        EXPECT_EQ(value, 99);
    }
    Py_DECREF(one);
    Py_DECREF(read);
    Py_DECREF(text);
}

TEST_F(EnumBuilderTest, WrapGivesTheMemberOrTheEnumValueError) {
    PyObject* member = ShadeValues::wrap(-1);
    PyObject* expected = PyObject_GetAttrString(shade_slot.cls, "NEGATIVE");
    // Compares pointers: wrap must return the existing member itself, as a new reference.
    EXPECT_EQ(member, expected);
    // The null-tolerant release is needed because EXPECT_EQ lets the test go on after wrap has
    // returned null.
    Py_XDECREF(member);
    Py_XDECREF(expected);
    member = ShadeValues::wrap(INT32_MIN);
    expected = PyObject_GetAttrString(shade_slot.cls, "LOWEST");
    EXPECT_EQ(member, expected);
    Py_XDECREF(member);
    Py_XDECREF(expected);
    // No member has the value 5, so the enumeration's own ValueError reaches the caller.
    EXPECT_EQ(ShadeValues::wrap(5), nullptr);
    EXPECT_EQ(take_error(), "ValueError: 5 is not a valid Shade");
}

TEST_F(EnumBuilderTest, UnbuiltSlotIsAnErrorNotACrash) {
    // A local slot that no build has filled.
    EnumClassSlot empty;
    std::int32_t value = 3;
    // None would be refused for its type as well; the SystemError shows that the missing class is
    // reported first.
    EXPECT_EQ(enum_from_py(empty, "Nothing", Py_None, &value), 0);
    EXPECT_EQ(take_error(), "SystemError: the enumeration Nothing is not built");
    EXPECT_EQ(enum_wrap(empty, "Nothing", 0), nullptr);
    EXPECT_EQ(take_error(), "SystemError: the enumeration Nothing is not built");
}

TEST_F(EnumBuilderTest, SlotHoldsItsOwnReference) {
    // SetUp dropped the builder's reference: the slot alone keeps the class
    // (the members refer to their class too, so count the slot's share by
    // replacing it).
    PyObject* cls = shade_slot.cls;
    // This reference keeps the old class alive when the slot lets go, so its count can be read
    // afterwards. It also guarantees that the new class has another address.
    Py_INCREF(cls);
    const Py_ssize_t with_slot = Py_REFCNT(cls);
    PyObject* rebuilt = build_enum(kShade, kModule);
    ASSERT_NE(rebuilt, nullptr) << take_error();
    EXPECT_NE(rebuilt, cls);
    EXPECT_EQ(shade_slot.cls, rebuilt);
    // Exactly one reference is gone, the slot's own. A count that stayed the same would mean the
    // replaced class leaks.
    EXPECT_EQ(Py_REFCNT(cls), with_slot - 1);
    Py_DECREF(rebuilt);
    Py_DECREF(cls);
}

// The comprehension walks vars(Shade) in dictionary order, so the assertion fixes the order in
// which the entries are placed as well as their presence. The marker is read from the dictionary
// and as an attribute; both must give Ellipsis itself, not an enumeration member made from it.
TEST_F(EnumBuilderTest, CastingMembersInTheClassDictionary) {
    EXPECT_EQ(run_with_classes(
                  "keys = [k for k in vars(Shade) if k in ('_velmora_clr_castable_obj', '_type_of',\n"
                  "    '_cast_to', '_cast_from', '_reinterpret_obj', '_as_uni_enum', '_cast_as',\n"
                  "    '_is_assignable', 'get_type')]\n"
                  "assert keys == ['_velmora_clr_castable_obj', '_type_of', '_cast_to', '_cast_from',\n"
                  "    '_reinterpret_obj', '_as_uni_enum', '_cast_as', '_is_assignable', 'get_type'], keys\n"
                  "assert Shade.__dict__['_velmora_clr_castable_obj'] is Ellipsis\n"
                  "assert Shade._velmora_clr_castable_obj is Ellipsis\n"
                  "assert '_velmora_clr_host' not in vars(Shade)\n"
                  "assert '_additional_interfaces' not in vars(Shade)\n"),
              "");
}

// Each fallible member is tried on the class and on an instance; get_type and _as_uni_enum only on
// an instance, whose value they pass on. _cast_from is the exception: with the check failing it
// still returns status 0 and None without raising.
TEST_F(EnumBuilderTest, CastingMembersRunTheCheckFirst) {
    binding_failed = true;
    EXPECT_EQ(run_with_classes(
                  "def fails(f, *args):\n"
                  "    try:\n"
                  "        f(*args)\n"
                  "    except TypeError as e:\n"
                  "        assert str(e) == 'fake binding of Shade failed', str(e)\n"
                  "    else:\n"
                  "        raise AssertionError(f)\n"
                  "for owner in (Shade, Shade.LIGHT):\n"
                  "    fails(owner._type_of)\n"
                  "    fails(owner._cast_to, None)\n"
                  "    fails(owner._cast_as, None)\n"
                  "    fails(owner._is_assignable, None)\n"
                  "    fails(owner._reinterpret_obj, None)\n"
                  "fails(Shade.LIGHT.get_type)\n"
                  "fails(Shade.LIGHT._as_uni_enum)\n"
                  "result = Shade.DARK._cast_from(Shade.LIGHT)\n"
                  "assert (result.status, result.value) == (0, None), result\n"),
              "");
    EXPECT_EQ(delegate_calls, 0);
}

// Only _cast_to hands None to its delegate. A plain object() in _cast_to, and None in _cast_as or
// _is_assignable, are answered with status 0 or False on the Python side.
TEST_F(EnumBuilderTest, CastingMembersReachTheirDelegates) {
    last_operand = {-7, 77};
    EXPECT_EQ(run_with_classes(
                  "r = Shade._cast_to(None)\n"
                  "assert (r.status, r.value) == (5, Shade.LIGHT) and type(r.value) is Shade, r\n"
                  "r = Shade.DARK._cast_to(object())\n"
                  "assert (r.status, r.value) == (0, None), r\n"
                  "r = Shade._cast_as(None)\n"
                  "assert (r.status, r.value) == (0, None), r\n"
                  "assert Shade._is_assignable(None) is False\n"
                  "assert Shade._is_assignable(5) is False\n"
                  "try:\n"
                  "    Shade._reinterpret_obj(5)\n"
                  "except TypeError as e:\n"
                  "    assert str(e) == '_reinterpret_obj() expects a .Net Object argument, got a int object', str(e)\n"
                  "else:\n"
                  "    raise AssertionError('reinterpreted an int')\n"),
              "");
    EXPECT_EQ(delegate_calls, 1);  // only the first _cast_to asked
    // None crosses as an operand of kind 0 and value 0.
    EXPECT_EQ(last_operand.kind, 0);
    EXPECT_EQ(last_operand.value, 0u);
    // The members hand their own value; the delegates' errors come through.
    for (const char* call : {"Shade.NEGATIVE.get_type()", "Shade.NEGATIVE._as_uni_enum()"}) {
        SCOPED_TRACE(call);
        // Seeded again in each round, so the second call cannot pass on the -1 left by the first.
        last_value = 1234;
        const std::string failure = run_with_classes(std::string("") + call + "\n");
        EXPECT_NE(failure.find("RuntimeError:"), std::string::npos) << failure;
        // NEGATIVE has the value -1, so the sign must survive the way to the delegate.
        EXPECT_EQ(last_value, -1);
    }
    const std::string failure = run_with_classes("Shade.HIGHEST._type_of()\n");
    EXPECT_NE(failure.find("RuntimeError: type_of reached .NET"), std::string::npos) << failure;
}

TEST_F(EnumBuilderTest, FailuresClearTheSlotAndReleaseTheClass) {
    // A setting reads as module, step number and an optional suffix: "@get_type" moves the failure
    // to that member, where the plain step -1020 fails at _type_of, and ":noexc" fails without an
    // exception, so the ImportError has no cause behind it.
    const struct {
        const char* setting;
        const char* error;
    } cases[] = {
        {"enumtest.things:-1021",
         "ImportError: Type initialization internal error (-1021) <Shade> <- RuntimeError: injected "
         "failure of module initialisation step (-1021)"},
        {"enumtest.things:-1021:noexc", "ImportError: Type initialization internal error (-1021) <Shade>"},
        {"enumtest.things:-1020",
         "ImportError: Type initialization internal error (-1020) <Shade,_type_of> <- RuntimeError: "
         "injected failure of module initialisation step (-1020)"},
        {"enumtest.things:-1020@get_type",
         "ImportError: Type initialization internal error (-1020) <Shade,get_type> <- RuntimeError: "
         "injected failure of module initialisation step (-1020)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("VELMORA_TEST_FAIL_MODULE_STEP", c.setting, 1);
        // Watches the class now in the slot without keeping it alive.
        PyObject* weak = PyWeakref_NewRef(shade_slot.cls, nullptr);
        ASSERT_NE(weak, nullptr);
        EXPECT_EQ(build_enum(kShade, kModule), nullptr);
        EXPECT_EQ(take_error(), c.error);
        // The slot must not go on offering the old class after a failed rebuild.
        EXPECT_EQ(shade_slot.cls, nullptr);
        // Neither the class that was being built nor the one the slot held
        // before is kept by anything of ours.
        PyObject* gc = PyImport_ImportModule("gc");
        // A class is part of reference cycles, for example through its own __mro__, so dropping
        // the last outside reference does not free it; a collection does.
        PyObject* collected = PyObject_CallMethod(gc, "collect", nullptr);
        Py_XDECREF(collected);
        Py_XDECREF(gc);
        EXPECT_EQ(PyWeakref_GetObject(weak), Py_None);
        Py_DECREF(weak);
        unsetenv("VELMORA_TEST_FAIL_MODULE_STEP");
        // The next case takes a weak reference to the class in the slot, so the slot has to be
        // filled again, which works only with the variable unset.
        PyObject* shade = build_enum(kShade, kModule);
        ASSERT_NE(shade, nullptr) << take_error();
        Py_DECREF(shade);
    }
}

TEST_F(EnumBuilderTest, FactoryErrorPassesThrough) {
    EXPECT_EQ(build_enum(kTwice, kModule), nullptr);
    const std::string error = take_error();
    // Finding the text at position 0 means that the factory's TypeError comes first and is not
    // wrapped in an ImportError as the injected failures are.
    EXPECT_EQ(error.rfind("TypeError: ", 0), 0u) << error;
    // Only the member's name is looked for, because the rest of the wording belongs to Python's
    // enum module.
    EXPECT_NE(error.find("SAME"), std::string::npos) << error;
    EXPECT_EQ(twice_slot.cls, nullptr);
}

}  // namespace
