// The seven records against their file layouts: bytes written at known
// offsets are read into the right fields, and fields set in a record are
// saved at those offsets and nowhere else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "data/records.h"
#include "data/store.h"
#include "data/text_field.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"

namespace {

// Reads and sets one field of the records as text, so that number and text
// fields share one table. (Packed members are copied, never referenced.)
struct Field {
    // The result is compared as a string with the case's value, so it comes out in the plain
    // decimal form of std::to_string: "-1" or "4294967295", with no padding and no plus sign.
    std::function<std::string(Records&)> get;
    std::function<void(Records&, const std::string&)> set;
};

// The member is pasted behind r, so one argument such as userbase.player_no[249] serves both
// lambdas. The decltype of an array element is a reference, which is why remove_cvref_t is needed
// before the cast to the field's own type. std::stoll is wide enough for both ends of the table,
// -32768 and 4294967295; the cast then narrows the number to the field.
#define NUMBER(member)                                                                          \
    Field {                                                                                     \
        [](Records& r) { return std::to_string(r.member); },                                    \
            [](Records& r, const std::string& v) {                                              \
                r.member = static_cast<std::remove_cvref_t<decltype(r.member)>>(std::stoll(v)); \
            }                                                                                   \
    }
// The field itself is handed to both helpers, not a pointer into it, and get copies the text into
// a std::string of its own. A later change of the record therefore doesn't alter a value already
// read.
#define TEXT(member)                                                              \
    Field {                                                                       \
        [](Records& r) { return std::string(field_text(r.member)); },             \
            [](Records& r, const std::string& v) { set_field_text(r.member, v); } \
    }

// Selects how fixture() turns a case's value into bytes: two bytes signed, four bytes unsigned, or
// characters. It plays no part when the case gives raw bytes.
enum class Kind { i16, u32, text };

// One field at one place in one file. Each case is run in both directions, from file to record and
// from record to file, so its value must survive the trip through text unchanged.
struct LayoutCase {
    const char* label;
    // A function rather than a finished GameFile, because each test builds a fresh Records for
    // each case and the GameFile has to refer to that one.
    GameFile (*file)(Records&);
    // The size of the whole file, written out in the table as a number. The reading test holds the
    // record's own size against it, so padding slipped into a record shows up there.
    std::size_t size;
    std::size_t offset;
    Kind kind;
    // Must be spelled exactly as get returns it: "07" or "+7" would be stored correctly and still
    // fail the comparison.
    std::string value;
    Field field;
    // When not empty, these bytes go into the file image as they stand, while value is still what
    // get must return and what set is given.
    Bytes raw = {};  // the value's bytes as given, in place of encoding value
};

// This and the wrappers after it give the store's functions, which take different record types,
// the one signature that LayoutCase::file needs. The GameFile refers to the record inside r, where
// loads put their bytes and saves take them from, so r must outlive it.
GameFile users(Records& r) {
    return users_file(r.userbase);
}
GameFile config(Records& r) {
    return config_file(r.configuration);
}
GameFile monsters(Records& r) {
    return monsters_file(r.monsters);
}
GameFile weapons(Records& r) {
    return weapons_file(r.weapon);
}
GameFile armour(Records& r) {
    return armour_file(r.armour);
}
GameFile clas(Records& r) {
    return clas_file(r.clas);
}
GameFile converse(Records& r) {
    return converse_file(r.converse);
}

// 29 characters fill a 30-byte field with one byte left for the zero; 35 do the same for a 36-byte
// field. The longer one also serves as text that is too long for a 30-byte field.
const std::string name29 = "Abcdefghijklmnopqrstuvwxyz012";
const std::string name35 = "Abcdefghijklmnopqrstuvwxyz012345678";

// The cases favour first and last elements and the fields next to a border, where a wrong width,
// order or padding shows. For example, the 150 monster names of 20 bytes end at 3000, so hp of
// monster (1, 0), element 15, lies at 3000 + 2 * 15 = 3030. An added field needs a case here to be
// covered by both layout tests.
const std::vector<LayoutCase>& layout_cases() {
    static const std::vector<LayoutCase> cases = {
        // users.dat
        {"num_players", users, 36002, users_at::num_players, Kind::i16, "3",
         NUMBER(userbase.num_players)},
        {"player_no of slot 249", users, 36002, users_at::player_no + 2 * 249, Kind::i16, "249",
         NUMBER(userbase.player_no[249])},
        {"player_gender of slot 0", users, 36002, users_at::player_gender, Kind::i16, "1",
         NUMBER(userbase.player_gender[0])},
        {"player_armour_no of slot 3: none", users, 36002, users_at::player_armour_no + 2 * 3,
         Kind::i16, "-1", NUMBER(userbase.player_armour_no[3])},
        {"player_level -1 of slot 0",
         users,
         36002,
         users_at::player_level,
         Kind::i16,
         "-1",
         NUMBER(userbase.player_level[0]),
         {0xFF, 0xFF}},
        {"player_startatt of slot 249, just before player_att", users, 36002,
         users_at::player_startatt + 2 * 249, Kind::i16, "4",
         NUMBER(userbase.player_startatt[249])},
        {"player_att of slot 0", users, 36002, users_at::player_att, Kind::i16, "-32768",
         NUMBER(userbase.player_att[0])},
        {"player_addatt of slot 249, just before player_startdef", users, 36002,
         users_at::player_addatt + 2 * 249, Kind::i16, "-5", NUMBER(userbase.player_addatt[249])},
        {"player_drank of slot 10", users, 36002, users_at::player_drank + 2 * 10, Kind::i16,
         "30000", NUMBER(userbase.player_drank[10])},
        {"player_potions of slot 249, just before the first name", users, 36002,
         users_at::player_potions + 2 * 249, Kind::i16, "7", NUMBER(userbase.player_potions[249])},
        {"player of slot 0", users, 36002, users_at::player, Kind::text, "Aragorn",
         TEXT(userbase.player[0])},
        {"player of slot 1, right after slot 0's 36 bytes", users, 36002,
         users_at::player + users_at::name_width * 1, Kind::text, "Bob", TEXT(userbase.player[1])},
        {"player_handle of slot 249 at its full 35 characters", users, 36002,
         users_at::player_handle + users_at::name_width * 249, Kind::text, name35,
         TEXT(userbase.player_handle[249])},
        {"player_lastplayed of slot 249", users, 36002,
         users_at::player_lastplayed + users_at::lastplayed_width * 249, Kind::text, "12/31/99",
         TEXT(userbase.player_lastplayed[249])},
        {"player_bank of slot 249", users, 36002, users_at::player_bank + 4 * 249, Kind::u32,
         "4294967295", NUMBER(userbase.player_bank[249])},
        {"player_exp of slot 0: 0x10 0x27 0 0 is 10000",
         users,
         36002,
         users_at::player_exp,
         Kind::u32,
         "10000",
         NUMBER(userbase.player_exp[0]),
         {0x10, 0x27, 0x00, 0x00}},
        {"player_basedef of slot 249, the last two bytes", users, 36002,
         users_at::player_basedef + 2 * 249, Kind::i16, "-32768",
         NUMBER(userbase.player_basedef[249])},
        // config.dat
        {"ftsday", config, 98, config_at::ftsday, Kind::i16, "15", NUMBER(configuration.ftsday)},
        {"maxpotions", config, 98, config_at::maxpotions, Kind::i16, "250",
         NUMBER(configuration.maxpotions)},
        {"reserved", config, 98, config_at::reserved, Kind::u32, "3735928559",
         NUMBER(configuration.reserved)},
        {"a 29-character sysname ends at 37, just before bbsname", config, 98, config_at::sysname,
         Kind::text, name29, TEXT(configuration.sysname)},
        {"bbsname", config, 98, config_at::bbsname, Kind::text, "Sample BBS",
         TEXT(configuration.bbsname)},
        {"secword at its full 19 characters", config, 98, config_at::secword, Kind::text,
         name29.substr(0, 19), TEXT(configuration.secword)},
        {"secwep1", config, 98, config_at::secwep1, Kind::i16, "-2", NUMBER(configuration.secwep1)},
        {"secwep2", config, 98, config_at::secwep2, Kind::i16, "3", NUMBER(configuration.secwep2)},
        {"secarm1", config, 98, config_at::secarm1, Kind::i16, "4", NUMBER(configuration.secarm1)},
        {"secarm2", config, 98, config_at::secarm2, Kind::i16, "5", NUMBER(configuration.secarm2)},
        {"pcboard 2", config, 98, config_at::pcboard, Kind::i16, "2",
         NUMBER(configuration.pcboard)},
        // monsters.dat
        {"name of monster (9, 14), the last 20 bytes before hp", monsters, 5100,
         monsters_at::name + monsters_at::name_width * (15 * 9 + 14), Kind::text,
         name29.substr(0, 19), TEXT(monsters.name[9][14])},
        {"hp of monster (1, 0) at 3030", monsters, 5100, monsters_at::hp + 2 * (15 * 1 + 0),
         Kind::i16, "42", NUMBER(monsters.hp[1][0])},
        {"hp of monster (9, 14), just before att", monsters, 5100,
         monsters_at::hp + 2 * (15 * 9 + 14), Kind::i16, "-1", NUMBER(monsters.hp[9][14])},
        {"att of monster (0, 1)", monsters, 5100, monsters_at::att + 2 * (15 * 0 + 1), Kind::i16,
         "17", NUMBER(monsters.att[0][1])},
        {"exp of monster (2, 3)", monsters, 5100, monsters_at::exp + 4 * (15 * 2 + 3), Kind::u32,
         "100000", NUMBER(monsters.exp[2][3])},
        {"gold of monster (9, 14), the last bytes before def", monsters, 5100,
         monsters_at::gold + 4 * (15 * 9 + 14), Kind::u32, "4000000000",
         NUMBER(monsters.gold[9][14])},
        {"def of monster (9, 14), the last two bytes", monsters, 5100,
         monsters_at::def + 2 * (15 * 9 + 14), Kind::i16, "-7", NUMBER(monsters.def[9][14])},
        // weapons.dat
        {"name of weapon 19, just before str", weapons, 720,
         armour_at::name + armour_at::name_width * 19, Kind::text, name29, TEXT(weapon.name[19])},
        {"str of weapon 0", weapons, 720, armour_at::def, Kind::i16, "25", NUMBER(weapon.str[0])},
        {"price of weapon 19, the last four bytes", weapons, 720, armour_at::price + 4 * 19,
         Kind::u32, "65536", NUMBER(weapon.price[19])},
        // armour.dat
        {"name of armour 0", armour, 720, armour_at::name, Kind::text, "Leather",
         TEXT(armour.name[0])},
        {"def of armour 19, just before price", armour, 720, armour_at::def + 2 * 19, Kind::i16,
         "-1", NUMBER(armour.def[19])},
        {"price of armour 19 at 716 to 719", armour, 720, armour_at::price + 4 * 19, Kind::u32,
         "123456789", NUMBER(armour.price[19])},
        // clas.dat: the numbers lie at odd offsets
        {"name of class 4, just before startatt", clas, 155,
         clas_at::name + clas_at::name_width * 4, Kind::text, name29.substr(0, 14),
         TEXT(clas.name[4])},
        {"startatt of class 0: 12 is 0x0C 0x00 at 75",
         clas,
         155,
         clas_at::startatt,
         Kind::i16,
         "12",
         NUMBER(clas.startatt[0]),
         {0x0C, 0x00}},
        {"startdef of class 0", clas, 155, clas_at::startdef, Kind::i16, "-300",
         NUMBER(clas.startdef[0])},
        {"starthp of class 2", clas, 155, clas_at::starthp + 2 * 2, Kind::i16, "30",
         NUMBER(clas.starthp[2])},
        {"startmp of class 1", clas, 155, clas_at::startmp + 2 * 1, Kind::i16, "8",
         NUMBER(clas.startmp[1])},
        {"attup of class 3", clas, 155, clas_at::attup + 2 * 3, Kind::i16, "2",
         NUMBER(clas.attup[3])},
        {"defup of class 4", clas, 155, clas_at::defup + 2 * 4, Kind::i16, "3",
         NUMBER(clas.defup[4])},
        {"hpup of class 0", clas, 155, clas_at::hpup, Kind::i16, "5", NUMBER(clas.hpup[0])},
        {"mpup of class 4, the last two bytes", clas, 155, clas_at::mpup + 2 * 4, Kind::i16, "-1",
         NUMBER(clas.mpup[4])},
        // converse.dat
        {"text of line 19, just before pl", converse, 840,
         converse_at::text + converse_at::text_width * 19, Kind::text, name35 + "9876",
         TEXT(converse.text[19])},
        {"pl of line 0 at 800, right after line 19's text", converse, 840, converse_at::pl,
         Kind::i16, "249", NUMBER(converse.pl[0])},
        {"pl of line 19, the last two bytes", converse, 840, converse_at::pl + 2 * 19, Kind::i16,
         "5", NUMBER(converse.pl[19])},
    };
    return cases;
}

// The file of the case's size, zero but for the case's value at its offset.
Bytes fixture(const LayoutCase& c) {
    // Everything outside the field stays zero, so the same image can be the input of the reading
    // test and the complete expected file of the saving test.
    Bytes bytes(c.size, 0);
    // Raw bytes win over kind and value. They pin the byte order without relying on the encoding
    // helpers: 10000 is 0x2710 and must lie in the file as 0x10 0x27 0x00 0x00.
    if (!c.raw.empty()) {
        put(bytes, Write{c.offset, c.raw});
        return bytes;
    }
    switch (c.kind) {
        case Kind::i16:
            // std::stoi takes the sign, and the values of these cases lie within -32768 to 32767,
            // so the cast loses nothing; -1 becomes 0xFF 0xFF.
            put(bytes, i16_at(c.offset, static_cast<std::int16_t>(std::stoi(c.value))));
            break;
        case Kind::u32:
            // std::stoul, because values such as 4294967295 do not fit an int and would make
            // std::stoi throw.
            put(bytes, u32_at(c.offset, static_cast<std::uint32_t>(std::stoul(c.value))));
            break;
        case Kind::text:
            put(bytes, text_at(c.offset, c.value));
            break;
    }
    return bytes;
}

TEST(RecordLayout, BytesAtTheOffsetsAreReadIntoTheField) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.label);
        // A new directory and new records for each case, so neither a file nor a field left by the
        // case before can make this one pass.
        GameDir dir;
        Records records;
        const GameFile file = c.file(records);
        // Checked before the file is written: with another size the load would meet a file that is
        // too short or too long for the record. ASSERT leaves the whole test, so the remaining
        // cases are not run after a failure here, whereas a failed EXPECT below lets the loop go
        // on.
        ASSERT_EQ(file.record.size(), c.size);
        write_file(dir / file.name, fixture(c));
        // Any other outcome would mean that the record does not hold the fixture's bytes, and the
        // comparison below would say nothing about the layout.
        ASSERT_EQ(load_record(file).outcome, LoadOutcome::loaded);
        EXPECT_EQ(c.field.get(records), c.value);
    }
}

TEST(RecordLayout, AFieldSetIsSavedAtItsOffsetsAndNowhereElse) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        Records records;
        const GameFile file = c.file(records);
        // The file exists at its full size before the save, all zero. The record is not loaded
        // from it, so the comparison below also relies on the untouched fields of a fresh Records
        // being saved as zeros.
        write_file(dir / file.name, Bytes(c.size, 0));
        c.field.set(records, c.value);
        ASSERT_EQ(save_record(file, file.name).outcome, SaveOutcome::saved);
        // The whole file is compared, not just the field: a value written two bytes off, or one
        // that spills into its neighbour, differs from the fixture at both places or at the
        // neighbour.
        EXPECT_EQ(read_file(dir / file.name), fixture(c));
    }
}

// A field whose bytes hold no zero byte is taken as its n bytes, never as
// the text running on into the next field.
TEST(TextField, AFieldWithoutAZeroByteIsItsBytesAndNoFurther) {
    GameDir dir;
    Bytes weapons(720, 0);
    // Fills all 30 bytes of weapon 0's name and leaves no room for a zero.
    for (std::size_t i = 0; i < 30; ++i) weapons[i] = 'A';
    // Weapon 1's name starts at byte 30, right behind the last 'A', so a read that only stops at a
    // zero would return the 30 letters followed by "Club".
    put(weapons, text_at(armour_at::name + armour_at::name_width * 1, "Club"));
    write_file(dir / "weapons.dat", weapons);
    Bytes conversation(840, 'x');  // line 19 runs on into pl of line 0
    Bytes players(36002, 0);
    for (std::size_t i = users_at::player_lastplayed + users_at::lastplayed_width * 249;
         i < users_at::player_bank; ++i)
        players[i] = '9';                                     // lastplayed of slot 249
    // Nonzero bytes right behind the last lastplayed field; with a zero there, a read past the
    // field would stop by chance and go unnoticed.
    put(players, u32_at(users_at::player_bank, 0x41414141));  // bank of slot 0: "AAAA"
    write_file(dir / "converse.dat", conversation);
    write_file(dir / "users.dat", players);

    Records records;
    // The list holds copies of the GameFiles, but these still refer to the fields of records, so
    // the loaded bytes can be read there after the loop.
    for (const GameFile& file : {weapons_file(records.weapon), converse_file(records.converse),
                                 users_file(records.userbase)})
        ASSERT_EQ(load_record(file).outcome, LoadOutcome::loaded) << file.name;

    EXPECT_EQ(field_text(records.weapon.name[0]), std::string(30, 'A'));
    // The C string needs a zero that the field does not have, so field_cstr has to supply it
    // outside the field's 30 bytes. The object it returns lives to the end of this expression,
    // long enough for std::string to copy the text.
    EXPECT_EQ(std::string(field_cstr(records.weapon.name[0]).c_str()), std::string(30, 'A'));
    EXPECT_EQ(field_text(records.weapon.name[1]), "Club");
    EXPECT_EQ(field_text(records.converse.text[19]), std::string(40, 'x'));
    EXPECT_EQ(std::string(field_cstr(records.converse.text[19]).c_str()), std::string(40, 'x'));
    // The field is 12 bytes wide; a read that ran on would add the "AAAA" of the first bank value.
    EXPECT_EQ(field_text(records.userbase.player_lastplayed[249]), std::string(12, '9'));
}

// Text written into a field keeps at most n-1 characters and a zero byte;
// the bytes behind the zero byte and the next field stay as they were.
TEST(TextField, WritingKeepsToTheFieldAndTheBytesBehindTheZero) {
    GameDir dir;
    // Three neighbouring names with a role each: armour 1 gets a shorter text, armour 2 one that
    // is too long, and armour 3 is left alone to show any spill from armour 2.
    Bytes fixture(720, 0);
    put(fixture,
        text_at(armour_at::name + armour_at::name_width * 1, "Longsword of Doom"));  // armour 1
    put(fixture,
        text_at(armour_at::name + armour_at::name_width * 2, "Longsword of Doom"));  // armour 2
    put(fixture, text_at(armour_at::name + armour_at::name_width * 3, "Club"));      // armour 3
    write_file(dir / "armour.dat", fixture);
    Records records;
    const GameFile file = armour_file(records.armour);
    // The load has to come before the writes: it brings the old names into the record, and with
    // them the bytes that must still be there behind the new zero.
    ASSERT_EQ(load_record(file).outcome, LoadOutcome::loaded);

    set_field_text(records.armour.name[1], "Mace");
    // 35 characters for a field of 30 bytes: the first 29 are kept and the last six dropped.
    set_field_text(records.armour.name[2], name35);
    ASSERT_EQ(save_record(file, file.name).outcome, SaveOutcome::saved);

    Bytes expected = fixture;
    put(expected, text_at(armour_at::name + armour_at::name_width * 1,
                          "Mace"));  // "Mace", 0, then "word of Doom" and its zero kept
    // Armour 2's name covers bytes 60 to 89. The 29 kept characters go to 60 to 88, set one by one
    // here because the full text would reach into armour 3's name at 90.
    for (std::size_t i = 0; i < 29; ++i)
        expected[armour_at::name + armour_at::name_width * 2 + i] =
            static_cast<std::uint8_t>(name35[i]);
    // Byte 30 * 3 - 1 = 89, the last of armour 2's name, where the closing zero belongs.
    expected[armour_at::name + armour_at::name_width * 3 - 1] = 0;
    const Bytes saved = read_file(dir / "armour.dat");
    EXPECT_EQ(saved, expected);
    // "Mace" and its zero take the first 5 bytes of the field, so the rest of the old name is read
    // from there over the remaining 25.
    EXPECT_EQ(
        get_text(saved, armour_at::name + armour_at::name_width * 1 + 5, armour_at::name_width - 5),
        "word of Doom");
    EXPECT_EQ(get_text(saved, armour_at::name + armour_at::name_width * 3, armour_at::name_width),
              "Club");
    EXPECT_EQ(field_text(records.armour.name[2]), name35.substr(0, 29));
}

// Deleting a player clears the first byte of the name; the other 35 bytes
// are carried along.
TEST(TextField, AnEmptyNameMarksADeletedSlotAndKeepsTheRestOfItsBytes) {
    GameDir dir;
    Bytes fixture(36002, 0);
    put(fixture, text_at(users_at::player, "Alice"));
    put(fixture, text_at(users_at::player + users_at::name_width * 1, "Bob Smith"));
    write_file(dir / "users.dat", fixture);
    Records records;
    const GameFile file = users_file(records.userbase);
    ASSERT_EQ(load_record(file).outcome, LoadOutcome::loaded);

    // Only the 'B' becomes zero; "ob Smith" stays behind it, in the record and then in the file.
    set_field_text(records.userbase.player[1], "");
    // The text ends at the first zero, so the slot reads as empty in spite of the letters that
    // follow.
    EXPECT_EQ(field_text(records.userbase.player[1]), "");
    ASSERT_EQ(save_record(file, file.name).outcome, SaveOutcome::saved);

    Bytes expected = fixture;
    expected[users_at::player + users_at::name_width * 1] = 0;
    // Comparing the whole file also shows that Alice in slot 0, directly in front of the cleared
    // byte, is untouched.
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

// The bytes of a newly created config.dat, one field after another.
TEST(NewConfiguration, IsCreatedWithItsDefaultsByteByByte) {
    GameDir dir;
    Records records;
    const GameFile file = config_file(records.configuration);
    // No config.dat was written to the new directory, so the load takes the path that creates one.
    // The callback fills the same record that file refers to, and the created file must hold those
    // defaults, since nothing is saved explicitly before it is read back.
    ASSERT_EQ(
        load_record(file, [&] { set_new_configuration_defaults(records.configuration); }).outcome,
        LoadOutcome::created);

    // Two 16-bit numbers with the low byte first, 0x000F = 15 and 0x00FA = 250, then four zero
    // bytes: the 8 bytes in front of sysname.
    Bytes expected = {0x0F, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00};
    // A text field: its characters, then zeros to the end of its room.
    const auto text = [&](const std::string& chars, std::size_t room) {
        expected.insert(expected.end(), chars.begin(), chars.end());
        // chars must not be longer than room, as the unsigned difference would wrap round to a
        // huge count. "Sample SysOp" has 12 characters, so 18 zeros follow in its room of 30.
        expected.insert(expected.end(), room - chars.size(), 0);
    };
    text("Sample SysOp", 30);
    text("Sample BBS", 30);
    // Asked for again here, so the comparison holds only if the function returns the same text as
    // the one that went into the record.
    text(new_config_password(), 20);
    expected.insert(expected.end(), 10, 0);  // secwep1 .. pcboard
    // Checks the expectation itself before it is used: 8 + 30 + 30 + 20 + 10 = 98.
    ASSERT_EQ(expected.size(), 98u);

    const Bytes created = read_file(dir / "config.dat");
    EXPECT_EQ(created, expected);
    const auto* record = reinterpret_cast<const std::uint8_t*>(file.record.data());
    // The record in memory must match as well as the file, because after a creation the caller
    // goes on with it without loading again.
    EXPECT_EQ(Bytes(record, record + file.record.size()), expected);
}

}  // namespace
