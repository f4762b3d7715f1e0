// The code page 437 table: how bytes look, and which byte a typed character
// stands for.
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, ShowsEveryByteAsItsDosCharacter) {
    const struct {
        unsigned char byte;
        char32_t shown;
    } cases[] = {
        {0x00, U' '},      {0x01, U'\u263a'}, {0x07, U'\u2022'}, {0x0a, U'\u25d9'},
        {0x0d, U'\u266a'}, {0x1b, U'\u2190'}, {0x1f, U'\u25bc'}, {0x20, U' '},
        {0x41, U'A'},      {0x7e, U'~'},      {0x7f, U'\u2302'}, {0x80, U'\u00c7'},
        {0x82, U'\u00e9'}, {0xb0, U'\u2591'}, {0xdb, U'\u2588'}, {0xe1, U'\u00df'},
        {0xff, U'\u00a0'},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.shown) << int(c.byte);
}

TEST(Cp437, NoByteIsShownAsATerminalControl) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t shown = cp437_to_unicode(static_cast<unsigned char>(byte));
        EXPECT_TRUE(shown >= 0x20 && shown != 0x7f && (shown < 0x80 || shown >= 0xa0)) << byte;
    }
}

TEST(Cp437, TypedCharactersGiveTheirBytes) {
    for (int byte = 0x20; byte < 256; ++byte) {
        if (byte == 0x7f) continue;
        const auto typed = unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(byte)));
        ASSERT_TRUE(typed.has_value()) << byte;
        EXPECT_EQ(*typed, byte);
    }
    // The control glyphs and characters outside the code page give no byte,
    // so a typed character never becomes a control key.
    for (const char32_t character : {U'\u263a', U'\u2190', U'\u2302', U'\u20ac', U'\u4e00', U'\t'})
        EXPECT_FALSE(unicode_to_cp437(character).has_value()) << int(character);
}

}  // namespace
