// embsetup as a real process in a real terminal (tmux) on a game directory
// of real files.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/disk_state.h"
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
        write_file(dir / file.name,
                   patterned(static_cast<std::size_t>(static_cast<long>(file.size) + size_change),
                             seed++));
    }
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
