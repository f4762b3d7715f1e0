// One value of a field in a record's bytes. The records are packed, so a
// number is read and written bytewise, never through a pointer to its type.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "data/layout.h"

// The bytes of entry's value of field. A field of one value (config.dat's,
// the count of players) has the same one for every entry.
template <typename Byte>
std::span<Byte> value_bytes(std::span<Byte> record, const FieldArray& field, std::size_t entry) {
    const std::size_t value = field.count == 1 ? 0 : entry;
    return record.subspan(field.offset + value * field.width, field.width);
}

// The number that a value's bytes hold.
template <typename Number>
Number number_in(std::span<const std::byte> bytes) {
    Number number;
    std::memcpy(&number, bytes.data(), sizeof number);
    return number;
}

template <typename Number>
void store_number(std::span<std::byte> bytes, Number number) {
    std::memcpy(bytes.data(), &number, sizeof number);
}
