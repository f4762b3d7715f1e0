// The checks of embsetup --check: values of the world that the game cannot
// take as they stand, and files whose size is not their layout's. Each kind
// of check is a function of its own that returns what it found, in the
// order of the tables' entries; nothing here reads or writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

// One thing found wrong: the value as --list names and shows it, and why.
struct Finding {
    std::string name;    // "players 3 player_weapon_no", or a file's name
    std::string value;   // "25", "\"13/45/99\"", or a file's size: "36001 bytes"
    std::string reason;  // "neither -1 (none) nor one of the 20 weapons (0 to 19)"
};

// "NAME: VALUE: REASON", its name and value escaped for the terminal.
std::string finding_line(const Finding& finding);

// A file whose size is not the layout's, and what the load and the next
// save make of it; or one that is missing (size none): the next start
// creates it. "weapons.dat: 100 bytes: shorter than the 720 of its layout;
// the rest reads as zeros, and its next save makes it 720 bytes".
std::optional<Finding> file_size_finding(std::string_view file, std::size_t layout_size,
                                         std::optional<std::uintmax_t> size);

// A named player's armour, weapon or class past the end of its table (-1
// stands for no armour and no weapon; there is no value for no class), and
// a bar line's speaker that is not one of the player slots.
std::vector<Finding> reference_findings(Records& records);

// A named player's last-played date that is not MM/DD/YY.
std::vector<Finding> last_played_findings(Records& records);

// A text of a named entry (and of the settings, the one entry of
// config.dat) with no zero byte to end it within its field.
std::vector<Finding> unterminated_text_findings(Records& records);

// users.dat's count of players that is not the count of named slots.
std::vector<Finding> player_count_findings(Records& records);

// Every check above on the records, in that order.
std::vector<Finding> record_findings(Records& records);
