// Runs a command as a job-control shell runs a job in the foreground: in a
// process group of its own that owns the terminal. Its parent (the test's
// wrapper shell) then stays in another group of the same session, so the
// group is not orphaned and a stop signal (SIGTSTP) really stops it.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: job_tool PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    // Taking the terminal from the background would stop this very process.
    signal(SIGTTOU, SIG_IGN);
    if (setpgid(0, 0) != 0 || tcsetpgrp(STDIN_FILENO, getpgrp()) != 0) {
        std::fprintf(stderr, "job_tool: cannot take the terminal: %s\n", std::strerror(errno));
        return 2;
    }
    signal(SIGTTOU, SIG_DFL);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "job_tool: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
