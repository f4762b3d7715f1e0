// A session through every editor and the reset, as a real process under
// valgrind's memcheck: no memory error and no definite leak.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/setup/sanitizer.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace {

using ::testing::HasSubstr;

TEST(Memcheck, SessionThroughEveryEditorAndTheResetHasNoErrorAndNoDefiniteLeak) {
    if (built_with_address_sanitizer)
        GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
    // Debian has valgrind on some architectures only; the package build
    // depends on it where there is one.
    if (!std::filesystem::exists("/usr/bin/valgrind"))
        GTEST_SKIP() << "valgrind is not installed (scripts/install-deps installs it)";
    GameDir dir;
    write_file(dir / "message.7", {'m'});
    write_file(dir / "news.dat", {'n'});

    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult run =
        run_process("/usr/bin/valgrind",
                    {"--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
                     test_tool("session_tool").string()},
                    options);

    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("ERROR SUMMARY: 0 errors from 0 contexts"));

    // The session ran to its Q: the values typed in each editor are on disk.
    const Bytes config = read_file(dir / "config.dat");
    EXPECT_EQ(get_i16(config, config_at::ftsday), 20);
    EXPECT_EQ(get_text(config, config_at::sysname, config_at::name_width), "My SysOp");
    const Bytes armour = read_file(dir / "armour.dat");
    EXPECT_EQ(get_text(armour, armour_at::name, armour_at::name_width), "Chainmail");
    // 150, since the -1 typed after it was refused.
    EXPECT_EQ(get_u32(armour, armour_at::price), 150u);
    const Bytes weapons = read_file(dir / "weapons.dat");
    EXPECT_EQ(get_text(weapons, armour_at::name, armour_at::name_width), "Axe");
    EXPECT_EQ(get_text(weapons, armour_at::name + 4, armour_at::name_width - 4), "sword");
    const Bytes monsters = read_file(dir / "monsters.dat");
    EXPECT_EQ(get_text(monsters, monsters_at::name, monsters_at::name_width), "Goblin");
    EXPECT_EQ(get_text(monsters, monsters_at::name + monsters_at::name_width * (15 * 9 + 14),
                       monsters_at::name_width),
              "Dragon");
    EXPECT_EQ(get_text(read_file(dir / "clas.dat"), clas_at::name, clas_at::name_width), "Fighter");
    // The reset emptied the names, deleted its files, and the line typed
    // after it brought converse.dat back.
    const Bytes users = read_file(dir / "users.dat");
    EXPECT_EQ(users.at(users_at::player), 0);
    // Slot 0's name: 35 of the 40 x typed, its first byte emptied.
    EXPECT_EQ(get_text(users, users_at::player + 1, users_at::name_width - 1),
              std::string(34, 'x'));
    EXPECT_EQ(users.at(users_at::player + 35), 0);
    EXPECT_EQ(get_text(users, users_at::player_handle, users_at::name_width), "Al");
    EXPECT_FALSE(file_exists(dir / "message.7"));
    EXPECT_FALSE(file_exists(dir / "news.dat"));
    EXPECT_EQ(get_text(read_file(dir / "converse.dat"), converse_at::text, converse_at::text_width),
              "after the reset");
}

}  // namespace
