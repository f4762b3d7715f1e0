// The terminal console in a real terminal emulator: the probe program runs
// in tmux; the tests type keys and read the pane's rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace {

using namespace std::chrono_literals;

const int prompt_row = 18;
const char prompt[] = "What do you want to do?";  // its trailing blank is not captured

// The probe's screen as the pane must show it: control and upper-half bytes
// as their code page 437 characters.
std::vector<std::string> probe_screen(int counter, int last_key, const std::string& text,
                                      int number) {
    std::vector<std::string> rows = {
        "Console probe",
        "Name: \u2190]0;owned\u2022\u2190[2J|",
        "Glyphs: \u263a\u2022\u25d8\u25cb\u25d9\u266a\u2190\u2302\u00c7\u00e9\u2591\u2588\u00df|",
        "Counter: " + std::to_string(counter),
        "Last key: " + std::to_string(last_key),
        "Text: " + text,
        "Number: " + std::to_string(number),
    };
    for (int field = 1; field <= 9; ++field)
        rows.push_back("<" + std::to_string(field) + "> Field number " + std::to_string(field) +
                       " of the probe: " + std::to_string(field * 111));
    rows.push_back("<R>eturn to Main Menu");
    rows.push_back(prompt);
    rows.resize(25);
    return rows;
}

// The probe started in a pane, its first screen drawn.
struct Probe {
    TmuxSession session;
    explicit Probe(const std::vector<std::string>& command = {test_tool("console_probe_tool")},
                   const TmuxOptions& options = {})
        : session(command, options) {
        EXPECT_TRUE(session.wait_for_row(prompt_row, prompt)) << session.dump();
    }
};

TEST(TerminalConsole, ShowsControlBytesAsGlyphsAndLeavesTheTerminalAlone) {
    Probe probe;
    const TmuxSession& pane = probe.session;
    EXPECT_EQ(pane.rows(), probe_screen(0, -1, "Longsword", 0)) << pane.dump();
    EXPECT_EQ(pane.cursor_y(), prompt_row);
    EXPECT_EQ(pane.cursor_x(), 25);
    // Neither the OSC title sequence nor anything else reached the terminal
    // as a control: the title is tmux's own, and no cell has a colour or an
    // attribute.
    EXPECT_EQ(pane.title().find("owned"), std::string::npos) << pane.title();
    for (const std::string& row : pane.rows_with_attributes())
        EXPECT_EQ(row.find('\x1b'), std::string::npos) << row;
}

TEST(TerminalConsole, ALocaleWithoutTheGlyphsShowsQuestionMarks) {
    Probe probe({"/usr/bin/env", "LC_ALL=C", test_tool("console_probe_tool").string()});
    const TmuxSession& pane = probe.session;
    EXPECT_EQ(pane.row(2), "Name: ?]0;owned??[2J|") << pane.dump();
    EXPECT_EQ(pane.row(3), "Glyphs: ?????????????|") << pane.dump();
    EXPECT_EQ(pane.title().find("owned"), std::string::npos) << pane.title();
}

TEST(TerminalConsole, DeliversKeyCodes) {
    struct KeyCase {
        std::vector<std::string> tmux_keys;
        const char* literal;
        int code;
    };
    const KeyCase cases[] = {
        {{}, "a", 97},
        {{}, "Z", 90},
        {{"Enter"}, nullptr, 13},
        {{"Tab"}, nullptr, 9},
        {{"C-c"}, nullptr, 3},
        {{"C-z"}, nullptr, 26},
        {{"C-\\"}, nullptr, 28},
        {{"BSpace"}, nullptr, 8},
        {{"C-h"}, nullptr, 8},
        {{"Up"}, nullptr, 256},
        {{"Left"}, nullptr, 258},
        {{"F1"}, nullptr, 270},
        {{"F5"}, nullptr, 274},
        {{"F12"}, nullptr, 281},
        {{"Home"}, nullptr, 260},
        {{"End"}, nullptr, 261},
        {{"DC"}, nullptr, 263},
        {{"PPage"}, nullptr, 264},
        // Modified keys and Alt are keys of their own, never their letters.
        {{"S-Up"}, nullptr, 0x1000 + 256},
        {{"C-Left"}, nullptr, 0x4000 + 258},
        {{"S-F1"}, nullptr, 0x1000 + 270},
        {{"C-F5"}, nullptr, 0x4000 + 274},
        {{"M-q"}, nullptr, 0x2000 + 'q'},
        {{"BTab"}, nullptr, 0x1000 + 9},
        {{}, "\u00e9", 0x82},
        {{"Escape"}, nullptr, 27},
    };
    Probe probe;
    const TmuxSession& pane = probe.session;
    for (const KeyCase& c : cases) {
        const std::string label = c.literal ? c.literal : c.tmux_keys.front();
        // A different key in between, so every case changes the row.
        pane.send_text("+");
        ASSERT_TRUE(pane.wait_for_row(5, "Last key: 43")) << label << "\n" << pane.dump();
        const auto sent = std::chrono::steady_clock::now();
        if (c.literal)
            pane.send_text(c.literal);
        else
            pane.send_keys(c.tmux_keys);
        EXPECT_TRUE(pane.wait_for_row(5, "Last key: " + std::to_string(c.code))) << label << "\n"
                                                                                 << pane.dump();
        // Escape arrives without ncurses' default wait of one second.
        if (c.code == 27) {
            EXPECT_LT(std::chrono::steady_clock::now() - sent, 800ms);
        }
    }
}

// The keypad types its characters whether the terminal type puts it into
// application mode (ESC O sequences) or leaves it numeric (Linux).
TEST(TerminalConsole, TheKeypadTypesItsCharactersUnderEveryTerminalType) {
    const std::pair<const char*, char> keypad[] = {
        {"KP0", '0'}, {"KP5", '5'}, {"KP9", '9'}, {"KP.", '.'},
        {"KP+", '+'}, {"KP-", '-'}, {"KP*", '*'}, {"KP/", '/'},
    };
    for (const char* term :
         {"screen", "screen-256color", "tmux-256color", "xterm-256color", "linux", "vt100"}) {
        SCOPED_TRACE(term);
        Probe probe({"/usr/bin/env", std::string("TERM=") + term,
                     test_tool("console_probe_tool").string()});
        const TmuxSession& pane = probe.session;
        for (const auto& [name, character] : keypad) {
            pane.send_keys({name});
            EXPECT_TRUE(pane.wait_for_row(5, "Last key: " + std::to_string(character)))
                << name << "\n"
                << pane.dump();
        }
        // Keypad Enter ends a line.
        pane.send_text("t");
        ASSERT_TRUE(pane.wait_for_row(20, "New text:")) << pane.dump();
        pane.send_keys({"KP4", "KP2", "KPEnter"});
        EXPECT_TRUE(pane.wait_for_row(6, "Text: 42")) << pane.dump();
    }
}

// ESC O t is the keypad's 4 only where the description switches the keypad
// to such forms; under a terminal type that never does, it is a key that
// names nothing (a VT100-style F5), never a typed 4.
TEST(TerminalConsole, KeypadFormsTypeOnlyWhereTheKeypadSendsThem) {
    const std::pair<const char*, int> cases[] = {
        {"vt100", '4'}, {"xterm-256color", '4'}, {"ansi", 300}, {"vt220", 300}, {"linux", 300},
    };
    for (const auto& [term, key] : cases) {
        SCOPED_TRACE(term);
        Probe probe({"/usr/bin/env", std::string("TERM=") + term,
                     test_tool("console_probe_tool").string()});
        const TmuxSession& pane = probe.session;
        pane.send_bytes("\x1bOt");
        EXPECT_TRUE(pane.wait_for_row(5, "Last key: " + std::to_string(key))) << pane.dump();
        pane.send_text("+");
        EXPECT_TRUE(pane.wait_for_row(4, "Counter: 1")) << pane.dump();
    }
}

// A UTF-8 locale that is not installed still means a UTF-8 terminal: the
// glyphs show as under C.UTF-8, not as question marks.
TEST(TerminalConsole, AUtf8LocaleThatIsNotInstalledStillShowsTheGlyphs) {
    Probe probe({"/usr/bin/env", "LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.UTF-8",
                 test_tool("console_probe_tool").string()});
    EXPECT_EQ(probe.session.rows(), probe_screen(0, -1, "Longsword", 0)) << probe.session.dump();
}

TEST(TerminalConsole, TextAndNumberEntriesEchoAndStore) {
    Probe probe;
    const TmuxSession& pane = probe.session;
    pane.send_text("t");
    ASSERT_TRUE(pane.wait_for_row(20, "New text:")) << pane.dump();
    pane.send_text("Axx");
    pane.send_keys({"BSpace", "BSpace"});
    pane.send_text("e");
    ASSERT_TRUE(pane.wait_for_row(20, "New text: Ae")) << pane.dump();
    EXPECT_EQ(pane.cursor_x(), 13);
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(6, "Text: Ae")) << pane.dump();

    pane.send_text("n");
    ASSERT_TRUE(pane.wait_for_row(20, "New number:")) << pane.dump();
    pane.send_text("-32768x");
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(7, "Number: -32768")) << pane.dump();
    EXPECT_EQ(pane.rows(), probe_screen(0, 'n', "Ae", -32768)) << pane.dump();
}

// The size of a file that has stopped growing.
std::uintmax_t settled_size(const std::filesystem::path& file) {
    std::uintmax_t last = 0;
    int unchanged = 0;
    for (int poll = 0; poll < 200 && unchanged < 3; ++poll) {
        std::this_thread::sleep_for(10ms);
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        unchanged = !error && size == last ? unchanged + 1 : 0;
        last = error ? 0 : size;
    }
    return last;
}

// A character typed past a text entry's room is not taken and rings the
// terminal's bell (its description's bel, BEL here) with the next update:
// once for keys that arrive together, and not for a key that fits.
TEST(TerminalConsole, ACharacterPastTheRoomRingsTheBell) {
    Probe probe;
    const TmuxSession& pane = probe.session;
    const std::filesystem::path output = pane.folder() / "output";
    pane.record_output(output);
    const auto bells = [&output] {
        settled_size(output);
        const Bytes recorded = read_file(output);
        const std::string sent(recorded.begin(), recorded.end());
        return std::count(sent.begin(), sent.end(), '\a');
    };
    pane.send_text("t");
    ASSERT_TRUE(pane.wait_for_row(20, "New text:")) << pane.dump();
    pane.send_text("abcdefghi");
    ASSERT_TRUE(pane.wait_for_row(20, "New text: abcdefghi")) << pane.dump();
    EXPECT_EQ(bells(), 0);
    pane.send_text("jk");
    pane.send_keys({"BSpace"});
    pane.send_text("Z");
    ASSERT_TRUE(pane.wait_for_row(20, "New text: abcdefghZ")) << pane.dump();
    const auto rung = bells();
    EXPECT_GE(rung, 1);
    EXPECT_LE(rung, 2);
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(6, "Text: abcdefghZ")) << pane.dump();
}

// A typed character that code page 437 lacks is not taken either, and the
// bell says so.
TEST(TerminalConsole, ACharacterTheCodePageLacksRingsTheBell) {
    Probe probe;
    const TmuxSession& pane = probe.session;
    const std::filesystem::path output = pane.folder() / "output";
    pane.record_output(output);
    pane.send_text("t");
    ASSERT_TRUE(pane.wait_for_row(20, "New text:")) << pane.dump();
    pane.send_text("a\u20acb");
    ASSERT_TRUE(pane.wait_for_row(20, "New text: ab")) << pane.dump();
    settled_size(output);
    const Bytes recorded = read_file(output);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\a'), 1);
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(6, "Text: ab")) << pane.dump();
}

TEST(TerminalConsole, ARedrawSendsOnlyTheChangedCells) {
    // script(1) records every byte that the probe sends to its terminal,
    // after a header line of its own.
    TmuxSession pane({"/usr/bin/script", "-q", "-f", "-O", "typescript", "-c",
                      "'" + test_tool("console_probe_tool").string() + "'"});
    const std::filesystem::path typescript = pane.folder() / "typescript";
    ASSERT_TRUE(pane.wait_for_row(prompt_row, prompt)) << pane.dump();
    const std::uintmax_t after_first_draw = settled_size(typescript);
    const Bytes recorded = read_file(typescript);
    const auto header_end = std::find(recorded.begin(), recorded.end(), '\n');
    ASSERT_NE(header_end, recorded.end());
    const auto first_draw =
        after_first_draw - static_cast<std::uintmax_t>(header_end + 1 - recorded.begin());

    // Each '+' draws the whole screen again; the second one changes one
    // number only (the last key stays '+').
    pane.send_text("+");
    ASSERT_TRUE(pane.wait_for_row(4, "Counter: 1")) << pane.dump();
    const std::uintmax_t before_redraw = settled_size(typescript);
    pane.send_text("+");
    ASSERT_TRUE(pane.wait_for_row(4, "Counter: 2")) << pane.dump();
    const std::uintmax_t redraw = settled_size(typescript) - before_redraw;

    std::cout << "first draw: " << first_draw << " bytes, redraw of one number: " << redraw
              << " bytes\n";
    // The first draw sends every character of the screen at least once; the
    // redraw sends the changed digit and two cursor movements.
    std::size_t characters = 0;
    for (const std::string& row : probe_screen(0, -1, "Longsword", 0)) characters += row.size();
    EXPECT_GE(first_draw, characters);
    EXPECT_LT(redraw, 32u);
    pane.send_text("q");
    EXPECT_TRUE(pane.wait_for_exit());
}

// What clearing an xterm and printing the pane's screen costs: ESC [ H
// ESC [ 2 J, the rows down to the last one in use (or the cursor's) joined
// by CR LF, the cursor's row padded up to it, and a cursor address when
// printing does not end at the cursor.
std::size_t clear_and_print_bytes(const TmuxSession& pane) {
    const std::vector<std::string> rows = pane.rows();
    const std::size_t cursor_x = static_cast<std::size_t>(pane.cursor_x() - 1);
    const std::size_t cursor_y = static_cast<std::size_t>(pane.cursor_y() - 1);
    std::size_t last = cursor_y;
    for (std::size_t y = cursor_y + 1; y < rows.size(); ++y)
        if (!rows[y].empty()) last = y;
    std::size_t bytes = std::strlen("\x1b[H\x1b[2J") + 2 * last;
    for (std::size_t y = 0; y <= last; ++y) bytes += rows[y].size();
    if (last == cursor_y && rows[last].size() <= cursor_x)
        bytes += cursor_x - rows[last].size();
    else
        bytes += ("\x1b[" + std::to_string(cursor_y + 1) + ";" + std::to_string(cursor_x + 1) + "H")
                     .size();
    return bytes;
}

// A new screen is printed on a cleared terminal rather than drawn over the
// old one cell by cell, so no step through embsetup's editors and back sends
// more than clearing the terminal and printing the screen it brings up.
TEST(TerminalConsole, NoStepSendsMoreThanAClearAndPrint) {
    TmuxSession pane({"/usr/bin/env", "TERM=xterm-256color", "/usr/bin/script", "-q", "-f", "-O",
                      "typescript", "-c", "'" + built_program("embsetup").string() + "'"});
    const std::filesystem::path typescript = pane.folder() / "typescript";
    ASSERT_TRUE(pane.wait_for_text("What will you do?")) << pane.dump();
    struct Step {
        const char* key;
        const char* shows;
    };
    const Step steps[] = {
        {"c", "Class Editor"},      {"r", "What will you do?"},
        {"p", "Player Editor"},     {">", "Current Player Number: 1"},
        {"-", "What will you do?"}, {"m", "Monster Editor"},
        {"r", "What will you do?"},
    };
    std::uintmax_t before = settled_size(typescript);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " shows " + step.shows);
        pane.send_text(step.key);
        ASSERT_TRUE(pane.wait_for_text(step.shows)) << pane.dump();
        const std::uintmax_t after = settled_size(typescript);
        EXPECT_LE(after - before, clear_and_print_bytes(pane)) << pane.dump();
        before = after;
    }
    pane.send_text("q");
    EXPECT_TRUE(pane.wait_for_exit());
}

// Bracketed paste is on while the probe runs and off again after it, also
// when it dies by a signal: script(1) records the bytes it sent.
TEST(TerminalConsole, PasteModeIsTurnedOffOnTheWayOut) {
    const std::string on = "\x1b[?2004h";
    const std::string off = "\x1b[?2004l";
    for (const char* leave : {"q", "!"}) {
        SCOPED_TRACE(leave);
        TmuxSession pane({"/usr/bin/script", "-q", "-f", "-O", "typescript", "-c",
                          "'" + test_tool("console_probe_tool").string() + "'"});
        ASSERT_TRUE(pane.wait_for_row(prompt_row, prompt)) << pane.dump();
        pane.send_text(leave);
        ASSERT_TRUE(pane.wait_for_exit());
        settled_size(pane.folder() / "typescript");
        const Bytes recorded = read_file(pane.folder() / "typescript");
        const std::string sent(recorded.begin(), recorded.end());
        const std::size_t turned_on = sent.rfind(on);
        ASSERT_NE(turned_on, std::string::npos);
        EXPECT_NE(sent.find(off, turned_on), std::string::npos);
    }
}

TEST(TerminalConsole, ACodePage437LocaleGetsCodePage437Bytes) {
    TmuxSession pane({"/usr/bin/env", "LC_ALL=en_US.IBM437", "/usr/bin/script", "-q", "-f", "-O",
                      "typescript", "-c", "'" + test_tool("console_probe_tool").string() + "'"});
    ASSERT_TRUE(pane.wait_for_row(prompt_row, prompt)) << pane.dump();
    pane.send_text("q");
    ASSERT_TRUE(pane.wait_for_exit());
    settled_size(pane.folder() / "typescript");
    const Bytes recorded = read_file(pane.folder() / "typescript");
    const std::string sent(recorded.begin(), recorded.end());
    // The controls as '?', and also 0x80 and 0x82, which an 8-bit terminal
    // would read as controls; the box and letter bytes as themselves.
    EXPECT_NE(sent.find("Glyphs: ??????????\xb0\xdb\xe1|"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Name: ?]0;owned??[2J|"), std::string::npos);
    for (const char c : sent) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << static_cast<int>(byte);
    }
}

TEST(TerminalConsole, ATooSmallTerminalAsksToBeEnlargedAndIgnoresKeys) {
    Probe probe;
    const TmuxSession& pane = probe.session;
    pane.resize(70, 20);
    ASSERT_TRUE(pane.wait_for_row(1, "Please enlarge the terminal to at least 80x24 (it is 70x20)"))
        << pane.dump();
    pane.send_text("+");
    // Once the probe has shown the next size, it has read the key typed before.
    pane.resize(79, 30);
    ASSERT_TRUE(pane.wait_for_row(1, "Please enlarge the terminal to at least 80x24 (it is 79x30)"))
        << pane.dump();
    pane.resize(80, 25);
    ASSERT_TRUE(pane.wait_for_row(prompt_row, prompt)) << pane.dump();
    EXPECT_EQ(pane.rows(), probe_screen(0, -1, "Longsword", 0)) << pane.dump();
    pane.send_text("+");
    EXPECT_TRUE(pane.wait_for_row(4, "Counter: 1")) << pane.dump();
}

TEST(TerminalConsole, AHangupEndsTheProgramAsAClosedConsole) {
    Probe probe;
    probe.session.kill_session();
    ASSERT_TRUE(probe.session.wait_for_exit());
    EXPECT_EQ(probe.session.exit_status(), 3);
    // The terminal's end and the hangup signal come together: either may be
    // seen first.
    EXPECT_THAT(probe.session.error_output(), testing::AnyOf("console_probe: closed (signal 1)\n",
                                                             "console_probe: closed (signal 0)\n"));
}

// A crash goes on to the handler that was there before the console: the
// default one dies by the signal, AddressSanitizer's reports and exits 1.
#if defined(__SANITIZE_ADDRESS__)
constexpr int segv_status = 1;
#else
constexpr int segv_status = 128 + SIGSEGV;
#endif

// Ways out after which the terminal must be as it was before the program.
TEST(TerminalConsole, EveryWayOutRestoresTheTerminal) {
    struct WayOut {
        const char* name;
        std::function<void(const TmuxSession&)> leave;
        int exit_status;
        const char* error_output;
    };
    const WayOut ways[] = {
        {"quit", [](const TmuxSession& pane) { pane.send_text("q"); }, 0, ""},
        {"SIGTERM", [](const TmuxSession& pane) { pane.signal_program(SIGTERM); }, 3,
         "console_probe: closed (signal 15)\n"},
        {"SIGHUP alone", [](const TmuxSession& pane) { pane.signal_program(SIGHUP); }, 3,
         "console_probe: closed (signal 1)\n"},
        {"abort", [](const TmuxSession& pane) { pane.send_text("!"); }, 128 + SIGABRT, nullptr},
        {"SIGSEGV", [](const TmuxSession& pane) { pane.signal_program(SIGSEGV); }, segv_status,
         nullptr},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        Probe probe;
        const TmuxSession& pane = probe.session;
        way.leave(pane);
        ASSERT_TRUE(pane.wait_for_exit());
        EXPECT_EQ(pane.exit_status(), way.exit_status);
        if (way.error_output) {
            EXPECT_EQ(pane.error_output(), way.error_output);
        }
        EXPECT_NE(pane.terminal_settings_before(), "");
        EXPECT_EQ(pane.terminal_settings_after(), pane.terminal_settings_before());
        // The pane shows what it showed before: the probe's screen is gone.
        EXPECT_FALSE(pane.wait_for_text("Console probe", 0ms)) << pane.dump();
    }
}

// The terminal is given back with the same bytes on every way out: the
// leave string of the description (here screen's, which tmux runs under),
// bracketed paste off, attributes off, the cursor shown, the keypad and the
// alternate screen left.
TEST(TerminalConsole, EveryWayOutSendsTheSameBytesToGiveTheTerminalBack) {
    const std::string leave = "\x1b[?2004l\x1b[m\x0f\x1b[34h\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l";
    const std::pair<const char*, std::function<void(const TmuxSession&)>> ways[] = {
        {"quit", [](const TmuxSession& pane) { pane.send_text("q"); }},
        {"SIGTERM", [](const TmuxSession& pane) { pane.signal_program(SIGTERM); }},
        {"SIGINT", [](const TmuxSession& pane) { pane.signal_program(SIGINT); }},
        {"SIGQUIT", [](const TmuxSession& pane) { pane.signal_program(SIGQUIT); }},
        {"abort", [](const TmuxSession& pane) { pane.send_text("!"); }},
        {"SIGSEGV", [](const TmuxSession& pane) { pane.signal_program(SIGSEGV); }},
    };
    for (const auto& [name, leave_by] : ways) {
        SCOPED_TRACE(name);
        Probe probe;
        const TmuxSession& pane = probe.session;
        const std::filesystem::path output = pane.folder() / "output";
        pane.record_output(output);
        pane.send_text("+");
        ASSERT_TRUE(pane.wait_for_row(4, "Counter: 1")) << pane.dump();
        leave_by(pane);
        ASSERT_TRUE(pane.wait_for_exit());
        settled_size(output);
        const Bytes recorded = read_file(output);
        const std::string sent(recorded.begin(), recorded.end());
        const std::size_t left = sent.rfind(leave.substr(0, 8));
        ASSERT_NE(left, std::string::npos) << name;
        EXPECT_EQ(sent.substr(left), leave);
    }
}

TEST(TerminalConsole, RefusesToRunWithoutATerminal) {
    const ProcessResult piped = run_process(test_tool("console_probe_tool"), {});
    EXPECT_EQ(piped.exit_status, 2);
    EXPECT_EQ(piped.err, "console_probe: standard input is not a terminal\n");

    TmuxSession pane(
        {"/bin/sh", "-c", "exec '" + test_tool("console_probe_tool").string() + "' > output"});
    ASSERT_TRUE(pane.wait_for_exit());
    EXPECT_EQ(pane.exit_status(), 2);
    EXPECT_EQ(pane.error_output(), "console_probe: standard output is not a terminal\n");
}

}  // namespace
