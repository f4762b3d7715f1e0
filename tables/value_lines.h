// The lines that tell a change of one value, as --list names and shows it:
// "monsters 3/2 monster_gold: 70 -> 77", "bar 4 text: \"Hi\" -> \"Ho\"".
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// A value of a game file by its table, the numbers of its row ("3/2" for a
// monster; none for a field of one value, which belongs to the whole file)
// and its column: "players 0 player_att". file is the game file's
// lower-case name, field its layout name.
std::string value_name(std::string_view file, std::size_t entry, std::string_view field);

// A value's bytes as --list shows them in JSON: a number as stored, a text
// in double quotes.
std::string shown_value(std::string_view file, std::string_view field,
                        std::span<const std::byte> bytes);

// "NAME: OLD -> NEW", the line of --import --dry-run.
std::string change_line(std::string_view file, std::size_t entry, std::string_view field,
                        std::span<const std::byte> old_bytes, std::span<const std::byte> new_bytes);
