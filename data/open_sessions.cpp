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

std::vector<OpenSession> other_open_sessions() {
    const int fd = open_directory();
    if (fd < 0) return {};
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
    close(fd);
    return sessions;
}
