#include "data/file_stamp.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "data/symlink_rule.h"

namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

nanoseconds as_duration(const timespec& time) {
    return seconds(time.tv_sec) + nanoseconds(time.tv_nsec);
}

// How far a file's times may lag behind a change made after the load: a
// file system takes them from a clock that moves a tick at a time, and
// one that keeps whole seconds (FAT two of them) rounds them down.
nanoseconds time_granularity(const struct stat& info) {
    using namespace std::chrono_literals;
    constexpr nanoseconds clock_tick = 50ms;
    const bool whole_seconds = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
    return whole_seconds ? clock_tick + 2s : clock_tick;
}

// Whether the setting asks for every file to be read again at its save,
// its status never trusted: for a file system whose times lag behind or
// run ahead of this machine's clock (a network share).
bool reread_by_setting() {
    const char* setting = std::getenv("EMBRITH_REREAD");
    return setting && std::strcmp(setting, "1") == 0;
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FileStamp stamp_of(const struct stat& info, const timespec& loaded_at) {
    const nanoseconds last_change = std::max(as_duration(info.st_mtim), as_duration(info.st_ctim));
    return {info.st_dev,
            info.st_ino,
            info.st_size,
            info.st_mtim,
            info.st_ctim,
            reread_by_setting() || last_change + time_granularity(info) >= as_duration(loaded_at)};
}

timespec time_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool still_as_stamped(const struct stat& info, const FileStamp& stamp) {
    return !stamp.racy && S_ISREG(info.st_mode) && info.st_dev == stamp.device &&
           info.st_ino == stamp.inode && info.st_size == stamp.size &&
           same_time(info.st_mtim, stamp.modified) && same_time(info.st_ctim, stamp.changed);
}

bool unchanged_since(const std::string& name, const FileStamp& stamp) {
    if (stamp.racy) return false;
    struct stat now {};
    if (lstat(name.c_str(), &now) != 0) return false;
    if (S_ISLNK(now.st_mode)) {
        const FollowCheck check = check_symlinks(name);
        if (check.refusal || !check.found || stat(name.c_str(), &now) != 0) return false;
    }
    return still_as_stamped(now, stamp);
}
