// Delegate binding against a fake host library entry point.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/clr_host.h"
#include "host/delegates.h"

using namespace velmora;

namespace {

// Runs the delegate binding and the call helpers against an in-memory replacement for the host
// library's entry point. The fixture puts a fake function into the host record that get_clr_host
// returns, and that function reaches the running test's FakeHost through a global pointer, which
// must therefore be set before anything is bound. Each request is recorded first and then answered
// with a chosen error, a null entry or a marker address. The tests compare the recorded requests
// and the filled slots with what the fake handed out.
struct FakeHost {
    std::vector<std::string> calls;           // "type::method"
    std::map<std::string, std::int32_t> fail;  // method -> error number
    bool null_entry = false;
    char entries[64] = {};
    std::map<std::string, void*> handed;       // method -> last pointer handed out
    int next = 0;
};

// The entry point's signature has no context argument, so the fake finds its state here; the
// pointer is valid only between SetUp and TearDown.
FakeHost* fake = nullptr;

std::int32_t fake_create_delegate(const char* assembly, const char* type, const char* method, void** out) {
    // Recording comes before the failure check, so a request that fails still counts in calls.
    fake->calls.push_back(std::string(assembly) + "|" + type + "::" + method);
    auto failure = fake->fail.find(method);
    // A listed error takes precedence over null_entry and leaves *out unwritten.
    if (failure != fake->fail.end()) return failure->second;
    if (fake->null_entry) {
        *out = nullptr;
        return 0;
    }
    // The addresses are markers for comparison and are not called. They repeat only after 64
    // handouts; the longest test takes 15 + 5 + 15 = 35, so its slots stay distinct.
    void* entry = &fake->entries[fake->next++ % 64];
    // The key is the method name alone, so a method bound twice keeps only its second address
    // here.
    fake->handed[method] = entry;
    *out = entry;
    return 0;
}

class Binding : public ::testing::Test {
protected:
    FakeHost host_fake;
    void SetUp() override {
        fake = &host_fake;
        get_clr_host().create_delegate = &fake_create_delegate;
    }
    void TearDown() override {
        // The entry point is cleared together with the fake, because a later call through it would
        // dereference a null pointer.
        get_clr_host().create_delegate = nullptr;
        fake = nullptr;
    }
};

template <class Fn>
void* as_ptr(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// The order matters, since it is compared with the recorded calls element by element. FreeInstance
// appears twice because it is bound into two slots, FreeInstance and FreeInstanceStc.
const std::vector<std::string> kExchangeOrder = {
    "GetTypeName", "SetExceptionCallback", "SetCatchAndClearErrorCallback", "SetU16StrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback", "SetPyStrBuilderCallback", "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks", "SetPyStaticCallbacks", "SetPyGenericCallbacks", "FreePendingArgs", "FreeInstance",
    "FreeInstance", "InitServices", "BoxStcTarget",
};

}  // namespace

TEST_F(Binding, CreateDelegateStoresOnlyOnSuccess) {
    const ClrHost& host = get_clr_host();
    // A non-null starting value makes an unwanted write visible: both failing calls below must
    // leave it in place.
    void* slot = &host_fake;  // any marker
    host_fake.fail["Missing"] = 17;
    // The host's own error number comes back unchanged.
    EXPECT_EQ(create_delegate(host, "A", "T", "Missing", &slot), 17);
    EXPECT_EQ(slot, &host_fake);

    host_fake.null_entry = true;
    // The fake reports success here but hands out null, which create_delegate turns into an error
    // code of its own.
    EXPECT_EQ(create_delegate(host, "A", "T", "Null", &slot), kDelegateNullEntryPoint);
    EXPECT_EQ(slot, &host_fake);

    host_fake.null_entry = false;
    EXPECT_EQ(create_delegate(host, "A", "T", "Found", &slot), 0);
    EXPECT_EQ(slot, host_fake.handed["Found"]);
    EXPECT_EQ(host_fake.calls.back(), "A|T::Found");
}

TEST_F(Binding, CreateDelegateWithoutHostLibraryDoesNotCall) {
    ClrHost not_started;
    void* slot = nullptr;
    EXPECT_EQ(create_delegate(not_started, "A", "T", "M", &slot), kDelegateHostNotReady);
    // This host does have an entry point; the null assembly name alone leads to the same code,
    // again before any call is made.
    EXPECT_EQ(create_delegate(get_clr_host(), nullptr, "T", "M", &slot), kDelegateHostNotReady);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(host_fake.calls.empty());
}

TEST_F(Binding, ExchangeHostBindsAllFifteenInOrder) {
    ExchangeHostApi api;
    std::string assembly = "PxrInterop.Velmora.Terrik";
    ASSERT_TRUE(bind_exchange_host(api, assembly.c_str()));
    std::vector<std::string> expected;
    for (const auto& name : kExchangeOrder) expected.push_back(assembly + "|Velmora.Plexor.Interop.ExchangeHost::" + name);
    EXPECT_EQ(host_fake.calls, expected);
    EXPECT_EQ(as_ptr(api.GetTypeName), host_fake.handed["GetTypeName"]);
    EXPECT_EQ(as_ptr(api.SetPyStrBuilderCallback), host_fake.handed["SetPyStrBuilderCallback"]);
    EXPECT_EQ(as_ptr(api.SetPyUnraisableStrBuilderCallback), host_fake.handed["SetPyUnraisableStrBuilderCallback"]);
    EXPECT_EQ(as_ptr(api.BoxStcTarget), host_fake.handed["BoxStcTarget"]);
    // Two bindings of FreeInstance: both slots filled, each with its own.
    EXPECT_NE(api.FreeInstance, nullptr);
    EXPECT_NE(api.FreeInstanceStc, nullptr);
    EXPECT_NE(as_ptr(api.FreeInstance), as_ptr(api.FreeInstanceStc));

    // The stored name outlives the caller's string.
    assembly.assign("overwritten");
    EXPECT_STREQ(host_assembly_name(api), "PxrInterop.Velmora.Terrik");
}

TEST_F(Binding, ExchangeHostStopsAtTheFirstFailureKeepingOldValues) {
    ExchangeHostApi api;
    ASSERT_TRUE(bind_exchange_host(api, "Asm"));
    void* old_plain = as_ptr(api.SetPyStrBuilderCallback);
    void* old_bytes = as_ptr(api.SetPyBytesBuilderCallback);
    void* old_box = as_ptr(api.BoxStcTarget);
    void* old_unraisable = as_ptr(api.SetPyUnraisableStrBuilderCallback);

    // Cleared so that the counts and indexes below cover the second binding only.
    host_fake.calls.clear();
    // This method is sixth in the order, so five slots are refreshed before the binding stops and
    // the later ones keep their first-run addresses.
    host_fake.fail["SetPyStrBuilderCallback"] = -42;
    EXPECT_FALSE(bind_exchange_host(api, "Asm"));
    EXPECT_EQ(api.failure_text,
              "While initializing the host for the 'Velmora.Plexor.Interop.ExchangeHost (Assembly=Asm)' type, an "
              "error occurred - Method 'SetPyStrBuilderCallback' not found (error=-42)");
    // Bound up to the unraisable builder, which comes before the plain one.
    ASSERT_EQ(host_fake.calls.size(), 6u);
    EXPECT_EQ(host_fake.calls[4], "Asm|Velmora.Plexor.Interop.ExchangeHost::SetPyUnraisableStrBuilderCallback");
    // Each handout uses a new address, so a changed value proves that the slot was bound again.
    EXPECT_NE(as_ptr(api.SetPyUnraisableStrBuilderCallback), old_unraisable);
    EXPECT_EQ(as_ptr(api.SetPyUnraisableStrBuilderCallback), host_fake.handed["SetPyUnraisableStrBuilderCallback"]);
    EXPECT_EQ(as_ptr(api.SetPyStrBuilderCallback), old_plain);
    EXPECT_EQ(as_ptr(api.SetPyBytesBuilderCallback), old_bytes);
    EXPECT_EQ(as_ptr(api.BoxStcTarget), old_box);

    // A later binding that succeeds refreshes everything.
    host_fake.fail.clear();
    EXPECT_TRUE(bind_exchange_host(api, "Asm"));
    EXPECT_EQ(as_ptr(api.SetPyStrBuilderCallback), host_fake.handed["SetPyStrBuilderCallback"]);
}

// The ObjectHost record is bound once per process; CTest runs every test in
// a process of its own, so this is that process's first request.
TEST_F(Binding, ObjectHostIsBoundOnceAndAFailureStays) {
    // The ObjectHost binding takes its assembly name from this record, as the "Asm" in the
    // expected calls shows, so the exchange host has to be bound first.
    ASSERT_TRUE(bind_exchange_host(ExchangeHost_api(), "Asm"));
    host_fake.calls.clear();
    // Set before the first ObjectHost_api call, because that call does the binding.
    host_fake.fail["IsTypeOf"] = 3;

    ObjectHostApi& api = ObjectHost_api();
    EXPECT_TRUE(api.failed);
    EXPECT_EQ(api.failure_text,
              "While initializing the host for the 'Velmora.Plexor.Interop.ObjectHost (Assembly=Asm)' type, an error "
              "occurred - Method 'IsTypeOf' not found (error=3)");
    const std::vector<std::string> expected = {
        "Asm|Velmora.Plexor.Interop.ObjectHost::ToStringOfObj", "Asm|Velmora.Plexor.Interop.ObjectHost::ToStringOfStc",
        "Asm|Velmora.Plexor.Interop.ObjectHost::GetHashOfObj",  "Asm|Velmora.Plexor.Interop.ObjectHost::GetHashOfStc",
        "Asm|Velmora.Plexor.Interop.ObjectHost::IsEqualsOfObj", "Asm|Velmora.Plexor.Interop.ObjectHost::IsEqualsOfStc",
        "Asm|Velmora.Plexor.Interop.ObjectHost::IsTypeOf",
    };
    EXPECT_EQ(host_fake.calls, expected);
    EXPECT_NE(api.IsEqualsOfStc, nullptr);
    // The failing slot and those after it stay null, while the six bound before it keep their
    // values.
    EXPECT_EQ(api.IsTypeOf, nullptr);
    EXPECT_EQ(api.Dispose, nullptr);

    // With the failure removed, a new attempt would succeed; the unchanged call count and the
    // failed flag show that none is made.
    host_fake.fail.clear();
    EXPECT_EQ(&ObjectHost_api(), &api);
    EXPECT_TRUE(ObjectHost_api().failed);
    EXPECT_EQ(host_fake.calls.size(), expected.size());
}

TEST_F(Binding, CallOperationsZeroOutSlotsAndSkipUnboundDelegates) {
    ObjectHostApi unbound;
    // The out slots start non-zero, so reading zero afterwards proves that the helper cleared them
    // even with no delegate bound.
    PyObjectRef text = &host_fake;
    ClrHandle type = 99;
    EXPECT_EQ(call_to_string_of_obj(unbound, 1, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(call_get_stc_type(unbound, 1, &type), 0);
    EXPECT_EQ(type, 0);
    // These void helpers have no result to check; the test is that an unbound delegate is skipped
    // instead of called.
    call_dispose(unbound, 1);
    ExchangeHostApi exchange;
    call_free_instance(exchange, 1);
    EXPECT_EQ(call_get_type_name(exchange, 1), nullptr);
    EXPECT_EQ(call_box_stc_target(exchange, 1), 0);

    // A bound delegate sees the zeroed slot and its result passes through.
    unbound.GetObjType = [](ClrHandle handle, ClrHandle* slot) -> std::int32_t {
        // Returns -1 if the caller's 5 were still in the slot. With the slot cleared, handle 21
        // gives 21 * 2 = 42 and the result 1.
        if (*slot != 0) return -1;
        *slot = handle * 2;
        return 1;
    };
    type = 5;
    EXPECT_EQ(call_get_obj_type(unbound, 21, &type), 1);
    EXPECT_EQ(type, 42);
}

TEST(U16Strings, TakeAndFreeAcceptNull) {
    EXPECT_EQ(take_u16_string(nullptr), nullptr);
    free_u16_string(nullptr);
    // The raw string is handed over, so the test does not delete it.
    auto owned = take_u16_string(new std::u16string(u"System.String"));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(*owned, u"System.String");
}
