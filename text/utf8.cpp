#include "text/utf8.h"

namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The bytes that a lead byte announces, itself included, or the error of a
// byte that begins no character.
struct Lead {
    std::size_t length;
    Utf8Error error;
};
Lead lead_of(unsigned char byte) {
    if (byte < 0x80) return {1, Utf8Error::none};
    if (byte < 0xC0) return {0, Utf8Error::stray_continuation};
    if (byte < 0xC2) return {0, Utf8Error::overlong};
    if (byte < 0xE0) return {2, Utf8Error::none};
    if (byte < 0xF0) return {3, Utf8Error::none};
    if (byte < 0xF5) return {4, Utf8Error::none};
    if (byte < 0xF8) return {0, Utf8Error::too_large};
    return {0, Utf8Error::bad_lead};
}

// What a second byte of a character that lead begins is: the narrower
// ranges after E0, ED, F0 and F4 keep out the overlong forms, the
// surrogates and the values past U+10FFFF.
Utf8Error second_byte_error(unsigned char lead, unsigned char byte) {
    if (!is_continuation(byte)) return Utf8Error::bad_continuation;
    switch (lead) {
        case 0xE0:
            return byte < 0xA0 ? Utf8Error::overlong : Utf8Error::none;
        case 0xED:
            return byte >= 0xA0 ? Utf8Error::surrogate : Utf8Error::none;
        case 0xF0:
            return byte < 0x90 ? Utf8Error::overlong : Utf8Error::none;
        case 0xF4:
            return byte >= 0x90 ? Utf8Error::too_large : Utf8Error::none;
        default:
            return Utf8Error::none;
    }
}

}  // namespace

Utf8Decoded utf8_decode(std::string_view text) {
    if (text.empty()) return {0, 0, Utf8Error::truncated};
    const auto lead = static_cast<unsigned char>(text[0]);
    const Lead announced = lead_of(lead);
    if (announced.error != Utf8Error::none) return {0, 1, announced.error};
    // The lead's own bits: 7 of a one-byte form, 5, 4 or 3 of the longer.
    char32_t value = announced.length == 1 ? lead : lead & (0x7F >> announced.length);
    for (std::size_t i = 1; i < announced.length; ++i) {
        if (i == text.size()) return {0, text.size(), Utf8Error::truncated};
        const auto byte = static_cast<unsigned char>(text[i]);
        const Utf8Error error =
            i == 1 ? second_byte_error(lead, byte)
                   : (is_continuation(byte) ? Utf8Error::none : Utf8Error::bad_continuation);
        if (error != Utf8Error::none) return {0, i, error};
        value = value << 6 | (byte & 0x3F);
    }
    return {value, announced.length, Utf8Error::none};
}

bool is_utf8(std::string_view text) {
    while (!text.empty()) {
        const Utf8Decoded decoded = utf8_decode(text);
        if (decoded.error != Utf8Error::none) return false;
        text.remove_prefix(decoded.length);
    }
    return true;
}

std::string utf8_of(char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}
