// The game directory as a whole: its name as messages show it, and whether
// it holds any of the game's files at all.
#pragma once

#include <string>

// The absolute name of the current directory, escaped as messages quote
// names: "/srv/bbs/embrith".
std::string shown_game_directory();

// Whether the current directory surely holds none of the seven data files,
// under any case of their names. A directory that cannot be listed, where
// another case of a name may be there unseen, or an entry that cannot be
// looked at, counts as holding one (game_file_absent).
bool holds_no_game_file();
