// Real embsetup sessions in terminals of their own on one game directory:
// each one's start-up notice names the others that have it open, and a
// session that died is named no more.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/real_run.h"

using namespace real_run;

namespace {

// The login name of the user the test runs as, or the number of one
// without a name.
std::string own_login_name() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return entry.pw_name;
    return std::to_string(getuid());
}

// Local clock times HH:MM of each second from first to last.
std::set<std::string> clock_times(std::time_t first, std::time_t last) {
    std::set<std::string> times;
    for (std::time_t t = first; t <= last; ++t) {
        std::tm local{};
        char text[16];
        localtime_r(&t, &local);
        std::strftime(text, sizeof text, "%H:%M", &local);
        times.insert(text);
    }
    return times;
}

struct NamedSession {
    std::string pid, user, since;
};

// The notice at start-up, which names one other session and goes on at a
// key: its rows down to the blank one joined at their breaks, then that
// blank and the prompt, the rest of the screen empty.
NamedSession the_one_session_named(const TmuxSession& pane) {
    EXPECT_TRUE(pane.wait_for_text("Press any key to go on.")) << pane.dump();
    const std::vector<std::string> rows = pane.rows();
    std::size_t blank = 0;
    std::string joined;
    for (; blank < rows.size() && !rows[blank].empty(); ++blank)
        joined += (blank ? " " : "") + rows[blank];
    EXPECT_LT(blank + 1, rows.size()) << pane.dump();
    if (blank + 1 >= rows.size()) return {};
    EXPECT_EQ(rows[blank + 1], "Press any key to go on.") << pane.dump();
    for (std::size_t rest = blank + 2; rest < rows.size(); ++rest)
        EXPECT_EQ(rows[rest], "") << pane.dump();

    static const std::regex sentence(
        "another embsetup, pid ([0-9]+), user ([^ ]+), open since ([0-9][0-9]:[0-9][0-9]): the "
        "later save merges field by field and asks about fields you both changed");
    std::smatch parts;
    EXPECT_TRUE(std::regex_match(joined, parts, sentence)) << pane.dump();
    if (parts.empty()) return {};
    return {parts[1], parts[2], parts[3]};
}

TEST(OtherSessions, TheNoticeNamesTheLiveOnesAndNotOneKilled) {
    if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "the system shows no /proc/locks here";
    GameDir dir;
    write_game(dir.path());

    // Start times are counted in whole seconds from the boot's, so a
    // second either side.
    const std::time_t before_first = std::time(nullptr) - 2;
    TmuxSession first({built_program("embsetup").string()}, {dir.path()});
    ASSERT_TRUE(first.wait_for_row(1, menu_title)) << first.dump() << first.error_output();
    const std::set<std::string> first_start = clock_times(before_first, std::time(nullptr) + 2);

    TmuxSession second({built_program("embsetup").string()}, {dir.path()});
    const NamedSession named = the_one_session_named(second);
    EXPECT_EQ(named.pid, std::to_string(first.program_pid()));
    EXPECT_EQ(named.user, own_login_name());
    EXPECT_TRUE(first_start.count(named.since)) << named.since;
    second.send_text(" ");
    ASSERT_TRUE(second.wait_for_row(1, menu_title)) << second.dump();

    first.signal_program(SIGKILL);
    ASSERT_TRUE(first.wait_for_exit()) << first.dump();
    TmuxSession third({built_program("embsetup").string()}, {dir.path()});
    EXPECT_EQ(the_one_session_named(third).pid, std::to_string(second.program_pid()));
}

}  // namespace
