// libFuzzer target: merge_record on loaded, session and disk images of one
// of the seven records, with the fields of the store table.
//
// Input: a header of four bytes, then edits of six bytes each.
//   header  the file (byte 0, modulo 7, in load order); the disk file's
//           length less the record's size (bytes 1-2, int16, little-endian;
//           the length is at least 0); the start of every image (byte 3:
//           byte i is i * 31 + byte 3, or all zero when byte 3 is 0)
//   edit    which images get the byte (bit 0 loaded, bit 1 session, bit 2
//           disk), the field array (modulo their number), the value in it
//           (uint16, little-endian, modulo the count), the byte in the value
//           (modulo the width), and the byte
// The disk's bytes past the record follow a pattern of their own.
//
// The merge must give a result as long as the disk file and at least as
// long as the record; in every value that the session changed, the
// session's bytes; in every other value the disk's (zero past the end of a
// short file); past the record the disk's bytes; and as overwritten the
// number of values that the session changed and whose disk bytes differ
// from the loaded and from the session's. With the loaded image as the
// disk, the result must be the session's image, with nothing overwritten.
// A violation traps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/merge.h"
#include "data/records.h"

namespace {

using Image = std::vector<std::byte>;

constexpr std::size_t header_size = 4;
constexpr std::size_t edit_size = 6;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

Image patterned(std::size_t size, std::size_t from, unsigned step, unsigned seed) {
    Image image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = seed == 0 ? std::byte{0} : static_cast<std::byte>((from + i) * step + seed);
    return image;
}

bool same(std::span<const std::byte> a, std::span<const std::byte> b) {
    return std::ranges::equal(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < header_size) return 0;
    static Records records;
    const GameFile file = load_order(records)[data[0] % 7];
    const std::size_t record_size = file.record.size();
    const auto delta = static_cast<int16_t>(data[1] | data[2] << 8);
    const std::size_t disk_size =
        delta < 0 ? record_size - std::min<std::size_t>(record_size, -delta) : record_size + delta;
    const unsigned seed = data[3];

    Image loaded = patterned(record_size, 0, 31, seed);
    Image session = loaded;
    Image disk = loaded;
    if (disk_size > record_size) {
        const Image tail = patterned(disk_size - record_size, record_size, 13, seed | 1);
        disk.insert(disk.end(), tail.begin(), tail.end());
    }
    for (std::size_t at = header_size; at + edit_size <= size; at += edit_size) {
        const uint8_t* edit = data + at;
        const FieldArray& array = file.fields[edit[1] % file.fields.size()];
        const std::size_t value = (edit[2] | edit[3] << 8) % array.count;
        const std::size_t offset = array.offset + value * array.width + edit[4] % array.width;
        if (edit[0] & 1) loaded[offset] = std::byte{edit[5]};
        if (edit[0] & 2) session[offset] = std::byte{edit[5]};
        if (edit[0] & 4) disk[offset] = std::byte{edit[5]};
    }
    disk.resize(disk_size);

    const MergeResult result = merge_record(loaded, session, disk, file.fields, record_size);
    check(result.bytes.size() == std::max(disk_size, record_size));
    Image disk_as_record = disk;
    disk_as_record.resize(std::max(disk_size, record_size));
    const std::span<const std::byte> merged(result.bytes);
    std::size_t overwritten = 0;
    std::size_t covered = 0;
    for (const FieldArray& array : file.fields) {
        for (std::size_t value = 0; value < array.count; ++value) {
            const std::size_t offset = array.offset + value * array.width;
            const auto in = [&](std::span<const std::byte> image) {
                return image.subspan(offset, array.width);
            };
            const bool changed = !same(in(session), in(loaded));
            // A value the disk no longer holds whole is the session's.
            if (offset + array.width > disk_size) {
                check(same(in(merged), in(session)));
                covered += array.width;
                continue;
            }
            check(same(in(merged), changed ? in(session) : in(disk_as_record)));
            if (changed && !same(in(disk_as_record), in(loaded)) &&
                !same(in(disk_as_record), in(session)))
                ++overwritten;
            covered += array.width;
        }
    }
    check(covered == record_size);  // the store table gives this file's own fields
    check(result.overwritten.size() == overwritten);
    check(result.cut_short == (disk_size < record_size));
    if (disk_size > record_size)
        check(same(merged.subspan(record_size), std::span(disk).subspan(record_size)));

    const MergeResult alone = merge_record(loaded, session, loaded, file.fields, record_size);
    check(alone.bytes == session && alone.overwritten.empty());
    return 0;
}
