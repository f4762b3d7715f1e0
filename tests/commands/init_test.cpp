// embsetup --init as a real process: a new game of the seven files as the
// first start makes them, or the sample world, whose cross-references hold;
// a directory that holds any of the files is refused and left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/disk_state.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::size_t> file_sizes = {
    {"users.dat", 36002}, {"config.dat", 98}, {"monsters.dat", 5100}, {"weapons.dat", 720},
    {"armour.dat", 720},  {"clas.dat", 155},  {"converse.dat", 840},
};

ProcessResult init(const GameDir& dir, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"-C", dir.path().string(), "--init"};
    args.insert(args.end(), options.begin(), options.end());
    return run_process(built_program("embsetup"), args);
}

std::string text_of(const Bytes& file, std::size_t at, std::size_t width) {
    return get_text(file, at, width);
}

}  // namespace

// What the first start would make: zero records and config.dat's defaults,
// the same bytes; and one record of the history.
TEST(Init, MakesTheFilesOfTheFirstStart) {
    GameDir dir;
    const ProcessResult made = init(dir);
    ASSERT_EQ(made.exit_status, 0) << made.err;
    EXPECT_EQ(made.err, "embsetup: " + fs::canonical(dir.path()).string() +
                            ": a new game: the seven files of an empty world\n");
    for (const auto& [name, size] : file_sizes) {
        SCOPED_TRACE(name);
        const Bytes file = read_file(dir / name);
        EXPECT_EQ(file.size(), size);
        if (name != "config.dat") {
            EXPECT_EQ(file, Bytes(size, 0));
        }
    }
    const Bytes config = read_file(dir / "config.dat");
    EXPECT_EQ(text_of(config, config_at::sysname, config_at::name_width), "Sample SysOp");
    EXPECT_EQ(text_of(config, config_at::bbsname, config_at::name_width), "Sample BBS");
    const ProcessResult history =
        run_process(built_program("embsetup"), {"-C", dir.path().string(), "--history"});
    EXPECT_NE(history.out.find("\tembsetup\tinit\t"), std::string::npos) << history.out;
}

TEST(Init, SampleWorldWithoutPlayersWhoseReferencesHold) {
    GameDir dir;
    const ProcessResult made = init(dir, {"--sample"});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    EXPECT_EQ(made.err, "embsetup: " + fs::canonical(dir.path()).string() +
                            ": a new game: the sample world (8 armours, 8 weapons, 5 classes, 40 "
                            "monsters, 10 bar lines, no players)\n");
    for (const auto& [name, size] : file_sizes) EXPECT_EQ(read_file(dir / name).size(), size);

    EXPECT_EQ(read_file(dir / "users.dat"), Bytes(file_sizes.at("users.dat"), 0));
    const Bytes armour = read_file(dir / "armour.dat");
    const Bytes weapons = read_file(dir / "weapons.dat");
    const Bytes clas = read_file(dir / "clas.dat");
    const Bytes monsters = read_file(dir / "monsters.dat");
    const Bytes converse = read_file(dir / "converse.dat");
    const Bytes config = read_file(dir / "config.dat");
    // Eight armours and weapons, named, priced and growing in strength.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        for (const Bytes* gear : {&armour, &weapons}) {
            EXPECT_FALSE(
                text_of(*gear, armour_at::name + armour_at::name_width * i, armour_at::name_width)
                    .empty());
            EXPECT_GT(get_u32(*gear, armour_at::price + 4 * i), 0u);
            if (i > 0) {
                EXPECT_GT(get_i16(*gear, armour_at::def + 2 * i),
                          get_i16(*gear, armour_at::def + 2 * (i - 1)));
            }
        }
    }
    EXPECT_TRUE(text_of(armour, armour_at::name + armour_at::name_width * 8, armour_at::name_width)
                    .empty());
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(
            text_of(clas, clas_at::name + clas_at::name_width * c, clas_at::name_width).empty())
            << c;
    // Four monsters on every level, with hit points.
    for (int level = 0; level < 10; ++level)
        for (int n = 0; n < 4; ++n) {
            const std::size_t at = 15 * level + n;
            EXPECT_FALSE(text_of(monsters, monsters_at::name + monsters_at::name_width * at,
                                 monsters_at::name_width)
                             .empty())
                << level << "/" << n;
            EXPECT_GT(get_i16(monsters, monsters_at::hp + 2 * at), 0) << level << "/" << n;
        }
    // Ten bar lines, each said by a player slot.
    for (int i = 0; i < 20; ++i) {
        const std::string line = text_of(converse, converse_at::text + converse_at::text_width * i,
                                         converse_at::text_width);
        EXPECT_EQ(line.empty(), i >= 10) << i;
        const int slot = get_i16(converse, converse_at::pl + 2 * i);
        EXPECT_TRUE(slot >= 0 && slot < 250) << i;
    }
    // A board with a SysOp and a name of its own.
    EXPECT_EQ(text_of(config, config_at::sysname, config_at::name_width), "Marit Oakhollow");
    EXPECT_EQ(text_of(config, config_at::bbsname, config_at::name_width), "The Quiet Lantern BBS");
    // And nothing in it that the check finds.
    const ProcessResult checked =
        run_process(built_program("embsetup"), {"-C", dir.path().string(), "--check"});
    EXPECT_EQ(checked.exit_status, 0) << checked.out;
    EXPECT_EQ(checked.out, "");
}

// Any one of the seven files, in any case of its name, keeps --init away:
// nothing is written, and the message names what is there.
TEST(Init, RefusesADirectoryThatHoldsAGame) {
    for (const char* name : {"users.dat", "CONVERSE.DAT"}) {
        SCOPED_TRACE(name);
        GameDir dir;
        write_file(dir / name, patterned(100));
        const DiskState before = snapshot(dir.path());
        const ProcessResult refused = init(dir, {"--sample"});
        EXPECT_EQ(refused.exit_status, 1);
        EXPECT_EQ(refused.err, "embsetup: " + fs::canonical(dir.path()).string() +
                                   ": a game is here already (" + name +
                                   "); --init makes a new game only where none of its files is\n");
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
}
