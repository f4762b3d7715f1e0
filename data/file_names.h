// How a game file's lower-case name is found in the current directory.
#pragma once

#include <optional>
#include <string>

// The reason given when a name cannot be resolved.
inline constexpr const char* ambiguous_name_reason =
    "several files match this name without regard to case";

// The name to open for a game file: the lower-case name itself when an entry
// of that name exists or when no other entry matches it; otherwise the one
// entry that matches it without regard to case (USERS.DAT from a DOS
// install). Nothing when several entries match and none exactly: then no
// file is opened, created or deleted under any of them.
std::optional<std::string> resolve_game_file(const std::string& lower_name);
