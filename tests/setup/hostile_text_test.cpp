// Names that players and other tools put into the game's files, holding
// terminal controls: escape, CSI, OSC title and clipboard sequences, BEL,
// SO/SI and charset switches, C1 bytes and lone UTF-8 lead bytes. A real
// embsetup in tmux shows each byte as its code page 437 character in every
// editor; the pane's title, colours, cursor and screen stay as the program
// drew them; and Q writes every file back byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_offsets.h"
#include "tests/support/real_run.h"

using namespace real_run;

namespace {

// Each text as it lies in its file, and how the screen must show it.
const std::string player_name = "\x1b]0;owned\x07\x0e\x0fX";
const std::string player_name_shown = "←]0;owned•♫☼X";
const std::string player_handle =
    "\x1b]52;c;aGk=\x07\x9b"
    "2J";
const std::string player_handle_shown = "←]52;c;aGk=•¢2J";
const std::string line_text =
    "\x1b[31mred\x9d"
    "0;t\x07\xc3\xe2\xf0!";
const std::string line_text_shown = "←[31mred¥0;t•├Γ≡!";
const std::string armour_name = "\x1b[2J\x1b[Hwiped";
const std::string armour_name_shown = "←[2J←[Hwiped";
const std::string weapon_name = "\x1b]2;title\x1b\\";
const std::string weapon_name_shown = "←]2;title←\\";
const std::string monster_name =
    "\x9b"
    "1;1H\x9d"
    "2;x\x07";
const std::string monster_name_shown = "¢1;1H¥2;x•";
const std::string class_name = "\x1b(0qqq\x1b(B";
const std::string class_name_shown = "←(0qqq←(B";
const std::string sysop_name = "\x1b[?1049l\x1b[?25l";
const std::string sysop_name_shown = "←[?1049l←[?25l";

void put_into(const fs::path& file, std::size_t offset, const std::string& text) {
    Bytes bytes = read_file(file);
    put(bytes, text_at(offset, text));
    write_file(file, bytes);
}

void write_hostile_game(const fs::path& dir) {
    write_game(dir);
    put_into(dir / "users.dat", users_at::player, player_name);
    put_into(dir / "users.dat", users_at::player_handle, player_handle);
    Bytes users = read_file(dir / "users.dat");
    put(users, i16_at(users_at::player_armour_no, -1));  // slot 0 wears no armour,
    put(users, i16_at(users_at::player_weapon_no, -1));  // carries no weapon,
    put(users, i16_at(users_at::player_class, 0));       // and is of class 0
    write_file(dir / "users.dat", users);
    put_into(dir / "converse.dat", converse_at::text, line_text);
    Bytes converse = read_file(dir / "converse.dat");
    put(converse, i16_at(converse_at::pl, 0));  // said by slot 0
    write_file(dir / "converse.dat", converse);
    put_into(dir / "armour.dat", armour_at::name, armour_name);
    put_into(dir / "weapons.dat", armour_at::name, weapon_name);
    put_into(dir / "monsters.dat", monsters_at::name, monster_name);
    put_into(dir / "clas.dat", clas_at::name, class_name);
    put_into(dir / "config.dat", config_at::sysname, sysop_name);
}

struct Row {
    int y;
    std::string text;
    bool whole = true;  // else the row begins with text
};

struct EditorScreen {
    const char* key;
    std::vector<Row> rows;  // title, hostile rows, and the prompt
    int cursor_x;           // right behind the prompt
    int cursor_y;
    const char* leave;
};

const std::vector<EditorScreen> screens = {
    {"A",
     {{1, "Armour Editor"},
      {4, "<1> Armour Name: " + armour_name_shown},
      {9, "What do you want to do?"}},
     25,
     9,
     "r"},
    {"W",
     {{1, "Weapons Editor"},
      {4, "<1> Weapon Name: " + weapon_name_shown},
      {9, "What would you like to do?"}},
     28,
     9,
     "r"},
    {"M",
     {{1, "Monster Editor"},
      {5, "<1> Monster Name: " + monster_name_shown},
      {14, "What would you like to do?"}},
     28,
     14,
     "r"},
    {"C",
     {{1, "Class Editor"},
      {4, "<1> Class Name: " + class_name_shown},
      {15, "What would you like to do?"}},
     28,
     15,
     "r"},
    {"B",
     {{1, "Bar Conversation Editor"},
      {4, "<1> Line Text: " + line_text_shown},
      {5, "<2> Player Who Says it: " + player_handle_shown},
      {8, "What do you want to do?"}},
     25,
     8,
     "r"},
    {"G",
     {{1, "General Options Editor"},
      {3, "<1> SysOp's Name: " + sysop_name_shown},
      {10, "What would you like to do?"}},
     28,
     10,
     "r"},
    // The handle's item begins in column 40.
    {"P",
     {{1, "Player Editor"},
      {5, "<1> Player Name: " + player_name_shown + std::string(9, ' ') +
              "<2> Player Handle: " + player_handle_shown},
      {11, "<J> Class: " + class_name_shown + " ", false},
      {23, "What would you like to do?"}},
     28,
     23,
     "-"},
};

// The cursor is placed after the rows are drawn: poll for it with a deadline.
bool cursor_reaches(const TmuxSession& tmux, int x, int y) {
    const auto deadline = std::chrono::steady_clock::now() + TmuxSession::default_wait;
    while (tmux.cursor_x() != x || tmux.cursor_y() != y) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void expect_no_attributes(const TmuxSession& tmux) {
    for (const std::string& row : tmux.rows_with_attributes())
        EXPECT_EQ(row.find('\x1b'), std::string::npos) << "colours or attributes changed:\n"
                                                       << tmux.dump();
}

TEST(HostileText, ShowsAsCodePage437InEveryEditorAndIsWrittenBackAsItWas) {
    GameDir dir;
    write_hostile_game(dir.path());
    const DiskState before = snapshot(dir.path());

    TmuxSession tmux(embsetup_command(false), {dir.path()});
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump() << tmux.error_output();
    const std::string title = tmux.title();

    for (const EditorScreen& screen : screens) {
        SCOPED_TRACE(std::string("editor key ") + screen.key);
        tmux.send_text(screen.key);
        ASSERT_TRUE(tmux.wait_for_row(screen.rows.front().y, screen.rows.front().text))
            << tmux.dump();
        // The screen is drawn whole before the keys are read, so the prompt
        // row appearing means every row is there.
        ASSERT_TRUE(tmux.wait_for_row(screen.rows.back().y, screen.rows.back().text))
            << tmux.dump();
        for (const Row& row : screen.rows) {
            if (row.whole)
                EXPECT_EQ(tmux.row(row.y), row.text) << tmux.dump();
            else
                EXPECT_TRUE(tmux.row(row.y).starts_with(row.text)) << tmux.dump();
        }
        EXPECT_TRUE(cursor_reaches(tmux, screen.cursor_x, screen.cursor_y))
            << "cursor at " << tmux.cursor_x() << "," << tmux.cursor_y();
        EXPECT_EQ(tmux.title(), title);
        expect_no_attributes(tmux);
        tmux.send_text(screen.leave);
        ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();
    }

    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_exit());
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(), "");
    EXPECT_EQ(tmux.title(), title);
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

}  // namespace
