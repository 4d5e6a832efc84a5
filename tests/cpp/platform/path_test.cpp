// Paths, path existence and directory listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/platform/platform.h"

namespace vp = velmora::platform;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Tests the path functions of the platform layer: joining, finding the file name, existence and
// directory listing. The string functions run through tables of cases, while the others work on
// real trees built in a TempDir. Trees are made with std::filesystem from UTF-8 bytes and then
// looked up through UTF-16 paths, so the conversion is tested along the way. One rule returns
// throughout: text with a NUL or an unpaired surrogate is refused, not shortened or altered into
// some other path.
struct AppendCase {
    std::u16string base;
    std::u16string element;
    std::u16string joined;
};

// Half of a surrogate pair, which has no valid UTF-8 form and so cannot name a file.
const std::u16string lone_high(1, char16_t(0xD800));

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "velmora-platform-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and pattern holds the final name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempDir() {
        // Passing an error_code makes the calls below report a failure here instead of throwing
        // from a destructor.
        std::error_code ignored;
        // Restore permissions that a test took away, so the tree can go.
        for (const fs::path& p : restore_) {
            fs::permissions(p, fs::perms::owner_all, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    std::u16string u16() const { return vp::from_utf8(path_.string()); }
    // Paths are restored in the order they were added, so a locked parent must be added before
    // anything locked inside it.
    void restore_later(const fs::path& p) { restore_.push_back(p); }

private:
    fs::path path_;
    std::vector<fs::path> restore_;
};

// The temporary stream is closed at the end of the statement, so the file is complete when this
// returns.
void write_file(const fs::path& path) { std::ofstream(path) << "x"; }

}  // namespace

TEST(PathAppend, JoinsWithExactlyOneSeparator) {
    const std::u16string long_base(300, u'b');
    const std::u16string long_element(300, u'e');
    // An empty base returns the element unchanged, so "/abs" stays absolute. Otherwise the element
    // loses all its leading slashes and one is added if the base does not end in one: "a/" and
    // "//b" give "a/b". The base is never trimmed, so "a//" keeps both slashes, and an empty
    // element still leaves "a/".
    const AppendCase cases[] = {
        {u"", u"x", u"x"},
        {u"", u"/abs", u"/abs"},
        {u"", u"", u""},
        {u"a", u"b", u"a/b"},
        {u"a/", u"b", u"a/b"},
        {u"a", u"/b", u"a/b"},
        {u"a/", u"//b", u"a/b"},
        {u"a//", u"b", u"a//b"},
        {u"/", u"x", u"/x"},
        {u"/", u"/x", u"/x"},
        {u"a", u"", u"a/"},
        {u"a", u"///", u"a/"},
        {u"a/b", u"c/d", u"a/b/c/d"},
        {u"a", u"b/", u"a/b/"},
        {u"r\\s", u"t", u"r\\s/t"},  // a backslash is an ordinary character here
        {u"/d\u00EFr", u"\u65E5\u672C", u"/d\u00EFr/\u65E5\u672C"},
        {u"/x", u"\U0001D11E", u"/x/\U0001D11E"},
        {long_base, long_element, long_base + u"/" + long_element},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(vp::to_utf8(c.base) + " + " + vp::to_utf8(c.element));
        const std::optional<std::u16string> joined = vp::path_append(c.base, c.element);
        ASSERT_TRUE(joined.has_value());
        EXPECT_EQ(*joined, c.joined);
    }
}

TEST(PathAppend, APartThatCannotBeAPathGivesNothing) {
    // The s suffix keeps the full length of a literal; without it the string would end at the NUL
    // and the case would test an ordinary path. An empty base does not excuse a bad element.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a", u"b\0c"s},
        {u"a", u"\0"s},
        {u"", u"b\0"s},
        {u"a\0"s, u"b"},
        {u"a", lone_high},
        {lone_high, u"b"},
    };
    for (const auto& [base, element] : cases) {
        EXPECT_FALSE(vp::path_append(base, element).has_value());
    }
}

TEST(PathAppend, SeparatorIsSlash) { EXPECT_EQ(vp::path_separator(), u'/'); }

TEST(FileNameOffset, PointsPastTheLastSeparator) {
    // The offset is also the length of the directory part with its separator. For "dir/" it is 4,
    // the length of the whole path, which leaves an empty file name.
    const std::pair<std::u16string, std::size_t> cases[] = {
        {u"", 0},
        {u"name.so", 0},
        {u"/name.so", 1},
        {u"dir/sub/name.so", 8},
        {u"dir/", 4},
        {u"/", 1},
        {u"a\\b", 0},
    };
    for (const auto& [path, offset] : cases) {
        SCOPED_TRACE(vp::to_utf8(path));
        EXPECT_EQ(vp::file_name_offset(path), offset);
    }
}

TEST(PathExists, FilesDirectoriesAndLinks) {
    TempDir tmp;
    fs::create_directory(tmp.path() / "dir");
    write_file(tmp.path() / "file");
    fs::create_symlink(tmp.path() / "file", tmp.path() / "to-file");
    // Existence is that of the link's target, so this link counts as missing although its own
    // entry is there.
    fs::create_symlink(tmp.path() / "missing", tmp.path() / "dangling");
    const std::u16string root = tmp.u16();
    EXPECT_TRUE(vp::path_exists(root));
    EXPECT_TRUE(vp::path_exists(root + u"/dir"));
    EXPECT_TRUE(vp::path_exists(root + u"/file"));
    EXPECT_TRUE(vp::path_exists(root + u"/to-file"));
    EXPECT_FALSE(vp::path_exists(root + u"/dangling"));
    EXPECT_FALSE(vp::path_exists(root + u"/missing"));
    EXPECT_FALSE(vp::path_exists(root + u"/file/below-a-file"));
    EXPECT_FALSE(vp::path_exists(u""));
    // A NUL must not shorten the path to one that exists.
    EXPECT_FALSE(vp::path_exists(root + u"/file\0junk"s));
    EXPECT_FALSE(vp::path_exists(root + u"/" + lone_high));
}

TEST(PathExists, LongNonAsciiPath) {
    TempDir tmp;
    fs::path deep = tmp.path();
    std::u16string deep16 = tmp.u16();
    for (int i = 0; i < 6; ++i) {
        // Each part is 62 UTF-16 units but 65 bytes, below the usual 255-byte limit for one name.
        // With separators six parts make 378 units, past the 300 checked below whatever the root
        // is.
        const std::string part = std::string(60, char('a' + i)) + "\xC3\xA9\xE6\x97\xA5";
        deep /= part;
        deep16 += u"/" + vp::from_utf8(part);
    }
    fs::create_directories(deep);
    write_file(deep / "leaf");
    ASSERT_GT(deep16.size(), 300u);
    EXPECT_TRUE(vp::path_exists(deep16 + u"/leaf"));
    // A path cut short to one of its parent directories would exist, so this must fail for the
    // check above to mean anything.
    EXPECT_FALSE(vp::path_exists(deep16 + u"/lea"));
}

TEST(ListDirectory, TellsDirectoriesFromFilesAndFollowsLinks) {
    TempDir tmp;
    const fs::path& root = tmp.path();
    fs::create_directory(root / "sub");
    fs::create_directory(root / "netcore8.0");
    fs::create_directory(root / "d\xC3\xAF\xE6\x97\xA5");
    write_file(root / "file.txt");
    write_file(root / "sub" / "inner");  // not listed: one level only
    fs::create_symlink(root / "sub", root / "link-to-dir");
    // The target is relative to the directory that holds the link, not to the working directory of
    // the process.
    fs::create_symlink("sub", root / "relative-link-to-dir");
    fs::create_symlink(root / "file.txt", root / "link-to-file");
    fs::create_symlink(root / "nowhere", root / "dangling");
    fs::create_symlink(root / "link-to-dir", root / "link-to-link-to-dir");
    // A fifo is neither a file nor a directory; it is listed like a file, with is_directory false.
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    // This entry is left out of the result, but it must not make the whole listing fail.
    write_file(root / "bad\xFFname");  // not UTF-8: no UTF-16 path names it

    const std::optional<std::vector<vp::DirEntry>> listed = vp::list_directory(tmp.u16());
    ASSERT_TRUE(listed.has_value());
    std::vector<std::pair<std::u16string, bool>> got;
    for (const vp::DirEntry& e : *listed) {
        got.emplace_back(e.name, e.is_directory);
    }
    // Both lists are sorted because the order of entries depends on the file system.
    std::sort(got.begin(), got.end());
    std::vector<std::pair<std::u16string, bool>> want = {
        {u".", true},
        {u"..", true},
        {u"d\u00EF\u65E5", true},
        {u"dangling", false},
        {u"fifo", false},
        {u"file.txt", false},
        {u"link-to-dir", true},
        {u"link-to-file", false},
        {u"link-to-link-to-dir", true},
        {u"netcore8.0", true},
        {u"relative-link-to-dir", true},
        {u"sub", true},
    };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST(ListDirectory, KeepsTheSystemsOrder) {
    TempDir tmp;
    for (int i = 0; i < 40; ++i) {
        fs::create_directory(tmp.path() / ("d" + std::to_string(i)));
    }
    std::vector<std::u16string> system_order;
    for (const fs::directory_entry& e : fs::directory_iterator(tmp.path())) {
        // directory_iterator skips "." and "..", which is why the loop below filters them out of
        // our listing before comparing.
        system_order.push_back(vp::from_utf8(e.path().filename().string()));
    }
    const auto listed = vp::list_directory(tmp.u16());
    ASSERT_TRUE(listed.has_value());
    std::vector<std::u16string> ours;
    for (const vp::DirEntry& e : *listed) {
        if (e.name != u"." && e.name != u"..") {
            ours.push_back(e.name);
        }
    }
    EXPECT_EQ(ours, system_order);
}

TEST(ListDirectory, EmptyDirectoryListsOnlyDots) {
    TempDir tmp;
    const auto listed = vp::list_directory(tmp.u16());
    ASSERT_TRUE(listed.has_value());
    for (const vp::DirEntry& e : *listed) {
        EXPECT_TRUE(e.name == u"." || e.name == u"..");
        EXPECT_TRUE(e.is_directory);
    }
}

TEST(ListDirectory, WhatCannotBeListedGivesNothing) {
    TempDir tmp;
    write_file(tmp.path() / "file");
    fs::create_symlink(tmp.path() / "nowhere", tmp.path() / "dangling");
    fs::create_directory(tmp.path() / "dir");
    const std::u16string root = tmp.u16();
    // Failure is an empty optional, which callers can tell apart from a directory that has no
    // entries.
    EXPECT_FALSE(vp::list_directory(root + u"/missing").has_value());
    EXPECT_FALSE(vp::list_directory(root + u"/file").has_value());
    EXPECT_FALSE(vp::list_directory(root + u"/dangling").has_value());
    EXPECT_FALSE(vp::list_directory(u"").has_value());
    // A NUL must not shorten the path to the listable root.
    EXPECT_FALSE(vp::list_directory(root + u"\0/dir"s).has_value());
    EXPECT_FALSE(vp::list_directory(root + u"/" + lone_high).has_value());
}

TEST(ListDirectory, LeavesNoDescriptorOpen) {
    TempDir tmp;
    fs::create_directory(tmp.path() / "sub");
    write_file(tmp.path() / "file");
    const auto open_descriptors = [] {
        // Each open descriptor is one entry in /proc/self/fd. The iterator's own descriptor is
        // counted too, but in both counts, so it cancels out.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = open_descriptors();
    // Success and failure are both repeated, so a descriptor lost on either path would show as
    // about 50 extra entries.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(vp::list_directory(tmp.u16()).has_value());
        ASSERT_FALSE(vp::list_directory(tmp.u16() + u"/file").has_value());
    }
    EXPECT_EQ(open_descriptors(), before);
}

namespace {

// Run in a child process: drops root's right to read every directory when
// it has it, then tries the listing.
[[noreturn]] void list_locked_as_unprivileged(const std::u16string& locked) {
    // The group must go first: once the user id is no longer root's, the process may not change
    // its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        std::_Exit(3);
    }
    // access checks the real user id, not the effective one; setuid called by root changes both,
    // so the answer fits the listing below.
    if (access(vp::to_utf8(locked).c_str(), R_OK) == 0) {
        std::_Exit(2);  // still readable: the test would prove nothing
    }
    // The exit code carries the result to the parent: 0 when the listing gave nothing, as it
    // should, and 1 when it succeeded.
    std::_Exit(vp::list_directory(locked).has_value() ? 1 : 0);
}

}  // namespace

TEST(ListDirectory, DirectoryWithoutReadPermission) {
    TempDir tmp;
    const fs::path locked = tmp.path() / "locked";
    fs::create_directory(locked);
    fs::create_directory(locked / "inside");
    // Other users may pass through the root but not read it. Without this the unprivileged child
    // would be stopped here and never reach the locked directory itself.
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(locked, fs::perms::none);
    // Without its permissions back, the directory could not be opened to remove "inside" when the
    // test cleans up.
    tmp.restore_later(locked);
    // In this style the child starts the test program afresh and runs this test up to the
    // statement below, instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Giving up root cannot be undone, so it has to happen in a child process. The empty pattern
    // accepts whatever the child writes to stderr.
    EXPECT_EXIT(list_locked_as_unprivileged(tmp.u16() + u"/locked"), testing::ExitedWithCode(0), "");
}
