// What a load saw of a file's status, so that a later look at the status
// alone can tell that the file is still the one loaded, with the same
// bytes, and need not be read again.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    // The file changed so shortly before the load that a change right
    // after it could carry the same times: only reading it again tells.
    bool racy = true;
};

// The stamp of a file whose status is info, looked at after loaded_at (a
// time of CLOCK_REALTIME taken before the file was opened). With
// EMBRITH_REREAD=1 in the environment every stamp is racy, so every file is
// read again at its save.
FileStamp stamp_of(const struct stat& info, const timespec& loaded_at);

// The system's time now, for stamp_of.
timespec time_now();

// Whether a file's status now, info, is surely the stamped one's, unchanged:
// the same device and inode, size, modification and status-change times
// (to the nanosecond), and a stamp not racy.
bool still_as_stamped(const struct stat& info, const FileStamp& stamp);

// Whether the file of that name is surely the one stamped, unchanged, by
// its status (still_as_stamped). A symlink is followed only as
// symlink_rule.h allows; one that is not is a change. False wherever the
// status cannot be had.
bool unchanged_since(const std::string& name, const FileStamp& stamp);
