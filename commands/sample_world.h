// The sample world that embsetup --init --sample makes: a small playable
// world of its own (eight armours and weapons, the five classes, four
// monsters on each of the ten levels, bar talk and a board's settings), and
// no players. Every name in it was made up for it.
#pragma once

#include "data/records.h"

// Fills every record but the player base with the sample world; the
// records are taken to be those of a new game (all zero).
void fill_sample_world(Records& records);

// What the sample world holds, as a line says it.
inline constexpr const char* sample_world_contents =
    "8 armours, 8 weapons, 5 classes, 40 monsters, 10 bar lines, no players";
