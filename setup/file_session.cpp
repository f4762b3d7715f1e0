/*
 * Loads the game's files into the records, keeps a copy of each as loaded, and later writes them
 * back. Before a write, changes found on disk are merged in by comparing with that copy. Outcomes
 * are kept per file name: what was saved, what failed and what was merged, from which the reports
 * are built. A file that could not be read is not written, except a conversation that the reset
 * deleted.
 */
#include "setup/file_session.h"

#include <algorithm>
#include <span>

#include "data/merge.h"
#include "data/store.h"

namespace {

bool all_zero(std::span<const std::byte> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// converse.dat after a reset deleted it: it stays absent unless the
// conversation in memory holds something the operator typed since.
SaveResult save_deleted_converse(const GameFile& file, const std::string& name) {
    // Only a file that is absent while its record holds something goes on to create_record; a save
    // that succeeded or failed is returned as it is.
    const SaveResult saved = save_record(file, name, /*absent_is_expected=*/true);
    if (saved.outcome != SaveOutcome::absent || all_zero(file.record)) return saved;
    return create_record(file);
}

}  // namespace

// The session keeps a reference to state, which must outlive it.
FileSession::FileSession(SetupState& state) : state_(state) {
    Records& records = state.records;
    for (const GameFile& file : load_order(records)) {
        const LoadResult result =
            file.policy == FilePolicy::new_gets_defaults
                ? load_record(file, [&] { set_new_configuration_defaults(records.configuration); })
                : load_record(file);
        if (result.error) load_problems_.push_back(result.error->message());
        loaded_.emplace(file.name, result);
        // Copied straight after the load, before an edit can reach the record: merge_with_disk
        // needs the bytes from before the edits to tell them from changes on disk.
        as_loaded_.emplace(file.name,
                           std::vector<std::byte>(file.record.begin(), file.record.end()));
    }
}

// Takes over a file already read by the caller. The record must still be as read, since its
// present bytes become the base for the merge.
FileSession::FileSession(SetupState& state, const GameFile& file, const LoadResult& read)
    : state_(state) {
    loaded_.emplace(file.name, read);
    as_loaded_.emplace(file.name, std::vector<std::byte>(file.record.begin(), file.record.end()));
}

// A file that the reset deleted holds only what was typed since, whether or
// not it could be read before.
bool FileSession::counts_as_unread(const GameFile& file) const {
    // Comes before the lookup, so a failed load no longer blocks the file once the reset has
    // deleted it. For other files, at throws if the session never loaded them, so callers that
    // walk the save order ask holds first.
    if (file.policy == FilePolicy::deleted_by_reset && state_.converse_deleted) return false;
    return loaded_.at(file.name).outcome == LoadOutcome::failed;
}

std::vector<std::string> FileSession::unread_files() const {
    std::vector<std::string> names;
    for (const GameFile& file : save_order(state_.records))
        if (holds(file) && counts_as_unread(file)) names.push_back(loaded_.at(file.name).name);
    return names;
}

// Asks without holds, so the session must have loaded the player base.
bool FileSession::player_base_unread() const {
    return counts_as_unread(users_file(state_.records.userbase));
}

bool FileSession::save_pending() {
    for (const GameFile& file : save_order(state_.records)) {
        if (!holds(file) || counts_as_unread(file)) continue;
        // Files already saved are passed over, so a repeated call tries again just those that
        // failed.
        if (std::find(saved_.begin(), saved_.end(), file.name) != saved_.end()) continue;
        const bool deleted = file.policy == FilePolicy::deleted_by_reset && state_.converse_deleted;
        const std::string& name = loaded_.at(file.name).name;
        // The merge changes the record, so it must precede the save. A deleted conversation is
        // left out, as merging could bring back lines from disk.
        if (!deleted) merge_with_disk(file, name);
        const SaveResult result =
            deleted ? save_deleted_converse(file, name) : save_record(file, name);
        if (result.outcome == SaveOutcome::failed) {
            failed_[file.name] = result.error ? result.error->message()
                                              : std::string(file.name) + ": could not be saved";
        } else {
            // A retry that succeeds drops the earlier failure from the result and the reports.
            failed_.erase(file.name);
            saved_.push_back(file.name);
        }
    }
    // Unread files were skipped above and do not make this false; all_written counts them.
    return failed_.empty();
}

// What another program wrote to the file since it was loaded (the game on
// another node) is merged into the record before it is written.
void FileSession::merge_with_disk(const GameFile& file, const std::string& name) {
    const std::vector<std::byte>& loaded = as_loaded_.at(file.name);
    const auto disk = read_file_now(name, file.record.size());
    if (!disk) return;  // the save reports why the file cannot be reached
    std::vector<std::byte> disk_record = *disk;
    // This padded copy serves the comparison alone. With a record of 100 bytes and a file of 60,
    // the last 40 compare as zeros, so a short file that nobody touched is not taken for a changed
    // one.
    disk_record.resize(file.record.size(), std::byte{0});  // a short file loads as zeros
    if (disk_record == loaded) return;
    // The merge gets the disk's bytes as read, not the padded copy.
    const MergeResult merged = merge_record(loaded, file.record, *disk, file.fields);
    // Copies exactly the record's size, so merged.bytes must hold at least that many.
    std::copy_n(merged.bytes.begin(), file.record.size(), file.record.begin());
    std::string note = name + ": changed by another program while open; merged, keeping your edits";
    if (merged.overwritten > 0)
        note += " (" + std::to_string(merged.overwritten) + " of its changes overwritten)";
    // The loaded copy is not renewed, so a retry after a failed save can merge again; emplace then
    // keeps the first note.
    merged_.emplace(file.name, note);
}

// Merge notes come first, then failures, each group in save order.
std::vector<std::string> FileSession::save_report() const {
    std::vector<std::string> lines;
    for (const GameFile& file : save_order(state_.records))
        if (const auto found = merged_.find(file.name); found != merged_.end())
            lines.push_back(found->second);
    for (const GameFile& file : save_order(state_.records))
        if (const auto found = failed_.find(file.name); found != failed_.end())
            lines.push_back(found->second);
    return lines;
}

std::vector<std::string> FileSession::final_reports() const {
    std::vector<std::string> lines;
    for (const GameFile& file : save_order(state_.records))
        if (const auto found = merged_.find(file.name); found != merged_.end())
            lines.push_back(found->second);
    for (const GameFile& file : save_order(state_.records)) {
        if (!holds(file)) continue;
        // An unread file gets this line in place of a failure, so a file adds at most one line
        // here.
        if (counts_as_unread(file))
            lines.push_back(StoreError{loaded_.at(file.name).name, 0,
                                       "not written, since it could not be read at start-up"}
                                .message());
        else if (const auto found = failed_.find(file.name); found != failed_.end())
            lines.push_back(found->second);
    }
    return lines;
}

// Meaningful only after save_pending: before it no failure is recorded, so the result can be true
// with nothing saved.
bool FileSession::all_written() const {
    if (!failed_.empty()) return false;
    for (const GameFile& file : save_order(state_.records))
        if (holds(file) && counts_as_unread(file)) return false;
    return true;
}
