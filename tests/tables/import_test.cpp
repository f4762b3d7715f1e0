// embsetup --import as a real process on files built at the layouts'
// offsets: the listing read back changes no byte on random files, a changed
// value lands at its offset as the editors store it, every bad input is
// refused with its exact message and no byte changed, --dry-run writes
// nothing, another program's writes meanwhile are merged as at quit, and
// -C DIR for both programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/real_run.h"

namespace fs = std::filesystem;

namespace {

const char* const tables[] = {"players", "monsters", "weapons", "armours",
                              "classes", "bar",      "options"};

ProcessResult embsetup(const fs::path& dir, const std::vector<std::string>& args,
                       const std::string& input = "") {
    ProcessOptions options;
    options.directory = dir;
    options.input = input;
    return run_process(built_program("embsetup"), args, options);
}

// The seven files of random bytes, each cut short, as long as its record or
// longer by the change.
void write_random_game(const fs::path& dir, unsigned seed, long size_change) {
    std::mt19937 random(seed);
    for (const DataFile& file : data_files) {
        Bytes bytes(static_cast<std::size_t>(static_cast<long>(file.size) + size_change));
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        write_file(dir / file.name, bytes);
    }
}

// The seven files as zero bytes, with the values that the tests look for.
void write_plain_game(const fs::path& dir) {
    for (const DataFile& file : data_files) write_file(dir / file.name, Bytes(file.size, 0));
    Bytes users(users_size, 0);
    put(users, i16_at(users_at::num_players, 3));
    put(users, text_at(users_at::player + 3 * users_at::name_width, "Wick"));  // slot 3's name
    put(users,
        text_at(users_at::player + 3 * users_at::name_width + 5, "old"));  // behind its zero byte
    put(users, u32_at(users_at::player_hands + 3 * 4, 340));               // slot 3's gold in hand
    write_file(dir / "users.dat", users);
    Bytes monsters(monsters_size, 0);
    const std::size_t level3_2 = 15 * 2 + 1;  // level 3, monster 2
    put(monsters, text_at(monsters_at::name + monsters_at::name_width * level3_2, "Bog Wight"));
    put(monsters, u32_at(monsters_at::gold + 4 * level3_2, 5));  // gold
    write_file(dir / "monsters.dat", monsters);
    Bytes config(config_size, 0);
    put(config, text_at(config_at::sysname, "Old"));
    write_file(dir / "config.dat", config);
}

std::string import_changes_nothing(const fs::path& dir, const std::string& table,
                                   const std::string& format) {
    const ProcessResult listed = embsetup(dir, {"--list", table, "--format=" + format});
    EXPECT_EQ(listed.exit_status, 0) << listed.err;
    const DiskState before = snapshot(dir);
    const ProcessResult imported =
        embsetup(dir, {"--import", table, "--format=" + format}, listed.out);
    EXPECT_EQ(imported.exit_status, 0) << imported.err;
    EXPECT_EQ(imported.out, "");
    EXPECT_EQ(imported.err, "");
    return differences(before, snapshot(dir));
}

}  // namespace

// --list T | --import T: every byte kept, in files of random bytes (texts
// without a zero byte, tabs and line breaks in texts, control bytes, bytes
// behind the terminators), short and long files among them.
TEST(ImportRoundTrip, TheListingReadBackChangesNoByteOnRandomFiles) {
    for (const long size_change : {-9L, 0L, 13L}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            GameDir dir;
            write_random_game(dir.path(), seed * 97 + static_cast<unsigned>(size_change),
                              size_change);
            for (const char* table : tables) {
                for (const char* format : {"tsv", "json"}) {
                    SCOPED_TRACE(std::string(table) + " " + format + " seed " +
                                 std::to_string(seed) + " size change " +
                                 std::to_string(size_change));
                    EXPECT_EQ(import_changes_nothing(dir.path(), table, format), "");
                }
            }
            SCOPED_TRACE("world, size change " + std::to_string(size_change));
            EXPECT_EQ(import_changes_nothing(dir.path(), "world", "json"), "");
        }
    }
}

// The text fields of the layouts: file, offset, width, count.
struct TextFields {
    const char* file;
    std::size_t offset, width, count;
};
const TextFields text_fields[] = {
    {"users.dat", users_at::player, users_at::name_width, 250},
    {"users.dat", users_at::player_handle, users_at::name_width, 250},
    {"users.dat", users_at::player_lastplayed, users_at::lastplayed_width, 250},
    {"config.dat", config_at::sysname, config_at::name_width, 1},
    {"config.dat", config_at::bbsname, config_at::name_width, 1},
    {"config.dat", config_at::secword, config_at::secword_width, 1},
    {"monsters.dat", monsters_at::name, monsters_at::name_width, 150},
    {"weapons.dat", armour_at::name, armour_at::name_width, 20},
    {"armour.dat", armour_at::name, armour_at::name_width, 20},
    {"converse.dat", converse_at::text, converse_at::text_width, 20},
    {"clas.dat", clas_at::name, clas_at::name_width, 5},
};

// A world kept as one document comes back over a world that changed since,
// every value as the document lists it: a text with the control bytes that
// the code page shows as glyphs too, and, with --allow-delete, the names
// that it has empty. Its texts are random bytes that end in a zero byte
// within their room and hold no tab or line break, which a listing shows as
// blanks.
TEST(ImportRoundTrip, AWorldDocumentRestoresEveryValue) {
    GameDir dir;
    write_random_game(dir.path(), 5, 0);
    std::mt19937 random(11);
    for (const TextFields& field : text_fields) {
        Bytes bytes = read_file(dir / field.file);
        for (std::size_t i = 0; i < field.count; ++i) {
            const std::size_t at = field.offset + i * field.width;
            for (std::size_t b = at; b < at + field.width; ++b)
                if (bytes[b] == '\t' || bytes[b] == '\n' || bytes[b] == '\r') bytes[b] = 'x';
            bytes[at + random() % field.width] = 0;
        }
        write_file(dir / field.file, bytes);
    }
    const ProcessResult kept = embsetup(dir.path(), {"--list", "world"});
    ASSERT_EQ(kept.exit_status, 0) << kept.err;
    write_random_game(dir.path(), 6, 0);
    // Players that the kept world lacks are deleted: --allow-delete says so.
    const ProcessResult restored =
        embsetup(dir.path(), {"--import", "world", "--allow-delete"}, kept.out);
    EXPECT_EQ(restored.exit_status, 0) << restored.err;
    const ProcessResult now = embsetup(dir.path(), {"--list", "world"});
    EXPECT_EQ(now.out, kept.out);
    // Numbers come back byte for byte: the monsters' from offset 3000 on.
    const Bytes monsters = read_file(dir / "monsters.dat");
    const ProcessResult again = embsetup(dir.path(), {"--import", "world", "--dry-run"}, kept.out);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.exit_status, 0) << again.err;
    EXPECT_EQ(read_file(dir / "monsters.dat"), monsters);
}

// One field of one slot, as the issue's example: that value's four bytes
// change and nothing else; the other files are not written.
TEST(Import, OneFieldOfOneSlotChangesOnlyItsBytes) {
    GameDir dir;
    write_plain_game(dir.path());
    // A short file that the import does not touch stays short.
    write_file(dir / "clas.dat", Bytes(20, 1));
    const DiskState before = snapshot(dir.path());
    const ProcessResult result =
        embsetup(dir.path(), {"--import", "players"}, "slot\tplayer_hands\n3\t500\n");
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "embsetup: users.dat: saved (1 field changed; history 1)\n"
              "players 3 player_hands: 340 -> 500\n1 field changed in users.dat\n");
    Bytes expected = before.at("users.dat").bytes;
    put(expected, u32_at(users_at::player_hands + 3 * 4, 500));
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
    DiskState after = snapshot(dir.path());
    after.erase("users.dat");
    DiskState others = before;
    others.erase("users.dat");
    EXPECT_EQ(differences(others, after), "");
}

// A text in and out through the code page: é is byte 0x82, ░ 0xB0 and ☺
// 0x01, the bytes behind the new zero byte are kept, and --list shows the
// glyphs.
// An emptied name is the editor's delete, with --allow-delete: its first
// byte only.
TEST(Import, TextsAreStoredAsTheTextEntryStoresThem) {
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        GameDir dir;
        write_plain_game(dir.path());
        Bytes monsters = read_file(dir / "monsters.dat");
        const std::size_t name = monsters_at::name + monsters_at::name_width * (15 * 2 + 1);
        const std::string input =
            std::string(format) == "tsv"
                ? "level\tmonster\tname\n3\t2\tCaf\u00e9 \u2591\u263a\n"
                : R"([{"level": 3, "monster": 2, "name": "Caf\u00e9 \u2591\u263a"}])";
        const ProcessResult result = embsetup(
            dir.path(), {"--import", "monsters", std::string("--format=") + format}, input);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err,
                  "embsetup: monsters.dat: saved (1 field changed; history 1)\n"
                  "monsters 3/2 name: \"Bog Wight\" -> \"Caf\u00e9 \u2591\u263a\"\n"
                  "1 field changed in monsters.dat\n");
        put(monsters, text_at(name, "Caf\x82 \xb0\x01"));
        // "Bog Wight" had its zero byte at 9; "ht" behind the new one stays.
        EXPECT_EQ(read_file(dir / "monsters.dat"), monsters);
        const ProcessResult listed = embsetup(dir.path(), {"--list", "monsters"});
        EXPECT_NE(listed.out.find("\n3\t2\tCaf\u00e9 \u2591\u263a\t"), std::string::npos);

        Bytes users = read_file(dir / "users.dat");
        const ProcessResult deleted =
            embsetup(dir.path(),
                     {"--import", "players", "--allow-delete", std::string("--format=") + format},
                     std::string(format) == "tsv" ? "slot\tplayer\n3\t\n"
                                                  : R"([{"slot": 3, "player": ""}])");
        EXPECT_EQ(deleted.exit_status, 0) << deleted.err;
        users[users_at::player + 3 * users_at::name_width] = 0;
        EXPECT_EQ(read_file(dir / "users.dat"), users);
    }
}

// --dry-run: the change lines on standard output, as "TABLE KEY FIELD: OLD
// -> NEW", and no byte written; a cell as listed and a value written as it
// stands already are no change.
TEST(Import, DryRunPrintsTheChangesAndWritesNothing) {
    GameDir dir;
    write_plain_game(dir.path());
    const DiskState before = snapshot(dir.path());
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {{"--import", "monsters", "--dry-run"},
         "gold\tmonster\tlevel\tname\n77\t2\t3\tBog Wight\n000\t2\t1\t\n",
         "monsters 3/2 gold: 5 -> 77\n"},
        {{"--dry-run", "--import=players"},
         "\xEF\xBB\xBFslot\tplayer_hands\tnum_players\r\n3\t500\t3\r\n0\t0\t3\r\n",
         "players 3 player_hands: 340 -> 500\n"},
        {{"--import", "options", "--dry-run", "--format=json"},
         R"([{"sysname": "New", "pcboard": 1}])",
         "options sysname: \"Old\" -> \"New\"\noptions pcboard: 0 -> 1\n"},
        {{"--import", "world", "--dry-run"},
         R"({"options": [{"sysname": "New"}], "players": [{"slot": 3, "num_players": 4}]})",
         "players num_players: 3 -> 4\noptions sysname: \"Old\" -> \"New\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const ProcessResult result = embsetup(dir.path(), c.args, c.input);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}

// Every bad input: status 1, each problem with its place and reason, all of
// them at once, and no byte changed in any file.
TEST(Import, BadInputIsRefusedWithItsPlaceAndNothingIsWritten) {
    const struct {
        const char* table;
        const char* format;
        std::string input;
        std::string err;
    } cases[] = {
        {"monsters", "tsv",
         "level\tmonster\thp\tgold\tname\n"
         "1\t1\t32768\t-1\tExactly twenty chars\n"
         "1\t2\t-32769\t4294967296\tCaf\u0101\n"
         "1\t3\tx\t+5\t\u25d9\n",
         "-:2: hp: 32768 is out of range (-32768 to 32767)\n"
         "-:2: gold: -1 is out of range (0 to 4294967295)\n"
         "-:2: name: 20 characters, more than its room of 19\n"
         "-:3: hp: -32769 is out of range (-32768 to 32767)\n"
         "-:3: gold: 4294967296 is out of range (0 to 4294967295)\n"
         "-:3: name: '\u0101' is not in code page 437\n"
         "-:4: hp: not a number\n"
         "-:4: gold: not a number\n"
         "-:4: name: '\u25d9' stands for a tab or a line break, which a text does not take\n"},
        {"players", "tsv", "slot\tplayer_hands\tcolour\n", "-:1: colour: unknown column\n"},
        {"players", "tsv", "player_hands\n500\n", "-:1: slot: key column missing\n"},
        {"players", "tsv", "slot\tslot\n", "-:1: slot: column given twice\n"},
        {"players", "tsv", "", "-:1: no header line\n"},
        {"players", "tsv",
         "slot\tplayer_hands\tnum_players\n250\t1\t3\n3\t1\t3\n-1\t1\t3\n3\t2\t3\n4\t1\n5\t1\t7\n"
         "6\t1\t3\t\n\xff\t1\t3\n7\t1\t03\n",
         "-:2: slot: no slot 250 (0 to 249)\n"
         "-:4: slot: no slot -1 (0 to 249)\n"
         "-:5: slot 3 is given twice, first at -:3\n"
         "-:6: 2 cells where the header has 3\n"
         "-:7: num_players: differs from the value given at -:3\n"
         "-:8: 4 cells where the header has 3\n"
         "-:9: not UTF-8\n"},  // 03 on line 10 is the same value as line 2's 3
        {"options", "tsv", "sysname\nA\nB\n", "-:3: options has one row\n"},
        {"monsters", "tsv", "level\tmonster\n11\t1\n1\t16\n",
         "-:2: level: no level 11 (1 to 10)\n-:3: monster: no monster 16 (1 to 15)\n"},
        {"bar", "tsv", "line\ttext\n1\ta\rb\n", "-:2: text: holds a control character (U+000D)\n"},
        {"bar", "json", R"([{"line": 1, "text": "a\tb"}, {"line": 2, "text": "\u0085"}])",
         "-: row 0 (line 1): text: holds a control character (U+0009)\n"
         "-: row 1 (line 2): text: holds a control character (U+0085)\n"},
        {"bar", "json",
         R"([{"line": 1, "pl": 1.5}, {"line": 2, "pl": "3"}, {"line": 3, "text": 3},
             {"text": "a"}, {"line": 20}, 7, {"line": 4, "line": 5}, {"line": 6, "who": 1}])",
         "-: row 0 (line 1): pl: not an integer\n"
         "-: row 1 (line 2): pl: not an integer\n"
         "-: row 2 (line 3): text: not a string\n"
         "-: row 3: line: key missing\n"
         "-: row 4: line: no line 20 (0 to 19)\n"
         "-: row 5: not an object\n"
         "-: row 6 (line 5): line: given twice\n"
         "-: row 7 (line 6): who: unknown column\n"},
        // A character that reorders or hides text reaches the terminal named.
        {"bar", "json", R"([{"line": 1, "text": "a\u202eb"}, {"line": 2, "who\ufeff": 1}])",
         "-: row 0 (line 1): text: '\\u202E' is not in code page 437\n"
         "-: row 1 (line 2): who\\uFEFF: unknown column\n"},
        {"bar", "json", R"([{"line": 1}, {"line": 1}])",
         "-: row 1 (line 1): line 1 is given twice, first at -: row 0 (line 1)\n"},
        {"bar", "json", R"({"line": 1})", "-: not an array of rows\n"},
        {"bar", "json", "[{\"line\": 1,]",
         "-: parse error at line 1, column 13: syntax error while parsing object key - "
         "unexpected ']'; expected string literal\n"},
        {"world", "json", R"({"weapon": [], "bar": {}, "options": [{"pcboard": 70000}]})",
         "-: weapon: unknown table\n"
         "-: bar: not an array of rows\n"
         "-: options: row 0: pcboard: 70000 is out of range (-32768 to 32767)\n"},
        {"world", "json", "[]", "-: not an object of tables\n"},
        // A table given twice is read from its last value, at its first
        // place; a member given twice there is still found.
        {"world", "json", R"({"bar": [{"line": 1}], "bar": [{"line": 2, "pl": 1, "pl": 2}]})",
         "-: bar: given twice\n"
         "-: bar: row 0 (line 2): pl: given twice\n"},
        // An escaped low surrogate alone is no character; a byte order mark
        // before the document is passed over.
        {"bar", "json", R"([{"line": 1, "text": "\udc00"}])",
         "-: parse error at line 1, column 28: syntax error while parsing value - invalid "
         "string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: "
         "'\"\\udc00'\n"},
        {"bar", "json", "\xEF\xBB\xBF[{\"line\": 20}]", "-: row 0: line: no line 20 (0 to 19)\n"},
        // A number past every type the parser has is refused, not a crash.
        {"bar", "json", R"([{"line": 1, "pl": 1e999}])", "-: number overflow parsing '1e999'\n"},
        // A name from the input reaches the terminal with no control in it.
        {"bar", "tsv", "line\t\x1b[2Jx\u009b1m\n", "-:1: \\x1B[2Jx\\u009B1m: unknown column\n"},
        {"world", "json", R"({"\u001b]0;title\u0007": []})",
         "-: \\x1B]0;title\\x07: unknown table\n"},
        // A document nested past any table's depth is refused, at the top
        // or inside a cell, before it is taken apart.
        {"bar", "json", std::string(100000, '[') + std::string(100000, ']'),
         "-: nested deeper than 32 levels\n"},
        {"players", "json",
         R"([{"slot": 0, "player_hp": )" + std::string(100000, '[') + std::string(100000, ']') +
             "}]",
         "-: nested deeper than 32 levels\n"},
    };
    GameDir dir;
    write_plain_game(dir.path());
    const DiskState before = snapshot(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.format + ": " + c.input);
        const ProcessResult result = embsetup(
            dir.path(), {"--import", c.table, std::string("--format=") + c.format}, c.input);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        std::string expected;
        for (std::size_t at = 0; at < c.err.size();) {
            const std::size_t end = c.err.find('\n', at) + 1;
            expected += "embsetup: " + c.err.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(result.err, expected);
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}

// What the tools that a table passes through make of it on its way back: a
// name emptied as a missing value is refused unless --allow-delete is given,
// a text that a CSV writer quoted is no change where it is the text now, 8.0
// is no integer, a header cell with no name is named by its column, and
// empty lines at the end are no rows. Where a case is refused no byte of any
// file changes; where it passes only the bytes given change.
TEST(Import, WhatSpreadsheetsAndCsvWritersMakeOfATable) {
    const std::size_t wick = users_at::player + 3 * users_at::name_width;    // slot 3's name
    const std::size_t hammer = armour_at::name + 2 * armour_at::name_width;  // weapon 2's name
    const std::string saved_users = "embsetup: users.dat: saved (1 field changed; history 1)\n";
    const std::string saved_weapons = "embsetup: weapons.dat: saved (1 field changed; history 1)\n";
    const std::string deleted_wick = "players 3 player: \"Wick\" -> \"\"\n";
    const std::string hands_changed =
        "players 3 player_hands: 340 -> 500\n1 field changed in users.dat\n";
    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;
        std::vector<std::pair<const char*, Write>> writes;
    } cases[] = {
        // Slot 0's name is empty already: emptying it again is no change.
        {{"--import", "players"},
         "slot\tplayer\tplayer_hands\n0\t\t0\n3\t\t340\n",
         1,
         "embsetup: -:3: slot 3: would delete the player \"Wick\" (an empty name); "
         "--allow-delete allows it\n",
         {}},
        {{"--import", "players", "--format=json"},
         R"([{"slot": 3, "player": "", "player_hands": 500}])",
         1,
         "embsetup: -: row 0 (slot 3): would delete the player \"Wick\" (an empty name); "
         "--allow-delete allows it\n",
         {}},
        {{"--import", "players", "--allow-delete"},
         "slot\tplayer\n3\t\n",
         0,
         saved_users + deleted_wick + "1 field changed in users.dat\n",
         {{"users.dat", text_at(wick, "")}}},
        {{"--import", "players", "--allow-delete", "--format=json"},
         R"([{"slot": 3, "player": ""}])",
         0,
         saved_users + deleted_wick + "1 field changed in users.dat\n",
         {{"users.dat", text_at(wick, "")}}},
        // The quoting of a CSV writer around the text as it is.
        {{"--import", "weapons"}, "weapon\tname\n2\t\"Tinker's \"\"Big\"\" Hammer\"\n", 0, "", {}},
        // Quotes around another text, or around this one undoubled, stay.
        {{"--import", "weapons"},
         "weapon\tname\n2\t\"Mace\"\n",
         0,
         saved_weapons + "weapons 2 name: \"Tinker's \\\"Big\\\" Hammer\" -> \"\\\"Mace\\\"\"\n"
                         "1 field changed in weapons.dat\n",
         {{"weapons.dat", text_at(hammer, "\"Mace\"")}}},
        {{"--import", "weapons"},
         "weapon\tname\n2\t\"Tinker's \"Big\" Hammer\"\n",
         0,
         saved_weapons +
             "weapons 2 name: \"Tinker's \\\"Big\\\" Hammer\" -> "
             "\"\\\"Tinker's \\\"Big\\\" Hammer\\\"\"\n1 field changed in weapons.dat\n",
         {{"weapons.dat", text_at(hammer, "\"Tinker's \"Big\" Hammer\"")}}},
        // Only a text is unquoted: a quoted number is no number.
        {{"--import", "weapons"},
         "weapon\tprice\n2\t\"0\"\n",
         1,
         "embsetup: -:2: price: not a number\n",
         {}},
        {{"--import", "weapons"},
         "weapon\tprice\n2\t8.0\n3\t-0.5\n4\t1e5\n5\t.\n8.0\t1\n",
         1,
         "embsetup: -:2: price: not an integer\n"
         "embsetup: -:3: price: not an integer\n"
         "embsetup: -:4: price: not a number\n"
         "embsetup: -:5: price: not a number\n"
         "embsetup: -:6: weapon: not an integer\n",
         {}},
        // pandas' index column, and a tab at the end of the header only.
        {{"--import", "players"},
         "\tslot\tplayer_hands\n0\t3\t500\n",
         1,
         "embsetup: -:1: column 1: no name\n",
         {}},
        {{"--import", "players"},
         "slot\tplayer_hands\t\n3\t500\n",
         1,
         "embsetup: -:1: column 3: no name\nembsetup: -:2: 2 cells where the header has 3\n",
         {}},
        {{"--import", "players"},
         "slot\t\tplayer_hands\t\n3\t\t500\t\n",
         1,
         "embsetup: -:1: column 2: no name\n",
         {}},
        // A last column with no name and nothing in it is passed over, but
        // not once a row has a value there.
        {{"--import", "players"},
         "slot\tplayer_hands\t\n3\t500\t\n0\t0\t\n",
         0,
         saved_users + hands_changed,
         {{"users.dat", u32_at(users_at::player_hands + 3 * 4, 500)}}},
        {{"--import", "players"},
         "slot\tplayer_hands\t\n3\t500\t\n0\t0\tx\n",
         1,
         "embsetup: -:1: column 3: no name\n",
         {}},
        {{"--import", "players"},
         "slot\tplayer_hands\r\n3\t500\r\n\r\n\r\n",
         0,
         saved_users + hands_changed,
         {{"users.dat", u32_at(users_at::player_hands + 3 * 4, 500)}}},
        // A line of blanks is a row; in a table of one column so is an
        // empty line, its cell empty.
        {{"--import", "players"},
         "slot\tplayer_hands\n3\t500\n \n",
         1,
         "embsetup: -:3: 1 cells where the header has 2\n",
         {}},
        {{"--import", "options"},
         "sysname\n\n",
         0,
         "embsetup: config.dat: saved (1 field changed; history 1)\n"
         "options sysname: \"Old\" -> \"\"\n1 field changed in config.dat\n",
         {{"config.dat", text_at(config_at::sysname, "")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back() + ": " + c.input);
        GameDir dir;
        write_plain_game(dir.path());
        Bytes weapons = read_file(dir / "weapons.dat");
        put(weapons, text_at(hammer, "Tinker's \"Big\" Hammer"));
        write_file(dir / "weapons.dat", weapons);
        const DiskState before = snapshot(dir.path());
        const ProcessResult result = embsetup(dir.path(), c.args, c.input);
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        for (const DataFile& file : data_files) {
            Bytes expected = before.at(file.name).bytes;
            for (const auto& [name, write] : c.writes)
                if (std::string(name) == file.name) put(expected, write);
            EXPECT_EQ(read_file(dir / file.name), expected) << file.name;
        }
    }
}

// A message about the input's file names the path that was tried from
// where the program started, and the -C options it was looked up from,
// where that is not the name as given; the file's problems name that path
// too. Names are escaped for the terminal. Nothing is written.
TEST(Import, MessagesNameThePathTriedFromMinusC) {
    GameDir dir;
    fs::create_directories(dir / "world" / "deeper");
    write_plain_game(dir / "world");
    const std::string bad = "slot\tplayer_bank\n3\tx\n";
    write_file(dir / "world" / "bad.tsv", Bytes(bad.begin(), bad.end()));
    const std::string absolute = (dir / "world" / "gone.tsv").string();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-C", "world", "--import", "monsters", "world/gold.tsv"},
         "world/world/gold.tsv: No such file or directory (looked up from -C world)"},
        {{"-C", "world", "--directory=deeper", "--import", "bar", "gone.tsv"},
         "world/deeper/gone.tsv: No such file or directory (looked up from -C world -C deeper)"},
        {{"-C", "world", "--import", "bar", absolute}, absolute + ": No such file or directory"},
        {{"-C", ".", "--import", "bar", "gone.tsv"}, "gone.tsv: No such file or directory"},
        {{"--import", "bar", "world/gone.tsv"}, "world/gone.tsv: No such file or directory"},
        {{"-C", "world", "--import", "bar", "\x1b]0;x\x07"},
         "world/\\x1B]0;x\\x07: No such file or directory (looked up from -C world)"},
        {{"-C", "world", "--import", "players", "bad.tsv"},
         "world/bad.tsv:2: player_bank: not a number"},
    };
    const DiskState before = snapshot(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult run = embsetup(dir.path(), c.args);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err, "embsetup: " + c.err + "\n");
    }
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

// The input from a FILE, taken from the directory that -C names, which may
// be given relative or absolute. A missing data file is taken as the next
// start creates it: an input that changes nothing in it creates nothing,
// one that gives it a value creates it whole.
TEST(Import, FromAFileInTheDirectoryOfMinusC) {
    GameDir dir;
    fs::create_directory(dir / "game");
    write_plain_game(dir / "game");
    write_file(dir / "game" / "gold.tsv",
               Bytes{'s', 'l', 'o', 't', '\t', 'p',  'l', 'a',  'y', 'e', 'r',
                     '_', 'b', 'a', 'n', 'k',  '\n', '3', '\t', '9', '\n'});
    const ProcessResult relative =
        embsetup(dir.path(), {"-C", "game", "--import", "players", "gold.tsv"});
    EXPECT_EQ(relative.exit_status, 0) << relative.err;
    EXPECT_EQ(get_u32(read_file(dir / "game" / "users.dat"), users_at::player_bank + 3 * 4), 9u);
    const ProcessResult absolute = embsetup(
        "/", {"--directory=" + (dir / "game").string(), "--list", "players", "--format=json"});
    EXPECT_EQ(absolute.exit_status, 0) << absolute.err;
    EXPECT_NE(absolute.out.find("\"player_bank\": 9,"), std::string::npos);

    fs::remove(dir / "game" / "weapons.dat");
    const DiskState before = snapshot(dir.path());
    for (const char* table : {"weapons", "world"}) {
        const ProcessResult missing =
            embsetup(dir.path(), {"-C", "game", "--import", table, "--format=json"},
                     std::string(table) == "world" ? R"({"weapons": []})" : "[]");
        EXPECT_EQ(missing.exit_status, 0) << missing.err;
        EXPECT_EQ(missing.err, "");
    }
    const ProcessResult no_input =
        embsetup(dir.path(), {"-C", "game", "--import", "bar", "gone.tsv"});
    EXPECT_EQ(no_input.exit_status, 1);
    EXPECT_EQ(no_input.err,
              "embsetup: game/gone.tsv: No such file or directory (looked up from -C game)\n");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    // A world that leaves the missing file's table out is imported.
    const ProcessResult other = embsetup(dir.path(), {"-C", "game", "--import", "world"},
                                         R"({"bar": [{"line": 0, "pl": 4}]})");
    EXPECT_EQ(other.exit_status, 0) << other.err;
    EXPECT_EQ(get_i16(read_file(dir / "game" / "converse.dat"), converse_at::pl), 4);
    // A value for the missing file creates it, zeros but the value; the
    // import is the third record of the directory's history, after
    // the two imports above.
    const ProcessResult created =
        embsetup(dir.path(), {"-C", "game", "--import", "weapons"}, "weapon\tprice\n2\t50\n");
    EXPECT_EQ(created.exit_status, 0) << created.err;
    EXPECT_EQ(created.err,
              "embsetup: weapons.dat: saved (as a new file, 1 field changed; history 3)\n"
              "weapons 2 price: 0 -> 50\n"
              "1 field changed in weapons.dat\n");
    EXPECT_EQ(read_file(dir / "game" / "weapons.dat").size(), weapons_size);
}

// embupdat -C DIR, as from cron: the pass runs on DIR's users.dat, and
// nothing appears in the directory it was started in.
TEST(DirectoryOption, EmbupdatWorksInTheDirectoryItNames) {
    GameDir dir;
    fs::create_directory(dir / "game");
    Bytes users(users_size, 0);
    put(users, i16_at(users_at::player_att + 2 * 7, 10));    // slot 7's strength
    put(users, i16_at(users_at::player_addatt + 2 * 7, 5));  // and its pending amount
    write_file(dir / "game" / "users.dat", users);
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult result = run_process(built_program("embupdat"), {"-C", "game"}, options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(get_i16(read_file(dir / "game" / "users.dat"), users_at::player_att + 2 * 7), 15);
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);  // game/ and its users.dat
}

// Another program writes the file after the import read it: the fields the
// import changes keep its values, every other field takes the other's, and
// the import says so, as the quit does.
TEST(Import, AnotherProgramsWritesMeanwhileAreMerged) {
    GameDir dir;
    write_plain_game(dir.path());
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir / "monsters.dat").c_str(), IN_CLOSE_NOWRITE), 0);

    int input[2], errors[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    const std::string program = built_program("embsetup").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(errors[1], 2);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        execl(program.c_str(), program.c_str(), "--import", "monsters", nullptr);
        _exit(127);
    }
    close(input[0]);
    close(errors[1]);
    // The import has read monsters.dat and waits for its input.
    pollfd ready{watch, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20000), 1) << "monsters.dat was not read";
    const std::size_t level1_1 = 0, level3_2 = 15 * 2 + 1;
    Bytes other = read_file(dir / "monsters.dat");
    put(other,
        u32_at(monsters_at::gold + 4 * level3_2, 6));        // the gold that the import changes too
    put(other, i16_at(monsters_at::hp + 2 * level1_1, 44));  // a field that it leaves
    write_file(dir / "monsters.dat", other);
    const std::string rows = "level\tmonster\tgold\thp\n3\t2\t77\t0\n";
    ASSERT_EQ(write(input[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    close(input[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) err.append(buffer, got);
    close(errors[0]);
    close(watch);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(err,
              "embsetup: monsters.dat: saved (1 field changed; history 1); changed by another "
              "program while open; merged, keeping your edits (1 of its changes overwritten)\n"
              "embsetup: monsters 3/2 gold: kept yours 77 over 6\n"
              "monsters 3/2 gold: 5 -> 77\n"
              "1 field changed in monsters.dat\n");
    Bytes expected = other;
    put(expected, u32_at(monsters_at::gold + 4 * level3_2, 77));
    EXPECT_EQ(read_file(dir / "monsters.dat"), expected);
}

namespace {

// The shell blocks of the README's section on the import, in their order.
std::vector<std::string> readme_import_examples() {
    std::ifstream readme(fs::path(EMBRITH_SOURCE_DIR) / "README.md");
    std::vector<std::string> blocks;
    bool in_section = false, in_block = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("#")) in_section = line == "### Importing a table";
        if (!in_section) continue;
        if (line == "```sh") {
            in_block = true;
            blocks.emplace_back();
        } else if (line == "```") {
            in_block = false;
        } else if (in_block) {
            blocks.back() += line + "\n";
        }
    }
    return blocks;
}

// Runs shell commands in the directory with the built programs first on the
// PATH and git's identity set; standard output, or a failure with both.
std::string run_shell(const fs::path& dir, const std::string& commands) {
    const std::string script =
        "set -e; PATH=\"$0:$PATH\"; export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 "
        "GIT_AUTHOR_NAME=SysOp GIT_AUTHOR_EMAIL=sysop@example.org GIT_COMMITTER_NAME=SysOp "
        "GIT_COMMITTER_EMAIL=sysop@example.org\n" +
        commands;
    ProcessOptions options;
    options.directory = dir;
    const ProcessResult result = run_process(
        "/bin/sh", {"-c", script, built_program("embsetup").parent_path().string()}, options);
    EXPECT_EQ(result.exit_status, 0) << commands << result.err;
    return result.out;
}

}  // namespace

// The three examples of the README, run as printed: the spreadsheet's round
// trip (with nothing changed in between), the awk pass over the level-3
// monsters' gold, and a world kept in git and brought back.
TEST(ImportExamples, TheReadmeExamplesWorkAsPrinted) {
    const std::vector<std::string> examples = readme_import_examples();
    ASSERT_EQ(examples.size(), 3u);
    GameDir dir;
    write_plain_game(dir.path());
    Bytes monsters = read_file(dir / "monsters.dat");
    put(monsters, u32_at(monsters_at::gold + 4 * (15 * 2 + 0), 100));   // level 3, monster 1
    put(monsters, u32_at(monsters_at::gold + 4 * (15 * 2 + 14), 999));  // level 3, monster 15
    put(monsters, u32_at(monsters_at::gold + 4 * (15 * 1 + 0), 50));    // level 2, monster 1
    write_file(dir / "monsters.dat", monsters);

    const DiskState before = snapshot(dir.path());
    EXPECT_EQ(run_shell(dir.path(), examples[0]), "");
    DiskState after = snapshot(dir.path());
    after.erase("monsters.tsv");
    EXPECT_EQ(differences(before, after), "");

    run_shell(dir.path(), examples[1]);
    put(monsters, u32_at(monsters_at::gold + 4 * (15 * 2 + 0), 120));
    put(monsters, u32_at(monsters_at::gold + 4 * (15 * 2 + 1), 6));  // 5 * 1.2
    put(monsters, u32_at(monsters_at::gold + 4 * (15 * 2 + 14), 1198));
    EXPECT_EQ(read_file(dir / "monsters.dat"), monsters);

    if (!fs::exists("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
    // The commit, then a change to the world, then the rest.
    const std::size_t rest = examples[2].find("embsetup --list world > world.json\ngit diff");
    ASSERT_NE(rest, std::string::npos) << examples[2];
    run_shell(dir.path(), examples[2].substr(0, rest));
    const Bytes kept = read_file(dir / "users.dat");
    run_shell(dir.path(), "printf 'slot\\tplayer_bank\\n3\\t7\\n' | embsetup --import players\n");
    const std::string diff = run_shell(dir.path(), examples[2].substr(rest));
    EXPECT_NE(diff.find("+      \"player_bank\": 7,"), std::string::npos) << diff;
    EXPECT_EQ(read_file(dir / "users.dat"), kept);
}

// A file that cannot be written (read-only, for a user without root's
// rights) fails the import as it fails the quit: its reason, status 1, no
// change line, and the file as it was. A file found as USERS.DAT is written
// under that name.
TEST(Import, ASaveThatFailsIsReportedAsTheQuitReportsIt) {
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    GameDir dir;
    write_plain_game(dir.path());
    fs::rename(dir / "users.dat", dir / "USERS.DAT");
    dir.open_to_everyone();
    fs::permissions(dir / "monsters.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const DiskState before = snapshot(dir.path());
    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = true;
    options.input = R"({"monsters": [{"level": 3, "monster": 2, "gold": 9}],
                        "players": [{"slot": 3, "player_bank": 8}]})";
    const ProcessResult result =
        run_process(built_program("embsetup"), {"--import", "world"}, options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err,
              "embsetup: USERS.DAT: saved (1 field changed; history 1)\n"
              "players 3 player_bank: 0 -> 8\n"
              "1 field changed in USERS.DAT\n"
              "embsetup: monsters.dat: not saved: Permission denied\n");
    EXPECT_EQ(read_file(dir / "monsters.dat"), before.at("monsters.dat").bytes);
    EXPECT_EQ(get_u32(read_file(dir / "USERS.DAT"), users_at::player_bank + 3 * 4), 8u);
    EXPECT_FALSE(file_exists(dir / "users.dat"));
}

// Only regular files are imported into. A FIFO in place of users.dat, with
// no writer, would hold the import forever: it is refused at once, as a
// directory named weapons.dat is, as a file that could not be read (status
// 1, nothing written), and both are left as they were.
TEST(Import, AFileThatIsNotARegularOneIsRefused) {
    GameDir source;
    write_plain_game(source.path());
    const struct {
        const char* table;
        const char* err;
    } cases[] = {
        {"players", "embsetup: users.dat: not a regular file (a FIFO)\n"},
        {"weapons", "embsetup: weapons.dat: not a regular file (a directory)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const ProcessResult listed = embsetup(source.path(), {"--list", c.table});
        ASSERT_EQ(listed.exit_status, 0) << listed.err;
        GameDir dir;
        write_plain_game(dir.path());
        fs::remove(dir / "users.dat");
        ASSERT_EQ(mkfifo((dir / "users.dat").c_str(), 0600), 0);
        fs::remove(dir / "weapons.dat");
        fs::create_directory(dir / "weapons.dat");
        const DiskState before = snapshot(dir.path());
        ProcessOptions options;
        options.directory = dir.path();
        options.input = listed.out;
        options.time_limit = std::chrono::seconds(30);
        const ProcessResult run =
            run_process(built_program("embsetup"), {"--import", c.table}, options);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(fs::is_fifo(dir / "users.dat"));
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}

// An input of any size is refused in bounded time and memory: one larger
// than any world with one line, and its problems named up to a count.
TEST(Import, AHugeInputAndManyProblemsAreBounded) {
    GameDir dir;
    write_plain_game(dir.path());
    const DiskState before = snapshot(dir.path());
    std::string huge = "slot\tplayer_hp\n";
    while (huge.size() <= (std::size_t{8} << 20)) huge += "0\t77\n";
    const ProcessResult too_large = embsetup(dir.path(), {"--import", "players"}, huge);
    EXPECT_EQ(too_large.exit_status, 1);
    EXPECT_EQ(too_large.err,
              "embsetup: -: larger than 8 MiB, which is more than any table of the world\n");

    std::string repeated = "slot\tplayer_hp\n";
    for (int row = 0; row < 100; ++row) repeated += "0\t77\n";
    const ProcessResult capped = embsetup(dir.path(), {"--import", "players"}, repeated);
    EXPECT_EQ(capped.exit_status, 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < capped.err.size();) {
        const std::size_t end = capped.err.find('\n', at);
        lines.push_back(capped.err.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 31u) << capped.err;
    EXPECT_EQ(lines[0], "embsetup: -:3: slot 0 is given twice, first at -:2");
    EXPECT_EQ(lines[30], "embsetup: and 69 more problems in -");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}
