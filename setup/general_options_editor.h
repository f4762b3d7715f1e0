// The general options editor: the game's settings in config.dat.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Runs the editor until R or r. It has no entry cursor.
void general_options_editor(Console& console, SetupState& state);
