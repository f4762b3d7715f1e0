// The command line that both programs share. Without arguments they do their
// work; --help and --version are answered, embsetup also takes --list, and
// anything else is refused before any file is opened.
#pragma once

#include <array>
#include <optional>

// The tables that embsetup --list prints, one for each of its editors.
enum class ListTable { players, monsters, weapons, armours, classes, bar, options };
// Their names on the command line, in the order of the enum.
inline constexpr std::array<const char*, 7> list_table_names = {
    "players", "monsters", "weapons", "armours", "classes", "bar", "options"};

enum class ListFormat { tsv, json };
inline constexpr std::array<const char*, 2> list_format_names = {"tsv", "json"};

// embsetup --list TABLE [--format=FORMAT]
struct ListRequest {
    ListTable table;
    ListFormat format = ListFormat::tsv;
};

// What a program says about itself in its --help text.
struct ProgramInfo {
    const char* name;      // "embsetup"
    const char* purpose;   // what it does, in two lines
    const char* works_on;  // where it works: the files of the current directory
    bool lists = false;    // takes --list TABLE and --format=FORMAT
};

extern const ProgramInfo embsetup_info;
extern const ProgramInfo embupdat_info;

// What the command line asks the program to do.
struct CommandLine {
    // The program ends at once with this status.
    std::optional<int> exit_status;
    // The program prints this table and ends (embsetup --list).
    std::optional<ListRequest> list;
};

// Looks at the arguments before the program does anything else. No arguments:
// the result is empty, so the program goes on. --help or --version: the text
// goes to standard output, which is then closed, and the exit status is 0, or
// 1 when the text could not be written. --list TABLE, with --format=FORMAT or
// not, in a program that lists: the list request. Any other argument, or one
// of these without its value or with another than it takes: one line and a
// hint on standard error, and the exit status is 2.
CommandLine handle_command_line(int argc, const char* const* argv, const ProgramInfo& program);

// Closes standard output at the end of a run. When what was printed could not
// be written or the close fails (a full disk, a closed pipe), says so on
// standard error ("embupdat: write error: No space left on device") and
// returns 1, as GNU programs do; otherwise returns status.
int close_standard_output(const char* program, int status);
