// Runs a program of the build as a real process and collects what it did.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
    int exit_status;  // the status it exited with; 128 + n when killed by signal n
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path directory;  // where it runs; the current one when empty
    std::string input;                // its standard input
    bool unprivileged = false;        // without root's rights: see unprivileged_command
    // A guard for a run that might never end (a FIFO that blocks it): past
    // this it is killed (SIGKILL, so its status is 128 + 9). None when zero.
    std::chrono::milliseconds time_limit{0};
    // Variables set in its environment, over the test's own.
    std::vector<std::pair<std::string, std::string>> environment{};
    // Started in a session of its own, so that it has no controlling
    // terminal even where the tests run in one.
    bool without_terminal = false;
};

// A program that the build puts at the top of the build folder.
std::filesystem::path built_program(const std::string& name);
// A test tool program built beside the tests.
std::filesystem::path test_tool(const std::string& name);

ProcessResult run_process(const std::filesystem::path& program,
                          const std::vector<std::string>& args, const ProcessOptions& options = {});

// The words that run a program without root's rights, before its own: as
// uid/gid 65534 through setpriv when the tests run as root; none when they
// run as an ordinary user, whom permissions stop already.
std::vector<std::string> unprivileged_command();

// The program as a run without root's rights can start it: itself for an
// ordinary user; for root, a copy in a folder that every user may enter,
// since the build may lie where uid 65534 cannot reach (a home of mode
// 0700). run_process takes the copy itself.
std::filesystem::path reachable_by_everyone(const std::filesystem::path& program);

// Whether a program run unprivileged is really stopped by permissions here
// (it cannot read a file of mode 000); a test of a permission case asserts
// this rather than passing where permissions stop nothing.
bool can_run_unprivileged();
