// A session through every editor and the reset, as a real process under
// valgrind's memcheck: no memory error and no definite leak.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/setup/sanitizer.h"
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
    EXPECT_EQ(get_i16(config, 0), 20);
    EXPECT_EQ(get_text(config, 8, 30), "My SysOp");
    const Bytes armour = read_file(dir / "armour.dat");
    EXPECT_EQ(get_text(armour, 0, 30), "Chainmail");
    EXPECT_EQ(get_u32(armour, 640), 4294967295u);
    const Bytes weapons = read_file(dir / "weapons.dat");
    EXPECT_EQ(get_text(weapons, 0, 30), "Axe");
    EXPECT_EQ(get_text(weapons, 4, 26), "sword");
    const Bytes monsters = read_file(dir / "monsters.dat");
    EXPECT_EQ(get_text(monsters, 0, 20), "Goblin");
    EXPECT_EQ(get_text(monsters, 300 * 9 + 20 * 14, 20), "Dragon");
    EXPECT_EQ(get_text(read_file(dir / "clas.dat"), 0, 15), "Fighter");
    // The reset emptied the names, deleted its files, and the line typed
    // after it brought converse.dat back.
    const Bytes users = read_file(dir / "users.dat");
    EXPECT_EQ(users.at(10502), 0);
    // Slot 0's name: 35 of the 40 x typed, its first byte emptied.
    EXPECT_EQ(get_text(users, 10503, 35), std::string(34, 'x'));
    EXPECT_EQ(users.at(10502 + 35), 0);
    EXPECT_EQ(get_text(users, 19502, 36), "Al");
    EXPECT_FALSE(file_exists(dir / "message.7"));
    EXPECT_FALSE(file_exists(dir / "news.dat"));
    EXPECT_EQ(get_text(read_file(dir / "converse.dat"), 0, 40), "after the reset");
}

}  // namespace
