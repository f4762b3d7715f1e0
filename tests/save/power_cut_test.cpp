// A power cut during embupdat's save, emulated on a file system image on a
// loop device: while embupdat is held at one call of its save, the image is
// copied as the disk holds it then (what the page cache has not yet written
// is lost, as in a power cut), the copy's journal is replayed, and the
// users.dat it holds must be the old one or the updated one. Needs root and
// loop devices; skips, saying why, where they are not to be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/call_faults.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

bool run_quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// users.dat with strength amounts to fold into slots 0 and 249.
Bytes users_with_amounts() {
    Bytes users = patterned(users_size, 5);
    put(users, i16_at(users_at::player_startatt, 3));          // slot 0
    put(users, i16_at(users_at::player_addatt + 2 * 249, 2));  // slot 249
    return users;
}

// An ext4 image mounted on a loop device, without the heuristic that
// flushes a file replaced by rename: a save must flush it itself.
class MountedImage {
  public:
    MountedImage(const fs::path& image, const fs::path& mount_point) : mount_point_(mount_point) {
        fs::create_directory(mount_point);
        mounted_ = run_quietly("truncate -s 16M " + quoted(image)) &&
                   run_quietly("mkfs.ext4 -q -F " + quoted(image)) &&
                   run_quietly("mount -o loop,noauto_da_alloc " + quoted(image) + " " +
                               quoted(mount_point));
    }
    ~MountedImage() {
        if (mounted_) run_quietly("umount " + quoted(mount_point_));
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path mount_point_;
    bool mounted_ = false;
};

// What users.dat holds on a copy of the image once its journal is replayed.
Bytes users_dat_on(const fs::path& image, const fs::path& out) {
    run_quietly("e2fsck -fy " + quoted(image));
    if (!run_quietly("debugfs -R 'dump /users.dat " + out.string() + "' " + quoted(image)))
        return {};
    return file_exists(out) ? read_file(out) : Bytes{};
}

// The calls of the save are cut in parts that run at once, each on a file
// system image of its own: part p takes every parts-th call from the p-th.
constexpr int parts = 4;

class PowerCut : public ::testing::TestWithParam<int> {};

TEST_P(PowerCut, UsersDatIsOldOrNewOnTheDiskAtEveryCallOfTheSave) {
    const int part = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system image";
    for (const char* tool : {"/usr/sbin/mkfs.ext4", "/usr/sbin/e2fsck", "/usr/sbin/debugfs"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(fs::exists(strace_program)) << "strace is not installed";
    GameDir dir;
    MountedImage image(dir / "disk.img", dir / "game");
    if (!image.mounted()) GTEST_SKIP() << "no loop device to mount a file system image on here";
    const fs::path game = dir / "game";
    const fs::path embupdat = built_program("embupdat");

    const Bytes old = users_with_amounts();
    GameDir traced;
    write_file(traced / "users.dat", old);
    const std::vector<SystemCall> calls =
        calls_from(exclusive_lock_call, embupdat, {}, traced.path());
    const Bytes updated = read_file(traced / "users.dat");
    ASSERT_NE(updated, old);

    std::vector<SystemCall> save_calls;
    // The history's own calls leave users.dat alone, and the database is
    // SQLite's to keep whole.
    std::ranges::copy_if(calls, std::back_inserter(save_calls),
                         [](const SystemCall& call) { return !is_history_call(call); });
    for (std::size_t i = static_cast<std::size_t>(part); i < save_calls.size(); i += parts) {
        const SystemCall& call = save_calls[i];
        SCOPED_TRACE(call.name + " #" + std::to_string(call.ordinal));
        // Each run as the traced one: on users.dat alone, without a history.
        for (const char* name :
             {"users.dat", "embrith-history.sqlite", "embrith-history.sqlite-journal"})
            fs::remove(game / name);
        write_file(game / "users.dat", old);
        ASSERT_TRUE(run_quietly("sync -f " + quoted(game)));
        const fs::path trace = dir / "call.strace";
        fs::remove(trace);
        auto run = std::async(std::launch::async, [&] {
            return run_process(
                strace_program,
                {"-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", trace.string(), "-e",
                 "trace=" + call.name, "-e",
                 "inject=" + call.name + ":delay_enter=400000:when=" + std::to_string(call.ordinal),
                 "--", embupdat.string()},
                traced_run_options(game));
        });
        ASSERT_TRUE(wait_for_call(trace, call.ordinal, run)) << "the run never reached the call";
        // The power goes while the call is held back: the disk as it is then.
        fs::copy_file(dir / "disk.img", dir / "cut.img", fs::copy_options::overwrite_existing);
        const ProcessResult result = run.get();
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(read_file(game / "users.dat"), updated);

        fs::remove(dir / "users.out");
        const Bytes on_disk = users_dat_on(dir / "cut.img", dir / "users.out");
        EXPECT_TRUE(on_disk == old || on_disk == updated)
            << "users.dat after the power cut: " << on_disk.size() << " bytes, neither old nor new";
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PowerCut, ::testing::Range(0, parts));

}  // namespace
