// The armour and weapon editors, run from the main menu: their screens, every
// field written at its offset, the entry cursor's bounds and ignored keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"

using namespace session;

namespace {

// What one test body needs to run against either editor. The label strings are the fixed start of
// a row, and table_cases appends the value it expects, so the same keys and offsets serve both
// editors.
struct TableEditor {
    Key key;
    const char* file;
    std::vector<std::string> screen;  // rows 1 to 9 on entry 0 of the fixture
    std::string number_label, name_label, strength_label, price_label;
};

const TableEditor armour_editor{
    'A',
    "armour.dat",
    {"Armour Editor", "", "Current Armour Number: 0", "<1> Armour Name: Longsword",
     "<2> Armour Defense: -12", "<3> Armour Price: 3000000000",
     "< or > to increase/decrease armour number", "<R>eturn to Main Menu",
     "What do you want to do?"},
    "Current Armour Number: ",
    "<1> Armour Name: ",
    "<2> Armour Defense: ",
    "<3> Armour Price: ",
};

const TableEditor weapon_editor{
    'w',
    "weapons.dat",
    {"Weapons Editor", "", "Current Weapon Number: 0", "<1> Weapon Name: Longsword",
     "<2> Weapon Strength: -12", "<3> Weapon Price: 3000000000",
     "< or > to increase/decrease weapon number", "<R>eturn to Main Menu",
     "What would you like to do?"},
    "Current Weapon Number: ",
    "<1> Weapon Name: ",
    "<2> Weapon Strength: ",
    "<3> Weapon Price: ",
};

// The two files share their layout.
Bytes table_fixture() {
    // 720 bytes are 20 entries of 36: a 30-byte name, a two-byte strength and a four-byte price.
    // Each field is stored as its own column, so entry n's strength lies 2 * n bytes after entry
    // 0's.
    Bytes bytes = patterned(720, 5);
    put(bytes, text_at(armour_at::name, "Longsword"));
    put(bytes, i16_at(armour_at::def, -12));
    // Above 2147483647, so the row matches only if the price is read as unsigned.
    put(bytes, u32_at(armour_at::price, 3000000000u));
    // Entry 1 gets its own name so that a case can tell that the cursor moved.
    put(bytes, text_at(armour_at::name + armour_at::name_width * 1, "Chain mail"));
    return bytes;
}

// Each case gives the keys typed in the editor, the screen row to look at, its expected text, and
// the offset and bytes expected in the file; empty bytes expect no change. The first digit picks
// the field: 370000 coins is key 3, then 70000, and reading stops at the blank. A price of -1
// wraps to 4294967295. The full stop and comma move like > and <, so >>>,< ends on entry 1.
std::vector<FieldCase> table_cases(const TableEditor& e) {
    const std::string name29 = "Twenty-nine characters long!!";
    return {
        // Axe over Longsword: the bytes behind the new zero byte stay.
        {"1Axe\r", 4, e.name_label + "Axe", text_at(armour_at::name, "Axe")},
        {"1\r", 4, e.name_label, text_at(armour_at::name, "")},
        {"1  Two blanks \r", 4, e.name_label + "  Two blanks",
         text_at(armour_at::name, "  Two blanks ")},
        // Typing past the room is refused: 29 characters and the zero byte.
        {"1" + name29 + "XYZ\r", 4, e.name_label + name29, text_at(armour_at::name, name29)},
        {">2-7\r", 5, e.strength_label + "-7", i16_at(armour_at::def + 2 * 1, -7)},
        {"2\r  +5\r", 5, e.strength_label + "5", i16_at(armour_at::def, 5)},
        {"2abc\r", 5, e.strength_label + "-12", armour_at::def, {}},
        {"3-1\r", 6, e.price_label + "4294967295", u32_at(armour_at::price, 4294967295u)},
        {"370000 coins\r", 6, e.price_label + "70000", u32_at(armour_at::price, 70000)},
        // The last entry's price is the last four bytes of the file.
        {std::string(19, '>') + "32147483648\r", 6, e.price_label + "2147483648",
         u32_at(armour_at::price + 4 * 19, 2147483648u)},
        {std::string(19, '.') + ">.", 3, e.number_label + "19", 0, {}},
        {std::string(25, '>') + "1Last\r", 3, e.number_label + "19",
         text_at(armour_at::name + armour_at::name_width * 19, "Last")},
        {"<,", 3, e.number_label + "0", 0, {}},
        {">>>,<", 3, e.number_label + "1", 0, {}},
        {">", 4, e.name_label + "Chain mail", 0, {}},
    };
}

// GoogleTest finds this by the argument's namespace and prints the file name for a parameter.
void PrintTo(const TableEditor& e, std::ostream* os) {
    *os << e.file;
}

class TableEditorTest : public testing::TestWithParam<TableEditor> {};

TEST_P(TableEditorTest, ScreenOfEntryZero) {
    const TableEditor& e = GetParam();
    GameDir dir;
    write_file(dir / e.file, table_fixture());
    ScriptedConsole console;
    console.push_key(e.key);
    console.push_end_of_input();
    run_program(console);

    expect_screen(console, e.screen);
    EXPECT_EQ(console.row(10), "");
    // The cursor waits right behind the prompt, blank included.
    EXPECT_EQ(console.screen().cursor_y(), 8);
    // Columns count from 0 and the row text lacks the prompt's trailing blank: 23 characters for
    // armour put the cursor at 24.
    EXPECT_EQ(console.screen().cursor_x(), static_cast<int>(e.screen[8].size()) + 1);
}

// Every case has to start from the fixture: 2abc expects -12 although the case before it stores 5.
TEST_P(TableEditorTest, EveryFieldShowsAndStoresWhatWasTyped) {
    const TableEditor& e = GetParam();
    expect_each_field_case(e.key, {{e.file, table_fixture()}}, table_cases(e));
}

TEST_P(TableEditorTest, QuitWritesEveryFieldOfTheSession) {
    const TableEditor& e = GetParam();
    expect_session_after_quit(e.key, {{e.file, table_fixture()}}, table_cases(e));
}

// Left out are the keys that act: 1 to 3, R, and the four that move the cursor.
TEST_P(TableEditorTest, KeysOutsideTheTableDoNothing) {
    expect_keys_ignored(GetParam().key, "0456789xQ -_+=\r");
}

TEST_P(TableEditorTest, EntryPromptsStandBelowABlankRow) {
    const TableEditor& e = GetParam();
    GameDir dir;
    ScriptedConsole console;
    console.push_key(e.key);
    console.push_keys("2");
    console.push_end_of_input();  // the entry is half done: nothing is stored
    run_program(console);

    EXPECT_EQ(console.row(10), "");
    // Any key but A counts as the weapon editor here.
    EXPECT_EQ(console.row(11), e.key == 'A' ? "New defense?" : "New strength?");
}

// The first six characters name the test, armour or weapon, since a test name may not contain the
// dot. A file name must therefore have at least six characters.
INSTANTIATE_TEST_SUITE_P(ArmourAndWeapon, TableEditorTest,
                         testing::Values(armour_editor, weapon_editor),
                         [](const auto& info) { return std::string(info.param.file, 6); });

}  // namespace
