// UTF-16 <-> UTF-8 conversion.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/platform/platform.h"

namespace vp = velmora::platform;

namespace {

// Every Unicode scalar value, as UTF-16.
std::u16string all_scalar_values() {
    std::u16string text;
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // UTF-8 has no form for surrogates, and a stray one would make the conversion of the whole
        // text throw, so these 2048 code points are left out.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        if (cp < 0x10000) {
            text.push_back(static_cast<char16_t>(cp));
        } else {
            // A code point above U+FFFF loses 0x10000 and is split into two ten-bit halves. For
            // U+1F600 the remainder is 0xF600: 0xF600 >> 10 is 0x3D, giving 0xD83D, and 0xF600 &
            // 0x3FF is 0x200, giving 0xDE00.
            text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return text;
}

// The C library's own converter, as an independent reference.
std::string reference_utf8(const std::u16string& text) {
    // Naming the byte order fixes how iconv reads the input, so no byte order mark is needed. The
    // loop below must therefore write the low byte of each unit first, whatever the order of the
    // host.
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in;
    for (char16_t unit : text) {
        in.push_back(static_cast<char>(unit & 0xFF));
        in.push_back(static_cast<char>(unit >> 8));
    }
    // Four bytes per unit is more than enough: a single unit needs at most three bytes and a
    // surrogate pair needs four for its two units. The conversion therefore cannot stop for lack
    // of room.
    std::string out(text.size() * 4, '\0');
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    EXPECT_NE(rc, static_cast<std::size_t>(-1));
    EXPECT_EQ(in_left, 0u);
    iconv_close(cd);
    // iconv lowered out_left by the number of bytes it wrote, so the difference is the length of
    // the result and the unused zero bytes are cut off.
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

TEST(Utf, EveryScalarValueMatchesTheCLibraryAndRoundTrips) {
    const std::u16string text = all_scalar_values();
    const std::string utf8 = vp::to_utf8(text);
    EXPECT_EQ(utf8, reference_utf8(text));
    // The bytes were just compared with the reference, so this also checks the decoder against
    // correct input, not merely against the encoder's own habits.
    EXPECT_EQ(vp::from_utf8(utf8), text);
}

struct KnownEncoding {
    std::u16string utf16;
    std::string utf8;
};

TEST(Utf, BoundariesOfEachSequenceLength) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL in the second row; a plain pointer would end the string
    // after the a. Rows come in pairs around each change of length, such as U+07FF with two bytes
    // and U+0800 with three.
    const KnownEncoding cases[] = {
        {u""s, ""s},
        {u"a\0b"s, "a\0b"s},
        {u"\u007F"s, "\x7F"s},
        {u"\u0080"s, "\xC2\x80"s},
        {u"\u00E9"s, "\xC3\xA9"s},
        {u"\u07FF"s, "\xDF\xBF"s},
        {u"\u0800"s, "\xE0\xA0\x80"s},
        {u"\u20AC"s, "\xE2\x82\xAC"s},
        {u"\uD7FF"s, "\xED\x9F\xBF"s},
        {u"\uE000"s, "\xEE\x80\x80"s},
        {u"\uFFFF"s, "\xEF\xBF\xBF"s},
        {u"\U00010000"s, "\xF0\x90\x80\x80"s},
        {u"\U0001D11E"s, "\xF0\x9D\x84\x9E"s},
        {u"\U0010FFFF"s, "\xF4\x8F\xBF\xBF"s},
        {u"x\u00E9\u20AC\U0001D11Ey"s, "x\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9Ey"s},
    };
    for (const KnownEncoding& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(vp::to_utf8(c.utf16), c.utf8);
        EXPECT_EQ(vp::from_utf8(c.utf8), c.utf16);
    }
}

TEST(Utf, LoneSurrogatesAreRejected) {
    const std::u16string cases[] = {
        std::u16string(1, char16_t(0xD800)),
        std::u16string(1, char16_t(0xDBFF)),
        std::u16string(1, char16_t(0xDC00)),
        std::u16string(1, char16_t(0xDFFF)),
        std::u16string{u'a', char16_t(0xD83D)},                 // high at the end
        std::u16string{char16_t(0xD83D), u'a'},                 // high before a non-surrogate
        std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},  // high before a pair
        std::u16string{char16_t(0xDE00), char16_t(0xD83D)},     // the pair reversed
    };
    for (const std::u16string& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_THROW(vp::to_utf8(c), std::range_error);
    }
}

TEST(Utf, InvalidUtf8IsRejected) {
    using namespace std::string_literals;
    // An overlong form spends more bytes than its value needs: E0 9F BF carries the bits of 0x7FF,
    // which fits in two bytes. At the upper end, F4 90 80 80 would decode to 0x110000, one past
    // the last code point.
    const std::string cases[] = {
        "\x80"s,                  // continuation without a lead
        "a\xBF"s,
        "\xC0\x80"s,              // overlong NUL
        "\xC1\xBF"s,              // overlong U+007F
        "\xE0\x80\x80"s,          // overlong three-byte forms
        "\xE0\x9F\xBF"s,
        "\xF0\x80\x80\x80"s,      // overlong four-byte forms
        "\xF0\x8F\xBF\xBF"s,
        "\xED\xA0\x80"s,          // encoded surrogates
        "\xED\xBF\xBF"s,
        "\xED\xA0\xBD\xED\xB8\x80"s,  // a surrogate pair encoded one half at a time
        "\xF4\x90\x80\x80"s,      // above U+10FFFF
        "\xF5\x80\x80\x80"s,
        "\xF8\x88\x80\x80\x80"s,  // five- and six-byte leads
        "\xFC\x84\x80\x80\x80\x80"s,
        "\xFE"s,
        "\xFF"s,
        "\xC3"s,                  // truncated at the end
        "ab\xE2\x82"s,
        "\xF0\x9D\x84"s,
        "\xC3\x28"s,              // a lead followed by a non-continuation
        "\xE2\x28\xA1"s,
        "\xE2\x82\x28"s,
        "\xF0\x9D\x84\x28"s,
        "\xC3\xA9\xA9"s,          // one continuation too many
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_THROW(vp::from_utf8(c), std::range_error);
    }
}
