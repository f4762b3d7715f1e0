// The general options editor: the game's settings in config.dat.
#pragma once

#include "console/console.h"
#include "data/configuration.h"

// Runs the editor until R or r. It has no entry cursor.
void general_options_editor(Console& console, Configuration& configuration);
