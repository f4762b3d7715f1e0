// embsetup --purge DAYS as a real process: the players who last played
// more than DAYS days ago lose their name's first byte and their message
// file; the others, and a player whose date cannot be read, are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/disk_state.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace {

// A player to write into users.dat. The slot counts from zero and picks the name, the date and the
// message file alike, so slot 4 goes with message.4. The date is written as plain text, unchecked,
// which lets a row hold an impossible one.
struct Player {
    std::size_t slot;
    const char* name;
    const char* last_played;
};

// Today is 2026-01-30 in these tests; 30 days before it is 12/31/25.
const Player players[] = {
    {1, "Aldric Fenwyck", "12/31/25"},    // 30 days ago: kept
    {4, "Oswin Tallowmere", "12/30/25"},  // 31 days ago: purged
    {5, "Bryn Ashgrove", "01/29/26"},     // yesterday: kept
    {9, "Corwen Hale", "06/01/99"},       // 1999 by the century rule: purged
    {12, "Dagny Vell", "13/01/25"},       // no month 13: kept, said
    {20, "Eda Morrow", "01/15/69"},       // 2069 by the century rule: kept
};

// The base is patterned, not zero, so that a purge that strays into another field shows in the
// byte comparison.
Bytes player_base() {
    Bytes users = patterned(users_size, 7);
    // A zero first byte empties a slot. This must run before the names are written, or it would
    // wipe them again.
    for (std::size_t s = 0; s < 250; ++s) users[users_at::player + users_at::name_width * s] = 0;
    for (const Player& p : players) {
        put(users, text_at(users_at::player + users_at::name_width * p.slot, p.name));
        put(users, text_at(users_at::player_lastplayed + users_at::lastplayed_width * p.slot,
                           p.last_played));
    }
    // An empty slot with an old date is no player.
    put(users, text_at(users_at::player_lastplayed + users_at::lastplayed_width * 30, "01/01/80"));
    return users;
}

struct PurgeRun {
    GameDir dir;

    // message.4 and MESSAGE.9 belong to players to be purged, one of them in capitals. message.1
    // belongs to a kept player and message.30 to the empty slot with the old date, so both must
    // survive.
    PurgeRun() {
        write_file(dir / "users.dat", player_base());
        for (const char* name : {"message.4", "MESSAGE.9", "message.1", "message.30"})
            write_file(dir / name, patterned(64, 3));
    }

    // Pins today for the program, so that the day counts noted at the players hold whenever the
    // tests run. The options follow --purge directly, so the number of days must come first.
    ProcessResult purge(const std::vector<std::string>& options) const {
        std::vector<std::string> args = {"-C", dir.path().string(), "--purge"};
        args.insert(args.end(), options.begin(), options.end());
        ProcessOptions process;
        process.environment = {{"EMBRITH_TODAY", "2026-01-30"}};
        return run_process(built_program("embsetup"), args, process);
    }
};

const char* const purged_lines =
    "slot 4: Oswin Tallowmere, last played 12/30/25\n"
    "slot 9: Corwen Hale, last played 06/01/99\n";
const char* const unreadable_line =
    "embsetup: slot 12: Dagny Vell: last played '13/01/25', which is no date MM/DD/YY; kept\n";

}  // namespace

TEST(Purge, DeletesThePlayersPastTheLimitAndTheirMessageFiles) {
    PurgeRun run;
    // The state before the run is edited below into the one expected after it; any other
    // difference in it fails the test.
    auto expected = snapshot(run.dir.path(), Recorded::contents);
    const ProcessResult result = run.purge({"30"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(purged_lines) + "2 players purged\n");
    // The two fields are the names of slots 4 and 9; deleted message files are not counted.
    EXPECT_EQ(result.err, std::string(unreadable_line) +
                              "embsetup: users.dat: saved (2 fields changed; history 1)\n");

    expected.erase("message.4");
    expected.erase("MESSAGE.9");
    // A reference, so the two writes below change the expected state itself.
    Bytes& users = expected.at("users.dat").bytes;
    // Only the first byte goes: the slot then holds a zero followed by "swin Tallowmere", and its
    // date stays.
    users[users_at::player + users_at::name_width * 4] = 0;
    users[users_at::player + users_at::name_width * 9] = 0;
    EXPECT_EQ(differences(expected, snapshot(run.dir.path(), Recorded::contents)), "");

    const ProcessResult history =
        run_process(built_program("embsetup"), {"-C", run.dir.path().string(), "--history"});
    // The files are listed as they are spelled on disk, hence MESSAGE.9 in capitals.
    EXPECT_NE(history.out.find("\tembsetup\tpurge 30\tusers.dat,message.4,MESSAGE.9\t"),
              std::string::npos)
        << history.out;
}

TEST(Purge, DryRunNamesThePlayersAndWritesNothing) {
    PurgeRun run;
    const DiskState before = snapshot(run.dir.path());
    const ProcessResult result = run.purge({"30", "--dry-run"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(purged_lines) + "2 players would be purged\n");
    EXPECT_EQ(result.err, unreadable_line);
    EXPECT_EQ(differences(before, snapshot(run.dir.path())), "");
}

TEST(Purge, ATodayThatIsNoDateChangesNothing) {
    PurgeRun run;
    const DiskState before = snapshot(run.dir.path());
    ProcessOptions process;
    process.environment = {{"EMBRITH_TODAY", "2026-02-30"}};
    // Started directly, because purge() would set its own valid today.
    const ProcessResult result = run_process(
        built_program("embsetup"), {"-C", run.dir.path().string(), "--purge", "1"}, process);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "embsetup: EMBRITH_TODAY is '2026-02-30', not a date YYYY-MM-DD\n");
    EXPECT_EQ(differences(before, snapshot(run.dir.path())), "");
}
