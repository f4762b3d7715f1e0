// The command line that both programs share. Without arguments they do their
// work in the current directory; -C DIR works in DIR instead; --help and
// --version are answered, embsetup also takes --list, --import, --history,
// --undo, --restore, --init, --check, --reset and --purge, embupdat -q and
// --wait, and anything else is refused before any file is opened.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

// A choice of an option and its name on the command line.
template <typename Enum>
struct Named {
    Enum value;
    const char* name;
};

// The name of a choice among names; "" for none.
template <typename Enum, std::size_t N>
constexpr const char* name_of(const std::array<Named<Enum>, N>& names, Enum value) {
    for (const Named<Enum>& named : names)
        if (named.value == value) return named.name;
    return "";
}

// The tables that embsetup --list prints and --import reads, one for each
// of its editors, and the world: all seven in one JSON document.
enum class ListTable { players, monsters, weapons, armours, classes, bar, options, world };
inline constexpr std::array<Named<ListTable>, 8> list_tables = {{
    {ListTable::players, "players"},
    {ListTable::monsters, "monsters"},
    {ListTable::weapons, "weapons"},
    {ListTable::armours, "armours"},
    {ListTable::classes, "classes"},
    {ListTable::bar, "bar"},
    {ListTable::options, "options"},
    {ListTable::world, "world"},
}};

enum class ListFormat { tsv, json };
inline constexpr std::array<Named<ListFormat>, 2> list_formats = {{
    {ListFormat::tsv, "tsv"},
    {ListFormat::json, "json"},
}};

// embsetup --list TABLE [--format=FORMAT]
struct ListRequest {
    ListTable table;
    ListFormat format = ListFormat::tsv;
};

// embsetup --import TABLE [--format=FORMAT] [--dry-run] [--allow-delete] [FILE]
struct ImportRequest {
    ListTable table;
    ListFormat format = ListFormat::tsv;
    bool dry_run = false;
    std::string file = "-";     // "-": standard input
    bool allow_delete = false;  // a row may empty a player's name, which deletes the player
};

// embsetup --history [N] [--format=FORMAT] [--prune]
struct HistoryRequest {
    std::optional<long long> record;  // the record to show; none: list them all
    ListFormat format = ListFormat::tsv;
    bool prune = false;  // prune the history now, instead of showing it
};

// embsetup --undo N [--dry-run] [--force]
struct UndoRequest {
    long long record;
    bool dry_run = false;
    bool force = false;  // take back values changed again since, too
};

// embsetup --restore N [--table TABLE] [--dry-run]
struct RestoreRequest {
    long long record;
    ListTable table = ListTable::world;  // world: every file
    bool dry_run = false;
};

// embupdat [-q] [--wait SECONDS]
struct UpdateRequest {
    bool quiet = false;  // no progress messages on standard output
    // How long to wait for the game directory's lock held by another of our
    // tools; none: the lock's own default.
    std::optional<std::chrono::seconds> wait;
};
// embsetup --check
struct CheckRequest {};

// What a program says about itself in its --help text.
// embsetup --init [--sample]: a new game, of empty records or the sample world.
struct InitRequest {
    bool sample;
};

// embsetup --reset [--dry-run] [--yes]: the reset of the player base.
struct ResetRequest {
    bool dry_run = false;
    bool yes = false;  // reset without asking on the terminal
};

// embsetup --purge DAYS [--dry-run]: deletes the players who last played
// more than DAYS days ago.
struct PurgeRequest {
    int days;
    bool dry_run = false;
};

struct ProgramInfo {
    const char* name;      // "embsetup"
    const char* purpose;   // what it does, in two lines
    const char* works_on;  // where it works: the files of the current directory
    bool lists = false;    // takes --list, --import, the history's options and theirs
    bool updates = false;  // takes --quiet and --wait (embupdat)
};

// What the command line asks the program to do.
struct CommandLine {
    // The program ends at once with this status.
    std::optional<int> exit_status;
    // The program prints this table and ends (embsetup --list).
    std::optional<ListRequest> list;
    // The program reads this table into the files and ends (embsetup --import).
    std::optional<ImportRequest> import;
    // The program shows or prunes the history and ends (embsetup --history).
    std::optional<HistoryRequest> history;
    // The program takes a record back and ends (embsetup --undo).
    std::optional<UndoRequest> undo;
    // The program puts the files back as they were before a record and ends
    // (embsetup --restore).
    std::optional<RestoreRequest> restore;
    // The program makes a new game and ends (embsetup --init).
    std::optional<InitRequest> init;
    // The program resets the player base and ends (embsetup --reset).
    std::optional<ResetRequest> reset;
    // The program deletes the players long gone and ends (embsetup --purge).
    std::optional<PurgeRequest> purge;
    // The program runs its update so (embupdat, whenever it goes on).
    std::optional<UpdateRequest> update;
    // The program checks the files, prints what it finds and ends
    // (embsetup --check).
    std::optional<CheckRequest> check;
};

// Looks at the arguments before the program does anything else. No arguments:
// the result is empty, so the program goes on. --help or --version: the text
// goes to standard output, which is then closed, and the exit status is 0, or
// 1 when the text could not be written. --list TABLE, --import TABLE,
// --history, --undo N, --restore N, --init, --check, --reset or --purge
// DAYS, with their options, in a program that lists: the request. In a
// program that updates, the update's request, with -q (--quiet) and --wait
// SECONDS as given. Any other argument, or
// one of these without its value or with another than it takes: one line and
// a hint on standard error, and the exit status is 2.
// -C DIR (--directory=DIR), given once or more, changes to each DIR in turn,
// each taken from the one before, as make and git do, before the result is
// returned; a DIR that cannot be entered is said on standard error, and the
// exit status is 2.
CommandLine handle_command_line(int argc, const char* const* argv, const ProgramInfo& program);

// Says message on standard error in the form of every message of the
// programs: "embsetup: MESSAGE".
void report(const char* program, const std::string& message);

// Closes standard output at the end of a run. When what was printed could not
// be written or the close fails (a full disk, a closed pipe), says so on
// standard error ("embupdat: write error: No space left on device") and
// returns 1, as GNU programs do; otherwise returns status.
int close_standard_output(const char* program, int status);
