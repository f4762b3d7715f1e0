// The bar conversation editor, run from the main menu: each line's text and
// speaker, the speaker shown by the handle of its player slot, and a slot
// number outside the player base shown as a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/session.h"
#include "tests/support/file_offsets.h"

using namespace session;

namespace {

// Handles sit name_width bytes apart, so slot 5 starts five widths past player_handle. The slot is
// not range-checked, and callers here stay within 0 to 249.
std::size_t handle_at(int slot) {
    return users_at::player_handle + users_at::name_width * slot;
}

Bytes users_fixture() {
    Bytes bytes = patterned(users_size, 17);
    put(bytes, text_at(handle_at(0), "Barkeep"));
    put(bytes, text_at(handle_at(5), "Fifth"));
    // An empty handle in a slot inside the base, so the case that picks slot 7 expects the bare
    // label and no number.
    put(bytes, text_at(handle_at(7), ""));
    // Slot 249 is the highest one shown by handle; the cases below expect 250 to appear as a
    // number.
    put(bytes, text_at(handle_at(249), "Thirty-five characters of a handle!"));
    return bytes;
}

Bytes converse_fixture() {
    Bytes bytes = patterned(converse_size, 19);
    put(bytes, text_at(converse_at::text, "Welcome, stranger"));
    put(bytes, i16_at(converse_at::pl, 0));
    put(bytes, text_at(converse_at::text + converse_at::text_width * 1, "Line one"));
    put(bytes, i16_at(converse_at::pl + 2 * 1, 5));
    return bytes;
}

std::vector<FixtureFile> fixtures() {
    return {{"converse.dat", converse_fixture()}, {"users.dat", users_fixture()}};
}

TEST(ConverseEditor, ScreenOfLineZero) {
    GameDir dir;
    for (const FixtureFile& f : fixtures()) write_file(dir / f.name, f.bytes);
    ScriptedConsole console;
    console.push_key('B');
    // Input ends while the editor is still open, which leaves its screen in place for the checks.
    console.push_end_of_input();
    run_program(console);

    const std::vector<std::string> screen = {
        "Bar Conversation Editor",
        "",
        "Line Number: 0",
        "<1> Line Text: Welcome, stranger",
        "<2> Player Who Says it: Barkeep",
        "< or > to increase/decrease line number",
        "<R>eturn to Main Menu",
        "What do you want to do?",
        "",
    };
    expect_screen(console, screen);
    EXPECT_EQ(console.screen().cursor_y(), 7);
    EXPECT_EQ(console.screen().cursor_x(), 24);
}

std::vector<FieldCase> converse_cases() {
    const std::string text39 = "A line of thirty-nine characters, full.";
    return {
        {"1Hello there\r", 4, "<1> Line Text: Hello there",
         text_at(converse_at::text, "Hello there")},
        {">", 5, "<2> Player Who Says it: Fifth", 0, {}},
        {"25\r", 5, "<2> Player Who Says it: Fifth", i16_at(converse_at::pl, 5)},
        {"27\r", 5, "<2> Player Who Says it:", i16_at(converse_at::pl, 7)},
        {">2249\r", 5, "<2> Player Who Says it: Thirty-five characters of a handle!",
         i16_at(converse_at::pl + 2 * 1, 249)},
        // The number entry stores any int16; the screen never reads past the base.
        {">>2250\r", 5, "<2> Player Who Says it: (no player 250)",
         i16_at(converse_at::pl + 2 * 2, 250)},
        {">>>2-1\r", 5, "<2> Player Who Says it: (no player -1)",
         i16_at(converse_at::pl + 2 * 3, -1)},
        {"2x\r", 5, "<2> Player Who Says it: Barkeep", 0, {}},
        {std::string(19, '>') + "1" + text39 + "!\r", 4, "<1> Line Text: " + text39,
         text_at(converse_at::text + converse_at::text_width * 19, text39)},
        // pl of line 19 is the last two bytes of converse.dat.
        {std::string(19, '.') + "2300\r", 5, "<2> Player Who Says it: (no player 300)",
         i16_at(converse_at::pl + 2 * 19, 300)},
        {std::string(25, '>'), 3, "Line Number: 19", 0, {}},
        {"<,", 3, "Line Number: 0", 0, {}},
    };
}

TEST(ConverseEditor, EveryFieldShowsAndStoresWhatWasTyped) {
    // Lower-case b here and B in the other tests cover both forms of the menu key.
    expect_each_field_case('b', fixtures(), converse_cases());
}

TEST(ConverseEditor, QuitWritesEveryFieldOfTheSession) {
    expect_session_after_quit('B', fixtures(), converse_cases());
}

TEST(ConverseEditor, KeysOutsideTheTableDoNothing) {
    expect_keys_ignored('B', "03456789xQ \r");
}

// A new player base and conversation: every line empty, said by slot 0.
TEST(ConverseEditor, NewFilesShowEmptyLines) {
    // No fixtures are written, so the program makes its own files. Slot 0 then has an empty
    // handle, which is why row 5 ends at the label.
    GameDir dir;
    ScriptedConsole console("B>>>");
    console.push_end_of_input();
    run_program(console);
    EXPECT_EQ(console.row(3), "Line Number: 3");
    EXPECT_EQ(console.row(4), "<1> Line Text:");
    EXPECT_EQ(console.row(5), "<2> Player Who Says it:");
}

}  // namespace
