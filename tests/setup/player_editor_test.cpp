/*
 * Feeds scripted keys to the player editor and compares the screen and the bytes of the player
 * base with what those keys should give. A test builds byte images, loads them into an EditorState
 * and lets a ScriptedConsole play the keys. A script that stops short of leaving the editor ends
 * in ScriptRanOut, with the screen as it was while the editor waited; a final '-' makes the editor
 * return instead. Expected bytes are the images from before with the one field overwritten, so a
 * write anywhere else fails too. Other tests go through the main menu, or run embsetup in tmux,
 * and read users.dat back from disk.
 */
#include "setup/player_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "setup/program.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/record_image.h"
#include "tests/support/scripted_console.h"
#include "tests/support/tmux.h"

namespace {

// Both tables share one layout, so the weapon names below are written at armour_at offsets as
// well.
constexpr std::size_t table_size = 720;  // armour.dat and weapons.dat

// A users.dat field: its offset and the width of one slot's value.
struct Field {
    std::size_t offset;
    std::size_t width;
    // A field's values lie together, slot after slot, so the bytes after one value belong to the
    // same field of the next slot. name.at(7) is 7 * 36 = 252 bytes past the first name. The slot
    // must be 0 to 249; it is not checked here.
    std::size_t at(int slot) const { return offset + width * static_cast<std::size_t>(slot); }
};
// This is a single count and not one value per slot, so only its offset is of use.
constexpr Field num_players{users_at::num_players, 2};
constexpr Field player_no{users_at::player_no, 2};
constexpr Field gender{users_at::player_gender, 2};
constexpr Field status{users_at::player_status, 2};
constexpr Field armour_no{users_at::player_armour_no, 2};
constexpr Field weapon_no{users_at::player_weapon_no, 2};
constexpr Field maxhp{users_at::player_maxhp, 2};
constexpr Field hp{users_at::player_hp, 2};
constexpr Field maxmp{users_at::player_maxmp, 2};
constexpr Field mp{users_at::player_mp, 2};
constexpr Field fights{users_at::player_fights, 2};
constexpr Field level{users_at::player_level, 2};
// The screen has no row for startatt, addatt, startdef and adddef. They are listed for the test
// that a session leaves their bytes alone.
constexpr Field startatt{users_at::player_startatt, 2};
constexpr Field att{users_at::player_att, 2};
constexpr Field addatt{users_at::player_addatt, 2};
constexpr Field startdef{users_at::player_startdef, 2};
constexpr Field def{users_at::player_def, 2};
constexpr Field adddef{users_at::player_adddef, 2};
constexpr Field player_class{users_at::player_class, 2};
constexpr Field room{users_at::player_room, 2};
constexpr Field drank{users_at::player_drank, 2};
constexpr Field potions{users_at::player_potions, 2};
// The last of the 36 bytes is for the closing zero, which leaves room for 35 characters;
// lastplayed has room for 11 in the same way.
constexpr Field name{users_at::player, 36};
constexpr Field handle{users_at::player_handle, 36};
constexpr Field lastplayed{users_at::player_lastplayed, 12};
constexpr Field bank{users_at::player_bank, 4};
constexpr Field hands{users_at::player_hands, 4};
constexpr Field exp{users_at::player_exp, 4};
constexpr Field base{users_at::player_base, 2};
constexpr Field baseatt{users_at::player_baseatt, 2};
constexpr Field basedef{users_at::player_basedef, 2};

// Counted from 1, as row() and wherey() count. A row that wraps above the prompt moves it down by
// one.
constexpr int screen_prompt_row = 23;
// The blank at the end counts for the cursor, which waits behind it, but rows are read back
// without trailing blanks. Tests of the row's text therefore compare with the prompt without it.
const std::string screen_prompt = "What would you like to do? ";

// The four files the player editor reads, as bytes at their offsets.
struct Images {
    // The player base starts as a pattern and not as zeros, so that a field the editor wrongly
    // cleared or overwrote differs from before.
    Bytes users = patterned(users_size, 7);
    Bytes armour = Bytes(table_size);
    Bytes weapons = Bytes(table_size);
    Bytes clas = Bytes(clas_size);
};

// Armour i is "Armour i" but for an empty entry 3 and a 29-character entry
// 7; weapon 19 is "Vorpal Blade"; class 2 has an empty name.
Images content_images() {
    Images images;
    for (std::size_t i = 0; i < 20; ++i) {
        put(images.armour,
            text_at(armour_at::name + armour_at::name_width * i, "Armour " + std::to_string(i)));
        put(images.weapons,
            text_at(armour_at::name + armour_at::name_width * i, "Weapon " + std::to_string(i)));
    }
    // These three writes replace names that the loop has just put there, so they have to come
    // after it.
    put(images.armour, text_at(armour_at::name + armour_at::name_width * 3, ""));
    put(images.armour,
        text_at(armour_at::name + armour_at::name_width * 7, "Shimmering Mithril Chainmail!"));
    put(images.weapons, text_at(armour_at::name + armour_at::name_width * 19, "Vorpal Blade"));
    // The place in this list is the class number: class 4 is Paladin, and class 2 exists but has
    // no name.
    const char* const classes[] = {"Warrior", "Mage", "", "Thief", "Paladin"};
    for (std::size_t i = 0; i < 5; ++i)
        put(images.clas, text_at(clas_at::name + clas_at::name_width * i, classes[i]));
    return images;
}

// Slot 7 with a value of every kind.
constexpr int fixture_slot = 7;
// The values are chosen to tell close readings apart: a leading blank that must not be trimmed, a
// level stored as 0 and shown as 1, strength and defense at the two ends of int16, and gold and
// experience that would turn negative if read as signed 32-bit numbers.
Images fixture_images() {
    Images images = content_images();
    Bytes& u = images.users;
    const int s = fixture_slot;
    put(u, text_at(name.at(s), " Leading Blank"));
    put(u, text_at(handle.at(s), "Stormcrow"));
    // A status other than 0 reads as alive, so -1 shows as Alive just as 1 would.
    put(u, i16_at(status.at(s), -1));
    put(u, i16_at(fights.at(s), 12));
    put(u, i16_at(armour_no.at(s), -1));
    put(u, i16_at(weapon_no.at(s), 19));
    put(u, i16_at(hp.at(s), -5));
    put(u, i16_at(maxhp.at(s), 30));
    put(u, i16_at(mp.at(s), 7));
    put(u, i16_at(maxmp.at(s), 8));
    put(u, i16_at(gender.at(s), 2));
    put(u, i16_at(level.at(s), 0));
    put(u, i16_at(att.at(s), 32767));
    put(u, i16_at(def.at(s), -32768));
    put(u, i16_at(player_class.at(s), 4));
    // Rooms have names for 0 to 2; another value, such as this 200, shows as the Honeymoon Suite.
    put(u, i16_at(room.at(s), 200));
    put(u, i16_at(drank.at(s), 30000));
    put(u, i16_at(potions.at(s), 3));
    put(u, text_at(lastplayed.at(s), "12/31/99"));
    put(u, u32_at(exp.at(s), 0x80000000u));
    put(u, u32_at(bank.at(s), 0xFFFFFFFFu));
    put(u, u32_at(hands.at(s), 3000000000u));
    put(u, i16_at(base.at(s), 5));
    put(u, i16_at(baseatt.at(s), 10));
    put(u, i16_at(basedef.at(s), -1));
    return images;
}

// The images are only read here, so a test can keep them as the state from before and compare the
// records with them after the session.
void load_images(Records& records, const Images& images) {
    load_image(records.userbase, images.users);
    load_image(records.armour, images.armour);
    load_image(records.weapon, images.weapons);
    load_image(records.clas, images.clas);
}

// A two-column row: the left item, blank up to column 40, the right item.
std::string columns(const std::string& left, const std::string& right) {
    // The left text may have 39 characters at most, since the subtraction is unsigned. "<5>
    // Armour: None" has 16 and gets 23 blanks; a text of exactly 39 gets none and touches the
    // right item.
    return left + std::string(39 - left.size(), ' ') + right;
}

// The records and the slot cursor, as the main menu hands them to the editor.
struct EditorState {
    Records records;
    // The editor moves this cursor and leaves it on the slot it last showed, so a second run on
    // the same state goes on from there.
    int16_t counter = 0;
};

// Returns when the script gives a '-' at the screen's prompt. Without one, the console's
// ScriptRanOut passes through to the caller.
void run_player_editor(Console& console, EditorState& state) {
    const PlayerTables tables{state.records.armour, state.records.weapon, state.records.clas};
    player_editor(console, state.records.userbase, tables, state.counter);
}

// Runs the editor until the script runs out while it waits for a key, and
// leaves the screen as it stands then.
void run_until_waiting(ScriptedConsole& console, EditorState& state) {
    // The exception is the expected end. Keys that leave the editor make this check fail, because
    // the call then returns normally.
    EXPECT_THROW(run_player_editor(console, state), ScriptRanOut);
}

// The screen of the fixture's slot, row by row.
std::vector<std::string> fixture_screen() {
    // The list counts from 0 and the screen from 1, so element 4 is row 5. It has 25 entries, the
    // full height of the screen, and the listing tests cut their scrolled rows out of it.
    return {
        "Player Editor",
        "",
        "Current Player Number: 7",
        "",
        columns("<1> Player Name:  Leading Blank", "<2> Player Handle: Stormcrow"),
        columns("<3> Player Status: Alive", "<4> Player's Fights: 12"),
        columns("<5> Armour: None", "<6> Weapon: Vorpal Blade"),
        columns("HP: <7> -5 of <8> 30", "MP: <9> 7 of <A> 8"),
        columns("<B> Gender: Female", "<C> Level: 1"),
        columns("<D> Strength: 32767", "<E> Defense: -32768"),
        columns("<J> Class: Paladin", "<K> Room in Inn: Honeymoon Suite"),
        "<L> How much player drank at inn: 30000<M> Potions: 3",
        columns("<N> When Last Played: 12/31/99", "<O> Experience: 2147483648"),
        columns("<P> Gold in Bank: 4294967295", "<Q> Gold in Hands: 3000000000"),
        "<R> Does player have a base?: Yes",
        columns("<S> Base's Attack Strength: 10", "<T> Base's Defense Strength: -1"),
        "<*> Delete this player!",
        "",
        "< or > to increase/decrease player number",
        "",
        "<-> Back to Main Menu",
        "",
        "What would you like to do?",
        "",
        "",
    };
}

TEST(PlayerScreen, ShowsEveryValueOfTheSlotRowByRow) {
    EditorState state;
    load_images(state.records, fixture_images());
    state.counter = fixture_slot;
    ScriptedConsole console;
    run_until_waiting(console, state);

    EXPECT_EQ(console.rows(), fixture_screen());
    EXPECT_EQ(console.wherey(), screen_prompt_row);
    // The cursor's column counts from 0, so the prompt's length, 27, is the first column behind
    // it.
    EXPECT_EQ(console.screen().cursor_x(), static_cast<int>(screen_prompt.size()));
    EXPECT_EQ(console.clears(), 1);
}

// The same rows on a real terminal: embsetup in tmux on the fixture's files,
// stepped from slot 0 to the fixture's slot.
TEST(PlayerScreen, ShowsTheSameRowsInARealTerminal) {
    GameDir dir;
    const Images images = fixture_images();
    write_file(dir / "users.dat", images.users);
    write_file(dir / "armour.dat", images.armour);
    write_file(dir / "weapons.dat", images.weapons);
    write_file(dir / "clas.dat", images.clas);

    TmuxSession pane({built_program("embsetup").string()}, TmuxOptions{dir.path()});
    // The menu must be on the screen before keys are sent, so that the p is read as a menu choice.
    ASSERT_TRUE(pane.wait_for_row(14, "What will you do?")) << pane.dump();
    pane.send_text("p" + std::string(fixture_slot, '>'));
    const auto deadline = std::chrono::steady_clock::now() + TmuxSession::default_wait;
    // The terminal passes through the screens of slots 0 to 6 first, so the rows are read again
    // until they match or the time is up. The check after the loop then reports what was on the
    // screen at the end.
    while (pane.rows() != fixture_screen() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pane.rows(), fixture_screen()) << pane.dump();
    EXPECT_EQ(pane.cursor_y(), screen_prompt_row);
    // This terminal's columns count from 1, hence one more than with the scripted console.
    EXPECT_EQ(pane.cursor_x(), static_cast<int>(screen_prompt.size()) + 1);

    // '-' goes back to the main menu and q quits there.
    pane.send_text("-q");
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
    EXPECT_EQ(pane.exit_status(), 0);
    // Stepping through slots and quitting must leave the file byte for byte as it was.
    EXPECT_EQ(read_file(dir / "users.dat"), images.users);
}

struct ShownCase {
    const char* what;
    // Changes the image before it is loaded, so the editor meets the value as if it had been read
    // from the file.
    std::function<void(Bytes& users)> set;  // on slot fixture_slot
    int row;
    std::string expected;
};

// For armour and weapon, -1 means none and 0 is the first entry; other numbers outside 0 to 19 are
// shown as numbers in brackets. Names are cut where the right column begins: after the 12
// characters of "<5> Armour: " there is room for 27 of the 29 in entry 7, and after "<1> Player
// Name: " for 22.
TEST(PlayerScreen, TurnsStoredValuesIntoTheirWords) {
    const int s = fixture_slot;
    const std::vector<ShownCase> cases = {
        {"deleted slot", [&](Bytes& u) { u[name.at(s)] = 0; }, 5,
         columns("<1> Player Name: Deleted Player", "<2> Player Handle: Stormcrow")},
        {"status 0", [&](Bytes& u) { put(u, i16_at(status.at(s), 0)); }, 6,
         columns("<3> Player Status: Dead", "<4> Player's Fights: 12")},
        {"armour 0", [&](Bytes& u) { put(u, i16_at(armour_no.at(s), 0)); }, 7,
         columns("<5> Armour: Armour 0", "<6> Weapon: Vorpal Blade")},
        {"armour with an empty name", [&](Bytes& u) { put(u, i16_at(armour_no.at(s), 3)); }, 7,
         columns("<5> Armour: ", "<6> Weapon: Vorpal Blade")},
        {"armour 19", [&](Bytes& u) { put(u, i16_at(armour_no.at(s), 19)); }, 7,
         columns("<5> Armour: Armour 19", "<6> Weapon: Vorpal Blade")},
        {"29-character armour name", [&](Bytes& u) { put(u, i16_at(armour_no.at(s), 7)); }, 7,
         "<5> Armour: Shimmering Mithril Chainmai<6> Weapon: Vorpal Blade"},
        {"armour 20", [&](Bytes& u) { put(u, i16_at(armour_no.at(s), 20)); }, 7,
         columns("<5> Armour: (no armour 20)", "<6> Weapon: Vorpal Blade")},
        {"armour -2", [&](Bytes& u) { put(u, i16_at(armour_no.at(s), -2)); }, 7,
         columns("<5> Armour: (no armour -2)", "<6> Weapon: Vorpal Blade")},
        {"weapon -1 and 0",
         [&](Bytes& u) {
             // Entry 0 beside -1 in one row shows that the two are kept apart.
             put(u, i16_at(armour_no.at(s), 0));
             put(u, i16_at(weapon_no.at(s), -1));
         },
         7, columns("<5> Armour: Armour 0", "<6> Weapon: None")},
        {"weapon 25", [&](Bytes& u) { put(u, i16_at(weapon_no.at(s), 25)); }, 7,
         columns("<5> Armour: None", "<6> Weapon: (no weapon 25)")},
        {"weapon 0", [&](Bytes& u) { put(u, i16_at(weapon_no.at(s), 0)); }, 7,
         columns("<5> Armour: None", "<6> Weapon: Weapon 0")},
        {"gender 0, level -1",
         [&](Bytes& u) {
             put(u, i16_at(gender.at(s), 0));
             // The screen shows the stored level plus one, so -1 becomes 0. The sum is kept in 16
             // bits: the 32767 of the next case becomes -32768.
             put(u, i16_at(level.at(s), -1));
         },
         9, columns("<B> Gender: Male", "<C> Level: 0")},
        {"level 32767 in int16 arithmetic", [&](Bytes& u) { put(u, i16_at(level.at(s), 32767)); },
         9, columns("<B> Gender: Female", "<C> Level: -32768")},
        {"class 0, room 0",
         [&](Bytes& u) {
             put(u, i16_at(player_class.at(s), 0));
             put(u, i16_at(room.at(s), 0));
         },
         11, columns("<J> Class: Warrior", "<K> Room in Inn: No")},
        {"class with an empty name, room 1",
         [&](Bytes& u) {
             put(u, i16_at(player_class.at(s), 2));
             put(u, i16_at(room.at(s), 1));
         },
         11, columns("<J> Class: ", "<K> Room in Inn: Pallet")},
        {"class 7, room 2",
         [&](Bytes& u) {
             put(u, i16_at(player_class.at(s), 7));
             put(u, i16_at(room.at(s), 2));
         },
         11, columns("<J> Class: (no class 7)", "<K> Room in Inn: Normal Room")},
        {"class -1, room 3",
         [&](Bytes& u) {
             // Classes have no value for none, so -1 is reported as a missing class and not as
             // None.
             put(u, i16_at(player_class.at(s), -1));
             put(u, i16_at(room.at(s), 3));
         },
         11, columns("<J> Class: (no class -1)", "<K> Room in Inn: Honeymoon Suite")},
        {"room -1", [&](Bytes& u) { put(u, i16_at(room.at(s), -1)); }, 11,
         columns("<J> Class: Paladin", "<K> Room in Inn: Honeymoon Suite")},
        {"exp 4294967295, empty date",
         [&](Bytes& u) {
             // The largest value of the field; read as a signed number it would show as -1.
             put(u, u32_at(exp.at(s), 0xFFFFFFFFu));
             put(u, text_at(lastplayed.at(s), ""));
         },
         13, columns("<N> When Last Played: ", "<O> Experience: 4294967295")},
        {"bank 0, hands 10000",
         [&](Bytes& u) {
             put(u, u32_at(bank.at(s), 0));
             put(u, u32_at(hands.at(s), 10000));
         },
         14, columns("<P> Gold in Bank: 0", "<Q> Gold in Hands: 10000")},
        {"base 0", [&](Bytes& u) { put(u, i16_at(base.at(s), 0)); }, 15,
         "<R> Does player have a base?: No"},
        {"name of 22 characters",
         [&](Bytes& u) { put(u, text_at(name.at(s), std::string(22, 'n'))); }, 5,
         "<1> Player Name: " + std::string(22, 'n') + "<2> Player Handle: Stormcrow"},
        {"name of 23 characters shows 22",
         [&](Bytes& u) { put(u, text_at(name.at(s), std::string(22, 'n') + "X")); }, 5,
         "<1> Player Name: " + std::string(22, 'n') + "<2> Player Handle: Stormcrow"},
        {"name of 35 characters shows 22",
         [&](Bytes& u) { put(u, text_at(name.at(s), "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789")); }, 5,
         "<1> Player Name: ABCDEFGHIJKLMNOPQRSTUV<2> Player Handle: Stormcrow"},
        {"handle ending in column 80 keeps the rows",
         [&](Bytes& u) { put(u, text_at(handle.at(s), std::string(22, 'h'))); }, 6,
         columns("<3> Player Status: Alive", "<4> Player's Fights: 12")},
        {"name field without a zero byte",
         [&](Bytes& u) {
             // With all 36 bytes filled there is no zero to end the name, so the editor has to
             // stop at the field's width. Reading on would run into the name of slot 8.
             for (std::size_t i = 0; i < 36; ++i) u[name.at(s) + i] = 'z';
         },
         5, "<1> Player Name: " + std::string(22, 'z') + "<2> Player Handle: Stormcrow"},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh images for each case keep one case's change out of the next.
        Images images = fixture_images();
        // This must come before load_images, which fills the records from the images.
        c.set(images.users);
        EditorState state;
        load_images(state.records, images);
        state.counter = fixture_slot;
        ScriptedConsole console;
        run_until_waiting(console, state);
        EXPECT_EQ(console.row(c.row), c.expected);
        // The prompt still on its own row shows that no value made a row above it wrap.
        EXPECT_EQ(console.row(screen_prompt_row), "What would you like to do?");
    }
}

// The right item starts in column 40 and its label takes 19 characters, so 22 characters of the
// handle end exactly in column 80. The seven that follow go to a row of their own, and each later
// row stands one lower: the base's row moves from 16 to 17 and the prompt from 23 to 24.
TEST(PlayerScreen, HandlePastColumn80WrapsAndPushesTheRowsDown) {
    Images images = fixture_images();
    put(images.users, text_at(handle.at(fixture_slot), std::string(22, 'h') + "WRAPPED"));
    EditorState state;
    load_images(state.records, images);
    state.counter = fixture_slot;
    ScriptedConsole console;
    run_until_waiting(console, state);

    EXPECT_EQ(console.row(5), columns("<1> Player Name:  Leading Blank",
                                      "<2> Player Handle: " + std::string(22, 'h')));
    EXPECT_EQ(console.row(6), "WRAPPED");
    EXPECT_EQ(console.row(7), columns("<3> Player Status: Alive", "<4> Player's Fights: 12"));
    EXPECT_EQ(console.row(17),
              columns("<S> Base's Attack Strength: 10", "<T> Base's Defense Strength: -1"));
    EXPECT_EQ(console.row(24), "What would you like to do?");
    EXPECT_EQ(console.wherey(), 24);
}

// The slot that the command tests work on, reached with '>' from slot 0.
constexpr int command_slot = 5;
// Slot 5 is neither the first slot nor the one the editor opens on, so a command that ignored the
// cursor would change the wrong bytes.
const std::string to_command_slot(command_slot, '>');

struct CommandCase {
    // The '-' that leaves the editor is not part of the keys; the tests add it.
    std::string keys;  // the command key and what is typed after it
    Write value;       // the field's new bytes in the slot; none: nothing changes
};

std::size_t in_slot(Field field) {
    return field.at(command_slot);
}

// A write of no bytes: put over the earlier image it changes nothing, so refused and cancelled
// commands go through the same comparison as the others.
Write unchanged(Field field) {
    return {in_slot(field), {}};
}

// A level is stored as the typed number less one, in 16 bits: C1 stores 0, and C-32768 wraps to
// 32767. The typed number itself must fit int16, so C32768 is refused although one less would fit.
// Numbers of armour, weapon, class and room are stored without a look at the tables, as with 525
// for armour 25. An empty line stores an empty name, but a number is asked for again, which is why
// "9\r12\r" stores 12. Deleting writes a single zero byte, and only after y or Y.
const std::vector<CommandCase>& command_cases() {
    static const std::vector<CommandCase> cases = {
        {"1Bob\r", text_at(in_slot(name), "Bob")},
        {"1\r", text_at(in_slot(name), "")},
        {"1" + std::string(40, 'x') + "\r", text_at(in_slot(name), std::string(35, 'x'))},
        {"2  Hdl \r", text_at(in_slot(handle), "  Hdl ")},
        {"2" + std::string(36, 'y') + "\r", text_at(in_slot(handle), std::string(35, 'y'))},
        {"30\r", i16_at(in_slot(status), 0)},
        {"37\r", i16_at(in_slot(status), 7)},
        {"4   -7\r", i16_at(in_slot(fights), -7)},
        {"4abc\r", unchanged(fights)},
        {"5-1\r", i16_at(in_slot(armour_no), -1)},
        {"525\r", i16_at(in_slot(armour_no), 25)},
        {"619\r", i16_at(in_slot(weapon_no), 19)},
        {"742abc\r", i16_at(in_slot(hp), 42)},
        {"8+5\r", i16_at(in_slot(maxhp), 5)},
        {"9\r12\r", i16_at(in_slot(mp), 12)},
        {"A300\r", i16_at(in_slot(maxmp), 300)},
        {"a-300\r", i16_at(in_slot(maxmp), -300)},
        {"B1\r", i16_at(in_slot(gender), 1)},
        {"b0\r", i16_at(in_slot(gender), 0)},
        {"C1\r", i16_at(in_slot(level), 0)},
        {"c0\r", i16_at(in_slot(level), -1)},
        {"C-32768\r", i16_at(in_slot(level), 32767)},
        {"C32768\r", unchanged(level)},
        {"c50\r", i16_at(in_slot(level), 49)},
        {"Cx\r", unchanged(level)},
        {"D40\r", i16_at(in_slot(att), 40)},
        {"d-1\r", i16_at(in_slot(att), -1)},
        {"E41\r", i16_at(in_slot(def), 41)},
        {"e32767\r", i16_at(in_slot(def), 32767)},
        {"J4\r", i16_at(in_slot(player_class), 4)},
        {"j7\r", i16_at(in_slot(player_class), 7)},
        {"K3\r", i16_at(in_slot(room), 3)},
        {"k9\r", i16_at(in_slot(room), 9)},
        {"L30000\r", i16_at(in_slot(drank), 30000)},
        {"l0\r", i16_at(in_slot(drank), 0)},
        {"M6\r", i16_at(in_slot(potions), 6)},
        {"m-6\r", i16_at(in_slot(potions), -6)},
        {"N12/31/99\r", text_at(in_slot(lastplayed), "12/31/99")},
        {"n01/02/2003 long\r", text_at(in_slot(lastplayed), "01/02/2003 ")},
        {"O100000\r", u32_at(in_slot(exp), 100000)},
        {"o-1\r", unchanged(exp)},
        {"P4294967295\r", u32_at(in_slot(bank), 4294967295u)},
        {"p70000\r", u32_at(in_slot(bank), 70000)},
        {"Q3000000000\r", u32_at(in_slot(hands), 3000000000u)},
        {"q1\r", u32_at(in_slot(hands), 1)},
        {"R1\r", i16_at(in_slot(base), 1)},
        {"r0\r", i16_at(in_slot(base), 0)},
        {"S100\r", i16_at(in_slot(baseatt), 100)},
        {"s-100\r", i16_at(in_slot(baseatt), -100)},
        {"T200\r", i16_at(in_slot(basedef), 200)},
        {"t-200\r", i16_at(in_slot(basedef), -200)},
        {"*Y", Write{in_slot(name), {0}}},
        {"*y", Write{in_slot(name), {0}}},
        {"*N", unchanged(name)},
        {"*n", unchanged(name)},
        {"*\r", unchanged(name)},
        {"*-", unchanged(name)},
    };
    return cases;
}

// A player base whose slots all carry names and handles over the pattern.
Bytes named_users() {
    // Each name and handle carries its slot's number, so a value read from or written to a
    // neighbouring slot is noticed.
    Bytes users = patterned(users_size, 7);
    for (int s = 0; s < 250; ++s) {
        put(users, text_at(name.at(s), "Player " + std::to_string(s)));
        put(users, text_at(handle.at(s), "Handle " + std::to_string(s)));
    }
    return users;
}

// The comparison covers the whole player base, so it checks the new value and the stillness of the
// other bytes at once.
Bytes expected_users(const Bytes& before, const CommandCase& c) {
    return with(before, {c.value});
}

TEST(PlayerCommands, EachKeyChangesExactlyItsFieldOfTheSlot) {
    for (const CommandCase& c : command_cases()) {
        SCOPED_TRACE(c.keys);
        Images images = content_images();
        images.users = named_users();
        EditorState state;
        load_images(state.records, images);
        // The added '-' makes the editor return, so no exception is expected here.
        ScriptedConsole console(to_command_slot + c.keys + "-");
        run_player_editor(console, state);

        // Checks that the command took just the keys meant for it. If it had taken too few or too
        // many, the final '-' would not have been the one that left the editor.
        EXPECT_TRUE(console.script_done());
        EXPECT_EQ(image_of(state.records.userbase), expected_users(images.users, c));
        // Drawn on entry, after each step and after the command.
        EXPECT_EQ(console.clears(), command_slot + 2);
        // A command works on the slot shown and must not move the cursor, not even a deletion.
        EXPECT_EQ(state.counter, command_slot);
    }
}

// The same cases by way of the main menu: P opens the editor, '-' returns to the menu and Q saves
// and quits. The directory holds no armour, weapon or class file, and numbers for them are still
// taken.
TEST(PlayerCommands, EachKeyChangesUsersDatAfterQuit) {
    for (const CommandCase& c : command_cases()) {
        SCOPED_TRACE(c.keys);
        GameDir dir;
        const Bytes users = named_users();
        write_file(dir / "users.dat", users);
        EditorState state;
        ScriptedConsole console("P" + to_command_slot + c.keys + "-Q");
        run_embsetup(console, state.records);

        EXPECT_TRUE(console.script_done());
        EXPECT_EQ(read_file(dir / "users.dat"), expected_users(users, c));
    }
}

// The prompt's row at each key read.
class PromptRowWatch : public ScriptedConsole {
  public:
    using ScriptedConsole::ScriptedConsole;
    std::vector<std::string> rows_at_reads;

  protected:
    ConsoleInput next_input() override {
        // The row is noted before the key is handed over, so it is what a user would see while the
        // program waits. The order also matters at the end of the script, where the base class
        // throws: the last wait is already in the list by then.
        rows_at_reads.push_back(row(screen_prompt_row));
        return ScriptedConsole::next_input();
    }
};

// A refused number says why on the prompt's row until the next key, also
// one that the editor does not know.
TEST(PlayerCommands, ARefusedNumberSaysWhyOnThePromptRowUntilTheNextKey) {
    EditorState state;
    // -1 does not fit the unsigned experience field and brings the message. The x has no meaning
    // to the editor but still clears it.
    PromptRowWatch console("o-1\rx");
    run_until_waiting(console, state);
    const std::string prompt = "What would you like to do?";
    // The reads of o, -, 1, Enter (the entry below the prompt), x, and the
    // wait after x.
    EXPECT_EQ(console.rows_at_reads,
              (std::vector<std::string>{prompt, prompt, prompt, prompt,
                                        "-1 is out of range (0 to 4294967295)", prompt}));
}

// A name typed past its room of 35: the 36th character and those after it
// are not taken, each rings the bell once, and Backspace makes room again.
// users.dat gets the 35 characters and the zero byte, and nothing else.
TEST(PlayerCommands, ANameStopsAtItsRoomAndRingsTheBell) {
    GameDir dir;
    const Bytes users = named_users();
    write_file(dir / "users.dat", users);
    EditorState state;
    // The last character differs from the rest, so the test can tell that Backspace removed this
    // one.
    const std::string name35 = std::string(34, 'n') + "5";
    // The name is full after the 5, so 6 and 7 ring the bell and are dropped. Backspace then takes
    // away the 5, and Z gets the thirty-fifth place.
    ScriptedConsole console("P" + to_command_slot + "1" + name35 + "67\bZ\r-Q");
    run_embsetup(console, state.records);

    EXPECT_TRUE(console.script_done());
    EXPECT_EQ(console.bells(), 2);
    EXPECT_EQ(read_file(dir / "users.dat"),
              with(users, {text_at(in_slot(name), std::string(34, 'n') + "Z")}));
}

struct PromptCase {
    char key;
    std::string prompt;
};

// Keys 5, 6, J and K are missing here because they print a list before they ask; the listing tests
// cover them.
TEST(PlayerCommands, EntriesPromptOneBlankRowBelowTheScreenPrompt) {
    const std::vector<PromptCase> cases = {
        {'1', "New name? "},
        {'2', "New handle? "},
        {'3', "Should player be dead <0> or alive <anything else> ? "},
        {'4', "New fights? "},
        {'7', "New HP? "},
        {'8', "New max HP? "},
        {'9', "New MP? "},
        {'A', "New max MP? "},
        {'B', "Is player male <0> or female <anything else> ? "},
        {'C', "New level? "},
        {'D', "New strength? "},
        {'E', "New defense? "},
        {'L', "How much did player drink today? <0> None <30000> Can't drink anymore "},
        {'M', "New potions? "},
        {'N', "When did player last play? (in form MM/DD/YY) "},
        {'O', "New experience? "},
        {'P', "New gold in bank? "},
        {'Q', "New gold in hands? "},
        {'R', "Does player have a base? <0> No <1> Yes "},
        {'S', "Base's new attack strength? "},
        {'T', "Base's new defense strength? "},
        {'*', "Delete this player? "},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.prompt);
        EditorState state;
        load_images(state.records, fixture_images());
        // With only the command key in the script, the run stops as soon as the entry waits for
        // its first character.
        ScriptedConsole console(std::string(1, c.key));
        run_until_waiting(console, state);

        EXPECT_EQ(console.row(23), "What would you like to do?");
        EXPECT_EQ(console.row(24), "");
        // The row comes back without its trailing blank, so one is added before comparing with the
        // full prompt.
        EXPECT_EQ(console.row(25) + " ", c.prompt);
        EXPECT_EQ(console.wherey(), 25);
        EXPECT_EQ(console.screen().cursor_x(), static_cast<int>(c.prompt.size()));
        // Only the first drawing clears the screen. The entry is written below what is already
        // there.
        EXPECT_EQ(console.clears(), 1);
    }
}

// Each call starts from the fixture anew, and the rows are those at the moment the script runs
// out, before an entry has changed or redrawn anything.
std::vector<std::string> rows_waiting_after(const std::string& keys) {
    EditorState state;
    load_images(state.records, fixture_images());
    state.counter = fixture_slot;
    ScriptedConsole console(keys);
    run_until_waiting(console, state);
    return console.rows();
}

// Two rows of heading, 21 choices, a blank and the question follow the prompt's row. With it they
// fill all 25 rows, so the screen scrolls by 22 and the prompt ends up at the top.
TEST(PlayerListings, ArmourListingScrollsAndWaitsOnTheBottomRow) {
    std::vector<std::string> expected = {"What would you like to do?", "", "<-1> No Armour"};
    for (int i = 0; i < 20; ++i)
        expected.push_back("<" + std::to_string(i) + "> Armour " + std::to_string(i));
    // Three rows stand above entry 0, hence the 3 in the index. The empty name still gets its row,
    // with the number alone.
    expected[3 + 3] = "<3>";
    // The listing shows the whole name, which the editor's own row has to cut to 27 characters.
    expected[3 + 7] = "<7> Shimmering Mithril Chainmail!";
    expected.push_back("");
    expected.push_back("New armour?");
    EXPECT_EQ(rows_waiting_after("5"), expected);
}

TEST(PlayerListings, WeaponListingScrollsAndWaitsOnTheBottomRow) {
    std::vector<std::string> expected = {"What would you like to do?", "", "<-1> No Weapon"};
    // The loop stops at 18 because weapon 19 has a name of its own, added after it.
    for (int i = 0; i < 19; ++i)
        expected.push_back("<" + std::to_string(i) + "> Weapon " + std::to_string(i));
    expected.push_back("<19> Vorpal Blade");
    expected.push_back("");
    expected.push_back("New weapon?");
    EXPECT_EQ(rows_waiting_after("6"), expected);
}

TEST(PlayerListings, ClassListingFollowsThePromptRowWithoutHeading) {
    const std::vector<std::string> screen = fixture_screen();
    // The prompt is on row 23 and seven rows follow, which would end on row 30. Five rows are
    // pushed off the top, so rows 6 to 23 remain above the list.
    std::vector<std::string> expected(screen.begin() + 5, screen.begin() + 23);  // scrolled by 5
    for (const char* row :
         {"<0> Warrior", "<1> Mage", "<2>", "<3> Thief", "<4> Paladin", "", "New class number?"})
        expected.push_back(row);
    // The capital and the small letter must open the same listing.
    for (const char key : {'J', 'j'}) EXPECT_EQ(rows_waiting_after(std::string(1, key)), expected);
}

TEST(PlayerListings, RoomListingStartsWithABlankBeforeItsNumber) {
    const std::vector<std::string> screen = fixture_screen();
    // Six rows follow the prompt here, which would end on row 29, so the first four are lost and
    // rows 5 to 23 remain.
    std::vector<std::string> expected(screen.begin() + 4, screen.begin() + 23);  // scrolled by 4
    for (const char* row :
         {"", " <0> No room", "<1> Pallet", "<2> Normal room", "<3> Honeymoon suite", "Which one?"})
        expected.push_back(row);
    for (const char key : {'K', 'k'}) EXPECT_EQ(rows_waiting_after(std::string(1, key)), expected);
}

TEST(PlayerListings, EntryAfterAListingStoresAndRedraws) {
    EditorState state;
    load_images(state.records, fixture_images());
    state.counter = fixture_slot;
    // '6' opens the weapon listing and 7 is the number typed into it, not the command for
    // hitpoints.
    ScriptedConsole console("67\r");
    run_until_waiting(console, state);
    EXPECT_EQ(console.row(7), columns("<5> Armour: None", "<6> Weapon: Weapon 7"));
    // One clear for the first screen and one for the redraw after the entry; the listing itself
    // scrolls without clearing.
    EXPECT_EQ(console.clears(), 2);
}

TEST(PlayerEditor, KeysOutsideTheTableNeitherPrintNorRedraw) {
    const std::vector<std::string> screen = fixture_screen();
    EditorState state;
    load_images(state.records, fixture_images());
    state.counter = fixture_slot;
    // '+', '=' and '_' step through monsters in the monster editor but mean nothing here. The
    // commands that ask for something, '#' and '/' among them, are left out, as they would take
    // the next keys as their text.
    ScriptedConsole console("FGUz0+HIVWXYZfghiuvwxyz _=\\\r");
    for (const Key key : {key_escape, key_up, key_function_1}) console.push_key(key);
    run_until_waiting(console, state);

    EXPECT_EQ(console.clears(), 1);
    EXPECT_EQ(console.rows(), screen);
    EXPECT_EQ(console.wherey(), screen_prompt_row);
    EXPECT_EQ(console.screen().cursor_x(), static_cast<int>(screen_prompt.size()));
    EXPECT_EQ(image_of(state.records.userbase), fixture_images().users);
}

TEST(PlayerEditor, StepsStopAtSlots0And249) {
    Images images = fixture_images();
    put(images.users, text_at(name.at(0), "First Player"));
    put(images.users, text_at(name.at(248), "Second Last"));
    put(images.users, text_at(name.at(249), "Last Player"));
    // A handle of one letter keeps the first row of values from wrapping, which would shift the
    // potions away from row 12.
    for (const int slot : {0, 248, 249}) put(images.users, text_at(handle.at(slot), "h"));
    put(images.users, i16_at(potions.at(249), 1234));  // the two bytes just before the names

    EditorState state;
    load_images(state.records, images);
    ScriptedConsole at_first("<,");
    run_until_waiting(at_first, state);
    EXPECT_EQ(state.counter, 0);
    // One clear on entry and one for each key: a step that cannot move still redraws.
    EXPECT_EQ(at_first.clears(), 3);
    EXPECT_EQ(at_first.row(3), "Current Player Number: 0");
    EXPECT_EQ(at_first.row(5).substr(0, 29), "<1> Player Name: First Player");

    // 249 steps reach the last slot and the two after them must stay there. With the drawing on
    // entry that makes 252 clears.
    ScriptedConsole to_last(std::string(249, '>') + ".>");
    run_until_waiting(to_last, state);
    EXPECT_EQ(state.counter, 249);
    EXPECT_EQ(to_last.clears(), 252);
    EXPECT_EQ(to_last.row(3), "Current Player Number: 249");
    EXPECT_EQ(to_last.row(5).substr(0, 28), "<1> Player Name: Last Player");
    // The right column starts at character 39 when counted from 0.
    EXPECT_EQ(to_last.row(12).substr(39), "<M> Potions: 1234");

    // The state still stands on slot 249 from the run before, so one step back shows 248.
    ScriptedConsole back(",");
    run_until_waiting(back, state);
    EXPECT_EQ(back.row(3), "Current Player Number: 248");
    EXPECT_EQ(back.row(5).substr(0, 28), "<1> Player Name: Second Last");
    EXPECT_EQ(image_of(state.records.userbase), images.users);
}

TEST(PlayerEditor, DeletedSlotKeepsItsValuesAndCanBeNamedAgain) {
    EditorState state;
    load_images(state.records, fixture_images());
    state.counter = fixture_slot;
    ScriptedConsole console("*y");
    run_until_waiting(console, state);
    std::vector<std::string> expected = fixture_screen();
    // Only the name's half of the row changes; the handle and the other values stay with the
    // deleted slot.
    expected[4] = columns("<1> Player Name: Deleted Player", "<2> Player Handle: Stormcrow");
    EXPECT_EQ(console.rows(), expected);

    // The other 35 bytes of the name are still there behind the zero byte.
    const Bytes after = image_of(state.records.userbase);
    // The name began with a blank, which the zero byte has replaced, so the rest starts at the L.
    EXPECT_EQ(get_text(after, name.at(fixture_slot) + 1, 35), "Leading Blank");

    // The state is kept, so this edits the slot just deleted. A new name is all it takes to bring
    // the slot back.
    ScriptedConsole again("1Renamed\r");
    run_until_waiting(again, state);
    expected[4] = columns("<1> Player Name: Renamed", "<2> Player Handle: Stormcrow");
    EXPECT_EQ(again.rows(), expected);
}

TEST(PlayerEditor, LeavesUntouchedTheFieldsItNeverShows) {
    const Images images = fixture_images();
    EditorState state;
    load_images(state.records, images);
    // Each field with an entry gets a new value, then the slot is deleted. The 250 steps down and
    // 250 up visit slot 0 and then each slot to 249, so merely showing a slot is checked for side
    // effects too.
    ScriptedConsole console(to_command_slot +
                            "1Name\r2Handle\r30\r41\r52\r63\r74\r85\r96\rA7\rB8\rC9\rD10\rE11\r"
                            "J1\rK2\rL3\rM4\rN01/01/01\rO5\rP6\rQ7\rR1\rS8\rT9\r*y" +
                            std::string(250, '<') + std::string(250, '>') + "-");
    run_player_editor(console, state);
    ASSERT_TRUE(console.script_done());

    const Bytes after = image_of(state.records.userbase);
    const Bytes& before = images.users;
    for (const Field& untouched : {startatt, addatt, startdef, adddef}) {
        SCOPED_TRACE(untouched.offset);
        // 500 bytes are 250 slots of two bytes, the whole field and not just the edited slot.
        EXPECT_TRUE(std::equal(before.begin() + untouched.offset,
                               before.begin() + untouched.offset + 500,
                               after.begin() + untouched.offset));
    }
    EXPECT_EQ(get_i16(after, num_players.offset), get_i16(before, num_players.offset));
    EXPECT_TRUE(std::equal(before.begin() + player_no.offset,
                           before.begin() + player_no.offset + 500,
                           after.begin() + player_no.offset));
    // ... and the session did reach every other field.
    EXPECT_EQ(get_i16(after, basedef.at(command_slot)), 9);
    EXPECT_EQ(after[name.at(command_slot)], 0);
}

// '-' leaves, and P opens the editor on slot 0 again: three steps reach
// slot 3, with the strength entered before still in place.
TEST(PlayerEditor, ReopensOnSlot0WithTheChangesInPlace) {
    GameDir dir;
    write_file(dir / "users.dat", named_users());
    EditorState state;
    // If the cursor were kept between visits, the second three steps would end on slot 6 and not
    // on 3.
    ScriptedConsole console("P>>>D40\r-P>>>");
    // The second P has no '-' after it, so the run ends with the editor waiting on slot 3.
    EXPECT_THROW(run_embsetup(console, state.records), ScriptRanOut);
    EXPECT_EQ(console.row(3), "Current Player Number: 3");
    EXPECT_EQ(console.row(5).substr(0, 25), "<1> Player Name: Player 3");
    EXPECT_EQ(console.row(10).substr(0, 16), "<D> Strength: 40");
}

}  // namespace

namespace {

// A player base with a few names and handles, for finding players.
Images players_to_find() {
    Images images = fixture_images();
    Bytes& users = images.users;
    // Emptying the names and handles first leaves no pattern bytes or fixture name that could
    // match a search by chance.
    for (int slot = 0; slot < 250; ++slot) {
        put(users, text_at(name.at(slot), ""));
        put(users, text_at(handle.at(slot), ""));
    }
    put(users, text_at(name.at(3), "Alice Smith"));
    put(users, text_at(handle.at(3), "Ally"));
    put(users, text_at(name.at(10), "Bob"));
    // This player matches "ali" by handle alone, so finding slot 10 proves that handles are
    // searched as well as names.
    put(users, text_at(handle.at(10), "MALIBU"));
    // \x82 and \x90 are the small and capital e acute of code page 437.
    put(users, text_at(name.at(200), "Caf\x82 Owner"));
    return images;
}

}  // namespace

// A search begins at the slot after the one shown, goes round past 249 and tries the shown slot
// last, without regard to case. From slot 5 "ALI" meets MALIBU in 10; from 10 it goes round to
// Alice in 3. A number outside 0 to 249, no number or Escape keeps the slot.
TEST(PlayerEditor, GoesToASlotByNumberAndFindsPlayersByPartOfTheirNames) {
    const struct {
        const char* what;
        // Set directly as the cursor, so that no steps are needed before the keys under test.
        int16_t from;
        std::string keys;
        int16_t shown;
        const char* prompt_row;  // after the keys, as the editor waits
    } cases[] = {
        {"a number shows its slot", 7, "#200\r", 200, "What would you like to do?"},
        {"the last slot", 7, "#249\r", 249, "What would you like to do?"},
        {"a number past the slots", 7, "#300\r", 7, "What would you like to do?"},
        {"a negative number", 7, "#-1\r", 7, "What would you like to do?"},
        {"no number", 7, "#abc\r", 7, "What would you like to do?"},
        {"Escape", 7, "#12\x1b", 7, "What would you like to do?"},
        {"the next match after the slot shown", 5, "/ALI\r", 10, "What would you like to do?"},
        {"going round past slot 249", 10, "/ali\r", 3, "What would you like to do?"},
        {"the slot shown is the last tried", 3, "/smith\r", 3, "What would you like to do?"},
        {"an accented capital", 0, "/CAF\x90\r", 200, "What would you like to do?"},
        {"no match", 7, "/nobody\r", 7, "No player matches."},
        {"no match, then a key outside the table", 7, "/nobody\rF", 7,
         "What would you like to do?"},
        {"an empty text", 7, "/\r", 7, "What would you like to do?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorState state;
        load_images(state.records, players_to_find());
        state.counter = c.from;
        ScriptedConsole console(c.keys);
        run_until_waiting(console, state);
        EXPECT_EQ(state.counter, c.shown);
        EXPECT_EQ(console.row(3), "Current Player Number: " + std::to_string(c.shown));
        EXPECT_EQ(console.row(screen_prompt_row), c.prompt_row);
        // Going to a slot and searching only move the cursor, so the player base must equal a
        // freshly built one.
        EXPECT_EQ(image_of(state.records.userbase), players_to_find().users);
    }
}

TEST(PlayerEditor, AsksForTheSlotOnThePromptRow) {
    EditorState state;
    load_images(state.records, players_to_find());
    // There is no Enter, so the run stops in the middle of the entry. Unlike the entries for
    // values, this one takes the place of the prompt on its own row.
    ScriptedConsole console("#2");
    run_until_waiting(console, state);
    EXPECT_EQ(console.row(screen_prompt_row), "Go to player number? 2");
}

// # and / in a real terminal, with the bytes of users.dat unchanged after Q.
TEST(PlayerEditor, GoesAndFindsInARealTerminal) {
    GameDir dir;
    const Images images = players_to_find();
    write_file(dir / "users.dat", images.users);
    TmuxSession pane({built_program("embsetup").string()}, TmuxOptions{dir.path()});
    ASSERT_TRUE(pane.wait_for_row(14, "What will you do?")) << pane.dump();
    pane.send_text("p");
    // Waits for the editor's first screen, so the keys that follow reach the editor and not the
    // menu.
    ASSERT_TRUE(pane.wait_for_row(3, "Current Player Number: 0")) << pane.dump();

    const struct {
        const char* keys;
        const char* number_row;
        const char* prompt_row;
    } steps[] = {
        {"#200\r", "Current Player Number: 200", "What would you like to do?"},
        {"#300\r", "Current Player Number: 200", "What would you like to do?"},
        {"/aLi\r", "Current Player Number: 3", "What would you like to do?"},
        {"/ali\r", "Current Player Number: 10", "What would you like to do?"},
        {"/ali\r", "Current Player Number: 3", "What would you like to do?"},
        {"/nobody\r", "Current Player Number: 3", "No player matches."},
        {"F", "Current Player Number: 3", "What would you like to do?"},
    };
    // The steps build on each other: each starts from the slot that the one before it left. That
    // is how the same search for "ali" gives slot 3, then 10, then 3 again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        pane.send_text(step.keys);
        ASSERT_TRUE(pane.wait_for_row(screen_prompt_row, step.prompt_row)) << pane.dump();
        // Both rows are waited for, as the terminal shows the result some time after the keys are
        // sent.
        EXPECT_TRUE(pane.wait_for_row(3, step.number_row)) << pane.dump();
    }

    pane.send_text("-q");
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(read_file(dir / "users.dat"), images.users);
}
