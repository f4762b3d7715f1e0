// The reset of the player base.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Asks twice; on Y or y both times empties every player's name, deletes the
// game's message files, converse.dat and news.dat, and empties the
// conversation in memory.
void reset_player_base(Console& console, SetupState& state);
