// A fresh directory of its own for a test, a benchmark run or a fuzz input,
// removed again with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

class ScratchDirectory {
  public:
    // Where the directory is made: under the system's temporary folder, or
    // in memory where the system has a tmpfs at /dev/shm that may be written
    // (the temporary folder where it has none).
    enum class Place { temporary_folder, memory };

    // Named prefix followed by six random characters; throws
    // std::system_error when it cannot be made.
    explicit ScratchDirectory(const std::string& prefix, Place place = Place::temporary_folder);
    // Goes back to the directory that enter left, then removes the
    // directory whole.
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Makes the directory the current one until the object goes.
    void enter();

  private:
    std::filesystem::path path_;
    std::filesystem::path left_;  // the current directory before enter; empty: not entered
};
