// Runs a program of the build as a real process and collects what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProcessResult {
    int exit_status;  // the status it exited with; 128 + n when killed by signal n
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path directory;  // where it runs; the current one when empty
    std::string input;                // its standard input
    bool as_nobody = false;           // run as uid/gid 65534 through setpriv
};

// A program that the build puts at the top of the build folder.
std::filesystem::path built_program(const std::string& name);
// A test tool program built beside the tests.
std::filesystem::path test_tool(const std::string& name);

ProcessResult run_process(const std::filesystem::path& program,
                          const std::vector<std::string>& args, const ProcessOptions& options = {});

// Whether run_process with as_nobody really drops privileges here; a test
// of a permission case asserts this rather than passing as root.
bool can_run_as_nobody();
