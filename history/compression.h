// The bytes that the history keeps, compressed with zlib: a game file is
// mostly zero bytes and repeated records, which compress well.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

std::vector<std::byte> compressed(std::span<const std::byte> bytes);
// The size bytes that compressed() made of them; nothing when the data do
// not decompress to exactly size bytes.
std::optional<std::vector<std::byte>> decompressed(std::span<const std::byte> data,
                                                   std::size_t size);
