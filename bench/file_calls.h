// How often a program opens, reads, writes and looks at the game's files,
// counted by strace.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FileCalls {
    int opens = 0;
    int reads = 0;  // of any flavour: pread, readv, ...; of the directory, its listings
    int writes = 0;
    int stats = 0;  // stat, lstat, fstat, newfstatat, statx
    long bytes_read = 0;
    long bytes_written = 0;
};

// The files whose calls count: each of names in directory, each new copy
// that a save makes beside one (".users.dat.<suffix>"), and with
// with_directory the directory itself.
struct CountedFiles {
    std::filesystem::path directory;
    std::vector<std::string> names;
    bool with_directory = false;
};

// The strace command that logs to log what count_calls counts, to be
// followed by the program and its arguments; empty when strace is not
// installed.
std::vector<std::string> strace_command(const std::filesystem::path& log);

// Counts the calls of an strace log (strace_command's) on the files;
// with count_after, only those after the first line for which it is true.
FileCalls count_calls(const std::filesystem::path& log, const CountedFiles& files,
                      const std::function<bool(const std::string& line)>& count_after = {});

// Whether a line of the log is a read of the terminal that returned the
// key.
bool reads_key_from_terminal(const std::string& line, char key);

// Runs program in directory under strace and counts its calls on the
// files. Empty when strace is not installed.
std::optional<FileCalls> count_file_calls(const std::filesystem::path& program,
                                          const CountedFiles& files);
