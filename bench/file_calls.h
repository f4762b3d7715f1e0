// How often a program reads and writes one file, counted by strace.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct FileCalls {
    int reads = 0;
    int writes = 0;
    long bytes_read = 0;
    long bytes_written = 0;
};

// Runs program in directory under strace and counts every read and write
// call (of any flavour: pread, readv, ...) on the file named file_name.
// Empty when strace is not installed.
std::optional<FileCalls> count_file_calls(const std::filesystem::path& program,
                                          const std::filesystem::path& directory,
                                          const std::string& file_name);
