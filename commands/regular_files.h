// The check of the files that a command without the screen reads, before
// it waits for the game directory's lock.
#pragma once

#include "command_line/command_line.h"
#include "data/records.h"

// Whether none of the files of table (of all seven, for ListTable::world)
// is refused for its type, each refusal said on standard error: checked
// before the wait for the lock, which would only end in the same refusal.
// The read checks again.
bool all_regular(ListTable table, Records& records);
