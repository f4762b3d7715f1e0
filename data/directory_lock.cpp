/*
 * Takes an flock on the current directory by repeating a non-blocking request until it succeeds or
 * the deadline passes; the open descriptor then carries the lock until the destructor.
 */
#include "data/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "data/lock_holder.h"

std::string directory_locked_reason(const std::string& holder) {
    std::string reason = "another embsetup or embupdat is using the game directory";
    if (!holder.empty()) reason += " (the lock is held by " + holder + ")";
    return reason + "; gave up waiting";
}

DirectoryLock::DirectoryLock(LockMode mode, std::chrono::milliseconds wait,
                             const std::function<void(const std::string& holder)>& on_waiting) {
    fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // flock has no timeout of its own, so LOCK_NB makes each try return at once and the loop keeps
    // the deadline.
    const int operation = (mode == LockMode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    constexpr std::chrono::milliseconds poll{50};
    bool waiting = false;
    while (flock(fd_, operation) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks (some network ones) locks nothing.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            // Read before close, which may change errno.
            timed_out_ = errno == EWOULDBLOCK;
            close(fd_);
            fd_ = -1;
            return;
        }
        // True only on the first refused try. A wait of 0 gives up above, so holder_ stays empty
        // and on_waiting is not called.
        if (!std::exchange(waiting, true)) {
            holder_ = flock_holder(fd_);
            if (on_waiting) on_waiting(holder_);
        }
        std::this_thread::sleep_for(poll);
    }
}

DirectoryLock::~DirectoryLock() {
    // Closing the descriptor drops the lock; fd_ is -1 after a failed open or a give-up.
    if (fd_ >= 0) close(fd_);
}
