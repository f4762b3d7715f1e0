#include "data/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/process_name.h"

std::string flock_holder(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return {};
    // "1: FLOCK  ADVISORY  WRITE 4242 fd:01:5678 0 EOF": the device (major
    // and minor in hex) and inode of the locked file. A waiter's line has
    // "->" after the number.
    char device[48];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, file;
        long pid = 0;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> advisory >> access >> pid >> file) || file != device) continue;
        if (pid <= 0 || pid == getpid()) continue;
        const std::string name = process_name(pid);
        return "process " + std::to_string(pid) + (name.empty() ? "" : ", " + name);
    }
    return {};
}
