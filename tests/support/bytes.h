// File images as tests build and read them: values at the byte offsets of
// the file layouts, little-endian, and texts with their zero byte. A test
// builds its fixtures and its expected files with these, never from the
// program's own record structs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Bytes put at an offset of an image.
struct Write {
    std::size_t offset;
    Bytes bytes;
};

Write i16_at(std::size_t offset, std::int16_t value);
Write u32_at(std::size_t offset, std::uint32_t value);
// A text as an entry writes it: its characters and a zero byte, the bytes
// behind them left as they were.
Write text_at(std::size_t offset, const std::string& text);
// A text's characters alone, as a text that fills its field stands.
Write unterminated_at(std::size_t offset, const std::string& text);

// Puts the write's bytes into the image; throws std::out_of_range where
// they would not fit.
void put(Bytes& image, const Write& write);
// The image with each write put in, in order.
Bytes with(Bytes image, const std::vector<Write>& writes);

std::int16_t get_i16(const Bytes& bytes, std::size_t offset);
std::uint32_t get_u32(const Bytes& bytes, std::size_t offset);
// The text from offset up to its zero byte, at most max bytes.
std::string get_text(const Bytes& bytes, std::size_t offset, std::size_t max);

// Bytes that differ from offset to offset, so a stray or shifted write shows.
Bytes patterned(std::size_t size, unsigned seed = 7);
