// The field-by-field merge of a record with its file as another program
// left it, on the real layouts: images are built from the offsets of the
// file layouts, and the merged bytes are compared whole.
#include "data/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/records.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"

namespace {

// The fields of a file, as the store table gives them.
std::span<const FieldArray> fields_of(const std::string& name) {
    static Records records;
    for (const GameFile& file : load_order(records))
        if (file.name == name) return file.fields;
    throw std::invalid_argument("no such file: " + name);
}

// loaded_length: how many bytes of the record the file held at the load;
// ours: what an earlier attempt of the session left in the file.
MergeResult merge(const Bytes& loaded, const Bytes& session, const Bytes& disk,
                  const std::string& file, std::size_t loaded_length = SIZE_MAX,
                  const Bytes& ours = {}) {
    return merge_record(std::as_bytes(std::span(loaded)), std::as_bytes(std::span(session)),
                        std::as_bytes(std::span(disk)), fields_of(file),
                        std::min(loaded_length, loaded.size()), std::as_bytes(std::span(ours)));
}

Bytes bytes_of(const MergeResult& result) {
    Bytes bytes(result.bytes.size());
    std::ranges::transform(result.bytes, bytes.begin(),
                           [](std::byte b) { return static_cast<std::uint8_t>(b); });
    return bytes;
}

// Loaded, session and disk images of the record's size: the session's and
// the other program's edits of the loaded image, and what the merge must
// make of them over the loaded image.
struct MergeCase {
    const char* label;
    const char* file;
    std::size_t size;
    std::vector<Write> session;
    std::vector<Write> disk;
    std::vector<Write> expected;
    std::vector<std::size_t> overwritten_at;  // the offsets of the values overwritten
};

const std::vector<MergeCase>& merge_cases() {
    static const std::vector<MergeCase> cases = {
        {"no other writer: the session's image",
         "users.dat",
         users_size,
         {i16_at(users_at::player_att + 2 * 3, 99), text_at(users_at::player, "Alice"),
          u32_at(users_at::player_exp + 4 * 249, 4000000000)},
         {},
         {i16_at(users_at::player_att + 2 * 3, 99), text_at(users_at::player, "Alice"),
          u32_at(users_at::player_exp + 4 * 249, 4000000000)},
         {}},
        {"only another writer: the disk's image",
         "monsters.dat",
         monsters_size,
         {},
         {u32_at(monsters_at::gold + 4 * (15 * 2 + 3), 100000),
          text_at(monsters_at::name + monsters_at::name_width * (15 * 9 + 14), "Dragon")},
         {u32_at(monsters_at::gold + 4 * (15 * 2 + 3), 100000),
          text_at(monsters_at::name + monsters_at::name_width * (15 * 9 + 14), "Dragon")},
         {}},
        {"both, on other fields: neighbours in one array and in other arrays",
         "users.dat",
         users_size,
         {i16_at(users_at::player_att + 2 * 3, 50), u32_at(users_at::player_hands + 4 * 5, 7),
          text_at(users_at::player + users_at::name_width * 1, "Bob")},
         {i16_at(users_at::player_att + 2 * 4, -1), i16_at(users_at::player_att + 2 * 2, 12),
          u32_at(users_at::player_bank + 4 * 5, 1000), i16_at(users_at::num_players, 3),
          text_at(users_at::player + users_at::name_width * 2, "Carol")},
         {i16_at(users_at::player_att + 2 * 3, 50), u32_at(users_at::player_hands + 4 * 5, 7),
          text_at(users_at::player + users_at::name_width * 1, "Bob"),
          i16_at(users_at::player_att + 2 * 4, -1), i16_at(users_at::player_att + 2 * 2, 12),
          u32_at(users_at::player_bank + 4 * 5, 1000), i16_at(users_at::num_players, 3),
          text_at(users_at::player + users_at::name_width * 2, "Carol")},
         {}},
        {"both, on the same number at an odd offset: the session's, overwritten",
         "clas.dat",
         clas_size,
         {i16_at(clas_at::starthp + 2 * 2, 30)},
         {i16_at(clas_at::starthp + 2 * 2, 40), i16_at(clas_at::startatt, 12)},
         {i16_at(clas_at::starthp + 2 * 2, 30), i16_at(clas_at::startatt, 12)},
         {clas_at::starthp + 2 * 2}},
        {"both made the same change: not overwritten",
         "weapons.dat",
         weapons_size,
         {u32_at(armour_at::price + 4 * 19, 65536)},
         {u32_at(armour_at::price + 4 * 19, 65536)},
         {u32_at(armour_at::price + 4 * 19, 65536)},
         {}},
        {"different bytes of one number are one field: all the session's",
         "monsters.dat",
         monsters_size,
         {{monsters_at::exp + 4 * (15 * 2 + 3), {0x11}}},
         {{monsters_at::exp + 4 * (15 * 2 + 3) + 3, {0x22}}},
         {{monsters_at::exp + 4 * (15 * 2 + 3), {0x11}}},
         {monsters_at::exp + 4 * (15 * 2 + 3)}},
        {"a renamed player keeps the session's bytes behind the zero, not the other's name",
         "users.dat",
         users_size,
         {text_at(users_at::player + users_at::name_width * 1, "Bob")},
         {text_at(users_at::player + users_at::name_width * 1, "Bob Smithers")},
         {text_at(users_at::player + users_at::name_width * 1, "Bob")},
         {users_at::player + users_at::name_width * 1}},
        {"a change behind the zero of a name the session left alone is the disk's",
         "armour.dat",
         armour_size,
         {text_at(armour_at::name + armour_at::name_width * 2, "Mace")},
         {{armour_at::name + armour_at::name_width * 3 + 25, {'X'}}},
         {text_at(armour_at::name + armour_at::name_width * 2, "Mace"),
          {armour_at::name + armour_at::name_width * 3 + 25, {'X'}}},
         {}},
        {"the SysOp's name against another's BBS name, reserved bytes and PCBOARD.SYS",
         "config.dat",
         config_size,
         {text_at(config_at::sysname, "Bob")},
         {text_at(config_at::bbsname, "Other BBS"), u32_at(config_at::reserved, 0xDEADBEEF),
          i16_at(config_at::pcboard, 1)},
         {text_at(config_at::sysname, "Bob"), text_at(config_at::bbsname, "Other BBS"),
          u32_at(config_at::reserved, 0xDEADBEEF), i16_at(config_at::pcboard, 1)},
         {}},
        {"each field changed on both sides counts once",
         "converse.dat",
         converse_size,
         {text_at(converse_at::text, "Hello"), i16_at(converse_at::pl + 2 * 19, 5),
          i16_at(converse_at::pl + 2 * 18, 7)},
         {text_at(converse_at::text, "Goodbye"), i16_at(converse_at::pl + 2 * 19, 6),
          i16_at(converse_at::pl + 2 * 18, 7), i16_at(converse_at::pl, 249)},
         {text_at(converse_at::text, "Hello"), i16_at(converse_at::pl + 2 * 19, 5),
          i16_at(converse_at::pl + 2 * 18, 7), i16_at(converse_at::pl, 249)},
         {converse_at::text, converse_at::pl + 2 * 19}},
    };
    return cases;
}

TEST(MergeRecord, TakesTheSessionsChangedFieldsAndTheDisksOthers) {
    for (const MergeCase& c : merge_cases()) {
        SCOPED_TRACE(c.label);
        const Bytes loaded = patterned(c.size);
        const MergeResult result =
            merge(loaded, with(loaded, c.session), with(loaded, c.disk), c.file);
        EXPECT_EQ(bytes_of(result), with(loaded, c.expected));
        std::vector<std::size_t> overwritten_at;
        for (const ValueAt& value : result.overwritten)
            overwritten_at.push_back(value.field->offset + value.entry * value.field->width);
        EXPECT_EQ(overwritten_at, c.overwritten_at);
    }
}

// The bytes of a long file past the record stay; the last two fields of
// the record, changed one on each side, are merged in front of them.
TEST(MergeRecord, ALongerFileKeepsItsBytesPastTheRecord) {
    const Bytes loaded = patterned(clas_size);
    const Bytes tail = patterned(40, 99);
    Bytes disk = with(loaded, {i16_at(clas_at::mpup + 2 * 4, -1)});
    disk.insert(disk.end(), tail.begin(), tail.end());

    const MergeResult result = merge(
        loaded, with(loaded, {text_at(clas_at::name, "Knight"), i16_at(clas_at::mpup + 2 * 3, 8)}),
        disk, "clas.dat");

    Bytes expected =
        with(loaded, {text_at(clas_at::name, "Knight"), i16_at(clas_at::mpup + 2 * 3, 8),
                      i16_at(clas_at::mpup + 2 * 4, -1)});
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(bytes_of(result), expected);
    EXPECT_TRUE(result.overwritten.empty());
}

// A file that was short at start-up and still is: the record held zero
// bytes past its end, so nobody else changed anything, and the result is
// the session's whole image, also where a value straddles the file's end.
TEST(MergeRecord, AShortFileAsLoadedGivesTheSessionsWholeImage) {
    Bytes file = patterned(101);  // ends after the first byte of player_no of slot 49
    Bytes loaded = file;
    loaded.resize(users_size, 0);
    const Bytes session =
        with(loaded, {i16_at(users_at::player_no + 2 * 49, 0x1234),
                      i16_at(users_at::player_att + 2 * 3, 7), text_at(users_at::player, "Alice")});

    const MergeResult result = merge(loaded, session, file, "users.dat", file.size());

    EXPECT_EQ(bytes_of(result), session);
    EXPECT_TRUE(result.overwritten.empty());
    EXPECT_FALSE(result.cut_short);
}

// A file that another program cut short, or emptied: its missing bytes are
// nobody's writes, so every field it no longer holds whole (weapon 5's
// strength straddles the end) keeps the session's bytes, edited or not,
// and the merge says the file was cut short.
TEST(MergeRecord, AFileCutShortKeepsTheSessionsBytesWhereItsOwnAreMissing) {
    const Bytes loaded = patterned(weapons_size);
    const Bytes session =
        with(loaded, {i16_at(armour_at::def + 2 * 2, 9), u32_at(armour_at::price + 4 * 19, 5),
                      text_at(armour_at::name + armour_at::name_width * 3, "Mace")});
    for (const std::size_t disk_size : {std::size_t{611}, std::size_t{0}}) {
        SCOPED_TRACE(disk_size);
        Bytes disk(loaded.begin(), loaded.begin() + static_cast<std::ptrdiff_t>(disk_size));
        if (disk_size > 0)
            put(disk, text_at(armour_at::name + armour_at::name_width * 4,
                              "Club"));  // another's change kept

        const MergeResult result = merge(loaded, session, disk, "weapons.dat");

        Bytes expected = session;
        if (disk_size > 0)
            put(expected, text_at(armour_at::name + armour_at::name_width * 4, "Club"));
        EXPECT_EQ(bytes_of(result), expected);
        EXPECT_TRUE(result.overwritten.empty());
        EXPECT_EQ(result.changed_elsewhere, disk_size > 0 ? 1u : 0u);
        EXPECT_TRUE(result.cut_short);
    }
}

// A retry after a save that failed in place: the fields that the earlier
// attempt left in the file are the session's own, not another program's;
// what another program wrote since still counts.
TEST(MergeRecord, WhatAnEarlierAttemptLeftIsNotAnotherProgramsChange) {
    const Bytes loaded = patterned(armour_size);
    const Bytes session = with(loaded, {i16_at(armour_at::def + 2 * 1, 30)});
    const Bytes attempt =
        with(loaded, {i16_at(armour_at::def + 2 * 1, 30), u32_at(armour_at::price, 77)});
    const Bytes disk = with(attempt, {u32_at(armour_at::price + 4, 88)});

    const MergeResult result = merge(loaded, session, disk, "armour.dat", SIZE_MAX, attempt);

    EXPECT_EQ(bytes_of(result), disk);
    EXPECT_EQ(result.changed_elsewhere, 1u);  // price of armour 1, not armour 0's
    EXPECT_TRUE(result.overwritten.empty());
}

// Images of different sizes, or fields that leave a byte out or cover one
// twice, break the merge's promises: it refuses them.
TEST(MergeRecord, RejectsImagesAndFieldsThatDoNotMatch) {
    const Bytes four(4, 1);
    const auto bytes = [](const Bytes& b) { return std::as_bytes(std::span(b)); };
    const std::vector<std::vector<FieldArray>> untiled = {
        {{0, 2, 1}, {3, 1, 1}},  // a gap
        {{0, 2, 1}, {1, 3, 1}},  // an overlap
        {{0, 1, 3}},             // short of the end
        {{0, 2, 3}},             // past the end
        {{0, 2, 2}, {4, 0, 1}},  // an empty value
    };
    for (const auto& fields : untiled)
        EXPECT_THROW(merge_record(bytes(four), bytes(four), bytes(four), fields, 4),
                     std::invalid_argument);
    const std::vector<FieldArray> whole = {{0, 2, 2}};
    EXPECT_THROW(merge_record(bytes(four), bytes(Bytes(5, 1)), bytes(four), whole, 4),
                 std::invalid_argument);
    EXPECT_THROW(merge_record(bytes(four), bytes(four), bytes(four), whole, 4, bytes(Bytes(2, 1))),
                 std::invalid_argument);
    EXPECT_NO_THROW(merge_record(bytes(four), bytes(four), bytes(four), whole, 4));
}

// Every file's fields cover its record from the first byte to the last,
// one after another, and hold the values the layouts give.
TEST(FieldTables, TileEachFileAndHoldItsFields) {
    for (const DataFile& file : data_files) {
        SCOPED_TRACE(file.name);
        std::size_t next = 0;
        const std::span<const FieldArray> fields = fields_of(file.name);
        for (const FieldArray& array : fields) {
            EXPECT_EQ(array.offset, next);
            next = array.offset + array.width * array.count;
        }
        EXPECT_EQ(next, file.size);
    }

    struct Row {
        const char* file;
        const char* field;
        FieldArray array;
    };
    const Row rows[] = {
        {"users.dat", "num_players", {users_at::num_players, 2, 1}},
        {"users.dat", "player_no", {users_at::player_no, 2, 250}},
        {"users.dat", "player_att", {users_at::player_att, 2, 250}},
        {"users.dat", "player", {users_at::player, users_at::name_width, 250}},
        {"users.dat",
         "player_lastplayed",
         {users_at::player_lastplayed, users_at::lastplayed_width, 250}},
        {"users.dat", "player_hands", {users_at::player_hands, 4, 250}},
        {"users.dat", "player_basedef", {users_at::player_basedef, 2, 250}},
        {"config.dat", "reserved", {config_at::reserved, 4, 1}},
        {"config.dat", "sysname", {config_at::sysname, config_at::name_width, 1}},
        {"config.dat", "secword", {config_at::secword, config_at::secword_width, 1}},
        {"config.dat", "pcboard", {config_at::pcboard, 2, 1}},
        {"monsters.dat", "name", {monsters_at::name, monsters_at::name_width, 150}},
        {"monsters.dat", "hp", {monsters_at::hp, 2, 150}},
        {"monsters.dat", "exp", {monsters_at::exp, 4, 150}},
        {"weapons.dat", "name", {armour_at::name, armour_at::name_width, 20}},
        {"weapons.dat", "price", {armour_at::price, 4, 20}},
        {"armour.dat", "def", {armour_at::def, 2, 20}},
        {"clas.dat", "name", {clas_at::name, clas_at::name_width, 5}},
        {"clas.dat", "startatt", {clas_at::startatt, 2, 5}},
        {"clas.dat", "mpup", {clas_at::mpup, 2, 5}},
        {"converse.dat", "text", {converse_at::text, converse_at::text_width, 20}},
        {"converse.dat", "pl", {converse_at::pl, 2, 20}},
    };
    for (const Row& row : rows) {
        const auto fields = fields_of(row.file);
        EXPECT_NE(std::ranges::find(fields, row.array), fields.end())
            << row.file << " " << row.field << " at " << row.array.offset;
    }
}

}  // namespace
