/*
 * Takes one decoded character at a time off the front of the text and appends either its own bytes
 * or an escape, so the order is kept and nothing is dropped.
 */
#include "text/printable.h"

#include <cstdio>

#include "text/utf8.h"

namespace {

bool reorders_or_hides(char32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const Utf8Decoded decoded = utf8_decode(text);
        const std::string_view bytes = text.substr(0, decoded.length);
        // Even an error has a length of at least 1 here, so the loop ends.
        text.remove_prefix(decoded.length);
        const char32_t c = decoded.code_point;
        char escaped[12];  // room for any 32-bit value the compiler cannot rule out
        if (decoded.error != Utf8Error::none) {
            // Bytes that are no character: an 8-bit terminal would take
            // 0x9B for a control.
            for (const char byte : bytes) {
                // Without the cast a negative char would be sign-extended, and 0x9B would print as
                // \xFFFFFF9B.
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
                shown += escaped;
            }
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            shown += escaped;
        } else if ((c >= 0x80 && c < 0xA0) || reorders_or_hides(c)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            shown += escaped;
        } else {
            shown += bytes;
        }
    }
    return shown;
}
