// embsetup as a real process in a terminal emulator: the files it creates
// and writes, and what a hangup or a terminate signal leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

using namespace session;

namespace {

constexpr int menu_prompt_row = 14;

// embsetup started in dir, its main menu on the screen.
struct Embsetup {
    TmuxSession pane;
    explicit Embsetup(const GameDir& dir)
        : pane({built_program("embsetup").string()}, TmuxOptions{dir.path()}) {
        EXPECT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();
    }
};

// Every game file with bytes of its own.
void write_fixtures(const GameDir& dir) {
    unsigned seed = 1;
    for (const DataFile& file : data_files)
        write_file(dir / file.name, patterned(file.size, seed++));
}

TEST(EmbsetupTerminal, EmptyDirectoryGetsTheSevenFilesBeforeTheMenu) {
    GameDir dir;
    Embsetup embsetup(dir);
    const TmuxSession& pane = embsetup.pane;
    EXPECT_EQ(pane.row(1), "E M B S E T U P");
    for (const DataFile& file : data_files) {
        ASSERT_TRUE(file_exists(dir / file.name)) << file.name;
        EXPECT_EQ(read_file(dir / file.name).size(), file.size) << file.name;
    }
    EXPECT_EQ(read_file(dir / "config.dat"), new_config_image());

    pane.send_text("Q");
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(pane.error_output(), "embsetup: " + created_files_line(dir) + "\n");
    EXPECT_EQ(read_file(dir / "config.dat"), new_config_image());
    EXPECT_EQ(read_file(dir / "users.dat"), Bytes(users_size, 0));
    EXPECT_EQ(pane.terminal_settings_after(), pane.terminal_settings_before());
}

// G, 4, 20, Enter, R, Q: bytes 0 and 1 of config.dat change, nothing else.
TEST(EmbsetupTerminal, ShortSessionChangesOnlyFightsPerDay) {
    GameDir dir;
    write_fixtures(dir);
    Embsetup embsetup(dir);
    const TmuxSession& pane = embsetup.pane;

    pane.send_text("G");
    ASSERT_TRUE(pane.wait_for_row(1, "General Options Editor")) << pane.dump();
    pane.send_text("4");
    ASSERT_TRUE(pane.wait_for_row(12, "New fights?")) << pane.dump();
    pane.send_text("20");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(5, "<4> Fights Per Day: 20")) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();
    pane.send_text("Q");
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();

    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(pane.error_output(), "embsetup: config.dat: saved (1 field changed; history 1)\n");
    unsigned seed = 1;
    for (const DataFile& file : data_files) {
        Bytes expected = patterned(file.size, seed++);
        if (std::string(file.name) == "config.dat") put(expected, i16_at(config_at::ftsday, 20));
        EXPECT_EQ(read_file(dir / file.name), expected) << file.name;
    }
}

// The terminal closed (the session killed), a hangup and a terminate signal
// while the menu shows save the edits made so far and say so on standard
// error. A closed terminal may reach the program as the end of its input or
// as the hangup that follows it; both are reported as such.
TEST(EmbsetupTerminal, ClosedTerminalHangupAndTerminateSaveTheFiles) {
    enum class Leave { kill_session, hangup, terminate };
    const struct {
        const char* name;
        Leave leave;
        std::vector<std::string> error_outputs;
    } cases[] = {
        {"session killed",
         Leave::kill_session,
         {"terminal closed, all files saved", "hangup: all files saved"}},
        {"SIGHUP", Leave::hangup, {"hangup: all files saved"}},
        {"SIGTERM", Leave::terminate, {"terminated: all files saved"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir dir;
        Embsetup embsetup(dir);
        const TmuxSession& pane = embsetup.pane;
        pane.send_text("A1");
        ASSERT_TRUE(pane.wait_for_row(11, "New name?")) << pane.dump();
        pane.send_text("Plate");
        pane.send_keys({"Enter"});
        ASSERT_TRUE(pane.wait_for_row(4, "<1> Armour Name: Plate")) << pane.dump();
        pane.send_text("r");
        ASSERT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();

        switch (c.leave) {
            case Leave::kill_session:
                pane.kill_session();
                break;
            case Leave::hangup:
                pane.signal_program(SIGHUP);
                break;
            case Leave::terminate:
                pane.signal_program(SIGTERM);
                break;
        }
        ASSERT_TRUE(pane.wait_for_exit());

        EXPECT_EQ(pane.exit_status(), 0);
        std::vector<std::string> error_outputs;
        for (const std::string& last : c.error_outputs)
            error_outputs.push_back(
                "embsetup: " + created_files_line(dir) +
                "\nembsetup: armour.dat: saved (1 field changed; history 1)\nembsetup: " + last +
                "\n");
        EXPECT_THAT(error_outputs, testing::Contains(pane.error_output()));
        EXPECT_EQ(read_file(dir / "armour.dat"),
                  with(Bytes(armour_size, 0), {text_at(armour_at::name, "Plate")}));
        for (const DataFile& file : data_files) {
            EXPECT_EQ(read_file(dir / file.name).size(), file.size) << file.name;
        }
        // The terminal, where it is still there, is as it was before.
        if (c.leave != Leave::kill_session) {
            EXPECT_EQ(pane.terminal_settings_after(), pane.terminal_settings_before());
            EXPECT_FALSE(pane.wait_for_text("E M B S E T U P", std::chrono::milliseconds(0)))
                << pane.dump();
        }
    }
}

// A window below 80x24, with an edit made in an editor: the request to
// enlarge it says on its second row how to leave, both rows cut to the
// width. Q quits as the main menu's Q does and Ctrl-C as SIGINT does: the
// edit is saved, and the terminal is as it was.
TEST(EmbsetupTerminal, TheSmallWindowCanBeLeftWithQOrCtrlCAndSaves) {
    const std::string request = "Please enlarge the terminal to at least 80x24 (it is ";
    const std::string how_to_leave = "Press Q or Ctrl-C to quit; your changes are saved.";
    const struct {
        const char* key;
        int columns;
        int rows;
        std::string first_row;
        std::string second_row;
        std::string last_line;
    } cases[] = {
        {"Q", 60, 20, request + "60x20)", how_to_leave, ""},
        {"q", 20, 2, request.substr(0, 20), how_to_leave.substr(0, 20), ""},
        {"C-c", 60, 20, request + "60x20)", how_to_leave,
         "embsetup: interrupted: all files saved\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.columns) + "x" +
                     std::to_string(c.rows));
        GameDir dir;
        Embsetup embsetup(dir);
        const TmuxSession& pane = embsetup.pane;
        pane.send_text("A1");
        ASSERT_TRUE(pane.wait_for_row(11, "New name?")) << pane.dump();
        pane.send_text("Plate");
        pane.send_keys({"Enter"});
        ASSERT_TRUE(pane.wait_for_row(4, "<1> Armour Name: Plate")) << pane.dump();

        pane.resize(c.columns, c.rows);
        ASSERT_TRUE(pane.wait_for_row(1, c.first_row)) << pane.dump();
        EXPECT_EQ(pane.row(2), c.second_row) << pane.dump();
        pane.send_text("x");  // other keys do nothing
        pane.send_keys({c.key});
        ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();

        EXPECT_EQ(pane.exit_status(), 0);
        EXPECT_EQ(pane.error_output(), "embsetup: " + created_files_line(dir) +
                                           "\nembsetup: armour.dat: saved (1 field changed; "
                                           "history 1)\n" +
                                           c.last_line);
        EXPECT_EQ(read_file(dir / "armour.dat"),
                  with(Bytes(armour_size, 0), {text_at(armour_at::name, "Plate")}));
        // The settings but their first line, which gives the window's size.
        const auto modes = [](const std::string& settings) {
            return settings.substr(settings.find('\n'));
        };
        EXPECT_EQ(modes(pane.terminal_settings_after()), modes(pane.terminal_settings_before()));
    }
}

TEST(EmbsetupTerminal, RefusesToRunWithoutATerminalAndOpensNoFile) {
    GameDir dir;
    const ProcessResult piped =
        run_process(built_program("embsetup"), {}, {dir.path(), "Q", false});
    EXPECT_EQ(piped.exit_status, 2);
    EXPECT_EQ(piped.err, "embsetup: standard input is not a terminal\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The terminal shrinks from 100x50 to 80x24 while the player editor's
// strength entry is open below row 24: the rows above give way, so the
// entry's row with its prompt is the last one, and what is typed shows
// there and is what the file gets.
TEST(EmbsetupTerminal, AnEntryStaysInSightWhenTheTerminalShrinks) {
    GameDir dir;
    TmuxSession pane({built_program("embsetup").string()}, TmuxOptions{dir.path(), 100, 50});
    ASSERT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();
    pane.send_text("P");
    ASSERT_TRUE(pane.wait_for_row(1, "Player Editor")) << pane.dump();
    pane.send_text("D");
    ASSERT_TRUE(pane.wait_for_row(25, "New strength?")) << pane.dump();

    pane.resize(80, 24);
    ASSERT_TRUE(pane.wait_for_row(24, "New strength?")) << pane.dump();
    EXPECT_EQ(pane.row(22), "What would you like to do?");
    EXPECT_EQ(pane.cursor_y(), 24);
    pane.send_text("12");
    ASSERT_TRUE(pane.wait_for_row(24, "New strength? 12")) << pane.dump();
    EXPECT_EQ(pane.cursor_x(), 17);
    EXPECT_EQ(pane.cursor_y(), 24);
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row_containing(10, "<D> Strength: 12")) << pane.dump();
    pane.send_text("-");
    ASSERT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();
    pane.send_text("Q");
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(read_file(dir / "users.dat"),
              with(Bytes(users_size, 0), {i16_at(users_at::player_att, 12)}));
}

const std::string start_with =
    "start embsetup with TERM=xterm-256color (TERM=ansi on a BBS terminal such as SyncTERM)\n";

// A terminal that cannot be used is refused before any file is touched,
// with what is missing and what to do.
TEST(EmbsetupTerminal, RefusesATerminalTypeItCannotUseAndSaysWhatToDo) {
    const struct {
        std::vector<std::string> environment;  // for env, before the program
        std::string report;
    } cases[] = {
        {{"-u", "TERM"},
         "embsetup: TERM is not set, so the terminal type is unknown: " + start_with},
        {{"TERM="}, "embsetup: TERM is empty, so the terminal type is unknown: " + start_with},
        {{"TERM=no-such-terminal"},
         "embsetup: no terminal description for TERM=no-such-terminal is installed: install the "
         "Debian package ncurses-term, which has most of them; meanwhile, " +
             start_with},
        {{"TERM=dumb"},
         "embsetup: the terminal type dumb cannot clear the screen and move the cursor: " +
             start_with},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment.back());
        GameDir dir;
        std::vector<std::string> command = {"/usr/bin/env"};
        command.insert(command.end(), c.environment.begin(), c.environment.end());
        command.push_back(built_program("embsetup").string());
        TmuxSession pane(command, TmuxOptions{dir.path()});
        ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
        EXPECT_EQ(pane.exit_status(), 2);
        EXPECT_EQ(pane.error_output(), c.report);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        EXPECT_EQ(pane.terminal_settings_after(), pane.terminal_settings_before());
    }
}

// SyncTERM and kitty, whose own descriptions come in packages of their
// own: without them, the description that each follows stands in, the
// menu is drawn, and the way out says which stood in and what to install.
// Where their own is installed, it is used, and nothing is said.
TEST(EmbsetupTerminal, SyncTermAndKittyGetInWithoutTheirOwnDescriptions) {
    const struct {
        const char* term;
        const char* stand_in;
        const char* package;
    } cases[] = {
        {"syncterm", "ansi", "ncurses-term"},
        {"xterm-kitty", "xterm-256color", "kitty-terminfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        const bool own_installed = run_process("/usr/bin/infocmp", {c.term}).exit_status == 0;
        GameDir dir;
        TmuxSession pane(
            {"/usr/bin/env", std::string("TERM=") + c.term, built_program("embsetup").string()},
            TmuxOptions{dir.path()});
        ASSERT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();
        EXPECT_EQ(pane.row(1), "E M B S E T U P");
        EXPECT_EQ(pane.row(12), "<Q>uit to DOS");
        pane.send_text("Q");
        ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
        EXPECT_EQ(pane.exit_status(), 0);
        const std::string stand_in_note =
            own_installed ? std::string()
                          : std::string("embsetup: TERM=") + c.term +
                                " has no terminal description here, so " + c.stand_in +
                                "'s was used; the Debian package " + c.package + " has " + c.term +
                                "'s own\n";
        EXPECT_EQ(pane.error_output(),
                  stand_in_note + "embsetup: " + created_files_line(dir) + "\n");
        EXPECT_EQ(pane.terminal_settings_after(), pane.terminal_settings_before());
    }
}

}  // namespace
