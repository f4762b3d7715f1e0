// The locks the system shows in /proc/locks, as our tools look at them:
// who holds an flock on the game directory, which embsetup sessions mark it
// as open.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HeldLock {
    std::string kind;  // "FLOCK", "OFDLCK", "POSIX", "LEASE"...
    long pid = 0;      // the holder; -1 for an open file description lock
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    long long start = 0;  // the first byte of the range
};

// One line of /proc/locks, such as "1: FLOCK  ADVISORY  WRITE 4242
// fd:01:5678 0 EOF". Empty for a waiter's line ("1: -> FLOCK ..."), which
// holds nothing, and for a line it cannot read.
std::optional<HeldLock> parse_held_lock(std::string_view line);

// The locks held on the file that fd has open, of one kind, as /proc/locks
// lists them; none where it cannot be read.
std::vector<HeldLock> locks_held_on(int fd, std::string_view kind);
