// The bar conversation editor: one of the 20 lines at a time, with the
// handle of the player slot that says it.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Runs the editor on line state.counter until R or r.
void converse_editor(Console& console, SetupState& state);
