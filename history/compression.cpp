#include "history/compression.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

namespace {

// The least window that holds all of the bytes, and tables to match: it
// reaches back as far as the largest would in a small file, and zlib need
// not make and clear the largest's 256 kB for it.
struct Sizes {
    int window_bits;
    int memory_level;
};

Sizes sizes_for(std::size_t size) {
    constexpr int least_window = 9, most_window = 15, most_memory = 8;
    const int bits = static_cast<int>(std::bit_width(size));
    const int window = std::clamp(bits, least_window, most_window);
    return {window, std::clamp(window - (most_window - most_memory), 1, most_memory)};
}

}  // namespace

std::vector<std::byte> compressed(std::span<const std::byte> bytes) {
    const Sizes sizes = sizes_for(bytes.size());
    z_stream stream{};
    // Only memory can fail it, as the other arguments are valid.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, sizes.window_bits, sizes.memory_level,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::vector<std::byte> data(deflateBound(&stream, bytes.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(bytes.data()));
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    // Handed over in pieces that zlib's counts can hold; with a buffer of
    // deflateBound's size, the stream ends once all of them are in.
    constexpr std::size_t most = std::numeric_limits<uInt>::max();
    std::size_t in_left = bytes.size(), out_left = data.size();
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0) {
            stream.avail_in = static_cast<uInt>(std::min(in_left, most));
            in_left -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            stream.avail_out = static_cast<uInt>(std::min(out_left, most));
            out_left -= stream.avail_out;
        }
        status = deflate(&stream, in_left > 0 ? Z_NO_FLUSH : Z_FINISH);
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::bad_alloc();
    data.resize(data.size() - out_left - stream.avail_out);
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
