// The monster editor: one monster of the ten levels of fifteen at a time.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Runs the editor on level state.counter, monster state.cnt, until R or r.
void monster_editor(Console& console, SetupState& state);
