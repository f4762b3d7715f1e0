#include "console/terminal_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"
#include "text/utf8.h"

namespace {

// The locale that the environment names for the character set, as the C
// library looks it up.
std::string named_locale() {
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return "";
}

// A character set's name folded for comparison: "UTF-8", "utf8" and "UTF8"
// alike, "IBM437" and "CP437" alike.
std::string folded(std::string_view name) {
    std::string text;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "ibm437" || text == "cp437" || text == "437") return "cp437";
    return text;
}

// The character set part of a locale's name: "UTF-8" of "de_DE.UTF-8@euro".
std::string_view charset_of_name(std::string_view name) {
    const std::size_t dot = name.find('.');
    // A name without a dot, such as "C", gives an empty set, which matches neither known one.
    if (dot == std::string_view::npos) return {};
    name.remove_prefix(dot + 1);
    return name.substr(0, name.find('@'));
}

bool is_control(unsigned char byte) {
    return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F;
}

}  // namespace

TerminalCharset TerminalCharset::from_environment() {
    // UTF-8 is converted here, not by the C library, so a name that says
    // UTF-8 needs none of the locale's tables, which would take the
    // program's memory and time at every start.
    const std::string named = folded(charset_of_name(named_locale()));
    if (named == "utf8") return TerminalCharset(Kind::utf8);
    // Not installed: the name still says what the terminal uses.
    if (std::setlocale(LC_CTYPE, "") == nullptr && named == "cp437")
        return TerminalCharset(Kind::cp437);
    const std::string codeset = folded(nl_langinfo(CODESET));
    if (codeset == "utf8") return TerminalCharset(Kind::utf8);
    if (codeset == "cp437") return TerminalCharset(Kind::cp437);
    return TerminalCharset(Kind::other);
}

std::string TerminalCharset::glyph(unsigned char byte) const {
    if (kind_ == Kind::cp437) {
        if (byte == 0) return " ";
        if (is_control(byte) || (byte >= 0x80 && byte <= 0x9F)) return "?";
        return std::string(1, static_cast<char>(byte));
    }
    // Each glyph of the code page is one column wide.
    if (kind_ == Kind::utf8) return utf8_of(cp437_to_unicode(byte));
    const auto wide = static_cast<wchar_t>(cp437_to_unicode(byte));
    char multibyte[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(multibyte, wide, &state);
    const bool showable = wcwidth(wide) == 1 && length != static_cast<std::size_t>(-1);
    return showable ? std::string(multibyte, length) : "?";
}

std::optional<unsigned char> TerminalCharset::cp437_of(std::string_view character) const {
    if (kind_ == Kind::cp437) {
        const auto byte = static_cast<unsigned char>(character.front());
        if (character.size() != 1 || byte < 0x20 || byte == 0x7F) return std::nullopt;
        return byte;
    }
    if (kind_ == Kind::utf8) {
        const Utf8Decoded decoded = utf8_decode(character);
        if (decoded.error != Utf8Error::none) return std::nullopt;
        return unicode_to_cp437(decoded.code_point);
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, character.data(), character.size(), &state);
    if (length == 0 || length > character.size()) return std::nullopt;
    return unicode_to_cp437(static_cast<char32_t>(wide));
}

std::string TerminalCharset::cp437_text(std::string_view text) const {
    std::string converted;
    if (kind_ == Kind::cp437) {
        for (const char c : text)
            if (const auto byte = cp437_of(std::string_view(&c, 1))) converted += *byte;
        return converted;
    }
    if (kind_ == Kind::utf8) {
        // What is not UTF-8 is passed over, and the characters after it kept.
        while (!text.empty()) {
            const Utf8Decoded decoded = utf8_decode(text);
            text.remove_prefix(decoded.length);
            if (decoded.error != Utf8Error::none) continue;
            if (const auto byte = unicode_to_cp437(decoded.code_point)) converted += *byte;
        }
        return converted;
    }
    std::mbstate_t state{};
    while (!text.empty()) {
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
        if (length == static_cast<std::size_t>(-2)) break;  // cut off at the end
        if (length == static_cast<std::size_t>(-1)) {
            state = {};
            text.remove_prefix(1);
            continue;
        }
        text.remove_prefix(std::max<std::size_t>(length, 1));
        if (const auto byte = unicode_to_cp437(static_cast<char32_t>(wide))) converted += *byte;
    }
    return converted;
}
