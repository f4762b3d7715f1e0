// The UTF-8 codec: each form at the edges of its range, each way of not
// being UTF-8 and how much of it is passed over, the whole-text check, and
// the encoding back.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string bytes;
    Utf8Error error;
    std::size_t length;
    char32_t code_point = 0;
};

const Case cases[] = {
    // The shortest and longest value of each length; a byte after a whole
    // character is not part of it.
    {"one byte: U+0000", std::string(1, '\0'), Utf8Error::none, 1, 0x0000},
    {"one byte: U+007F", "\x7f", Utf8Error::none, 1, 0x007F},
    {"two bytes: U+0080", "\xc2\x80", Utf8Error::none, 2, 0x0080},
    {"two bytes: U+07FF, then more",
     "\xdf\xbf"
     "a",
     Utf8Error::none, 2, 0x07FF},
    {"three bytes: U+0800", "\xe0\xa0\x80", Utf8Error::none, 3, 0x0800},
    {"three bytes: U+D7FF", "\xed\x9f\xbf", Utf8Error::none, 3, 0xD7FF},
    {"three bytes: U+E000", "\xee\x80\x80", Utf8Error::none, 3, 0xE000},
    {"three bytes: U+FFFF", "\xef\xbf\xbf", Utf8Error::none, 3, 0xFFFF},
    {"four bytes: U+10000", "\xf0\x90\x80\x80", Utf8Error::none, 4, 0x10000},
    {"four bytes: U+10FFFF, then more", "\xf4\x8f\xbf\xbf\x80", Utf8Error::none, 4, 0x10FFFF},

    // A byte that begins no character: passed over alone.
    {"a continuation byte first", "\x80\x80", Utf8Error::stray_continuation, 1},
    {"the last continuation byte first", "\xbf", Utf8Error::stray_continuation, 1},
    {"C0: only ever overlong", "\xc0\x80", Utf8Error::overlong, 1},
    {"C1: only ever overlong", "\xc1\xbf", Utf8Error::overlong, 1},
    {"F5: only ever past U+10FFFF", "\xf5\x80\x80\x80", Utf8Error::too_large, 1},
    {"F7: only ever past U+10FFFF", "\xf7\xbf\xbf\xbf", Utf8Error::too_large, 1},
    {"F8", "\xf8\x88\x80\x80\x80", Utf8Error::bad_lead, 1},
    {"FF", "\xff", Utf8Error::bad_lead, 1},

    // A second byte outside the lead's range: the lead passed over alone.
    {"E0 80: overlong", "\xe0\x9f\xbf", Utf8Error::overlong, 1},
    {"F0 8F: overlong", "\xf0\x8f\xbf\xbf", Utf8Error::overlong, 1},
    {"ED A0: the first surrogate", "\xed\xa0\x80", Utf8Error::surrogate, 1},
    {"ED BF: the last surrogate", "\xed\xbf\xbf", Utf8Error::surrogate, 1},
    {"F4 90: U+110000", "\xf4\x90\x80\x80", Utf8Error::too_large, 1},

    // A character broken off: the bytes before the breaking one passed over,
    // so that the byte can begin the next character.
    {"a two-byte form broken off by ASCII", "\xc3(", Utf8Error::bad_continuation, 1},
    {"a three-byte form broken off by a lead", "\xe2\x82\xc3\xa9", Utf8Error::bad_continuation, 2},
    {"a four-byte form broken off at its last byte",
     "\xf0\x9f\x98"
     "a",
     Utf8Error::bad_continuation, 3},
    {"E0 broken off at its second byte",
     "\xe0"
     "a",
     Utf8Error::bad_continuation, 1},

    // The text ends inside a character: all of it passed over.
    {"the empty text", "", Utf8Error::truncated, 0},
    {"a lead alone", "\xc3", Utf8Error::truncated, 1},
    {"three bytes of four", "\xf0\x9f\x98", Utf8Error::truncated, 3},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class Utf8Decode : public testing::TestWithParam<Case> {};

TEST_P(Utf8Decode, TakesOneCharacterOrSaysWhyNot) {
    const Case& c = GetParam();
    const Utf8Decoded decoded = utf8_decode(c.bytes);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_EQ(decoded.length, c.length);
    if (c.error == Utf8Error::none) {
        EXPECT_EQ(decoded.code_point, c.code_point);
        // The encoding gives the bytes back.
        EXPECT_EQ(utf8_of(decoded.code_point), c.bytes.substr(0, c.length));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode, testing::ValuesIn(cases));

// A character fed one byte at a time, as the terminal's input arrives: truncated
// while it may go on, and the error at the byte that ends it.
TEST(Utf8Decode, ByteByByteAnErrorLiesAtTheLastByte) {
    EXPECT_EQ(utf8_decode("\xf0").error, Utf8Error::truncated);
    EXPECT_EQ(utf8_decode("\xf0\x9f").error, Utf8Error::truncated);
    EXPECT_EQ(utf8_decode("\xf0\x9f\x98").error, Utf8Error::truncated);
    EXPECT_EQ(utf8_decode("\xf0\x9f\x98\x80").error, Utf8Error::none);
    EXPECT_EQ(utf8_decode("\xed\xa0").error, Utf8Error::surrogate);
}

TEST(Utf8, AWholeTextIsUtf8OnlyIfEachCharacterIs) {
    EXPECT_TRUE(is_utf8(""));
    EXPECT_TRUE(is_utf8(std::string("a\0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 11)));
    for (const char* text : {"caf\xc3", "\xc3\xa9\x80", "a\xed\xa0\x80z", "\xe0\x80\x80",
                             "\xf4\x90\x80\x80", "\xc3\xa9\xff"})
        EXPECT_FALSE(is_utf8(text)) << text;
}

TEST(Utf8, WhatIsNoCharacterEncodesAsTheReplacementCharacter) {
    for (const char32_t value : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu})
        EXPECT_EQ(utf8_of(value), "\xef\xbf\xbd") << static_cast<unsigned>(value);
}

}  // namespace
