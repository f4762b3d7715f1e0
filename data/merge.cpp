#include "data/merge.h"

#include <algorithm>
#include <stdexcept>

MergeResult merge_record(std::span<const std::byte> loaded, std::span<const std::byte> session,
                         std::span<const std::byte> disk, std::span<const FieldArray> fields) {
    if (session.size() != loaded.size())
        throw std::invalid_argument(
            "merge_record: the session's record and the loaded one differ "
            "in size");
    if (!tiles(fields, loaded.size()))
        throw std::invalid_argument("merge_record: the fields do not tile the record");

    // The disk's bytes, with the zero bytes a short file's load left.
    MergeResult result{{disk.begin(), disk.end()}, 0};
    if (result.bytes.size() < loaded.size()) result.bytes.resize(loaded.size());

    for (const FieldArray& array : fields) {
        for (std::size_t at = array.offset; at < array.end(); at += array.width) {
            const auto mine = session.subspan(at, array.width);
            const auto before = loaded.subspan(at, array.width);
            if (std::ranges::equal(mine, before)) continue;
            const auto now = std::span(result.bytes).subspan(at, array.width);
            if (!std::ranges::equal(now, before) && !std::ranges::equal(now, mine))
                ++result.overwritten;
            std::ranges::copy(mine, now.begin());
        }
    }
    return result;
}
