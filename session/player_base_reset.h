// The reset of the player base, as the main menu's reset and embsetup
// --reset both do it: every name emptied, the players' message files, the
// news and the conversation deleted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "history/change_recorder.h"
#include "session/file_session.h"

// What a reset would delete now.
struct ResetContents {
    int named_players = 0;
    // The game files there, by the names they are found under: message.N
    // in the order of the slots, then news.dat and converse.dat.
    std::vector<std::string> files;
};

// The players of userbase with a name, and the reset's files that the
// current directory holds (under any case of their names).
ResetContents reset_contents(const Userbase& userbase);

// Empties the first byte of every player's name, deletes message.0 to
// message.249, converse.dat and news.dat as a part of recorder's change,
// and empties the conversation in records, which files then knows for
// deleted. Each file that stays is said to on_kept ("Could not delete
// message.3: Permission denied"). True when a file went that the history
// could not record.
bool reset_player_base_files(Records& records, FileSession& files, ChangeRecorder& recorder,
                             const std::function<void(const std::string& line)>& on_kept);
