// run_measured FILE PROGRAM [ARGUMENT...]: runs the program as a child and
// writes the most memory that it held at once (wait4's ru_maxrss, in kB)
// to FILE; exits with the program's status, 128 + n when signal n ended it.
// A child's ru_maxrss is never below the peak of the process that forked
// it, so the benchmark, which holds more than the programs it measures,
// starts them through this small one.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) return 127;
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 127;
    FILE* out = std::fopen(argv[1], "w");
    if (!out || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(out) != 0)
        return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
