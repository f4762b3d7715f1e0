// How a game file's lower-case name is found in the current directory.
#pragma once

#include <optional>
#include <string>

// The reason given when a name cannot be resolved.
inline constexpr const char* ambiguous_name_reason =
    "several files match this name without regard to case";

// The reason given, with the system's, when a file that is neither under its
// lower-case nor under its upper-case name cannot be looked for further.
inline constexpr const char* unlisted_directory_reason = "cannot read the directory to look for it";

// What a look-up of a game file found.
struct FileLookup {
    // The name to open: the lower-case name itself when an entry of that name
    // exists or when no other entry matches it; otherwise the one entry that
    // matches it without regard to case (USERS.DAT from a DOS install).
    std::string name;
    // Several entries match and none exactly: no file may be opened, created
    // or deleted under any of them.
    bool ambiguous = false;
    // The directory could not be listed (opendir's errno) and the file is
    // under neither its lower-case nor its upper-case name: another case of
    // it may be there unseen, so nothing may be created in its place.
    int unlisted_error = 0;
};

FileLookup look_up_game_file(const std::string& lower_name);

// Whether the game file is surely not there under any case of its name: not
// where the directory cannot be listed and another case may be there
// unseen, nor where an entry cannot be looked at.
bool game_file_absent(const std::string& lower_name);

// The name to delete a game file by: the look-up's name, the lower-case one
// when the file is nowhere to be found. Nothing when the name is ambiguous.
std::optional<std::string> resolve_game_file(const std::string& lower_name);
