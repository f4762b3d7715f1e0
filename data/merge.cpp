/*
 * Merges a session's record into what the disk holds now, value by value, judging changes against
 * the bytes first loaded. merge_record starts from the disk's bytes and lays the session's changed
 * values over them, so changes made elsewhere to other values survive. The other functions list or
 * fetch single values and word the note on a shortened file.
 */
#include "data/merge.h"

#include <algorithm>
#include <stdexcept>

MergeResult merge_record(std::span<const std::byte> loaded, std::span<const std::byte> session,
                         std::span<const std::byte> disk, std::span<const FieldArray> fields,
                         std::size_t loaded_length, std::span<const std::byte> ours) {
    if (session.size() != loaded.size())
        throw std::invalid_argument(
            "merge_record: the session's record and the loaded one differ "
            "in size");
    // ours is read only for values lying whole within both disk and record, so this length is
    // enough.
    if (!ours.empty() && ours.size() < std::min(disk.size(), loaded.size()))
        throw std::invalid_argument("merge_record: the earlier attempt is shorter than the disk");
    if (!tiles(fields, loaded.size()))
        throw std::invalid_argument("merge_record: the fields do not tile the record");

    // Disk bytes past the record's end are kept. With loaded_length 80 and a record of 100, a disk
    // of 80 bytes is not cut short, one of 79 is.
    MergeResult result{
        {disk.begin(), disk.end()}, 0, {}, disk.size() < std::min(loaded_length, loaded.size())};
    if (result.bytes.size() < loaded.size()) result.bytes.resize(loaded.size());

    for (const FieldArray& array : fields) {
        for (std::size_t entry = 0; entry < array.count; ++entry) {
            const std::size_t at = array.offset + entry * array.width;
            const auto mine = session.subspan(at, array.width);
            const auto now = std::span(result.bytes).subspan(at, array.width);
            // A value the disk holds only in part, or not at all, comes whole from the session.
            if (at + array.width > disk.size()) {
                std::ranges::copy(mine, now.begin());
                continue;
            }
            const auto before = loaded.subspan(at, array.width);
            const bool left_by_us =
                !ours.empty() && std::ranges::equal(now, ours.subspan(at, array.width));
            const bool changed_elsewhere = !std::ranges::equal(now, before) && !left_by_us;
            if (changed_elsewhere) ++result.changed_elsewhere;
            // Loaded 100, disk 150, ours empty: a session still at 100 leaves 150; one at 120
            // writes 120 and lists the value as overwritten; one at 150 lists nothing. All three
            // count as changed elsewhere.
            if (std::ranges::equal(mine, before)) continue;
            // The entry points into fields, so the caller's table must outlive the result.
            if (changed_elsewhere && !std::ranges::equal(now, mine))
                result.overwritten.push_back({&array, entry});
            std::ranges::copy(mine, now.begin());
        }
    }
    return result;
}

std::vector<ValueAt> changed_values(std::span<const std::byte> before,
                                    std::span<const std::byte> after,
                                    std::span<const FieldArray> fields) {
    // A byte past the end reads as zero, so a shorter record equals one padded with zeros.
    const auto byte_at = [](std::span<const std::byte> bytes, std::size_t at) {
        return at < bytes.size() ? bytes[at] : std::byte{0};
    };
    std::vector<ValueAt> changed;
    for (const FieldArray& array : fields) {
        for (std::size_t entry = 0; entry < array.count; ++entry) {
            const std::size_t at = array.offset + entry * array.width;
            for (std::size_t i = at; i < at + array.width; ++i) {
                if (byte_at(before, i) != byte_at(after, i)) {
                    changed.push_back({&array, entry});
                    break;
                }
            }
        }
    }
    return changed;
}

std::vector<std::byte> value_or_zeros(std::span<const std::byte> bytes, const ValueAt& value) {
    std::vector<std::byte> result(value.field->width);
    const std::size_t at = value.field->offset + value.entry * value.field->width;
    for (std::size_t i = 0; i < result.size() && at + i < bytes.size(); ++i)
        result[i] = bytes[at + i];
    return result;
}

std::string cut_short_note(std::size_t disk_size) {
    return "cut short to " + std::to_string(disk_size) +
           " bytes by another program while open; the rest was saved from memory";
}
