// The game directories that the benchmark runs the programs in.
#pragma once

#include <filesystem>

#include "data/records.h"

// Writes one record over its file in directory, whole, and waits until a
// load takes it as settled (not changed moments before).
void write_game_file(const std::filesystem::path& directory, const GameFile& file);
// Writes all seven records as their files, so.
void write_game_files(const std::filesystem::path& directory, Records& records);

// A player base in which slots 0 and 1 are all zero and slot 2 differs from
// them in nine fields: name, handle, status, fights, HP, maximum HP,
// strength, defense and experience.
void put_nine_field_player(Userbase& userbase);

// A player base of 250 players, every field of every slot in use, with
// strength amounts for the update to fold in.
void fill_player_base(Userbase& userbase);

// Twenty weapons and 150 monsters, every one named and with values in
// every field, as a world in play has them.
void fill_weapons_and_monsters(Records& records);
