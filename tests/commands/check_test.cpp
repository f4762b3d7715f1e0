// embsetup --check as a real process on files built at the layouts'
// offsets: one finding of each kind in its exact line, a clean world that
// passes in silence, missing files, and a file refused for its type; the
// game directory as it was after every run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/disk_state.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/held_lock.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

ProcessResult run_check(const GameDir& dir) {
    ProcessOptions options;
    options.directory = dir.path();
    options.time_limit = std::chrono::seconds(30);
    return run_process(built_program("embsetup"), {"--check"}, options);
}

// A named player whose every checked value is in range: the edges of each.
void put_sound_player(Bytes& users, std::size_t slot, const std::string& name) {
    put(users, text_at(users_at::player + users_at::name_width * slot, name));
    put(users, text_at(users_at::player_handle + users_at::name_width * slot, "Handle"));
    put(users,
        text_at(users_at::player_lastplayed + users_at::lastplayed_width * slot, "12/31/99"));
    put(users, i16_at(users_at::player_armour_no + 2 * slot, -1));
    put(users, i16_at(users_at::player_weapon_no + 2 * slot, 19));
    put(users, i16_at(users_at::player_class + 2 * slot, 4));
}

// The seven files of a world with nothing to find: all zero but config.dat
// as a new game has it, one player and the bar's last possible speaker.
void write_sound_world(const GameDir& dir) {
    for (const DataFile& file : data_files) write_file(dir / file.name, Bytes(file.size, 0));
    Bytes users(users_size, 0);
    put(users, i16_at(users_at::num_players, 1));
    put_sound_player(users, 0, "Ann");
    write_file(dir / "users.dat", users);
    write_file(dir / "config.dat", new_config_image());
    write_file(dir / "converse.dat", with(Bytes(converse_size, 0), {i16_at(converse_at::pl, 249)}));
}

TEST(Check, SoundWorldHasNoFindings) {
    GameDir dir;
    write_sound_world(dir);
    const DiskState before = snapshot(dir.path());
    const ProcessResult run = run_check(dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

// One finding of each kind, and beside each a value of the same kind that
// is sound or not checked (a deleted slot's), so that a check that takes
// too much or too little shows.
TEST(Check, EachFindingInItsLine) {
    GameDir dir;
    write_sound_world(dir);

    Bytes users(users_size, 0);
    put(users, i16_at(users_at::num_players, 5));
    put_sound_player(users, 0, "Ann");
    put_sound_player(users, 3, "Bob");
    put(users, i16_at(users_at::player_armour_no + 2 * 3, 20));
    put(users, i16_at(users_at::player_weapon_no + 2 * 3, -2));
    put(users, i16_at(users_at::player_class + 2 * 3, 5));
    put(users, text_at(users_at::player_lastplayed + users_at::lastplayed_width * 3, "13/01/99"));
    put_sound_player(users, 4, "Eve");
    put(users, i16_at(users_at::player_class + 2 * 4, -1));
    put(users, text_at(users_at::player_lastplayed + users_at::lastplayed_width * 4, "1/2/99"));
    put(users, unterminated_at(users_at::player_handle + users_at::name_width * 4,
                               std::string(users_at::name_width, 'h')));
    // A deleted slot: none of its values is checked.
    put(users, i16_at(users_at::player_armour_no + 2 * 7, 99));
    put(users, i16_at(users_at::player_class + 2 * 7, -7));
    put(users, text_at(users_at::player_lastplayed + users_at::lastplayed_width * 7, "never"));
    put(users, unterminated_at(users_at::player_handle + users_at::name_width * 7,
                               std::string(users_at::name_width, 'x')));
    write_file(dir / "users.dat", users);

    // Shorter than its layout, with monster 3 of level 2 (value 17) named
    // to the end of its field.
    Bytes monsters(monsters_size - 100, 0);
    put(monsters, unterminated_at(monsters_at::name + monsters_at::name_width * 17,
                                  std::string(monsters_at::name_width, 'm')));
    write_file(dir / "monsters.dat", monsters);
    // Longer than its layout, weapon 5 named to the end of its field.
    Bytes weapons(weapons_size + 3, 0);
    put(weapons, unterminated_at(armour_at::name + armour_at::name_width * 5,
                                 std::string(armour_at::name_width, 'w')));
    put(weapons, text_at(armour_at::name + armour_at::name_width * 6,
                         std::string(armour_at::name_width - 1, 'v')));
    write_file(dir / "weapons.dat", weapons);
    fs::remove(dir / "clas.dat");
    write_file(dir / "converse.dat",
               with(Bytes(converse_size, 0),
                    {i16_at(converse_at::pl + 2 * 2, 250), i16_at(converse_at::pl + 2 * 3, -1)}));
    Bytes config = new_config_image();
    put(config, unterminated_at(config_at::bbsname, std::string(config_at::name_width, 'b')));
    write_file(dir / "config.dat", config);

    const DiskState before = snapshot(dir.path());
    const ProcessResult run = run_check(dir);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "");
    const std::string armour_past = "neither -1 (none) nor one of the 20 armours (0 to 19)";
    const std::string weapon_past = "neither -1 (none) nor one of the 20 weapons (0 to 19)";
    const std::string no_class = "not one of the 5 classes (0 to 4)";
    const std::string no_slot = "not one of the 250 player slots (0 to 249)";
    const std::string no_date = "not a date as MM/DD/YY";
    const auto unended = [](std::size_t width, char filled) {
        return "\"" + std::string(width, filled) + "\": no zero byte ends it within its " +
               std::to_string(width) + " bytes";
    };
    const std::string lines[] = {
        "monsters.dat: 5000 bytes: shorter than the 5100 of its layout; the rest reads as zeros, "
        "and its next save makes it 5100 bytes",
        "weapons.dat: 723 bytes: longer than the 720 of its layout; the bytes past them are kept "
        "as they are",
        "clas.dat: missing: the next start creates it",
        "players 3 player_armour_no: 20: " + armour_past,
        "players 3 player_weapon_no: -2: " + weapon_past,
        "players 3 player_class: 5: " + no_class,
        "players 4 player_class: -1: " + no_class,
        "bar 2 pl: 250: " + no_slot,
        "bar 3 pl: -1: " + no_slot,
        "players 3 player_lastplayed: \"13/01/99\": " + no_date,
        "players 4 player_lastplayed: \"1/2/99\": " + no_date,
        "players 4 player_handle: " + unended(36, 'h'),
        "monsters 2/3 name: " + unended(20, 'm'),
        "weapons 5 name: " + unended(30, 'w'),
        "options bbsname: " + unended(30, 'b'),
        "players num_players: 5: the count of named player slots is 3",
    };
    std::string expected;
    for (const std::string& line : lines) expected += line + "\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

// A directory without the files: each missing file is one finding, and the
// check creates none of them.
TEST(Check, MissingFilesAreFoundAndNotCreated) {
    GameDir dir;
    const ProcessResult run = run_check(dir);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "users.dat: missing: the next start creates it\n"
              "monsters.dat: missing: the next start creates it\n"
              "weapons.dat: missing: the next start creates it\n"
              "armour.dat: missing: the next start creates it\n"
              "clas.dat: missing: the next start creates it\n"
              "converse.dat: missing: the next start creates it\n"
              "config.dat: missing: the next start creates it\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A file that cannot be read is no finding but a failure: its reason on
// standard error and nothing on standard output. A FIFO is refused before
// the wait for the lock, which another of our tools holds here.
TEST(Check, FileThatCannotBeReadIsAFailure) {
    GameDir dir;
    write_sound_world(dir);
    fs::remove(dir / "users.dat");
    ASSERT_EQ(mkfifo((dir / "users.dat").c_str(), 0600), 0);
    const DiskState before = snapshot(dir.path());
    const HeldDirectoryLock lock(dir.path());
    const ProcessResult run = run_check(dir);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "embsetup: users.dat: not a regular file (a FIFO)\n");
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
}

}  // namespace
