// What the quit reads: a file that nobody changed since the load is seen
// to be so by its status alone and left unopened; every change that
// another program made meanwhile is still seen, also one of the same
// size within the same second (its status-change time, its inode), and
// a status taken too soon after a change to tell counts as a change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/file_stamp.h"
#include "data/store.h"
#include "history/change_recorder.h"
#include "session/file_session.h"
#include "tests/support/bytes.h"
#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/real_run.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

struct stat status_of(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
    return info;
}

timespec plus(timespec time, std::chrono::nanoseconds by) {
    const auto total =
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec) + by;
    return {static_cast<time_t>(std::chrono::floor<std::chrono::seconds>(total).count()),
            static_cast<long>((total - std::chrono::floor<std::chrono::seconds>(total)).count())};
}

// Waits until a load would find none of the files changed too recently to
// tell a later change by its status.
void wait_until_settled(const std::vector<fs::path>& files) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const auto settled = [&] {
        return std::ranges::none_of(
            files, [](const fs::path& file) { return stamp_of(status_of(file), time_now()).racy; });
    };
    while (!settled()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the files never settled";
        std::this_thread::yield();
    }
}

// Another program's write of bytes at offset, in place, that then puts the
// file's modification time back: a change that a clock coarser than the
// file system's, or a second's granularity, would hide.
void write_in_place_keeping_mtime(const fs::path& file, std::size_t offset, const Bytes& bytes) {
    const struct stat before = status_of(file);
    const int fd = open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The same, but as a new file renamed over the old one.
void replace_keeping_mtime(const fs::path& file, std::size_t offset, const Bytes& bytes) {
    const struct stat before = status_of(file);
    Bytes image = read_file(file);
    put(image, {offset, bytes});
    const fs::path copy = file.string() + ".new";
    write_file(copy, image);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    fs::rename(copy, file);
}

TEST(FileStamp, AStatusTakenTooSoonAfterAChangeIsRacy) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds modified_before;  // the load's time
        std::chrono::nanoseconds changed_before;
        bool whole_seconds;  // both times, as a file system of whole seconds keeps them
        bool racy;
    };
    const Case cases[] = {
        {"changed 10 ms before", 10ms, 10ms, false, true},
        {"changed a second before", 1s, 1s, false, false},
        {"modified long ago, its status changed just now", 10s, 1ms, false, true},
        {"modified after the load's time", -1s, -1s, false, true},
        {"whole seconds, a second and a half before", 1s, 1s, true, true},
        {"whole seconds, three and a half seconds before", 3s, 3s, true, false},
    };
    const timespec load{1'700'000'000, 500'000'123};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat info {};
        info.st_mtim = plus(load, -c.modified_before);
        info.st_ctim = plus(load, -c.changed_before);
        if (c.whole_seconds) info.st_mtim.tv_nsec = info.st_ctim.tv_nsec = 0;
        EXPECT_EQ(stamp_of(info, load).racy, c.racy);
    }
}

TEST(FileStamp, EveryChangeOfAnotherProgramIsSeenByTheStatus) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> meanwhile;
        bool unchanged;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"the same bytes read again", [](const fs::path& file) { read_file(file); }, true},
        {"a byte in place, the time put back",
         [](const fs::path& file) { write_in_place_keeping_mtime(file, 5, {0xAB}); }, false},
        {"the same bytes renamed over it, the time kept",
         [](const fs::path& file) { replace_keeping_mtime(file, 0, {}); }, false},
        {"cut short", [](const fs::path& file) { fs::resize_file(file, 10); }, false},
        {"deleted", [](const fs::path& file) { fs::remove(file); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir dir;
        write_file(dir / "clas.dat", patterned(clas_size, 3));
        wait_until_settled({dir / "clas.dat"});
        Records records;
        const LoadResult loaded = load_record(save_order(records).back());
        ASSERT_EQ(loaded.outcome, LoadOutcome::loaded);
        ASSERT_TRUE(loaded.stamp);
        c.meanwhile(dir / "clas.dat");
        EXPECT_EQ(unchanged_since("clas.dat", *loaded.stamp), c.unchanged);
    }
}

TEST(FileStamp, AFileJustWrittenIsReadAgainThoughItsStatusIsTheSame) {
    GameDir dir;
    write_file(dir / "clas.dat", patterned(clas_size, 3));
    Records records;
    const LoadResult loaded = load_record(save_order(records).back());
    ASSERT_TRUE(loaded.stamp);
    const struct stat now = status_of(dir / "clas.dat");
    if (!stamp_of(now, time_now()).racy) GTEST_SKIP() << "the file settled before the load";
    EXPECT_FALSE(unchanged_since("clas.dat", *loaded.stamp));
}

// The stamp of clas.dat, loaded through a symlink to clas.real.
std::optional<FileStamp> stamp_through_a_symlink(const GameDir& dir) {
    write_file(dir / "clas.real", patterned(clas_size, 3));
    fs::create_symlink("clas.real", dir / "clas.dat");
    wait_until_settled({dir / "clas.real"});
    Records records;
    return load_record(save_order(records).back()).stamp;
}

TEST(FileStamp, OurOwnSymlinkIsFollowed) {
    GameDir dir;
    const std::optional<FileStamp> stamp = stamp_through_a_symlink(dir);
    ASSERT_TRUE(stamp);
    EXPECT_TRUE(unchanged_since("clas.dat", *stamp));
}

TEST(FileStamp, ASymlinkThatTheRuleDoesNotFollowIsAChange) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a symlink to another user needs root";
    GameDir dir;
    const std::optional<FileStamp> stamp = stamp_through_a_symlink(dir);
    ASSERT_TRUE(stamp);
    // The nobody account's link to root's file.
    ASSERT_EQ(lchown((dir / "clas.dat").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(unchanged_since("clas.dat", *stamp));
}

// The seven files of a game, settled, with config.dat's fights per day set
// to 15.
void write_settled_game(const GameDir& dir) {
    real_run::write_game(dir.path());
    write_file(dir / "config.dat",
               with(read_file(dir / "config.dat"), {i16_at(config_at::ftsday, 15)}));
    std::vector<fs::path> files;
    for (const DataFile& file : data_files) files.push_back(dir / file.name);
    wait_until_settled(files);
}

// Another program's change of the same size that leaves the file's times as
// they were, made either way.
const std::vector<std::pair<const char*, decltype(&write_in_place_keeping_mtime)>>
    same_size_writes = {{"in place", write_in_place_keeping_mtime},
                        {"renamed over it", replace_keeping_mtime}};

TEST(QuitReads, AConflictOfTheSameSizeWithinTheSameSecondIsAskedAbout) {
    for (const auto& [name, write] : same_size_writes) {
        SCOPED_TRACE(name);
        GameDir dir;
        write_settled_game(dir);
        Records records;
        FileSession files(records);
        records.configuration.ftsday = 20;
        // The game sets the same value to 30, the file's size and time as they were.
        write(dir / "config.dat", config_at::ftsday, {30, 0});
        const std::vector<Conflict> conflicts = files.conflicts_now();
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].line(), "options ftsday: on disk 30, yours 20");
    }
}

TEST(QuitReads, AFileNobodyEditedThatTheGameCutShortOrDeletedIsStillSeen) {
    GameDir dir;
    write_settled_game(dir);
    const Bytes monsters = read_file(dir / "monsters.dat");
    Records records;
    FileSession files(records);
    fs::resize_file(dir / "monsters.dat", 100);
    fs::remove(dir / "weapons.dat");
    ChangeRecorder recorder("embsetup", "save");
    EXPECT_FALSE(files.save_pending(recorder));
    recorder.finish();
    // The bytes past the cut are the session's again; the deleted file is named.
    EXPECT_EQ(read_file(dir / "monsters.dat"), monsters);
    const std::vector<std::string> lines = files.report();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line.starts_with("monsters.dat: saved (") && line.ends_with(cut_short_note(100));
    })) << testing::PrintToString(lines);
    EXPECT_NE(std::ranges::find(lines, "weapons.dat: not saved: No such file or directory"),
              lines.end())
        << testing::PrintToString(lines);
}

TEST(QuitReads, TheSaveMergesAChangeOfTheSameSizeWithinTheSameSecond) {
    for (const auto& [name, write] : same_size_writes) {
        SCOPED_TRACE(name);
        GameDir dir;
        write_settled_game(dir);
        Records records;
        FileSession files(records);
        records.configuration.ftsday = 20;
        // The game sets the maximum number of potions, the file's size and time as they were.
        write(dir / "config.dat", config_at::maxpotions, {0x39, 0x05});
        ChangeRecorder recorder("embsetup", "save");
        EXPECT_TRUE(files.save_pending(recorder));
        recorder.finish();
        const Bytes config = read_file(dir / "config.dat");
        EXPECT_EQ(get_i16(config, config_at::ftsday), 20);
        EXPECT_EQ(get_i16(config, config_at::maxpotions), 1337);
    }
}

// The calls of a quit that changed config.dat alone, from its lock on: only
// config.dat is opened, and not read, since its status is the load's; each
// other data file is looked at once.
TEST(QuitReads, OnlyTheEditedFileIsOpened) {
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    GameDir dir;
    write_settled_game(dir);
    const std::vector<SystemCall> calls = calls_from(exclusive_lock_call, test_tool("session_tool"),
                                                     {"G420\rRQ"}, dir.path(), FileStatus::trusted);
    const std::vector<std::string> looks = {"newfstatat", "stat", "lstat", "statx"};
    for (const DataFile& file : data_files) {
        SCOPED_TRACE(file.name);
        std::vector<std::string> names;
        for (const SystemCall& call : calls)
            if (fs::path(call.file).filename() == file.name) names.push_back(call.name);
        if (std::string(file.name) == "config.dat") {
            EXPECT_EQ(std::ranges::count(names, "openat"), 1) << testing::PrintToString(names);
            // Its status shows that it holds what the load read.
            EXPECT_EQ(std::ranges::count(names, "read"), 0) << testing::PrintToString(names);
        } else {
            EXPECT_EQ(names.size(), 1u) << testing::PrintToString(names);
            EXPECT_TRUE(std::ranges::all_of(names, [&](const std::string& name) {
                return std::ranges::find(looks, name) != looks.end();
            })) << testing::PrintToString(names);
        }
    }
    EXPECT_EQ(get_i16(read_file(dir / "config.dat"), config_at::ftsday), 20);
}

}  // namespace
