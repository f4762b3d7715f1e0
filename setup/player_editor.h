// The player editor: one slot of the player base at a time, in two columns.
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

// Runs the editor on slot counter until '-', and leaves counter on the slot
// last shown. The tables give the names of the armours, weapons and classes
// and are not changed.
void player_editor(Console& console, Userbase& userbase, const PlayerTables& tables,
                   int16_t& counter);
