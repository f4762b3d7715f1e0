// The player editor's screen: one slot of the player base in two columns.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "data/armour.h"
#include "data/clas.h"
#include "data/userbase.h"
#include "data/weapon.h"

// What the player editor looks names up in: a player's armour, weapon and
// class are numbers into these.
struct PlayerTables {
    const Armour& armour;
    const Weapon& weapon;
    const Clas& clas;
};

// Prints the screen of slot from the cursor on (the editor loop has cleared
// the console), every value read from the records, and leaves the cursor
// behind the prompt. Changes nothing.
void draw_player_screen(Console& console, const Userbase& user, const PlayerTables& tables,
                        int16_t slot);
