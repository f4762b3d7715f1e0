// embsetup --history: the records of the game directory's history, newest
// first, one line each; one record's changes, value by value; or the
// history pruned at once.
#pragma once

#include "command_line/command_line.h"

// Prints what the request asks for to standard output; returns the exit
// status: 0, or 1 when the history could not be read or has no such record,
// which standard error then says.
int run_history(const HistoryRequest& request);
