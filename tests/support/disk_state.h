// A record of everything in a directory, so a test can say exactly what a
// run may change on disk, and what sets two records apart.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/bytes.h"

// One entry of a directory as a test compares it.
struct DiskEntry {
    enum class Kind { file, directory, symlink, other };
    Kind kind = Kind::file;
    std::filesystem::perms perms = std::filesystem::perms::unknown;
    Bytes bytes;         // a file's content
    std::string target;  // a symlink's target
    bool operator==(const DiskEntry&) const = default;
};

// Every entry below the directory, by its relative path; symlinks are not
// followed. The history database and its companion files are left out.
using DiskState = std::map<std::string, DiskEntry>;

// What a snapshot keeps of each entry: its kind, content and permissions,
// or its kind and content only (the permissions left unknown).
enum class Recorded { everything, contents };

DiskState snapshot(const std::filesystem::path& dir, Recorded recorded = Recorded::everything);

// What differs, one line per entry: empty when the two are the same.
std::string differences(const DiskState& expected, const DiskState& actual);
