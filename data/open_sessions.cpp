#include "data/open_sessions.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "data/proc_locks.h"
#include "data/process_details.h"
#include "text/printable.h"

namespace {

int open_directory() {
    return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string clock_time(std::time_t time) {
    std::tm local{};
    char text[16];
    if (!localtime_r(&time, &local) || std::strftime(text, sizeof text, "%H:%M", &local) == 0)
        return {};
    return text;
}

// Whether another open file description may hold a lock on the directory
// that fd has open; a lock of fd's own description does not count. The
// system answers from the directory's own locks at once, where a read of
// /proc/locks halts every lock change of the system and waits for all its
// processors first: milliseconds on a busy machine. Where it cannot
// answer, there may be one.
bool another_lock_may_be_on(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;  // to the end of any range
    return fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// The embsetup processes other than this one whose marks /proc/locks shows
// on the directory that fd has open.
std::vector<OpenSession> marked_sessions(int fd) {
    std::vector<OpenSession> sessions;
    for (const HeldLock& lock : locks_held_on(fd, "OFDLCK")) {
        const long pid = static_cast<long>(lock.start);
        if (pid <= 0 || pid == getpid() || process_name(pid) != "embsetup") continue;
        // /proc/locks has been seen to show one session's mark twice; a
        // process is one session.
        if (std::ranges::any_of(sessions, [pid](const OpenSession& s) { return s.pid == pid; }))
            continue;
        const std::string user = process_user(pid);
        const std::optional<std::time_t> started = process_start_time(pid);
        if (user.empty() || !started) continue;  // gone meanwhile
        sessions.push_back({pid, printable(user), clock_time(*started)});
    }
    return sessions;
}

}  // namespace

OpenSessionMark::OpenSessionMark() : fd_(open_directory()) {
    if (fd_ < 0) return;
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = getpid();
    mark.l_len = 1;
    // A file system without such locks marks nothing.
    if (fcntl(fd_, F_OFD_SETLK, &mark) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

OpenSessionMark::~OpenSessionMark() {
    if (fd_ >= 0) close(fd_);
}

std::vector<OpenSession> OpenSessionMark::other_sessions() const {
    // Without a mark of its own, a descriptor of the directory to ask on.
    const int fd = fd_ >= 0 ? fd_ : open_directory();
    if (fd < 0) return {};
    std::vector<OpenSession> sessions;
    if (another_lock_may_be_on(fd)) sessions = marked_sessions(fd);
    if (fd != fd_) close(fd);
    return sessions;
}
