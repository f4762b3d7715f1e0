// The player editor: one slot of the player base at a time, in two columns.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Runs the editor on slot state.counter until '-'.
void player_editor(Console& console, SetupState& state);
