// The executable path and the environment.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/platform/platform.h"

namespace vp = velmora::platform;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Checks that the platform layer reports the running program's path in full and reads environment
// variables as UTF-16. The path is compared with the real path of this test program, and then with
// the output of a probe copied deep into a long directory tree and run from there. The environment
// tests write UTF-8 bytes through EnvVar and read them back with get_env, where unset, empty and
// undecodable values all give nullopt.
std::string canonical(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string();
}

// Runs a program and returns what it printed, or nullopt when it failed.
std::optional<std::string> output_of(const std::string& program) {
    // The quotes keep the shell from splitting or expanding the path, so the path must not contain
    // a single quote itself.
    FILE* pipe = popen(("'" + program + "'").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string out;
    char chunk[512];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        out.append(chunk, n);
    }
    // pclose waits for the program and returns its wait status. A death by signal counts as
    // failure, and so does the exit code 1 the probe gives for an empty path.
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// Unsets the variable at the end of the scope and does not bring back an earlier value. It keeps
// only the pointer to the name, so the name must outlive it, as a literal does.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {}
    ~EnvVar() { unsetenv(name_); }
    // A failed ASSERT returns from this function only; the calling test is marked as failed but
    // goes on.
    void set(const std::string& value) const { ASSERT_EQ(setenv(name_, value.c_str(), 1), 0); }

private:
    const char* name_;
};

}  // namespace

TEST(ExecutablePath, IsThisTestProgram) {
    const std::u16string path = vp::executable_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(vp::to_utf8(path), canonical(TEST_BINARY));
}

TEST(ExecutablePath, LongNonAsciiPathIsWhole) {
    // Far past the 260 characters of a fixed buffer and the first size the
    // reading tries, with multi-byte characters on the way.
    std::string pattern = (fs::temp_directory_path() / "velmora-exe-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::path dir = root;
    for (int i = 0; i < 8; ++i) {
        // Each part is 106 bytes, below the usual 255-byte limit for one name. Eight of them with
        // separators make 856 bytes, past the 800 checked below.
        dir /= std::string(100, char('a' + i)) + "\xC3\xA9\xF0\x9D\x84\x9E";
    }
    fs::create_directories(dir);
    const fs::path copy = dir / "probe-\xE6\x97\xA5";
    fs::copy_file(EXE_PROBE, copy);
    fs::permissions(copy, fs::perms::owner_all);
    ASSERT_GT(copy.string().size(), 800u);

    const std::optional<std::string> printed = output_of(copy.string());
    std::error_code ignored;
    // The tree is removed before the checks, because a failed ASSERT leaves the test at once and
    // would leave the tree behind.
    fs::remove_all(root, ignored);
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(*printed, copy.string());
}

TEST(GetEnv, SetEmptyAndUnset) {
    EnvVar var("VELMORA_PLATFORM_TEST_VALUE");
    var.set("plain");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_VALUE"), std::optional<std::u16string>(u"plain"));
    var.set("/d\xC3\xAFr/\xE6\x97\xA5/\xF0\x9D\x84\x9E");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_VALUE"),
              std::optional<std::u16string>(u"/d\u00EFr/\u65E5/\U0001D11E"));
    var.set(" ");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_VALUE"), std::optional<std::u16string>(u" "));
    var.set("");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_VALUE"), std::nullopt);
    unsetenv("VELMORA_PLATFORM_TEST_VALUE");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_VALUE"), std::nullopt);
}

TEST(GetEnv, AValueThatIsNotUtf8CountsAsUnset) {
    EnvVar var("VELMORA_PLATFORM_TEST_VALUE");
    // Different ways to be invalid: a byte UTF-8 never uses, a sequence cut off after its first
    // byte, an encoded surrogate (U+D800) and an overlong form of "/".
    for (const char* value : {"ab\xFF", "/tmp/\xFF", "1\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
        var.set(value);
        EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_VALUE"), std::nullopt) << value;
    }
}

TEST(GetEnv, NameIsMatchedExactly) {
    EnvVar var("VELMORA_PLATFORM_TEST_NAME");
    var.set("v");
    // One character short, one too many, and the wrong case.
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_NAM"), std::nullopt);
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_NAME_"), std::nullopt);
    EXPECT_EQ(vp::get_env(u"velmora_platform_test_name"), std::nullopt);
    // A NUL must not shorten the name to one that is set.
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_NAME\0X"s), std::nullopt);
}

TEST(GetEnv, NonAsciiName) {
    EnvVar var("VELMORA_PLATFORM_\xC3\x89T\xC3\x89");
    var.set("yes");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_\u00C9T\u00C9"), std::optional<std::u16string>(u"yes"));
}

TEST(GetEnv, NamesNoVariableCanHave) {
    // getenv would take "A=B" as variable A with a value that begins "B=".
    EnvVar var("VELMORA_PLATFORM_TEST_EQ");
    var.set("B=tail");
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_EQ"), std::optional<std::u16string>(u"B=tail"));
    EXPECT_EQ(vp::get_env(u"VELMORA_PLATFORM_TEST_EQ=B"), std::nullopt);
    EXPECT_EQ(vp::get_env(u""), std::nullopt);
    EXPECT_EQ(vp::get_env(std::u16string(1, char16_t(0xDC00))), std::nullopt);
}

