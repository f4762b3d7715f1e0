// The class editor: one of the five character classes at a time.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Runs the editor on class state.counter until R or r.
void class_editor(Console& console, SetupState& state);
