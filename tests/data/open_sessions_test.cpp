// The lines of /proc/locks as our tools read them, and the mark of an open
// session on the game directory as the system lists it.
#include "data/open_sessions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/directory_lock.h"
#include "data/proc_locks.h"
#include "tests/support/game_dir.h"

namespace {

TEST(ProcLocksLine, FieldsOfHeldLocksAndNothingOfWaitersOrOtherLines) {
    const struct {
        std::string line;
        std::optional<HeldLock> lock;
    } cases[] = {
        {"1: FLOCK  ADVISORY  WRITE 4242 fd:01:5678 0 EOF",
         HeldLock{"FLOCK", 4242, 0xfd, 1, 5678, 0}},
        {"3: OFDLCK ADVISORY  READ -1 fe:00:11026434 29780 29780",
         HeldLock{"OFDLCK", -1, 0xfe, 0, 11026434, 29780}},
        {"12: POSIX  ADVISORY  WRITE 77 00:2b:9 1073741824 1073742335",
         HeldLock{"POSIX", 77, 0, 0x2b, 9, 1073741824}},
        {"1: -> FLOCK  ADVISORY  WRITE 4243 fd:01:5678 0 EOF", std::nullopt},
        {"1: FLOCK  ADVISORY  WRITE 4242 fd:01 0 EOF", std::nullopt},
        {"1: FLOCK  ADVISORY  WRITE 4242 fd:01:56x8 0 EOF", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<HeldLock> lock = parse_held_lock(c.line);
        ASSERT_EQ(lock.has_value(), c.lock.has_value());
        if (!lock) continue;
        EXPECT_EQ(lock->kind, c.lock->kind);
        EXPECT_EQ(lock->pid, c.lock->pid);
        EXPECT_EQ(lock->major, c.lock->major);
        EXPECT_EQ(lock->minor, c.lock->minor);
        EXPECT_EQ(lock->inode, c.lock->inode);
        EXPECT_EQ(lock->start, c.lock->start);
    }
}

// The starts of the open file description locks on the current directory,
// each once: /proc/locks, read while other processes take and drop locks,
// may show a lock twice.
std::vector<long long> marks_on_directory() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::set<long long> starts;
    for (const HeldLock& lock : locks_held_on(fd, "OFDLCK")) starts.insert(lock.start);
    close(fd);
    return {starts.begin(), starts.end()};
}

// The mark is on this process's own byte, outlives the save lock's
// descriptor of the same directory, and goes with the object.
TEST(OpenSessionMark, HeldAtTheOwnPidUntilItEnds) {
    if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "the system shows no /proc/locks here";
    GameDir dir;
    {
        const OpenSessionMark mark;
        EXPECT_EQ(marks_on_directory(), std::vector<long long>{getpid()});
        { const DirectoryLock save_lock(LockMode::exclusive); }
        EXPECT_EQ(marks_on_directory(), std::vector<long long>{getpid()});
    }
    EXPECT_TRUE(marks_on_directory().empty());
}

// Another process named embsetup that marks the directory is named while
// it lives; alone, a session finds none, its own mark not among them.
TEST(OpenSessionMark, OtherSessionsAreTheLiveMarksOfOthers) {
    if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "the system shows no /proc/locks here";
    GameDir dir;
    const OpenSessionMark mark;
    EXPECT_TRUE(mark.other_sessions().empty());

    int marked[2], done[2];
    ASSERT_EQ(pipe(marked), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        prctl(PR_SET_NAME, "embsetup");
        const OpenSessionMark child_mark;
        char byte = 1;
        if (write(marked[1], &byte, 1) != 1) _exit(1);
        // Until the test closes its end.
        close(done[1]);
        while (read(done[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(marked[1]);
    close(done[0]);
    char byte = 0;
    ASSERT_EQ(read(marked[0], &byte, 1), 1);
    const std::vector<OpenSession> others = mark.other_sessions();
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].pid, child);
    EXPECT_FALSE(others[0].user.empty());
    EXPECT_EQ(others[0].since.size(), 5u) << others[0].since;

    close(done[1]);
    close(marked[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(mark.other_sessions().empty());
}

}  // namespace
