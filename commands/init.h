// embsetup --init: a new game in the game directory.
#pragma once

#include "command_line/command_line.h"

// Makes the seven files of a new game, as the first start makes them, or
// with request.sample the sample world, under the directory's lock and as
// one record of the history; refuses a directory that holds any of the
// seven files already, naming them. Returns the exit status.
int run_init(const InitRequest& request);
