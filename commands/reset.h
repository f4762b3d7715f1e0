// embsetup --reset: the reset of the player base without the screen.
#pragma once

#include "command_line/command_line.h"

// Makes the main menu's reset: every player's name emptied, the message
// files, news.dat and converse.dat deleted, and the files saved at once, as
// one record of the history. Asks on the terminal first, naming what goes,
// unless request.yes; with request.dry_run only prints what would go, one
// line each. Returns the exit status: 2 when there is no terminal to ask on.
int run_reset(const ResetRequest& request);
