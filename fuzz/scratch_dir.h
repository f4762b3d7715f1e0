// A fresh directory for one fuzz run, in memory where the system has a
// tmpfs (/dev/shm), made the current directory while the run lasts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class ScratchDir {
  public:
    ScratchDir();
    // Goes back to the directory it left and removes itself with its files.
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The bytes of a file in the current directory; false when it does not exist.
bool read_whole_file(const char* name, std::string& bytes);
void write_whole_file(const char* name, std::string_view bytes);
