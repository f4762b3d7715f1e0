/*
 * Starts a program as the leader of a new session on its own pseudo-terminal and drives it from
 * the master side. read_output takes in what the program writes, stamps the time and feeds both
 * the raw log and the emulated screen. wait_for_key_read alternates between that and the process's
 * state in /proc until the expected texts show and the process sleeps for input. wait_for_exit
 * drains the terminal while it polls for the end, then sets pid_ to -1 so that the destructor has
 * nothing left to kill. Failures after the start throw SessionError with a dump of the screen.
 */
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a screen may take to appear before the benchmark gives up.
constexpr auto deadline_after = 10s;
// Output that the program wrote just before it began to wait can still be
// on its way through the pseudo-terminal; this long a silence ends it.
constexpr auto settle_time = 20ms;

// LINES and COLUMNS are dropped because curses programs may believe them over the terminal's real
// size, and the old TERM so that the list does not hold two.
std::vector<std::string> environment_with_term() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text(*variable);
        if (text.starts_with("TERM=") || text.starts_with("LINES=") || text.starts_with("COLUMNS="))
            continue;
        variables.emplace_back(text);
    }
    variables.emplace_back("TERM=xterm-256color");
    return variables;
}

// The pointers lead into the strings of texts, which must outlive the result unchanged; execve
// needs the null at the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Files in /proc report a size of 0, so the stream is read to its end. A process that is gone
// gives an empty string.
std::string read_proc(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The system calls in which a program sleeps while it waits for a key.
bool is_input_wait(long number) {
    // The calls under #ifdef are missing on newer architectures such as arm64, which have just the
    // p-variants.
    switch (number) {
        case SYS_read:
        case SYS_ppoll:
        case SYS_pselect6:
        case SYS_epoll_pwait:
#ifdef SYS_poll
        case SYS_poll:
#endif
#ifdef SYS_select
        case SYS_select:
#endif
#ifdef SYS_epoll_wait
        case SYS_epoll_wait:
#endif
            return true;
        default:
            return false;
    }
}

}  // namespace

PtySession::PtySession(const fs::path& program, const fs::path& directory, TerminalSize size)
    : PtySession(std::vector<std::string>{program.string()}, directory, size) {}

PtySession::PtySession(const std::vector<std::string>& argv_texts, const fs::path& directory,
                       TerminalSize size, bool watch_child)
    : name_(fs::path(argv_texts.at(0)).filename().string()),
      watch_child_(watch_child),
      screen_(size.columns, size.rows) {
    // O_NOCTTY keeps the benchmark from gaining this as its controlling terminal, and O_CLOEXEC
    // keeps the master out of the program.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw SessionError("cannot open a pseudo-terminal");
    // Opened here, before the fork, so that the terminal never lacks its
    // other end while the program starts.
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) throw SessionError("cannot open the pseudo-terminal's slave");
    // winsize takes rows before columns. It is set before the fork, so the program's first query
    // already sees the right size.
    const winsize window{static_cast<unsigned short>(size.rows),
                         static_cast<unsigned short>(size.columns), 0, 0};
    ioctl(slave, TIOCSWINSZ, &window);

    // Built before the fork, so that the child has nothing to allocate before execve.
    std::vector<std::string> arguments = argv_texts;
    std::vector<std::string> variables = environment_with_term();
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(variables);

    // Taken before the fork, so a start-up time counts the fork and the exec too.
    started_ = last_output_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) throw SessionError("fork failed");
    if (pid_ == 0) {
        // TIOCSCTTY works only for a session leader without a terminal, so setsid has to come
        // first.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        // Copies made by dup2 lack close-on-exec: 0, 1 and 2 survive the exec while slave itself
        // closes.
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        // _exit skips the exit handlers and stdio buffers that the fork copied from the benchmark.
        if (chdir(directory.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // With the parent's copy closed, a read of the master fails once the program's side is gone,
    // instead of waiting forever.
    close(slave);
    // With watch_child, watched_ stays -1 until waits_for_input finds the child.
    if (!watch_child_) watched_ = pid_;
}

PtySession::~PtySession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtySession::send(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        fail("cannot send keys");
}

bool PtySession::read_output(std::chrono::milliseconds timeout) {
    pollfd ready{master_, POLLIN, 0};
    const int count = poll(&ready, 1, static_cast<int>(timeout.count()));
    if (count < 0 && errno == EINTR) return false;
    if (count <= 0) return false;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    // Linux reports a terminal whose other end is closed as a read error, EIO, so a negative count
    // means the end as well.
    if (got <= 0) fail("the program ended");
    last_output_ = Clock::now();
    output_.append(buffer, static_cast<std::size_t>(got));
    screen_.feed({buffer, static_cast<std::size_t>(got)});
    return true;
}

// True while the program sleeps in a read or poll: it has drawn everything
// it means to draw and waits for a key.
bool PtySession::waits_for_input() {
    if (watched_ < 0) {
        // The first child of the program, once it has started one.
        const std::string id = std::to_string(pid_);
        const std::string children = read_proc(pid_, ("task/" + id + "/children").c_str());
        if (children.empty()) return false;
        // strtol stops at the first blank: "4312 4313 " gives 4312.
        watched_ = static_cast<pid_t>(std::strtol(children.c_str(), nullptr, 10));
    }
    const std::string stat = read_proc(watched_, "stat");
    // The command name stands in parentheses and may hold some itself, so the last one counts: in
    // "812 (a) b) S 1" the state is the S two places after it.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
    const char state = stat[name_end + 2];
    if (state == 'Z') fail("the program ended");
    if (state != 'S') return false;
    const std::string call = read_proc(watched_, "syscall");
    char* end = nullptr;
    // The file starts with the call's number while the process is blocked; a text such as
    // "running" parses as nothing and leaves end at the start.
    const long number = std::strtol(call.c_str(), &end, 10);
    if (end != call.c_str()) return is_input_wait(number);
    // A kernel without /proc/<pid>/syscall: the sleeping function tells.
    const std::string wchan = read_proc(watched_, "wchan");
    return wchan.find("read") != std::string::npos || wchan.find("poll") != std::string::npos ||
           wchan.find("select") != std::string::npos ||
           wchan.find("wait_woken") != std::string::npos;
}

std::size_t PtySession::wait_for_key_read(const std::vector<std::string_view>& expected) {
    const std::size_t before = output_.size();
    const auto deadline = Clock::now() + deadline_after;
    auto all_shown = [&] {
        for (const std::string_view text : expected)
            if (!screen_.shows(text)) return false;
        return true;
    };
    for (;;) {
        if (Clock::now() > deadline) {
            std::string wanted;
            for (const std::string_view text : expected) wanted += " \"" + std::string(text) + "\"";
            fail("no screen with" + wanted + " that waits for a key");
        }
        if (read_output(1ms)) continue;
        if (!all_shown() || !waits_for_input()) continue;
        // Output that arrives during the settle time may have changed the screen, so the whole
        // check starts over.
        if (read_output(settle_time)) continue;
        // Asked a second time because the program may have woken during the silence.
        if (waits_for_input()) break;
    }
    return output_.size() - before;
}

int PtySession::wait_for_exit() {
    const auto deadline = Clock::now() + deadline_after;
    int status = 0;
    for (;;) {
        pollfd ready{master_, POLLIN, 0};
        // Draining matters: a program blocked on a full terminal could not end. These bytes go
        // neither to output_ nor to the screen. The 5 ms also pace the loop.
        if (poll(&ready, 1, 5) > 0) {
            char buffer[65536];
            if (read(master_, buffer, sizeof buffer) > 0) continue;
        }
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended_ = Clock::now();
            break;
        }
        if (Clock::now() > deadline) fail("the program does not end");
    }
    pid_ = -1;
    // A death by signal is reported as shells do: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void PtySession::fail(const std::string& what) const {
    throw SessionError(name_ + ": " + what + "; the screen shows:\n" + screen_.dump());
}
