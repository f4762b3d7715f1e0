/*
 * Takes the game directory back to its state just before a chosen record. For each file that the
 * history lists, it compares the bytes on the disk with those held from then and words the
 * difference; unless it is a dry run, it then records the change, writes it and marks it applied,
 * in that order. An empty optional stands for a file that does not exist, now or then, and this
 * decides between deleting, creating and overwriting. The directory lock is taken before the first
 * file is read and kept through the loop.
 */
#include "commands/restore.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/change_status.h"
#include "data/directory_lock.h"
#include "data/file_write.h"
#include "data/merge.h"
#include "data/store.h"
#include "history/change_recorder.h"
#include "history/history.h"
#include "tables/table.h"
#include "tables/value_lines.h"

namespace {

// The game file of a name on the disk (USERS.DAT from DOS too), if it is one.
std::optional<GameFile> game_file_named(const std::string& name, Records& records) {
    // The match ignores case, so the result's name may be spelled differently from the one on the
    // disk; run_restore reads and writes by the disk's name and shows values under the game
    // file's.
    for (const GameFile& file : save_order(records))
        if (strcasecmp(file.name, name.c_str()) == 0) return file;
    return std::nullopt;
}

// The bytes of a file that the history holds and a restore puts back: a
// game file's record, any other file whole.
std::size_t head_of(const std::optional<GameFile>& game_file) {
    return game_file ? game_file->record.size() : whole_file;
}

// What restoring one file does: the lines that tell it, and the values of
// a game file that change.
std::vector<std::string> restore_lines(const std::string& name,
                                       const std::optional<std::vector<std::byte>>& now,
                                       const std::optional<std::vector<std::byte>>& target,
                                       const std::optional<GameFile>& game_file,
                                       std::vector<ValueChange>& changes) {
    const std::string shown = printable(name);
    // Both missing never gets here, as run_restore skips equal states.
    if (!target) return {shown + ": deleted, as it did not exist then"};
    if (!now) return {shown + ": brought back (" + std::to_string(target->size()) + " bytes)"};
    std::vector<std::string> lines;
    if (game_file) {
        // Fills changes in step with the lines, so that the recorder is given the same values that
        // the operator sees.
        for (const ValueAt& value : changed_values(*now, *target, game_file->fields)) {
            changes.push_back({game_file->name, value.entry, value.field->name,
                               value_or_zeros(*now, value), value_or_zeros(*target, value)});
            lines.push_back(change_line(game_file->name, value.entry, value.field->name,
                                        changes.back().old_bytes, changes.back().new_bytes));
        }
    }
    // Also said when no field accounts for the difference, so that a changed file never goes
    // without a line.
    if (target->size() != now->size() || lines.empty())
        lines.push_back(shown + ": back to its " + std::to_string(target->size()) + " bytes");
    return lines;
}

// Writes the file's bytes of then over it, creates it, or deletes it; the
// reason when that failed.
std::optional<std::string> put_back(const std::string& name,
                                    const std::optional<std::vector<std::byte>>& now,
                                    const std::optional<std::vector<std::byte>>& target,
                                    const std::optional<GameFile>& game_file) {
    if (!target) {
        // A file already gone needs no deleting, so ENOENT counts as success.
        if (unlink(name.c_str()) == 0 || errno == ENOENT) return std::nullopt;
        return std::strerror(errno);
    }
    if (!now) {
        const WriteResult created = create_whole_file(name, *target);
        if (created.outcome == WriteOutcome::written) return std::nullopt;
        return std::strerror(created.error);
    }
    const OpenMode mode = game_file ? game_file->save_mode : OpenMode::write_only;
    // The callback ignores what it is handed and returns the whole target, so nothing of the
    // present bytes is merged in.
    const SaveResult saved =
        save_file(name, mode, head_of(game_file), [&](auto) { return *target; });
    if (!saved.error) return std::nullopt;
    // The caller puts the name in front itself, so the name and the two characters after it are
    // cut off here; this relies on message() starting that way.
    return saved.error->message().substr(name.size() + 2);
}

}  // namespace

int run_restore(const RestoreRequest& request) {
    try {
        const std::unique_ptr<History> history = History::open_existing();
        if (!history || !history->record(request.record)) {
            report("embsetup", "no record " + std::to_string(request.record) + " in the history");
            return 1;
        }
        auto records = std::make_unique<Records>();
        std::optional<std::string> only;
        if (request.table != ListTable::world) only = table_of(request.table, *records).file.name;

        std::string action = "restore " + std::to_string(request.record);
        if (only) action += std::string(" ") + name_of(list_tables, request.table);
        ChangeRecorder recorder("embsetup", action);
        // A dry run only reads, so a shared lock is enough for it.
        const DirectoryLock lock(request.dry_run ? LockMode::shared : LockMode::exclusive);
        if (lock.timed_out()) {
            report("embsetup", directory_locked_reason(lock.holder()));
            return 1;
        }
        bool all_done = true;
        for (const RecordedFile& then : history->files_before(request.record)) {
            const std::optional<GameFile> game_file = game_file_named(then.name, *records);
            // With a table chosen, files that are no game files are passed over too.
            if (only && !(game_file && *only == game_file->name)) continue;
            const FileBytes now = read_file_bytes(then.name, head_of(game_file));
            // ENOENT is a state to restore from, not a failure; any other error leaves this file
            // alone and the loop goes on.
            if (!now.bytes && now.error != ENOENT) {
                report("embsetup", then.name + ": " + now.reason());
                all_done = false;
                continue;
            }
            std::optional<std::vector<std::byte>> target;
            // No digest from before means that the file did not exist, and target stays empty to
            // have it deleted.
            if (then.before_digest) target = history->stored_bytes(*then.before_digest);
            // What a game file held past its record is not ours to put back.
            if (target && target->size() > head_of(game_file)) target->resize(head_of(game_file));
            // Equal also when neither exists.
            if (now.bytes == target) continue;

            std::vector<ValueChange> changes;
            const std::vector<std::string> lines =
                restore_lines(then.name, now.bytes, target, game_file, changes);
            if (request.dry_run) {
                for (const std::string& line : lines) std::printf("%s\n", line.c_str());
                continue;
            }
            // Entered before the file is touched, and marked applied below only once the write
            // succeeded, so a failed write leaves the entry unmarked.
            const bool recorded = recorder.add(
                {then.name, now.bytes, target ? std::optional(digest_of(*target)) : std::nullopt},
                changes);
            if (const std::optional<std::string> failed =
                    put_back(then.name, now.bytes, target, game_file)) {
                report("embsetup", then.name + ": " + *failed);
                all_done = false;
                continue;
            }
            if (recorded) recorder.applied(then.name);
            for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
        }
        return finish_change(recorder, all_done);
    } catch (const HistoryError& error) {
        // Files put back before the throw stay as they are; nothing here reverses them.
        report("embsetup", error.what());
        return 1;
    }
}
