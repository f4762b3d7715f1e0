// embsetup --purge DAYS: deletes the players who have not played for long.
#pragma once

#include "command_line/command_line.h"

// Deletes every named player who last played more than request.days days
// before today, as the player editor's delete does (the name's first byte
// emptied), and the players' message.N files, as one record of the history.
// Prints one line per player deleted and their count; a named player whose
// date cannot be read is said on standard error and kept. Today is the
// local clock's date, or EMBRITH_TODAY's (YYYY-MM-DD) where that is set.
// With request.dry_run only prints. Returns the exit status.
int run_purge(const PurgeRequest& request);
