// A record's bytes as a test sees them: put in from an image built at the
// layout's offsets, and taken out to compare with one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/game_dir.h"

template <typename Record>
void load_image(Record& record, const Bytes& image) {
    ASSERT_EQ(image.size(), sizeof record);
    std::memcpy(&record, image.data(), image.size());
}

template <typename Record>
Bytes image_of(const Record& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(bytes, bytes + sizeof record);
}
