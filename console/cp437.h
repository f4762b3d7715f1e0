// Code page 437, the character set of the DOS text screen: what each byte
// of a cell looks like, and which byte a typed character stands for.
#pragma once

#include <optional>

// The Unicode character that shows the byte as the DOS screen did: control
// bytes as their glyphs (0x07 is U+2022, 0x1B U+2190, 0x7F U+2302), 0x00 as
// a blank.
char32_t cp437_to_unicode(unsigned char byte);

// The byte for a typed character: ASCII as itself (0x20 to 0x7E), other
// characters by the upper half of the code page (U+00E9 is 0x82). The
// control glyphs are not typed, so a typed character never turns into a
// control key; a character outside the code page gives no byte.
std::optional<unsigned char> unicode_to_cp437(char32_t character);
