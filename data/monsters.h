// monsters.dat: 10 levels of 15 monsters, 5100 bytes, little-endian.
// Every field holds 10 rows of 15 values, so monster (L, n) of a field lies
// at its offset + (15 * L + n) * width.
//
//  OFFSET  FIELD  TYPE               MEANING
//       0  name   char[10][15][20]   monster name
//    3000  hp     int16[10][15]      hitpoints
//    3300  att    int16[10][15]      attack strength
//    3600  exp    uint32[10][15]     experience
//    4200  gold   uint32[10][15]     gold
//    4800  def    int16[10][15]      defense strength
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int monster_levels = 10;
inline constexpr int monsters_per_level = 15;

struct __attribute__((packed)) Monsters {
    char name[monster_levels][monsters_per_level][20];
    int16_t hp[monster_levels][monsters_per_level];
    int16_t att[monster_levels][monsters_per_level];
    uint32_t exp[monster_levels][monsters_per_level];
    uint32_t gold[monster_levels][monsters_per_level];
    int16_t def[monster_levels][monsters_per_level];
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Monsters, name) == 0);
static_assert(offsetof(Monsters, hp) == 3000);
static_assert(offsetof(Monsters, att) == 3300);
static_assert(offsetof(Monsters, exp) == 3600);
static_assert(offsetof(Monsters, gold) == 4200);
static_assert(offsetof(Monsters, def) == 4800);
static_assert(sizeof(Monsters) == 5100);
