// The update of an 80x24 terminal from the screen model, byte for byte, on
// xterm's capabilities written out here: from what the terminal shows to
// the model, and then nothing more for the same model.
#include "console/terminal_frame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs terminal_update over a table of cases and compares the bytes it returns with hand-written
// ones. For a case, screen_of builds the model and, where one is given, the earlier screen, which
// shown_of turns into the record of what the terminal shows. drawing supplies the capabilities of
// the case's terminal. The update's own record of the shown screen is then fed back in, so a wrong
// record fails even when the first bytes were right.
const TerminalSize size{80, 24};
const std::string x80(80, 'x');
const std::string x79(79, 'x');
const std::string clear = "\x1b[H\x1b[2J";
// Rewriting these three cells costs nine bytes against six for a cursor address such as ESC [ 1 ;
// 5 H, so moving across them is cheaper.
const std::string blocks = "\xdb\xdb\xdb";  // three full blocks, three bytes each on the terminal

enum class Terminal {
    xterm,
    wraps_at_once,           // automatic margins without the delayed wrap
    no_clear_to_end_of_row,  // xterm without el
};

// Every byte is its own glyph but the full block, which takes the three
// bytes of its UTF-8 form.
TerminalDrawing drawing(Terminal terminal) {
    TerminalDrawing drawing;
    for (int byte = 0; byte < 256; ++byte)
        drawing.glyphs[byte] = std::string(1, static_cast<char>(byte));
    drawing.glyphs[0xdb] = "\u2588";
    drawing.clear = clear;
    // Coordinates count from 0 and arrive column first, while the sequence counts from 1 and names
    // the row first: (9, 3) becomes ESC [ 4 ; 10 H.
    drawing.cursor_address = [](int x, int y) {
        return "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
    };
    // An empty string stands for a missing capability; the expected bytes then blank the rest of a
    // row with spaces.
    drawing.clear_to_end_of_row = terminal == Terminal::no_clear_to_end_of_row ? "" : "\x1b[K";
    drawing.carriage_return = "\r";
    // Moves down in the same column, so reaching the next row's start from elsewhere needs the
    // carriage return first.
    drawing.line_down = "\n";
    drawing.wraps_at_once = terminal == Terminal::wraps_at_once;
    return drawing;
}

// A screen: rows (from 0) to their text, every other row blank, and the
// cursor (from 0).
struct Picture {
    std::vector<std::pair<int, std::string>> rows;
    int cursor_x;
    int cursor_y;
};

Screen screen_of(const Picture& picture) {
    Screen screen(size.rows);
    for (const auto& [y, text] : picture.rows) {
        screen.move_to(0, y);
        for (const char c : text) screen.put(static_cast<unsigned char>(c));
    }
    // Set last, because writing the rows moves the cursor too.
    screen.move_to(picture.cursor_x, picture.cursor_y);
    return screen;
}

// Cells are appended row after row from the top, the order terminal_update is given them in.
ShownScreen shown_of(const Screen& screen) {
    ShownScreen shown{{}, screen.cursor_x(), screen.cursor_y()};
    for (int y = 0; y < screen.rows(); ++y)
        shown.cells.insert(shown.cells.end(), screen.row_cells(y).begin(),
                           screen.row_cells(y).end());
    return shown;
}

struct FrameCase {
    const char* name;
    std::optional<Picture> shown;  // none: what the terminal shows is not known
    Picture model;
    std::string bytes;
    Terminal terminal = Terminal::xterm;
};

// Must stay above frame_cases, which copies it during initialisation from top to bottom. The
// cursor is at column 18, one blank after the 17 characters of the question.
const Picture editor{{{0, "Class Editor"},
                      {2, "<1> Name: Fighter"},
                      {3, "<2> Hit points: 10"},
                      {4, "<3> Strength: 12"},
                      {5, "<4> Dexterity: 9"},
                      {7, "What will you do?"}},
                     18,
                     7};

// The expected bytes follow from the cost of each route. Emptying one row takes 3 bytes (ESC [ K)
// against 7 for a clear. Emptying two takes 3 + 1 + 3, plus 6 to bring the cursor home, 13 in all,
// so the clear wins. After a full row, a terminal with the delayed wrap still needs CR LF, while
// one that wraps at once is already on the next row; there, a character in the bottom right cell
// would scroll the screen, so only 79 are sent.
const FrameCase frame_cases[] = {
    {"nothing changed sends nothing", editor, editor, ""},
    {"nothing known: the screen is cleared and printed",
     std::nullopt,
     {{{0, "Main Menu"}, {2, "<C>lass Editor"}}, 17, 3},
     clear + "Main Menu\r\n\n<C>lass Editor\x1b[4;18H"},
    {"most rows new: cleared, rows joined by CR LF without their trailing blanks",
     editor,
     {{{0, "Main Menu   "}, {1, "<C>lass Editor"}, {2, "<P>layer Editor"}, {3, "Choose: "}}, 8, 3},
     clear + "Main Menu\r\n<C>lass Editor\r\n<P>layer Editor\r\nChoose: "},
    {"one changed cell: a move to it, the cell and the cursor's address",
     Picture{{{3, "Counter: 1"}, {18, "What do you want to do?"}}, 24, 18},
     {{{3, "Counter: 2"}, {18, "What do you want to do?"}}, 24, 18},
     "\x1b[4;10H2\x1b[19;25H"},
    {"the cursor alone moved: its address",
     Picture{{{18, "What do you want to do?"}}, 0, 0},
     {{{18, "What do you want to do?"}}, 24, 18},
     "\x1b[19;25H"},
    {"a carriage return back to the row's start",
     Picture{{{0, "abc"}}, 3, 0},
     {{{0, "Xbc"}}, 1, 0},
     "\rX"},
    {"a carriage return and a line down to the next row's start",
     Picture{{{0, "Level 1"}, {1, "gold"}}, 7, 0},
     {{{0, "Level 1"}, {1, "Gold"}}, 1, 1},
     "\r\nG"},
    {"from a row's start a line down alone",
     Picture{{{1, "gold"}}, 0, 0},
     {{{1, "Gold"}}, 1, 1},
     "\nG"},
    {"an unchanged cell between two changes is written over, not moved across",
     Picture{{{0, "a-b"}}, 3, 0},
     {{{0, "x-y"}}, 3, 0},
     "\rx-y"},
    {"unchanged cells longer than a move are moved across",
     Picture{{{0, "a" + blocks + "b"}}, 5, 0},
     {{{0, "x" + blocks + "y"}}, 5, 0},
     "\rx\x1b[1;5Hy"},
    {"a row that got shorter: its new cells and a clear to the end of the row",
     Picture{{{0, "Player Editor"}, {2, "Name: Longsword"}}, 15, 2},
     {{{0, "Player Editor"}, {2, "Name: Axe"}}, 9, 2},
     "\x1b[3;7HAxe\x1b[K"},
    {"a row that got shorter without clear to end of row: blanks over the rest",
     Picture{{{0, "Player Editor"}, {2, "Name: Longsword"}}, 15, 2},
     {{{0, "Player Editor"}, {2, "Name: Axe"}}, 9, 2},
     "\x1b[3;7HAxe      \x1b[3;10H",
     Terminal::no_clear_to_end_of_row},
    {"one row emptied: a clear to its end is shorter than a clear of the screen",
     Picture{{{0, "x"}}, 0, 0},
     {{}, 0, 0},
     "\x1b[K"},
    {"two rows emptied: a clear of the screen is shorter than two clears to the end",
     Picture{{{0, "x"}, {1, "y"}}, 0, 0},
     {{}, 0, 0},
     clear},
    {"a full row waits at the last column for the next",
     std::nullopt,
     {{{0, x80}, {1, "next"}}, 4, 1},
     clear + x80 + "\r\nnext"},
    {"a full row on a terminal that wraps at once: the next row follows it",
     std::nullopt,
     {{{0, x80}, {1, "next"}}, 4, 1},
     clear + x80 + "next",
     Terminal::wraps_at_once},
    {"a full bottom row is printed whole",
     std::nullopt,
     {{{23, x80}}, 0, 0},
     clear + "\x1b[24;1H" + x80 + "\x1b[1;1H"},
    {"a terminal that wraps at once leaves the bottom right cell blank",
     std::nullopt,
     {{{23, x80}}, 0, 0},
     clear + "\x1b[24;1H" + x79 + "\x1b[1;1H",
     Terminal::wraps_at_once},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FrameCase's namespace;
// failures then show the case's name instead of raw object bytes.
void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name;
}

class TerminalFrameTable : public testing::TestWithParam<FrameCase> {};

TEST_P(TerminalFrameTable, SendsTheExpectedBytes) {
    const FrameCase& c = GetParam();
    const TerminalDrawing terminal = drawing(c.terminal);
    const Screen model = screen_of(c.model);
    // A ShownScreen without cells means unknown contents, which forces the clear and print.
    const ShownScreen shown = c.shown ? shown_of(screen_of(*c.shown)) : ShownScreen{};

    const TerminalUpdate update = terminal_update(terminal, size, shown, model);
    EXPECT_EQ(update.bytes, c.bytes);
    // Never more than a clear and print, which does not depend on what is shown.
    EXPECT_LE(update.bytes.size(), terminal_update(terminal, size, {}, model).bytes.size());
    EXPECT_EQ(update.shown.cursor_x, model.cursor_x());
    EXPECT_EQ(update.shown.cursor_y, model.cursor_y());
    // Also holds where the bottom right cell was left blank: the update must not try that cell
    // again on every redraw.
    EXPECT_EQ(terminal_update(terminal, size, update.shown, model).bytes, "")
        << "the same model again";
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalFrameTable, testing::ValuesIn(frame_cases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "one
                             // row emptied: a" becomes "one_row_emptied__a". Names that differ
                             // only in punctuation would collide, and GoogleTest rejects
                             // duplicates.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
