#include "data/file_in_use.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "data/process_details.h"
#include "text/printable.h"

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The entry's name as a process id; 0 where it is none.
long pid_named(const char* name) {
    char* end = nullptr;
    const long pid = std::strtol(name, &end, 10);
    return *name != '\0' && *end == '\0' ? pid : 0;
}

// Whether a descriptor of the process (its /proc/PID/fd, open as fds) is
// the file: each entry is followed to what it has open.
bool has_open(int fds, const struct stat& file) {
    Directory entries(fdopendir(fds));
    if (!entries) {
        close(fds);
        return false;
    }
    while (const dirent* entry = readdir(entries.get())) {
        struct stat open {};
        if (fstatat(dirfd(entries.get()), entry->d_name, &open, 0) == 0 &&
            open.st_dev == file.st_dev && open.st_ino == file.st_ino)
            return true;
    }
    return false;
}

}  // namespace

std::string open_for_writing_elsewhere(int fd, const struct stat& file) {
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        fcntl(fd, F_SETLEASE, F_UNLCK);
        return {};
    }
    if (errno != EAGAIN) return open_elsewhere(file);
    std::string named = open_elsewhere(file);
    return named.empty() ? "another process has it open for writing" : named;
}

std::string open_elsewhere(const struct stat& file) {
    const Directory processes(opendir("/proc"));
    if (!processes) return {};
    const long self = getpid();
    while (const dirent* entry = readdir(processes.get())) {
        const long pid = pid_named(entry->d_name);
        if (pid <= 0 || pid == self) continue;
        // Another user's descriptors are not shown (EACCES), but to root.
        const std::string fds = std::string("/proc/") + entry->d_name + "/fd";
        const int opened = open(fds.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (opened < 0 || !has_open(opened, file)) continue;
        const std::string name = process_name(pid);
        return "process " + std::to_string(pid) +
               (name.empty() ? "" : " (" + printable(name) + ")") + " has it open";
    }
    return {};
}
