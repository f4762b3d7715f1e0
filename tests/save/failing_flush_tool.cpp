// Runs a program with every fsync failing with EIO, as on a failing disk:
//   failing_flush_tool PROGRAM [ARG...]
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/failing_call.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: failing_flush_tool PROGRAM [ARG...]\n");
        return 2;
    }
    if (!fail_every_call(SYS_fsync)) {
        std::perror("failing_flush_tool: seccomp");
        return 125;
    }
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
