/*
 * Matches locks to an open file by device and inode, not by path: each line of /proc/locks is
 * parsed on its own, and one that does not parse is passed over.
 */
#include "data/proc_locks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

std::optional<HeldLock> parse_held_lock(std::string_view line) {
    std::istringstream fields{std::string(line)};
    std::string number, advisory, access, file;
    HeldLock lock;
    if (!(fields >> number >> lock.kind) || lock.kind == "->") return std::nullopt;
    // The range's end, a number or EOF, stays unread.
    if (!(fields >> advisory >> access >> lock.pid >> file >> lock.start)) return std::nullopt;
    // The file is major:minor:inode, the device's numbers in hex.
    std::istringstream device(file);
    // fd:01:5678 gives major 253, minor 1 and inode 5678; eof() holds only if the inode's digits
    // end the text, so trailing characters reject the line.
    char colon = 0, second_colon = 0;
    if (!(device >> std::hex >> lock.major >> colon >> lock.minor >> second_colon >> std::dec >>
          lock.inode) ||
        colon != ':' || second_colon != ':' || !device.eof())
        return std::nullopt;
    return lock;
}

std::vector<HeldLock> locks_held_on(int fd, std::string_view kind) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return {};
    std::vector<HeldLock> held;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        const std::optional<HeldLock> lock = parse_held_lock(line);
        if (lock && lock->kind == kind && lock->major == major(info.st_dev) &&
            lock->minor == minor(info.st_dev) && lock->inode == info.st_ino)
            held.push_back(*lock);
    }
    return held;
}
