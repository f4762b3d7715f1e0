// converse.dat: the 20 lines of the bar conversation, 840 bytes, little-endian.
//
//  OFFSET  FIELD  TYPE          MEANING
//       0  text   char[20][40]  the words of the line
//     800  pl     int16[20]     player slot (0..249) who says the line
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int converse_lines = 20;

struct __attribute__((packed)) Converse {
    char text[converse_lines][40];
    int16_t pl[converse_lines];
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Converse, text) == 0);
static_assert(offsetof(Converse, pl) == 800);
static_assert(sizeof(Converse) == 840);
