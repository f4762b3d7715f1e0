// The history as a SysOp uses it, with the real programs on files built at
// the layouts' offsets: every kind of change is a record that --history
// shows value by value, --undo takes a record back onto the files as they
// are now (a value changed again since is kept and named, unless --force;
// the files a reset deleted come back byte for byte), --restore puts files
// back exactly as they were, and a history that cannot be written does not
// stop a change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

ProcessResult run(const fs::path& dir, const std::string& program,
                  const std::vector<std::string>& args, const std::string& input = "") {
    ProcessOptions options;
    options.directory = dir;
    options.input = input;
    return run_process(program.ends_with("_tool") ? test_tool(program) : built_program(program),
                       args, options);
}

ProcessResult embsetup(const fs::path& dir, const std::vector<std::string>& args,
                       const std::string& input = "") {
    return run(dir, "embsetup", args, input);
}

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// --history N without its first line, which holds the time and the user.
std::vector<std::string> record_lines(const fs::path& dir, int record) {
    const ProcessResult shown = embsetup(dir, {"--history", std::to_string(record)});
    EXPECT_EQ(shown.exit_status, 0) << shown.err;
    std::vector<std::string> lines = lines_of(shown.out);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// The history's first line of record: what it ends with after the user.
std::string record_heading(const fs::path& dir, int record) {
    const std::vector<std::string> lines =
        lines_of(embsetup(dir, {"--history", std::to_string(record)}).out);
    return lines.empty() ? "" : lines.front();
}

// A game of patterned files, weapons.dat with bytes past its layout.
struct Game {
    GameDir dir;
    Bytes weapons = patterned(weapons_size + 80, 5);
    Bytes monsters = patterned(monsters_size, 9);

    Game() {
        for (const DataFile& file : data_files)
            write_file(dir / file.name, patterned(file.size, 3));
        write_file(dir / "weapons.dat", weapons);
        write_file(dir / "monsters.dat", monsters);
    }
    std::string weapon_str(int weapon) const {
        return std::to_string(get_i16(read_file(dir / "weapons.dat"), armour_at::def + 2 * weapon));
    }
};

TEST(HistoryCommands, EveryKindOfChangeIsARecordShownValueByValue) {
    Game game;
    const std::string str0 = std::to_string(get_i16(game.weapons, armour_at::def));
    ASSERT_EQ(
        embsetup(game.dir.path(), {"--import", "weapons"}, "weapon\tstr\n0\t77\n").exit_status, 0);
    EXPECT_TRUE(record_heading(game.dir.path(), 1)
                    .ends_with(", embsetup import weapons from standard input"));
    EXPECT_EQ(
        record_lines(game.dir.path(), 1),
        (std::vector<std::string>{"weapons.dat: changed", "weapons 0 str: " + str0 + " -> 77"}));

    // A save at the end of a session: the player editor's gold in hand of slot 0.
    const ProcessResult saved = run(game.dir.path(), "session_tool", {" PQ555\r-Q"});
    EXPECT_EQ(saved.exit_status, 0) << saved.err;
    EXPECT_NE(saved.err.find("users.dat: saved (1 field changed; history 2)"), std::string::npos)
        << saved.err;
    const Bytes users = patterned(users_size, 3);
    EXPECT_EQ(record_lines(game.dir.path(), 2),
              (std::vector<std::string>{"users.dat: changed",
                                        "players 0 player_hands: " +
                                            std::to_string(get_u32(users, users_at::player_hands)) +
                                            " -> 555"}));

    // embupdat's pass on two players with pending strength.
    Bytes pending(users_size, 0);
    put(pending, i16_at(users_at::player_att, 10));
    put(pending, i16_at(users_at::player_addatt, 3));
    put(pending, i16_at(users_at::player_startatt, 4));
    write_file(game.dir / "users.dat", pending);
    const ProcessResult updated = run(game.dir.path(), "embupdat", {});
    EXPECT_EQ(updated.exit_status, 0) << updated.err;
    EXPECT_TRUE(record_heading(game.dir.path(), 3).ends_with(", embupdat update"));
    EXPECT_EQ(record_lines(game.dir.path(), 3),
              (std::vector<std::string>{"users.dat: changed", "players 0 player_startatt: 4 -> 0",
                                        "players 0 player_att: 10 -> 17",
                                        "players 0 player_addatt: 3 -> 0"}));

    const ProcessResult listed = embsetup(game.dir.path(), {"--history"});
    EXPECT_EQ(listed.exit_status, 0);
    const std::vector<std::string> rows = lines_of(listed.out);
    ASSERT_EQ(rows.size(), 4u) << listed.out;
    EXPECT_EQ(rows[0], "record\ttime\twho\tprogram\taction\tfiles\tfields\tapplied");
    EXPECT_TRUE(rows[1].starts_with("3\t")) << rows[1];
    EXPECT_TRUE(rows[1].ends_with("\tembupdat\tupdate\tusers.dat\t3\tyes")) << rows[1];
    EXPECT_TRUE(
        rows[3].ends_with("\tembsetup\timport weapons from standard input\tweapons.dat\t1\tyes"))
        << rows[3];
}

TEST(HistoryCommands, UndoKeepsAValueChangedSinceUnlessForcedAndLeavesOtherValues) {
    Game game;
    const std::string str0 = std::to_string(get_i16(game.weapons, armour_at::def));
    ASSERT_EQ(embsetup(game.dir.path(), {"--import", "weapons"}, "weapon\tstr\n0\t77\n1\t78\n")
                  .exit_status,
              0);
    // The game changes weapon 1's strength again, and weapon 0's price.
    Bytes now = read_file(game.dir / "weapons.dat");
    put(now, i16_at(armour_at::def + 2, 90));
    put(now, u32_at(armour_at::price, 4242));
    write_file(game.dir / "weapons.dat", now);

    const ProcessResult undone = embsetup(game.dir.path(), {"--undo", "1"});
    EXPECT_EQ(undone.exit_status, 0) << undone.err;
    EXPECT_NE(undone.err.find("weapons 1 str: changed since to 90, kept (--force takes it back)"),
              std::string::npos)
        << undone.err;
    Bytes expected = now;
    put(expected, i16_at(armour_at::def, get_i16(game.weapons, armour_at::def)));
    EXPECT_EQ(read_file(game.dir / "weapons.dat"), expected);
    EXPECT_EQ(game.weapon_str(0), str0);

    // Record 1 again, forced: weapon 1 too; weapon 0 is already back.
    const ProcessResult forced = embsetup(game.dir.path(), {"--undo", "1", "--force"});
    EXPECT_EQ(forced.exit_status, 0) << forced.err;
    put(expected, i16_at(armour_at::def + 2, get_i16(game.weapons, armour_at::def + 2)));
    EXPECT_EQ(read_file(game.dir / "weapons.dat"), expected);
    // Each undo is a record, so it can be undone in turn.
    EXPECT_TRUE(record_heading(game.dir.path(), 3).ends_with(", embsetup undo 1"));
    ASSERT_EQ(embsetup(game.dir.path(), {"--undo", "3"}).exit_status, 0);
    EXPECT_EQ(game.weapon_str(1), "90");
}

TEST(HistoryCommands, UndoOfAResetBringsBackTheDeletedFilesByteForByte) {
    Game game;
    const Bytes message = patterned(123, 11), news = patterned(77, 12);
    write_file(game.dir / "message.3", message);
    write_file(game.dir / "news.dat", news);
    const Bytes converse = read_file(game.dir / "converse.dat");
    // The reset, a key past its "Press a key...", then the end of input saves.
    const ProcessResult reset = run(game.dir.path(), "reset_tool", {" RYy "});
    ASSERT_EQ(reset.exit_status, 0) << reset.err;
    ASSERT_FALSE(file_exists(game.dir / "message.3"));
    EXPECT_TRUE(record_heading(game.dir.path(), 1).ends_with(", embsetup reset"));
    EXPECT_EQ(record_lines(game.dir.path(), 1),
              (std::vector<std::string>{"message.3: deleted (123 bytes)",
                                        "converse.dat: deleted (840 bytes)",
                                        "news.dat: deleted (77 bytes)"}));

    const ProcessResult undone = embsetup(game.dir.path(), {"--undo", "1"});
    EXPECT_EQ(undone.exit_status, 0) << undone.err;
    EXPECT_EQ(read_file(game.dir / "message.3"), message);
    EXPECT_EQ(read_file(game.dir / "news.dat"), news);
    EXPECT_EQ(read_file(game.dir / "converse.dat"), converse);
    // The listing of the world works after the reset and the undo alike.
    EXPECT_EQ(embsetup(game.dir.path(), {"--list", "world"}).exit_status, 0);
}

TEST(HistoryCommands, RestoreOfOneTableLeavesTheOtherFiles) {
    Game game;
    ASSERT_EQ(
        embsetup(game.dir.path(), {"--import", "weapons"}, "weapon\tstr\n0\t77\n").exit_status, 0);
    ASSERT_EQ(embsetup(game.dir.path(), {"--import", "monsters"}, "level\tmonster\tgold\n1\t1\t5\n")
                  .exit_status,
              0);
    const Bytes weapons_changed = read_file(game.dir / "weapons.dat");

    const ProcessResult dry =
        embsetup(game.dir.path(), {"--restore", "1", "--table", "monsters", "--dry-run"});
    EXPECT_EQ(dry.exit_status, 0) << dry.err;
    EXPECT_EQ(dry.out, "monsters 1/1 gold: 5 -> " +
                           std::to_string(get_u32(game.monsters, monsters_at::gold)) + "\n");
    EXPECT_NE(read_file(game.dir / "monsters.dat"), game.monsters);

    const ProcessResult restored =
        embsetup(game.dir.path(), {"--restore", "1", "--table", "monsters"});
    EXPECT_EQ(restored.exit_status, 0) << restored.err;
    EXPECT_EQ(read_file(game.dir / "monsters.dat"), game.monsters);
    EXPECT_EQ(read_file(game.dir / "weapons.dat"), weapons_changed);

    // The whole restore puts weapons.dat's record back; its bytes past the
    // layout, which only another program writes, stay as that left them.
    Bytes tail_changed = read_file(game.dir / "weapons.dat");
    tail_changed[weapons_size + 40] = 0x5a;
    write_file(game.dir / "weapons.dat", tail_changed);
    ASSERT_EQ(embsetup(game.dir.path(), {"--restore", "1"}).exit_status, 0);
    Bytes expected = game.weapons;
    expected[weapons_size + 40] = 0x5a;
    EXPECT_EQ(read_file(game.dir / "weapons.dat"), expected);
}

TEST(HistoryCommands, AHistoryThatCannotBeWrittenDoesNotStopTheChange) {
    Game game;
    // The name's escape sequence is shown by its codes, never sent as it is.
    const fs::path nowhere = game.dir / "no-such\x1b[2J-folder" / "history.sqlite";
    setenv("EMBRITH_HISTORY", nowhere.c_str(), 1);
    const ProcessResult imported =
        embsetup(game.dir.path(), {"--import", "weapons"}, "weapon\tstr\n0\t77\n");
    const ProcessResult updated = run(game.dir.path(), "embupdat", {});
    unsetenv("EMBRITH_HISTORY");

    EXPECT_EQ(imported.exit_status, 3) << imported.err;
    EXPECT_EQ(game.weapon_str(0), "77");
    const std::vector<std::string> said = lines_of(imported.err);
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said.back().starts_with("embsetup: this change is not in the history: "))
        << imported.err;
    EXPECT_EQ(updated.exit_status, 3) << updated.err;
    EXPECT_NE(updated.err.find("embupdat: this change is not in the history: "), std::string::npos)
        << updated.err;
    EXPECT_EQ(imported.err.find('\x1b'), std::string::npos) << imported.err;
    EXPECT_EQ(updated.err.find('\x1b'), std::string::npos) << updated.err;
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST(HistoryCommands, ARecordThatIsNotThereIsSaid) {
    Game game;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--history", "7"}, {"--undo", "7"}, {"--restore", "7"}}) {
        const ProcessResult result = embsetup(game.dir.path(), args);
        EXPECT_EQ(result.exit_status, 1) << args[0];
        EXPECT_EQ(result.err, "embsetup: no record 7 in the history\n") << args[0];
    }
}

}  // namespace
