/*
 * Starts another program and waits for its result, and searches PATH for an executable. The two
 * functions share no state; a path that find_on_path() returns can serve as argv[0] of
 * run_program().
 */
#include "bench/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

int run_program(const std::vector<std::string>& argv, const fs::path& directory) {
    // execv wants writable char pointers, so they point into this copy, which must outlive the
    // call.
    std::vector<std::string> arguments = argv;
    std::vector<char*> raw;
    for (auto& argument : arguments) raw.push_back(argument.data());
    raw.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // Changing directory before execv means that a relative argv[0] is looked up in the new
        // directory.
        if (chdir(directory.c_str()) != 0) _exit(126);
        execv(raw[0], raw.data());
        // _exit, unlike exit, does not flush stdio buffers copied from the parent.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fs::path find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return {};
}
