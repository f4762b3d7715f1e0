// embupdat run as a real process on users.dat fixtures: the bytes it changes,
// the bytes it keeps, its output and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/held_lock.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

const std::string success_output = "\n\nPlease wait... Processing...\nUpdate is finished!\n";
const std::string failure_output = "\n\nPlease wait... Processing...\n";

struct SlotCase {
    const char* label;
    int slot;
    std::int16_t att, startatt, addatt;
    std::int16_t att_after;
};

const std::vector<SlotCase> slot_cases = {
    {"slot 0: 10 + 3 + 2", 0, 10, 3, 2, 15},
    {"slot 5: 32767 + 1 wraps", 5, 32767, 0, 1, -32768},
    {"slot 7: 20 - 5", 7, 20, 0, -5, 15},
    {"slot 12, deleted: 4 higher like any other", 12, 7, 4, 0, 11},
    {"slot 100: -32768 - 1 wraps", 100, -32768, -1, 0, 32767},
    {"slot 249: the last elements of the arrays", 249, 100, -30, 7, 77},
};

// Every byte differs from its neighbours; player_att of every slot holds a
// value of its own and both amounts are 0, but for the slots of the table.
Bytes users_fixture(std::size_t size = users_size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    for (int s = 0; s < 250; ++s) {
        const std::size_t at = 2 * static_cast<std::size_t>(s);
        if (users_at::player_startatt + at + 2 <= size)
            put(bytes, i16_at(users_at::player_startatt + at, 0));
        if (users_at::player_att + at + 2 <= size)
            put(bytes, i16_at(users_at::player_att + at, static_cast<std::int16_t>(s * 3 - 400)));
        if (users_at::player_addatt + at + 2 <= size)
            put(bytes, i16_at(users_at::player_addatt + at, 0));
    }
    if (size < users_size) return bytes;
    for (const SlotCase& c : slot_cases) {
        const std::size_t at = 2 * static_cast<std::size_t>(c.slot);
        put(bytes, i16_at(users_at::player_att + at, c.att));
        put(bytes, i16_at(users_at::player_startatt + at, c.startatt));
        put(bytes, i16_at(users_at::player_addatt + at, c.addatt));
    }
    bytes[users_at::player + 36 * 12] = 0;  // slot 12 is a deleted player
    return bytes;
}

// What the pass must make of the fixture: the table's sums, every amount 0.
Bytes after_one_pass(const Bytes& before) {
    Bytes after = before;
    for (int s = 0; s < 250; ++s) {
        const std::size_t at = 2 * static_cast<std::size_t>(s);
        put(after, i16_at(users_at::player_startatt + at, 0));
        put(after, i16_at(users_at::player_addatt + at, 0));
    }
    for (const SlotCase& c : slot_cases)
        put(after,
            i16_at(users_at::player_att + 2 * static_cast<std::size_t>(c.slot), c.att_after));
    return after;
}

ProcessResult run_embupdat(const GameDir& dir, bool unprivileged = false) {
    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = unprivileged;
    return run_process(built_program("embupdat"), {}, options);
}

// embupdat started by a shell command line that redirects its streams
// ('exec "$0" 2>&1' logs both in one): "$0" is embupdat, "$1" the tool that
// runs a program with every fdatasync failing.
ProcessResult run_embupdat_in_shell(const GameDir& dir, const std::string& command_line,
                                    bool unprivileged = false) {
    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = unprivileged;
    // The shell starts the programs as the user it runs as: they must be
    // within that user's reach.
    const auto reachable = [unprivileged](const fs::path& program) {
        return (unprivileged ? reachable_by_everyone(program) : program).string();
    };
    return run_process("/bin/sh",
                       {"-c", command_line, reachable(built_program("embupdat")),
                        reachable(test_tool("failing_flush_tool"))},
                       options);
}

// Writable and searchable, but not readable: it cannot be listed.
void make_unlistable(const fs::path& directory) {
    fs::permissions(directory, fs::perms::owner_write | fs::perms::owner_exec |
                                   fs::perms::group_write | fs::perms::group_exec |
                                   fs::perms::others_write | fs::perms::others_exec);
}

void expect_success(const ProcessResult& run) {
    EXPECT_EQ(run.out, success_output);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(Embupdat, FoldsTheAmountsOfEverySlotAndKeepsEveryOtherByte) {
    GameDir dir;
    const Bytes before = users_fixture();
    write_file(dir / "users.dat", before);
    expect_success(run_embupdat(dir));

    const Bytes after = read_file(dir / "users.dat");
    ASSERT_EQ(after.size(), users_size);
    for (const SlotCase& c : slot_cases) {
        SCOPED_TRACE(c.label);
        const std::size_t at = 2 * static_cast<std::size_t>(c.slot);
        EXPECT_EQ(get_i16(after, users_at::player_att + at), c.att_after);
        EXPECT_EQ(get_i16(after, users_at::player_startatt + at), 0);
        EXPECT_EQ(get_i16(after, users_at::player_addatt + at), 0);
    }
    // Outside the three fields not one byte changed: the names, the defense
    // fields (there is no defense pass) and everything else.
    EXPECT_EQ(after, after_one_pass(before));
}

TEST(Embupdat, TwoRunsGiveTheSameFileAsOne) {
    GameDir dir;
    write_file(dir / "users.dat", users_fixture());
    expect_success(run_embupdat(dir));
    const Bytes once = read_file(dir / "users.dat");
    expect_success(run_embupdat(dir));
    EXPECT_EQ(read_file(dir / "users.dat"), once);
    EXPECT_EQ(once, after_one_pass(users_fixture()));
}

// A directory without a player base may be the wrong one: the run says so
// on standard error, by the directory's absolute name, also when quiet, so
// that cron mails it; the next run has nothing to say.
TEST(Embupdat, CreatesAZeroUsersDatInAnEmptyDirectoryAndSaysSo) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {{{}, success_output}, {{"-q"}, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.empty() ? "quiet" : "with progress");
        GameDir dir;
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult run = run_process(built_program("embupdat"), c.args, options);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "embupdat: " + fs::canonical(dir.path()).string() +
                               ": no users.dat here; created an empty player base\n");
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir / "users.dat"), Bytes(users_size, 0));
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});

        expect_success(run_embupdat(dir));
    }
}

// For cron and timers: -q and --quiet leave out both progress messages and
// change nothing else; a failure still goes to standard error.
TEST(Embupdat, QuietPrintsNothingButTheErrors) {
    for (const char* option : {"-q", "--quiet"}) {
        SCOPED_TRACE(option);
        GameDir dir;
        write_file(dir / "users.dat", users_fixture());
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult run = run_process(built_program("embupdat"), {option}, options);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir / "users.dat"), after_one_pass(users_fixture()));

        fs::remove(dir / "users.dat");
        fs::create_directory(dir / "users.dat");
        const ProcessResult failed = run_process(built_program("embupdat"), {option}, options);
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err,
                  "embupdat: users.dat: not a regular file (a directory)\n"
                  "embupdat: users.dat: not written, since it could not be read\n");
        EXPECT_EQ(failed.exit_status, 1);
    }
}

// A lock that another of our tools holds past --wait is a temporary
// failure, status 75 (EX_TEMPFAIL), apart from a failed write; the file is
// left as it was, and nothing is created.
TEST(Embupdat, GivesUpWaitingForTheLockWithStatus75) {
    const struct {
        const char* label;
        bool has_file;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"with progress", true, {"--wait", "0"}, failure_output},
        {"quiet", true, {"-q", "--wait=0"}, ""},
        {"no users.dat yet", false, {"--wait", "0", "--quiet"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        if (c.has_file) write_file(dir / "users.dat", users_fixture());
        const HeldDirectoryLock lock(dir.path());
        ProcessOptions options;
        options.directory = dir.path();
        const ProcessResult run = run_process(built_program("embupdat"), c.args, options);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err,
                  "embupdat: users.dat: another embsetup or embupdat is using the game "
                  "directory; gave up waiting\n");
        EXPECT_EQ(run.exit_status, 75);
        if (c.has_file)
            EXPECT_EQ(read_file(dir / "users.dat"), users_fixture());
        else
            EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

// A short file: what lies beyond its end is 0 in the pass, and the file grows.
TEST(Embupdat, GrowsAShortFileToTheRecordsSize) {
    GameDir dir;
    const std::size_t size = users_at::player_att + 100;  // slots 0..49 of player_att
    Bytes before = users_fixture(size);
    put(before, i16_at(users_at::player_att, 10));
    put(before, i16_at(users_at::player_startatt, 3));
    put(before,
        i16_at(users_at::player_startatt + 2 * 249, 4));  // its player_att lies beyond the end
    write_file(dir / "users.dat", before);
    expect_success(run_embupdat(dir));

    const Bytes after = read_file(dir / "users.dat");
    ASSERT_EQ(after.size(), users_size);
    EXPECT_TRUE(
        std::equal(before.begin(), before.begin() + users_at::player_startatt, after.begin()));
    EXPECT_EQ(get_i16(after, users_at::player_att), 13);
    EXPECT_EQ(get_i16(after, users_at::player_att + 2), get_i16(before, users_at::player_att + 2));
    EXPECT_EQ(get_i16(after, users_at::player_att + 2 * 249), 4);
    for (int s = 0; s < 250; ++s)
        EXPECT_EQ(get_i16(after, users_at::player_startatt + 2 * s), 0) << s;
    Bytes rest(after.begin() + users_at::player_addatt, after.end());
    EXPECT_EQ(rest, Bytes(users_size - users_at::player_addatt, 0));
}

TEST(Embupdat, KeepsTheTailOfALongFile) {
    GameDir dir;
    Bytes before = users_fixture();
    Bytes tail(4000);
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<std::uint8_t>(i * 7 + 1);
    before.insert(before.end(), tail.begin(), tail.end());
    write_file(dir / "users.dat", before);
    expect_success(run_embupdat(dir));

    Bytes expected = after_one_pass(users_fixture());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

// A 1 GiB users.dat of a few stretches of data between holes, updated by a
// new copy and, with a second hard link, in place: the tail's stretches are
// where they were and its holes are still holes.
TEST(Embupdat, KeepsTheHolesAndDataOfASparseTail) {
    constexpr off_t size = off_t{1} << 30;
    // Nine bytes each: right after the record, a quarter in, at the end.
    const std::vector<std::pair<off_t, std::string>> stretches = {
        {users_size, "after rec"}, {size / 4 + 12345, "a quarter"}, {size - 9, "last nine"}};
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "a new copy");
        GameDir dir;
        const fs::path users = dir / "users.dat";
        write_file(users, users_fixture());
        fs::resize_file(users, size);
        {
            std::fstream out(users, std::ios::in | std::ios::out | std::ios::binary);
            for (const auto& [at, text] : stretches) out.seekp(at).write(text.data(), 9);
        }
        if (in_place) fs::create_hard_link(users, dir / "users.link");
        struct stat before {};
        ASSERT_EQ(stat(users.c_str(), &before), 0);
        if (before.st_blocks * 512 > 16 << 20) GTEST_SKIP() << "the file system keeps no holes";

        expect_success(run_embupdat(dir));

        struct stat after {};
        ASSERT_EQ(stat(users.c_str(), &after), 0);
        EXPECT_EQ(after.st_size, size);
        EXPECT_LE(after.st_blocks, before.st_blocks + 64) << "the holes were filled";
        std::ifstream in(users, std::ios::binary);
        Bytes head(users_size);
        in.read(reinterpret_cast<char*>(head.data()), users_size);
        EXPECT_EQ(head, after_one_pass(users_fixture()));
        for (const auto& [at, text] : stretches) {
            std::string kept(9, '\0');
            in.seekg(at).read(kept.data(), 9);
            EXPECT_EQ(kept, text);
        }
        std::string hole(9, 'x');
        in.seekg(size / 2).read(hole.data(), 9);
        EXPECT_EQ(hole, std::string(9, '\0'));
    }
}

// A game that keeps users.dat open for writing, here this test: the file is
// written in place, so the game's next write through its descriptor lands
// in users.dat; a file open only for reading, or not at all, is replaced
// by a new one.
TEST(Embupdat, AFileThatAnotherProcessHasOpenForWritingIsWrittenInPlace) {
    struct Case {
        const char* label;
        int open_flags;  // -1: not open
        bool in_place;
    };
    for (const Case& c : {Case{"open for writing", O_RDWR, true},
                          Case{"open for reading", O_RDONLY, false}, Case{"closed", -1, false}}) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        const fs::path users = dir / "users.dat";
        write_file(users, users_fixture());
        struct stat before {};
        ASSERT_EQ(stat(users.c_str(), &before), 0);
        const int game = c.open_flags < 0 ? -1 : open(users.c_str(), c.open_flags);

        const ProcessResult run = run_embupdat(dir);
        EXPECT_EQ(run.out, success_output);
        EXPECT_EQ(run.exit_status, 0);
        struct stat after {};
        ASSERT_EQ(stat(users.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
        Bytes expected = after_one_pass(users_fixture());
        if (c.in_place) {
            std::ifstream comm("/proc/self/comm");
            std::string name;
            std::getline(comm, name);
            EXPECT_EQ(run.err, "embupdat: users.dat: written in place, since process " +
                                   std::to_string(getpid()) + " (" + name + ") has it open\n");
            // The game's write after the update, through its descriptor.
            const Bytes gold = u32_at(users_at::player_hands, 4242).bytes;
            ASSERT_EQ(pwrite(game, gold.data(), gold.size(), users_at::player_hands),
                      static_cast<ssize_t>(gold.size()));
            put(expected, u32_at(users_at::player_hands, 4242));
        } else {
            EXPECT_EQ(run.err, "");
        }
        if (game >= 0) close(game);
        EXPECT_EQ(read_file(users), expected);
    }
}

// A new copy gets the file's extended attributes and ACL.
TEST(Embupdat, KeepsTheExtendedAttributesAndTheAclOfTheFile) {
    GameDir dir;
    const fs::path users = dir / "users.dat";
    write_file(users, users_fixture());
    const std::string note = "the game's own note";
    if (setxattr(users.c_str(), "user.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes: " << std::strerror(errno);
    // An access ACL, as the kernel stores it: owner rw, user 1234 rw, group
    // r, mask rw, others r.
    const std::vector<std::tuple<std::int16_t, std::int16_t, std::uint32_t>> entries = {
        {0x01, 6, ~0u}, {0x02, 6, 1234}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
    Bytes acl(4 + 8 * entries.size());
    put(acl, u32_at(0, 2));  // the format's version
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [tag, permissions, id] = entries[i];
        put(acl, i16_at(4 + 8 * i, tag));
        put(acl, i16_at(6 + 8 * i, permissions));
        put(acl, u32_at(8 + 8 * i, id));
    }
    ASSERT_EQ(setxattr(users.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(stat(users.c_str(), &before), 0);

    expect_success(run_embupdat(dir));

    struct stat after {};
    ASSERT_EQ(stat(users.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    const auto attribute = [&](const char* name) {
        Bytes value(256);
        const ssize_t size = getxattr(users.c_str(), name, value.data(), value.size());
        value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
        return value;
    };
    EXPECT_EQ(attribute("user.note"), Bytes(note.begin(), note.end()));
    EXPECT_EQ(attribute("system.posix_acl_access"), acl);
    EXPECT_EQ(read_file(users), after_one_pass(users_fixture()));
}

TEST(Embupdat, UpdatesUsersDatFromDosInPlace) {
    GameDir dir;
    write_file(dir / "USERS.DAT", users_fixture());
    expect_success(run_embupdat(dir));
    EXPECT_EQ(read_file(dir / "USERS.DAT"), after_one_pass(users_fixture()));
    // Beside it only the history that records the update.
    EXPECT_EQ(entry_names(dir.path()),
              (std::vector<std::string>{"USERS.DAT", "embrith-history.sqlite"}));
}

// In a directory that may be searched but not listed, USERS.DAT is still
// found by its upper-case name and updated; no users.dat appears beside it.
TEST(Embupdat, UpdatesUsersDatFromDosInADirectoryThatCannotBeListed) {
    ASSERT_TRUE(can_run_unprivileged()) << "cannot run a program that permissions stop here";
    GameDir dir;
    write_file(dir / "USERS.DAT", users_fixture());
    dir.open_to_everyone();
    make_unlistable(dir.path());
    expect_success(run_embupdat(dir, /*unprivileged=*/true));
    EXPECT_EQ(read_file(dir / "USERS.DAT"), after_one_pass(users_fixture()));
    // Beside it only the history that records the update.
    EXPECT_EQ(entry_names(dir.path()),
              (std::vector<std::string>{"USERS.DAT", "embrith-history.sqlite"}));
}

// The messages could not be written: the update is done all the same, and
// the run ends with the reason and status 1.
TEST(Embupdat, AFullStandardOutputIsAFailure) {
    GameDir dir;
    write_file(dir / "users.dat", users_fixture());
    const ProcessResult run = run_embupdat_in_shell(dir, "exec \"$0\" >/dev/full");
    EXPECT_EQ(run.err, "embupdat: write error: No space left on device\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(read_file(dir / "users.dat"), after_one_pass(users_fixture()));
}

// ------------------------------------------------------------- failures

struct FailureCase {
    const char* label;
    bool unprivileged;   // a permission case: runs without root's rights
    bool failing_flush;  // every fsync fails with EIO, as on a failing disk
    std::function<void(const GameDir&)> prepare;
    const char* err;
    std::function<void(const GameDir&)> check_disk;
};

void make_read_only(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

const std::vector<FailureCase>& failure_cases() {
    static const std::vector<FailureCase> cases = {
        {"read-only users.dat", true, false,
         [](const GameDir& dir) {
             write_file(dir / "users.dat", users_fixture());
             dir.open_to_everyone();
             make_read_only(dir / "users.dat");
         },
         "embupdat: users.dat: Permission denied\n",
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), users_fixture()); }},
        {"unreadable users.dat", true, false,
         [](const GameDir& dir) {
             write_file(dir / "users.dat", users_fixture());
             dir.open_to_everyone();
             fs::permissions(dir / "users.dat", fs::perms::none);
         },
         "embupdat: users.dat: Permission denied\n"
         "embupdat: users.dat: not written, since it could not be read\n",
         [](const GameDir& dir) { EXPECT_EQ(read_file(dir / "users.dat"), users_fixture()); }},
        {"read-only directory without users.dat", true, false,
         [](const GameDir& dir) {
             dir.open_to_everyone();
             fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
         },
         "embupdat: users.dat: Permission denied\n"
         "embupdat: users.dat: not written, since it could not be read\n",
         [](const GameDir& dir) { EXPECT_FALSE(file_exists(dir / "users.dat")); }},
        {"a directory named users.dat", false, false,
         [](const GameDir& dir) { fs::create_directory(dir / "users.dat"); },
         "embupdat: users.dat: not a regular file (a directory)\n"
         "embupdat: users.dat: not written, since it could not be read\n",
         [](const GameDir& dir) {
             EXPECT_TRUE(fs::is_directory(dir / "users.dat"));
             EXPECT_TRUE(fs::is_empty(dir / "users.dat"));
         }},
        {"a directory that cannot be listed, without users.dat", true, false,
         [](const GameDir& dir) {
             dir.open_to_everyone();
             make_unlistable(dir.path());
         },
         "embupdat: users.dat: cannot read the directory to look for it: Permission denied\n"
         "embupdat: users.dat: not written, since it could not be read\n",
         [](const GameDir& dir) {
             EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{});
         }},
        {"the disk fails to flush users.dat", false, true,
         [](const GameDir& dir) { write_file(dir / "users.dat", users_fixture()); },
         "embupdat: users.dat: cannot flush its new copy: Input/output error\n",
         [](const GameDir& dir) {
             // What failed was the new copy: the file is the old one, and no
             // copy is left beside it and the history.
             EXPECT_EQ(read_file(dir / "users.dat"), users_fixture());
             EXPECT_EQ(entry_names(dir.path()),
                       (std::vector<std::string>{"embrith-history.sqlite", "users.dat"}));
         }},
    };
    return cases;
}

TEST(Embupdat, ReportsEachFailureWithItsFileAndReasonAndExitsWithOne) {
    const bool can_run_without_rights = can_run_unprivileged();
    for (const FailureCase& c : failure_cases()) {
        SCOPED_TRACE(c.label);
        // Where permissions stop nothing, such a case must fail, not pass.
        if (c.unprivileged && !can_run_without_rights) {
            ADD_FAILURE() << "cannot run a program that permissions stop here";
            continue;
        }
        GameDir dir;
        c.prepare(dir);
        const std::string program = c.failing_flush ? "exec \"$1\" \"$0\"" : "exec \"$0\"";
        const ProcessResult run = run_embupdat_in_shell(dir, program, c.unprivileged);
        EXPECT_EQ(run.out, failure_output);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exit_status, 1);
        // Both streams in one log: the progress line ends before the first
        // error, which starts a line of its own.
        const ProcessResult logged = run_embupdat_in_shell(dir, program + " 2>&1", c.unprivileged);
        EXPECT_EQ(logged.out, failure_output + c.err);
        c.check_disk(dir);
    }
}

}  // namespace

namespace {

// A full disk at the write of users.dat (ENOSPC, injected at its first
// write; a second hard link makes it a write in place): the reason is
// reported, the old bytes are put back, and the run fails.
TEST(Embupdat, AFullDiskAtTheWriteIsReportedWithItsReason) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    const auto prepare = [](const GameDir& dir) {
        write_file(dir / "users.dat", users_fixture());
        fs::create_hard_link(dir / "users.dat", dir / "users.bak");
    };
    GameDir traced;
    prepare(traced);
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, built_program("embupdat"), {}, traced.path());
    const auto write = std::ranges::find_if(calls, [](const SystemCall& call) {
        return call.name == "pwrite64" && call.file == "users.dat";
    });
    ASSERT_NE(write, calls.end());

    GameDir dir;
    prepare(dir);
    const ProcessResult run =
        run_with_fault(built_program("embupdat"), {}, dir.path(), *write, CallFault::no_space);
    EXPECT_EQ(run.out, failure_output);
    EXPECT_EQ(run.err, "embupdat: users.dat: No space left on device\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(read_file(dir / "users.dat"), users_fixture());
}

// The save takes users.dat from the load, which came right before it, also
// where the file's times are too recent to tell a later change (here a
// modification time an hour ahead): the file is read once.
TEST(Embupdat, ReadsUsersDatOnceThoughItsTimesAreTooRecentToTell) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    GameDir dir;
    write_file(dir / "users.dat", users_fixture());
    timespec ahead[2] = {{0, UTIME_OMIT}, {0, 0}};
    clock_gettime(CLOCK_REALTIME, &ahead[1]);
    ahead[1].tv_sec += 3600;
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "users.dat").c_str(), ahead, 0), 0);
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, built_program("embupdat"), {}, dir.path());
    EXPECT_EQ(std::ranges::count_if(calls,
                                    [](const SystemCall& call) {
                                        return call.name == "read" && call.file == "users.dat";
                                    }),
              1);
    EXPECT_EQ(read_file(dir / "users.dat"), after_one_pass(users_fixture()));
}

// Only a regular file is updated. A FIFO with no writer would hold the run
// forever, and the directory's lock with it: it is refused at once, before
// the lock is waited for (here another tool holds it), as a file that could
// not be read, and left as it was.
TEST(Embupdat, AFileThatIsNotARegularOneIsRefusedBeforeTheLock) {
    const struct {
        const char* label;
        std::function<void(const fs::path&)> make;
        const char* kind;
        bool (*still_there)(const fs::path&);
    } cases[] = {
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "a FIFO",
         [](const fs::path& path) { return fs::is_fifo(path); }},
        {"a directory", [](const fs::path& path) { fs::create_directory(path); }, "a directory",
         [](const fs::path& path) { return fs::is_directory(path) && fs::is_empty(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameDir dir;
        c.make(dir / "users.dat");
        const HeldDirectoryLock lock(dir.path());
        ProcessOptions options;
        options.directory = dir.path();
        options.time_limit = std::chrono::seconds(30);
        const ProcessResult run = run_process(built_program("embupdat"), {}, options);
        EXPECT_EQ(run.out, failure_output);
        EXPECT_EQ(run.err, std::string("embupdat: users.dat: not a regular file (") + c.kind +
                               ")\nembupdat: users.dat: not written, since it could not be read\n");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_TRUE(c.still_there(dir / "users.dat"));
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
    }
}

}  // namespace
