#include "history/compression.h"

#include <zlib.h>

#include <new>

std::vector<std::byte> compressed(std::span<const std::byte> bytes) {
    uLongf size = compressBound(bytes.size());
    std::vector<std::byte> data(size);
    const int status =
        compress2(reinterpret_cast<Bytef*>(data.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), Z_BEST_COMPRESSION);
    // With a buffer of compressBound's size, only memory can run out.
    if (status != Z_OK) throw std::bad_alloc();
    data.resize(size);
    return data;
}

std::optional<std::vector<std::byte>> decompressed(std::span<const std::byte> data,
                                                   std::size_t size) {
    std::vector<std::byte> bytes(size);
    uLongf made = size;
    // Data that hold more than size bytes fail for want of room; an empty
    // vector may have no buffer to point at.
    std::byte spare{};
    Bytef* out = size ? reinterpret_cast<Bytef*>(bytes.data()) : reinterpret_cast<Bytef*>(&spare);
    uLong used = data.size();
    const int status = uncompress2(out, &made, reinterpret_cast<const Bytef*>(data.data()), &used);
    // Bytes left over behind the stream are damage too.
    if (status != Z_OK || made != size || used != data.size()) return std::nullopt;
    return bytes;
}
