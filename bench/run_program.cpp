/*
 * Forks a child that redirects its standard streams and becomes the requested program, while the
 * parent blocks in wait4 for status and memory use. A failed fork or wait throws, but a failed
 * setup or exec shows up only as status 126 or 127.
 */
#include "bench/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

ProgramEnd run_program_to_end(const std::vector<std::string>& argv, const fs::path& directory,
                              const fs::path& input) {
    std::vector<std::string> arguments = argv;
    // These pointers lead into arguments, which must stay unchanged until execv.
    std::vector<char*> raw;
    for (auto& argument : arguments) raw.push_back(argument.data());
    raw.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        // Opened before chdir, so a relative input is resolved against the caller's directory,
        // whereas a relative argv[0] is resolved against the new one.
        const int in = open(input.c_str(), O_RDONLY);
        if (in < 0) _exit(126);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(directory.c_str()) != 0) _exit(126);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    // A child killed by signal 9 gives 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

int run_program(const std::vector<std::string>& argv, const fs::path& directory) {
    return run_program_to_end(argv, directory).status;
}

fs::path find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        // Without another colon this was the last entry, and the empty rest ends the loop.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return {};
}
