// The bar conversation editor: one of the 20 lines at a time, with the
// handle of the player slot that says it.
#pragma once

#include "console/console.h"
#include "data/converse.h"
#include "data/userbase.h"

// Runs the editor from line 0 until R or r; the player base gives the
// speakers' handles and is not changed.
void converse_editor(Console& console, Converse& converse, const Userbase& userbase);
