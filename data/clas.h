// clas.dat: 5 character classes numbered 0..4, 155 bytes, little-endian.
// The number fields start at odd offsets, so the struct is packed.
//
//  OFFSET  FIELD     TYPE         MEANING
//       0  name      char[5][15]  class name
//      75  startatt  int16[5]     starting attack strength
//      85  startdef  int16[5]     starting defense strength
//      95  starthp   int16[5]     starting hitpoints
//     105  startmp   int16[5]     starting magic points
//     115  attup     int16[5]     attack strength added per level up
//     125  defup     int16[5]     defense strength added per level up
//     135  hpup      int16[5]     hitpoints added per level up
//     145  mpup      int16[5]     magic points added per level up
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int class_entries = 5;

struct __attribute__((packed)) Clas {
    char name[class_entries][15];
    int16_t startatt[class_entries];
    int16_t startdef[class_entries];
    int16_t starthp[class_entries];
    int16_t startmp[class_entries];
    int16_t attup[class_entries];
    int16_t defup[class_entries];
    int16_t hpup[class_entries];
    int16_t mpup[class_entries];
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Clas, name) == 0);
static_assert(offsetof(Clas, startatt) == 75);  // odd offset: the struct is packed
static_assert(offsetof(Clas, startdef) == 85);
static_assert(offsetof(Clas, starthp) == 95);
static_assert(offsetof(Clas, startmp) == 105);
static_assert(offsetof(Clas, attup) == 115);
static_assert(offsetof(Clas, defup) == 125);
static_assert(offsetof(Clas, hpup) == 135);
static_assert(offsetof(Clas, mpup) == 145);
static_assert(sizeof(Clas) == 155);
