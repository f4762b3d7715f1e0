#include "setup/reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "session/file_session.h"
#include "setup/program.h"
#include "tests/support/disk_state.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/record_image.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tmux.h"

namespace fs = std::filesystem;

namespace {

constexpr int prompt_row = 14;  // the main menu's "What will you do? "

const char* const question = "Do you wish to reset the player base of Embrith? ";

// A player base whose 250 slots all have a name and a handle.
Bytes populated_users() {
    Bytes users = patterned(users_size, 7);
    for (std::size_t s = 0; s < 250; ++s) {
        put(users,
            text_at(users_at::player + users_at::name_width * s, "Player " + std::to_string(s)));
        put(users, text_at(users_at::player_handle + users_at::name_width * s,
                           "Handle " + std::to_string(s)));
    }
    return users;
}

Bytes populated_converse() {
    Bytes converse = patterned(converse_size, 3);
    put(converse, text_at(converse_at::text, "Welcome to the bar"));
    return converse;
}

// The directory's entries by their kind and content: these tests compare no
// permissions.
DiskState contents(const fs::path& directory) {
    return snapshot(directory, Recorded::contents);
}

// Files of 64 patterned bytes; converse.dat, a data file, at its layout's
// size.
void put_files(const GameDir& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        write_file(dir / name, patterned(name == "converse.dat" ? converse_size : 64, name.size()));
}

// The console as the main menu leaves it: the cursor behind its prompt.
void show_menu_prompt(ScriptedConsole& console) {
    console.gotoxy(1, prompt_row);
    console.printf("What will you do? ");
}

struct ResetRun {
    GameDir dir;
    ScriptedConsole console;
    Records records;
    FileSession files{records};

    ResetRun() {
        load_image(records.userbase, populated_users());
        load_image(records.converse, populated_converse());
        show_menu_prompt(console);
    }
};

// users.dat and converse.dat with players and lines; the other five data
// files with bytes of their own.
void put_data_files(const fs::path& dir) {
    write_file(dir / "users.dat", populated_users());
    write_file(dir / "converse.dat", populated_converse());
    write_file(dir / "config.dat", patterned(98, 1));
    write_file(dir / "monsters.dat", patterned(5100, 2));
    write_file(dir / "weapons.dat", patterned(720, 4));
    write_file(dir / "armour.dat", patterned(720, 5));
    write_file(dir / "clas.dat", patterned(155, 6));
}

void put_data_files(const GameDir& dir) {
    put_data_files(dir.path());
}

Bytes with_names_emptied(Bytes users) {
    for (std::size_t s = 0; s < 250; ++s) users.at(users_at::player + users_at::name_width * s) = 0;
    return users;
}

const std::vector<std::string> game_files = {"message.0",   "message.7",    "MESSAGE.8",
                                             "message.249", "converse.dat", "news.dat"};
const std::vector<std::string> other_files = {"message.07", "message.250", "MESSAGE.07",
                                              "message.x", "news.dat.bak"};

}  // namespace

TEST(ResetTest, ARefusalChangesNothingAndReturns) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool asks_second;
    };
    const Case cases[] = {
        {"first n", {'n'}, false},
        {"first Enter", {key_enter}, false},
        {"first x", {'x'}, false},
        {"first arrow key", {key_up}, false},
        {"first N", {'N'}, false},
        {"y then N", {'y', 'N'}, true},
        {"Y then Enter", {'Y', key_enter}, true},
        {"y then space", {'y', ' '}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRun run;
        put_files(run.dir, game_files);
        put_files(run.dir, other_files);
        const auto files_before = contents(run.dir.path());
        const Bytes users_before = image_of(run.records.userbase);
        const Bytes converse_before = image_of(run.records.converse);
        for (const Key key : c.keys) run.console.push_key(key);

        reset_player_base(run.console, run.records, run.files);

        EXPECT_TRUE(run.console.script_done());
        EXPECT_EQ(differences(files_before, contents(run.dir.path())), "");
        EXPECT_EQ(image_of(run.records.userbase), users_before);
        EXPECT_EQ(image_of(run.records.converse), converse_before);
        EXPECT_FALSE(run.files.marked_deleted(converse_file(run.records.converse)));
        EXPECT_EQ(run.console.row(prompt_row + 1), "");
        // Rows are compared without trailing blanks: a blank or no echo ends them.
        EXPECT_TRUE(run.console.row(prompt_row + 2)
                        .starts_with("Do you wish to reset the player base of Embrith?"));
        const std::string second = run.console.row(prompt_row + 3);
        if (c.asks_second) {
            EXPECT_TRUE(second.starts_with("Are you sure?")) << second;
        } else {
            EXPECT_EQ(second, "");
        }
        for (const std::string& row : run.console.rows())
            EXPECT_EQ(row.find("Done..."), std::string::npos);
    }
}

TEST(ResetTest, ConfirmedResetDeletesTheGameFilesAndNothingElse) {
    ResetRun run;
    put_files(run.dir, game_files);
    put_files(run.dir, other_files);
    auto kept = contents(run.dir.path());
    for (const std::string& name : game_files) kept.erase(name);
    run.console.push_keys("Yyk");

    reset_player_base(run.console, run.records, run.files);

    EXPECT_TRUE(run.console.script_done());
    EXPECT_EQ(differences(kept, contents(run.dir.path())), "");
    EXPECT_TRUE(run.files.marked_deleted(converse_file(run.records.converse)));
}

TEST(ResetTest, ScreenBelowThePromptRowByRow) {
    // No game file at all: the reset runs through just the same.
    ResetRun run;
    run.console.push_keys("yYq");

    reset_player_base(run.console, run.records, run.files);

    std::vector<std::string> expected(ScriptedConsole::test_rows, "");
    const auto row = [&expected](int y) -> std::string& { return expected.at(y - 1); };
    row(prompt_row) = "What will you do?";
    row(prompt_row + 2) = std::string(question) + "y";
    row(prompt_row + 3) = "Are you sure? Y";
    row(prompt_row + 4) = "Done...";
    row(prompt_row + 5) = "Press a key...";
    EXPECT_EQ(run.console.rows(), expected);
    EXPECT_EQ(run.console.wherey(), prompt_row + 5);
    EXPECT_EQ(run.console.screen().cursor_x() + 1, 15);
    EXPECT_TRUE(run.console.script_done());
}

TEST(ResetTest, EmptiesOnlyTheNamesFirstBytesAndTheConversation) {
    ResetRun run;
    const Bytes users_before = image_of(run.records.userbase);
    run.console.push_keys("YY\r");

    reset_player_base(run.console, run.records, run.files);

    EXPECT_EQ(image_of(run.records.userbase), with_names_emptied(users_before));
    EXPECT_EQ(image_of(run.records.converse), Bytes(converse_size, 0));
}

TEST(ResetTest, FilesThatCannotBeDeletedAreNamedAndNothingElseIsLost) {
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    GameDir dir;
    put_data_files(dir);
    put_files(dir, {"message.0", "MESSAGE.7", "news.dat", "message.250"});
    const auto files_before = contents(dir.path());
    dir.open_to_everyone();
    // Files that may be written in a directory where nothing may be deleted.
    fs::permissions(dir.path(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = true;
    // The console goes away at "Press a key...", so the screen still shows
    // the reset when the program saves and ends.
    const ProcessResult result = run_process(test_tool("reset_tool"), {"RYy"}, options);

    // The history cannot be made where nothing may be created, so the save
    // goes on without it and says so, once: the reset deleted nothing.
    ASSERT_EQ(result.exit_status, 3) << result.err;
    EXPECT_EQ(result.err,
              "users.dat: saved (250 fields changed)\n"
              "converse.dat: saved (40 fields changed)\n"
              "this change is not in the history: history embrith-history.sqlite: create: "
              "Permission denied\n"
              "terminal closed, all files saved\n");
    const std::string expected_rows = "What will you do?\n\n" + std::string(question) + "Y\n" +
                                      "Are you sure? y\n"
                                      "Could not delete message.0: Permission denied\n"
                                      "Could not delete MESSAGE.7: Permission denied\n"
                                      "Could not delete converse.dat: Permission denied\n"
                                      "Could not delete news.dat: Permission denied\n"
                                      "Done...\n"
                                      "Press a key...\n";
    EXPECT_NE(result.out.find(expected_rows), std::string::npos) << result.out;

    // The files that stayed keep their bytes; the names still reach users.dat
    // and the emptied conversation is saved over the converse.dat that stayed.
    auto expected_files = files_before;
    expected_files["users.dat"].bytes = with_names_emptied(files_before.at("users.dat").bytes);
    expected_files["converse.dat"].bytes = Bytes(converse_size, 0);
    EXPECT_EQ(differences(expected_files, contents(dir.path())), "");
}

// The whole program on the test console, in a directory of players with
// message files, news and a conversation.
struct ProgramRun {
    GameDir dir;
    ScriptedConsole console;
    Records records;

    ProgramRun() {
        put_data_files(dir);
        put_files(dir, game_files);
        put_files(dir, other_files);
    }
    RunReport run(std::string_view keys) {
        console.push_keys(keys);
        return run_embsetup(console, records);
    }
};

TEST(ResetTest, ResetThenQuitLeavesConverseDatAbsentUntilTheNextStart) {
    ProgramRun program;
    const auto files_before = contents(program.dir.path());

    const RunReport report = program.run("RYy Q");

    EXPECT_EQ(report.exit_status, 0);
    // The reset's deletions are record 1, the save record 2.
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"users.dat: saved (250 fields changed; history 2)"});
    auto expected_files = files_before;
    for (const std::string& name : game_files) expected_files.erase(name);
    expected_files["users.dat"].bytes = with_names_emptied(files_before.at("users.dat").bytes);
    EXPECT_EQ(differences(expected_files, contents(program.dir.path())), "");

    ScriptedConsole next_console("Q");
    Records next_records;
    run_embsetup(next_console, next_records);
    EXPECT_EQ(read_file(program.dir / "converse.dat"), Bytes(converse_size, 0));
}

TEST(ResetTest, AConversationTypedAfterTheResetIsSaved) {
    ProgramRun program;

    const RunReport report = program.run("RYy B1hello\rRQ");

    EXPECT_EQ(report.exit_status, 0);
    Bytes expected(converse_size, 0);
    put(expected, text_at(converse_at::text, "hello"));
    EXPECT_EQ(read_file(program.dir / "converse.dat"), expected);
}

// Keeps the player editor's name row each time a key is read on its screen.
class NameRowRecorder : public ScriptedConsole {
  public:
    using ScriptedConsole::ScriptedConsole;
    std::map<std::string, std::string> name_rows;  // by "Current Player Number: %d"

  protected:
    ConsoleInput next_input() override {
        if (row(1) == "Player Editor") name_rows[row(3)] = row(5);
        return ScriptedConsole::next_input();
    }
};

TEST(ResetTest, ThePlayerEditorShowsEverySlotDeletedWithItsOldHandle) {
    GameDir dir;
    put_data_files(dir);
    NameRowRecorder console("RYy P" + std::string(249, '>') + "-Q");
    Records records;

    run_embsetup(console, records);

    std::map<std::string, std::string> expected;
    for (int s = 0; s < 250; ++s) {
        std::string name_row = "<1> Player Name: Deleted Player";
        name_row.resize(39, ' ');
        expected["Current Player Number: " + std::to_string(s)] =
            name_row + "<2> Player Handle: Handle " + std::to_string(s);
    }
    EXPECT_EQ(console.name_rows, expected);
}

TEST(ResetTest, ResetThenQuitInARealTerminal) {
    if (!fs::exists(built_program("embsetup"))) GTEST_SKIP() << "embsetup is not built";
    GameDir dir;
    put_data_files(dir);
    put_files(dir, game_files);
    put_files(dir, other_files);
    const auto files_before = contents(dir.path());
    TmuxOptions options;
    options.directory = dir.path();
    TmuxSession pane({built_program("embsetup").string()}, options);
    ASSERT_TRUE(pane.wait_for_row(prompt_row, "What will you do?")) << pane.dump();

    pane.send_text("RYy");
    ASSERT_TRUE(pane.wait_for_row(prompt_row + 5, "Press a key...")) << pane.dump();
    EXPECT_EQ(pane.row(prompt_row + 1), "");
    EXPECT_EQ(pane.row(prompt_row + 2), std::string(question) + "Y");
    EXPECT_EQ(pane.row(prompt_row + 3), "Are you sure? y");
    EXPECT_EQ(pane.row(prompt_row + 4), "Done...");
    EXPECT_EQ(pane.cursor_y(), prompt_row + 5);
    EXPECT_EQ(pane.cursor_x(), 15);

    pane.send_text(" ");
    ASSERT_TRUE(pane.wait_for_row(prompt_row + 5, "")) << pane.dump();
    pane.send_text("Q");
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
    EXPECT_EQ(pane.exit_status(), 0) << pane.error_output();

    auto expected_files = files_before;
    for (const std::string& name : game_files) expected_files.erase(name);
    expected_files["users.dat"].bytes = with_names_emptied(files_before.at("users.dat").bytes);
    EXPECT_EQ(differences(expected_files, contents(dir.path())), "");
}

namespace {

// The console's rows each time it reads a key, and the step when it does.
class RowsAtEachKey : public ScriptedConsole {
  public:
    using ScriptedConsole::ScriptedConsole;
    std::vector<std::vector<std::string>> screens;
    std::function<void(std::size_t key_number)> at_key;

  protected:
    ConsoleInput next_input() override {
        screens.push_back(rows());
        if (at_key) at_key(screens.size());
        return ScriptedConsole::next_input();
    }
};

}  // namespace

TEST(ResetTest, APlayerBaseThatCouldNotBeReadIsNotReset) {
    ProgramRun program;
    fs::remove(program.dir / "users.dat");
    fs::create_directory(program.dir / "users.dat");
    const auto files_before = contents(program.dir.path());
    // A key past the start-up notice, R, a key past the refusal, Q.
    RowsAtEachKey console(" R Q");

    const RunReport report = run_embsetup(console, program.records);

    ASSERT_GE(console.screens.size(), 3u);
    std::vector<std::string> refusal = console.screens[1];
    refusal[prompt_row + 1] = "The player base could not be read, so it cannot be reset.";
    refusal[prompt_row + 2] = "Press any key to go on.";
    EXPECT_EQ(console.screens[2], refusal);
    EXPECT_EQ(report.exit_status, 1);
    // Nothing deleted, users.dat never written; the short converse.dat of
    // the fixture grows to its record's size as any save makes it.
    auto expected_files = files_before;
    expected_files["converse.dat"].bytes.resize(converse_size, 0);
    EXPECT_EQ(differences(expected_files, contents(program.dir.path())), "");
}

// On a file system mounted read-only every delete fails: only the files
// that are there are named, in rows that scroll below the answers, and the
// save that fails asks whether to try again, which works once the file
// system can be written again.
TEST(ResetTest, OnAReadOnlyFileSystemOnlyTheFilesThatStayAreNamed) {
    GameDir dir;
    const fs::path mount_point = dir / "game";
    fs::create_directory(mount_point);
    if (std::system(("mount -t tmpfs tmpfs '" + mount_point.string() + "' 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "no file system can be mounted here (this needs root)";
    struct Unmount {
        fs::path point;
        ~Unmount() {
            fs::current_path(point.parent_path());
            // A mount left behind is what the next run finds; nothing to do here.
            if (std::system(("umount '" + point.string() + "'").c_str()) != 0) return;
        }
    } unmount{mount_point};
    const auto remount = [&](const char* mode) {
        return std::system(
            ("mount -o remount," + std::string(mode) + " '" + mount_point.string() + "'").c_str());
    };

    fs::current_path(mount_point);
    put_data_files(mount_point);
    std::vector<std::string> messages;
    for (int slot = 0; slot < 9; ++slot) messages.push_back("message." + std::to_string(slot * 30));
    for (const std::string& name : messages) write_file(mount_point / name, patterned(64, 1));
    write_file(mount_point / "news.dat", patterned(64, 2));
    ASSERT_EQ(remount("ro"), 0);

    // R, Y, y, a key past "Press a key...", Q, then Y to try the save again.
    RowsAtEachKey console("RYy QY");
    console.at_key = [&](std::size_t key_number) {
        if (key_number == 6) remount("rw");
    };
    Records records;
    const RunReport report = run_embsetup(console, records);

    // The screen at "Press a key...": the answers, the last six of the
    // eleven files that stayed (message.90 to message.240, converse.dat,
    // news.dat), then "Done...".
    std::vector<std::string> expected(ScriptedConsole::test_rows, "");
    expected[0] = "E M B S E T U P";
    const std::vector<std::string>& at_done = console.screens.at(3);
    for (int y = 0; y < prompt_row; ++y) expected[y] = at_done[y];
    expected[prompt_row + 1] = std::string(question) + "Y";
    expected[prompt_row + 2] = "Are you sure? y";
    const char* const shown[] = {"message.150", "message.180",  "message.210",
                                 "message.240", "converse.dat", "news.dat"};
    for (int i = 0; i < 6; ++i)
        expected[prompt_row + 3 + i] =
            std::string("Could not delete ") + shown[i] + ": Read-only file system";
    expected[23] = "Done...";
    expected[24] = "Press a key...";
    EXPECT_EQ(at_done, expected);

    // The save failed for the two files the reset changed (converse.dat,
    // which stayed, is emptied); the question came, then Y saved them.
    const std::vector<std::string>& question_screen = console.screens.at(5);
    EXPECT_EQ(question_screen.at(0), "users.dat: not saved: Read-only file system");
    EXPECT_EQ(question_screen.at(1), "converse.dat: not saved: Read-only file system");
    EXPECT_EQ(question_screen.at(3), "Try again? (Y/N)");
    // Nothing could be recorded while the file system was read-only, and
    // nothing changed then: the retry's record is the first, and the whole
    // change is in the history.
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{"users.dat: saved (250 fields changed; history 1)",
                                        "converse.dat: saved (40 fields changed; history 1)"}));
    EXPECT_EQ(read_file(mount_point / "users.dat"), with_names_emptied(populated_users()));
    EXPECT_TRUE(file_exists(mount_point / "message.0"));
}

// converse.dat could not be read at start-up (here a link to nowhere, which
// the load can neither read nor create over): the reset deletes it, and the
// lines typed after the reset are saved without a word about the start-up.
TEST(ResetTest, LinesTypedAfterTheResetAreSavedWhenConverseDatCouldNotBeRead) {
    ProgramRun program;
    fs::remove(program.dir / "converse.dat");
    fs::create_symlink("nowhere", program.dir / "converse.dat");

    // A key past the start-up notice, the reset, a line in the bar editor.
    const RunReport report = program.run(" RYy B1after\rrQ");

    // The reset's deletions are record 1, the save record 2.
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{
                  "converse.dat: File exists", "users.dat: saved (250 fields changed; history 2)",
                  "converse.dat: saved (as a new file, 1 field changed; history 2)"}));
    ASSERT_FALSE(fs::is_symlink(program.dir / "converse.dat"));
    Bytes expected(converse_size, 0);
    put(expected, text_at(converse_at::text, "after"));
    EXPECT_EQ(read_file(program.dir / "converse.dat"), expected);
}

// Two case variants of converse.dat and neither exactly: the reset cannot
// delete either, and Q writes neither nor a third file beside them.
// Leaves converse.dat a dangling symlink again as soon as the reset has
// deleted it, so that the quit cannot create it.
class LinkPutBack : public ScriptedConsole {
  public:
    LinkPutBack(const fs::path& link, std::string_view keys) : ScriptedConsole(keys), link_(link) {}

  protected:
    ConsoleInput next_input() override {
        if (!fs::is_symlink(link_)) fs::create_symlink("nowhere", link_);
        return ScriptedConsole::next_input();
    }

  private:
    fs::path link_;
};

// A converse.dat that could not be read, deleted by the reset, whose new
// lines cannot be saved: the quit fails like any other file's save.
TEST(ResetTest, LinesTypedAfterTheResetThatCannotBeSavedFailTheRun) {
    ProgramRun program;
    const fs::path converse = program.dir / "converse.dat";
    fs::remove(converse);
    fs::create_symlink("nowhere", converse);
    LinkPutBack console(converse, " RYy B1after\rrQn");

    const RunReport report = run_embsetup(console, program.records);

    EXPECT_TRUE(console.script_done());
    EXPECT_EQ(report.exit_status, 1);
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{"converse.dat: File exists",
                                        "users.dat: saved (250 fields changed; history 2)",
                                        "converse.dat: not saved: File exists"}));
    EXPECT_TRUE(fs::is_symlink(converse));
}

TEST(ResetTest, ConverseDatThatSeveralFilesMatchIsLeftAlone) {
    ProgramRun program;
    fs::remove(program.dir / "converse.dat");
    write_file(program.dir / "Converse.Dat", patterned(converse_size, 8));
    write_file(program.dir / "CONVERSE.DAT", patterned(converse_size, 9));
    const auto files_before = contents(program.dir.path());

    const RunReport report = program.run(" RYy B1after\rrQ");

    EXPECT_EQ(report.exit_status, 1);
    auto expected_files = files_before;
    for (const std::string& name : game_files)
        if (name != "converse.dat") expected_files.erase(name);
    expected_files["users.dat"].bytes = with_names_emptied(files_before.at("users.dat").bytes);
    EXPECT_EQ(differences(expected_files, contents(program.dir.path())), "");
}
