// UTF-8 as RFC 3629 has it: one to four bytes a character, none of them an
// overlong form, a surrogate (U+D800-DFFF) or past U+10FFFF. The one codec
// of the terminal's input, the tables' texts and the import's input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Why the bytes at the front of a text are not a character. The first
// offending byte decides.
enum class Utf8Error {
    none,
    stray_continuation,  // 80-BF where a character begins
    bad_lead,            // F8-FF: a byte that begins nothing
    truncated,           // the text ends inside the character
    bad_continuation,    // a byte other than 80-BF inside the character
    overlong,            // C0 or C1, E0 80-9F, F0 80-8F: a shorter form exists
    surrogate,           // ED A0-BF: U+D800-DFFF
    too_large,           // F5-F7, F4 90-BF: past U+10FFFF
};

struct Utf8Decoded {
    char32_t code_point = 0;  // when error is none
    // The character's bytes; with an error, the bytes to pass over: those
    // before the offending byte (at least one), so that no character after
    // them is lost, or the whole text when it is truncated.
    std::size_t length = 0;
    Utf8Error error = Utf8Error::none;
};

// The character at the front of text; an empty text is truncated, of length
// 0. A valid beginning of a character, fed byte by byte, is truncated until
// its last byte; any other error lies at the byte last added.
Utf8Decoded utf8_decode(std::string_view text);

// Whether the whole text is characters.
bool is_utf8(std::string_view text);

// The bytes of a character; a surrogate or a value past U+10FFFF, which is
// no character, gives those of U+FFFD, the replacement character.
std::string utf8_of(char32_t character);
