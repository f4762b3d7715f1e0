/*
 * Turns values into little-endian bytes tied to an offset, and reads them back. The builders touch
 * no image: each returns a Write, which takes effect when put copies it in after a bounds check.
 * The readers fetch each byte with at(), so an offset beyond the image throws std::out_of_range.
 */
#include "tests/support/bytes.h"

#include <algorithm>
#include <stdexcept>

Write i16_at(std::size_t offset, std::int16_t value) {
    // Unsigned first, so that the shift brings in zeros: -2 becomes 0xFFFE and is stored as FE FF.
    const auto v = static_cast<std::uint16_t>(value);
    return {offset, {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)}};
}

Write u32_at(std::size_t offset, std::uint32_t value) {
    Bytes bytes(4);
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return {offset, bytes};
}

Write text_at(std::size_t offset, const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {offset, bytes};
}

Write unterminated_at(std::size_t offset, const std::string& text) {
    return {offset, Bytes(text.begin(), text.end())};
}

void put(Bytes& image, const Write& write) {
    // The first test keeps the subtraction from wrapping below zero; adding offset and size
    // instead could overflow.
    if (write.offset > image.size() || write.bytes.size() > image.size() - write.offset)
        throw std::out_of_range("a write of " + std::to_string(write.bytes.size()) +
                                " bytes at offset " + std::to_string(write.offset) +
                                " is outside an image of " + std::to_string(image.size()));
    std::ranges::copy(write.bytes, image.begin() + static_cast<std::ptrdiff_t>(write.offset));
}

// Works on its own copy, so one base image can serve many cases; where writes overlap, the later
// one wins.
Bytes with(Bytes image, const std::vector<Write>& writes) {
    for (const Write& write : writes) put(image, write);
    return image;
}

std::int16_t get_i16(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

std::uint32_t get_u32(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset)) |
           static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

std::string get_text(const Bytes& bytes, std::size_t offset, std::size_t max) {
    std::string text;
    // The limit is tested before the byte, so a text that fills its field never reads into the
    // next one.
    for (std::size_t i = 0; i < max && bytes.at(offset + i) != 0; ++i)
        text.push_back(static_cast<char>(bytes.at(offset + i)));
    return text;
}

Bytes patterned(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    // 31 is odd, so any 256 neighbouring offsets hold different values; then the pattern repeats.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}
