// The reset of the player base.
#pragma once

#include "console/console.h"
#include "data/records.h"
#include "setup/setup_state.h"

// Asks twice; on Y or y both times empties every player's name, deletes the
// game's message files, converse.dat and news.dat, and empties the
// conversation in memory.
void reset_player_base(Console& console, SetupState& state);

// Whether file is one that the reset deleted during this run (converse.dat):
// it then holds only what was typed since, whether or not it could be read
// before, and the quit creates it again only when lines were typed after
// the reset.
bool deleted_by_reset(const GameFile& file, const SetupState& state);
