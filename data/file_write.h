// Writing a whole file so that a crash, a kill or a power cut at any moment
// leaves it either as it was or as it is meant to be.
//
// The new content goes to a new file in the same directory (exclusive
// create), which gets the old file's mode and owner, is flushed to the disk
// and renamed over the old name; the directory is then flushed. Where a
// rename would change what others see (a file with more than one hard link,
// one whose owner or group this process cannot give a new file, a
// directory this process cannot write or whose sticky bit keeps the file
// from being replaced, one that another process has open (file_in_use.h:
// the caller looks), one whose extended attributes or ACLs a new file could not be given), or
// could not be made sure of (a directory this process cannot read, so
// cannot flush), the file is written in place instead and flushed, and the
// old bytes are put back when that fails. With the setting
// EMBRITH_WRITE_IN_PLACE=1 in the environment every file is written in
// place: for a game that keeps its files open under another account, whose
// processes cannot be seen.
// Only a regular file is written: anything else is left as it is.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

enum class WriteOutcome {
    written,      // the new content is in place and on the disk
    not_written,  // the file is as it was
    unconfirmed,  // the new content is in place, but its flush to the disk failed
    damaged,      // an in-place write failed and the old bytes could not be put back
};

struct WriteResult {
    WriteOutcome outcome;
    int error = 0;          // the errno of the failure
    const char* what = "";  // the step that failed, where the errno alone does not say it
    bool in_place = false;
    // Why it was written in place, where a save's line says so: "process
    // 4242 (embrith) has it open"; empty otherwise.
    std::string in_place_reason = {};
};

// The bytes of an open file from offset on to its end, size, which a
// write keeps after its content as they are; none where offset is not
// below size. fd must be open for reading.
struct KeptTail {
    int fd = -1;
    off_t offset = 0;
    off_t size = 0;

    bool empty() const { return offset >= size; }
};

// How a write in place gets the file open for writing (not truncated):
// a descriptor that the caller closes, or -1 with errno.
using OpenForWriting = std::function<int()>;

// Writes content, followed by tail where there is one, over the file that
// fd (open for reading) has open under name, which this process may write;
// open_for_writing is called only for a write in place; current is
// what the file holds now before the tail, and the tail starts where
// content ends (content is as long as current where there is one); where
// there is none, the file ends with content. A new copy gets the tail's
// bytes at their offsets and its holes as holes; a write in place leaves
// them where they are. A symlink (one that the open was allowed to
// follow, symlink_rule.h) is followed: its target is replaced in the
// target's directory, and not at all if another file has taken the
// target's name since the open. fd stays open; the caller closes it.
// in_place_reason, where it is given, has the file written in place, and
// is the result's: "process 4242 (embrith) has it open".
WriteResult write_whole_file(int fd, const OpenForWriting& open_for_writing,
                             const std::string& name, std::span<const std::byte> content,
                             std::span<const std::byte> current, const KeptTail& tail = {},
                             std::string in_place_reason = {});

// Creates name with content, never over an existing file (EEXIST): the
// content is written to a new file, flushed, then linked into place, and the
// directory flushed; a name never appears with less than all of it.
WriteResult create_whole_file(const std::string& name, std::span<const std::byte> content);
