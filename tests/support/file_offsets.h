// The offsets of the data files' fields as the manual page embrith(5)
// gives them, written out once for every test and independent of the
// program's own record structs, so that a test that builds or reads bytes
// at these offsets checks the program against the documented layout.
// A field of N values of W bytes lies at offset + W * n for value n.
#pragma once

#include <cstddef>

// users.dat: 36002 bytes, 250 player slots.
namespace users_at {
inline constexpr std::size_t num_players = 0;  // int16
inline constexpr std::size_t player_no = 2;
inline constexpr std::size_t player_gender = 502;
inline constexpr std::size_t player_status = 1002;
inline constexpr std::size_t player_armour_no = 1502;
inline constexpr std::size_t player_weapon_no = 2002;
inline constexpr std::size_t player_maxhp = 2502;
inline constexpr std::size_t player_hp = 3002;
inline constexpr std::size_t player_maxmp = 3502;
inline constexpr std::size_t player_mp = 4002;
inline constexpr std::size_t player_fights = 4502;
inline constexpr std::size_t player_level = 5002;
inline constexpr std::size_t player_startatt = 5502;
inline constexpr std::size_t player_att = 6002;
inline constexpr std::size_t player_addatt = 6502;
inline constexpr std::size_t player_startdef = 7002;
inline constexpr std::size_t player_def = 7502;
inline constexpr std::size_t player_adddef = 8002;
inline constexpr std::size_t player_class = 8502;
inline constexpr std::size_t player_room = 9002;
inline constexpr std::size_t player_drank = 9502;
inline constexpr std::size_t player_potions = 10002;
inline constexpr std::size_t player = 10502;  // text of 36 bytes
inline constexpr std::size_t player_handle = 19502;
inline constexpr std::size_t player_lastplayed = 28502;  // text of 12 bytes
inline constexpr std::size_t player_bank = 31502;        // uint32
inline constexpr std::size_t player_hands = 32502;
inline constexpr std::size_t player_exp = 33502;
inline constexpr std::size_t player_base = 34502;  // int16
inline constexpr std::size_t player_baseatt = 35002;
inline constexpr std::size_t player_basedef = 35502;
inline constexpr std::size_t name_width = 36;  // player and player_handle
inline constexpr std::size_t lastplayed_width = 12;
}  // namespace users_at

// config.dat: 98 bytes, one value of each field.
namespace config_at {
inline constexpr std::size_t ftsday = 0;  // int16
inline constexpr std::size_t maxpotions = 2;
inline constexpr std::size_t reserved = 4;  // uint32
inline constexpr std::size_t sysname = 8;   // text of 30 bytes
inline constexpr std::size_t bbsname = 38;
inline constexpr std::size_t secword = 68;  // text of 20 bytes
inline constexpr std::size_t secwep1 = 88;  // int16
inline constexpr std::size_t secwep2 = 90;
inline constexpr std::size_t secarm1 = 92;
inline constexpr std::size_t secarm2 = 94;
inline constexpr std::size_t pcboard = 96;
inline constexpr std::size_t name_width = 30;  // sysname and bbsname
inline constexpr std::size_t secword_width = 20;
}  // namespace config_at

// monsters.dat: 10 levels of 15 monsters, value n = 15 * (level - 1) + monster - 1.
namespace monsters_at {
inline constexpr std::size_t name = 0;   // text of 20 bytes
inline constexpr std::size_t hp = 3000;  // int16
inline constexpr std::size_t att = 3300;
inline constexpr std::size_t exp = 3600;  // uint32
inline constexpr std::size_t gold = 4200;
inline constexpr std::size_t def = 4800;  // int16
inline constexpr std::size_t name_width = 20;
}  // namespace monsters_at

// armour.dat and weapons.dat: 20 entries each.
namespace armour_at {
inline constexpr std::size_t name = 0;     // text of 30 bytes
inline constexpr std::size_t def = 600;    // int16; str in weapons.dat
inline constexpr std::size_t price = 640;  // uint32
inline constexpr std::size_t name_width = 30;
}  // namespace armour_at

// clas.dat: 5 classes.
namespace clas_at {
inline constexpr std::size_t name = 0;       // text of 15 bytes
inline constexpr std::size_t startatt = 75;  // int16
inline constexpr std::size_t startdef = 85;
inline constexpr std::size_t starthp = 95;
inline constexpr std::size_t startmp = 105;
inline constexpr std::size_t attup = 115;
inline constexpr std::size_t defup = 125;
inline constexpr std::size_t hpup = 135;
inline constexpr std::size_t mpup = 145;
inline constexpr std::size_t name_width = 15;
}  // namespace clas_at

// converse.dat: 20 lines of the bar conversation.
namespace converse_at {
inline constexpr std::size_t text = 0;  // text of 40 bytes
inline constexpr std::size_t pl = 800;  // int16
inline constexpr std::size_t text_width = 40;
}  // namespace converse_at
