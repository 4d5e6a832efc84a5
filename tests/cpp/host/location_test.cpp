// Where the runtime and the assemblies are taken from.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "host/clr_host.h"
#include "test_support.h"

using namespace velmora;
using hosttest::ScopedEnv;
using hosttest::TempDir;
using hosttest::u16;
using hosttest::u8;

namespace {

// Follows the search for the runtime from its smallest part to the whole: parsing a version
// directory's name, choosing among such directories, collecting assembly directories, and finally
// locate_host, which combines them. The directory trees are built in temporary folders, where a
// placeholder file under the library's name is enough because only its presence counts. The tests
// of the whole step set environment variables ending in the prefix "hosttest" and compare the
// resulting paths.
const std::u16string kLib = platform::library_file_name(u"velmora.embed.nimbrel.dll");

std::string join(const std::filesystem::path& base, const std::string& name) { return (base / name).string(); }

}  // namespace

TEST(ParseNetcoreVersion, AcceptsOnlyNetcoreMajorDotMinor) {
    // major and minor are compared only when candidate is true; the zeros in the rejected rows are
    // fillers.
    struct Case {
        const char16_t* name;
        bool candidate;
        int major;
        int minor;
    };
    const Case cases[] = {
        {u"netcore8.0", true, 8, 0},
        {u"netcore10.12", true, 10, 12},
        {u"netcore08.0", true, 8, 0},
        {u"netcore0.0", true, 0, 0},
        {u"netcore2147483647.2147483647", true, 2147483647, 2147483647},
        {u"netcore8", false, 0, 0},
        {u"netcore8.0.1", false, 0, 0},
        {u"NETCORE8.0", false, 0, 0},
        {u"Netcore8.0", false, 0, 0},
        {u"netcore8.0-rc", false, 0, 0},
        {u"netcore.8", false, 0, 0},
        {u"netcore8.", false, 0, 0},
        {u"netcore", false, 0, 0},
        {u"netcore+8.0", false, 0, 0},
        {u"netcore-8.0", false, 0, 0},
        {u"netcore 8.0", false, 0, 0},
        {u"netcore8.0 ", false, 0, 0},
        {u"xnetcore8.0", false, 0, 0},
        {u"netcore\uFF18.0", false, 0, 0},  // a fullwidth digit is not a decimal digit here
        {u"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.name));
        std::optional<RuntimeVersion> version = parse_netcore_version(c.name);
        // An ASSERT, because the lines below dereference the optional and must not run when it is
        // unexpectedly empty.
        ASSERT_EQ(version.has_value(), c.candidate);
        if (c.candidate) {
            EXPECT_EQ(version->major, c.major);
            EXPECT_EQ(version->minor, c.minor);
        }
    }
}

TEST(ParseNetcoreVersion, PartBeyondInt32Throws) {
    EXPECT_THROW(parse_netcore_version(u"netcore99999999999.0"), std::out_of_range);
    // 2147483648 is one above the largest 32-bit value, which the table above accepts. A
    // well-formed name that is too large throws instead of counting as no candidate.
    EXPECT_THROW(parse_netcore_version(u"netcore8.2147483648"), std::out_of_range);
}

TEST(FindRuntimeDir, HighestVersionHoldingTheLibraryWinsInNumericOrder) {
    TempDir root;
    // Text order would put netcore9.9 first; by number the order is 10.0, 9.10, 9.9, 8.0, 6.0.
    for (const char* name : {"netcore6.0", "netcore8.0", "netcore10.0", "netcore9.10", "netcore9.9"}) {
        root.touch(std::string(name) + "/" + u8(kLib));
    }
    std::u16string found;
    ASSERT_TRUE(find_runtime_dir(root.u16path(), kLib, found));
    EXPECT_EQ(u8(found), join(root.path(), "netcore10.0"));

    // Without the library the highest candidate is passed over; the minor
    // part orders numerically too (9.10 above 9.9).
    std::filesystem::remove(root.path() / "netcore10.0" / u8(kLib));
    ASSERT_TRUE(find_runtime_dir(root.u16path(), kLib, found));
    EXPECT_EQ(u8(found), join(root.path(), "netcore9.10"));
}

TEST(FindRuntimeDir, NamesThatAreNotCandidatesAreIgnored) {
    TempDir root;
    for (const char* name : {"netcore99", "netcore99.0.1", "NETCORE99.0", "netcore99.0-rc", "netcore.99"}) {
        // Each of these directories holds the library, so only its name can rule it out.
        root.touch(std::string(name) + "/" + u8(kLib));
    }
    // The name is valid and higher than 7.0, so only the file type excludes it.
    root.touch("netcore98.0");  // a file, not a directory
    root.touch("netcore7.0/" + u8(kLib));
    std::u16string found;
    ASSERT_TRUE(find_runtime_dir(root.u16path(), kLib, found));
    EXPECT_EQ(u8(found), join(root.path(), "netcore7.0"));
}

TEST(FindRuntimeDir, FalseWithoutAnyCandidateHoldingTheLibrary) {
    TempDir root;
    root.touch(u8(kLib));  // the library directly in the root does not count
    root.mkdir("netcore8.0");
    // A valid candidate that has a file in it, but not the library.
    root.touch("netcore9.0/other.so");
    // Preset to show that a failed search does not write to the output.
    std::u16string found = u"untouched";
    EXPECT_FALSE(find_runtime_dir(root.u16path(), kLib, found));
    EXPECT_EQ(found, u"untouched");
    EXPECT_FALSE(find_runtime_dir(u16(join(root.path(), "missing")), kLib, found));
}

TEST(FindRuntimeDir, FileNamedLikeACandidateDoesNotStopTheSearch) {
    TempDir root;
    root.touch("netcore8.0/" + u8(kLib));
    // A regular file with an out-of-range version name is not a directory,
    // so it is never parsed.
    root.touch("netcore99999999999.0");
    std::u16string found;
    ASSERT_TRUE(find_runtime_dir(root.u16path(), kLib, found));
    EXPECT_EQ(u8(found), join(root.path(), "netcore8.0"));
}

TEST(FindRuntimeDir, OutOfRangeCandidateDirectoryThrows) {
    TempDir root;
    root.touch("netcore8.0/" + u8(kLib));
    // This directory holds no library, yet the search throws even though netcore8.0 would do: the
    // name is parsed whether or not the library is there.
    root.mkdir("netcore99999999999.0");
    std::u16string found;
    EXPECT_THROW(find_runtime_dir(root.u16path(), kLib, found), std::out_of_range);
}

TEST(CollectAssemblyDirs, OthersInReverseListingOrderThenBrisken) {
    TempDir root;
    for (const char* name : {"a", "brisken", "c", "d"}) root.mkdir(name);
    // A plain file, which must not show up in the list.
    root.touch("file.dll");
    // Only the exact name "brisken" is moved to the end; this one stays among the others.
    root.mkdir("Brisken2");

    // The expected order is built from the directory's own listing order.
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
        if (entry.is_directory() && entry.path().filename() != "brisken") {
            // Inserting at the front reverses the listing order: entries listed as a, c, d become
            // d, c, a.
            others.insert(others.begin(), entry.path().string());
        }
    }
    std::vector<std::u16string> list;
    collect_assembly_dirs(root.u16path(), list);
    std::vector<std::string> got;
    for (const auto& dir : list) got.push_back(u8(dir));
    others.push_back(join(root.path(), "brisken"));
    EXPECT_EQ(got, others);
}

TEST(CollectAssemblyDirs, UnlistableRootAddsNothing) {
    TempDir root;
    root.touch("plain-file");
    // An entry that is already there shows that the function appends to the list and does not
    // clear it, and that neither a missing root nor a plain file throws.
    std::vector<std::u16string> list = {u"kept"};
    collect_assembly_dirs(u16(join(root.path(), "missing")), list);
    collect_assembly_dirs(u16(join(root.path(), "plain-file")), list);
    EXPECT_EQ(list, std::vector<std::u16string>{u"kept"});
}

TEST(ExecutableDirectory, KeepsTheTrailingSeparator) {
    // The path is cut just after its last slash; without a slash the input comes back whole, as
    // the python3 case shows.
    EXPECT_EQ(executable_directory(u"/usr/bin/python3"), u"/usr/bin/");
    EXPECT_EQ(executable_directory(u"/python3"), u"/");
    EXPECT_EQ(executable_directory(u"python3"), u"python3");
    EXPECT_EQ(executable_directory(u""), u"");
}

// The whole location step, driven through the two environment variables.
class LocateHost : public ::testing::Test {
protected:
    TempDir tmp;
    // Ends in a separator, as executable_directory leaves it; the tests below expect it as the
    // fallback in exactly this form.
    std::string exe_dir = u8(executable_directory(platform::executable_path()));

    ClrHost locate(std::optional<std::string> netcore, std::optional<std::string> assemblies) {
        // Both variables are set only until this function returns, so one test's settings do not
        // reach the next; nullopt stands for an unset variable.
        ScopedEnv a("NETCORE_WRAPPER_NETCORE_DIR_hosttest", netcore);
        ScopedEnv b("NETCORE_WRAPPER_ASSEMBLY_DIR_hosttest", assemblies);
        ClrHost host;
        locate_host(host, "hosttest");
        return host;
    }
};

TEST_F(LocateHost, NeitherVariableSetUsesTheExecutableDirectoryOnce) {
    ClrHost host = locate(std::nullopt, std::nullopt);
    EXPECT_EQ(u8(host.executable_path), u8(platform::executable_path()));
    EXPECT_EQ(u8(host.runtime_dir), exe_dir);
    // The executable directory serves as the runtime directory too but is listed once, without a
    // ";" separator.
    EXPECT_EQ(u8(host.assembly_dirs), exe_dir);
    EXPECT_EQ(exe_dir.back(), '/');
}

TEST_F(LocateHost, EmptyValuesCountAsUnset) {
    ClrHost host = locate(std::string(), std::string());
    EXPECT_EQ(u8(host.runtime_dir), exe_dir);
    EXPECT_EQ(u8(host.assembly_dirs), exe_dir);
}

TEST_F(LocateHost, RootHoldingTheLibraryDirectlyIsNotUsed) {
    // The library is in the root itself and no netcoreX.Y directory exists, so the search finds
    // nothing and the executable directory is used.
    tmp.touch("dotnet/" + u8(kLib));
    ClrHost host = locate(join(tmp.path(), "dotnet"), std::nullopt);
    EXPECT_EQ(u8(host.runtime_dir), exe_dir);
}

TEST_F(LocateHost, AssemblyDirectoriesThenTheRuntimeDirectory) {
    tmp.touch("dotnet/netcore8.0/" + u8(kLib));
    tmp.mkdir("asm/brisken");
    tmp.mkdir("asm/terrik");
    ClrHost host = locate(join(tmp.path(), "dotnet"), join(tmp.path(), "asm"));
    const std::string runtime = join(tmp.path() / "dotnet", "netcore8.0");
    EXPECT_EQ(u8(host.runtime_dir), runtime);
    // With only one directory besides brisken, the expected order does not depend on how the file
    // system lists them.
    EXPECT_EQ(u8(host.assembly_dirs),
              join(tmp.path() / "asm", "terrik") + ";" + join(tmp.path() / "asm", "brisken") + ";" + runtime);
}

TEST_F(LocateHost, RuntimeDirectoryAlreadyListedIsNotAppendedAgain) {
    tmp.touch("dotnet/netcore8.0/" + u8(kLib));
    // Using one root for both variables makes netcore8.0 an assembly directory and the runtime
    // directory at once.
    ClrHost host = locate(join(tmp.path(), "dotnet"), join(tmp.path(), "dotnet"));
    EXPECT_EQ(u8(host.assembly_dirs), join(tmp.path() / "dotnet", "netcore8.0"));
}

TEST_F(LocateHost, UnlistableAssemblyRootLeavesTheRuntimeDirectoryAlone) {
    tmp.touch("dotnet/netcore8.0/" + u8(kLib));
    ClrHost host = locate(join(tmp.path(), "dotnet"), join(tmp.path(), "no-such-dir"));
    // The missing root adds nothing, not even an empty entry or a leading ";".
    EXPECT_EQ(u8(host.assembly_dirs), join(tmp.path() / "dotnet", "netcore8.0"));
}

TEST_F(LocateHost, OtherPrefixesVariablesAreNotRead) {
    tmp.touch("dotnet/netcore8.0/" + u8(kLib));
    // This variable points to a usable runtime tree, so falling back to the executable directory
    // shows that the prefix is part of the name looked up.
    ScopedEnv other("NETCORE_WRAPPER_NETCORE_DIR_other", join(tmp.path(), "dotnet"));
    ClrHost host = locate(std::nullopt, std::nullopt);
    EXPECT_EQ(u8(host.runtime_dir), exe_dir);
}
