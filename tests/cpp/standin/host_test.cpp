// The stand-in platform as the module meets it, in one process: the host
// library loaded once, one domain, the host classes bound by name and the
// fake callbacks registered.  Each test leaves no handle and no fake Python
// object behind (checked in TearDown).
#include "platform_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using harness::kAssembly;
using harness::kExchangeHost;
using harness::kObjectHost;

// The first call starts the platform and later calls return the same one, so the tests share its
// runtime state. The pointer is never deleted, which keeps the platform alive past the last test
// and leaves no destructor to run at process exit.
harness::Platform& platform() {
    // APP_PATHS starts with a directory that does not exist: the search
    // goes on to the next one.
    static harness::Platform* p =
        new harness::Platform(harness::start_platform(std::string(STANDIN_BUILD_DIR "/no-such-dir;") + STANDIN_ASSEMBLY_DIR));
    return *p;
}

// SetUp borrows the shared platform, drops rules, journal and recorded exceptions, and then notes
// how many handles and fake objects are alive. A test frees what it creates, and TearDown compares
// the counts with those notes. Comparing with a baseline instead of zero keeps anything the
// platform itself holds out of the result. A failed ASSERT leaves a test early, so leak messages
// from TearDown may merely follow from an earlier failure.
class StandinHost : public ::testing::Test {
protected:
    void SetUp() override {
        p = &platform();
        c = &p->control;
        x = &p->exchange;
        o = &p->objects;
        c->reset_rules();
        c->journal_clear();
        fake::raised().clear();
        // Tests also count from this baseline: base_handles + 2 means that the test itself holds
        // two handles at that point.
        base_handles = c->live_handles();
        base_objects = fake::live_objects();
    }
    void TearDown() override {
        // Dropped before the checks, so a missing or raise rule set by this test cannot reach the
        // next one even when an expectation below fails.
        c->reset_rules();
        EXPECT_EQ(c->live_handles(), base_handles) << "handles left in the table";
        EXPECT_EQ(fake::live_objects(), base_objects) << "fake Python objects not released";
    }

    // The one exception the callback received since the last call.
    std::u16string only_exception_type() {
        // EXPECT is used because ASSERT needs a function that returns void. The test therefore
        // runs on after a wrong count, and the check for an empty list keeps back() from being
        // called on nothing.
        EXPECT_EQ(fake::raised().size(), 1u);
        if (fake::raised().empty()) return u"";
        // A missing type name becomes the text <null>, so it cannot be mistaken for the empty
        // result given when nothing was raised.
        std::u16string type = fake::raised().back().first.value_or(u"<null>");
        // Clearing makes the next call count from zero. Loops that call this once per row depend
        // on it.
        fake::raised().clear();
        return type;
    }

    // Hands the raw status back instead of checking it, so that tests can compare failure numbers
    // with one another. The out pointer is passed on as it is, which lets a test give null for it.
    std::int32_t bind_status(const char* assembly, const char* type, const char* method, void** out) {
        return p->host.create_delegate(assembly, type, method, out);
    }

    // The delegate is a parameter so that one helper serves both ToStringOfObj and ToStringOfStc.
    // The slot receives a reference that belongs to the caller: the text is copied out first and
    // the reference dropped afterwards, otherwise TearDown would count a leaked object.
    std::u16string text_of(ClrHandle handle, ObjectToStringFn to_string) {
        PyObjectRef slot = nullptr;
        EXPECT_EQ(to_string(handle, &slot), 1);
        if (!slot) return u"<none>";
        std::u16string text = fake::as_object(slot)->text;
        fake::decref(slot);
        return text;
    }

    // These four point into the shared platform and own nothing.
    harness::Platform* p = nullptr;
    harness::Control* c = nullptr;
    harness::Exchange* x = nullptr;
    harness::Objects* o = nullptr;
    std::int64_t base_handles = 0;
    int base_objects = 0;
};

const std::vector<const char*> kExchangeMethods = {
    "GetTypeName", "SetExceptionCallback", "SetCatchAndClearErrorCallback", "SetU16StrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback", "SetPyStrBuilderCallback", "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks", "SetPyStaticCallbacks", "SetPyGenericCallbacks", "FreePendingArgs", "FreeInstance",
    "InitServices", "BoxStcTarget"};
const std::vector<const char*> kObjectMethods = {
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj", "IsEqualsOfStc",
    "IsTypeOf", "GetTypeName", "GetObjType", "GetStcType", "Dispose"};

// Binds each name twice and expects the same non-null pointer both times, so a caller may bind
// again without getting a second delegate. GetTypeName stands in both lists, which is why the
// class has to take part in the lookup as well as the method name.
TEST_F(StandinHost, EveryHostClassMethodBindsByNameAndStaysTheSame) {
    for (const auto& [type, methods] : {std::pair{kExchangeHost, kExchangeMethods}, std::pair{kObjectHost, kObjectMethods}}) {
        for (const char* method : methods) {
            void* first = nullptr;
            void* second = nullptr;
            EXPECT_EQ(bind_status(kAssembly, type, method, &first), 0) << type << "::" << method;
            EXPECT_EQ(bind_status(kAssembly, type, method, &second), 0) << type << "::" << method;
            EXPECT_NE(first, nullptr) << method;
            EXPECT_EQ(first, second) << method;
        }
    }
    // The two GetTypeName methods are different delegates.
    void* exchange = nullptr;
    void* object = nullptr;
    bind_status(kAssembly, kExchangeHost, "GetTypeName", &exchange);
    bind_status(kAssembly, kObjectHost, "GetTypeName", &object);
    EXPECT_NE(exchange, object);
}

// Breaks one part of the name at a time while the parts before it stay valid. The three failures
// must give three different non-zero numbers, so a caller can tell from the status which part was
// not found.
TEST_F(StandinHost, UnknownAssemblyTypeAndMethodEachHaveTheirOwnErrorNumber) {
    int marker = 0;
    // Starting from a non-null address proves that the failing call itself writes null. It is set
    // again before the next attempts because each one has cleared it.
    void* out = &marker;
    std::int32_t no_assembly = bind_status("PxrInterop.Velmora.Nowhere", kExchangeHost, "InitServices", &out);
    EXPECT_EQ(out, nullptr);
    out = &marker;
    std::int32_t no_type = bind_status(kAssembly, "Velmora.Plexor.Interop.NoSuchHost", "InitServices", &out);
    EXPECT_EQ(out, nullptr);
    out = &marker;
    std::int32_t no_method = bind_status(kAssembly, kExchangeHost, "NoSuchMethod", &out);
    EXPECT_EQ(out, nullptr);

    EXPECT_NE(no_assembly, 0);
    EXPECT_NE(no_type, 0);
    EXPECT_NE(no_method, 0);
    EXPECT_NE(no_assembly, no_type);
    EXPECT_NE(no_assembly, no_method);
    EXPECT_NE(no_type, no_method);

    // A method of the other host class, or in another letter case, is unknown too.
    struct Case {
        const char* type;
        const char* method;
    };
    // Comparing with no_method, not just with non-zero, shows that the assembly and the type were
    // found and that the method lookup was what failed.
    for (Case k : {Case{kExchangeHost, "GetHashOfObj"}, Case{kObjectHost, "FreeInstance"},
                   Case{kExchangeHost, "initservices"}, Case{kExchangeHost, ""}}) {
        out = &marker;
        EXPECT_EQ(bind_status(kAssembly, k.type, k.method, &out), no_method) << k.type << "::" << k.method;
        EXPECT_EQ(out, nullptr);
    }
    // A type or assembly name that differs in letter case alone fails with the number of its own
    // level, so the comparison is case-sensitive at all three levels.
    EXPECT_EQ(bind_status(kAssembly, "velmora.plexor.interop.exchangehost", "InitServices", &out), no_type);
    EXPECT_EQ(bind_status("pxrinterop.velmora.terrik", kExchangeHost, "InitServices", &out), no_assembly);
    // Null names are refused, never dereferenced.
    EXPECT_NE(bind_status(nullptr, kExchangeHost, "InitServices", &out), 0);
    // For null names the test asks for some non-zero status and leaves open which one.
    EXPECT_NE(bind_status(kAssembly, nullptr, "InitServices", &out), 0);
    EXPECT_NE(bind_status(kAssembly, kExchangeHost, nullptr, &out), 0);
    EXPECT_NE(bind_status(kAssembly, kExchangeHost, "InitServices", nullptr), 0);
}

TEST_F(StandinHost, DomainIsReportedRunningAndCannotBeCreatedTwice) {
    EXPECT_NE(p->host.is_domain_initialized(), 0);
    EXPECT_EQ(c->domain_ready(), 1);
    // A newly built property set for a second attempt. It must fail with a non-zero status, and
    // the check after it makes sure that the refused attempt has not taken the running domain
    // down.
    harness::Properties properties(STANDIN_ASSEMBLY_DIR);
    EXPECT_NE(properties.initialize(p->host), 0);
    EXPECT_NE(p->host.is_domain_initialized(), 0);
}

TEST_F(StandinHost, GetTypeNameBuildsTheFullNameWithTheU16Builder) {
    c->define_type("Velmora.Tests.Widget", nullptr, "", 0);
    for (const char* type : {"System.Object", "Velmora.Tests.Widget"}) {
        ClrHandle h = c->new_object(type);
        ASSERT_NE(h, 0);
        // The result is an untyped pointer to a heap string that the caller owns. It has to be
        // cast back to std::u16string before delete, since deleting through a void pointer is
        // undefined.
        auto* name = static_cast<std::u16string*>(x->GetTypeName(h));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, fake::u16(type));
        delete name;
        x->FreeInstance(h);
    }
}

// Frees three handles, then frees one of them again together with two numbers that name nothing.
// The bad calls must leave the table alone, raise nothing and still be counted.
TEST_F(StandinHost, FreeInstanceReleasesAndIgnoresStaleHandles) {
    std::vector<ClrHandle> handles;
    for (int i = 0; i < 3; ++i) handles.push_back(c->new_object("System.Object"));
    EXPECT_EQ(c->live_handles(), base_handles + 3);
    for (ClrHandle h : handles) {
        EXPECT_NE(h, 0);
        x->FreeInstance(h);
    }
    EXPECT_EQ(c->live_handles(), base_handles);

    // SetUp does not reset this counter, so the test remembers its value and looks at the
    // difference: the repeated handle, zero and the unknown number make 3.
    std::int64_t stale = c->stale_frees();
    c->journal_clear();
    x->FreeInstance(handles[0]);  // already freed
    x->FreeInstance(0);
    x->FreeInstance(987654321);  // never handed out
    EXPECT_EQ(c->live_handles(), base_handles);
    EXPECT_EQ(c->stale_frees(), stale + 3);
    // The journal was cleared just before, so these are the three stale calls. A call is recorded
    // even when it releases nothing.
    ASSERT_EQ(c->journal_size(), 3);
    EXPECT_STREQ(c->journal_entry(0),
                 ("Velmora.Plexor.Interop.ExchangeHost::FreeInstance(" + std::to_string(handles[0]) + ")").c_str());
    EXPECT_TRUE(fake::raised().empty());

    // A freed handle is not reused, and using it raises instead of crashing.
    ClrHandle next = c->new_object("System.Object");
    // Handle numbers go up and are not given out twice. If the number of handles[1] were reused,
    // the stale call below would quietly act on the wrong object instead of raising.
    EXPECT_GT(next, handles.back());
    EXPECT_EQ(o->GetHashOfObj(handles[1]), 0);
    EXPECT_EQ(fake::raised().size(), 1u);
    fake::raised().clear();
    x->FreeInstance(next);
}

TEST_F(StandinHost, BoxStcTargetMakesANewHandleHoldingACopy) {
    // The last argument 1 makes Point a value type, which is what the Stc methods work on. The
    // reference types in these tests pass 0.
    c->define_type("Velmora.Tests.Point", nullptr, "", 1);
    ClrHandle value = c->new_object("Velmora.Tests.Point");
    ASSERT_NE(value, 0);
    c->set_property_int(value, "X", 3);

    ClrHandle boxed = x->BoxStcTarget(value);
    ASSERT_NE(boxed, 0);
    EXPECT_NE(boxed, value);
    // Boxing consumes nothing: the original handle and the box are both live, and both must be
    // freed.
    EXPECT_EQ(c->live_handles(), base_handles + 2);
    EXPECT_TRUE(fake::raised().empty());

    auto* name = static_cast<std::u16string*>(x->GetTypeName(boxed));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, u"Velmora.Tests.Point");
    delete name;

    // Kind 1 marks a handle of a value type and kind 0 a handle of a reference. The box travels as
    // kind 0 because it is an object, and the comparison is made in both directions.
    HandleArg as_value{1, static_cast<std::intptr_t>(value)};
    HandleArg as_boxed{0, static_cast<std::intptr_t>(boxed)};
    EXPECT_EQ(o->IsEqualsOfObj(boxed, &as_value), 1);
    EXPECT_EQ(o->IsEqualsOfStc(value, &as_boxed), 1);
    // The box and the value compare equal, so they must also hash alike; otherwise the same value
    // could be missed in a hashed collection depending on its form.
    EXPECT_EQ(o->GetHashOfObj(boxed), o->GetHashOfStc(value));

    // The box holds a copy: changing the value afterwards leaves it alone.
    c->set_property_int(value, "X", 4);
    // The value now has X = 4 while the box still has X = 3, so the two are no longer equal.
    EXPECT_EQ(o->IsEqualsOfStc(value, &as_boxed), 0);

    // Releasing the value handle keeps the box alive, and the other way round.
    x->FreeInstance(value);
    EXPECT_EQ(c->live_handles(), base_handles + 1);
    EXPECT_EQ(text_of(boxed, o->ToStringOfObj), u"Velmora.Tests.Point");
    EXPECT_TRUE(fake::raised().empty());
    x->FreeInstance(boxed);
}

// Calls each listed method with handle 0. It must return its zero or failure result and deliver
// exactly one NullReferenceException through the callback instead of crashing.
TEST_F(StandinHost, NullReceiverRaisesNullReferenceException) {
    // A row pairs a name for the failure message with a call that judges its own result, because
    // the methods differ in signature and in what counts as zero.
    struct Call {
        const char* name;
        std::function<bool(harness::Exchange&, harness::Objects&)> run;  // true when the result is the zero value
    };
    // Two of the lambdas capture this by reference, so it has to live until the loop below has
    // finished.
    HandleArg none{0, 0};
    // The ToString rows accept any status but 1, provided that the slot is still null. Dispose
    // returns nothing, so its row answers true and is really tested by the exception check in the
    // loop.
    const std::vector<Call> calls = {
        {"ToStringOfObj", [](auto&, auto& o) { PyObjectRef s = nullptr; return o.ToStringOfObj(0, &s) != 1 && !s; }},
        {"ToStringOfStc", [](auto&, auto& o) { PyObjectRef s = nullptr; return o.ToStringOfStc(0, &s) != 1 && !s; }},
        {"GetHashOfObj", [](auto&, auto& o) { return o.GetHashOfObj(0) == 0; }},
        {"GetHashOfStc", [](auto&, auto& o) { return o.GetHashOfStc(0) == 0; }},
        {"IsEqualsOfObj", [&none](auto&, auto& o) { return o.IsEqualsOfObj(0, &none) == 0; }},
        {"IsEqualsOfStc", [&none](auto&, auto& o) { return o.IsEqualsOfStc(0, &none) == 0; }},
        {"GetObjType", [](auto&, auto& o) { ClrHandle s = 0; return o.GetObjType(0, &s) == 0 && s == 0; }},
        {"GetStcType", [](auto&, auto& o) { ClrHandle s = 0; return o.GetStcType(0, &s) == 0 && s == 0; }},
        {"Dispose", [](auto&, auto& o) { o.Dispose(0); return true; }},
        {"IsTypeOf", [](auto&, auto& o) { return o.IsTypeOf(0, 0) == 0; }},
        {"ObjectHost.GetTypeName", [](auto&, auto& o) { return o.GetTypeName(0) == nullptr; }},
        {"ExchangeHost.GetTypeName", [](auto& x, auto&) { return x.GetTypeName(0) == nullptr; }},
        {"BoxStcTarget", [](auto& x, auto&) { return x.BoxStcTarget(0) == 0; }},
    };
    for (const Call& call : calls) {
        EXPECT_TRUE(call.run(*x, *o)) << call.name;
        // This call also empties the list, so a row that raises nothing cannot pass on the
        // exception of the row before it.
        EXPECT_EQ(only_exception_type(), u"System.NullReferenceException") << call.name;
    }
}

TEST_F(StandinHost, ToStringAnswersTheTypeNameOrTheTextSet) {
    c->define_type("Velmora.Tests.Widget", nullptr, "", 0);
    c->define_type("Velmora.Tests.Point", nullptr, "", 1);
    ClrHandle widget = c->new_object("Velmora.Tests.Widget");
    ClrHandle point = c->new_object("Velmora.Tests.Point");
    EXPECT_EQ(text_of(widget, o->ToStringOfObj), u"Velmora.Tests.Widget");
    EXPECT_EQ(text_of(point, o->ToStringOfStc), u"Velmora.Tests.Point");
    // Text goes in as UTF-8 and comes back as UTF-16. The four bytes F0 9F 98 80 are U+1F600,
    // which becomes the surrogate pair D83D DE00, so a conversion unit by unit would fail here.
    c->set_text(widget, "Widget \xC3\xA9 \xF0\x9F\x98\x80");  // é and a character beyond the BMP
    EXPECT_EQ(text_of(widget, o->ToStringOfObj), u"Widget \u00e9 \U0001F600");
    c->set_text(widget, "");
    EXPECT_EQ(text_of(widget, o->ToStringOfObj), u"");
    // Null withdraws the text, and the type name shows again.
    c->set_text(widget, nullptr);
    EXPECT_EQ(text_of(widget, o->ToStringOfObj), u"Velmora.Tests.Widget");

    // The GetTypeName of this class returns a fake Python object, not the heap string of the
    // exchange class, so it is released with decref and never with delete.
    PyObjectRef name = o->GetTypeName(widget);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(fake::as_object(name)->text, u"Velmora.Tests.Widget");
    fake::decref(name);
    EXPECT_TRUE(fake::raised().empty());
    x->FreeInstance(widget);
    x->FreeInstance(point);
}

TEST_F(StandinHost, HashIsStablePerObjectAndByValueForValueTypes) {
    c->define_type("Velmora.Tests.Point", nullptr, "", 1);
    ClrHandle a = c->new_object("System.Object");
    ClrHandle b = c->new_object("System.Object");
    EXPECT_EQ(o->GetHashOfObj(a), o->GetHashOfObj(a));
    // Two plain objects of one type must differ, which rules out a hash made from the type alone.
    EXPECT_NE(o->GetHashOfObj(a), o->GetHashOfObj(b));

    ClrHandle p1 = c->new_object("Velmora.Tests.Point");
    ClrHandle p2 = c->new_object("Velmora.Tests.Point");
    c->set_property_int(p1, "X", 7);
    c->set_property_int(p2, "X", 7);
    EXPECT_EQ(o->GetHashOfStc(p1), o->GetHashOfStc(p2));
    // Changing X from 7 to 8 after the hash was already asked for shows that the hash follows the
    // current contents and is not kept from the first call.
    c->set_property_int(p2, "X", 8);
    EXPECT_NE(o->GetHashOfStc(p1), o->GetHashOfStc(p2));
    EXPECT_TRUE(fake::raised().empty());
    for (ClrHandle h : {a, b, p1, p2}) x->FreeInstance(h);
}

TEST_F(StandinHost, EqualityByIdentityForReferencesAndByValueForValues) {
    c->define_type("Velmora.Tests.Point", nullptr, "", 1);
    ClrHandle a = c->new_object("System.Object");
    ClrHandle b = c->new_object("System.Object");
    ClrHandle p1 = c->new_object("Velmora.Tests.Point");
    ClrHandle p2 = c->new_object("Velmora.Tests.Point");
    c->set_property_int(p1, "X", 1);
    c->set_property_int(p2, "X", 1);
    auto arg = [](std::int32_t kind, ClrHandle h) { return HandleArg{kind, static_cast<std::intptr_t>(h)}; };

    // The delegate is part of the row: reference receivers use IsEqualsOfObj and value receivers
    // use IsEqualsOfStc.
    struct Case {
        const char* what;
        ObjectIsEqualsFn fn;
        ClrHandle self;
        HandleArg other;
        std::uint8_t expected;
    };
    // Its address merely fills the value of a kind 2 argument. There is no fake Python object
    // behind it.
    int python_object = 0;
    const std::vector<Case> cases = {
        {"same reference", o->IsEqualsOfObj, a, arg(0, a), 1},
        {"other reference", o->IsEqualsOfObj, a, arg(0, b), 0},
        {"None", o->IsEqualsOfObj, a, arg(0, 0), 0},
        {"value with None", o->IsEqualsOfStc, p1, arg(0, 0), 0},
        {"equal values", o->IsEqualsOfStc, p1, arg(1, p2), 1},
        {"value with reference", o->IsEqualsOfStc, p1, arg(0, a), 0},
        {"reference with value", o->IsEqualsOfObj, a, arg(1, p1), 0},
        {"a Python object", o->IsEqualsOfObj, a, HandleArg{2, reinterpret_cast<std::intptr_t>(&python_object)}, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(k.fn(k.self, &k.other), k.expected) << k.what;
    // Unequal kinds, None and a Python object are ordinary answers of 0, not errors, so nothing
    // may have been raised.
    EXPECT_TRUE(fake::raised().empty());

    // Two handles of one object are equal: each GetObjType gives a new
    // handle of the same System.Type object.
    ClrHandle t1 = 0, t2 = 0;
    ASSERT_NE(o->GetObjType(a, &t1), 0);
    ASSERT_NE(o->GetObjType(b, &t2), 0);
    // The numbers differ although the object is one, so equality and hash must look at the target
    // and not at the handle number.
    EXPECT_NE(t1, t2);
    HandleArg other_type = arg(0, t2);
    EXPECT_EQ(o->IsEqualsOfObj(t1, &other_type), 1);
    EXPECT_EQ(o->GetHashOfObj(t1), o->GetHashOfObj(t2));
    for (ClrHandle h : {a, b, p1, p2, t1, t2}) x->FreeInstance(h);
}

TEST_F(StandinHost, GetObjTypeGivesAHandleOfTheRuntimeType) {
    c->define_type("Velmora.Tests.Shape", nullptr, "", 0);
    // The second argument names the base type, so Circle derives from Shape while Shape and Point
    // have no base given.
    c->define_type("Velmora.Tests.Circle", "Velmora.Tests.Shape", "", 0);
    c->define_type("Velmora.Tests.Point", nullptr, "", 1);
    ClrHandle circle = c->new_object("Velmora.Tests.Circle");
    ClrHandle shape = c->new_object("Velmora.Tests.Shape");
    ClrHandle point = c->new_object("Velmora.Tests.Point");

    ClrHandle circle_type = 0, shape_type = 0, point_type = 0;
    EXPECT_NE(o->GetObjType(circle, &circle_type), 0);
    EXPECT_NE(o->GetObjType(shape, &shape_type), 0);
    EXPECT_NE(o->GetStcType(point, &point_type), 0);
    // Three objects and three type handles are live now. A type handle is freed like any other.
    EXPECT_EQ(c->live_handles(), base_handles + 6);

    // The text of a type object is the name of the type it describes, while the type name of the
    // type object itself is System.RuntimeType.
    EXPECT_EQ(text_of(circle_type, o->ToStringOfObj), u"Velmora.Tests.Circle");
    EXPECT_EQ(text_of(point_type, o->ToStringOfObj), u"Velmora.Tests.Point");
    auto* name = static_cast<std::u16string*>(x->GetTypeName(circle_type));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, u"System.RuntimeType");
    delete name;

    // The test accepts the type itself and a base type. A Circle is a Shape, but a Shape is not a
    // Circle, and Point is related to neither.
    EXPECT_EQ(o->IsTypeOf(circle, circle_type), 1);
    EXPECT_EQ(o->IsTypeOf(circle, shape_type), 1);
    EXPECT_EQ(o->IsTypeOf(shape, circle_type), 0);
    EXPECT_EQ(o->IsTypeOf(point, shape_type), 0);
    EXPECT_TRUE(fake::raised().empty());
    for (ClrHandle h : {circle, shape, point, circle_type, shape_type, point_type}) x->FreeInstance(h);
}

TEST_F(StandinHost, DisposeMarksTheObjectAndIsJournaled) {
    ClrHandle h = c->new_object("System.Object");
    // The answer has three values: 0 for a live object not disposed, 1 after Dispose, and -1 once
    // the handle has been freed. Disposing does not free the handle.
    EXPECT_EQ(c->is_disposed(h), 0);
    c->journal_clear();
    o->Dispose(h);
    EXPECT_EQ(c->is_disposed(h), 1);
    ASSERT_EQ(c->journal_size(), 1);
    EXPECT_STREQ(c->journal_entry(0), ("Velmora.Plexor.Interop.ObjectHost::Dispose(" + std::to_string(h) + ")").c_str());
    x->FreeInstance(h);
    EXPECT_EQ(c->is_disposed(h), -1);
}

TEST_F(StandinHost, JournalDecodesArguments) {
    ClrHandle h = c->new_object("System.Object");
    std::string hs = std::to_string(h);
    HandleArg none{0, 0};
    HandleArg value{1, 42};
    c->journal_clear();
    o->GetHashOfObj(h);
    o->IsEqualsOfObj(h, &none);
    o->IsEqualsOfStc(h, &value);
    fake::raised().clear();  // 42 is not a live handle
    // The list is cleared after the null arguments without being checked, since this test is about
    // the journal text alone.
    o->IsEqualsOfObj(h, nullptr);
    fake::raised().clear();
    o->ToStringOfObj(h, nullptr);
    fake::raised().clear();
    // The standard callback is registered again, so the later tests keep receiving exceptions. The
    // journal writes fn for a pointer, which keeps the expected text free of addresses.
    x->SetExceptionCallback(&fake::on_exception);
    x->SetPyStaticCallbacks(nullptr);
    x->InitServices();
    const std::vector<std::string> expected = {
        "Velmora.Plexor.Interop.ObjectHost::GetHashOfObj(" + hs + ")",
        "Velmora.Plexor.Interop.ObjectHost::IsEqualsOfObj(" + hs + ", {0,0})",
        "Velmora.Plexor.Interop.ObjectHost::IsEqualsOfStc(" + hs + ", {1,42})",
        "Velmora.Plexor.Interop.ObjectHost::IsEqualsOfObj(" + hs + ", null)",
        "Velmora.Plexor.Interop.ObjectHost::ToStringOfObj(" + hs + ", null)",
        "Velmora.Plexor.Interop.ExchangeHost::SetExceptionCallback(fn)",
        "Velmora.Plexor.Interop.ExchangeHost::SetPyStaticCallbacks(null)",
        "Velmora.Plexor.Interop.ExchangeHost::InitServices()",
    };
    // The sizes must agree before the loop, because an index past the end gives null instead of a
    // string.
    ASSERT_EQ(c->journal_size(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(c->journal_entry(static_cast<std::int32_t>(i)), expected[i].c_str());
    EXPECT_EQ(c->journal_entry(static_cast<std::int32_t>(expected.size())), nullptr);
    EXPECT_EQ(c->journal_entry(-1), nullptr);
    c->journal_clear();
    EXPECT_EQ(c->journal_size(), 0);
    x->FreeInstance(h);
}

TEST_F(StandinHost, MissingRuleReportsTheUnknownMethodNumber) {
    void* out = nullptr;
    // The number for an unknown method is taken from a real failure, so the rule has to look
    // exactly like a method that does not exist.
    std::int32_t no_method = bind_status(kAssembly, kExchangeHost, "NoSuchMethod", &out);
    c->set_missing(kExchangeHost, "BoxStcTarget", 1);
    EXPECT_EQ(bind_status(kAssembly, kExchangeHost, "BoxStcTarget", &out), no_method);
    EXPECT_EQ(out, nullptr);
    // Only that pair: the same method name of the other class still binds.
    c->set_missing(kObjectHost, "GetTypeName", 1);
    EXPECT_EQ(bind_status(kAssembly, kExchangeHost, "GetTypeName", &out), 0);
    EXPECT_EQ(bind_status(kAssembly, kObjectHost, "GetTypeName", &out), no_method);
    c->set_missing(kExchangeHost, "BoxStcTarget", 0);
    EXPECT_EQ(bind_status(kAssembly, kExchangeHost, "BoxStcTarget", &out), 0);
    EXPECT_NE(out, nullptr);
    // BoxStcTarget was given back by its own call with 0; the rule for GetTypeName is still in
    // force and goes with the reset.
    c->reset_rules();
    EXPECT_EQ(bind_status(kAssembly, kObjectHost, "GetTypeName", &out), 0);
}

TEST_F(StandinHost, RaiseRuleRaisesAndReturnsTheZeroValue) {
    ClrHandle h = c->new_object("System.Object");
    // The colon inside the message must survive, because type and message arrive as two separate
    // strings.
    c->set_raise(kObjectHost, "GetHashOfObj", "System.InvalidOperationException", "boom: twice");
    c->set_raise(kObjectHost, "GetObjType", "System.NotSupportedException", nullptr);
    c->journal_clear();

    EXPECT_EQ(o->GetHashOfObj(h), 0);
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_EQ(fake::raised()[0].first, u"System.InvalidOperationException");
    EXPECT_EQ(fake::raised()[0].second, u"boom: twice");
    fake::raised().clear();

    // The body does not run: no type handle is made, the slot stays as it was.
    ClrHandle slot = 0;
    EXPECT_EQ(o->GetObjType(h, &slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(c->live_handles(), base_handles + 1);
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_EQ(fake::raised()[0].first, u"System.NotSupportedException");
    EXPECT_FALSE(fake::raised()[0].second.has_value());
    fake::raised().clear();
    EXPECT_EQ(c->journal_size(), 2);  // raising calls are journaled too

    // A null type removes the rule for this one method. The rule for GetObjType stays until
    // reset_rules.
    c->set_raise(kObjectHost, "GetHashOfObj", nullptr, nullptr);
    o->GetHashOfObj(h);
    EXPECT_TRUE(fake::raised().empty());
    c->reset_rules();
    EXPECT_EQ(o->GetObjType(h, &slot), 1);
    EXPECT_NE(slot, 0);
    EXPECT_TRUE(fake::raised().empty());
    x->FreeInstance(slot);
    x->FreeInstance(h);
}

TEST_F(StandinHost, RaiseGoesToTheLastExceptionCallbackGiven) {
    std::vector<fake::Raised> seen;
    // The callback type is a plain function pointer, so the lambda cannot capture anything. A
    // static pointer can be reached without a capture.
    static std::vector<fake::Raised>* sink = nullptr;
    sink = &seen;
    // The callback receives two references and owns them both, so it drops both after copying the
    // type name.
    RaiseProxyErrorFn other = [](PyObjectRef first, PyObjectRef second) {
        sink->push_back({fake::as_object(first)->text, std::nullopt});
        fake::decref(first);
        fake::decref(second);
    };
    x->SetExceptionCallback(other);
    c->raise("System.FormatException", "bad");
    // Putting the standard callback back matters beyond this test: the sink points at a local
    // vector that is gone once the test returns.
    x->SetExceptionCallback(&fake::on_exception);
    c->raise("System.OverflowException", nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, u"System.FormatException");
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_EQ(fake::raised()[0].first, u"System.OverflowException");
    EXPECT_FALSE(fake::raised()[0].second.has_value());
    fake::raised().clear();
    // With no type given, the callback still runs and records a pair in which both parts are
    // absent.
    c->raise(nullptr, nullptr);
    ASSERT_EQ(fake::raised().size(), 1u);
    EXPECT_FALSE(fake::raised()[0].first.has_value());
    EXPECT_FALSE(fake::raised()[0].second.has_value());
    EXPECT_EQ(c->last_exception_delivered(), 1);
}

TEST_F(StandinHost, ControlApiBuildsThroughTheRegisteredBuilders) {
    // The length counts UTF-16 units, not characters: one for h, one for é and two for the
    // surrogate pair make 4.
    PyObjectRef text = c->build_str(u"h\u00e9\U0001F600", 4);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(fake::as_object(text)->text, u"h\u00e9\U0001F600");
    fake::decref(text);
    PyObjectRef empty = c->build_str_unraisable(u"", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(fake::as_object(empty)->text, u"");
    fake::decref(empty);
    // The leading zero byte shows that the length decides how much is copied, not a terminator.
    const std::uint8_t data[] = {0, 1, 255};
    PyObjectRef bytes = c->build_bytes(data, 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(fake::as_object(bytes)->bytes, (std::vector<std::uint8_t>{0, 1, 255}));
    fake::decref(bytes);
}

TEST_F(StandinHost, FormatPendingTakesThePendingErrorText) {
    char buffer[64];
    // With no error pending the answer is -1, which keeps this case apart from a text of length 0.
    EXPECT_EQ(c->format_pending(buffer, sizeof buffer), -1);

    fake::pending_error() = u"ValueError: caf\u00e9\n";
    // The length is counted in UTF-8 bytes: é takes two, so the 17 units of the pending text
    // become 18 bytes.
    std::string expected = "ValueError: caf\xC3\xA9\n";
    EXPECT_EQ(c->format_pending(buffer, sizeof buffer), static_cast<std::int32_t>(expected.size()));
    EXPECT_STREQ(buffer, expected.c_str());
    EXPECT_FALSE(fake::pending_error().has_value());

    // Cut to the capacity; the length is the whole text's.
    fake::pending_error() = u"ValueError: bad";
    char small[5];
    EXPECT_EQ(c->format_pending(small, sizeof small), 15);
    // The five characters fill the buffer and leave no room for a terminator, so the string is
    // built with an explicit length. The returned 15 tells the caller that the text was cut.
    EXPECT_EQ(std::string(small, 5), "Value");
}

TEST_F(StandinHost, TypeTokensAreDistinctAndKnownOnlyForDefinedTypes) {
    c->define_type("Velmora.Tests.Tokened", nullptr, "", 0);
    std::int64_t object = c->type_token("System.Object");
    std::int64_t string = c->type_token("System.String");
    std::int64_t tokened = c->type_token("Velmora.Tests.Tokened");
    EXPECT_NE(object, 0);
    EXPECT_NE(string, 0);
    EXPECT_NE(tokened, 0);
    EXPECT_NE(object, string);
    EXPECT_NE(string, tokened);
    // Zero means unknown for tokens and for handles alike, and no handle is made that would need
    // freeing.
    EXPECT_EQ(c->type_token("Velmora.Tests.Never"), 0);
    EXPECT_EQ(c->new_object("Velmora.Tests.Never"), 0);
    // Defining a type again keeps it (and its token).
    c->define_type("Velmora.Tests.Tokened", nullptr, "", 0);
    // This matters because the platform is shared: several tests define Widget or Point again, and
    // doing so must not change what earlier tokens mean.
    EXPECT_EQ(c->type_token("Velmora.Tests.Tokened"), tokened);
}

}  // namespace
