// The fields of the seven records against the file layouts.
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
#include "tests/support/game_dir.h"

namespace {

// The fields of a file, as the store table gives them.
std::span<const FieldArray> fields_of(const std::string& name) {
    static Records records;
    for (const GameFile& file : load_order(records))
        if (file.name == name) return file.fields;
    throw std::invalid_argument("no such file: " + name);
}

// Every file's fields cover its record from the first byte to the last,
// one after another, and hold the values the layouts give.
TEST(FieldTables, TileEachFileAndHoldItsFields) {
    for (const DataFile& file : data_files) {
        SCOPED_TRACE(file.name);
        std::size_t next = 0;
        for (const FieldArray& array : fields_of(file.name)) {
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
        {"users.dat", "num_players", {0, 2, 1}},
        {"users.dat", "player_no", {2, 2, 250}},
        {"users.dat", "player_att", {6002, 2, 250}},
        {"users.dat", "player", {10502, 36, 250}},
        {"users.dat", "player_lastplayed", {28502, 12, 250}},
        {"users.dat", "player_hands", {32502, 4, 250}},
        {"users.dat", "player_basedef", {35502, 2, 250}},
        {"config.dat", "reserved", {4, 4, 1}},
        {"config.dat", "sysname", {8, 30, 1}},
        {"config.dat", "secword", {68, 20, 1}},
        {"config.dat", "pcboard", {96, 2, 1}},
        {"monsters.dat", "name", {0, 20, 150}},
        {"monsters.dat", "hp", {3000, 2, 150}},
        {"monsters.dat", "exp", {3600, 4, 150}},
        {"weapons.dat", "name", {0, 30, 20}},
        {"weapons.dat", "price", {640, 4, 20}},
        {"armour.dat", "def", {600, 2, 20}},
        {"clas.dat", "name", {0, 15, 5}},
        {"clas.dat", "startatt", {75, 2, 5}},
        {"clas.dat", "mpup", {145, 2, 5}},
        {"converse.dat", "text", {0, 40, 20}},
        {"converse.dat", "pl", {800, 2, 20}},
    };
    for (const Row& row : rows) {
        const auto fields = fields_of(row.file);
        EXPECT_NE(std::ranges::find(fields, row.array), fields.end())
            << row.file << " " << row.field << " at " << row.array.offset;
    }
}

}  // namespace
