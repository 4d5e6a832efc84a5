// The element conversions of the generic collections with classes entered
// (wrapper types of the test's own) and pending, the item callback entries
// of entered classes, and the IEnumerable and list argument converters.
//
// The generic tables the converters ask are made to fail at a known
// delegate before their first use, so the texts do not depend on which
// generic tables the stand-in has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embedded_python.h"
#include "generic/enumerable/converters.h"
#include "generic/enumerable/elements.h"
#include "generic/enumerable/generic_types.h"
#include "generic/enumerable/item_callbacks.h"
#include "generic/enumerable/list_converters.h"
#include "generic/list/list_converters.h"
#include "generic/readonly/readonly_converters.h"
#include "runtime/type_marks.h"
#include "runtime/wrapper.h"

using namespace velmora;
using namespace velmora::generic;

namespace {

// The type is returned by value and is not ready yet. The slots are filled here because
// PyType_Ready, run later in SetUpTestSuite, builds the Python-level methods such as __eq__ and
// __hash__ from the slots it finds.
PyTypeObject make_type(const char* name, bool value_type) {
    PyTypeObject type = runtime_test::wrapper_type(name, value_type);
    // Hash and comparison are chosen by the same flag, so that equality and hashing follow one
    // rule for a type. CPython inherits the two slots together and only when both are null, so
    // setting just one would leave the other empty.
    type.tp_hash = value_type ? struct_wrapper_hash : class_wrapper_hash;
    type.tp_richcompare = value_type ? struct_wrapper_richcompare : class_wrapper_richcompare;
    type.tp_init = no_constructor_init;
    type.tp_new = runtime_test::wrapper_new;
    return type;
}

// The addresses of these globals are the identity of the types: the registration and the
// converters below compare against &AxisType and &CoordinateType. They are built during static
// initialisation, so no instance may be made before the suite setup has readied them.
PyTypeObject AxisType = make_type("itemtest.Axis", false);
PyTypeObject CoordinateType = make_type("itemtest.Coordinate", true);
// A struct listing _IterableWrapper_62BB5C86.
PyTypeObject IterablePairType = make_type("itemtest.IterablePair", true);
// A reference wrapper listing nothing.
PyTypeObject ForeignType = make_type("itemtest.Foreign", false);

// The entered converters: instances of the type, None for the class.
int axis_from_py(PyObject* object, void* out) {
    // None maps to handle 0, the null reference, which a class may take. The return values follow
    // the protocol of CPython's "O&" converters: 1 for success, 0 with a Python error set.
    if (object == Py_None) {
        *static_cast<ClrHandle*>(out) = 0;
        return 1;
    }
    // The test is on the exact type, so an instance of a subclass is refused too. On success the
    // caller gets the handle number and no Python reference is taken, so the object has to stay
    // alive while the handle is in use.
    if (Py_TYPE(object) != &AxisType) {
        PyErr_Format(PyExc_TypeError, "can't build Axis value from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    *static_cast<ClrHandle*>(out) = wrapper_handle(object);
    return 1;
}

// There is no None branch, since a struct has no null: None falls into the TypeError with the name
// 'NoneType'. The output is a HandleArg with a kind and a value, not the bare ClrHandle of
// axis_from_py, so the caller must pass storage of the matching form behind the void pointer.
int coordinate_from_py(PyObject* object, void* out) {
    if (Py_TYPE(object) != &CoordinateType) {
        PyErr_Format(PyExc_TypeError, "can't build Coordinate value from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    *static_cast<HandleArg*>(out) = HandleArg{kValueWrapper, static_cast<std::intptr_t>(wrapper_handle(object))};
    return 1;
}

// The function is looked up by name and cast, so the compiler cannot check the signature written
// here. It has to agree by hand with the function behind the symbol.
void define_type(const char* name, int value_type) {
    reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
        runtime_test::standin_symbol("standin_define_type"))(name, nullptr, nullptr, value_type);
}

// The callback in the cell of table entry `index`, as .NET reads it.
template <class Fn>
Fn entry(int index) {
    // The table holds the addresses of cells and a cell holds the function pointer, hence one cast
    // and one dereference. Nothing checks that Fn fits the index, so a wrong pair calls a function
    // with the wrong signature.
    return *static_cast<const Fn*>(get_item_callback_table()[index]);
}

// Positions in the callback table, to be used with the matching signature in entry(). They depend
// on the order of the table, so a change to that order has to be followed here.
constexpr int kListCoordinate = 0, kIterCoordinate = 1, kAppendAxis = 21, kContainsAxis = 47;

// A new object of a generic type without its tp_new (whose status check
// the tables failed here), holding `handle`.
PyObject* generic_object(std::uint16_t kind, int code, ClrHandle handle) {
    // tp_alloc gives a zeroed instance with one reference, and the handle is put in directly. From
    // then on the object answers for the handle: the Py_DECREF of the test has to give it back, or
    // the count in TearDown is off.
    PyTypeObject* type = generic_type(kind, code);
    PyObject* object = type->tp_alloc(type, 0);
    set_wrapper_handle(object, handle);
    return object;
}

// Gives "Type: text", or an empty string when no error was pending. Tests also stream it after an
// assertion, where gtest evaluates it only if the assertion fails.
std::string error_text() {
    std::string text;
    std::string type = runtime_test::take_error(&text);
    return type.empty() ? "" : type + ": " + text;
}

// This is a plain substring search, so a caller looking for one handle includes the closing
// bracket: "FreeInstance(12" would also match a call for handle 123. The bare name
// "btp_IsAssignable" is used for the opposite purpose, to rule out the call on whatever table.
bool journaled(const std::string& call) { return runtime_test::journal().find(call) != std::string::npos; }

// A Python object made by `code`, which appends it to `out`.
PyObject* python_object(const std::string& code) {
    // The snippet sees this list under the name `out`, and run() reports success as an empty
    // string. A snippet that fails or appends nothing yields None, after the expectation has
    // recorded the failure text.
    PyObject* out = PyList_New(0);
    std::string failure = runtime_test::run(code, {{"out", out}});
    EXPECT_EQ(failure, "");
    PyObject* object = PyList_GET_SIZE(out) > 0 ? PyList_GET_ITEM(out, 0) : Py_None;
    // The item is borrowed from the list, which may hold the last reference to it. Taking a
    // reference has to come before the list is released, or the returned pointer could dangle.
    Py_INCREF(object);
    Py_DECREF(out);
    return object;
}

// Types, registrations and bound tables outlast a single test, while the journal and the handle
// count start afresh for each one. A test that wants a failing table either uses one failed in the
// suite setup or sets its rule before that table is first used.
class GenericElementsTest : public ::testing::Test {
protected:
    // gtest runs this once per suite, and the fixture derived from this class forms a second suite
    // that inherits it. The steps therefore have to succeed again when types are already ready,
    // classes already entered and tables already bound.
    static void SetUpTestSuite() {
        for (PyTypeObject* type : {&AxisType, &CoordinateType, &IterablePairType, &ForeignType}) {
            ASSERT_EQ(PyType_Ready(type), 0);
        }
        ASSERT_TRUE(mark_class_type(&AxisType));
        ASSERT_TRUE(mark_struct_type(&CoordinateType));
        // Listing the iterable type is what lets this struct pass the converter's type check with
        // no question to .NET. ForeignType gets no such set, so its instances take the path
        // through the table.
        ASSERT_EQ(set_interface_sets(&IterablePairType, {iterable_type<k62BB5C86>()}), 0);
        ASSERT_TRUE(mark_struct_type(&IterablePairType));
        ASSERT_TRUE(mark_class_type(&ForeignType));
        define_type("ItemTest.Value", 1);
        // The two codes cover both output forms: a class whose converter writes a ClrHandle, and a
        // struct whose converter writes a HandleArg. The callback entries used further down reach
        // these converters and types through this registration.
        ASSERT_TRUE(register_generic_element("5AAC0041", &AxisType, axis_from_py));
        ASSERT_TRUE(register_generic_element("62BB5C86", &CoordinateType, coordinate_from_py));
        // Each table fails at a known delegate, bound here once for good.
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiEnumerable_0FAA222E", "btp_IsAssignable", true);
        // The delegate differs between tables of the same code, GetEnumerator here and SqLength
        // for the list. A test can thus tell from the error text which of the two tables was
        // consulted.
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiEnumerable_62BB5C86", "GetEnumerator", true);
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiList_62BB5C86", "SqLength", true);
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiCntReadOnlyList_62BB5C86", "SqGetItem", true);
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiCntReadOnlyList_10D4F22B", "SqGetItem", true);
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiCntReadOnlyCollection_E66332DD", "SqLength", true);
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiArray_62BB5C86", "SqLength", true);
        runtime_test::set_missing("Velmora.Plexor.Generic.SiApiArray_CBE911FC", "btp_IsAssignable", true);
        // These calls are made for their effect: the first use binds the table and records its
        // failure. They have to stand after the rules above and before the reset below, otherwise
        // the tables would bind without the intended failure.
        enumerable_api<k0FAA222E>();
        enumerable_api<k62BB5C86>();
        list_api<k62BB5C86>();
        readonly_list_api<k62BB5C86>();
        readonly_list_api<k10D4F22B>();
        readonly_collection_api<kE66332DD>();
        array_api<k62BB5C86>();
        array_api<kCBE911FC>();
        // Dropping the rules leaves the recorded failures in place, as the tables are already
        // bound. Tables bound later by a test start without these rules.
        runtime_test::reset_rules();
    }

    void SetUp() override {
        runtime_test::journal_clear();
        // The count is a baseline to compare with, not expected to be zero, so handles held across
        // tests do not disturb the result.
        live_at_start_ = runtime_test::live_handles();
    }
    void TearDown() override {
        // An error left behind by a test that stopped early would leak into the next one, so it is
        // cleared first. The comparison then works in both directions: a higher count means a
        // handle was not released, a lower one that too many were.
        PyErr_Clear();
        EXPECT_EQ(runtime_test::live_handles(), live_at_start_) << "a handle was lost or kept";
    }

    std::int64_t live_at_start_ = 0;
};

// ---------------------------------------------------------------------------
// Registration.

TEST_F(GenericElementsTest, OnlyClassCodesOfTheCatalogueAreEntered) {
    // The converter is compared as well as the type, since an entry is usable for elements in both
    // directions only when the two belong together.
    EXPECT_EQ(element_class(k5AAC0041).type, &AxisType);
    EXPECT_EQ(element_class(k5AAC0041).from_py, &axis_from_py);
    EXPECT_FALSE(register_generic_element("A4A29720", &AxisType, axis_from_py));  // int32
    EXPECT_FALSE(register_generic_element("9DFEBCC6", &AxisType, axis_from_py));  // nested list
    // A code has to match exactly: lower case is refused here, and the next line shows that a
    // valid code followed by one more character is refused as well.
    EXPECT_FALSE(register_generic_element("5aac0041", &AxisType, axis_from_py));
    EXPECT_FALSE(register_generic_element("5AAC00411", &AxisType, axis_from_py));
    EXPECT_FALSE(register_generic_element(nullptr, &AxisType, axis_from_py));
    // The refused registration of this code above must have left its entry empty, not half filled
    // with AxisType.
    EXPECT_EQ(element_class(kA4A29720).type, nullptr);
    // The lookup is expected to give an empty entry for codes on both sides of the range, -1 and
    // kCodeCount, instead of reading outside its table.
    EXPECT_EQ(element_class(-1).type, nullptr);
    EXPECT_EQ(element_class(kCodeCount).from_py, nullptr);
}

// ---------------------------------------------------------------------------
// Elements out of .NET.

TEST_F(GenericElementsTest, EnteredValueTypeElementIsAWrapperOwningTheHandle) {
    ElementSlot slot{};
    // The slot brings a live handle whose ownership passes to the wrapper. There is no explicit
    // release in the test: Py_DECREF on the element has to do it, and TearDown's count shows
    // whether it did.
    slot.handle = runtime_test::new_object("ItemTest.Value");
    PyObject* element = element_to_py<k62BB5C86>(slot);
    ASSERT_NE(element, nullptr) << error_text();
    EXPECT_EQ(Py_TYPE(element), &CoordinateType);
    // The same handle number is expected, which shows that the wrapper took over the handle from
    // the slot and did not make a second one.
    EXPECT_EQ(wrapper_handle(element), slot.handle);
    Py_DECREF(element);
    // A zeroed slot is a null element. It becomes None even though the entered class is a struct,
    // so no wrapper around handle 0 comes into being.
    ElementSlot null_slot{};
    element = element_to_py<k62BB5C86>(null_slot);
    EXPECT_EQ(element, Py_None);
    Py_XDECREF(element);
}

TEST_F(GenericElementsTest, PendingClassElementsAreNoneOrNotImplementedWithTheHandleReleased) {
    // Each converter is an instance of a template with its code fixed at compile time, so the
    // cases hold function pointers to let one loop body run them.
    struct Case {
        PyObject* (*to_py)(ElementSlot&);
        const char* type;
        const char* text;
    };
    const Case cases[] = {
        {&element_to_py<kC5531421>, "ItemTest.Value", "the Size class is not available yet"},
        {&element_to_py<kB2A0BAD5>, "System.Object", "the KmlRegionInfo class is not available yet"},
        {&element_to_py<k2BFA05AC>, "System.Object", "the ILineString class is not available yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The null case runs first: with no handle to wrap, None is returned without an error,
        // although the class itself is still pending.
        ElementSlot null_slot{};
        PyObject* none = c.to_py(null_slot);
        EXPECT_EQ(none, Py_None);
        Py_XDECREF(none);
        const ClrHandle handle = runtime_test::new_object(c.type);
        ElementSlot slot{};
        slot.pair = HandleTokenPair{handle, 0};  // the handle comes first in every form
        // The journal is emptied after the object was made, so the release found below must come
        // from the conversion.
        runtime_test::journal_clear();
        // With no class to wrap the element, nothing can take over the handle. The conversion
        // therefore has to release it itself before it returns null with the error set.
        EXPECT_EQ(c.to_py(slot), nullptr);
        EXPECT_EQ(error_text(), std::string("NotImplementedError: ") + c.text);
        // Both bindings of the release are ExchangeHost's FreeInstance.
        EXPECT_TRUE(journaled("FreeInstance(" + std::to_string(handle) + ")")) << runtime_test::journal();
    }
}

TEST_F(GenericElementsTest, NestedListElementGoesThroughItsListTypeWhoseFailureReleasesTheHandle) {
    ElementSlot slot{};
    // An element of this code arrives as a record with the handle in the middle field, not as a
    // bare handle. No journal entry is checked in this test: the release after the failure is
    // verified by the count in TearDown.
    slot.record = ResultRecord{0, runtime_test::new_object("System.Object"), 0};
    EXPECT_EQ(element_to_py<k9DFEBCC6>(slot), nullptr);
    const std::string text = error_text();
    // The list type's own table fails first (at SqLength here): its text,
    // not chained, although the Enumerable table failed too.
    EXPECT_NE(text.find("TypeError"), std::string::npos) << text;
    EXPECT_NE(text.find("SiApiList_62BB5C86"), std::string::npos) << text;
    // The fragment belongs to the chained form of the message, so its absence shows that the text
    // is the list table's own.
    EXPECT_EQ(text.find("refereced"), std::string::npos) << text;
    // A zeroed record is a null list and gives None. Another nested code is used here, so the
    // result does not depend on the failure provoked above.
    ElementSlot null_slot{};
    PyObject* none = element_to_py<k6A7336E5>(null_slot);
    EXPECT_EQ(none, Py_None);
    Py_XDECREF(none);
}

TEST_F(GenericElementsTest, ReleasingASlotKeepsThePendingError) {
    // The error is set before the releases because cleanup often runs while a conversion is
    // already failing. Releasing may run other code that touches the error state, and the original
    // cause must still be the one reported afterwards.
    PyErr_SetString(PyExc_ValueError, "kept");
    ElementSlot slot{};
    slot.handle = runtime_test::new_object("System.Object");
    release_element_slot(kB2A0BAD5, slot);
    ElementSlot text_slot{};
    // This slot form owns a Python reference where the other two own a .NET handle. The code
    // passed to release_element_slot decides which member is read, so code and filled member must
    // agree.
    text_slot.object = PyUnicode_FromString("released");
    release_element_slot(kCBE911FC, text_slot);
    ElementSlot record_slot{};
    record_slot.record = ResultRecord{0, runtime_test::new_object("System.Object"), 0};
    release_element_slot(k9DFEBCC6, record_slot);
    EXPECT_EQ(error_text(), "ValueError: kept");
}

// ---------------------------------------------------------------------------
// Elements into .NET.

TEST_F(GenericElementsTest, PendingConvertersTakeNoneWhereTheClassWould) {
    // The storage starts with values no conversion of None would give, so the zeros checked below
    // prove that the converter wrote its output and did not merely return 1.
    ClrHandle handle = 99;
    EXPECT_EQ(element_from_py<kB2A0BAD5>(Py_None, &handle), 1);
    EXPECT_EQ(handle, 0);
    // This converter writes a HandleArg where the one before wrote a bare ClrHandle, hence the
    // different storage. Both the kind and the value have to be overwritten, 7 and 99 each
    // becoming 0.
    HandleArg argument{7, 99};
    EXPECT_EQ(element_from_py<k2BFA05AC>(Py_None, &argument), 1);
    EXPECT_EQ(argument.kind, 0);
    EXPECT_EQ(argument.value, 0);
    // None is refused for this code, as coordinate_from_py does for a struct. The refusal is an
    // ordinary TypeError and does not mention that the class is pending.
    EXPECT_EQ(element_from_py<kC5531421>(Py_None, &argument), 0);
    EXPECT_EQ(error_text(), "TypeError: can't build Size value from 'NoneType'");
    PyObject* number = PyLong_FromLong(3);
    EXPECT_EQ(element_from_py<k2BFA05AC>(number, &argument), 0);
    EXPECT_EQ(error_text(), "TypeError: can't build ILineString value from 'int'");
    Py_DECREF(number);
}

TEST_F(GenericElementsTest, ListReaderLendsAnEnteredValueAndTheIteratorHandsItOver) {
    PyObject* coordinate = runtime_test::new_wrapper(&CoordinateType, runtime_test::new_object("ItemTest.Value"));
    PyObject* items = PyList_New(0);
    PyList_Append(items, coordinate);
    // The count is taken after the append, so it already includes the list's reference. The checks
    // below compare with it and need no assumption about the absolute number.
    const Py_ssize_t held = Py_REFCNT(coordinate);

    HandleArg argument{-1, -1};
    // The reader fills the argument from the item at index 0 and takes no reference of its own.
    // The handle is lent: it holds as long as the list keeps the wrapper alive.
    EXPECT_EQ(entry<ListItemReaderFn>(kListCoordinate)(items, 0, &argument), 0) << error_text();
    EXPECT_EQ(argument.kind, kValueWrapper);
    EXPECT_EQ(argument.value, wrapper_handle(coordinate));
    EXPECT_EQ(Py_REFCNT(coordinate), held);

    PyObject* iterator = PyObject_GetIter(items);
    PyObjectRef item = nullptr;
    argument = HandleArg{-1, -1};
    // An iterator may produce an item that nobody else holds, so the step hands the item over with
    // a reference along with its argument. That is the one extra reference counted below, and the
    // caller has to release it.
    EXPECT_EQ(entry<velmora::IteratorStepFn>(kIterCoordinate)(iterator, &item, &argument), 0) << error_text();
    EXPECT_EQ(item, coordinate);
    EXPECT_EQ(argument.value, wrapper_handle(coordinate));
    EXPECT_EQ(Py_REFCNT(coordinate), held + 1);
    Py_XDECREF(static_cast<PyObject*>(item));
    // The results are 0 for an item and 1 for the end. At the end the item is reset to null, so
    // the old pointer cannot be released twice, and no StopIteration is left pending.
    EXPECT_EQ(entry<velmora::IteratorStepFn>(kIterCoordinate)(iterator, &item, &argument), 1);
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(PyErr_Occurred());
    Py_DECREF(iterator);
    Py_DECREF(items);
    Py_DECREF(coordinate);
}

TEST_F(GenericElementsTest, AppendWrapsTheHandleWithTheEnteredClass) {
    PyObject* items = PyList_New(0);
    const ClrHandle handle = runtime_test::new_object("System.Object");
    EXPECT_EQ(entry<AppendEntryFn>(kAppendAxis)(items, handle), 0) << error_text();
    // Handle 0 is appended as None and not skipped, so the Python list keeps the length and the
    // positions of the .NET side: two calls, two items.
    EXPECT_EQ(entry<AppendEntryFn>(kAppendAxis)(items, 0), 0);
    ASSERT_EQ(PyList_GET_SIZE(items), 2);
    EXPECT_EQ(Py_TYPE(PyList_GET_ITEM(items, 0)), &AxisType);
    EXPECT_EQ(wrapper_handle(PyList_GET_ITEM(items, 0)), handle);
    EXPECT_EQ(PyList_GET_ITEM(items, 1), Py_None);
    Py_DECREF(items);  // the wrapper releases the handle
}

TEST_F(GenericElementsTest, ContainsComparesItemsWithATemporaryWrapperItReleases) {
    PyObject* seen = PyList_New(0);
    PyObject* items = PyList_New(0);
    // Equal records the type name of what it is compared with and then claims equality. For [1,
    // Equal(), Equal()] the 1 does not match, the first Equal adds 'Axis' and answers True, and
    // the search ends, so exactly one name is recorded.
    ASSERT_EQ(runtime_test::run("class Equal(object):\n"
                                "    def __eq__(self, other, seen=seen):\n"
                                "        seen.append(type(other).__name__)\n"
                                "        return True\n"
                                "items.extend([1, Equal(), Equal()])\n",
                                {{"seen", seen}, {"items", items}}),
              "");
    const ClrHandle handle = runtime_test::new_object("System.Object");
    runtime_test::journal_clear();
    // The entry takes the handle over: it wraps it for the comparisons, and letting go of that
    // wrapper releases it. The result 1 stands for found and 0, as for the empty list below, for
    // not found.
    EXPECT_EQ(entry<ContainsEntryFn>(kContainsAxis)(items, handle), 1) << error_text();
    PyObject* names = PyObject_Str(seen);
    EXPECT_STREQ(PyUnicode_AsUTF8(names), "['Axis']");  // the first Equal only
    Py_DECREF(names);
    EXPECT_TRUE(journaled("FreeInstance(" + std::to_string(handle) + ")")) << runtime_test::journal();
    PyObject* empty = PyList_New(0);
    // With no item to compare, the handle passed in still has to be released. The test keeps no
    // copy of its number, so a loss would show in TearDown's count.
    EXPECT_EQ(entry<ContainsEntryFn>(kContainsAxis)(empty, runtime_test::new_object("System.Object")), 0);
    Py_DECREF(empty);
    Py_DECREF(items);
    Py_DECREF(seen);
}

// ---------------------------------------------------------------------------
// The IEnumerable converters over a table of the test's own.

struct FakeTable {
    // The state is static because the converters take check and api as plain function pointers,
    // which cannot carry an object. It therefore survives from test to test and has to be put back
    // by reset().
    static inline EnumerableTable table;
    static inline int checks = 0;
    static inline bool check_fails = false;
    static inline std::vector<HandleArg> asked;
    static inline std::int32_t answer = 0;
    static inline bool raises = false;

    static void reset() {
        // Clearing the table leaves btp_IsAssignable as its one usable delegate. The other members
        // are null, so a converter that called another delegate would not go unnoticed.
        table = EnumerableTable{};
        table.btp_IsAssignable = &is_assignable;
        checks = 0;
        check_fails = false;
        asked.clear();
        answer = 0;
        raises = false;
    }
    // True means failed, the reverse of a usual success flag, and an error is set in that case.
    // Calls are counted in both cases, so a test can also prove that the status was not consulted.
    static bool check() {
        ++checks;
        if (check_fails) PyErr_SetString(PyExc_TypeError, "the table failed");
        return check_fails;
    }
    static const EnumerableTable& api() { return table; }
    static std::int32_t is_assignable(const HandleArg* operand) {
        // The operand is copied because the pointer belongs to the caller, and it is recorded
        // before the error is raised. A call that raises is therefore still counted in `asked`.
        asked.push_back(*operand);
        // As with an exception from .NET, the error is set and an answer is returned all the same.
        // The converter can notice it only by looking for a pending error after the call.
        if (raises) PyErr_SetString(PyExc_RuntimeError, "raised by .NET");
        return answer;
    }
};

// The two shapes over the fake table (the type shape with the
// _IterableWrapper_62BB5C86 type).
int through_type(PyObject* object, HandleArg* out) {
    return detail::enumerable_through_type(object, out, iterable_type<k62BB5C86>(), &FakeTable::check,
                                           &FakeTable::api);
}
int through_table(PyObject* object, HandleArg* out) {
    return detail::enumerable_through_table(object, out, &FakeTable::check, &FakeTable::api);
}
using Shape = int (*)(PyObject*, HandleArg*);
// Rules common to both shapes are tested by looping over this array. Where the shapes differ, the
// tests call through_type or through_table by name.
const Shape kShapes[] = {&through_type, &through_table};

class EnumerableConverterTest : public GenericElementsTest {
protected:
    void SetUp() override {
        // The base setup has to be called explicitly, since this override replaces it. Without it
        // the handle count in TearDown would be compared with 0 and not with the state at the
        // start of the test.
        GenericElementsTest::SetUp();
        FakeTable::reset();
    }
};

TEST_F(EnumerableConverterTest, NoneAndPythonIterablesNeedNoTable) {
    // The status would fail if it were consulted, so success for these values already shows that
    // the table was left alone. The count of 0 at the end confirms it.
    FakeTable::check_fails = true;
    PyObject* values = python_object(
        "out.append([None, [1], (), range(3), {1}, {'a': 1}, (x for x in ()), 'text', b'bytes'])");
    for (Shape convert : kShapes) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
            PyObject* value = PyList_GET_ITEM(values, i);
            HandleArg out{-1, -1};
            ASSERT_EQ(convert(value, &out), 1) << error_text();
            if (value == Py_None) {
                EXPECT_EQ(out.kind, 0);
                EXPECT_EQ(out.value, 0);
            } else {
                EXPECT_EQ(out.kind, 2);
                // For a Python iterable the value is the address of the object itself, under kind
                // 2. It is a borrowed pointer, so the caller must keep the object alive while the
                // argument is in use. Strings and bytes count as iterables here.
                EXPECT_EQ(out.value, reinterpret_cast<std::intptr_t>(value));
            }
        }
    }
    EXPECT_EQ(FakeTable::checks, 0);
    Py_DECREF(values);
}

TEST_F(EnumerableConverterTest, NumbersAndForeignMarkedObjectsAreRefused) {
    // Marked has the attributes of a wrapper but not its memory layout, and it cannot be iterated.
    // Attributes alone must not make it count as a wrapper, because reading a handle from such an
    // object would read unrelated memory.
    PyObject* values = python_object(
        "class Marked(object):\n"
        "    _velmora_clr_host = None\n"
        "    _additional_interfaces = {object}\n"
        "out.append([1, 2.5, Marked()])");
    const char* names[] = {"int", "float", "Marked"};
    for (Shape convert : kShapes) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
            HandleArg out{-1, -1};
            EXPECT_EQ(convert(PyList_GET_ITEM(values, i), &out), 0);
            EXPECT_EQ(error_text(),
                      std::string("TypeError: can't build IEnumerable value from '") + names[i] + "'");
        }
    }
    EXPECT_EQ(FakeTable::checks, 0);
    Py_DECREF(values);
}

TEST_F(EnumerableConverterTest, OwnTypeAndListingWrappersPassWithoutDotNetOnlyThroughTheType) {
    FakeTable::check_fails = true;
    PyObject* iterable = generic_object(kIterable, k62BB5C86, runtime_test::new_object("System.Object"));
    PyObject* list = generic_object(kList, k62BB5C86, runtime_test::new_object("System.Object"));
    PyObject* pair = runtime_test::new_wrapper(&IterablePairType, runtime_test::new_object("ItemTest.Value"));
    struct Case {
        PyObject* object;
        std::int32_t kind;
    };
    // The kind comes from the wrapper and not from the converter: the two reference wrappers pass
    // as kind 0, the struct as kind 1. The failing status set above shows that the type check
    // comes before the table.
    for (const Case& c : {Case{iterable, 0}, Case{list, 0}, Case{pair, 1}}) {
        HandleArg out{-1, -1};
        ASSERT_EQ(through_type(c.object, &out), 1) << Py_TYPE(c.object)->tp_name << " " << error_text();
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.value, wrapper_handle(c.object));
    }
    EXPECT_EQ(FakeTable::checks, 0);
    EXPECT_TRUE(FakeTable::asked.empty());
    // The table shape asks about every wrapper, and here its status fails.
    HandleArg out{-1, -1};
    EXPECT_EQ(through_table(list, &out), 0);
    EXPECT_EQ(error_text(), "TypeError: the table failed");
    EXPECT_EQ(FakeTable::checks, 1);
    EXPECT_TRUE(FakeTable::asked.empty());
    Py_DECREF(iterable);
    Py_DECREF(list);
    Py_DECREF(pair);
}

TEST_F(EnumerableConverterTest, OtherWrappersAreAskedAfterTheStatusAndRefusedAsPythonIterables) {
    // A list wrapper of another code is iterable in Python, yet a wrapper
    // .NET refuses is refused.
    PyObject* other = generic_object(kList, kA4A29720, runtime_test::new_object("System.Object"));
    PyObject* value = runtime_test::new_wrapper(&CoordinateType, runtime_test::new_object("ItemTest.Value"));
    for (Shape convert : kShapes) {
        // The fake is reset for each shape because the counts below are absolute. Without this,
        // the second round would start with three recorded operands and the checks on size and
        // index would fail.
        FakeTable::reset();
        HandleArg out{-1, -1};
        EXPECT_EQ(convert(other, &out), 0);
        EXPECT_EQ(error_text(), "TypeError: can't build IEnumerable value from "
                                "'velmora.terrik._plexor._generic._ListWrapper_A4A29720'");
        FakeTable::answer = 1;
        ASSERT_EQ(convert(value, &out), 1) << error_text();
        EXPECT_EQ(out.kind, 1);
        EXPECT_EQ(out.value, wrapper_handle(value));
        // One question came from the refused wrapper and one from the accepted one, which also
        // makes two status checks. The kinds 0 and 1 show that the operand describes the wrapper
        // truly: a reference first, then a value.
        ASSERT_EQ(FakeTable::asked.size(), 2u);
        EXPECT_EQ(FakeTable::asked[0].kind, 0);
        EXPECT_EQ(FakeTable::asked[0].value, wrapper_handle(other));
        EXPECT_EQ(FakeTable::asked[1].kind, 1);
        EXPECT_EQ(FakeTable::checks, 2);
        // A pending error after the call fails the conversion, whatever
        // the answer.
        FakeTable::raises = true;
        // The answer is still 1 from above, so the result 0 can come only from the pending error.
        EXPECT_EQ(convert(value, &out), 0);
        EXPECT_EQ(error_text(), "RuntimeError: raised by .NET");
        // A failed status asks nothing.
        FakeTable::raises = false;
        FakeTable::check_fails = true;
        EXPECT_EQ(convert(value, &out), 0);
        EXPECT_EQ(error_text(), "TypeError: the table failed");
        // The count went from 2 to 3 with the call that raised. It stays at 3 here because the
        // failed status ended the conversion before the delegate was reached.
        EXPECT_EQ(FakeTable::asked.size(), 3u);
    }
    Py_DECREF(other);
    Py_DECREF(value);
}

TEST_F(EnumerableConverterTest, NamedConvertersOverFailedTables) {
    PyObject* foreign = runtime_test::new_wrapper(&ForeignType, runtime_test::new_object("System.Object"));
    PyObject* iterable = generic_object(kIterable, k62BB5C86, runtime_test::new_object("System.Object"));
    PyObject* items = PyList_New(0);
    // The second round shows that a failed table reports its failure again on later use. Taking
    // the error in the first round must not use up the recorded message.
    for (int round = 0; round < 2; ++round) {
        HandleArg out{-1, -1};
        // A foreign wrapper can be accepted only by asking .NET, so it runs into the failed table.
        // The text has to name both the table and the delegate that could not be bound.
        EXPECT_EQ(SiApiEnumerable_0FAA222E_from_py(foreign, &out), 0);
        std::string text = error_text();
        EXPECT_NE(text.find("TypeError: "), std::string::npos) << text;
        EXPECT_NE(text.find("SiApiEnumerable_0FAA222E"), std::string::npos) << text;
        EXPECT_NE(text.find("'btp_IsAssignable'"), std::string::npos) << text;
        EXPECT_EQ(IterableWrapper_62BB5C86_from_py(foreign, &out), 0);
        text = error_text();
        EXPECT_NE(text.find("'GetEnumerator'"), std::string::npos) << text;
        // None, Python iterables and the own type still convert.
        ASSERT_EQ(SiApiEnumerable_0FAA222E_from_py(items, &out), 1);
        EXPECT_EQ(out.kind, 2);
        ASSERT_EQ(IterableWrapper_62BB5C86_from_py(iterable, &out), 1);
        EXPECT_EQ(out.kind, 0);
        EXPECT_EQ(out.value, wrapper_handle(iterable));
        ASSERT_EQ(SiApiEnumerable_D47525FD_from_py(Py_None, &out), 1);
        EXPECT_EQ(out.value, 0);
    }
    Py_DECREF(foreign);
    Py_DECREF(iterable);
    Py_DECREF(items);
}

TEST_F(EnumerableConverterTest, WrappersOfDotNetEnumerablesAreAskedThroughTheirCodesTable) {
    // Creates a .NET object for a given code. As in define_type, the signature is written by hand
    // against a symbol found by name, so the two have to be kept in step.
    auto generic_new = reinterpret_cast<std::int64_t (*)(const char*, std::int32_t)>(
        runtime_test::standin_symbol("standin_generic_new"));
    struct Case {
        int (*convert)(PyObject*, void*);
        const char* code;
        const char* table;
    };
    const Case cases[] = {
        {SiApiEnumerable_D47525FD_from_py, "D47525FD", "Velmora.Plexor.Generic.SiApiEnumerable_D47525FD"},
        {IterableWrapper_A2577A3F_from_py, "A2577A3F", "Velmora.Plexor.Generic.SiApiEnumerable_A2577A3F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Both objects sit in a ForeignType wrapper, which lists no interfaces. The Python type
        // therefore cannot tell them apart, and the different outcomes below must come from the
        // answer of .NET.
        PyObject* own = runtime_test::new_wrapper(&ForeignType, generic_new(c.code, 0));
        PyObject* other = runtime_test::new_wrapper(&ForeignType, generic_new("B9CAA82D", 1));
        runtime_test::journal_clear();
        HandleArg out{-1, -1};
        ASSERT_EQ(c.convert(own, &out), 1) << error_text();
        EXPECT_EQ(out.kind, 0);
        EXPECT_EQ(out.value, wrapper_handle(own));
        // The journal prints the operand as {kind,value}: a reference wrapper with handle 12 gives
        // "::btp_IsAssignable({0,12})" after the table name. Including the table name proves that
        // the converter used the table of its own code.
        EXPECT_TRUE(journaled(std::string(c.table) + "::btp_IsAssignable({0," +
                              std::to_string(wrapper_handle(own)) + "})"))
            << runtime_test::journal();
        EXPECT_EQ(c.convert(other, &out), 0);
        EXPECT_EQ(error_text(), "TypeError: can't build IEnumerable value from 'itemtest.Foreign'");
        Py_DECREF(own);
        Py_DECREF(other);
    }
}

// ---------------------------------------------------------------------------
// The converters of the lists of Coordinate.

// The converters of the tables without a Python type, over tables that
// failed to bind: a foreign wrapper raises the table's own text, never
// chained; None and Python objects pass without the table.
TEST_F(GenericElementsTest, TableOnlyConvertersOverFailedTables) {
    // The same sequence as in the suite setup: rule, first use, reset. It takes effect only while
    // these two tables are still unbound, so a test that runs earlier must not use them.
    runtime_test::set_missing("Velmora.Plexor.Generic.SiApiList_A2577A3F", "btp_IsAssignable", true);
    runtime_test::set_missing("Velmora.Plexor.Generic.SiApiCntCollection_5AAC0041", "btp_IsAssignable", true);
    list_api<kA2577A3F>();
    cnt_collection_api<k5AAC0041>();
    runtime_test::reset_rules();

    PyObject* values = python_object("out.append([[1], (1,), {1}, {1: 2}, range(2), 'ab', (x for x in ()), 5])");
    // The list converter: kind 2 for a list, 3 for another sized sequence,
    // refused otherwise; the collection converter: kind 2 for a list, 4 for
    // anything with a length that iterates, refused otherwise.
    const std::int32_t list_kinds[] = {2, 3, 0, 0, 3, 3, 0, 0};
    // The two rows part at the set and the dict: they have a length and can be iterated, which is
    // enough for the collection (kind 4), but they are no sequences, so the list converter refuses
    // them. The generator can be iterated but has no length, so both refuse it.
    const std::int32_t collection_kinds[] = {2, 4, 4, 4, 4, 4, 0, 0};
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
        PyObject* value = PyList_GET_ITEM(values, i);
        const std::string name = Py_TYPE(value)->tp_name;
        HandleArg out{-1, -1};
        if (list_kinds[i] == 0) {
            EXPECT_EQ(SiApiList_A2577A3F_from_py(value, &out), 0) << name;
            EXPECT_EQ(error_text(), "TypeError: can't build List value from '" + name + "'");
        } else {
            ASSERT_EQ(SiApiList_A2577A3F_from_py(value, &out), 1) << name << error_text();
            EXPECT_EQ(out.kind, list_kinds[i]) << name;
            EXPECT_EQ(out.value, reinterpret_cast<std::intptr_t>(value));
        }
        // The output is set back between the two converters, so that a kind left by the list
        // converter cannot pass for a result of the collection converter.
        out = HandleArg{-1, -1};
        if (collection_kinds[i] == 0) {
            EXPECT_EQ(SiApiCntCollection_5AAC0041_from_py(value, &out), 0) << name;
            EXPECT_EQ(error_text(), "TypeError: can't build ICollection value from '" + name + "'");
        } else {
            ASSERT_EQ(SiApiCntCollection_5AAC0041_from_py(value, &out), 1) << name << error_text();
            EXPECT_EQ(out.kind, collection_kinds[i]) << name;
        }
    }
    Py_DECREF(values);

    HandleArg out{-1, -1};
    ASSERT_EQ(SiApiList_A2577A3F_from_py(Py_None, &out), 1);
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.value, 0);
    // One reference wrapper and one struct wrapper are needed, because the list converter
    // separates them before it looks at its table while the collection converter does not.
    PyObject* foreign = runtime_test::new_wrapper(&ForeignType, runtime_test::new_object("System.Object"));
    PyObject* value = runtime_test::new_wrapper(&CoordinateType, runtime_test::new_object("ItemTest.Value"));
    struct Case {
        int (*convert)(PyObject*, void*);
        PyObject* object;
        const char* table;
    };
    // The list converter takes reference-type wrappers to its table (a
    // value-type wrapper is no list); the collection converter any wrapper.
    const Case cases[] = {{SiApiList_A2577A3F_from_py, foreign, "SiApiList_A2577A3F"},
                          {SiApiCntCollection_5AAC0041_from_py, foreign, "SiApiCntCollection_5AAC0041"},
                          {SiApiCntCollection_5AAC0041_from_py, value, "SiApiCntCollection_5AAC0041"}};
    for (const Case& c : cases) {
        runtime_test::journal_clear();
        EXPECT_EQ(c.convert(c.object, &out), 0) << c.table;
        const std::string text = error_text();
        EXPECT_EQ(text.find("refereced"), std::string::npos) << text;
        EXPECT_NE(text.find(c.table), std::string::npos) << text;
        EXPECT_NE(text.find("'btp_IsAssignable'"), std::string::npos) << text;
        // The failure is raised from the recorded status, so the delegate that could not be bound
        // must not appear as called.
        EXPECT_FALSE(journaled("btp_IsAssignable"));
    }
    // The text is the converter's own refusal and does not name the failed table, which shows that
    // the struct wrapper was turned away before the table was consulted.
    EXPECT_EQ(SiApiList_A2577A3F_from_py(value, &out), 0);
    EXPECT_EQ(error_text(), "TypeError: can't build List value from 'itemtest.Coordinate'");
    Py_DECREF(foreign);
    Py_DECREF(value);
}

TEST_F(GenericElementsTest, ListOfCoordinateArguments) {
    // Marked is a tuple that carries a wrapper's marker attribute. It still passes as an ordinary
    // sequence with kind 3, and its value is the object's address and not a handle.
    PyObject* values = python_object(
        "class Marked(tuple):\n"
        "    _velmora_clr_host = None\n"
        "out.append([[1], (), 'ab', Marked(), range(2)])");
    const std::int32_t kinds[] = {2, 3, 3, 3, 3};
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
        HandleArg out{-1, -1};
        ASSERT_EQ(ListWrapper_62BB5C86_from_py(PyList_GET_ITEM(values, i), &out), 1) << error_text();
        EXPECT_EQ(out.kind, kinds[i]);
        EXPECT_EQ(out.value, reinterpret_cast<std::intptr_t>(PyList_GET_ITEM(values, i)));
    }
    Py_DECREF(values);

    HandleArg out{-1, -1};
    ASSERT_EQ(ListWrapper_62BB5C86_from_py(Py_None, &out), 1);
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.value, 0);
    // The exact type passes although its own table failed at SqLength, because the type is
    // compared before its readiness is asked.
    PyObject* own = generic_object(kList, k62BB5C86, runtime_test::new_object("System.Object"));
    ASSERT_EQ(ListWrapper_62BB5C86_from_py(own, &out), 1);
    EXPECT_EQ(out.value, wrapper_handle(own));

    values = python_object("out.append([(x for x in ()), {1}, {}, 1])");
    const char* names[] = {"generator", "set", "dict", "int"};
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
        EXPECT_EQ(ListWrapper_62BB5C86_from_py(PyList_GET_ITEM(values, i), &out), 0);
        EXPECT_EQ(error_text(), std::string("TypeError: can't build List value from '") + names[i] + "'");
    }
    Py_DECREF(values);
    // A value-type wrapper is no list; a reference wrapper of another type
    // goes to the readiness of the list type, failed here at SqLength.
    PyObject* value = runtime_test::new_wrapper(&CoordinateType, runtime_test::new_object("ItemTest.Value"));
    EXPECT_EQ(ListWrapper_62BB5C86_from_py(value, &out), 0);
    EXPECT_EQ(error_text(), "TypeError: can't build List value from 'itemtest.Coordinate'");
    // This wrapper is of the list kind too, but for another element code, so the exact type check
    // does not match. It is then treated as a foreign reference wrapper and not as a Python
    // sequence.
    PyObject* other = generic_object(kList, k9DFEBCC6, runtime_test::new_object("System.Object"));
    runtime_test::journal_clear();
    EXPECT_EQ(ListWrapper_62BB5C86_from_py(other, &out), 0);
    const std::string text = error_text();
    EXPECT_EQ(text.find("TypeError: one or more"), std::string::npos) << "own table failures are not chained";
    EXPECT_NE(text.find("SiApiList_62BB5C86"), std::string::npos) << text;
    EXPECT_NE(text.find("'SqLength'"), std::string::npos) << text;
    EXPECT_FALSE(journaled("btp_IsAssignable"));
    Py_DECREF(own);
    Py_DECREF(value);
    Py_DECREF(other);
}

TEST_F(GenericElementsTest, ReadOnlyListOfCoordinateArguments) {
    HandleArg out{-1, -1};
    ASSERT_EQ(IReadOnlyListWrapper_62BB5C86_from_py(Py_None, &out), 1);
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.value, 0);
    // The exact type, and the list type that lists it, pass as they are.
    PyObject* own = generic_object(kIReadOnlyList, k62BB5C86, runtime_test::new_object("System.Object"));
    PyObject* list = generic_object(kList, k62BB5C86, runtime_test::new_object("System.Object"));
    // Both pass although the table of this read-only list was failed in the suite setup: the type
    // and the interfaces it lists are looked at before the readiness.
    for (PyObject* object : {own, list}) {
        ASSERT_EQ(IReadOnlyListWrapper_62BB5C86_from_py(object, &out), 1) << error_text();
        EXPECT_EQ(out.kind, 0);
        EXPECT_EQ(out.value, wrapper_handle(object));
    }
    PyObject* values = python_object("out.append([[1], (1, 2), 'ab'])");
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
        // Kind 2 is expected for the tuple and the string as well as for the list, whereas the
        // List converter above gives kind 3 to sequences that are not lists.
        ASSERT_EQ(IReadOnlyListWrapper_62BB5C86_from_py(PyList_GET_ITEM(values, i), &out), 1);
        EXPECT_EQ(out.kind, 2);
    }
    Py_DECREF(values);
    PyObject* generator = python_object("out.append(x for x in ())");
    EXPECT_EQ(IReadOnlyListWrapper_62BB5C86_from_py(generator, &out), 0);
    EXPECT_EQ(error_text(), "TypeError: can't build IReadOnlyList value from 'generator'");
    Py_DECREF(generator);
    PyObject* foreign = runtime_test::new_wrapper(&ForeignType, runtime_test::new_object("System.Object"));
    // Any other wrapper goes to the type's readiness, then to .NET.
    const TypeStatus& status = readonly_list_status<k62BB5C86>();  // bound before the journal starts
    runtime_test::journal_clear();
    const int accepted = IReadOnlyListWrapper_62BB5C86_from_py(foreign, &out);
    // The suite setup fails this table at SqGetItem, which leads to the first branch. The other
    // branch describes a ready type: .NET has to be asked, and either answer is accepted as long
    // as the output or the error text agrees with it.
    if (status.failed) {
        EXPECT_EQ(accepted, 0);
        const std::string text = error_text();
        EXPECT_NE(text.find(status.message), std::string::npos) << text;
        EXPECT_FALSE(journaled("btp_IsAssignable"));
    } else {
        EXPECT_TRUE(journaled("btp_IsAssignable"));
        if (accepted == 0) {
            EXPECT_EQ(error_text(), "TypeError: can't build IReadOnlyList value from 'itemtest.Foreign'");
        } else {
            EXPECT_EQ(out.kind, 0);
            EXPECT_EQ(out.value, wrapper_handle(foreign));
        }
    }
    Py_DECREF(own);
    Py_DECREF(list);
    Py_DECREF(foreign);
}

}  // namespace

// ---------------------------------------------------------------------------
// Array and read-only list arguments.

namespace arrays {

// The kinds the converters write for plain Python values: an array takes a
// list (or subclass) as kind 2 and another sized sequence as kind 3; a
// read-only list takes every sized sequence as kind 2.  0: refused.
TEST_F(GenericElementsTest, ArrayAndReadOnlyListConvertersTellPythonValuesApart) {
    PyObject* values = python_object(
        "class L(list): pass\n"
        "out.append([[1.0], L(), (1.0,), range(2), 'ab', {1.0}, {1: 2}, (x for x in ()), 5])");
    // The subclass L counts as a list, so it gets kind 2 in both rows. The rows differ for the
    // tuple, the range and the string, with 3 for an array and 2 for a read-only list. The set,
    // dict, generator and number are refused by both.
    const std::int32_t array_kinds[] = {2, 2, 3, 3, 3, 0, 0, 0, 0};
    const std::int32_t readonly_kinds[] = {2, 2, 2, 2, 2, 0, 0, 0, 0};
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(values); ++i) {
        PyObject* value = PyList_GET_ITEM(values, i);
        const std::string name = Py_TYPE(value)->tp_name;
        // The pair covers a converter with a Python type of its own and one that has just its
        // table. Both have to treat plain Python values alike.
        for (auto convert : {ArrayWrapper_1BA766B5_from_py, SiApiArray_CBE911FC_from_py}) {
            HandleArg out{-1, -1};
            if (array_kinds[i] == 0) {
                EXPECT_EQ(convert(value, &out), 0) << name;
                EXPECT_EQ(error_text(), "TypeError: can't build Array value from '" + name + "'");
            } else {
                ASSERT_EQ(convert(value, &out), 1) << name << error_text();
                EXPECT_EQ(out.kind, array_kinds[i]) << name;
                EXPECT_EQ(out.value, reinterpret_cast<std::intptr_t>(value));
            }
        }
        HandleArg out{-1, -1};
        if (readonly_kinds[i] == 0) {
            EXPECT_EQ(IReadOnlyListWrapper_EF4B6B6A_from_py(value, &out), 0) << name;
            EXPECT_EQ(error_text(), "TypeError: can't build IReadOnlyList value from '" + name + "'");
        } else {
            ASSERT_EQ(IReadOnlyListWrapper_EF4B6B6A_from_py(value, &out), 1) << name << error_text();
            EXPECT_EQ(out.kind, readonly_kinds[i]) << name;
        }
    }
    Py_DECREF(values);
    for (auto convert : {ArrayWrapper_62BB5C86_from_py, SiApiArray_FCB07591_from_py,
                         IReadOnlyListWrapper_9DFEBCC6_from_py}) {
        HandleArg out{-1, -1};
        ASSERT_EQ(convert(Py_None, &out), 1);
        EXPECT_EQ(out.kind, 0);
        EXPECT_EQ(out.value, 0);
    }
    // SetUp cleared the journal, so this covers the whole test: neither the accepted nor the
    // refused values led to a question to .NET.
    EXPECT_FALSE(journaled("btp_IsAssignable"));
}

// The own array type (and nothing else) passes without .NET; a foreign
// reference wrapper goes to the readiness check first, which here fails on
// a table failed for the test with that table's own message (not
// chained); a value-type wrapper is neither a reference wrapper nor a
// sequence.
TEST_F(GenericElementsTest, ArrayConvertersCheckReadinessOnlyForForeignReferenceWrappers) {
    PyObject* own = generic_object(kArray, k62BB5C86, runtime_test::new_object("System.Object"));
    // An array wrapper of a code that neither case below converts. It is foreign to both
    // converters although it is an array.
    PyObject* other = generic_object(kArray, k1BA766B5, runtime_test::new_object("System.Object"));
    PyObject* value = runtime_test::new_wrapper(&CoordinateType, runtime_test::new_object("ItemTest.Value"));
    HandleArg out{-1, -1};
    ASSERT_EQ(ArrayWrapper_62BB5C86_from_py(own, &out), 1) << error_text();
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.value, wrapper_handle(own));

    struct Case {
        int (*convert)(PyObject*, void*);
        // Held by reference, so the test reads the recorded status itself. The object must outlive
        // the cases, which holds only for a status that is not a temporary.
        const TypeStatus& status;
        const char* table;
    };
    // Asking for the two statuses here, ahead of the loop, keeps calls made on behalf of the
    // status out of the journal, which the loop clears before it converts.
    const Case cases[] = {{ArrayWrapper_62BB5C86_from_py, array_status<k62BB5C86>(), "SiApiArray_62BB5C86"},
                          {SiApiArray_CBE911FC_from_py, array_table_status<kCBE911FC>(), "SiApiArray_CBE911FC"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.status.failed) << c.table << ": this case needs a failed table";
        // The flag separates a failure of the table itself from one in a table it refers to. It
        // has to be false for the unchained message expected below.
        EXPECT_FALSE(c.status.referenced_failed) << c.table;
        runtime_test::journal_clear();
        EXPECT_EQ(c.convert(other, &out), 0) << c.table;
        const std::string text = error_text();
        EXPECT_EQ(text.find("refereced"), std::string::npos) << text;
        EXPECT_NE(text.find(c.table), std::string::npos) << text;
        EXPECT_FALSE(journaled("btp_IsAssignable"));
        // The struct wrapper gets the plain refusal although the table has failed, so the
        // converter must sort it out before it checks the readiness.
        EXPECT_EQ(c.convert(value, &out), 0) << c.table;
        EXPECT_EQ(error_text(), "TypeError: can't build Array value from 'itemtest.Coordinate'");
    }
    Py_DECREF(own);
    Py_DECREF(other);
    Py_DECREF(value);
}

// The wrappers that list the read-only list type pass with their own kind
// and handle and no .NET call, whatever the type's readiness; one that does
// not (the read-only collection of the same code) goes to the check.
TEST_F(GenericElementsTest, ReadOnlyListConverterTakesListingWrappersWithoutDotNet) {
    PyObject* array = generic_object(kArray, k62BB5C86, runtime_test::new_object("System.Object"));
    PyObject* list = generic_object(kList, k9DFEBCC6, runtime_test::new_object("System.Object"));
    PyObject* collection = generic_object(kIReadOnlyCol, k62BB5C86, runtime_test::new_object("System.Object"));
    HandleArg out{-1, -1};
    ASSERT_EQ(IReadOnlyListWrapper_62BB5C86_from_py(array, &out), 1) << error_text();
    EXPECT_EQ(out.kind, 0);
    EXPECT_EQ(out.value, wrapper_handle(array));
    // The list wrapper of this code passes as a read-only list of the same code, while the loop
    // below refuses the same object for another code. The listed interface counts, not merely that
    // the object is a list.
    ASSERT_EQ(IReadOnlyListWrapper_9DFEBCC6_from_py(list, &out), 1) << error_text();
    EXPECT_EQ(out.value, wrapper_handle(list));
    // A list of lists is no read-only list of Coordinate.
    const TypeStatus& status = readonly_list_status<k62BB5C86>();
    ASSERT_TRUE(status.failed) << "this case needs a failed table";
    // One object has the right kind of interface for the wrong element code, the other the right
    // code but is merely a collection. Neither lists the wanted type, so both end at the failed
    // table and get its message.
    for (PyObject* object : {list, collection}) {
        EXPECT_EQ(IReadOnlyListWrapper_62BB5C86_from_py(object, &out), 0);
        const std::string text = error_text();
        EXPECT_NE(text.find("SiApiCntReadOnlyList_62BB5C86"), std::string::npos) << text;
    }
    EXPECT_FALSE(journaled("btp_IsAssignable"));
    Py_DECREF(array);
    Py_DECREF(list);
    Py_DECREF(collection);
}

// The probes copy the message of a failed table.
TEST_F(GenericElementsTest, ReadOnlyProbesCopyTheFailedTablesMessage) {
    // The starting text is a marker: if the probe returned true without writing the message,
    // "kept" would remain and the comparison would fail.
    std::string message = "kept";
    ASSERT_TRUE(readonly_list_api_failed<k10D4F22B>(message));
    EXPECT_EQ(message, readonly_list_api<k10D4F22B>().message);
    EXPECT_NE(message.find("SiApiCntReadOnlyList_10D4F22B"), std::string::npos) << message;
    // Set back so that the message of the first probe cannot be taken for that of the second,
    // which has to name the collection table.
    message = "kept";
    ASSERT_TRUE(readonly_collection_api_failed<kE66332DD>(message));
    EXPECT_NE(message.find("SiApiCntReadOnlyCollection_E66332DD"), std::string::npos) << message;
}

}  // namespace arrays
