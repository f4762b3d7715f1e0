// The screen model through the console's output operations: every case
// draws on a fresh screen and is checked against the whole screen and the
// cursor.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/support/scripted_console.h"

namespace {

// Runs a table of drawings, each on its own ScriptedConsole, and compares the resulting cells and
// cursor with what the case lists. The draw function goes through the console's printf, gotoxy and
// clrscr, and the parameterized test then reads back the rows and the cursor. A last test drives a
// Screen directly, without a console, to follow which rows survive changes of height. Table
// positions count from 1, those of Screen from 0.
struct ScreenCase {
    const char* name;
    std::function<void(Console&)> draw;
    std::map<int, std::string> rows;  // row (from 1) to its text; every other row blank
    int cursor_x;                     // from 1
    int cursor_y;
};

// Must stay above screen_cases: the table copies this string while it is initialized, and globals
// of one file are initialized in order of definition.
const std::string x80(80, 'x');

std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

const ScreenCase screen_cases[] = {
    {"eighty characters leave the cursor pending in column 80",
     [](Console& c) { c.printf("%s", x80.c_str()); },
     {{1, x80}},
     80,
     1},
    {"a line break after column 80 does not skip a row",
     [](Console& c) { c.printf("%s\nnext", x80.c_str()); },
     {{1, x80}, {2, "next"}},
     5,
     2},
    {"the next printable byte after column 80 wraps",
     [](Console& c) { c.printf("%sy", x80.c_str()); },
     {{1, x80}, {2, "y"}},
     2,
     2},
    {"41 characters from column 40 fill the row exactly",
     [](Console& c) {
         // Columns 40 to 80 hold 41 characters, so the wrap is still pending when the line break
         // comes, and "after" lands on row 2.
         c.gotoxy(40, 1);
         c.printf("%s\n%s", std::string(41, 'h').c_str(), "after");
     },
     {{1, spaces(39) + std::string(41, 'h')}, {2, "after"}},
     6,
     2},
    {"42 characters from column 40 carry one onto the next row",
     [](Console& c) {
         // The 42nd character takes the wrap to row 2, so the line break then leads to row 3.
         c.gotoxy(40, 1);
         c.printf("%s\n%s", std::string(42, 'h').c_str(), "after");
     },
     {{1, spaces(39) + std::string(41, 'h')}, {2, "h"}, {3, "after"}},
     6,
     3},
    {"a line break on the bottom row scrolls the screen up",
     [](Console& c) {
         // The 25th line break comes on the bottom row and scrolls once: "row 1" is lost and "end"
         // gets the emptied row 25.
         for (int i = 1; i <= 25; ++i) c.printf("row %d\n", i);
         c.printf("end");
     },
     [] {
         std::map<int, std::string> rows{{25, "end"}};
         for (int y = 1; y <= 24; ++y) rows[y] = "row " + std::to_string(y + 1);
         return rows;
     }(),
     4, 25},
    {"a pending wrap in the bottom corner scrolls only on the next byte",
     [](Console& c) {
         c.printf("top");
         c.gotoxy(1, 25);
         // Filling column 80 of row 25 must not scroll yet, or "top" would be gone from row 1.
         c.printf("%s", x80.c_str());
     },
     {{1, "top"}, {25, x80}},
     80,
     25},
    {"the byte after the bottom corner scrolls and wraps",
     [](Console& c) {
         c.printf("top\nsecond");
         c.gotoxy(1, 25);
         c.printf("%sz", x80.c_str());
     },
     {{1, "second"}, {24, x80}, {25, "z"}},
     2,
     25},
    {"gotoxy then output overwrites the cells there",
     [](Console& c) {
         c.printf("Strength: 100\nnext row");
         // "Strength: " takes ten columns, so column 11 is the 1 of 100 and the 7 turns it into
         // 700.
         c.gotoxy(11, 1);
         c.printf("%d", 7);
     },
     {{1, "Strength: 700"}, {2, "next row"}},
     12,
     1},
    {"gotoxy clears a pending wrap",
     [](Console& c) {
         c.printf("%s", x80.c_str());
         // Were the wrap still pending after the move, the "a" would land on row 4 instead of row
         // 3.
         c.gotoxy(1, 3);
         c.printf("a");
     },
     {{1, x80}, {3, "a"}},
     2,
     3},
    {"clrscr blanks every cell and homes the cursor",
     [](Console& c) {
         c.printf("one\ntwo\nthree");
         c.gotoxy(40, 20);
         c.printf("far");
         c.clrscr();
     },
     {},
     1,
     1},
    {"a carriage return goes to column 1 of the same row",
     [](Console& c) { c.printf("abcdef\rXY"); },
     {{1, "XYcdef"}},
     3,
     1},
    {"control bytes of an argument are cells",
     [](Console& c) { c.printf("<%s>", "\x1b]0;owned\x07\x1b[2J"); },
     {{1, "<\x1b]0;owned\x07\x1b[2J>"}},
     17,
     1},
    {"line feed and carriage return bytes from %s stay cells",
     [](Console& c) { c.printf("%s|", "a\nb\rc"); },
     {{1, "a\nb\rc|"}},
     7,
     1},
    {"%s writes DEL and bytes of the upper half as cells",
     [](Console& c) { c.printf("%s", "\x7f\xff\n\r"); },
     {{1, std::string("\x7f\xff\n\r", 4)}},
     5,
     1},
    {"numbers print by their formats",
     [](Console& c) {
         c.printf("%d %d %lu %lu", -32768, 32767, 0ul, static_cast<unsigned long>(4294967295u));
     },
     {{1, "-32768 32767 0 4294967295"}},
     26,
     1},
};

// GoogleTest finds this overload by argument type and shows the name for a failing case instead of
// the object's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenTable : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTable, DrawsTheExpectedScreen) {
    const ScreenCase& c = GetParam();
    ScriptedConsole console;
    c.draw(console);
    for (int y = 1; y <= ScriptedConsole::test_rows; ++y) {
        const auto expected = c.rows.find(y);
        // A row the case leaves out must read as empty, so stray output anywhere on the screen
        // fails too.
        EXPECT_EQ(console.row(y), expected == c.rows.end() ? "" : expected->second) << "row " << y;
    }
    EXPECT_EQ(console.screen().cursor_x() + 1, c.cursor_x);
    EXPECT_EQ(console.wherey(), c.cursor_y);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenTable, testing::ValuesIn(screen_cases), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores, and must be unique: two cases
    // differing only in punctuation would clash.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Screen, ResizeKeepsTheTopRowsUnlessTheCursorsRowWouldGo) {
    Screen screen(50);
    const auto print = [&screen](const std::string& text) {
        for (const char c : text) screen.put(static_cast<unsigned char>(c));
    };
    print("top");
    screen.move_to(0, 17);
    print("row 18");
    screen.move_to(0, 40);
    print("New strength? 12");
    screen.resize(60);
    EXPECT_EQ(screen.rows(), 60);
    EXPECT_EQ(screen.row_text(0), "top");
    EXPECT_EQ(screen.row_text(59), "");
    screen.resize(41);  // the cursor's row is the last: nothing goes
    EXPECT_EQ(screen.row_text(0), "top");
    EXPECT_EQ(screen.rows_gone(), 0);

    // The cursor's row 40 must become the last row, 23, so 40 - 23 = 17 rows go from the top and
    // "row 18", at index 17, becomes row 0.
    screen.resize(24);
    EXPECT_EQ(screen.rows_gone(), 17);
    EXPECT_EQ(screen.row_text(0), "row 18");
    EXPECT_EQ(screen.row_text(23), "New strength? 12");
    EXPECT_EQ(screen.cursor_x(), 16);
    EXPECT_EQ(screen.cursor_y(), 23);
    screen.newline();  // scrolling counts too
    EXPECT_EQ(screen.rows_gone(), 18);
    EXPECT_EQ(screen.row_text(22), "New strength? 12");
}

}  // namespace
