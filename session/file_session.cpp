/*
 * Loads the game files into memory, keeps beside each record a baseline of what the file last
 * held, and writes the operator's edits back through a merge with what is on disk at that moment.
 * A file's state decides its path: a failed load leaves it unread and out of the saves, while the
 * others start as pending and move on through save. The baseline, its length, the stamp and the
 * attempted bytes must change together, because the merge and the shortcuts that skip reading a
 * file both rely on them. The report and all_written read the states that the last round left.
 */
#include "session/file_session.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "data/directory_lock.h"
#include "data/merge.h"
#include "data/store.h"
#include "history/history.h"
#include "tables/value_lines.h"
#include "tables/world_check.h"

namespace {

// True for an empty span as well. When save finds no file, this tells a record with nothing in it
// from one that needs a new file.
bool all_zero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// Why a file's last save failed; "not saved" only where the file is as it was.
std::string failure_line(const SessionFile& file) {
    const std::string line = file.failure->message();
    if (!file.left_as_it_was) return line;
    // The message is expected to begin with the file's name and ": ", which the name's size plus 2
    // cuts off, so "clas.dat: Permission denied" becomes "clas.dat: not saved: Permission denied".
    // A message shorter than that prefix would make substr throw.
    return file.name + ": not saved: " + line.substr(file.name.size() + 2);
}

// The two findings are independent and are joined by "; " when both hold. An empty result means
// that the merge found nothing to tell, and save and report test for that before they add a
// separator.
std::string merge_note(const MergeResult& merged, std::size_t disk_size) {
    std::string note;
    if (merged.changed_elsewhere > 0) {
        note = "changed by another program while open; merged, keeping your edits";
        if (!merged.overwritten.empty())
            note +=
                " (" + std::to_string(merged.overwritten.size()) + " of its changes overwritten)";
    }
    if (merged.cut_short) {
        if (!note.empty()) note += "; ";
        note += cut_short_note(disk_size);
    }
    return note;
}

// The values that a save changes from current to written, and those that
// another program changed since the baseline and the save keeps. A value
// that current does not hold whole was cut off, not changed by anyone.
std::vector<ValueChange> value_changes(const SessionFile& file, std::span<const std::byte> current,
                                       std::span<const std::byte> written) {
    const auto held_whole = [&](const ValueAt& value) {
        // A field's entries lie one after another from its offset, so the end of entry n is offset
        // + (n + 1) * width. With offset 100, width 2 and entry 3 the value ends at 108, and a
        // file of 107 bytes does not hold it whole.
        return value.field->offset + (value.entry + 1) * value.field->width <= current.size();
    };
    const auto change = [&](const ValueAt& value, std::span<const std::byte> old_image,
                            std::span<const std::byte> new_image, ChangeKind kind) {
        return ValueChange{file.file.name,
                           value.entry,
                           value.field->name,
                           value_or_zeros(old_image, value),
                           value_or_zeros(new_image, value),
                           kind};
    };
    std::vector<ValueChange> changes;
    for (const ValueAt& value : changed_values(current, written, file.file.fields)) {
        // Suppose the baseline has 28, the disk 34 and the operator 30: the save writes 30 over
        // 34, and since 34 is not 28 the change is overwritten. Had the disk still held 28, it
        // would be plainly written.
        const bool theirs_before = held_whole(value) && value_or_zeros(file.baseline, value) !=
                                                            value_or_zeros(current, value);
        changes.push_back(change(value, current, written,
                                 theirs_before ? ChangeKind::overwritten : ChangeKind::written));
    }
    // Here the operator's side is not involved: with 28 in the baseline and 34 both on disk and in
    // the written bytes, the value is theirs. A value the save replaces fails the second test, so
    // it is not listed twice.
    for (const ValueAt& value : changed_values(file.baseline, current, file.file.fields))
        if (held_whole(value) && value_or_zeros(current, value) == value_or_zeros(written, value))
            changes.push_back(change(value, file.baseline, current, ChangeKind::theirs));
    return changes;
}

// The line of a value that the save kept over another program's.
std::string conflict_line(const ValueChange& change) {
    return value_name(change.file, change.entry, change.field) + ": kept yours " +
           shown_value(change.file, change.field, change.new_bytes) + " over " +
           shown_value(change.file, change.field, change.old_bytes);
}

// The save's own changes: what it writes, over another program's or not.
std::size_t written_values(const std::vector<ValueChange>& changes) {
    return static_cast<std::size_t>(std::ranges::count_if(
        changes, [](const ValueChange& change) { return change.kind != ChangeKind::theirs; }));
}

// The operator has changed nothing of the record, and no save of the run
// has left anything of it in the file.
bool unedited(const SessionFile& file) {
    // memcmp: a comparison of std::byte goes byte by byte, and the quit
    // asks this of every file, the player base's 36002 bytes among them.
    const std::span<const std::byte> record = file.file.record;
    // The sizes are compared first so that memcmp stays inside both buffers. Attempted bytes count
    // as an edit even when the record equals the baseline, because the file may then hold part of
    // a failed write and has to go through the full save again.
    return record.size() == file.baseline.size() &&
           std::memcmp(record.data(), file.baseline.data(), record.size()) == 0 &&
           file.attempted.empty();
}

// The file still holds the bytes that the load read, by its status.
bool unchanged_since_load(const SessionFile& file) {
    // Without a stamp the answer is false, so the callers go on to read the file instead of
    // relying on the baseline.
    return file.stamp && unchanged_since(file.name, *file.stamp);
}

// How many conflicts a save's report names before it refers to the history.
constexpr std::size_t conflicts_named = 3;

}  // namespace

// Two passes are needed because the files are saved in one order and loaded in another. The first
// fills files_ completely, so that find succeeds in the second and the references it gives are not
// invalidated by a growing vector.
FileSession::FileSession(Records& records) {
    for (const GameFile& file : save_order(records)) {
        files_.emplace_back();
        // This copy is taken before the load, yet the saves read the loaded data through it. Its
        // record must therefore refer to the memory in records, which has to outlive the session.
        files_.back().file = file;
    }
    for (const GameFile& file : load_order(records)) {
        // A missing config.dat is created with the game's sample settings.
        const LoadResult result =
            is_file_of(file, records.configuration)
                ? load_record(file, [&] { set_new_configuration_defaults(records.configuration); })
                : load_record(file);
        if (result.error) load_problems_.push_back(result.error->message());
        SessionFile& loaded = *find(file.name);
        loaded.name = result.name;
        // Leaving the pending state keeps save_pending away from the file, so a record that was
        // not filled from the disk cannot replace the content there.
        if (result.outcome == LoadOutcome::failed) loaded.state = SessionFile::State::unread;
        if (result.outcome == LoadOutcome::created) created_files_.push_back(result.name);
        if (result.outcome == LoadOutcome::loaded)
            if (const std::optional<Finding> odd =
                    file_size_finding(result.name, file.record.size(), result.file_size))
                size_lines_.push_back(finding_line(*odd));
        // Taken after load_record has filled the record, so that nothing counts as an edit yet. It
        // has the record's full size even where the file was shorter; baseline_length keeps how
        // much the file really held.
        loaded.baseline.assign(file.record.begin(), file.record.end());
        loaded.baseline_length = result.length;
        loaded.stamp = result.stamp;
    }
}

// The caller has already read the file, so nothing is loaded here and no load problem is noted;
// reporting a failed read is left to the caller. A failed read still makes the file unread, which
// keeps it from being saved.
FileSession::FileSession(const GameFile& file, const LoadResult& read) {
    SessionFile& adopted = files_.emplace_back();
    adopted.file = file;
    adopted.name = read.name;
    if (read.outcome == LoadOutcome::failed) adopted.state = SessionFile::State::unread;
    adopted.baseline.assign(file.record.begin(), file.record.end());
    adopted.baseline_length = read.length;
    adopted.stamp = read.stamp;
}

std::string Conflict::line() const {
    return value_name(file, value.entry, value.field->name) + ": on disk " +
           shown_value(file, value.field->name, disk) + ", yours " +
           shown_value(file, value.field->name, yours);
}

// Matches the layout's own name, not the name the file was found under. The callers use the result
// without a null check, so they must pass the name of a file in this session. The pointer stays
// valid while files_ does not grow.
SessionFile* FileSession::find(const char* name) {
    for (SessionFile& file : files_)
        if (std::strcmp(file.file.name, name) == 0) return &file;
    return nullptr;
}

std::vector<std::string> FileSession::unread_files() const {
    std::vector<std::string> names;
    for (const SessionFile& file : files_)
        if (file.state == SessionFile::State::unread) names.push_back(file.name);
    return names;
}

bool FileSession::player_base_unread() const {
    // Relies on the player base being first in the order of saving, and on files_ holding at least
    // one file.
    return files_.front().state == SessionFile::State::unread;
}

// Overrides whatever state the file had, even unread or saved, so that the next round looks at it
// again. With a baseline of zeros and length 0, anything but zero in the record counts as typed
// since the deletion. The stamp described a file that is gone.
void FileSession::mark_deleted(const GameFile& deleted) {
    SessionFile& file = *find(deleted.name);
    file.deleted = true;
    file.state = SessionFile::State::pending;
    file.baseline.assign(file.file.record.size(), std::byte{0});
    file.baseline_length = 0;
    file.stamp.reset();
}

bool FileSession::marked_deleted(const GameFile& file) const {
    return std::ranges::any_of(files_, [&](const SessionFile& session_file) {
        return session_file.deleted && std::strcmp(session_file.file.name, file.name) == 0;
    });
}

// Files left pending by a failure are picked up by the next call. An unread or unconfirmed file
// does not make the result false, which is why all_written exists beside it. When the lock times
// out, the result is true only if nothing was pending.
bool FileSession::save_pending(ChangeRecorder& recorder,
                               const std::function<void(const std::string& holder)>& on_waiting) {
    const auto waiting = [](const SessionFile& file) {
        return file.state == SessionFile::State::pending;
    };
    // Held until the function returns, so the reading, merging and replacing of all files in the
    // round happen under one lock.
    const DirectoryLock lock(LockMode::exclusive, DirectoryLock::default_wait, on_waiting);
    lock_timed_out_ = lock.timed_out();
    lock_holder_ = lock.holder();
    bool all_saved = true;
    for (SessionFile& file : files_) {
        if (!waiting(file)) continue;
        // Nothing of this round is written: an earlier round's reason is stale.
        if (lock_timed_out_)
            file.failure.reset();
        else
            save(file, recorder);
        // Looked at again after the attempt, since save reports its result through the state
        // alone.
        if (waiting(file)) all_saved = false;
    }
    return all_saved;
}

std::vector<Conflict> FileSession::conflicts_now() const {
    std::vector<Conflict> conflicts;
    for (const SessionFile& file : files_) {
        // Only a value that the operator changed can be in conflict, and
        // only with a file that another program changed since the load.
        if (file.state != SessionFile::State::pending || unedited(file) ||
            unchanged_since_load(file))
            continue;
        const FileBytes disk = read_file_bytes(file.name, file.file.record.size());
        // An unreadable file is passed over; nothing is marked as failed here, and the later save
        // meets the problem itself.
        if (!disk.bytes) continue;
        // Must get the same arguments as the merge in save, or the operator would be asked about
        // other conflicts than the save settles.
        const MergeResult merged =
            merge_record(file.baseline, file.file.record, *disk.bytes, file.file.fields,
                         file.baseline_length, file.attempted);
        for (const ValueAt& value : merged.overwritten)
            conflicts.push_back({file.file.name, value, value_or_zeros(*disk.bytes, value),
                                 value_or_zeros(file.file.record, value)});
    }
    return conflicts;
}

// Puts the baseline's value back into the record, not the one seen on disk. With baseline 28, disk
// 34 and yours 30, the record returns to 28, which the merge takes as no edit. If the disk has
// moved on to 36 by the time of the save, 36 is kept.
void FileSession::take_disk_values(const std::vector<Conflict>& conflicts) {
    for (const Conflict& conflict : conflicts) {
        SessionFile& file = *find(conflict.file.c_str());
        const ValueAt& value = conflict.value;
        const std::size_t at = value.field->offset + value.entry * value.field->width;
        std::copy_n(file.baseline.begin() + static_cast<std::ptrdiff_t>(at), value.field->width,
                    file.file.record.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// Brings one pending file to its next state. The file stays pending on failure, with its baseline
// untouched, so that a retry still tells the operator's edits from others' changes. Only a
// completed write, confirmed or not, moves the baseline forward.
void FileSession::save(SessionFile& file, ChangeRecorder& recorder) {
    // A whole file that nobody changed is left as it is: a merge would
    // give the bytes that it holds.
    if (unedited(file) && !file.deleted && file.baseline_length == file.file.record.size() &&
        unchanged_since_load(file)) {
        file.state = SessionFile::State::unchanged;
        return;
    }
    // The save reads the file unless its status shows that it still holds
    // what the load read; what it leaves there is told by what it reads.
    std::optional<KnownHead> known;
    // Only the bytes that the file really held are handed over, not the filled-up rest: for a file
    // of 36000 bytes and a record of 36002, the first 36000. The span points into the baseline,
    // which must stay unchanged until save_file returns.
    if (file.stamp)
        known = KnownHead{*file.stamp, std::span(file.baseline).first(file.baseline_length)};
    // Cleared once known has its copy, since the file may be replaced from here on. A retry after
    // a failure then has no stamp and does not take the shortcut above.
    file.stamp.reset();
    MergeResult merged;
    std::vector<std::byte> before;
    std::vector<ValueChange> changes;
    bool recorded = false;
    file.created = false;
    // Recorded in the history before the file is replaced, where it changes.
    const auto record = [&](std::optional<std::vector<std::byte>> whole_before) {
        // Whether the history took the entry is kept, because applied and the record number
        // further down make sense only for an entry that was added.
        recorded =
            recorder.add({file.name, std::move(whole_before), digest_of(merged.bytes)}, changes);
    };
    // Called by save_file with the file's current bytes, and returns those to write. It also
    // leaves merged, before and changes behind for the code after the call, so these are declared
    // outside. The result is a copy, as merged.bytes is still needed for the new baseline.
    const auto compose = [&](std::span<const std::byte> current) {
        merged = merge_record(file.baseline, file.file.record, current, file.file.fields,
                              file.baseline_length, file.attempted);
        before.assign(current.begin(), current.end());
        changes = value_changes(file, current, merged.bytes);
        // Equal bytes mean that there is nothing to replace, and the history gets no entry for
        // them.
        if (merged.bytes != before) record(before);
        return merged.bytes;
    };
    SaveResult result = save_file(file.name, file.file.save_mode, file.file.record.size(), compose,
                                  file.deleted, known);
    if (result.outcome == SaveOutcome::absent) {
        if (all_zero(file.file.record)) {
            file.state = SessionFile::State::absent;
            return;
        }
        // With no file there is nothing to merge: the record itself is what gets written.
        // Comparing it with an empty image makes each value that is not zero a written one and
        // none overwritten, and the history is given no earlier content.
        merged = {{file.file.record.begin(), file.file.record.end()}, 0, {}, false};
        before.clear();
        changes = value_changes(file, {}, merged.bytes);
        record(std::nullopt);
        result = create_record(file.file);
        file.created = true;
    }

    file.failure = result.error;
    file.left_as_it_was = result.outcome == SaveOutcome::failed;
    switch (result.outcome) {
        case SaveOutcome::unchanged:
            file.state = SessionFile::State::unchanged;
            return;
        case SaveOutcome::damaged:
            // The write may have stopped partway, so the intended bytes are kept for the next
            // merge, which could otherwise take them for another program's work. They also keep
            // unedited from answering true.
            file.attempted = merged.bytes;
            [[fallthrough]];
        case SaveOutcome::failed:
        case SaveOutcome::absent:
            return;
        case SaveOutcome::saved:
        case SaveOutcome::unconfirmed:
            break;
    }
    file.state = result.outcome == SaveOutcome::saved ? SessionFile::State::saved
                                                      : SessionFile::State::unconfirmed;
    // Told to the history only after the file has been replaced, so an entry whose write failed is
    // not marked as applied.
    if (recorded) recorder.applied(file.name);
    file.record = recorded ? recorder.record() : std::nullopt;
    file.fields_changed = written_values(changes);
    file.conflicts.clear();
    for (const ValueChange& change : changes)
        if (change.kind == ChangeKind::overwritten) file.conflicts.push_back(conflict_line(change));
    // A file of 36000 bytes under a layout of 36002 gives 36000 here, reported as "grown from
    // 36000 to 36002 bytes". A newly created file gives 0, which the report leaves out.
    file.grown_from =
        before.size() < file.file.record.size() ? std::optional(before.size()) : std::nullopt;
    file.note = merge_note(merged, before.size());
    if (!result.in_place_reason.empty()) {
        if (!file.note.empty()) file.note += "; ";
        file.note += "written in place, since " + result.in_place_reason;
    }
    // The merged bytes can run past the layout's end, so only the record's part is kept. They must
    // not be shorter than the record.
    file.baseline.assign(merged.bytes.begin(), merged.bytes.begin() + file.file.record.size());
    file.baseline_length = file.file.record.size();
    file.attempted.clear();
}

std::vector<std::string> FileSession::report() const {
    std::vector<std::string> lines;
    if (lock_timed_out_)
        lines.push_back(directory_locked_reason(lock_holder_) + ", so the files were not saved");
    for (const SessionFile& file : files_) {
        switch (file.state) {
            case SessionFile::State::unread:
                lines.push_back(file.name +
                                ": not written, since it could not be read at start-up");
                break;
            case SessionFile::State::pending:
                // A pending file without a reason was not tried, or the lock timed out; the line
                // about the lock covers the latter.
                if (file.failure) lines.push_back(failure_line(file));
                break;
            case SessionFile::State::saved:
            case SessionFile::State::unconfirmed: {
                const std::size_t n = file.fields_changed;
                std::string line = file.name + ": saved (" +
                                   (file.created ? "as a new file, " : "") + std::to_string(n) +
                                   (n == 1 ? " field" : " fields") + " changed";
                if (file.grown_from && !file.created)
                    line += ", grown from " + std::to_string(*file.grown_from) + " to " +
                            std::to_string(file.file.record.size()) + " bytes";
                if (file.record) line += "; history " + std::to_string(*file.record);
                line += ")";
                if (!file.note.empty()) line += "; " + file.note;
                // Not confirmed: why, after the file's name.
                if (file.failure)
                    line += "; " + file.failure->message().substr(file.name.size() + 2);
                lines.push_back(line);
                for (std::size_t i = 0; i < file.conflicts.size() && i < conflicts_named; ++i)
                    lines.push_back(file.conflicts[i]);
                // With 5 conflicts the first 3 get their own lines and this one says "and 2 more".
                if (file.conflicts.size() > conflicts_named) {
                    std::string more =
                        "and " + std::to_string(file.conflicts.size() - conflicts_named) + " more";
                    if (file.record) more += ": embsetup --history " + std::to_string(*file.record);
                    lines.push_back(more);
                }
                break;
            }
            case SessionFile::State::unchanged:
            case SessionFile::State::absent:
                break;
        }
    }
    return lines;
}

// Stricter than the result of save_pending: an unread or unconfirmed file also makes it false.
// Files that were saved, unchanged or left absent pass.
bool FileSession::all_written() const {
    for (const SessionFile& file : files_) {
        switch (file.state) {
            case SessionFile::State::unread:
            case SessionFile::State::pending:
            case SessionFile::State::unconfirmed:
                return false;
            default:
                break;
        }
    }
    return true;
}
