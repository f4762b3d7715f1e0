// The monster editor: one monster of the ten levels of fifteen at a time.
#pragma once

#include "console/console.h"
#include "data/monsters.h"

// Runs the editor from level 1, monster 1, until R or r.
void monster_editor(Console& console, Monsters& monsters);
