// armour.dat: 20 armours numbered 0..19, 720 bytes, little-endian.
//
//  OFFSET  FIELD  TYPE          MEANING
//       0  name   char[20][30]  armour name
//     600  def    int16[20]     armour defense
//     640  price  uint32[20]    armour price
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int armour_entries = 20;

struct __attribute__((packed)) Armour {
    char name[armour_entries][30];
    int16_t def[armour_entries];
    uint32_t price[armour_entries];
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Armour, name) == 0);
static_assert(offsetof(Armour, def) == 600);
static_assert(offsetof(Armour, price) == 640);
static_assert(sizeof(Armour) == 720);
