// embsetup as a real process under several terminal types: the keys and
// pastes that a terminal sends, at the main menu, at an editor's prompt, in
// a text entry and in a number entry, and the files they leave after Q.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"
#include "tests/support/process.h"
#include "tests/support/tmux.h"

using namespace session;

namespace {

constexpr int menu_prompt_row = 14;
constexpr int reset_question_row = 16;
// The armour editor's rows.
constexpr int armour_number_row = 3;
constexpr int armour_name_row = 4;
constexpr int armour_defense_row = 5;
constexpr int armour_price_row = 6;
constexpr int armour_entry_row = 11;  // "New name?" and the number prompts
// The monster editor's rows.
constexpr int monster_level_row = 3;
constexpr int monster_number_row = 4;
constexpr int monster_hitpoints_row = 8;
constexpr int monster_entry_row = 16;

const char* const terminal_types[] = {"screen", "tmux-256color", "xterm-256color"};

// Writes every game file with bytes of its own into dir, and returns them
// in the order of data_files.
std::vector<FixtureFile> write_fixtures(const GameDir& dir) {
    std::vector<FixtureFile> files;
    unsigned seed = 1;
    for (const DataFile& file : data_files) {
        files.push_back({file.name, patterned(file.size, seed++)});
        write_file(dir / file.name, files.back().bytes);
    }
    return files;
}

Bytes& fixture_bytes(std::vector<FixtureFile>& files, const std::string& name) {
    for (FixtureFile& file : files)
        if (file.name == name) return file.bytes;
    throw std::logic_error("no fixture " + name);
}

// embsetup started under the terminal type term in a game directory of
// patterned files, its main menu on the screen.
struct Embsetup {
    GameDir dir;
    std::vector<FixtureFile> files;
    TmuxSession pane;
    std::vector<std::string> menu;

    explicit Embsetup(const std::string& term)
        : files(write_fixtures(dir)),
          pane({"/usr/bin/env", "TERM=" + term, built_program("embsetup").string()},
               TmuxOptions{dir.path()}) {
        EXPECT_TRUE(pane.wait_for_row(menu_prompt_row, "What will you do?")) << pane.dump();
        EXPECT_EQ(pane.row(1), "E M B S E T U P");
        menu = pane.rows();
    }

    // Q at the main menu: the program ends with 0, every file holds what
    // expected says, and the files written are reported as saved.
    void quit_and_expect(const std::vector<FixtureFile>& expected,
                         const std::vector<std::string>& saved = {}) const {
        pane.send_text("Q");
        ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
        EXPECT_EQ(pane.exit_status(), 0);
        std::string report;
        for (const std::string& line : saved) report += "embsetup: " + line + "\n";
        EXPECT_EQ(pane.error_output(), report);
        for (const FixtureFile& file : expected)
            EXPECT_EQ(read_file(dir / file.name), file.bytes) << file.name;
    }
};

// Opens the armour editor on entry 0 and returns its rows.
std::vector<std::string> open_armour_editor(const TmuxSession& pane) {
    pane.send_text("A");
    EXPECT_TRUE(pane.wait_for_row(armour_number_row, "Current Armour Number: 0")) << pane.dump();
    EXPECT_EQ(pane.row(1), "Armour Editor");
    return pane.rows();
}

// Keys that name no command anywhere: plain and modified arrows, the
// editing and function keys, Alt with the keys of real commands, Shift-Tab.
// In an entry, Left, Right, Home, End and Delete have nothing to act on,
// since it is still empty when they come.
const std::vector<std::string> inert_key_names = {
    "Up",      "Down",    "Left", "Right", "S-Up",  "C-Right", "M-Left", "C-S-Down", "C-M-Up",
    "S-Left",  "Home",    "End",  "PPage", "NPage", "DC",      "IC",     "C-Home",   "S-End",
    "M-DC",    "C-PPage", "F1",   "F2",    "F3",    "F4",      "F5",     "F6",       "F7",
    "F8",      "F9",      "F10",  "F11",   "F12",   "S-F1",    "C-F5",   "M-F2",     "S-F2",
    "C-S-F12", "M-q",     "M-Q",  "M-g",   "M-a",   "M-r",     "M-1",    "M-.",      "BTab",
};

// The same kinds of key in forms that tmux does not send: a real xterm's
// Home and End (with and without smkx) and Ctrl-Home, an old xterm's
// Shift-F1, rxvt's Shift-Up, Ctrl-Up and Alt-Up, the Linux console's F1, a
// Ctrl-q in the CSI u form, rxvt's Home and End and its Shift and Ctrl
// forms. Then what a terminal sends unasked, with letters of commands in
// it: X10 mouse clicks at column 49 ("Q") and with button byte '#' ("A"),
// SGR and urxvt mouse reports, focus events, late answers to queries (OSC
// 11 with "rgb", OSC 52 with "c", DCS, APC with "G", device attributes).
const std::vector<std::string> other_terminal_sequences = {
    "\x1bOH",
    "\x1bOF",
    "\x1b[H",
    "\x1b[F",
    "\x1b[1;5H",
    "\x1bO2P",
    "\x1b[a",
    "\x1bOa",
    "\x1b\x1b[A",
    "\x1b[[A",
    "\x1b[113;5u",
    "\x1b[7~",
    "\x1b[8~",
    "\x1b[7$",
    "\x1b[8$",
    "\x1b[3$",
    "\x1b[2$",
    "\x1b[3^",
    "\x1b[M Q%",
    "\x1b[M#A%",
    "\x1b[<0;49;5M\x1b[<0;49;5m",
    "\x1b[32;49;5M",
    "\x1b[I\x1b[O",
    "\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\",
    "\x1b]52;c;Y2xhc3M=\a",
    "\x1bP1$r0;1m\x1b\\",
    "\x1b_Gi=1;OK\x1b\\",
    "\x1b[?1;2c",
};

// The keypad in application mode types its characters; at the main menu
// none of them is a command.
const std::vector<std::string> keypad_key_names = {
    "KP0", "KP1", "KP2", "KP3", "KP4", "KP5", "KP6", "KP7",
    "KP8", "KP9", "KP.", "KP+", "KP-", "KP*", "KP/", "KPEnter",
};

enum class Delivery { one_call, call_per_key };

struct KeyRun {
    const char* term;
    Delivery delivery;
};

// A terminal type as a part of a test's name, which takes no '-'.
std::string name_of(const char* term) {
    std::string name = term;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

std::string run_name(const KeyRun& run) {
    return name_of(run.term) + (run.delivery == Delivery::one_call ? "_one_call" : "_call_per_key");
}

void PrintTo(const KeyRun& run, std::ostream* out) {
    *out << run_name(run);
}

void send_keys(const TmuxSession& pane, const std::vector<std::string>& names,
               const std::vector<std::string>& sequences, Delivery delivery) {
    if (delivery == Delivery::one_call) {
        pane.send_keys(names);
        std::string bytes;
        for (const std::string& sequence : sequences) bytes += sequence;
        pane.send_bytes(bytes);
        return;
    }
    for (const std::string& name : names) pane.send_keys({name});
    for (const std::string& sequence : sequences) pane.send_bytes(sequence);
}

class IgnoredKeys : public testing::TestWithParam<KeyRun> {};

// Each context gets every key of the tables, then a key whose effect shows
// that the program is where it was: W opens the weapon editor from the
// menu, > steps the armour editor to entry 1, a typed name shows alone on
// the entry's row. Only the typed name reaches a file.
TEST_P(IgnoredKeys, TypeNothingAndRunNoCommand) {
    const KeyRun run = GetParam();
    Embsetup embsetup(run.term);
    const TmuxSession& pane = embsetup.pane;

    // At the main menu, the keypad too. A key taken for a letter would open
    // an editor, reset or quit, and W would then not bring the weapon editor.
    std::vector<std::string> menu_keys = inert_key_names;
    menu_keys.insert(menu_keys.end(), keypad_key_names.begin(), keypad_key_names.end());
    send_keys(pane, menu_keys, other_terminal_sequences, run.delivery);
    pane.send_text("W");
    ASSERT_TRUE(pane.wait_for_row(1, "Weapons Editor")) << pane.dump();
    EXPECT_EQ(pane.row(3), "Current Weapon Number: 0");
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();
    EXPECT_FALSE(pane.exit_status().has_value());

    // At the armour editor's prompt: no entry opens, no entry is stepped to.
    const std::vector<std::string> editor = open_armour_editor(pane);
    send_keys(pane, inert_key_names, other_terminal_sequences, run.delivery);
    pane.send_text(">");
    ASSERT_TRUE(pane.wait_for_row(armour_number_row, "Current Armour Number: 1")) << pane.dump();
    pane.send_text("<");
    ASSERT_TRUE(pane.wait_for_rows(editor)) << pane.dump();

    // In the name entry: nothing is typed before the name.
    pane.send_text("1");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name?")) << pane.dump();
    send_keys(pane, inert_key_names, other_terminal_sequences, run.delivery);
    pane.send_text("Plate");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name? Plate")) << pane.dump();
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(armour_name_row, "<1> Armour Name: Plate")) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();

    std::vector<FixtureFile> expected = embsetup.files;
    Bytes& armour = fixture_bytes(expected, "armour.dat");
    put(armour, text_at(armour_at::name, "Plate"));
    embsetup.quit_and_expect(expected, {"armour.dat: saved (1 field changed; history 1)"});
}

INSTANTIATE_TEST_SUITE_P(Terminals, IgnoredKeys,
                         testing::Values(KeyRun{"screen", Delivery::one_call},
                                         KeyRun{"tmux-256color", Delivery::one_call},
                                         KeyRun{"xterm-256color", Delivery::one_call},
                                         KeyRun{"xterm-256color", Delivery::call_per_key}),
                         [](const testing::TestParamInfo<KeyRun>& info) {
                             return run_name(info.param);
                         });

class KeyboardTerminal : public testing::TestWithParam<const char*> {};

// The keypad types digits, signs and '.', and its Enter ends a line: into a
// text entry and two number entries of armour 0, then '.' steps the armour
// editor and '+', '-' and '.' step the monster editor to monster 3 of level
// 2, whose hitpoints are typed on the keypad.
TEST_P(KeyboardTerminal, KeypadTypesItsCharacters) {
    Embsetup embsetup(GetParam());
    const TmuxSession& pane = embsetup.pane;

    open_armour_editor(pane);
    pane.send_text("1");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name?")) << pane.dump();
    pane.send_text("Mark");
    pane.send_keys({"KP2", "KPEnter"});
    ASSERT_TRUE(pane.wait_for_row(armour_name_row, "<1> Armour Name: Mark2")) << pane.dump();
    pane.send_text("2");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New defense?")) << pane.dump();
    pane.send_keys({"KP-", "KP4", "KP2", "KPEnter"});
    ASSERT_TRUE(pane.wait_for_row(armour_defense_row, "<2> Armour Defense: -42")) << pane.dump();
    pane.send_text("3");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New price?")) << pane.dump();
    pane.send_keys({"KP1", "KP2", "KP3", "KP4", "KP5", "KP6", "KP7", "KP8", "KP9", "KP0"});
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New price? 1234567890")) << pane.dump();
    pane.send_keys({"KPEnter"});
    ASSERT_TRUE(pane.wait_for_row(armour_price_row, "<3> Armour Price: 1234567890")) << pane.dump();
    pane.send_keys({"KP."});
    ASSERT_TRUE(pane.wait_for_row(armour_number_row, "Current Armour Number: 1")) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();

    pane.send_text("M");
    ASSERT_TRUE(pane.wait_for_row(1, "Monster Editor")) << pane.dump();
    pane.send_keys({"KP+", "KP+", "KP+", "KP-", "KP."});
    ASSERT_TRUE(pane.wait_for_row(monster_level_row, "Current Level: 2")) << pane.dump();
    EXPECT_EQ(pane.row(monster_number_row), "Current Monster Number: 3");
    pane.send_text("4");
    ASSERT_TRUE(pane.wait_for_row(monster_entry_row, "New HP?")) << pane.dump();
    pane.send_keys({"KP9", "KP9", "KPEnter"});
    ASSERT_TRUE(pane.wait_for_row(monster_hitpoints_row, "<4> Hitpoints: 99")) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();

    std::vector<FixtureFile> expected = embsetup.files;
    Bytes& armour = fixture_bytes(expected, "armour.dat");
    put(armour, text_at(armour_at::name, "Mark2"));
    put(armour, i16_at(armour_at::def, -42));
    put(armour, u32_at(armour_at::price, 1234567890));
    Bytes& monsters = fixture_bytes(expected, "monsters.dat");
    const std::size_t level = 1, number = 2;  // shown as level 2, monster 3
    put(monsters, i16_at(monsters_at::hp + (15 * level + number) * 2, 99));
    embsetup.quit_and_expect(expected, {"monsters.dat: saved (1 field changed; history 1)",
                                        "armour.dat: saved (3 fields changed; history 1)"});
}

// A paste at the main menu, at the reset's question and at an editor's
// prompt runs nothing; in a text or number entry it is typed at the cursor,
// without its line breaks and within the field's room.
TEST_P(KeyboardTerminal, PasteIsTypedOnlyInEntries) {
    Embsetup embsetup(GetParam());
    const TmuxSession& pane = embsetup.pane;

    pane.paste("QGA\nhello\nR");
    pane.send_text("W");
    ASSERT_TRUE(pane.wait_for_row(1, "Weapons Editor")) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();
    EXPECT_FALSE(pane.exit_status().has_value());

    // Taken as the two answers, "YY" would empty every player name.
    pane.send_text("R");
    ASSERT_TRUE(
        pane.wait_for_row(reset_question_row, "Do you wish to reset the player base of Embrith?"))
        << pane.dump();
    pane.paste("YY");
    pane.send_text("n");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();

    const std::vector<std::string> editor = open_armour_editor(pane);
    pane.paste("1>R");
    pane.send_text(">");
    ASSERT_TRUE(pane.wait_for_row(armour_number_row, "Current Armour Number: 1")) << pane.dump();
    pane.send_text("<");
    ASSERT_TRUE(pane.wait_for_rows(editor)) << pane.dump();

    // Typed "Mail", a real xterm's Home, the paste: it goes in before "Mail".
    // Then that xterm's End (without smkx) and one more letter.
    pane.send_text("1");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name?")) << pane.dump();
    pane.send_text("Mail");
    pane.send_bytes("\x1bOH");
    pane.paste("Ch\nai\tn");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name? ChainMail")) << pane.dump();
    pane.send_bytes("\x1b[F");
    pane.send_text("s");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name? ChainMails")) << pane.dump();
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(armour_name_row, "<1> Armour Name: ChainMails")) << pane.dump();

    pane.send_text("2");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New defense?")) << pane.dump();
    pane.paste("1\n5");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New defense? 15")) << pane.dump();
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(armour_defense_row, "<2> Armour Defense: 15")) << pane.dump();

    // Armour 1: a paste longer than the name's 29 characters is cut there.
    const std::string long_text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    const std::string kept = long_text.substr(0, armour_at::name_width - 1);
    pane.send_text(">");
    ASSERT_TRUE(pane.wait_for_row(armour_number_row, "Current Armour Number: 1")) << pane.dump();
    pane.send_text("1");
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name?")) << pane.dump();
    pane.paste(long_text);
    ASSERT_TRUE(pane.wait_for_row(armour_entry_row, "New name? " + kept)) << pane.dump();
    pane.send_keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_row(armour_name_row, "<1> Armour Name: " + kept)) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();

    std::vector<FixtureFile> expected = embsetup.files;
    Bytes& armour = fixture_bytes(expected, "armour.dat");
    put(armour, text_at(armour_at::name, "ChainMails"));
    put(armour, i16_at(armour_at::def, 15));
    put(armour, text_at(armour_at::name_width, kept));
    embsetup.quit_and_expect(expected, {"armour.dat: saved (3 fields changed; history 1)"});
}

// Escape ends a text entry and a number entry, each with something typed,
// and the field keeps its value: the editor shows it again and the file
// keeps its bytes. Each Escape goes alone, and its redraw is waited for.
TEST_P(KeyboardTerminal, EscapeLeavesTheFieldAsItWas) {
    Embsetup embsetup(GetParam());
    const TmuxSession& pane = embsetup.pane;
    const Bytes armour = fixture_bytes(embsetup.files, "armour.dat");

    const std::vector<std::string> editor = open_armour_editor(pane);
    EXPECT_EQ(pane.row(armour_defense_row),
              "<2> Armour Defense: " + std::to_string(get_i16(armour, armour_at::def)));
    EXPECT_EQ(pane.row(armour_price_row),
              "<3> Armour Price: " + std::to_string(get_u32(armour, armour_at::price)));

    const struct {
        const char* key;
        const char* prompt;
    } entries[] = {{"1", "New name?"}, {"2", "New defense?"}, {"3", "New price?"}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.prompt);
        pane.send_text(entry.key);
        ASSERT_TRUE(pane.wait_for_row(armour_entry_row, entry.prompt)) << pane.dump();
        pane.send_text("77");
        ASSERT_TRUE(pane.wait_for_row(armour_entry_row, std::string(entry.prompt) + " 77"))
            << pane.dump();
        pane.send_keys({"Escape"});
        ASSERT_TRUE(pane.wait_for_rows(editor)) << pane.dump();
    }

    // The key after an Escape is a key of its own again.
    pane.send_text(">");
    ASSERT_TRUE(pane.wait_for_row(armour_number_row, "Current Armour Number: 1")) << pane.dump();
    pane.send_text("R");
    ASSERT_TRUE(pane.wait_for_rows(embsetup.menu)) << pane.dump();
    embsetup.quit_and_expect(embsetup.files);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyboardTerminal, testing::ValuesIn(terminal_types),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return name_of(info.param);
                         });

}  // namespace
