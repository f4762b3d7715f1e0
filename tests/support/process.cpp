/*
 * Starts a program with its three standard streams on pipes, passes it input, gathers its output
 * and turns its end into one status number. run_process forks and executes, exchange moves the
 * bytes until both output pipes close, and only then is the child waited for. For a run without
 * root's rights, the command is put behind setpriv and the program is replaced by a copy that
 * other users can reach. The copies live in one folder shared by the whole test program.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "tests/support/game_dir.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

fs::path built_program(const std::string& name) {
    return fs::path(EMBRITH_BUILD_DIR) / name;
}

fs::path test_tool(const std::string& name) {
    return fs::path(EMBRITH_TEST_TOOLS_DIR) / name;
}

namespace {

// Feeds input to fd_in and drains fd_out and fd_err until both close; kills
// the child once the time limit is over, if there is one.
void exchange(pid_t child, std::chrono::milliseconds time_limit, int fd_in, int fd_out, int fd_err,
              const std::string& input, std::string& out, std::string& err) {
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    bool killed = false;
    std::size_t sent = 0;
    // With nothing to send, the pipe is closed at once, so the child reads end of file instead of
    // waiting.
    if (input.empty()) {
        close(fd_in);
        fd_in = -1;
    }
    // The loop ends when both outputs are closed, not when the child exits. A closed descriptor is
    // set to -1, which poll skips.
    while (fd_out >= 0 || fd_err >= 0) {
        pollfd fds[3] = {{fd_out, POLLIN, 0}, {fd_err, POLLIN, 0}, {fd_in, POLLOUT, 0}};
        int wait = -1;
        if (time_limit.count() > 0 && !killed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // A negative timeout would make poll wait without end, so a deadline already past
            // becomes 0. After the kill, wait stays -1 and the loop just drains what is left.
            wait = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        const int ready = poll(fds, 3, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        // Zero comes back only from a wait with a timeout, so the time limit is over.
        if (ready == 0) {
            kill(child, SIGKILL);
            killed = true;
            continue;
        }
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read as well: the pipe may still hold output, and the read that returns
            // 0 is what closes it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                (i == 0 ? fd_out : fd_err) = -1;
            }
        }
        if (fd_in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = write(fd_in, input.data() + sent, input.size() - sent);
            if (put > 0) sent += static_cast<std::size_t>(put);
            // A failed write, such as EPIPE from a child that closed its input, drops the rest of
            // the input and is no error of the run.
            if (put <= 0 || sent == input.size()) {
                close(fd_in);
                fd_in = -1;
            }
        }
    }
    // The child may close both outputs before it has taken all its input.
    if (fd_in >= 0) close(fd_in);
}

}  // namespace

ProcessResult run_process(const fs::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
    std::vector<std::string> argv;
    // setpriv's words come first, so setpriv is what gets executed and the program is one of its
    // arguments.
    if (options.unprivileged) argv = unprivileged_command();
    argv.push_back(options.unprivileged ? reachable_by_everyone(program).string()
                                        : program.string());
    argv.insert(argv.end(), args.begin(), args.end());

    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe ends themselves out of the new program, which gets only the copies
    // that dup2 makes. Otherwise it would hold the write end of its own input and never see end of
    // file.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    // Writing to a child that has closed its input must return an error, not kill the test
    // program.
    signal(SIGPIPE, SIG_IGN);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The directory changes before execv, so a relative program path is looked up from there.
        // Status 126 means that the directory could not be entered, 127 that the program could not
        // be started.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : options.environment)
            setenv(name.c_str(), value.c_str(), 1);
        // setsid fails for the leader of a process group, which a freshly forked child is not.
        if (options.without_terminal) setsid();
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    // The parent must give up the child's ends: while it held a write end itself, exchange would
    // never see the outputs close.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ProcessResult result{-1, {}, {}};
    exchange(pid, options.time_limit, in[1], out[0], err[0], options.input, result.out, result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed at the time limit gives 128 + 9 = 137.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> unprivileged_command() {
    if (geteuid() != 0) return {};
    // The last word ends setpriv's own options, so the program's arguments are not taken for them.
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

namespace {

// A folder of mode 0755 for the copies, removed when the test program ends.
struct CopiesFolder {
    ScratchDirectory scratch{"embrith-programs"};
    CopiesFolder() { fs::permissions(scratch.path(), static_cast<fs::perms>(0755)); }
};

}  // namespace

fs::path reachable_by_everyone(const fs::path& program) {
    if (geteuid() != 0) return program;
    // Made at the first call that needs it, and kept with the map for later calls.
    static const CopiesFolder folder;
    static std::map<fs::path, fs::path> copies;
    // The map's size before the insertion numbers the subfolder: the first program goes into 0,
    // the second into 1. Programs with the same file name thus stay apart, and a repeated call
    // finds its earlier copy.
    const auto [it, added] = copies.try_emplace(
        program, folder.scratch.path() / std::to_string(copies.size()) / program.filename());
    if (added) {
        fs::create_directory(it->second.parent_path());
        fs::permissions(it->second.parent_path(), static_cast<fs::perms>(0755));
        fs::copy_file(program, it->second);
        fs::permissions(it->second, static_cast<fs::perms>(0755));
    }
    return it->second;
}

bool can_run_unprivileged() {
    const GameDir dir;
    dir.open_to_everyone();
    write_file(dir / "probe", {});
    fs::permissions(dir / "probe", fs::perms::none);
    ProcessOptions options;
    options.directory = dir.path();
    options.unprivileged = true;
    // The test succeeds when probe cannot be read, so status 0 means that permissions do stop the
    // run. The relative name works because the run starts in dir.
    return run_process("/usr/bin/test", {"!", "-r", "probe"}, options).exit_status == 0;
}
