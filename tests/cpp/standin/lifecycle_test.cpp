// What must hold before and around the domain's life, each scenario in a
// fresh process of this test binary (the host library's state and the
// variables it reads once do not carry over): calls before loading, load
// and initialisation failures, the environment switches, the host log,
// shutdown, the APP_PATHS search and the variant host libraries.
#include "platform_harness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using harness::kAssembly;
using harness::kExchangeHost;
using harness::kObjectHost;
using Env = std::vector<std::pair<std::string, std::string>>;

// Ends the scenario at once with status 1, which run_fresh counts as a failure. _Exit skips exit
// handlers and destructors, so the output is flushed by hand and files a scenario has created stay
// behind.
[[noreturn]] void fail(const std::string& what, int line) {
    std::fprintf(stderr, "scenario check failed (line %d): %s\n", line, what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Used in place of gtest's own checks inside a scenario. A failed EXPECT there would be recorded
// in the child process alone, and child() would still exit 0.
#define FRESH_CHECK(cond)                     \
    do {                                      \
        if (!(cond)) fail(#cond, __LINE__);   \
    } while (0)

// Evaluates each operand once into a local, so calls with side effects can be compared. Both
// values need == and stream output. C strings are wrapped in std::string by the callers, because
// bare pointers would compare by address.
#define FRESH_EQ(a, b)                                                                    \
    do {                                                                                  \
        auto fresh_a = (a);                                                               \
        auto fresh_b = (b);                                                               \
        if (!(fresh_a == fresh_b)) {                                                      \
            std::ostringstream fresh_m;                                                   \
            fresh_m << #a << " == " << #b << " (" << fresh_a << " vs " << fresh_b << ")"; \
            fail(fresh_m.str(), __LINE__);                                                \
        }                                                                                 \
    } while (0)

// Switches cleared before each scenario. A switch left out of this list could leak in from the
// shell that runs the tests and change a scenario's result.
const char* const kSwitches[] = {
    "VELMORA_STANDIN_MISSING",     "VELMORA_STANDIN_RAISE",          "VELMORA_STANDIN_INIT_RESULT",
    "VELMORA_STANDIN_LOAD_RESULT", "VELMORA_STANDIN_DOMAIN_RUNNING", "VELMORA_STANDIN_HOST_LOG",
    "VELMORA_STANDIN_JOURNAL"};

// Runs in the new process. Clearing comes first, so a scenario sees just the switches in env, and
// both steps precede the scenario because the host library reads its variables once.
template <class F>
void child(const Env& env, F scenario) {
    for (const char* name : kSwitches) ::unsetenv(name);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    scenario();
    std::exit(0);  // through exit, so that the leak check runs
}

// Runs the scenario in a new process of this binary; it passes by exiting 0.
template <class F>
void run_fresh(const Env& env, F scenario) {
    // In this style gtest starts the binary again and reruns the test up to this statement,
    // instead of continuing from a fork. Code ahead of run_fresh in a test body therefore runs in
    // the child too, and should not load the host library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status decides: 0 from child(), 1 from fail(). A crash ends in a signal and also
    // counts as a failure.
    EXPECT_EXIT(child(env, scenario), ::testing::ExitedWithCode(0), "");
}

// Returned by value, so a pointer from runtime_path().c_str() lasts until the end of the full
// expression that uses it, which is enough for one load call.
std::u16string runtime_path() { return harness::u16_path(STANDIN_RUNTIME_LIBRARY); }

// Returns the raw status so that scenarios can compare failures with each other. On the way it
// checks that status 0 comes with a non-null pointer and any other status with a null one.
std::int32_t bind_status(const harness::HostLibrary& h, const char* type, const char* method) {
    void* out = nullptr;
    std::int32_t result = h.create_delegate(kAssembly, type, method, &out);
    if ((result == 0) != (out != nullptr)) fail("create_delegate result and pointer disagree", __LINE__);
    return result;
}

TEST(StandinLifecycle, EveryExportFailsCleanlyBeforeTheRuntimeIsLoaded) {
    run_fresh({}, [] {
        harness::HostLibrary h = harness::open_host();
        harness::Properties properties(STANDIN_ASSEMBLY_DIR);
        FRESH_CHECK(properties.initialize(h) != 0);
        int marker = 0;
        // Starts non-null on purpose: finding null afterwards proves that the failing call cleared
        // the output, not that it left it alone.
        void* out = &marker;
        FRESH_CHECK(h.create_delegate(kAssembly, kExchangeHost, "InitServices", &out) != 0);
        FRESH_CHECK(out == nullptr);
        FRESH_EQ(h.is_domain_initialized(), 0);
        FRESH_CHECK(h.shutdown() != 0);
    });
}

TEST(StandinLifecycle, LoadRefusesWhatIsNotTheRuntime) {
    run_fresh({}, [] {
        harness::HostLibrary h = harness::open_host();
        // load reports the other way round from the other exports: 0 means failure and non-zero
        // success, while initialize, create_delegate and shutdown return 0 on success.
        FRESH_EQ(h.load(nullptr), 0);
        FRESH_EQ(h.load(u"/no/such/dir/libcoreclr.so"), 0);
        FRESH_EQ(h.load(u""), 0);
        // 0xD800 opens a surrogate pair, but u'x' follows where the second half belongs, so this
        // is not valid UTF-16 and names no path.
        const char16_t lone_surrogate[] = {u'/', 0xD800, u'x', 0};
        FRESH_EQ(h.load(lone_surrogate), 0);
        // A loadable library that is not the runtime, and the interop
        // assembly, which cannot load without the runtime.
        FRESH_EQ(h.load(harness::u16_path(STANDIN_HOST_LIBRARY).c_str()), 0);
        FRESH_EQ(h.load(harness::u16_path(STANDIN_ASSEMBLY_DIR "/PxrInterop.Velmora.Terrik.so").c_str()), 0);
        harness::Properties properties(STANDIN_ASSEMBLY_DIR);
        // None of the refused loads may count as a loaded runtime, so initialising must still fail
        // here.
        FRESH_CHECK(properties.initialize(h) != 0);

        // Same process as the refusals above: a failed load must not block a later good one.
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);  // loading it again is fine
        FRESH_EQ(properties.initialize(h), 0);
        FRESH_CHECK(h.is_domain_initialized() != 0);
    });
}

TEST(StandinLifecycle, LoadResultZeroMakesLoadFail) {
    run_fresh({{"VELMORA_STANDIN_LOAD_RESULT", "0"}}, [] {
        harness::HostLibrary h = harness::open_host();
        // The path is the one that loads in the other scenarios, so the 0 comes from the variable
        // and not from a bad file.
        FRESH_EQ(h.load(runtime_path().c_str()), 0);
        FRESH_EQ(h.is_domain_initialized(), 0);
    });
}

TEST(StandinLifecycle, InitResultIsReturnedInsteadOfCreatingTheDomain) {
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    // The values cover hexadecimal, negative decimal, plain decimal and a sign before a
    // hexadecimal prefix. 0x80004005 is 2147500037, above the largest int32, so it must come back
    // as the same 32 bits read as signed, -2147467259.
    for (Case k : {Case{"0x80004005", static_cast<std::int32_t>(0x80004005u)}, Case{"-7", -7}, Case{"12", 12},
                   Case{"-0x10", -16}}) {
        run_fresh({{"VELMORA_STANDIN_INIT_RESULT", k.value}}, [k] {
            harness::HostLibrary h = harness::open_host();
            FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
            harness::Properties properties(STANDIN_ASSEMBLY_DIR);
            FRESH_EQ(properties.initialize(h), k.expected);
            FRESH_EQ(h.is_domain_initialized(), 0);
            // With no domain created, binding a delegate that normally exists must fail as well.
            FRESH_CHECK(bind_status(h, kExchangeHost, "InitServices") != 0);
        });
    }
    // 0 is no failure: the domain is created as usual.
    run_fresh({{"VELMORA_STANDIN_INIT_RESULT", "0"}}, [] {
        harness::HostLibrary h = harness::open_host();
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
        harness::Properties properties(STANDIN_ASSEMBLY_DIR);
        FRESH_EQ(properties.initialize(h), 0);
        FRESH_CHECK(h.is_domain_initialized() != 0);
    });
}

TEST(StandinLifecycle, InitializeChecksTheFiveProperties) {
    run_fresh({}, [] {
        harness::HostLibrary h = harness::open_host();
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
        struct Case {
            const char* what;
            void (*spoil)(harness::Properties&);
        };
        // Each entry breaks one rule. The first two keep the count at five, so the count alone
        // cannot expose them: the repeated APP_PATHS takes the place of the key at index 2.
        const Case cases[] = {
            {"a misspelt key", [](harness::Properties& p) { p.keys[1] = "APP_PATH"; }},
            {"a key twice", [](harness::Properties& p) { p.keys[2] = "APP_PATHS"; }},
            {"a sixth property", [](harness::Properties& p) {
                 // Keys and values grow together, so the two arrays still match and the extra
                 // property is the sole fault.
                 p.keys.push_back("EXTRA");
                 p.values.push_back("");
             }},
            {"four properties", [](harness::Properties& p) {
                 p.keys.pop_back();
                 p.values.pop_back();
             }},
        };
        // All cases share one process, so each refusal must also leave the state clean enough for
        // the next attempt.
        for (const Case& k : cases) {
            harness::Properties properties(STANDIN_ASSEMBLY_DIR);
            k.spoil(properties);
            // initialize is given arrays of pointers into the strings, so these must be rebuilt
            // after the keys or values change.
            properties.refresh();
            // Calls fail directly so that the message names the broken rule instead of the same
            // expression for each case.
            if (properties.initialize(h) == 0) fail(k.what, __LINE__);
            FRESH_EQ(h.is_domain_initialized(), 0);
        }
        harness::Properties good(STANDIN_ASSEMBLY_DIR);
        // Nulls the pointer alone and leaves the stored value intact, so refresh() below can
        // restore it.
        good.value_ptrs[3] = nullptr;
        FRESH_CHECK(good.initialize(h) != 0);
        good.refresh();
        // The remaining null arguments: first the key array with a count of 5, then the executable
        // path.
        FRESH_CHECK(h.initialize("/usr/bin/python3", "VelmoraCLRHostDomain", 5, nullptr, good.value_ptrs.data()) != 0);
        FRESH_CHECK(h.initialize(nullptr, "VelmoraCLRHostDomain", 5, good.key_ptrs.data(), good.value_ptrs.data()) != 0);
        FRESH_EQ(h.is_domain_initialized(), 0);
        // After all the refusals the same properties object, unspoilt, must still create the
        // domain.
        FRESH_EQ(good.initialize(h), 0);
        FRESH_CHECK(h.is_domain_initialized() != 0);
    });
}

TEST(StandinLifecycle, MissingVariableHidesThoseDelegates) {
    // Entries have the form type::method and are separated by commas; the space after the comma
    // must be tolerated.
    run_fresh({{"VELMORA_STANDIN_MISSING",
                "Velmora.Plexor.Interop.ExchangeHost::SetPyStrBuilderCallback, Velmora.Plexor.Interop.ObjectHost::IsTypeOf"}},
              [] {
                  harness::HostLibrary h = harness::open_host();
                  FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
                  harness::Properties properties(STANDIN_ASSEMBLY_DIR);
                  FRESH_EQ(properties.initialize(h), 0);
                  // The status for a method that does not exist serves as the reference: a hidden
                  // delegate must look the same to the caller, whatever the number is.
                  std::int32_t no_method = bind_status(h, kExchangeHost, "NoSuchMethod");
                  FRESH_EQ(bind_status(h, kExchangeHost, "SetPyStrBuilderCallback"), no_method);
                  FRESH_EQ(bind_status(h, kObjectHost, "IsTypeOf"), no_method);
                  // Other methods of the same two types must still bind, so hiding works per
                  // method and not per type.
                  FRESH_EQ(bind_status(h, kExchangeHost, "SetPyUnraisableStrBuilderCallback"), 0);
                  FRESH_EQ(bind_status(h, kObjectHost, "GetTypeName"), 0);
              });
}

TEST(StandinLifecycle, RaiseVariableRaisesThroughTheCallback) {
    // Rules are separated by semicolons, each as type::method=exception:message. The first message
    // has a colon of its own, so the text after the equals sign must be split at its first colon:
    // "bad: state" has to arrive whole.
    run_fresh({{"VELMORA_STANDIN_RAISE",
                "Velmora.Plexor.Interop.ObjectHost::GetHashOfObj=System.InvalidOperationException:bad: state;"
                "Velmora.Plexor.Interop.ExchangeHost::BoxStcTarget=System.OverflowException:too big"}},
              [] {
                  // The binding helpers throw when binding fails, so start_platform
                  // would not get here without the delegates.
                  harness::Platform p = harness::start_platform(STANDIN_ASSEMBLY_DIR);
                  p.control.define_type("Velmora.Tests.Point", nullptr, "", 1);
                  ClrHandle object = p.control.new_object("System.Object");
                  ClrHandle point = p.control.new_object("Velmora.Tests.Point");
                  // A call that raises returns 0 and reports the exception through the callback.
                  FRESH_EQ(p.objects.GetHashOfObj(object), 0);
                  FRESH_EQ(p.exchange.BoxStcTarget(point), 0);
                  // Still just the object and the point: the failed BoxStcTarget must not leave a
                  // new handle behind.
                  FRESH_EQ(p.control.live_handles(), 2);
                  // The fake callback keeps exceptions in the order they were raised, which the
                  // indexes below rely on.
                  FRESH_EQ(fake::raised().size(), 2u);
                  FRESH_CHECK(fake::raised()[0].first == u"System.InvalidOperationException");
                  FRESH_CHECK(fake::raised()[0].second == u"bad: state");
                  FRESH_CHECK(fake::raised()[1].first == u"System.OverflowException");
                  FRESH_CHECK(fake::raised()[1].second == u"too big");
                  // Delegates without a rule are untouched.
                  fake::raised().clear();
                  p.objects.GetHashOfStc(point);
                  FRESH_CHECK(fake::raised().empty());
                  p.exchange.FreeInstance(object);
                  p.exchange.FreeInstance(point);
                  FRESH_EQ(fake::live_objects(), 0);
              });
}

// The journal's switch: the variable sets it at load (unset, the build's
// default, which in a test build journals; a malformed value keeps the
// default), standin_journal_enable turns it either way afterwards.  Off,
// calls add no entry, the entries made stay, and the raise rules still
// apply.
TEST(StandinLifecycle, JournalVariableAndEnableTurnTheJournalOnAndOff) {
    struct Case {
        const char* value;  // nullptr: unset
        bool journals;
    };
    for (Case c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}, Case{"yes", true}}) {
        Env env;
        if (c.value) env.emplace_back("VELMORA_STANDIN_JOURNAL", c.value);
        // Names the value in the parent's failure report, since the cases share one source line.
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        run_fresh(env, [c] {
            harness::Platform p = harness::start_platform(STANDIN_ASSEMBLY_DIR);
            ClrHandle object = p.control.new_object("System.Object");
            // An entry is type::method followed by the handle in decimal in brackets, for example
            // "...ObjectHost::GetHashOfObj(7)" for handle 7.
            const std::string entry = std::string(kObjectHost) + "::GetHashOfObj(" + std::to_string(object) + ")";
            // Drops whatever starting the platform and creating the object may have recorded, so
            // the size below counts one call.
            p.control.journal_clear();
            p.objects.GetHashOfObj(object);
            FRESH_EQ(p.control.journal_size(), c.journals ? 1 : 0);
            if (c.journals) FRESH_EQ(std::string(p.control.journal_entry(0)), entry);

            p.control.journal_clear();
            // From here on the outcome no longer depends on the variable: enabling must work
            // whether the journal was on or off.
            p.control.journal_enable(1);
            p.objects.GetHashOfObj(object);
            FRESH_EQ(p.control.journal_size(), 1);
            FRESH_EQ(std::string(p.control.journal_entry(0)), entry);

            p.control.journal_enable(0);
            // The rule is set at run time, after the journal is off, so the exception below shows
            // that raising does not go through the journal.
            p.control.set_raise(kObjectHost, "GetHashOfObj", "System.InvalidOperationException", "off");
            FRESH_EQ(p.objects.GetHashOfObj(object), 0);
            FRESH_EQ(fake::raised().size(), 1u);
            FRESH_CHECK(fake::raised()[0].second == u"off");
            FRESH_EQ(p.control.journal_size(), 1);  // kept, nothing added
            FRESH_EQ(std::string(p.control.journal_entry(0)), entry);
            p.control.reset_rules();
            p.exchange.FreeInstance(object);
            // FreeInstance is a delegate call too, and with the journal off it adds nothing.
            FRESH_EQ(p.control.journal_size(), 1);
        });
    }
}

TEST(StandinLifecycle, DomainRunningVariableOverridesTheAnswer) {
    run_fresh({{"VELMORA_STANDIN_DOMAIN_RUNNING", "1"}}, [] {
        harness::HostLibrary h = harness::open_host();
        FRESH_EQ(h.is_domain_initialized(), 1);  // nothing loaded at all
    });
    // The opposite override: the domain is fully started, yet the export answers 0. domain_ready()
    // still says 1, so the variable changes the answer and not the state.
    run_fresh({{"VELMORA_STANDIN_DOMAIN_RUNNING", "0"}}, [] {
        harness::Platform p = harness::start_platform(STANDIN_ASSEMBLY_DIR);
        FRESH_EQ(p.host.is_domain_initialized(), 0);
        FRESH_EQ(p.control.domain_ready(), 1);
    });
}

TEST(StandinLifecycle, HostLogHasOneLinePerExportCall) {
    run_fresh({}, [] {
        // The process id keeps test runs in parallel from writing to the same log.
        fs::path log = fs::temp_directory_path() / ("standin-host-log-" + std::to_string(::getpid()) + ".txt");
        ::setenv("VELMORA_STANDIN_HOST_LOG", log.c_str(), 1);
        // Opened after the variable is set, because the library reads it once.
        harness::HostLibrary h = harness::open_host();
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
        harness::Properties properties(STANDIN_ASSEMBLY_DIR);
        FRESH_EQ(properties.initialize(h), 0);
        FRESH_EQ(bind_status(h, kExchangeHost, "InitServices"), 0);
        // The failing status is captured, not written out, so the log can be compared without
        // fixing its value here.
        std::int32_t missing = bind_status(h, kExchangeHost, "Nope");
        FRESH_CHECK(h.is_domain_initialized() != 0);
        FRESH_EQ(h.shutdown(), 0);

        // Read while the host library is still loaded, so each line must have reached the file by
        // now and not wait for process exit.
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Removed before the comparisons, since a failing check leaves through _Exit and would
        // skip any later clean-up.
        fs::remove(log);
        // One line per call, in call order. The load and initialize lines carry no result; the 5
        // is the property count.
        const std::vector<std::string> expected = {
            std::string("nimbrel_load ") + STANDIN_RUNTIME_LIBRARY,
            "nimbrel_initialize /usr/bin/python3 VelmoraCLRHostDomain 5",
            "nimbrel_create_delegate PxrInterop.Velmora.Terrik Velmora.Plexor.Interop.ExchangeHost InitServices -> 0",
            "nimbrel_create_delegate PxrInterop.Velmora.Terrik Velmora.Plexor.Interop.ExchangeHost Nope -> " +
                std::to_string(missing),
            "nimbrel_is_domain_initialized -> 1",
            "nimbrel_shutdown -> 0",
        };
        // Checked first so that the loop cannot index past the end of lines.
        FRESH_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) FRESH_EQ(lines[i], expected[i]);
    });
}

TEST(StandinLifecycle, ShutdownEndsTheDomainButKeepsDelegatesCallable) {
    run_fresh({}, [] {
        harness::Platform p = harness::start_platform(STANDIN_ASSEMBLY_DIR);
        ClrHandle h = p.control.new_object("System.Object");
        FRESH_EQ(p.host.shutdown(), 0);
        FRESH_EQ(p.host.is_domain_initialized(), 0);
        FRESH_EQ(p.control.domain_ready(), 0);
        // Binding is refused after shutdown; delegates bound earlier are a separate matter, tested
        // below.
        FRESH_CHECK(bind_status(p.host, kExchangeHost, "InitServices") != 0);
        // A second shutdown has no domain to end and must report failure.
        FRESH_CHECK(p.host.shutdown() != 0);
        // Wrappers released at exit still free their handles.
        p.exchange.FreeInstance(h);
        FRESH_EQ(p.control.live_handles(), 0);
        FRESH_CHECK(fake::raised().empty());
    });
}

TEST(StandinLifecycle, WithoutAnExceptionCallbackTheExceptionIsKept) {
    run_fresh({}, [] {
        // The false leaves the fake callbacks unregistered; register_fakes below adds them later.
        harness::Platform p = harness::start_platform(STANDIN_ASSEMBLY_DIR, false);
        // The three answers are -1 before any exception, 0 for one that was kept but not
        // delivered, and 1 for one handed to the callback.
        FRESH_EQ(p.control.last_exception_delivered(), -1);
        // Handle 0 stands for null, so the call raises a null reference exception and returns 0.
        FRESH_EQ(p.objects.GetHashOfObj(0), 0);
        FRESH_EQ(p.control.last_exception_delivered(), 0);
        FRESH_EQ(std::string(p.control.last_exception_type()), "System.NullReferenceException");
        harness::register_fakes(p.exchange);
        FRESH_EQ(p.objects.GetHashOfObj(0), 0);
        FRESH_EQ(p.control.last_exception_delivered(), 1);
        // One and not two: registering the callback does not replay the exception raised before
        // it.
        FRESH_EQ(fake::raised().size(), 1u);
        FRESH_CHECK(fake::raised()[0].first == u"System.NullReferenceException");
    });
}

TEST(StandinLifecycle, AssemblyComesFromTheFirstAppPathsDirectoryThatHoldsIt) {
    run_fresh({}, [] {
        fs::path root = fs::temp_directory_path() / ("standin-app-paths-" + std::to_string(::getpid()));
        fs::path empty = root / "empty", first = root / "first", second = root / "second";
        for (const fs::path& dir : {empty, first, second}) fs::create_directories(dir);
        fs::path source = fs::path(STANDIN_ASSEMBLY_DIR) / "PxrInterop.Velmora.Terrik.so";
        // Both directories get the same file, so the path it is loaded from is what tells them
        // apart.
        fs::copy_file(source, first / source.filename());
        fs::copy_file(source, second / source.filename());

        harness::HostLibrary h = harness::open_host();
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
        // The leading semicolon and the doubled one produce empty entries, which the search must
        // pass over, just as it must pass over a real directory without the assembly.
        harness::Properties properties(";" + empty.string() + ";;" + first.string() + ";" + second.string());
        FRESH_EQ(properties.initialize(h), 0);
        void* a = nullptr;
        void* b = nullptr;
        // Called directly instead of through bind_status, because the pointers themselves are
        // needed below.
        FRESH_EQ(h.create_delegate(kAssembly, kExchangeHost, "InitServices", &a), 0);
        FRESH_EQ(h.create_delegate(kAssembly, kObjectHost, "Dispose", &b), 0);
        Dl_info info_a{}, info_b{};
        // dladdr gives the path of the shared library that contains an address, and so shows which
        // copy the delegate came from.
        FRESH_CHECK(::dladdr(a, &info_a) != 0);
        FRESH_CHECK(::dladdr(b, &info_b) != 0);
        FRESH_EQ(fs::path(info_a.dli_fname), first / source.filename());
        FRESH_EQ(std::string(info_a.dli_fname), std::string(info_b.dli_fname));  // loaded once
        fs::remove_all(root);
    });
}

TEST(StandinLifecycle, AssemblyOutsideAppPathsIsUnknown) {
    run_fresh({}, [] {
        harness::HostLibrary h = harness::open_host();
        FRESH_CHECK(h.load(runtime_path().c_str()) != 0);
        harness::Properties properties(STANDIN_BUILD_DIR "/no-such-dir");
        // A directory that does not exist is no error at initialisation; it shows when a delegate
        // is asked for.
        FRESH_EQ(properties.initialize(h), 0);
        void* out = nullptr;
        std::int32_t unknown = h.create_delegate("PxrInterop.Velmora.Nowhere", kExchangeHost, "InitServices", &out);
        // An assembly that cannot be found must give the same status as a name that exists
        // nowhere.
        FRESH_EQ(h.create_delegate(kAssembly, kExchangeHost, "InitServices", &out), unknown);
        FRESH_CHECK(out == nullptr);
    });
}

// Each variant directory holds a host library missing exactly its export,
// and the runtime beside it.
TEST(StandinVariants, EachVariantLacksExactlyOneExport) {
    // Runs in the test process itself, as it just looks up symbols and calls none of the exports,
    // so gtest's own checks work here.
    const char* exports[] = {"nimbrel_load", "nimbrel_initialize", "nimbrel_create_delegate",
                             "nimbrel_is_domain_initialized", "nimbrel_shutdown"};
    for (const char* omitted : exports) {
        fs::path dir = fs::path(STANDIN_VARIANTS_DIR) / (std::string("no-") + omitted);
        // RTLD_NOW makes unresolved references fail here, and RTLD_LOCAL keeps one variant's
        // symbols from being visible to libraries loaded later.
        void* library = ::dlopen((dir / "libvelmora.embed.nimbrel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dir << ": " << ::dlerror();
        // Five names against five variants: a lookup must come back null exactly when the name is
        // the omitted one, so "no-nimbrel_load" lacks nimbrel_load and still has the other four.
        for (const char* name : exports)
            EXPECT_EQ(::dlsym(library, name) == nullptr, std::string(name) == omitted) << dir << " " << name;
        ::dlclose(library);
        fs::path runtime = dir / "libcoreclr.so";
        ASSERT_TRUE(fs::exists(runtime)) << runtime;
        // Compares sizes alone, a cheap sign that the file is the same runtime and not an empty or
        // cut-off copy.
        EXPECT_EQ(fs::file_size(runtime), fs::file_size(STANDIN_RUNTIME_LIBRARY)) << runtime;
    }
}

}  // namespace
