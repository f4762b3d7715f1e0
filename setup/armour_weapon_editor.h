// The armour and weapon editors: one editor over two tables of 20 entries,
// each with a name, one strength value and a price.
#pragma once

#include "console/console.h"
#include "data/armour.h"
#include "data/weapon.h"

// Runs the armour editor from armour 0 until R or r.
void armour_editor(Console& console, Armour& armour);
// Runs the weapon editor from weapon 0 until R or r.
void weapon_editor(Console& console, Weapon& weapon);
