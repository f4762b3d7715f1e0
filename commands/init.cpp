/*
 * Makes a new game in a fixed order: lock the directory, refuse if files_here finds anything, fill
 * the records in memory, then record and create the files one by one. A single ChangeRecorder
 * spans all the files, and values_of gives it their contents as changes from nothing. One file's
 * failure does not stop the others; all_made carries it to finish_change, which picks the exit
 * status.
 */
#include "commands/init.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/change_status.h"
#include "commands/sample_world.h"
#include "data/configuration.h"
#include "data/directory_lock.h"
#include "data/file_names.h"
#include "data/game_directory.h"
#include "data/merge.h"
#include "data/store.h"
#include "history/change_recorder.h"
#include "history/history.h"
#include "text/printable.h"

namespace {

// The game files that the directory holds already, under any case of
// their names; where a name cannot be looked up, it counts as there.
std::vector<std::string> files_here(Records& records) {
    std::vector<std::string> here;
    for (const GameFile& file : load_order(records)) {
        const FileLookup found = look_up_game_file(file.name);
        struct stat entry {};
        // An unclear lookup counts as a file, so doubt refuses the new game. lstat does not follow
        // links, so a dangling symbolic link under a game file's name counts too.
        if (found.ambiguous || found.unlisted_error || lstat(found.name.c_str(), &entry) == 0)
            here.push_back(printable(found.name));
    }
    return here;
}

// The values of a new file, as the history records a file that comes to be.
std::vector<ValueChange> values_of(const GameFile& file) {
    std::vector<ValueChange> changes;
    for (const ValueAt& value : changed_values({}, file.record, file.fields))
        changes.push_back(
            {file.name, value.entry, value.field->name, {}, value_or_zeros(file.record, value)});
    return changes;
}

}  // namespace

int run_init(const InitRequest& request) {
    const std::string directory = shown_game_directory();
    const auto records = std::make_unique<Records>();
    // Taken before files_here looks and held until the return, so that no other tool taking this
    // lock can add a game file between the look and the writes.
    const DirectoryLock lock(LockMode::exclusive);
    if (lock.timed_out()) {
        report("embsetup", directory_locked_reason(lock.holder()));
        return 1;
    }
    if (const std::vector<std::string> here = files_here(*records); !here.empty()) {
        std::string names;
        for (const std::string& name : here) names += (names.empty() ? "" : ", ") + name;
        report("embsetup", directory + ": a game is here already (" + names +
                               "); --init makes a new game only where none of its files is");
        return 1;
    }
    set_new_configuration_defaults(records->configuration);
    if (request.sample) fill_sample_world(*records);

    ChangeRecorder recorder("embsetup", request.sample ? "init --sample" : "init");
    bool all_made = true;
    for (const GameFile& file : save_order(*records)) {
        // Added to the record before the file is created and marked applied only afterwards, so a
        // failed create is never marked applied. The nullopt is the before digest, whose absence
        // --history shows as "created".
        const bool recorded =
            recorder.add({file.name, std::nullopt, digest_of(file.record)}, values_of(file));
        const SaveResult made = create_record(file);
        if (made.outcome == SaveOutcome::failed) {
            report("embsetup", made.error->message());
            all_made = false;
            continue;
        }
        // An error without a failed outcome is told, but the file still counts as made.
        if (made.error) report("embsetup", made.error->message());
        if (recorded) recorder.applied(file.name);
    }
    if (all_made)
        report("embsetup",
               directory + ": a new game: " +
                   (request.sample ? std::string("the sample world (") + sample_world_contents + ")"
                                   : std::string("the seven files of an empty world")));
    return finish_change(recorder, all_made);
}
