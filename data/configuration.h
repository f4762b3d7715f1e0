// config.dat: the game's settings, 98 bytes, little-endian, no header.
//
//  OFFSET  FIELD        TYPE      MEANING                       NEW FILE
//       0  ftsday       int16     fights per day                15
//       2  maxpotions   int16     maximum number of potions     250
//       4  reserved     uint32    carried through unchanged     0
//       8  sysname      char[30]  the SysOp's name              "Sample SysOp"
//      38  bbsname      char[30]  the BBS's name                "Sample BBS"
//      68  secword      char[20]  Black Market password         build setting
//      88  secwep1      int16     carried through unchanged     0
//      90  secwep2      int16     carried through unchanged     0
//      92  secarm1      int16     carried through unchanged     0
//      94  secarm2      int16     carried through unchanged     0
//      96  pcboard      int16     1: PCBOARD.SYS in use         0
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

struct __attribute__((packed)) Configuration {
    int16_t ftsday;
    int16_t maxpotions;
    uint32_t reserved;
    char sysname[30];
    char bbsname[30];
    char secword[20];
    int16_t secwep1;
    int16_t secwep2;
    int16_t secarm1;
    int16_t secarm2;
    int16_t pcboard;
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Configuration, ftsday) == 0);
static_assert(offsetof(Configuration, maxpotions) == 2);
static_assert(offsetof(Configuration, reserved) == 4);
static_assert(offsetof(Configuration, sysname) == 8);
static_assert(offsetof(Configuration, bbsname) == 38);
static_assert(offsetof(Configuration, secword) == 68);
static_assert(offsetof(Configuration, secwep1) == 88);
static_assert(offsetof(Configuration, secwep2) == 90);
static_assert(offsetof(Configuration, secarm1) == 92);
static_assert(offsetof(Configuration, secarm2) == 94);
static_assert(offsetof(Configuration, pcboard) == 96);
static_assert(sizeof(Configuration) == 98);

// Fills in the settings of a newly created config.dat over the all-zero record.
void set_new_configuration_defaults(Configuration& configuration);
