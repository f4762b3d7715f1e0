// The demo world generator as a real process: seven files of the right
// sizes, a world whose cross-references hold, and never a file written over.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace {

// Each generated file is compared with its exact byte size here, keyed by its name inside the demo
// directory. The record files divide evenly by the entry counts that the first test walks: 720 is
// 20 times 36, 155 is 5 times 31, 840 is 20 times 42, and 5100 is 150 (10 levels of 15) times 34.
const std::map<std::string, std::size_t> file_sizes = {
    {"users.dat", 36002}, {"config.dat", 98}, {"monsters.dat", 5100}, {"weapons.dat", 720},
    {"armour.dat", 720},  {"clas.dat", 155},  {"converse.dat", 840},
};

// Runs the generator on the demo path below dir and hands back its result unjudged, so that one
// test can require success and another can call it twice on the same directory and expect the
// second run to be refused.
ProcessResult make_demo_world(const GameDir& dir) {
    return run_process(built_program("make_demo_world"), {(dir / "demo").string()});
}

}  // namespace

TEST(DemoWorld, WritesAWorldWhoseReferencesHold) {
    GameDir dir;
    const ProcessResult result = make_demo_world(dir);
    // Fatal, since all the later checks decode files that exist only after a successful run. The
    // program's own error text is printed with the failure.
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const auto& [name, size] : file_sizes)
        EXPECT_EQ(read_file(dir / "demo" / name).size(), size) << name;

    const Bytes users = read_file(dir / "demo/users.dat");
    const Bytes armour = read_file(dir / "demo/armour.dat");
    const Bytes weapons = read_file(dir / "demo/weapons.dat");
    const Bytes clas = read_file(dir / "demo/clas.dat");
    const Bytes monsters = read_file(dir / "demo/monsters.dat");
    const Bytes converse = read_file(dir / "demo/converse.dat");
    const Bytes config = read_file(dir / "demo/config.dat");

    // Players with handles, each wearing, carrying and being things that exist.
    int players = 0;
    // users.dat holds one array per field, not one record per player, so a slot's values are found
    // by adding its index times the element width to each field's base. For slot 3 the armour
    // number lies 6 bytes past player_armour_no. An empty name marks a slot without a player,
    // which is skipped.
    for (int s = 0; s < 250; ++s) {
        if (get_text(users, users_at::player + users_at::name_width * s, users_at::name_width)
                .empty())
            continue;
        SCOPED_TRACE("slot " + std::to_string(s));
        // Counted so that a file with no named players, for which the loop would check nothing,
        // fails at the minimum of three below.
        ++players;
        EXPECT_FALSE(get_text(users, users_at::player_handle + users_at::name_width * s,
                              users_at::name_width)
                         .empty())
            << "no handle";
        const int armour_no = get_i16(users, users_at::player_armour_no + 2 * s);
        const int weapon_no = get_i16(users, users_at::player_weapon_no + 2 * s);
        const int class_no = get_i16(users, users_at::player_class + 2 * s);
        // -1 stands for no armour and is accepted. Any other number must pass the fatal range
        // check first, because the next step uses it as an index into armour.dat.
        if (armour_no != -1) {
            ASSERT_TRUE(armour_no >= 0 && armour_no < 20);
            EXPECT_FALSE(get_text(armour, armour_at::name + armour_at::name_width * armour_no,
                                  armour_at::name_width)
                             .empty());
        }
        if (weapon_no != -1) {
            ASSERT_TRUE(weapon_no >= 0 && weapon_no < 20);
            // weapons.dat is read with the armour offsets: the name array has the same place and
            // width in both files.
            EXPECT_FALSE(get_text(weapons, armour_at::name + armour_at::name_width * weapon_no,
                                  armour_at::name_width)
                             .empty());
        }
        // Unlike armour and weapon, a class has no -1 exemption. Only the range is checked here;
        // the loop over all five class names further down completes the proof that the class
        // exists.
        ASSERT_TRUE(class_no >= 0 && class_no < 5);
        EXPECT_LE(get_i16(users, users_at::player_hp + 2 * s),
                  get_i16(users, users_at::player_maxhp + 2 * s))
            << "hp above max";
        EXPECT_LE(get_i16(users, users_at::player_mp + 2 * s),
                  get_i16(users, users_at::player_maxmp + 2 * s))
            << "mp above max";
    }
    EXPECT_GE(players, 3);

    // The five classes are named; every level has monsters.
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(
            get_text(clas, clas_at::name + clas_at::name_width * c, clas_at::name_width).empty())
            << c;
    for (int level = 0; level < 10; ++level) {
        // Monsters are stored 15 to a level, and the first entry of each level stands for the
        // level. Level 10 (index 9) therefore starts at entry 135, with its hp 270 bytes into the
        // hp array.
        EXPECT_FALSE(get_text(monsters, monsters_at::name + monsters_at::name_width * 15 * level,
                              monsters_at::name_width)
                         .empty())
            << "level " << level + 1;
        EXPECT_GT(get_i16(monsters, monsters_at::hp + 2 * 15 * level), 0)
            << "hp on level " << level + 1;
    }
    // Armours and weapons have prices.
    EXPECT_GT(get_u32(armour, armour_at::price), 0u);
    // Both price checks read 32 unsigned bits at the start of the price array, which is entry 0 of
    // each file.
    EXPECT_GT(get_u32(weapons, armour_at::price), 0u);

    // Every bar line is said by a player who has a name and a handle.
    int lines = 0;
    // An empty text is an unused line and is skipped; the count below still demands three used
    // ones.
    for (int i = 0; i < 20; ++i) {
        if (get_text(converse, converse_at::text + converse_at::text_width * i,
                     converse_at::text_width)
                .empty())
            continue;
        ++lines;
        const int slot = get_i16(converse, converse_at::pl + 2 * i);
        // Fatal, because slot becomes an index into the name and handle arrays. Here -1 fails: a
        // line with text needs a speaker.
        ASSERT_TRUE(slot >= 0 && slot < 250) << "line " << i;
        EXPECT_FALSE(
            get_text(users, users_at::player + users_at::name_width * slot, users_at::name_width)
                .empty())
            << "line " << i;
        EXPECT_FALSE(get_text(users, users_at::player_handle + users_at::name_width * slot,
                              users_at::name_width)
                         .empty())
            << "line " << i;
    }
    EXPECT_GE(lines, 3);

    // The demo board has a SysOp and a name of its own.
    EXPECT_NE(get_text(config, config_at::sysname, config_at::name_width), "Sample SysOp");
    // An empty name also differs from the sample name, so the inequality alone would let a blank
    // one through.
    EXPECT_FALSE(get_text(config, config_at::sysname, config_at::name_width).empty());
    EXPECT_NE(get_text(config, config_at::bbsname, config_at::name_width), "Sample BBS");
    EXPECT_FALSE(get_text(config, config_at::bbsname, config_at::name_width).empty());
}

// The first run creates the world, a hand edit marks one file, and the second run must refuse and
// leave the mark in place.
TEST(DemoWorld, NeverWritesOverAnExistingFile) {
    GameDir dir;
    ASSERT_EQ(make_demo_world(dir).exit_status, 0);
    Bytes users = read_file(dir / "demo/users.dat");
    // Replaces the name in slot 0. Without such a change, a second run that wrote identical bytes
    // again could not be told from one that wrote nothing.
    put(users, text_at(users_at::player, "Changed By Hand"));
    write_file(dir / "demo/users.dat", users);

    const ProcessResult again = make_demo_world(dir);
    EXPECT_EQ(again.exit_status, 1);
    // A search and not an equality, so the second run may print more than this one line.
    EXPECT_NE(again.err.find("make_demo_world: users.dat: File exists\n"), std::string::npos)
        << again.err;
    EXPECT_EQ(read_file(dir / "demo/users.dat"), users);
}

// --help is help; any other option, no directory or two are refused. None
// of these makes a directory or a file.
TEST(DemoWorld, TakesHelpAndRefusesOtherOptionsAndArguments) {
    // The same usage line is expected on standard output for --help and on standard error for a
    // refusal.
    const std::string usage = "Usage: make_demo_world [--] DIRECTORY\n";
    const struct {
        std::vector<std::string> args;
        int exit_status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--help"},
         0,
         usage + "Writes a small sample world, the seven data files of a game directory, into\n"
                 "DIRECTORY (created if need be). A data file that is already there is kept.\n",
         ""},
        {{"--world"}, 2, "", "make_demo_world: unknown option --world\n" + usage},
        {{"-h", "demo"}, 2, "", "make_demo_world: unknown option -h\n" + usage},
        {{}, 2, "", usage},
        {{"demo", "more"}, 2, "", usage},
    };
    for (const auto& c : cases) {
        // front() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.front());
        GameDir dir;
        ProcessOptions options;
        // The fresh directory is the working directory, so a relative name such as demo would be
        // created inside it and show up in the emptiness check.
        options.directory = dir.path();
        const ProcessResult result = run_process(built_program("make_demo_world"), c.args, options);
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }

    // After --, a name that begins with '-' is a directory.
    GameDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult result =
        run_process(built_program("make_demo_world"), {"--", "-demo"}, options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_file(dir / "-demo" / "clas.dat").size(), 155u);
}
