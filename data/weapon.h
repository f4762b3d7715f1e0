// weapons.dat: 20 weapons numbered 0..19, 720 bytes, little-endian.
//
//  OFFSET  FIELD  TYPE          MEANING
//       0  name   char[20][30]  weapon name
//     600  str    int16[20]     weapon strength
//     640  price  uint32[20]    weapon price
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int weapon_entries = 20;

struct __attribute__((packed)) Weapon {
    char name[weapon_entries][30];
    int16_t str[weapon_entries];
    uint32_t price[weapon_entries];
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Weapon, name) == 0);
static_assert(offsetof(Weapon, str) == 600);
static_assert(offsetof(Weapon, price) == 640);
static_assert(sizeof(Weapon) == 720);
