// embsetup: the setup and editor program of the game, on the terminal, in
// the game directory that it is started in (or that -C names).
#include <csignal>
#include <exception>
#include <optional>
#include <string>

#include "command_line/command_line.h"
#include "commands/check.h"
#include "commands/history.h"
#include "commands/import.h"
#include "commands/init.h"
#include "commands/list.h"
#include "commands/purge.h"
#include "commands/reset.h"
#include "commands/restore.h"
#include "commands/undo.h"
#include "console/terminal_console.h"
#include "data/open_sessions.h"
#include "setup/program.h"

namespace {

// What --help says of the program.
const ProgramInfo embsetup_info{
    "embsetup",
    "Edit the players, monsters, weapons, armours, classes, bar conversation and\n"
    "settings of the Embrith game in full-screen editors, or reset its player base.\n",
    "It works on the seven data files in the current directory (or in DIR with\n"
    "-C DIR), creating any that is missing, and writes every change back when you\n"
    "quit.\n"
    "With --list it only reads those files: it prints one table of them to standard\n"
    "output and ends, creating and writing nothing. With --import it reads a table\n"
    "in the form --list prints and writes the values that differ into the files.\n"
    "Every change is recorded first in the history of the game directory, which\n"
    "--history shows, --undo takes back and --restore goes back to. --init makes a\n"
    "new game. With --check it reads the files and prints what in them the game\n"
    "cannot take; --reset resets the player base and --purge deletes the players\n"
    "who have not played for DAYS days.\n",
    true};

}  // namespace

int main(int argc, char** argv) {
    // A write past the file size limit fails as any write does, and the
    // save keeps the old file, rather than killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command_line = handle_command_line(argc, argv, embsetup_info);
    if (command_line.exit_status) return *command_line.exit_status;
    // A listing only reads the files and prints; it needs no terminal.
    if (command_line.list)
        return close_standard_output("embsetup", print_listing(*command_line.list));
    // Nor does an import, which writes through the quit's save.
    if (command_line.import)
        return close_standard_output("embsetup", run_import(*command_line.import));
    // The history's commands neither.
    if (command_line.history)
        return close_standard_output("embsetup", run_history(*command_line.history));
    if (command_line.undo) return close_standard_output("embsetup", run_undo(*command_line.undo));
    if (command_line.restore)
        return close_standard_output("embsetup", run_restore(*command_line.restore));
    if (command_line.init) return close_standard_output("embsetup", run_init(*command_line.init));
    // Nor does the check, which only reads the files.
    if (command_line.check) return close_standard_output("embsetup", run_check());
    if (command_line.reset)
        return close_standard_output("embsetup", run_reset(*command_line.reset));
    if (command_line.purge)
        return close_standard_output("embsetup", run_purge(*command_line.purge));
    // Asked before any file is opened: without a terminal nothing is loaded,
    // created or saved.
    if (const std::optional<std::string> problem = terminal_problem()) {
        report("embsetup", *problem);
        return 2;
    }

    RunReport run;
    std::optional<std::string> description_note;
    try {
        // The console closes before the report, so its lines land on the
        // terminal as it was, below the last screen.
        TerminalConsole console;
        description_note = console.description_note();
        // Marked before the others are looked for: of two sessions that
        // start at once, the later to look sees the other.
        const OpenSessionMark open_session;
        Records records;
        run = run_embsetup(console, records, open_session.other_sessions());
    } catch (const std::exception& error) {
        report("embsetup", error.what());
        return 2;
    }
    if (description_note) report("embsetup", *description_note);
    for (const std::string& message : run.messages) report("embsetup", message);
    return run.exit_status;
}
