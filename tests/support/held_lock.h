// The game directory's lock held by the test itself, as another embsetup or
// embupdat holds it, for as long as the object lives.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

class HeldDirectoryLock {
  public:
    explicit HeldDirectoryLock(const std::filesystem::path& directory)
        : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot lock " + directory.string());
    }
    ~HeldDirectoryLock() { close(fd_); }
    HeldDirectoryLock(const HeldDirectoryLock&) = delete;
    HeldDirectoryLock& operator=(const HeldDirectoryLock&) = delete;

  private:
    int fd_;
};
