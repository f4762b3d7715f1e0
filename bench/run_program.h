// Runs a program to its end, detached from any terminal.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// How a program's run ended: its exit status, 128 + n when signal n ended
// it, and the most memory it held at once (its peak resident set).
struct ProgramEnd {
    int status;
    long peak_kilobytes;
};

// Runs argv[0] with its arguments in directory, standard input from input,
// standard output and error on /dev/null, and waits for it.
ProgramEnd run_program_to_end(const std::vector<std::string>& argv,
                              const std::filesystem::path& directory,
                              const std::filesystem::path& input = "/dev/null");

// The exit status of such a run with standard input on /dev/null.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& directory);

// The full name of a program found on PATH; empty when there is none.
std::filesystem::path find_on_path(const std::string& name);
