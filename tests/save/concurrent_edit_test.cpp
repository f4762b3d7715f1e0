// embsetup while another program (the game on another node, another of our
// tools) writes the same files: at Q each file is merged field by field with
// what is on disk now, the operator's edits win, and nobody's write is lost
// without a line saying so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "tests/setup/session.h"
#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/held_lock.h"
#include "tests/support/real_run.h"
#include "tests/support/scripted_console.h"

using namespace real_run;

namespace {

// The name this test runs under, as the system shows it to others.
std::string own_process_name() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The player editor on slot 0, its gold in hand set to 777, back at the menu.
void set_gold_of_player_0(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump() << tmux.error_output();
    tmux.send_text("P");
    ASSERT_TRUE(tmux.wait_for_row(3, "Current Player Number: 0")) << tmux.dump();
    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_text("New gold in hands?")) << tmux.dump();
    tmux.send_text("777\r");
    ASSERT_TRUE(tmux.wait_for_text("<Q> Gold in Hands: 777")) << tmux.dump();
    tmux.send_text("-");
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();
}

TEST(ConcurrentEdit, ChangesMadeMeanwhileAreMergedAndTheSessionsEditsWinWhenKept) {
    GameDir dir;
    write_game(dir.path());
    TmuxSession tmux(embsetup_command(false), {dir.path()});
    set_gold_of_player_0(tmux);

    // Meanwhile the game renames player 1 and gives player 0 other gold.
    Bytes written = read_file(dir / "users.dat");
    put(written, text_at(users_at::player + users_at::name_width, "Newcomer"));
    put(written, u32_at(users_at::player_hands, 5));
    write_file(dir / "users.dat", written);

    // Both changed player 0's gold: the save asks first, and Y keeps 777.
    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_text("Keep your values")) << tmux.dump();
    // The rest of the screen is blank.
    std::vector<std::string> question = {
        "Another program changed fields that you changed too:",
        "players 0 player_hands: on disk 5, yours 777",
        "",
        "Keep your values (Y), or take those on disk (N)?",
    };
    const std::vector<std::string> screen = tmux.rows();
    question.resize(std::max(screen.size(), question.size()));
    EXPECT_EQ(screen, question) << tmux.dump();
    tmux.send_text("y");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(),
              "embsetup: users.dat: saved (1 field changed; history 1); changed by another "
              "program while open; merged, keeping your edits (1 of its changes overwritten)\n"
              "embsetup: players 0 player_hands: kept yours 777 over 5\n");
    Bytes expected = written;
    put(expected, u32_at(users_at::player_hands, 777));
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

TEST(ConcurrentEdit, WithoutAnotherWriterTheFileIsTheSessionsImage) {
    GameDir dir;
    write_game(dir.path());
    const Bytes before = read_file(dir / "users.dat");
    TmuxSession tmux(embsetup_command(false), {dir.path()});
    set_gold_of_player_0(tmux);

    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(), "embsetup: users.dat: saved (1 field changed; history 1)\n");
    Bytes expected = before;
    put(expected, u32_at(users_at::player_hands, 777));
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

// A lock held by another process at Q: the terminal shows the wait and who
// holds the lock while the wait lasts, and the save follows its release.
TEST(ConcurrentEdit, TheWaitForTheLockIsOnTheTerminalWithItsHolder) {
    GameDir dir;
    write_game(dir.path());
    TmuxSession tmux(embsetup_command(false), {dir.path()});
    set_gold_of_player_0(tmux);
    std::optional<HeldDirectoryLock> lock(dir.path());

    tmux.send_text("Q");
    EXPECT_TRUE(tmux.wait_for_text("Waiting for another embsetup or embupdat to finish..."))
        << tmux.dump();
    EXPECT_TRUE(tmux.wait_for_text("(the lock is held by process " + std::to_string(getpid()) +
                                   ", " + own_process_name() + ")"))
        << tmux.dump();
    EXPECT_FALSE(tmux.exit_status().has_value());
    lock.reset();
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(), "embsetup: users.dat: saved (1 field changed; history 1)\n");
}

// Another of our tools writing at start-up: the load waits for it, and the
// terminal says so meanwhile; the menu follows its end.
TEST(ConcurrentEdit, TheStartUpLoadWaitsForAWriteInProgress) {
    GameDir dir;
    write_game(dir.path());
    std::optional<HeldDirectoryLock> lock(dir.path());
    TmuxSession tmux(embsetup_command(false), {dir.path()});
    EXPECT_TRUE(tmux.wait_for_text("Waiting for another embsetup or embupdat to finish..."))
        << tmux.dump();
    EXPECT_NE(tmux.row(1), menu_title);
    lock.reset();
    EXPECT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();
    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(), "");
}

// A scripted operator, and the other program's writes as the keys are read:
// before each key, at_screen sees the screen and may write to the files.
class OperatorAndGame : public ScriptedConsole {
  public:
    using ScriptedConsole::ScriptedConsole;
    std::function<void(const std::vector<std::string>& screen)> at_screen;

  protected:
    ConsoleInput next_input() override {
        if (at_screen) at_screen(rows());
        return ScriptedConsole::next_input();
    }
};

// Keys that set the gold in hand of player 0 to 555 and quit.
const std::string gold_555_and_quit = "PQ555\r-Q";

// users.dat with player 1's gold in hand set to gold.
void game_sets_gold_of_player_1(const fs::path& users, std::uint32_t gold) {
    Bytes bytes = read_file(users);
    put(bytes, u32_at(users_at::player_hands + 4, gold));
    write_file(users, bytes);
}

// The title of the question before a save that would keep the operator's
// values over another program's, and the question's row.
const std::string conflicts_title = "Another program changed fields that you changed too:";
const std::string keep_question = "Keep your values (Y), or take those on disk (N)?";

// The game's writes once the menu is up, and each question screen seen.
class GameAtTheMenu {
  public:
    explicit GameAtTheMenu(std::function<void()> write) : write_(std::move(write)) {}

    void operator()(const std::vector<std::string>& screen) {
        if (!std::exchange(written_, true)) write_();
        if (screen.at(0) == conflicts_title) questions_.push_back(screen);
    }
    const std::vector<std::vector<std::string>>& questions() const { return questions_; }

  private:
    std::function<void()> write_;
    bool written_ = false;
    std::vector<std::vector<std::string>> questions_;
};

// Keys that set player 0's gold in hand to 555 and the first day of the
// general options to 20, back at the menu.
const std::string gold_555_and_day_20 = "PQ555\r-G420\rR";

// The game changes the values that gold_555_and_day_20 sets, to others.
void game_changes_gold_and_day(const fs::path& dir) {
    Bytes users = read_file(dir / "users.dat");
    put(users, u32_at(users_at::player_hands, 34));
    write_file(dir / "users.dat", users);
    Bytes config = read_file(dir / "config.dat");
    put(config, i16_at(config_at::ftsday, 9));
    write_file(dir / "config.dat", config);
}

// The game gives player 0 other gold and changes the first day too: the
// question names both files' values on one screen, a key other than Y or N
// (Escape, x) asks again, and Y keeps the operator's values in each file.
TEST(ConcurrentEdit, ConflictsOfEveryFileAreAskedOnceAndYKeepsTheOperatorsValues) {
    GameDir dir;
    write_game(dir.path());
    OperatorAndGame console(gold_555_and_day_20 + "Q\x1bxY");
    GameAtTheMenu game([&] { game_changes_gold_and_day(dir.path()); });
    console.at_screen = std::ref(game);
    Records records;
    const RunReport report = run_embsetup(console, records);

    const std::vector<std::string> question = {
        conflicts_title,
        "players 0 player_hands: on disk 34, yours 555",
        "options ftsday: on disk 9, yours 20",
        "",
        keep_question,
    };
    ASSERT_EQ(game.questions().size(), 3u) << "asked at Q, again after Escape and after x";
    for (const auto& screen : game.questions())
        EXPECT_EQ(std::vector(screen.begin(), screen.begin() + 5), question);
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{
                  "users.dat: saved (1 field changed; history 1); changed by another program "
                  "while open; merged, keeping your edits (1 of its changes overwritten)",
                  "players 0 player_hands: kept yours 555 over 34",
                  "config.dat: saved (1 field changed; history 1); changed by another program "
                  "while open; merged, keeping your edits (1 of its changes overwritten)",
                  "options ftsday: kept yours 20 over 9",
              }));
    EXPECT_EQ(get_u32(read_file(dir / "users.dat"), users_at::player_hands), 555u);
    EXPECT_EQ(get_i16(read_file(dir / "config.dat"), config_at::ftsday), 20);
}

// On a screen too short for every conflict, those that do not fit are
// counted in the last row before the question, which always shows.
TEST(ConcurrentEdit, ConflictsThatDoNotFitOnTheScreenAreCounted) {
    const struct {
        int rows;
        std::vector<std::string> shown;
    } cases[] = {
        {5,
         {conflicts_title, "players 0 player_hands: on disk 34, yours 555",
          "options ftsday: on disk 9, yours 20", "", keep_question}},
        {4, {conflicts_title, "and 2 more", "", keep_question}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        GameDir dir;
        write_game(dir.path());
        OperatorAndGame console(gold_555_and_day_20 + "QY");
        GameAtTheMenu game([&] { game_changes_gold_and_day(dir.path()); });
        // The terminal shrinks right before Q.
        std::size_t keys_read = 0;
        console.at_screen = [&](const std::vector<std::string>& screen) {
            if (keys_read++ == gold_555_and_day_20.size()) console.screen().resize(c.rows);
            game(screen);
        };
        Records records;
        run_embsetup(console, records);

        ASSERT_EQ(game.questions().size(), 1u);
        EXPECT_EQ(game.questions()[0], c.shown);
    }
}

// N takes the disk's value of the field both changed, and only of it: the
// operator's change of another file still is saved, and users.dat, where
// nothing of the operator's is left, is not written.
TEST(ConcurrentEdit, NTakesTheDisksValuesOfTheConflictsAndSavesTheRest) {
    GameDir dir;
    write_game(dir.path());
    OperatorAndGame console(gold_555_and_day_20 + "Qn");
    Bytes users;
    GameAtTheMenu game([&] {
        users = read_file(dir / "users.dat");
        put(users, u32_at(users_at::player_hands, 34));
        put(users, u32_at(users_at::player_hands + 4, 777));
        write_file(dir / "users.dat", users);
    });
    console.at_screen = std::ref(game);
    Records records;
    const RunReport report = run_embsetup(console, records);

    ASSERT_EQ(game.questions().size(), 1u);
    EXPECT_EQ(
        std::vector(game.questions()[0].begin(), game.questions()[0].begin() + 4),
        (std::vector<std::string>{conflicts_title, "players 0 player_hands: on disk 34, yours 555",
                                  "", keep_question}));
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"config.dat: saved (1 field changed; history 1)"});
    EXPECT_EQ(read_file(dir / "users.dat"), users);
    EXPECT_EQ(get_i16(read_file(dir / "config.dat"), config_at::ftsday), 20);
}

// The game changed other fields only, or the same one to the operator's
// value: there is nothing to ask (the script has no key for a question).
TEST(ConcurrentEdit, NoQuestionWithoutAConflict) {
    GameDir dir;
    write_game(dir.path());
    OperatorAndGame console(gold_555_and_quit);
    Bytes users;
    GameAtTheMenu game([&] {
        users = read_file(dir / "users.dat");
        put(users, u32_at(users_at::player_hands, 555));
        put(users, u32_at(users_at::player_hands + 4, 777));
        write_file(dir / "users.dat", users);
    });
    console.at_screen = std::ref(game);
    Records records;
    const RunReport report = run_embsetup(console, records);

    EXPECT_TRUE(game.questions().empty());
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(report.messages, std::vector<std::string>{});
    EXPECT_EQ(read_file(dir / "users.dat"), users);
}

// A console that closes (end of input, a signal) before Q or at the question
// leaves nobody to answer: the operator's value is kept, and named.
TEST(ConcurrentEdit, AClosedConsoleKeepsTheOperatorsValuesWithoutAnAnswer) {
    const struct {
        const char* label;
        std::string keys;
        int signal;  // 0: the end of input
        std::size_t questions;
        std::string closed;
    } cases[] = {
        {"end of input at the menu", "PQ555\r-", 0, 0, "terminal closed, all files saved"},
        {"SIGTERM at the menu", "PQ555\r-", SIGTERM, 0, "terminated: all files saved"},
        {"end of input at the question", gold_555_and_quit, 0, 1,
         "terminal closed, all files saved"},
        {"SIGHUP at the question", gold_555_and_quit, SIGHUP, 1, "hangup: all files saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        write_game(dir.path());
        OperatorAndGame console(c.keys);
        if (c.signal == 0)
            console.push_end_of_input();
        else
            console.push_signal(c.signal);
        Bytes users;
        GameAtTheMenu game([&] {
            users = read_file(dir / "users.dat");
            put(users, u32_at(users_at::player_hands, 34));
            write_file(dir / "users.dat", users);
        });
        console.at_screen = std::ref(game);
        Records records;
        const RunReport report = run_embsetup(console, records);

        EXPECT_EQ(game.questions().size(), c.questions);
        EXPECT_EQ(report.exit_status, 0);
        EXPECT_EQ(report.messages,
                  (std::vector<std::string>{
                      "users.dat: saved (1 field changed; history 1); changed by another program "
                      "while open; merged, keeping your edits (1 of its changes overwritten)",
                      "players 0 player_hands: kept yours 555 over 34", c.closed}));
        put(users, u32_at(users_at::player_hands, 555));
        EXPECT_EQ(read_file(dir / "users.dat"), users);
    }
}

// A file size limit stands in for a full disk, until lifted.
class FullDisk {
  public:
    FullDisk() : old_handler_(signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit limit{1000, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        lift();
        signal(SIGXFSZ, old_handler_);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &old_); }

  private:
    rlimit old_{};
    sighandler_t old_handler_;
};

// The game writes 777 before Q, the save fails, the game writes 888 while
// the question is up, Y: the retry merges the operator's own edit onto the
// file as it is then, so 888 stays, and its note is what this attempt found.
TEST(ConcurrentEdit, ARetryMergesTheOperatorsEditsOntoTheFileAsItIsThen) {
    GameDir dir;
    write_game(dir.path());
    const Bytes before = read_file(dir / "users.dat");
    OperatorAndGame console(gold_555_and_quit + "Y");
    std::optional<FullDisk> full;
    bool question_seen = false;
    console.at_screen = [&](const std::vector<std::string>& screen) {
        if (!full) {
            game_sets_gold_of_player_1(dir / "users.dat", 777);
            full.emplace();
        } else if (!question_seen && screen.at(3) == "Try again? (Y/N)") {
            // The failure's line takes two rows of the screen.
            question_seen = true;
            EXPECT_EQ(screen.at(0) + screen.at(1),
                      "users.dat: not saved: cannot write its new copy: File too large (past "
                      "the file size limit, ulimit -f)");
            full->lift();
            game_sets_gold_of_player_1(dir / "users.dat", 888);
        }
    };
    Records records;
    const RunReport report = run_embsetup(console, records);

    // The full disk failed the first round's record as well, which left
    // nothing in the history: the retry's record is the first.
    EXPECT_TRUE(question_seen);
    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(report.messages,
              std::vector<std::string>{"users.dat: saved (1 field changed; history 1); changed "
                                       "by another program while open; merged, keeping your "
                                       "edits"});
    Bytes expected = before;
    put(expected, u32_at(users_at::player_hands, 555));
    put(expected, u32_at(users_at::player_hands + 4, 888));
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

// Another program empties users.dat during the session: its missing bytes
// are nobody's writes, so the session's copy of them is saved, and the
// report says the file had been cut short.
TEST(ConcurrentEdit, AFileEmptiedMeanwhileKeepsTheSessionsBytesAndSaysSo) {
    GameDir dir;
    write_game(dir.path());
    Bytes users(session::users_size, 0);
    put(users, text_at(users_at::player + users_at::name_width, "Bob"));
    write_file(dir / "users.dat", users);
    OperatorAndGame console(gold_555_and_quit);
    bool emptied = false;
    console.at_screen = [&](const std::vector<std::string>&) {
        if (!std::exchange(emptied, true)) fs::resize_file(dir / "users.dat", 0);
    };
    Records records;
    const RunReport report = run_embsetup(console, records);

    EXPECT_EQ(report.exit_status, 0);
    // Against the empty file: Bob's name and the gold.
    EXPECT_EQ(
        report.messages,
        std::vector<std::string>{"users.dat: saved (2 fields changed, grown from 0 to 36002 "
                                 "bytes; history 1); cut short to 0 bytes by another program while "
                                 "open; the rest was saved from memory"});
    put(users, u32_at(users_at::player_hands, 555));
    EXPECT_EQ(read_file(dir / "users.dat"), users);
}

// The re-read at the save fails (EIO, injected): users.dat, which the
// session changed, is not written over what it could not see, the failure
// is reported, and the other file is saved.
TEST(ConcurrentEdit, AFailedReReadFailsThatFilesSave) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    const fs::path tool = test_tool("session_tool");
    const std::string keys = "PQ555\r-G420\rRQ";
    GameDir traced;
    write_game(traced.path());
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, tool, {keys}, traced.path());
    const auto reread = std::ranges::find_if(calls, [](const SystemCall& call) {
        return call.name == "read" && fs::path(call.file).filename() == "users.dat";
    });
    ASSERT_NE(reread, calls.end());

    GameDir dir;
    write_game(dir.path());
    const Bytes users = read_file(dir / "users.dat");
    const ProcessResult run =
        run_with_fault(tool, {keys}, dir.path(), *reread, CallFault::io_error);

    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err,
              "embsetup: users.dat: not saved: cannot read it again: Input/output error\n"
              "embsetup: config.dat: saved (1 field changed; history 1)\n"
              "embsetup: terminal closed, not every file could be saved\n");
    EXPECT_EQ(read_file(dir / "users.dat"), users);
    EXPECT_EQ(get_i16(read_file(dir / "config.dat"), config_at::ftsday), 20);
}

// A full disk at the write of users.dat's new copy (ENOSPC, injected): the
// reason is reported, users.dat is as it was, no copy is left beside it, and
// the other file is saved.
TEST(ConcurrentEdit, AFullDiskAtAFilesWriteIsReportedWithItsReason) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    const fs::path tool = test_tool("session_tool");
    const std::string keys = "PQ555\r-G420\rRQ";
    GameDir traced;
    write_game(traced.path());
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, tool, {keys}, traced.path());
    const auto write = std::ranges::find_if(calls, [](const SystemCall& call) {
        return call.name == "pwrite64" &&
               fs::path(call.file).filename().string().starts_with(".users.dat.");
    });
    ASSERT_NE(write, calls.end());

    GameDir dir;
    write_game(dir.path());
    const Bytes users = read_file(dir / "users.dat");
    const ProcessResult run = run_with_fault(tool, {keys}, dir.path(), *write, CallFault::no_space);

    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err,
              "embsetup: users.dat: not saved: cannot write its new copy: No space left on "
              "device\n"
              "embsetup: config.dat: saved (1 field changed; history 1)\n"
              "embsetup: terminal closed, not every file could be saved\n");
    EXPECT_EQ(read_file(dir / "users.dat"), users);
    EXPECT_EQ(get_i16(read_file(dir / "config.dat"), config_at::ftsday), 20);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".users.dat."))
            << "a new copy stayed";
}

// A process of the build started now, finished when the future is.
std::future<ProcessResult> start(const fs::path& program, std::vector<std::string> args,
                                 const fs::path& directory) {
    return std::async(std::launch::async, [=] {
        ProcessOptions options;
        options.directory = directory;
        return run_process(program, args, options);
    });
}

// Waits until a new copy of users.dat is there: its writer is saving.
bool wait_for_new_copy(const fs::path& dir) {
    for (int i = 0; i < 200; ++i) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with(".users.dat.")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Two embsetups at once: A is slowed down in the middle of its save, after
// its re-read; B, started meanwhile, waits for A before it loads the files,
// so it loads what A saved: both edits stay.
TEST(ConcurrentEdit, TwoSavesAtOnceLoseNeither) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    const std::string a_keys = "P1Alice\r-Q";
    // A's first write to its new copy of users.dat: the history's writes
    // come before it.
    GameDir traced;
    write_game(traced.path());
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, test_tool("session_tool"), {a_keys}, traced.path());
    const auto first_write = std::ranges::find_if(calls, [](const SystemCall& call) {
        return call.name == "pwrite64" &&
               fs::path(call.file).filename().string().starts_with(".users.dat.");
    });
    ASSERT_NE(first_write, calls.end());

    GameDir dir;
    write_game(dir.path());
    const Bytes before = read_file(dir / "users.dat");
    auto a = start(
        strace_program,
        {"-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", "/dev/null", "-e", "trace=pwrite64",
         "-e", "inject=pwrite64:delay_enter=2000000:when=" + std::to_string(first_write->ordinal),
         "--", test_tool("session_tool").string(), a_keys},
        dir.path());
    ASSERT_TRUE(wait_for_new_copy(dir.path()));
    const ProcessResult b = start(test_tool("session_tool"), {gold_555_and_quit}, dir.path()).get();
    const ProcessResult a_run = a.get();

    EXPECT_EQ(a_run.exit_status, 0) << a_run.err;
    EXPECT_EQ(a_run.err, "embsetup: users.dat: saved (1 field changed; history 1)\n");
    EXPECT_EQ(b.exit_status, 0) << b.err;
    // B saved after A, so its record follows A's, and it read A's file.
    EXPECT_EQ(b.err, "embsetup: users.dat: saved (1 field changed; history 2)\n");
    Bytes expected = before;
    put(expected, text_at(users_at::player, "Alice"));
    put(expected, u32_at(users_at::player_hands, 555));
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

// embupdat holds the lock from its load to its save: an embsetup that quits
// while embupdat is slowed down between the two waits, and merges its edit
// onto the updated file; the update is not lost, and neither is the edit.
TEST(ConcurrentEdit, EmbsetupQuittingDuringEmbupdatLosesNeither) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    GameDir dir;
    write_game(dir.path());
    Bytes users(session::users_size, 0);
    put(users, i16_at(users_at::player_att, 10));
    put(users, i16_at(users_at::player_startatt, 3));
    write_file(dir / "users.dat", users);
    // The second open of users.dat after the lock is the save's.
    GameDir traced;
    write_file(traced / "users.dat", users);
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, built_program("embupdat"), {}, traced.path());
    std::vector<SystemCall> opens;
    std::ranges::copy_if(calls, std::back_inserter(opens),
                         [](const SystemCall& call) { return call.name == "openat"; });
    ASSERT_GE(opens.size(), 2u);

    const fs::path trace = traced / "openat.strace";
    auto update = start(
        strace_program,
        {"-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", trace.string(), "-e", "trace=openat",
         "-e", "inject=openat:delay_enter=2000000:when=" + std::to_string(opens[1].ordinal), "--",
         built_program("embupdat").string()},
        dir.path());
    ASSERT_TRUE(wait_for_call(trace, opens[1].ordinal, update))
        << "embupdat never reached its save";
    const ProcessResult setup = start(test_tool("session_tool"), {"P1Alice\r-Q"}, dir.path()).get();
    const ProcessResult update_run = update.get();

    EXPECT_EQ(update_run.exit_status, 0) << update_run.err;
    EXPECT_EQ(setup.exit_status, 0) << setup.err;
    Bytes expected = users;
    put(expected, i16_at(users_at::player_att, 13));
    put(expected, i16_at(users_at::player_startatt, 0));
    put(expected, text_at(users_at::player, "Alice"));
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

// Another of our tools holds the lock for longer than the wait: embupdat
// gives up before it loads, embsetup's save gives up, and each says why;
// nothing is written.
TEST(ConcurrentEdit, ALockHeldTooLongIsReportedAndNothingIsWritten) {
    GameDir dir;
    write_game(dir.path());
    const DiskState before = snapshot(dir.path());
    const int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    auto update = start(built_program("embupdat"), {}, dir.path());
    auto setup = start(test_tool("session_tool"), {"P1Alice\r-Q"}, dir.path());
    const ProcessResult update_run = update.get();
    const ProcessResult setup_run = setup.get();
    close(held);

    // The lock's holder is this test.
    const std::string reason =
        "another embsetup or embupdat is using the game directory (the "
        "lock is held by process " +
        std::to_string(getpid()) + ", " + own_process_name() + "); gave up waiting";
    EXPECT_EQ(update_run.exit_status, 75);
    EXPECT_EQ(update_run.err, "embupdat: users.dat: " + reason + "\n");
    EXPECT_EQ(setup_run.exit_status, 1);
    EXPECT_EQ(setup_run.err, "embsetup: " + reason +
                                 ", so the files were not saved\n"
                                 "embsetup: terminal closed, not every file could be saved\n");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

}  // namespace
