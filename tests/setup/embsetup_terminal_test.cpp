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
    EXPECT_EQ(pane.error_output(), "");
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
    EXPECT_EQ(pane.error_output(), "embsetup: config.dat: saved (1 field changed)\n");
    unsigned seed = 1;
    for (const DataFile& file : data_files) {
        Bytes expected = patterned(file.size, seed++);
        if (std::string(file.name) == "config.dat") expected = with_bytes(expected, 0, le16(20));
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
                "embsetup: armour.dat: saved (1 field changed)\nembsetup: " + last + "\n");
        EXPECT_THAT(error_outputs, testing::Contains(pane.error_output()));
        EXPECT_EQ(read_file(dir / "armour.dat"),
                  with_bytes(Bytes(armour_size, 0), 0, text0("Plate")));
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

TEST(EmbsetupTerminal, RefusesToRunWithoutATerminalAndOpensNoFile) {
    GameDir dir;
    const ProcessResult piped =
        run_process(built_program("embsetup"), {}, {dir.path(), "Q", false});
    EXPECT_EQ(piped.exit_status, 2);
    EXPECT_EQ(piped.err, "embsetup: standard input is not a terminal\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
