// embsetup as a real process in a real terminal (tmux) on a game directory
// of real files, and a record of everything in that directory, so a test
// can say exactly what a run may change on disk.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace real_run {

namespace fs = std::filesystem;

// The seven files of a game whose every byte differs from its neighbours,
// so that a stray write shows, each file grown or cut by size_change bytes.
inline void write_game(const fs::path& dir, long size_change = 0) {
    unsigned seed = 1;
    for (const DataFile& file : data_files) {
        write_file(
            dir / file.name,
            session::patterned(static_cast<std::size_t>(static_cast<long>(file.size) + size_change),
                               seed++));
    }
}

// One entry of a directory as a test compares it.
struct DiskEntry {
    enum class Kind { file, directory, symlink, other };
    Kind kind;
    fs::perms perms;
    Bytes bytes;         // a file's content
    std::string target;  // a symlink's target
    bool operator==(const DiskEntry&) const = default;
};

// Every entry below the directory, by its relative path; symlinks are not
// followed.
using DiskState = std::map<std::string, DiskEntry>;

inline DiskState snapshot(const fs::path& dir) {
    DiskState state;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        DiskEntry e{DiskEntry::Kind::other, entry.symlink_status().permissions(), {}, {}};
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

// What differs, one line per entry: empty when the two are the same.
inline std::string differences(const DiskState& expected, const DiskState& actual) {
    std::string text;
    const auto describe = [](const DiskEntry& e) {
        char perms[16];
        std::snprintf(perms, sizeof perms, "%03o", static_cast<unsigned>(e.perms));
        static const char* kinds[] = {"file", "directory", "symlink", "other"};
        return std::string(kinds[static_cast<int>(e.kind)]) + " " + perms + ", " +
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
        for (std::size_t i = 0; i < std::min(a.bytes.size(), e.bytes.size()); ++i) {
            if (a.bytes[i] != e.bytes[i]) {
                text += "; first differing byte at offset " + std::to_string(i);
                break;
            }
        }
        text += "\n";
    }
    for (const auto& [name, a] : actual)
        if (!expected.contains(name)) text += name + ": unexpected " + describe(a) + "\n";
    return text;
}

// The permissions a file that the program creates gets here.
inline fs::perms created_file_perms() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
}

// The command that runs embsetup, without root's rights when unprivileged.
inline std::vector<std::string> embsetup_command(bool unprivileged) {
    std::vector<std::string> command;
    if (unprivileged) command = unprivileged_command();
    command.push_back((unprivileged ? reachable_by_everyone(built_program("embsetup"))
                                    : built_program("embsetup"))
                          .string());
    return command;
}

inline constexpr char menu_title[] = "E M B S E T U P";
inline constexpr int menu_prompt_row = 14;

}  // namespace real_run
