// Shared libraries: opening, finding a loaded one by file name, symbols, and
// the mapping of library file names.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <string>
#include <utility>

#include "host/platform/platform.h"

namespace vp = velmora::platform;
using namespace std::string_literals;

namespace {

using CopyFn = int (*)();

const std::u16string probe_name = vp::from_utf8(PROBE_LIB_NAME);
const std::u16string probe_1 = vp::from_utf8(PROBE_LIB_1);
const std::u16string probe_2 = vp::from_utf8(PROBE_LIB_2);

int copy_of(vp::LibraryHandle library) {
    auto fn = reinterpret_cast<CopyFn>(vp::find_symbol(library, "velmora_probe_copy"));
    return fn != nullptr ? fn() : -1;
}

bool probe_loaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

}  // namespace

TEST(Library, TwoCopiesHaveTheSameFileName) {
    // What the lookup tests rely on.
    ASSERT_NE(probe_1, probe_2);
    EXPECT_EQ(probe_1.substr(vp::file_name_offset(probe_1)), probe_name);
    EXPECT_EQ(probe_2.substr(vp::file_name_offset(probe_2)), probe_name);
}

TEST(Library, OpenByFullPathAndFindSymbols) {
    vp::LibraryHandle library = vp::open_library(probe_1);
    ASSERT_NE(library, nullptr) << vp::last_library_error();
    EXPECT_EQ(copy_of(library), 1);

    EXPECT_EQ(vp::find_symbol(library, "velmora_probe_missing"), nullptr);
    EXPECT_NE(vp::last_library_error().find("velmora_probe_missing"), std::string::npos)
        << vp::last_library_error();
    // No library must not mean a search of the whole process.
    EXPECT_EQ(vp::find_symbol(nullptr, "malloc"), nullptr);
    EXPECT_EQ(vp::find_symbol(library, nullptr), nullptr);
    vp::close_library(library);
    EXPECT_FALSE(probe_loaded(PROBE_LIB_1));
}

TEST(Library, OpenFailures) {
    EXPECT_EQ(vp::open_library(u"/nonexistent/dir/libnothing.so"), nullptr);
    EXPECT_NE(vp::last_library_error().find("/nonexistent/dir/libnothing.so"), std::string::npos)
        << vp::last_library_error();
    // A NUL must not shorten the path to a library that exists.
    EXPECT_EQ(vp::open_library(probe_1 + u"\0.missing"s), nullptr);
    EXPECT_FALSE(vp::last_library_error().empty());
    EXPECT_EQ(vp::open_library(probe_1 + std::u16string(1, char16_t(0xD800))), nullptr);
    EXPECT_FALSE(probe_loaded(PROBE_LIB_1));
}

TEST(Library, FindsALoadedLibraryByFileNameFromAnyDirectory) {
    ASSERT_EQ(vp::find_loaded_library(probe_name), nullptr) << "a copy is loaded already";

    // Copy 2 is loaded from its own directory; the name alone finds that
    // copy, not the other one of the same name.
    vp::LibraryHandle opened = vp::open_library(probe_2);
    ASSERT_NE(opened, nullptr) << vp::last_library_error();
    vp::LibraryHandle found = vp::find_loaded_library(probe_name);
    ASSERT_NE(found, nullptr) << vp::last_library_error();
    EXPECT_EQ(found, opened);
    EXPECT_EQ(copy_of(found), 2);
    EXPECT_FALSE(probe_loaded(PROBE_LIB_1));

    // The lookup took a reference of its own: the library stays loaded when
    // the opener lets go, and goes once the finder does too.
    vp::close_library(opened);
    EXPECT_TRUE(probe_loaded(PROBE_LIB_2));
    EXPECT_EQ(copy_of(found), 2);
    vp::close_library(found);
    EXPECT_FALSE(probe_loaded(PROBE_LIB_2));
    EXPECT_EQ(vp::find_loaded_library(probe_name), nullptr);
}

TEST(Library, FileNameMustMatchExactly) {
    vp::LibraryHandle opened = vp::open_library(probe_1);
    ASSERT_NE(opened, nullptr) << vp::last_library_error();
    const std::u16string near_misses[] = {
        probe_name.substr(0, probe_name.size() - 1),
        probe_name.substr(1),
        probe_name + u".1",
        u"LIB" + probe_name.substr(3),
        probe_1,                       // a path, not a file name
        u"/" + probe_name,
        u"probe-copy-1/" + probe_name,
        u"",
        probe_name + u"\0"s,
    };
    for (const std::u16string& name : near_misses) {
        SCOPED_TRACE(vp::to_utf8(name));
        vp::LibraryHandle found = vp::find_loaded_library(name);
        EXPECT_EQ(found, nullptr);
        vp::close_library(found);
    }
    vp::close_library(opened);
}

TEST(Library, NotLoadedGivesNothingAndLoadsNothing) {
    EXPECT_EQ(vp::find_loaded_library(u"libvelmora_platform_never_built.so"), nullptr);
    EXPECT_FALSE(vp::last_library_error().empty());
    // A library that exists on disk but is not loaded is not loaded by the
    // lookup either.
    ASSERT_FALSE(probe_loaded(PROBE_LIB_1));
    EXPECT_EQ(vp::find_loaded_library(probe_name), nullptr);
    EXPECT_FALSE(probe_loaded(PROBE_LIB_1));
}

TEST(Library, FindsTheCLibrary) {
    vp::LibraryHandle libc = vp::find_loaded_library(u"libc.so.6");
    ASSERT_NE(libc, nullptr) << vp::last_library_error();
    EXPECT_NE(vp::find_symbol(libc, "getenv"), nullptr);
    vp::close_library(libc);
}

TEST(LibraryFileName, MapsWindowsNames) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"velmora.embed.nimbrel.dll", u"libvelmora.embed.nimbrel.so"},
        {u"coreclr.dll", u"libcoreclr.so"},
        {u"Mixed.DLL", u"libMixed.so"},
        {u"plain", u"libplain.so"},
        {u"twice.dll.dll", u"libtwice.dll.so"},
        {u"dll", u"libdll.so"},
        {u"x.dllx", u"libx.dllx.so"},
    };
    for (const auto& [windows, ours] : cases) {
        EXPECT_EQ(vp::library_file_name(windows), ours);
    }
}
