// Faults at one system call of a real process, injected by strace: a kill
// (SIGKILL as the call is entered), a failing disk (EIO) or a full one
// (ENOSPC), for a table over every call that a program makes from a given
// call on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

inline constexpr char strace_program[] = "/usr/bin/strace";

// One call of a run: the system call's name and which of its calls in the
// run it is, counted from 1.
struct SystemCall {
    std::string name;
    int ordinal;
};

enum class CallFault { kill, io_error, no_space };

const char* name_of(CallFault fault);

// The calls that the program, run in directory, makes from its first call
// of first_call on, up to its end (exit_group aside).
std::vector<SystemCall> calls_from(const std::string& first_call,
                                   const std::filesystem::path& program,
                                   const std::vector<std::string>& args,
                                   const std::filesystem::path& directory);

// Runs the program in directory with the fault at that call. A run killed
// by the fault has the exit status 128 + 9.
ProcessResult run_with_fault(const std::filesystem::path& program,
                             const std::vector<std::string>& args,
                             const std::filesystem::path& directory, const SystemCall& call,
                             CallFault fault);
