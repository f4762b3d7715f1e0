// The whole-file record store: each data file moves between disk and its
// record in one read or one write of the record's size. A written file is
// flushed to the disk (fdatasync) before it is closed, so a save that
// reports success has reached the disk; a failed flush or close fails it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"

// What went wrong with one file: the name it was found under and the reason.
struct StoreError {
    std::string file;
    int error;           // an errno value; 0 with a short transfer or an ambiguous name
    std::string detail;  // the reason, or what failed, where the errno alone does not say

    // "users.dat: Permission denied", or with a detail
    // "users.dat: cannot read the directory to look for it: Permission denied"
    std::string message() const;
};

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
};

// Loads a file into its record, under the name look_up_game_file finds. A
// missing file is created under its lower-case name (O_CREAT|O_EXCL, never
// over an existing file) after fill_new_record has prepared the record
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
    absent,  // the file does not exist and the caller said that is expected
    failed,
};

struct SaveResult {
    SaveOutcome outcome;
    std::optional<StoreError> error;
};

// Writes the whole record over the file of that name (a load's name, not
// looked up again) from the first byte: never creates, never truncates. A
// missing file is a failure unless absent_is_expected.
SaveResult save_record(const GameFile& file, const std::string& name,
                       bool absent_is_expected = false);

// The first size bytes that a file holds now (fewer for a shorter file),
// read under the name its load found: for a save that must not write over
// what another program wrote meanwhile. Empty when it cannot be read.
std::optional<std::vector<std::byte>> read_file_now(const std::string& name, std::size_t size);

// Creates a missing file from its record under its lower-case name
// (O_CREAT|O_EXCL): for a file that the program itself deleted during the
// run and that must exist again. A create that fails takes its file away.
SaveResult create_record(const GameFile& file);
