// The character set that the terminal shows and types, as the locale names
// it: how each byte of the screen model is sent, and which code page 437
// byte a typed or pasted character stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class TerminalCharset {
  public:
    // Takes the character set from the environment (LC_ALL, LC_CTYPE,
    // LANG). A UTF-8 locale means UTF-8 installed or not, and a code page
    // 437 one (such as en_US.IBM437) code page 437 itself; only for the
    // others does the C library's locale come into play.
    static TerminalCharset from_environment();

    // Each character that the terminal sends is one UTF-8 sequence;
    // otherwise each is one byte.
    bool utf8() const { return kind_ == Kind::utf8; }
    // The bytes that show a cell's byte: its glyph in the character set,
    // "?" where the set has none or where it would reach the terminal as a
    // control (0x01-0x1F, 0x7F and, for code page 437, 0x80-0x9F, which an
    // 8-bit terminal reads as controls).
    std::string glyph(unsigned char byte) const;
    // The code page 437 byte of one typed character; none when the code page
    // lacks it.
    std::optional<unsigned char> cp437_of(std::string_view character) const;
    // A pasted text in code page 437, without the characters that the code
    // page lacks and without control characters (line breaks among them).
    std::string cp437_text(std::string_view text) const;

  private:
    enum class Kind {
        utf8,
        cp437,
        other,  // whatever the C library's conversions of the locale give
    };
    explicit TerminalCharset(Kind kind) : kind_(kind) {}

    Kind kind_;
};
