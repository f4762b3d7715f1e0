// embsetup --reset as a real process: the same bytes and files as the main
// menu's reset, what --dry-run and the question name, and no reset without
// a terminal to ask on or --yes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/disk_state.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace fs = std::filesystem;

namespace {

// Six named players among empty slots, with handles in every slot.
const std::vector<std::size_t> named_slots = {0, 3, 7, 100, 248, 249};

// Every slot has a handle but only six have a name, so a reset that counted or cleared players by
// their handles would show at once.
Bytes players() {
    Bytes users(users_size, 0);
    for (std::size_t s = 0; s < 250; ++s)
        put(users, text_at(users_at::player_handle + users_at::name_width * s,
                           "Handle " + std::to_string(s)));
    for (std::size_t s : named_slots)
        put(users,
            text_at(users_at::player + users_at::name_width * s, "Player " + std::to_string(s)));
    return users;
}

// A game of players, a conversation, news and message files, with files the
// reset must leave alone: names like the game's that are none of them.
void put_game(const GameDir& dir) {
    write_file(dir / "users.dat", players());
    Bytes converse = patterned(converse_size, 3);
    put(converse, text_at(converse_at::text, "Welcome to the bar"));
    write_file(dir / "converse.dat", converse);
    write_file(dir / "config.dat", patterned(config_size, 1));
    write_file(dir / "monsters.dat", patterned(monsters_size, 2));
    write_file(dir / "weapons.dat", patterned(weapons_size, 4));
    write_file(dir / "armour.dat", patterned(armour_size, 5));
    write_file(dir / "clas.dat", patterned(clas_size, 6));
    // Slots run from 0 to 249, so message.0 and message.249 are the outermost message files.
    // message.250 lies past the last slot, message.07 has a leading zero and news.dat.bak a
    // suffix: these three must stay.
    for (const char* name : {"message.0", "MESSAGE.3", "message.249", "news.dat", "message.250",
                             "message.07", "news.dat.bak"})
        write_file(dir / name, patterned(64, 9));
}

// Takes the process options by value and overrides their terminal setting, so a caller can add
// input but cannot get a terminal here. The question is tested through TmuxSession instead.
ProcessResult embsetup(const GameDir& dir, const std::vector<std::string>& options,
                       ProcessOptions process = {}) {
    std::vector<std::string> args = {"-C", dir.path().string()};
    args.insert(args.end(), options.begin(), options.end());
    process.without_terminal = true;
    return run_process(built_program("embsetup"), args, process);
}

DiskState contents(const GameDir& dir) {
    return snapshot(dir.path(), Recorded::contents);
}

}  // namespace

// Fills two directories alike, resets one through reset_tool and the other through the command,
// and expects the same state in both.
TEST(ResetCommand, YesLeavesWhatTheMenusResetLeaves) {
    GameDir by_menu;
    put_game(by_menu);
    ProcessOptions in_menu_dir;
    // The tool is given no path, so its working directory decides which game it resets.
    in_menu_dir.directory = by_menu.path();
    const ProcessResult menu = run_process(test_tool("reset_tool"), {"RYy"}, in_menu_dir);
    ASSERT_EQ(menu.exit_status, 0) << menu.err;

    GameDir by_command;
    put_game(by_command);
    const ProcessResult command = embsetup(by_command, {"--reset", "--yes"});
    ASSERT_EQ(command.exit_status, 0) << command.err;
    EXPECT_EQ(command.out, "");
    // converse.dat stays gone, as after the menu's reset, until the next start.
    EXPECT_EQ(command.err, "embsetup: users.dat: saved (6 fields changed; history 1)\n");

    const DiskState after = contents(by_command);
    EXPECT_EQ(differences(contents(by_menu), after), "");
    // Checked on their own too, so that a fault both resets share shows.
    for (const char* gone : {"message.0", "MESSAGE.3", "message.249", "news.dat", "converse.dat"})
        EXPECT_FALSE(after.contains(gone)) << gone;
    for (const char* kept : {"message.250", "message.07", "news.dat.bak"})
        EXPECT_TRUE(after.contains(kept)) << kept;
    // Only the first byte of a name is cleared: "Player 3" becomes a zero followed by "layer 3",
    // and all 250 handles stay as they were.
    Bytes expected_users = players();
    for (std::size_t s : named_slots)
        expected_users[users_at::player + users_at::name_width * s] = 0;
    EXPECT_EQ(after.at("users.dat").bytes, expected_users);

    const ProcessResult history = embsetup(by_command, {"--history"});
    EXPECT_NE(history.out.find("\tembsetup\treset\t"), std::string::npos) << history.out;
    // Looks for a line that starts with the number 2, which a second record would bring.
    EXPECT_EQ(history.out.find("\n2\t"), std::string::npos) << "one record: " << history.out;
}

TEST(ResetCommand, DryRunNamesWhatWouldGoAndWritesNothing) {
    GameDir dir;
    put_game(dir);
    const DiskState before = snapshot(dir.path());
    const ProcessResult run = embsetup(dir, {"--reset", "--dry-run"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The message files come in slot order and as spelled on disk, then news.dat and converse.dat.
    // The three files with similar names must not be listed.
    EXPECT_EQ(run.out, "6 players\nmessage.0\nMESSAGE.3\nmessage.249\nnews.dat\nconverse.dat\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    EXPECT_FALSE(fs::exists(dir / "embrith-history.sqlite"));
}

// On a terminal the question names what goes; only y or yes resets.
TEST(ResetCommand, AsksOnTheTerminalAndResetsOnlyOnYes) {
    struct Case {
        const char* answer;
        bool resets;
    };
    // "YES" shows that capitals count as well.
    for (const Case& c : {Case{"y", true}, Case{"YES", true}, Case{"n", false}, Case{"", false}}) {
        SCOPED_TRACE(std::string("answer '") + c.answer + "'");
        // Each answer gets a directory of its own, since a yes empties it of players.
        GameDir dir;
        put_game(dir);
        const DiskState before = contents(dir);
        TmuxOptions options;
        options.directory = dir.path();
        // The question holds the whole directory path. The pane is wide so that it stays on one
        // row, as wait_for_row looks at row 1 alone.
        options.columns = 200;
        TmuxSession pane({built_program("embsetup").string(), "--reset"}, options);
        // The program prints the resolved path, which differs from dir.path() where the temporary
        // directory is reached through a symbolic link.
        const std::string question = "Reset the player base in " +
                                     fs::canonical(dir.path()).string() +
                                     ": delete 6 players, message.0, MESSAGE.3, message.249, "
                                     "news.dat and converse.dat? (y/N)";
        // The answer is sent only once the question stands on the screen, so the test does not
        // race the program's start.
        ASSERT_TRUE(pane.wait_for_row(1, question)) << pane.dump();
        pane.send_text(c.answer);
        pane.send_keys({"Enter"});
        ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
        EXPECT_EQ(pane.exit_status(), c.resets ? 0 : 1) << pane.error_output();
        if (c.resets) {
            EXPECT_FALSE(fs::exists(dir / "message.0"));
            // Without an offset this is the name of slot 0, the first named player. One file and
            // one name are enough here; the comparison with the menu's reset covers the rest.
            EXPECT_EQ(
                get_text(read_file(dir / "users.dat"), users_at::player, users_at::name_width), "");
        } else {
            EXPECT_EQ(pane.error_output(), "embsetup: nothing reset\n");
            EXPECT_EQ(differences(before, contents(dir)), "");
        }
    }
}

TEST(ResetCommand, WithoutATerminalOrYesNothingIsReset) {
    GameDir dir;
    put_game(dir);
    const DiskState before = snapshot(dir.path());
    ProcessOptions answered;
    // Piped input must not stand in for the person at the terminal, even when it says yes.
    answered.input = "y\n";  // not a terminal: no answer
    const ProcessResult run = embsetup(dir, {"--reset"}, answered);
    // Status 2 tells this refusal from a no given on the terminal, which ends with 1, and from a
    // directory without a game, which ends with 4.
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "embsetup: --reset asks on a terminal; give --yes to reset without asking\n");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

// A message file alone does not make a game, so even --yes is refused.
TEST(ResetCommand, ADirectoryWithoutAGameIsNotReset) {
    GameDir dir;
    write_file(dir / "message.0", patterned(64, 9));
    const ProcessResult run = embsetup(dir, {"--reset", "--yes"});
    EXPECT_EQ(run.exit_status, 4);
    EXPECT_EQ(run.err, "embsetup: " + fs::canonical(dir.path()).string() +
                           ": no game here (none of the seven files)\n");
    // The single entry left shows two things: the message file was not deleted, and the refused
    // run created no file of its own.
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"message.0"});
}
