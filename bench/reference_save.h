// What the two reference programs share: the least that a program can do
// and still give a save the guarantees that embsetup and embupdat give it.
// The directory's flock(2) keeps our tools from saving at once; a file is
// read once, a symlink followed only where its owner may lead this process
// there; a save records the bytes before in an SQLite history that is on
// the disk before the file is replaced, then writes a new copy, flushes
// it, renames it over the old name and flushes the directory (or, where
// another process has the file open for writing, writes it in place), and
// marks the record applied.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

// An flock(2) on the current directory, held while the object lives.
class DirectoryFlock {
  public:
    explicit DirectoryFlock(int operation);  // LOCK_SH or LOCK_EX
    ~DirectoryFlock();
    DirectoryFlock(const DirectoryFlock&) = delete;
    DirectoryFlock& operator=(const DirectoryFlock&) = delete;

  private:
    int fd_;
};

// A game file as it was read: the name it stands for once a symlink is
// followed, what fstat saw and its bytes.
struct GameFileRead {
    std::string path;
    struct stat seen {};
    std::vector<unsigned char> bytes;
    // Another process has it open for writing, and would write to the old
    // file once it is replaced: a save writes it in place.
    bool written_elsewhere = false;
};

enum class ReadFor { load, save };

// Opens name, following a symlink only where the link is this process's
// user's or its target's owner's, and reads up to size bytes of it with
// one read; for a save, also whether another process has it open for
// writing (a read lease is refused then). False when it cannot be opened
// or read.
bool read_game_file(const char* name, std::size_t size, GameFileRead& file,
                    ReadFor purpose = ReadFor::load);

// Whether the file is still the one read: the same inode, size and
// modification time.
bool unchanged_since_read(const GameFileRead& file);

// The references' own history, beside the product's: synchronous=FULL and
// a rollback journal, as the product's history has it.
class ReferenceHistory {
  public:
    ReferenceHistory();
    ~ReferenceHistory();
    ReferenceHistory(const ReferenceHistory&) = delete;
    ReferenceHistory& operator=(const ReferenceHistory&) = delete;

    // Keeps the bytes before of a file, compressed, in one transaction on
    // the disk when it returns; the record's number, or -1 on failure.
    long long record(const std::string& name, std::span<const unsigned char> before);
    // The record's file holds its bytes after now.
    bool applied(long long record);

  private:
    sqlite3* db_ = nullptr;
};

// Replaces the file read whole with content: a new copy beside it with
// the file's owner, mode and extended attributes, flushed, renamed over
// it, the directory flushed; where another process writes it, the content
// written in place and flushed.
bool replace_game_file(const GameFileRead& file, std::span<const unsigned char> content);

// Saves content over the file read, recorded in the history first; true
// when the content is in place and on the disk.
bool save_with_history(ReferenceHistory& history, const GameFileRead& file,
                       std::span<const unsigned char> content);
