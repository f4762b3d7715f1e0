// libFuzzer target: the escaping of what a message quotes, on any bytes.
//
// The escaped text must be whole UTF-8 with no control character (C0, DEL,
// C1) and no character that reorders or hides text; it must escape to
// itself again, so that nothing is escaped twice or left for a second pass;
// a text of plain printable ASCII but the backslash comes out as it went in;
// and every byte that is no UTF-8 is shown as \xHH, so that none is lost.
// A violation traps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/printable.h"
#include "text/utf8.h"

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

bool reorders_or_hides(char32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

bool is_plain_ascii(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// How many bytes of text are no UTF-8, as the decoder passes over them.
std::size_t undecodable_bytes(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const Utf8Decoded decoded = utf8_decode(text);
        if (decoded.error != Utf8Error::none) count += decoded.length;
        text.remove_prefix(decoded.length);
    }
    return count;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = printable(text);

    require(is_utf8(shown));
    for (std::string_view rest = shown; !rest.empty();) {
        const Utf8Decoded decoded = utf8_decode(rest);
        const char32_t c = decoded.code_point;
        require(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !reorders_or_hides(c));
        rest.remove_prefix(decoded.length);
    }
    require(printable(shown) == shown);
    if (is_plain_ascii(text) && text.find('\\') == std::string_view::npos) require(shown == text);
    // Each byte that is no UTF-8 becomes one \xHH of its own.
    require(occurrences(shown, "\\x") >= undecodable_bytes(text));
    return 0;
}
