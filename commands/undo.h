// embsetup --undo N: the changes of a record of the history taken back onto
// the files as they are now, as one new record.
#pragma once

#include "command_line/command_line.h"

// Takes record N's value changes back through the save's merge: a value
// changed again since (by the game, or by a later record) keeps its value
// and is named, unless --force. The files N deleted come back with their
// bytes, unless a file of that name is there again, which is named and kept.
// With --dry-run the changes go to standard output and nothing is written.
// Returns the exit status: 0; 1 when the history has no such record, or a
// file could not be read or written; 3 when the undo is not in the history.
int run_undo(const UndoRequest& request);
