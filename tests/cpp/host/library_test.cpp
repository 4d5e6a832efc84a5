// Opening a native library, or finding it already loaded.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/clr_host.h"
#include "test_support.h"

using namespace velmora;

namespace {

// Exercises DynamicLibrary on a real library file whose path the build supplies as
// STANDIN_HOST_LIBRARY. The trace printed to stdout shows which way a load went, so two tests
// switch tracing on and compare the captured text exactly. The last test follows a handle through
// a move and through releases with the free flag off and on.
const std::u16string kStandinPath = hosttest::u16(STANDIN_HOST_LIBRARY);
const std::u16string kStandinName = platform::library_file_name(u"velmora.embed.nimbrel.dll");

// Switches tracing off at scope end, also when an ASSERT leaves the test early. It does not
// restore an earlier setting.
class TraceOn {
public:
    TraceOn() { set_host_trace_enabled(true); }
    ~TraceOn() { set_host_trace_enabled(false); }
};

}  // namespace

TEST(DynamicLibrary, OpensFromThePathThenFindsTheLoadedOneByName) {
    TraceOn trace;
    testing::internal::CaptureStdout();
    DynamicLibrary opened = DynamicLibrary::load(kStandinPath, kStandinName);
    // This text requires that nothing in the process has loaded the library before.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Try get module...\r\nNo existed module...\r\n");
    ASSERT_TRUE(opened.has_handle());
    EXPECT_TRUE(opened.loaded_by_us());
    EXPECT_TRUE(opened.free_on_destroy());
    EXPECT_NE(opened.symbol("nimbrel_create_delegate"), nullptr);
    EXPECT_EQ(opened.symbol("no_such_export"), nullptr);

    // Once loaded, the file name alone finds it, whatever path is given.
    testing::internal::CaptureStdout();
    // The directory does not exist, so only the lookup by file name can succeed.
    DynamicLibrary found = DynamicLibrary::load(u"/nowhere/at/all/" + kStandinName, kStandinName);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Try get module...\r\nUsing existed module...\r\n");
    ASSERT_TRUE(found.has_handle());
    EXPECT_FALSE(found.loaded_by_us());
    // Equal symbol addresses show that both objects refer to the same loaded image.
    EXPECT_EQ(found.symbol("nimbrel_create_delegate"), opened.symbol("nimbrel_create_delegate"));
}

TEST(DynamicLibrary, MissingLibraryThrowsAndTracesThePath) {
    TraceOn trace;
    hosttest::TempDir dir;
    const std::u16string path = dir.u16path() + u"/libnot-there-at-all.so";
    testing::internal::CaptureStdout();
    try {
        DynamicLibrary::load(path, u"libnot-there-at-all.so");
        // Reached only when load returns without throwing.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "DynamicLibrary::load");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Try get module...\r\nNo existed module...\r\nNo module...\r\nNo: '" + hosttest::u8(path) + "'\r\n");
}

TEST(DynamicLibrary, MoveTakesHandleAndOriginButKeepsOwnFreeFlag) {
    DynamicLibrary source = DynamicLibrary::load(kStandinPath, kStandinName);
    ASSERT_TRUE(source.has_handle());
    // Compared with the target later instead of with a fixed value, since an earlier test in the
    // same process may have left the library loaded.
    const bool origin = source.loaded_by_us();

    DynamicLibrary target;
    // Differs from the source's default of true, so the check after the move can tell whether the
    // flag was carried over.
    target.set_free_on_destroy(false);
    target = std::move(source);
    EXPECT_FALSE(source.has_handle());
    EXPECT_TRUE(target.has_handle());
    EXPECT_EQ(target.loaded_by_us(), origin);
    EXPECT_FALSE(target.free_on_destroy());

    // Without free-on-destroy a release keeps the handle.
    target.release();
    EXPECT_TRUE(target.has_handle());
    target.set_free_on_destroy(true);
    target.release();
    EXPECT_FALSE(target.has_handle());

    DynamicLibrary constructed(DynamicLibrary::load(kStandinPath, kStandinName));
    EXPECT_TRUE(constructed.has_handle());
    EXPECT_TRUE(constructed.free_on_destroy());
}
