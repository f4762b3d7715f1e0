// The terminal's character set as the environment names it: installed or
// not, UTF-8, code page 437 and plain ASCII, and what each makes of the
// model's bytes and of typed and pasted characters.
#include "console/terminal_charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

struct Named {
    const char* lc_all;
    const char* lang;
};

TerminalCharset charset_of(const Named& named) {
    setenv("LC_ALL", named.lc_all, 1);
    unsetenv("LC_CTYPE");
    setenv("LANG", named.lang, 1);
    return TerminalCharset::from_environment();
}

TEST(TerminalCharset, AUtf8LocaleInstalledOrNotIsUtf8) {
    for (const Named& named :
         {Named{"C.UTF-8", ""}, Named{"", "xx_XX.UTF-8"}, Named{"de_DE.utf8@euro", "C"}}) {
        SCOPED_TRACE(std::string(named.lc_all) + "/" + named.lang);
        const TerminalCharset charset = charset_of(named);
        EXPECT_TRUE(charset.utf8());
        EXPECT_EQ(charset.glyph(0x01), "\u263a");
        EXPECT_EQ(charset.glyph(0x82), "\u00e9");
        EXPECT_EQ(charset.glyph(0x00), " ");
        EXPECT_EQ(charset.cp437_of("\xc3\xa9"), 0x82);
        EXPECT_EQ(charset.cp437_of("\xe2\x82\xac"), std::nullopt);  // no euro sign in the code page
        EXPECT_EQ(charset.cp437_text("a\r\n\xc3\xa9\xe2\x82\xac\t\xe2\x96\x91"), "a\x82\xb0");
    }
}

// A paste cut or garbled on the way: only what is not UTF-8 is lost, never
// the characters around it, and a character cut off at the end is dropped.
TEST(TerminalCharset, AUtf8PasteLosesOnlyWhatIsNotUtf8) {
    const TerminalCharset charset = charset_of({"C.UTF-8", ""});
    const std::string garbled =
        "a\xe2\x96\xc3\xa9\xed\xa0\x80\xe0\x83\xa9\x80"
        "b\xf4\x90\xc3";
    EXPECT_EQ(charset.cp437_text(garbled),
              "a\x82"
              "b");
    EXPECT_EQ(charset.cp437_of("\xc3"), std::nullopt);
    EXPECT_EQ(charset.cp437_of("\xe0\x83\xa9"), std::nullopt);  // an overlong form of U+00E9
}

TEST(TerminalCharset, ACodePage437LocaleSendsItsBytesButNoControls) {
    for (const Named& named : {Named{"en_US.IBM437", ""}, Named{"", "en_US.CP437"}}) {
        SCOPED_TRACE(std::string(named.lc_all) + "/" + named.lang);
        const TerminalCharset charset = charset_of(named);
        EXPECT_FALSE(charset.utf8());
        EXPECT_EQ(charset.glyph('A'), "A");
        EXPECT_EQ(charset.glyph(0x00), " ");
        for (const int byte : {0x01, 0x07, 0x1b, 0x7f, 0x80, 0x82, 0x9b, 0x9f})
            EXPECT_EQ(charset.glyph(static_cast<unsigned char>(byte)), "?") << byte;
        for (const int byte : {0xa0, 0xb0, 0xdb, 0xe1, 0xff})
            EXPECT_EQ(charset.glyph(static_cast<unsigned char>(byte)),
                      std::string(1, static_cast<char>(byte)))
                << byte;
        // Typed and pasted bytes are the code page's own, 0x80-0x9F among them.
        EXPECT_EQ(charset.cp437_of("\x82"), 0x82);
        EXPECT_EQ(charset.cp437_of("\x1b"), std::nullopt);
        EXPECT_EQ(charset.cp437_text("a\r\n\x82\x7f\xdb"), "a\x82\xdb");
    }
}

TEST(TerminalCharset, AnAsciiLocaleShowsQuestionMarks) {
    const TerminalCharset charset = charset_of({"C", ""});
    EXPECT_FALSE(charset.utf8());
    EXPECT_EQ(charset.glyph('A'), "A");
    EXPECT_EQ(charset.glyph(0x01), "?");
    EXPECT_EQ(charset.glyph(0x82), "?");
    EXPECT_EQ(charset.cp437_of("\x82"), std::nullopt);
}

}  // namespace
