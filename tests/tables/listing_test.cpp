// embsetup --list as a real process on files built at the layouts' offsets:
// the exact rows of each table, the JSON read back field by field, the world
// as one object of the seven, the files it opens (under strace), a read-only
// directory left as it was, the files it cannot read and the output it
// cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/held_lock.h"
#include "tests/support/process.h"
#include "tests/support/real_run.h"

namespace fs = std::filesystem;

namespace {

ProcessResult run_list(const GameDir& dir, const std::vector<std::string>& args,
                       bool unprivileged = false) {
    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = unprivileged;
    return run_process(built_program("embsetup"), args, options);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the output ends without a line break";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The first byte that is a control character other than the tab and the
// line break that make up the table, or -1.
long first_control_byte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return static_cast<long>(i);
    }
    return -1;
}

std::string to_string(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// ---------------------------------------------------------------- TSV

Bytes users_fixture() {
    Bytes users(users_size, 0);
    put(users, i16_at(users_at::num_players, 3));
    // Slot 0: every field a value of its own, so a column out of place shows.
    put(users, i16_at(users_at::player_no, 11));
    put(users, i16_at(users_at::player_gender, 1));
    put(users, i16_at(users_at::player_status, 1));
    put(users, i16_at(users_at::player_armour_no, -1));
    put(users, i16_at(users_at::player_weapon_no, 3));
    put(users, i16_at(users_at::player_maxhp, 64));
    put(users, i16_at(users_at::player_hp, 58));
    put(users, i16_at(users_at::player_maxmp, 12));
    put(users, i16_at(users_at::player_mp, 9));
    put(users, i16_at(users_at::player_fights, 7));
    put(users, i16_at(users_at::player_level, 4));
    put(users, i16_at(users_at::player_startatt, 2));
    put(users, i16_at(users_at::player_att, 24));
    put(users, i16_at(users_at::player_addatt, 5));
    put(users, i16_at(users_at::player_startdef, -6));
    put(users, i16_at(users_at::player_def, 18));
    put(users, i16_at(users_at::player_adddef, 13));
    put(users, i16_at(users_at::player_class, 2));
    put(users, i16_at(users_at::player_room, 2));
    put(users, i16_at(users_at::player_drank, 30000));
    put(users, i16_at(users_at::player_potions, 3));
    put(users, text_at(users_at::player, "Caf\x82"));
    put(users, text_at(users_at::player_handle, "Wick\tburner"));
    put(users, text_at(users_at::player_lastplayed, "12/18/26"));
    put(users, u32_at(users_at::player_bank, 4000000000u));
    put(users, u32_at(users_at::player_hands, 340));
    put(users, u32_at(users_at::player_exp, 8450));
    put(users, i16_at(users_at::player_base, 1));
    put(users, i16_at(users_at::player_baseatt, 40));
    put(users, i16_at(users_at::player_basedef, 35));
    // Slot 1: deleted, an empty name with old bytes behind its zero byte;
    // its other fields keep their values.
    put(users, text_at(users_at::player + users_at::name_width + 1, "Ghost"));
    put(users, text_at(users_at::player_handle + users_at::name_width, "Old\nHand"));
    put(users, i16_at(users_at::player_att + 2, -32768));
    put(users, u32_at(users_at::player_hands + 4, 77));
    // Slot 2: a name and a handle that fill their 36 bytes, before slot 3's.
    put(users, unterminated_at(users_at::player + 2 * users_at::name_width,
                               "Aethelflaed the Unyielding of Wessex"));
    put(users, text_at(users_at::player_handle + 2 * users_at::name_width, "Tab\there"));
    put(users, text_at(users_at::player + 3 * users_at::name_width, "Next"));
    // Slot 249, the last: its date fills its 12 bytes, before slot 0's gold.
    put(users, text_at(users_at::player + 249 * users_at::name_width, "Last"));
    put(users, unterminated_at(users_at::player_lastplayed + 249 * users_at::lastplayed_width,
                               "12/31/1999!!"));
    put(users, i16_at(users_at::player_basedef + 249 * 2, 7));
    return users;
}

Bytes monsters_fixture() {
    Bytes monsters(monsters_size, 0);
    const std::size_t bog_wight = 15 * 1 + 0;  // level 2, monster 1
    put(monsters, text_at(monsters_at::name + monsters_at::name_width * bog_wight, "Bog Wight"));
    put(monsters, i16_at(monsters_at::hp + 2 * bog_wight, 45));
    put(monsters, i16_at(monsters_at::att + 2 * bog_wight, 12));
    put(monsters, u32_at(monsters_at::exp + 4 * bog_wight, 3000000000u));
    put(monsters, u32_at(monsters_at::gold + 4 * bog_wight, 250));
    put(monsters, i16_at(monsters_at::def + 2 * bog_wight, -7));
    const std::size_t last = 15 * 9 + 14;  // level 10, monster 15
    put(monsters, text_at(monsters_at::name + monsters_at::name_width * last, "Last One"));
    put(monsters, i16_at(monsters_at::def + 2 * last, 9));
    return monsters;
}

Bytes weapons_fixture() {
    Bytes weapons(weapons_size, 0);
    put(weapons, text_at(armour_at::name, "Hooked Bill"));
    put(weapons, i16_at(armour_at::def, 14));
    put(weapons, u32_at(armour_at::price, 1200));
    // The last name fills its 30 bytes, right before the first strength.
    put(weapons, unterminated_at(armour_at::name + 19 * armour_at::name_width,
                                 "Ancient Two-Handed Claymore!!!"));
    put(weapons, i16_at(armour_at::def + 19 * 2, -1));
    put(weapons, u32_at(armour_at::price + 19 * 4, 4294967295u));
    return weapons;
}

Bytes armour_fixture() {
    Bytes armour(armour_size, 0);
    put(armour, text_at(armour_at::name, "Eelskin Jerkin"));
    put(armour, i16_at(armour_at::def, 5));
    put(armour, u32_at(armour_at::price, 300));
    put(armour, text_at(armour_at::name + 7 * armour_at::name_width,
                        "\x01Ring\x7F"));  // control bytes, shown as their glyphs
    put(armour, i16_at(armour_at::def + 7 * 2, 22));
    put(armour, u32_at(armour_at::price + 7 * 4, 900));
    return armour;
}

Bytes clas_fixture() {
    Bytes clas(clas_size, 0);
    put(clas, text_at(clas_at::name, "Hedge Warden"));
    put(clas, i16_at(clas_at::startatt, 10));
    put(clas, i16_at(clas_at::startdef, 8));
    put(clas, i16_at(clas_at::starthp, 30));
    put(clas, i16_at(clas_at::startmp, 4));
    put(clas, i16_at(clas_at::attup, 2));
    put(clas, i16_at(clas_at::defup, 1));
    put(clas, i16_at(clas_at::hpup, 6));
    put(clas, i16_at(clas_at::mpup, 1));
    put(clas, text_at(clas_at::name + 4 * clas_at::name_width, "Rune\rSinger"));
    put(clas, i16_at(clas_at::startatt + 4 * 2, 3));
    put(clas, i16_at(clas_at::mpup + 4 * 2, -2));
    return clas;
}

Bytes converse_fixture() {
    Bytes converse(converse_size, 0);
    put(converse, text_at(converse_at::text, "Ale for all!"));
    put(converse, i16_at(converse_at::pl, 3));
    put(converse, text_at(converse_at::text + 19 * converse_at::text_width,
                          "\xB0\xB1\xB2 \x9B"
                          "5"));
    put(converse, i16_at(converse_at::pl + 19 * 2, 300));
    return converse;
}

Bytes config_fixture() {
    Bytes config(config_size, 0);
    put(config, i16_at(config_at::ftsday, 15));
    put(config, i16_at(config_at::maxpotions, 250));
    put(config, u32_at(config_at::reserved, 0xDEADBEEFu));
    put(config, text_at(config_at::sysname, "Sample SysOp"));
    put(config, text_at(config_at::bbsname, "The \x84 Inn"));
    put(config, text_at(config_at::secword, "Tamarix"));
    put(config, i16_at(config_at::secwep1, 1));
    put(config, i16_at(config_at::secwep2, -2));
    put(config, i16_at(config_at::secarm1, 3));
    put(config, i16_at(config_at::secarm2, -4));
    put(config, i16_at(config_at::pcboard, 1));
    return config;
}

struct TsvCase {
    const char* table;
    const char* file;
    std::function<Bytes()> fixture;
    std::size_t rows;
    std::vector<std::pair<std::size_t, std::string>> lines;  // line number (0: header), text
};

std::vector<TsvCase> tsv_cases() {
    const std::string users_header =
        "slot\tnum_players\tplayer_no\tplayer_gender\tplayer_status\tplayer_armour_no\t"
        "player_weapon_no\tplayer_maxhp\tplayer_hp\tplayer_maxmp\tplayer_mp\tplayer_fights\t"
        "player_level\tplayer_startatt\tplayer_att\tplayer_addatt\tplayer_startdef\tplayer_def\t"
        "player_adddef\tplayer_class\tplayer_room\tplayer_drank\tplayer_potions\tplayer\t"
        "player_handle\tplayer_lastplayed\tplayer_bank\tplayer_hands\tplayer_exp\tplayer_base\t"
        "player_baseatt\tplayer_basedef";
    return {
        {"players",
         "users.dat",
         users_fixture,
         250,
         {
             {0, users_header},
             {1,
              "0\t3\t11\t1\t1\t-1\t3\t64\t58\t12\t9\t7\t4\t2\t24\t5\t-6\t18\t13\t2\t2\t30000\t3\t"
              "Café\tWick burner\t12/18/26\t4000000000\t340\t8450\t1\t40\t35"},
             {2,
              "1\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-32768\t0\t0\t0\t0\t0\t0\t0\t0\t"
              "\tOld Hand\t\t0\t77\t0\t0\t0\t0"},
             {3,
              "2\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t"
              "Aethelflaed the Unyielding of Wessex\tTab here\t\t0\t0\t0\t0\t0\t0"},
             {4,
              "3\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t"
              "Next\t\t\t0\t0\t0\t0\t0\t0"},
             {250,
              "249\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t"
              "Last\t\t12/31/1999!!\t0\t0\t0\t0\t0\t7"},
         }},
        {"monsters",
         "monsters.dat",
         monsters_fixture,
         150,
         {
             {0, "level\tmonster\tname\thp\tatt\texp\tgold\tdef"},
             {1, "1\t1\t\t0\t0\t0\t0\t0"},
             {16, "2\t1\tBog Wight\t45\t12\t3000000000\t250\t-7"},
             {150, "10\t15\tLast One\t0\t0\t0\t0\t9"},
         }},
        {"weapons",
         "weapons.dat",
         weapons_fixture,
         20,
         {
             {0, "weapon\tname\tstr\tprice"},
             {1, "0\tHooked Bill\t14\t1200"},
             {20, "19\tAncient Two-Handed Claymore!!!\t-1\t4294967295"},
         }},
        {"armours",
         "armour.dat",
         armour_fixture,
         20,
         {
             {0, "armour\tname\tdef\tprice"},
             {1, "0\tEelskin Jerkin\t5\t300"},
             {8, "7\t☺Ring⌂\t22\t900"},
             {20, "19\t\t0\t0"},
         }},
        {"classes",
         "clas.dat",
         clas_fixture,
         5,
         {
             {0, "class\tname\tstartatt\tstartdef\tstarthp\tstartmp\tattup\tdefup\thpup\tmpup"},
             {1, "0\tHedge Warden\t10\t8\t30\t4\t2\t1\t6\t1"},
             {5, "4\tRune Singer\t3\t0\t0\t0\t0\t0\t0\t-2"},
         }},
        {"bar",
         "converse.dat",
         converse_fixture,
         20,
         {
             {0, "line\ttext\tpl"},
             {1, "0\tAle for all!\t3"},
             {2, "1\t\t0"},
             {20, "19\t░▒▓ ¢5\t300"},
         }},
        {"options",
         "config.dat",
         config_fixture,
         1,
         {
             {0,
              "ftsday\tmaxpotions\treserved\tsysname\tbbsname\tsecword\tsecwep1\tsecwep2\t"
              "secarm1\tsecarm2\tpcboard"},
             {1, "15\t250\t3735928559\tSample SysOp\tThe ä Inn\tTamarix\t1\t-2\t3\t-4\t1"},
         }},
    };
}

// Each table read from its one file, alone in the directory: the header,
// one row per entry, the rows checked exactly, and the directory as it was.
TEST(Listing, EachTablePrintsItsFileAsTabSeparatedRows) {
    for (const TsvCase& c : tsv_cases()) {
        SCOPED_TRACE(c.table);
        GameDir dir;
        write_file(dir / c.file, c.fixture());
        const DiskState before = snapshot(dir.path());
        const ProcessResult run = run_list(dir, {"--list", c.table});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(first_control_byte(run.out), -1);
        const std::vector<std::string> lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), c.rows + 1);
        for (const auto& [number, text] : c.lines) EXPECT_EQ(lines[number], text) << number;
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}

// An option's value may follow it or be joined to it with '=', and tsv is
// the format when none is given.
TEST(Listing, TheOptionsTakeTheirValuesEitherWay) {
    GameDir dir;
    write_file(dir / "config.dat", config_fixture());
    const ProcessResult tsv = run_list(dir, {"--list", "options"});
    EXPECT_EQ(run_list(dir, {"--format=tsv", "--list=options"}).out, tsv.out);
    const ProcessResult json = run_list(dir, {"--list", "options", "--format", "json"});
    EXPECT_EQ(json.exit_status, 0);
    EXPECT_EQ(run_list(dir, {"--list=options", "--format=json"}).out, json.out);
    EXPECT_EQ(nlohmann::ordered_json::parse(json.out).at(0).at("bbsname"), "The ä Inn");
    EXPECT_EQ(lines_of(tsv.out).size(), 2u);
}

// ---------------------------------------------------------------- JSON

enum class Type { int16, uint32, text };

// One field as man/embrith.5 lays it out: the offset of its first value and
// the width of one; a field of a single value belongs to the whole file.
struct LayoutField {
    const char* name;
    std::size_t offset;
    Type type;
    std::size_t width;
    bool single = false;
};

struct Layout {
    const char* table;
    const char* file;
    std::size_t size;
    std::size_t entries;
    std::vector<LayoutField> fields;
};

std::vector<Layout> layouts() {
    const auto i16 = [](const char* name, std::size_t offset) {
        return LayoutField{name, offset, Type::int16, 2};
    };
    const auto u32 = [](const char* name, std::size_t offset) {
        return LayoutField{name, offset, Type::uint32, 4};
    };
    const auto text = [](const char* name, std::size_t offset, std::size_t n) {
        return LayoutField{name, offset, Type::text, n};
    };
    return {
        {"players",
         "users.dat",
         users_size,
         250,
         {{"num_players", users_at::num_players, Type::int16, 2, true},
          i16("player_no", users_at::player_no),
          i16("player_gender", users_at::player_gender),
          i16("player_status", users_at::player_status),
          i16("player_armour_no", users_at::player_armour_no),
          i16("player_weapon_no", users_at::player_weapon_no),
          i16("player_maxhp", users_at::player_maxhp),
          i16("player_hp", users_at::player_hp),
          i16("player_maxmp", users_at::player_maxmp),
          i16("player_mp", users_at::player_mp),
          i16("player_fights", users_at::player_fights),
          i16("player_level", users_at::player_level),
          i16("player_startatt", users_at::player_startatt),
          i16("player_att", users_at::player_att),
          i16("player_addatt", users_at::player_addatt),
          i16("player_startdef", users_at::player_startdef),
          i16("player_def", users_at::player_def),
          i16("player_adddef", users_at::player_adddef),
          i16("player_class", users_at::player_class),
          i16("player_room", users_at::player_room),
          i16("player_drank", users_at::player_drank),
          i16("player_potions", users_at::player_potions),
          text("player", users_at::player, users_at::name_width),
          text("player_handle", users_at::player_handle, users_at::name_width),
          text("player_lastplayed", users_at::player_lastplayed, users_at::lastplayed_width),
          u32("player_bank", users_at::player_bank),
          u32("player_hands", users_at::player_hands),
          u32("player_exp", users_at::player_exp),
          i16("player_base", users_at::player_base),
          i16("player_baseatt", users_at::player_baseatt),
          i16("player_basedef", users_at::player_basedef)}},
        {"options",
         "config.dat",
         config_size,
         1,
         {i16("ftsday", config_at::ftsday), i16("maxpotions", config_at::maxpotions),
          u32("reserved", config_at::reserved),
          text("sysname", config_at::sysname, config_at::name_width),
          text("bbsname", config_at::bbsname, config_at::name_width),
          text("secword", config_at::secword, config_at::secword_width),
          i16("secwep1", config_at::secwep1), i16("secwep2", config_at::secwep2),
          i16("secarm1", config_at::secarm1), i16("secarm2", config_at::secarm2),
          i16("pcboard", config_at::pcboard)}},
        {"monsters",
         "monsters.dat",
         monsters_size,
         150,
         {text("name", monsters_at::name, monsters_at::name_width), i16("hp", monsters_at::hp),
          i16("att", monsters_at::att), u32("exp", monsters_at::exp),
          u32("gold", monsters_at::gold), i16("def", monsters_at::def)}},
        {"weapons",
         "weapons.dat",
         weapons_size,
         20,
         {text("name", armour_at::name, armour_at::name_width), i16("str", armour_at::def),
          u32("price", armour_at::price)}},
        {"armours",
         "armour.dat",
         armour_size,
         20,
         {text("name", armour_at::name, armour_at::name_width), i16("def", armour_at::def),
          u32("price", armour_at::price)}},
        {"classes",
         "clas.dat",
         clas_size,
         5,
         {text("name", clas_at::name, clas_at::name_width), i16("startatt", clas_at::startatt),
          i16("startdef", clas_at::startdef), i16("starthp", clas_at::starthp),
          i16("startmp", clas_at::startmp), i16("attup", clas_at::attup),
          i16("defup", clas_at::defup), i16("hpup", clas_at::hpup), i16("mpup", clas_at::mpup)}},
        {"bar",
         "converse.dat",
         converse_size,
         20,
         {text("text", converse_at::text, converse_at::text_width), i16("pl", converse_at::pl)}},
    };
}

// The columns that number a table's rows, with their values for an entry.
std::vector<std::pair<std::string, std::int64_t>> numbering(const std::string& table,
                                                            std::size_t entry) {
    const auto e = static_cast<std::int64_t>(entry);
    if (table == "players") return {{"slot", e}};
    if (table == "monsters") return {{"level", e / 15 + 1}, {"monster", e % 15 + 1}};
    if (table == "weapons") return {{"weapon", e}};
    if (table == "armours") return {{"armour", e}};
    if (table == "classes") return {{"class", e}};
    if (table == "bar") return {{"line", e}};
    return {};
}

// A file whose numbers differ from byte to byte, with a text in each text
// field: entry 0's in code page 437 with a tab, the others "t<entry>",
// each followed by its zero byte and the pattern's bytes.
Bytes json_fixture(const Layout& layout) {
    Bytes bytes = patterned(layout.size, 5);
    for (const LayoutField& field : layout.fields) {
        if (field.type != Type::text) continue;
        put(bytes, text_at(field.offset, "\x9A\xE1\tX"));
        for (std::size_t e = 1; e < layout.entries; ++e)
            put(bytes, text_at(field.offset + e * field.width, "t" + std::to_string(e)));
    }
    return bytes;
}

std::string expected_text(std::size_t entry) {
    return entry == 0 ? "Üß X" : "t" + std::to_string(entry);
}

// Every field of every entry, parsed back from the JSON, is the fixture's
// value at the offset the layout gives, under the layout's name, in order.
TEST(Listing, JsonHoldsEveryFieldOfTheFixtureUnderItsLayoutName) {
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.table);
        GameDir dir;
        const Bytes bytes = json_fixture(layout);
        write_file(dir / layout.file, bytes);
        const ProcessResult run = run_list(dir, {"--list", layout.table, "--format=json"});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
        const auto rows = nlohmann::ordered_json::parse(run.out);
        ASSERT_TRUE(rows.is_array());
        ASSERT_EQ(rows.size(), layout.entries);
        for (std::size_t e = 0; e < layout.entries; ++e) {
            SCOPED_TRACE("entry " + std::to_string(e));
            const nlohmann::ordered_json& row = rows[e];
            std::vector<std::string> keys, expected_keys;
            for (const auto& item : row.items()) keys.push_back(item.key());
            for (const auto& [name, value] : numbering(layout.table, e)) {
                expected_keys.push_back(name);
                ASSERT_TRUE(row.contains(name));
                EXPECT_EQ(row[name], value) << name;
            }
            for (const LayoutField& field : layout.fields) {
                expected_keys.push_back(field.name);
                ASSERT_TRUE(row.contains(field.name));
                const nlohmann::ordered_json& value = row[field.name];
                const std::size_t at = field.offset + (field.single ? 0 : e * field.width);
                switch (field.type) {
                    case Type::int16:
                        ASSERT_TRUE(value.is_number_integer()) << field.name;
                        EXPECT_EQ(value.get<std::int64_t>(), get_i16(bytes, at)) << field.name;
                        break;
                    case Type::uint32:
                        ASSERT_TRUE(value.is_number_integer()) << field.name;
                        EXPECT_EQ(value.get<std::int64_t>(), get_u32(bytes, at)) << field.name;
                        break;
                    case Type::text:
                        ASSERT_TRUE(value.is_string()) << field.name;
                        EXPECT_EQ(value.get<std::string>(), expected_text(e)) << field.name;
                        break;
                }
            }
            EXPECT_EQ(keys, expected_keys);
        }
    }
}

// ---------------------------------------------------------------- files

// With the seven files at mode 0444 in a directory of mode 0555 (USERS.DAT
// under its DOS name), every table is listed, and no byte, mode or entry of
// the directory changes.
TEST(Listing, AReadOnlyDirectoryIsListedAndLeftAsItWas) {
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    GameDir dir;
    real_run::write_game(dir.path());
    fs::rename(dir / "users.dat", dir / "USERS.DAT");
    dir.open_to_everyone();
    for (const auto& entry : fs::directory_iterator(dir.path()))
        fs::permissions(entry.path(), static_cast<fs::perms>(0444));
    fs::permissions(dir.path(), static_cast<fs::perms>(0555));
    const DiskState before = snapshot(dir.path());
    for (const Layout& layout : layouts()) {
        for (const char* format : {"--format=tsv", "--format=json"}) {
            SCOPED_TRACE(std::string(layout.table) + " " + format);
            const ProcessResult run = run_list(dir, {"--list", layout.table, format}, true);
            EXPECT_EQ(run.exit_status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_FALSE(run.out.empty());
        }
    }
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

// Under strace, with all seven files there: every open of the run is
// read-only and creates nothing, and of the game's files only the table's
// own is opened (beside the directory, for its lock).
TEST(Listing, OpensOnlyItsOwnFileAndOnlyForReading) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    // openat(AT_FDCWD, "users.dat", O_RDONLY|O_CLOEXEC) = 3: the call, the path, the flags.
    const std::regex open_call(
        R"re((open|openat|openat2|creat)\((?:AT_FDCWD, )?"([^"]*)", ([^,)]*))re");
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.table);
        GameDir dir;
        real_run::write_game(dir.path());
        ProcessOptions options;
        options.directory = dir.path();
        // The leak check cannot run under a tracer.
        const ProcessResult run =
            run_process(strace_program,
                        {"-f", "-qq", "-e", "trace=open,openat,openat2,creat", "-o", "strace.log",
                         "-E", "ASAN_OPTIONS=detect_leaks=0", built_program("embsetup").string(),
                         "--list", layout.table},
                        options);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::set<std::string> game_files;
        int opens = 0;
        for (const std::string& line : lines_of(to_string(read_file(dir / "strace.log")))) {
            std::smatch call;
            if (!std::regex_search(line, call, open_call)) continue;
            ++opens;
            const std::string flags = call[3];
            EXPECT_NE(call[1], "creat") << line;
            EXPECT_NE(flags.find("O_RDONLY"), std::string::npos) << line;
            EXPECT_EQ(flags.find("O_CREAT"), std::string::npos) << line;
            EXPECT_EQ(flags.find("O_TRUNC"), std::string::npos) << line;
            const std::string path = call[2];
            if (path == ".") continue;  // the directory, opened to take its lock
            if (path.find('/') == std::string::npos) game_files.insert(path);
        }
        EXPECT_GT(opens, 0) << "strace saw no open";
        EXPECT_EQ(game_files, std::set<std::string>{layout.file});
    }
}

// A file missing among the other six: listed as the next start creates it
// (the listing of a directory where a start has made it), with one line
// on standard error and status 0; nothing is created.
TEST(Listing, AMissingFileIsListedAsTheNextStartCreatesIt) {
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.table);
        GameDir dir;
        real_run::write_game(dir.path());
        fs::remove(dir / layout.file);
        const DiskState before = snapshot(dir.path());
        const ProcessResult run = run_list(dir, {"--list", layout.table});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err,
                  std::string("embsetup: ") + layout.file +
                      ": No such file or directory; listed as the next start creates it\n");
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");

        GameDir started;
        real_run::write_game(started.path());
        fs::remove(started / layout.file);
        ProcessOptions options;
        options.directory = started.path();
        ASSERT_EQ(run_process(test_tool("session_tool"), {"Q"}, options).exit_status, 0);
        ASSERT_TRUE(fs::exists(started / layout.file));
        EXPECT_EQ(run.out, run_list(started, {"--list", layout.table}).out);
    }
}

// A file shorter or longer than its layout is listed as read, with a line
// on standard error in the words of --check and status 0; a file of its
// layout's size has none.
TEST(Listing, AFileOfAnotherSizeIsNamedOnStandardError) {
    const struct {
        const char* table;
        const char* file;
        std::size_t size;
        std::string err;
    } cases[] = {
        {"weapons", "weapons.dat", 100,
         "embsetup: weapons.dat: 100 bytes: shorter than the 720 of its layout; the rest reads "
         "as zeros, and its next save makes it 720 bytes\n"},
        {"players", "users.dat", 36003,
         "embsetup: users.dat: 36003 bytes: longer than the 36002 of its layout; the bytes past "
         "them are kept as they are\n"},
        {"classes", "clas.dat", 155, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        GameDir dir;
        real_run::write_game(dir.path());
        write_file(dir / c.file, patterned(c.size, 3));
        const ProcessResult run = run_list(dir, {"--list", c.table});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_NE(run.out, "");
    }
}

// A directory that holds none of the seven files is rather the wrong one
// than a game: said by its absolute name, with status 4, nothing printed
// and nothing created. One file there, under any case of its name, is a
// game whose other files the next start creates.
TEST(Listing, ADirectoryWithoutAnyGameFileIsNoGame) {
    const struct {
        const char* label;
        const char* present;  // the one entry in the directory; none when null
        int exit_status;
    } cases[] = {
        {"empty", nullptr, 4},
        {"another file only", "notes.txt", 4},
        {"USERS.DAT from DOS only", "USERS.DAT", 0},
        {"clas.dat only", "clas.dat", 0},
    };
    for (const auto& c : cases) {
        for (const char* table : {"players", "world"}) {
            SCOPED_TRACE(std::string(c.label) + ", " + table);
            GameDir dir;
            if (c.present) write_file(dir / c.present, Bytes(7, 0));
            const DiskState before = snapshot(dir.path());
            const ProcessResult run = run_list(dir, {"--list", table});
            EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
            if (c.exit_status == 4) {
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(run.err, "embsetup: " + fs::canonical(dir.path()).string() +
                                       ": no game here (none of the seven files)\n");
            } else {
                EXPECT_NE(run.out, "");
            }
            EXPECT_EQ(differences(before, snapshot(dir.path())), "");
        }
    }
}

// The world: one JSON object whose members are the seven tables as each
// one's own JSON listing prints it, in the order of their names; a file
// missing is listed as the next start creates it, as its own listing does. It has no tab-separated
// form.
TEST(Listing, TheWorldIsTheSevenTablesInOneObject) {
    GameDir dir;
    real_run::write_game(dir.path());
    const ProcessResult world = run_list(dir, {"--list", "world"});
    ASSERT_EQ(world.exit_status, 0) << world.err;
    const auto document = nlohmann::ordered_json::parse(world.out);
    std::vector<std::string> members;
    for (const auto& member : document.items()) members.push_back(member.key());
    EXPECT_EQ(members, (std::vector<std::string>{"players", "monsters", "weapons", "armours",
                                                 "classes", "bar", "options"}));
    for (const std::string& table : members) {
        const ProcessResult alone = run_list(dir, {"--list", table, "--format=json"});
        EXPECT_EQ(document.at(table), nlohmann::ordered_json::parse(alone.out)) << table;
    }
    EXPECT_EQ(run_list(dir, {"--list", "world", "--format=json"}).out, world.out);

    fs::remove(dir / "clas.dat");
    fs::remove(dir / "users.dat");
    const ProcessResult missing = run_list(dir, {"--list", "world"});
    EXPECT_EQ(missing.exit_status, 0);
    EXPECT_EQ(missing.err,
              "embsetup: users.dat: No such file or directory; listed as the next start creates "
              "it\n"
              "embsetup: clas.dat: No such file or directory; listed as the next start creates "
              "it\n");
    const auto listed = nlohmann::ordered_json::parse(missing.out);
    EXPECT_EQ(listed.at("players"), nlohmann::ordered_json::parse(
                                        run_list(dir, {"--list", "players", "--format=json"}).out));
    EXPECT_EQ(listed.at("monsters"), document.at("monsters"));
    EXPECT_FALSE(fs::exists(dir / "users.dat"));
}

// A file that cannot be read: its reason on standard error, status 1,
// nothing printed and the directory as it was.
TEST(Listing, AFileThatCannotBeReadIsReported) {
    const struct {
        const char* label;
        bool unprivileged;
        std::function<void(const GameDir&)> prepare;
        bool unlistable;  // the directory may be searched but not read (mode 0333)
        const char* err;
    } cases[] = {
        {"no read permission", true,
         [](const GameDir& dir) {
             write_file(dir / "users.dat", Bytes(users_size, 0));
             dir.open_to_everyone();
             fs::permissions(dir / "users.dat", fs::perms::none);
         },
         false, "embsetup: users.dat: Permission denied\n"},
        {"a directory of that name", false,
         [](const GameDir& dir) { fs::create_directory(dir / "users.dat"); }, false,
         "embsetup: users.dat: not a regular file (a directory)\n"},
        {"two case variants", false,
         [](const GameDir& dir) {
             write_file(dir / "USERS.DAT", Bytes(users_size, 0));
             write_file(dir / "Users.Dat", Bytes(users_size, 0));
         },
         false, "embsetup: users.dat: several files match this name without regard to case\n"},
        {"an unlistable directory without the file", true,
         [](const GameDir& dir) {
             write_file(dir / "config.dat", config_fixture());
             dir.open_to_everyone();
         },
         true,
         "embsetup: users.dat: cannot read the directory to look for it: Permission denied\n"},
    };
    const bool can_run_without_rights = can_run_unprivileged();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.unprivileged && !can_run_without_rights) {
            ADD_FAILURE() << "cannot run a program that permissions stop here";
            continue;
        }
        GameDir dir;
        c.prepare(dir);
        const DiskState before = snapshot(dir.path());
        if (c.unlistable) fs::permissions(dir.path(), static_cast<fs::perms>(0333));
        const ProcessResult run = run_list(dir, {"--list", "players"}, c.unprivileged);
        fs::permissions(dir.path(), fs::perms::all);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}

// Only regular files are listed. A FIFO in place of users.dat, with no
// writer, would hold the listing forever: it is refused at once, as a
// directory named weapons.dat is, before the lock is waited for (another
// tool holds it here), with status 1, nothing printed and both left as they
// were.
TEST(Listing, AFileThatIsNotARegularOneIsRefusedBeforeTheLock) {
    const struct {
        const char* table;
        const char* err;
    } cases[] = {
        {"players", "embsetup: users.dat: not a regular file (a FIFO)\n"},
        {"weapons", "embsetup: weapons.dat: not a regular file (a directory)\n"},
        {"world",
         "embsetup: users.dat: not a regular file (a FIFO)\n"
         "embsetup: weapons.dat: not a regular file (a directory)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        GameDir dir;
        ASSERT_EQ(mkfifo((dir / "users.dat").c_str(), 0600), 0);
        fs::create_directory(dir / "weapons.dat");
        const DiskState before = snapshot(dir.path());
        const HeldDirectoryLock lock(dir.path());
        ProcessOptions options;
        options.directory = dir.path();
        options.time_limit = std::chrono::seconds(30);
        const ProcessResult run =
            run_process(built_program("embsetup"), {"--list", c.table}, options);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(fs::is_fifo(dir / "users.dat"));
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}

// A table that cannot be written to standard output, small or larger than
// a buffer: the reason on standard error and status 1.
TEST(Listing, OutputThatCannotBeWrittenIsAFailure) {
    const struct {
        const char* table;
        const char* format;
        const char* redirection;
        const char* reason;
    } cases[] = {
        {"options", "--format=tsv", ">/dev/full", "No space left on device"},
        {"players", "--format=tsv", ">/dev/full", "No space left on device"},
        {"players", "--format=json", ">/dev/full", "No space left on device"},
        {"options", "--format=tsv", ">&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.format + " " + c.redirection);
        GameDir dir;
        real_run::write_game(dir.path());
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult run =
            run_process("/bin/sh",
                        {"-c", std::string("exec \"$0\" --list \"$1\" \"$2\" ") + c.redirection,
                         built_program("embsetup").string(), c.table, c.format},
                        options);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err, std::string("embsetup: write error: ") + c.reason + "\n");
    }
}

}  // namespace
