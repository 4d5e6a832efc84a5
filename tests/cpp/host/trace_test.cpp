// The trace switch and the trace line formatter.
#include <gtest/gtest.h>

#include "host/clr_host.h"
#include "test_support.h"

using namespace velmora;
using hosttest::ScopedEnv;

// Follows tracing from the COREHOST_TRACE variable to the printed line. parse_trace_value turns
// the text into a number, read_trace_switch sets a flag when that number is above zero, and
// host_trace prints only while the flag is on. Printed lines end in \r\n, which format_trace does
// not add itself. The flag outlives a single call, so the tests that touch it share a fixture that
// resets it.
TEST(ParseTraceValue, ReadsLikeTheWideAtoi) {
    struct Case {
        const char16_t* text;
        std::int32_t value;
    };
    // White space and one sign may lead; digits then count up to the first other character, and no
    // digits gives 0. So "12abc" is 12 but "- 5" is 0. Numbers out of range stop at the int32
    // limits and do not wrap.
    const Case cases[] = {
        {u"1", 1},         {u" 2", 2},       {u"\t\n 7", 7},   {u"0", 0},
        {u"-3", -3},       {u"+4", 4},       {u"yes", 0},      {u"", 0},
        {u"12abc", 12},    {u"1 2", 1},      {u"- 5", 0},      {u"--5", 0},
        {u"007", 7},       {u"x1", 0},       {u"2147483647", 2147483647},
        {u"99999999999", 2147483647},        {u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hosttest::u8(c.text));
        EXPECT_EQ(parse_trace_value(c.text), c.value);
    }
}

class TraceSwitch : public ::testing::Test {
protected:
    // read_trace_switch ignores the variable once tracing is on, so a flag left on by one test
    // would make the reads of the next one silent.
    void SetUp() override { set_host_trace_enabled(false); }
    void TearDown() override { set_host_trace_enabled(false); }

    // Reads the switch with the variable set to `value`; returns what was
    // printed.
    std::string read_with(std::optional<std::string> value) {
        ScopedEnv env("COREHOST_TRACE", value);
        // Capturing has to start before the read, because the read itself prints the banner.
        testing::internal::CaptureStdout();
        read_trace_switch();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(TraceSwitch, ValuesNotAboveZeroOrUnsetLeaveTracingOff) {
    // The default-constructed optional unsets the variable, while the last entry sets it to an
    // empty string.
    for (std::optional<std::string> value : {std::optional<std::string>("0"), std::optional<std::string>("-3"),
                                             std::optional<std::string>("yes"), std::optional<std::string>(),
                                             std::optional<std::string>("")}) {
        SCOPED_TRACE(value.value_or("<unset>"));
        EXPECT_EQ(read_with(value), "");
        EXPECT_FALSE(host_trace_enabled());
    }
}

TEST_F(TraceSwitch, PositiveValueTurnsTracingOnOnceAndForGood) {
    EXPECT_EQ(read_with(" 2"), "CLR host tracing enabled\r\n");
    EXPECT_TRUE(host_trace_enabled());
    // Once on, the variable is no longer read.
    EXPECT_EQ(read_with("0"), "");
    // A value that would turn tracing on must not print the banner a second time.
    EXPECT_EQ(read_with("1"), "");
    EXPECT_TRUE(host_trace_enabled());
}

TEST_F(TraceSwitch, LinesAreWrittenOnlyWhileTracingIsOn) {
    testing::internal::CaptureStdout();
    host_trace(u"Loading: '%s'", std::u16string(u"/a/b"));
    // Setting the flag directly prints no banner: the expected output holds just the two lines
    // traced after this call.
    set_host_trace_enabled(true);
    host_trace(u"Loading: '%s'", std::u16string(u"/a/b"));
    host_trace(u".NET Core host is down: %d", -5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading: '/a/b'\r\n.NET Core host is down: -5\r\n");
}

TEST(FormatTrace, ExpandsWideNarrowAndIntegerArguments) {
    // %s takes UTF-16 and %hs takes narrow text. The result is UTF-8, so U+00E9 comes out as the
    // bytes C3 A9.
    EXPECT_EQ(format_trace(u"NETCORE_DIR: '%s'", {std::u16string(u"/r\u00e9/x")}), "NETCORE_DIR: '/r\xc3\xa9/x'");
    EXPECT_EQ(format_trace(u"APP_PATH: '%hs'", {std::string("a;b")}), "APP_PATH: 'a;b'");
    EXPECT_EQ(format_trace(u"down: %d", {-2147483647 - 1}), "down: -2147483648");
    EXPECT_EQ(format_trace(u"%s and %hs and %d", {u"w", "n", 3}), "w and n and 3");
    EXPECT_EQ(format_trace(u"100%% sure", {}), "100% sure");
}

TEST(FormatTrace, KeepsDirectivesWithoutArgumentsAndUnknownOnes) {
    EXPECT_EQ(format_trace(u"'%s' '%s'", {u"one"}), "'one' '%s'");
    EXPECT_EQ(format_trace(u"%x %", {}), "%x %");
}

TEST(FormatTrace, BadUtf16ShowsReplacementCharacters) {
    // Each unpaired surrogate becomes U+FFFD, which is EF BF BD in UTF-8. The expected literal is
    // split before the b, since b is a hex digit and would otherwise join the \xbd escape.
    const char16_t lone[] = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00), 0};
    EXPECT_EQ(format_trace(u"%s", {lone}), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
    const char16_t pair[] = {char16_t(0xD83D), char16_t(0xDE00), 0};
    EXPECT_EQ(format_trace(u"%s", {pair}), "\xf0\x9f\x98\x80");
}
