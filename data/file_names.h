// How a game file's lower-case name is found in the current directory.
#pragma once

#include <string>

// The name to open for a game file: the lower-case name itself when an entry
// of that name exists or when no other entry matches it; otherwise the one
// entry that matches it without regard to case (USERS.DAT from a DOS
// install). Never a second file beside an existing one of another case.
std::string resolve_game_file(const std::string& lower_name);
