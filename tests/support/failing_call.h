// Failures that a healthy file system never gives, made on purpose: every
// later call of one system call, in this process and in the programs it
// runs, fails with EIO as on a failing disk. A seccomp filter answers the
// call in the kernel, so the code under test runs unchanged.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstddef>

// Returns false when the filter cannot be installed. The call's number is
// the native ABI's: the programs under test use no other, so the filter
// needs no check of the architecture.
inline bool fail_every_call(long number) {
    const auto statement = [](unsigned short code, unsigned value) {
        return sock_filter{code, 0, 0, value};
    };
    sock_filter filter[] = {
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        sock_filter{BPF_JMP | BPF_JEQ | BPF_K, 0, 1, static_cast<unsigned>(number)},
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
