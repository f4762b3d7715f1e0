// embupdat: folds each player's two strength amounts into the player's
// strength, for all 250 slots of users.dat in the current directory.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "data/directory_lock.h"
#include "data/file_names.h"
#include "data/game_directory.h"
#include "data/merge.h"
#include "data/store.h"
#include "history/change_recorder.h"
#include "history/history.h"
#include "update/update_pass.h"

namespace {

// What --help says of the program.
const ProgramInfo embupdat_info{
    "embupdat",
    "Update the Embrith player base: add each player's two pending strength amounts\n"
    "to the player's strength, for all 250 player slots, and set them to zero.\n",
    "It works on users.dat in the current directory (or in DIR with -C DIR),\n"
    "creating it if it is missing.\n",
    false, true};

// The status of a run that gave up waiting for the game directory's lock:
// a temporary failure, as sysexits names it (EX_TEMPFAIL), which a timer
// may simply try again.
constexpr int lock_timeout_status = 75;

// The two progress messages on standard output, none with --quiet.
class Progress {
  public:
    explicit Progress(bool quiet) : quiet_(quiet) {}

    void start() const {
        if (quiet_) return;
        std::printf("\n\nPlease wait... Processing...");
        std::fflush(stdout);
    }
    void finish() const {
        if (!quiet_) std::printf("\nUpdate is finished!\n");
    }
    // Ends the progress line and hands it to standard output before the
    // error goes to standard error, so that a log of both streams reads line
    // by line.
    void report_error(const std::string& line) const {
        if (!quiet_) std::printf("\n");
        std::fflush(stdout);
        report("embupdat", line);
    }

  private:
    bool quiet_;
};

// What users.dat holds now, with the update applied: the fields that
// another program wrote since the load are updated too, and where the file
// was cut short meanwhile, the copy loaded takes the place of the missing
// fields. The merge with a record that this run did not edit gives the
// file as it is now.
std::vector<std::byte> updated(std::span<const std::byte> current, const GameFile& file,
                               std::size_t loaded_length, std::string& note) {
    MergeResult merged =
        merge_record(file.record, file.record, current, file.fields, loaded_length);
    if (merged.changed_elsewhere > 0)
        note = "changed by another program while open; updated as it is now";
    if (merged.cut_short) {
        if (!note.empty()) note += "; ";
        note += cut_short_note(current.size());
    }
    const auto record_now = std::span(merged.bytes).first(file.record.size());
    static Userbase now{};
    std::ranges::copy(record_now, record_bytes(now).begin());
    update_pass(now);
    std::ranges::copy(record_bytes(now), record_now.begin());
    return std::move(merged.bytes);
}

// The values that the update changes, as the history records them.
std::vector<ValueChange> value_changes(const GameFile& file, std::span<const std::byte> current,
                                       std::span<const std::byte> content) {
    std::vector<ValueChange> changes;
    for (const ValueAt& value : changed_values(current, content, file.fields))
        changes.push_back({file.name, value.entry, value.field->name,
                           value_or_zeros(current, value), value_or_zeros(content, value)});
    return changes;
}

int update_users(const UpdateRequest& request) {
    static Userbase userbase{};
    const GameFile file = users_file(userbase);

    const Progress progress(request.quiet);
    progress.start();
    // A file that is not a regular one is refused before the wait for the
    // lock, which would only end in the same refusal; the load checks again.
    const FileLookup found = look_up_game_file(file.name);
    if (const std::optional<StoreError> refused =
            found.ambiguous ? std::nullopt : irregular_file_error(found.name)) {
        progress.report_error(refused->message());
        report("embupdat", found.name + ": not written, since it could not be read");
        return 1;
    }
    // No other of our tools saves users.dat between this load and the save.
    const DirectoryLock lock(LockMode::exclusive,
                             request.wait.value_or(DirectoryLock::default_wait));
    if (lock.timed_out()) {
        progress.report_error(
            StoreError{file.name, 0, directory_locked_reason(lock.holder())}.message());
        return lock_timeout_status;
    }
    const LoadResult loaded = load_record(file);
    // A file whose content could not be read is never written over.
    if (loaded.outcome == LoadOutcome::failed) {
        progress.report_error(loaded.error->message());
        report("embupdat", loaded.name + ": not written, since it could not be read");
        return 1;
    }
    // The pass runs on what the file holds at the save, which the game on
    // another node may have written since the load.
    // Recorded in the history before the file is replaced.
    std::string note;
    ChangeRecorder recorder("embupdat", "update");
    bool recorded = false;
    // Read again only where the file's status shows a change since the
    // load, which came right before.
    std::optional<KnownHead> known;
    if (loaded.stamp) known = KnownHead{*loaded.stamp, file.record.first(loaded.length), true};
    const auto compose = [&](std::span<const std::byte> current) {
        note.clear();
        std::vector<std::byte> content = updated(current, file, loaded.length, note);
        if (!std::ranges::equal(content, current))
            recorded = recorder.add(
                {loaded.name, std::vector(current.begin(), current.end()), digest_of(content)},
                value_changes(file, current, content));
        return content;
    };
    const SaveResult saved =
        save_file(loaded.name, file.save_mode, file.record.size(), compose, false, known);
    if (recorded && !saved.error) recorder.applied(loaded.name);
    recorder.finish();
    // A directory without a player base may be the wrong one: said, so
    // that cron mails it, also when the new file could not be updated.
    const std::string created =
        loaded.outcome == LoadOutcome::created
            ? shown_game_directory() + ": no users.dat here; created an empty player base"
            : "";
    if (saved.error) {
        progress.report_error(saved.error->message());
        if (!created.empty()) report("embupdat", created);
        return 1;
    }
    progress.finish();
    // Standard output first, so that a log of both streams reads in order.
    const auto say = [](const std::string& line) {
        std::fflush(stdout);
        report("embupdat", line);
    };
    if (!created.empty()) say(created);
    if (!saved.in_place_reason.empty()) {
        if (!note.empty()) note += "; ";
        note += "written in place, since " + saved.in_place_reason;
    }
    if (!note.empty()) say(loaded.name + ": " + note);
    if (!recorder.problem().empty()) {
        say(not_in_history_line(recorder.problem()));
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file size limit fails as any write does, and the
    // update keeps the old file, rather than killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command_line = handle_command_line(argc, argv, embupdat_info);
    if (command_line.exit_status) return *command_line.exit_status;
    return close_standard_output("embupdat", update_users(*command_line.update));
}
