// The general options editor, run from the main menu: the settings of
// config.dat, the entries 1 2 4 5 6 7, and the one-key PCBOARD.SYS answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"

using namespace session;

namespace {

// Every field the editor shows gets a known value on top of patterned bytes, so a comparison of
// the whole file also catches a write outside those fields. Only pcboard varies, as the tests need
// 0 and 2.
Bytes config_fixture(int16_t pcboard) {
    Bytes bytes = patterned(config_size, 23);
    put(bytes, i16_at(config_at::ftsday, 12));
    put(bytes, i16_at(config_at::maxpotions, 99));
    put(bytes, text_at(config_at::sysname, "Jane SysOp"));
    put(bytes, text_at(config_at::bbsname, "The Board"));
    put(bytes, text_at(config_at::secword, "Open sesame"));
    put(bytes, i16_at(config_at::pcboard, pcboard));
    return bytes;
}

TEST(GeneralOptionsEditor, ScreenOfANewConfiguration) {
    GameDir dir;
    ScriptedConsole console;
    console.push_key('G');
    // Input ends while the editor is still open, so its screen is the one left to compare.
    console.push_end_of_input();
    run_program(console);

    const std::vector<std::string> screen = {
        "General Options Editor",
        "",
        "<1> SysOp's Name: Sample SysOp",
        "<2> BBS Name: Sample BBS",
        "<4> Fights Per Day: 15",
        "<5> Maximum Number of Potions: 250",
        trimmed("<6> Password for Black Market: " + new_config_password()),
        "<7> Are you using PCBOARD.SYS?: No",
        "<R>eturn to Main Menu",
        "What would you like to do?",
        "",
    };
    expect_screen(console, screen);
    // The cursor counts from 0, while row() and the rows in option_cases count from 1. The prompt
    // is the list's tenth line, so y is 9; its 26 characters fill columns 0 to 25, and one blank
    // puts the cursor at 27.
    EXPECT_EQ(console.screen().cursor_y(), 9);
    EXPECT_EQ(console.screen().cursor_x(), 27);
}

// Each case holds the keys typed in the editor, the row and text they must leave, and the bytes
// they must change in config.dat. The first key picks the entry: "420\r" is entry 4 and then 20,
// stored low byte first as 14 00. "5none\r" is no number, so the fixture's 99 stays and the write
// is empty. Text past a field's room is dropped, as the "!" after 19 characters of password. Entry
// 7 takes one key without Enter; the later cases answer Y first, so that No is a real change, and
// show that a small y means No.
std::vector<FieldCase> option_cases() {
    const std::string name29 = "A SysOp name of 29 characters";
    return {
        {"1New SysOp\r", 3, "<1> SysOp's Name: New SysOp",
         text_at(config_at::sysname, "New SysOp")},
        // 29 characters end at offset 36; the zero byte is at 37, before bbsname.
        {"1" + name29 + "++\r", 3, "<1> SysOp's Name: " + name29,
         text_at(config_at::sysname, name29)},
        {"2My BBS\r", 4, "<2> BBS Name: My BBS", text_at(config_at::bbsname, "My BBS")},
        {"420\r", 5, "<4> Fights Per Day: 20", Write{config_at::ftsday, {0x14, 0x00}}},
        {"5-1\r", 6, "<5> Maximum Number of Potions: -1", i16_at(config_at::maxpotions, -1)},
        {"5none\r", 6, "<5> Maximum Number of Potions: 99", 0, {}},
        {"6\r", 7, "<6> Password for Black Market:", text_at(config_at::secword, "")},
        {"6Nineteen characters!\r", 7, "<6> Password for Black Market: Nineteen characters",
         text_at(config_at::secword, "Nineteen characters")},
        {"7Y", 8, "<7> Are you using PCBOARD.SYS?: Yes", i16_at(config_at::pcboard, 1)},
        {"7Y7y", 8, "<7> Are you using PCBOARD.SYS?: No", i16_at(config_at::pcboard, 0)},
        {"7Y7N", 8, "<7> Are you using PCBOARD.SYS?: No", i16_at(config_at::pcboard, 0)},
        {"7Y7\r", 8, "<7> Are you using PCBOARD.SYS?: No", i16_at(config_at::pcboard, 0)},
        {"7Y7 ", 8, "<7> Are you using PCBOARD.SYS?: No", i16_at(config_at::pcboard, 0)},
    };
}

TEST(GeneralOptionsEditor, EveryEntryShowsAndStoresWhatWasTyped) {
    expect_each_field_case('G', {{"config.dat", config_fixture(0)}}, option_cases());
}

TEST(GeneralOptionsEditor, QuitWritesEveryEntryOfTheSession) {
    // The small g opens the editor too.
    expect_session_after_quit('g', {{"config.dat", config_fixture(0)}}, option_cases());
}

TEST(GeneralOptionsEditor, KeysOutsideTheTableDoNothing) {
    // The small r is left out because it leaves the editor; Q is in, as it quits only from the
    // main menu.
    expect_keys_ignored('G', "0389xQ<>. \r");
}

// A pcboard of 2 reads "No" and goes back to the file as 2.
TEST(GeneralOptionsEditor, PcboardOtherThanOneShowsNoAndIsKept) {
    GameDir dir;
    write_file(dir / "config.dat", config_fixture(2));
    // Two visits without a change, then the quit: neither showing the value nor saving may turn
    // the 2 into 0.
    ScriptedConsole console("Gr");
    console.push_key('G');
    console.push_keys("rQ");
    const RunReport report = run_program(console);

    EXPECT_EQ(report.exit_status, 0);
    EXPECT_EQ(read_file(dir / "config.dat"), config_fixture(2));
}

TEST(GeneralOptionsEditor, ShowsPcboardOfTwoAsNo) {
    GameDir dir;
    write_file(dir / "config.dat", config_fixture(2));
    ScriptedConsole console("G");
    console.push_end_of_input();
    run_program(console);
    EXPECT_EQ(console.row(8), "<7> Are you using PCBOARD.SYS?: No");
}

// Left and entered again: the values as last changed.
TEST(GeneralOptionsEditor, ShowsTheChangesWhenEnteredAgain) {
    GameDir dir;
    // The 30 differs from a new configuration's 15, and no Q comes between the visits, so it can
    // only come from memory.
    ScriptedConsole console("G430\rrxG");
    console.push_end_of_input();
    run_program(console);
    EXPECT_EQ(console.row(5), "<4> Fights Per Day: 30");
}

}  // namespace
