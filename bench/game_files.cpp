/*
 * Builds the records that the benchmarks run the programs on and writes them as files. The put and
 * fill functions change only the record in memory that the caller passes; the write functions put
 * it on disk and then block until no file's stamp is racy. The values follow from slot, weapon and
 * monster numbers alone, so repeated runs start from the same data.
 */
#include "bench/game_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/file_stamp.h"
#include "data/text_field.h"

namespace fs = std::filesystem;

namespace {

void write_bytes(const fs::path& directory, const GameFile& file) {
    // Truncation drops the tail of a longer old file, and binary mode keeps the record's bytes as
    // they are in memory.
    std::ofstream out(directory / file.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.record.data()),
              static_cast<std::streamsize>(file.record.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + file.name);
}

// Waits until a load would take each file as settled: one changed moments
// before a load is read again at its save, which a game's files, written
// long before a SysOp starts a tool, never are.
void wait_until_settled(const std::vector<fs::path>& files) {
    // Looks at the file and the clock anew on each call, so an unchanged file turns from racy to
    // settled as time passes; a result kept from the first look would never end the loop below.
    const auto racy = [](const fs::path& file) {
        struct stat info {};
        if (stat(file.c_str(), &info) != 0)
            throw std::runtime_error("cannot look at " + file.string());
        return stamp_of(info, time_now()).racy;
    };
    while (std::ranges::any_of(files, racy)) std::this_thread::yield();
}

}  // namespace

void write_game_file(const fs::path& directory, const GameFile& file) {
    write_bytes(directory, file);
    wait_until_settled({directory / file.name});
}

void write_game_files(const fs::path& directory, Records& records) {
    std::vector<fs::path> written;
    for (const GameFile& file : load_order(records)) {
        write_bytes(directory, file);
        written.push_back(directory / file.name);
    }
    // One wait after the last write covers all the files; waiting after each would add a delay per
    // file.
    wait_until_settled(written);
}

// Touches this one slot and leaves num_players alone, so the other slots are zero only if the
// caller passes in a zeroed record.
void put_nine_field_player(Userbase& userbase) {
    constexpr int slot = 2;
    set_field_text(userbase.player[slot], "Aldric the Bold");
    set_field_text(userbase.player_handle[slot], "Aldric");
    userbase.player_status[slot] = 1;
    userbase.player_fights[slot] = 12;
    userbase.player_hp[slot] = 25;
    userbase.player_maxhp[slot] = 30;
    userbase.player_att[slot] = 40;
    userbase.player_def[slot] = 35;
    userbase.player_exp[slot] = 1500;
}

void fill_player_base(Userbase& userbase) {
    userbase.num_players = player_slots;
    for (int s = 0; s < player_slots; ++s) {
        const auto value = static_cast<int16_t>(s + 1);
        userbase.player_no[s] = value;
        userbase.player_gender[s] = static_cast<int16_t>(s % 2);
        userbase.player_status[s] = 1;
        userbase.player_armour_no[s] = static_cast<int16_t>(s % 20);
        userbase.player_weapon_no[s] = static_cast<int16_t>((s + 7) % 20);
        // Hit points stay 50 below their maximum in every slot: slot 249 gets 299 of 349.
        userbase.player_maxhp[s] = static_cast<int16_t>(100 + s);
        userbase.player_hp[s] = static_cast<int16_t>(50 + s);
        userbase.player_maxmp[s] = static_cast<int16_t>(40 + s);
        userbase.player_mp[s] = static_cast<int16_t>(20 + s);
        userbase.player_fights[s] = 15;
        userbase.player_level[s] = static_cast<int16_t>(s % 30);
        userbase.player_startatt[s] = static_cast<int16_t>(s % 5);
        userbase.player_att[s] = static_cast<int16_t>(10 + s);
        userbase.player_addatt[s] = static_cast<int16_t>(s % 3);
        userbase.player_startdef[s] = 4;
        userbase.player_def[s] = static_cast<int16_t>(12 + s);
        userbase.player_adddef[s] = 2;
        userbase.player_class[s] = static_cast<int16_t>(s % 5);
        userbase.player_room[s] = static_cast<int16_t>(s % 4);
        userbase.player_drank[s] = static_cast<int16_t>(s * 3);
        userbase.player_potions[s] = static_cast<int16_t>(s % 10);
        set_field_text(userbase.player[s], "Player number " + std::to_string(s));
        set_field_text(userbase.player_handle[s], "Handle " + std::to_string(s));
        set_field_text(userbase.player_lastplayed[s], "12/24/95");
        // The product is worked out unsigned in 32 bits: slot 249 banks 249000, which 16 bits
        // could not hold.
        userbase.player_bank[s] = 1000u * static_cast<uint32_t>(s);
        userbase.player_hands[s] = 10u * static_cast<uint32_t>(s);
        userbase.player_exp[s] = 250u * static_cast<uint32_t>(s);
        userbase.player_base[s] = static_cast<int16_t>(s % 2);
        userbase.player_baseatt[s] = static_cast<int16_t>(s % 50);
        userbase.player_basedef[s] = static_cast<int16_t>(s % 40);
    }
}

void fill_weapons_and_monsters(Records& records) {
    Weapon& weapon = records.weapon;
    for (int w = 0; w < weapon_entries; ++w) {
        set_field_text(weapon.name[w], "Weapon of rank " + std::to_string(w));
        weapon.str[w] = static_cast<int16_t>(5 + 3 * w);
        // The price grows with the square of the number, from 100 for weapon 0 to 36200 for weapon
        // 19, past the signed 16-bit range.
        weapon.price[w] = 100u * static_cast<uint32_t>(w * w + 1);
    }
    Monsters& monsters = records.monsters;
    for (int level = 0; level < monster_levels; ++level) {
        for (int m = 0; m < monsters_per_level; ++m) {
            // Numbers the monsters across the levels, so that each is stronger than the one
            // before. With 15 to a level, level 2 and m 4 give rank 34: 248 hit points, attack 71
            // and 875 gold.
            const int rank = monsters_per_level * level + m;
            set_field_text(monsters.name[level][m], "Monster " + std::to_string(rank));
            monsters.hp[level][m] = static_cast<int16_t>(10 + 7 * rank);
            monsters.att[level][m] = static_cast<int16_t>(3 + 2 * rank);
            monsters.exp[level][m] = 40u * static_cast<uint32_t>(rank + 1);
            monsters.gold[level][m] = 25u * static_cast<uint32_t>(rank + 1);
            monsters.def[level][m] = static_cast<int16_t>(2 + rank);
        }
    }
}
