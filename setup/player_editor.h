// The player editor: one slot of the player base at a time, in two columns.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "setup/player_screen.h"

// Runs the editor on slot counter until '-', and leaves counter on the slot
// last shown. The tables give the names of the armours, weapons and classes
// and are not changed.
void player_editor(Console& console, Userbase& userbase, const PlayerTables& tables,
                   int16_t& counter);
