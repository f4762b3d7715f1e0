// Faults at one system call of a real process, injected by strace: a kill
// (SIGKILL as the call is entered), a failing disk (EIO) or a full one
// (ENOSPC), for a table over every call that a program makes from a given
// call on.
#pragma once

#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/process.h"

inline constexpr char strace_program[] = "/usr/bin/strace";

// One call of a run: the system call's name, which of its calls in the
// run it is, counted from 1, and the file it works on: the name of its
// first path argument, or the name its descriptor argument was opened
// under (empty where it has neither, or a descriptor not opened by name).
struct SystemCall {
    std::string name;
    int ordinal;
    std::string file = {};
};

// The call works on the history database or one of SQLite's files beside
// it (its journal), not on a game file.
bool is_history_call(const SystemCall& call);

enum class CallFault { kill, io_error, no_space };

const char* name_of(CallFault fault);

// For a test's name on the screen.
inline void PrintTo(CallFault fault, std::ostream* out) {
    *out << name_of(fault);
}

// The line of a save's call that takes the game directory's exclusive lock.
inline constexpr char exclusive_lock_call[] = R"(flock\([0-9]+, LOCK_EX)";

// Whether a traced run reads each file again at its save whatever its
// status says (EMBRITH_REREAD=1), as a table's runs do: whether a file
// counts as unchanged since the load depends on how long the run took to
// reach its load, and a table's call numbers must name the same calls in
// every run. A test of the look at the status itself trusts it.
enum class FileStatus { reread, trusted };

// How a traced run is started in directory.
ProcessOptions traced_run_options(const std::filesystem::path& directory,
                                  FileStatus status = FileStatus::reread);

// The calls that the program, run in directory, makes on anything but /proc
// (its look at which processes have a file open), less those of a
// sanitizer's runtime, from the first call
// whose line in strace's output begins with a match of the regular
// expression first_call (exclusive_lock_call, or
// R"(openat\(AT_FDCWD, "config.dat")") on, up to its end (exit_group aside).
std::vector<SystemCall> calls_from(const std::string& first_call,
                                   const std::filesystem::path& program,
                                   const std::vector<std::string>& args,
                                   const std::filesystem::path& directory,
                                   FileStatus status = FileStatus::reread);

// Runs the program in directory with the fault at that call. A run killed
// by the fault has the exit status 128 + 9.
ProcessResult run_with_fault(const std::filesystem::path& program,
                             const std::vector<std::string>& args,
                             const std::filesystem::path& directory, const SystemCall& call,
                             CallFault fault);

// Whether the n-th call of the run has begun, where strace traces one
// system call of the run to trace (-o) and holds its n-th call back
// (delay_enter): strace writes each line's start as the call is entered,
// before the delay. Polls until then, or until the run is over.
bool wait_for_call(const std::filesystem::path& trace, int n,
                   const std::future<ProcessResult>& run);
