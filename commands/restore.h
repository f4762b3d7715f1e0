// embsetup --restore N: the files of the game directory put back exactly as
// they were just before a record of the history, as one new record.
#pragma once

#include "command_line/command_line.h"

// Every file that record N or a later one changed gets back the bytes it
// had before the first of them; a file that did not exist then is deleted.
// With a table, only that table's file. With --dry-run what would change
// goes to standard output and nothing is written. Returns the exit status:
// 0; 1 when the history has no such record, or a file could not be read or
// written; 3 when the restore is not in the history.
int run_restore(const RestoreRequest& request);
