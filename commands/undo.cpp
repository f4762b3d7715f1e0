/*
 * Takes back what one record changed, in two passes: first the values in the game files, each file
 * through a session of its own, then the files that the record deleted. A value is put back only
 * where the file still holds what the record left there, unless the undo is forced, so later
 * changes survive. A failure in one file is remembered while the others are still tried. One
 * recorder goes through both passes, and finish_change makes the exit status at the end.
 */
#include "commands/undo.h"

#include <sys/stat.h>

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
#include "data/field_value.h"
#include "data/file_write.h"
#include "data/store.h"
#include "history/change_recorder.h"
#include "history/history.h"
#include "session/file_session.h"
#include "tables/table.h"
#include "tables/value_lines.h"

namespace {

const FieldArray* field_named(const GameFile& file, const std::string& name) {
    for (const FieldArray& field : file.fields)
        if (name == field.name) return &field;
    return nullptr;
}

// What the undo does to one file's values: the lines of the values taken
// back and of those kept since they changed again.
struct FileUndo {
    std::vector<std::string> taken_back;
    std::vector<std::string> kept;
};

// Puts record's old values into the file's record where it still holds the
// record's new ones (or, forced, whatever it holds).
FileUndo undo_values(const GameFile& file, const std::vector<const ValueChange*>& changes,
                     bool force) {
    // For a change from 10 to 20: a value that is 10 now is left without a line, 20 becomes 10
    // again, and 35 is kept, or with force becomes 10 too.
    FileUndo undo;
    for (const ValueChange* change : changes) {
        const FieldArray* field = field_named(file, change->field);
        // A change that does not match the field's count and width is passed over without a line;
        // the copy below needs old_bytes to be exactly as wide as the field.
        if (!field || change->entry >= field->count || change->old_bytes.size() != field->width)
            continue;
        const std::span<std::byte> now = value_bytes(file.record, *field, change->entry);
        if (std::ranges::equal(now, change->old_bytes)) continue;
        // A copy, because now is a view of the record and changes with the write below, while the
        // line has to show what was there.
        const std::vector<std::byte> was(now.begin(), now.end());
        if (!std::ranges::equal(now, change->new_bytes) && !force) {
            undo.kept.push_back(value_name(file.name, change->entry, field->name) +
                                ": changed since to " + shown_value(file.name, field->name, was) +
                                ", kept (--force takes it back)");
            continue;
        }
        std::ranges::copy(change->old_bytes, now.begin());
        undo.taken_back.push_back(
            change_line(file.name, change->entry, field->name, was, change->old_bytes));
    }
    return undo;
}

void print_lines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::fprintf(stream, "%s\n", line.c_str());
}

// The record's value changes to one game file, read and taken back through
// a file session; false when the file could not be read or saved.
bool undo_file(const GameFile& file, const std::vector<const ValueChange*>& changes,
               const UndoRequest& request, ChangeRecorder& recorder) {
    const LoadResult read = read_record(file);
    // A missing file is told apart from an unreadable one: the first can be made anew, the second
    // ends the undo of this file.
    const bool missing = read.outcome == LoadOutcome::failed && read.error->error == ENOENT;
    if (read.outcome == LoadOutcome::failed && !missing) {
        report("embsetup", read.error->message());
        return false;
    }
    FileSession session(file, read);
    // A file that is gone holds nothing: it is created with the values put back.
    if (missing) session.mark_deleted(file);
    // Comes after the session is made, which is given the file as read. A dry run changes the
    // record in memory too, but returns before the save.
    const FileUndo undo = undo_values(file, changes, request.force);
    if (request.dry_run) {
        print_lines(stdout, undo.taken_back);
        print_lines(stdout, undo.kept);
        return true;
    }
    print_lines(stderr, undo.kept);
    // Nothing taken back means nothing to save, and values that were kept are no failure.
    if (undo.taken_back.empty()) return true;
    session.save_pending(recorder);
    for (const std::string& line : session.report()) report("embsetup", line);
    if (!session.all_written()) return false;
    // Held back until the save is known to be complete, so that no line tells of a value that was
    // not written.
    print_lines(stderr, undo.taken_back);
    return true;
}

// Brings back a file that the record deleted, unless there is one of its
// name again; false when that failed.
bool bring_back(const History& history, const RecordedFile& deleted, bool dry_run,
                ChangeRecorder& recorder) {
    struct stat entry;
    // lstat does not follow links, so even a link that leads nowhere counts as there and is kept.
    if (lstat(deleted.name.c_str(), &entry) == 0) {
        std::fprintf(dry_run ? stdout : stderr, "%s: there again, kept\n",
                     printable(deleted.name).c_str());
        return true;
    }
    const std::string line = printable(deleted.name) + ": brought back (" +
                             std::to_string(deleted.before_size) + " bytes)";
    if (dry_run) {
        std::printf("%s\n", line.c_str());
        return true;
    }
    // Relies on before_digest being set; run_undo passes only files that have one.
    const std::vector<std::byte> bytes = history.stored_bytes(*deleted.before_digest);
    // Added before the file is created and marked applied only afterwards, so a failed write
    // returns with the entry unmarked.
    const bool recorded = recorder.add({deleted.name, std::nullopt, digest_of(bytes)}, {});
    const WriteResult written = create_whole_file(deleted.name, bytes);
    if (written.outcome != WriteOutcome::written) {
        report("embsetup", deleted.name + ": " + std::strerror(written.error));
        return false;
    }
    if (recorded) recorder.applied(deleted.name);
    std::fprintf(stderr, "%s\n", line.c_str());
    return true;
}

}  // namespace

int run_undo(const UndoRequest& request) {
    try {
        const std::unique_ptr<History> history = History::open_existing();
        const std::optional<RecordDetail> record =
            history ? history->record(request.record) : std::nullopt;
        if (!record) {
            report("embsetup", "no record " + std::to_string(request.record) + " in the history");
            return 1;
        }
        const auto records = std::make_unique<Records>();
        ChangeRecorder recorder("embsetup", "undo " + std::to_string(request.record));
        bool all_done = true;
        for (const GameFile& file : save_order(*records)) {
            std::vector<const ValueChange*> changes;
            // Changes of kind theirs are left out and so are not taken back. The pointers stay
            // good because record outlives the loop.
            for (const ValueChange& change : record->changes)
                if (change.kind != ChangeKind::theirs && change.file == file.name)
                    changes.push_back(&change);
            if (!changes.empty() && !undo_file(file, changes, request, recorder)) all_done = false;
        }
        {
            const DirectoryLock lock(LockMode::exclusive);
            // A digest before and none after is how a file that the record deleted shows.
            for (const RecordedFile& file : record->files)
                if (!file.after_digest && file.before_digest &&
                    !bring_back(*history, file, request.dry_run, recorder))
                    all_done = false;
        }
        return finish_change(recorder, all_done);
    } catch (const HistoryError& error) {
        report("embsetup", error.what());
        return 1;
    }
}
