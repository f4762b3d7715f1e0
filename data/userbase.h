// users.dat: the player base, 36002 bytes, little-endian, no header.
// Laid out field by field: every field but the first holds one value per
// player slot 0..249, and slot s of a field lies at its offset + s * width.
//
//  OFFSET  FIELD              TYPE            MEANING
//       0  num_players        int16           carried through unchanged
//       2  player_no          int16[250]      carried through unchanged
//     502  player_gender      int16[250]      0 male, else female
//    1002  player_status      int16[250]      0 dead, else alive
//    1502  player_armour_no   int16[250]      -1 none, else armour 0..19
//    2002  player_weapon_no   int16[250]      -1 none, else weapon 0..19
//    2502  player_maxhp       int16[250]
//    3002  player_hp          int16[250]
//    3502  player_maxmp       int16[250]
//    4002  player_mp          int16[250]
//    4502  player_fights      int16[250]
//    5002  player_level       int16[250]      counted from 0
//    5502  player_startatt    int16[250]      folded into player_att by embupdat
//    6002  player_att         int16[250]      strength
//    6502  player_addatt      int16[250]      folded into player_att by embupdat
//    7002  player_startdef    int16[250]      carried through unchanged
//    7502  player_def         int16[250]      defense
//    8002  player_adddef      int16[250]      carried through unchanged
//    8502  player_class       int16[250]      class 0..4
//    9002  player_room        int16[250]      0 none, 1 pallet, 2 normal, else honeymoon
//    9502  player_drank       int16[250]      30000: can't drink any more
//   10002  player_potions     int16[250]
//   10502  player             char[250][36]   name; empty marks a deleted slot
//   19502  player_handle      char[250][36]
//   28502  player_lastplayed  char[250][12]   MM/DD/YY
//   31502  player_bank        uint32[250]
//   32502  player_hands       uint32[250]
//   33502  player_exp         uint32[250]
//   34502  player_base        int16[250]      0 no, else yes
//   35002  player_baseatt     int16[250]
//   35502  player_basedef     int16[250]
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int player_slots = 250;

struct __attribute__((packed)) Userbase {
    int16_t num_players;
    int16_t player_no[player_slots];
    int16_t player_gender[player_slots];
    int16_t player_status[player_slots];
    int16_t player_armour_no[player_slots];
    int16_t player_weapon_no[player_slots];
    int16_t player_maxhp[player_slots];
    int16_t player_hp[player_slots];
    int16_t player_maxmp[player_slots];
    int16_t player_mp[player_slots];
    int16_t player_fights[player_slots];
    int16_t player_level[player_slots];
    int16_t player_startatt[player_slots];
    int16_t player_att[player_slots];
    int16_t player_addatt[player_slots];
    int16_t player_startdef[player_slots];
    int16_t player_def[player_slots];
    int16_t player_adddef[player_slots];
    int16_t player_class[player_slots];
    int16_t player_room[player_slots];
    int16_t player_drank[player_slots];
    int16_t player_potions[player_slots];
    char player[player_slots][36];
    char player_handle[player_slots][36];
    char player_lastplayed[player_slots][12];
    uint32_t player_bank[player_slots];
    uint32_t player_hands[player_slots];
    uint32_t player_exp[player_slots];
    int16_t player_base[player_slots];
    int16_t player_baseatt[player_slots];
    int16_t player_basedef[player_slots];
};

static_assert(std::endian::native == std::endian::little,
              "the records are the files' little-endian images");
static_assert(offsetof(Userbase, num_players) == 0);
static_assert(offsetof(Userbase, player_no) == 2);
static_assert(offsetof(Userbase, player_gender) == 502);
static_assert(offsetof(Userbase, player_status) == 1002);
static_assert(offsetof(Userbase, player_armour_no) == 1502);
static_assert(offsetof(Userbase, player_weapon_no) == 2002);
static_assert(offsetof(Userbase, player_maxhp) == 2502);
static_assert(offsetof(Userbase, player_hp) == 3002);
static_assert(offsetof(Userbase, player_maxmp) == 3502);
static_assert(offsetof(Userbase, player_mp) == 4002);
static_assert(offsetof(Userbase, player_fights) == 4502);
static_assert(offsetof(Userbase, player_level) == 5002);
static_assert(offsetof(Userbase, player_startatt) == 5502);
static_assert(offsetof(Userbase, player_att) == 6002);
static_assert(offsetof(Userbase, player_addatt) == 6502);
static_assert(offsetof(Userbase, player_startdef) == 7002);
static_assert(offsetof(Userbase, player_def) == 7502);
static_assert(offsetof(Userbase, player_adddef) == 8002);
static_assert(offsetof(Userbase, player_class) == 8502);
static_assert(offsetof(Userbase, player_room) == 9002);
static_assert(offsetof(Userbase, player_drank) == 9502);
static_assert(offsetof(Userbase, player_potions) == 10002);
static_assert(offsetof(Userbase, player) == 10502);
static_assert(offsetof(Userbase, player_handle) == 19502);
static_assert(offsetof(Userbase, player_lastplayed) == 28502);
static_assert(offsetof(Userbase, player_bank) == 31502);
static_assert(offsetof(Userbase, player_hands) == 32502);
static_assert(offsetof(Userbase, player_exp) == 33502);
static_assert(offsetof(Userbase, player_base) == 34502);
static_assert(offsetof(Userbase, player_baseatt) == 35002);
static_assert(offsetof(Userbase, player_basedef) == 35502);
static_assert(sizeof(Userbase) == 36002);
