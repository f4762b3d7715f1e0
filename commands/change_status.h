// The end of a command that changed the game directory: its change of the
// history finished, and the exit status that says how it went.
#pragma once

#include "history/change_recorder.h"

// Prunes the history and returns 0 when everything was done and recorded, 1
// when something was not done, 3 when it was done but is not wholly in the
// history, which a line on standard error then says.
int finish_change(ChangeRecorder& recorder, bool all_done);
