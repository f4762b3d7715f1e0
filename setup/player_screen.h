// The player editor's screen: one slot of the player base in two columns.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Prints the screen of slot state.counter from the cursor on (the editor loop
// has cleared the console), every value read from the records, and leaves
// the cursor behind the prompt. Changes nothing.
void draw_player_screen(Console& console, const SetupState& state);
