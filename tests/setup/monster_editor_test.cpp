// The monster editor, run from the main menu: its screen, its two independent
// cursors and every field written at monster (L, n)'s offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"

using namespace session;

namespace {

// Where monster (L, n)'s value of each field lies in monsters.dat.
std::size_t name_at(int L, int n) {
    // L and n count from 0 while the screen counts from 1. Fifteen monsters make a level, so level
    // 10, monster 15 is (9, 14), entry 15 * 9 + 14 = 149. Neither index is checked here.
    return monsters_at::name + monsters_at::name_width * (15 * L + n);
}
std::size_t hp_at(int L, int n) {
    return monsters_at::hp + 2 * (15 * L + n);
}
std::size_t att_at(int L, int n) {
    return monsters_at::att + 2 * (15 * L + n);
}
// Experience and gold take four bytes an entry, hitpoints, attack and defense two: the experience
// of monster (2, 6), entry 36, lies 144 bytes past exp.
std::size_t exp_at(int L, int n) {
    return monsters_at::exp + 4 * (15 * L + n);
}
std::size_t gold_at(int L, int n) {
    return monsters_at::gold + 4 * (15 * L + n);
}
std::size_t def_at(int L, int n) {
    return monsters_at::def + 2 * (15 * L + n);
}

// The pattern under the values makes a write to a wrong place show when whole files are compared.
// The numbers are ones a wrong type would spoil: a negative defense, an experience above
// 2147483647 and a gold value that needs more than 16 bits.
Bytes monsters_fixture() {
    Bytes bytes = patterned(monsters_size, 9);
    put(bytes, text_at(name_at(0, 0), "Rat"));
    put(bytes, i16_at(att_at(0, 0), 3));
    put(bytes, i16_at(def_at(0, 0), -2));
    put(bytes, i16_at(hp_at(0, 0), 10));
    put(bytes, u32_at(exp_at(0, 0), 4000000000u));
    put(bytes, u32_at(gold_at(0, 0), 65536));
    put(bytes, text_at(name_at(2, 6), "Troll"));
    put(bytes, text_at(name_at(9, 14), "Dragon"));
    return bytes;
}

// Both cursors start at 1, so steps(9, 14) ends on level 10, monster 15, the last entry of the
// file.
std::string steps(int levels, int monsters) {
    return std::string(levels, '>') + std::string(monsters, '+');
}

TEST(MonsterEditor, ScreenOfLevelOneMonsterOne) {
    GameDir dir;
    write_file(dir / "monsters.dat", monsters_fixture());
    ScriptedConsole console;
    console.push_key('M');
    // The end of input lets run_program return while the editor's screen still stands.
    console.push_end_of_input();
    run_program(console);

    const std::vector<std::string> screen = {
        "Monster Editor",
        "",
        "Current Level: 1",
        "Current Monster Number: 1",
        "<1> Monster Name: Rat",
        "<2> Attack Strength: 3",
        "<3> Defense Strength: -2",
        "<4> Hitpoints: 10",
        "<5> Experience: 4000000000",
        "<6> Gold: 65536",
        "< or > to increase/decrease level",
        "- or + to increase/decrease monster number",
        "<R>eturn to Main Menu",
        "What would you like to do?",
        "",
    };
    expect_screen(console, screen);
    // The cursor is counted from 0, unlike row(): 13 is the fourteenth row, and 27 is the column
    // after the prompt's 26 characters and its blank.
    EXPECT_EQ(console.screen().cursor_y(), 13);
    EXPECT_EQ(console.screen().cursor_x(), 27);
}

// Each case holds the keys typed after the editor opens, a screen row counted from 1, its text,
// and the bytes that change; an empty list of bytes means that none do. In ">477\r" the '>' goes
// to level 2, '4' picks the hitpoints and 77 is the number. The same cases serve the screen test
// and the test after quitting.
std::vector<FieldCase> monster_cases() {
    return {
        {"1Goblin\r", 5, "<1> Monster Name: Goblin", text_at(name_at(0, 0), "Goblin")},
        {steps(9, 14) + "1Nineteen characters!\r", 5, "<1> Monster Name: Nineteen characters",
         text_at(name_at(9, 14), "Nineteen characters")},
        {"2-300\r", 6, "<2> Attack Strength: -300", i16_at(att_at(0, 0), -300)},
        {"3 42abc\r", 7, "<3> Defense Strength: 42", i16_at(def_at(0, 0), 42)},
        // Level 2, monster 1: hp of (1, 0), the bytes at 3030 and 3031.
        {">477\r", 8, "<4> Hitpoints: 77", i16_at(monsters_at::hp + 2 * (15 * 1 + 0), 77)},
        // A number the field cannot hold is refused.
        {"5-1\r", 9, "<5> Experience: 4000000000", exp_at(0, 0), {}},
        {"2-32769\r", 6, "<2> Attack Strength: 3", att_at(0, 0), {}},
        {"62147483648\r", 10, "<6> Gold: 2147483648", u32_at(gold_at(0, 0), 2147483648u)},
        // The last monster's gold is the last four bytes before def.
        {steps(9, 14) + "6123456\r", 10, "<6> Gold: 123456",
         u32_at(monsters_at::gold + 4 * (15 * 9 + 14), 123456)},
        {steps(9, 14) + "3-1\r", 7, "<3> Defense Strength: -1",
         i16_at(monsters_at::def + 2 * (15 * 9 + 14), -1)},
        // Level 3, monster 7, then '>': level 4, monster 7; '+': monster 8.
        {steps(2, 6), 5, "<1> Monster Name: Troll", 0, {}},
        {steps(2, 6) + ">", 4, "Current Monster Number: 7", 0, {}},
        {steps(2, 6) + ">", 3, "Current Level: 4", 0, {}},
        {steps(3, 6) + "+2555\r", 6, "<2> Attack Strength: 555", i16_at(att_at(3, 7), 555)},
        {steps(3, 6) + "+", 4, "Current Monster Number: 8", 0, {}},
        {steps(3, 6) + "-_", 4, "Current Monster Number: 5", 0, {}},
        // The bounds: no wrap, and the other cursor stays.
        {std::string(12, '.') + "=", 3, "Current Level: 10", 0, {}},
        {std::string(12, '.') + "=", 4, "Current Monster Number: 2", 0, {}},
        {std::string(20, '=') + ">", 4, "Current Monster Number: 15", 0, {}},
        {std::string(20, '=') + ">", 3, "Current Level: 2", 0, {}},
        {steps(9, 14), 5, "<1> Monster Name: Dragon", 0, {}},
        {"<,-_", 3, "Current Level: 1", 0, {}},
        {"<,-_", 4, "Current Monster Number: 1", 0, {}},
    };
}

// This test opens the editor with a small m and the next one with a capital, so both keys are
// covered.
TEST(MonsterEditor, EveryFieldShowsAndStoresWhatWasTyped) {
    expect_each_field_case('m', {{"monsters.dat", monsters_fixture()}}, monster_cases());
}

TEST(MonsterEditor, QuitWritesEveryFieldOfTheSession) {
    expect_session_after_quit('M', {{"monsters.dat", monsters_fixture()}}, monster_cases());
}

TEST(MonsterEditor, KeysOutsideTheTableDoNothing) {
    // '#' is not among these keys, since it asks for a level and a monster.
    expect_keys_ignored('M', "0789xQ*\r ");
}

TEST(MonsterEditor, EveryStepRedrawsTheScreen) {
    GameDir dir;
    ScriptedConsole console("M<,-_>.+=");
    console.push_end_of_input();
    run_program(console);
    // Two clears come before the steps, for the main menu and the editor's first screen. The eight
    // steps add one each, also the first four, which find both cursors at their lower bound.
    EXPECT_EQ(console.clears(), 2 + 8);
}

}  // namespace

namespace {

// The two numbers after '#' are taken separately: a refused level keeps the level shown, and the
// monster number is still asked for. "#11\r3\r" therefore ends on level 1, monster 3.
TEST(MonsterEditor, GoesToALevelAndAMonsterByNumber) {
    const struct {
        const char* keys;  // after M
        int level;         // as the screen counts them
        int number;
    } cases[] = {
        {"#5\r3\r", 5, 3},  {"#10\r15\r", 10, 15}, {"#11\r3\r", 1, 3}, {"#0\r3\r", 1, 3},
        {"#5\r16\r", 5, 1}, {"#5\rx\r", 5, 1},     {">#x\r2\r", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        GameDir dir;
        write_file(dir / "monsters.dat", monsters_fixture());
        ScriptedConsole console(std::string("M") + c.keys);
        console.push_end_of_input();
        run_program(console);
        EXPECT_EQ(console.row(3), "Current Level: " + std::to_string(c.level));
        EXPECT_EQ(console.row(4), "Current Monster Number: " + std::to_string(c.number));
        EXPECT_EQ(read_file(dir / "monsters.dat"), monsters_fixture());
    }
}

}  // namespace
