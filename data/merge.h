// The field-by-field merge of a record with what another program wrote to
// its file while embsetup ran.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "data/layout.h"

// One value of a record: the field and the entry of its array.
struct ValueAt {
    const FieldArray* field;
    std::size_t entry;

    bool operator==(const ValueAt&) const = default;
};

struct MergeResult {
    std::vector<std::byte> bytes;   // the file's new contents
    std::size_t changed_elsewhere;  // fields that another program changed since the load
    // Of those, the values where the session's replaced its, in the layout's order.
    std::vector<ValueAt> overwritten;
    bool cut_short;  // the file ended before the bytes it held at the load
};

// Merges a record that this session edited with its file as it is now.
//
// loaded is the record as the session loaded it (zero bytes past the end of
// a short file), loaded_length how many of its bytes the file held then,
// session the record now, disk the file now, of any length; fields tile the
// record (see tiles()).
//
// A field whose session bytes differ from its loaded bytes takes the
// session's bytes; every other field takes the disk's. A field that the
// disk file does not hold whole (a file that is short, or was cut short
// meanwhile) takes the session's bytes: missing bytes are not another
// program's writes, and the session's copy is the only one left. Bytes of a
// long file past the record are kept. The result is as long as the disk
// file, and at least as long as the record; when disk holds the loaded
// bytes it is the session's image.
//
// changed_elsewhere counts the fields the disk holds whole whose bytes
// differ from the loaded ones and, where ours is given (what an earlier
// attempt of this session may have left in the file), from ours too;
// overwritten lists those that the session changed to something else.
//
// Throws std::invalid_argument when loaded and session differ in size, ours
// is neither empty nor covers the part of the record that the disk file
// holds, or the fields do not tile the record.
MergeResult merge_record(std::span<const std::byte> loaded, std::span<const std::byte> session,
                         std::span<const std::byte> disk, std::span<const FieldArray> fields,
                         std::size_t loaded_length, std::span<const std::byte> ours = {});

// The note of a save that found its file cut short to disk_size bytes by
// another program, and wrote the rest from the session's copy.
std::string cut_short_note(std::size_t disk_size);

// The values of the record that differ between before and after, in the
// layout's order, bytes past the end of either counting as zero bytes, as a
// load would leave them.
std::vector<ValueAt> changed_values(std::span<const std::byte> before,
                                    std::span<const std::byte> after,
                                    std::span<const FieldArray> fields);

// A value's width bytes in bytes, those past its end as zero bytes.
std::vector<std::byte> value_or_zeros(std::span<const std::byte> bytes, const ValueAt& value);
