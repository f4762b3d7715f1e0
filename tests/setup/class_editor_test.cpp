// The class editor, run from the main menu: its screen with the return line
// above the help line, each of the nine keys written at its offset, and the
// class cursor's bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"

using namespace session;

namespace {

// Class c's value of a field of clas.dat: the fields of five int16 start at
// odd offsets.
std::size_t at(std::size_t field, int c) {
    return field + 2 * c;
}

Bytes clas_fixture() {
    Bytes bytes = patterned(clas_size, 13);
    put(bytes, text_at(clas_at::name, "Warrior"));
    const std::size_t fields[] = {clas_at::startatt, clas_at::attup,   clas_at::startdef,
                                  clas_at::defup,    clas_at::starthp, clas_at::hpup,
                                  clas_at::startmp,  clas_at::mpup};
    for (std::size_t i = 0; i < 8; ++i) put(bytes, i16_at(fields[i], static_cast<int16_t>(i + 1)));
    put(bytes, text_at(clas_at::name + clas_at::name_width * 4, "Mage"));
    return bytes;
}

TEST(ClassEditor, ScreenOfClassZero) {
    GameDir dir;
    write_file(dir / "clas.dat", clas_fixture());
    ScriptedConsole console;
    console.push_key('C');
    console.push_end_of_input();
    run_program(console);

    const std::vector<std::string> screen = {
        "Class Editor",
        "",
        "Class Number: 0",
        "<1> Class Name: Warrior",
        "<2> Starting Attack Strength: 1",
        "<3> Attack Strength Added Per Level Up: 2",
        "<4> Starting Defense Strength: 3",
        "<5> Defense Strength Added Per Level Up: 4",
        "<6> Starting Hitpoints: 5",
        "<7> Hitpoints Added Per Level Up: 6",
        "<8> Starting Magic Points: 7",
        "<9> Magic Points Added Per Level Up: 8",
        "<R>eturn to Main Menu",
        "< or > to increasedecrease class number",
        "What would you like to do?",
        "",
    };
    expect_screen(console, screen);
    EXPECT_EQ(console.screen().cursor_y(), 14);
    EXPECT_EQ(console.screen().cursor_x(), 27);
}

std::vector<FieldCase> class_cases() {
    return {
        {"1Barbarian\r", 4, "<1> Class Name: Barbarian", text_at(clas_at::name, "Barbarian")},
        {"212\r", 5, "<2> Starting Attack Strength: 12", 75, Bytes{0x0C, 0x00}},
        {">3-3\r", 6, "<3> Attack Strength Added Per Level Up: -3",
         i16_at(at(clas_at::attup, 1), -3)},
        {">>4300\r", 7, "<4> Starting Defense Strength: 300",
         i16_at(at(clas_at::startdef, 2), 300)},
        {">>>5+9\r", 8, "<5> Defense Strength Added Per Level Up: 9",
         i16_at(at(clas_at::defup, 3), 9)},
        {"....6 32767\r", 9, "<6> Starting Hitpoints: 32767",
         i16_at(at(clas_at::starthp, 4), 32767)},
        {"7-32768\r", 10, "<7> Hitpoints Added Per Level Up: -32768",
         i16_at(at(clas_at::hpup, 0), -32768)},
        {">8\r\r40\r", 11, "<8> Starting Magic Points: 40", i16_at(at(clas_at::startmp, 1), 40)},
        // The last class's last field: the last two bytes of clas.dat.
        {".....9-1\r", 12, "<9> Magic Points Added Per Level Up: -1",
         i16_at(clas_at::mpup + 2 * 4, -1)},
        {"9x\r", 12, "<9> Magic Points Added Per Level Up: 8", 0, {}},
        // Fourteen characters fill the field; the zero byte ends class 4's 15 bytes.
        {">>>>1Fourteen chars!\r", 4, "<1> Class Name: Fourteen chars",
         text_at(clas_at::name + clas_at::name_width * 4, "Fourteen chars")},
        {">>>>", 4, "<1> Class Name: Mage", 0, {}},
        {">>>>.>", 3, "Class Number: 4", 0, {}},
        {"<,>,", 3, "Class Number: 0", 0, {}},
    };
}

TEST(ClassEditor, EveryFieldShowsAndStoresWhatWasTyped) {
    expect_each_field_case('c', {{"clas.dat", clas_fixture()}}, class_cases());
}

TEST(ClassEditor, QuitWritesEveryFieldOfTheSession) {
    expect_session_after_quit('C', {{"clas.dat", clas_fixture()}}, class_cases());
}

TEST(ClassEditor, KeysOutsideTheTableDoNothing) {
    expect_keys_ignored('C', "0xQ-+ \r");
}

}  // namespace
