// The words and results of the legend in the engine of the class family:
// build_result for each result kind, and calls through member records to
// delegates of the test's own, which see the C arguments the words store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "embedded_python.h"
#include "runtime/family.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"
#include "runtime/wrapper.h"

using namespace velmora;

namespace {

// Conversions between C and Python are exercised in both directions. For results, built() copies a
// raw C value into storage, runs build_result on it and compares the text of the object or error
// that comes out. For arguments, call() sends a Python tuple through call_member, whose records
// lead to local functions that note what they received in the global seen. The fixture prepares
// and registers the wrapper type once, then compares the number of live handles before and after
// each test, so a path that loses or keeps a handle fails even without an assertion of its own.
PyTypeObject make_type(const char* name, bool value_type) {
    PyTypeObject type = runtime_test::wrapper_type(name, value_type);
    type.tp_init = no_constructor_init;
    type.tp_new = runtime_test::wrapper_new;
    return type;
}

// Filled in during static initialisation, before main() starts the interpreter; PyType_Ready
// therefore has to wait for SetUpTestSuite.
PyTypeObject LedgerType = make_type("legendtest.Ledger", false);

// The function is found by name, so the compiler cannot check the signature in this cast; it must
// match the definition by hand. The token goes into the last field of a ResultRecord.
std::int64_t token_of(const char* name) {
    return reinterpret_cast<std::int64_t (*)(const char*)>(
        runtime_test::standin_symbol("standin_type_token"))(name);
}

// Gives null once a handle has been released, which the tests use to ask whether that happened.
const char* type_name_of(std::int64_t handle) {
    return reinterpret_cast<const char* (*)(std::int64_t)>(
        runtime_test::standin_symbol("standin_type_name_of"))(handle);
}

void define_type(const char* name, int value_type) {
    reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
        runtime_test::standin_symbol("standin_define_type"))(name, nullptr, nullptr, value_type);
}

// repr() of a new result, or the pending error as "Type: text"; the
// result is released.
std::string shown(PyObject* result) {
    // A null result means that an error is pending, and taking it leaves the indicator clear for
    // the next call.
    if (result == nullptr) return runtime_test::take_error();
    PyObject* text = PyObject_Repr(result);
    // Released before the text is looked at, so a failing repr() does not leak the result.
    Py_DECREF(result);
    if (text == nullptr) return runtime_test::take_error();
    std::string out = PyUnicode_AsUTF8(text);
    Py_DECREF(text);
    return out;
}

// Passes any C value as the bytes a delegate would have left behind. The argument present is the
// has-value flag: 0 stands for a null nullable.
template <class T>
std::string built(const ResultSpec& spec, const T& value, std::int32_t present = 1) {
    ResultStorage storage{};
    // Stops the build if a type is larger than the storage, where the copy below would run past
    // its end.
    static_assert(sizeof(T) <= sizeof storage.value);
    std::memcpy(storage.value, &value, sizeof value);
    return shown(build_result(spec, storage.value, present, "call_000_Test"));
}

class FamilyLegend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The type must be ready before it is marked and registered, since results are built as
        // instances of it.
        ASSERT_EQ(PyType_Ready(&LedgerType), 0);
        ASSERT_TRUE(mark_class_type(&LedgerType));
        define_type("LegendTest.Ledger", 0);
        // Known to the runtime but deliberately left out of the registry, for the case of an
        // object without a wrapper type.
        define_type("LegendTest.Unregistered", 0);
        register_type_name(type_registry(), u"LegendTest.Ledger", &LedgerType);
        // The datetime, decimal and uuid modules, imported once.
        ASSERT_EQ(runtime_test::run("import datetime, decimal, uuid"), "");
    }
    void SetUp() override {
        // Runs before the handles are counted, so the count belongs to a clean rule set.
        runtime_test::reset_rules();
        live_at_start_ = runtime_test::live_handles();
    }
    void TearDown() override {
        runtime_test::reset_rules();
        // Fails on an error that a test left pending, and clears it so that it cannot show up in
        // the next test.
        EXPECT_EQ(runtime_test::take_error(), "");
        EXPECT_EQ(runtime_test::live_handles(), live_at_start_) << "a handle was lost or kept";
    }
    std::int64_t live_at_start_ = 0;
};

// The kind sits in the two highest bits above the ticks: 1 for UTC, 2 for local, 0 for
// unspecified.
constexpr std::int64_t kUtcBit = std::int64_t{1} << 62;
// This is the sign bit, so a local record is a negative number until the kind is masked off.
constexpr std::int64_t kLocalBit = std::int64_t{2} << 62;
// 2000-01-01 00:00 in ticks.
constexpr std::int64_t kY2k = 630822816000000000;
// A tick is 100 nanoseconds: 10,000,000 per second times 3,600 seconds.
constexpr std::int64_t kHour = 36000000000;

TEST_F(FamilyLegend, DateTimeResultsByKind) {
    struct Case {
        DateTimeResult record;
        const char* expected;
    } cases[] = {
        {{0, 0}, "datetime.datetime(1, 1, 1, 0, 0)"},
        {{kY2k, 0}, "datetime.datetime(2000, 1, 1, 0, 0)"},
        {{kY2k | kUtcBit, 0}, "datetime.datetime(2000, 1, 1, 0, 0, tzinfo=datetime.timezone.utc)"},
        {{kY2k | kLocalBit, 2 * kHour},
         "datetime.datetime(2000, 1, 1, 0, 0, tzinfo=datetime.timezone(datetime.timedelta(seconds=7200)))"},
        // Ticks below a microsecond are dropped.
        {{kY2k + 19, 0}, "datetime.datetime(2000, 1, 1, 0, 0, 0, 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(built(kResultDateTime, c.record), c.expected);
    }
}

TEST_F(FamilyLegend, TimeSpanDecimalAndGuidResults) {
    // 864,000,000,000 ticks are 86,400 seconds, one day.
    EXPECT_EQ(built(kResultTimeSpan, std::int64_t{-864000000000}), "datetime.timedelta(days=-1)");
    // Minus 10 ticks are minus one microsecond. Python keeps only the days negative, hence -1 day
    // plus 86,399.999999 seconds.
    EXPECT_EQ(built(kResultTimeSpan, std::int64_t{-10}),
              "datetime.timedelta(days=-1, seconds=86399, microseconds=999999)");
    EXPECT_EQ(built(kResultTimeSpan, std::int64_t{0}), "datetime.timedelta(0)");
    // mantissa 100, scale 2: the scale survives.
    EXPECT_EQ(built(kResultDecimal, DecimalWords{100, 0, 0, 2u << 16}), "Decimal('1.00')");
    // The last word carries the sign in its top bit and the scale from bit 16 on: mantissa 5 with
    // scale 1 and the sign set is -0.5.
    EXPECT_EQ(built(kResultDecimal, DecimalWords{5, 0, 0, 0x80000000u | (1u << 16)}), "Decimal('-0.5')");
    // All 96 mantissa bits are set, which is 2^96 - 1, the largest decimal; it must arrive without
    // rounding.
    EXPECT_EQ(built(kResultDecimal, DecimalWords{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}),
              "Decimal('79228162514264337593543950335')");
    // The first three groups are stored with the low byte first, so 33 22 11 00 reads as 00112233;
    // the last eight bytes are in reading order.
    const GuidBytes guid{{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
                          0xdd, 0xee, 0xff}};
    EXPECT_EQ(built(kResultGuid, guid), "UUID('00112233-4455-6677-8899-aabbccddeeff')");
}

TEST_F(FamilyLegend, ValueResultsFailWithThePendingError) {
    const ResultSpec* specs[] = {&kResultDateTime, &kResultTimeSpan, &kResultDecimal, &kResultGuid,
                                 &kResultColor, &kResultPointF};
    for (const ResultSpec* spec : specs) {
        // Set again for each spec, because built() takes the error. The bytes in storage do not
        // matter then: the pending error is the outcome.
        PyErr_SetString(PyExc_RuntimeError, "from .NET");
        EXPECT_EQ(built(*spec, DecimalWords{1, 0, 0, 0}), "RuntimeError: from .NET");
    }
}

// A Python stream comes back lent (kind 2): the result is a new reference
// to it, and a failed call takes none of the lender's references.
TEST_F(FamilyLegend, PythonStreamResultsAreLent) {
    PyObject* stream = PyList_New(0);  // any object stands for the Python stream
    const Py_ssize_t before = Py_REFCNT(stream);
    // The object's address travels in the handle field of a kind 2 record.
    const ResultRecord lent{2, static_cast<ClrHandle>(reinterpret_cast<std::intptr_t>(stream)), 0};
    PyErr_SetString(PyExc_RuntimeError, "from .NET");
    EXPECT_EQ(built(kResultStream, lent), "RuntimeError: from .NET");
    // The lender still owns its reference after a failed call, so the count must not drop.
    EXPECT_EQ(Py_REFCNT(stream), before);
    EXPECT_EQ(built(kResultStream, lent), "[]");
    // Building added one reference and shown() released it; a builder that took over the lent one
    // would leave the count one lower.
    EXPECT_EQ(Py_REFCNT(stream), before);
    Py_DECREF(stream);
}

TEST_F(FamilyLegend, NullableResults) {
    const ResultSpec nullable_datetime = nullable_result_spec(kResultDateTime);
    const ResultSpec nullable_guid = nullable_result_spec(kResultGuid);
    const ResultSpec ledger = class_result_spec(&LedgerType);
    const ResultSpec nullable_class = nullable_result_spec(ledger);
    // The flag decides: with 0 the result is None although the storage holds a valid date.
    EXPECT_EQ(built(nullable_datetime, DateTimeResult{kY2k, 0}, 0), "None");
    EXPECT_EQ(built(nullable_datetime, DateTimeResult{kY2k, 0}, 1), "datetime.datetime(2000, 1, 1, 0, 0)");
    // The reverse case: a Guid of zeros with the flag 1 is a value, not None.
    EXPECT_EQ(built(nullable_guid, GuidBytes{}, 1), "UUID('00000000-0000-0000-0000-000000000000')");
    EXPECT_EQ(built(nullable_guid, GuidBytes{}, 0), "None");
    // A value-type handle handed out with the flag 0, or before an error,
    // is released.
    EXPECT_EQ(built(nullable_class, runtime_test::new_object("LegendTest.Ledger"), 0), "None");
    const std::int64_t handle = runtime_test::new_object("LegendTest.Ledger");
    PyErr_SetString(PyExc_RuntimeError, "from .NET");
    EXPECT_EQ(built(nullable_class, handle, 1), "RuntimeError: from .NET");
    EXPECT_EQ(type_name_of(handle), nullptr);
}

TEST_F(FamilyLegend, ObjectResults) {
    // None for a null record, whatever its kind.
    EXPECT_EQ(built(kResultVariant, ResultRecord{0, 0, 0}), "None");
    // Kind 2 with a null pointer must be caught before the pointer is used as an object.
    EXPECT_EQ(built(kResultVariant, ResultRecord{2, 0, 0}), "None");
    // Kind 2: the Python object itself, a new reference to it.
    PyObject* list = Py_BuildValue("[i]", 7);
    const Py_ssize_t references = Py_REFCNT(list);
    ResultStorage storage{};
    const ResultRecord python{2, static_cast<ClrHandle>(reinterpret_cast<std::intptr_t>(list)), 0};
    std::memcpy(storage.value, &python, sizeof python);
    // Called directly and not through built(), since the test needs the object itself to compare
    // its identity and count its references.
    PyObject* result = build_result(kResultVariant, storage.value, 1, "call_000_Test");
    EXPECT_EQ(result, list);
    EXPECT_EQ(Py_REFCNT(list), references + 1);
    Py_XDECREF(result);
    Py_DECREF(list);
    // A .NET object: a wrapper of its registered runtime type.
    const std::int64_t handle = runtime_test::new_object("LegendTest.Ledger");
    // The lambda fills the storage while the arguments are evaluated, so the record is in place
    // before build_result reads it.
    result = build_result(kResultVariant, [&] {
        const ResultRecord record{0, handle, token_of("LegendTest.Ledger")};
        std::memcpy(storage.value, &record, sizeof record);
        return storage.value;
    }(), 1, "call_000_Test");
    ASSERT_NE(result, nullptr) << runtime_test::take_error();
    // The type was found through the token in the record, by way of the name registered in
    // SetUpTestSuite.
    EXPECT_EQ(Py_TYPE(result), &LedgerType);
    EXPECT_EQ(wrapper_handle(result), handle);
    // The wrapper owns the handle, so this releases both; TearDown would notice if it did not.
    Py_DECREF(result);
    // No registered type: TypeError, the handle released.
    const std::int64_t loose = runtime_test::new_object("LegendTest.Unregistered");
    // The builder has taken charge of the handle before it knows the type, so it must also release
    // it when no type is found.
    EXPECT_EQ(built(kResultVariant, ResultRecord{0, loose, token_of("LegendTest.Unregistered")}),
              "TypeError: unknown wrapper type");
    EXPECT_EQ(type_name_of(loose), nullptr);
    // An error pending after the call: the handle released.
    const std::int64_t dropped = runtime_test::new_object("LegendTest.Ledger");
    PyErr_SetString(PyExc_RuntimeError, "from .NET");
    EXPECT_EQ(built(kResultVariant, ResultRecord{0, dropped, token_of("LegendTest.Ledger")}),
              "RuntimeError: from .NET");
    EXPECT_EQ(type_name_of(dropped), nullptr);
}

TEST_F(FamilyLegend, PendingCollectionResults) {
    const ResultSpec pending = pending_collection_result("list:IGeometry");
    // A null record gives None; the NotImplementedError is raised only when there is an object to
    // convert.
    EXPECT_EQ(built(pending, ResultRecord{0, 0, 0}), "None");
    const std::int64_t handle = runtime_test::new_object("LegendTest.Ledger");
    EXPECT_EQ(built(pending, ResultRecord{1, handle, token_of("LegendTest.Ledger")}),
              "NotImplementedError: the list:IGeometry collection is not available yet");
    // The handle is of no use to the caller after the error, so it must be gone.
    EXPECT_EQ(type_name_of(handle), nullptr);
}

PyTypeObject TallyType = make_type("legendtest.Tally", false);
// array_result takes a function that returns the type, not the type's address.
PyTypeObject* tally_type() { return &TallyType; }

// An array result is the handle the delegate returns, made into a wrapper
// of the declared type whatever the object's runtime type.
TEST_F(FamilyLegend, ArrayResultsWrapTheReturnedHandleAsTheDeclaredType) {
    // This type is made ready here and not registered, so only the declaration in the spec can
    // lead to it.
    ASSERT_EQ(PyType_Ready(&TallyType), 0);
    ASSERT_TRUE(mark_class_type(&TallyType));
    const ResultSpec array = array_result(&tally_type);
    // The delegate returns a bare handle, with no record that carries a token beside it.
    EXPECT_FALSE(takes_result_record(array));
    EXPECT_EQ(built(array, ClrHandle{0}), "None");
    // A registered runtime type is not looked up.
    const std::int64_t handle = runtime_test::new_object("LegendTest.Ledger");
    ResultStorage storage{};
    std::memcpy(storage.value, &handle, sizeof handle);
    PyObject* result = build_result(array, storage.value, 1, "call_000_Test");
    ASSERT_NE(result, nullptr) << runtime_test::take_error();
    // The object is a Ledger, whose wrapper type is registered, but the declared Tally wins.
    EXPECT_EQ(Py_TYPE(result), &TallyType);
    EXPECT_EQ(wrapper_handle(result), handle);
    Py_DECREF(result);
    // Releasing the wrapper released the handle it owned.
    EXPECT_EQ(type_name_of(handle), nullptr);
    // An error pending after the call: the handle released.
    const std::int64_t dropped = runtime_test::new_object("LegendTest.Ledger");
    PyErr_SetString(PyExc_RuntimeError, "from .NET");
    EXPECT_EQ(built(array, dropped), "RuntimeError: from .NET");
    EXPECT_EQ(type_name_of(dropped), nullptr);
    // The out value of a failed call is released unbuilt.
    const std::int64_t discarded = runtime_test::new_object("LegendTest.Ledger");
    std::memcpy(storage.value, &discarded, sizeof discarded);
    // Frees what the storage holds without making a Python object, for a value that nobody will
    // receive.
    discard_result(array, storage.value);
    EXPECT_EQ(type_name_of(discarded), nullptr);
}

TEST_F(FamilyLegend, PendingArrayResults) {
    const ResultSpec pending = pending_array_result("array:Gadget");
    EXPECT_FALSE(takes_result_record(pending));
    // As with the other pending collections, null is still an ordinary None.
    EXPECT_EQ(built(pending, ClrHandle{0}), "None");
    const std::int64_t handle = runtime_test::new_object("LegendTest.Ledger");
    EXPECT_EQ(built(pending, handle), "NotImplementedError: the array:Gadget collection is not available yet");
    EXPECT_EQ(type_name_of(handle), nullptr);
    const std::int64_t dropped = runtime_test::new_object("LegendTest.Ledger");
    PyErr_SetString(PyExc_RuntimeError, "from .NET");
    // The error from the call takes precedence over the NotImplementedError.
    EXPECT_EQ(built(pending, dropped), "RuntimeError: from .NET");
    EXPECT_EQ(type_name_of(dropped), nullptr);
}

TEST_F(FamilyLegend, DrawingResultsGoThroughTheBriskenBuilders) {
    EXPECT_EQ(built(kResultColor, std::uint64_t{0xFF112233u}), "Color(0xFF112233)");
    // Passed as an array, so built() copies both doubles, x first.
    const double point[2] = {1.5, -2.0};
    EXPECT_EQ(built(kResultPointF, point), "PointF(1.5, -2.0)");
    // A null handle is the builder's None.
    for (const ResultSpec* spec : {&kResultFont, &kResultBrush, &kResultPen, &kResultGraphicsPath,
                                   &kResultMatrix, &kResultStringFormat, &kResultTextureBrush}) {
        EXPECT_EQ(built(*spec, ClrHandle{0}), "None");
    }
    // Any live object will do: with an error pending the handle is released and no font is made
    // from it.
    const std::int64_t handle = runtime_test::new_object("LegendTest.Ledger");
    PyErr_SetString(PyExc_RuntimeError, "from .NET");
    EXPECT_EQ(built(kResultFont, handle), "RuntimeError: from .NET");
    EXPECT_EQ(type_name_of(handle), nullptr);
}

// ---------------------------------------------------------------------------
// Calls through member records: static overloads whose delegates are the
// test's own functions.

struct Seen {
    // Neither 0 nor 1, so a flag of 0 seen after a reset must have been written by the delegate.
    std::int32_t has_value = -1;
    DecimalWords words{};
    GuidBytes guid{};
    std::int64_t ticks = 0;
    // The value -2 marks that no call has stored a length yet.
    std::int32_t text_length = -2;
    std::uint64_t colour = 0;
} seen;

// Makes fill() raise after it has written its out values, the case in which the caller must
// dispose of them.
bool fail_next = false;

// Reads the words whatever the flag says, so the caller must pass a valid pointer for None too.
// They are copied because the pointer is good only during the call.
void nullable_decimal(std::int32_t has_value, const DecimalWords* words) {
    seen.has_value = has_value;
    seen.words = *words;
}

// ref str, ref uuid, ref timedelta: the out values are "out", the Guid
// reversed and the ticks doubled.
void fill(const StrView* text, PyObjectRef* text_out, const std::uint8_t* guid, std::uint8_t* guid_out,
          std::int64_t ticks, std::int64_t* ticks_out) {
    seen.text_length = text->length;
    std::memcpy(seen.guid.bytes, guid, 16);
    seen.ticks = ticks;
    *text_out = PyUnicode_FromString("out");
    // Writes the input backwards: byte 15 goes to position 0.
    for (int i = 0; i < 16; ++i) guid_out[i] = guid[15 - i];
    *ticks_out = ticks * 2;
    // Comes last on purpose: the new str is already handed out when the error appears.
    if (fail_next) PyErr_SetString(PyExc_RuntimeError, "from .NET");
}

// The colour's slot, as the generated form passes it: by address.
void colour(const std::uint64_t* value, std::uint64_t* out) {
    // Stores the input before the high byte is added to the output, so both sides of the crossing
    // can be compared.
    seen.colour = *value;
    *out = *value | 0xFF000000u;
}

using NullableDecimalFn = decltype(&nullable_decimal);
using FillFn = decltype(&fill);
using ColourFn = decltype(&colour);

// The position here is the slot number that the overload records name: 0, 1 and 2. The pointers
// lose their types, so each record must pair its slot with invoke for the matching function type.
void* slots[] = {reinterpret_cast<void*>(&nullable_decimal), reinterpret_cast<void*>(&fill),
                 reinterpret_cast<void*>(&colour)};

// The table is a local static, made on the first call, and the returned reference stays valid
// afterwards.
const ClassTable& test_api() {
    static ClassTable table = [] {
        ClassTable t;
        t.slots = slots;
        t.count = 3;
        return t;
    }();
    return table;
}

// False reports that the binding is in order, so calls go on to the delegates.
bool test_check() { return false; }

const ClassRecord kRecord{&LedgerType, "Ledger", test_api, test_check, 3, ClassKind::static_class};

// Puts the has-value flag in front of the Decimal conversion: the delegate receives two C
// arguments for one Python argument.
constexpr WordSpec kNullableDecimal = nullable_word(nullable_from_py, kWordDecimal);
// An out word pairs the word that converts the value going in with the result spec that converts
// the one coming out; the Python side passes a list for both.
constexpr WordSpec kOutStr = out_word(out_list_from_py, kWordStr, kResultObject, nullptr);
constexpr WordSpec kOutGuid = out_word(out_list_from_py, kWordGuid, kResultGuid, nullptr);
constexpr WordSpec kOutSpan = out_word(out_list_from_py, kWordTimeSpan, kResultTimeSpan, nullptr);

// Each name list ends with null and must match the parameter list of its overload in order and
// length.
const char* const kAmount[] = {"amount", nullptr};
const char* const kFillNames[] = {"text", "id", "span", nullptr};
const char* const kColourNames[] = {"colour", nullptr};
const WordSpec* const kAmountParams[] = {&kNullableDecimal};
const WordSpec* const kFillParams[] = {&kOutStr, &kOutGuid, &kOutSpan};
const WordSpec* const kColourParams[] = {&kWordColor};

const OverloadSpec kAmountOverload[] = {
    {0, 1, true, kAmount, kAmountParams, &kResultNone, invoke<NullableDecimalFn>, "call_000_Amount"}};
// Uses slot 1 with three parameters, which become the six C arguments of fill(), an input and an
// output for each.
const OverloadSpec kFillOverload[] = {
    {1, 3, true, kFillNames, kFillParams, &kResultNone, invoke<FillFn>, "call_000_Fill"}};
const OverloadSpec kColourOverload[] = {
    {2, 1, true, kColourNames, kColourParams, &kResultColor, invoke<ColourFn>, "call_000_Colour"}};
const MemberSpec kAmountMember{&kRecord, kAmountOverload, 1, true};
const MemberSpec kFillMember{&kRecord, kFillOverload, 1, true};
const MemberSpec kColourMember{&kRecord, kColourOverload, 1, true};

// Takes over the reference to args, so callers can pass a freshly built tuple directly. There is
// no instance, as the members are static.
PyObject* call(const MemberSpec& member, PyObject* args) {
    PyObject* result = call_member(member, nullptr, args, nullptr);
    Py_DECREF(args);
    return result;
}

TEST_F(FamilyLegend, NullableDecimalPassesTheFlagAndTheWords) {
    PyObject* dec = nullptr;
    {
        PyObject* module = PyImport_ImportModule("decimal");
        ASSERT_NE(module, nullptr);
        dec = PyObject_CallMethod(module, "Decimal", "s", "-1.25");
        Py_DECREF(module);
    }
    ASSERT_NE(dec, nullptr);
    seen = {};
    EXPECT_EQ(shown(call(kAmountMember, Py_BuildValue("(O)", dec))), "None");
    EXPECT_EQ(seen.has_value, 1);
    EXPECT_EQ(seen.words.low, 125u);
    // The decimal -1.25 is mantissa 125 with scale 2 and the sign bit set.
    EXPECT_EQ(seen.words.flags, 0x80000000u | (2u << 16));
    seen = {};
    EXPECT_EQ(shown(call(kAmountMember, Py_BuildValue("(O)", Py_None))), "None");
    // The reset above put -1 here, so the 0 shows that the delegate was called and told there is
    // no value.
    EXPECT_EQ(seen.has_value, 0);
    // Text is not parsed into a number, even when it reads like one.
    EXPECT_EQ(shown(call(kAmountMember, Py_BuildValue("(s)", "1.0"))),
              "TypeError: can't build Decimal from 'str'");
    Py_DECREF(dec);
}

TEST_F(FamilyLegend, RefValuesGoInAndTheirResultsIntoTheLists) {
    PyObject* ns = PyDict_New();
    ASSERT_EQ(PyRun_String("import datetime, uuid\n"
                           "text = ['in']\n"
                           "ident = [uuid.UUID('00112233-4455-6677-8899-aabbccddeeff')]\n"
                           "span = []\n",
                           Py_file_input, ns, ns) != nullptr, true);
    // These are borrowed references: they live only as long as the dictionary holds these very
    // lists.
    PyObject* text = PyDict_GetItemString(ns, "text");
    PyObject* ident = PyDict_GetItemString(ns, "ident");
    PyObject* span = PyDict_GetItemString(ns, "span");
    fail_next = false;
    seen = {};
    EXPECT_EQ(shown(call(kFillMember, Py_BuildValue("(OOO)", text, ident, span))), "None");
    EXPECT_EQ(seen.text_length, 2);
    // The UUID begins with 00112233, and the first group crosses with its low byte first, so byte
    // 0 is 0x33.
    EXPECT_EQ(seen.guid.bytes[0], 0x33);
    EXPECT_EQ(seen.guid.bytes[15], 0xff);
    EXPECT_EQ(seen.ticks, 0);  // an empty list passes the default
    // The lists are changed in place: a held value is replaced and an empty list gains one. The
    // reversed bytes begin ff ee dd cc, which read as ccddeeff because of the byte order of the
    // first group.
    EXPECT_EQ(shown(runtime_test::eval_in(ns, "(text, ident, span)")),
              "(['out'], [UUID('ccddeeff-aabb-8899-6677-445500112233')], [datetime.timedelta(0)])");
    // A failed call stores nothing and releases the str it was handed.
    PyRun_String("text = [None]\nspan = [datetime.timedelta(microseconds=1)]\n", Py_file_input, ns, ns);
    // The script has bound both names to new lists, so the old pointers may refer to freed objects
    // and must be fetched again.
    text = PyDict_GetItemString(ns, "text");
    span = PyDict_GetItemString(ns, "span");
    fail_next = true;
    EXPECT_EQ(shown(call(kFillMember, Py_BuildValue("(OOO)", text, ident, span))), "RuntimeError: from .NET");
    fail_next = false;
    // One microsecond is 10 ticks; the delegate did run, so the unchanged lists below are due to
    // the error and not to a call that was skipped.
    EXPECT_EQ(seen.ticks, 10);
    EXPECT_EQ(shown(runtime_test::eval_in(ns, "(text, span)")), "([None], [datetime.timedelta(microseconds=1)])");
    // Not a list: the out-list TypeError.
    EXPECT_EQ(shown(call(kFillMember, Py_BuildValue("(OOO)", text, ident, Py_None))),
              "TypeError: argument should be empty list or list contains default value, not 'NoneType'");
    Py_DECREF(ns);
}

TEST_F(FamilyLegend, ColourCrossesThroughItsSlot) {
    PyObject* brisken = PyImport_ImportModule("velmora.brisken");
    ASSERT_NE(brisken, nullptr) << runtime_test::take_error();
    // The format "k" takes an unsigned long, which is why the literal has the suffix ul.
    PyObject* red = PyObject_CallMethod(brisken, "Color", "k", 0x00FF0000ul);
    Py_DECREF(brisken);
    ASSERT_NE(red, nullptr) << runtime_test::take_error();
    // The delegate sets the high byte: 0x00FF0000 comes back as 0xFFFF0000.
    EXPECT_EQ(shown(call(kColourMember, Py_BuildValue("(O)", red))), "Color(0xFFFF0000)");
    // Only the low 32 bits are compared, so the test makes no claim about the upper half of the
    // 64-bit slot.
    EXPECT_EQ(seen.colour & 0xFFFFFFFFu, 0x00FF0000u);
    // A plain number is not taken as a colour; the word requires a Color object.
    EXPECT_EQ(shown(call(kColourMember, Py_BuildValue("(i)", 1))),
              "TypeError: expected a velmora.brisken.Color object, got 'int'");
    Py_DECREF(red);
}

}  // namespace
