// The whole setup program on the scripted console: start-up, the main menu
// and its keys, the quit and what it writes, and what an ended console saves.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"

using namespace session;

namespace {

const std::vector<std::string> main_menu = {
    "E M B S E T U P",
    "Embrith Setup and Editor Program",
    "",
    "<A>rmour Editor",
    "<B>ar Conversation Editor",
    "<C>lass Editor",
    "<G>eneral Options",
    "<M>onster Editor",
    "<P>layer Editor",
    "<W>eapon Editor",
    "<R>ESET PLAYER BASE",
    "<Q>uit to DOS",
    "",
    "What will you do?",
    "",
};

void expect_main_menu(const ScriptedConsole& console) {
    for (std::size_t row = 0; row < main_menu.size(); ++row)
        EXPECT_EQ(console.row(static_cast<int>(row) + 1), main_menu[row]) << "row " << row + 1;
}

TEST(MainMenu, ScreenRowByRow) {
    GameDir dir;
    ScriptedConsole console;
    console.push_end_of_input();
    run_program(console);

    expect_main_menu(console);
    EXPECT_EQ(console.clears(), 1);
    EXPECT_EQ(console.screen().cursor_y(), 13);
    EXPECT_EQ(console.screen().cursor_x(), 18);
}

TEST(MainMenu, KeysOutsideTheTableChangeNothing) {
    GameDir dir;
    ScriptedConsole console("Dx5 \r0-");
    for (const Key key : {key_escape, key_up, key_left, key_function_1}) console.push_key(key);
    console.push_end_of_input();
    run_program(console);

    expect_main_menu(console);
    EXPECT_EQ(console.clears(), 1);
    EXPECT_EQ(console.screen().cursor_y(), 13);
    EXPECT_EQ(console.screen().cursor_x(), 18);
}

// Each editor's key in both cases opens it; its R brings the menu back.
TEST(MainMenu, EditorKeysInBothCases) {
    const struct {
        Key key;
        const char* title;
    } editors[] = {
        {'A', "Armour Editor"},
        {'a', "Armour Editor"},
        {'B', "Bar Conversation Editor"},
        {'b', "Bar Conversation Editor"},
        {'C', "Class Editor"},
        {'c', "Class Editor"},
        {'G', "General Options Editor"},
        {'g', "General Options Editor"},
        {'M', "Monster Editor"},
        {'m', "Monster Editor"},
        {'W', "Weapons Editor"},
        {'w', "Weapons Editor"},
    };
    for (const auto& editor : editors) {
        SCOPED_TRACE(std::string("key ") + static_cast<char>(editor.key));
        GameDir dir;
        ScriptedConsole opened;
        opened.push_key(editor.key);
        opened.push_end_of_input();
        run_program(opened);
        EXPECT_EQ(opened.row(1), editor.title);
        EXPECT_EQ(opened.clears(), 2);

        ScriptedConsole returned;
        returned.push_key(editor.key);
        returned.push_key('r');
        returned.push_end_of_input();
        run_program(returned);
        expect_main_menu(returned);
        EXPECT_EQ(returned.clears(), 3);
    }
}

// P opens the player editor; R asks before it resets, and 'n' refuses.
TEST(MainMenu, PlayerEditorAndResetKeysInBothCases) {
    for (const Key key : {'P', 'p'}) {
        GameDir dir;
        ScriptedConsole console;
        console.push_key(key);
        console.push_end_of_input();
        run_program(console);
        EXPECT_EQ(console.clears(), 2);
        EXPECT_NE(console.row(1), main_menu[0]);
    }
    for (const Key key : {'R', 'r'}) {
        GameDir dir;
        ScriptedConsole console;
        console.push_key(key);
        console.push_key('n');
        console.push_end_of_input();
        run_program(console);
        expect_main_menu(console);
        EXPECT_EQ(console.clears(), 2);
    }
}

TEST(MainMenu, QuitInBothCasesPrintsALineBreakAndEnds) {
    for (const Key key : {'Q', 'q'}) {
        GameDir dir;
        ScriptedConsole console;
        console.push_key(key);
        const RunReport report = run_program(console);

        EXPECT_TRUE(console.script_done());
        expect_main_menu(console);
        EXPECT_EQ(console.screen().cursor_y(), 14);
        EXPECT_EQ(console.screen().cursor_x(), 0);
        EXPECT_EQ(console.clears(), 1);
        EXPECT_EQ(report.exit_status, 0);
        EXPECT_EQ(report.messages, std::vector<std::string>{created_files_line(dir)});
    }
}

// Runs the program to the end of the console's script on a game whose
// first and third entries of every editor have a name, each at its file's
// offsets, so that the screen shows which entry an editor is on.
void run_on_named_game(ScriptedConsole& console) {
    std::map<std::string, Bytes> files;
    for (const DataFile& file : data_files) files[file.name] = Bytes(file.size, 0);
    put(files["armour.dat"], text_at(armour_at::name, "Leather"));  // names 30 bytes apart
    put(files["armour.dat"], text_at(armour_at::name + armour_at::name_width * 2, "Plate"));
    put(files["weapons.dat"], text_at(armour_at::name, "Dagger"));
    put(files["weapons.dat"], text_at(armour_at::name + armour_at::name_width * 2, "Axe"));
    put(files["clas.dat"], text_at(clas_at::name, "Warrior"));  // names 15 bytes apart
    put(files["clas.dat"], text_at(clas_at::name + clas_at::name_width * 2, "Thief"));
    put(files["converse.dat"], text_at(converse_at::text, "First line"));  // lines 40 bytes apart
    put(files["converse.dat"],
        text_at(converse_at::text + converse_at::text_width * 2, "Third line"));
    put(files["monsters.dat"],
        text_at(monsters_at::name, "Rat"));  // level L, monster n at 300 L + 20 n
    put(files["monsters.dat"],
        text_at(monsters_at::name + monsters_at::name_width * (15 * 4 + 2), "Orc"));
    for (const auto& [slot, player] : {std::pair{0, "Ann"}, {2, "Cid"}}) {
        put(files["users.dat"], text_at(users_at::player + users_at::name_width * slot,
                                        player));  // names, then handles
        put(files["users.dat"], text_at(users_at::player_handle + users_at::name_width * slot,
                                        player + std::string("'s handle")));
    }
    GameDir dir;
    for (const auto& [name, bytes] : files) write_file(dir / name, bytes);
    console.push_end_of_input();
    run_program(console);
}

// Row 5 of the player editor: the slot's name, and its handle from column 40.
std::string player_row(const std::string& name) {
    const std::string left = "<1> Player Name: " + name;
    return left + std::string(39 - left.size(), ' ') + "<2> Player Handle: " + name + "'s handle";
}

struct ShownRow {
    int row;
    std::string text;
};

// Wherever an editor was left, and whatever the operator did since, each
// editor opens on its first entry.
TEST(MainMenu, EachEditorOpensOnItsFirstEntryWhereverItWasLeft) {
    const struct {
        const char* label;
        std::string keys;                // from the menu into an editor, and steps in it
        std::vector<ShownRow> left;      // what that editor then shows
        std::string reopen;              // back to the menu and into an editor
        std::vector<ShownRow> reopened;  // what it shows on opening
    } cases[] = {
        {"armour",
         "A>>",
         {{3, "Current Armour Number: 2"}, {4, "<1> Armour Name: Plate"}},
         "rA",
         {{1, "Armour Editor"}, {3, "Current Armour Number: 0"}, {4, "<1> Armour Name: Leather"}}},
        {"weapons",
         "W>>",
         {{3, "Current Weapon Number: 2"}, {4, "<1> Weapon Name: Axe"}},
         "rW",
         {{1, "Weapons Editor"}, {3, "Current Weapon Number: 0"}, {4, "<1> Weapon Name: Dagger"}}},
        {"classes",
         "C>>",
         {{3, "Class Number: 2"}, {4, "<1> Class Name: Thief"}},
         "rC",
         {{1, "Class Editor"}, {3, "Class Number: 0"}, {4, "<1> Class Name: Warrior"}}},
        {"bar conversation",
         "B>>",
         {{3, "Line Number: 2"}, {4, "<1> Line Text: Third line"}},
         "rB",
         {{1, "Bar Conversation Editor"}, {3, "Line Number: 0"}, {4, "<1> Line Text: First line"}}},
        {"monsters",
         "M>>>>++",
         {{3, "Current Level: 5"}, {4, "Current Monster Number: 3"}, {5, "<1> Monster Name: Orc"}},
         "rM",
         {{1, "Monster Editor"},
          {3, "Current Level: 1"},
          {4, "Current Monster Number: 1"},
          {5, "<1> Monster Name: Rat"}}},
        {"players",
         "P>>",
         {{3, "Current Player Number: 2"}, {5, player_row("Cid")}},
         "-P",
         {{1, "Player Editor"}, {3, "Current Player Number: 0"}, {5, player_row("Ann")}}},
        {"classes after armour",
         "A>>",
         {{3, "Current Armour Number: 2"}},
         "rC",
         {{1, "Class Editor"}, {3, "Class Number: 0"}, {4, "<1> Class Name: Warrior"}}},
        {"players after monsters",
         "M>>>>++",
         {{3, "Current Level: 5"}, {4, "Current Monster Number: 3"}},
         "rP",
         {{1, "Player Editor"}, {3, "Current Player Number: 0"}, {5, player_row("Ann")}}},
        // The answer to "delete this player?" is not where the monsters start.
        {"monsters after a player was deleted",
         "P>>*y",
         {{3, "Current Player Number: 2"}},
         "-M",
         {{1, "Monster Editor"},
          {3, "Current Level: 1"},
          {4, "Current Monster Number: 1"},
          {5, "<1> Monster Name: Rat"}}},
        // The reset counts through the 250 message files.
        {"armour after the reset",
         "Ryy",
         {{18, "Done..."}, {19, "Press a key..."}},
         " A",
         {{1, "Armour Editor"}, {3, "Current Armour Number: 0"}, {4, "<1> Armour Name: Leather"}}},
    };
    const auto expect_rows = [](const ScriptedConsole& console, const std::vector<ShownRow>& rows) {
        for (const ShownRow& shown : rows)
            EXPECT_EQ(console.row(shown.row), shown.text) << "row " << shown.row;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedConsole left(c.keys);
        run_on_named_game(left);
        expect_rows(left, c.left);

        ScriptedConsole reopened(c.keys + c.reopen);
        run_on_named_game(reopened);
        expect_rows(reopened, c.reopened);
    }
}

TEST(MainMenu, EditorsOpenOnEntryZeroWithTheChangesInPlace) {
    GameDir dir;
    ScriptedConsole console("W>1Mace\r>rW");
    console.push_end_of_input();
    run_program(console);
    EXPECT_EQ(console.row(3), "Current Weapon Number: 0");

    ScriptedConsole stepped("W>1Mace\r>rW>");
    stepped.push_end_of_input();
    run_program(stepped);
    EXPECT_EQ(stepped.row(4), "<1> Weapon Name: Mace");
}

TEST(StartUpAndQuit, EmptyDirectoryGetsTheSevenFiles) {
    GameDir dir;
    ScriptedConsole console("Q");
    const RunReport report = run_program(console);

    EXPECT_EQ(report.exit_status, 0);
    for (const DataFile& file : data_files) {
        SCOPED_TRACE(file.name);
        const Bytes bytes = read_file(dir / file.name);
        ASSERT_EQ(bytes.size(), file.size);
        if (std::string(file.name) != "config.dat") {
            EXPECT_EQ(bytes, Bytes(file.size, 0));
        }
    }
    EXPECT_EQ(read_file(dir / "config.dat"), new_config_image());
}

// Q with no change writes only the files that must grow: short files grow
// to full size with zeros (an empty config.dat gets no defaults), and say
// so; a long file keeps its tail, and every full one is left as it was.
TEST(StartUpAndQuit, QuitWithoutChangesRewritesWhatWasLoaded) {
    GameDir dir;
    const Bytes users = patterned(40000, 1);
    const Bytes monsters = patterned(100, 2);
    const Bytes weapons = patterned(weapons_size, 3);
    const Bytes armour = patterned(armour_size, 4);
    const Bytes converse = patterned(converse_size, 5);
    const Bytes clas = patterned(clas_size, 6);
    write_file(dir / "users.dat", users);
    write_file(dir / "config.dat", {});
    write_file(dir / "monsters.dat", monsters);
    write_file(dir / "weapons.dat", weapons);
    write_file(dir / "armour.dat", armour);
    write_file(dir / "converse.dat", converse);
    write_file(dir / "clas.dat", clas);

    // A key for the notice that names the files of another size, then Q.
    ScriptedConsole console(" Q");
    const RunReport report = run_program(console);

    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(
        report.messages,
        (std::vector<std::string>{
            "config.dat: saved (0 fields changed, grown from 0 to 98 bytes; history 1)",
            "monsters.dat: saved (0 fields changed, grown from 100 to 5100 bytes; history 1)"}));
    EXPECT_EQ(read_file(dir / "users.dat"), users);
    EXPECT_EQ(read_file(dir / "config.dat"), Bytes(config_size, 0));
    Bytes grown = monsters;
    grown.resize(monsters_size, 0);
    EXPECT_EQ(read_file(dir / "monsters.dat"), grown);
    EXPECT_EQ(read_file(dir / "weapons.dat"), weapons);
    EXPECT_EQ(read_file(dir / "armour.dat"), armour);
    EXPECT_EQ(read_file(dir / "converse.dat"), converse);
    EXPECT_EQ(read_file(dir / "clas.dat"), clas);
}

// The notice before the menu (a key shows the menu): the screen at the
// first key that the program reads.
struct NoticeWatch : ScriptedConsole {
    using ScriptedConsole::ScriptedConsole;
    std::vector<std::string> first_screen;

  protected:
    ConsoleInput next_input() override {
        if (first_screen.empty()) first_screen = rows();
        return ScriptedConsole::next_input();
    }
};

// A file that could not be read at start-up is never written over; the
// failures come in load order, then the files left unwritten in save order
// (armour before weapons).
TEST(StartUpAndQuit, FileUnreadableAtStartUpIsNotWritten) {
    GameDir dir;
    std::filesystem::create_directory(dir / "weapons.dat");
    std::filesystem::create_directory(dir / "armour.dat");
    NoticeWatch console(" A1Plate\rrQ");
    const RunReport report = run_program(console);

    std::vector<std::string> notice = {
        "Problems with the game files:",
        "",
        "weapons.dat: not a regular file (a directory)",
        "armour.dat: not a regular file (a directory)",
        "",
        "These files will not be written when you quit: armour.dat, weapons.dat",
        "Press any key to go on.",
    };
    notice.resize(ScriptedConsole::test_rows);
    EXPECT_EQ(console.first_screen, notice);
    EXPECT_EQ(report.exit_status, 1);
    EXPECT_EQ(report.messages,
              (std::vector<std::string>{
                  "weapons.dat: not a regular file (a directory)",
                  "armour.dat: not a regular file (a directory)",
                  created_files_line(dir, {"weapons.dat", "armour.dat"}),
                  "armour.dat: not written, since it could not be read at start-up",
                  "weapons.dat: not written, since it could not be read at start-up",
              }));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "armour.dat"));
    EXPECT_EQ(read_file(dir / "clas.dat").size(), clas_size);
}

// Other sessions on the directory come first on the notice, a line each,
// broken between words to fit the 80 columns; alone, without the problems'
// part. A key goes on to the menu.
TEST(StartUpAndQuit, OtherSessionsAreNamedOnTheNotice) {
    const std::vector<OpenSession> others = {
        {4242, "bbs", "10:02"},
        {123456, "operator-of-the-northern-node", "23:59"},
    };
    const std::vector<std::string> session_rows = {
        "another embsetup, pid 4242, user bbs, open since 10:02: the later save merges",
        "field by field and asks about fields you both changed",
        "another embsetup, pid 123456, user operator-of-the-northern-node, open since",
        "23:59: the later save merges field by field and asks about fields you both",
        "changed",
        "",
    };
    const struct {
        std::string name;
        bool weapons_unreadable;
        std::vector<std::string> after_sessions;
    } cases[] = {
        {"sessions alone", false, {"Press any key to go on."}},
        {"sessions and a problem",
         true,
         {"Problems with the game files:", "", "weapons.dat: not a regular file (a directory)", "",
          "These files will not be written when you quit: weapons.dat", "Press any key to go on."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir dir;
        if (c.weapons_unreadable) std::filesystem::create_directory(dir / "weapons.dat");
        NoticeWatch console(" Q");
        Records records;
        run_embsetup(console, records, others);

        std::vector<std::string> notice = session_rows;
        notice.insert(notice.end(), c.after_sessions.begin(), c.after_sessions.end());
        notice.resize(ScriptedConsole::test_rows);
        EXPECT_EQ(console.first_screen, notice);
        expect_main_menu(console);
        EXPECT_TRUE(console.script_done());
    }
}

// The seven files, each at its layout's size but one, which is size bytes
// long.
void write_files_with(const std::string& odd_file, std::size_t size) {
    unsigned seed = 1;
    for (const DataFile& file : data_files)
        write_file(file.name, patterned(file.name == odd_file ? size : file.size, seed++));
}

// A file shorter or longer than its layout is named on the notice, with
// what the load and the save make of it; one of its layout's size is not.
// The save makes a shorter one the layout's size and keeps a longer one's
// bytes past the layout.
TEST(StartUpAndQuit, FilesOfAnotherSizeAreNamedOnTheNotice) {
    const struct {
        std::string name;
        std::string file;
        std::size_t size;
        std::vector<std::string> rows;  // the file's on the notice
    } cases[] = {
        {"shorter",
         "weapons.dat",
         100,
         {"weapons.dat: 100 bytes: shorter than the 720 of its layout; the rest reads as",
          "zeros, and its next save makes it 720 bytes"}},
        {"one byte short",
         "monsters.dat",
         monsters_size - 1,
         {"monsters.dat: 5099 bytes: shorter than the 5100 of its layout; the rest reads as",
          "zeros, and its next save makes it 5100 bytes"}},
        {"empty",
         "config.dat",
         0,
         {"config.dat: 0 bytes: shorter than the 98 of its layout; all of it reads as",
          "zeros, and its next save makes it 98 bytes"}},
        {"longer",
         "users.dat",
         50000,
         {"users.dat: 50000 bytes: longer than the 36002 of its layout; the bytes past them",
          "are kept as they are"}},
        {"one byte long",
         "clas.dat",
         clas_size + 1,
         {"clas.dat: 156 bytes: longer than the 155 of its layout; the bytes past them are",
          "kept as they are"}},
        {"its layout's size", "armour.dat", armour_size, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir dir;
        write_files_with(c.file, c.size);
        const Bytes before = read_file(dir / c.file);
        NoticeWatch console(" Q");
        const RunReport report = run_program(console);

        std::vector<std::string> notice = main_menu;
        if (!c.rows.empty()) {
            notice = {"Problems with the game files:", ""};
            notice.insert(notice.end(), c.rows.begin(), c.rows.end());
            notice.insert(notice.end(), {"", "Press any key to go on."});
        }
        notice.resize(ScriptedConsole::test_rows);
        EXPECT_EQ(console.first_screen, notice);
        EXPECT_EQ(report.exit_status, 0);
        const std::size_t layout_size = std::ranges::find_if(data_files, [&](const DataFile& file) {
                                            return file.name == c.file;
                                        })->size;
        Bytes saved = before;
        saved.resize(std::max(c.size, layout_size), 0);
        EXPECT_EQ(read_file(dir / c.file), saved);
    }
}

// Size lines that the rest of the notice leaves no room for are counted on
// the last row there is, so that the key's prompt stays on the screen.
TEST(StartUpAndQuit, SizeLinesPastTheScreenAreCounted) {
    GameDir dir;
    for (const DataFile& file : data_files) write_file(file.name, Bytes(file.size + 1, 0));
    const std::vector<OpenSession> others(4, {4242, "bbs", "10:02"});
    NoticeWatch console(" Q");
    Records records;
    run_embsetup(console, records, others);

    std::vector<std::string> notice;
    for (std::size_t i = 0; i < others.size(); ++i)
        notice.insert(
            notice.end(),
            {"another embsetup, pid 4242, user bbs, open since 10:02: the later save merges",
             "field by field and asks about fields you both changed"});
    notice.insert(notice.end(), {"", "Problems with the game files:", ""});
    notice.insert(
        notice.end(),
        {
            "users.dat: 36003 bytes: longer than the 36002 of its layout; the bytes past them",
            "are kept as they are",
            "config.dat: 99 bytes: longer than the 98 of its layout; the bytes past them are",
            "kept as they are",
            "monsters.dat: 5101 bytes: longer than the 5100 of its layout; the bytes past",
            "them are kept as they are",
            "weapons.dat: 721 bytes: longer than the 720 of its layout; the bytes past them",
            "are kept as they are",
            "armour.dat: 721 bytes: longer than the 720 of its layout; the bytes past them",
            "are kept as they are",
        });
    notice.insert(notice.end(), {"and 2 more files of the wrong size (embsetup --check names them)",
                                 "", "Press any key to go on."});
    notice.resize(ScriptedConsole::test_rows);
    EXPECT_EQ(console.first_screen, notice);
    expect_main_menu(console);
}

// A run of the program in a child process, so that one that blocks is
// killed after a bounded wait instead of holding the test: its exit status
// (128 + 9 when killed) and its messages.
RunReport run_program_guarded(ScriptedConsole& console) {
    int channel[2];
    if (pipe(channel) != 0) return {-1, {"pipe failed"}};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const RunReport report = run_program(console);
        std::string text = std::to_string(report.exit_status) + "\n";
        for (const std::string& message : report.messages) text += message + "\n";
        if (write(channel[1], text.data(), text.size()) < 0) _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    pollfd ready{channel[0], POLLIN, 0};
    char buffer[4096];
    while (poll(&ready, 1, 30'000) > 0) {
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return {128 + WTERMSIG(status), {}};
    RunReport report{-1, {}};
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        if (at == 0)
            report.exit_status = std::stoi(text.substr(0, end));
        else
            report.messages.push_back(text.substr(at, end - at));
    }
    return report;
}

// A FIFO in place of users.dat, with no writer, would hold the start-up
// forever: it is refused at once, as a file that cannot be read, never
// written, and left as it was; the other files are saved as ever.
TEST(StartUpAndQuit, AFifoInPlaceOfAFileIsRefusedAtOnce) {
    GameDir dir;
    ASSERT_EQ(mkfifo((dir / "users.dat").c_str(), 0600), 0);
    ScriptedConsole console(" Q");
    const RunReport report = run_program_guarded(console);

    EXPECT_EQ(report.exit_status, 1);
    EXPECT_EQ(report.messages, (std::vector<std::string>{
                                   "users.dat: not a regular file (a FIFO)",
                                   created_files_line(dir, {"users.dat"}),
                                   "users.dat: not written, since it could not be read at start-up",
                               }));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "users.dat"));
    EXPECT_EQ(read_file(dir / "clas.dat").size(), clas_size);
}

// End of input, a hangup and a terminate all save the seven files like Q;
// a line typed halfway is dropped.
TEST(StartUpAndQuit, ConsoleThatGoesAwaySavesEverything) {
    const struct {
        int signal;
        const char* message;
    } cases[] = {
        {0, "terminal closed, all files saved"},
        {SIGHUP, "hangup: all files saved"},
        {SIGTERM, "terminated: all files saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        GameDir dir;
        ScriptedConsole console("A1Plate\r>1Hal");
        if (c.signal)
            console.push_signal(c.signal);
        else
            console.push_end_of_input();
        const RunReport report = run_program(console);

        EXPECT_EQ(report.exit_status, 0);
        EXPECT_EQ(report.messages,
                  (std::vector<std::string>{created_files_line(dir),
                                            "armour.dat: saved (1 field changed; history 1)",
                                            c.message}));
        const Bytes armour = read_file(dir / "armour.dat");
        EXPECT_EQ(get_text(armour, armour_at::name, armour_at::name_width), "Plate");
        EXPECT_EQ(armour, with(Bytes(armour_size, 0), {text_at(armour_at::name, "Plate")}));
        for (const DataFile& file : data_files) {
            EXPECT_EQ(read_file(dir / file.name).size(), file.size) << file.name;
        }
    }
}

TEST(StartUpAndQuit, ConsoleThatGoesAwayReportsWhatWasNotSaved) {
    GameDir dir;
    std::filesystem::create_directory(dir / "clas.dat");
    ScriptedConsole console;
    console.push_signal(SIGHUP);
    const RunReport report = run_program(console);

    EXPECT_EQ(report.exit_status, 1);
    EXPECT_EQ(report.messages, (std::vector<std::string>{
                                   "clas.dat: not a regular file (a directory)",
                                   created_files_line(dir, {"clas.dat"}),
                                   "clas.dat: not written, since it could not be read at start-up",
                                   "hangup: not every file could be saved",
                               }));
}

// After a reset converse.dat stays absent, unless lines were typed since.
TEST(StartUpAndQuit, ConversationAfterAReset) {
    {
        GameDir dir;
        write_file(dir / "converse.dat", patterned(converse_size, 8));
        ScriptedConsole console("Ryy Q");
        const RunReport report = run_program(console);
        EXPECT_EQ(report.exit_status, 0);
        EXPECT_EQ(report.messages,
                  std::vector<std::string>{created_files_line(dir, {"converse.dat"})});
        EXPECT_FALSE(file_exists(dir / "converse.dat"));
    }
    {
        GameDir dir;
        write_file(dir / "converse.dat", patterned(converse_size, 8));
        ScriptedConsole console("Ryy B>1After the reset\rrQ");
        const RunReport report = run_program(console);
        EXPECT_EQ(report.exit_status, 0);
        EXPECT_EQ(
            read_file(dir / "converse.dat"),
            with(Bytes(converse_size, 0),
                 {text_at(converse_at::text + converse_at::text_width * 1, "After the reset")}));
    }
}

}  // namespace
