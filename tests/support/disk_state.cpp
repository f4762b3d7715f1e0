/*
 * Walks a directory tree into a map from relative path to entry, and turns two such maps into text
 * that says what sets them apart. The map is the only thing the two halves share, and since it is
 * sorted by path, the report has the same order whatever order the file system lists entries in.
 */
#include "tests/support/disk_state.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/game_dir.h"

namespace fs = std::filesystem;

namespace {

// The history database and SQLite's companions of it are our tools' own
// files, not the game's: a run that changes the game files adds to them,
// so a record of what a run did to the game leaves them out. A test about
// the history looks at it through the history itself.
bool is_history_file(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string history = "embrith-history.sqlite";
    if (name == history) return true;
    for (const char* companion : {"-journal", "-wal", "-shm"})
        if (name == history + companion) return true;
    return false;
}

}  // namespace

DiskState snapshot(const fs::path& dir, Recorded recorded) {
    DiskState state;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Matched by file name alone, so such a file is skipped at any depth, not only at the top.
        if (is_history_file(entry.path())) continue;
        DiskEntry e{DiskEntry::Kind::other, fs::perms::unknown, {}, {}};
        // The link's own permissions, not its target's. Recorded::contents leaves them unknown, so
        // two such records agree on them.
        if (recorded == Recorded::everything) e.perms = entry.symlink_status().permissions();
        // This test must come first: is_directory and is_regular_file follow a link, so a link to
        // a file would otherwise be recorded as a file.
        if (entry.is_symlink()) {
            e.kind = DiskEntry::Kind::symlink;
            e.target = fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            e.kind = DiskEntry::Kind::directory;
        } else if (entry.is_regular_file()) {
            e.kind = DiskEntry::Kind::file;
            e.bytes = read_file(entry.path());
        }
        state[fs::relative(entry.path(), dir).string()] = e;
    }
    return state;
}

std::string differences(const DiskState& expected, const DiskState& actual) {
    std::string text;
    const auto describe = [](const DiskEntry& e) {
        // Indexed by the value of Kind, so the words must keep the order of its enumerators.
        static const char* kinds[] = {"file", "directory", "symlink", "other"};
        std::string perms;
        if (e.perms != fs::perms::unknown) {
            char octal[16];
            std::snprintf(octal, sizeof octal, " %03o", static_cast<unsigned>(e.perms));
            perms = octal;
        }
        return std::string(kinds[static_cast<int>(e.kind)]) + perms + ", " +
               std::to_string(e.bytes.size()) + " bytes" +
               (e.target.empty() ? "" : " -> " + e.target);
    };
    for (const auto& [name, e] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            text += name + ": missing, expected " + describe(e) + "\n";
            continue;
        }
        const DiskEntry& a = found->second;
        if (a == e) continue;
        text += name + ": " + describe(a) + ", expected " + describe(e);
        // Only the common length is searched. Where one content is the start of the other, as with
        // 97 bytes of 98, no offset is given and the two sizes in the line show the difference.
        for (std::size_t i = 0; i < std::min(a.bytes.size(), e.bytes.size()); ++i) {
            if (a.bytes[i] != e.bytes[i]) {
                text += "; first differing byte at offset " + std::to_string(i);
                break;
            }
        }
        text += "\n";
    }
    // The loop above went through the expected names only, so entries found just in the actual
    // record need this second pass.
    for (const auto& [name, a] : actual)
        if (!expected.contains(name)) text += name + ": unexpected " + describe(a) + "\n";
    return text;
}
