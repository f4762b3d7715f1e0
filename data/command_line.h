// The command line that both programs share. They take no arguments; only
// --help and --version are answered, and anything else is refused before
// any file is opened.
#pragma once

#include <optional>

// What a program says about itself in its --help text.
struct ProgramInfo {
    const char* name;      // "embsetup"
    const char* purpose;   // what it does, in two lines
    const char* works_on;  // where it works: the files of the current directory
};

extern const ProgramInfo embsetup_info;
extern const ProgramInfo embupdat_info;

// Looks at the arguments before the program does anything else. No arguments:
// nothing happens and the result is empty, so the program goes on. --help or
// --version: the text goes to standard output, which is then closed, and the
// result is 0, or 1 when the text could not be written. Any other argument:
// one line and a hint on standard error, and the result is 2.
std::optional<int> handle_command_line(int argc, const char* const* argv,
                                       const ProgramInfo& program);

// Closes standard output at the end of a run. When what was printed could not
// be written or the close fails (a full disk, a closed pipe), says so on
// standard error ("embupdat: write error: No space left on device") and
// returns 1, as GNU programs do; otherwise returns status.
int close_standard_output(const char* program, int status);
