// The terminal going away under a real embsetup in tmux: a hangup, an
// interrupt or terminate signal or the end of input, in the main menu, in
// an editor and in the middle of a text entry. Each saves every edit the
// operator completed and nothing of a half-typed line, gives the terminal
// back, says so on standard error and ends within a deadline. A crash
// signal and SIGQUIT give the terminal back before the program dies by
// them. A stop gives it back too, and the continue takes it over again and
// shows the same screen as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/setup/sanitizer.h"
#include "tests/support/file_offsets.h"
#include "tests/support/real_run.h"

using namespace real_run;

namespace {

using ::testing::Contains;

// Where the operator is when the terminal goes away, reached by typing.
struct Step {
    std::string keys;
    std::string shown;  // a text that the screen shows once they are read
};

struct Place {
    const char* name;
    std::vector<Step> steps;
    // The completed edits, applied to the directory as it was before.
    std::function<void(DiskState&)> saved;
    // The save's line for them on standard error.
    std::string saved_report;
};

// Names in failure messages, not the structs' bytes.
void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

void armour_named_plate(DiskState& state) {
    put(state["armour.dat"].bytes, text_at(armour_at::name, "Plate"));
}

const std::vector<Place> places = {
    {"MainMenu",
     {{"A1Plate\r", "<1> Armour Name: Plate"}, {"R", menu_title}},
     armour_named_plate,
     "embsetup: armour.dat: saved (1 field changed; history 1)\n"},
    {"Editor",
     {{"G420\r", "<4> Fights Per Day: 20"}},
     [](DiskState& state) { put(state["config.dat"].bytes, i16_at(config_at::ftsday, 20)); },
     "embsetup: config.dat: saved (1 field changed; history 1)\n"},
    // "Half" is on the screen, not yet entered: it is dropped.
    {"TextEntry",
     {{"G1My SysOp\r1Half", "New name? Half"}},
     [](DiskState& state) {
         put(state["config.dat"].bytes, text_at(config_at::sysname, "My SysOp"));
     },
     "embsetup: config.dat: saved (1 field changed; history 1)\n"},
};

struct Ending {
    const char* name;
    std::function<void(const TmuxSession&)> bring_about;
    // embsetup's line on standard error: one of these.
    std::vector<std::string> reports;
    bool terminal_remains;  // the pane is still there to look at afterwards
};

const std::string hangup_report = "embsetup: hangup: all files saved\n";
const std::string closed_report = "embsetup: terminal closed, all files saved\n";

const std::vector<Ending> endings = {
    {"Hangup", [](const TmuxSession& t) { t.signal_program(SIGHUP); }, {hangup_report}, true},
    {"Terminate",
     [](const TmuxSession& t) { t.signal_program(SIGTERM); },
     {"embsetup: terminated: all files saved\n"},
     true},
    {"Interrupt",
     [](const TmuxSession& t) { t.signal_program(SIGINT); },
     {"embsetup: interrupted: all files saved\n"},
     true},
    // The session killed: the terminal is closed under the program, whose
    // reads then find the end of input.
    {"EndOfInput", [](const TmuxSession& t) { t.kill_session(); }, {closed_report}, false},
    // A dropped ssh connection: the login shell passes the hangup on to the
    // program while its terminal is closing. Whichever it meets first ends it.
    {"HangupAsTheTerminalCloses",
     [](const TmuxSession& t) {
         t.signal_program(SIGHUP);
         t.kill_session();
     },
     {hangup_report, closed_report},
     false},
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

// The program's screen is gone from the pane: the alternate screen was left
// and the rows before the program came back (blank here), above tmux's own
// line for the ended pane.
void expect_screen_given_back(const TmuxSession& tmux) {
    for (const std::string& row : tmux.rows())
        EXPECT_TRUE(row.empty() || row.starts_with("Pane is dead")) << tmux.dump();
}

void start_in_place(const TmuxSession& tmux, const Place& place) {
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump() << tmux.error_output();
    for (const Step& step : place.steps) {
        tmux.send_text(step.keys);
        ASSERT_TRUE(tmux.wait_for_text(step.shown)) << tmux.dump();
    }
}

class TerminalGoesAway : public ::testing::TestWithParam<std::tuple<Place, Ending>> {};

TEST_P(TerminalGoesAway, SavesWhatWasCompletedAndEnds) {
    const auto& [place, ending] = GetParam();
    GameDir dir;
    write_game(dir.path());
    DiskState expected = snapshot(dir.path());
    place.saved(expected);

    TmuxSession tmux(embsetup_command(false), {dir.path()});
    start_in_place(tmux, place);
    ending.bring_about(tmux);

    ASSERT_TRUE(tmux.wait_for_exit()) << "still running after the deadline";
    EXPECT_EQ(tmux.exit_status(), 0);
    std::vector<std::string> reports;
    for (const std::string& last : ending.reports) reports.push_back(place.saved_report + last);
    EXPECT_THAT(reports, Contains(tmux.error_output()));
    EXPECT_EQ(differences(expected, snapshot(dir.path())), "");
    if (ending.terminal_remains) {
        EXPECT_EQ(tmux.terminal_settings_after(), tmux.terminal_settings_before());
        expect_screen_given_back(tmux);
    }
}

INSTANTIATE_TEST_SUITE_P(Embsetup, TerminalGoesAway,
                         ::testing::Combine(::testing::ValuesIn(places),
                                            ::testing::ValuesIn(endings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

class CrashSignal : public ::testing::TestWithParam<int> {};

// A crash, or SIGQUIT (which asks for a core dump), saves nothing (memory
// may be corrupt) and leaves every file as it was, but the terminal is
// given back before the signal ends the program.
TEST_P(CrashSignal, GivesTheTerminalBackThenDiesByIt) {
    const int signal_number = GetParam();
    GameDir dir;
    write_game(dir.path());
    const DiskState before = snapshot(dir.path());
    if (built_with_address_sanitizer) {
        // The sanitizer would take the signal over and end the program its
        // own way; the tmux server started here passes this on to it.
        const char* options = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               ((options && *options ? std::string(options) + ":" : "") + "handle_segv=0").c_str(),
               1);
    }

    TmuxSession tmux(embsetup_command(false), {dir.path()});
    start_in_place(tmux, places[2]);
    tmux.signal_program(signal_number);

    ASSERT_TRUE(tmux.wait_for_exit()) << "still running after the deadline";
    EXPECT_EQ(tmux.exit_status(), 128 + signal_number);
    EXPECT_EQ(tmux.terminal_settings_after(), tmux.terminal_settings_before());
    expect_screen_given_back(tmux);
    // A core dump that the system writes into the directory ("core",
    // "core.PID") is none of the program's doing.
    DiskState after = snapshot(dir.path());
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("core"); });
    EXPECT_EQ(differences(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(Embsetup, CrashSignal, ::testing::Values(SIGSEGV, SIGQUIT),
                         [](const auto& info) {
                             return info.param == SIGSEGV ? "Segfault" : "Quit";
                         });

struct Stop {
    const char* name;
    int signal_number;
    // Run as a job-control shell runs a job: in a process group that a stop
    // signal stops. Otherwise the group is orphaned (tmux's wrapper shell
    // has no job control), and the kernel drops SIGTSTP.
    bool as_job;
};

void PrintTo(const Stop& stop, std::ostream* out) {
    *out << stop.name;
}

// The state letter of a process in /proc: 'T' while it is stopped.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

class StopAndContinue : public ::testing::TestWithParam<Stop> {};

// Stopped in the middle of a text entry (SIGTSTP, as a shell's kill -TSTP
// sends it, or SIGSTOP, which cannot be caught), while the shell puts its
// own terminal settings back, then continued: the program takes the
// terminal over again, shows the same screen with the cursor where it was,
// reads single keys again, and the entry goes on where it stood. A SIGTSTP
// that does not stop it (an orphaned process group) gives the terminal
// back for a moment only.
TEST_P(StopAndContinue, ShowsTheSameScreenAndGoesOn) {
    const Stop stop = GetParam();
    GameDir dir;
    write_game(dir.path());
    DiskState expected = snapshot(dir.path());
    // The first name's terminator stays behind the shorter second one.
    put(expected["config.dat"].bytes, text_at(config_at::sysname, "My SysOp"));
    put(expected["config.dat"].bytes, text_at(config_at::sysname, "Halfway"));

    std::vector<std::string> command = embsetup_command(false);
    if (stop.as_job) command.insert(command.begin(), test_tool("job_tool").string());
    TmuxSession tmux(command, {dir.path()});
    start_in_place(tmux, places[2]);
    const std::vector<std::string> rows = tmux.rows();
    const int cursor_x = tmux.cursor_x();
    const int cursor_y = tmux.cursor_y();
    const std::string raw_settings = tmux.terminal_settings_now();

    tmux.signal_program(stop.signal_number);
    if (stop.as_job) {
        const auto stopped = [&] { return process_state(tmux.program_pid()) == 'T'; };
        for (int tries = 0; tries < 500 && !stopped(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(stopped());
        if (stop.signal_number == SIGTSTP) {
            // Given back before the stop: the shell's settings and screen.
            EXPECT_EQ(tmux.terminal_settings_now(), tmux.terminal_settings_before());
            EXPECT_TRUE(tmux.wait_for_rows(std::vector<std::string>(rows.size()))) << tmux.dump();
        }
        tmux.set_terminal_settings({"sane"});
        tmux.signal_program(SIGCONT);
    }

    ASSERT_TRUE(tmux.wait_for_rows(rows)) << tmux.dump();
    EXPECT_EQ(tmux.cursor_x(), cursor_x);
    EXPECT_EQ(tmux.cursor_y(), cursor_y);
    EXPECT_EQ(tmux.terminal_settings_now(), raw_settings);
    // Raw keys again: "way" reaches the entry without an Enter, and G's
    // screen is left by a single R.
    tmux.send_text("way");
    ASSERT_TRUE(tmux.wait_for_text("New name? Halfway")) << tmux.dump();
    tmux.send_text("\rR");
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();
    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(), "embsetup: config.dat: saved (1 field changed; history 1)\n");
    EXPECT_EQ(differences(expected, snapshot(dir.path())), "");
    EXPECT_EQ(tmux.terminal_settings_after(), tmux.terminal_settings_before());
}

INSTANTIATE_TEST_SUITE_P(Embsetup, StopAndContinue,
                         ::testing::Values(Stop{"TerminalStop", SIGTSTP, true},
                                           Stop{"Stop", SIGSTOP, true},
                                           Stop{"TerminalStopNotObeyed", SIGTSTP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
