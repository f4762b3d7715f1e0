// The armour and weapon editors: one editor over two tables of 20 entries,
// each with a name, one strength value and a price.
#pragma once

#include "console/console.h"
#include "setup/setup_state.h"

// Runs the armour editor on entry state.counter until R or r.
void armour_editor(Console& console, SetupState& state);
// Runs the weapon editor on entry state.counter until R or r.
void weapon_editor(Console& console, SetupState& state);
