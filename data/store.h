// The record store: each data file's record moves between disk and memory
// whole; bytes of a longer file past the record stay on the disk. A save
// replaces a file whole (file_write.h), so that after a crash each file is
// either as it was or as saved, and it reports success only once the file
// is on the disk. A symlink is followed only as symlink_rule.h allows; a
// file whose link is not followed fails to load, read or save, with the
// reason, and nothing of it is changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/file_stamp.h"
#include "data/records.h"

// What went wrong with one file: the name it was found under and the reason.
struct StoreError {
    std::string file;
    int error;           // an errno value; 0 with an ambiguous name or a lock not had
    std::string detail;  // the reason, or what failed, where the errno alone does not say

    // "users.dat: Permission denied", or with a detail
    // "users.dat: cannot read the directory to look for it: Permission denied"
    std::string message() const;
};

// Only a regular file is a data file. Any other kind of entry (a FIFO, a
// socket, a directory, a device), as the name stands for it once symlinks
// are followed, is refused: it is neither read nor written, as a file that
// could not be opened, and "users.dat: not a regular file (a FIFO)" says why.
inline constexpr const char* not_regular_reason = "not a regular file";

// The refusal of the file of that name, where it exists and is not a
// regular file; nothing otherwise (a missing file or one that cannot be
// looked at: its open tells why). Loads and saves check it themselves; a
// program that takes the directory's lock before it opens a file checks it
// first, so that it does not wait for the lock only to refuse the file.
std::optional<StoreError> irregular_file_error(const std::string& name);

enum class LoadOutcome {
    loaded,   // read from the file (a short file leaves the rest of the record as it was)
    created,  // the file was missing and has been created from the record
    failed,   // the file could be neither read nor created; see the error
};

struct LoadResult {
    LoadOutcome outcome;
    std::optional<StoreError> error;
    // The name the file was read or created under (USERS.DAT from DOS, say):
    // the one to save it to.
    std::string name;
    // How many bytes of the record the file held (the record's size for a
    // file created, fewer for a short file).
    std::size_t length = 0;
    // The file's size when it was opened (more than length for a long
    // file), or as it was created.
    std::uintmax_t file_size = 0;
    // The status of the file read, as it was before the read: for a later
    // look that tells whether it changed since (none for a file created).
    std::optional<FileStamp> stamp = std::nullopt;
};

// Loads a file into its record, under the name look_up_game_file finds,
// reading until the record is full or the file ends. A missing file is
// created whole under its lower-case name (create_record: never over an
// existing file, never empty) after fill_new_record has prepared the record
// (config.dat's defaults); where the directory cannot be listed, so that
// another case of the name may be there unseen, nothing is created and the
// load fails. A file that opens only for reading where the first open asks
// for writing as well is read read-only. The record keeps its content
// wherever nothing could be read.
LoadResult load_record(const GameFile& file, const std::function<void()>& fill_new_record = {});

// Reads a file into its record as load_record does, but only ever opens it
// read-only and never creates it: for a run that shows the files and must
// leave the directory as it found it. A missing file fails (ENOENT).
LoadResult read_record(const GameFile& file);

enum class SaveOutcome {
    saved,
    unchanged,    // the file already held what the save would write: not written
    absent,       // the file does not exist and the caller said that is expected
    failed,       // the file is as it was
    unconfirmed,  // the new content is in place, but may not have reached the disk
    damaged,      // written in place, failed, and the old bytes could not be put back
};

struct SaveResult {
    SaveOutcome outcome;
    std::optional<StoreError> error;
    // Why the file was written in place rather than replaced, where a
    // save's line says so (WriteResult's).
    std::string in_place_reason = {};
};

// The first bytes of a file that a save reads and hands to compose, and
// that what compose returns replaces: a data file's record, or the whole
// of a file of any length (whole_file). A file's bytes past them are never
// held in memory: they are copied as they are after a new head of the
// same size, holes kept (a sparse file stays sparse), and dropped after a
// shorter one, so that the file ends with it.
inline constexpr std::size_t whole_file = SIZE_MAX;

// What a save writes in place of the head, given the head the file holds now.
using ComposeContent = std::function<std::vector<std::byte>(std::span<const std::byte> head)>;

// The head of a file as a load read it, and the file's status then: a
// save that opens the file and finds that status takes the head from
// here rather than reading it again.
struct KnownHead {
    FileStamp stamp;
    std::span<const std::byte> bytes;
    // The load read the file right before the save, and nothing between
    // them waits for anyone: its head stands for a file of that status even
    // where the stamp is racy, as a read now would be no nearer the write.
    bool read_right_before = false;
};

// Saves the file of that name (a load's name, not looked up again): reads
// its head as it is now, hands that to compose, and writes the result in
// its place (file_write.h: a new copy renamed over it, or in place) unless
// the file already holds exactly that. The file is opened once, to be
// read; it is saved only where this process may open it with the save's
// open mode, and opened so only to be written in place. It is never
// created: a missing file is a failure unless absent_is_expected. A file that cannot be read again
// is not written. Throws std::logic_error where compose returns more than head_size bytes for a
// file that goes on past them.
SaveResult save_file(const std::string& name, OpenMode mode, std::size_t head_size,
                     const ComposeContent& compose, bool absent_is_expected = false,
                     const std::optional<KnownHead>& known = std::nullopt);

// Saves the whole record over the file's first bytes; bytes of a longer file
// past the record are kept.
SaveResult save_record(const GameFile& file, const std::string& name,
                       bool absent_is_expected = false);

// The head of a file (the whole of one of any length, a message file or
// news.dat, by default), as the history keeps it; or the errno why it could not be read (ENOENT:
// there is no such file), or the refusal of a file that is not a regular one.
struct FileBytes {
    std::optional<std::vector<std::byte>> bytes;
    int error = 0;
    std::string refusal;  // "not a regular file (a FIFO)"; error is then 0

    // Why it could not be read: the refusal or the system's reason.
    std::string reason() const;
};
FileBytes read_file_bytes(const std::string& name, std::size_t head_size = whole_file);

// Creates a missing file from its record under its lower-case name, never
// over an existing one: for a file that the program itself deleted during
// the run and that must exist again. A create that fails leaves no file.
SaveResult create_record(const GameFile& file);
