// embsetup --list: one table of the game files on standard output, as
// tab-separated values or as JSON, for a diff or a script. The files are
// opened read-only and nothing is created, so the listing may run while the
// game is up, or in a directory that may not be written.
#pragma once

#include <optional>
#include <string>

#include "command_line/command_line.h"

// Reads the one file that the table needs and prints its table to standard
// output: a header row of the layout's field names, after the columns that
// number the entries, and a row for every entry (every player slot, deleted
// or not). Returns 0, or 1 when the file could not be read, which standard
// error then names with the reason, or no_game_status when the directory
// holds none of the seven files, which standard error then says; nothing is
// printed then. Standard output is left open for the caller to close.
int print_listing(const ListRequest& request);

// The exit status of a listing of a directory without any game file.
inline constexpr int no_game_status = 4;

// The text that print_listing prints, or nothing when a file could not be
// read, which standard error then names.
std::optional<std::string> listing_text(const ListRequest& request);
