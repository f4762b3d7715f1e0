/*
 * Finishes the recorder before asking for its problem; a change left undone gives 1, never 3.
 */
#include "commands/change_status.h"

#include "command_line/command_line.h"

int finish_change(ChangeRecorder& recorder, bool all_done) {
    recorder.finish();
    if (recorder.problem().empty()) return all_done ? 0 : 1;
    report("embsetup", not_in_history_line(recorder.problem()));
    return all_done ? 3 : 1;
}
