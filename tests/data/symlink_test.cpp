// Symlinks in the game directory: followed only when the link is the
// caller's own or its owner owns the file it leads to, by the store and by
// every program that writes or prints a game file; refused otherwise with
// nothing changed, neither the file the link leads to nor the link.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/records.h"
#include "data/store.h"
#include "history/history.h"
#include "tests/support/disk_state.h"
#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"
#include "tests/support/real_run.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t other_uid = 65534;

std::string name_of(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? entry->pw_name : "uid " + std::to_string(uid);
}

std::string with_number(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? std::string(entry->pw_name) + " (uid " + std::to_string(uid) + ")"
                 : "uid " + std::to_string(uid);
}

void make_link(const fs::path& link, const fs::path& target, uid_t owner) {
    fs::create_symlink(target, link);
    if (owner != geteuid()) {
        ASSERT_EQ(lchown(link.c_str(), owner, owner), 0) << link;
    }
}

uid_t link_owner(const fs::path& link) {
    struct stat info {};
    lstat(link.c_str(), &info);
    return info.st_uid;
}

GameFile users_file(Records& records) {
    for (const GameFile& file : load_order(records))
        if (std::string(file.name) == "users.dat") return file;
    throw std::logic_error("no users.dat");
}

// A game directory whose users.dat is a link to elsewhere/users.dat, a
// file outside it; the other six files are in it.
struct LinkedGame {
    GameDir dir;
    fs::path target = dir / "elsewhere" / "users.dat";
    Bytes target_bytes = patterned(users_size, 41);

    LinkedGame() {
        real_run::write_game(dir.path());
        fs::remove(dir / "users.dat");
        fs::create_directory(dir / "elsewhere");
        write_file(target, target_bytes);
    }
    // The link, its owner and the target file are as they were made.
    void expect_untouched(uid_t owner) const {
        EXPECT_EQ(fs::read_symlink(dir / "users.dat"), fs::path("elsewhere/users.dat"));
        EXPECT_EQ(link_owner(dir / "users.dat"), owner);
        EXPECT_EQ(read_file(target), target_bytes);
    }
};

#define SKIP_UNLESS_ROOT()                                                                      \
    do {                                                                                        \
        if (geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns"; \
    } while (false)

// ------------------------------------------------------------ the store

struct StoreCase {
    const char* label;
    uid_t link_owner;  // of users.dat
    uid_t target_owner;
    bool chained;  // users.dat leads through a second link, owned by link_owner
    bool followed;
};

// A load, then a save of a changed record when the load was allowed.
TEST(SymlinkStore, FollowsOnlyTheCallersLinksOrTheTargetOwners) {
    const uid_t me = geteuid();
    const StoreCase cases[] = {
        {"the caller's own link", me, me, false, true},
        {"another user's link to a file of the caller's", other_uid, me, false, false},
        {"another user's link to that user's own file", other_uid, other_uid, false, true},
        {"the caller's link to another user's link to a file of the caller's", other_uid, me, true,
         false},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.label);
        if ((c.link_owner != me || c.target_owner != me) && me != 0) {
            std::printf("skipped \"%s\": only root can make a link that another user owns\n",
                        c.label);
            continue;
        }
        LinkedGame game;
        if (c.target_owner != me) {
            ASSERT_EQ(chown(game.target.c_str(), c.target_owner, 0), 0);
        }
        if (c.chained) {
            // The first link is the caller's: the second one is refused.
            make_link(game.dir / "middle.dat", "elsewhere/users.dat", c.link_owner);
            make_link(game.dir / "users.dat", "middle.dat", me);
        } else {
            make_link(game.dir / "users.dat", "elsewhere/users.dat", c.link_owner);
        }
        auto records = std::make_unique<Records>();
        const GameFile file = users_file(*records);
        const LoadResult loaded = load_record(file);
        if (!c.followed) {
            ASSERT_EQ(loaded.outcome, LoadOutcome::failed);
            const std::string first =
                c.chained ? "a symlink to another, middle.dat, owned by " : "a symlink owned by ";
            EXPECT_EQ(loaded.error->message(),
                      "users.dat: " + first + with_number(c.link_owner) + ", to a file of " +
                          with_number(c.target_owner) + "; not followed, since the link is not " +
                          name_of(c.target_owner) + "'s: replace the link" +
                          (c.chained ? "s" : "") + " by the file, or run as " +
                          name_of(c.link_owner));
            EXPECT_EQ(read_record(file).outcome, LoadOutcome::failed);
            // A save by the name the load reported is refused as well.
            std::fill(file.record.begin(), file.record.end(), std::byte{7});
            EXPECT_EQ(save_record(file, "users.dat").outcome, SaveOutcome::failed);
            EXPECT_FALSE(read_file_bytes("users.dat").bytes);
            EXPECT_EQ(read_file(game.target), game.target_bytes);
            EXPECT_EQ(fs::read_symlink(game.dir / "users.dat"),
                      c.chained ? fs::path("middle.dat") : fs::path("elsewhere/users.dat"));
            continue;
        }
        ASSERT_EQ(loaded.outcome, LoadOutcome::loaded) << loaded.error->message();
        std::fill(file.record.begin(), file.record.end(), std::byte{7});
        ASSERT_EQ(save_record(file, loaded.name).outcome, SaveOutcome::saved);
        EXPECT_EQ(read_file(game.target), Bytes(users_size, 7));
        EXPECT_TRUE(fs::is_symlink(game.dir / "users.dat"));
        struct stat info {};
        stat(game.target.c_str(), &info);
        EXPECT_EQ(info.st_uid, c.target_owner);
    }
}

// Another user's link to nothing creates nothing and says why; the load
// fails as for any file that can be neither read nor created.
TEST(SymlinkStore, AnotherUsersLinkToNoFileIsRefused) {
    SKIP_UNLESS_ROOT();
    GameDir dir;
    make_link(dir / "users.dat", "elsewhere.dat", other_uid);
    auto records = std::make_unique<Records>();
    const LoadResult loaded = load_record(users_file(*records));
    ASSERT_EQ(loaded.outcome, LoadOutcome::failed);
    EXPECT_EQ(loaded.error->message(), "users.dat: a symlink owned by " + with_number(other_uid) +
                                           ", to no file; not followed, since the link is not " +
                                           name_of(0) + "'s: remove it, or run as " +
                                           name_of(other_uid));
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"users.dat"});
}

// The history database behind another user's link is neither opened nor
// made: the link could lead root to overwrite any file as a database.
TEST(SymlinkStore, TheHistoryDatabaseFollowsTheSameRule) {
    SKIP_UNLESS_ROOT();
    unsetenv("EMBRITH_HISTORY");
    LinkedGame game;
    fs::remove(game.dir / "users.dat");
    make_link(game.dir / "embrith-history.sqlite", "elsewhere/users.dat", other_uid);
    try {
        History::open();
        ADD_FAILURE() << "opened";
    } catch (const HistoryError& error) {
        EXPECT_EQ(
            std::string(error.what()).find("history embrith-history.sqlite: a symlink owned by"),
            0u)
            << error.what();
    }
    EXPECT_THROW(History::open_existing(), HistoryError);
    EXPECT_EQ(read_file(game.target), game.target_bytes);
    EXPECT_EQ(entry_names(game.dir.path()).size(), 8u);  // six files, elsewhere and the link
}

// ---------------------------------------------------------- the programs

struct ProgramCase {
    const char* label;
    fs::path program;
    std::vector<std::string> args;
    std::string input;
};

// Each program refuses another user's link to a file of root's, says why
// and changes nothing; root's own link to the same file is followed.
TEST(SymlinkPrograms, AnotherUsersLinkIsRefusedAndTheCallersFollowed) {
    SKIP_UNLESS_ROOT();
    const ProgramCase cases[] = {
        {"embupdat", built_program("embupdat"), {}, ""},
        {"an embsetup session's save", test_tool("session_tool"), {"PQ555\r-Q"}, ""},
        {"embsetup --import",
         built_program("embsetup"),
         {"--import", "players"},
         "slot\tplayer_hands\n0\t555\n"},
        {"embsetup --list", built_program("embsetup"), {"--list", "players"}, ""},
    };
    const std::string refusal = "users.dat: a symlink owned by " + with_number(other_uid);
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.label);
        LinkedGame game;
        // What the update changes: pending strength of slot 0.
        put(game.target_bytes, i16_at(users_at::player_addatt, 3));
        write_file(game.target, game.target_bytes);
        make_link(game.dir / "users.dat", "elsewhere/users.dat", other_uid);
        const DiskState before = snapshot(game.dir.path());
        ProcessOptions options;
        options.directory = game.dir.path();
        options.input = c.input;
        const ProcessResult refused = run_process(c.program, c.args, options);
        EXPECT_NE(refused.exit_status, 0);
        EXPECT_NE(refused.err.find(refusal), std::string::npos) << refused.err;
        // Nothing of the file is printed.
        EXPECT_EQ(refused.out.find("player"), std::string::npos) << refused.out;
        game.expect_untouched(other_uid);
        EXPECT_EQ(differences(before, snapshot(game.dir.path())), "");

        fs::remove(game.dir / "users.dat");
        make_link(game.dir / "users.dat", "elsewhere/users.dat", 0);
        const ProcessResult followed = run_process(c.program, c.args, options);
        EXPECT_EQ(followed.exit_status, 0) << followed.err;
        EXPECT_EQ(followed.err.find("symlink"), std::string::npos) << followed.err;
        EXPECT_TRUE(fs::is_symlink(game.dir / "users.dat"));
        if (c.args.empty() || c.args[0] != "--list")
            EXPECT_NE(read_file(game.target), game.target_bytes);
        else
            EXPECT_NE(followed.out.find("player_hands"), std::string::npos);
    }
}

}  // namespace
