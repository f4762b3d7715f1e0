/*
 * Words the first lock on the file that another process holds; a pid of 0 or below names no
 * process and is skipped.
 */
#include "data/lock_holder.h"

#include <unistd.h>

#include "data/proc_locks.h"
#include "data/process_details.h"
#include "text/printable.h"

std::string flock_holder(int fd) {
    for (const HeldLock& lock : locks_held_on(fd, "FLOCK")) {
        if (lock.pid <= 0 || lock.pid == getpid()) continue;
        const std::string name = process_name(lock.pid);
        return "process " + std::to_string(lock.pid) + (name.empty() ? "" : ", " + printable(name));
    }
    return {};
}
