// The type registry and the wrapping of returned handles, on wrapper types
// of the test's own registered under stand-in type names.
#include <gtest/gtest.h>

#include "embedded_python.h"
#include "host/interned.h"
#include "runtime/type_marks.h"
#include "runtime/type_registry.h"
#include "runtime/wrapper.h"

using namespace velmora;

namespace {

// Raises TypeError and returns null, so a wrap that constructs RefusingType fails after the handle
// has already been passed in. FailedConstructionReleasesTheHandle uses it to check what becomes of
// that handle.
PyObject* refusing_new(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "refused by its status");
    return nullptr;
}

// Returns the type by value with its slots filled but not yet readied. value_type picks the struct
// or the class pair of hash and compare slots, and new_function replaces the constructor for the
// one type that must refuse. PyType_Ready has to run on the final static copy, because the address
// of that copy is what gets registered and compared.
PyTypeObject make_type(const char* name, bool value_type, newfunc new_function = runtime_test::wrapper_new) {
    PyTypeObject type = runtime_test::wrapper_type(name, value_type);
    type.tp_hash = value_type ? struct_wrapper_hash : class_wrapper_hash;
    type.tp_richcompare = value_type ? struct_wrapper_richcompare : class_wrapper_richcompare;
    type.tp_init = no_constructor_init;
    type.tp_new = new_function;
    return type;
}

PyTypeObject IThingType = make_type("regtest.IThing", false);
PyTypeObject ThingType = make_type("regtest.Thing", false);   // lists IThing
PyTypeObject OtherType = make_type("regtest.Other", false);   // lists nothing
PyTypeObject PairType = make_type("regtest.Pair", true);      // a struct listing IThing
PyTypeObject LateType = make_type("regtest.Late", false);
PyTypeObject RefusingType = make_type("regtest.Refusing", false, refusing_new);

// The token is the key under which runtime-type lookups are cached. Tests pass it next to a
// handle, and it need not belong to the handle's own type: the miss test mixes the two on purpose.
std::int64_t token_of(const char* name) {
    return reinterpret_cast<std::int64_t (*)(const char*)>(
        runtime_test::standin_symbol("standin_type_token"))(name);
}

// Doubles as the check that a handle was released: the tests expect the type's name for a live
// handle and null once the handle has been freed.
const char* type_name_of(std::int64_t handle) {
    return reinterpret_cast<const char* (*)(std::int64_t)>(
        runtime_test::standin_symbol("standin_type_name_of"))(handle);
}

// The null second argument is the base type; interfaces is null when the type lists none, and
// value_type is 1 for a struct.
void define_type(const char* name, const char* interfaces, int value_type) {
    reinterpret_cast<void (*)(const char*, const char*, const char*, std::int32_t)>(
        runtime_test::standin_symbol("standin_define_type"))(name, nullptr, interfaces, value_type);
}

// Resumes one character after the last match, so overlapping matches count too: "aa" in "aaa" is
// found at 0 and at 1 and gives 2. The word must not be empty if the result is to mean anything.
int count_of(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

class TypeRegistryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // PyType_Ready creates the type's dictionary and fills the inherited slots, so it has to
        // succeed before the marks and interface sets are put on the types.
        for (PyTypeObject* type :
             {&IThingType, &ThingType, &OtherType, &PairType, &LateType, &RefusingType}) {
            ASSERT_EQ(PyType_Ready(type), 0);
        }
        ASSERT_TRUE(mark_class_type(&IThingType));
        // This set is what lets ThingType stand in for a result declared as IThing. OtherType gets
        // none, so it is registered and yet not accepted for an interface result.
        ASSERT_EQ(set_interface_sets(&ThingType, {&IThingType}), 0);
        ASSERT_TRUE(mark_class_type(&ThingType));
        ASSERT_TRUE(mark_class_type(&OtherType));
        ASSERT_EQ(set_interface_sets(&PairType, {&IThingType}), 0);
        ASSERT_TRUE(mark_struct_type(&PairType));
        ASSERT_TRUE(mark_class_type(&LateType));
        ASSERT_TRUE(mark_class_type(&RefusingType));
        // The host knows more types than the registry does. IThing, Unregistered, LoosePair, Late,
        // LateCallback and Raising are defined here without a registry entry, which gives the
        // tests names that resolve on the host but find no wrapper type. Late gets its entry in
        // the middle of the miss test.
        define_type("RegTest.IThing", nullptr, 0);
        define_type("RegTest.Thing", "RegTest.IThing", 0);
        define_type("RegTest.Other", nullptr, 0);
        define_type("RegTest.Unregistered", "RegTest.IThing", 0);
        define_type("RegTest.Pair", "RegTest.IThing", 1);
        define_type("RegTest.LoosePair", "RegTest.IThing", 1);
        define_type("RegTest.Late", nullptr, 0);
        define_type("RegTest.LateCallback", nullptr, 0);
        define_type("RegTest.Refusing", nullptr, 0);
        define_type("RegTest.Raising", nullptr, 0);
        // The registry is shared by the whole process, so these entries, and misses remembered by
        // one test, are still there for the next. A new test that needs a fresh lookup should use
        // a type name or token of its own.
        TypeRegistry& registry = type_registry();
        register_type_name(registry, u"RegTest.Thing", &ThingType);
        register_type_name(registry, u"RegTest.Other", &OtherType);
        register_type_name(registry, u"RegTest.Pair", &PairType);
        register_type_name(registry, u"RegTest.Refusing", &RefusingType);
    }

    void SetUp() override {
        // Rules left over from elsewhere are dropped first; the live-handle count taken next is
        // the baseline that TearDown compares with.
        runtime_test::reset_rules();
        live_at_start_ = runtime_test::live_handles();
    }
    void TearDown() override {
        // Clearing the rules and the pending error here also covers a test that left early through
        // an ASSERT, so neither reaches the next test. The count must be back at the baseline,
        // which means that each handle a test creates has to be released by a wrapper, by the
        // wrapping code or by hand.
        runtime_test::reset_rules();
        PyErr_Clear();
        EXPECT_EQ(runtime_test::live_handles(), live_at_start_) << "a handle was lost or kept";
    }

    std::int64_t live_at_start_ = 0;
};

TEST_F(TypeRegistryTest, NullHandleIsNoneEverywhereWithoutAsking) {
    runtime_test::journal_clear();
    // Kind 1 and a token that has a registered type would normally lead to a runtime-type lookup.
    // The zero handle has to win over both.
    ResultRecord null_record = {1, 0, token_of("RegTest.Thing")};
    PyObject* results[] = {
        wrap_handle(0, &ThingType),
        wrap_polymorphic(0, token_of("RegTest.Thing"), &IThingType),
        wrap_class_result(null_record, &IThingType),
        wrap_interface_result(null_record, &IThingType),
        wrap_stream_result(null_record, &IThingType),
    };
    for (PyObject* result : results) {
        // Each result is an owned reference to None and is given back. Py_XDECREF also copes with
        // a null result after a failed EXPECT.
        EXPECT_EQ(result, Py_None);
        Py_XDECREF(result);
    }
    // An empty journal shows that none of the five calls reached the host, neither to ask for a
    // type name nor to free handle 0.
    EXPECT_EQ(runtime_test::journal(), "");
}

TEST_F(TypeRegistryTest, InterfaceResultTakesTheRuntimeTypeOnlyWhenItListsTheInterface) {
    struct Case {
        const char* runtime_name;
        PyTypeObject* expected;
    } cases[] = {
        {"RegTest.Thing", &ThingType},        // registered, lists IThing
        {"RegTest.Other", &IThingType},       // registered, lists nothing
        {"RegTest.Unregistered", &IThingType},
    };
    // Both entry points must agree for each runtime type. For RegTest.Other the lookup does find
    // OtherType, but its missing interface set sends the result back to the declared IThingType.
    // The record form passes kind 0 and still gets the runtime type, unlike wrap_class_result
    // below.
    for (const Case& c : cases) {
        const std::int64_t handle = runtime_test::new_object(c.runtime_name);
        PyObject* pair_result = wrap_polymorphic(handle, token_of(c.runtime_name), &IThingType);
        ASSERT_NE(pair_result, nullptr) << c.runtime_name;
        EXPECT_EQ(Py_TYPE(pair_result), c.expected) << c.runtime_name;
        // Choosing another wrapper type must not change the handle. The wrapper owns it from here
        // on, so the Py_DECREF frees it and the record form needs a second object.
        EXPECT_EQ(wrapper_handle(pair_result), handle);
        Py_DECREF(pair_result);

        const std::int64_t second = runtime_test::new_object(c.runtime_name);
        PyObject* record_result =
            wrap_interface_result({0, second, token_of(c.runtime_name)}, &IThingType);
        ASSERT_NE(record_result, nullptr);
        EXPECT_EQ(Py_TYPE(record_result), c.expected) << c.runtime_name;
        EXPECT_EQ(wrapper_handle(record_result), second);
        Py_DECREF(record_result);
    }
}

TEST_F(TypeRegistryTest, ClassAndStreamResultsTakeAnyRegisteredRuntimeType) {
    const std::int64_t other = runtime_test::new_object("RegTest.Other");
    // OtherType does not list IThing and is chosen all the same: for a class result of kind 1,
    // being registered is enough.
    PyObject* list_result = wrap_class_result({1, other, token_of("RegTest.Other")}, &IThingType);
    ASSERT_NE(list_result, nullptr);
    EXPECT_EQ(Py_TYPE(list_result), &OtherType);
    Py_DECREF(list_result);

    // Kind 0: the declared type, no question asked.
    const std::int64_t plain = runtime_test::new_object("RegTest.Other");
    runtime_test::journal_clear();
    PyObject* declared = wrap_class_result({0, plain, token_of("RegTest.Other")}, &IThingType);
    ASSERT_NE(declared, nullptr);
    // The token still maps to OtherType, as the case above has shown, so getting IThingType here
    // means that kind 0 passed over the lookup.
    EXPECT_EQ(Py_TYPE(declared), &IThingType);
    EXPECT_EQ(count_of(runtime_test::journal(), "GetTypeName"), 0);
    Py_DECREF(declared);

    const std::int64_t stream = runtime_test::new_object("RegTest.Other");
    // The same kind 0 that kept the declared type for a class result does not do so for a stream
    // result: OtherType is chosen although LateType was declared.
    PyObject* stream_result = wrap_stream_result({0, stream, token_of("RegTest.Other")}, &LateType);
    ASSERT_NE(stream_result, nullptr);
    EXPECT_EQ(Py_TYPE(stream_result), &OtherType);
    Py_DECREF(stream_result);

    const std::int64_t unknown = runtime_test::new_object("RegTest.Unregistered");
    // No wrapper type is registered for this name, so the lookup finds nothing and the declared
    // LateType is used.
    PyObject* fallback =
        wrap_stream_result({1, unknown, token_of("RegTest.Unregistered")}, &LateType);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(Py_TYPE(fallback), &LateType);
    Py_DECREF(fallback);
}

TEST_F(TypeRegistryTest, PythonObjectHandedBackIsReturnedItself) {
    PyObject* object = PyList_New(0);
    // Counted before the wraps so that the check further down measures only what the two calls
    // add.
    const Py_ssize_t references = Py_REFCNT(object);
    // In a record of kind 2 the value field holds the address of a Python object, not a host
    // handle, and the token is not needed. The cast goes through intptr_t because a pointer has to
    // become an integer of its own size first.
    const ClrHandle as_value = static_cast<ClrHandle>(reinterpret_cast<std::intptr_t>(object));
    PyObject* interface_result = wrap_interface_result({2, as_value, 0}, &IThingType);
    PyObject* stream_result = wrap_stream_result({2, as_value, 0}, &LateType);
    EXPECT_EQ(interface_result, object);
    EXPECT_EQ(stream_result, object);
    // Each call returns a new reference and leaves the caller's own in place, hence plus 2 and
    // three releases below.
    EXPECT_EQ(Py_REFCNT(object), references + 2);
    Py_XDECREF(interface_result);
    Py_XDECREF(stream_result);
    Py_DECREF(object);
}

TEST_F(TypeRegistryTest, UnregisteredValueResultIsBoxedAndTheValueHandleReleased) {
    const std::int64_t value = runtime_test::new_object("RegTest.LoosePair");
    runtime_test::journal_clear();
    // A struct without a registered wrapper cannot sit under the class-type IThingType with its
    // value handle. It is boxed, the wrapper owns the new handle, and the old one is freed.
    PyObject* result = wrap_interface_result({1, value, token_of("RegTest.LoosePair")}, &IThingType);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Py_TYPE(result), &IThingType);
    EXPECT_NE(wrapper_handle(result), value);
    const std::string journal = runtime_test::journal();
    // The closing bracket is part of the search text, so handle 7 does not also match a call for
    // handle 71.
    EXPECT_EQ(count_of(journal, "BoxStcTarget(" + std::to_string(value) + ")"), 1) << journal;
    EXPECT_STREQ(type_name_of(wrapper_handle(result)), "RegTest.LoosePair");
    EXPECT_EQ(type_name_of(value), nullptr) << "the value-type handle was not released";
    Py_DECREF(result);
}

TEST_F(TypeRegistryTest, RegisteredValueTypeKeepsItsHandle) {
    const std::int64_t value = runtime_test::new_object("RegTest.Pair");
    runtime_test::journal_clear();
    // PairType is registered and lists IThing, so the value handle goes straight into a PairType
    // wrapper. Boxing it would give a different handle and a journal entry.
    PyObject* result = wrap_interface_result({1, value, token_of("RegTest.Pair")}, &IThingType);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Py_TYPE(result), &PairType);
    EXPECT_EQ(wrapper_handle(result), value);
    EXPECT_EQ(count_of(runtime_test::journal(), "BoxStcTarget"), 0);
    Py_DECREF(result);
}

TEST_F(TypeRegistryTest, MissIsRememberedByResultLookupsOnly) {
    const std::int64_t token = token_of("RegTest.Late");
    const std::int64_t first = runtime_test::new_object("RegTest.Late");
    runtime_test::journal_clear();
    // The first lookup asks the host for the name, finds no entry and stores the miss under the
    // token. The second is answered from there, so the count is 1 for two calls, and a miss sets
    // no Python error.
    EXPECT_EQ(lookup_runtime_type(first, token), nullptr);
    EXPECT_EQ(lookup_runtime_type(first, token), nullptr);
    EXPECT_EQ(count_of(runtime_test::journal(), "GetTypeName"), 1);
    EXPECT_FALSE(PyErr_Occurred());

    // Registered after the miss: result lookups keep the miss for good.
    register_type_name(type_registry(), u"RegTest.Late", &LateType);
    runtime_test::journal_clear();
    EXPECT_EQ(lookup_runtime_type(first, token), nullptr);
    EXPECT_EQ(count_of(runtime_test::journal(), "GetTypeName"), 0);

    // Callback lookups store found types only.
    const std::int64_t callback_token = token_of("RegTest.LateCallback");
    runtime_test::journal_clear();
    // The handle is of type Late but the token belongs to LateCallback. The fresh token gets past
    // the miss stored above, while the name query goes by the handle and yields RegTest.Late,
    // which is registered by now.
    EXPECT_EQ(lookup_callback_type(first, callback_token), &LateType);  // asks: the name is Late
    EXPECT_EQ(lookup_callback_type(first, callback_token), &LateType);  // cached
    EXPECT_EQ(count_of(runtime_test::journal(), "GetTypeName"), 1);
    const std::int64_t unknown = runtime_test::new_object("RegTest.Unregistered");
    // The offset gives a cache key apart from the type's own token, which other tests look up
    // through the result path.
    const std::int64_t unknown_token = token_of("RegTest.Unregistered") + 1000000;
    runtime_test::journal_clear();
    EXPECT_EQ(lookup_callback_type(unknown, unknown_token), nullptr);
    EXPECT_EQ(lookup_callback_type(unknown, unknown_token), nullptr);
    // Two calls, two questions: a callback miss is not stored, so a type registered later can
    // still be found.
    EXPECT_EQ(count_of(runtime_test::journal(), "GetTypeName"), 2);
    // Lookups do not take over the handle. No wrapper was made for these two, so they are freed by
    // hand to bring the count back to the baseline.
    reinterpret_cast<void (*)(std::int64_t)>(runtime_test::standin_symbol("standin_free_handle"))(
        first);
    reinterpret_cast<void (*)(std::int64_t)>(runtime_test::standin_symbol("standin_free_handle"))(
        unknown);
}

TEST_F(TypeRegistryTest, CallbackWrapOfAnUnregisteredTypeReleasesTheHandle) {
    const std::int64_t raising = runtime_test::new_object("RegTest.Unregistered");
    // This overload reports an unregistered type by raising. The one with an out pointer, tested
    // below, returns 0 instead and sets no error. In both cases the handle is used up.
    EXPECT_EQ(wrap_by_runtime_type(raising, token_of("RegTest.Unregistered")), nullptr);
    ASSERT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
    PyObject *type, *value, *traceback;
    // PyErr_Fetch clears the pending error and hands over its three references, any of which may
    // be null. PyObject_Str gives the message whether the value is a bare string or an exception
    // object.
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* text = PyObject_Str(value);
    EXPECT_STREQ(PyUnicode_AsUTF8(text), "unknown wrapper type");
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    EXPECT_EQ(type_name_of(raising), nullptr);

    const std::int64_t status_form = runtime_test::new_object("RegTest.Unregistered");
    // A start value that is compared and not dereferenced. It shows that a return of 0 leaves the
    // out pointer unwritten.
    PyObject* untouched = reinterpret_cast<PyObject*>(0x1234);
    EXPECT_EQ(wrap_by_runtime_type(status_form, token_of("RegTest.Unregistered"), &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<PyObject*>(0x1234));
    EXPECT_FALSE(PyErr_Occurred());
    EXPECT_EQ(type_name_of(status_form), nullptr);
}

TEST_F(TypeRegistryTest, CallbackWrapOfARegisteredType) {
    const std::int64_t first = runtime_test::new_object("RegTest.Thing");
    PyObject* raising_form = wrap_by_runtime_type(first, token_of("RegTest.Thing"));
    ASSERT_NE(raising_form, nullptr);
    EXPECT_EQ(Py_TYPE(raising_form), &ThingType);
    EXPECT_EQ(wrapper_handle(raising_form), first);
    Py_DECREF(raising_form);

    const std::int64_t second = runtime_test::new_object("RegTest.Thing");
    PyObject* out = nullptr;
    // The status form returns 1 for a wrapped object, 0 for an unregistered type and -1 for an
    // error. With 1, the out pointer holds an owned reference.
    EXPECT_EQ(wrap_by_runtime_type(second, token_of("RegTest.Thing"), &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Py_TYPE(out), &ThingType);
    Py_DECREF(out);
}

TEST_F(TypeRegistryTest, FailedConstructionReleasesTheHandle) {
    const std::int64_t declared = runtime_test::new_object("RegTest.Refusing");
    // The wrap takes the handle over when it is called, not when it succeeds. Since no wrapper
    // exists to free it after the refusal, the wrapping code has to.
    EXPECT_EQ(wrap_handle(declared, &RefusingType), nullptr);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
    PyErr_Clear();
    EXPECT_EQ(type_name_of(declared), nullptr);

    const std::int64_t by_callback = runtime_test::new_object("RegTest.Refusing");
    // Starting from None rather than null makes the write visible: on -1 the out pointer is set to
    // null, whereas on 0 it is left alone.
    PyObject* out = Py_None;
    EXPECT_EQ(wrap_by_runtime_type(by_callback, token_of("RegTest.Refusing"), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_TypeError));
    PyErr_Clear();
    EXPECT_EQ(type_name_of(by_callback), nullptr);
}

TEST_F(TypeRegistryTest, FailedTypeNameQueryFailsTheWrapAndIsNotRemembered) {
    const std::int64_t token = token_of("RegTest.Raising");
    const std::int64_t handle = runtime_test::new_object("RegTest.Raising");
    runtime_test::set_raise("Velmora.Plexor.Interop.ExchangeHost", "GetTypeName",
                            "System.InvalidOperationException", "no name");
    // A failed name query is an error, not a miss: no wrapper of the declared type is made, the
    // host exception arrives as RuntimeError, and the handle is released.
    EXPECT_EQ(wrap_polymorphic(handle, token, &IThingType), nullptr);
    EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_RuntimeError));
    PyErr_Clear();
    EXPECT_EQ(type_name_of(handle), nullptr);
    // The rule has to go before the second attempt, which uses the same token and would otherwise
    // fail again.
    runtime_test::reset_rules();

    const std::int64_t again = runtime_test::new_object("RegTest.Raising");
    runtime_test::journal_clear();
    PyObject* result = wrap_polymorphic(again, token, &IThingType);
    ASSERT_NE(result, nullptr);
    // One question on the retry shows that the failure left nothing in the cache. A remembered
    // miss would have given 0 here.
    EXPECT_EQ(count_of(runtime_test::journal(), "GetTypeName"), 1);
    Py_DECREF(result);
}

}  // namespace
