// The history of the game directory: every change that our tools make to
// its files, recorded before the change lands, in one SQLite database
// (history_path()). A record holds who made the change, when, with which
// program and what for; for each file it changed or deleted, the file's
// whole bytes before (stored compressed, and once for identical contents)
// and the digest of its bytes after; and the changes value by value. Any
// change can so be shown, taken back, or the files put back as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Why the history could not be opened, read or written: what failed and
// the database's own reason.
struct HistoryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "history PATH: DOING: REASON", the database's name escaped for the
// terminal.
HistoryError history_error(const std::string& path, const std::string& doing,
                           const std::string& reason);

// The database of the game directory in the current directory, or the file
// that EMBRITH_HISTORY names (for a directory that may not be written, or
// one on a network share, where SQLite's locking is not safe).
std::string history_path();

// The hex SHA-256 digest of bytes.
std::string digest_of(std::span<const std::byte> bytes);

// How one value of a record's field changed.
enum class ChangeKind {
    written,      // the record's change: old is the file's value before, new what it wrote
    overwritten,  // the same, over another program's change since the load (old is
                  // that program's value, and the operator's new value was kept)
    theirs,       // another program's change since the load, which the save kept:
                  // old as loaded, new that program's value; the record does not make it
};

// One value of one entry of a game file, by the layout's names.
struct ValueChange {
    std::string file;   // the game file's lower-case name: "monsters.dat"
    std::size_t entry;  // the entry of the field's array, from 0
    std::string field;  // the field's name in the layout: "monster_gold"
    std::vector<std::byte> old_bytes;
    std::vector<std::byte> new_bytes;
    ChangeKind kind = ChangeKind::written;
};

// A file as a record changes it: its whole bytes before (none: it did not
// exist) and the digest of its bytes after (none: the record deletes it).
struct FileChange {
    std::string name;  // as on the disk: "USERS.DAT" from DOS, "message.7"
    std::optional<std::vector<std::byte>> before;
    std::optional<std::string> after_digest;
};

// A file as the history keeps it for a record.
struct RecordedFile {
    std::string name;
    std::optional<std::string> before_digest;  // none: absent before the record
    std::size_t before_size = 0;
    std::optional<std::string> after_digest;  // none: deleted by the record
    bool applied = false;                     // the file was seen to hold its bytes after
};

// One record, as --history lists it.
struct RecordSummary {
    std::int64_t number = 0;
    std::int64_t time = 0;  // seconds since the epoch (UTC)
    std::string user;       // the login name of the real user
    std::string sudo_user;  // the name behind sudo (SUDO_USER), or empty
    std::string program;    // "embsetup", "embupdat"
    std::string action;     // "save", "import monsters from gold.tsv", "reset", "update", "undo 12"
    std::vector<std::string> files;  // the names of its files, in the order they were added
    std::size_t fields = 0;          // its written and overwritten values
    bool applied = false;            // every one of its files was applied
};

struct RecordDetail {
    RecordSummary summary;
    std::vector<RecordedFile> files;
    std::vector<ValueChange> changes;  // in the order they were added
};

// How long records are kept: those older than days are pruned at a write,
// but never any of the newest keep records.
struct PruneLimits {
    int days = 120;
    std::size_t keep = 100;
};
// The limits, with days from EMBRITH_HISTORY_DAYS where that is a whole
// number of at least 1.
PruneLimits prune_limits();

class History {
  public:
    // Opens the history at history_path(), creating it when missing.
    static std::unique_ptr<History> open();
    // Opens it for reading only; nothing when there is none yet.
    static std::unique_ptr<History> open_existing();
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // A new record, made by program for action, by the user running this
    // process now; committed, and its number returned.
    std::int64_t begin(const std::string& program, const std::string& action);
    // The same with its first file, in one commit.
    std::int64_t begin_with_file(const std::string& program, const std::string& action,
                                 const FileChange& file, const std::vector<ValueChange>& changes);
    // Adds a file and its value changes to a record, and commits them to
    // the disk before it returns: the file may be replaced from then on.
    // The record's files named in now_applied are marked applied in the
    // same commit (see mark_applied).
    void add_file(std::int64_t record, const FileChange& file,
                  const std::vector<ValueChange>& changes,
                  const std::vector<std::string>& now_applied = {});
    // The record's file now holds its bytes after (or is gone, as deleted).
    void mark_applied(std::int64_t record, const std::string& name);

    // Every record, newest first.
    std::vector<RecordSummary> records() const;
    // One record; nothing when there is no record of that number.
    std::optional<RecordDetail> record(std::int64_t number) const;
    // The bytes stored under a digest. Throws HistoryError when none are.
    std::vector<std::byte> stored_bytes(const std::string& digest) const;
    // Each file that record number or a later one changed, as it was just
    // before the first of them: its name, before_digest and before_size
    // (the other members are not set). Empty when there is no such record.
    std::vector<RecordedFile> files_before(std::int64_t number) const;

    // Removes the records that limits no longer keep, and the bytes that
    // no record needs any more; returns how many records went.
    std::size_t prune(const PruneLimits& limits);

  private:
    struct Database;
    explicit History(std::unique_ptr<Database> database);
    std::unique_ptr<Database> database_;
};
